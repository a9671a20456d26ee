// Parameter records, value lists and field map of the oscillator module.

#include "Projects/Zarn/Oscillator/KT_ZarnOscParameterTable.h"

#include "KantilFrame/Objects/KT_TableBuilder.h"
#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"

namespace {

constexpr int32_t D = KT_PARAM_DISCRETE;
constexpr int32_t C = KT_PARAM_CONTINUOUS;
constexpr int32_t M = KT_PARAM_METER;

/** A modulation-source selector takes range and names from the source list: min 1, max 0. */
constexpr float kSrcMin = 1.f;
constexpr float kSrcMax = 0.f;

#define KT_OSC_FIELD(name) offsetof(KT_ZarnOscParams, name)

// clang-format off
constexpr KT_ModuleParameterRow kRows[KT_ZarnOscParameterTable::kNumParameters] = {
    { "Model", "Model", D, 0, 4, 0, 0x20, 0, KT_OSC_FIELD(Model) },
    { "KeySrc", "key source", D, 0, 0, 0, 0x20110, 0, KT_OSC_FIELD(KeySrc) },
    { "Tune1", "Tune1", C, -30, 30, 0, 0xF, 0, KT_OSC_FIELD(Tune1) },
    { "Tune2", "Tune2", C, -30, 30, 0, 0xF, 0, KT_OSC_FIELD(Tune2) },
    { "Tune3", "Tune3", C, -30, 30, 0, 0xF, 0, KT_OSC_FIELD(Tune3) },
    { "VtoD", "Vibrato", C, 0, 100, 0, 0xF, 0, KT_OSC_FIELD(VtoD) },
    { "PW", "PulseWidth", C, 0, 100, 50, 0xF, 0, KT_OSC_FIELD(PW) },
    { "Shape1", "Shape1", C, 1, 9, 5, 0xF, 0, KT_OSC_FIELD(Shape1) },
    { "Shape2", "Shape2", C, 1, 9, 5, 0xF, 0, KT_OSC_FIELD(Shape2) },
    { "Shape3", "Shape3", C, 1, 9, 5, 0xF, 0, KT_OSC_FIELD(Shape3) },
    { "FM", "FM", C, 0, 100, 0, 0xF, 0, KT_OSC_FIELD(FM) },
    { "Sync2", "Sync2", D, 0, 1, 0, 0x24, 3981, KT_OSC_FIELD(Sync2) },
    { "OscMix", "OscMix", C, 0, 100, 50, 0xF, 0, KT_OSC_FIELD(OscMix) },
    { "Vol1", "Volume1", C, 0, 100, 100, 0xF, 0, KT_OSC_FIELD(Vol1) },
    { "Vol2", "Volume2", C, 0, 100, 100, 0xF, 0, KT_OSC_FIELD(Vol2) },
    { "Vol3", "Volume3", C, 0, 100, 100, 0xF, 0, KT_OSC_FIELD(Vol3) },
    { "PWShp", "PulseShape", D, 0, 3, 1, 0x84, 3981, KT_OSC_FIELD(PWShp) },
    { "SawShp", "SawShape", D, 0, 5, 0, 0x84, 3981, KT_OSC_FIELD(SawShp) },
    { "SubShp", "SuboscShape", D, 0, 5, 0, 0x84, 3981, KT_OSC_FIELD(SubShp) },
    { "TM1Src", "Tune1ModSrc", D, kSrcMin, kSrcMax, 0, 0x14, 0, KT_OSC_FIELD(TM1Src) },
    { "TM1Dpt", "Tune1ModDepth", C, -24, 24, 0, 0xF, 0, KT_OSC_FIELD(TM1Dpt) },
    { "TM2Src", "Tune2ModSrc", D, kSrcMin, kSrcMax, 0, 0x14, 0, KT_OSC_FIELD(TM2Src) },
    { "TM2Dpt", "Tune2ModDepth", C, -24, 24, 0, 0xF, 0, KT_OSC_FIELD(TM2Dpt) },
    { "VtoS", "Vibrato Src", D, 0, 0, 0, 0x800110, 0, KT_OSC_FIELD(VtoS) },
    { "PWMSrc", "PWModSrc", D, kSrcMin, kSrcMax, 0, 0x14, 0, KT_OSC_FIELD(PWMSrc) },
    { "PWMDpt", "PWModDepth", C, -50, 50, 0, 0xF, 0, KT_OSC_FIELD(PWMDpt) },
    { "Sh1Src", "ShapeSrc", D, kSrcMin, kSrcMax, 0, 0x14, 0, KT_OSC_FIELD(Sh1Src) },
    { "Sh1Dpt", "ShapeDepth", C, -50, 50, 0, 0xF, 0, KT_OSC_FIELD(Sh1Dpt) },
    { "Tri1", "Triangle1On", D, 0, 1, 0, 0xA0, 0, KT_OSC_FIELD(Tri1) },
    { "Sin2", "Sine2On", D, 0, 1, 0, 0xA0, 0, KT_OSC_FIELD(Sin2) },
    { "Saw1", "Saw1On", D, 0, 1, 1, 0xA0, 0, KT_OSC_FIELD(Saw1) },
    { "PWM1", "Pwm1On", D, 0, 1, 0, 0xA0, 0, KT_OSC_FIELD(PWM1) },
    { "Tri2", "Triangle2On", D, 0, 1, 0, 0xA0, 0, KT_OSC_FIELD(Tri2) },
    { "Saw2", "Saw2On", D, 0, 1, 1, 0xA0, 0, KT_OSC_FIELD(Saw2) },
    { "PW2", "Pulse2On", D, 0, 1, 0, 0xA0, 0, KT_OSC_FIELD(PW2) },
    { "PWM2", "PWM2On", D, 0, 1, 1, 0xA0, 0, KT_OSC_FIELD(PWM2) },
    { "Noise1", "Noise1On", D, 0, 1, 0, 0xA0, 0, KT_OSC_FIELD(Noise1) },
    { "triSp", "ShapeModel", D, 0, 2, 1, 0xA0, 0, KT_OSC_FIELD(triSp) },
    { "Sync3", "Sync3", D, 0, 1, 0, 0x24, 3981, KT_OSC_FIELD(Sync3) },
    { "Noise", "NoiseVol", C, 0, 100, 0, 0, 0, KT_OSC_FIELD(Noise) },
    { "NoiseC", "NoiseColor", D, 0, 1, 0, 0x20, 0, KT_OSC_FIELD(NoiseC) },
    { "TM1On", "TuneModOsc1", D, 0, 1, 0, 0x20, 0, KT_OSC_FIELD(TM1On) },
    { "TM2On", "TuneModOsc2", D, 0, 1, 0, 0x20, 0, KT_OSC_FIELD(TM2On) },
    { "TM3On", "TuneModOsc3", D, 0, 1, 0, 0x20, 0, KT_OSC_FIELD(TM3On) },
    { "SM1On", "ShapeModOsc1", D, 0, 1, 0, 0x20, 0, KT_OSC_FIELD(SM1On) },
    { "SM2On", "ShapeModOsc2", D, 0, 1, 0, 0x20, 0, KT_OSC_FIELD(SM2On) },
    { "SM3On", "ShapeModOsc3", D, 0, 1, 0, 0x20, 0, KT_OSC_FIELD(SM3On) },
    { "TMmode", "TuneModMode", D, 0, 3, 0, 0x20, 0, KT_OSC_FIELD(TMmode) },
    { "Wave1", "EcoWave1", C, 1, 4, 1, 0x84, 0, KT_OSC_FIELD(Wave1) },
    { "Wave2", "EcoWave2", C, 1, 4, 1, 0x84, 0, KT_OSC_FIELD(Wave2) },
    { "RMPwm", "RingmodPulse", D, 0, 1, 0, 0x20, 0, KT_OSC_FIELD(RMPwm) },
    { "Drift", "Drift", C, 0, 200, 35, 0, 0, KT_OSC_FIELD(Drift) },
    { "FmSrc", "FmModSrc", D, kSrcMin, kSrcMax, 0, 0x94, 0, KT_OSC_FIELD(FmSrc) },
    { "FmDpt", "FmModDepth", C, -100, 100, 0, 0x8F, 0, KT_OSC_FIELD(FmDpt) },
    { "NoisSrc", "NoiseVolModSrc", D, kSrcMin, kSrcMax, 0, 0x94, 0, KT_OSC_FIELD(NoisSrc) },
    { "NoisDpt", "NoiseVolModDepth", C, -100, 100, 0, 0x8F, 0, KT_OSC_FIELD(NoisDpt) },
    { "FMMod!", "invisible FMMod!", M, 0, 1, 0, 0, 0, KT_OSC_FIELD(FMMod) },
    { "NsMod!", "invisible NoiseMod!", M, 0, 1, 0, 0, 0, KT_OSC_FIELD(NsMod) },
    { "JpSp1", "JupiterShape1 16", D, 1, 16, 1, 0xA0, 0, KT_OSC_FIELD(JpSp1) },
    { "JpSp2", "JupiterShape2 16", D, 1, 16, 1, 0xA0, 0, KT_OSC_FIELD(JpSp2) },
    { "BpNoise", "Bipolar Noise", D, 0, 1, 1, 0, 0, KT_OSC_FIELD(BpNoise) },
    { "RstPh1", "ResetPhase1", C, 0, 100, 0, 0, 0, KT_OSC_FIELD(RstPh1) },
    { "RstPh2", "ResetPhase2", C, 0, 100, 0, 0, 0, KT_OSC_FIELD(RstPh2) },
    { "RstPh3", "ResetPhase3", C, 0, 100, 0, 0, 0, KT_OSC_FIELD(RstPh3) },
    { "DgtlTp1", "DigitalType1", D, 0, 6, 0, 0x24, 3837, KT_OSC_FIELD(DgtlTp1) },
    { "DgtlSp2", "DigitalShape2", C, 0, 100, 0, 0x4, 1645, KT_OSC_FIELD(DgtlSp2) },
    { "DgtlTp2", "DigitalType2", D, 0, 6, 0, 0x24, 3837, KT_OSC_FIELD(DgtlTp2) },
    { "DgtlSp3", "DigitalShape3", C, 0, 100, 50, 0x4, 1645, KT_OSC_FIELD(DgtlSp3) },
    { "DgtlSp4", "DigitalShape4", C, 0, 100, 0, 0x4, 1645, KT_OSC_FIELD(DgtlSp4) },
    { "DNoAlia", "DigitalAntiAlias", D, 0, 1, 0, 0x24, 3837, KT_OSC_FIELD(DNoAlia) },
};
// clang-format on

#undef KT_OSC_FIELD

const char* const kModelTexts[] = { "Triple VCO", "Dual VCO", "DCO", "Dual VCO Eco", "Digital" };
const char* const kPulseShapeTexts[] = { "off", "__--", "___-", "pwm" };
const char* const kSawShapeTexts[] = { "off", "/|", "_/|_/|", "pwm", "||||||", "||  ||" };
const char* const kSubShapeTexts[]
    = { "____----", "______--", "____-_-_", "____||||", "_____-----", "_______---" };
const char* const kShapeModelTexts[] = { "ideal", "analog1", "analog2" };
const char* const kNoiseColourTexts[] = { "white", "pink" };
const char* const kTuneModModeTexts[]
    = { "2->1, 1->1", "1->1, 2->1, 1->2, 2->2", "2->2, 1->2", "1->1, 2->2" };
const char* const kDigitalTypeTexts[]
    = { "Multisaw", "TriWrap", "Noise", "Feedback", "Pulse", "Saw", "Triangle" };

} // namespace

