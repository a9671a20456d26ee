// The tempo-synced delay of the effect slots: its table, the sixteenth-note tap times at every
// sample rate and their clamp, the feedback filter constants, the dry identity, echo times and
// feedback decay measured from an impulse, and bounded taps at 192 kHz and slow tempos.

#include "Projects/Zarn/Effects/Zarn_Delay.h"
#include "tests/framework/ModuleRigSupport.h"
#include "tests/instrument/EffectRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cmath>
#include <ostream>
#include <vector>

namespace bdata = boost::unit_test::data;
using namespace EffectTest;

namespace {

using DelayRig = EffectRig<Zarn_Delay>;

const ZarnTest::RecordCase kDelayRecords[] = {
    { 0, "LDel", "Left Delay", KT_PARAM_CONTINUOUS, 1.f, 16.f, 2.f, 0xF },
    { 1, "CDel", "Center Delay", KT_PARAM_CONTINUOUS, 1.f, 16.f, 4.f, 0xF },
    { 2, "RDel", "Right Delay", KT_PARAM_CONTINUOUS, 1.f, 16.f, 4.f, 0xF },
    { 3, "SVol", "Side Vol", KT_PARAM_CONTINUOUS, 0.f, 100.f, 20.f, 0xF },
    { 4, "CVol", "Center Vol", KT_PARAM_CONTINUOUS, 0.f, 100.f, 0.f, 0xF },
    { 5, "FeedB", "Feedback", KT_PARAM_CONTINUOUS, 0.f, 100.f, 25.f, 0xF },
    { 6, "HP", "HP", KT_PARAM_CONTINUOUS, 0.f, 100.f, 0.f, 0xF },
    { 7, "LP", "LP", KT_PARAM_CONTINUOUS, 0.f, 100.f, 100.f, 0xF },
    { 8, "Dry", "Dry", KT_PARAM_CONTINUOUS, 0.f, 100.f, 100.f, 0xF },
    { 9, "Wow", "Wow", KT_PARAM_CONTINUOUS, 0.f, 100.f, 50.f, 0xF },
    { 10, "Difus", "Diffuse", KT_PARAM_CONTINUOUS, 0.f, 100.f, 0.f, 0xF, 1700 },
};

struct TapCase {
    double rate;
    double tempo;
    float sixteenths;
    float expected; // oversampled samples
};

std::ostream& operator<<(std::ostream& os, const TapCase& c)
{
    return os << c.rate << " Hz " << c.tempo << " BPM " << c.sixteenths;
}

const TapCase kTapCases[] = {
    { 44100.0, 120.0, 2.f, 22050.f },
    { 48000.0, 120.0, 2.f, 24000.f },
    { 96000.0, 120.0, 2.f, 48000.f },
    { 192000.0, 120.0, 2.f, 96000.f },
    { 44100.0, 120.0, 16.f, 176400.f },
    // Beyond the line: held at its last whole sample.
    { 192000.0, 120.0, 16.f, 262143.f },
    { 44100.0, 20.0, 16.f, 262143.f },
    { 44100.0, 0.0, 1.f, 262143.f },
    { 44100.0, 1e7, 1.f, 1.f },
};

/** A delay that outputs one chosen path: the others at 0, no Wow. */
void quiet(DelayRig& rig)
{
    rig.set(Zarn_Delay::kWow, 0.f);
    rig.set(Zarn_Delay::kDry, 0.f);
    rig.set(Zarn_Delay::kSideVol, 0.f);
    rig.set(Zarn_Delay::kCenterVol, 0.f);
    rig.set(Zarn_Delay::kFeedback, 0.f);
}

Stereo impulse(size_t frames, size_t at)
{
    Stereo s(frames);
    s.left[at] = s.right[at] = 1.f;
    return s;
}

} // namespace

BOOST_AUTO_TEST_SUITE(Delay)

BOOST_DATA_TEST_CASE(parameter_records, bdata::make(kDelayRecords), c)
{
    Zarn_Delay delay(nullptr, "Delay1: Delay1");
    const ParameterInfo* info = delay.getParameterInfo(c.index);
    BOOST_REQUIRE(info != nullptr);
    ZarnTest::checkRecord(*info, c);
    BOOST_CHECK_EQUAL(info->revision, c.revision);
}

BOOST_AUTO_TEST_CASE(module_shape_and_lines)
{
    DelayRig rig(44100.0, "Delay1: Delay1");
    Zarn_Delay& m = *rig.module;
    BOOST_CHECK_EQUAL(m.getNumParameters(false), 11);
    BOOST_CHECK_EQUAL(m.getNumChannels(), 2);
    BOOST_CHECK(m.getParameterInfo(11) == nullptr);
    BOOST_CHECK_EQUAL(m.getValueList(0, nullptr), 0);
    BOOST_CHECK(m.getProcessCallback(&rig.io) == &Zarn_Delay::render);
    auto* block = static_cast<Zarn_Delay::Block*>(m.getSharedMemory());
    BOOST_CHECK(m.getParameterPointer(10) == &block->value[10]);
    BOOST_CHECK_GE(m.getSharedMemoryRecord()->size, 0x202000);
    const auto* base = static_cast<const uint8_t*>(m.getSharedMemoryRecord()->block);
    const int32_t sizes[] = { 262144, 262144, 1024, 1024 };
    const size_t offsets[] = { 0, 0x100000, 0x200000, 0x201000 };
    for (int32_t i = 0; i < 4; ++i) {
        BOOST_REQUIRE(m.line(i) != nullptr);
        BOOST_CHECK_EQUAL(m.line(i)->max, sizes[i]);
        BOOST_CHECK_EQUAL(m.line(i)->mask, sizes[i] - 1);
        BOOST_CHECK(reinterpret_cast<const uint8_t*>(m.line(i)->buffer) == base + offsets[i]);
    }
}

