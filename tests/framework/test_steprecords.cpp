// Step-sequence records: byte layouts, untagged records, fixed-capacity arrays whose count
// never shortens them, capacities that differ from the reader's, and bad streams.

#include <boost/test/unit_test.hpp>

#include "ObjectLibrary/MidiModules/KT_StepRecords.h"

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Note = MM_Sequence::StepNote;
using Control = MM_Sequence::StepControlEvent;
using NoteArray = ArrayVector<Note, MM_Sequence::kMaxNotes>;
using ControlArray = ArrayVector<Control, MM_Sequence::kMaxControls>;

/** Builds little-endian words. */
struct ByteWriter {
    std::string data;
    ByteWriter& i(int32_t v)
    {
        char b[4];
        for (int k = 0; k < 4; ++k)
            b[k] = char((uint32_t(v) >> (8 * k)) & 0xff);
        data.append(b, 4);
        return *this;
    }
    ByteWriter& f(float v)
    {
        int32_t w;
        std::memcpy(&w, &v, 4);
        return i(w);
    }
};

template <typename T> std::string written(const T& object)
{
    std::ostringstream s;
    object.write(s);
    return s.str();
}

template <typename T> void readFrom(T& object, const std::string& bytes)
{
    std::istringstream s(bytes);
    object.read(s);
}

bool isGoodAssert(const char* m)
{
    // The serialization's stream assertion, from whichever reader hit the end.
    const std::string text(m);
    const std::string head = "Assert failed at KT_Files/KT_Serialization line ";
    const std::string tail = ": \"s.good()\"";
    return text.rfind(head, 0) == 0 && text.size() > head.size() + tail.size()
        && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool sameNote(const Note& a, const Note& b)
{
    return a.value1 == b.value1 && a.value2 == b.value2 && a.value3 == b.value3
        && a.value4 == b.value4 && a.value5 == b.value5;
}

} // namespace

BOOST_AUTO_TEST_SUITE(StepRecords)

BOOST_AUTO_TEST_CASE(DefaultStepNoteWritesTagAndDefaults)
{
    const Note note;
    const std::string expected = ByteWriter().i(789).f(0.f).f(1.f).i(0).i(0).f(1.f).data;
    BOOST_TEST(written(note) == expected);
    BOOST_TEST(note.getSerializedSize() == 24);
}

BOOST_AUTO_TEST_CASE(StepNoteRoundTripAndUntaggedRecord)
{
    Note note;
    note.value1 = -3.5f;
    note.value2 = 0.25f;
    note.value3 = 7;
    note.value4 = -2;
    note.value5 = 9.f;
    Note back;
    readFrom(back, written(note));
    BOOST_TEST(sameNote(back, note));

    // Without the tag the first int is value 1, and four values still follow.
    Note old;
    readFrom(old, ByteWriter().i(5).f(2.f).i(3).i(4).f(0.5f).data);
    BOOST_TEST(old.value1 == 5.f);
    BOOST_TEST(old.value2 == 2.f);
    BOOST_TEST(old.value3 == 3);
    BOOST_TEST(old.value4 == 4);
    BOOST_TEST(old.value5 == 0.5f);
}

BOOST_AUTO_TEST_CASE(StepControlEventLayout)
{
    Control step;
    step.step = 12;
    step.event.controller = 74;
    step.event.value = 0.5f;
    step.event.channel = 3; // not serialised
    BOOST_TEST(step.getSerializedSize() == 20);
    BOOST_TEST(written(step) == ByteWriter().i(709).i(12).i(864).i(74).f(0.5f).data);

    Control back;
    readFrom(back, written(step));
    BOOST_TEST(back.step == 12);
    BOOST_TEST(back.event.controller == 74);
    BOOST_TEST(back.event.value == 0.5f);
    BOOST_TEST(back.event.channel == 0);

    // Untagged step and untagged event: the first ints are the values themselves.
    Control old;
    readFrom(old, ByteWriter().i(40).i(7).f(0.25f).data);
    BOOST_TEST(old.step == 40);
    BOOST_TEST(old.event.controller == 7);
    BOOST_TEST(old.event.value == 0.25f);
}

BOOST_AUTO_TEST_CASE(NoteArrayKeepsAllElementsWhateverTheCount)
{
    auto array = std::make_unique<NoteArray>();
    array->count = 3;
    array->elements[0].value1 = 60.f;
    array->elements[2].value3 = 4;
    array->elements[2047].value5 = 0.125f;
    const std::string bytes = written(*array);
    BOOST_TEST(bytes.size() == 49164u);
    BOOST_TEST(array->getSerializedSize() == 49164);
    BOOST_TEST(bytes.substr(0, 12) == ByteWriter().i(789).i(2048).i(3).data);

    auto back = std::make_unique<NoteArray>();
    readFrom(*back, bytes);
    BOOST_TEST(back->count == 3u);
    bool all = true;
    for (uint32_t k = 0; k < 2048; ++k)
        all = all && sameNote(back->elements[k], array->elements[k]);
    BOOST_TEST(all);
}

