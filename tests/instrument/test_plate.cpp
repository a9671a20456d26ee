// The plate reverb: records, line lengths per Size and sample rate (with the clamp at high rates),
// the dry path at Wet 0, the measured decay of the tail, the clear a reset requests, the level
// limiter of the tank branches, and no reads outside the lines at 192 kHz.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Math/KT_Polyphase.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "Projects/Zarn/Effects/Zarn_Plate.h"
#include "tests/framework/StereoEffectRig.h"
#include "tests/support/TestLog.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

using Rig = StereoEffectTest::EffectRig<Zarn_Plate>;

struct LengthCase {
    double rate;
    float size;
};
std::ostream& operator<<(std::ostream& out, const LengthCase& c)
{
    return out << c.rate << " Hz, Size " << c.size;
}
const LengthCase kLengthCases[]
    = { { 44100.0, 100.f }, { 44100.0, 150.f }, { 48000.0, 150.f }, { 96000.0, 150.f },
          { 96000.0, 200.f }, { 192000.0, 1.f }, { 192000.0, 150.f }, { 192000.0, 200.f } };

/** Published length at 29761 Hz, scaled for Size at rate (oversampled), clamped to mask. */
int32_t expectedLength(double published, float size, double rate, int32_t mask)
{
    const double s = double(size * 0.02f) * rate / 29761.0;
    return std::min(int32_t(published * s), mask);
}

std::vector<float> impulse(size_t n, float height = 1.f)
{
    std::vector<float> v(n, 0.f);
    v[0] = height;
    return v;
}

/**
 * Reverberation time from the backward-integrated energy (Schroeder) of the summed output:
 * the -5 to -25 dB slope extrapolated to 60 dB, in seconds.
 */
double reverbTime(const std::vector<float>& l, const std::vector<float>& r, double rate)
{
    std::vector<double> edc(l.size() + 1, 0.0);
    for (size_t i = l.size(); i-- > 0;)
        edc[i] = edc[i + 1] + double(l[i]) * double(l[i]) + double(r[i]) * double(r[i]);
    const double total = edc[0];
    size_t t5 = 0, t25 = 0;
    for (size_t i = 0; i < l.size(); ++i) {
        const double db = 10.0 * std::log10(edc[i] / total + 1e-300);
        if (t5 == 0 && db <= -5.0)
            t5 = i;
        if (db <= -25.0) {
            t25 = i;
            break;
        }
    }
    BOOST_REQUIRE(t5 > 0);
    BOOST_REQUIRE(t25 > t5);
    return 3.0 * double(t25 - t5) / rate;
}

double energy(const std::vector<float>& v, size_t from, size_t to)
{
    double e = 0.0;
    for (size_t i = from; i < to && i < v.size(); ++i)
        e += double(v[i]) * double(v[i]);
    return e;
}

} // namespace

BOOST_AUTO_TEST_SUITE(Plate)

BOOST_AUTO_TEST_CASE(records_and_memory)
{
    Rig rig(44100.0, "Plate1: Plate1");
    Zarn_Plate& p = *rig.module;
    struct Row {
        const char* shortName;
        const char* longName;
        float minValue, maxValue, defaultValue;
    };
    const Row rows[] = { { "Pre", "PreDelay", 0, 250, 0 }, { "Diff", "Diffusion", 0, 100, 100 },
        { "Damp", "Damp", 0, 100, 80 }, { "Decay", "Decay", 0, 100, 50 },
        { "Size", "Size", 1, 200, 150 }, { "Dry", "Dry", 0, 100, 90 },
        { "Wet", "Wet", 0, 100, 40 } };
    for (int32_t i = 0; i < 7; ++i) {
        const ParameterInfo* info = p.getParameterInfo(i);
        BOOST_REQUIRE(info != nullptr);
        BOOST_TEST(std::string(info->shortName) == rows[i].shortName);
        BOOST_TEST(std::string(info->longName) == rows[i].longName);
        BOOST_TEST(info->type == int32_t(KT_PARAM_CONTINUOUS));
        BOOST_TEST(info->minValue == rows[i].minValue);
        BOOST_TEST(info->maxValue == rows[i].maxValue);
        BOOST_TEST(info->defaultValue == rows[i].defaultValue);
        BOOST_TEST((info->flags & 0xF) == 0xF);
    }
    BOOST_TEST(p.getParameterInfo(7) == nullptr);
    BOOST_TEST(p.getNumChannels() == 2);
    BOOST_TEST(p.getSharedMemorySize() == 28);
    const KT_SharedMemoryRecord* record = p.getSharedMemoryRecord();
    BOOST_REQUIRE(record != nullptr);
    BOOST_TEST(record->size >= 0x320000);

    // The lines lie over the shared block in the listed order, each a power of two.
    BOOST_REQUIRE(p.linesCreated());
    const auto* base = static_cast<const float*>(record->block);
    BOOST_TEST(p.preDelay().buffer == base);
    BOOST_TEST(p.preDelay().max == 262144);
    BOOST_TEST(p.modulatedLine(0).memory == base + 262144);
    BOOST_TEST(p.modulatedLine(1).memory == base + 262144 + 65536);
    const float* next = base + 262144 + 2 * 65536;
    for (int32_t k = 0; k < Zarn_Plate::kNumLines; ++k) {
        BOOST_TEST(p.line(k).buffer == next);
        BOOST_TEST(p.line(k).max == (k < 4 ? 8192 : 65536));
        next += p.line(k).max;
    }
    BOOST_TEST((next - base) * 4 == 0x320000);
}

