// Biquad coefficient setters with polynomial sine and cosine, coefficient ramps and the
// denormal flush.

#include "ObjectLibrary/DSP/KT_Biquad.h"

#include "KantilFrame/Math/KT_Math.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <cmath>

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;

/** 110 2^((pitch - 69) / 12) with the cubic power of two. */
float pitchToFrequency(float pitch)
{
    return KT_math::qvPow2f<KT_math::ExpLevel::Good>((pitch - 69.0f) / 12.0f) * 110.0f;
}

/** The angular frequency of a pitch per sample, single precision. */
float angularFrequency(float pitch, const KT_RenderIO& io)
{
    return kTwoPi * pitchToFrequency(pitch) * io.mSampleTime;
}

/** sin w by its Taylor polynomial up to w^9 (T is float or double). */
template <typename T> T sinePoly(T w)
{
    const T w2 = w * w;
    return ((((T(2.7557319e-6) * w2 - T(0.0001984127)) * w2 + T(0.008333334)) * w2 - T(0.16666667))
                   * w2
               + T(1))
        * w;
}

/** cos w of the single-precision setters: the sine polynomial a quarter turn on, folded at 1. */
float cosineSingle(float w)
{
    return 1.0f - std::fabs(1.0f - sinePoly<float>(kHalfPi - w));
}

/** cos w of the double-precision setters. */
double cosineDouble(double w)
{
    const double w2 = w * w;
    return ((((-2.605e-7 * w2 + 2.47609e-5) * w2 - 0.0013888397) * w2 + 0.0416666418) * w2
               - 0.4999999963)
        * w2
        + 1.0;
}

/** A = 10^(gain / 40) through the cubic power of two (no library call per block). */
float amplitudeOfGain(float gain)
{
    constexpr float kLog2Of10 = 3.32192809f;
    return KT_math::qvPow2f<KT_math::ExpLevel::Good>(gain * 0.025f * kLog2Of10);
}

bool isNormalFloat(float x)
{
    return std::isnormal(x);
}

} // namespace

void KT_Biquad::clearStates()
{
    for (float& s : state)
        s = 0.0f;
}

void KT_Biquad::rampCoefficients(float ramp, bool reset)
{
    if (reset || !(ramp > 0.00001f)) {
        for (float& d : delta)
            d = 0.0f;
    } else {
        for (int32_t i = 0; i < kNumCoefficients; ++i) {
            const float previous = delta[i];
            delta[i] = (previous - coefficient[i]) * ramp;
            coefficient[i] = previous;
        }
    }
    // Once per update instead of per sample: whatever is not a normal float becomes 0.
    for (float& s : state) {
        if (!isNormalFloat(s))
            s = 0.0f;
    }
    for (float& d : delta) {
        if (!isNormalFloat(d))
            d = 0.0f;
    }
}

void KT_Biquad::advanceCoefficients()
{
    for (int32_t i = 0; i < kNumCoefficients; ++i)
        coefficient[i] = coefficient[i] - delta[i];
}

float KT_Biquad::processSample(float x)
{
    const float y = coefficient[kB0] * x + 0.99999f * state[0];
    state[0] = (coefficient[kB1] * x - coefficient[kA1] * y) + state[1];
    state[1] = coefficient[kB2] * x - coefficient[kA2] * y;
    return y;
}

namespace {

/** Steps 1 to 4 of every setter around the computation of the new set. */
template <typename Design>
void updateBiquad(KT_Biquad& filter, bool reset, float ramp, Design&& design)
{
    for (int32_t i = 0; i < KT_Biquad::kNumCoefficients; ++i)
        filter.delta[i] = filter.coefficient[i];
    double c[KT_Biquad::kNumCoefficients];
    design(c);
    for (int32_t i = 0; i < KT_Biquad::kNumCoefficients; ++i)
        filter.coefficient[i] = static_cast<float>(c[i]);
    if (reset)
        filter.clearStates();
    filter.rampCoefficients(ramp, reset);
}

/** Shared by low- and high-pass: sin, cos and 1 / (1 + alpha) in double precision. */
struct DoubleTerms {
    double cosine;
    double alpha;
    double h;
};

DoubleTerms doubleTerms(float pitch, float q, const KT_RenderIO& io)
{
    const double w = angularFrequency(pitch, io);
    const double alpha = sinePoly<double>(w) / (double(q) + 0.707);
    return { cosineDouble(w), alpha, 1.0 / (1.0 + alpha) };
}

/** Shared by the single-precision setters. */
struct SingleTerms {
    float cosine;
    float alpha;
};

SingleTerms singleTerms(float pitch, float q, const KT_RenderIO& io)
{
    const float w = angularFrequency(pitch, io);
    const float alpha = static_cast<float>(sinePoly<float>(w) / (double(q) + 0.707));
    return { cosineSingle(w), alpha };
}

/** The shelves' terms: A, cos w and the slope term M = sin w sqrt A sqrt(...). */
struct ShelfTerms {
    double a;
    double cosine;
    double m;
};

ShelfTerms shelfTerms(float pitch, float q, float gain, const KT_RenderIO& io)
{
    const double w = angularFrequency(pitch, io);
    const float a = amplitudeOfGain(gain);
    // A slope beyond what the gain allows would take the root of a negative number (NaN
    // coefficients); it is limited as in the state-variable design.
    const float slope = std::fmax((1.0f / (q + 0.41f) - 1.0f) * (1.0f / a + a) + 2.0f, 0.00001f);
    const double m = sinePoly<double>(w) * double(std::sqrt(a)) * double(std::sqrt(slope));
    return { double(a), cosineDouble(w), m };
}

} // namespace

