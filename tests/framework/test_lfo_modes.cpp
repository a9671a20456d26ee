// The LFO: restarts by trigger mode and the cycle messages, the "single" mode shared between
// voices, the delay fade and depth, per-call rendering, the three-output set and robustness.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Modules/KT_Lfo.h"
#include "tests/framework/LfoRig.h"
#include "tests/support/TestLog.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using LfoTest::LfoRig;
using LfoTest::measuredFrequency;

BOOST_AUTO_TEST_SUITE(LfoModes)

// ---- restarts and messages ----------------------------------------------------------------

BOOST_AUTO_TEST_CASE(gate_restart_sets_the_phase_to_zero_and_announces_a_cycle)
{
    LfoRig r("LFO2: LFO2", true, false, 1, 8000.f);
    r.engage();
    r.set(KT_Lfo::kSync, -2.f);
    r.set(KT_Lfo::kWaveform, float(KT_Lfo::kSawUp));
    r.set(KT_Lfo::kRestart, float(KT_Lfo::kRestartGate));
    r.passes(300);
    BOOST_TEST(r.state().phase > 0.1);
    // Gate-off kinds leave the phase alone.
    const double before = r.state().phase;
    r.trigger(0);
    r.trigger(2);
    BOOST_TEST(r.state().phase == before);
    r.recorder.messages.clear();
    r.frame.voiceIndex = 0;
    r.trigger(1, 0);
    BOOST_TEST(r.state().phase == 0.0);
    std::vector<float> v;
    r.run(0, 4, 0, &v);
    BOOST_TEST(v.front() == -1.0 + 2.0 * 4.0 / 8000.0, boost::test_tools::tolerance(1e-4));
    BOOST_REQUIRE(r.recorder.count(72) == 1);
    BOOST_TEST(r.recorder.messages.front().second == 0);
    // Kind 3 restarts too.
    r.passes(10);
    r.trigger(3);
    BOOST_TEST(r.state().phase == 0.0);
}

BOOST_AUTO_TEST_CASE(random_restart_starts_at_a_random_phase)
{
    LfoRig r("LFO2: LFO2", true, false, 1, 8000.f);
    r.engage();
    r.set(KT_Lfo::kRestart, float(KT_Lfo::kRestartRandom));
    std::vector<double> phases;
    for (int i = 0; i < 8; ++i) {
        r.trigger(1);
        phases.push_back(r.state().phase);
        BOOST_TEST((r.state().phase >= 0.0 && r.state().phase < 1.0));
    }
    std::sort(phases.begin(), phases.end());
    const long distinct = long(std::unique(phases.begin(), phases.end()) - phases.begin());
    BOOST_TEST(distinct > 4);
}

BOOST_AUTO_TEST_CASE(one_cycle_message_and_one_half_message_per_cycle)
{
    LfoRig r("LFO2: LFO2", true, false, 1, 8000.f);
    r.engage();
    r.set(KT_Lfo::kSync, -3.f); // 10 Hz
    r.frame.voiceIndex = 0;
    r.passes(1250); // 10 seconds
    BOOST_TEST(std::abs(r.recorder.count(72) - 100) <= 1);
    BOOST_TEST(std::abs(r.recorder.count(73) - 100) <= 1);
}