BOOST_AUTO_TEST_CASE(lengths_at_size_100_and_44100)
{
    const Zarn_Plate::Lengths len = Zarn_Plate::lengthsFor(100.f, 44100.0);
    BOOST_TEST(len.scale == 2.9636, boost::test_tools::tolerance(1e-4));
    BOOST_TEST(len.tank[0] == 13196);
    BOOST_TEST(len.diffusers[0] == 420);
    BOOST_TEST(len.modulatedBase[0] == 1991);
    BOOST_TEST(len.modulatedDepth == 47.4f, boost::test_tools::tolerance(1e-3f));
    BOOST_TEST(Zarn_Plate::preDelayFor(250.f, 44100.0) == 22050);
}

BOOST_DATA_TEST_CASE(line_lengths_follow_size_and_rate, bdata::make(kLengthCases), c)
{
    Rig rig(c.rate, "Plate1: Plate1");
    rig.set(Zarn_Plate::kSize, c.size);
    rig.set(Zarn_Plate::kPre, 250.f);
    const std::vector<float> in = StereoEffectTest::sine(256, 440.0, c.rate);
    std::vector<float> outL, outR;
    rig.process(in, in, outL, outR);
    KT_RTLog::drain();

    const Zarn_Plate& p = *rig.module;
    const double published[Zarn_Plate::kNumLines]
        = { 142, 107, 379, 277, 4453, 4217, 1800, 2656, 3720, 3163 };
    for (int32_t k = 0; k < Zarn_Plate::kNumLines; ++k) {
        BOOST_TEST(p.line(k).mask == (k < 4 ? 8191 : 65535));
        BOOST_TEST(p.line(k).len == expectedLength(published[k], c.size, c.rate, p.line(k).mask));
    }
    BOOST_TEST(p.preDelay().len == std::min(int32_t(250.0 * 0.001 * 2.0 * c.rate), 262143));
    for (int32_t side = 0; side < 2; ++side) {
        const float delay = p.modulatedLine(side).delay;
        const double s = double(c.size * 0.02f) * c.rate / 29761.0;
        const double base = std::floor((side == 0 ? 672.0 : 908.0) * s);
        BOOST_TEST(delay >= std::clamp(base, 2.0, 65533.0) - 0.01);
        BOOST_TEST(delay <= std::clamp(base + 16.0 * s, 2.0, 65533.0) + 0.01);
    }
}

BOOST_AUTO_TEST_CASE(lengths_beyond_a_line_are_clamped_with_the_warning)
{
    ZarnTest::LogCapture log;
    Rig rig(192000.0, "Plate1: Plate1");
    rig.set(Zarn_Plate::kSize, 200.f);
    rig.call();
    KT_RTLog::drain();
    const std::string text = log.text();
    BOOST_TEST(text.find("ALERT! sampleDelay::set(): inLen (") != std::string::npos);
    BOOST_TEST(rig.module->line(Zarn_Plate::kTankL4453).len == 65535);
    BOOST_TEST(rig.module->line(Zarn_Plate::kDiff379).len == 8191);
}

BOOST_DATA_TEST_CASE(wet_zero_is_the_dry_round_trip, bdata::make({ 100.f, 90.f, 35.f }), dry)
{
    const double rate = 48000.0;
    Rig rig(rate, "Plate1: Plate1");
    rig.set(Zarn_Plate::kWet, 0.f);
    rig.set(Zarn_Plate::kDry, dry);
    const std::vector<float> left = StereoEffectTest::sine(2048, 700.0, rate);
    const std::vector<float> right = StereoEffectTest::sine(2048, 5000.0, rate, 0.3);
    std::vector<float> outL, outR;
    rig.process(left, right, outL, outR);

    // The same signal up and down again through fresh resamplers.
    KT_PolyphaseState up, down;
    up.clear();
    down.clear();
    alignas(16) float work[256];
    for (size_t pos = 0; pos < left.size(); pos += 64) {
        float l[64], r[64];
        KT_Polyphase::upsample2x(work, left.data() + pos, right.data() + pos, 64, &up, true);
        KT_Polyphase::downsample2x(l, r, work, 64, &down, true);
        for (size_t i = 0; i < 64; ++i) {
            BOOST_TEST_REQUIRE(std::fabs(outL[pos + i] - l[i] * dry * 0.01f) <= 1e-6f);
            BOOST_TEST_REQUIRE(std::fabs(outR[pos + i] - r[i] * dry * 0.01f) <= 1e-6f);
        }
    }
}

