// Parameter tables of the MIDI modules: the arpeggiator's and the trigger clock's records and
// value lists, and the tables of modules the product declares but does not build.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_Types.h"
#include "ObjectLibrary/MidiModules/KT_MidiModuleTables.h"

#include <cstring>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using namespace KT_MidiModuleTables;

namespace {

struct Row {
    int32_t index;
    const char* shortName;
    const char* longName;
    int32_t type;
    float minValue;
    float maxValue;
    float defaultValue;
    int32_t flags;
};

std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << r.shortName;
}

const Row kArpRows[] = {
    { 0, "Dir", "Direction", 0, 0, 5, 1, 0x4 },
    { 1, "Oct", "Octaves", 0, 1, 4, 1, 0x4 },
    { 2, "CDiv", "Multiply", 0, 0, 4, 0, 0x4 },
    { 3, "Rstrt", "Restart", 0, 0, 12, 0, 0x4 },
    { 4, "MOct", "OctaveMeter", 3, 0, 4, 0, 0 },
    { 5, "MBeat", "BeatMeter", 3, 0, 1, 0, 0 },
    { 6, "MReset", "ResetMeter", 3, 0, 1, 0, 0 },
    { 7, "OnOff", "OnOff", 0, 0, 1, 0, 0x4 },
    { 8, "Order", "Order", 0, 0, 3, 0, 0x4 },
};

const Row kClockRows[] = {
    { 0, "Mult", "Multiply", 1, 50, 200, 100, 0xF },
    { 1, "Base", "TimeBase", 0, 0, 3, 2, 0x4 },
    { 2, "Swing", "Swing", 1, 0, 100, 0, 0xE },
    { 3, "Strict", "Strict Host Sync", 0, 0, 1, 1, 0 },
};

void checkRecord(const ParameterInfo* p, const Row& r)
{
    BOOST_REQUIRE(p != nullptr);
    BOOST_TEST(std::string(p->shortName) == r.shortName);
    BOOST_TEST(std::string(p->longName) == r.longName);
    BOOST_TEST(std::string(p->unitText).empty());
    BOOST_TEST(p->type == r.type);
    BOOST_TEST(p->minValue == r.minValue);
    BOOST_TEST(p->maxValue == r.maxValue);
    BOOST_TEST(p->defaultValue == r.defaultValue);
    BOOST_TEST(p->flags == r.flags);
}

std::vector<std::string> texts(KT_ValueText* list, int32_t count)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < count; ++i)
        out.emplace_back(list[i].text);
    return out;
}

using Texts = std::vector<std::string>;

} // namespace

BOOST_AUTO_TEST_SUITE(MidiModuleTables)

BOOST_DATA_TEST_CASE(ArpeggiatorRecords, bdata::make(kArpRows), row)
{
    const ParameterInfo* p = arpeggiatorParameter(row.index);
    checkRecord(p, row);
    BOOST_TEST(p->revision == (row.index == kArpOrder ? 2033 : 0));
}

BOOST_DATA_TEST_CASE(TriggerClockRecords, bdata::make(kClockRows), row)
{
    const ParameterInfo* p = triggerClockParameter(row.index);
    checkRecord(p, row);
    BOOST_TEST(p->revision == 0);
}

BOOST_AUTO_TEST_CASE(IndicesOutsideTheTablesHaveNoRecord)
{
    for (int32_t index : { -1, 9, 1000 })
        BOOST_TEST(arpeggiatorParameter(index) == nullptr);
    for (int32_t index : { -1, 4, 1000 })
        BOOST_TEST(triggerClockParameter(index) == nullptr);
}

BOOST_AUTO_TEST_CASE(ArpeggiatorListsHaveMaxPlusOneEntries)
{
    const std::vector<std::pair<int32_t, Texts>> expected = {
        { 0, { "played", "up", "down", "up+dn 1", "up+dn 2", "random" } },
        { 2, { "1x", "2x", "4x", "8x", "16x" } },
        { 3, { "none", "4", "5", "6", "7", "8", "9", "10", "12", "14", "16", "24", "32" } },
        { 8, { "serial", "round", "leap", "repeat" } },
    };
    for (const auto& [index, names] : expected) {
        KT_ValueText* list = nullptr;
        const int32_t count = arpeggiatorValueList(index, &list);
        BOOST_TEST_CONTEXT("index " << index)
        {
            BOOST_REQUIRE(list != nullptr);
            BOOST_TEST(count == int32_t(names.size()));
            BOOST_TEST(count == int32_t(arpeggiatorParameter(index)->maxValue) + 1);
            BOOST_TEST(texts(list, count) == names, boost::test_tools::per_element());
        }
    }
    KT_ValueText* list = nullptr;
    arpeggiatorValueList(kArpRestart, &list);
    BOOST_TEST(std::string(list[7].text) == "10");
    arpeggiatorValueList(kArpMultiply, &list);
    BOOST_TEST(std::string(list[4].text) == "16x");
}