BOOST_AUTO_TEST_CASE(ControlArrayUsesTheNoteTag)
{
    auto array = std::make_unique<ControlArray>();
    array->count = 1;
    array->elements[799].step = 99;
    const std::string bytes = written(*array);
    BOOST_TEST(bytes.size() == 16012u);
    BOOST_TEST(bytes.substr(0, 12) == ByteWriter().i(789).i(800).i(1).data);
    BOOST_TEST(bytes.substr(12, 4) == ByteWriter().i(709).data);
    auto back = std::make_unique<ControlArray>();
    readFrom(*back, bytes);
    BOOST_TEST(back->count == 1u);
    BOOST_TEST(back->elements[799].step == 99);
}

BOOST_AUTO_TEST_CASE(StoredCapacityDecidesHowManyElementsAreRead)
{
    using Small = ArrayVector<Note, 2>;
    // Capacity 3 stored, 2 held here: two elements are read, the third stays in the stream.
    Note a, b, c;
    a.value1 = 1.f;
    b.value1 = 2.f;
    c.value1 = 3.f;
    const std::string bytes
        = ByteWriter().i(789).i(3).i(2).data + written(a) + written(b) + written(c) + "tail";
    std::istringstream s(bytes);
    Small small;
    small.read(s);
    BOOST_TEST(small.count == 2u);
    BOOST_TEST(small.elements[0].value1 == 1.f);
    BOOST_TEST(small.elements[1].value1 == 2.f);
    BOOST_TEST(int(s.tellg()) == 12 + 2 * 24);

    // Capacity 1 stored: only element 0 is read; element 1 keeps its value.
    Small partial;
    partial.elements[1].value1 = 42.f;
    readFrom(partial, ByteWriter().i(789).i(1).i(1).data + written(c));
    BOOST_TEST(partial.elements[0].value1 == 3.f);
    BOOST_TEST(partial.elements[1].value1 == 42.f);

    // Untagged: the first int is the count and the capacity is the reader's own.
    Small old;
    readFrom(old, ByteWriter().i(1).data + written(a) + written(b));
    BOOST_TEST(old.count == 1u);
    BOOST_TEST(old.elements[1].value1 == 2.f);
}

BOOST_AUTO_TEST_CASE(CountBeyondCapacityIsHeldAtCapacity)
{
    using Small = ArrayVector<Note, 2>;
    const Note n;
    Small small;
    readFrom(small, ByteWriter().i(789).i(2).i(100000).data + written(n) + written(n));
    BOOST_TEST(small.count == 2u);
    Small old;
    readFrom(old, ByteWriter().i(-1).data + written(n) + written(n));
    BOOST_TEST(old.count == 2u);
}

BOOST_AUTO_TEST_CASE(ParamsLayoutAndDefaultObject)
{
    const MM_Sequence::Params& params = MM_Sequence::defaultParams();
    BOOST_TEST(params.getSerializedSize() == 65176);
    BOOST_TEST(params.notes.count == 0u);
    BOOST_TEST(params.controls.count == 0u);
    const Note defaults;
    bool notesDefault = true;
    for (const Note& n : params.notes.elements)
        notesDefault = notesDefault && sameNote(n, defaults);
    BOOST_TEST(notesDefault);
    bool controlsClear = true;
    for (const Control& c : params.controls.elements)
        controlsClear = controlsClear && c.step == 0 && c.event.controller == 0
            && c.event.value == 0.f && c.event.channel == 0 && c.event.time == 0;
    BOOST_TEST(controlsClear);

    const std::string bytes = written(params);
    BOOST_TEST(bytes.size() == 65176u);
    // The note array comes first, the control array right after it; no tag of its own.
    BOOST_TEST(bytes.substr(49164, 12) == ByteWriter().i(789).i(800).i(0).data);

    auto edited = std::make_unique<MM_Sequence::Params>();
    edited->notes.count = 5;
    edited->notes.elements[4].value2 = 0.75f;
    edited->controls.count = 2;
    edited->controls.elements[1].event.controller = 1105;
    auto back = std::make_unique<MM_Sequence::Params>();
    readFrom(*back, written(*edited));
    BOOST_TEST(back->notes.count == 5u);
    BOOST_TEST(back->notes.elements[4].value2 == 0.75f);
    BOOST_TEST(back->controls.count == 2u);
    BOOST_TEST(back->controls.elements[1].event.controller == 1105);
}

BOOST_AUTO_TEST_CASE(TruncatedStreamFailsTheStreamAssertion)
{
    const std::string bytes = written(Note());
    Note note;
    BOOST_CHECK_EXCEPTION(readFrom(note, bytes.substr(0, 10)), const char*, isGoodAssert);
    auto array = std::make_unique<NoteArray>();
    BOOST_CHECK_EXCEPTION(
        readFrom(*array, ByteWriter().i(789).i(2048).i(1).data + bytes), const char*, isGoodAssert);
    Control control;
    BOOST_CHECK_EXCEPTION(readFrom(control, ByteWriter().i(709).data), const char*, isGoodAssert);
}

BOOST_AUTO_TEST_SUITE_END()
