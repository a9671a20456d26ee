// The fallback oscillator render: three frequency-modulated sines in the analog frame.

#include "Projects/Zarn/Oscillator/KT_ZarnOscFallback.h"

#include "ObjectLibrary/DSP/KT_OscModRows.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"
#include "Projects/Zarn/Oscillator/KT_AnalogOscFrameImpl.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"

#include <cmath>

namespace {

constexpr float kTwoPi = 6.2831855f;

/** One phase step, wrapped back below 1 when it passes 1. */
float advance(float phase, float increment)
{
    phase = phase + increment;
    if (phase > 1.0f)
        phase = phase - 1.0f;
    return phase;
}

} // namespace

VF KT_ZarnOscFallback::shapeTarget(
    const KT_ZarnOscParams& params, const KT_ZarnGlobalSettings&, int32_t)
{
    return VF(params.PW, params.DgtlSp2, params.DgtlSp3, params.DgtlSp4) / VF(100.0f);
}

void KT_ZarnOscFallback::tuneWeights(const KT_ZarnOscParams& params, VF& a, VF& b)
{
    a = VF(params.TM1Dpt);
    b = VF(params.TM2Dpt)
        * VF(static_cast<float>(params.TM1On), static_cast<float>(params.TM2On), 0.0f, 0.0f);
}

VF KT_ZarnOscFallback::shapeModulation(
    const KT_ZarnOscParams& params, const KT_OscModRows& rows, int32_t step)
{
    const float pwm = rows.at(params.PWMSrc, step) * params.PWMDpt;
    const float shape = rows.at(params.Sh1Src, step) * params.Sh1Dpt;
    return VF(pwm * static_cast<float>(params.PWM1), shape * static_cast<float>(params.SM1On),
               pwm * static_cast<float>(params.PWM2), shape * static_cast<float>(params.SM2On))
        / VF(100.0f);
}

void KT_ZarnOscFallback::controlUpdate(
    KT_RenderIO*, const KT_ZarnOscParams&, VF shape, KT_ZarnOscWaveState& control)
{
    vmax(vmin(shape, VF(1.0f)), VF(0.0f)).store(control.shape);
    control.numExtraValues = 0;
    control.table1 = nullptr;
    control.table2 = nullptr;
}

float KT_ZarnOscFallback::renderFallbackSample(
    float* phases, const float* increments, const float* levels, float fm, float& sine1)
{
    phases[0] = advance(phases[0], increments[0]);
    const float g = std::sin(kTwoPi * phases[0]);
    const float factor = exp2Poly(2.0f * fm * g);
    phases[1] = advance(phases[1], std::fmin(kMaxModulatedIncrement, increments[1] * factor));
    phases[2] = advance(phases[2], std::fmin(kMaxModulatedIncrement, increments[2] * factor));
    sine1 = g;
    return levels[0] * g + levels[1] * std::sin(kTwoPi * phases[1])
        + levels[2] * std::sin(kTwoPi * phases[2]);
}

void KT_ZarnOscFallback::renderSample(KT_AnalogOscSample& sample)
{
    sample.mix = renderFallbackSample(sample.voice.phases, sample.control.increment,
        sample.voice.level, sample.voice.fmAmount, sample.second);
}

template struct KT_AnalogOscFrame<KT_ZarnOscFallback>;

void KT_ZarnOsc::processFallback(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    KT_AnalogOscFrame<KT_ZarnOscFallback>::render(
        &KT_ZarnOsc::processFallback, firstSubBlock, numSubBlocks, frame, io);
}
