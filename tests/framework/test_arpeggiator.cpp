// The arpeggiator: its records, on/off pass-through, the pattern over clock events (directions,
// octaves, order modes, step length, restart), meters, pedal, messages 74/75, the entry's drop of
// foreign keys and channels, and the pattern driven by the trigger clock over rendered passes.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "ObjectLibrary/MidiModules/KT_Arpeggiator.h"
#include "ObjectLibrary/MidiModules/KT_TriggerClock.h"
#include "tests/framework/MainLoopRig.h"
#include "tests/framework/MidiEventPrint.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

// Pattern samples of the data-driven cases are shown by the failing checks, not in the case names.
BOOST_TEST_DONT_PRINT_LOG_VALUE(std::vector<int32_t>)

namespace {

struct Sink : KT_MidiEventChain {
    std::vector<KT_MidiEvent> events;
    void processMidiEvent(int32_t type, int32_t id, float f1, float f2, uint32_t ts) override
    {
        events.emplace_back(type, id, f1, f2, ts);
    }
    std::vector<KT_MidiEvent> notes() const
    {
        std::vector<KT_MidiEvent> out;
        for (const KT_MidiEvent& e : events)
            if (e.type == 0)
                out.push_back(e);
        return out;
    }
    std::vector<int32_t> noteOnKeys() const
    {
        std::vector<int32_t> out;
        for (const KT_MidiEvent& e : events)
            if (e.type == 0 && e.field2 > 0.f)
                out.push_back(int32_t(e.field1));
        return out;
    }
    size_t count(int32_t type) const
    {
        return size_t(std::count_if(events.begin(), events.end(),
            [type](const KT_MidiEvent& e) { return e.type == type; }));
    }
};

struct HostListener : KT_Object {
    std::vector<int32_t> codes;
    void receiveMessage(KT_Object*, int32_t code, int32_t, void*) override
    {
        codes.push_back(code);
    }
};

/** An arpeggiator with its memory, a sink behind it and a listener on its host. */
struct ArpRig {
    ArpRig()
        : arp(std::make_unique<KT_Arpeggiator>(&audioMan, "ARP: Arpeggiator"))
        , host(16)
    {
        memory = std::make_unique<CircuitTest::Memory>(arp.get(), &rig.io);
        arp->mMidiChainNext = &sink;
        listener.setHost(&host); // unregisters itself when it goes first
        arp->setHost(&host);
        set(1, 1, 0, 0, 0);
        block().onOff = 1;
        send(10, 0, 0.f, 0.f); // takes the on state over (one all-notes-off)
        sink.events.clear();
    }
    ~ArpRig() { arp->setHost(nullptr); }
    KT_Arpeggiator::Block& block()
    {
        return *static_cast<KT_Arpeggiator::Block*>(arp->getSharedMemory());
    }
    void set(int32_t direction, int32_t octaves, int32_t multiply, int32_t restart, int32_t order)
    {
        block().direction = direction;
        block().octaves = octaves;
        block().multiply = multiply;
        block().restart = restart;
        block().order = order;
    }
    void send(int32_t type, int32_t id, float f1, float f2, uint32_t ts = 0)
    {
        arp->processMidiEvent(type, id, f1, f2, ts);
    }
    void key(int32_t k, float velocity = 0.8f, int32_t channel = 0)
    {
        send(0, channel, float(k), velocity);
    }
    /** Clock events a quarter tick apart; the first at the current position. */
    void clock(int32_t events)
    {
        for (int32_t i = 0; i < events; ++i) {
            send(11, 0, position, 0.25f);
            position += 0.25f;
        }
    }
    /** Steps at one per tick (Multiply 0): the first at once, then every fourth event. */
    std::vector<int32_t> play(int32_t steps)
    {
        sink.events.clear();
        clock(4 * (steps - 1) + 1);
        return sink.noteOnKeys();
    }

    ZarnTest::TestAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::unique_ptr<KT_Arpeggiator> arp;
    std::unique_ptr<CircuitTest::Memory> memory;
    KT_ObjectHost host;
    HostListener listener;
    Sink sink;
    float position = 0.f;
};

constexpr int32_t C = 60, E = 64, G = 67, B = 71;

} // namespace

