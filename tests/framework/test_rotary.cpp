// The rotary speaker: records and memory, line geometry per sample rate, the lookup tables,
// mix identity, amplitude and Doppler modulation at the rotor speed, the speed controller and
// smoothing, and a reset during rendering that allocates nothing.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Modules/KT_Rotary.h"
#include "tests/support/AllocationProbe.h"
#include "tests/framework/StereoEffectRig.h"
#include "tests/support/TestNumbers.h"

#include <cmath>
#include <numeric>
#include <ostream>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

using RotaryRig = StereoEffectTest::EffectRig<KT_Rotary>;
using P = KT_FurtherModuleTables::RotaryParam;
using TestNumbers::kPi;

struct RateCase {
    double rate;
    int32_t n;
};
std::ostream& operator<<(std::ostream& out, const RateCase& c)
{
    return out << c.rate << " Hz";
}
const RateCase kRates[]
    = { { 44100.0, 224 }, { 48000.0, 244 }, { 96000.0, 487 }, { 192000.0, 972 } };

/** A rotary at rate with constant rotor speed: Slow = Fast = setting, quick rise. */
void constantSpeed(RotaryRig& rig, float setting)
{
    rig.set(P::kRotarySlow, setting);
    rig.set(P::kRotaryFast, setting);
    rig.set(P::kRotaryRiseTime, 0.f);
}

/**
 * Best period, in samples of seq, within [lo, hi]: the lag of the largest normalised
 * autocorrelation of the mean-free sequence.
 */
double bestPeriod(const std::vector<double>& seq, int32_t lo, int32_t hi)
{
    const double mean = std::accumulate(seq.begin(), seq.end(), 0.0) / double(seq.size());
    std::vector<double> x(seq.size());
    for (size_t i = 0; i < seq.size(); ++i)
        x[i] = seq[i] - mean;
    double best = -2.0;
    int32_t bestLag = lo;
    for (int32_t lag = lo; lag <= hi; ++lag) {
        double num = 0.0, e0 = 0.0, e1 = 0.0;
        for (size_t i = 0; i + size_t(lag) < x.size(); ++i) {
            num += x[i] * x[i + size_t(lag)];
            e0 += x[i] * x[i];
            e1 += x[i + size_t(lag)] * x[i + size_t(lag)];
        }
        const double r = num / std::sqrt(e0 * e1 + 1e-30);
        if (r > best) {
            best = r;
            bestLag = lag;
        }
    }
    return double(bestLag);
}

/** RMS per window of w samples, skipping the first skip samples. */
std::vector<double> envelope(const std::vector<float>& v, size_t skip, size_t w)
{
    std::vector<double> out;
    for (size_t pos = skip; pos + w <= v.size(); pos += w) {
        double e = 0.0;
        for (size_t i = pos; i < pos + w; ++i)
            e += double(v[i]) * double(v[i]);
        out.push_back(std::sqrt(e / double(w)));
    }
    return out;
}

/** Instantaneous frequency from successive upward zero crossings (linear interpolation). */
std::vector<double> crossingFrequencies(const std::vector<float>& v, size_t skip, double rate)
{
    std::vector<double> when;
    for (size_t i = skip + 1; i < v.size(); ++i) {
        if (v[i - 1] < 0.f && v[i] >= 0.f)
            when.push_back(double(i - 1) + double(v[i - 1]) / double(v[i - 1] - v[i]));
    }
    std::vector<double> f;
    for (size_t k = 1; k < when.size(); ++k)
        f.push_back(rate / (when[k] - when[k - 1]));
    return f;
}

double stddev(const std::vector<double>& x)
{
    const double mean = std::accumulate(x.begin(), x.end(), 0.0) / double(x.size());
    double e = 0.0;
    for (double v : x)
        e += (v - mean) * (v - mean);
    return std::sqrt(e / double(x.size()));
}

} // namespace

BOOST_AUTO_TEST_SUITE(Rotary)

