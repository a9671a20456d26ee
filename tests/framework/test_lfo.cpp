// The LFO: its parameter sets and value lists, measured frequency and tempo sync, and the level
// range and polarity of every waveform.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "tests/framework/FrameworkTestModules.h"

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

namespace {
// ---- parameter tables --------------------------------------------------------------------

struct LfoRecordCase {
    bool extended;
    bool three;
    int32_t index;
    const char* shortName;
    const char* longName;
    int32_t type;
    float min;
    float max;
    float def;
    int32_t flags;
    int32_t revision;
};
std::ostream& operator<<(std::ostream& os, const LfoRecordCase& c)
{
    return os << (c.extended ? "ext" : "basic") << (c.three ? "/3 " : "/1 ") << c.index;
}

const LfoRecordCase kRecordCases[] = {
    // extended, one output ("LFO1: LFO1")
    { true, false, 0, "Sync", "Sync", 0, -3, 23, 2, 0x4, 0 },
    { true, false, 1, "Trig", "Restart", 0, 0, 3, 1, 0x4, 3500 },
    { true, false, 2, "Wave", "Waveform", 0, 0, 7, 1, 0x24, 3500 },
    { true, false, 3, "Phse", "Phase", 1, 0, 100, 0, 0xf, 3500 },
    { true, false, 4, "VMet", "ValueMeter", 3, -1, 1, 0, 0, 0 },
    { true, false, 5, "Polar", "Polarity", 0, 0, 1, 0, 0x4, 3500 },
    { true, false, 6, "Dly", "Delay", 1, 0, 100, 0, 0xf, 0 },
    { true, false, 7, "DMS1", "DepthMod Src1", 0, 0, 0, 0, 0x60010, 0 },
    { true, false, 8, "DMD1", "DepthMod Dpt1", 1, 0, 100, 100, 0xf, 3500 },
    { true, false, 9, "Rate", "Rate", 1, -5, 5, 0, 0xf, 3500 },
    { true, false, 10, "FMS1", "FreqMod Src1", 0, 0, 0, 0, 0x10, 0 },
    { true, false, 11, "FMD1", "FreqMod Dpt", 1, -5, 5, 0, 0xf, 3500 },
    // basic, one output
    { false, false, 1, "Trig", "Restart", 0, 0, 32, 0, 0, 0 },
    { false, false, 2, "Wave", "Waveform", 0, 0, 7, 1, 0x24, 3500 },
    { false, false, 3, "Phse", "Phase", 1, 0, 100, 0, 0xf, 0 },
    { false, false, 5, "Polar", "Polarity", 0, 0, 1, 0, 0x4, 3500 },
    // basic, three outputs
    { false, true, 1, "Trig", "Restart", 0, 0, 3, 1, 0x4, 0 },
    { false, true, 2, "Sym", "Symmetry", 1, 0, 100, 50, 0xf, 0 },
    { false, true, 5, "Polar", "Polarity", 0, 0, 1, 0, 0, 0 },
    // extended, three outputs ("LFO1: LFO1")
    { true, true, 7, "DMS1", "DepthMod Src1", 0, 0, 0, 0, 0x60010, 0 },
    { true, true, 8, "DMD1", "DepthMod Dpt1", 1, 0, 100, 100, 0xf, 0 },
    { true, true, 10, "FMS1", "FreqMod Src1", 0, 0, 0, 0, 0x14, 0 },
    { true, true, 11, "FMD1", "FreqMod Dpt", 1, -5, 5, 0, 0xf, 0 },
};

} // namespace

BOOST_AUTO_TEST_SUITE(Lfo)