void KT_Biquad::setLowPass(float pitch, float q, const KT_RenderIO& io, bool reset, float ramp)
{
    updateBiquad(*this, reset, ramp, [&](double* c) {
        const DoubleTerms t = doubleTerms(pitch, q, io);
        c[kB0] = (1.0 - t.cosine) * 0.5 * t.h;
        c[kB1] = (1.0 - t.cosine) * t.h;
        c[kB2] = c[kB0];
        c[kA1] = -2.0 * t.cosine * t.h;
        c[kA2] = (1.0 - t.alpha) * t.h;
    });
}

void KT_Biquad::setHighPass(float pitch, float q, const KT_RenderIO& io, bool reset, float ramp)
{
    updateBiquad(*this, reset, ramp, [&](double* c) {
        const DoubleTerms t = doubleTerms(pitch, q, io);
        c[kB0] = (1.0 + t.cosine) * 0.5 * t.h;
        c[kB1] = -(1.0 + t.cosine) * t.h;
        c[kB2] = c[kB0];
        c[kA1] = -2.0 * t.cosine * t.h;
        c[kA2] = (1.0 - t.alpha) * t.h;
    });
}

void KT_Biquad::setBandPass(float pitch, float q, const KT_RenderIO& io, bool reset, float ramp)
{
    updateBiquad(*this, reset, ramp, [&](double* c) {
        const SingleTerms t = singleTerms(pitch, q, io);
        const float h = 1.0f / (1.0f + t.alpha);
        c[kB0] = t.alpha * h;
        c[kB1] = 0.0;
        c[kB2] = -t.alpha * h;
        c[kA1] = -2.0f * t.cosine * h;
        c[kA2] = (1.0f - t.alpha) * h;
    });
}

void KT_Biquad::setNotch(float pitch, float q, const KT_RenderIO& io, bool reset, float ramp)
{
    updateBiquad(*this, reset, ramp, [&](double* c) {
        const SingleTerms t = singleTerms(pitch, q, io);
        const float h = 1.0f / (1.0f + t.alpha);
        c[kB0] = h;
        c[kB1] = -2.0f * t.cosine * h;
        c[kB2] = h;
        c[kA1] = c[kB1];
        c[kA2] = (1.0f - t.alpha) * h;
    });
}

void KT_Biquad::setPeak(
    float pitch, float q, float gain, const KT_RenderIO& io, bool reset, float ramp)
{
    updateBiquad(*this, reset, ramp, [&](double* c) {
        const SingleTerms t = singleTerms(pitch, q, io);
        const float a = amplitudeOfGain(gain);
        const float l = 1.0f / (1.0f + t.alpha / a);
        c[kB0] = (1.0f + t.alpha * a) * l;
        c[kB1] = -2.0f * t.cosine * l;
        c[kB2] = (1.0f - t.alpha * a) * l;
        c[kA1] = c[kB1];
        c[kA2] = (1.0f - t.alpha / a) * l;
    });
}

void KT_Biquad::setLowShelf(
    float pitch, float q, float gain, const KT_RenderIO& io, bool reset, float ramp)
{
    updateBiquad(*this, reset, ramp, [&](double* c) {
        const ShelfTerms t = shelfTerms(pitch, q, gain, io);
        const double l = t.a + 1.0;
        const double tilt = (t.a - 1.0) * t.cosine;
        const double norm = 1.0 / (l + tilt + t.m);
        c[kB0] = t.a * (l - tilt + t.m) * norm;
        c[kB1] = 2.0 * t.a * ((t.a - 1.0) - l * t.cosine) * norm;
        c[kB2] = t.a * (l - tilt - t.m) * norm;
        c[kA1] = -2.0 * ((t.a - 1.0) + l * t.cosine) * norm;
        c[kA2] = (l + tilt - t.m) * norm;
    });
}

void KT_Biquad::setHighShelf(
    float pitch, float q, float gain, const KT_RenderIO& io, bool reset, float ramp)
{
    updateBiquad(*this, reset, ramp, [&](double* c) {
        const ShelfTerms t = shelfTerms(pitch, q, gain, io);
        const double l = t.a + 1.0;
        const double tilt = (t.a - 1.0) * t.cosine;
        const double norm = 1.0 / (l - tilt + t.m);
        c[kB0] = t.a * (l + tilt + t.m) * norm;
        c[kB1] = -2.0 * t.a * ((t.a - 1.0) + l * t.cosine) * norm;
        c[kB2] = t.a * (l + tilt - t.m) * norm;
        c[kA1] = 2.0 * ((t.a - 1.0) - l * t.cosine) * norm;
        c[kA2] = (l - tilt - t.m) * norm;
    });
}
