// What the host sees of the parameters: the count and the ID scheme at its edges, the program
// parameter, conversions and texts both ways, values, the MIDI mapping, units and programs.

#include "tests/vst3/Vst3TestHost.h"

#include "KT_VST3/KT_VST3_Processor.h"
#include "KantilFrame/Base/KT_Types.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cmath>
#include <string>

namespace bdata = boost::unit_test::data;
using namespace KT_Vst3;
using namespace Vst3Test;

namespace {

int32_t publishedCount(Instance& instance)
{
    return instance.object()->getAudioMan()->getNumParameters(true);
}

const ::ParameterInfo& record(Instance& instance, int32_t published)
{
    return *instance.object()->getAudioMan()->getParameterInfo(published, true);
}

struct InfoCase {
    /** Index relative to the published count N. */
    int32_t fromN;
    tresult result;
    ParamID id;
    const char* title;
    const char* shortTitle;
    int32_t stepCount;
    int32_t flags;
    double defaultValue;
};
std::ostream& operator<<(std::ostream& os, const InfoCase& c)
{
    return os << "N" << (c.fromN >= 0 ? "+" : "") << c.fromN;
}
const InfoCase kInfos[] = {
    { 0, kResultOk, 200002, "Breath (CH 1)", "BC", 127, 0, 0.0 },
    { 15, kResultOk, 200000 + 15 * 130 + 2, "Breath (CH 16)", "BC", 127, 0, 0.0 },
    { 16, kResultOk, 200129, "PitchBend (CH 1)", "PB", 127, 0, 0.0 },
    { 32, kResultOk, 200001, "ModWheel (CH 1)", "MW", 127, 0, 0.5 },
    { 47, kResultOk, 201951, "ModWheel (CH 16)", "MW", 127, 0, 0.5 },
    { 48, kResultOk, 200128, "AfterTouch (CH 1)", "AT", 127, 0, 0.0 },
    { 64, kResultOk, 200011, "Expression (CH 1)", "XP", 127, 0, 0.0 },
    { 80, kResultOk, 200064, "SustainPedal (CH 1)", "SP", 127, 0, 0.0 },
    { 96, kResultOk, 200000, "BankSelect (CH 1)", "BK", 127, 0, 0.0 },
    { 111, kResultOk, 200000 + 15 * 130, "BankSelect (CH 16)", "BK", 127, 0, 0.0 },
    { 112, kResultOk, 400001, "Program", "PRG", 127, kParamIsProgramChange, 0.0 },
    { 113, kInvalidArgument, 0, "", "", 0, 0, 0.0 },
};

} // namespace

BOOST_AUTO_TEST_SUITE(Vst3Parameters)

BOOST_AUTO_TEST_CASE(count_is_published_plus_mapping_plus_program)
{
    Instance instance;
    const int32_t n = publishedCount(instance);
    BOOST_TEST(n > 0);
    BOOST_TEST(instance.controller()->getParameterCount() == n + 113);
    KT_Vst3::ParameterInfo info {};
    BOOST_TEST(instance.controller()->getParameterInfo(-1, info) == kInvalidArgument);
}

BOOST_DATA_TEST_CASE(announced_ids_beyond_the_published_ones, bdata::make(kInfos), c)
{
    Instance instance;
    KT_Vst3::ParameterInfo info {};
    const int32_t n = publishedCount(instance);
    BOOST_TEST(instance.controller()->getParameterInfo(n + c.fromN, info) == c.result);
    if (c.result != kResultOk)
        return;
    BOOST_TEST(info.id == c.id);
    BOOST_TEST(utf8(info.title) == c.title);
    BOOST_TEST(utf8(info.shortTitle) == c.shortTitle);
    BOOST_TEST(info.stepCount == c.stepCount);
    BOOST_TEST(info.flags == c.flags);
    BOOST_TEST(info.defaultNormalizedValue == c.defaultValue);
}

