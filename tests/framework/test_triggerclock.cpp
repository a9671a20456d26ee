// The trigger clock: its records, the ticks it counts per whole note against the host position
// and tempo, rate and swing snapping, transport events on jumps and first keys, and the order in
// which it re-emits recorded events.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_RTLog.h"
#include "tests/support/TestLog.h"

#include "KantilFrame/Math/KT_Math.h"
#include "ObjectLibrary/MidiModules/KT_TriggerClock.h"
#include "tests/framework/MainLoopRig.h"
#include "tests/framework/MidiEventPrint.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

/** The link behind the clock: records what reaches it. */
struct ClockSink : KT_MidiEventChain {
    std::vector<KT_MidiEvent> events;
    void processMidiEvent(
        int32_t type, int32_t id, float field1, float field2, uint32_t timestamp) override
    {
        events.emplace_back(type, id, field1, field2, timestamp);
    }
    std::vector<KT_MidiEvent> ofType(int32_t type) const
    {
        std::vector<KT_MidiEvent> out;
        for (const KT_MidiEvent& e : events)
            if (e.type == type)
                out.push_back(e);
        return out;
    }
};

/** A clock with its memory and frame, a sink behind it and a host transport. */
struct ClockRig {
    static constexpr double kSampleRate = 48000.0;

    ClockRig()
        : clock(std::make_unique<KT_TriggerClock>(&audioMan, "CLK: ARP Clock"))
    {
        memory = std::make_unique<CircuitTest::Memory>(clock.get(), &rig.io);
        frame.myParams = clock->getSharedMemory();
        frame.module = clock.get();
        frame.callback = clock->getProcessCallback(&rig.io);
        frame.built = 1;
        frame.frameFlags = 3;
        clock->mMidiChainNext = &sink;
        rig.io.mSampleRate = float(kSampleRate);
        rig.io.mTempo = 120.0;
        rig.io.mPlaying = 0;
        rig.io.mQuarter = 0.0;
        setParameters(100.f, 2, 0.f, 1);
    }
    KT_TriggerClock::Block& block()
    {
        return *static_cast<KT_TriggerClock::Block*>(clock->getSharedMemory());
    }
    void setParameters(float multiply, int32_t timeBase, float swing, int32_t strict)
    {
        *static_cast<float*>(clock->getParameterPointer(0)) = multiply;
        *static_cast<int32_t*>(clock->getParameterPointer(1)) = timeBase;
        *static_cast<float*>(clock->getParameterPointer(2)) = swing;
        *static_cast<int32_t*>(clock->getParameterPointer(3)) = strict;
    }
    /** One render pass (the callback at sub-block 0 over four sub-blocks). */
    void pass(int32_t first = 0, int32_t count = 4)
    {
        CircuitTest::render(frame, first, count, &rig.io);
    }
    /** Quarters of one 64-frame pass at the current tempo. */
    double quartersPerPass() const { return 64.0 * rig.io.mTempo / (60.0 * kSampleRate); }
    /** Plays on from the current position for passes render passes. */
    void play(int32_t passes)
    {
        rig.io.mPlaying = 1;
        for (int32_t k = 0; k < passes; ++k) {
            pass();
            rig.io.mQuarter += quartersPerPass();
        }
    }

    ZarnTest::TestAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::unique_ptr<KT_TriggerClock> clock;
    std::unique_ptr<CircuitTest::Memory> memory;
    KT_ProcessFrame frame {};
    ClockSink sink;
};

/** Ticks counted by a listener that counts each wrap of the fractional part of field1. */
int32_t countWraps(const std::vector<KT_MidiEvent>& clockEvents)
{
    int32_t wraps = 0;
    float previous = -1.f;
    for (const KT_MidiEvent& e : clockEvents) {
        const float f = e.field1 - std::floor(e.field1);
        if (previous >= 0.f && f < previous)
            ++wraps;
        previous = f;
    }
    return wraps;
}

} // namespace

BOOST_AUTO_TEST_SUITE(TriggerClock)