BOOST_AUTO_TEST_CASE(records_lists_and_memory_sizes)
{
    RotaryRig rig(48000.0, "Rtary1: Rotary1");
    KT_Rotary& r = *rig.module;
    BOOST_TEST(r.getVoiceMemorySize() == 3072);
    BOOST_TEST(r.getSharedMemorySize() == 136);
    BOOST_TEST(r.getNumChannels() == 2);
    BOOST_TEST(r.getParameterInfo(-1) == nullptr);
    BOOST_TEST(r.getParameterInfo(10) == nullptr);
    BOOST_TEST(std::string(r.getParameterInfo(8)->longName) == "RiseTime");

    KT_ValueText* list = nullptr;
    BOOST_TEST(r.getValueList(0, &list) == 3);
    BOOST_TEST(std::string(list[2].text) == "NoBass");
    BOOST_TEST(r.getValueList(9, &list) == 4);
    BOOST_TEST(std::string(list[3].text) == "Pressure");
    BOOST_TEST(r.getValueList(4, &list) == 0);

    // The mode arrives truncated; other indices leave the block alone.
    int32_t index = 0;
    float value = 1.9f, extra = 0.f;
    r.parameterChanged(index, value, extra);
    BOOST_TEST(*static_cast<int32_t*>(r.getParameterPointer(0)) == 1);
    index = 1;
    value = 3.f;
    r.parameterChanged(index, value, extra);
    BOOST_TEST(*static_cast<float*>(r.getParameterPointer(1)) == 100.f);
}

BOOST_DATA_TEST_CASE(line_geometry_follows_the_rate, bdata::make(kRates), c)
{
    const KT_Rotary::Geometry g = KT_Rotary::geometry(c.rate);
    BOOST_TEST(g.n == c.n);

    RotaryRig rig(c.rate, "Rtary1: Rotary1");
    for (int32_t s = 0; s < KT_Rotary::kChannelStates; ++s) {
        const KT_Rotary::ChannelState* state = rig.module->channelState(0, s);
        BOOST_REQUIRE(state != nullptr);
        for (const KT_Rotary::BassLine* line :
            { &state->trebleL.line, &state->trebleR.line, &state->bassL, &state->bassR }) {
            BOOST_TEST(line->n == c.n);
            BOOST_TEST(line->w == 0);
            BOOST_REQUIRE(line->buf != nullptr);
            BOOST_TEST(line->r == float(g.r));
        }
        BOOST_TEST(state->firstBlock == 1);
        BOOST_TEST(state->trebleK == float(4294967295.0 / c.rate));
    }
    BOOST_TEST(rig.module->lineCapacity() >= c.n);
}

BOOST_AUTO_TEST_CASE(geometry_at_44100)
{
    const KT_Rotary::Geometry g = KT_Rotary::geometry(44100.0);
    BOOST_TEST(g.r == 32.43, boost::test_tools::tolerance(0.01));
    BOOST_TEST(g.l1 == 171.11, boost::test_tools::tolerance(0.001));
    BOOST_TEST(g.l2 == 90.79, boost::test_tools::tolerance(0.001));
    BOOST_TEST(g.l3 == 77.17, boost::test_tools::tolerance(0.001));
}

