// Biquad and state-variable filter design against double-precision references: coefficients,
// responses, ramps, the denormal flush and the state-variable types.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "ObjectLibrary/DSP/KT_Biquad.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "support/RecordRate.h"
#include "tests/support/TestNumbers.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <ostream>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

using TestNumbers::kPi;

KT_RenderIO rateRecord(double sampleRate)
{
    KT_RenderIO io {};
    ZarnTest::setRecordRate(io, sampleRate);
    return io;
}

double pitchToHz(double pitch)
{
    return 110.0 * std::pow(2.0, (pitch - 69.0) / 12.0);
}

/** Normalised biquad coefficients in double precision. */
struct Coefficients {
    double b0, b1, b2, a1, a2;

    std::complex<double> response(double w) const
    {
        const std::complex<double> z1 = std::polar(1.0, -w);
        const std::complex<double> z2 = z1 * z1;
        return (b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2);
    }
};

enum Design { kLowPass, kHighPass, kBandPass, kNotch, kPeak, kLowShelf, kHighShelf, kNumDesigns };

const char* const kDesignNames[kNumDesigns]
    = { "low-pass", "high-pass", "band-pass", "notch", "peak", "low shelf", "high shelf" };

/**
 * The audio-EQ cookbook designs (R. Bristow-Johnson) in double precision with exact sine,
 * cosine and powers: quality Q, amplitude A = 10^(dB / 40), shelf slope term `slope` (the
 * expression under the root of the shelves' alpha, already formed).
 */
Coefficients cookbook(Design design, double w, double quality, double a, double slope)
{
    const double c = std::cos(w);
    const double s = std::sin(w);
    const double alpha = s / (2.0 * quality);
    double b0 = 0, b1 = 0, b2 = 0, a0 = 0, a1 = 0, a2 = 0;
    switch (design) {
    case kLowPass:
        b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    case kHighPass:
        b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2, a0 = 1 + alpha, a1 = -2 * c;
        a2 = 1 - alpha;
        break;
    case kBandPass:
        b0 = alpha, b1 = 0, b2 = -alpha, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    case kNotch:
        b0 = 1, b1 = -2 * c, b2 = 1, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    case kPeak:
        b0 = 1 + alpha * a, b1 = -2 * c, b2 = 1 - alpha * a, a0 = 1 + alpha / a, a1 = -2 * c;
        a2 = 1 - alpha / a;
        break;
    case kLowShelf:
    case kHighShelf: {
        const double m = s * std::sqrt(a) * std::sqrt(slope); // 2 sqrt(A) alpha
        const double sign = design == kLowShelf ? 1.0 : -1.0;
        b0 = a * ((a + 1) - sign * (a - 1) * c + m);
        b1 = sign * 2 * a * ((a - 1) - sign * (a + 1) * c);
        b2 = a * ((a + 1) - sign * (a - 1) * c - m);
        a0 = (a + 1) + sign * (a - 1) * c + m;
        a1 = -sign * 2 * ((a - 1) + sign * (a + 1) * c);
        a2 = (a + 1) + sign * (a - 1) * c - m;
        break;
    }
    default:
        break;
    }
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

/** The reference for a setter's arguments: quality (q + 0.707) / 2, slope from q + 0.41. */
Coefficients reference(Design design, double pitch, double q, double gain, double sampleRate)
{
    const double w = 2.0 * kPi * pitchToHz(pitch) / sampleRate;
    const double a = std::pow(10.0, gain / 40.0);
    const double slope = std::max((1.0 / (q + 0.41) - 1.0) * (1.0 / a + a) + 2.0, 0.00001);
    return cookbook(design, w, (q + 0.707) / 2.0, a, slope);
}

void design(KT_Biquad& filter, Design which, float pitch, float q, float gain,
    const KT_RenderIO& io, bool reset, float ramp)
{
    switch (which) {
    case kLowPass:
        return filter.setLowPass(pitch, q, io, reset, ramp);
    case kHighPass:
        return filter.setHighPass(pitch, q, io, reset, ramp);
    case kBandPass:
        return filter.setBandPass(pitch, q, io, reset, ramp);
    case kNotch:
        return filter.setNotch(pitch, q, io, reset, ramp);
    case kPeak:
        return filter.setPeak(pitch, q, gain, io, reset, ramp);
    case kLowShelf:
        return filter.setLowShelf(pitch, q, gain, io, reset, ramp);
    case kHighShelf:
        return filter.setHighShelf(pitch, q, gain, io, reset, ramp);
    default:
        return;
    }
}

Coefficients coefficientsOf(const KT_Biquad& f)
{
    return { f.coefficient[KT_Biquad::kB0], f.coefficient[KT_Biquad::kB1],
        f.coefficient[KT_Biquad::kB2], f.coefficient[KT_Biquad::kA1],
        f.coefficient[KT_Biquad::kA2] };
}

struct DesignCase {
    float pitch;
    float q;
    float gain;
    double sampleRate;
};

std::ostream& operator<<(std::ostream& os, const DesignCase& c)
{
    return os << "pitch " << c.pitch << " q " << c.q << " gain " << c.gain << " at "
              << c.sampleRate;
}

const DesignCase kDesignCases[] = {
    { 69.0f, 0.0f, 6.0f, 44100.0 },
    { 100.0f, 1.0f, -6.0f, 48000.0 },
    { 122.0f, 0.71f, 12.0f, 176400.0 },
    { 130.0f, 4.0f, 3.0f, 100000.0 },
    { 140.0f, 0.2f, -12.0f, 192000.0 },
    { 45.0f, 10.0f, 0.0f, 44100.0 },
};

const Design kDesigns[] = { kLowPass, kHighPass, kBandPass, kNotch, kPeak, kLowShelf, kHighShelf };

std::ostream& operator<<(std::ostream& os, Design d)
{
    return os << kDesignNames[d];
}

} // namespace

