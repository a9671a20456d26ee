// The render entry's path choice and its safety nets: the block path and the latency
// emergency, events into sub-blocks and carried beyond the block, the event queue's limit,
// failures inside the render, state loads that overlap a block, a render lock held elsewhere,
// the routed and the multi-channel paths.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_MidiInput.h"
#include "KantilFrame/AudioMan/KT_StateExchange.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Objects/KT_InterCom.h"
#include "KantilFrame/Midi/KT_MidiEvent.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "tests/framework/LockHolder.h"
#include "tests/framework/RenderRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bdata = boost::unit_test::data;
using RenderTest::kStale;
using RenderTest::RenderRig;
using ZarnTest::LockHolder;
using SignalMode = RenderTest::SignalModule::Mode;

namespace {

/** Every queued InterCom text of the instance, oldest first. */
std::vector<std::string> takeInterCom(RenderTest::RenderProduct& product)
{
    std::vector<std::string> texts;
    char buffer[600];
    while (product.getInterCom()->takeNextMessage(buffer, sizeof(buffer)))
        texts.emplace_back(buffer);
    return texts;
}

bool anyContains(const std::vector<std::string>& texts, const std::string& fragment)
{
    for (const std::string& text : texts) {
        if (text.find(fragment) != std::string::npos)
            return true;
    }
    return false;
}

/** The frames of the last block still holding the stale mark. */
int32_t staleFrames(const RenderRig& rig)
{
    int32_t n = 0;
    for (size_t k = 0; k < rig.outL.size(); ++k)
        n += (rig.outL[k] == kStale || rig.outR[k] == kStale) ? 1 : 0;
    return n;
}

} // namespace

BOOST_FIXTURE_TEST_SUITE(RenderEntryPaths, RenderTest::RenderFixture)

// ---- block path and latency emergency ---------------------------------------------------------

BOOST_AUTO_TEST_CASE(whole_units_with_the_buffer_off_render_without_latency)
{
    RenderRig rig;
    rig.setBaseLatency(false);
    rig.product.signal->mode = SignalMode::PassThrough;
    rig.run(48, 2, true);
    rig.run(160, 2, true);
    for (size_t k = 0; k < rig.streamL.size(); ++k)
        BOOST_TEST(rig.streamL[k] == float(k + 1));
    BOOST_TEST(!rig.product.renderEntry().isLatencyEmergencyPending());
    // 48 = 48; 160 = 64 + 64 + 32.
    const int32_t units[] = { 3, 4, 4, 2 };
    BOOST_REQUIRE(rig.product.signal->calls == 4);
    for (int32_t k = 0; k < 4; ++k)
        BOOST_TEST(rig.product.signal->units[k] == units[k]);
}

BOOST_AUTO_TEST_CASE(the_block_path_ramps_to_the_level_exactly_at_the_last_frame)
{
    RenderRig rig;
    rig.setBaseLatency(false);
    rig.playConstant(1.f, 1.f);
    rig.run(64);
    rig.setOutputLevel(50.f);
    rig.run(160);
    for (int32_t j = 0; j < 160; ++j) {
        const float expected = 1.f - 0.5f * float(j + 1) / 160.f;
        BOOST_TEST(rig.outL[size_t(j)] == expected, boost::test_tools::tolerance(1e-5f));
        BOOST_TEST(rig.outR[size_t(j)] == expected, boost::test_tools::tolerance(1e-5f));
    }
    BOOST_TEST(
        rig.product.renderEntry().getOutputGain() == 0.5f, boost::test_tools::tolerance(1e-6f));
}

