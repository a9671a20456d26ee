// The sample delay, the stand-alone transport step with its swing, and the latency-compensated
// bypass: the bypassed signal must line up with the latency the host compensates.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "ObjectLibrary/KT_SampleDelay.h"
#include "tests/framework/RenderRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using RenderTest::RenderRig;

namespace {

auto messageIs(const std::string& expression)
{
    return [expression](const char* message) {
        return std::string(message).find("\"" + expression + "\"") != std::string::npos;
    };
}

} // namespace

// ---- sample delay -----------------------------------------------------------------------------

BOOST_AUTO_TEST_SUITE(SampleDelay)

struct SizeCase {
    int32_t max;
    int32_t mask;
};
std::ostream& operator<<(std::ostream& os, const SizeCase& c)
{
    return os << c.max;
}
const SizeCase kSizes[] = { { 1, 0 }, { 8, 7 }, { 4096, 4095 } };

BOOST_DATA_TEST_CASE(a_new_delay_is_zeroed_and_as_long_as_its_mask, bdata::make(kSizes), c)
{
    KT_SampleDelay delay(c.max);
    BOOST_TEST(delay.max == c.max);
    BOOST_TEST(delay.mask == c.mask);
    BOOST_TEST(delay.len == c.mask);
    BOOST_TEST(delay.ix == 0);
    BOOST_TEST(delay.owned);
    for (int32_t j = 0; j < c.max; ++j)
        BOOST_TEST(delay.read_ix(j) == 0.f);
}

const int32_t kNotPowers[] = { 0, 3, 6, -8, 4095 };

BOOST_DATA_TEST_CASE(a_size_that_is_no_power_of_two_fails, bdata::make(kNotPowers), size)
{
    BOOST_CHECK_EXCEPTION(KT_SampleDelay delay(size), const char*, messageIs("isPower2(inMax)"));
}

BOOST_AUTO_TEST_CASE(a_length_of_20_gives_an_input_back_21_calls_later)
{
    KT_SampleDelay delay(4096);
    delay.set(20, -1);
    BOOST_TEST(delay.len == 20);
    std::vector<float> out;
    for (int32_t i = 0; i < 30; ++i)
        out.push_back(delay.read(float(i + 1)));
    for (int32_t i = 0; i < 22; ++i)
        BOOST_TEST(out[size_t(i)] == (i == 21 ? 1.f : 0.f));
    BOOST_TEST(out[29] == 9.f);
}

BOOST_AUTO_TEST_CASE(a_length_above_the_mask_is_logged_and_clamped)
{
    KT_SampleDelay delay(4096);
    ZarnTest::LogCapture log;
    delay.set(5000, -1);
    BOOST_TEST(log.contains("ALERT! sampleDelay::set(): inLen (5000) >= mask (4095)"));
    BOOST_TEST(delay.len == 4095);
    ZarnTest::LogCapture quiet;
    delay.set(4095, -1); // equal to the mask: silent
    BOOST_TEST(!quiet.contains("ALERT"));
}

struct BadSet {
    int32_t length;
    int32_t mask;
    const char* expression;
    const char* logged;
};
std::ostream& operator<<(std::ostream& os, const BadSet& c)
{
    return os << c.length << ", " << c.mask;
}
const BadSet kBadSets[] = {
    { -1, -1, "inLen >= 0", nullptr },
    { 10, 1000, "isBitMask(newmask)", nullptr },
    { 10, 8191, "newmask <= max", "newmask 8191 - 4096" },
};

BOOST_DATA_TEST_CASE(bad_arguments_fail_before_anything_changes, bdata::make(kBadSets), c)
{
    KT_SampleDelay delay(4096);
    delay.set(7, 255);
    ZarnTest::LogCapture log;
    BOOST_CHECK_EXCEPTION(delay.set(c.length, c.mask), const char*, messageIs(c.expression));
    if (c.logged != nullptr)
        BOOST_TEST(log.contains(c.logged));
    BOOST_TEST(delay.len == 7);
    BOOST_TEST(delay.mask == 255);
}

BOOST_AUTO_TEST_CASE(a_smaller_mask_makes_a_shorter_ring)
{
    KT_SampleDelay delay(4096);
    delay.set(3, 7);
    for (int32_t i = 0; i < 8; ++i)
        delay.write(float(i + 1));
    delay.write(9.f); // wraps onto the slot of 1
    BOOST_TEST(delay.read_ix(0) == 9.f);
    BOOST_TEST(delay.read_ix(7) == 2.f);
    BOOST_TEST(delay.read_ix(8) == 9.f);
    BOOST_TEST(delay.read() == 6.f); // len 3
}