BOOST_AUTO_TEST_CASE(lookup_tables)
{
    const float* t0 = KT_Rotary::table(0);
    for (int32_t i = 0; i < 255; ++i)
        BOOST_TEST(t0[i] == float(std::sin(2.0 * kPi * i / 255.0)));
    for (int32_t i = 255; i < KT_Rotary::kTableSize; ++i)
        BOOST_TEST(t0[i] == 0.f);

    const float* t1 = KT_Rotary::table(1);
    const float* t2 = KT_Rotary::table(2);
    BOOST_TEST(t1[0] == 1.f);
    BOOST_TEST(t1[256] == 1.f);
    BOOST_TEST(t1[24] == 0.659f);
    BOOST_TEST(t1[102] == 0.5022f);
    BOOST_TEST(t2[111] == 0.9990f);
    BOOST_TEST(t2[256] == 1.f);
    for (int32_t i = 44; i <= 86; ++i) {
        BOOST_TEST(t1[i] == 0.3162f);
        BOOST_TEST(t1[259 - i] == 0.3162f);
        BOOST_TEST(t2[i] == 0.7079f);
        BOOST_TEST(t2[259 - i] == 0.7079f);
    }
    for (const float* t : { t1, t2 }) {
        BOOST_TEST(t[129] == 0.7943f);
        BOOST_TEST(t[130] == 0.7943f);
        for (int32_t i = 257; i < KT_Rotary::kTableSize; ++i)
            BOOST_TEST(t[i] == 0.f);
        for (int32_t i = 0; i <= 256; ++i)
            BOOST_TEST((t[i] > 0.3f && t[i] <= 1.f));
    }

    // 8-bit index, 24-bit fraction, linear between neighbours.
    BOOST_TEST(KT_Rotary::tableAt(t1, 24u << 24) == t1[24]);
    BOOST_TEST(
        KT_Rotary::tableAt(t1, (24u << 24) | 0x800000u) == t1[24] + (t1[25] - t1[24]) * 0.5f);
}

BOOST_AUTO_TEST_CASE(speed_curve)
{
    BOOST_TEST(KT_Rotary::speedForSetting(0.f) == 0.1f, boost::test_tools::tolerance(1e-5f));
    BOOST_TEST(KT_Rotary::speedForSetting(30.f) == 0.372f, boost::test_tools::tolerance(1e-3f));
    BOOST_TEST(KT_Rotary::speedForSetting(85.f) == 4.146f, boost::test_tools::tolerance(1e-3f));
    BOOST_TEST(KT_Rotary::speedForSetting(100.f) == 8.f, boost::test_tools::tolerance(1e-4f));
}

BOOST_DATA_TEST_CASE(
    mix_zero_passes_the_input_with_the_output_gain, bdata::make({ -20.f, 0.f, 6.f, 20.f }), outDb)
{
    RotaryRig rig(44100.0, "Rtary1: Rotary1");
    rig.set(P::kRotaryMix, 0.f);
    rig.set(P::kRotaryOut, outDb);
    rig.set(P::kRotaryDrive, 70.f);
    const std::vector<float> left = StereoEffectTest::sine(4096, 440.0, 44100.0);
    const std::vector<float> right = StereoEffectTest::sine(4096, 3000.0, 44100.0, 0.25);
    std::vector<float> outL, outR;
    rig.process(left, right, outL, outR);
    const float gain = std::pow(10.f, outDb * 0.05f);
    for (size_t i = 0; i < left.size(); ++i) {
        BOOST_TEST_REQUIRE(outL[i] == left[i] * gain);
        BOOST_TEST_REQUIRE(outR[i] == right[i] * gain);
    }
}

BOOST_DATA_TEST_CASE(treble_amplitude_follows_the_rotor, bdata::make({ 60.f, 85.f }), setting)
{
    const double rate = 44100.0;
    RotaryRig rig(rate, "Rtary1: Rotary1");
    constantSpeed(rig, setting);
    rig.set(P::kRotaryBalance, 0.f); // treble rotor only, bass band dry
    const std::vector<float> in = StereoEffectTest::sine(size_t(rate * 6.0), 3000.0, rate);
    std::vector<float> outL, outR;
    rig.process(in, in, outL, outR);
    BOOST_TEST(StereoEffectTest::allFinite(outL));

    // 5 ms windows after a second of run-in; the rotor period in windows.
    const double speed = KT_Rotary::speedForSetting(setting);
    const double windowsPerTurn = 200.0 / speed;
    const std::vector<double> env = envelope(outL, size_t(rate), size_t(rate / 200.0));
    const double depth
        = (*std::max_element(env.begin(), env.end())) / (*std::min_element(env.begin(), env.end()));
    const double period
        = bestPeriod(env, int32_t(windowsPerTurn * 0.6), int32_t(windowsPerTurn * 1.4));
    BOOST_TEST_MESSAGE("depth " << depth << ", period " << period << " of " << windowsPerTurn);
    BOOST_TEST(depth > 1.3); // the horn's directivity is heard
    BOOST_TEST(period == windowsPerTurn, boost::test_tools::tolerance(0.03));
}