BOOST_AUTO_TEST_CASE(an_odd_block_switches_to_the_base_latency_path_and_the_timer_does_the_rest)
{
    RenderRig rig;
    rig.setBaseLatency(false);
    rig.product.renderEntry().setLatencySamples(0);
    rig.product.signal->mode = SignalMode::PassThrough;
    takeInterCom(rig.product);
    rig.product.hostCalls.clear();
    ZarnTest::LogCapture log;

    rig.run(50, 2, true);
    // The block is complete and already 16 frames late; the audio thread did nothing else.
    BOOST_TEST(staleFrames(rig) == 0);
    for (int32_t k = 0; k < 50; ++k)
        BOOST_TEST(rig.outL[size_t(k)] == (k < 16 ? 0.f : float(k - 16 + 1)));
    BOOST_TEST(rig.product.renderEntry().isLatencyEmergencyPending());
    BOOST_TEST(rig.product.getOption(1) == 0);
    BOOST_TEST(!log.contains("resetting base latency pref"));
    BOOST_TEST(takeInterCom(rig.product).empty());

    // Until the timer runs, every block stays on the base-latency path.
    rig.run(64, 2, true);
    BOOST_TEST(rig.outL[0] == float(50 - 16 + 1));

    rig.tick();
    BOOST_TEST(log.contains("resetting base latency pref because num samples = 50"));
    BOOST_TEST(rig.product.getOption(1) == 1);
    BOOST_TEST(!rig.product.renderEntry().isLatencyEmergencyPending());
    BOOST_TEST(anyContains(takeInterCom(rig.product), "COM_LATENCY_EMERGENCY"));
    // The host hears of the 16 frames the buffer adds.
    BOOST_TEST(rig.product.getPluginInfo()->latency == 16);
    bool reported = false;
    for (const auto& call : rig.product.hostCalls)
        reported = reported || (call.first == 3 && call.second == 16);
    BOOST_TEST(reported);

    // A second tick has nothing more to say.
    ZarnTest::LogCapture second;
    rig.tick();
    BOOST_TEST(!second.contains("resetting base latency pref"));
    rig.run(37, 2, true);
    BOOST_TEST(staleFrames(rig) == 0);
}

BOOST_AUTO_TEST_CASE(the_block_path_given_an_odd_length_leaves_no_frame_stale)
{
    RenderRig rig;
    rig.setBaseLatency(false);
    rig.playConstant(0.5f, 0.5f);
    std::vector<float> left(100, kStale), right(100, kStale);
    rig.io->mBlockLength = 100;
    rig.io->mOutputs[0] = left.data();
    rig.io->mOutputs[1] = right.data();
    ZarnTest::LogCapture log;
    {
        std::lock_guard<std::recursive_mutex> lock(rig.product.getRenderLock());
        rig.product.renderEntry().renderBlocks();
    }
    BOOST_TEST(rig.io->mBlockLength == 96);
    BOOST_TEST(rig.product.signal->calls == 2); // 64 + 32
    for (int32_t k = 0; k < 96; ++k)
        BOOST_TEST(left[size_t(k)] == 0.5f);
    for (int32_t k = 96; k < 100; ++k) {
        BOOST_TEST(left[size_t(k)] == 0.f);
        BOOST_TEST(right[size_t(k)] == 0.f);
    }
    rig.tick();
    BOOST_TEST(log.contains("ALERT! BUFFERSIZE 100 mod 16 = 4, but not zero"));
    BOOST_TEST(log.contains("Turning it into 96 frames"));
}

// ---- events -----------------------------------------------------------------------------------

struct EventCase {
    bool baseLatency;
    const char* name;
};
std::ostream& operator<<(std::ostream& os, const EventCase& c)
{
    return os << c.name;
}
const EventCase kEventCases[] = { { false, "block path" }, { true, "base-latency path" } };

BOOST_DATA_TEST_CASE(
    events_land_in_their_sub_block_and_later_ones_wait, bdata::make(kEventCases), c)
{
    RenderRig rig;
    rig.setBaseLatency(c.baseLatency);
    auto& s = *rig.product.signal;
    // Written out of order; equal time stamps keep their order.
    rig.product.midiInput().pushEvent(KT_MidiEvent(0, 0, 2.f, 100.f, 200));
    rig.product.midiInput().pushEvent(KT_MidiEvent(0, 0, 1.f, 100.f, 70));
    rig.product.midiInput().pushEvent(KT_MidiEvent(1, 0, 3.f, 10.f, 70));
    rig.product.midiInput().pushEvent(KT_MidiEvent(0, 0, 4.f, 100.f, 0));
    rig.run(128);
    BOOST_REQUIRE(s.numEvents == 3);
    BOOST_TEST(s.events[0].field1 == 4.f);
    BOOST_TEST(s.events[0].offset == 0u);
    BOOST_TEST(s.events[0].callsBefore == 0);
    BOOST_TEST(s.events[1].field1 == 1.f);
    BOOST_TEST(s.events[1].offset == 6u); // second sub-block, 70 - 64
    BOOST_TEST(s.events[1].callsBefore == 1);
    BOOST_TEST(s.events[2].field1 == 3.f);
    BOOST_TEST(s.events[2].type == 1);
    // 200 is carried into the next block as 72: second sub-block, offset 8.
    rig.run(128);
    BOOST_REQUIRE(s.numEvents == 4);
    BOOST_TEST(s.events[3].field1 == 2.f);
    BOOST_TEST(s.events[3].offset == 8u);
    BOOST_TEST(s.events[3].callsBefore == 3);
}