BOOST_AUTO_TEST_CASE(tail_decays_longer_with_more_decay)
{
    const double rate = 44100.0;
    std::vector<double> times;
    for (float decay : { 30.f, 50.f, 80.f }) {
        Rig rig(rate, "Plate1: Plate1");
        rig.set(Zarn_Plate::kDry, 0.f);
        rig.set(Zarn_Plate::kWet, 100.f);
        rig.set(Zarn_Plate::kDecay, decay);
        const std::vector<float> in = impulse(size_t(rate * 8.0));
        std::vector<float> outL, outR;
        rig.process(in, in, outL, outR);
        BOOST_TEST(StereoEffectTest::allFinite(outL));
        times.push_back(reverbTime(outL, outR, rate));
        BOOST_TEST_MESSAGE("Decay " << decay << ": RT60 " << times.back() << " s");
        // The tail dies away: the last second holds far less than the first.
        const size_t second = size_t(rate);
        BOOST_TEST(energy(outL, 7 * second, 8 * second) < 1e-4 * energy(outL, 0, second));
    }
    BOOST_TEST(times[0] > 0.2);
    BOOST_TEST(times[0] < times[1]);
    BOOST_TEST(times[1] < times[2]);
    BOOST_TEST(times[2] < 10.0);
}

BOOST_AUTO_TEST_CASE(reset_requests_a_clear_that_the_next_render_performs)
{
    Rig rig(48000.0, "Plate1: Plate1");
    rig.set(Zarn_Plate::kDry, 0.f);
    rig.set(Zarn_Plate::kDecay, 90.f);
    const std::vector<float> in = StereoEffectTest::sine(4800, 300.0, 48000.0);
    std::vector<float> outL, outR;
    rig.process(in, in, outL, outR);
    BOOST_TEST(std::fabs(outL.back()) + std::fabs(outR.back()) > 0.f);

    rig.module->reset();
    BOOST_TEST(rig.module->clearRequested());
    const std::vector<float> silence(1024, 0.f);
    rig.process(silence, silence, outL, outR);
    BOOST_TEST(!rig.module->clearRequested());
    BOOST_TEST(std::all_of(outL.begin(), outL.end(), [](float x) { return x == 0.f; }));
    BOOST_TEST(std::all_of(outR.begin(), outR.end(), [](float x) { return x == 0.f; }));
}

BOOST_AUTO_TEST_CASE(a_loud_branch_lowers_its_own_input_gain_from_the_next_call)
{
    Rig rig(48000.0, "Plate1: Plate1");
    rig.set(Zarn_Plate::kDecay, 100.f);
    const std::vector<float> loud = StereoEffectTest::sine(48000, 200.0, 48000.0, 400.0);
    std::vector<float> outL, outR;
    rig.process(loud, loud, outL, outR);
    const Zarn_Plate::ModulatedLine& left = rig.module->modulatedLine(0);
    BOOST_TEST_REQUIRE(left.level > 1.f);
    const float level = left.level;
    rig.call();
    BOOST_TEST(left.gain == 1.f / level);
    BOOST_TEST(StereoEffectTest::allFinite(outL));
}

BOOST_DATA_TEST_CASE(every_size_and_pre_delay_stays_inside_the_lines_at_192k,
    bdata::make({ 1.f, 100.f, 200.f }) * bdata::make({ 0.f, 250.f }), size, pre)
{
    // Under the address sanitizer a read outside a line's memory stops the test.
    Rig rig(192000.0, "Plate1: Plate1");
    rig.set(Zarn_Plate::kSize, size);
    rig.set(Zarn_Plate::kPre, pre);
    rig.set(Zarn_Plate::kDecay, 95.f);
    std::vector<float> in = StereoEffectTest::sine(size_t(192000 * 0.5), 440.0, 192000.0);
    in.resize(size_t(192000 * 1.5), 0.f);
    std::vector<float> outL, outR;
    rig.process(in, in, outL, outR, 48);
    KT_RTLog::drain();
    BOOST_TEST(StereoEffectTest::allFinite(outL));
    BOOST_TEST(StereoEffectTest::allFinite(outR));

    // Taps never reach past their lines' lengths.
    int32_t taps[14];
    Zarn_Plate::tapsFor(Zarn_Plate::lengthsFor(size, 192000.0).scale, taps);
    for (int32_t k = 0; k < Zarn_Plate::kNumLines; ++k)
        BOOST_TEST(rig.module->line(k).len <= rig.module->line(k).mask);
    for (int32_t side = 0; side < 2; ++side) {
        BOOST_TEST(rig.module->modulatedLine(side).delay <= 65533.f);
        BOOST_TEST(rig.module->modulatedLine(side).delay >= 2.f);
    }
}

BOOST_AUTO_TEST_CASE(non_finite_input_is_cleared_away)
{
    Rig rig(48000.0, "Plate1: Plate1");
    std::vector<float> in = StereoEffectTest::sine(512, 440.0, 48000.0);
    in[100] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> outL, outR;
    rig.process(in, in, outL, outR);
    const std::vector<float> quiet = StereoEffectTest::sine(4096, 440.0, 48000.0);
    rig.process(quiet, quiet, outL, outR);
    BOOST_TEST(StereoEffectTest::allFinite(outL));
    BOOST_TEST(StereoEffectTest::allFinite(outR));
}

BOOST_AUTO_TEST_SUITE_END()
