// Parameter records and value lists of the rotary speaker, the module switch and further modules.

#include "KantilFrame/Modules/KT_FurtherModuleTables.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

struct Expected {
    const char* shortName;
    const char* longName;
    int32_t type;
    float minValue;
    float maxValue;
    float defaultValue;
    int32_t flags;
};

struct TableCase {
    const char* label;
    const ParameterInfo* records;
    std::vector<Expected> rows;
};
std::ostream& operator<<(std::ostream& out, const TableCase& c)
{
    return out << c.label;
}

struct ListCase {
    const char* label;
    const KT_ValueText* list;
    size_t slots;
    std::vector<std::string> expected;
};
std::ostream& operator<<(std::ostream& out, const ListCase& c)
{
    return out << c.label;
}

const KT_FurtherModuleTables& t = KT_FurtherModuleTables::get();

constexpr int32_t CT = KT_PARAM_COMPLEX_TEXT;

const TableCase kTableCases[] = {
    { "rotary", t.rotary,
        { { "Mode", "Mode", 0, 0, 2, 0, 0x20 }, { "Mix", "Mix", 1, 0, 100, 100, 0xf },
            { "Bal", "Balance", 1, 0, 100, 50, 0xf }, { "Drive", "Drive", 1, 0, 100, 0, 0xf },
            { "Stereo", "Stereo", 1, 0, 100, 100, 0xf }, { "Out", "Out", 1, -20, 20, 0, 0xf },
            { "Slow", "Slow", 1, 0, 100, 30, 0xf }, { "Fast", "Fast", 1, 0, 100, 85, 0xf },
            { "RTime", "RiseTime", 1, 0, 100, 50, 0xf },
            { "Cont", "Controller", 0, 0, 3, 0, 0x4 } } },
    { "module switch", t.moduleSwitch, { { "Module", "Module", 0, 0, 1, 0, 0x40c0 } } },
    { "pan and mix stage", t.panMixStage,
        { { "Pan", "Pan", 1, -100, 100, 0, 0xf }, { "Mix", "Mix", 1, 0, 100, 100, 0xf },
            { "PnMd", "Pan Mode", 0, 0, 4, 0, 0x4 },
            { "PnMD", "PanMod Depth", 1, -100, 100, 0, 0xf },
            { "PnMS", "PanMod Source", 0, 0, 0, 0, 0x10 } } },
    { "amplifier stage", t.ampStage,
        { { "Pan", "Pan", 1, -100, 100, 0, 0xf }, { "Vol", "Volume", 1, 0, 100, 100, 0xf },
            { "Gate", "Gate", 0, 0, 1, 0, 0x4 }, { "VCA", "VCA", 1, 0, 100, 100, 0xf },
            { "ModSrc", "Modulation", 0, 0, 0, 0, 0x10 },
            { "ModDpt", "Mod Depth", 1, -100, 100, 0, 0xf } } },
    { "amplifier module", t.ampModule,
        { { "Pan", "Pan", 1, -100, 100, 0, 0xf }, { "Vol", "Volume", 1, 0, 100, 100, 0xf },
            { "Gate", "Gate", 0, 0, 1, 0, 0x4 }, { "VCA", "VCA", 1, 0, 100, 100, 0xf },
            { "ModSrc", "Modulation", 0, 0, 0, 0, 0x10 },
            { "ModDpt", "ModDepth", 1, -100, 100, 0, 0xf },
            { "PanSrc", "PanModulation", 0, 0, 0, 0, 0x10 },
            { "PanDpt", "PanModDepth", 1, -100, 100, 0, 0xf },
            { "AttS", "AttackSmooth", 0, 0, 1, 0, 0x4 } } },
    { "modulation slot", t.modulationSlot,
        { { "Active", "Active", 0, 0, 1, 1, 0x4 }, { "Source", "Source", 0, 0, 0, 0, 0x10 },
            { "Via", "Via Source", 0, 0, 0, 0, 0x10 },
            { "ViaDpt", "Via Depth", 1, -100, 100, 0, 0xf }, { "Dest1", "Dest1", 5, 0, 0, 0, 0 },
            { "Depth1", "Depth1", 1, -100, 100, 0, 0xf }, { "Dest2", "Dest2", 5, 0, 0, 0, 0 },
            { "Depth2", "Depth2", 1, -100, 100, 0, 0xf } } },
    { "groups", t.groups,
        { { "GID", "Group", 0, 0, 10, 0, 0x4 }, { "GrName1", "Group Name 1", CT, 0, 32, 0, 0 },
            { "GrName2", "Group Name 2", CT, 0, 32, 0, 0 },
            { "GrName3", "Group Name 3", CT, 0, 32, 0, 0 },
            { "GrName4", "Group Name 4", CT, 0, 32, 0, 0 },
            { "GrName5", "Group Name 5", CT, 0, 32, 0, 0 },
            { "GrName6", "Group Name 6", CT, 0, 32, 0, 0 },
            { "GrName7", "Group Name 7", CT, 0, 32, 0, 0 },
            { "GrName8", "Group Name 8", CT, 0, 32, 0, 0 },
            { "GrName9", "Group Name 9", CT, 0, 32, 0, 0 },
            { "GrNam10", "Group Name 10", CT, 0, 32, 0, 0 } } },
    { "gates", t.gates,
        { { "GT01", "Gate 01", 0, 0, 2, 0, 0x4 }, { "GT02", "Gate 02", 0, 0, 2, 0, 0x4 } } },
    { "aux values", t.auxValues,
        { { "AuxVal", "AuxVal", 1, 0, 100, 0, 0xf },
            { "AuxBip", "AuxBipolar", 1, -100, 100, 0, 0xf },
            { "AuxSw", "AuxSwitch", 0, 0, 1, 0, 0x4 },
            { "AuxList", "Aux List", 0, 0, 0, 0, 0x4 } } },
    { "grid", t.grid,
        { { "Grid", "Grid Structure", KT_PARAM_COMPLEX_GRID, 0, 780, 0, 0 },
            { "GByp", "Bypass", 0, 0, 1, 0, 0x4 } } },
    { "step modulation", t.stepModulation,
        { { "Mode", "Mode", 0, 0, 3, 0, 0x4 }, { "MSrc", "MSrc", 0, 0, 0, 0, 0x10 },
            { "Stps", "Steps", KT_PARAM_COMPLEX_DATA, 0, 512, 0, 0 },
            { "Run", "Running", KT_PARAM_METER, 0, 1, 0, 0 },
            { "Num", "Number", 0, 0, 15, 0, 0x4 } } },
    { "start switch", t.startSwitch, { { "Start", "StartProcessing", 0, 0, 1, 0, 0x80 } } },
};