BOOST_AUTO_TEST_CASE(the_3073rd_event_between_two_blocks_is_dropped_and_logged)
{
    RenderRig rig;
    rig.setBaseLatency(true);
    bool accepted = true;
    for (int32_t i = 0; i < 3072; ++i)
        accepted = rig.product.midiInput().pushEvent(KT_MidiEvent(1, 0, 7.f, float(i % 128), 0))
            && accepted;
    BOOST_TEST(accepted);
    BOOST_TEST(!rig.product.midiInput().pushEvent(KT_MidiEvent(1, 0, 7.f, 1.f, 0)));
    ZarnTest::LogCapture log;
    rig.run(64);
    BOOST_TEST(rig.product.signal->eventsSeen == 3072);
    rig.tick();
    BOOST_TEST(log.contains("BAD! difference between write and after-write pointer"));
    // The queue is open again.
    BOOST_TEST(rig.product.midiInput().pushEvent(KT_MidiEvent(1, 0, 7.f, 1.f, 0)));
}

BOOST_AUTO_TEST_CASE(while_render_skips_events_are_drained_and_outputs_left_alone)
{
    RenderRig rig;
    rig.setBaseLatency(true);
    rig.product.setBypass(true);
    rig.product.midiInput().pushEvent(KT_MidiEvent(0, 0, 60.f, 100.f, 0));
    rig.run(64);
    BOOST_TEST(rig.product.signal->calls == 0);
    BOOST_TEST(staleFrames(rig) == 64);
    rig.product.setBypass(false);
    rig.run(64);
    BOOST_TEST(rig.product.signal->eventsSeen == 0); // drained, not carried
    BOOST_TEST(staleFrames(rig) == 0);
}

// ---- failures, overlapping state loads, a busy lock -------------------------------------------

BOOST_AUTO_TEST_CASE(a_failing_render_is_silent_logged_once_and_recovers)
{
    RenderRig rig;
    rig.setBaseLatency(true);
    rig.product.signal->mode = SignalMode::Throw;
    ZarnTest::LogCapture log;
    for (int32_t n : { 64, 20, 33 }) {
        BOOST_CHECK_NO_THROW(rig.run(n));
        BOOST_TEST(staleFrames(rig) == 0);
        for (float x : rig.outL)
            BOOST_TEST(x == 0.f);
        rig.tick();
    }
    const std::string text = log.text();
    const std::string line = "ALERT! render failed, the block was silenced";
    const size_t first = text.find(line);
    BOOST_TEST(first != std::string::npos);
    BOOST_TEST(text.find(line, first + 1) == std::string::npos);
    BOOST_TEST(text.find("signal") != std::string::npos);
    BOOST_TEST(!rig.product.stateExchange().isRendering());

    rig.playConstant(0.25f, 0.25f);
    rig.run(64);
    rig.run(64);
    BOOST_TEST(rig.outL[63] == 0.25f);
}

BOOST_AUTO_TEST_CASE(a_block_that_began_during_a_state_load_is_silenced_and_resets)
{
    RenderRig rig;
    rig.setBaseLatency(true);
    rig.playConstant(0.5f, 0.5f);
    rig.run(64);
    ZarnTest::LogCapture log;
    // The load began before the block and ends inside it: the count is even afterwards.
    rig.product.addStateChanges(1);
    rig.product.signal->bumpStateCount = &rig.product.stateCount();
    rig.run(64);
    rig.product.signal->bumpStateCount = nullptr;
    for (float x : rig.outL)
        BOOST_TEST(x == 0.f);
    BOOST_TEST(rig.product.stateCount().load() == 0);
    KT_RTLog::drain(); // what the timer does with lines posted by the render
    BOOST_TEST(log.contains("KT_AudioMan::reset()"));
    BOOST_TEST(rig.product.renderEntry().getBufferedFrames() == 0);
    BOOST_TEST(rig.product.renderEntry().getCarriedFrames() == 16);
    BOOST_TEST(!rig.product.renderEntry().isResetFromRender());

    // A load that never finished keeps every block silent, and the count odd.
    rig.product.addStateChanges(1);
    rig.run(64);
    for (float x : rig.outL)
        BOOST_TEST(x == 0.f);
    BOOST_TEST(rig.product.stateCount().load() == 1);
    rig.product.addStateChanges(1);
    rig.run(64);
    BOOST_TEST(rig.outL[40] == 0.5f);
}

