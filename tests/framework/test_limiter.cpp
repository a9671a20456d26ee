// The output limiter: its records and memory, the clamp of its two channels, non-finite input,
// the absence of any state carried between samples, and its place under the main loop circuit.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "tests/framework/FrameworkTestModules.h"

#include "KantilFrame/Modules/KT_OutputLimiter.h"
#include "tests/framework/MainLoopRig.h"
#include "tests/support/TestNumbers.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

using MainLoopTest::kSentinel;
using TestNumbers::kInf;
using TestNumbers::kNaN;
using TestNumbers::kPi;

/** A limiter alone, with its memory, reading rows 0/1 and writing rows 2/3. */
struct LimiterRig {
    explicit LimiterRig(int32_t channels = 2, int32_t inputBus = 0, int32_t outputBus = 2)
        : limiter(std::make_unique<KT_OutputLimiter>(&audioMan, "Out: Out", channels))
    {
        memory = std::make_unique<CircuitTest::Memory>(limiter.get(), &rig.io);
        frame.myData = limiter->getChannelMemory(0);
        frame.myParams = limiter->getSharedMemory();
        frame.module = limiter.get();
        frame.callback = limiter->getProcessCallback(&rig.io);
        frame.inputBus = uint8_t(inputBus);
        frame.outputBus = uint8_t(outputBus);
        frame.built = 1;
        frame.frameFlags = 3;
        for (int32_t r = 0; r < CircuitTest::RenderRig::kAudioRows; ++r)
            std::fill(rig.row(r), rig.row(r) + 64, kSentinel);
        setLimit(100.f);
    }
    void setLimit(float value) { *static_cast<float*>(limiter->getParameterPointer(0)) = value; }
    void run(int32_t first = 0, int32_t count = 4)
    {
        CircuitTest::render(frame, first, count, &rig.io);
    }
    float* in(int32_t ch) { return rig.row(frame.inputBus + ch); }
    float* out(int32_t ch) { return rig.row(frame.outputBus + ch); }

    ZarnTest::TestAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::unique_ptr<KT_OutputLimiter> limiter;
    std::unique_ptr<CircuitTest::Memory> memory;
    KT_ProcessFrame frame {};
};

void fillSine(float* row, double amplitude, double cyclesPerRow, double phase)
{
    for (int32_t f = 0; f < 64; ++f)
        row[f] = float(amplitude * std::sin(2.0 * kPi * cyclesPerRow * f / 64.0 + phase));
}

float peak(const float* row)
{
    float p = 0.f;
    for (int32_t f = 0; f < 64; ++f)
        p = std::max(p, std::fabs(row[f]));
    return p;
}