BOOST_AUTO_TEST_CASE(single_mode_computes_once_per_pass_for_all_voices)
{
    LfoRig r("LFO2: LFO2", true, false, 1, 8000.f, 3);
    r.engage();
    BOOST_TEST(!r.lfo->wantsSecondPass());
    r.set(KT_Lfo::kRestart, float(KT_Lfo::kRestartSingle));
    r.set(KT_Lfo::kSync, -3.f);
    r.set(KT_Lfo::kWaveform, float(KT_Lfo::kSine));
    BOOST_TEST(r.lfo->wantsSecondPass());
    for (int32_t pass = 0; pass < 20; ++pass) {
        ++r.rig.io.mSubBlockCounter;
        std::vector<float> first;
        r.run(0, 4, 0, &first);
        const double phase = r.state(0).phase;
        for (int32_t voice = 1; voice < 3; ++voice) {
            std::fill(r.rig.modRow(LfoRig::kOutRow), r.rig.modRow(LfoRig::kOutRow) + 16, 9.f);
            std::vector<float> other;
            r.run(0, 4, voice, &other);
            BOOST_TEST(other == first);
        }
        // The later voices did not advance the shared phase.
        BOOST_TEST(r.state(0).phase == phase);
    }
    // Without the key-down mark a trigger does not restart the shared state.
    const double running = r.state(0).phase;
    r.trigger(1, 2);
    BOOST_TEST(r.state(0).phase == running);
    r.lfo->receiveMessage(nullptr, 74, 0, nullptr);
    r.trigger(1, 2);
    BOOST_TEST(r.state(0).phase == 0.0);
    // The mark is used up.
    r.passes(3);
    r.trigger(1, 1);
    BOOST_TEST(r.state(0).phase > 0.0);
    // Messages of the single mode carry -1.
    r.recorder.messages.clear();
    r.passes(100);
    BOOST_REQUIRE(!r.recorder.messages.empty());
    BOOST_TEST(r.recorder.messages.front().second == -1);
}

// ---- delay fade -----------------------------------------------------------------------------

struct DelayCase {
    float delay;
    float scale;
    int32_t curve;
    float linear;
    int32_t count;
};
std::ostream& operator<<(std::ostream& os, const DelayCase& c)
{
    return os << "delay " << c.delay << " scale " << c.scale << " curve " << c.curve << " linear "
              << c.linear << " count " << c.count;
}

const DelayCase kDelayCases[] = {
    { 100.f, 2.5f, 1, 0.f, 4 },
    { 100.f, 2.5f, 1, 0.f, 1 }, // the fade time does not depend on how the render is split
    { 50.f, 1.f, 0, 0.f, 4 },
    { 100.f, 1.f, 1, 1.f, 2 },
    { 40.f, 2.5f, 0, 1.f, 4 },
};

BOOST_DATA_TEST_CASE(delay_fade_time_and_shape, bdata::make(kDelayCases), c)
{
    const float sr = 4000.f;
    LfoRig r("LFO2: LFO2", true, false, 1, sr);
    r.lfo->setDelayCurve(c.curve);
    r.lfo->setDelayScale(c.scale);
    r.lfo->setLinearDelay(c.linear);
    r.engage();
    r.set(KT_Lfo::kSync, -2.f);
    r.set(KT_Lfo::kWaveform, float(KT_Lfo::kSquareHiLo));
    r.set(KT_Lfo::kDelay, c.delay);
    r.trigger(1);
    const double p = double(c.scale) * double(c.delay) * 0.01;
    const double shaped = c.linear != 0.f ? p : p * p * p;
    const double expectedSeconds = (4.0 * shaped + 1.0 / sr) / 4.0;
    int64_t frames = 0;
    bool shapeHeld = true;
    while (r.state().fade < 1.f && frames < int64_t(sr) * 100) {
        std::vector<float> v;
        for (int32_t first = 0; first < 4; first += c.count) {
            r.run(first, c.count, 0, &v);
            const float n = r.state().fade;
            const float expected = c.curve == 1 ? n * n : n;
            shapeHeld = shapeHeld && std::fabs(std::fabs(v.back()) - expected) < 1e-6f;
            frames += 16 * c.count;
            if (n >= 1.f)
                break;
        }
    }
    BOOST_TEST(shapeHeld);
    // The fade is checked at the end of each call: one call of slack.
    BOOST_TEST(std::fabs(double(frames) / sr - expectedSeconds) <= (16.0 * c.count + 4.0) / sr);
}

BOOST_AUTO_TEST_CASE(zero_delay_is_at_full_depth_from_the_first_step)
{
    LfoRig r("LFO2: LFO2", true, false, 1, 8000.f);
    r.lfo->setDelayCurve(1);
    r.lfo->setDelayScale(2.5f);
    r.engage();
    r.set(KT_Lfo::kWaveform, float(KT_Lfo::kSquareHiLo));
    r.trigger(1);
    std::vector<float> v;
    r.run(0, 4, 0, &v);
    BOOST_TEST(v.front() == 1.f);
}

