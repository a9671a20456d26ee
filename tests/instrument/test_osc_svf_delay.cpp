// The Digital waves' state-variable filter and their delay line.

#include "ObjectLibrary/DSP/DSP_InterpolationDelay.h"
#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"
#include "Projects/Zarn/Oscillator/KT_ZarnSvfFilter.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace bdata = boost::unit_test::data;

namespace {

KT_ZarnSvf makeSvf(int32_t shape, float cutoff, float resonance)
{
    KT_ZarnSvf svf {};
    svf.shape = shape;
    svf.cutoff = cutoff;
    svf.resonance = resonance;
    updateSvfCoefficients(svf);
    return svf;
}

/** Peak output of a stage over the last half of a run of a sine at `frequency` (of Nyquist). */
float sineGain(KT_ZarnSvf& svf, float frequency)
{
    KT_ZarnSvfStage stage {};
    stage.coefficients = &svf;
    const double step = std::acos(-1.0) * frequency;
    float peak = 0.0f;
    constexpr int32_t kSamples = 8000;
    for (int32_t n = 0; n < kSamples; ++n) {
        const float y = runSvfStage(stage, static_cast<float>(std::sin(step * n)));
        if (n >= kSamples / 2)
            peak = std::fmax(peak, std::fabs(y));
    }
    return peak;
}

} // namespace

BOOST_AUTO_TEST_SUITE(OscSvf)

BOOST_AUTO_TEST_CASE(quarter_band_low_pass_coefficients)
{
    const KT_ZarnSvf svf = makeSvf(0, 0.5f, 0.7f);
    BOOST_TEST(svf.frequencyCoefficient == 1.0f, boost::test_tools::tolerance(1e-6f));
    BOOST_TEST(svf.damping == 0.6f, boost::test_tools::tolerance(1e-6f));
    BOOST_TEST(svf.a1 == 1.0f / 2.6f, boost::test_tools::tolerance(1e-5f));
    BOOST_TEST(svf.a2 == 1.0f / 2.6f, boost::test_tools::tolerance(1e-5f));
    BOOST_TEST(svf.a3 == -3.2f / 2.6f, boost::test_tools::tolerance(1e-5f));
    BOOST_TEST(svf.a4 == 2.0f / 2.6f, boost::test_tools::tolerance(1e-5f));
    BOOST_TEST(svf.inputScale == 1.0f);
}

BOOST_AUTO_TEST_CASE(high_pass_weight_is_folded_into_the_others)
{
    const KT_ZarnSvf low = makeSvf(0, 0.3f, 0.7f);
    BOOST_TEST(low.bandWeight == 0.0f);
    BOOST_TEST(low.lowWeight == 1.0f);
    BOOST_TEST(low.inputWeight == 0.0f);

    const KT_ZarnSvf high = makeSvf(1, 0.3f, 0.7f);
    BOOST_TEST(high.bandWeight == -high.damping);
    BOOST_TEST(high.lowWeight == -1.0f);
    BOOST_TEST(high.inputWeight == 1.0f);
}

BOOST_DATA_TEST_CASE(a_constant_input_settles_at_unity_or_zero,
    bdata::make({ 0, 1 }) * bdata::make({ 0.05f, 0.4f, 0.9f }), shape, cutoff)
{
    KT_ZarnSvf svf = makeSvf(shape, cutoff, 0.7f);
    KT_ZarnSvfStage stage {};
    stage.coefficients = &svf;
    float y = 0.0f;
    for (int32_t n = 0; n < 20000; ++n)
        y = runSvfStage(stage, 0.75f);
    BOOST_TEST(stage.low == 0.75f, boost::test_tools::tolerance(1e-4f));
    BOOST_TEST(std::fabs(stage.band) <= 1e-4f);
    BOOST_TEST(y == (shape == 0 ? 0.75f : 0.0f), boost::test_tools::tolerance(1e-3f));
}

BOOST_AUTO_TEST_CASE(shapes_pass_and_stop_the_right_bands)
{
    KT_ZarnSvf low = makeSvf(0, 0.1f, 0.0f);
    BOOST_TEST(sineGain(low, 0.01f) == 1.0f, boost::test_tools::tolerance(0.02f));
    BOOST_TEST(sineGain(low, 0.8f) < 0.05f);

    KT_ZarnSvf high = makeSvf(1, 0.1f, 0.0f);
    BOOST_TEST(sineGain(high, 0.01f) < 0.05f);
    BOOST_TEST(sineGain(high, 0.8f) > 0.9f);
}

BOOST_AUTO_TEST_CASE(an_unknown_shape_is_logged_and_silent)
{
    ZarnTest::LogCapture log;
    KT_ZarnSvf svf = makeSvf(5, 0.3f, 0.7f);
    BOOST_TEST(log.contains("Bad filter shape 5"));
    BOOST_TEST(svf.bandWeight == 0.0f);
    BOOST_TEST(svf.lowWeight == 0.0f);
    BOOST_TEST(svf.inputWeight == 0.0f);
}