BOOST_AUTO_TEST_SUITE(Biquad)

// Every setter gives the cookbook design within single precision and the polynomial
// approximations: the frequency responses agree within 0.02 dB (and in phase) at 24
// frequencies up to 0.45 of the sample rate, and the coefficients within a few 1e-4.
BOOST_DATA_TEST_CASE(SettersMatchTheDoublePrecisionDesigns,
    bdata::make(kDesigns) * bdata::make(kDesignCases), which, c)
{
    const KT_RenderIO io = rateRecord(c.sampleRate);
    KT_Biquad filter {};
    design(filter, which, c.pitch, c.q, c.gain, io, true, 0.0f);
    const Coefficients got = coefficientsOf(filter);
    const Coefficients want = reference(which, c.pitch, c.q, c.gain, c.sampleRate);
    const double tolerance = 3e-4;
    BOOST_TEST(std::fabs(got.b0 - want.b0) < tolerance * (1 + std::fabs(want.b0)));
    BOOST_TEST(std::fabs(got.b1 - want.b1) < tolerance * (1 + std::fabs(want.b1)));
    BOOST_TEST(std::fabs(got.b2 - want.b2) < tolerance * (1 + std::fabs(want.b2)));
    BOOST_TEST(std::fabs(got.a1 - want.a1) < tolerance * (1 + std::fabs(want.a1)));
    BOOST_TEST(std::fabs(got.a2 - want.a2) < tolerance * (1 + std::fabs(want.a2)));
    const double w0 = 2.0 * kPi * pitchToHz(c.pitch) / c.sampleRate;
    for (int32_t i = 1; i <= 24; ++i) {
        const double w = 2.0 * kPi * 0.45 * i / 24.0;
        const std::complex<double> h = got.response(w);
        const std::complex<double> r = want.response(w);
        // Far from the corner a notch or band-pass is near zero: compare there absolutely.
        if (std::abs(r) < 1e-3) {
            BOOST_TEST(std::abs(h - r) < 1e-3, "w " << w);
            continue;
        }
        const double db = 20.0 * std::log10(std::abs(h) / std::abs(r));
        // Right at a notch's or narrow band-pass's corner the slope is steep: allow the
        // frequency error of the cubic power of two there.
        const double allowed = std::fabs(w - w0) < 0.05 * w0 ? 0.5 : 0.02;
        BOOST_TEST(std::fabs(db) < allowed, "w " << w << ": " << db << " dB");
    }
}