BOOST_AUTO_TEST_CASE(ListsAreHandedOutOnlyForTheirIndices)
{
    for (int32_t index : { -1, 1, 4, 5, 6, 7, 9 }) {
        KT_ValueText* list = nullptr;
        BOOST_TEST(arpeggiatorValueList(index, &list) == 0);
        BOOST_TEST(list == nullptr);
    }
    for (int32_t index : { -1, 0, 2, 3, 4 }) {
        KT_ValueText* list = nullptr;
        BOOST_TEST(triggerClockValueList(index, &list) == 0);
        BOOST_TEST(list == nullptr);
    }
    KT_ValueText* list = nullptr;
    BOOST_TEST(triggerClockValueList(kClockTimeBase, &list) == 4);
    BOOST_REQUIRE(list != nullptr);
    BOOST_TEST(texts(list, 4) == (Texts { "1/32", "1/16", "1/8", "1/4" }),
        boost::test_tools::per_element());
    // A null destination only asks for the count.
    BOOST_TEST(triggerClockValueList(kClockTimeBase, nullptr) == 4);
}

BOOST_AUTO_TEST_CASE(ArpeggiatorUnreadLists)
{
    KT_ValueText* list = nullptr;
    BOOST_TEST(arpeggiatorModeList(&list) == 3);
    BOOST_TEST(
        texts(list, 3) == (Texts { "Manual", "Gate", "Once" }), boost::test_tools::per_element());
    BOOST_TEST(arpeggiatorRecordList(&list) == 3);
    BOOST_TEST(texts(list, 3) == (Texts { "Offline", "Record", "Play" }),
        boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(HoldAndKeyControlTables)
{
    checkRecord(holdParameter(0), { 0, "Hold", "Hold", 0, 0, 1, 0, 0x4 });
    BOOST_TEST(holdParameter(1) == nullptr);
    checkRecord(keyControlParameter(0), { 0, "MidOn", "Key Control", 0, 0, 1, 0, 0x8000 });
    checkRecord(keyControlParameter(1), { 1, "Offst", "Offset", 0, 0, 9, 3, 0x8000 });
    KT_ValueText* list = nullptr;
    BOOST_TEST(keyControlValueList(0, &list) == 0);
    BOOST_TEST(keyControlValueList(1, &list) == 10);
    BOOST_TEST(
        texts(list, 10) == (Texts { "C-2", "C-1", "C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7" }),
        boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(StepSequenceTable)
{
    BOOST_TEST(kSequenceNumParameters == 56);
    checkRecord(sequenceParameter(0), { 0, "Notes", "Send Notes", 0, 0, 1, 0, 0 });
    checkRecord(sequenceParameter(1), { 1, "Mode", "Mode", 0, 0, 0, 0, 0 });
    checkRecord(sequenceParameter(2), { 2, "Step", "StepLED", 3, 0, 99, 0, 0 });
    checkRecord(sequenceParameter(3), { 3, "N1", "Note  1", 0, -24, 24, 0, 0 });
    checkRecord(sequenceParameter(18), { 18, "N16", "Note 16", 0, -24, 24, 0, 0 });
    checkRecord(sequenceParameter(19), { 19, "M1", "Mode  1", 0, 0, 5, 0, 0 });
    checkRecord(sequenceParameter(34), { 34, "M16", "Mode 16", 0, 0, 5, 0, 0 });
    checkRecord(sequenceParameter(35), { 35, "Steps", "NumSteps", 0, 1, 16, 8, 0x80 });
    checkRecord(sequenceParameter(36), { 36, "NtTrsp", "NoteTransport", 0, 0, 1, 0, 0 });
    checkRecord(sequenceParameter(37), { 37, "Start", "Start", 0, 0, 1, 0, 0x80 });
    checkRecord(sequenceParameter(38), { 38, "Stop", "Stop", 0, 0, 1, 0, 0x80 });
    checkRecord(sequenceParameter(39), { 39, "Pause", "Pause", 0, 0, 1, 0, 0x80 });
    checkRecord(sequenceParameter(40), { 40, "Mod1", "Modulation  1", 1, -100, 100, 0, 0 });
    checkRecord(sequenceParameter(55), { 55, "Mod16", "Modulation 16", 1, -100, 100, 0, 0 });
    BOOST_TEST(sequenceParameter(56) == nullptr);

    KT_ValueText* list = nullptr;
    BOOST_TEST(sequenceValueList(18, &list) == 0);
    BOOST_TEST(sequenceValueList(35, &list) == 0);
    BOOST_TEST(sequenceValueList(19, &list) == 6);
    BOOST_TEST(texts(list, 6) == (Texts { "-", "tie", "skip", "turn", "wait", "rnd" }),
        boost::test_tools::per_element());
    BOOST_TEST(sequenceValueList(34, &list) == 6);
}

BOOST_AUTO_TEST_SUITE_END()
