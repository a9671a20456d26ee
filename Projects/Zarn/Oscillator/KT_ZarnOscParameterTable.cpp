// Parameter records, value lists and field map of the oscillator module.

#include "Projects/Zarn/Oscillator/KT_ZarnOscParameterTable.h"

#include "KantilFrame/Objects/KT_TableBuilder.h"
#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"
#include "Projects/Zarn/Shared/KT_ZarnParameterRows.h"

namespace {

using namespace KT_ZarnRows;

/** The hidden vibrato source selector, which defaults to the second default source. */
constexpr int32_t kVibratoSource = KT_PF_DefaultSourceB | KT_PF_Hidden | KT_PF_ModSource;

#define FIELD(name) offsetof(KT_ZarnOscParams, name)

// clang-format off
constexpr KT_ZarnParameterRow kRows[KT_ZarnOscParameterTable::kNumParameters] = {
    setting("Model", "Model", 0, 4, 0).at(FIELD(Model)),
    keySource(0, 0).at(FIELD(KeySrc)),
    control("Tune1", "Tune1", -30, 30, 0).at(FIELD(Tune1)),
    control("Tune2", "Tune2", -30, 30, 0).at(FIELD(Tune2)),
    control("Tune3", "Tune3", -30, 30, 0).at(FIELD(Tune3)),
    control("VtoD", "Vibrato", 0, 100, 0).at(FIELD(VtoD)),
    control("PW", "PulseWidth", 0, 100, 50).at(FIELD(PW)),
    control("Shape1", "Shape1", 1, 9, 5).at(FIELD(Shape1)),
    control("Shape2", "Shape2", 1, 9, 5).at(FIELD(Shape2)),
    control("Shape3", "Shape3", 1, 9, 5).at(FIELD(Shape3)),
    control("FM", "FM", 0, 100, 0).at(FIELD(FM)),
    setting("Sync2", "Sync2", 0, 1, 0, kAutomatableRenderSetting).since(3981).at(FIELD(Sync2)),
    control("OscMix", "OscMix", 0, 100, 50).at(FIELD(OscMix)),
    control("Vol1", "Volume1", 0, 100, 100).at(FIELD(Vol1)),
    control("Vol2", "Volume2", 0, 100, 100).at(FIELD(Vol2)),
    control("Vol3", "Volume3", 0, 100, 100).at(FIELD(Vol3)),
    setting("PWShp", "PulseShape", 0, 3, 1, kNotifiedAutomatable).since(3981).at(FIELD(PWShp)),
    setting("SawShp", "SawShape", 0, 5, 0, kNotifiedAutomatable).since(3981).at(FIELD(SawShp)),
    setting("SubShp", "SuboscShape", 0, 5, 0, kNotifiedAutomatable).since(3981).at(FIELD(SubShp)),
    sourceSelector("TM1Src", "Tune1ModSrc").at(FIELD(TM1Src)),
    control("TM1Dpt", "Tune1ModDepth", -24, 24, 0).at(FIELD(TM1Dpt)),
    sourceSelector("TM2Src", "Tune2ModSrc").at(FIELD(TM2Src)),
    control("TM2Dpt", "Tune2ModDepth", -24, 24, 0).at(FIELD(TM2Dpt)),
    setting("VtoS", "Vibrato Src", 0, 0, 0, kVibratoSource).at(FIELD(VtoS)),
    sourceSelector("PWMSrc", "PWModSrc").at(FIELD(PWMSrc)),
    control("PWMDpt", "PWModDepth", -50, 50, 0).at(FIELD(PWMDpt)),
    sourceSelector("Sh1Src", "ShapeSrc").at(FIELD(Sh1Src)),
    control("Sh1Dpt", "ShapeDepth", -50, 50, 0).at(FIELD(Sh1Dpt)),
    setting("Tri1", "Triangle1On", 0, 1, 0, kNotifiedRenderSetting).at(FIELD(Tri1)),
    setting("Sin2", "Sine2On", 0, 1, 0, kNotifiedRenderSetting).at(FIELD(Sin2)),
    setting("Saw1", "Saw1On", 0, 1, 1, kNotifiedRenderSetting).at(FIELD(Saw1)),
    setting("PWM1", "Pwm1On", 0, 1, 0, kNotifiedRenderSetting).at(FIELD(PWM1)),
    setting("Tri2", "Triangle2On", 0, 1, 0, kNotifiedRenderSetting).at(FIELD(Tri2)),
    setting("Saw2", "Saw2On", 0, 1, 1, kNotifiedRenderSetting).at(FIELD(Saw2)),
    setting("PW2", "Pulse2On", 0, 1, 0, kNotifiedRenderSetting).at(FIELD(PW2)),
    setting("PWM2", "PWM2On", 0, 1, 1, kNotifiedRenderSetting).at(FIELD(PWM2)),
    setting("Noise1", "Noise1On", 0, 1, 0, kNotifiedRenderSetting).at(FIELD(Noise1)),
    setting("triSp", "ShapeModel", 0, 2, 1, kNotifiedRenderSetting).at(FIELD(triSp)),
    setting("Sync3", "Sync3", 0, 1, 0, kAutomatableRenderSetting).since(3981).at(FIELD(Sync3)),
    control("Noise", "NoiseVol", 0, 100, 0, kNoFlags).at(FIELD(Noise)),
    setting("NoiseC", "NoiseColor", 0, 1, 0).at(FIELD(NoiseC)),
    setting("TM1On", "TuneModOsc1", 0, 1, 0).at(FIELD(TM1On)),
    setting("TM2On", "TuneModOsc2", 0, 1, 0).at(FIELD(TM2On)),
    setting("TM3On", "TuneModOsc3", 0, 1, 0).at(FIELD(TM3On)),
    setting("SM1On", "ShapeModOsc1", 0, 1, 0).at(FIELD(SM1On)),
    setting("SM2On", "ShapeModOsc2", 0, 1, 0).at(FIELD(SM2On)),
    setting("SM3On", "ShapeModOsc3", 0, 1, 0).at(FIELD(SM3On)),
    setting("TMmode", "TuneModMode", 0, 3, 0).at(FIELD(TMmode)),
    control("Wave1", "EcoWave1", 1, 4, 1, kNotifiedAutomatable).at(FIELD(Wave1)),
    control("Wave2", "EcoWave2", 1, 4, 1, kNotifiedAutomatable).at(FIELD(Wave2)),
    setting("RMPwm", "RingmodPulse", 0, 1, 0).at(FIELD(RMPwm)),
    control("Drift", "Drift", 0, 200, 35, kNoFlags).at(FIELD(Drift)),
    sourceSelector("FmSrc", "FmModSrc", kNotifiedSourceSelector).at(FIELD(FmSrc)),
    control("FmDpt", "FmModDepth", -100, 100, 0, kNotifiedKnob).at(FIELD(FmDpt)),
    sourceSelector("NoisSrc", "NoiseVolModSrc", kNotifiedSourceSelector).at(FIELD(NoisSrc)),
    control("NoisDpt", "NoiseVolModDepth", -100, 100, 0, kNotifiedKnob).at(FIELD(NoisDpt)),
    indicator("FMMod!", "invisible FMMod!").at(FIELD(FMMod)),
    indicator("NsMod!", "invisible NoiseMod!").at(FIELD(NsMod)),
    setting("JpSp1", "JupiterShape1 16", 1, 16, 1, kNotifiedRenderSetting).at(FIELD(JpSp1)),
    setting("JpSp2", "JupiterShape2 16", 1, 16, 1, kNotifiedRenderSetting).at(FIELD(JpSp2)),
    setting("BpNoise", "Bipolar Noise", 0, 1, 1, kNoFlags).at(FIELD(BpNoise)),
    control("RstPh1", "ResetPhase1", 0, 100, 0, kNoFlags).at(FIELD(RstPh1)),
    control("RstPh2", "ResetPhase2", 0, 100, 0, kNoFlags).at(FIELD(RstPh2)),
    control("RstPh3", "ResetPhase3", 0, 100, 0, kNoFlags).at(FIELD(RstPh3)),
    setting("DgtlTp1", "DigitalType1", 0, 6, 0, kAutomatableRenderSetting)
        .since(3837).at(FIELD(DgtlTp1)),
    control("DgtlSp2", "DigitalShape2", 0, 100, 0, KT_PF_Automatable)
        .since(1645).at(FIELD(DgtlSp2)),
    setting("DgtlTp2", "DigitalType2", 0, 6, 0, kAutomatableRenderSetting)
        .since(3837).at(FIELD(DgtlTp2)),
    control("DgtlSp3", "DigitalShape3", 0, 100, 50, KT_PF_Automatable)
        .since(1645).at(FIELD(DgtlSp3)),
    control("DgtlSp4", "DigitalShape4", 0, 100, 0, KT_PF_Automatable)
        .since(1645).at(FIELD(DgtlSp4)),
    setting("DNoAlia", "DigitalAntiAlias", 0, 1, 0, kAutomatableRenderSetting)
        .since(3837).at(FIELD(DNoAlia)),
};
// clang-format on

#undef FIELD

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
        KT_valueListRef(indexOf(kRows, "Model"), modelNames),
        KT_valueListRef(indexOf(kRows, "PWShp"), pulseShapeNames),
        KT_valueListRef(indexOf(kRows, "SawShp"), sawShapeNames),
        KT_valueListRef(indexOf(kRows, "SubShp"), subShapeNames),
        KT_valueListRef(indexOf(kRows, "triSp"), shapeModelNames),
        KT_valueListRef(indexOf(kRows, "NoiseC"), noiseColourNames),
        KT_valueListRef(indexOf(kRows, "TMmode"), tuneModModeNames),
        KT_valueListRef(indexOf(kRows, "DgtlTp1"), digitalTypeNames),
        KT_valueListRef(indexOf(kRows, "DgtlTp2"), digitalTypeNames),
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