BOOST_AUTO_TEST_SUITE(Arpeggiator)

BOOST_AUTO_TEST_CASE(ModuleRecordsAndMemory)
{
    ArpRig r;
    BOOST_TEST(r.arp->getSharedMemorySize() == 144);
    BOOST_TEST((r.arp->getFlags() & 0x20010) == 0x20010);
    BOOST_TEST(r.arp->mNumParameters == 9);
    BOOST_TEST(r.arp->getNumChannels() == 2);
    BOOST_TEST(std::string(r.arp->getParameterInfo(8)->longName) == "Order");
    BOOST_TEST(r.arp->getParameterInfo(9) == nullptr);
    const int32_t counts[9] = { 6, 0, 5, 13, 0, 0, 0, 0, 4 };
    for (int32_t i = 0; i < 9; ++i) {
        KT_ValueText* list = nullptr;
        BOOST_TEST(r.arp->getValueList(i, &list) == counts[i]);
    }
    // Block order: Octaves, Direction, Multiply, Restart, Order, meters, OnOff.
    auto* base = static_cast<uint8_t*>(r.arp->getSharedMemory());
    const size_t offsets[9] = { 4, 0, 8, 12, 20, 24, 28, 32, 16 };
    for (int32_t i = 0; i < 9; ++i)
        BOOST_TEST(r.arp->getParameterPointer(i) == base + offsets[i]);
    BOOST_TEST(r.arp->getParameterPointer(9) == nullptr);
    // The render callback does nothing (and tolerates being called).
    KT_ProcessCallback callback = r.arp->getProcessCallback(&r.rig.io);
    BOOST_REQUIRE(callback != nullptr);
    int32_t first = 0, count = 4;
    callback(&first, &count, nullptr, &r.rig.io);
    BOOST_TEST(r.sink.events.empty());
}

BOOST_AUTO_TEST_CASE(OffPassesEverythingUnchanged)
{
    ArpRig r;
    r.block().onOff = 0;
    r.send(0, 3, 61.f, 0.5f, 17);
    r.send(11, 0, 0.f, 0.25f, 18);
    r.send(0, 40, 300.f, 0.5f, 19); // not the arpeggiator's business while off
    const std::vector<KT_MidiEvent> expected { KT_MidiEvent(6, 0, 0.f, 0.f, 17),
        KT_MidiEvent(0, 3, 61.f, 0.5f, 17), KT_MidiEvent(11, 0, 0.f, 0.25f, 18),
        KT_MidiEvent(0, 40, 300.f, 0.5f, 19) };
    BOOST_TEST(r.sink.events == expected, boost::test_tools::per_element());
    BOOST_TEST(r.listener.codes.empty());
}

BOOST_AUTO_TEST_CASE(TurningOffDropsTheInsideWithoutNoteOffs)
{
    ArpRig r;
    MM_MidiModule::nullModule(); // the shared end exists before the switch
    r.send(8, 0, 64.f, 1.f); // pedal down: the release below is held back
    r.key(C);
    r.key(C, 0.f);
    r.clock(1);
    BOOST_TEST(r.sink.noteOnKeys() == std::vector<int32_t>({ C }));
    BOOST_TEST(r.listener.codes == std::vector<int32_t>({ 74, 75 }));
    r.sink.events.clear();
    r.block().onOff = 0;
    r.send(0, 0, 62.f, 0.7f, 5);
    const std::vector<KT_MidiEvent> expected { KT_MidiEvent(6, 0, 0.f, 0.f, 5),
        KT_MidiEvent(0, 0, 62.f, 0.7f, 5) };
    BOOST_TEST(r.sink.events == expected, boost::test_tools::per_element());
    BOOST_TEST(r.arp->getPattern().getNumHeld() == 0);
    BOOST_TEST(r.arp->getPattern().getSoundingNote().velocity == 0.f);
    // On again: one all-notes-off, and a fresh first key sends 74.
    r.sink.events.clear();
    r.block().onOff = 1;
    r.key(E);
    BOOST_TEST(r.sink.events == std::vector<KT_MidiEvent>({ KT_MidiEvent(6, 0, 0.f, 0.f, 0) }),
        boost::test_tools::per_element());
    BOOST_TEST(r.listener.codes == std::vector<int32_t>({ 74, 75, 74 }));
}