// The responses the designs promise: unit gain where a pass-band lies, a unit band-pass peak,
// a notch at the corner, the peak and shelves reaching A^2 = 10^(dB / 20). (Corners far below
// a thousandth of the rate are left out: there single-precision coefficients alone move a
// narrow notch off its corner.)
BOOST_DATA_TEST_CASE(DesignsHaveTheirDefiningGains,
    bdata::make(std::vector<DesignCase>(std::begin(kDesignCases), std::end(kDesignCases) - 1)), c)
{
    const KT_RenderIO io = rateRecord(c.sampleRate);
    const double w0 = 2.0 * kPi * pitchToHz(c.pitch) / c.sampleRate;
    const double a2 = std::pow(10.0, c.gain / 20.0);
    const auto gainOf = [&](Design which, double w) {
        KT_Biquad filter {};
        design(filter, which, c.pitch, c.q, c.gain, io, true, 0.0f);
        return std::abs(coefficientsOf(filter).response(w));
    };
    BOOST_TEST(std::fabs(gainOf(kLowPass, 0.0) - 1.0) < 1e-3);
    BOOST_TEST(std::fabs(gainOf(kHighPass, kPi) - 1.0) < 1e-3);
    BOOST_TEST(std::fabs(gainOf(kBandPass, w0) - 1.0) < 2e-3);
    BOOST_TEST(gainOf(kNotch, w0) < 0.05);
    BOOST_TEST(std::fabs(gainOf(kPeak, w0) / a2 - 1.0) < 2e-3);
    BOOST_TEST(std::fabs(gainOf(kLowShelf, 0.0) / a2 - 1.0) < 1e-3);
    BOOST_TEST(std::fabs(gainOf(kHighShelf, kPi) / a2 - 1.0) < 1e-3);
}

BOOST_AUTO_TEST_CASE(Pitch69IsOneHundredTenHertz)
{
    const KT_RenderIO io = rateRecord(44100.0);
    KT_Biquad filter {};
    filter.setLowPass(69.0f, 1.0f, io, true, 0.0f);
    // With t = -a1 / b1 = 2 cos w / (1 - cos w): 1 - cos w = 2 / (2 + t) = 2 sin^2(w / 2).
    const double t
        = -double(filter.coefficient[KT_Biquad::kA1]) / filter.coefficient[KT_Biquad::kB1];
    const double w = 2.0 * std::asin(std::sqrt(1.0 / (2.0 + t)));
    BOOST_TEST(std::fabs(w / (2.0 * kPi * 110.0 / 44100.0) - 1.0) < 1e-5);
}

// Peak at 0 dB: b0 = 1, b1 = a1 and b2 = a2, so the filter passes the signal unchanged.
BOOST_DATA_TEST_CASE(PeakAtZeroDecibelsPassesTheSignal, bdata::make(kDesignCases), c)
{
    const KT_RenderIO io = rateRecord(c.sampleRate);
    KT_Biquad filter {};
    filter.setPeak(c.pitch, c.q, 0.0f, io, true, 0.0f);
    BOOST_TEST(std::fabs(filter.coefficient[KT_Biquad::kB0] - 1.0f) <= 2e-7f);
    BOOST_TEST(filter.coefficient[KT_Biquad::kB1] == filter.coefficient[KT_Biquad::kA1]);
    BOOST_TEST(filter.coefficient[KT_Biquad::kB2] == filter.coefficient[KT_Biquad::kA2]);
}

struct RampCase {
    float ramp;
    bool reset;
    bool ramps;
};

std::ostream& operator<<(std::ostream& os, const RampCase& c)
{
    return os << "ramp " << c.ramp << (c.reset ? " reset" : "");
}

const RampCase kRampCases[] = {
    { 0.0f, false, false },
    { 0.00001f, false, false },
    { -1.0f, false, false },
    { 1.0f / 64.0f, true, false },
    { 1.0f / 64.0f, false, true },
    { 1.0f / 16.0f, false, true },
    { 0.5f, false, true },
};

