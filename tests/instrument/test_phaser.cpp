// The phaser of the effect slots: its table, the LFO rates, the wet-0 identities of both types,
// the Stoned sweep range, notches that move with the LFO (measured with sine probes), the
// silence bypass and taps that stay inside the lines at high sample rates.

#include "Projects/Zarn/Effects/Zarn_Phaser.h"
#include "tests/framework/ModuleRigSupport.h"
#include "tests/instrument/EffectRig.h"
#include "tests/support/SignalMeasure.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace bdata = boost::unit_test::data;
using namespace EffectTest;
using ZarnTest::rms;

namespace {

using PhaserRig = EffectRig<Zarn_Phaser>;

const ZarnTest::RecordCase kPhaserRecords[] = {
    { 0, "Type", "Type", KT_PARAM_DISCRETE, 0.f, 1.f, 0.f, 0x24 },
    { 1, "Rate", "Rate", KT_PARAM_CONTINUOUS, 0.f, 100.f, 50.f, 0xF },
    { 2, "FB", "Feedback", KT_PARAM_CONTINUOUS, 0.f, 100.f, 0.f, 0xF },
    { 3, "Stereo", "Stereo", KT_PARAM_CONTINUOUS, -50.f, 50.f, 0.f, 0xF },
    { 4, "Sync", "Sync", KT_PARAM_DISCRETE, 0.f, 1.f, 0.f, 0x4 },
    { 5, "Phase", "Phase", KT_PARAM_CONTINUOUS, 0.f, 100.f, 0.f, 0xF },
    { 6, "Wet", "Wet", KT_PARAM_CONTINUOUS, 0.f, 100.f, 100.f, 0xF },
    { 7, "Depth", "Depth", KT_PARAM_CONTINUOUS, 0.f, 100.f, 100.f, 0xF, 3620 },
    { 8, "Center", "Center", KT_PARAM_CONTINUOUS, 0.f, 100.f, 50.f, 0xF, 3620 },
};

/** RMS of the left channel over [begin, end). */
/**
 * Gain of the Stoned phaser for a sine probe with the synced LFO held near the phase that the
 * song position `quarter` gives (a 100-quarter cycle barely moves during a probe).
 */
double probeGain(double hz, double quarter)
{
    const double rate = 48000.0;
    PhaserRig rig(rate, "Phase1: Phaser1");
    rig.set(Zarn_Phaser::kSync, 1.f);
    rig.set(Zarn_Phaser::kRate, 100.f);
    rig.io.mQuarter = quarter;
    const Stereo in = sine(8192, hz, rate, 0.1f);
    const Stereo out = rig.run(in);
    return rms(out.left, 4096, 8192) / rms(in.left, 4096, 8192);
}

/** Frequencies of the probe-gain minima below 0.3 from 10 Hz up: the notches. */
std::vector<double> notches(double quarter)
{
    std::vector<double> hz;
    std::vector<double> gain;
    for (double f = 10.0; f < 16000.0; f *= 1.12) {
        hz.push_back(f);
        gain.push_back(probeGain(f, quarter));
    }
    std::vector<double> found;
    for (size_t i = 1; i + 1 < gain.size(); ++i) {
        if (gain[i] < 0.3 && gain[i] <= gain[i - 1] && gain[i] <= gain[i + 1])
            found.push_back(hz[i]);
    }
    return found;
}

} // namespace

BOOST_AUTO_TEST_SUITE(Phaser)

BOOST_DATA_TEST_CASE(parameter_records, bdata::make(kPhaserRecords), c)
{
    Zarn_Phaser phaser(nullptr, "Phase1: Phaser1");
    const ParameterInfo* info = phaser.getParameterInfo(c.index);
    BOOST_REQUIRE(info != nullptr);
    ZarnTest::checkRecord(*info, c);
    BOOST_CHECK_EQUAL(info->revision, c.revision);
}

