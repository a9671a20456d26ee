// The analog render frame's defaults for its models.

#include "Projects/Zarn/Oscillator/KT_AnalogOscModel.h"

#include "KantilFrame/Math/KT_Random.h"
#include "ObjectLibrary/DSP/KT_OscModRows.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobalSettings.h"

namespace {

/** Every lane limited to 0..1; a lane that is not a number becomes 1. */
VF clamp01(VF x)
{
    return vmax(vmin(x, VF(1.0f)), VF(0.0f));
}

} // namespace

VF KT_AnalogOscModel::shapeTarget(
    const KT_ZarnOscParams& params, const KT_ZarnGlobalSettings& settings, int32_t voice)
{
    const VF shape(params.PW / 100.0f, (params.Shape1 - 1.0f) / 8.0f, (params.Shape2 - 1.0f) / 8.0f,
        (params.Shape3 - 1.0f) / 8.0f);
    return shape + VF(0.06f * settings.pulseWidthSpread(voice));
}

VF KT_AnalogOscModel::levelTarget(const KT_ZarnOscParams& params, float noiseModulation)
{
    const float noise = noiseModulation + params.Noise;
    const float noiseLevel = std::fmin(noise * noise * 0.0001f, 2.0f);
    const VF levels(params.Vol1 / 100.0f, params.Vol2 / 100.0f, noiseLevel,
        (noiseModulation + params.OscMix) / 100.0f);
    return clamp01(levels);
}

void KT_AnalogOscModel::tuneWeights(const KT_ZarnOscParams& params, VF& a, VF& b)
{
    a = VF(params.TM1Dpt);
    b = VF(params.TM2Dpt);
}

VF KT_AnalogOscModel::shapeModulation(const KT_ZarnOscParams&, const KT_OscModRows&, int32_t)
{
    return VF(0.0f);
}

VF KT_AnalogOscModel::pulseShapeModulation(
    const KT_ZarnOscParams& params, const KT_OscModRows& rows, int32_t step)
{
    const float pwm = rows.at(params.PWMSrc, step) * params.PWMDpt;
    const float shape = rows.at(params.Sh1Src, step) * params.Sh1Dpt;
    return VF(pwm, shape * static_cast<float>(params.SM1On),
               shape * static_cast<float>(params.SM2On), shape * static_cast<float>(params.SM3On))
        / VF(100.0f);
}

VF KT_AnalogOscModel::increments(VF pitch, float sampleTime, int32_t oversampling)
{
    // noteToFrequency lane by lane (the four-lane power gives each lane the scalar's bits);
    // lane 3 carries no oscillator and stays +0.
    const VF lanes012 = castToFloat(VI(-1, -1, -1, 0));
    const VF frequency
        = KT_math::qvPow2vf<KT_math::ExpLevel::Good>((pitch - VF(69.0f)) / VF(12.0f)) * VF(110.0f);
    return (frequency & lanes012) * VF(sampleTime)
        * splat<0>(reciprocal4(static_cast<float>(oversampling)));
}

void KT_AnalogOscModel::drawNoise(
    float* noise, int32_t frames, const KT_ZarnOscParams& params, KT_ZarnOscVoice&)
{
    const float offset = params.BpNoise != 0 ? 2.0f : 0.0f;
    // The call's draws at once, in the order one draw per frame takes them.
    KT_RandomSequence::drawSharedUnitBlock(noise, frames);
    for (int32_t i = 0; i < frames; ++i)
        noise[i] = 4.0f * noise[i] - offset;
}

void KT_AnalogOscModel::clearVoice(
    KT_RenderIO*, KT_ZarnOscVoice&, KT_ZarnOscWaveState&, const KT_ZarnOscParams&)
{
}
