#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_Types.h"
#include "tests/support/TestLog.h"

#include <cstring>
#include <string>

namespace {

bool isTypesAssertion(const char* message)
{
    return std::string(message).rfind("Assert failed at KantilFrame/KT_Types line ", 0) == 0;
}

ParameterInfo build(
    const std::string& shortName, const std::string& longName, const std::string& unit)
{
    return ParameterInfo(
        shortName.c_str(), longName.c_str(), KT_PARAM_CONTINUOUS, 0.f, 1.f, 0.5f, unit.c_str());
}

} // namespace

BOOST_AUTO_TEST_SUITE(ParameterDefinitions)

// Which text is tested, its length, whether it is accepted, the log line when it is not.
const char* const kFields[] = { "short", "short", "long", "long", "unit", "unit" };
const int kLengths[] = { 7, 8, 59, 60, 15, 16 };
const bool kAccepted[] = { true, false, true, false, true, false };
const char* const kErrors[] = { "", "Error! short name is too long!", "",
    "Error! long name is too long!", "", "Error! inUnitText is too long!" };

BOOST_DATA_TEST_CASE(name_and_unit_limits,
    boost::unit_test::data::make(kFields) ^ boost::unit_test::data::make(kLengths)
        ^ boost::unit_test::data::make(kAccepted) ^ boost::unit_test::data::make(kErrors),
    field, length, accepted, error)
{
    const std::string text(size_t(length), 'x');
    const std::string field_(field);
    const std::string shortName = field_ == "short" ? text : "Cut";
    const std::string longName = field_ == "long" ? text : "Cutoff";
    const std::string unit = field_ == "unit" ? text : "Hz";
    ZarnTest::LogCapture log;
    if (accepted) {
        const ParameterInfo info = build(shortName, longName, unit);
        BOOST_TEST(std::string(info.shortName) == shortName);
        BOOST_TEST(std::string(info.longName) == longName);
        BOOST_TEST(std::string(info.unitText) == unit);
        BOOST_TEST(!log.contains("is too long!"));
    } else {
        BOOST_CHECK_EXCEPTION(build(shortName, longName, unit), const char*, isTypesAssertion);
        BOOST_TEST(log.contains(error));
    }
}

BOOST_AUTO_TEST_CASE(fresh_record)
{
    const ParameterInfo info("Res", "Resonance", KT_PARAM_DISCRETE, -3.f, 23.f, 2.f, "%");
    BOOST_TEST(info.ParamID == 0);
    BOOST_TEST(std::string(info.shortName) == "Res");
    BOOST_TEST(std::string(info.longName) == "Resonance");
    BOOST_TEST(info.partnerName[0] == '\0');
    BOOST_TEST(std::string(info.unitText) == "%");
    BOOST_TEST(info.type == KT_PARAM_DISCRETE);
    BOOST_TEST(info.minValue == -3.f);
    BOOST_TEST(info.maxValue == 23.f);
    BOOST_TEST(info.defaultValue == 2.f);
    BOOST_TEST(info.reserved0 == 0.5f);
    BOOST_TEST(info.flags == 0);
    BOOST_TEST(info.moduleID == -1);
    BOOST_TEST(info.moduleParamIndex == 0);
    BOOST_TEST(info.hostIndex == 0);
    BOOST_TEST(info.revision == 0);
    BOOST_TEST(info.reserved1 == 0);
    BOOST_TEST(info.reserved2 == 0);
}

BOOST_AUTO_TEST_CASE(builder_chain_fills_the_slot)
{
    ParameterInfo table[2];
    ParameterInfo("Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0.f, 127.f, 64.f, "")
        .setFlags(0x4)
        .setFlags(0x8)
        .setRevision(1645)
        .assignChecked(table[1]);
    BOOST_TEST(std::string(table[1].shortName) == "Cut");
    BOOST_TEST(table[1].flags == 0xC);
    BOOST_TEST(table[1].revision == 1645);
    BOOST_TEST(table[0].shortName[0] == '\0'); // the other slot is untouched

    // On a named record the calls change the record itself too.
    ParameterInfo named("Src", "Source", KT_PARAM_DISCRETE, 0.f, 4.f, 0.f, "");
    named.setFlags(0x10);
    named.setRevision(3500);
    BOOST_TEST(named.flags == 0x10);
    BOOST_TEST(named.revision == 3500);
}

BOOST_AUTO_TEST_CASE(mod_source_selectors_must_be_discrete)
{
    ParameterInfo slot;
    ParameterInfo("Src", "Source", KT_PARAM_DISCRETE, 0.f, 4.f, 0.f, "")
        .setFlags(KT_PF_ModSource)
        .assignChecked(slot);
    BOOST_TEST(slot.flags == KT_PF_ModSource);

    ParameterInfo untouched;
    BOOST_CHECK_EXCEPTION(ParameterInfo("Src", "Source", KT_PARAM_CONTINUOUS, 0.f, 4.f, 0.f, "")
                              .setFlags(KT_PF_ModSource)
                              .assignChecked(untouched),
        const char*, [](const char* m) {
            return std::string(m).find("\"ModSources must be integers!\"") != std::string::npos;
        });
    BOOST_TEST(untouched.shortName[0] == '\0');
}

BOOST_AUTO_TEST_CASE(value_list_slots_hold_31_characters)
{
    KT_ValueText slot;
    std::memset(slot.text, 'z', sizeof(slot.text));
    const std::string forty = "0123456789012345678901234567890123456789";
    KT_setValueText(slot, forty.c_str());
    BOOST_TEST(std::string(slot.text) == forty.substr(0, 31));
    KT_setValueText(slot, nullptr);
    BOOST_TEST(slot.text[0] == '\0');
}

BOOST_AUTO_TEST_CASE(value_list_covers_the_range)
{
    // A discrete parameter from -3 to 23 names 27 values; entry k names minValue + k.
    const ParameterInfo info("Semi", "Semitones", KT_PARAM_DISCRETE, -3.f, 23.f, 0.f, "");
    const int count = int(info.maxValue - info.minValue) + 1;
    BOOST_REQUIRE_EQUAL(count, 27);
    std::string texts[27];
    const char* literals[27];
    for (int k = 0; k < count; ++k) {
        texts[k] = std::to_string(int(info.minValue) + k);
        literals[k] = texts[k].c_str();
    }
    KT_ValueText list[27];
    KT_fillValueList(list, literals, count);
    BOOST_TEST(std::string(list[0].text) == "-3");
    BOOST_TEST(std::string(list[26].text) == "23");
}

BOOST_AUTO_TEST_SUITE_END()
