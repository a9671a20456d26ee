// The double-precision low-pass design and the state-variable filter design.

#include "ObjectLibrary/DSP/KT_Biquad.h"

#include "KantilFrame/Math/KT_Math.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;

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
    filter.samplePeriod = 1.0f / sampleRate;
    const double octaves
        = (double(std::log(sampleRate * 440.0f / 88200.0f)) - std::log(440.0)) / std::log(2.0);
    filter.pitchOffset = static_cast<float>(69.0 - (octaves * 12.0 + 69.0));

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
    setStateVariable(filter, type, frequency, quality, gainUsed);
}

void KT_Biquad::setStateVariable(
    KT_StateVariable& filter, int32_t type, float frequency, float q, float gain)
{
    const float g = std::tan(frequency * kPi * filter.samplePeriod);
    filter.g = g;
    setStateVariableCoefficients(filter, type, g, q, std::pow(10.0f, gain * 0.025f));
}

void KT_Biquad::setStateVariableCoefficients(
    KT_StateVariable& filter, int32_t type, float g, float q, float a)
{
    float warped = g;
    switch (type) {
    case KT_StateVariable::kLowPass:
        filter.k = 1.0f / q;
        filter.m0 = 0.0f;
        filter.m1 = 0.0f;
        filter.m2 = a;
        break;
    case KT_StateVariable::kBandPass:
        filter.k = 1.0f / q;
        filter.m0 = 0.0f;
        filter.m1 = a;
        filter.m2 = 0.0f;
        break;
    case KT_StateVariable::kHighPass:
        filter.k = 1.0f / q;
        filter.m0 = a;
        filter.m1 = -filter.k * a;
        filter.m2 = -a;
        break;
    case KT_StateVariable::kNotch:
        filter.k = 1.0f / q;
        filter.m0 = a;
        filter.m1 = -filter.k * a;
        filter.m2 = 0.0f;
        break;
    case KT_StateVariable::kPeak:
        filter.k = 1.0f / q;
        filter.m0 = a;
        filter.m1 = -filter.k * a;
        filter.m2 = -2.0f * a;
        break;
    case KT_StateVariable::kLowShelf:
        filter.k = 1.0f / q;
        filter.m0 = 1.0f;
        filter.m1 = (a - 1.0f) * filter.k;
        filter.m2 = a * a - 1.0f;
        warped = g / std::sqrt(a);
        break;
    case KT_StateVariable::kHighShelf:
        filter.k = 1.0f / q;
        filter.m0 = a * a;
        filter.m1 = (1.0f - a) * filter.k * a;
        filter.m2 = 1.0f - a * a;
        warped = g * std::sqrt(a);
        break;
    case KT_StateVariable::kBell:
        filter.k = 1.0f / (q * a);
        filter.m0 = 1.0f;
        filter.m1 = (a * a - 1.0f) * filter.k;
        filter.m2 = 0.0f;
        break;
    case KT_StateVariable::kGain:
        filter.m0 = a;
        filter.m1 = 0.0f;
        filter.m2 = 0.0f;
        break;
    default:
        // An unknown type keeps damping and mix; only the update coefficients follow g.
        break;
    }
    filter.g = g;
    filter.a1 = 1.0f / (1.0f + warped * (warped + filter.k));
    filter.a2 = filter.a1 * warped;
    filter.a3 = filter.a2 * warped;
}
