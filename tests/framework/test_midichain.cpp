// The MIDI module elements: dispatch by type, the null chain end, the sustain pedal, the held-note
// list and its queries, controller conversion, and the proxy that turns calls back into events.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Objects/KT_MidiEventChain.h"
#include "ObjectLibrary/MidiModules/ControlEvent.h"
#include "ObjectLibrary/MidiModules/KT_NoteList.h"
#include "ObjectLibrary/MidiModules/MM_Chord.h"
#include "ObjectLibrary/MidiModules/MM_KT_Proxy.h"
#include "ObjectLibrary/MidiModules/MM_PedalHandler.h"
#include "tests/framework/MidiEventPrint.h"
#include "tests/support/TestLog.h"

#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

/** A chain element that records every call it receives. */
struct Recorder : MM_MidiModule {
    std::vector<MM_Note> notes;
    std::vector<ControlEvent> controls;
    int32_t allOff = 0;
    std::vector<float> pedals;
    std::vector<std::pair<float, float>> clocks;
    std::vector<KT_MidiEvent> passed;
    bool processEvent(KT_MidiEvent e) override
    {
        if (e.type == 5 || e.type == 6 || e.type == 7 || e.type >= 9)
            passed.push_back(e);
        return MM_MidiModule::processEvent(e);
    }
    void noteEvent(const MM_Note* e) override { notes.push_back(*e); }
    void controlEvent(ControlEvent e) override { controls.push_back(e); }
    void allNotesOff() override { ++allOff; }
    void sustainPedal(float v) override { pedals.push_back(v); }
    void clockEvent(float p, float s) override { clocks.emplace_back(p, s); }
};

/** A MIDI chain link that records the events reaching it. */
struct ChainSink : KT_MidiEventChain {
    std::vector<KT_MidiEvent> events;
    void processMidiEvent(int32_t type, int32_t id, float f1, float f2, uint32_t ts) override
    {
        events.emplace_back(type, id, f1, f2, ts);
    }
};

bool isMessage(const char* m, const char* text)
{
    return std::string(m).find(text) != std::string::npos;
}

MM_Note note(int32_t channel, int32_t key, float velocity)
{
    return MM_Note { channel, key, velocity };
}

} // namespace

BOOST_AUTO_TEST_SUITE(MidiChain)

BOOST_AUTO_TEST_CASE(NewElementsEndInTheNullElement)
{
    MM_MidiModule plain;
    BOOST_TEST(plain.getNext() == MM_MidiModule::nullModule());
    MM_MidiModule* end = MM_MidiModule::nullModule();
    BOOST_TEST(!end->processEvent(KT_MidiEvent(0, 0, 60.f, 1.f, 0)));
    BOOST_CHECK_EXCEPTION(end->setNext(&plain), const char*,
        [](const char* m) { return isMessage(m, "\"Can't setNext on null object!\""); });
    // A plain element passes an unconsumed event to the end, which reports it unconsumed.
    BOOST_TEST(!plain.processEvent(KT_MidiEvent(9, 0, 0.f, 0.f, 0)));
    BOOST_TEST(plain.processEvent(KT_MidiEvent(0, 0, 60.f, 1.f, 0)));
}