BOOST_AUTO_TEST_CASE(delay_offset_waits_before_the_fade)
{
    const float sr = 8000.f;
    LfoRig r("LFO2: LFO2", true, false, 1, sr);
    r.lfo->setDelayOffset(0.5f);
    r.engage();
    r.set(KT_Lfo::kWaveform, float(KT_Lfo::kSquareHiLo));
    r.set(KT_Lfo::kDelay, 10.f);
    r.trigger(1);
    // Wait = int(0.5 x 8000 x 10 x 0.01 / 16) = 25 sub-blocks.
    for (int32_t pass = 0; pass < 6; ++pass) {
        r.run();
        BOOST_TEST(r.state().fade == 0.f);
    }
    r.run(0, 1); // sub-block 25: the wait is over
    BOOST_TEST(r.state().fade > 0.f);
}

BOOST_AUTO_TEST_CASE(depth_modulation_scales_the_output)
{
    LfoRig r("LFO2: LFO2", true, false, 1, 8000.f);
    r.engage();
    r.set(KT_Lfo::kWaveform, float(KT_Lfo::kSquareHiLo));
    r.set(KT_Lfo::kDepthModSrc1, 3.f);
    r.set(KT_Lfo::kDepthModDpt1, 50.f);
    std::fill(r.rig.modRow(3), r.rig.modRow(3) + 16, 0.f);
    std::vector<float> v;
    r.run(0, 4, 0, &v);
    BOOST_TEST(v.front() == 0.5f);
    std::fill(r.rig.modRow(3), r.rig.modRow(3) + 16, 1.f);
    v.clear();
    r.run(0, 4, 0, &v);
    BOOST_TEST(v.front() == 1.f);
}

// ---- per-call rendering ----------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(step_mode_writes_a_value_per_step_per_call_mode_smooths)
{
    LfoRig step("LFO2: LFO2", true, false, 1, 8000.f);
    LfoRig call("LFO2: LFO2", true, false, 0, 8000.f);
    for (LfoRig* r : { &step, &call }) {
        r->engage();
        r->set(KT_Lfo::kSync, -2.f);
        r->set(KT_Lfo::kWaveform, float(KT_Lfo::kSquareHiLo));
    }
    const std::vector<float> s = step.passes(1);
    const std::vector<float> c = call.passes(1);
    BOOST_TEST(s.front() == 1.f);
    // The follower starts from 0 and rises smoothly.
    BOOST_TEST(c.front() < 0.1f);
    BOOST_TEST(std::is_sorted(c.begin(), c.end()));
    // It settles at the waveform's value well within half a cycle.
    const std::vector<float> later = call.passes(30);
    BOOST_TEST(later.back() == 1.f, boost::test_tools::tolerance(0.02f));
    BOOST_TEST(call.meter() == 1.f);
    // The per-call phase advances by the call's increment at once.
    BOOST_TEST(call.state().phase == step.state().phase * 31.0, boost::test_tools::tolerance(1e-6));
}

BOOST_AUTO_TEST_CASE(per_call_mode_logs_the_delay_time_once)
{
    LfoRig r("LFO2: LFO2", true, false, 0, 8000.f);
    r.lfo->setDelayScale(1.f);
    r.lfo->setDelayCurve(1);
    r.engage();
    r.set(KT_Lfo::kDelay, 100.f);
    r.trigger(1);
    KT_RTLog::drain(); // lines of earlier renders stay out of the capture
    ZarnTest::LogCapture log;
    r.passes(100);
    KT_RTLog::drain();
    BOOST_TEST(log.text().find("Delay took") == std::string::npos);
    r.passes(100);
    KT_RTLog::drain();
    const std::string text = log.text();
    BOOST_TEST(text.find("Delay took 1.00") != std::string::npos);
    BOOST_TEST(text.find("Delay took") == text.rfind("Delay took"));
}