BOOST_AUTO_TEST_CASE(module_shape_and_type_names)
{
    PhaserRig rig(48000.0, "Phase2: Phaser2");
    Zarn_Phaser& m = *rig.module;
    BOOST_CHECK_EQUAL(m.getNumParameters(false), 9);
    BOOST_CHECK_EQUAL(m.getNumChannels(), 2);
    BOOST_CHECK(m.getParameterInfo(9) == nullptr);
    KT_ValueText* list = nullptr;
    BOOST_REQUIRE_EQUAL(m.getValueList(0, &list), 2);
    BOOST_CHECK_EQUAL(std::string(list[0].text), "Stoned");
    BOOST_CHECK_EQUAL(std::string(list[1].text), "Flanged");
    BOOST_CHECK_EQUAL(m.getValueList(4, &list), 0);
    auto* block = static_cast<Zarn_Phaser::Block*>(m.getSharedMemory());
    BOOST_CHECK(m.getParameterPointer(4) == &block->sync);
    BOOST_CHECK(m.getParameterPointer(8) == &block->center);
    block->type = 1;
    BOOST_CHECK(m.getProcessCallback(&rig.io) == &Zarn_Phaser::renderFlanged);
    block->type = 3;
    BOOST_CHECK(m.getProcessCallback(&rig.io) == &Zarn_Phaser::renderStoned);
    BOOST_REQUIRE(m.line(0) != nullptr);
    BOOST_CHECK_EQUAL(m.line(0)->max, 8192);
}

BOOST_AUTO_TEST_CASE(lfo_rates_free_and_synced)
{
    KT_RenderIO io {};
    io.mTempo = 120.0;
    Zarn_Phaser::Block block {};
    block.rate = 0.f;
    BOOST_CHECK_CLOSE(Zarn_Phaser::lfoRate(block, io), 1.0 / 30.0, 0.5);
    block.rate = 100.f;
    BOOST_CHECK_CLOSE(Zarn_Phaser::lfoRate(block, io), 5.0, 0.5);
    block.sync = 1;
    // Rate 0 synced: one cycle per eighth of a quarter note, 16 Hz at 120 BPM.
    block.rate = 0.f;
    BOOST_CHECK_CLOSE(Zarn_Phaser::lfoRate(block, io), 16.0, 1e-9);
    block.rate = 4.f;
    BOOST_CHECK_CLOSE(Zarn_Phaser::lfoRate(block, io), 0.5, 1e-9);
}

BOOST_AUTO_TEST_CASE(stoned_range_centred_without_depth)
{
    Zarn_Phaser::Block block {};
    block.center = 50.f;
    block.depth = 0.f;
    block.feedback = 0.f;
    for (double r : { 0.1, 1.0, 5.0 }) {
        float from = 0.f;
        float to = 0.f;
        Zarn_Phaser::stonedRange(block, r, from, to);
        const float mid = (std::min(1.f, float(0.2 * r)) * 20.f + 165.f) / 2.f;
        BOOST_CHECK_CLOSE(from, mid, 1e-4);
        BOOST_CHECK_CLOSE(to, mid, 1e-4);
    }
    block.depth = 100.f;
    float from = 0.f;
    float to = 0.f;
    Zarn_Phaser::stonedRange(block, 1.0, from, to);
    BOOST_CHECK_CLOSE(from, 54.f, 1e-4);
    BOOST_CHECK_CLOSE(to, 115.f, 1e-4);
}

BOOST_AUTO_TEST_CASE(stoned_wet_zero_is_the_high_passed_round_trip)
{
    const double rate = 44100.0;
    PhaserRig rig(rate, "Phase1: Phaser1");
    rig.set(Zarn_Phaser::kWet, 0.f);
    rig.set(Zarn_Phaser::kFeedback, 80.f);
    const Stereo in = noise(4096, 0.5f);
    const Stereo out = rig.run(in);
    const double b = 8.0 * rate;
    const double a = 2.0 * M_PI * 13.75;
    const float k0 = float(b / (b + a));
    const float k1 = float((b - a) / (b + a));
    float xPrev[2] = { 0.f, 0.f };
    float yPrev[2] = { 0.f, 0.f };
    const Stereo expected = roundTrip(in, 4, [&](float v, int ch) {
        const float x = 0.125f * v;
        const float y = (x - xPrev[ch]) * k0 + yPrev[ch] * k1;
        xPrev[ch] = x;
        yPrev[ch] = y;
        return 8.f * (0.f * 0.f + (1.f - 0.f) * y);
    });
    BOOST_CHECK_LT(maxDifference(out, expected), 1e-5f);
    BOOST_CHECK_GT(peak(out.left), 0.1f);
}