BOOST_AUTO_TEST_CASE(bass_doppler_grows_with_the_rotor_speed)
{
    const double rate = 44100.0;
    std::vector<double> spread;
    std::vector<double> period;
    for (float setting : { 0.f, 85.f }) {
        RotaryRig rig(rate, "Rtary1: Rotary1");
        constantSpeed(rig, setting);
        rig.set(P::kRotaryBalance, 100.f); // bass rotor only, treble band dry
        const std::vector<float> in = StereoEffectTest::sine(size_t(rate * 5.0), 150.0, rate);
        std::vector<float> outL, outR;
        rig.process(in, in, outL, outR);
        const std::vector<double> f = crossingFrequencies(outL, size_t(rate), rate);
        BOOST_REQUIRE(f.size() > 400);
        spread.push_back(stddev(f));
        // One value per input cycle: the rotor period in cycles of 150 Hz.
        const double cyclesPerTurn = 150.0 / KT_Rotary::speedForSetting(setting);
        if (setting > 0.f)
            period.push_back(
                bestPeriod(f, int32_t(cyclesPerTurn * 0.6), int32_t(cyclesPerTurn * 1.4))
                / cyclesPerTurn);
    }
    BOOST_TEST_MESSAGE("spread " << spread[0] << " / " << spread[1] << ", period " << period[0]);
    // Doppler at 4.1 Hz: a few tenths of a hertz of deviation; at 0.1 Hz almost none.
    BOOST_TEST(spread[1] > 0.2);
    BOOST_TEST(spread[1] > 10.0 * spread[0]);
    BOOST_TEST(period[0] == 1.0, boost::test_tools::tolerance(0.05));
}

BOOST_AUTO_TEST_CASE(controller_moves_between_slow_and_fast)
{
    RotaryRig rig(48000.0, "Rtary1: Rotary1");
    rig.audioMan.sources["ModWhl"] = 3;
    rig.audioMan.sources["Pressure"] = 5; // found by the second name
    rig.module->reset();
    const auto* block = static_cast<const KT_Rotary::Block*>(rig.module->getSharedMemory());
    BOOST_TEST(block->sources[0] == 3);
    BOOST_TEST(block->sources[1] == 0);
    BOOST_TEST(block->sources[3] == 5);

    rig.set(P::kRotaryRiseTime, 0.f);
    const KT_Rotary::ChannelState* s = rig.module->channelState(0, 0);
    for (float wheel : { 0.f, 1.f, 0.5f }) {
        std::fill(rig.rig.modRow(3), rig.rig.modRow(3) + 16, wheel);
        for (int32_t k = 0; k < 200; ++k)
            rig.call();
        const float expected = KT_Rotary::speedForSetting(30.f + 55.f * wheel);
        BOOST_TEST(s->trebleSpeed == expected, boost::test_tools::tolerance(1e-3f));
        BOOST_TEST(s->bassSpeed == expected, boost::test_tools::tolerance(1e-3f));
    }
    // The pressure controller reads its own row.
    rig.set(P::kRotaryController, 3.f);
    std::fill(rig.rig.modRow(5), rig.rig.modRow(5) + 16, 1.f);
    for (int32_t k = 0; k < 200; ++k)
        rig.call();
    BOOST_TEST(
        s->trebleSpeed == KT_Rotary::speedForSetting(85.f), boost::test_tools::tolerance(1e-3f));
}

