// The view manager's access to the view preferences: typed getters that store their default,
// setting with and without telling listeners, option lists, listener registrations (ended at
// shutdown), loading the preferences file and the V_PROPERTY lines of scripts.

#include "KT_Editor/Control/KT_GuiObject.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_FileObject.h"
#include "ObjectLibrary/KT_PreferencesEntry.h"
#include "ObjectLibrary/KT_PreferencesView.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace view_preferences_tests {

/** Hears preference changes. */
class PreferenceEar : public KT_View_IPreferenceListener {
public:
    void onPreferenceChanged(const char* key, const char* value) override
    {
        heard.emplace_back(key, value);
    }
    std::vector<std::pair<std::string, std::string>> heard;
};

/** The product's preferences file in the support folder of the test home. */
std::string preferencesFileOf(const char* product)
{
    int error = 0;
    KT_Directory folder;
    KT_DirectoryManager::getFolder(
        error, folder, KT_DirectoryManager::kFolderSupport, 1, "k-vz", product);
    BOOST_REQUIRE_EQUAL(error, 0);
    return folder.getPathUtf8() + "com.k-vz." + product + ".Preferences.txt";
}

/** An editor without an instance for a product of its own (each test names a new product, so
 *  that no record or file of another test is seen). */
struct PreferencesEditor {
    explicit PreferencesEditor(const char* product)
        : viewMan(std::make_unique<KT_ViewMan>(nullptr))
        , file(preferencesFileOf(product))
    {
        KT_PluginInfo info;
        std::memset(info.productName, 0, sizeof info.productName);
        std::strncpy(info.productName, product, sizeof info.productName - 1);
        viewMan->setPluginInfo(info);
    }
    ~PreferencesEditor()
    {
        viewMan->shutdown();
        std::error_code error;
        std::filesystem::remove(file, error);
        KT_PreferencesView::setAuthor(author.c_str());
    }
    PreferencesEditor(const PreferencesEditor&) = delete;
    PreferencesEditor& operator=(const PreferencesEditor&) = delete;

    KT_PreferenceEntry* record(const char* section, const char* key, int32_t scope)
    {
        return viewMan->getInstanceRecord()->preferences->getSetupPreferences(section, key, scope);
    }

    std::unique_ptr<KT_ViewMan> viewMan;
    std::string file;
    std::string author = KT_PreferencesView::getAuthor();
};

} // namespace view_preferences_tests

using namespace view_preferences_tests;

BOOST_AUTO_TEST_SUITE(ViewPreferences)

BOOST_AUTO_TEST_CASE(a_missing_number_stores_its_default_and_saves_it)
{
    PreferencesEditor editor("PrefsDefaults");
    KT_ViewMan& viewMan = *editor.viewMan;
    BOOST_TEST(viewMan.getIntPreference("Knobs", "Speed", 0, 5, 1) == 5);
    const KT_PreferenceEntry* stored = editor.record("Knobs", "Speed", 0);
    BOOST_REQUIRE(stored != nullptr);
    BOOST_TEST(std::string(stored->getValue()) == "5");
    BOOST_TEST(stored->getKind() == 1);
    // Saved at once, as the default became a preference.
    BOOST_TEST(ZarnTest::readFile(editor.file).find("value='Knobs:Speed:5'") != std::string::npos);
    // The second call reads the record, whatever its default.
    BOOST_TEST(viewMan.getIntPreference("Knobs", "Speed", 0, 9, 1) == 5);
    viewMan.setPreference("Knobs", "Speed", "7", 0, 1, false);
    BOOST_TEST(viewMan.getIntPreference("Knobs", "Speed", 0, 5, 1) == 7);
    // Another scope is another preference.
    BOOST_TEST(viewMan.getIntPreference("Knobs", "Speed", 2, 3, 1) == 3);

    BOOST_TEST(viewMan.getFloatPreference("Knobs", "Gain", 0, 2.5f, 0) == 2.5f);
    float reread = 0.f;
    BOOST_REQUIRE(editor.record("Knobs", "Gain", 0) != nullptr);
    BOOST_TEST(std::sscanf(editor.record("Knobs", "Gain", 0)->getValue(), "%f", &reread) == 1);
    BOOST_TEST(reread == 2.5f);

    BOOST_TEST(
        viewMan.getStringPreference("AllViews", "Graphics Gamma", 0, "neutral", 1) == "neutral");
    BOOST_REQUIRE(editor.record("AllViews", "Graphics Gamma", 0) != nullptr);
    BOOST_TEST(
        std::string(editor.record("AllViews", "Graphics Gamma", 0)->getValue()) == "neutral");
    BOOST_TEST(
        viewMan.getStringPreference("AllViews", "Graphics Gamma", 0, "bright", 1) == "neutral");
}

