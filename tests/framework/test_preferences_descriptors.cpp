// The declared preferences and the controller option list.
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Midi/KT_MidiCCNames.h"
#include "ObjectLibrary/KT_PreferencesDescriptors.h"
#include "ObjectLibrary/KT_PresetTagCategories.h"

#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

struct DescriptorRow {
    const char* section;
    const char* key;
    const char* defaultValue;
    int32_t id;
    int32_t kind;
    int32_t optionCount;
    const char* firstOption;
};

std::ostream& operator<<(std::ostream& out, const DescriptorRow& r)
{
    return out << r.section << ":" << r.key;
}

const DescriptorRow kDescriptorRows[] = {
    { "AudioPrefs", "Auto Tag Features", "never", 0, 3, 3, "never" },
    { "AudioPrefs", "BaseLatencyBuffer16", "YES", 0, 3, 2, "NO" },
    { "AudioPrefs", "Control A Default", "CC 2 Breath", 0, 3, 120, "none" },
    { "AudioPrefs", "Control B Default", "CC 11 Expression", 0, 3, 120, "none" },
    { "AudioPrefs", "HQ Default", "NO", 0, 3, 2, "NO" },
    { "AudioPrefs", "NKS Auto Map", "NO", 0, 3, 2, "NO" },
    { "AudioPrefs", "NKS Colour Fit", "NO", 0, 3, 2, "NO" },
    { "AudioPrefs", "Number Of Threads", "4", 0, 3, 7, "2" },
    { "AudioPrefs", "SequencerAutoRoot", "YES", 0, 3, 2, "NO" },
    { "AudioPrefs", "Sleepy Default", "NO", 0, 3, 2, "NO" },
    { "AudioPrefs", "SmoothMidiCtrls", "LIGHT", 0, 3, 3, "OFF" },
    { "AllViews", "Graphics Gamma", "neutral", 0, 1, 5, "brighter" },
    { "AllViews", "KeyControl", "NO", 0, 1, 2, "NO" },
    { "All", "MouseWheel Raster", "YES", 0, 1, 2, "NO" },
    { "AllViews", "Text Antialiasing", "YES", 0, 1, 2, "NO" },
    { "AllViews", "DefaultUISize", "100%", 0, 1, 14, "70%" },
    { "Wire In", "WireTransparency", "see thru", 1, 1, 4, "solid" },
    { "Wire In", "WireWeight", "slim", 1, 1, 5, "thick" },
    { "PresetBrowser", "Always Save Into User Folder", "YES", 0, 1, 2, "NO" },
    { "PresetBrowser", "Duplicate Names Folder", "NO", 0, 1, 2, "NO" },
    { "PresetBrowser", "Generational Save", "YES", 0, 1, 2, "NO" },
    { "PresetBrowser", "Profile Preset Scan", "NO", 0, 1, 2, "NO" },
    { "PresetBrowser", "Scan On Startup", "YES", 0, 1, 2, "NO" },
    { "PresetBrowser", "ShowEmptyFolders", "NO", 0, 1, 2, "NO" },
    { "PresetBrowser", "ShowJunk", "NO", 0, 1, 2, "NO" },
    { "PresetBrowser", "ShowPresetInspector", "YES", 0, 1, 2, "NO" },
    { "PresetBrowser", "ShowTagInspector", "YES", 0, 1, 2, "NO" },
    { "PresetBrowser", "Slow Preset Scan", "NO", 0, 1, 2, "NO" },
};

} // namespace

BOOST_AUTO_TEST_SUITE(PreferencesDescriptors)

BOOST_AUTO_TEST_CASE(the_table_declares_28_preferences_in_order)
{
    const auto table = KT_getPreferenceDescriptors();
    BOOST_REQUIRE_EQUAL(table.size(), std::size(kDescriptorRows));
    for (size_t i = 0; i < table.size(); ++i) {
        BOOST_TEST(std::string(table[i].section) == kDescriptorRows[i].section);
        BOOST_TEST(std::string(table[i].key) == kDescriptorRows[i].key);
    }
    int allCount = 0;
    for (const PreferenceDescriptor& d : table)
        allCount += std::strcmp(d.section, "All") == 0;
    BOOST_TEST(allCount == 1);
}

