#include "KT_Files/Presets/KT_PresetManager.h"

#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_String.h"
#include "KT_Files/Presets/KT_PresetDatabase.h"
#include "KT_Files/Presets/KT_SearchList.h"
#include "KT_Files/Presets/KT_Tags.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_Files/Presets/PresetCountedFolders.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstring>
#include <system_error>
#include <utility>

namespace {

// SQLite takes its configuration only before its first connection opens; doing it when the
// library loads makes that hold whichever code opens the first connection.
int installSqliteLogHook()
{
    return sqlite3_config(SQLITE_CONFIG_LOG, sqliteLogCallback, nullptr);
}

const int gLogHookResult = installSqliteLogHook();

constexpr int kSqliteNoticeRecoverWal = 283;
/** Why a database is not opened when the directory manager cannot make its folder. */
constexpr const char* kNoDatabaseFolder = "its folder \"PresetDatabase\" cannot be made";
constexpr int kSqliteWarningAutoIndex = 284;

struct FormatSuffix {
    int32_t format;
    const char* suffix;
};

/** The stored format ids; ".nksf" is named but never indexed. */
constexpr std::array<FormatSuffix, 5> kFormats = { {
    { 1, ".vzp" },
    { 2, ".nksf" },
    { 3, ".aupreset" },
    { 4, ".fxp" },
    { 5, ".vstpreset" },
} };

std::u16string toWide(const std::string& text)
{
    return KT_String(text).toWString();
}

std::filesystem::path fromWide(const std::u16string& text)
{
    return std::filesystem::path(KT_String(text).toUtf8());
}

std::filesystem::path withoutTrailingSeparator(std::filesystem::path directory)
{
    std::string text = directory.string();
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    return std::filesystem::path(text);
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool isTrimmedCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v'
        || c == '\f';
}

std::unique_ptr<PresetVirtualFolder> buildTagGroupFolder(const KT_Tags::TagGroup& group)
{
    auto folder = std::make_unique<PresetVirtualFolder>(
        group.displayName.empty() ? group.name : group.displayName);
    for (const KT_Tags::Tag& tag : group.tags)
        folder->addChild(std::make_unique<PresetTagFolder>(tag.name, tag.id));
    return folder;
}

std::unique_ptr<PresetVirtualFolder> buildTagGroupFolder(
    const KT_Tags::Description& tags, const std::string& groupName)
{
    const KT_Tags::TagGroup* group = tags.findGroupByName(groupName);
    if (group == nullptr)
        return nullptr;
    return buildTagGroupFolder(*group);
}

std::unique_ptr<PresetVirtualFolder> buildCategoriesFolder(const KT_Tags::Description& tags)
{
    const KT_Tags::TagGroup* categories = tags.findGroupByName("Categories");
    if (categories == nullptr)
        return nullptr;
    auto folder = std::make_unique<PresetVirtualFolder>("Categories");
    for (const KT_Tags::TagGroup* group : tags.getSubGroups(*categories)) {
        if (group->name.empty())
            continue;
        if (tags.displaysGroups()) {
            folder->addChild(buildTagGroupFolder(*group));
        } else {
            for (const KT_Tags::Tag& tag : group->tags)
                folder->addChild(std::make_unique<PresetTagFolder>(tag.preferredName(), tag.id));
        }
    }
    return folder;
}

std::unique_ptr<PresetVirtualFolder> buildFavouritesFolder(const KT_Tags::Description& tags)
{
    auto folder = std::make_unique<PresetVirtualFolder>("Favourites");
    const auto marks = int32_t(tags.getFavouritesGroup().tags.size());
    for (int32_t mark = 1; mark < marks; ++mark)
        folder->addChild(std::make_unique<PresetFavouriteFolder>(mark));
    return folder;
}

/** Moves an older database file (and its write-ahead log) to the new name. */
void renameOldDatabase(const std::filesystem::path& oldFile, const std::filesystem::path& newFile)
{
    std::error_code error;
    if (std::filesystem::exists(newFile, error) || !std::filesystem::exists(oldFile, error))
        return;
    std::filesystem::rename(oldFile, newFile, error);
    if (error) {
        KT_STD::debugPrint(
            "Can't rename %s: %s", oldFile.string().c_str(), error.message().c_str());
        return;
    }
    for (const char* companion : { "-wal", "-shm" }) {
        const std::filesystem::path from = oldFile.string() + companion;
        if (std::filesystem::exists(from, error))
            std::filesystem::rename(from, newFile.string() + companion, error);
    }
}

/** The user's preset-database folder (made when missing); empty when it cannot be made. */
std::filesystem::path presetDatabaseFolder(const KT_PluginInfo& info)
{
    const std::u16string folder = KT_DirectoryManager::makeFolderPath(
        KT_PresetManager::kFolderIndexPresetDatabase, KT_PresetManager::kDomainUser,
        toWide(info.makerName), toWide(info.productName), toWide(info.subProductName));
    return folder.empty() ? std::filesystem::path() : withoutTrailingSeparator(fromWide(folder));
}

} // namespace

