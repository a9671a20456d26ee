// The instrument's modulation sources: the numbering every selector stores, the modifier's
// outputs at the end of it, and the "ModulationMenu" that the editor and MIDI learn present.

#include "KT_View/KT_CustomMenus.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "Projects/Zarn/Zarn_ModSources.h"
#include "Projects/Zarn/Zarn_Modifier.h"
#include "Projects/Zarn/Zarn_ModulationMenu.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

namespace bdata = boost::unit_test::data;
namespace S = Zarn_ModSources;

namespace {

struct SourceCase {
    int32_t index;
    const char* name;
};

std::ostream& operator<<(std::ostream& os, const SourceCase& c)
{
    return os << c.index << " " << c.name;
}

// The order presets rely on: each index is stored in patches.
const SourceCase kSources[] = {
    { 0, "none" },
    { 1, "ModWhl" },
    { 2, "PitchW" },
    { 3, "Breath" },
    { 4, "Xpress" },
    { 5, "Gate" },
    { 6, "Velocity" },
    { 7, "Pressure" },
    { 8, "KeyFollow" },
    { 9, "KeyFollow2" },
    { 10, "Alternate" },
    { 11, "Random" },
    { 12, "StackVoice" },
    { 13, "VoiceMap" },
    { 14, "Env1" },
    { 15, "Env2" },
    { 16, "LFO1" },
    { 17, "LFO2" },
    { 18, "Rectify" },
    { 19, "Invert" },
    { 20, "Quant" },
    { 21, "Lag" },
    { 22, "Adder" },
    { 23, "Multiply" },
};

std::vector<S::MenuEntry> menu()
{
    return std::vector<S::MenuEntry>(S::menuEntries(), S::menuEntries() + S::kMenuEntries);
}

/** The ids of the selectable entries, in menu order. */
std::vector<int32_t> selectableIds()
{
    std::vector<int32_t> ids;
    for (const S::MenuEntry& e : menu()) {
        if (e.id >= 0)
            ids.push_back(e.id);
    }
    return ids;
}

} // namespace

BOOST_AUTO_TEST_SUITE(ModulationSources)

BOOST_DATA_TEST_CASE(IndexAndNameBelongTogether, bdata::make(kSources), c)
{
    BOOST_TEST(std::string(S::name(c.index)) == c.name);
    BOOST_TEST(S::indexOf(c.name) == c.index);
}

BOOST_AUTO_TEST_CASE(TwentyFourSourcesAndNothingElse)
{
    BOOST_TEST(S::kCount == 24);
    BOOST_TEST(S::name(-1) == nullptr);
    BOOST_TEST(S::name(S::kCount) == nullptr);
    for (const char* unknown : { "", "NONE", "Env 1", "Multiply ", "LFO3" })
        BOOST_TEST(S::indexOf(unknown) == -1, "'" << unknown << "'");
    BOOST_TEST(S::indexOf(nullptr) == -1);
}

// The modifier's outputs are the last six sources, under the same names.
BOOST_AUTO_TEST_CASE(ModifierOutputsCloseTheList)
{
    Zarn_Modifier modifier(nullptr, "MOD: MOD");
    BOOST_REQUIRE_EQUAL(modifier.getNumModSources(), S::kCount - S::kRectify);
    for (int32_t k = 0; k < modifier.getNumModSources(); ++k) {
        KT_ModSourceName record {};
        modifier.getModSourceName(k, &record);
        BOOST_TEST(std::string(record.name) == S::name(S::kRectify + k));
    }
}

BOOST_AUTO_TEST_CASE(MenuOffersEverySourceOnce)
{
    std::vector<int32_t> ids = selectableIds();
    BOOST_TEST(ids.size() == size_t(S::kCount));
    std::sort(ids.begin(), ids.end());
    for (int32_t i = 0; i < S::kCount; ++i)
        BOOST_TEST(ids[size_t(i)] == i);
    // Only the heading and the separators select nothing.
    for (const S::MenuEntry& e : menu()) {
        if (e.id < 0)
            BOOST_TEST((std::string(e.text) == "default" || std::string(e.text) == "-"), e.text);
    }
    BOOST_TEST(std::string(menu().front().text) == "default");
}

// Between the separators each group reads alphabetically; "none" comes alone at the end.
BOOST_AUTO_TEST_CASE(MenuGroupsAreAlphabetical)
{
    std::vector<std::vector<std::string>> groups;
    for (const S::MenuEntry& e : menu()) {
        if (std::string(e.text) == "-")
            groups.emplace_back();
        else if (e.id >= 0 && !groups.empty())
            groups.back().push_back(e.text);
    }
    BOOST_REQUIRE_EQUAL(groups.size(), 3u);
    for (const auto& group : groups) {
        for (size_t i = 1; i < group.size(); ++i)
            BOOST_TEST(strcasecmp(group[i - 1].c_str(), group[i].c_str()) < 0,
                group[i - 1] << " before " << group[i]);
    }
    BOOST_TEST(groups.back() == std::vector<std::string> { "none" });
}

BOOST_AUTO_TEST_CASE(MenuIsRegisteredForEveryProduct)
{
    const KT_CustomMenu& registered = Zarn_ModulationMenu::get();
    BOOST_TEST(KT_CustomMenus::findMenu("ModulationMenu", "") == &registered);
    BOOST_TEST(KT_CustomMenus::findMenu("ModulationMenu", "Zarn") == &registered);
    BOOST_TEST(registered.PluginName.empty());
    BOOST_REQUIRE_EQUAL(registered.entries.size(), size_t(S::kMenuEntries));
    for (int32_t i = 0; i < S::kMenuEntries; ++i) {
        BOOST_TEST(registered.entries[size_t(i)].number == S::menuEntries()[i].id);
        BOOST_TEST(registered.entries[size_t(i)].text == S::menuEntries()[i].text);
    }
}

// A learned controller sweeping a source selector (range 0..23) walks the sources in menu order,
// from "Control A" to "none", never landing on a heading or a separator.
BOOST_AUTO_TEST_CASE(ControllerSweepFollowsMenuOrder)
{
    (void)Zarn_ModulationMenu::get();
    Zarn_AudioMan audioMan(Zarn_AudioMan::kPluginID);
    const float maximum = float(S::kCount - 1);
    std::vector<int32_t> visited;
    for (int32_t c = 0; c <= 127; ++c) {
        const float value = maximum * float(c) / 127.f;
        const float mapped = audioMan.mapOntoModulationMenu(value, maximum);
        BOOST_REQUIRE(mapped >= 0.f && mapped <= maximum);
        BOOST_REQUIRE(mapped == std::floor(mapped));
        if (visited.empty() || visited.back() != int32_t(mapped))
            visited.push_back(int32_t(mapped));
    }
    BOOST_TEST(visited == selectableIds(), boost::test_tools::per_element());
    BOOST_TEST(visited.front() == S::kBreath); // "Control A"
    BOOST_TEST(visited.back() == S::kNone);
}

BOOST_AUTO_TEST_SUITE_END()
