#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Midi/KT_MidiCCNames.h"

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

bool hasDescriptor(int32_t n)
{
    return n == 1 || n == 2 || n == 4 || n == 5 || (n >= 7 && n <= 13) || (n >= 16 && n <= 19)
        || (n >= 64 && n <= 84) || (n >= 91 && n <= 95);
}

const std::vector<int> kNumbers { 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 16, 19, 20, 63, 64,
    65, 66, 67, 68, 69, 70, 79, 80, 83, 84, 85, 90, 91, 95, 96, 119 };
const std::vector<std::string> kNames { "CC 1 Mod Wheel", "CC 2 Breath", "CC 3", "CC 4 Foot Ctrl",
    "CC 5 Portamento", "CC 6", "CC 7 Volume", "CC 8 Balance", "CC 10 Pan", "CC 11 Expression",
    "CC 12 Effects 1", "CC 13 Effects 2", "CC 14", "CC 16 General 1", "CC 19 General 4", "CC 20",
    "CC 63", "CC 64 Sustain", "CC 65 Portamento", "CC 66 Sostenuto", "CC 67 Soft Pedal",
    "CC 68 Legato", "CC 69 Hold 2", "CC 70 Sound 1", "CC 79 Sound 10", "CC 80 General 5",
    "CC 83 General 8", "CC 84 Portamento", "CC 85", "CC 90", "CC 91 FX1 Depth", "CC 95 FX5 Depth",
    "CC 96", "CC 119" };

} // namespace

BOOST_AUTO_TEST_SUITE(MidiCCNames)

BOOST_AUTO_TEST_CASE(the_table_holds_controllers_1_to_119_in_order)
{
    const auto& table = getMidiCCNames();
    BOOST_REQUIRE(table.size() == 119u);
    BOOST_TEST(table.front().name == "CC 1 Mod Wheel");
    BOOST_TEST(table.back().name == "CC 119");
    BOOST_TEST(table[8].number == 9);
    BOOST_TEST(table[8].name == "CC 9 ");

    std::set<std::string> distinct;
    for (size_t i = 0; i < table.size(); ++i) {
        const int32_t n = table[i].number;
        BOOST_TEST(n == int32_t(i) + 1);
        const std::string plain = "CC " + std::to_string(n);
        if (hasDescriptor(n))
            BOOST_TEST(table[i].name.rfind(plain + " ", 0) == 0u, table[i].name);
        else
            BOOST_TEST(table[i].name == plain);
        BOOST_TEST(table[i].name.size() <= 31u);
        distinct.insert(table[i].name);
    }
    BOOST_TEST(distinct.size() == table.size());
}

BOOST_DATA_TEST_CASE(controller_names, bdata::make(kNumbers) ^ bdata::make(kNames), number, name)
{
    BOOST_TEST(getMidiCCNames().at(size_t(number) - 1).name == name);
}

BOOST_AUTO_TEST_CASE(later_requests_return_the_same_table)
{
    const auto& first = getMidiCCNames();
    const auto& second = getMidiCCNames();
    BOOST_TEST(&first == &second);
    BOOST_TEST(second.size() == 119u);
}

BOOST_AUTO_TEST_CASE(the_name_list_appends_32_byte_slots)
{
    std::vector<KT_ValueText> list(1);
    std::strcpy(list[0].text, "None");
    getMidiCCNameList(list);
    BOOST_REQUIRE(list.size() == 120u);
    BOOST_TEST(std::string(list[0].text) == "None");

    const auto& table = getMidiCCNames();
    for (size_t i = 0; i < table.size(); ++i) {
        const KT_ValueText& slot = list[i + 1];
        BOOST_TEST(std::string(slot.text) == table[i].name);
        for (size_t k = table[i].name.size(); k < sizeof(slot.text); ++k)
            BOOST_TEST(slot.text[k] == '\0');
    }
    BOOST_TEST(std::string(list[9].text) == "CC 9 ");

    getMidiCCNameList(list);
    BOOST_TEST(list.size() == 239u);
    BOOST_TEST(std::string(list[120].text) == "CC 1 Mod Wheel");
    BOOST_TEST(getMidiCCNames().size() == 119u);
}

BOOST_AUTO_TEST_SUITE_END()