BOOST_AUTO_TEST_CASE(OffWhileKeysHeldSendsLastKeyMessage)
{
    ArpRig r;
    r.key(C);
    r.key(E);
    r.block().onOff = 0;
    r.send(10, 0, 0.f, 0.f);
    BOOST_TEST(r.listener.codes == std::vector<int32_t>({ 74, 75 }));
    BOOST_TEST(r.arp->getHeldKeyCount() == 0);
}

BOOST_AUTO_TEST_CASE(KeyMessagesFollowPlayedKeysOnly)
{
    ArpRig r;
    r.send(8, 0, 64.f, 1.f);
    r.key(C);
    r.key(E);
    BOOST_TEST(r.listener.codes == std::vector<int32_t>({ 74 }));
    r.key(C, 0.f);
    r.key(E, 0.f);
    BOOST_TEST(r.listener.codes == std::vector<int32_t>({ 74, 75 })); // the pedal does not delay it
    r.key(G);
    r.send(6, 0, 0.f, 0.f);
    BOOST_TEST(r.listener.codes == std::vector<int32_t>({ 74, 75, 74, 75 }));
    BOOST_TEST(r.arp->getHeldKeyCount() == 0);
    r.key(G, 0.f); // an unmatched release changes nothing
    BOOST_TEST(r.listener.codes.size() == 4u);
}