BOOST_AUTO_TEST_CASE(fractional_reads_interpolate_towards_older_samples)
{
    KT_SampleDelay delay(16);
    for (int32_t i = 0; i < 10; ++i)
        delay.write(float(i * 10));
    BOOST_TEST(delay.readF(0.f) == 90.f);
    BOOST_TEST(delay.readF(1.5f) == 75.f);
    BOOST_TEST(delay.readF(2.25f) == 67.5f);
}

BOOST_AUTO_TEST_CASE(clear_zeroes_the_ring_and_restarts_behind_the_length)
{
    KT_SampleDelay delay(64);
    delay.set(10, 31);
    for (int32_t i = 0; i < 40; ++i)
        delay.write(1.f);
    delay.clear();
    BOOST_TEST(delay.ix == 10);
    for (int32_t j = 0; j < 64; ++j)
        BOOST_TEST(delay.read_ix(j) == 0.f);
}

BOOST_AUTO_TEST_SUITE_END()

// ---- transport --------------------------------------------------------------------------------

BOOST_FIXTURE_TEST_SUITE(Transport, RenderTest::RenderFixture)

BOOST_AUTO_TEST_CASE(a_step_of_64_frames_at_120_bpm_covers_64_of_24000_quarters)
{
    RenderRig rig;
    rig.io->mQuarter = 1.0;
    rig.product.renderEntry().updateTransport(64);
    BOOST_TEST(rig.io->mQuartersPerSubBlock == 64.0 / 24000.0, boost::test_tools::tolerance(1e-12));
    BOOST_TEST(rig.io->mQuarterAtEnd == 1.0 + 64.0 / 24000.0, boost::test_tools::tolerance(1e-12));
    BOOST_TEST(rig.io->mQuarter == 1.0); // the caller moves the position
    BOOST_TEST(rig.io->mSwingTempo == 120.0);
    BOOST_TEST(rig.io->mSwingGate == 1.f);
}

struct BarCase {
    int32_t playing;
    double quarter;
    int32_t crossed;
};
std::ostream& operator<<(std::ostream& os, const BarCase& c)
{
    return os << (c.playing != 0 ? "playing at " : "stopped at ") << c.quarter;
}
const BarCase kBars[] = {
    { 1, 3.999, 1 }, // the bar line at 4 falls inside the 64 frames
    { 1, 3.99, 0 }, { 1, 4.0 - 64.0 / 24000.0, 1 }, // ends exactly on the line
    { 0, 3.999, 0 }, // stopped: the next line is 16 quarters ahead
};

BOOST_DATA_TEST_CASE(the_bar_line_is_crossed_only_inside_the_step, bdata::make(kBars), c)
{
    RenderRig rig;
    rig.io->mPlaying = c.playing;
    rig.io->mBarStart = 0.0;
    rig.io->mQuartersPerBar = 4.f;
    rig.io->mQuarter = c.quarter;
    rig.product.renderEntry().updateTransport(64);
    BOOST_TEST(rig.io->mBarCrossed == c.crossed);
}

struct SwingCase {
    float amount;
    double phase;
    float secondHalf;
};
std::ostream& operator<<(std::ostream& os, const SwingCase& c)
{
    return os << "amount " << c.amount << ", phase " << c.phase;
}
// Amount 50 on sixteenths: two pairs per quarter; the second note starts where
// 0.5 ph^2 + 0.5 ph = 0.5, at ph = 0.618, instead of at 0.5.
const SwingCase kSwings[] = {
    { 50.f, 0.55, 0.f },
    { 50.f, 0.60, 0.f },
    { 50.f, 0.63, 1.f },
    { 0.f, 0.55, 1.f },
    { 1.f, 0.55, 1.f },
};

BOOST_DATA_TEST_CASE(swing_delays_the_second_half_of_each_pair, bdata::make(kSwings), c)
{
    RenderRig rig;
    rig.io->mSwingGrid = 2;
    rig.io->mSwingAmount = c.amount;
    const double advance = 16.0 / 24000.0;
    rig.io->mQuarter = (10.0 + c.phase) / 2.0 - advance;
    rig.product.renderEntry().updateTransport(16);
    BOOST_TEST(rig.io->mSwingGate == c.secondHalf);
    if (c.amount > 0.f) {
        BOOST_TEST(rig.io->mSwingPhase == c.phase, boost::test_tools::tolerance(1e-9));
        const double c01 = c.amount / 100.0;
        BOOST_TEST(rig.io->mSwingShape == (c01 * c.phase + 1.0 - c01) * c.phase,
            boost::test_tools::tolerance(1e-9));
        BOOST_TEST(rig.io->mSwingTempo >= 1.0);
    }
}