std::vector<std::string> groupNames()
{
    std::vector<std::string> names { "None" };
    for (int n = 1; n <= 10; ++n)
        names.push_back("Group " + std::to_string(n));
    return names;
}

std::vector<std::string> stepCounts()
{
    std::vector<std::string> names;
    for (int n = 1; n <= 16; ++n)
        names.push_back(std::to_string(n));
    return names;
}

const ListCase kListCases[] = {
    { "rotary Mode", t.rotaryModeNames, std::size(t.rotaryModeNames),
        { "Normal", "SyncBass", "NoBass" } },
    { "rotary Cont", t.rotaryControllerNames, std::size(t.rotaryControllerNames),
        { "ModWheel", "Control A", "Control B", "Pressure" } },
    { "PnMd", t.panModeNames, std::size(t.panModeNames),
        { "Bal L-R", "Pan L-R", "Bal R-L", "Pan R-L", "Pan Mono" } },
    { "AttS", t.offOnNames, std::size(t.offOnNames), { "off", "on" } },
    { "GID", t.groupNames, std::size(t.groupNames), groupNames() },
    { "GT01/GT02", t.gateNames, std::size(t.gateNames), { "rest", "gate", "tie" } },
    { "GByp", t.gridBypassNames, std::size(t.gridBypassNames), { "Off", "Bypass" } },
    { "step Mode", t.stepModeNames, std::size(t.stepModeNames),
        { "Key", "Map Smooth", "Map Quantise", "Increment" } },
    { "step Num", t.stepCountNames, std::size(t.stepCountNames), stepCounts() },
};

} // namespace

BOOST_AUTO_TEST_SUITE(FurtherModuleTables)