BOOST_DATA_TEST_CASE(published_parameters_at_both_ends, bdata::make({ 0, 1, -1 }), fromEnd)
{
    Instance instance;
    const int32_t n = publishedCount(instance);
    const int32_t index = fromEnd >= 0 ? fromEnd : n + fromEnd;
    const ::ParameterInfo& engine = record(instance, index);
    KT_Vst3::ParameterInfo info {};
    BOOST_REQUIRE(instance.controller()->getParameterInfo(index, info) == kResultOk);
    BOOST_TEST(info.id == ParamID(index));
    BOOST_TEST(utf8(info.title) == std::string(engine.longName));
    BOOST_TEST(utf8(info.shortTitle) == std::string(engine.shortName));
    BOOST_TEST(info.flags == kParamCanAutomate);
    BOOST_TEST(info.unitId == engine.moduleID + 1);
    const double expected = engine.maxValue == engine.minValue
        ? 0.0
        : double((engine.defaultValue - engine.minValue) / (engine.maxValue - engine.minValue));
    BOOST_TEST(info.defaultNormalizedValue == expected);
}

BOOST_AUTO_TEST_CASE(a_host_with_its_own_programs_sees_no_program_parameter)
{
    Instance instance("Cubase Pro 12");
    const int32_t n = publishedCount(instance);
    BOOST_TEST(instance.controller()->getParameterCount() == n + 112);
    KT_Vst3::ParameterInfo info {};
    BOOST_TEST(instance.controller()->getParameterInfo(n + 112, info) == kInvalidArgument);
    ProgramListInfo list {};
    BOOST_TEST(instance.units()->getProgramListInfo(0, list) == kNotImplemented);
    String128 name {};
    BOOST_TEST(instance.units()->getProgramName(0, 1, name) == kNotImplemented);
}

struct ConversionCase {
    const char* what;
    ParamID id;
    double normalized;
    double plain;
};
std::ostream& operator<<(std::ostream& os, const ConversionCase& c)
{
    return os << c.what;
}
const ConversionCase kConversions[] = {
    { "Output (0..200) at its middle", 0, 0.5, 100.0 },
    { "Output at its top", 0, 1.0, 200.0 },
    { "Voices (0..7) stepped", 4, 3.0 / 7.0, 3.0 },
    { "Transpose (-24..24) at its bottom", 14, 0.0, -24.0 },
    { "program 127", 400001, 1.0, 127.0 },
    { "program 0", 400001, 0.0, 0.0 },
    { "mod wheel of channel 16 at 64", 201951, 64.0 / 127.0, 64.0 },
    { "pitch bend at its top", 200129, 1.0, 127.0 },
};

BOOST_DATA_TEST_CASE(normalized_and_plain_both_ways, bdata::make(kConversions), c)
{
    Instance instance;
    IEditController* controller = instance.controller();
    BOOST_TEST(controller->normalizedParamToPlain(c.id, c.normalized) == c.plain,
        boost::test_tools::tolerance(1e-5));
    BOOST_TEST(controller->plainParamToNormalized(c.id, c.plain) == c.normalized,
        boost::test_tools::tolerance(1e-6));
}

BOOST_AUTO_TEST_CASE(ids_that_name_nothing)
{
    Instance instance;
    IEditController* controller = instance.controller();
    const auto n = ParamID(publishedCount(instance));
    const int32_t all = instance.object()->getAudioMan()->getNumAllParameters();
    for (const ParamID id : { n, ParamID(99999), ParamID(100000 + all), ParamID(300000), ParamID(400002) }) {
        BOOST_TEST(controller->normalizedParamToPlain(id, 0.5) == 0.0);
        BOOST_TEST(controller->getParamNormalized(id) == 0.0);
        BOOST_TEST(controller->setParamNormalized(id, 0.5) == kInvalidArgument);
        String128 text {};
        BOOST_TEST(controller->getParamStringByValue(id, 0.5, text) == kInvalidArgument);
    }
}

BOOST_AUTO_TEST_CASE(an_internal_parameter_converts_by_its_own_id)
{
    Instance instance;
    auto* audioMan = instance.object()->getAudioMan();
    // The first parameter that is not published.
    int32_t internal = -1;
    for (int32_t i = 0; i < audioMan->getNumAllParameters() && internal < 0; ++i) {
        const ::ParameterInfo* info = audioMan->getParameterInfo(i, false);
        if (info != nullptr && (info->flags & KT_PF_Automatable) == 0 && info->maxValue > info->minValue)
            internal = i;
    }
    BOOST_REQUIRE(internal >= 0);
    const ::ParameterInfo& info = *audioMan->getParameterInfo(internal, false);
    BOOST_TEST(instance.controller()->normalizedParamToPlain(ParamID(100000 + internal), 1.0)
        == double(info.maxValue));
}