BOOST_AUTO_TEST_CASE(ProcessEventDispatchesByType)
{
    MM_MidiModule head;
    Recorder r;
    head.setNext(&r);
    BOOST_TEST(MM_MidiModule::feedEvent(&head, 0, 3, 60.7f, 0.5f, 9));
    BOOST_TEST(head.processEvent(KT_MidiEvent(1, 2, 74.f, 0.25f, 0)));
    BOOST_TEST(head.processEvent(KT_MidiEvent(2, 1, 0.f, -0.5f, 0)));
    BOOST_TEST(head.processEvent(KT_MidiEvent(3, 0, 1.f, 0.75f, 0)));
    BOOST_TEST(head.processEvent(KT_MidiEvent(4, 0, 61.f, 0.1f, 0)));
    BOOST_TEST(head.processEvent(KT_MidiEvent(8, 0, 64.f, 0.9f, 0)));
    BOOST_TEST(head.processEvent(KT_MidiEvent(11, 0, 2.5f, 0.25f, 0)));
    // All notes off: the element's own allNotesOff, then the event travels on.
    BOOST_TEST(!head.processEvent(KT_MidiEvent(6, 0, 0.f, 0.f, 0)));
    BOOST_TEST(!head.processEvent(KT_MidiEvent(10, 4, 1.f, 2.f, 3)));

    BOOST_REQUIRE(r.notes.size() == 1u);
    BOOST_TEST(r.notes[0].channel == 3);
    BOOST_TEST(r.notes[0].key == 60);
    BOOST_TEST(r.notes[0].velocity == 0.5f);
    BOOST_REQUIRE(r.controls.size() == 4u);
    BOOST_TEST(r.controls[0].controller == 74);
    BOOST_TEST(r.controls[0].channel == 2);
    BOOST_TEST(r.controls[1].controller == -1);
    BOOST_TEST(r.controls[2].controller == 1);
    BOOST_TEST(r.controls[3].controller == 1161);
    BOOST_TEST(r.pedals == std::vector<float>({ 0.9f }));
    BOOST_REQUIRE(r.clocks.size() == 1u);
    BOOST_TEST(r.clocks[0].first == 2.5f);
    // Once from the head's allNotesOff (passed on by default), once as the travelling event.
    BOOST_TEST(r.allOff == 2);
    BOOST_REQUIRE(r.passed.size() == 2u);
    BOOST_TEST(r.passed[0] == KT_MidiEvent(6, 0, 0.f, 0.f, 0));
    BOOST_TEST(r.passed[1] == KT_MidiEvent(10, 4, 1.f, 2.f, 3));
}