// A ramp of 0.00001 or less, or a reset, takes the new set at once; otherwise the previous set
// stays and 1 / ramp steps of the deltas land on the new set. A reset clears the states.
BOOST_DATA_TEST_CASE(RampsReachTheNewCoefficients, bdata::make(kRampCases), c)
{
    const KT_RenderIO io = rateRecord(48000.0);
    KT_Biquad filter {};
    filter.setLowPass(100.0f, 0.5f, io, true, 0.0f);
    const Coefficients before = coefficientsOf(filter);
    for (float& s : filter.state)
        s = 0.25f;
    filter.setLowPass(122.0f, 2.0f, io, c.reset, c.ramp);
    KT_Biquad immediate {};
    immediate.setLowPass(122.0f, 2.0f, io, true, 0.0f);
    const Coefficients after = coefficientsOf(immediate);
    for (float s : filter.state)
        BOOST_TEST(s == (c.reset ? 0.0f : 0.25f));
    const Coefficients start = coefficientsOf(filter);
    if (!c.ramps) {
        for (float d : filter.delta)
            BOOST_TEST(d == 0.0f);
        BOOST_TEST(start.b0 == after.b0);
        BOOST_TEST(start.a1 == after.a1);
        BOOST_TEST(start.a2 == after.a2);
        return;
    }
    BOOST_TEST(start.b0 == before.b0);
    BOOST_TEST(start.a1 == before.a1);
    const int32_t steps = int32_t(std::lround(1.0 / c.ramp));
    for (int32_t i = 0; i < steps; ++i)
        filter.advanceCoefficients();
    const Coefficients end = coefficientsOf(filter);
    // Up to the single-precision rounding of up to 64 subtractions.
    BOOST_TEST(std::fabs(end.b0 - after.b0) < 4e-6);
    BOOST_TEST(std::fabs(end.b1 - after.b1) < 4e-6);
    BOOST_TEST(std::fabs(end.b2 - after.b2) < 4e-6);
    BOOST_TEST(std::fabs(end.a1 - after.a1) < 4e-6);
    BOOST_TEST(std::fabs(end.a2 - after.a2) < 4e-6);
}

struct FlushCase {
    const char* name;
    float value;
    bool kept;
};

std::ostream& operator<<(std::ostream& os, const FlushCase& c)
{
    return os << c.name;
}

const FlushCase kFlushCases[] = {
    { "subnormal", 1e-40f, false },
    { "negative subnormal", -1e-41f, false },
    { "infinite", std::numeric_limits<float>::infinity(), false },
    { "minus infinite", -std::numeric_limits<float>::infinity(), false },
    { "not a number", std::numeric_limits<float>::quiet_NaN(), false },
    { "small normal", 1e-30f, true },
    { "ordinary", -0.75f, true },
};

// Every coefficient update turns states and deltas that are not normal floats into exactly 0.
BOOST_DATA_TEST_CASE(UpdatesFlushWhatIsNotANormalFloat,
    bdata::make(kFlushCases) * bdata::make({ 0, 1, 2, 3 }), c, slot)
{
    KT_Biquad filter {};
    const KT_RenderIO io = rateRecord(48000.0);
    filter.setHighPass(80.0f, 1.0f, io, true, 0.0f);
    filter.state[slot] = c.value;
    filter.setHighPass(80.0f, 1.0f, io, false, 0.0f);
    if (c.kept)
        BOOST_TEST(filter.state[slot] == c.value);
    else
        BOOST_TEST(filter.state[slot] == 0.0f);

    // A delta: the flush follows the ramp in rampCoefficients.
    const float previous = filter.coefficient[slot];
    filter.delta[slot] = previous + (c.kept ? c.value : 0.0f);
    for (int32_t i = 0; i < KT_Biquad::kNumCoefficients; ++i) {
        if (i != slot)
            filter.delta[i] = filter.coefficient[i];
    }
    filter.rampCoefficients(1.0f, false);
    if (!c.kept) {
        // A ramp between equal sets has zero deltas; and a broken delta never survives.
        filter.delta[slot] = c.value;
        filter.rampCoefficients(0.0f, true);
        BOOST_TEST(filter.delta[slot] == 0.0f);
    }
    for (float d : filter.delta)
        BOOST_TEST((d == 0.0f || std::isnormal(d)));
}