BOOST_AUTO_TEST_CASE(sixteenth_at_120_bpm_and_44_1_khz)
{
    BOOST_CHECK_EQUAL(Zarn_Delay::sixteenthSamples(44100.0, 120.0), 11025.0);
    // LDel 2 with the Wow: 22050 samples plus sin(2 pi t) x 150 w.
    DelayRig rig(44100.0, "Delay1: Delay1");
    rig.run(Stereo(64));
    const double t = 128.0 * (0.7 + 0.2 * 0.25) / 44100.0;
    BOOST_CHECK_CLOSE(rig.module->state().wowPhase, t, 1e-3);
    BOOST_CHECK_CLOSE(
        rig.module->state().tapDelay[0], 22050.0 + std::sin(2.0 * M_PI * t) * 150.0 * 0.25, 1e-5);
}

BOOST_DATA_TEST_CASE(tap_times_and_their_clamp, bdata::make(kTapCases), c)
{
    DelayRig rig(c.rate, "Delay1: Delay1");
    rig.io.mTempo = c.tempo;
    rig.set(Zarn_Delay::kWow, 0.f);
    rig.set(Zarn_Delay::kLeftDelay, c.sixteenths);
    const Stereo out = rig.run(noise(128, 0.5f));
    BOOST_CHECK_EQUAL(rig.module->state().tapDelay[0], c.expected);
    BOOST_CHECK(allFinite(out));
}

BOOST_AUTO_TEST_CASE(feedback_filter_constants)
{
    BOOST_CHECK_EQUAL(Zarn_Delay::lowPassCoefficient(100.f, 44100.0), 0.f);
    const float half = Zarn_Delay::lowPassCoefficient(50.f, 44100.0);
    BOOST_CHECK(half > 0.f && half < 1.f);
    BOOST_CHECK_EQUAL(Zarn_Delay::highPassFrequency(0.f), 10.f);
    BOOST_CHECK_CLOSE(Zarn_Delay::highPassFrequency(100.f), 110.0 * std::exp2(41.0 / 12.0), 1e-4);
}

BOOST_AUTO_TEST_CASE(dry_only_is_the_round_trip)
{
    DelayRig rig(48000.0, "Delay1: Delay1");
    rig.set(Zarn_Delay::kSideVol, 0.f);
    rig.set(Zarn_Delay::kCenterVol, 0.f);
    rig.set(Zarn_Delay::kFeedback, 90.f);
    const Stereo in = noise(8192, 0.5f);
    const Stereo out = rig.run(in);
    const Stereo expected = roundTrip(in, 2, [](float x, int) { return x * 1.f + 0.f * 0.f; });
    BOOST_CHECK_LT(maxDifference(out, expected), 1e-6f);
}

BOOST_AUTO_TEST_CASE(echo_times_of_the_side_taps)
{
    const double rate = 48000.0;
    DelayRig rig(rate, "Delay1: Delay1");
    quiet(rig);
    rig.set(Zarn_Delay::kSideVol, 100.f);
    rig.set(Zarn_Delay::kLeftDelay, 2.f);
    rig.set(Zarn_Delay::kRightDelay, 4.f);
    const size_t at = 100;
    const Stereo in = impulse(size_t(rate * 0.7), at);
    const Stereo out = rig.run(in);
    // The resamplers' own delay, measured on the dry round trip.
    const Stereo dry = roundTrip(in, 2, [](float x, int) { return x; });
    const long latency = long(peakIndex(dry.left, 0, dry.size())) - long(at);
    BOOST_TEST_MESSAGE("resampler latency " << latency << " frames");
    // A sixteenth at 120 BPM is 0.125 s: 6000 frames.
    const long left = long(peakIndex(out.left, 0, out.size()));
    const long right = long(peakIndex(out.right, 0, out.size()));
    BOOST_CHECK_LE(std::abs(left - long(at + 12000) - latency), 1);
    BOOST_CHECK_LE(std::abs(right - long(at + 24000) - latency), 1);
    BOOST_CHECK_GT(peak(out.left), 0.4f);
    // Nothing before the echo.
    BOOST_CHECK_LT(peak(out.left, 0, at + 11900), 1e-6f);
}

