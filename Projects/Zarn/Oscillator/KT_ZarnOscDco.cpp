// The DCO render: a counter-divided master phase with sub, saw, pulse and gate in the analog
// frame at twice the host rate.

#include "Projects/Zarn/Oscillator/KT_ZarnOscDco.h"

#include "ObjectLibrary/DSP/KT_BlepTable.h"
#include "ObjectLibrary/DSP/KT_OscModRows.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"
#include "Projects/Zarn/Oscillator/KT_AnalogOscFrameImpl.h"
#include "Projects/Zarn/Oscillator/KT_DcoSample.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"
#include "Projects/Zarn/Oscillator/KT_ZarnWavetables.h"

#include <cmath>

namespace {

using Set = KT_ZarnWavetables::Set;

constexpr int32_t kNoSet = -1;

/** The shape table set of each SawShape (0..5); the plain and gated saws read none. */
constexpr int32_t kSawSets[6] = { kNoSet, kNoSet, KT_ZarnWavetables::kSquareX2, kNoSet,
    KT_ZarnWavetables::kSquareX8, KT_ZarnWavetables::kSquareX2X8 };
/** The shape table set of each SuboscShape (0..5); the plain squares read none. */
constexpr int32_t kSubSets[6]
    = { kNoSet, KT_ZarnWavetables::kSquareX2, KT_ZarnWavetables::kSquareX4,
          KT_ZarnWavetables::kSquareX8, kNoSet, KT_ZarnWavetables::kSquareX1 };
/** Start-up DC of the sub per unit of sub level, by SuboscShape. */
constexpr float kSubDc[6] = { 0.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.5f };

constexpr int32_t kPulseSquare = 1;
constexpr int32_t kPulseQuarter = 2;
constexpr int32_t kPulseWidth = 3;
constexpr int32_t kSawGated = 3;

/** A shape value outside its list reads as one without a table or DC term. */
int32_t shapeSet(const int32_t (&sets)[6], int32_t shape)
{
    return shape >= 0 && shape < 6 ? sets[shape] : kNoSet;
}

/** Level `level` of a set, or null for no set (or while the sets do not exist). */
const float* shapeTable(int32_t set, int32_t level)
{
    if (set == kNoSet)
        return nullptr;
    const float* base = KT_ZarnWavetables::get(static_cast<Set>(set));
    return base != nullptr ? base + KT_ZarnWavetables::kLevelLength * level : nullptr;
}

/** Whether `table` is one of the first `levels` levels of `set`. */
bool amongFirstLevels(const float* table, Set set, int32_t levels)
{
    const float* base = KT_ZarnWavetables::get(set);
    return table != nullptr && base != nullptr && table >= base
        && table < base + KT_ZarnWavetables::kLevelLength * levels;
}

float fraction(float x)
{
    return x - std::trunc(x);
}

/** The mean the saw shape adds at the start (taken off through the DC blocker). */
float sawStartDc(int32_t sawShape, const float* sawTable, float tq)
{
    switch (sawShape) {
    case 2:
        return amongFirstLevels(sawTable, KT_ZarnWavetables::kSquareX2, 9) ? 0.375f : 0.0f;
    case kSawGated:
        return 0.25f * tq * tq + 0.75f * tq;
    case 4:
        return amongFirstLevels(sawTable, KT_ZarnWavetables::kSquareX8, 8) ? 0.484375f : 0.0f;
    case 5:
        return amongFirstLevels(sawTable, KT_ZarnWavetables::kSquareX2X8, 8) ? 0.671875f : 0.5f;
    default:
        return 0.0f;
    }
}

float pulseStartDc(int32_t pulseShape, float tp)
{
    if (pulseShape == kPulseQuarter)
        return 0.5f;
    if (pulseShape == kPulseWidth)
        return 2.0f * tp - 1.0f;
    return 0.0f;
}

} // namespace

KT_ZarnOscDco::Counter KT_ZarnOscDco::dcoCounter(float pitch0)
{
    const float d = (pitch0 - 76.0f) - 36.0f;
    const int32_t range = d < -52.0f ? 3 : (d <= 8.0f ? 2 : 1);
    const float m = (12.0f * static_cast<float>(range) + d) * 1.0009981f;
    // Kept as a float: a pitch that is not a number or far out of range must not reach an
    // integer conversion.
    const float divider = std::trunc(115810.0f * noteToFrequency(-40.0f) / noteToFrequency(m));
    return { divider, range };
}