// ---- three outputs --------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(three_outputs_follow_the_symmetry)
{
    LfoRig r("LFO3: LFO3", false, true, 1, 8000.f);
    r.engage();
    r.lfo->reset();
    r.set(KT_Lfo::kSync, -2.f);
    r.set(KT_Lfo::kWaveform, 25.f); // Symmetry
    std::vector<float> tri;
    std::vector<float> sqr;
    std::vector<float> rnd;
    for (int32_t pass = 0; pass < 125; ++pass) {
        r.run();
        tri.insert(tri.end(), r.rig.modRow(1), r.rig.modRow(1) + 16);
        sqr.insert(sqr.end(), r.rig.modRow(2), r.rig.modRow(2) + 16);
        rnd.insert(rnd.end(), r.rig.modRow(3), r.rig.modRow(3) + 16);
    }
    const size_t peak = size_t(std::max_element(tri.begin(), tri.end()) - tri.begin());
    BOOST_TEST(double(peak) / double(tri.size()) == 0.25, boost::test_tools::tolerance(0.01));
    BOOST_TEST(*std::min_element(tri.begin(), tri.end()) >= -1.f);
    BOOST_TEST(sqr[100] == -1.f);
    BOOST_TEST(sqr[1500] == 1.f);
    // The random row reaches the new value at the symmetry point and holds it.
    BOOST_TEST(rnd[600] == rnd[1900]);
    BOOST_TEST(r.meter() == tri.back());
}

BOOST_AUTO_TEST_CASE(three_outputs_with_full_symmetry_stay_finite)
{
    for (float symmetry : { 0.f, 100.f }) {
        LfoRig r("LFO3: LFO3", true, true, 1, 8000.f);
        r.engage();
        r.set(KT_Lfo::kSync, -3.f);
        r.set(KT_Lfo::kWaveform, symmetry);
        r.set(KT_Lfo::kPhase, 100.f);
        bool finite = true;
        for (int32_t pass = 0; pass < 200; ++pass) {
            r.run();
            for (int32_t row = 1; row <= 3; ++row)
                for (int32_t i = 0; i < 16; ++i)
                    finite = finite && std::isfinite(r.rig.modRow(row)[i]);
        }
        BOOST_TEST(finite);
    }
}

// ---- robustness -------------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(non_finite_sources_and_extreme_settings_keep_the_output_finite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (int32_t stepMode : { 0, 1 }) {
        LfoRig r("LFO2: LFO2", true, false, stepMode, 8000.f);
        r.engage();
        r.set(KT_Lfo::kFreqModSrc1, 2.f);
        r.set(KT_Lfo::kFreqModDpt, 5.f);
        r.set(KT_Lfo::kDepthModSrc1, 3.f);
        r.set(KT_Lfo::kDepthModDpt1, 100.f);
        r.set(KT_Lfo::kDelay, 100.f);
        r.rig.io.mTempo = 1e300;
        bool finite = true;
        for (int32_t pass = 0; pass < 300; ++pass) {
            const float x = pass % 3 == 0 ? nan : (pass % 3 == 1 ? inf : -1e5f);
            std::fill(r.rig.modRow(2), r.rig.modRow(2) + 16, x);
            std::fill(r.rig.modRow(3), r.rig.modRow(3) + 16, x);
            r.set(KT_Lfo::kWaveform, float(pass % 8));
            std::vector<float> v;
            r.run(0, 4, 0, &v);
            for (float y : v)
                finite = finite && std::isfinite(y);
            finite = finite && std::isfinite(r.state().phase) && std::isfinite(r.meter());
        }
        BOOST_TEST(finite);
    }
}

BOOST_AUTO_TEST_CASE(a_call_without_rows_or_with_a_bad_range_writes_nothing)
{
    LfoRig r("LFO2: LFO2", true, false, 1, 8000.f);
    r.engage();
    std::fill(r.rig.modRow(1), r.rig.modRow(1) + 16, 7.f);
    r.run(3, 2);
    BOOST_TEST(r.rig.modRow(1)[15] == 7.f);
    r.rig.io.mSampleRate = 0.f;
    r.rig.io.mSampleTime = 0.f;
    r.run();
    BOOST_TEST(r.rig.modRow(1)[0] == 7.f);
}

BOOST_AUTO_TEST_SUITE_END()