struct TextCase {
    const char* what;
    ParamID id;
    double normalized;
    const char* text;
    /** Whether the text reads back as the value (a list entry's text is not a number). */
    bool readsBack;
};
std::ostream& operator<<(std::ostream& os, const TextCase& c)
{
    return os << c.what;
}
const TextCase kTexts[] = {
    { "program number", 400001, 64.0 / 127.0, "64", true },
    { "mapping value", 200011, 1.0, "127", true },
    { "continuous value", 0, 0.25, "50.00", true },
    { "stepped value without a list", 14, 0.75, "12.00", true },
    { "stepped value from its list", 4, 5.0 / 7.0, "8", false },
};

BOOST_DATA_TEST_CASE(value_texts_both_ways, bdata::make(kTexts), c)
{
    Instance instance;
    IEditController* controller = instance.controller();
    String128 text {};
    BOOST_REQUIRE(controller->getParamStringByValue(c.id, c.normalized, text) == kResultOk);
    BOOST_TEST(utf8(text) == c.text);
    if (!c.readsBack)
        return;
    std::u16string typed = utf16(c.text);
    ParamValue back = -1.0;
    BOOST_REQUIRE(controller->getParamValueByString(c.id, typed.data(), back) == kResultOk);
    BOOST_TEST(back == c.normalized, boost::test_tools::tolerance(1e-6));
}

BOOST_AUTO_TEST_CASE(texts_without_a_number)
{
    Instance instance;
    IEditController* controller = instance.controller();
    std::u16string typed = utf16("loud");
    ParamValue value = 0.25;
    BOOST_TEST(controller->getParamValueByString(400001, typed.data(), value) == kInvalidArgument);
    BOOST_TEST(controller->getParamValueByString(200001, typed.data(), value) == kInvalidArgument);
    // An engine parameter answers ok and keeps the value it was given.
    BOOST_TEST(controller->getParamValueByString(0, typed.data(), value) == kResultOk);
    BOOST_TEST(value == 0.25);
}

BOOST_AUTO_TEST_CASE(values_set_by_the_host_read_back)
{
    Instance instance;
    IEditController* controller = instance.controller();
    BOOST_TEST(controller->setParamNormalized(0, 0.75) == kResultOk);
    BOOST_TEST(controller->getParamNormalized(0) == 0.75, boost::test_tools::tolerance(1e-6));
    BOOST_TEST(instance.object()->getAudioMan()->getParameterValue(0, true) == 150.f);
    // A stepped parameter lands on a step.
    BOOST_TEST(controller->setParamNormalized(4, 2.4 / 7.0) == kResultOk);
    BOOST_TEST(controller->getParamNormalized(4) == 2.0 / 7.0, boost::test_tools::tolerance(1e-6));
    // A mapping kind keeps the last value sent on any channel.
    BOOST_TEST(controller->setParamNormalized(200000 + 3 * 130 + 2, 1.0) == kResultOk);
    BOOST_TEST(controller->getParamNormalized(200002) == 1.0);
    BOOST_TEST(controller->setParamNormalized(400001, 5.0 / 127.0) == kResultOk);
    BOOST_TEST(controller->getParamNormalized(400001) == 5.0 / 127.0, boost::test_tools::tolerance(1e-9));
}

BOOST_AUTO_TEST_CASE(the_mod_wheel_reads_the_engine_not_the_last_value_sent)
{
    Instance instance;
    IEditController* controller = instance.controller();
    BOOST_TEST(controller->setParamNormalized(200001, 1.0) == kResultOk);
    // Nothing has reached the engine yet: the wheel still reads as it stands there.
    BOOST_TEST(controller->getParamNormalized(200001) < 0.5);
    std::vector<float> left, right;
    instance.render(4800, left, right);
    BOOST_TEST(controller->getParamNormalized(200001) > 0.99);
}

