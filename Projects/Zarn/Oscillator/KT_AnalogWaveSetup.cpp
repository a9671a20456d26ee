// Wave preparation and voice set-up of the Dual VCO, Dual VCO Eco and Triple VCO renders.

#include "Projects/Zarn/Oscillator/KT_AnalogWaveSetup.h"

#include "KantilFrame/Math/KT_VF.h"
#include "Projects/Zarn/Oscillator/KT_ZarnWavetables.h"

#include <cmath>

namespace {

/** Reader factor of the Dual VCO (its triangles run at four times the host rate). */
constexpr float kDualVcoLevelFactor = 2.0f;
constexpr float kEcoLevelFactor = 1.0f;
/** `EcoWave1` index of the pulse, whose mean the DC blocker is preset with. */
constexpr float kEcoPulseWave = 2.0f;

/** Level `level` of a set, or null while the sets do not exist. */
const float* levelOf(KT_ZarnWavetables::Set set, int32_t level)
{
    const float* table = KT_ZarnWavetables::get(set);
    return table != nullptr ? table + KT_ZarnWavetables::kLevelLength * level : nullptr;
}

float reciprocalCount(int32_t count)
{
    return count != 0 ? 1.0f / static_cast<float>(count) : 0.0f;
}

float pulseState(float phase, float threshold)
{
    return phase > threshold ? 1.0f : -1.0f;
}

} // namespace

void prepareDualVcoWaves(
    KT_RenderIO*, const KT_ZarnOscParams* params, const float* shape, KT_ZarnOscWaveState* waves)
{
    // Maximum first, then minimum: a lane that is not a number ends at 1.
    alignas(16) float limited[4];
    vmin(vmax(VF(0.0f), VF::loadu(shape) + VF(0.005f)), VF(1.0f)).store(limited);
    limited[1] = params->PWM2 != 0 ? limited[0] : 0.504f;
    for (int32_t i = 0; i < 4; ++i)
        waves->shape[i] = limited[i];

    const float i1 = reciprocalCount(params->Tri1 + params->Saw1 + params->PWM1 + params->Noise1);
    const float i2 = reciprocalCount(params->Tri2 + params->Saw2 + params->PW2 + params->Sin2);
    const float coefficients[10]
        = { 0.0f, static_cast<float>(params->Tri1) * i1, static_cast<float>(params->Saw1) * i1,
              static_cast<float>(params->PWM1) * i1, static_cast<float>(params->Noise1) * i1,
              static_cast<float>(params->Sin2) * i2, static_cast<float>(params->Tri2) * i2,
              static_cast<float>(params->Saw2) * i2, static_cast<float>(params->PW2) * i2, 0.0f };
    waves->numExtraValues = 10;
    for (int32_t i = 0; i < 10; ++i)
        waves->extraValues[i] = coefficients[i];

    const KT_ZarnWavetables::Set set
        = params->triSp == 2 ? KT_ZarnWavetables::kSkewTriangle : KT_ZarnWavetables::kTriangle;
    waves->table1 = levelOf(set, 0);
    waves->table2 = levelOf(set, 0);
    if (params->Tri1 != 0)
        waves->table1 = levelOf(
            set, KT_ZarnWavetables::levelForIncrement(waves->increment[0], kDualVcoLevelFactor));
    if (params->Tri2 != 0)
        waves->table2 = levelOf(
            set, KT_ZarnWavetables::levelForIncrement(waves->increment[1], kDualVcoLevelFactor));
}

void setupDualVcoVoice(
    KT_RenderIO*, KT_ZarnOscVoice* voice, const KT_ZarnOscWaveState* waves, const KT_ZarnOscParams*)
{
    const float a = voice->level[3];
    const float g1 = 1.0f - (0.83f * a + 0.17f) * a;
    const float g2 = (1.83f - 0.83f * a) * a;
    const float shape0 = waves->shape[0];
    const float shape1 = waves->shape[1];
    voice->previousWidthA = shape0;
    voice->previousWidthB = shape1;
    voice->dcBlockerOutput += g1 * waves->extraValues[3] * (shape0 - 0.5f) * 4.0f;
    voice->dcBlockerOutput += g2 * waves->extraValues[8] * (shape1 - 0.5f) * 4.0f;
    voice->pulseStateA = pulseState(voice->phases[0], shape0);
    voice->pulseStateB = pulseState(voice->phases[1], shape1);
}

void prepareEcoWaves(
    KT_RenderIO*, const KT_ZarnOscParams* params, const float* shape, KT_ZarnOscWaveState* waves)
{
    alignas(16) float limited[4];
    vmin(vmax(VF(0.495f), VF(0.505f) * VF::loadu(shape) + VF(0.495f)), VF(1.0f)).store(limited);
    limited[2] = 0.0f;
    limited[3] = 0.0f;
    limited[2] += std::floor(params->Wave2 + 0.5f) == 3.0f ? 0.905f : 0.498f;
    for (int32_t i = 0; i < 4; ++i)
        waves->shape[i] = limited[i];

    const float wave1 = std::floor(params->Wave1 + 0.5f) - 1.0f;
    waves->numExtraValues = 3;
    waves->extraValues[0] = wave1;
    waves->extraValues[1] = params->RMPwm != 0 ? 2.0f : wave1;
    waves->extraValues[2] = params->Wave2 > 1.5f ? 2.0f : 1.0f;
    if (wave1 == 0.0f)
        waves->table1 = levelOf(KT_ZarnWavetables::kCappedTriangle,
            KT_ZarnWavetables::levelForIncrement(waves->increment[0], kEcoLevelFactor));
}

void setupEcoVoice(
    KT_RenderIO*, KT_ZarnOscVoice* voice, const KT_ZarnOscWaveState* waves, const KT_ZarnOscParams*)
{
    const float shape0 = waves->shape[0];
    if (waves->extraValues[0] == kEcoPulseWave) {
        const double mean
            = static_cast<double>(voice->level[0]) * (static_cast<double>(shape0) - 0.5) * 4.0;
        voice->dcBlockerOutput
            = static_cast<float>(static_cast<double>(voice->dcBlockerOutput) - mean);
    }
    voice->pulseStateA = pulseState(voice->phases[0], shape0);
    voice->pulseStateB = pulseState(voice->phases[2], waves->shape[2]);
}

void setupTripleVcoVoice(
    KT_RenderIO*, KT_ZarnOscVoice* voice, const KT_ZarnOscWaveState* waves, const KT_ZarnOscParams*)
{
    for (int32_t i = 0; i < 3; ++i) {
        const float* record = waves->extraValues + kTripleVcoSegmentRecord * i;
        const float* b = record;
        const float* v = record + 3;
        const float* s = record + 6;
        const float count = record[9];
        // A record has room for two segments (three breakpoints).
        const int32_t n = count >= 2.0f ? 2 : (count >= 1.0f ? 1 : 0);
        const float x = voice->phases[i];

        voice->oscValue[i] = -1.0f;
        voice->oscSlope[i] = -1.0f;
        for (int32_t k = 0; k < n; ++k) {
            if (b[k + 1] > x) {
                voice->oscValue[i] = v[k] + (x - b[k]) * s[k];
                voice->oscSlope[i] = s[k];
                break;
            }
        }

        float mean = 0.0f;
        for (int32_t k = 0; k < n; ++k) {
            const double width = static_cast<double>(b[k + 1]) - static_cast<double>(b[k]);
            const double term
                = (0.5 * static_cast<double>(s[k]) * width + static_cast<double>(v[k])) * width;
            mean = mean + static_cast<float>(term);
        }
        voice->dcBlockerOutput -= mean * voice->level[i];
    }
}