// Keys and channels from outside are dropped at the entry, before any element indexes a table.
BOOST_DATA_TEST_CASE(ForeignNotesAreDroppedAtTheEntry,
    bdata::make({ 128.f, 1000.f, -1.f, -1.0e9f, 60.f, 60.f, 60.f,
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        ^ bdata::make({ 0, 0, 0, 0, 16, -1, 1 << 20, 0, 0 }),
    key, channel)
{
    MM_PedalHandler pedal;
    Recorder r;
    pedal.setNext(&r);
    BOOST_TEST(pedal.processEvent(KT_MidiEvent(8, 0, 64.f, 1.f, 0)));
    BOOST_TEST(pedal.processEvent(KT_MidiEvent(0, channel, key, 0.8f, 0)));
    BOOST_TEST(pedal.processEvent(KT_MidiEvent(0, channel, key, 0.f, 0)));
    BOOST_TEST(pedal.processEvent(KT_MidiEvent(8, 0, 64.f, 0.f, 0)));
    BOOST_TEST(r.notes.empty());
}

BOOST_AUTO_TEST_CASE(NegativeKeyIsLoggedAndDropped)
{
    ZarnTest::LogCapture log;
    Recorder r;
    MM_MidiModule head;
    head.setNext(&r);
    BOOST_TEST(head.processEvent(KT_MidiEvent(0, 0, -5.f, 0.5f, 0)));
    BOOST_TEST(r.notes.empty());
    KT_RTLog::drain();
    BOOST_TEST(log.contains("key -5 not in range 0-127"));
}

BOOST_AUTO_TEST_CASE(PedalDefersNoteOffsUntilPedalUp)
{
    MM_PedalHandler pedal;
    Recorder r;
    pedal.setNext(&r);
    MM_MidiModule::feedEvent(&pedal, 8, 0, 64.f, 0.5f, 0);
    for (int32_t k = 0; k < 2; ++k) {
        MM_MidiModule::feedEvent(&pedal, 0, 2, 60.f, 0.7f, 0);
        MM_MidiModule::feedEvent(&pedal, 0, 2, 60.f, 0.f, 0);
    }
    BOOST_REQUIRE(r.notes.size() == 2u); // the two note ons only
    BOOST_TEST(r.notes[0].velocity == 0.7f);
    BOOST_TEST(r.notes[1].velocity == 0.7f);
    BOOST_TEST(r.pedals.empty()); // the pedal value is consumed
    MM_MidiModule::feedEvent(&pedal, 8, 0, 64.f, 0.f, 0);
    BOOST_REQUIRE(r.notes.size() == 4u);
    for (int32_t i = 2; i < 4; ++i) {
        BOOST_TEST(r.notes[i].channel == 2);
        BOOST_TEST(r.notes[i].key == 60);
        BOOST_TEST(r.notes[i].velocity == 0.f);
    }
    BOOST_TEST(r.allOff == 0);
    // Released once: a second pedal up sends nothing more.
    MM_MidiModule::feedEvent(&pedal, 8, 0, 64.f, 0.f, 0);
    BOOST_TEST(r.notes.size() == 4u);
}

BOOST_DATA_TEST_CASE(PedalThreshold,
    bdata::make({ 0.0005f, 0.f, -1.f, 0.001f, 1.f })
        ^ bdata::make({ true, true, true, false, false }),
    value, passesAtOnce)
{
    MM_PedalHandler pedal;
    Recorder r;
    pedal.setNext(&r);
    pedal.sustainPedal(value);
    const MM_Note off = note(0, 64, 0.f);
    pedal.noteEvent(&off);
    BOOST_TEST(r.notes.size() == (passesAtOnce ? 1u : 0u));
}

BOOST_AUTO_TEST_CASE(AllNotesOffReleasesDeferredThenTravelsOn)
{
    MM_PedalHandler pedal;
    Recorder r;
    pedal.setNext(&r);
    pedal.sustainPedal(1.f);
    const MM_Note a = note(5, 70, 0.f), b = note(1, 72, 0.f);
    pedal.noteEvent(&a);
    pedal.noteEvent(&b);
    BOOST_TEST(r.notes.empty());
    BOOST_TEST(!pedal.processEvent(KT_MidiEvent(6, 0, 0.f, 0.f, 0)));
    // Swept channel by channel: channel 1 before channel 5.
    BOOST_REQUIRE(r.notes.size() == 2u);
    BOOST_TEST(r.notes[0].channel == 1);
    BOOST_TEST(r.notes[0].key == 72);
    BOOST_TEST(r.notes[1].channel == 5);
    BOOST_TEST(r.notes[1].key == 70);
    // The pedal handler does not call next's allNotesOff itself; the travelling event does.
    BOOST_TEST(r.allOff == 1);
    BOOST_TEST(r.passed.size() == 1u);
}

BOOST_AUTO_TEST_CASE(ChordCollectsHeldNotes)
{
    MM_Chord chord;
    Recorder r;
    chord.setNext(&r);
    const MM_Note on60 = note(0, 60, 0.5f), on64 = note(1, 64, 0.6f), on60b = note(2, 60, 0.7f);
    const MM_Note off60 = note(9, 60, 0.f), negative = note(0, 64, -1.f);
    chord.noteEvent(&on60);
    chord.noteEvent(&on64);
    chord.noteEvent(&on60b);
    chord.noteEvent(&off60); // any channel: removes the first 60
    chord.noteEvent(&negative); // neither added nor removed
    BOOST_TEST(chord.getNumNotes() == 2);
    BOOST_TEST(chord.getNotes().get(0).key == 64);
    BOOST_TEST(chord.getNotes().get(1).key == 60);
    BOOST_TEST(chord.getNotes().get(1).channel == 2);
    BOOST_TEST(r.notes.size() == 5u); // every note goes on
    chord.allNotesOff();
    BOOST_TEST(chord.getNumNotes() == 0);
    BOOST_TEST(r.allOff == 0);
}

BOOST_AUTO_TEST_CASE(ChordStopsAtCapacity)
{
    MM_Chord chord;
    for (int32_t i = 0; i < 300; ++i) {
        const MM_Note on = note(0, i % 128, 1.f);
        chord.noteEvent(&on);
    }
    BOOST_TEST(chord.getNumNotes() == 256);
    KT_NoteList list;
    for (int32_t i = 0; i < 256; ++i)
        list.add(note(0, 1, 1.f));
    BOOST_CHECK_EXCEPTION(list.add(note(0, 1, 1.f)), const char*,
        [](const char* m) { return isMessage(m, "\"numEvents < MaxNumEvents\""); });
    BOOST_CHECK_EXCEPTION(KT_NoteList().get(0), const char*,
        [](const char* m) { return isMessage(m, "\"i + nextEvent < numEvents\""); });
}

BOOST_AUTO_TEST_CASE(NoteListQueries)
{
    KT_NoteList list;
    BOOST_TEST(list.lowest().key == 127);
    BOOST_TEST(list.lowest().velocity == 0.f);
    BOOST_TEST(list.highest().velocity == 0.f);
    BOOST_TEST(list.first().velocity == 0.f);
    BOOST_TEST(list.random().velocity == 0.f);
    list.add(note(0, 67, 0.3f));
    list.add(note(1, 60, 0.4f));
    list.add(note(2, 72, 0.5f));
    BOOST_TEST(list.nextAbove(64).key == 67);
    BOOST_TEST(list.nextAbove(72).velocity == 0.f);
    BOOST_TEST(list.nextBelow(60).velocity == 0.f);
    BOOST_TEST(list.nextBelow(60).key == 0);
    BOOST_TEST(list.nextBelow(70).key == 67);
    BOOST_TEST(list.lowest().key == 60);
    BOOST_TEST(list.highest().key == 72);
    BOOST_TEST(list.first().key == 67);
    BOOST_TEST(list.nextInPlayOrder(67).key == 60);
    BOOST_TEST(list.nextInPlayOrder(72).velocity == 0.f); // the last entry has no follower
    BOOST_TEST(list.findKey(60).channel == 1);
    BOOST_TEST(list.findKey(61).velocity == 0.f);
    // Ties go to the later entry.
    list.add(note(7, 60, 0.9f));
    BOOST_TEST(list.lowest().channel == 7);
    BOOST_TEST(list.findKey(60).channel == 7);
    for (int32_t i = 0; i < 50; ++i)
        BOOST_TEST(list.random().velocity > 0.f);
}

BOOST_DATA_TEST_CASE(ControlEventFromMidi,
    bdata::make({ 1, 2, 3, 4 }) ^ bdata::make({ 74.9f, 0.f, 1.f, 61.f })
        ^ bdata::make({ 74, -1, 1, 1161 }),
    type, field1, controller)
{
    const ControlEvent c = ControlEvent::fromMidiEvent(KT_MidiEvent(type, 5, field1, 0.25f, 77));
    BOOST_TEST(c.controller == controller);
    BOOST_TEST(c.channel == 5);
    BOOST_TEST(c.value == 0.25f);
    BOOST_TEST(c.time == 0);
}

BOOST_AUTO_TEST_CASE(ControlEventBadTypeLogs)
{
    ZarnTest::LogCapture log;
    const ControlEvent c = ControlEvent::fromMidiEvent(KT_MidiEvent(9, 5, 3.f, 0.25f, 0));
    BOOST_TEST(c.channel == -99);
    BOOST_TEST(c.controller == 0);
    BOOST_TEST(c.value == 0.f);
    KT_RTLog::drain();
    BOOST_TEST(log.text().find("ControlEvent fromMidiEvent(KT_MidiEvent e) bad type: 9")
        != std::string::npos);
}

BOOST_DATA_TEST_CASE(ControlEventToMidi,
    bdata::make({ -2, 1, 0, 74, 999, -1, 1000, 1161, 1999 })
        ^ bdata::make({ 3, 3, 1, 1, 1, 2, 4, 4, 4 })
        ^ bdata::make({ 1.f, 1.f, 0.f, 74.f, 999.f, 0.f, -100.f, 61.f, 899.f }),
    controller, type, field1)
{
    ControlEvent c;
    c.channel = 3;
    c.controller = controller;
    c.value = 0.5f;
    BOOST_TEST(c.toMidiEvent() == KT_MidiEvent(type, 3, field1, 0.5f, 0));
}

BOOST_AUTO_TEST_CASE(ControlEventForeignControllerFails)
{
    ControlEvent c;
    c.controller = 2000;
    BOOST_CHECK_EXCEPTION(c.toMidiEvent(), const char*,
        [](const char* m) { return isMessage(m, "\"Can't convert to KT_MidiEvent!\""); });
    KT_MidiEvent out(7, 7, 7.f, 7.f, 7);
    BOOST_TEST(!c.tryToMidiEvent(out));
    BOOST_TEST(out == KT_MidiEvent(7, 7, 7.f, 7.f, 7));
}

BOOST_AUTO_TEST_CASE(ControlEventSerialisation)
{
    ControlEvent c;
    c.channel = 4;
    c.controller = 1161;
    c.value = 0.75f;
    std::stringstream s;
    c.write(s);
    BOOST_TEST(s.str().size() == 12u);
    ControlEvent back;
    back.read(s);
    BOOST_TEST(back.controller == 1161);
    BOOST_TEST(back.value == 0.75f);
    BOOST_TEST(back.channel == 0); // not serialised
    // A record without the tag: the first int is the controller.
    std::stringstream untagged;
    KT_Serialization::writeInt(untagged, 7);
    KT_Serialization::writeFloat(untagged, 0.5f);
    ControlEvent old;
    old.read(untagged);
    BOOST_TEST(old.controller == 7);
    BOOST_TEST(old.value == 0.5f);
}

BOOST_AUTO_TEST_CASE(ProxyTurnsCallsIntoEvents)
{
    MM_KT_Proxy proxy;
    ChainSink notes, controls;
    proxy.setReceivers(&notes, &controls);
    const MM_Note n = note(2, 61, 0.5f);
    proxy.noteEvent(&n);
    proxy.allNotesOff();
    proxy.sustainPedal(0.8f);
    proxy.clockEvent(3.25f, 0.125f);
    proxy.transportEvent(1.5f, 1);
    ControlEvent pressure;
    pressure.channel = 1;
    pressure.controller = 1160;
    pressure.value = 0.3f;
    proxy.controlEvent(pressure);
    ControlEvent cc;
    cc.channel = 1;
    cc.controller = 7;
    cc.value = 0.4f;
    proxy.controlEvent(cc);
    ControlEvent bend;
    bend.controller = -1;
    bend.value = -0.5f;
    proxy.controlEvent(bend);

    const std::vector<KT_MidiEvent> expectNotes { KT_MidiEvent(0, 2, 61.f, 0.5f, 0),
        KT_MidiEvent(6, 0, 0.f, 0.f, 0), KT_MidiEvent(8, 0, 0.f, 0.8f, 0),
        KT_MidiEvent(11, 0, 3.25f, 0.125f, 0), KT_MidiEvent(12, 0, 1.5f, 1.f, 0),
        KT_MidiEvent(4, 1, 60.f, 0.3f, 0) };
    BOOST_TEST(notes.events == expectNotes, boost::test_tools::per_element());
    const std::vector<KT_MidiEvent> expectControls { KT_MidiEvent(1, 1, 7.f, 0.4f, 0),
        KT_MidiEvent(2, 0, 0.f, -0.5f, 0) };
    BOOST_TEST(controls.events == expectControls, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(ProxyPassesUnconsumedEventsAndDropsForeignControllers)
{
    MM_KT_Proxy proxy;
    ChainSink notes;
    proxy.setReceivers(&notes, nullptr);
    // Controls without receiver 2 vanish; a controller with no MIDI form is dropped, not thrown.
    BOOST_TEST(proxy.processEvent(KT_MidiEvent(1, 0, 7.f, 0.5f, 0)));
    BOOST_TEST(proxy.processEvent(KT_MidiEvent(1, 0, 5000.f, 0.5f, 0)));
    BOOST_TEST(
        proxy.processEvent(KT_MidiEvent(1, 0, std::numeric_limits<float>::quiet_NaN(), 0.5f, 0)));
    BOOST_TEST(notes.events.empty());
    BOOST_TEST(!proxy.processEvent(KT_MidiEvent(16, 3, 1.f, 2.f, 44)));
    BOOST_REQUIRE(notes.events.size() == 1u);
    BOOST_TEST(notes.events[0] == KT_MidiEvent(16, 3, 1.f, 2.f, 44));
    // All notes off: once from the proxy's own call, once as the incoming event.
    BOOST_TEST(!proxy.processEvent(KT_MidiEvent(6, 0, 0.f, 0.f, 9)));
    BOOST_REQUIRE(notes.events.size() == 3u);
    BOOST_TEST(notes.events[1] == KT_MidiEvent(6, 0, 0.f, 0.f, 0));
    BOOST_TEST(notes.events[2] == KT_MidiEvent(6, 0, 0.f, 0.f, 9));
}

BOOST_AUTO_TEST_CASE(ProxyAssertsWithoutReceiver)
{
    MM_KT_Proxy proxy;
    BOOST_CHECK_EXCEPTION(proxy.allNotesOff(), const char*,
        [](const char* m) { return isMessage(m, "\"have no receiver.\""); });
    ChainSink notes;
    proxy.setReceivers(&notes, nullptr);
    const MM_Note high = note(0, 128, 1.f);
    BOOST_CHECK_EXCEPTION(proxy.noteEvent(&high), const char*,
        [](const char* m) { return isMessage(m, "\"e.key <= 127\""); });
}

BOOST_AUTO_TEST_SUITE_END()