BOOST_AUTO_TEST_CASE(stored_texts_are_scanned_not_replaced_by_the_default)
{
    PreferencesEditor editor("PrefsScanned");
    KT_ViewMan& viewMan = *editor.viewMan;
    struct Case {
        const char* stored;
        int32_t whole;
        float number;
    };
    const Case cases[] = {
        { "abc", 0, 0.f },
        { "12xyz", 12, 12.f },
        { "-3", -3, -3.f },
        { "0.75", 0, 0.75f },
        { "", 0, 0.f },
    };
    for (const Case& c : cases) {
        viewMan.setPreference("Scan", "Value", c.stored, 0, 1, false);
        BOOST_TEST_CONTEXT("stored '" << c.stored << "'")
        {
            BOOST_TEST(viewMan.getIntPreference("Scan", "Value", 0, 42, 1) == c.whole);
            BOOST_TEST(viewMan.getFloatPreference("Scan", "Value", 0, 42.f, 1) == c.number);
            BOOST_TEST(viewMan.getStringPreference("Scan", "Value", 0, "42", 1) == c.stored);
        }
    }
}

BOOST_AUTO_TEST_CASE(only_the_storage_interface_tells_listeners)
{
    PreferencesEditor editor("PrefsListeners");
    KT_ViewMan& viewMan = *editor.viewMan;
    PreferenceEar ear;
    // No record yet: nothing to listen to.
    viewMan.registerPreferenceListener("AllViews", "KeyControl", 0, &ear);
    viewMan.getPreferencesStorage().setPreference("AllViews", "KeyControl", "NO", 0, 1, false);
    BOOST_TEST(ear.heard.empty());

    viewMan.registerPreferenceListener("AllViews", "KeyControl", 0, &ear);
    viewMan.registerPreferenceListener("AllViews", "KeyControl", 0, &ear);
    struct Step {
        bool throughStorage;
        const char* value;
        size_t heardAfter;
    };
    const Step steps[] = {
        { true, "YES", 1 },
        { false, "NO", 1 },
        { true, "NO", 2 },
        { false, "YES", 2 },
    };
    for (const Step& step : steps) {
        if (step.throughStorage)
            viewMan.getPreferencesStorage().setPreference(
                "AllViews", "KeyControl", step.value, 0, 1, false);
        else
            viewMan.setPreference("AllViews", "KeyControl", step.value, 0, 1, false);
        BOOST_TEST(
            std::string(viewMan.getPreferenceValue("AllViews", "KeyControl", 0)) == step.value);
        BOOST_TEST(ear.heard.size() == step.heardAfter);
    }
    BOOST_REQUIRE(ear.heard.size() == 2u);
    BOOST_TEST(ear.heard.back().first == "KeyControl");
    BOOST_TEST(ear.heard.back().second == "NO");
    BOOST_TEST((viewMan.getPreferencesStorage().getPreference("AllViews", "KeyControl", 0)
        == viewMan.getPreferenceValue("AllViews", "KeyControl", 0)));
    BOOST_TEST(
        (viewMan.getPreferencesStorage().getPreference("AllViews", "Missing", 0) == nullptr));

    viewMan.unregisterPreferenceListener("AllViews", "KeyControl", 0, &ear);
    viewMan.getPreferencesStorage().setPreference("AllViews", "KeyControl", "YES", 0, 1, false);
    BOOST_TEST(ear.heard.size() == 2u);
}