BOOST_DATA_TEST_CASE(parameter_records_of_the_four_sets, bdata::make(kRecordCases), c)
{
    ZarnTest::TestAudioMan audioMan;
    KT_Lfo lfo(&audioMan, "LFO1: LFO1", c.extended, c.three);
    BOOST_TEST(lfo.getNumParameters(false) == (c.extended ? 12 : 6));
    BOOST_TEST(lfo.getNumModSources() == (c.three ? 3 : 1));
    const ParameterInfo* info = lfo.getParameterInfo(c.index);
    BOOST_REQUIRE(info != nullptr);
    ZarnTest::checkRecord(*info, c.shortName, c.longName, c.type, c.min, c.max, c.def,
        c.flags);
    BOOST_TEST(info->revision == c.revision);
    BOOST_TEST(lfo.getParameterInfo(c.extended ? 12 : 6) == nullptr);
}

BOOST_AUTO_TEST_CASE(construction_flags_and_sizes)
{
    ZarnTest::TestAudioMan audioMan;
    KT_Lfo lfo(&audioMan, "LFO1: LFO1", true, false);
    BOOST_TEST((lfo.mFlags & 0x1040020) == 0x1040020);
    BOOST_TEST(lfo.getTag() == 1);
    BOOST_TEST(lfo.getVoiceMemorySize() == 280);
    BOOST_TEST(lfo.getSharedMemorySize() == 84);
    BOOST_TEST(lfo.getNumChannels() == 0);
}

BOOST_AUTO_TEST_CASE(lfo2_defaults_differ_and_lfo1_records_stay_as_they_were)
{
    ZarnTest::TestAudioMan audioMan;
    KT_Lfo lfo1(&audioMan, "LFO1: LFO1", true, false);
    KT_Lfo lfo2(&audioMan, "LFO2: LFO2", true, false);
    const ParameterInfo* sync1 = lfo1.getParameterInfo(KT_Lfo::kSync);
    const ParameterInfo* depth1 = lfo1.getParameterInfo(KT_Lfo::kDepthModDpt1);
    // Asking LFO2 must not change what LFO1 handed out.
    BOOST_TEST(lfo2.getParameterInfo(KT_Lfo::kSync)->defaultValue == 6.f);
    BOOST_TEST(lfo2.getParameterInfo(KT_Lfo::kDepthModDpt1)->defaultValue == 0.f);
    BOOST_TEST(sync1->defaultValue == 2.f);
    BOOST_TEST(depth1->defaultValue == 100.f);
    KT_ValueText* list = nullptr;
    BOOST_REQUIRE(lfo1.getValueList(KT_Lfo::kSync, &list) == 27);
    BOOST_TEST(std::string(list[int(sync1->defaultValue) + 3].text) == "1/16");
    BOOST_TEST(std::string(list[6 + 3].text) == "1/1");
    // A name whose only '1' is its first character takes the other defaults.
    KT_Lfo first(&audioMan, "1FO: Other", true, false);
    BOOST_TEST(first.getParameterInfo(KT_Lfo::kSync)->defaultValue == 6.f);
}

BOOST_AUTO_TEST_CASE(value_lists)
{
    ZarnTest::TestAudioMan audioMan;
    KT_Lfo basic(&audioMan, "L: L", false, false);
    KT_Lfo extended(&audioMan, "L: L", true, false);
    KT_Lfo three(&audioMan, "L: L", true, true);
    KT_ValueText* list = nullptr;
    BOOST_REQUIRE(basic.getValueList(KT_Lfo::kSync, &list) == 27);
    const char* sync[27] = { "0.1s", "1s", "10s", "1/64", "1/32", "1/16", "1/8", "1/4", "1/2",
        "1/1", "1/32 dot", "1/16 dot", "1/8 dot", "1/4 dot", "1/2 dot", "1/16 trip", "1/8 trip",
        "1/4 trip", "1/2 trip", "1/1 trip", "2/1", "3/1", "4/1", "5/1", "6/1", "7/1", "8/1" };
    for (int i = 0; i < 27; ++i)
        BOOST_TEST(std::string(list[i].text) == sync[i]);
    BOOST_REQUIRE(basic.getValueList(KT_Lfo::kRestart, &list) == 33);
    BOOST_TEST(std::string(list[0].text) == "off");
    BOOST_TEST(std::string(list[1].text) == "each bar");
    BOOST_TEST(std::string(list[2].text) == "2 bars");
    BOOST_TEST(std::string(list[32].text) == "32 bars");
    BOOST_REQUIRE(extended.getValueList(KT_Lfo::kRestart, &list) == 4);
    BOOST_TEST(std::string(list[2].text) == "single");
    BOOST_REQUIRE(extended.getValueList(KT_Lfo::kWaveform, &list) == 8);
    BOOST_TEST(std::string(list[0].text) == "sine");
    BOOST_TEST(std::string(list[7].text) == "rand glide");
    BOOST_TEST(three.getValueList(KT_Lfo::kWaveform, &list) == 0);
    BOOST_REQUIRE(three.getValueList(KT_Lfo::kPolarity, &list) == 2);
    BOOST_TEST(std::string(list[1].text) == "positive");
    BOOST_TEST(extended.getValueList(KT_Lfo::kDepthModSrc1, &list) == 0);
}