BOOST_DATA_TEST_CASE(bass_rotor_lags_only_in_normal_mode, bdata::make({ 0, 1 }), mode)
{
    RotaryRig rig(48000.0, "Rtary1: Rotary1");
    rig.set(P::kRotaryMode, float(mode));
    rig.set(P::kRotaryRiseTime, 50.f);
    rig.set(P::kRotarySlow, 0.f);
    rig.set(P::kRotaryFast, 100.f);
    rig.audioMan.sources["ModWhl"] = 3;
    rig.module->reset();
    const KT_Rotary::ChannelState* s = rig.module->channelState(0, 0);
    for (int32_t k = 0; k < 20; ++k)
        rig.call();
    std::fill(rig.rig.modRow(3), rig.rig.modRow(3) + 16, 1.f);
    for (int32_t k = 0; k < 50; ++k)
        rig.call();
    BOOST_TEST(s->trebleSpeed > 1.f);
    BOOST_TEST(s->trebleSpeed < 8.f);
    if (mode == 0)
        BOOST_TEST(s->bassSpeed < 0.95f * s->trebleSpeed);
    else
        BOOST_TEST(s->bassSpeed == s->trebleSpeed);
}

BOOST_AUTO_TEST_CASE(mode_change_restarts_the_rotors)
{
    RotaryRig rig(48000.0, "Rtary1: Rotary1");
    for (int32_t k = 0; k < 10; ++k)
        rig.call();
    const KT_Rotary::ChannelState* s = rig.module->channelState(0, 0);
    BOOST_TEST(s->treblePhase != 0u);
    rig.set(P::kRotaryMode, 2.f);
    const uint32_t oneBlockTreble = [&] {
        rig.call(0, 1);
        return s->treblePhase;
    }();
    // Restarted at angle 0 and advanced by one sub-block only.
    BOOST_TEST(oneBlockTreble < uint32_t(16.0 * 9.0 * 4294967295.0 / 48000.0));
    BOOST_TEST(s->lastMode == 2);
}

BOOST_AUTO_TEST_CASE(stereo_zero_gives_identical_channels)
{
    RotaryRig rig(44100.0, "Rtary1: Rotary1");
    rig.set(P::kRotaryStereo, 0.f);
    rig.set(P::kRotaryDrive, 40.f);
    const std::vector<float> in = StereoEffectTest::sine(8192, 1000.0, 44100.0);
    std::vector<float> outL, outR;
    rig.process(in, in, outL, outR);
    BOOST_TEST(outL == outR);

    RotaryRig wide(44100.0, "Rtary1: Rotary1");
    wide.process(in, in, outL, outR);
    BOOST_TEST(outL != outR);
}

BOOST_AUTO_TEST_CASE(extreme_input_stays_finite)
{
    RotaryRig rig(96000.0, "Rtary1: Rotary1");
    rig.set(P::kRotaryDrive, 100.f);
    std::vector<float> left(20000), right(20000);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = (i & 1) != 0 ? 1e5f : -1e5f;
        right[i] = float((i * 7919) % 200) - 100.f;
    }
    std::vector<float> outL, outR;
    rig.process(left, right, outL, outR, 48);
    BOOST_TEST(StereoEffectTest::allFinite(outL));
    BOOST_TEST(StereoEffectTest::allFinite(outR));
}

BOOST_DATA_TEST_CASE(reset_while_rendering_allocates_nothing, bdata::make(kRates), c)
{
    RotaryRig rig(48000.0, "Rtary1: Rotary1");
    const std::vector<float> in = StereoEffectTest::sine(4096, 440.0, 48000.0);
    std::vector<float> outL, outR;
    rig.process(in, in, outL, outR);

    // A rate change followed by a reset from the render (the module switch selecting the
    // rotary, or a host reset on the audio thread).
    ZarnTest::setRecordRate(rig.rig.io, c.rate);
    const int64_t allocations = ZarnTest::allocationsDuring([&] {
        rig.module->reset();
        for (int32_t k = 0; k < 8; ++k)
            rig.call();
    });
    BOOST_TEST(allocations == 0);
    const KT_Rotary::ChannelState* s = rig.module->channelState(0, 0);
    BOOST_TEST(s->bassL.n == c.n);
    BOOST_TEST(s->trebleR.line.n == c.n);
    // The reset cleared the lines (the crossover's memory carries over by design).
    rig.module->reset();
    for (const KT_Rotary::BassLine* line :
        { &s->trebleL.line, &s->trebleR.line, &s->bassL, &s->bassR })
        BOOST_TEST(std::all_of(line->buf, line->buf + line->n, [](float x) { return x == 0.f; }));
}