struct MappingCase {
    int16_t channel;
    CtrlNumber controller;
    tresult result;
    ParamID id;
};
std::ostream& operator<<(std::ostream& os, const MappingCase& c)
{
    return os << "channel " << c.channel << " controller " << c.controller;
}
const MappingCase kMappings[] = {
    { 0, 0, kResultOk, 200000 },
    { 0, 1, kResultOk, 200001 },
    { 0, 2, kResultOk, 200002 },
    { 0, 11, kResultOk, 200011 },
    { 0, 64, kResultOk, 200064 },
    { 0, 128, kResultOk, 200128 },
    { 0, 129, kResultOk, 200129 },
    { 15, 1, kResultOk, 201951 },
    { 15, 129, kResultOk, 200000 + 15 * 130 + 129 },
    { 0, 7, kResultFalse, 0 },
    { 5, 74, kResultFalse, 0 },
    { 16, 1, kResultFalse, 0 },
    { -1, 1, kResultFalse, 0 },
    { 0, 130, kResultFalse, 0 },
};

BOOST_DATA_TEST_CASE(midi_controller_assignments, bdata::make(kMappings), c)
{
    Instance instance;
    ParamID id = 12345;
    BOOST_TEST(instance.midiMapping()->getMidiControllerAssignment(0, c.channel, c.controller, id)
        == c.result);
    if (c.result == kResultOk)
        BOOST_TEST(id == c.id);
}

BOOST_AUTO_TEST_CASE(units_one_per_module_below_the_root)
{
    Instance instance;
    IUnitInfo* units = instance.units();
    const int32_t modules = instance.object()->getAudioMan()->getNumModules();
    BOOST_TEST(units->getUnitCount() == modules + 1);
    UnitInfo root {};
    BOOST_REQUIRE(units->getUnitInfo(0, root) == kResultOk);
    BOOST_TEST(root.id == kRootUnitId);
    BOOST_TEST(root.parentUnitId == kNoParentUnitId);
    BOOST_TEST(utf8(root.name) == "Root");
    BOOST_TEST(root.programListId == 0);
    for (const int32_t i : { 1, modules }) {
        UnitInfo unit {};
        BOOST_REQUIRE(units->getUnitInfo(i, unit) == kResultOk);
        BOOST_TEST(unit.id == i);
        BOOST_TEST(unit.parentUnitId == kRootUnitId);
        BOOST_TEST(unit.programListId == kNoProgramListId);
        BOOST_TEST(!utf8(unit.name).empty());
    }
    UnitInfo none {};
    BOOST_TEST(units->getUnitInfo(modules + 1, none) == kInvalidArgument);
    BOOST_TEST(units->getUnitInfo(-1, none) == kInvalidArgument);
    BOOST_TEST(units->getSelectedUnit() == kRootUnitId);
    BOOST_TEST(units->selectUnit(0) == kResultOk);
    BOOST_TEST(units->selectUnit(1) == kInvalidArgument);
    UnitID unit = -5;
    BOOST_TEST(units->getUnitByBus(kEvent, kInput, 0, 0, unit) == kResultOk);
    BOOST_TEST(unit == kRootUnitId);
}

BOOST_AUTO_TEST_CASE(the_program_list)
{
    Instance instance;
    IUnitInfo* units = instance.units();
    BOOST_TEST(units->getProgramListCount() == 1);
    ProgramListInfo list {};
    BOOST_REQUIRE(units->getProgramListInfo(0, list) == kResultOk);
    BOOST_TEST(list.id == 0);
    BOOST_TEST(utf8(list.name) == "program");
    BOOST_TEST(list.programCount == 128);
    BOOST_TEST(units->getProgramListInfo(1, list) == kInvalidArgument);
    // The test's data folder has no MIDI programs: every number has its generic name.
    String128 name {};
    BOOST_REQUIRE(units->getProgramName(0, 17, name) == kResultOk);
    BOOST_TEST(utf8(name) == "Program 17");
    BOOST_TEST(units->hasProgramPitchNames(0, 0) == kNotImplemented);
}

BOOST_AUTO_TEST_SUITE_END()