BOOST_AUTO_TEST_CASE(modulation_source_names_and_flags)
{
    ZarnTest::TestAudioMan audioMan;
    KT_Lfo one(&audioMan, "LFO1: LFO1", true, false);
    KT_Lfo basic(&audioMan, "LFO1: LFO1", false, false);
    KT_Lfo three(&audioMan, "LFO1: LFO1", false, true);
    KT_ModSourceName record {};
    one.getModSourceName(0, &record);
    BOOST_TEST(std::string(record.name) == "LFO1");
    BOOST_TEST(record.flags == 0x8a0001);
    BOOST_TEST(record.width == 1);
    basic.getModSourceName(0, &record);
    BOOST_TEST(record.flags == 0xa0001);
    const char* names[3] = { "LFO1 Tri", "LFO1 Sqr", "LFO1 Rnd" };
    for (int32_t i = 0; i < 3; ++i) {
        three.getModSourceName(i, &record);
        BOOST_TEST(std::string(record.name) == names[i]);
        BOOST_TEST(record.flags == 0xa0001);
    }
}

BOOST_AUTO_TEST_CASE(callbacks_by_set_and_step_mode)
{
    LfoRig stepRig("LFO1: LFO1", true, false, 1);
    LfoRig callRig("LFO1: LFO1", true, false, 0);
    LfoRig threeRig("LFO1: LFO1", true, true, 1);
    const auto a = stepRig.lfo->getProcessCallback(&stepRig.rig.io);
    const auto b = callRig.lfo->getProcessCallback(&callRig.rig.io);
    const auto c = threeRig.lfo->getProcessCallback(&threeRig.rig.io);
    BOOST_TEST((a != b && b != c && a != c));
}

BOOST_AUTO_TEST_CASE(setup_copies_the_module_fields_into_the_block)
{
    LfoRig r;
    r.lfo->setDelayCurve(1);
    r.lfo->setDelayScale(2.5f);
    r.lfo->setDelayOffset(0.25f);
    r.lfo->setLinearDelay(1.7f);
    r.engage();
    BOOST_TEST(r.block().modBuffer == LfoRig::kOutRow);
    BOOST_TEST(r.block().extended == 1);
    BOOST_TEST(r.block().threeOutputs == 0);
    BOOST_TEST(r.block().delayCurve == 1);
    BOOST_TEST(r.block().delayScale == 2.5f);
    BOOST_TEST(r.block().delayOffset == 0.25f);
    BOOST_TEST(r.block().linearDelay == 1);
}

// ---- frequency and tempo sync ------------------------------------------------------------

struct FrequencyCase {
    int32_t sync;
    double tempo;
    float rate;
    double expectedHz;
    int32_t passes;
};
std::ostream& operator<<(std::ostream& os, const FrequencyCase& c)
{
    return os << "sync " << c.sync << " tempo " << c.tempo << " rate " << c.rate;
}