BOOST_AUTO_TEST_CASE(blocks_during_a_load_are_reported_once_per_timer_tick)
{
    RenderRig rig;
    rig.setBaseLatency(true);
    ZarnTest::LogCapture log;
    rig.product.setLoadingState(true);
    rig.run(64);
    rig.run(64);
    rig.product.setLoadingState(false);
    BOOST_TEST(!log.contains("ALERT RENDER INTERRUPTS PRESET")); // nothing from the audio thread
    rig.tick();
    const std::string text = log.text();
    const std::string line = "ALERT RENDER INTERRUPTS PRESET";
    const size_t first = text.find(line);
    BOOST_TEST(first != std::string::npos);
    BOOST_TEST(text.find(line, first + 1) == std::string::npos);
}

BOOST_AUTO_TEST_CASE(a_render_lock_held_elsewhere_gives_silence_and_keeps_the_events)
{
    RenderRig rig;
    rig.setBaseLatency(true);
    rig.playConstant(0.5f, 0.5f);
    rig.product.midiInput().pushEvent(KT_MidiEvent(0, 0, 60.f, 100.f, 3));
    {
        LockHolder holder(rig.product.getRenderLock());
        rig.run(64);
        BOOST_TEST(rig.product.signal->calls == 0);
        BOOST_TEST(staleFrames(rig) == 0);
        for (float x : rig.outL)
            BOOST_TEST(x == 0.f);
    }
    ZarnTest::LogCapture log;
    rig.run(64);
    BOOST_TEST(rig.product.signal->numEvents == 1);
    BOOST_TEST(rig.product.signal->events[0].offset == 3u);
    rig.tick();
    BOOST_TEST(log.contains("render: the instance was busy, 1 blocks were silenced"));
}

// ---- routed and multi-channel paths -----------------------------------------------------------

BOOST_AUTO_TEST_CASE(the_routed_path_delays_every_channel_by_16_frames)
{
    RenderRig rig(RenderTest::kQuadID, "RenderQuad");
    rig.setBaseLatency(true);
    rig.product.signal->mode = SignalMode::PassThrough;
    std::vector<std::vector<float>> streams(4);
    int32_t done = 0;
    for (int32_t n : { 20, 64, 7, 100, 16 }) {
        std::vector<std::vector<float>> in(4, std::vector<float>(size_t(n)));
        std::vector<std::vector<float>> out(4, std::vector<float>(size_t(n), kStale));
        for (int32_t c = 0; c < 4; ++c) {
            for (int32_t i = 0; i < n; ++i)
                in[size_t(c)][size_t(i)] = float((c + 1) * 1000 + done + i + 1);
            rig.io->mInputs[c] = in[size_t(c)].data();
            rig.io->mOutputs[c] = out[size_t(c)].data();
        }
        rig.io->mBlockLength = n;
        rig.product.render();
        for (int32_t c = 0; c < 4; ++c)
            streams[size_t(c)].insert(
                streams[size_t(c)].end(), out[size_t(c)].begin(), out[size_t(c)].end());
        done += n;
    }
    for (int32_t c = 0; c < 4; ++c) {
        for (int32_t k = 0; k < done; ++k) {
            const float expected = k < 16 ? 0.f : float((c + 1) * 1000 + k - 16 + 1);
            if (streams[size_t(c)][size_t(k)] != expected) {
                BOOST_ERROR("channel " << c << " frame " << k << ": "
                                       << streams[size_t(c)][size_t(k)] << ", expected "
                                       << expected);
                break;
            }
        }
    }
    BOOST_TEST(rig.product.renderEntry().getLayoutCode() == 0.f);
    const float positions[] = { -1.f, 1.f, 0.f, 0.f, -2.f, 2.f, -3.f, 3.f };
    for (int32_t k = 0; k < 8; ++k)
        BOOST_TEST(rig.product.renderEntry().getSpeakerPositions()[k] == positions[k]);
    BOOST_TEST(rig.io->mChannelTable == rig.product.renderEntry().getSpeakerPositions());
}

