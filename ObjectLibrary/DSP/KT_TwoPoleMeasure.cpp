// The measured response of a linear two-pole filter, for float and double filters.

#include "ObjectLibrary/DSP/KT_TwoPoleMeasure.h"

#include <cmath>
#include <complex>

namespace {

/** The cosine of sample i and the correlation of the output at the normalised frequency x. */
struct FloatTone {
    using T = float;
    static constexpr float kPi = 3.1415927f;
    static float input(int32_t i, const TwoPoleScenario& s)
    {
        return std::cos(((float(2 * i) * kPi) * s.testFrequency) / s.sampleRate);
    }
    static std::complex<float> term(float y, int32_t i, float x)
    {
        const float angle = float(i) * 2.0f * kPi * x;
        return std::complex<float>(y, 0.0f) / std::complex<float>(std::cos(angle), std::sin(angle));
    }
    static std::complex<float> amplitude(std::complex<float> sum, int32_t n)
    {
        return sum * 2.0f / float(n);
    }
    static float tangent(float v) { return std::tan(v); }
    static float power(float v) { return std::pow(10.0f, v); }
};

struct DoubleTone {
    using T = double;
    static constexpr double kPi = 3.141592653589793;
    static double input(int32_t i, const TwoPoleScenario& s)
    {
        return std::cos(((2.0 * double(i) * kPi) * double(s.testFrequency)) / double(s.sampleRate));
    }
    static std::complex<double> term(double y, int32_t i, float x)
    {
        const double angle = double(i) * 2.0 * kPi * double(x);
        return std::complex<double>(y, 0.0)
            / std::complex<double>(std::cos(angle), std::sin(angle));
    }
    static std::complex<double> amplitude(std::complex<double> sum, int32_t n)
    {
        return 2.0 * sum / double(n);
    }
    static double tangent(double v) { return std::tan(v); }
    static double power(double v) { return std::pow(10.0, v); }
};

template <typename T> struct ToneOf;
template <> struct ToneOf<float> {
    using type = FloatTone;
};
template <> struct ToneOf<double> {
    using type = DoubleTone;
};

} // namespace

template <typename T, TwoPoleQuality Quality>
TwoPoleDeviation<T> measureTwoPoleScenario(const TwoPoleScenario& s)
{
    using Tone = typename ToneOf<T>::type;
    const int32_t n = static_cast<int32_t>(s.sampleRate);
    const T a = Tone::power(T(s.gain) * T(0.025));
    const float ratio = s.cutoff / s.sampleRate;
    const T g = Tone::tangent(T(ratio) * Tone::kPi);

    TwoPoleLinear<T, Quality> filter {};
    filter.g = g;
    filter.setCoefficients(s.type, g, T(s.q), a);
    filter.setSampleRate(T(s.sampleRate));

    for (int32_t i = 0; i < n; ++i)
        filter.process(Tone::input(i, s));
    const float x = s.testFrequency / s.sampleRate;
    std::complex<T> sum(T(0), T(0));
    for (int32_t i = n; i < 2 * n; ++i) {
        const T y = filter.process(Tone::input(i, s));
        sum += Tone::term(y, i - n, x);
    }
    const std::complex<T> measured = Tone::amplitude(sum, n);
    const std::complex<T> computed = filter.getResponse(T(x));
    TwoPoleDeviation<T> d;
    d.magnitudeDb = T(20) * std::log10(std::abs(measured)) - T(20) * std::log10(std::abs(computed));
    d.phase = std::atan2(measured.imag(), measured.real())
        - std::atan2(computed.imag(), computed.real());
    return d;
}

template TwoPoleDeviation<float> measureTwoPoleScenario<float, precise_fast>(
    const TwoPoleScenario&);
template TwoPoleDeviation<float> measureTwoPoleScenario<float, precise_delta>(
    const TwoPoleScenario&);
template TwoPoleDeviation<double> measureTwoPoleScenario<double, precise_fast>(
    const TwoPoleScenario&);
template TwoPoleDeviation<double> measureTwoPoleScenario<double, precise_delta>(
    const TwoPoleScenario&);