BOOST_AUTO_TEST_CASE(ModuleRecordsAndMemory)
{
    ClockRig r;
    BOOST_TEST(r.clock->getSharedMemorySize() == 104);
    BOOST_TEST(r.clock->getVoiceMemorySize() == 0);
    BOOST_TEST(!r.clock->hasConstParameters());
    BOOST_TEST((r.clock->getFlags() & 0x20010) == 0x20010);
    BOOST_TEST(r.clock->mNumParameters == 4);
    BOOST_TEST(r.clock->getNumChannels() == 2);
    BOOST_TEST(std::string(r.clock->getParameterInfo(0)->shortName) == "Mult");
    BOOST_TEST(std::string(r.clock->getParameterInfo(3)->longName) == "Strict Host Sync");
    BOOST_TEST(r.clock->getParameterInfo(4) == nullptr);
    KT_ValueText* list = nullptr;
    BOOST_TEST(r.clock->getValueList(0, &list) == 0);
    BOOST_TEST(r.clock->getValueList(1, &list) == 4);
    BOOST_TEST(std::string(list[3].text) == "1/4");
    BOOST_TEST(r.clock->getParameterPointer(4) == nullptr);
    // Parameters are the block's first fields, in table order.
    BOOST_TEST(r.clock->getParameterPointer(0) == r.clock->getSharedMemory());
    BOOST_TEST(
        r.clock->getParameterPointer(3) == static_cast<uint8_t*>(r.clock->getSharedMemory()) + 12);
    BOOST_TEST(r.block().synced == 1);
    BOOST_TEST(r.block().firstKey == 1);
}

BOOST_AUTO_TEST_CASE(TicksPerWholeNoteTable)
{
    BOOST_TEST(KT_TriggerClock::ticksPerWholeNote(0) == 32);
    BOOST_TEST(KT_TriggerClock::ticksPerWholeNote(1) == 16);
    BOOST_TEST(KT_TriggerClock::ticksPerWholeNote(2) == 8);
    BOOST_TEST(KT_TriggerClock::ticksPerWholeNote(3) == 4);
    BOOST_TEST(KT_TriggerClock::ticksPerWholeNote(4) == 0);
    BOOST_TEST(KT_TriggerClock::ticksPerWholeNote(-1) == 0);
}

// Host playing with strict sync: after the stopped host's first transport event the clock
// follows the song position, so W whole notes give exactly T x W tick wraps.
BOOST_DATA_TEST_CASE(StepsPerWholeNoteFollowTheHost,
    bdata::make({ 0, 1, 2, 3 }) ^ bdata::make({ 32, 16, 8, 4 }), timeBase, ticks)
{
    ClockRig r;
    r.setParameters(100.f, timeBase, 0.f, 1);
    r.pass(); // stopped host: transport event, clock synced at position 0
    BOOST_TEST(r.sink.ofType(12).size() == 1u);
    r.sink.events.clear();
    const int32_t wholeNotes = 4;
    const int32_t passes = int32_t(std::lround(4.0 * wholeNotes / r.quartersPerPass()));
    r.play(passes + 1);
    const auto clocks = r.sink.ofType(11);
    BOOST_TEST(countWraps(clocks) == ticks * wholeNotes);
    BOOST_TEST(r.sink.ofType(12).empty());
    // Every clock event's position matches the host's tick position within one pass.
    const KT_MidiEvent& last = clocks.back();
    // field1 carries the position's tick count and warped fraction; a fraction that rounds up
    // to the next tick in single precision shows as the lower tick with fraction 0.
    const double offset = double(last.field1) - r.block().position;
    BOOST_TEST(std::fabs(offset - std::round(offset)) < 1e-3);
    BOOST_TEST(
        std::fabs(r.block().position - (r.rig.io.mQuarter - r.quartersPerPass()) * ticks / 4.0)
        < 1e-6);
    for (const KT_MidiEvent& e : clocks) {
        BOOST_TEST(e.id == r.clock->getID());
        BOOST_TEST(e.timestamp == 0u);
    }
}