BOOST_DATA_TEST_CASE(records_hold_their_declared_fields, bdata::make(kTableCases), c)
{
    for (size_t i = 0; i < c.rows.size(); ++i) {
        BOOST_TEST_CONTEXT(c.label << " entry " << i)
        {
            const ParameterInfo& r = c.records[i];
            const Expected& e = c.rows[i];
            BOOST_CHECK_EQUAL(std::string(r.shortName), e.shortName);
            BOOST_CHECK_EQUAL(std::string(r.longName), e.longName);
            BOOST_CHECK_EQUAL(r.type, e.type);
            BOOST_CHECK_EQUAL(r.minValue, e.minValue);
            BOOST_CHECK_EQUAL(r.maxValue, e.maxValue);
            BOOST_CHECK_EQUAL(r.defaultValue, e.defaultValue);
            BOOST_CHECK_EQUAL(r.flags, e.flags);
            BOOST_CHECK_EQUAL(r.revision, 0);
            BOOST_CHECK_EQUAL(r.unitText[0], '\0');
            BOOST_CHECK_EQUAL(r.partnerName[0], '\0');
            BOOST_CHECK_EQUAL(r.moduleID, -1);
            BOOST_CHECK_LT(std::strlen(r.shortName), 8u);
        }
    }
}

BOOST_DATA_TEST_CASE(value_lists_hold_their_entries_in_value_order, bdata::make(kListCases), c)
{
    BOOST_CHECK_EQUAL(c.slots, c.expected.size());
    for (size_t i = 0; i < c.slots && i < c.expected.size(); ++i)
        BOOST_CHECK_EQUAL(std::string(c.list[i].text), c.expected[i]);
}

BOOST_AUTO_TEST_CASE(discrete_list_ranges_cover_their_lists)
{
    BOOST_CHECK_EQUAL(t.rotary[KT_FurtherModuleTables::kRotaryMode].maxValue + 1,
        float(std::size(t.rotaryModeNames)));
    BOOST_CHECK_EQUAL(t.rotary[KT_FurtherModuleTables::kRotaryController].maxValue + 1,
        float(std::size(t.rotaryControllerNames)));
    BOOST_CHECK_EQUAL(t.panMixStage[2].maxValue + 1, float(std::size(t.panModeNames)));
    BOOST_CHECK_EQUAL(t.groups[0].maxValue + 1, float(std::size(t.groupNames)));
    BOOST_CHECK_EQUAL(t.gates[0].maxValue + 1, float(std::size(t.gateNames)));
    BOOST_CHECK_EQUAL(t.stepModulation[0].maxValue + 1, float(std::size(t.stepModeNames)));
    BOOST_CHECK_EQUAL(t.stepModulation[4].maxValue + 1, float(std::size(t.stepCountNames)));
}

BOOST_AUTO_TEST_CASE(rotary_out_is_the_only_negative_range)
{
    for (int32_t i = 0; i < KT_FurtherModuleTables::kRotaryCount; ++i) {
        BOOST_TEST_CONTEXT("rotary entry " << i)
        {
            BOOST_CHECK_EQUAL(t.rotary[i].minValue < 0.f, i == KT_FurtherModuleTables::kRotaryOut);
        }
    }
}

BOOST_AUTO_TEST_CASE(rotary_and_switch_flag_meanings)
{
    using F = KT_FurtherModuleTables;
    BOOST_CHECK(t.rotary[F::kRotaryMode].flags & KT_PF_CallbackDependent);
    for (int32_t i = F::kRotaryMix; i <= F::kRotaryRiseTime; ++i) {
        BOOST_CHECK_EQUAL(t.rotary[i].flags,
            KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable | KT_PF_Assignable);
    }
    BOOST_CHECK(t.moduleSwitch[0].flags & KT_PF_ByName);
    BOOST_CHECK(t.moduleSwitch[0].flags & KT_PF_Notify);
    BOOST_CHECK(t.startSwitch[0].flags & KT_PF_Notify);
}

BOOST_AUTO_TEST_CASE(tables_are_built_once)
{
    BOOST_CHECK(&KT_FurtherModuleTables::get() == &t);
}

BOOST_AUTO_TEST_SUITE_END()