// The plain step runs the coefficients the setter made: against the same design in double
// precision without the leak, the impulse responses agree closely.
BOOST_DATA_TEST_CASE(ProcessSampleFollowsTheDesign, bdata::make(kDesigns), which)
{
    const DesignCase c { 110.0f, 1.0f, 6.0f, 48000.0 };
    const KT_RenderIO io = rateRecord(c.sampleRate);
    KT_Biquad filter {};
    design(filter, which, c.pitch, c.q, c.gain, io, true, 0.0f);
    const Coefficients want = reference(which, c.pitch, c.q, c.gain, c.sampleRate);
    KT_BiquadDouble exact { 0, 0, want.b0, want.b1, want.b2, want.a1, want.a2 };
    double peak = 0.0;
    double worst = 0.0;
    for (int32_t i = 0; i < 256; ++i) {
        const double x = i == 0 ? 1.0 : 0.0;
        const double y = filter.processSample(float(x));
        const double r = exact.process(x);
        peak = std::max(peak, std::fabs(r));
        worst = std::max(worst, std::fabs(y - r));
    }
    BOOST_TEST(worst / peak < 5e-3, worst / peak);
}

// The exact low-pass uses the quality as given (alpha = sin w / q) and the library's sine and
// cosine: at pitch 69 (110 Hz exactly) it is the cookbook design to double precision.
BOOST_DATA_TEST_CASE(ExactLowPassIsTheCookbookDesign,
    bdata::make({ 69.0, 100.0, 130.0 }) * bdata::make({ 0.5, 1.5, 4.5 }), pitch, q)
{
    KT_BiquadDouble filter { 0.125, -0.5, 0, 0, 0, 0, 0 };
    KT_Biquad::setLowPassExact(filter, pitch, q, 100000.0);
    const double w = 2.0 * kPi * pitchToHz(pitch) / 100000.0;
    const Coefficients want = cookbook(kLowPass, w, q / 2.0, 1.0, 1.0);
    // Elsewhere the cubic power of two moves the frequency by up to about 1.5e-4.
    const double tolerance = pitch == 69.0 ? 1e-15 : 5e-4;
    BOOST_TEST(std::fabs(filter.b0 - want.b0) <= tolerance * std::fabs(want.b0));
    BOOST_TEST(std::fabs(filter.b1 - want.b1) <= tolerance * std::fabs(want.b1));
    BOOST_TEST(std::fabs(filter.a1 - want.a1) <= tolerance * std::fabs(want.a1));
    BOOST_TEST(std::fabs(filter.a2 - want.a2) <= tolerance * std::fabs(want.a2));
    BOOST_TEST(filter.b2 == filter.b0);
    BOOST_TEST(filter.s1 == 0.125);
    BOOST_TEST(filter.s2 == -0.5);
}

BOOST_AUTO_TEST_SUITE_END()

// ---- state-variable design -----------------------------------------------------------------