// Played notes never reach the voices; the pattern does, one note at a time.
BOOST_DATA_TEST_CASE(Directions,
    bdata::make({ 0, 1, 2, 3, 4 })
        ^ bdata::make({ std::vector<int32_t> { G, C, E, G, C, E },
            std::vector<int32_t> { C, E, G, C, E, G }, std::vector<int32_t> { G, E, C, G, E, C },
            std::vector<int32_t> { C, E, G, E, C, E, G, E },
            std::vector<int32_t> { C, E, G, G, E, C, C, E, G, G, E, C } }),
    direction, expected)
{
    ArpRig r;
    r.set(direction, 1, 0, 0, 0);
    // Played order G, C, E; "played" follows it, the others sort by key.
    r.key(G);
    r.key(C);
    r.key(E);
    BOOST_TEST(r.sink.events.empty());
    BOOST_TEST(r.play(int32_t(expected.size())) == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(RandomDirectionPlaysOnlyHeldKeys)
{
    ArpRig r;
    r.set(5, 1, 0, 0, 0);
    r.key(C);
    r.key(E);
    r.key(G);
    const std::vector<int32_t> keys = r.play(60);
    BOOST_TEST(keys.size() == 60u);
    const std::set<int32_t> seen(keys.begin(), keys.end());
    BOOST_TEST((seen == std::set<int32_t> { C, E, G }));
}

BOOST_DATA_TEST_CASE(OctavesAndOrders,
    bdata::make({ 0, 0, 3, 1, 2, 0 }) ^ bdata::make({ 2, 1, 3, 3, 2, 3 })
        ^ bdata::make({ std::vector<int32_t> { C }, std::vector<int32_t> { C, E },
            std::vector<int32_t> { C, E }, std::vector<int32_t> { C },
            std::vector<int32_t> { C, E }, std::vector<int32_t> { C, E } })
        ^ bdata::make(
            { std::vector<int32_t> { 60, 72, 60, 72, 60 }, std::vector<int32_t> { 60, 64, 60, 64 },
                std::vector<int32_t> { 60, 72, 84, 64, 76, 88, 60 },
                std::vector<int32_t> { 60, 72, 84, 72, 60, 72, 84 },
                std::vector<int32_t> { 60, 76, 60, 76 },
                std::vector<int32_t> { 60, 64, 72, 76, 84, 88, 60 } }),
    order, octaves, keys, expected)
{
    ArpRig r;
    r.set(1, octaves, 0, 0, order);
    for (int32_t k : keys)
        r.key(k);
    BOOST_TEST(r.play(int32_t(expected.size())) == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(NewNoteStartsBeforeTheOldOneEnds)
{
    ArpRig r;
    r.set(1, 2, 0, 0, 0);
    r.key(C, 0.5f, 3);
    r.play(3);
    const std::vector<KT_MidiEvent> expected { KT_MidiEvent(0, 3, 60.f, 0.5f, 0),
        KT_MidiEvent(0, 3, 72.f, 0.5f, 0), KT_MidiEvent(0, 3, 60.f, 0.f, 0),
        KT_MidiEvent(0, 3, 60.f, 0.5f, 0), KT_MidiEvent(0, 3, 72.f, 0.f, 0) };
    BOOST_TEST(r.sink.notes() == expected, boost::test_tools::per_element());
    // The clock events themselves travel on unchanged.
    BOOST_TEST(r.sink.count(11) == 9u);
}

BOOST_DATA_TEST_CASE(MultiplySetsTheStepLength, bdata::make({ 0, 1, 2, 3, 4 }), multiply)
{
    ArpRig r;
    r.set(1, 1, multiply, 0, 0);
    r.key(C);
    r.key(E);
    r.clock(64 * 4); // 64 ticks
    BOOST_TEST(r.sink.noteOnKeys().size() == size_t(64 >> multiply));
}

BOOST_AUTO_TEST_CASE(StepPerClockIgnoresMultiply)
{
    ArpRig r;
    r.set(1, 1, 4, 0, 0);
    r.arp->setStepPerClock(1);
    r.key(C);
    r.clock(4 * 8);
    BOOST_TEST(r.sink.noteOnKeys().size() == 8u);
}

BOOST_AUTO_TEST_CASE(RestartAfterBeatsAndMeters)
{
    ArpRig r;
    r.set(1, 1, 0, 2, 0); // restart after 5 beats
    for (int32_t k : { C, E, G, B })
        r.key(k);
    std::vector<int32_t> keys;
    std::vector<float> resets, beats;
    for (int32_t step = 0; step < 10; ++step) {
        r.sink.events.clear();
        r.clock(step == 0 ? 1 : 4);
        const std::vector<int32_t> on = r.sink.noteOnKeys();
        BOOST_REQUIRE(on.size() == 1u);
        keys.push_back(on[0]);
        resets.push_back(r.block().resetMeter);
        beats.push_back(r.block().beatMeter);
    }
    BOOST_TEST(keys == std::vector<int32_t>({ C, E, G, B, C, C, E, G, B, C }),
        boost::test_tools::per_element());
    BOOST_TEST(resets == std::vector<float>({ 1, 0, 0, 0, 0, 1, 0, 0, 0, 0 }),
        boost::test_tools::per_element());
    BOOST_TEST(
        beats == std::vector<float>({ 0.2f, 0.4f, 0.6f, 0.8f, 1.f, 0.2f, 0.4f, 0.6f, 0.8f, 1.f }),
        boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(MetersWithoutRestart)
{
    ArpRig r;
    r.set(1, 2, 1, 0, 0); // two ticks per step
    r.key(C);
    r.clock(1);
    BOOST_TEST(r.block().octaveMeter == 1.f);
    BOOST_TEST(r.block().resetMeter == 1.f);
    BOOST_TEST(r.block().beatMeter == 0.f);
    r.clock(4); // one tick later: phase 1, no step yet
    BOOST_TEST(r.block().octaveMeter == 0.f);
    r.clock(4); // the step: octave 1
    BOOST_TEST(r.block().octaveMeter == 2.f);
    BOOST_TEST(r.block().resetMeter == 0.f);
    BOOST_TEST(r.sink.noteOnKeys() == std::vector<int32_t>({ C, C + 12 }));
}

BOOST_AUTO_TEST_CASE(TransposedKeysStopAt127)
{
    ArpRig r;
    r.set(1, 2, 0, 0, 0);
    r.key(120);
    BOOST_TEST(
        r.play(3) == std::vector<int32_t>({ 120, 127, 120 }), boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(ReleasingAllKeysSendsOneNoteOffForTheSoundingKey)
{
    ArpRig r;
    r.set(1, 2, 0, 0, 0);
    r.key(C);
    r.key(E);
    r.play(4); // C E C+12 E+12: E+12 sounds
    r.sink.events.clear();
    r.key(C, 0.f);
    BOOST_TEST(r.sink.events.empty());
    r.key(E, 0.f);
    BOOST_TEST(r.sink.notes() == std::vector<KT_MidiEvent>({ KT_MidiEvent(0, 0, 76.f, 0.f, 0) }),
        boost::test_tools::per_element());
    // Further clock events play nothing; the next chord starts the pattern again.
    r.clock(8);
    BOOST_TEST(r.sink.notes().size() == 1u);
    r.key(G);
    r.key(B);
    BOOST_TEST(r.play(2) == std::vector<int32_t>({ G, B }), boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(PedalKeepsReleasedKeysInThePattern)
{
    ArpRig r;
    r.key(C);
    r.key(E);
    r.send(8, 0, 64.f, 1.f);
    r.key(C, 0.f);
    BOOST_TEST(r.play(4) == std::vector<int32_t>({ C, E, C, E }), boost::test_tools::per_element());
    r.send(8, 0, 64.f, 0.f);
    BOOST_TEST(r.sink.count(8) == 0u); // the pedal is consumed
    BOOST_TEST(r.arp->getPattern().getNumHeld() == 1);
    r.sink.events.clear();
    r.clock(8);
    BOOST_TEST(
        r.sink.noteOnKeys() == std::vector<int32_t>({ E, E }), boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(VoiceResetForgetsTheSoundingNote)
{
    ArpRig r;
    r.set(1, 2, 0, 0, 0);
    r.key(C);
    r.play(1);
    r.arp->receiveMessage(nullptr, 27, 0, nullptr);
    r.sink.events.clear();
    r.clock(4);
    // C+12 would follow... but nothing sounds, so the octave stays and no note off goes out.
    for (const KT_MidiEvent& e : r.sink.notes())
        BOOST_TEST(e.field2 > 0.f);
    BOOST_TEST(r.sink.notes().size() == 1u);
}

BOOST_AUTO_TEST_CASE(TransportRestartsThePattern)
{
    ArpRig r;
    r.key(C);
    r.key(E);
    r.key(G);
    r.play(2); // C E
    r.sink.events.clear();
    r.send(12, 0, 0.f, 1.f);
    BOOST_TEST(r.sink.events == std::vector<KT_MidiEvent>({ KT_MidiEvent(12, 0, 0.f, 1.f, 0) }),
        boost::test_tools::per_element());
    r.sink.events.clear();
    r.clock(1); // at once, from the start
    BOOST_TEST(r.sink.noteOnKeys() == std::vector<int32_t>({ C }));
}

BOOST_AUTO_TEST_CASE(AllNotesOffEventWhileOn)
{
    ArpRig r;
    r.key(C);
    r.play(1);
    r.sink.events.clear();
    r.send(6, 0, 0.f, 0.f, 3);
    const std::vector<KT_MidiEvent> expected { KT_MidiEvent(0, 0, 60.f, 0.f, 0),
        KT_MidiEvent(6, 0, 0.f, 0.f, 0), KT_MidiEvent(6, 0, 0.f, 0.f, 3) };
    BOOST_TEST(r.sink.events == expected, boost::test_tools::per_element());
    BOOST_TEST(r.arp->getPattern().getNumHeld() == 0);
}

BOOST_AUTO_TEST_CASE(ControlsPassConverted)
{
    ArpRig r;
    r.send(1, 2, 7.f, 0.5f, 9);
    r.send(2, 2, 0.f, -0.25f);
    r.send(4, 2, 61.f, 0.3f);
    r.send(1, 2, 5000.f, 0.3f); // no MIDI form: dropped, not thrown
    const std::vector<KT_MidiEvent> expected { KT_MidiEvent(1, 2, 7.f, 0.5f, 0),
        KT_MidiEvent(2, 2, 0.f, -0.25f, 0), KT_MidiEvent(4, 2, 61.f, 0.3f, 0) };
    BOOST_TEST(r.sink.events == expected, boost::test_tools::per_element());
}

BOOST_DATA_TEST_CASE(ForeignNotesAreDroppedAtTheEntry,
    bdata::make({ 128.f, -1.f, 60.f, 60.f, std::numeric_limits<float>::quiet_NaN(), 1.0e30f })
        ^ bdata::make({ 0, 0, 16, -3, 0, 0 }),
    key, channel)
{
    ArpRig r;
    r.send(8, 0, 64.f, 1.f);
    r.send(0, channel, key, 0.9f);
    r.send(0, channel, key, 0.f);
    r.send(8, 0, 64.f, 0.f);
    r.clock(8);
    BOOST_TEST(r.sink.notes().empty());
    BOOST_TEST(r.listener.codes.empty());
    BOOST_TEST(r.arp->getHeldKeyCount() == 0);
    BOOST_TEST(r.arp->getPattern().getNumHeld() == 0);
    r.key(C);
    BOOST_TEST(r.play(1) == std::vector<int32_t>({ C }));
}

BOOST_AUTO_TEST_CASE(OutOfRangeParametersAreClamped)
{
    ArpRig r;
    r.set(99, 0, 40, 13, 77);
    r.key(C);
    r.key(E);
    const std::vector<int32_t> keys = r.play(4);
    BOOST_TEST(keys.size() >= 1u);
    r.set(-5, -1, -3, -1, -1);
    r.clock(64);
    for (int32_t k : r.sink.noteOnKeys())
        BOOST_TEST((k == C || k == E));
}

// Without a next link the chain's assertion fires inside; the entry drops the event, never throws.
BOOST_AUTO_TEST_CASE(NoNextLinkNeverThrows)
{
    ArpRig r;
    r.arp->mMidiChainNext = nullptr;
    BOOST_CHECK_NO_THROW(r.key(C));
    BOOST_CHECK_NO_THROW(r.clock(8));
    BOOST_CHECK_NO_THROW(r.send(6, 0, 0.f, 0.f));
    r.arp->mMidiChainNext = &r.sink;
    r.key(E);
    BOOST_TEST(r.play(1) == std::vector<int32_t>({ E }));
}

// The trigger clock drives the arpeggiator over rendered passes of a playing host.
BOOST_AUTO_TEST_CASE(DrivenByTheTriggerClock)
{
    ArpRig r;
    KT_TriggerClock clock(&r.audioMan, "CLK: ARP Clock");
    CircuitTest::Memory clockMemory(&clock, &r.rig.io);
    KT_ProcessFrame frame {};
    frame.myParams = clock.getSharedMemory();
    frame.module = &clock;
    frame.callback = clock.getProcessCallback(&r.rig.io);
    frame.built = 1;
    frame.frameFlags = 3;
    clock.mMidiChainNext = r.arp.get();
    *static_cast<float*>(clock.getParameterPointer(0)) = 100.f;
    *static_cast<int32_t*>(clock.getParameterPointer(1)) = 2; // 8 ticks per whole note
    *static_cast<float*>(clock.getParameterPointer(2)) = 0.f;
    *static_cast<int32_t*>(clock.getParameterPointer(3)) = 1;
    r.rig.io.mSampleRate = 48000.f;
    r.rig.io.mTempo = 120.0;
    r.rig.io.mPlaying = 1;
    r.rig.io.mQuarter = 0.0;
    const double quartersPerPass = 64.0 * 120.0 / (60.0 * 48000.0);

    clock.processMidiEvent(0, 0, float(C), 0.8f, 0);
    clock.processMidiEvent(0, 0, float(E), 0.8f, 0);
    clock.processMidiEvent(0, 0, float(G), 0.8f, 0);
    // Eight quarters: sixteen ticks, one step each.
    const int32_t passes = int32_t(8.0 / quartersPerPass);
    for (int32_t k = 0; k < passes; ++k) {
        CircuitTest::render(frame, 0, 4, &r.rig.io);
        r.rig.io.mQuarter += quartersPerPass;
    }
    const std::vector<int32_t> keys = r.sink.noteOnKeys();
    BOOST_TEST(keys.size() >= 15u);
    BOOST_TEST(keys.size() <= 17u);
    for (size_t i = 0; i < keys.size(); ++i)
        BOOST_TEST(keys[i] == (std::vector<int32_t> { C, E, G })[i % 3]);
    BOOST_TEST(r.sink.count(11) > 0u);
    BOOST_TEST(r.listener.codes == std::vector<int32_t>({ 74 }));
}

BOOST_AUTO_TEST_SUITE_END()