struct LayoutCase {
    int32_t outputs;
    int32_t inputs;
    float layoutCode;
    float positions[6];
};
std::ostream& operator<<(std::ostream& os, const LayoutCase& c)
{
    return os << c.outputs << " outputs, " << c.inputs << " inputs";
}
const LayoutCase kLayouts[] = {
    { 1, 0, 7.f, { 0.f, 0.f, 0.f, 0.f, 0.f, 0.f } },
    { 2, 0, 3.f, { -1.f, 1.f, 0.f, 0.f, 0.f, 0.f } },
    { 4, 0, 0.f, { -1.f, 1.f, 0.f, 0.f, -2.f, 2.f } },
    { 4, 1, 1.f, { -1.f, 1.f, 0.f, -2.f, 2.f, -3.f } },
};

BOOST_DATA_TEST_CASE(the_channel_map_follows_the_connected_outputs, bdata::make(kLayouts), c)
{
    RenderRig rig(RenderTest::kQuadID, "RenderQuad");
    rig.setBaseLatency(false);
    std::vector<std::vector<float>> buffers(8, std::vector<float>(64, 0.f));
    for (int32_t k = 0; k < 4; ++k) {
        rig.io->mOutputs[k] = k < c.outputs ? buffers[size_t(k)].data() : nullptr;
        rig.io->mInputs[k] = k < c.inputs ? buffers[size_t(4 + k)].data() : nullptr;
    }
    rig.io->mBlockLength = 64;
    rig.product.render();
    BOOST_TEST(rig.product.renderEntry().getLayoutCode() == c.layoutCode);
    for (int32_t k = 0; k < 6; ++k)
        BOOST_TEST(rig.product.renderEntry().getSpeakerPositions()[k] == c.positions[k]);
}

BOOST_AUTO_TEST_CASE(the_multi_channel_path_renders_in_order_with_16_frames_of_latency)
{
    RenderRig rig(RenderTest::kMultiID, "RenderMulti");
    rig.product.signal->mode = SignalMode::Counter;
    for (int32_t n : { 64, 20, 20, 100, 16, 48, 3 }) {
        rig.run(n);
        const auto& renderer = rig.product.renderEntry().getMultiChannelRenderer();
        BOOST_TEST(renderer.inLatencyCounter + renderer.outLatencyCounter == 16);
    }
    for (size_t k = 0; k < rig.streamL.size(); ++k) {
        const float expected = k < 16 ? 0.f : float(k - 16 + 1);
        if (rig.streamL[k] != expected || rig.streamR[k] != -expected) {
            BOOST_ERROR("frame " << k << ": " << rig.streamL[k] << ", expected " << expected);
            break;
        }
    }
}

struct ChunkCase {
    int32_t left;
    int32_t held;
    int32_t chunk;
};
std::ostream& operator<<(std::ostream& os, const ChunkCase& c)
{
    return os << c.left << " left, " << c.held << " held";
}
const ChunkCase kChunks[]
    = { { 70, 0, 64 }, { 40, 0, 32 }, { 10, 3, 0 }, { 52, 12, 64 }, { 16, 0, 16 }, { 20, 12, 32 } };

BOOST_DATA_TEST_CASE(chunks_are_whole_units_of_what_is_there, bdata::make(kChunks), c)
{
    RenderRig rig(RenderTest::kMultiID, "RenderMulti");
    KT_MultiChannelRenderer& renderer = rig.product.renderEntry().getMultiChannelRenderer();
    renderer.numSamplesLeftToProcess = c.left;
    renderer.inLatencyCounter = c.held;
    renderer.numAudioRows = 2;
    renderer.notices = &rig.product.renderEntry().getRenderNotices();
    ZarnTest::LogCapture log;
    BOOST_TEST(renderer.renderChunk(rig.io) == c.chunk);
    rig.tick();
    const std::string line = "not rendering " + std::to_string(c.left) + " + "
        + std::to_string(c.held) + " = " + std::to_string(c.left + c.held) + " samples";
    BOOST_TEST(log.contains(line) == (c.chunk == 0));
}

BOOST_AUTO_TEST_SUITE_END()