const FrequencyCase kFrequencyCases[] = {
    { -3, 120.0, 0.f, 10.0, 1000 }, // "0.1s"
    { -2, 120.0, 0.f, 1.0, 4000 }, // "1s"
    { -2, 60.0, 0.f, 1.0, 4000 }, // free rates ignore the tempo
    { -1, 120.0, 0.f, 0.1, 24000 }, // "10s"
    { 4, 120.0, 0.f, 2.0, 2000 }, // "1/4" at 120 bpm
    { 4, 90.0, 0.f, 1.5, 2000 },
    { 0, 120.0, 0.f, 32.0, 400 }, // "1/64"
    { 7, 120.0, 0.f, 32.0 / 3.0, 600 }, // "1/32 dot"
    { 12, 120.0, 0.f, 12.0, 600 }, // "1/16 trip"
    { 17, 120.0, 0.f, 0.25, 12000 }, // "2/1"
    { 20, 120.0, 0.f, 0.1, 30000 }, // "5/1"
    { -2, 120.0, 1.f, 2.0, 2000 }, // Rate 1 doubles
    { -2, 120.0, -1.f, 0.5, 6000 }, // Rate -1 halves
    { 4, 120.0, 2.f, 8.0, 600 },
};

BOOST_DATA_TEST_CASE(frequency_by_zero_crossings, bdata::make(kFrequencyCases), c)
{
    LfoRig r("LFO2: LFO2", true, false, 1, 48000.f);
    r.engage();
    r.set(KT_Lfo::kSync, float(c.sync));
    r.set(KT_Lfo::kWaveform, float(KT_Lfo::kSine));
    r.set(KT_Lfo::kRate, c.rate);
    r.rig.io.mTempo = c.tempo;
    const std::vector<float> v = r.passes(c.passes);
    const double f = measuredFrequency(v, 48000.0);
    BOOST_TEST(f == c.expectedHz, boost::test_tools::tolerance(0.003));
}

BOOST_AUTO_TEST_CASE(quarter_sync_at_120_bpm_increments_8_over_the_sample_rate)
{
    LfoRig r("LFO2: LFO2", true, false, 1, 48000.f);
    r.engage();
    r.set(KT_Lfo::kSync, 4.f);
    r.run(0, 4);
    BOOST_TEST(r.state().phase == 16.0 * 8.0 / 48000.0, boost::test_tools::tolerance(1e-6));
}

BOOST_AUTO_TEST_CASE(increment_never_exceeds_a_tenth_per_step)
{
    LfoRig r("LFO2: LFO2", true, false, 1, 48000.f);
    r.engage();
    r.set(KT_Lfo::kSync, 0.f);
    r.set(KT_Lfo::kRate, 5.f);
    r.set(KT_Lfo::kFreqModDpt, 5.f);
    r.set(KT_Lfo::kFreqModSrc1, 2.f);
    std::fill(r.rig.modRow(2), r.rig.modRow(2) + 16, 1.f);
    r.rig.io.mTempo = 300.0;
    r.run(0, 1);
    BOOST_TEST(r.state().phase == 0.4, boost::test_tools::tolerance(1e-9));
}

BOOST_AUTO_TEST_CASE(frequency_modulation_source_scales_the_rate_in_octaves)
{
    LfoRig r("LFO2: LFO2", true, false, 1, 48000.f);
    r.engage();
    r.set(KT_Lfo::kSync, -2.f);
    r.set(KT_Lfo::kFreqModSrc1, 2.f);
    r.set(KT_Lfo::kFreqModDpt, 2.f);
    // The end-of-call value counts: 0.5 x 2 = one octave up.
    std::fill(r.rig.modRow(2), r.rig.modRow(2) + 15, 0.f);
    r.rig.modRow(2)[15] = 0.5f;
    r.run(0, 4);
    BOOST_TEST(r.state().phase == 16.0 * 4.0 * 2.0 / 48000.0, boost::test_tools::tolerance(1e-6));
}