BOOST_AUTO_TEST_CASE(an_editor_that_shuts_down_leaves_no_listener_behind)
{
    PreferencesEditor stays("PrefsShared");
    auto leaving = std::make_unique<PreferencesEditor>("PrefsShared");
    stays.viewMan->setPreference("AllViews", "Zoom", "1", 0, 1, false);
    PreferenceEar ear;
    leaving->viewMan->registerPreferenceListener("AllViews", "Zoom", 0, &ear);
    stays.viewMan->getPreferencesStorage().setPreference("AllViews", "Zoom", "2", 0, 1, false);
    BOOST_TEST(ear.heard.size() == 1u);

    // The records are the product's and stay with the other editor; the listeners registered
    // by the editor that went (its controls, which are gone) must not be told any more.
    leaving.reset();
    stays.viewMan->getPreferencesStorage().setPreference("AllViews", "Zoom", "3", 0, 1, false);
    BOOST_TEST(std::string(stays.viewMan->getPreferenceValue("AllViews", "Zoom", 0)) == "3");
    BOOST_TEST(ear.heard.size() == 1u);
}

BOOST_AUTO_TEST_CASE(option_lists_reach_existing_records_only)
{
    ZarnTest::LogCountScope counts;
    PreferencesEditor editor("PrefsOptions");
    KT_ViewMan& viewMan = *editor.viewMan;
    KT_ValueText options[3];
    const char* const texts[] = { "dark", "neutral", "bright" };
    KT_fillValueList(options, texts, 3);
    PreferenceDescriptor description {};
    std::strcpy(description.section, "AllViews");
    std::strcpy(description.key, "Graphics Gamma");
    std::strcpy(description.defaultValue, "neutral");
    description.options = options;
    description.optionCount = 3;

    {
        ZarnTest::LogCapture log;
        viewMan.setPreferenceGUIInfo("AllViews", "Graphics Gamma", 3, &description);
        BOOST_TEST(log.contains("KT_ViewMan::setPreferenceGUIInfo -> no such prederence found: "
                                "AllViews Graphics Gamma 3"));
    }
    viewMan.setPreference("AllViews", "Graphics Gamma", "neutral", 3, 1, false);
    viewMan.setPreferenceGUIInfo("AllViews", "Graphics Gamma", 3, &description);
    const KT_PreferenceEntry* record = editor.record("AllViews", "Graphics Gamma", 3);
    BOOST_REQUIRE(record != nullptr);
    BOOST_TEST(record->getUIKind() == 2);
    BOOST_REQUIRE(record->getOptionCount() == 3);
    for (int32_t i = 0; i < 3; ++i)
        BOOST_TEST(std::string(record->getOption(i)) == texts[i]);
}

