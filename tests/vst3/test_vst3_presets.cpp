// Presets and the VST3 instance: a .vstpreset made from one instance's state loads into a fresh
// instance through its preset list, and a project restores the list's place in the library.
// These instances are made in this process (not through the loaded library), so that the test
// reaches the view interface and its preset list.

#include "KT_Files/Presets/KT_PresetManager.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "KT_VST3/KT_VST3_Processor.h"
#include "KT_VST3/KT_VST3_ViewInterface.h"
#include "tests/presets/PresetFileFixtures.h"
#include "tests/support/PresetFolders.h"
#include "tests/support/TestLog.h"
#include "tests/vst3/Vst3LocalInstance.h"
#include "tools/pluginhost/Vst3HostObjects.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace KT_Vst3;
namespace fs = std::filesystem;

namespace {

/** An instance made here, named for this test's host. */
class LocalInstance : public Vst3LocalInstance {
public:
    LocalInstance()
        : Vst3LocalInstance("Zarn Preset Test Host")
    {
    }
};

/** The product's "Local" preset folder on disk. */
fs::path localPresetFolder()
{
    return ZarnTest::localPresetFolder("Zarn");
}

/** The listed item of that name and suffix in the list's current folder, or null. */
PresetListItem* listed(ModulePresetList& list, const std::string& name, const std::string& suffix)
{
    for (size_t i = 0; i < list.getPresetCount(); ++i) {
        PresetListItem* item = list.getPreset(i);
        if (item->getName() == name && item->getSuffix() == suffix)
            return item;
    }
    return nullptr;
}

/** A state with values away from the initial patch. */
std::string changedState(LocalInstance& instance)
{
    instance.controller()->setParamNormalized(0, 0.3);
    instance.controller()->setParamNormalized(14, 0.75);
    instance.controller()->setParamNormalized(96, 0.2);
    return instance.state();
}

} // namespace

BOOST_AUTO_TEST_SUITE(vst3_presets)

BOOST_AUTO_TEST_CASE(a_vstpreset_of_one_instance_loads_into_a_fresh_one)
{
    LocalInstance first;
    const std::string stream = changedState(first);
    const std::vector<double> expected = first.values();

    // The file a VST3 host saves: the component state is the instance's state stream.
    const fs::path sub = localPresetFolder() / "Shared";
    PresetFileFixtures::make(fs::path(ZarnTest::home()) / "vst3-preset-fixtures", stream.substr(4));
    fs::create_directories(sub);
    fs::copy_file(fs::path(ZarnTest::home()) / "vst3-preset-fixtures" / "plain.vstpreset",
        sub / "FromHost.vstpreset", fs::copy_options::overwrite_existing);

    LocalInstance fresh;
    BOOST_TEST_REQUIRE(fresh.values() != expected);
    ModulePresetList& list = fresh.presets();
    PresetFolder* folder = list.getRootFolder()->findFolderByPath(path("\\Local\\Shared"), false);
    BOOST_REQUIRE(folder != nullptr);
    list.updatePresetList(folder, false);
    PresetListItem* item = listed(list, "FromHost", ".vstpreset");
    BOOST_REQUIRE(item != nullptr);
    list.selectPreset(item);

    BOOST_TEST(fresh.values() == expected, boost::test_tools::per_element());
    BOOST_TEST(list.getCurrentPresetName() == "FromHost");
}

BOOST_AUTO_TEST_CASE(a_damaged_file_leaves_the_instance_as_it_was)
{
    LocalInstance source;
    const fs::path fixtures = fs::path(ZarnTest::home()) / "vst3-damaged-fixtures";
    PresetFileFixtures::make(fixtures, changedState(source).substr(4));
    const fs::path damaged = localPresetFolder() / "Damaged";
    fs::create_directories(damaged);
    // NKS sound files are not listed in the library: the reader's tests cover the damaged ones.
    const char* const files[]
        = { "short.fxp", "past-end.vstpreset", "random.vzp", "preset.aupreset" };
    for (const char* file : files)
        fs::copy_file(fixtures / file, damaged / file, fs::copy_options::overwrite_existing);

    LocalInstance instance;
    ModulePresetList& list = instance.presets();
    PresetFolder* folder = list.getRootFolder()->findFolderByPath(path("\\Local\\Damaged"), false);
    BOOST_REQUIRE(folder != nullptr);
    list.updatePresetList(folder, false);
    const std::string before = instance.state();
    const std::string presetName = list.getCurrentPresetName();
    for (const char* file : files) {
        BOOST_TEST_CONTEXT(file)
        {
            const fs::path name(file);
            PresetListItem* item = listed(list, name.stem().string(), name.extension().string());
            BOOST_REQUIRE(item != nullptr);
            list.selectPreset(item);
            BOOST_TEST(instance.state() == before);
            BOOST_TEST(list.getCurrentPresetName() == presetName);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_project_brings_back_the_preset_and_the_folders)
{
    // A preset in a sub-folder, with values of its own.
    LocalInstance source;
    const std::string text = changedState(source).substr(4);
    const fs::path sub = localPresetFolder() / "Project" / "Leads";
    fs::create_directories(sub);
    PresetFileFixtures::writeWhole(sub / "Bright Lead.vzp", text);

    path currentFolder;
    path selectedFolder;
    std::string project;
    {
        LocalInstance first;
        ModulePresetList& list = first.presets();
        PresetFolder* folder
            = list.getRootFolder()->findFolderByPath(path("\\Local\\Project\\Leads"), false);
        BOOST_REQUIRE(folder != nullptr);
        // As the browser does on a click on the folder: select it and list its presets.
        list.selectFolder(folder, true);
        list.updatePresetList(folder, true);
        PresetListItem* item = listed(list, "Bright Lead", ".vzp");
        BOOST_REQUIRE(item != nullptr);
        list.selectPreset(item);
        currentFolder = list.getCurrentFolderPath();
        selectedFolder = list.getSelectedFolderPath();
        BOOST_TEST((currentFolder == folder->getPath()));
        BOOST_TEST((selectedFolder == folder->getPath()));
        project = first.state();
    }

    // The host reopens the project: a fresh instance, then its editor with a fresh list.
    LocalInstance reopened;
    reopened.setState(project);
    ModulePresetList& list = reopened.presets();
    reopened.view().presentPresetChanged();
    BOOST_TEST(list.getCurrentPresetName() == "Bright Lead");
    BOOST_TEST(list.getCurrentPresetSuffix() == ".vzp");
    BOOST_TEST((list.getCurrentFolderPath() == currentFolder));
    BOOST_TEST((list.getSelectedFolderPath() == selectedFolder));
    const auto [item, index] = list.findCurrentPreset();
    BOOST_TEST(item != nullptr);
    BOOST_TEST(index >= 0);
}

BOOST_AUTO_TEST_SUITE_END()