BOOST_AUTO_TEST_CASE(song_sync_places_the_phase_at_the_song_position)
{
    LfoRig r("LFO2: LFO2", true, false, 1, 48000.f);
    r.engage();
    r.set(KT_Lfo::kSync, 4.f); // one cycle per quarter
    r.set(KT_Lfo::kRestart, float(KT_Lfo::kRestartSync));
    r.rig.io.mQuarter = 10.25;
    r.trigger(1);
    r.run(0, 1);
    const double inc = 8.0 / 48000.0;
    BOOST_TEST(r.state().phase == 0.25 + 4.0 * inc, boost::test_tools::tolerance(1e-6));

    // At a whole quarter the phase starts a cycle: message 72.
    r.recorder.messages.clear();
    r.rig.io.mQuarter = 12.0;
    r.trigger(1);
    r.run(0, 1);
    BOOST_TEST(r.recorder.count(72) == 1);
    BOOST_TEST(r.state().phase == 4.0 * inc, boost::test_tools::tolerance(1e-6));
}

BOOST_AUTO_TEST_CASE(basic_set_restarts_on_every_nth_bar)
{
    LfoRig r("L: L", false, false, 1, 48000.f);
    r.engage();
    r.set(KT_Lfo::kSync, -2.f);
    r.set(KT_Lfo::kRestart, 2.f); // "2 bars"
    r.run();
    const double afterOne = r.state().phase;
    r.rig.io.mBarCrossed = 1;
    r.run(); // first crossing: counts only
    BOOST_TEST(r.state().phase == 2.0 * afterOne, boost::test_tools::tolerance(1e-9));
    r.run(); // second crossing: phase 0, then this call's steps
    BOOST_TEST(r.state().phase == afterOne, boost::test_tools::tolerance(1e-9));
}

// ---- waveforms, level and polarity --------------------------------------------------------

struct WaveCase {
    int32_t wave;
    float low;
    float high;
};
std::ostream& operator<<(std::ostream& os, const WaveCase& c)
{
    return os << "wave " << c.wave;
}

const WaveCase kWaveCases[] = {
    { KT_Lfo::kSine, -1.f, 1.f },
    { KT_Lfo::kTriangle, -1.f, 1.f },
    { KT_Lfo::kSawUp, -1.f, 1.f },
    { KT_Lfo::kSawDown, -1.f, 1.f },
    { KT_Lfo::kSquareHiLo, -1.f, 1.f },
    { KT_Lfo::kSquareLoHi, -1.f, 1.f },
    { KT_Lfo::kRandHold, -1.f, 1.f },
    { KT_Lfo::kRandGlide, -1.f, 1.f },
};

BOOST_DATA_TEST_CASE(
    level_range_and_polarity, bdata::make(kWaveCases) * bdata::xrange(2), c, polarity)
{
    LfoRig r("LFO2: LFO2", true, false, 1, 8000.f);
    r.engage();
    r.lfo->reset();
    r.set(KT_Lfo::kSync, -3.f);
    r.set(KT_Lfo::kWaveform, float(c.wave));
    r.set(KT_Lfo::kPolarity, float(polarity));
    const std::vector<float> v = r.passes(500);
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    const float low = polarity != 0 ? 0.f : c.low;
    BOOST_TEST(*lo >= low - 1e-6f);
    BOOST_TEST(*hi <= c.high + 1e-6f);
    if (c.wave < KT_Lfo::kRandHold) {
        // Deterministic shapes reach both ends of their range.
        BOOST_TEST(*lo <= low + 0.02f);
        BOOST_TEST(*hi >= c.high - 0.02f);
    } else {
        BOOST_TEST(*hi - *lo > 0.1f);
    }
    // The meter shows the last value.
    BOOST_TEST(r.meter() == v.back());
}