// At 1/16 and 120 BPM field1 crosses an integer four times per quarter note.
BOOST_AUTO_TEST_CASE(SixteenthsCrossFourIntegersPerQuarter)
{
    ClockRig r;
    r.setParameters(100.f, 1, 0.f, 1);
    r.pass();
    r.sink.events.clear();
    const int32_t passes = int32_t(std::lround(1.0 / r.quartersPerPass()));
    for (int32_t quarter = 0; quarter < 3; ++quarter) {
        r.sink.events.clear();
        r.play(passes);
        int32_t crossings = 0;
        const auto clocks = r.sink.ofType(11);
        for (size_t k = 1; k < clocks.size(); ++k)
            crossings += std::floor(clocks[k].field1) != std::floor(clocks[k - 1].field1);
        BOOST_TEST_CONTEXT("quarter " << quarter)
        {
            BOOST_TEST(crossings >= 3);
            BOOST_TEST(crossings <= 4);
        }
    }
}

// A Multiply change lets the clock run free from the tempo: at 200 % it counts twice as fast.
BOOST_DATA_TEST_CASE(FreeRunningRateFollowsTempoAndMultiply,
    bdata::make({ 0, 1, 2, 3 }) ^ bdata::make({ 32, 16, 8, 4 }), timeBase, ticks)
{
    ClockRig r;
    r.setParameters(100.f, timeBase, 0.f, 1);
    r.pass();
    r.play(1);
    r.setParameters(200.f, timeBase, 0.f, 1);
    r.sink.events.clear();
    const int32_t wholeNotes = 2;
    const int32_t passes = int32_t(std::lround(4.0 * wholeNotes / r.quartersPerPass()));
    r.play(passes);
    BOOST_TEST(r.block().synced == 0);
    const int32_t wraps = countWraps(r.sink.ofType(11));
    BOOST_TEST(std::abs(wraps - 2 * ticks * wholeNotes) <= 1);
}

BOOST_AUTO_TEST_CASE(MultiplySnapsToThirds)
{
    BOOST_TEST(KT_math::smart_round(66.67f, 0.01f) == 2.f / 3.f);
    BOOST_TEST(KT_math::smart_round(150.f, 0.01f) == 1.5f);
    BOOST_TEST(KT_math::smart_round(100.f, 0.01f) == 1.f);

    // A jump to quarter 30 places the clock at rate x 30 ticks (TimeBase 1/4).
    struct Case {
        float multiply;
        double expected;
    };
    for (const Case c : { Case { 66.67f, 20.0 }, Case { 150.f, 45.0 }, Case { 66.5f, 19.95 } }) {
        ClockRig r;
        r.setParameters(c.multiply, 3, 0.f, 1);
        r.rig.io.mPlaying = 1;
        r.pass();
        r.rig.io.mQuarter = 30.0;
        r.sink.events.clear();
        r.pass();
        const auto transport = r.sink.ofType(12);
        BOOST_TEST_CONTEXT("multiply " << c.multiply)
        {
            BOOST_REQUIRE(transport.size() == 1u);
            BOOST_TEST(std::fabs(transport[0].field1 - c.expected) < 2e-5);
            BOOST_TEST(transport[0].field2 == 0.f);
        }
    }
}

BOOST_AUTO_TEST_CASE(SwingWarp)
{
    // No swing: linear. Full swing: the second tick of a pair at three quarters of the pair.
    BOOST_TEST(KT_TriggerClock::warp(0.5, 0.f) == 0.5f);
    BOOST_TEST(KT_TriggerClock::warp(3.25, 0.f) == 1.25f);
    BOOST_TEST(std::fabs(KT_TriggerClock::warp(1.5, 1.f) - 1.f) < 1e-6);
    BOOST_TEST(KT_TriggerClock::warp(1.4, 1.f) < 1.f);
    BOOST_TEST(std::fabs(KT_TriggerClock::warp(1.0, 0.5f)
                   - 2.f * std::pow(0.5f, -std::log(2.f) / std::log(0.625f)))
        < 1e-6);
}

