// The half-band decimation step: its impulse response, its steady states and its measured
// frequency response (pass band, quarter-rate crossover, stop band, power complementarity).

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "ObjectLibrary/DSP/KT_HalfBand.h"

#include <cmath>
#include <complex>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

/** Impulse response from a cleared state; long enough for the tail to vanish in float. */
std::vector<double> impulseResponse(int length = 4000)
{
    HalfBandState state {};
    std::vector<double> h;
    for (int n = 0; n < length; ++n)
        h.push_back(halfBandDecimate(n == 0 ? 1.0f : 0.0f, &state));
    return h;
}

/** |H(f)| for f in cycles per sample, from the impulse response. */
double magnitudeAt(const std::vector<double>& h, double f)
{
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < h.size(); ++n)
        sum += h[n] * std::polar(1.0, -2.0 * M_PI * f * double(n));
    return std::abs(sum);
}

double decibels(double gain)
{
    return 20.0 * std::log10(gain + 1e-30);
}

/** Runs a periodic input until it settles; returns the largest |output| over the last 64 calls. */
template <typename Input> float settledPeak(Input input, float expected)
{
    HalfBandState state {};
    float peak = 0.0f;
    for (int n = 0; n < 2000; ++n) {
        const float y = halfBandDecimate(input(n), &state);
        if (n >= 2000 - 64)
            peak = std::fmax(peak, std::fabs(y - expected));
    }
    return peak;
}

} // namespace

BOOST_AUTO_TEST_SUITE(HalfBand)

BOOST_AUTO_TEST_CASE(ImpulseResponseStartsAsDesigned)
{
    const double expected[] = { 0.0400349, 0.1738647, 0.3605824, 0.4178279, 0.2141216, -0.0957576 };
    const std::vector<double> h = impulseResponse(6);
    for (int n = 0; n < 6; ++n)
        BOOST_TEST(
            std::fabs(h[size_t(n)] - expected[n]) < 5e-8, "sample " << n << ": " << h[size_t(n)]);
}

BOOST_AUTO_TEST_CASE(SteadyStates)
{
    BOOST_TEST(settledPeak([](int) { return 1.0f; }, 1.0f) < 1e-6f);
    BOOST_TEST(settledPeak([](int n) { return (n & 1) != 0 ? -1.0f : 1.0f; }, 0.0f) < 1e-6f);
    // A cleared state fed with silence stays exactly silent.
    HalfBandState state {};
    for (int n = 0; n < 1000; ++n)
        BOOST_REQUIRE(halfBandDecimate(0.0f, &state) == 0.0f);
}

// Pass band flat to a hundredth of a dB up to 0.22 of the rate.
BOOST_DATA_TEST_CASE(PassBandIsFlat, bdata::make({ 0.0, 0.05, 0.1, 0.15, 0.2, 0.22 }), f)
{
    static const std::vector<double> h = impulseResponse();
    BOOST_TEST(std::fabs(decibels(magnitudeAt(h, f))) < 0.01, "at " << f);
}

// Stop band at least 50 dB down from 0.28 of the rate to half the rate.
BOOST_DATA_TEST_CASE(StopBandRejects, bdata::make({ 0.28, 0.3, 0.35, 0.4, 0.45, 0.5 }), f)
{
    static const std::vector<double> h = impulseResponse();
    BOOST_TEST(decibels(magnitudeAt(h, f)) < -50.0, "at " << f);
}

// A half-band pair of allpass branches is power complementary about a quarter of the rate:
// |H(f)|^2 + |H(1/2 - f)|^2 = 1, so the crossover at 1/4 is at -3 dB.
BOOST_DATA_TEST_CASE(PowerComplementary, bdata::make({ 0.0, 0.1, 0.2, 0.23, 0.24, 0.25 }), f)
{
    static const std::vector<double> h = impulseResponse();
    const double low = magnitudeAt(h, f);
    const double high = magnitudeAt(h, 0.5 - f);
    BOOST_TEST(std::fabs(low * low + high * high - 1.0) < 1e-5, "at " << f);
}

BOOST_AUTO_TEST_CASE(CrossoverAtAQuarterOfTheRate)
{
    const std::vector<double> h = impulseResponse();
    BOOST_TEST(std::fabs(decibels(magnitudeAt(h, 0.25)) + 3.0103) < 0.01);
}

BOOST_AUTO_TEST_SUITE_END()