BOOST_AUTO_TEST_CASE(feedback_decays_by_its_amount_per_repeat)
{
    const double rate = 48000.0;
    DelayRig rig(rate, "Delay1: Delay1");
    quiet(rig);
    rig.set(Zarn_Delay::kCenterVol, 100.f);
    rig.set(Zarn_Delay::kFeedback, 50.f);
    rig.set(Zarn_Delay::kCenterDelay, 4.f); // 0.5 s
    const size_t at = 100;
    const Stereo out = rig.run(impulse(size_t(rate * 2.1), at));
    // Each repeat lands half a frame later than a whole number of frames, so the sampled peak
    // alternates; the echo's energy does not.
    std::vector<double> levels;
    for (int k = 1; k <= 4; ++k) {
        const size_t centre = at + size_t(k) * 24000;
        double energy = 0.0;
        for (size_t i = centre - 50; i < centre + 50; ++i)
            energy += double(out.left[i]) * double(out.left[i]);
        levels.push_back(std::sqrt(energy));
    }
    BOOST_TEST_MESSAGE(
        "echo levels " << levels[0] << " " << levels[1] << " " << levels[2] << " " << levels[3]);
    BOOST_CHECK_GT(peak(out.left, at + 23900, at + 24100), 0.5f);
    for (size_t k = 1; k < 4; ++k)
        BOOST_CHECK_CLOSE(levels[k] / levels[k - 1], 0.5, 5.0);
    // Between the repeats only the filters' tails remain.
    BOOST_CHECK_LT(peak(out.left, at + 24100, at + 47900), 0.05f);
    // The centre tap feeds both sides alike.
    Stereo mirrored(out.size());
    mirrored.left = out.right;
    mirrored.right = out.left;
    BOOST_CHECK_EQUAL(maxDifference(out, mirrored), 0.f);
}

BOOST_AUTO_TEST_CASE(centre_tap_is_silent_without_feedback_and_volume)
{
    const Stereo in = noise(48000, 0.5f);
    DelayRig a(48000.0, "Delay1: Delay1");
    DelayRig b(48000.0, "Delay1: Delay1");
    a.set(Zarn_Delay::kFeedback, 0.f);
    b.set(Zarn_Delay::kFeedback, 0.f);
    a.set(Zarn_Delay::kCenterDelay, 1.f);
    b.set(Zarn_Delay::kCenterDelay, 16.f);
    BOOST_CHECK_EQUAL(maxDifference(a.run(in), b.run(in)), 0.f);
}

BOOST_DATA_TEST_CASE(extreme_settings_keep_taps_in_the_line,
    bdata::make({ 44100.0, 192000.0 }) * bdata::make({ 10.0, 120.0, 999.0 }), rate, tempo)
{
    DelayRig rig(rate, "Delay2: Delay2");
    rig.io.mTempo = tempo;
    for (int32_t i : { Zarn_Delay::kLeftDelay, Zarn_Delay::kCenterDelay, Zarn_Delay::kRightDelay })
        rig.set(i, 16.f);
    rig.set(Zarn_Delay::kWow, 100.f);
    rig.set(Zarn_Delay::kFeedback, 100.f);
    rig.set(Zarn_Delay::kCenterVol, 100.f);
    rig.set(Zarn_Delay::kHP, 100.f);
    rig.set(Zarn_Delay::kLP, 0.f);
    const Stereo out = rig.run(noise(size_t(rate * 0.2), 0.5f));
    BOOST_CHECK(allFinite(out));
    for (float d : rig.module->state().tapDelay) {
        BOOST_CHECK_GE(d, 1.f);
        BOOST_CHECK_LE(d, Zarn_Delay::kMaxTapDelay);
    }
}

BOOST_AUTO_TEST_CASE(reset_clears_the_line_before_the_next_render)
{
    DelayRig rig(48000.0, "Delay1: Delay1");
    rig.set(Zarn_Delay::kFeedback, 90.f);
    rig.set(Zarn_Delay::kCenterVol, 100.f);
    rig.run(noise(24000, 0.8f));
    rig.module->reset();
    const Stereo out = rig.run(Stereo(48000));
    BOOST_CHECK_EQUAL(peak(out.left), 0.f);
    BOOST_CHECK_EQUAL(peak(out.right), 0.f);
}

BOOST_AUTO_TEST_CASE(a_non_finite_input_does_not_circulate)
{
    DelayRig rig(48000.0, "Delay1: Delay1");
    rig.set(Zarn_Delay::kFeedback, 90.f);
    Stereo bad = noise(64, 0.5f);
    bad.right[3] = INFINITY;
    rig.run(bad);
    rig.run(Stereo(64));
    BOOST_CHECK(allFinite(rig.run(noise(48000, 0.5f))));
}

BOOST_AUTO_TEST_CASE(the_mode_variant_is_not_offered)
{
    ZarnTest::LogCapture log;
    Zarn_Delay delay(nullptr, "Delay1: Delay1", true);
    BOOST_CHECK_EQUAL(delay.getNumParameters(false), 11);
    BOOST_CHECK(log.contains("no mode variant"));
}

BOOST_AUTO_TEST_SUITE_END()