BOOST_AUTO_TEST_CASE(flanged_wet_zero_is_the_round_trip)
{
    PhaserRig rig(48000.0, "Phase1: Phaser1");
    rig.set(Zarn_Phaser::kType, 1.f);
    rig.set(Zarn_Phaser::kWet, 0.f);
    rig.set(Zarn_Phaser::kFeedback, 100.f);
    rig.refresh();
    const Stereo in = noise(4096, 0.5f);
    const Stereo out = rig.run(in);
    const Stereo expected = roundTrip(in, 4, [](float x, int) { return x; });
    BOOST_CHECK_LT(maxDifference(out, expected), 1e-6f);
}

BOOST_AUTO_TEST_CASE(stoned_notches_move_with_the_lfo)
{
    // Phase 0: the sweep's bottom (note about 50); phase 0.5: its top (note 115). Four
    // allpass stages mixed half and half with their input give two notches.
    const std::vector<double> low = notches(0.0);
    const std::vector<double> high = notches(50.0);
    BOOST_REQUIRE_EQUAL(low.size(), 2u);
    BOOST_REQUIRE_EQUAL(high.size(), 2u);
    BOOST_TEST_MESSAGE("notches " << low[0] << ", " << low[1] << " Hz and " << high[0] << ", "
                                  << high[1] << " Hz");
    // 65 semitones apart: each notch moves up by far more than a factor of 8.
    for (size_t k = 0; k < 2; ++k)
        BOOST_CHECK_GT(high[k] / low[k], 8.0);
    // Between the notches the probe passes.
    BOOST_CHECK_GT(probeGain(std::sqrt(high[0] * high[1]), 50.0), 0.8);
}

BOOST_AUTO_TEST_CASE(silent_input_passes_untouched_after_21_silent_calls)
{
    PhaserRig rig(48000.0, "Phase1: Phaser1");
    Stereo faint(64);
    std::fill(faint.left.begin(), faint.left.end(), 1e-10f);
    std::fill(faint.right.begin(), faint.right.end(), -1e-10f);
    // Before the count is reached the faint input is processed (high-passed, resampled).
    for (int i = 0; i < 5; ++i)
        rig.run(Stereo(64));
    BOOST_CHECK(maxDifference(rig.run(faint), faint) > 0.f);
    rig.module->reset();
    for (int i = 0; i < Zarn_Phaser::kSilentCalls; ++i)
        rig.run(Stereo(64));
    BOOST_CHECK_EQUAL(rig.module->state().silentCalls, Zarn_Phaser::kSilentCalls);
    const Stereo out = rig.run(faint);
    BOOST_CHECK_EQUAL(maxDifference(out, faint), 0.f);
    // Audible input is processed again and restarts the count.
    const Stereo loud = noise(64, 0.5f);
    BOOST_CHECK(maxDifference(rig.run(loud), loud) > 1e-3f);
    BOOST_CHECK_EQUAL(rig.module->state().silentCalls, 0);
}

BOOST_AUTO_TEST_CASE(synced_lfo_follows_the_song_position_when_cleared)
{
    PhaserRig rig(48000.0, "Phase1: Phaser1");
    rig.set(Zarn_Phaser::kSync, 1.f);
    rig.set(Zarn_Phaser::kRate, 4.f);
    rig.io.mQuarter = 5.0; // 1.25 cycles of 4 quarters
    rig.run(Stereo(16), 1);
    // Four 4-frame steps of 0.5 Hz after the phase was set to 0.25.
    BOOST_CHECK_CLOSE(rig.module->state().lfoPhase, 0.25f + 4.f * 0.5f * 4.f / 48000.f, 1e-3);
}

BOOST_DATA_TEST_CASE(flanged_taps_stay_inside_the_lines,
    bdata::make({ 44100.0, 192000.0, 768000.0 }) * bdata::make({ 0.f, 100.f }), rate, center)
{
    PhaserRig rig(rate, "Phase1: Phaser1");
    rig.set(Zarn_Phaser::kType, 1.f);
    rig.set(Zarn_Phaser::kRate, 0.f);
    rig.set(Zarn_Phaser::kCenter, center);
    rig.set(Zarn_Phaser::kFeedback, 100.f);
    rig.refresh();
    const Stereo out = rig.run(noise(size_t(rate * 0.1), 0.5f));
    BOOST_CHECK(allFinite(out));
    for (float d : rig.module->state().tapDelay) {
        BOOST_CHECK_GE(d, 0.f);
        BOOST_CHECK_LE(d, Zarn_Phaser::kMaxTapDelay);
    }
}

BOOST_AUTO_TEST_SUITE_END()