BOOST_AUTO_TEST_SUITE_END()

// ---- delay line -------------------------------------------------------------------------------

namespace {

/** A short ring with the same layout, to see the wrap quickly. */
struct ShortLine {
    static constexpr int32_t kLength = 8;
    float samples[kLength];
    int32_t writeIndex;
};

using DigitalLine = KT_ZarnDelayLine<kZarnDigitalDelayLength>;

std::string delayAssert(int line, const char* text)
{
    return std::string("Assert failed at ObjectLibrary/DSP/DSP_InterpolationDelay.h line ")
        + std::to_string(line) + ": \"" + text + "\"";
}

bool isLowRange(const char* m)
{
    return std::string(m) == delayAssert(45, "Sample-Read out of low range!");
}
bool isHighRange(const char* m)
{
    return std::string(m) == delayAssert(46, "Sample-Read out of high range!");
}

struct DigitalLineFixture {
    DigitalLineFixture()
        : line(std::make_unique<DigitalLine>())
    {
        for (int32_t i = 0; i < DigitalLine::kLength; ++i)
            line->samples[i] = static_cast<float>(i);
        line->writeIndex = 10;
    }
    std::unique_ptr<DigitalLine> line;
};

} // namespace

BOOST_AUTO_TEST_SUITE(OscDelay)

BOOST_AUTO_TEST_CASE(reads_count_back_from_the_newest_write_across_the_wrap)
{
    ShortLine line {};
    for (int32_t n = 1; n <= 13; ++n)
        DSP_InterpolationDelay::write(line, static_cast<float>(n));
    BOOST_TEST(line.writeIndex == 13 % 8);
    for (int32_t age = 0; age < 8; ++age)
        BOOST_TEST(DSP_InterpolationDelay::read(line, age) == static_cast<float>(13 - age));
    // A full length back is the newest sample again.
    BOOST_TEST(DSP_InterpolationDelay::read(line, 8) == 13.0f);
}

BOOST_DATA_TEST_CASE(a_damaged_write_index_restarts_at_zero, bdata::make({ -5, 8, 1000000 }), index)
{
    ShortLine line {};
    line.writeIndex = index;
    DSP_InterpolationDelay::write(line, 42.0f);
    BOOST_TEST(line.writeIndex == 0);
    BOOST_TEST(line.samples[0] == 42.0f);
}

BOOST_FIXTURE_TEST_CASE(edges_of_the_long_line, DigitalLineFixture)
{
    BOOST_TEST(DSP_InterpolationDelay::read(*line, 0) == 10.0f);
    BOOST_TEST(DSP_InterpolationDelay::read(*line, 11) == 383999.0f);
    BOOST_TEST(DSP_InterpolationDelay::read(*line, 384000) == 10.0f);
    BOOST_CHECK_EXCEPTION(
        DSP_InterpolationDelay::read(*line, 384000 + 11), const char*, isLowRange);
    BOOST_CHECK_EXCEPTION(
        DSP_InterpolationDelay::read(*line, -(384000 - 10)), const char*, isHighRange);
}

BOOST_FIXTURE_TEST_CASE(ages_beyond_32_bits_fail_instead_of_wrapping, DigitalLineFixture)
{
    BOOST_CHECK_EXCEPTION(
        DSP_InterpolationDelay::read(*line, int64_t(1) << 40), const char*, isLowRange);
    BOOST_CHECK_EXCEPTION(
        DSP_InterpolationDelay::read(*line, -(int64_t(1) << 40)), const char*, isHighRange);
}

struct RoundedCase {
    float length;
    float expected; // the sample value, which equals its index in the fixture
};
std::ostream& operator<<(std::ostream& out, const RoundedCase& c)
{
    return out << c.length;
}

const RoundedCase kRoundedCases[] = {
    { 2.5f, 7.0f }, // 3 back from index 10
    { 2.49f, 8.0f }, // 2 back
    { 0.0f, 10.0f },
    { 0.49f, 10.0f },
    { 44100.0f, 384000.0f - 44090.0f },
    { std::numeric_limits<float>::quiet_NaN(), 10.0f },
};

BOOST_DATA_TEST_CASE_F(
    DigitalLineFixture, rounded_reads_take_the_nearest_sample, bdata::make(kRoundedCases), c)
{
    BOOST_TEST(readDelayRounded(*line, c.length) == c.expected);
}

BOOST_DATA_TEST_CASE_F(DigitalLineFixture, rounded_reads_far_outside_the_ring_fail_safely,
    bdata::make({ 1e20f, std::numeric_limits<float>::infinity(), 3e9f }), length)
{
    BOOST_CHECK_EXCEPTION(readDelayRounded(*line, length), const char*, isLowRange);
    BOOST_CHECK_EXCEPTION(readDelayRounded(*line, -length), const char*, isHighRange);
}

BOOST_AUTO_TEST_SUITE_END()
