// Raw MIDI input of the audio manager (status bytes to events), its own link of the MIDI chain
// (dropped, queued and immediate types, -1 to 40) and the event queue (stable sort, overflow).

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_MidiInput.h"
#include "KantilFrame/Midi/KT_MidiEventTypes.h"
#include "tests/framework/MidiTestProduct.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using MidiTest::Product;
using MidiTest::takeEvents;

namespace {

struct MidiFixture : MidiTest::Fixture {
    MidiFixture()
    {
        product.engage();
        takeEvents(product);
    }
    Product product { MidiTest::kLearnID, "LearnTest" };
};

struct StatusCase {
    std::vector<uint8_t> bytes;
    int32_t consumed;
    bool queued;
    int32_t type;
    int32_t id;
    float field1;
    float field2;
};

} // namespace

BOOST_FIXTURE_TEST_SUITE(AudioManMidiInput, MidiFixture)

BOOST_AUTO_TEST_CASE(status_bytes_become_events)
{
    const std::vector<StatusCase> cases = {
        { { 0x93, 0x3C, 0x64 }, 3, true, 0, 3, 60.f, 100.f },
        { { 0x93, 0x3C, 0x00 }, 3, true, 0, 3, 60.f, 0.f },
        { { 0x85, 0x40, 0x33 }, 3, true, 0, 5, 64.f, 0.f },
        { { 0xA2, 0x40, 0x7F }, 3, true, 4, 2, 64.f, 1.f },
        { { 0xD5, 0x7F }, 2, true, 4, 5, -1.f, 1.f },
        { { 0xE0, 0x00, 0x40 }, 3, true, 2, 0, 0.f, 0.f },
        { { 0xE1, 0x7F, 0x7F }, 3, true, 2, 1, 0.f, 8191.f / 8192.f },
        { { 0xE0, 0x00, 0x00 }, 3, true, 2, 0, 0.f, -1.f },
        { { 0xF8, 0x00, 0x00 }, 0, false, 0, 0, 0.f, 0.f },
        { { 0x40, 0x00, 0x00 }, 0, false, 0, 0, 0.f, 0.f },
    };
    for (const StatusCase& c : cases) {
        BOOST_TEST_CONTEXT("status " << int(c.bytes[0]))
        {
            BOOST_CHECK_EQUAL(product.putMidiEvent(c.bytes.data(), 10), c.consumed);
            const std::vector<KT_MidiEvent> events = takeEvents(product);
            BOOST_REQUIRE_EQUAL(events.size(), c.queued ? 1u : 0u);
            if (!c.queued)
                continue;
            BOOST_CHECK_EQUAL(events[0].type, c.type);
            BOOST_CHECK_EQUAL(events[0].id, c.id);
            BOOST_CHECK_EQUAL(events[0].field1, c.field1);
            BOOST_CHECK_EQUAL(events[0].field2, c.field2);
            BOOST_CHECK_EQUAL(events[0].timestamp, 10u);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_chain_link_drops_queues_or_sets_at_once)
{
    enum class Verdict { Dropped, Queued, Applied };
    struct TypeCase {
        int32_t type;
        Verdict verdict;
    };
    // The types the link takes; every other value, the clock events 11 and 12 among them, is
    // dropped.
    const TypeCase taken[] = {
        { 0, Verdict::Queued },
        { 1, Verdict::Queued },
        { 2, Verdict::Queued },
        { 3, Verdict::Queued },
        { 4, Verdict::Queued },
        { 6, Verdict::Queued },
        { 7, Verdict::Applied },
        { 8, Verdict::Queued },
        { 16, Verdict::Queued },
        { 17, Verdict::Queued },
    };
    const int32_t vol = product.index("OSC1", "Vol");
    for (int32_t type = -1; type <= 40; ++type) {
        BOOST_TEST_CONTEXT("type " << type)
        {
            Verdict expected = Verdict::Dropped;
            for (const TypeCase& c : taken)
                expected = c.type == type ? c.verdict : expected;
            product.set("OSC1", "Vol", 50.f);
            const float field1 = float(type + 10);
            product.receiveMidiEvent(type, vol, field1, 3.f, 4);
            const std::vector<KT_MidiEvent> events = takeEvents(product);
            BOOST_CHECK_EQUAL(KT_isInputEventType(type), expected != Verdict::Dropped);
            BOOST_CHECK_EQUAL(
                product.value("OSC1", "Vol"), expected == Verdict::Applied ? field1 : 50.f);
            BOOST_REQUIRE_EQUAL(events.size(), expected == Verdict::Queued ? 1u : 0u);
            if (expected != Verdict::Queued)
                continue;
            BOOST_CHECK_EQUAL(events[0].type, type);
            BOOST_CHECK_EQUAL(events[0].id, vol);
            BOOST_CHECK_EQUAL(events[0].field1, field1);
            BOOST_CHECK_EQUAL(events[0].field2, 3.f);
            BOOST_CHECK_EQUAL(events[0].timestamp, 4u);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_host_aulab_gets_time_stamp_zero)
{
    product.setHostName("AULab");
    const uint8_t note[] = { 0x90, 0x40, 0x40 };
    product.putMidiEvent(note, 77);
    const std::vector<KT_MidiEvent> events = takeEvents(product);
    BOOST_REQUIRE_EQUAL(events.size(), 1u);
    BOOST_CHECK_EQUAL(events[0].timestamp, 0u);
}

BOOST_AUTO_TEST_CASE(sorting_by_time_keeps_the_order_of_equal_stamps)
{
    const uint32_t stamps[] = { 5, 1, 5, 0, 1, 9, 0 };
    for (int32_t i = 0; i < 7; ++i)
        BOOST_REQUIRE(product.midiInput().pushEvent(KT_MidiEvent(1, i, 0.f, 0.f, stamps[i])));
    KT_MidiEvent* events = nullptr;
    int32_t count = 0;
    BOOST_REQUIRE(product.midiInput().swapEventBuffers(&events, &count));
    BOOST_REQUIRE_EQUAL(count, 7);
    KT_MidiInput::sortEvents(events, count);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < count; ++i)
        ids.push_back(events[i].id);
    BOOST_CHECK((ids == std::vector<int32_t> { 3, 6, 1, 4, 0, 2, 5 }));
}

BOOST_AUTO_TEST_CASE(a_full_queue_drops_and_reports_off_the_audio_thread)
{
    for (int32_t i = 0; i < KT_MidiEventQueue::kCapacity; ++i)
        BOOST_REQUIRE(
            product.midiInput().pushEvent(KT_MidiEvent(0, 0, float(i), 1.f, uint32_t(i))));
    ZarnTest::LogCapture log;
    BOOST_CHECK(!product.midiInput().pushEvent(KT_MidiEvent(1, 2, 3.f, 4.f, 5)));
    BOOST_CHECK(!product.midiInput().pushEvent(KT_MidiEvent(1, 9, 3.f, 4.f, 6)));
    BOOST_CHECK_EQUAL(product.midiInput().getDroppedEventCount(), 2);
    // Nothing is logged by the producer; the timer's UI-side tick reports.
    BOOST_CHECK(!log.contains("BAD!"));
    BOOST_REQUIRE(KT_TimerService::get().tick(product.getTimerID()));
    BOOST_CHECK(log.contains("BAD! difference between write and after-write pointer"));
    BOOST_CHECK(
        log.contains("KT_MidiEvent( type 1, id 9, field1 3.00, field2 4.00, timestamp 6 ) "));
    BOOST_CHECK(log.contains("2 MIDI events dropped"));

    const std::vector<KT_MidiEvent> events = takeEvents(product);
    BOOST_REQUIRE_EQUAL(events.size(), size_t(KT_MidiEventQueue::kCapacity));
    BOOST_CHECK_EQUAL(events.back().field1, float(KT_MidiEventQueue::kCapacity - 1));
    // After the swap there is room again.
    BOOST_CHECK(product.midiInput().pushEvent(KT_MidiEvent(0, 0, 1.f, 1.f, 0)));
    BOOST_CHECK_EQUAL(takeEvents(product).size(), 1u);
}

BOOST_AUTO_TEST_CASE(a_producer_thread_and_the_swap_lose_or_duplicate_nothing)
{
    constexpr int32_t kEvents = 200000;
    std::atomic<bool> done { false };
    int64_t stored = 0;
    std::thread producer([&] {
        for (int32_t i = 0; i < kEvents; ++i)
            stored += product.midiInput().pushEvent(KT_MidiEvent(0, 0, float(i), 0.f, 0)) ? 1 : 0;
        done.store(true);
    });
    int64_t taken = 0;
    float last = -1.f;
    bool ordered = true;
    for (;;) {
        const bool finished = done.load();
        KT_MidiEvent* events = nullptr;
        int32_t count = 0;
        if (product.midiInput().swapEventBuffers(&events, &count)) {
            for (int32_t i = 0; i < count; ++i) {
                ordered = ordered && events[i].field1 > last;
                last = events[i].field1;
            }
            taken += count;
        }
        if (finished && count == 0)
            break;
    }
    producer.join();
    BOOST_CHECK(ordered);
    BOOST_CHECK_EQUAL(taken, stored);
    BOOST_CHECK_EQUAL(stored + product.midiInput().getDroppedEventCount(), kEvents);
}

BOOST_AUTO_TEST_SUITE_END()