BOOST_AUTO_TEST_CASE(v_property_lines_set_the_object_id_the_author_and_preferences)
{
    ZarnTest::LogCountScope counts;
    PreferencesEditor editor("PrefsScriptLines");
    KT_ViewMan& viewMan = *editor.viewMan;

    struct IdCase {
        const char* value;
        int32_t next;
    };
    // Numbers outside 1 .. 2^30 are brought inside, so that counting on cannot run over.
    for (const IdCase& c : { IdCase { "120", 120 }, IdCase { "7", 7 }, IdCase { "none", 1 },
             IdCase { "-5", 1 }, IdCase { "2147483647", 1 << 30 } }) {
        viewMan.setViewManProperty("ObjectInstance", 0, c.value);
        BOOST_TEST(viewMan.peekNextObjectId() == c.next);
        KT_GuiObject made(&viewMan);
        BOOST_TEST(made.getObjectId() == c.next, "ObjectInstance '" << c.value << "'");
    }

    viewMan.setViewManProperty("Author", 0, "Ada Skinner");
    BOOST_TEST(viewMan.getAuthor() == "Ada Skinner");
    BOOST_TEST(KT_PreferencesView::getAuthor() == "Ada Skinner");

    struct PreferenceCase {
        const char* value;
        int32_t id;
        const char* section;
        const char* key;
        const char* stored;
        int32_t kind;
    };
    const PreferenceCase stored[] = {
        { "Skin:Accent:orange", 7, "Skin", "Accent", "orange", 0 },
        { "AudioPrefs:SmoothMidiCtrls:OFF", 0, "AudioPrefs", "SmoothMidiCtrls", "OFF", 3 },
        { "Wire In:Weight:2", 1, "Wire In", "Weight", "2", 0 },
    };
    PreferenceEar ear;
    viewMan.setPreference("Skin", "Accent", "blue", 7, 0, false);
    viewMan.registerPreferenceListener("Skin", "Accent", 7, &ear);
    for (const PreferenceCase& c : stored) {
        viewMan.setViewManProperty("Preference", c.id, c.value);
        BOOST_TEST_CONTEXT(c.value)
        {
            const KT_PreferenceEntry* record = editor.record(c.section, c.key, c.id);
            BOOST_REQUIRE(record != nullptr);
            BOOST_TEST(std::string(record->getValue()) == c.stored);
            BOOST_TEST(record->getKind() == c.kind);
            BOOST_TEST(editor.record(c.section, c.key, c.id + 100) == nullptr);
        }
    }
    // The preference existed: its listener heard the script's value.
    BOOST_REQUIRE(ear.heard.size() == 1u);
    BOOST_TEST(ear.heard[0].second == "orange");
    // Script lines are not saved.
    BOOST_TEST(!std::filesystem::exists(editor.file));

    for (const char* strange : { "Skin:Accent", "a:b:c:d", "plain" }) {
        ZarnTest::LogCapture log;
        viewMan.setViewManProperty("Preference", 0, strange);
        BOOST_TEST(
            log.contains(std::string("Detected strange number of strings for prefs property '")
                + strange + "'"));
    }
    BOOST_TEST(editor.record("a", "b", 0) == nullptr);

    // Other names change nothing.
    const int32_t next = viewMan.peekNextObjectId();
    viewMan.setViewManProperty("Preferences", 0, "Skin:Accent:red");
    viewMan.setViewManProperty("objectinstance", 0, "5");
    BOOST_TEST(viewMan.peekNextObjectId() == next);
    BOOST_TEST(std::string(editor.record("Skin", "Accent", 7)->getValue()) == "orange");
}

BOOST_AUTO_TEST_CASE(loading_the_file_sets_the_records_and_tells_their_listeners)
{
    PreferencesEditor editor("PrefsLoaded");
    KT_ViewMan& viewMan = *editor.viewMan;
    BOOST_TEST(!viewMan.loadViewPreferences());
    viewMan.setPreference("AllViews", "KeyControl", "NO", 0, 1, false);
    PreferenceEar ear;
    viewMan.registerPreferenceListener("AllViews", "KeyControl", 0, &ear);
    {
        std::ofstream out(editor.file, std::ios::binary | std::ios::trunc);
        out << "V_PROPERTY name='Author' id='0' value='Loader'\n"
               "V_PROPERTY name='Preference' id='0' value='AllViews:KeyControl:YES'\n"
               "V_PROPERTY name='Preference' id='4' value='AudioPrefs:Voices:16'\n";
    }
    BOOST_TEST(viewMan.loadViewPreferences());
    BOOST_TEST(std::string(viewMan.getPreferenceValue("AllViews", "KeyControl", 0)) == "YES");
    BOOST_REQUIRE(editor.record("AudioPrefs", "Voices", 4) != nullptr);
    BOOST_TEST(editor.record("AudioPrefs", "Voices", 4)->getKind() == 3);
    BOOST_TEST(viewMan.getAuthor() == "Loader");
    BOOST_REQUIRE(ear.heard.size() == 1u);
    BOOST_TEST(ear.heard[0].second == "YES");
}

BOOST_AUTO_TEST_SUITE_END()
