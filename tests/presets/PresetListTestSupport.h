#pragma once
// Shared by the tests of the module preset lists and the preset manager: a preset library of its
// own per test (a sub-product name of its own gives its own Local, User and database files below
// the test home), tag definitions written for the test, and a headless host that names it.

#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_String.h"
#include "KT_Files/Presets/KT_PresetDatabase.h"
#include "KT_Files/Presets/KT_PresetManager.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "tests/support/HeadlessPresetHost.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

/** Readable failures of the recorded view messages. */
inline std::ostream& operator<<(std::ostream& out, const HeadlessPresetHost::ViewMessage& message)
{
    return out << "{" << message.number << ", " << message.argument << ", '" << message.text
               << "'}";
}

namespace PresetListTest {

namespace fs = std::filesystem;

/** Favourites (Junk and marks 1..4), Categories with the sub-group Pad, Features, Character. */
inline const char* const kFullTags
    = "tagGlobals | NKSKind=0 | displaysGroups=1\n"
      "group | 1 | Favourites | Favs | - | 0..4 | exclusive\n"
      "group | 2 | Categories | Category List | - | 20000..29999 | multiple\n"
      "group | 10 | Pad | Pad | 2 | 20000..20099 | multiple\n"
      "tag | 20000 | Warm\n"
      "tag | 20001 | Bright\n"
      "group | 3 | Features | Feature List | - | 30000..30099 | multiple\n"
      "tag | 30000 | Mono\n"
      "group | 4 | Character | Character List | - | 40000..40099 | multiple\n"
      "tag | 40000 | Dark\n";

/** Only the favourites group. */
inline const char* const kFavouritesOnlyTags
    = "tagGlobals | NKSKind=0 | displaysGroups=1\n"
      "group | 1 | Favourites | Favs | - | 0..4 | exclusive\n";

/** Favourites, Features and Character, no Categories. */
inline const char* const kNoCategoriesTags
    = "tagGlobals | NKSKind=0 | displaysGroups=1\n"
      "group | 1 | Favourites | Favs | - | 0..4 | exclusive\n"
      "group | 3 | Features | Feature List | - | 30000..30099 | multiple\n"
      "tag | 30000 | Mono\n"
      "group | 4 | Character | Character List | - | 40000..40099 | multiple\n"
      "tag | 40000 | Dark\n";

/** For BOOST_CHECK_EXCEPTION: a failed KT_ASSERT whose quoted text is `text`. */
inline auto failsAssert(const std::string& text)
{
    return [text](const char* message) {
        const std::string m(message);
        const std::string tail = ": \"" + text + "\"";
        return m.rfind("Assert failed at ", 0) == 0 && m.size() >= tail.size()
            && m.compare(m.size() - tail.size(), tail.size(), tail) == 0;
    };
}

inline fs::path fromWide(const std::u16string& text)
{
    std::string utf8 = KT_String(text).toUtf8();
    while (utf8.size() > 1 && utf8.back() == '/')
        utf8.pop_back();
    return fs::path(utf8);
}

inline void writeText(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

/** The names of a folder's children, in order. */
inline std::vector<std::string> namesOf(const std::vector<PresetFolder*>& folders)
{
    std::vector<std::string> names;
    for (const PresetFolder* folder : folders)
        names.push_back(folder->getName());
    return names;
}

/** The names of the listed presets, in order. */
inline std::vector<std::string> presetNames(const ModulePresetList& list)
{
    std::vector<std::string> names;
    for (const PresetListItem& item : list.getPresets())
        names.push_back(item.getName() + item.getSuffix());
    return names;
}

/** The listed preset whose name and suffix make `fileName`, or null. */
inline PresetListItem* listedFile(ModulePresetList& list, const std::string& fileName)
{
    for (size_t i = 0; i < list.getPresetCount(); ++i) {
        PresetListItem* preset = list.getPreset(i);
        if (preset->getName() + preset->getSuffix() == fileName)
            return preset;
    }
    return nullptr;
}

/** The state text the host answers for a module. */
inline std::string moduleStateOf(HeadlessPresetHost& host, const std::string& module)
{
    std::string out;
    host.getStateInfo(module, out);
    return out;
}

/**
 * A library of its own: a fresh product and sub-product name (so its own Local, User, module,
 * tuning and database files), a data folder with the tag definitions, and a host naming both. Lists
 * made from it must be destroyed before it.
 */
class Library {
public:
    explicit Library(const std::string& tagsText = kFullTags)
    {
        static std::atomic<int32_t> counter { 0 };
        mSubProduct = "ZarnList" + std::to_string(++counter);
        mDataFolder = fs::path(ZarnTest::home()) / "preset-list-data" / mSubProduct;
        fs::create_directories(mDataFolder);
        writeText(mDataFolder / (mSubProduct + "_Presets.tags"), tagsText);
        host = std::make_unique<HeadlessPresetHost>(mDataFolder);
        // The product names the module and tuning folders, the sub-product the preset folders
        // and the database files: both are the library's own.
        std::strncpy(host->pluginInfo().subProductName, mSubProduct.c_str(),
            sizeof host->pluginInfo().subProductName - 1);
        std::strncpy(host->pluginInfo().productName, mSubProduct.c_str(),
            sizeof host->pluginInfo().productName - 1);
    }
    ~Library()
    {
        host.reset();
        KT_PresetManager::getInstance().releaseUnusedDatabasesForTesting();
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    const std::string& subProduct() const { return mSubProduct; }
    const fs::path& dataFolder() const { return mDataFolder; }

    /** The disk folders the directory manager gives this library (made when missing). */
    fs::path localDirectory() const
    {
        return fromWide(KT_DirectoryManager::makeFolderPath(KT_PresetManager::kFolderIndexPresets,
            KT_PresetManager::kDomainLocal, u"k-vz", wide(mSubProduct), wide(mSubProduct)));
    }
    fs::path userDirectory() const
    {
        return fromWide(KT_DirectoryManager::makeFolderPath(KT_PresetManager::kFolderIndexPresets,
            KT_PresetManager::kDomainUser, u"k-vz", wide(mSubProduct), wide(mSubProduct)));
    }
    fs::path databaseFolder() const
    {
        return fromWide(
            KT_DirectoryManager::makeFolderPath(KT_PresetManager::kFolderIndexPresetDatabase,
                KT_PresetManager::kDomainUser, u"k-vz", wide(mSubProduct), wide(mSubProduct)));
    }
    fs::path moduleDirectory(const std::string& folderName) const
    {
        return fromWide(
            KT_DirectoryManager::findFolderCaseInsensitive(KT_PresetManager::kDomainLocal, u"k-vz",
                wide(mSubProduct), wide(mSubProduct), wide(folderName)));
    }
    fs::path tuningDirectory() const
    {
        return fromWide(
            KT_DirectoryManager::makeFolderPath(KT_PresetManager::kFolderIndexTuningFiles,
                KT_PresetManager::kDomainLocal, u"k-vz", wide(mSubProduct), wide(mSubProduct)));
    }

    /** A small preset file below a folder. */
    static fs::path preset(const fs::path& folder, const fs::path& fileName)
    {
        const fs::path file = folder / fileName;
        writeText(file, "/*@Meta\nAuthor:\n'Tester'\n*/\n");
        return file;
    }

    std::unique_ptr<ModulePresetList> makeList(const std::string& module, int32_t kind = 0)
    {
        return KT_PresetManager::getInstance().createModulePresetList(host.get(), module, kind);
    }

    std::unique_ptr<HeadlessPresetHost> host;

private:
    static std::u16string wide(const std::string& text) { return KT_String(text).toWString(); }

    std::string mSubProduct;
    fs::path mDataFolder;
};

/** A module list over a folder with three presets, made by the preset manager. */
struct ModuleListFixture {
    ModuleListFixture()
    {
        const fs::path folder = library.moduleDirectory("Filter");
        for (const char* name : { "Alpha.vzp", "Beta.vzp", "Gamma.vzp" })
            Library::preset(folder, name);
        list = library.makeList("Filter 1", 2);
        library.host->clearRecords();
    }
    Library library;
    std::unique_ptr<ModulePresetList> list;
};

/** The main list over Local (Pad.vzp, Lead.fxp, Sub/Keys.vstpreset and the extra presets, given
 *  relative to Local) and User (Bass.vzp). */
struct MainListFixture {
    explicit MainListFixture(
        const char* tags = kFullTags, const std::vector<std::string>& extraPresets = {})
        : library(tags)
    {
        const fs::path local = library.localDirectory();
        Library::preset(local, "Pad.vzp");
        Library::preset(local, "Lead.fxp");
        Library::preset(local / "Sub", "Keys.vstpreset");
        for (const std::string& extra : extraPresets)
            Library::preset(local / fs::path(extra).parent_path(), fs::path(extra).filename());
        Library::preset(library.userDirectory(), "Bass.vzp");
        list = library.makeList("Presets");
        library.host->clearRecords();
    }
    KT_Presets::Database& database() { return *list->getAttachedDatabase(); }
    PresetFolder* folder(const char* treePath)
    {
        return list->getRootFolder()->findFolderByPath(path(treePath), false);
    }
    Library library;
    std::unique_ptr<ModulePresetList> list;
};

} // namespace PresetListTest