// ---- naming ------------------------------------------------------------------------------------

int32_t getPresetFormat(const std::filesystem::path& pathOrSuffix)
{
    std::string suffix = pathOrSuffix.extension().string();
    if (suffix.empty())
        suffix = pathOrSuffix.string();
    if (suffix.empty() || suffix[0] != '.')
        suffix.insert(0, 1, '.');
    // ".nksf" names format 2 only in the other direction: sound files are not indexed.
    for (const FormatSuffix& entry : kFormats)
        if (entry.format != 2 && suffix == entry.suffix)
            return entry.format;
    return 0;
}

std::string getPresetFormatSuffix(int32_t format)
{
    for (const FormatSuffix& entry : kFormats)
        if (entry.format == format)
            return entry.suffix;
    KT_ASSERT(false, "false");
    return {};
}

bool isPresetFileForModuleKind(int32_t kind, const std::filesystem::path& file)
{
    if (kind < 0)
        return false;
    std::string extension = file.extension().string();
    if (!extension.empty() && extension[0] == '.')
        extension.erase(0, 1);
    switch (kind) {
    case 0:
    case 1:
        return extension == "vzp" || extension == "aupreset" || extension == "fxp"
            || extension == "vstpreset" || extension == "nksf";
    case 2:
        return extension == "vzp";
    case 4:
        return extension == "tun";
    default:
        return false;
    }
}

std::string getBaseModuleName(const std::string& moduleName)
{
    return moduleName.substr(0, moduleName.find('/'));
}

std::string getModulePresetFolderName(const std::string& moduleName)
{
    std::string name = getBaseModuleName(moduleName);
    size_t end = name.size();
    while (end > 0 && isTrimmedCharacter(name[end - 1]))
        --end;
    if (end > 0)
        name.resize(end);
    if (name == "Amp Envelope" || name == "Mod Envelope")
        return "Envelope";
    return name;
}

void sqliteLogCallback(void* context, int code, const char* message)
{
    (void)context;
    if (code == kSqliteNoticeRecoverWal || code == kSqliteWarningAutoIndex)
        return;
    KT_STD::debugPrint("sqlite log: (%d) %s\n", code, message != nullptr ? message : "");
}

// ---- the manager -------------------------------------------------------------------------------

KT_PresetManager& KT_PresetManager::getInstance()
{
    static KT_PresetManager instance;
    return instance;
}

int KT_PresetManager::getLogHookResult()
{
    return gLogHookResult;
}

KT_PresetManager::KT_PresetManager()
{
    if (gLogHookResult != SQLITE_OK)
        KT_STD::debugPrint("sqlite log install error: %d.\n", gLogHookResult);
    else
        KT_STD::debugPrint("sqlite log installed.\n");
}

KT_PresetManager::~KT_PresetManager()
{
    if (mDatabases.empty())
        return;
    KT_STD::debugPrint("host does not shut down plugins correctly");
    for (const std::shared_ptr<KT_Presets::Database>& database : mDatabases) {
        for (KT_Presets::DatabaseUpdatesDelegate* delegate : database->getDelegates()) {
            try {
                delegate->detachDatabase();
            } catch (...) {
                KT_STD::debugPrint("preset database: a list did not detach");
            }
        }
    }
    mDatabases.clear();
}

std::unique_ptr<ModulePresetList> KT_PresetManager::createModulePresetList(
    KT_PresetListHost* inHost, const std::string& inModuleName, int32_t kind)
{
    KT_ASSERT(inHost);
    KT_ASSERT(!inModuleName.empty());
    const std::string folderName = getModulePresetFolderName(inModuleName);
    const KT_PluginInfo info = inHost->getPluginInfoCopy();
    auto list = std::make_unique<ModulePresetList>(inHost, info.subProductName, inModuleName, kind);
    if (inModuleName == kDefaultPresetsModuleName)
        buildPresetFolders(*list, kind, folderName, info, inHost->getDataFolder());
    else
        buildModuleFolders(*list, kind, folderName, info);
    return list;
}

std::shared_ptr<KT_Presets::Database> KT_PresetManager::getDatabase(
    const std::filesystem::path& file)
{
    for (const std::shared_ptr<KT_Presets::Database>& database : mDatabases) {
        const std::string mainFile = database->mainFileName();
        // A database that never opened its file (busy at start) has no name from SQLite yet.
        const std::filesystem::path known
            = mainFile.empty() ? database->getFile() : std::filesystem::path(mainFile);
        if (known == file || database->getFile() == file)
            return database;
    }
    auto database = std::make_shared<KT_Presets::Database>(file);
    mDatabases.push_back(database);
    return database;
}

