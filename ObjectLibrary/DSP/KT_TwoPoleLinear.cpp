// The four instances of the linear two-pole filter: set-up, response and type names.

#include "ObjectLibrary/DSP/KT_TwoPoleLinear.h"

#include <cmath>

namespace {

template <typename T> constexpr T kPiOf = T(3.141592653589793);
template <> constexpr float kPiOf<float> = 3.1415927f;
template <typename T> constexpr T kTwoPiOf = T(6.283185307179586);
template <> constexpr float kTwoPiOf<float> = 6.2831855f;

constexpr const char* kTypeNames[] = { "Low Pass", "Band Pass", "High Pass", "Notch", "Peaking",
    "Low Shelving", "High Shelving", "Bell", "Gain" };

} // namespace

template <typename T, TwoPoleQuality Quality>
void TwoPoleLinear<T, Quality>::setSampleRate(T sampleRate)
{
    invSampleRate = T(1) / sampleRate;
    const T ratio = sampleRate * T(440) / T(88200);
    const double octaves = (double(std::log(ratio)) - std::log(440.0)) / std::log(2.0);
    pitchOffset = static_cast<T>(69.0 - (octaves * 12.0 + 69.0));
}

template <typename T, TwoPoleQuality Quality>
void TwoPoleLinear<T, Quality>::setCoefficients(int32_t type, T gIn, T q, T a)
{
    T warped = gIn;
    switch (type) {
    case kLowPass:
        k = T(1) / q;
        m0 = T(0);
        m1 = T(0);
        m2 = a;
        break;
    case kBandPass:
        k = T(1) / q;
        m0 = T(0);
        m1 = a;
        m2 = T(0);
        break;
    case kHighPass:
        k = T(1) / q;
        m0 = a;
        m1 = -k * a;
        m2 = -a;
        break;
    case kNotch:
        k = T(1) / q;
        m0 = a;
        m1 = -k * a;
        m2 = T(0);
        break;
    case kPeak:
        k = T(1) / q;
        m0 = a;
        m1 = -k * a;
        m2 = T(-2) * a;
        break;
    case kLowShelf:
        k = T(1) / q;
        m0 = T(1);
        m1 = (a - T(1)) * k;
        m2 = a * a - T(1);
        warped = gIn / std::sqrt(a);
        break;
    case kHighShelf:
        k = T(1) / q;
        m0 = a * a;
        m1 = (T(1) - a) * k * a;
        m2 = T(1) - a * a;
        warped = gIn * std::sqrt(a);
        break;
    case kBell:
        k = T(1) / (q * a);
        m0 = T(1);
        m1 = (a * a - T(1)) * k;
        m2 = T(0);
        break;
    case kGain:
        m0 = a;
        m1 = T(0);
        m2 = T(0);
        break;
    default:
        // An unknown type keeps damping and mix; only the update coefficients follow g.
        break;
    }
    if constexpr (Quality == precise_fast) {
        c1 = T(1) / ((warped + k) * warped + T(1));
        c2 = c1 * warped;
        c3 = c2 * warped;
    } else {
        c1 = warped / ((k + warped) * warped + T(1));
        c2 = (-warped - k) * c1;
        c3 = c1 * warped;
    }
    g = warped;
}

template <typename T, TwoPoleQuality Quality>
void TwoPoleLinear<T, Quality>::setFrequency(int32_t type, T frequency, T q, T gainDb)
{
    g = std::tan(frequency * kPiOf<T> * invSampleRate);
    setCoefficients(type, g, q, std::pow(T(10), gainDb * T(0.025)));
}

template <typename T, TwoPoleQuality Quality>
std::complex<T> TwoPoleLinear<T, Quality>::getResponse(T x) const
{
    const T w = x * kTwoPiOf<T>;
    const std::complex<T> z(std::cos(w), std::sin(w));
    const T gg = g * g;
    const T t = gg + g * k + T(1);
    const T r = gg - g * k + T(1);
    const std::complex<T> z2 = z * z;
    const std::complex<T> den = t * z2 + (T(2) * gg - T(2)) * z + r;
    const T u = m2 * gg + m1 * g + m0 * t;
    const T o = T(2) * gg * m2 + (T(2) * gg - T(2)) * m0;
    const T v = m2 * gg - m1 * g + m0 * r;
    const std::complex<T> num = u * z2 + o * z + v;
    return num / den;
}

template <typename T, TwoPoleQuality Quality>
const char* TwoPoleLinear<T, Quality>::getTypeName(int32_t type)
{
    if (type < 0 || type >= kNumTypes)
        return "";
    return kTypeNames[type];
}

template struct TwoPoleLinear<float, precise_fast>;
template struct TwoPoleLinear<float, precise_delta>;
template struct TwoPoleLinear<double, precise_fast>;
template struct TwoPoleLinear<double, precise_delta>;
