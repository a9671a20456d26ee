#pragma once
/**
 * `KT_PresetManager`: the one process-wide object through which every plug-in instance gets its
 * preset lists, and the small functions that name preset files for the database and the folders.
 *
 * For each editor and module name the manager creates a `ModulePresetList` and builds its folder
 * tree. For the main list, module "Presets", it also starts the shared preset database and hangs
 * the database-driven folders under the root, in this order: Local, User, Search History, Saved
 * Searches, Favourites, Junk, Tags, Author, Duplicate Names. Instances in one host process share
 * one database object per database file (found by the connection's main file name).
 *
 * The SQLite log hook is installed when the library is loaded, before any connection can open
 * (SQLite takes its configuration only before its first connection); `getInstance` logs how that
 * went the first time.
 *
 * Thread contract: the host's user-interface thread (editor creation). The first `getInstance`
 * is serialised by the run time's static initialisation; the database list has no lock. The
 * naming functions are plain functions, any thread.
 */
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class KT_PresetListHost;
class ModulePresetList;
class PresetFolder;
class PresetDBFolder;
struct KT_PluginInfo;

namespace KT_Presets {
class Database;
}

/** The format id the database stores for a preset file's suffix (or a bare suffix such as
 *  "fxp"): 1 ".vzp", 3 ".aupreset", 4 ".fxp", 5 ".vstpreset"; 0 for anything else, ".nksf"
 *  included (NKS sound files are not indexed). Case-sensitive. */
int32_t getPresetFormat(const std::filesystem::path& pathOrSuffix);
/** The suffix of a format id 1..5 (2 is ".nksf"); any other id fails the assertion "false". */
std::string getPresetFormatSuffix(int32_t format);
/** Whether a module kind's lists accept the file: 0 and 1 the instrument's formats and
 *  ".nksf", 2 ".vzp", 4 ".tun"; case-sensitive. */
bool isPresetFileForModuleKind(int32_t kind, const std::filesystem::path& file);
/** The text before the first "/" (the whole name without one). */
std::string getBaseModuleName(const std::string& moduleName);
/** The folder name of a module's presets: the base name without trailing digits and blanks
 *  (unless nothing would be left); "Amp Envelope" and "Mod Envelope" share "Envelope". */
std::string getModulePresetFolderName(const std::string& moduleName);
/** SQLite's log hook: every message but the two routine notices (283, 284) is logged. */
void sqliteLogCallback(void* context, int code, const char* message);

class KT_PresetManager {
public:
    /** Folder kinds of the directory manager's makeFolderPath, as indices. */
    static constexpr int32_t kFolderIndexPresets = 1;
    static constexpr int32_t kFolderIndexModules = 2;
    static constexpr int32_t kFolderIndexTuningFiles = 5;
    static constexpr int32_t kFolderIndexPresetDatabase = 13;
    /** Domains (the directory manager's variant indices). */
    static constexpr int32_t kDomainUser = 0;
    static constexpr int32_t kDomainLocal = 1;

    static KT_PresetManager& getInstance();
    virtual ~KT_PresetManager();
    KT_PresetManager(const KT_PresetManager&) = delete;
    KT_PresetManager& operator=(const KT_PresetManager&) = delete;

    /**
     * A new list of the module, owned by the caller, with its folder tree built: the database
     * tree for "Presets" (exactly that spelling), a directory tree for every other module.
     * Asserts "inHost" and "!inModuleName.empty()"; exceptions of the database pass on.
     */
    std::unique_ptr<ModulePresetList> createModulePresetList(
        KT_PresetListHost* inHost, const std::string& inModuleName, int32_t kind);

    /** The database of that file, created on first use. */
    std::shared_ptr<KT_Presets::Database> getDatabase(const std::filesystem::path& file);

    /** The "Presets" list's tree (see the class comment for the order). */
    void buildPresetFolders(ModulePresetList& list, int32_t kind,
        const std::string& moduleFolderName, const KT_PluginInfo& info,
        const std::filesystem::path& dataFolder);
    /**
     * The "Presets" list whose database could not be opened, again (the editor's timer, UI
     * thread): when the file opens now, the list's tree is built anew over it and a scan is due
     * for what was saved meanwhile; else the list keeps its folders and the new reason. True
     * when it opened.
     */
    bool reopenPresetDatabase(ModulePresetList& list);
    /** Every other list's tree: the root with one directory folder "Local". */
    void buildModuleFolders(ModulePresetList& list, int32_t kind,
        const std::string& moduleFolderName, const KT_PluginInfo& info);

    /** A database folder "Local" or "User" over the domain's directory, or null (logged) when
     *  the directory cannot be resolved. */
    static std::unique_ptr<PresetDBFolder> createDomainFolder(PresetFolder* root, int32_t kind,
        int32_t folderKindIndex, int32_t domainIndex, const std::string& domainName,
        const std::string& maker, const std::string& product, const std::string& subProduct,
        const std::string& moduleFolderName);

    /** The database files of a "Presets" list: <database folder>/<sub>_<module>.presetsdb
     *  (an older ".db" of the same name is renamed first), <data>/<sub>_<module>.tags and
     *  <data>/<sub>.nksmap. */
    struct DatabaseFiles {
        std::filesystem::path database;
        std::filesystem::path tags;
        std::filesystem::path nksMap;
    };
    static DatabaseFiles makeDatabaseFiles(const std::filesystem::path& databaseFolder,
        const std::filesystem::path& dataFolder, const std::string& subProduct,
        const std::string& moduleFolderName);

    /** The databases in order of creation. */
    const std::vector<std::shared_ptr<KT_Presets::Database>>& getDatabases() const
    {
        return mDatabases;
    }
    /** Drops the databases no list holds any more (tests open many temporary libraries in one
     *  process; a plug-in keeps them to process exit). */
    void releaseUnusedDatabasesForTesting();

    /** The result of the SQLite log hook's installation (0 when it was installed). */
    static int getLogHookResult();

private:
    KT_PresetManager();
    /** The directory manager's folder kind of a list kind. */
    static int32_t folderKindIndexOf(int32_t kind);

    std::vector<std::shared_ptr<KT_Presets::Database>> mDatabases;
};
