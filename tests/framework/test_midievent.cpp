#include <boost/test/unit_test.hpp>

#include "KantilFrame/Midi/KT_MidiEvent.h"
#include "KantilFrame/Objects/KT_MidiEventChain.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Note on, channel 2, key 60, velocity 100, time stamp 17.
const KT_MidiEvent kNoteOn(0, 2, 60.f, 100.f, 17);
const Bytes kNoteOnBytes { 0xE7, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x70, 0x42, 0x00, 0x00, 0xC8, 0x42, 0x11, 0x00, 0x00, 0x00 };

// A pitch-bend event different from the note in every field.
const KT_MidiEvent kBefore(2, 15, 0.f, -1.f, 4000);

std::istringstream streamOf(const Bytes& bytes)
{
    return std::istringstream(std::string(bytes.begin(), bytes.end()));
}

Bytes serialize(const KT_MidiEvent& event)
{
    std::ostringstream s;
    event.write(s);
    const std::string text = s.str();
    return Bytes(text.begin(), text.end());
}

// Records what reaches it; optionally drops notes instead of passing them on.
struct RecordingLink : KT_MidiEventChain {
    std::vector<KT_MidiEvent> received;
    void receiveMidiEvent(
        int32_t type, int32_t id, float field1, float field2, uint32_t timestamp) override
    {
        received.emplace_back(type, id, field1, field2, timestamp);
    }
};

struct NoteFilterLink : RecordingLink {
    void processMidiEvent(
        int32_t type, int32_t id, float field1, float field2, uint32_t timestamp) override
    {
        receiveMidiEvent(type, id, field1, field2, timestamp);
        if (type != 0)
            sendToNext(type, id, field1, field2, timestamp);
    }
};

auto failsAt(int line)
{
    return [line](const char* m) {
        return std::string(m)
            == "Assert failed at KT_Files/KT_Serialization line " + std::to_string(line)
            + ": \"s.good()\"";
    };
}

} // namespace

BOOST_AUTO_TEST_SUITE(MidiEvent)

BOOST_AUTO_TEST_CASE(a_note_serialises_to_its_24_bytes)
{
    const Bytes written = serialize(kNoteOn);
    BOOST_TEST(written == kNoteOnBytes, boost::test_tools::per_element());
    BOOST_TEST(kNoteOn.getSerializedSize() == 24);
    BOOST_TEST(KT_MidiEvent().getSerializedSize() == 24);
}

BOOST_AUTO_TEST_CASE(events_read_back_equal_and_consume_24_bytes)
{
    const std::vector<KT_MidiEvent> events { kNoteOn, kBefore,
        KT_MidiEvent(2, 0, 0.f, 8191.f / 8192.f, 0), KT_MidiEvent(4, 3, -1.f, 64.f / 127.f, 63),
        KT_MidiEvent(12, 9, 1.f, 3.f, 0xFFFFFFFFu) };
    std::ostringstream out;
    for (const KT_MidiEvent& e : events)
        KT_Serialization::writeObject(out, e);
    BOOST_TEST(out.str().size() == 24 * events.size());

    std::istringstream in(out.str());
    for (const KT_MidiEvent& e : events) {
        KT_MidiEvent read;
        KT_Serialization::readObject(in, read);
        BOOST_TEST((read == e));
    }
    BOOST_TEST(in.tellg() == std::streampos(24 * events.size()));
}

BOOST_AUTO_TEST_CASE(a_record_without_the_marker_consumes_only_the_marker)
{
    Bytes data = kNoteOnBytes;
    data[0] = 0xE6; // 998
    auto s = streamOf(data);
    KT_MidiEvent event = kBefore;
    event.read(s);
    BOOST_TEST((event == kBefore));
    BOOST_TEST(s.tellg() == std::streampos(4));

    size_t used = 99;
    BOOST_TEST(!event.readFrom(data.data(), data.size(), &used));
    BOOST_TEST(used == 4u);
    BOOST_TEST((event == kBefore));
}

BOOST_AUTO_TEST_CASE(a_record_cut_short_leaves_the_event_unchanged)
{
    // Where the stream ends decides which read fails: marker/type/id, fields, time stamp.
    const std::vector<std::pair<size_t, int>> cuts { { 0, 89 }, { 3, 89 }, { 4, 89 }, { 10, 89 },
        { 12, 107 }, { 16, 107 }, { 19, 107 }, { 20, 98 }, { 23, 98 } };
    for (const auto& [length, line] : cuts) {
        BOOST_TEST_CONTEXT("length " << length)
        {
            const Bytes data(kNoteOnBytes.begin(), kNoteOnBytes.begin() + long(length));
            KT_MidiEvent event = kBefore;
            auto s = streamOf(data);
            BOOST_CHECK_EXCEPTION(event.read(s), const char*, failsAt(line));
            BOOST_TEST((event == kBefore));
        }
    }
}

BOOST_AUTO_TEST_CASE(readFrom_takes_a_whole_record_only)
{
    KT_MidiEvent event = kBefore;
    for (size_t length = 0; length < kNoteOnBytes.size(); ++length) {
        BOOST_TEST_CONTEXT("length " << length)
        {
            size_t used = 99;
            BOOST_TEST(!event.readFrom(kNoteOnBytes.data(), length, &used));
            BOOST_TEST(used == 0u);
            BOOST_TEST((event == kBefore));
        }
    }
    BOOST_TEST(!event.readFrom(nullptr, 24, nullptr));
    BOOST_TEST((event == kBefore));

    Bytes longer = kNoteOnBytes;
    longer.resize(40, 0xAB);
    size_t used = 0;
    BOOST_TEST(event.readFrom(longer.data(), longer.size(), &used));
    BOOST_TEST(used == 24u);
    BOOST_TEST((event == kNoteOn));

    KT_MidiEvent again;
    BOOST_TEST(again.readFrom(kNoteOnBytes.data(), kNoteOnBytes.size(), nullptr));
    BOOST_TEST((again == kNoteOn));
}

BOOST_AUTO_TEST_CASE(writing_to_a_failed_stream_fails_the_first_assertion)
{
    std::ostringstream s;
    s.setstate(std::ios::badbit);
    BOOST_CHECK_EXCEPTION(kNoteOn.write(s), const char*, failsAt(39));
}

BOOST_AUTO_TEST_CASE(a_read_event_travels_the_chain_as_its_five_values)
{
    KT_MidiEvent event;
    auto s = streamOf(kNoteOnBytes);
    event.read(s);

    RecordingLink head, middle, tail;
    head.mMidiChainNext = &middle;
    middle.mMidiChainNext = &tail;
    head.processMidiEvent(event.type, event.id, event.field1, event.field2, event.timestamp);
    for (const RecordingLink* link : { &head, &middle, &tail }) {
        BOOST_REQUIRE(link->received.size() == 1u);
        BOOST_TEST((link->received[0] == kNoteOn));
    }

    // A link that overrides processMidiEvent decides what goes on.
    NoteFilterLink filter;
    RecordingLink after;
    filter.mMidiChainNext = &after;
    filter.processMidiEvent(event.type, event.id, event.field1, event.field2, event.timestamp);
    filter.processMidiEvent(
        kBefore.type, kBefore.id, kBefore.field1, kBefore.field2, kBefore.timestamp);
    BOOST_TEST(filter.received.size() == 2u);
    BOOST_REQUIRE(after.received.size() == 1u);
    BOOST_TEST((after.received[0] == kBefore));
}

BOOST_AUTO_TEST_SUITE_END()