BOOST_AUTO_TEST_CASE(square_hi_lo_starts_high_and_flips_after_half_a_cycle)
{
    for (int32_t polarity : { 0, 1 }) {
        LfoRig r("LFO2: LFO2", true, false, 1, 8000.f);
        r.engage();
        r.set(KT_Lfo::kSync, -2.f); // 1 Hz: 2000 steps per cycle
        r.set(KT_Lfo::kWaveform, float(KT_Lfo::kSquareHiLo));
        r.set(KT_Lfo::kPolarity, float(polarity));
        const std::vector<float> v = r.passes(125); // one cycle
        const float high = 1.f;
        const float low = polarity != 0 ? 0.f : -1.f;
        BOOST_TEST(v.front() == high);
        size_t flip = 0;
        while (flip < v.size() && v[flip] == high)
            ++flip;
        BOOST_TEST((flip == 999u || flip == 1000u));
        BOOST_TEST(
            std::all_of(v.begin() + long(flip), v.end() - 1, [low](float x) { return x == low; }));
    }
}

BOOST_AUTO_TEST_CASE(saw_up_and_triangle_shape)
{
    LfoRig r("LFO2: LFO2", true, false, 1, 8000.f);
    r.engage();
    r.set(KT_Lfo::kSync, -2.f);
    r.set(KT_Lfo::kWaveform, float(KT_Lfo::kSawUp));
    const std::vector<float> saw = r.passes(4);
    const double inc = 4.0 / 8000.0;
    for (size_t i = 1; i < saw.size(); ++i)
        BOOST_TEST(saw[i] - saw[i - 1] == 2.0 * inc, boost::test_tools::tolerance(1e-3));
    BOOST_TEST(saw.front() == -1.0 + 2.0 * inc, boost::test_tools::tolerance(1e-4));
}

BOOST_AUTO_TEST_CASE(phase_offset_shifts_the_wave)
{
    LfoRig r("LFO2: LFO2", true, false, 1, 8000.f);
    r.engage();
    r.set(KT_Lfo::kSync, -2.f);
    r.set(KT_Lfo::kWaveform, float(KT_Lfo::kSawUp));
    r.set(KT_Lfo::kPhase, 50.f);
    const std::vector<float> v = r.passes(1);
    BOOST_TEST(v.front() == 2.0 * (0.5 + 4.0 / 8000.0) - 1.0, boost::test_tools::tolerance(1e-4));
}

BOOST_AUTO_TEST_CASE(rand_hold_changes_twice_per_cycle_to_the_value_drawn_before)
{
    LfoRig r("LFO2: LFO2", true, false, 1, 8000.f);
    r.engage();
    r.lfo->reset();
    r.set(KT_Lfo::kSync, -2.f);
    r.set(KT_Lfo::kWaveform, float(KT_Lfo::kRandHold));
    int changes = 0;
    float lastValue = std::numeric_limits<float>::quiet_NaN();
    float drawnBefore = r.state().currentRandom;
    int matched = 0;
    for (int32_t pass = 0; pass < 531; ++pass) { // 4.25 cycles
        std::vector<float> v;
        ++r.rig.io.mSubBlockCounter;
        r.run(0, 4, 0, &v);
        for (float x : v) {
            if (!(x == lastValue)) {
                if (!std::isnan(lastValue))
                    ++changes;
                if (x == drawnBefore)
                    ++matched;
                lastValue = x;
            }
        }
        drawnBefore = r.state().currentRandom;
    }
    BOOST_TEST(changes == 8);
    BOOST_TEST(matched == 8);
}

BOOST_AUTO_TEST_CASE(rand_glide_is_continuous_within_a_half)
{
    LfoRig r("LFO2: LFO2", true, false, 1, 8000.f);
    r.engage();
    r.lfo->reset();
    r.set(KT_Lfo::kSync, -2.f);
    r.set(KT_Lfo::kWaveform, float(KT_Lfo::kRandGlide));
    const std::vector<float> v = r.passes(250);
    float largest = 0.f;
    for (size_t i = 1; i < v.size(); ++i)
        largest = std::max(largest, std::fabs(v[i] - v[i - 1]));
    BOOST_TEST(largest < 0.01f);
}

BOOST_AUTO_TEST_SUITE_END()
