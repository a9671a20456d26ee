// The render entry's base-latency path: any host block length, the 16 frames of latency between
// input and output, what is buffered and carried between blocks, mono hosts, the output gain
// ramp and the cleaning of samples that must not reach the host.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "tests/framework/RenderRig.h"
#include "tests/support/TestNumbers.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using RenderTest::kStale;
using RenderTest::RenderRig;
using SignalMode = RenderTest::SignalModule::Mode;
using TestNumbers::bitsOf;

namespace {

/** Block-length sequences: whole units, odd lengths, blocks shorter than the buffer. */
const std::vector<std::vector<int32_t>> kBlockSequences = {
    { 64, 64, 64 },
    { 20, 20, 20, 20, 20 },
    { 20, 8, 20, 1, 100 },
    { 50, 7, 1, 130, 16, 33, 64 },
    { 160, 3, 15, 17, 200 },
};

std::string describe(const std::vector<int32_t>& blocks)
{
    std::string text;
    for (int32_t n : blocks)
        text += std::to_string(n) + " ";
    return text;
}

} // namespace

BOOST_FIXTURE_TEST_SUITE(RenderEntryBaseLatency, RenderTest::RenderFixture)

BOOST_DATA_TEST_CASE(rendered_frames_reach_the_host_in_order_whatever_the_block_lengths,
    bdata::xrange(kBlockSequences.size()), sequence)
{
    const std::vector<int32_t>& blocks = kBlockSequences[sequence];
    RenderRig rig;
    rig.setBaseLatency(true);
    rig.product.signal->mode = SignalMode::Counter;
    const KT_RenderEntry& entry = rig.product.renderEntry();
    for (int32_t n : blocks) {
        rig.run(n);
        // Between blocks the buffer holds 16 frames: owed output plus carried input.
        BOOST_TEST(entry.getBufferedFrames() + entry.getCarriedFrames() == 16);
    }
    // Render frame k carries k + 1; the host receives the rendered frames without a gap.
    bool inOrder = true;
    for (size_t k = 0; k < rig.streamL.size(); ++k) {
        inOrder = inOrder && rig.streamL[k] == float(k + 1) && rig.streamR[k] == -float(k + 1);
        if (!inOrder) {
            BOOST_ERROR("frame " << k << " of " << describe(blocks) << ": " << rig.streamL[k]
                                 << " / " << rig.streamR[k]);
            break;
        }
    }
}

BOOST_DATA_TEST_CASE(
    the_input_comes_out_exactly_16_frames_later, bdata::xrange(kBlockSequences.size()), sequence)
{
    const std::vector<int32_t>& blocks = kBlockSequences[sequence];
    RenderRig rig;
    rig.setBaseLatency(true);
    rig.product.signal->mode = SignalMode::PassThrough;
    for (int32_t n : blocks)
        rig.run(n, 2, true);
    // Input frame n carries n + 1 (left) and -(n + 1) (right).
    for (size_t k = 0; k < rig.streamL.size(); ++k) {
        const float expected = k < 16 ? 0.f : float(k - 16 + 1);
        if (rig.streamL[k] != expected || rig.streamR[k] != -expected) {
            BOOST_ERROR("frame " << k << " of " << describe(blocks) << ": " << rig.streamL[k]
                                 << " / " << rig.streamR[k] << ", expected " << expected);
            break;
        }
    }
}

BOOST_AUTO_TEST_CASE(twenty_frames_from_a_fresh_start_render_one_sub_block_of_32)
{
    RenderRig rig;
    rig.setBaseLatency(true);
    rig.run(20);
    BOOST_TEST(rig.product.signal->calls == 1);
    BOOST_TEST(rig.product.signal->units[0] == 2);
    BOOST_TEST(rig.product.renderEntry().getBufferedFrames() == 12);
    BOOST_TEST(rig.product.renderEntry().getCarriedFrames() == 4);
    BOOST_TEST(rig.io->mSubBlockCounter == 2u);
}

BOOST_AUTO_TEST_CASE(a_block_shorter_than_the_buffer_renders_nothing)
{
    RenderRig rig;
    rig.setBaseLatency(true);
    rig.run(20); // 12 buffered
    const int32_t calls = rig.product.signal->calls;
    rig.run(8);
    BOOST_TEST(rig.product.signal->calls == calls);
    BOOST_TEST(rig.product.renderEntry().getBufferedFrames() == 4);
    BOOST_TEST(rig.product.renderEntry().getCarriedFrames() == 12);
    // The 8 frames come from the buffer: render frames 20 to 27.
    for (int32_t j = 0; j < 8; ++j)
        BOOST_TEST(rig.outL[size_t(j)] == float(21 + j));
}

BOOST_AUTO_TEST_CASE(sub_blocks_are_at_most_64_frames_and_tell_the_units_still_ahead)
{
    RenderRig rig;
    rig.setBaseLatency(true);
    rig.run(160);
    const auto& s = *rig.product.signal;
    BOOST_REQUIRE(s.calls == 3);
    const int32_t units[] = { 4, 4, 2 };
    const int32_t ahead[] = { 6, 2, 0 };
    for (int32_t k = 0; k < 3; ++k) {
        BOOST_TEST(s.units[k] == units[k]);
        BOOST_TEST(s.unitsAhead[k] == ahead[k]);
    }
}