VF KT_ZarnOscDco::computeDcoIncrements(VF pitch, float sampleTime, int32_t oversampling)
{
    const Counter counter = dcoCounter(pitch.lane0());
    const float master = static_cast<float>(kClock >> counter.range) / counter.divider;
    return VF(master, 1.0f, 1.0f, 1.0f) * VF(sampleTime)
        * splat<0>(reciprocal4(static_cast<float>(oversampling)));
}

void KT_ZarnOscDco::updateDcoControls(
    KT_RenderIO*, const KT_ZarnOscParams& params, VF shape, KT_ZarnOscWaveState& control)
{
    const VF thresholds = vmax(vmin((shape + VF(1.005f)) * VF(0.5f), VF(0.99f)), VF(0.5f));
    thresholds.store(control.shape);
    const float h0 = control.shape[0];
    float tp = h0;
    if (params.PWShp == kPulseSquare)
        tp = 0.5f;
    else if (params.PWShp == kPulseQuarter)
        tp = 0.75f;
    control.extraValues[0] = tp;
    control.extraValues[1] = 2.0f * h0 - 1.0f;
    control.numExtraValues = 2;
    // The shape tables follow the main oscillator, at twice the master rate.
    const int32_t level = KT_ZarnWavetables::levelForIncrement(control.increment[0], 2.0f);
    control.table1 = shapeTable(shapeSet(kSawSets, params.SawShp), level);
    control.table2 = shapeTable(shapeSet(kSubSets, params.SubShp), level);
}

void KT_ZarnOscDco::resetDcoVoice(KT_RenderIO*, KT_ZarnOscVoice& voice,
    const KT_ZarnOscWaveState& control, const KT_ZarnOscParams& params)
{
    const float tp = control.extraValues[0];
    const float tq = control.extraValues[1];
    voice.previousWidthA = tp;
    voice.previousWidthB = tq;

    const float subLevel = voice.level[2];
    const float subDc
        = params.SubShp >= 0 && params.SubShp < 6 ? subLevel * kSubDc[params.SubShp] : 0.0f;
    voice.dcBlockerOutput = voice.dcBlockerOutput + pulseStartDc(params.PWShp, tp)
        + sawStartDc(params.SawShp, control.table1, tq) + subDc;

    const float phase = voice.phases[0];
    voice.subPolarity = voice.phases[2] >= 0.5f ? -1.0f : 1.0f;
    voice.subSecondHalf = voice.phases[1] >= 0.5f;
    voice.pulseStateA = fraction(2.0f * phase + 0.5f) >= tp ? 1.0f : -1.0f;
    voice.pulseStateB = fraction(4.0f * phase) >= tq ? 1.0f : 0.0f;
}

void KT_ZarnOscDco::processDcoSample(KT_AnalogOscSample& sample)
{
    KT_ZarnOscVoice& voice = sample.voice;
    float out = 0.0f;
    // The step residual of factor 2: the DCO's table (`KT_BlepTable::dcoBlepTable`) holds it.
    renderDcoSample(*sample.step, voice, sample.params, sample.control.increment[0], voice.level[2],
        voice.level[3], &voice.phases[0], &out, sample.noise);
    voice.phases[1] = voice.phases[0];
    voice.phases[2] = voice.phases[0];
    voice.phases[3] = voice.phases[0];
    sample.mix = out;
    sample.second = out;
}

VF KT_ZarnOscDco::levelTarget(const KT_ZarnOscParams& params, float noiseModulation)
{
    const float noise = noiseModulation + params.Noise;
    const float noiseLevel = std::fmin(noise * noise * 0.0001f, 2.0f);
    const VF levels(params.Vol1 / 100.0f, params.Vol2 / 100.0f, params.Vol3 / 100.0f, noiseLevel);
    return vmax(vmin(levels, VF(1.0f)), VF(0.0f));
}

VF KT_ZarnOscDco::shapeModulation(
    const KT_ZarnOscParams& params, const KT_OscModRows& rows, int32_t step)
{
    return pulseShapeModulation(params, rows, step);
}

template struct KT_AnalogOscFrame<KT_ZarnOscDco>;

void KT_ZarnOsc::processDco(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    KT_AnalogOscFrame<KT_ZarnOscDco>::render(
        &KT_ZarnOsc::processDco, firstSubBlock, numSubBlocks, frame, io);
}

void installDcoRender(KT_ZarnOscRenderTable& table)
{
    table.dco = &KT_ZarnOsc::processDco;
}