// Swing 100 with one tick per quarter: the odd ticks come at 1.5 quarters into each pair.
BOOST_AUTO_TEST_CASE(FullSwingDelaysEverySecondTick)
{
    ClockRig r;
    r.setParameters(100.f, 3, 100.f, 1);
    r.pass();
    r.sink.events.clear();
    r.rig.io.mPlaying = 1;
    std::vector<double> wrapAt;
    float previous = -1.f;
    const int32_t passes = int32_t(std::lround(8.0 / r.quartersPerPass()));
    for (int32_t k = 0; k < passes; ++k) {
        const double quarter = r.rig.io.mQuarter;
        r.sink.events.clear();
        r.pass();
        r.rig.io.mQuarter += r.quartersPerPass();
        for (const KT_MidiEvent& e : r.sink.ofType(11)) {
            const float f = e.field1 - std::floor(e.field1);
            if (previous >= 0.f && f < previous)
                wrapAt.push_back(quarter);
            previous = f;
        }
    }
    const std::vector<double> expected = { 1.5, 2.0, 3.5, 4.0, 5.5, 6.0, 7.5 };
    BOOST_REQUIRE(wrapAt.size() >= expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        BOOST_TEST(std::fabs(wrapAt[k] - expected[k]) <= r.quartersPerPass() + 1e-9);
}

BOOST_AUTO_TEST_CASE(HostJumpBackSendsTransportAndResyncs)
{
    ClockRig r;
    r.setParameters(100.f, 1, 0.f, 1);
    r.pass();
    r.play(3000); // 8 quarters
    r.setParameters(150.f, 1, 0.f, 1);
    r.play(1);
    BOOST_TEST(r.block().synced == 0);
    r.setParameters(150.f, 1, 0.f, 1);
    r.sink.events.clear();
    r.rig.io.mQuarter -= 4.0; // one bar back
    r.pass();
    const auto transport = r.sink.ofType(12);
    BOOST_REQUIRE(transport.size() == 1u);
    BOOST_TEST(r.block().synced == 1);
    BOOST_TEST(std::fabs(transport[0].field1 - float(1.5 * r.rig.io.mQuarter * 4.0)) < 1e-3);
    BOOST_TEST(transport[0].field2 == 0.f);
    // The next pass without a jump sends no transport event.
    r.sink.events.clear();
    r.rig.io.mQuarter += r.quartersPerPass();
    r.pass();
    BOOST_TEST(r.sink.ofType(12).empty());
}

// A call that sends a transport event resets the position there, so its clock event comes in
// a later call; recorded events go between the two kinds within a call.
BOOST_AUTO_TEST_CASE(RecordedEventsFollowTheTransportEvent)
{
    ClockRig r;
    r.rig.io.mQuarter = 2.0;
    r.clock->processMidiEvent(0, 1, 60.f, 100.f, 5);
    r.clock->processMidiEvent(1, 1, 74.f, 0.5f, 17);
    r.clock->processMidiEvent(0, 1, 60.f, 0.f, 40);
    BOOST_TEST(r.sink.events.empty()); // nothing passes on before the render call
    BOOST_TEST(r.clock->getNumRecordedEvents() == 3);
    r.pass();
    BOOST_REQUIRE(r.sink.events.size() == 4u);
    BOOST_TEST(r.sink.events[0].type == 12);
    BOOST_TEST(r.sink.events[1] == KT_MidiEvent(0, 1, 60.f, 100.f, 5));
    BOOST_TEST(r.sink.events[2] == KT_MidiEvent(1, 1, 74.f, 0.5f, 17));
    BOOST_TEST(r.sink.events[3] == KT_MidiEvent(0, 1, 60.f, 0.f, 40));
    BOOST_TEST(r.clock->getNumRecordedEvents() == 0);
}

BOOST_AUTO_TEST_CASE(RecordedEventsPrecedeTheClockEvent)
{
    ClockRig r;
    r.setParameters(100.f, 0, 0.f, 1); // 1/32: every pass advances more than 0.01 tick
    r.pass();
    r.play(10);
    r.sink.events.clear();
    r.clock->processMidiEvent(0, 2, 64.f, 90.f, 12);
    r.clock->processMidiEvent(4, 2, -1.f, 0.25f, 30);
    r.play(1);
    BOOST_REQUIRE(r.sink.events.size() == 3u);
    BOOST_TEST(r.sink.events[0] == KT_MidiEvent(0, 2, 64.f, 90.f, 12));
    BOOST_TEST(r.sink.events[1] == KT_MidiEvent(4, 2, -1.f, 0.25f, 30));
    BOOST_TEST(r.sink.events[2].type == 11);
    BOOST_TEST(r.sink.events[2].id == r.clock->getID());
    // Field2 is the warped advance since the last event: one pass of 1/32 ticks at 120 BPM.
    BOOST_TEST(std::fabs(r.sink.events[2].field2 - float(r.quartersPerPass() * 8.0)) < 1e-5);
}

// At 1/8 and 120 BPM a pass advances 0.0053 tick: below the 0.01 minimum, so a clock event
// goes out every second pass, carrying both passes' advance.
BOOST_AUTO_TEST_CASE(SmallAdvancesWaitForTheMinimum)
{
    ClockRig r;
    r.pass();
    r.play(1);
    r.sink.events.clear();
    r.play(200);
    const auto clocks = r.sink.ofType(11);
    BOOST_TEST(clocks.size() == 100u);
    for (const KT_MidiEvent& e : clocks)
        BOOST_TEST(std::fabs(e.field2 - float(4.0 * r.quartersPerPass())) < 1e-5);
}

BOOST_AUTO_TEST_CASE(LaterSubBlocksPassEventsButNoClock)
{
    ClockRig r;
    r.pass();
    r.sink.events.clear();
    r.clock->processMidiEvent(1, 0, 7.f, 1.f, 3);
    r.pass(2, 2);
    BOOST_REQUIRE(r.sink.events.size() == 1u);
    BOOST_TEST(r.sink.events[0].type == 1);
}

// Host stopped: a first key restarts the count at the current position; keys held through the
// sustain pedal keep the chord from being empty, so a later key is no first key.
BOOST_AUTO_TEST_CASE(FirstKeyRestartsWhileStopped)
{
    ClockRig r;
    r.pass();
    r.rig.io.mQuarter = 9.0;
    r.pass(); // a stopped host that moves is a jump
    r.sink.events.clear();
    r.pass();
    BOOST_TEST(r.sink.ofType(12).empty());

    r.clock->processMidiEvent(0, 0, 60.f, 100.f, 0);
    r.pass();
    auto transport = r.sink.ofType(12);
    BOOST_REQUIRE(transport.size() == 1u);
    BOOST_TEST(transport[0].field2 == 1.f);
    BOOST_TEST(transport[0].field1 == 0.f);
    BOOST_TEST(r.block().reference == 9.0);

    // Pedal down, key released: still held; a second key is not a first key.
    r.clock->processMidiEvent(8, 0, 64.f, 127.f, 0);
    r.clock->processMidiEvent(0, 0, 60.f, 0.f, 0);
    r.pass();
    r.sink.events.clear();
    r.clock->processMidiEvent(0, 0, 62.f, 100.f, 0);
    r.pass();
    BOOST_TEST(r.sink.ofType(12).empty());

    // Pedal up releases 60; releasing 62 empties the chord; the next key restarts again.
    r.clock->processMidiEvent(8, 0, 64.f, 0.f, 0);
    r.clock->processMidiEvent(0, 0, 62.f, 0.f, 0);
    r.pass();
    r.sink.events.clear();
    r.clock->processMidiEvent(0, 0, 65.f, 100.f, 0);
    r.pass();
    transport = r.sink.ofType(12);
    BOOST_REQUIRE(transport.size() == 1u);
    BOOST_TEST(transport[0].field2 == 1.f);
}

BOOST_AUTO_TEST_CASE(AllNotesOffEmptiesTheChord)
{
    ClockRig r;
    r.pass();
    r.clock->processMidiEvent(0, 0, 60.f, 100.f, 0);
    r.clock->processMidiEvent(0, 0, 64.f, 100.f, 0);
    r.pass();
    r.sink.events.clear();
    r.clock->processMidiEvent(6, 0, 0.f, 0.f, 0);
    r.clock->processMidiEvent(0, 0, 67.f, 100.f, 0);
    r.pass();
    BOOST_TEST(r.sink.ofType(12).size() == 1u);
}

BOOST_AUTO_TEST_CASE(OutOfRangeMidiValuesAreHarmless)
{
    ClockRig r;
    r.pass();
    r.clock->processMidiEvent(8, 0, 64.f, 127.f, 0);
    const float odd[] = { 300.f, -5.f, -1e30f, 1e30f, std::nanf("") };
    for (float key : odd) {
        r.clock->processMidiEvent(0, 99, key, 100.f, 0);
        r.clock->processMidiEvent(0, -3, key, 0.f, 0);
        r.clock->processMidiEvent(0, 99, 60.f, 0.f, 0);
    }
    r.clock->processMidiEvent(8, 0, 64.f, 0.f, 0);
    r.sink.events.clear();
    r.pass();
    // Every event goes on unchanged, in order, whatever its values.
    BOOST_TEST(r.sink.events.size() == 2u + 3u * 5u);
}

BOOST_AUTO_TEST_CASE(RecordOverflowDropsAndCounts)
{
    ClockRig r;
    r.pass();
    r.sink.events.clear();
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    for (int32_t k = 0; k < KT_TriggerClock::kMaxRecordedEvents + 2; ++k)
        r.clock->processMidiEvent(1, 0, 7.f, float(k), 0);
    BOOST_TEST(r.clock->getDroppedEvents() == 2u);
    // One log line for the overflowing pass, not one per dropped event.
    KT_RTLog::drain();
    const std::string text = log.text();
    const std::string line = "KT_TriggerClock: more than 3072 events in one pass, events dropped";
    BOOST_TEST(text.find(line) != std::string::npos);
    BOOST_TEST(text.find(line) == text.rfind(line));
    r.pass(1, 1);
    BOOST_TEST(r.sink.events.size() == size_t(KT_TriggerClock::kMaxRecordedEvents));
    BOOST_TEST(r.sink.events.back().field2 == float(KT_TriggerClock::kMaxRecordedEvents - 1));
}

BOOST_AUTO_TEST_CASE(TimeBaseOutsideRangeSkipsTheClock)
{
    ClockRig r;
    r.setParameters(100.f, 7, 0.f, 1);
    r.clock->processMidiEvent(1, 0, 7.f, 1.f, 0);
    BOOST_CHECK_NO_THROW(r.pass());
    BOOST_TEST(r.clock->getTimeBaseFaults() == 1u);
    BOOST_REQUIRE(r.sink.events.size() == 1u);
    BOOST_TEST(r.sink.events[0].type == 1);
}

// A tempo or position that is not a number never stays in the clock's state.
BOOST_AUTO_TEST_CASE(NonFiniteHostValuesDoNotStick)
{
    ClockRig r;
    r.pass();
    r.play(4);
    r.setParameters(150.f, 2, 0.f, 1); // free running from the tempo
    r.rig.io.mTempo = std::nan("");
    r.play(3);
    BOOST_TEST(std::isfinite(r.block().position));
    r.rig.io.mTempo = 120.0;
    r.rig.io.mQuarter = std::nan("");
    r.pass();
    BOOST_TEST(std::isfinite(r.block().position));
    r.rig.io.mQuarter = 16.0;
    r.sink.events.clear();
    r.play(2);
    BOOST_TEST(std::isfinite(r.block().position));
    for (const KT_MidiEvent& e : r.sink.events)
        BOOST_TEST(std::isfinite(e.field1));
}

BOOST_AUTO_TEST_SUITE_END()