void KT_PresetManager::releaseUnusedDatabasesForTesting()
{
    std::vector<std::shared_ptr<KT_Presets::Database>> kept;
    for (std::shared_ptr<KT_Presets::Database>& database : mDatabases)
        if (database.use_count() > 1)
            kept.push_back(std::move(database));
    mDatabases = std::move(kept);
}

KT_PresetManager::DatabaseFiles KT_PresetManager::makeDatabaseFiles(
    const std::filesystem::path& databaseFolder, const std::filesystem::path& dataFolder,
    const std::string& subProduct, const std::string& moduleFolderName)
{
    const std::string base = subProduct + "_" + moduleFolderName;
    DatabaseFiles files;
    files.database = databaseFolder / (base + ".presetsdb");
    renameOldDatabase(databaseFolder / (base + ".db"), files.database);
    files.tags = dataFolder / (base + ".tags");
    files.nksMap = dataFolder / (subProduct + ".nksmap");
    return files;
}

std::unique_ptr<PresetDBFolder> KT_PresetManager::createDomainFolder(PresetFolder* root,
    int32_t kind, int32_t folderKindIndex, int32_t domainIndex, const std::string& domainName,
    const std::string& maker, const std::string& product, const std::string& subProduct,
    const std::string& moduleFolderName)
{
    (void)root;
    (void)kind;
    std::u16string directory;
    if (folderKindIndex == kFolderIndexModules)
        directory = KT_DirectoryManager::findFolderCaseInsensitive(domainIndex, toWide(maker),
            toWide(product), toWide(subProduct), toWide(moduleFolderName));
    else
        directory = KT_DirectoryManager::makeFolderPath(
            folderKindIndex, domainIndex, toWide(maker), toWide(product), toWide(subProduct));
    if (directory.empty()) {
        KT_STD::debugPrint("KT_View_Interface::scanPresetFolders createDomainFolder failed");
        return nullptr;
    }
    return std::make_unique<PresetDBFolder>(
        domainName, withoutTrailingSeparator(fromWide(directory)));
}

void KT_PresetManager::buildModuleFolders(ModulePresetList& list, int32_t kind,
    const std::string& moduleFolderName, const KT_PluginInfo& info)
{
    PresetRootFolder* root = list.createRootFolder();
    std::u16string directory;
    if (kind == ModulePresetList::kKindTuning)
        directory = KT_DirectoryManager::makeFolderPath(kFolderIndexTuningFiles, kDomainLocal,
            toWide(info.makerName), toWide(info.productName), toWide(info.subProductName));
    else
        directory
            = KT_DirectoryManager::findFolderCaseInsensitive(kDomainLocal, toWide(info.makerName),
                toWide(info.productName), toWide(info.subProductName), toWide(moduleFolderName));
    if (kind == ModulePresetList::kKindTuning || !directory.empty()) {
        PresetFolder* local = root->addChild(std::make_unique<PresetFSFolder>(
            "Local", withoutTrailingSeparator(fromWide(directory))));
        list.updatePresetList(local, true);
    }
    list.applyFolderExpansionLevel();
}

int32_t KT_PresetManager::folderKindIndexOf(int32_t kind)
{
    return kind == ModulePresetList::kKindModule ? kFolderIndexModules
        : kind == ModulePresetList::kKindTuning  ? kFolderIndexTuningFiles
                                                 : kFolderIndexPresets;
}

bool KT_PresetManager::reopenPresetDatabase(ModulePresetList& list)
{
    KT_PresetListHost* host = list.getHost();
    if (host == nullptr)
        return false;
    const KT_PluginInfo info = host->getPluginInfoCopy();
    const std::string folderName = getModulePresetFolderName(list.getName());
    const std::filesystem::path databaseFolder = presetDatabaseFolder(info);
    if (databaseFolder.empty()) {
        list.setDatabaseOpenProblem(kNoDatabaseFolder);
        return false;
    }
    const std::filesystem::path dataFolder = host->getDataFolder();
    const DatabaseFiles files
        = makeDatabaseFiles(databaseFolder, dataFolder, info.subProductName, folderName);
    try {
        // Presets saved while it could not be opened are indexed by the scan of its opening.
        getDatabase(files.database)->requestScan();
    } catch (const std::exception& e) {
        KT_STD::debugPrint(
            "Preset database %s still cannot be opened: %s\n", files.database.c_str(), e.what());
        list.setDatabaseOpenProblem(e.what());
        return false;
    }
    KT_STD::debugPrint(
        "Preset database %s opened: the preset tree is built over it\n", files.database.c_str());
    list.replaceRootFolderForReopen();
    buildPresetFolders(list, list.getKind(), folderName, info, dataFolder);
    return true;
}