BOOST_AUTO_TEST_CASE(each_rendered_sub_block_moves_the_swung_clock_to_its_warped_end)
{
    RenderRig rig;
    rig.setBaseLatency(false);
    rig.io->mSwingGrid = 2; // two pairs per quarter
    rig.io->mSwingAmount = 50.f;
    const double advance = 64.0 / 24000.0;
    rig.io->mQuarter = (10.0 + 0.63) / 2.0 - advance;
    rig.run(64);
    BOOST_TEST(rig.io->mSwingGate == 1.f);
    BOOST_TEST(rig.io->mSwingPhase == 0.63, boost::test_tools::tolerance(1e-9));
    const double w = (0.5 * 0.63 + 0.5) * 0.63;
    BOOST_TEST(rig.io->mSwingShape == w, boost::test_tools::tolerance(1e-9));
    BOOST_TEST(rig.io->mSwingStart == 10.0 + w, boost::test_tools::tolerance(1e-9));
    BOOST_TEST(rig.io->mQuarter == (10.0 + 0.63) / 2.0, boost::test_tools::tolerance(1e-12));
}

BOOST_AUTO_TEST_CASE(a_far_anchor_is_moved_back_in_one_step)
{
    RenderRig rig;
    rig.io->mSwingGrid = 2;
    rig.io->mSwingAmount = 50.f;
    rig.io->mSwingSync = 1;
    rig.io->mSwingOrigin = 1e12;
    rig.io->mQuarter = 3.3;
    rig.product.renderEntry().updateTransport(16);
    BOOST_TEST(rig.io->mSwingOrigin <= 3.3);
    BOOST_TEST(rig.io->mSwingOrigin > 3.3 - 0.5 - 1e-3); // within one pair (1/M = 0.5)
    BOOST_TEST(std::isfinite(rig.io->mSwingTempo));
}

BOOST_AUTO_TEST_CASE(a_slow_tempo_is_logged_by_the_timer_once_per_tick)
{
    RenderRig rig;
    rig.setBaseLatency(true);
    rig.io->mTempo = 5.0;
    ZarnTest::LogCapture log;
    rig.run(200);
    BOOST_TEST(!log.contains("bpm < 10.0"));
    rig.tick();
    const std::string text = log.text();
    const size_t first = text.find("bpm < 10.0 - 5");
    BOOST_TEST(first != std::string::npos);
    BOOST_TEST(text.find("bpm < 10.0", first + 1) == std::string::npos);
}

BOOST_AUTO_TEST_CASE(a_tempo_that_is_not_a_number_does_not_reach_the_song_position)
{
    RenderRig rig;
    rig.setBaseLatency(true);
    rig.io->mTempo = std::nan("");
    rig.io->mQuarter = 1.0;
    rig.run(64);
    BOOST_TEST(std::isfinite(rig.io->mQuarter));
    BOOST_TEST(rig.io->mQuarter > 1.0);
}

BOOST_AUTO_TEST_SUITE_END()

// ---- bypass -----------------------------------------------------------------------------------

BOOST_FIXTURE_TEST_SUITE(Bypass, RenderTest::RenderFixture)

struct LatencyCase {
    int32_t samples;
    bool baseLatency;
};
std::ostream& operator<<(std::ostream& os, const LatencyCase& c)
{
    return os << c.samples << (c.baseLatency ? " + 16" : "");
}
const LatencyCase kLatencies[] = { { 0, false }, { 1, false }, { 20, false }, { 100, true },
    { 0, true }, { 4095, false }, { 1000, true } };

/** Feeds `fed` frames while rendering, then bypasses `bypassed` frames; returns the stream. */
std::vector<float> bypassStream(RenderRig& rig, int32_t fed, int32_t bypassed, int32_t block)
{
    std::vector<float> stream;
    int32_t done = 0;
    while (done < fed + bypassed) {
        const int32_t n = std::min(block, (done < fed ? fed : fed + bypassed) - done);
        std::vector<float> in(size_t(n), 0.f);
        std::vector<float> inR(size_t(n), 0.f);
        std::vector<float> out(size_t(n), RenderTest::kStale);
        std::vector<float> outR(size_t(n), RenderTest::kStale);
        for (int32_t i = 0; i < n; ++i) {
            in[size_t(i)] = float(done + i + 1);
            inR[size_t(i)] = -float(done + i + 1);
        }
        rig.io->mBlockLength = n;
        rig.io->mInputs[0] = in.data();
        rig.io->mInputs[1] = inR.data();
        rig.io->mOutputs[0] = out.data();
        rig.io->mOutputs[1] = outR.data();
        if (done < fed) {
            rig.product.renderEntry().feedBypassDelays();
        } else {
            rig.product.renderEntry().renderBypassed();
            stream.insert(stream.end(), out.begin(), out.end());
            for (int32_t i = 0; i < n; ++i)
                BOOST_REQUIRE(outR[size_t(i)] == -out[size_t(i)]);
        }
        done += n;
    }
    return stream;
}