BOOST_AUTO_TEST_CASE(rate_beyond_the_storage_shrinks_the_cabinet_instead_of_allocating)
{
    RotaryRig rig(48000.0, "Rtary1: Rotary1");
    ZarnTest::setRecordRate(rig.rig.io, 768000.0);
    const int64_t allocations = ZarnTest::allocationsDuring([&] { rig.module->reset(); });
    BOOST_TEST(allocations == 0);
    const KT_Rotary::ChannelState* s = rig.module->channelState(0, 0);
    BOOST_TEST(s->bassL.n <= rig.module->lineCapacity());
    BOOST_TEST(s->bassL.n > 0);

    // Prepared outside rendering, the full cabinet fits.
    rig.module->prepareSampleRate(768000.0);
    rig.module->reset();
    BOOST_TEST(s->bassL.n == KT_Rotary::geometry(768000.0).n);
    const std::vector<float> in = StereoEffectTest::sine(8192, 440.0, 768000.0);
    std::vector<float> outL, outR;
    rig.process(in, in, outL, outR);
    BOOST_TEST(StereoEffectTest::allFinite(outL));
}

BOOST_DATA_TEST_CASE(no_bass_mode_leaves_the_bass_unrotated, bdata::make({ 0, 2 }), mode)
{
    const double rate = 44100.0;
    RotaryRig rig(rate, "Rtary1: Rotary1");
    constantSpeed(rig, 85.f);
    rig.set(P::kRotaryMode, float(mode));
    rig.set(P::kRotaryBalance, 100.f); // bass rotor at half weight, treble band dry
    const std::vector<float> in = StereoEffectTest::sine(size_t(rate * 3.0), 100.0, rate, 0.1);
    std::vector<float> outL, outR;
    rig.process(in, in, outL, outR);
    // 20 ms windows (two cycles) after a second of run-in.
    const std::vector<double> env = envelope(outL, size_t(rate), size_t(rate / 50.0));
    const double ratio
        = (*std::max_element(env.begin(), env.end())) / (*std::min_element(env.begin(), env.end()));
    if (mode == 2) {
        // Half the low band through the (nearly linear) drive plus the dry high band: steady.
        BOOST_TEST(ratio < 1.05);
        const double inRms = 0.1 / std::sqrt(2.0);
        BOOST_TEST(env[0] > 0.3 * inRms);
    } else {
        BOOST_TEST(ratio > 1.2);
    }
}

BOOST_AUTO_TEST_CASE(drive_saturates_the_rotor_bands)
{
    // Mode NoBass, treble band dry: the output is half the driven low band plus the high band,
    // so a loud low tone comes out compressed with drive and nearly linear without.
    const double rate = 44100.0;
    std::vector<double> peaks;
    for (float drive : { 0.f, 100.f }) {
        RotaryRig rig(rate, "Rtary1: Rotary1");
        rig.set(P::kRotaryMode, 2.f);
        rig.set(P::kRotaryBalance, 100.f);
        rig.set(P::kRotaryDrive, drive);
        const std::vector<float> in = StereoEffectTest::sine(size_t(rate * 0.5), 60.0, rate, 1.5);
        std::vector<float> outL, outR;
        rig.process(in, in, outL, outR);
        float peak = 0.f;
        for (size_t i = size_t(rate * 0.25); i < outL.size(); ++i)
            peak = std::max(peak, std::fabs(outL[i]));
        peaks.push_back(double(peak));
    }
    // Without drive the low band (about the input's 1.5 at 60 Hz) meets the curve at 0.93,
    // heard at half weight: about 0.46.
    BOOST_TEST(peaks[0] > 0.3);
    BOOST_TEST(peaks[0] < 0.5);
    // With drive the band is pushed to the curve's limit (1.0) and scaled back down by
    // 1/sqrt(31.6): about 0.09.
    BOOST_TEST(peaks[1] < 0.6 * peaks[0]);
}

BOOST_AUTO_TEST_SUITE_END()