namespace {

/** The trapezoidal state-variable step in double precision over the record's coefficients. */
std::vector<double> stateVariableImpulse(const KT_StateVariable& f, int32_t length)
{
    double s1 = 0.0;
    double s2 = 0.0;
    std::vector<double> out;
    for (int32_t i = 0; i < length; ++i) {
        const double x = i == 0 ? 1.0 : 0.0;
        const double v3 = x - s2;
        const double v1 = f.c1 * s1 + f.c2 * v3;
        const double v2 = s2 + f.c2 * s1 + f.c3 * v3;
        s1 = 2.0 * v1 - s1;
        s2 = 2.0 * v2 - s2;
        out.push_back(f.m0 * x + f.m1 * v1 + f.m2 * v2);
    }
    return out;
}

std::vector<double> biquadImpulse(const Coefficients& c, int32_t length)
{
    KT_BiquadDouble f { 0, 0, c.b0, c.b1, c.b2, c.a1, c.a2 };
    std::vector<double> out;
    for (int32_t i = 0; i < length; ++i)
        out.push_back(f.process(i == 0 ? 1.0 : 0.0));
    return out;
}

struct SvfCase {
    int32_t type;
    float pitch;
    float q;
    float gain;
    float sampleRate;
};

std::ostream& operator<<(std::ostream& os, const SvfCase& c)
{
    return os << "type " << c.type << " pitch " << c.pitch << " q " << c.q << " gain " << c.gain
              << " at " << c.sampleRate;
}

/** The cookbook filter that a state-variable type realises. */
Coefficients svfReference(const SvfCase& c)
{
    const double w = 2.0 * kPi * pitchToHz(c.pitch) / c.sampleRate;
    const double quality = (double(c.q) + 0.707) / 2.0;
    const double a = std::pow(10.0, c.gain / 40.0);
    const double slope = std::max((1.0 / (c.q + 0.41) - 1.0) * (1.0 / a + a) + 2.0, 0.00001);
    switch (c.type) {
    case KT_StateVariable::kLowPass:
        return cookbook(kLowPass, w, quality, 1, 1);
    case KT_StateVariable::kBandPass:
        return cookbook(kBandPass, w, quality, 1, 1);
    case KT_StateVariable::kHighPass:
        return cookbook(kHighPass, w, quality, 1, 1);
    case KT_StateVariable::kNotch:
        return cookbook(kNotch, w, quality, 1, 1);
    case KT_StateVariable::kPeak: {
        // A (high - low) at the quality q itself: same poles, numerator A (1 - z^-1)(1 + z^-1)
        // over the common denominator.
        const Coefficients hp = cookbook(kHighPass, w, c.q, 1, 1);
        const Coefficients lp = cookbook(kLowPass, w, c.q, 1, 1);
        return { a * (hp.b0 - lp.b0), a * (hp.b1 - lp.b1), a * (hp.b2 - lp.b2), hp.a1, hp.a2 };
    }
    case KT_StateVariable::kLowShelf:
        return cookbook(kLowShelf, w, quality, a, slope);
    case KT_StateVariable::kHighShelf:
        return cookbook(kHighShelf, w, quality, a, slope);
    case KT_StateVariable::kBell:
        return cookbook(kPeak, w, quality, a, 1);
    default:
        return { a, 0, 0, 0, 0 };
    }
}

const SvfCase kSvfCases[] = {
    { 0, 69.0f, 0.0f, 6.0f, 100000.0f },
    { 1, 69.0f, 1.0f, -6.0f, 100000.0f },
    { 2, 100.0f, 10.0f, 12.0f, 48000.0f },
    { 3, 130.0f, 1.0f, 0.0f, 100000.0f },
    { 4, 110.0f, 2.0f, 6.0f, 44100.0f },
    { 5, 69.0f, 0.1f, 12.0f, 100000.0f },
    { 5, 100.0f, 1.0f, -6.0f, 48000.0f },
    { 6, 130.0f, 0.0f, 12.0f, 100000.0f },
    { 6, 90.0f, 0.5f, -9.0f, 96000.0f },
    { 7, 100.0f, 1.0f, 12.0f, 48000.0f },
    { 7, 130.0f, 0.2f, -6.0f, 88200.0f },
    { 8, 100.0f, 1.0f, -6.0f, 48000.0f },
};

} // namespace

BOOST_AUTO_TEST_SUITE(StateVariableDesign)

// Each state-variable type, run in double precision over the record's single-precision
// coefficients, has the impulse response of the matching cookbook design with the same mapping
// of resonance and gain (up to single precision and the cubic power of two's frequency error).
BOOST_DATA_TEST_CASE(TypesMatchTheCookbookDesigns, bdata::make(kSvfCases), c)
{
    KT_StateVariable filter {};
    KT_Biquad::setupStateVariable(filter, c.type, c.pitch, c.q, c.gain, c.sampleRate);
    const std::vector<double> got = stateVariableImpulse(filter, 256);
    const std::vector<double> want = biquadImpulse(svfReference(c), 256);
    double peak = 0.0;
    double worst = 0.0;
    for (size_t i = 0; i < got.size(); ++i) {
        peak = std::max(peak, std::fabs(want[i]));
        worst = std::max(worst, std::fabs(got[i] - want[i]));
    }
    BOOST_TEST(worst / peak < 2e-4, worst / peak);
    BOOST_TEST(std::fabs(filter.invSampleRate * c.sampleRate - 1.0f) < 1e-6f);
}