BOOST_DATA_TEST_CASE(
    the_bypassed_signal_is_late_by_exactly_the_reported_latency, bdata::make(kLatencies), c)
{
    RenderRig rig;
    rig.product.renderEntry().createBypassDelays();
    rig.setBaseLatency(c.baseLatency);
    rig.product.renderEntry().setLatencySamples(c.samples);
    const int32_t reported = rig.product.getPluginInfo()->latency;
    BOOST_TEST(reported == c.samples + (c.baseLatency ? 16 : 0));
    const int32_t fed = 5000;
    const std::vector<float> stream = bypassStream(rig, fed, 300, 37);
    for (size_t k = 0; k < stream.size(); ++k) {
        const int32_t n = fed + int32_t(k);
        const float expected = n >= reported ? float(n - reported + 1) : 0.f;
        if (stream[k] != expected) {
            BOOST_ERROR("frame " << n << ": " << stream[k] << ", expected " << expected);
            break;
        }
    }
}

BOOST_AUTO_TEST_CASE(a_latency_beyond_the_ring_is_clamped_and_logged_by_the_timer)
{
    RenderRig rig;
    rig.product.renderEntry().createBypassDelays();
    rig.setBaseLatency(false);
    rig.product.renderEntry().setLatencySamples(5000);
    ZarnTest::LogCapture log;
    const std::vector<float> stream = bypassStream(rig, 6000, 64, 64);
    BOOST_TEST(stream[0] == float(6000 - 4095 + 1));
    BOOST_TEST(!log.contains("ALERT! sampleDelay::set()"));
    rig.tick();
    BOOST_TEST(log.contains("ALERT! sampleDelay::set(): inLen (5000) >= mask (4095)"));
}

BOOST_AUTO_TEST_CASE(channels_after_the_first_absent_one_are_silent_and_unmetered)
{
    RenderRig rig;
    rig.product.renderEntry().createBypassDelays();
    rig.product.renderEntry().setLatencySamples(0);
    rig.setBaseLatency(false);
    std::vector<float> in(64, 0.5f), out0(64, RenderTest::kStale), out1(64, RenderTest::kStale);
    rig.io->mBlockLength = 64;
    rig.io->mInputs[0] = in.data();
    rig.io->mInputs[1] = nullptr;
    rig.io->mOutputs[0] = out0.data();
    rig.io->mOutputs[1] = out1.data();
    rig.product.renderEntry().renderBypassed();
    BOOST_TEST(out0[10] == 0.5f);
    for (float x : out1)
        BOOST_TEST(x == 0.f);
    BOOST_TEST(rig.product.getMeterLevel(0) == 0.f);
    BOOST_TEST(rig.product.getMeterLevel(1) == -1.f);
    BOOST_TEST(rig.product.getMeterLevelB(1) == -1.f);
    BOOST_TEST(rig.product.getMeterLevelB(17) == 0.f);
}

BOOST_AUTO_TEST_CASE(without_delays_bypassing_is_silent)
{
    RenderRig rig;
    std::vector<float> in(32, 0.5f), out(32, RenderTest::kStale);
    rig.io->mBlockLength = 32;
    rig.io->mInputs[0] = in.data();
    rig.io->mOutputs[0] = out.data();
    rig.io->mOutputs[1] = nullptr;
    rig.product.renderEntry().renderBypassed();
    for (float x : out)
        BOOST_TEST(x == 0.f);
}

BOOST_AUTO_TEST_CASE(bypass_without_a_bypass_parameter_makes_render_skip)
{
    RenderRig rig;
    rig.product.setBypass(true);
    BOOST_TEST(rig.product.renderEntry().isRenderSkipped());
    BOOST_TEST(rig.product.renderEntry().getBypassState());
    rig.product.setBypass(true); // unchanged: nothing happens
    BOOST_TEST(rig.product.renderEntry().isRenderSkipped());
    rig.product.setBypass(false);
    BOOST_TEST(!rig.product.renderEntry().isRenderSkipped());
}

BOOST_AUTO_TEST_CASE(bypass_with_a_bypass_parameter_sets_it_inactive)
{
    RenderRig rig;
    const int32_t index = rig.product.parameterAccess().findParameterID("main", "CcOp");
    BOOST_REQUIRE(index >= 0);
    rig.product.renderEntry().setBypassParameterIndex(index);
    rig.product.setBypass(true);
    BOOST_TEST(rig.product.getParameterValue(index, false) == 0.f);
    BOOST_TEST(!rig.product.renderEntry().isRenderSkipped());
    rig.product.setParameterValue(index, 70.f, false);
    rig.product.setBypass(true); // no change of state: the parameter stays as it is
    BOOST_TEST(rig.product.getParameterValue(index, false) == 70.f);
    rig.product.setBypass(false);
    BOOST_TEST(rig.product.getParameterValue(index, false) == 1.f);
}

BOOST_AUTO_TEST_SUITE_END()