void KT_PresetManager::buildPresetFolders(ModulePresetList& list, int32_t kind,
    const std::string& moduleFolderName, const KT_PluginInfo& info,
    const std::filesystem::path& dataFolder)
{
    const int32_t folderKindIndex = folderKindIndexOf(kind);
    PresetRootFolder* root = list.createRootFolder();
    std::unique_ptr<PresetDBFolder> local
        = createDomainFolder(root, kind, folderKindIndex, kDomainLocal, "Local", info.makerName,
            info.productName, info.subProductName, moduleFolderName);
    std::unique_ptr<PresetDBFolder> user
        = createDomainFolder(root, kind, folderKindIndex, kDomainUser, "User", info.makerName,
            info.productName, info.subProductName, moduleFolderName);

    // The database serves tags, favourites and search only: without it the domain folders
    // list their files straight from the disk, and the page says why.
    const auto listFromFolders = [&](const std::string& why) {
        KT_STD::debugPrint("Preset database cannot be opened: %s; presets are listed from "
                           "their folders\n",
            why.c_str());
        list.setDatabaseOpenProblem(why);
        for (std::unique_ptr<PresetDBFolder>* domain : { &local, &user }) {
            if (*domain == nullptr)
                continue;
            PresetFolder* folder = root->addChild(
                std::make_unique<PresetFSFolder>((*domain)->getName(), (*domain)->getDirectory()));
            if (domain == &local)
                list.updatePresetList(folder, true);
        }
        list.applyFolderExpansionLevel();
    };
    const std::filesystem::path databaseFolder = presetDatabaseFolder(info);
    if (databaseFolder.empty()) {
        listFromFolders(kNoDatabaseFolder);
        return;
    }
    const DatabaseFiles files
        = makeDatabaseFiles(databaseFolder, dataFolder, info.subProductName, moduleFolderName);
    std::shared_ptr<KT_Presets::Database> database;
    try {
        database = getDatabase(files.database);
    } catch (const std::exception& e) {
        listFromFolders(e.what());
        return;
    }

    const auto start = std::chrono::steady_clock::now();
    PresetFolder* localFolder = nullptr;
    PresetFolder* userFolder = nullptr;
    for (auto* domain : { &local, &user }) {
        if (*domain == nullptr)
            continue;
        PresetDBFolder* folder = domain->get();
        root->addChild(std::move(*domain));
        database->addRootFolder(folder->getPath(), folder->getDirectory());
        (domain == &local ? localFolder : userFolder) = folder;
    }
    KT_STD::debugPrint(
        "added folders for '%s' in %.3f sec.\n", moduleFolderName.c_str(), secondsSince(start));
    if (localFolder == nullptr && userFolder == nullptr)
        return;

    database->initialize(files.tags, files.nksMap, list.getProfilePresetScan(),
        list.getScanOnStartup(), list.getSlowPresetScan());
    list.setDatabase(database);
    if (database->hasDirectoryCache())
        list.rebuildDomainFolders();

    root->addChild(std::make_unique<PresetSearchFolder>(database->getSearchHistory()));
    root->addChild(std::make_unique<PresetSearchFolder>(database->getSavedSearches()));
    if (database->hasDirectoryCache())
        list.onSearchesChanged();

    const KT_Tags::Description& tags = database->getTagDescription();
    root->addChild(buildFavouritesFolder(tags));
    root->addChild(std::make_unique<PresetFavouriteFolder>(0));
    if (tags.getGroups().size() >= 2) {
        auto tagsFolder = std::make_unique<PresetVirtualFolder>("Tags");
        std::array<std::unique_ptr<PresetVirtualFolder>, 3> groups = { buildCategoriesFolder(tags),
            buildTagGroupFolder(tags, "Features"), buildTagGroupFolder(tags, "Character") };
        for (std::unique_ptr<PresetVirtualFolder>& group : groups)
            if (group != nullptr)
                tagsFolder->addChild(std::move(group));
        tagsFolder->addChild(std::make_unique<PresetUntaggedFolder>());
        root->addChild(std::move(tagsFolder));
    }
    root->addChild(std::make_unique<PresetAuthorParentFolder>());
    if (list.getDuplicateNamesFolder())
        root->addChild(std::make_unique<PresetDoubleNameFolder>());

    list.updatePresetList(localFolder != nullptr ? localFolder : userFolder, true);
    list.applyFolderExpansionLevel();
}