// The band-pass gets A = 1 / Q, so its peak is exactly one whatever the resonance.
BOOST_DATA_TEST_CASE(BandPassPeakIsOne, bdata::make({ 0.0f, 0.5f, 3.0f, 10.0f }), q)
{
    KT_StateVariable filter {};
    KT_Biquad::setupStateVariable(filter, KT_StateVariable::kBandPass, 100.0f, q, 0.0f, 48000.0f);
    const float quality = (q + 0.707f) / 2.0f;
    BOOST_TEST(std::fabs(filter.m1 * quality - 1.0f) < 1e-4f);
    BOOST_TEST(std::fabs(filter.k * quality - 1.0f) < 1e-5f);
}

// The gain type keeps the previous damping and outputs A x; a type outside the list keeps the
// damping and the mix and only follows g.
BOOST_AUTO_TEST_CASE(GainAndUnknownTypesKeepTheDamping)
{
    KT_StateVariable filter {};
    KT_Biquad::setupStateVariable(filter, KT_StateVariable::kLowPass, 100.0f, 1.0f, 0.0f, 48000.0f);
    const float k = filter.k;
    KT_Biquad::setupStateVariable(filter, KT_StateVariable::kGain, 90.0f, 7.0f, -6.0f, 48000.0f);
    BOOST_TEST(filter.k == k);
    BOOST_TEST(std::fabs(filter.m0 - std::pow(10.0f, -6.0f / 40.0f)) < 1e-6f);
    BOOST_TEST(filter.m1 == 0.0f);
    BOOST_TEST(filter.m2 == 0.0f);

    const KT_StateVariable before = filter;
    KT_Biquad::setStateVariableCoefficients(filter, 12, 0.3f, 5.0f, 2.0f);
    BOOST_TEST(filter.k == before.k);
    BOOST_TEST(filter.m0 == before.m0);
    BOOST_TEST(filter.g == 0.3f);
    BOOST_TEST(std::fabs(filter.c1 - 1.0f / (1.0f + 0.3f * (0.3f + k))) < 1e-7f);
}

// The shelves warp g by sqrt A for their coefficients and keep the warped g, which is what the
// computed response needs.
BOOST_DATA_TEST_CASE(ShelvesKeepTheWarpedG,
    bdata::make({ int32_t(KT_StateVariable::kLowShelf), int32_t(KT_StateVariable::kHighShelf) }),
    type)
{
    KT_StateVariable filter {};
    filter.invSampleRate = 1.0f / 48000.0f;
    KT_Biquad::setStateVariable(filter, type, 1000.0f, 0.8f, 12.0f);
    const float g = std::tan(1000.0f * 3.1415927f / 48000.0f);
    const float warped = type == KT_StateVariable::kLowShelf ? g / std::sqrt(std::pow(10.0f, 0.3f))
                                                             : g * std::sqrt(std::pow(10.0f, 0.3f));
    BOOST_TEST(filter.g == warped);
    BOOST_TEST(std::fabs(filter.c2 / filter.c1 - warped) < 1e-6f);
}

// The pitch offset maps a pitch at the rate to the same ratio at 88200 Hz.
BOOST_DATA_TEST_CASE(
    PitchOffsetFollowsTheRate, bdata::make({ 88200.0f, 44100.0f, 176400.0f, 48000.0f }), rate)
{
    KT_StateVariable filter {};
    KT_Biquad::setupStateVariable(filter, 0, 69.0f, 1.0f, 0.0f, rate);
    BOOST_TEST(std::fabs(filter.pitchOffset + 12.0 * std::log2(rate / 88200.0)) < 1e-4);
}

BOOST_AUTO_TEST_SUITE_END()