KT_ZarnOscParameterTable::KT_ZarnOscParameterTable()
{
    KT_buildParameterTable(records, kRows);
    KT_fillValueTexts(modelNames, kModelTexts);
    KT_fillValueTexts(pulseShapeNames, kPulseShapeTexts);
    KT_fillValueTexts(sawShapeNames, kSawShapeTexts);
    KT_fillValueTexts(subShapeNames, kSubShapeTexts);
    KT_fillValueTexts(shapeModelNames, kShapeModelTexts);
    KT_fillValueTexts(noiseColourNames, kNoiseColourTexts);
    KT_fillValueTexts(tuneModModeNames, kTuneModModeTexts);
    KT_fillValueTexts(digitalTypeNames, kDigitalTypeTexts);
}

size_t KT_ZarnOscParameterTable::fieldOffset(int32_t index)
{
    return kRows[index].offset;
}

const KT_ValueText* KT_ZarnOscParameterTable::valueList(int32_t index, int32_t& count) const
{
    const KT_ValueListRef refs[] = {
        KT_valueListRef(0, modelNames),
        KT_valueListRef(16, pulseShapeNames),
        KT_valueListRef(17, sawShapeNames),
        KT_valueListRef(18, subShapeNames),
        KT_valueListRef(37, shapeModelNames),
        KT_valueListRef(40, noiseColourNames),
        KT_valueListRef(47, tuneModModeNames),
        KT_valueListRef(64, digitalTypeNames),
        KT_valueListRef(66, digitalTypeNames),
    };
    return KT_findValueList(refs, index, count);
}

const KT_ZarnOscParameterTable& KT_ZarnOscParameterTable::get()
{
    static const KT_ZarnOscParameterTable table;
    return table;
}

namespace {
// Built while the library loads, so no render or UI thread ever builds it.
[[maybe_unused]] const KT_ZarnOscParameterTable& gBuiltAtLoad = KT_ZarnOscParameterTable::get();
} // namespace