BOOST_DATA_TEST_CASE(each_declared_preference, bdata::make(kDescriptorRows), row)
{
    const PreferenceDescriptor* d = KT_findPreferenceDescriptor(row.section, row.key);
    BOOST_REQUIRE(d != nullptr);
    BOOST_TEST(std::string(d->getDefaultValue()) == row.defaultValue);
    BOOST_TEST(d->getId() == row.id);
    BOOST_TEST(d->getKind() == row.kind);
    BOOST_TEST(d->getNumberOfOptions() == row.optionCount);
    BOOST_TEST(std::string(d->getOption(0)) == row.firstOption);
    BOOST_TEST(d->getOption(row.optionCount) == nullptr);
    // The default is always one of the allowed values, and every option is a real text.
    BOOST_TEST(d->findOption(row.defaultValue) >= 0);
    for (int32_t i = 0; i < d->getNumberOfOptions(); ++i)
        BOOST_TEST(std::strlen(d->getOption(i)) > 0u);
}

BOOST_AUTO_TEST_CASE(unknown_preferences_are_not_found)
{
    BOOST_TEST(KT_findPreferenceDescriptor("AllViews", "Nothing") == nullptr);
    BOOST_TEST(KT_findPreferenceDescriptor("All", "KeyControl") == nullptr);
    BOOST_TEST(KT_findPreferenceDescriptor(nullptr, "KeyControl") == nullptr);
}

BOOST_AUTO_TEST_CASE(controller_options_are_none_then_every_controller_name)
{
    std::vector<KT_ValueText> list(3);
    makeControllerOptionList(list);
    const auto& names = getMidiCCNames();
    BOOST_REQUIRE_EQUAL(list.size(), names.size() + 1);
    BOOST_REQUIRE_EQUAL(list.size(), size_t(kControllerOptionCount));
    BOOST_TEST(std::string(list[0].text) == "none");
    for (size_t i = 0; i < names.size(); ++i)
        BOOST_TEST(std::string(list[i + 1].text) == names[i].name.substr(0, 31));
    BOOST_TEST(std::string(list[2].text) == "CC 2 Breath");
    BOOST_TEST(std::string(list[11].text) == "CC 11 Expression");

    const KT_ValueText* shared = KT_getControllerOptions();
    for (size_t i = 0; i < list.size(); ++i)
        BOOST_TEST(std::string(shared[i].text) == list[i].text);

    // The defaults of Control A and B are the third and twelfth entries.
    const auto* a = KT_findPreferenceDescriptor("AudioPrefs", "Control A Default");
    const auto* b = KT_findPreferenceDescriptor("AudioPrefs", "Control B Default");
    BOOST_REQUIRE(a && b);
    BOOST_TEST(a->findOption(a->getDefaultValue()) == 2);
    BOOST_TEST(b->findOption(b->getDefaultValue()) == 11);
}

BOOST_AUTO_TEST_CASE(both_spellings_of_none_name_the_first_controller_option)
{
    BOOST_TEST(KT_findControllerOption("none") == 0);
    BOOST_TEST(KT_findControllerOption("None") == 0);
    BOOST_TEST(KT_findControllerOption("NONE") == -1);
    BOOST_TEST(KT_findControllerOption("CC 2 Breath") == 2);
    BOOST_TEST(KT_findControllerOption("CC 119") == 119);
    BOOST_TEST(KT_findControllerOption("CC 120") == -1);
    BOOST_TEST(KT_findControllerOption(nullptr) == -1);
}

BOOST_AUTO_TEST_CASE(preset_tag_category_names)
{
    const std::set<std::string> names { kTagCategoryApplication, kTagCategoryCategories,
        kTagCategoryCategoriesHidden, kTagCategoryCharacter, kTagCategoryFavourites,
        kTagCategoryFeatures, kTagCategoryUnknown };
    BOOST_TEST(names
        == (std::set<std::string> { "Application", "Categories", "CategoriesHidden", "Character",
            "Favourites", "Features", "[unknown]" }));
}

BOOST_AUTO_TEST_SUITE_END()
