// The double-precision low-pass design and the state-variable filter design.

#include "ObjectLibrary/DSP/KT_Biquad.h"

#include "KantilFrame/Math/KT_Math.h"

#include <algorithm>
#include <cmath>

namespace {

double pitchToFrequency(double pitch)
{
    const float x = static_cast<float>((pitch - 69.0) / 12.0);
    return 110.0 * double(KT_math::qvPow2f<KT_math::ExpLevel::Good>(x));
}

/** (q + 0.707) / 2, the quality that both designs give the resonance value q. */
float qualityOfResonance(float q)
{
    return static_cast<float>((double(q) + 0.707) * 0.5);
}

} // namespace

void KT_Biquad::setLowPassExact(KT_BiquadDouble& filter, double pitch, double q, double sampleRate)
{
    const double w = 2.0 * 3.141592653589793 * pitchToFrequency(pitch) / sampleRate;
    const double cosine = std::cos(w);
    const double alpha = std::sin(w) / q;
    const double m = 1.0 / (1.0 + alpha);
    filter.b0 = (1.0 - cosine) * 0.5 * m;
    filter.b1 = (1.0 - cosine) * m;
    filter.b2 = filter.b0;
    filter.a1 = -2.0 * cosine * m;
    filter.a2 = (1.0 - alpha) * m;
}

void KT_Biquad::setupStateVariable(
    KT_StateVariable& filter, int32_t type, float pitch, float q, float gain, float sampleRate)
{
    filter.setSampleRate(sampleRate);

    float quality = q;
    float gainUsed = gain;
    switch (type) {
    case KT_StateVariable::kLowPass:
    case KT_StateVariable::kHighPass:
    case KT_StateVariable::kNotch:
        quality = qualityOfResonance(q);
        gainUsed = 0.0f;
        break;
    case KT_StateVariable::kBandPass:
        // A = 1 / Q cancels the band output's peak of Q: unity at the centre.
        quality = qualityOfResonance(q);
        gainUsed = static_cast<float>(
            8.685889638065037 * std::log(1.0 / (double(quality) * double(quality))));
        break;
    case KT_StateVariable::kBell:
        quality = qualityOfResonance(q);
        break;
    case KT_StateVariable::kLowShelf:
    case KT_StateVariable::kHighShelf: {
        const float a = std::pow(10.0f, gain * 0.025f);
        const float slope = (1.0f / (q + 0.41f) - 1.0f) * (1.0f / a + a) + 2.0f;
        quality = 1.0f / std::sqrt(std::max(slope, 0.00001f));
        break;
    }
    default:
        break;
    }
    const float frequency = static_cast<float>(pitchToFrequency(pitch));
    filter.setFrequency(type, frequency, quality, gainUsed);
}

void KT_Biquad::setStateVariable(
    KT_StateVariable& filter, int32_t type, float frequency, float q, float gain)
{
    filter.setFrequency(type, frequency, q, gain);
}

void KT_Biquad::setStateVariableCoefficients(
    KT_StateVariable& filter, int32_t type, float g, float q, float a)
{
    filter.setCoefficients(type, g, q, a);
}