BOOST_AUTO_TEST_CASE(the_song_position_advances_by_the_frames_rendered)
{
    RenderRig rig;
    rig.setBaseLatency(true);
    rig.io->mQuarter = 2.0;
    rig.run(20); // one sub-block of 32 frames
    const double perFrame = 120.0 / 60.0 / RenderTest::kRate;
    BOOST_TEST(rig.product.signal->quarters[0] == 2.0);
    BOOST_TEST(rig.io->mQuarter == 2.0 + 32 * perFrame, boost::test_tools::tolerance(1e-12));
}

// ---- mono hosts and the output gain -----------------------------------------------------------

BOOST_AUTO_TEST_CASE(a_mono_host_gets_the_sum_at_half_the_output_gain)
{
    RenderRig rig;
    rig.setBaseLatency(true);
    rig.playConstant(0.6f, 0.2f);
    rig.run(64, 2);
    BOOST_TEST(rig.outL[40] == 0.6f);
    BOOST_TEST(rig.outR[40] == 0.2f);
    rig.run(64, 1); // the gain ramps down to half over this block
    rig.run(64, 1);
    for (float x : rig.outL)
        BOOST_TEST(x == 0.4f, boost::test_tools::tolerance(1e-6f));
    BOOST_TEST(rig.product.renderEntry().getOutputGain() == 0.5f);
}

BOOST_AUTO_TEST_CASE(an_output_change_ramps_linearly_over_the_next_block)
{
    RenderRig rig;
    rig.setBaseLatency(true);
    rig.playConstant(1.f, 1.f);
    rig.run(64);
    rig.setOutputLevel(50.f);
    rig.run(64);
    for (int32_t j = 0; j < 64; ++j)
        BOOST_TEST(rig.outL[size_t(j)] == 1.f - 0.5f * float(j) / 64.f,
            boost::test_tools::tolerance(1e-6f));
    BOOST_TEST(
        rig.product.renderEntry().getOutputGain() == 0.5f, boost::test_tools::tolerance(1e-6f));
    rig.run(64);
    BOOST_TEST(rig.outL[0] == 0.5f, boost::test_tools::tolerance(1e-6f));
    BOOST_TEST(rig.outL[63] == 0.5f, boost::test_tools::tolerance(1e-6f));
}

BOOST_AUTO_TEST_CASE(a_ramp_over_a_rounded_up_block_never_passes_its_target)
{
    RenderRig rig;
    rig.setBaseLatency(true);
    rig.playConstant(1.f, 1.f);
    rig.setOutputLevel(0.f);
    rig.run(64);
    rig.setOutputLevel(100.f);
    // 20 frames render 32: the ramp planned over 20 frames stops at the level.
    rig.run(20);
    rig.run(20);
    for (float x : rig.streamL)
        BOOST_TEST(x <= 1.f);
    BOOST_TEST(rig.product.renderEntry().getOutputGain() == 1.f);
}

// ---- samples that must not reach the host -----------------------------------------------------

BOOST_AUTO_TEST_CASE(nan_infinities_denormals_and_negative_zero_arrive_as_positive_zero)
{
    RenderRig rig;
    rig.setBaseLatency(true);
    auto& s = *rig.product.signal;
    s.mode = SignalMode::Poison;
    const float poison[5]
        = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
              -std::numeric_limits<float>::infinity(), 1e-40f, -0.f };
    std::memcpy(s.poison, poison, sizeof(poison));
    rig.run(64);
    rig.run(64);
    for (size_t k = 0; k < rig.streamL.size(); ++k) {
        if (bitsOf(rig.streamL[k]) != 0u) {
            BOOST_ERROR("frame " << k << " reached the host as " << rig.streamL[k]);
            break;
        }
    }
    BOOST_TEST(rig.outR[10] == 0.25f); // ordinary samples pass
}

const float kKeepSamples[] = { 1.f, -1.f, 1e-37f, -3.0e38f, 0.5f };
const float kCleanSamples[] = { 0.f, -0.f, 1e-40f, -1e-45f, std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
    -std::numeric_limits<float>::signaling_NaN() };

BOOST_DATA_TEST_CASE(the_sanitizers_keep_ordinary_samples, bdata::make(kKeepSamples), x)
{
    alignas(16) float block[8] = { x, x, x, x, x, x, x, x };
    const int32_t count = 3;
    KT_RenderEntry::sanitizeBlock(block, &count);
    KT_RenderEntry::sanitizeSamples(block + 4, 1);
    for (float y : block)
        BOOST_TEST(bitsOf(y) == bitsOf(x));
}

BOOST_DATA_TEST_CASE(the_sanitizers_clear_the_rest, bdata::make(kCleanSamples), x)
{
    alignas(16) float block[8] = { x, x, x, 7.f, x, x, x, x };
    const int32_t count = 3;
    KT_RenderEntry::sanitizeBlock(block, &count);
    KT_RenderEntry::sanitizeSamples(block + 4, 1);
    for (int32_t i : { 0, 1, 2, 4, 5, 6, 7 })
        BOOST_TEST(bitsOf(block[i]) == 0u);
    BOOST_TEST(block[3] == 7.f); // beyond the count
}

BOOST_AUTO_TEST_SUITE_END()