bool sameBits(const float* a, const float* b)
{
    return std::memcmp(a, b, 64 * sizeof(float)) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------

BOOST_AUTO_TEST_SUITE(OutputLimiterStructure)

BOOST_AUTO_TEST_CASE(construction_configures_a_two_parameter_trigger_chain_member)
{
    ZarnTest::TestAudioMan audioMan;
    KT_OutputLimiter limiter(&audioMan, "Out: Out", 2);
    BOOST_TEST((limiter.mFlags & 0x40010) == 0x40010);
    BOOST_TEST((limiter.mFlags & KT_TYPE_AudioObject) != 0);
    BOOST_TEST(limiter.getNumParameters(false) == 2);
    BOOST_TEST(limiter.getNumChannels() == 2);
    BOOST_TEST(limiter.getConstructedChannels() == 2);
    BOOST_TEST(limiter.getNumModSources() == 0);
    BOOST_TEST(limiter.mNumModBuffers == 0);
    BOOST_TEST(limiter.getTag() == 1);
    BOOST_TEST(limiter.getVoiceMemorySize() == 40);
    BOOST_TEST(limiter.getSharedMemorySize() == 8);
    // No memory yet: no storage.
    BOOST_TEST(limiter.getParameterPointer(0) == nullptr);
    BOOST_TEST(limiter.getParameterPointer(1) == nullptr);
}

struct RecordCase {
    int32_t index;
    const char* name;
    int32_t type;
    float minValue;
    float maxValue;
    float defaultValue;
    int32_t flags;
};
std::ostream& operator<<(std::ostream& out, const RecordCase& c)
{
    return out << c.name;
}
const RecordCase kRecords[] = {
    { 0, "Limit", 1, 1.f, 100.f, 100.f, 0x100 },
    { 1, "Clip", 3, 0.f, 100.f, 0.f, 0 },
};

BOOST_DATA_TEST_CASE(parameter_records, bdata::make(kRecords), c)
{
    ZarnTest::TestAudioMan audioMan;
    KT_OutputLimiter limiter(&audioMan, "Out: Out", 2);
    const ParameterInfo* info = limiter.getParameterInfo(c.index);
    BOOST_REQUIRE(info != nullptr);
    ZarnTest::checkRecord(
        *info, c.name, c.name, c.type, c.minValue, c.maxValue, c.defaultValue, c.flags);
    BOOST_TEST(std::string(info->unitText).empty());
    KT_ValueText* list = nullptr;
    BOOST_TEST(limiter.getValueList(c.index, &list) == 0);
}

BOOST_DATA_TEST_CASE(other_indices_have_nothing, bdata::make({ -1, 2, 3 }), index)
{
    LimiterRig r;
    BOOST_TEST(r.limiter->getParameterInfo(index) == nullptr);
    BOOST_TEST(r.limiter->getParameterPointer(index) == nullptr);
}

BOOST_AUTO_TEST_CASE(set_up_fills_the_block_and_the_state)
{
    LimiterRig r;
    const auto* block = static_cast<const KT_OutputLimiter::Block*>(r.limiter->getSharedMemory());
    const auto* state
        = static_cast<const KT_OutputLimiter::VoiceState*>(r.limiter->getChannelMemory(0));
    BOOST_TEST(block->channels == 2);
    BOOST_TEST(state->ready == 1);
    BOOST_TEST(state->clip == 0.f);
    BOOST_TEST(r.limiter->getParameterPointer(0) == static_cast<const void*>(&block->limit));
    BOOST_TEST(r.limiter->getParameterPointer(1) == static_cast<const void*>(&state->clip));
    BOOST_TEST(r.limiter->getParameterValue(1) == 0.f);
}

BOOST_AUTO_TEST_CASE(reset_marks_every_voice_copy)
{
    ZarnTest::TestAudioMan audioMan;
    KT_OutputLimiter limiter(&audioMan, "Out: Out", 2);
    constexpr int32_t kStride = 48;
    alignas(16) uint8_t voices[3 * kStride] {};
    limiter.sumVoiceMemorySize();
    limiter.mVoiceMemory = voices;
    limiter.setVoiceLayout(3, kStride);
    for (int32_t v = 0; v < 3; ++v)
        reinterpret_cast<KT_OutputLimiter::VoiceState*>(voices + v * kStride)->ready = 0;
    limiter.reset();
    for (int32_t v = 0; v < 3; ++v)
        BOOST_TEST(
            reinterpret_cast<KT_OutputLimiter::VoiceState*>(voices + v * kStride)->ready == 1);
    limiter.mVoiceMemory = nullptr;
}

BOOST_AUTO_TEST_SUITE_END()

// ---------------------------------------------------------------------------------------------

BOOST_AUTO_TEST_SUITE(OutputLimiterClamp)

struct ClampCase {
    const char* name;
    float limit;
    float input;
    float expected;
};
std::ostream& operator<<(std::ostream& out, const ClampCase& c)
{
    return out << c.name;
}
const ClampCase kClamps[] = {
    { "limit 1 clamps 1.5", 1.f, 1.5f, 1.f },
    { "limit 1 clamps -3", 1.f, -3.f, -1.f },
    { "limit 1 passes 0.5", 1.f, 0.5f, 0.5f },
    { "limit 100 passes 1.5", 100.f, 1.5f, 1.5f },
    { "limit 100 passes -3", 100.f, -3.f, -3.f },
    { "limit 100 clamps 150", 100.f, 150.f, 100.f },
    { "limit 2 clamps -1e5", 2.f, -1e5f, -2.f },
    { "+inf goes to the limit", 1.f, kInf, 1.f },
    { "-inf goes to minus the limit", 1.f, -kInf, -1.f },
    { "NaN leaves as 0", 1.f, kNaN, 0.f },
    { "NaN leaves as 0 at limit 100", 100.f, kNaN, 0.f },
};

BOOST_DATA_TEST_CASE(a_sample_is_clamped_to_the_limit, bdata::make(kClamps), c)
{
    LimiterRig r;
    r.setLimit(c.limit);
    for (int32_t ch = 0; ch < 2; ++ch) {
        std::fill(r.in(ch), r.in(ch) + 64, 0.25f);
        // A position inside a group of four, and one at a group's start.
        r.in(ch)[ch == 0 ? 21 : 40] = c.input;
    }
    r.run();
    for (int32_t ch = 0; ch < 2; ++ch) {
        const int32_t at = ch == 0 ? 21 : 40;
        BOOST_TEST(r.out(ch)[at] == c.expected);
        // The neighbours are not touched by what happened at one sample.
        for (int32_t f = 0; f < 64; ++f) {
            if (f != at)
                BOOST_TEST(r.out(ch)[f] == 0.25f);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_signal_far_above_the_ceiling_stays_within_it)
{
    LimiterRig r;
    r.setLimit(1.f);
    fillSine(r.in(0), 1e5, 3.0, 0.0);
    fillSine(r.in(1), 40.0, 5.0, 0.3);
    r.run();
    for (int32_t ch = 0; ch < 2; ++ch) {
        BOOST_TEST(peak(r.out(ch)) == 1.f);
        for (int32_t f = 0; f < 64; ++f) {
            // Clipped, never inverted: each sample keeps its sign.
            BOOST_TEST(std::fabs(r.out(ch)[f]) <= 1.f);
            BOOST_TEST((r.out(ch)[f] > 0.f) == (r.in(ch)[f] > 0.f));
        }
    }
}

BOOST_DATA_TEST_CASE(a_quiet_signal_passes_bit_for_bit, bdata::make({ 1.f, 2.f, 100.f }), limit)
{
    LimiterRig r;
    r.setLimit(limit);
    fillSine(r.in(0), 0.999, 2.0, 0.1);
    fillSine(r.in(1), 0.5, 7.0, 1.3);
    r.run();
    BOOST_TEST(sameBits(r.out(0), r.in(0)));
    BOOST_TEST(sameBits(r.out(1), r.in(1)));
}

BOOST_AUTO_TEST_CASE(the_channels_are_limited_each_on_its_own)
{
    LimiterRig r;
    r.setLimit(1.f);
    fillSine(r.in(0), 50.0, 1.0, 0.0);
    fillSine(r.in(1), 0.3, 4.0, 0.0);
    r.run();
    BOOST_TEST(peak(r.out(0)) == 1.f);
    // No gain reduction reaches the quiet channel.
    BOOST_TEST(sameBits(r.out(1), r.in(1)));
}

BOOST_AUTO_TEST_CASE(a_quiet_pass_after_a_loud_one_passes_at_once)
{
    LimiterRig r;
    r.setLimit(1.f);
    fillSine(r.in(0), 1e4, 2.0, 0.0);
    fillSine(r.in(1), 1e4, 2.0, 0.0);
    r.run();
    // No release: the very next pass is untouched.
    fillSine(r.in(0), 0.7, 2.0, 0.0);
    fillSine(r.in(1), 0.7, 3.0, 0.0);
    r.run();
    BOOST_TEST(sameBits(r.out(0), r.in(0)));
    BOOST_TEST(sameBits(r.out(1), r.in(1)));
}

BOOST_AUTO_TEST_CASE(non_finite_input_leaves_nothing_behind)
{
    LimiterRig r;
    r.setLimit(1.f);
    for (int32_t ch = 0; ch < 2; ++ch) {
        for (int32_t f = 0; f < 64; ++f)
            r.in(ch)[f] = f % 3 == 0 ? kNaN : (f % 3 == 1 ? kInf : -kInf);
    }
    r.run();
    for (int32_t ch = 0; ch < 2; ++ch) {
        for (int32_t f = 0; f < 64; ++f) {
            const float expected = f % 3 == 0 ? 0.f : (f % 3 == 1 ? 1.f : -1.f);
            BOOST_TEST(r.out(ch)[f] == expected);
        }
    }
    const auto* state
        = static_cast<const KT_OutputLimiter::VoiceState*>(r.limiter->getChannelMemory(0));
    BOOST_TEST(std::isfinite(state->clip));
    BOOST_TEST(std::isfinite(r.limiter->getParameterValue(0)));

    fillSine(r.in(0), 0.5, 2.0, 0.0);
    fillSine(r.in(1), 0.5, 2.0, 0.5);
    r.run();
    BOOST_TEST(sameBits(r.out(0), r.in(0)));
    BOOST_TEST(sameBits(r.out(1), r.in(1)));
}

BOOST_DATA_TEST_CASE(a_call_writes_only_its_own_frames,
    bdata::make({ 0, 1, 3, 2 }) ^ bdata::make({ 1, 2, 1, 2 }), first, count)
{
    LimiterRig r;
    r.setLimit(1.f);
    for (int32_t ch = 0; ch < 2; ++ch)
        std::fill(r.in(ch), r.in(ch) + 64, 3.f);
    r.run(first, count);
    for (int32_t ch = 0; ch < 2; ++ch) {
        for (int32_t f = 0; f < 64; ++f) {
            const bool inCall = f >= 16 * first && f < 16 * (first + count);
            BOOST_TEST(r.out(ch)[f] == (inCall ? 1.f : kSentinel));
        }
    }
    // The rows beyond the limiter's two stay as they were.
    BOOST_TEST(r.rig.row(4)[16 * first] == kSentinel);
}

BOOST_AUTO_TEST_CASE(in_place_on_one_pair_of_rows)
{
    LimiterRig r(2, 1, 1);
    r.setLimit(1.f);
    fillSine(r.in(0), 10.0, 1.0, 0.0);
    fillSine(r.in(1), 0.5, 1.0, 0.0);
    std::vector<float> quiet(r.in(1), r.in(1) + 64);
    r.run();
    BOOST_TEST(peak(r.out(0)) == 1.f);
    BOOST_TEST(std::memcmp(r.out(1), quiet.data(), sizeof(float) * 64) == 0);
    BOOST_TEST(r.rig.row(0)[0] == kSentinel);
    BOOST_TEST(r.rig.row(3)[0] == kSentinel);
}

BOOST_DATA_TEST_CASE(
    a_limiter_not_built_for_two_channels_writes_nothing, bdata::make({ 1, 4 }), channels)
{
    LimiterRig r(channels);
    r.setLimit(1.f);
    for (int32_t ch = 0; ch < 2; ++ch)
        std::fill(r.in(ch), r.in(ch) + 64, 3.f);
    r.run();
    for (int32_t ch = 0; ch < 2; ++ch) {
        for (int32_t f = 0; f < 64; ++f)
            BOOST_TEST(r.out(ch)[f] == kSentinel);
    }
}

BOOST_DATA_TEST_CASE(a_limit_below_zero_or_not_a_number_silences_instead_of_offsetting,
    bdata::make({ -1.f, -100.f, kNaN }), limit)
{
    LimiterRig r;
    r.setLimit(limit);
    fillSine(r.in(0), 0.5, 1.0, 0.0);
    fillSine(r.in(1), 2.0, 1.0, 0.0);
    r.run();
    for (int32_t ch = 0; ch < 2; ++ch) {
        for (int32_t f = 0; f < 64; ++f)
            BOOST_TEST(r.out(ch)[f] == 0.f);
    }
}

BOOST_AUTO_TEST_SUITE_END()

// ---------------------------------------------------------------------------------------------

BOOST_AUTO_TEST_SUITE(OutputLimiterInInstance)

BOOST_AUTO_TEST_CASE(the_last_stage_under_the_main_loop_clamps_its_buses)
{
    MainLoopTest::MainLoopRig t(true);
    auto* limiter = new KT_OutputLimiter(&t.audioMan, "Out: Out", 2);
    limiter->setChannelRouting(2, 2);
    t.root->addChild(limiter);
    t.engage();

    // The parameter manager wrote the default, and keeps the range.
    BOOST_TEST(limiter->getParameterValue(0) == 100.f);
    const int32_t limit = MainLoopTest::MainLoopRig::global(limiter, 0);
    t.paraMan->setParam(limit, 0.f, 0.f, true);
    BOOST_TEST(limiter->getParameterValue(0) == 1.f);

    for (int32_t row = 0; row < 4; ++row)
        std::fill(t.rig.row(row), t.rig.row(row) + 64, row % 2 == 0 ? 1.5f : -3.f);
    t.run();
    // Rows 2 and 3 are the limiter's; rows 0 and 1 belong to nobody here.
    BOOST_TEST(t.rig.row(2)[0] == 1.f);
    BOOST_TEST(t.rig.row(3)[63] == -1.f);
    BOOST_TEST(t.rig.row(0)[0] == 1.5f);
    BOOST_TEST(t.rig.row(1)[63] == -3.f);

    t.paraMan->setParam(limit, 100.f, 0.f, true);
    std::fill(t.rig.row(2), t.rig.row(2) + 64, 1.5f);
    std::fill(t.rig.row(3), t.rig.row(3) + 64, -3.f);
    t.run();
    BOOST_TEST(t.rig.row(2)[10] == 1.5f);
    BOOST_TEST(t.rig.row(3)[10] == -3.f);
}

BOOST_AUTO_TEST_SUITE_END()
