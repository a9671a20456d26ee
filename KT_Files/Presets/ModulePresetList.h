#pragma once
/**
 * `ModulePresetList`: the editor-side model of the presets of one module of one plug-in
 * instance.
 *
 * The list named "Presets" holds the instrument's presets and is the only one whose folder tree
 * is driven by the shared preset database; the others hold one module's presets or the tuning
 * files of a tuning parameter over plain directory trees. The preset manager creates every list
 * and builds its tree; the editor that asked for it owns it.
 *
 * The list knows its folder tree (a `PresetRootFolder`), the folder whose presets are listed
 * (the current folder), the folder selected in the tree, the listed presets and the selection,
 * the identity of the current preset (name, suffix, folder, database presetID), ten browser
 * preferences, a cache of the visible folder rows and the link to the database. It hears of the
 * database's changes as one of its delegates and tells the browser views of its own through
 * numbered messages posted by its host (none while the host has no root control).
 *
 * The list reaches the editor only through `KT_PresetListHost`: preferences, parameters, state,
 * message boxes, undo and the view messages.
 *
 * Loading reads a preset file whole through the preset-file reader (KT_Files/KT_PresetFileReader.h)
 * and checks it before anything changes: a missing, damaged, foreign or unsupported file, or a
 * state the instance refuses, is reported in one message box and leaves the instance, the
 * current preset, the selection, the audio manager's "PFile" and "PFold" and the undo history
 * as they were.
 *
 * Saving replaces a file atomically (a temporary file beside it, checked, synced and renamed over
 * it) and keeps the three newest backups on request; the current preset, "PFile", "PFold" and
 * the database follow only a write that succeeded. Renames and moves never replace another file,
 * and deletions go to the Trash.
 *
 * Thread contract: the editor's (UI) thread. The database calls the delegate operations from
 * the editor's timer on the same thread. `mMutex` is the list lock of loading and stepping;
 * `mLockCount` (with `KT_SimpleRecursiveLock`) is a re-entry guard, not a thread lock.
 */
#include "KT_Files/KT_Path.h"
#include "KT_Files/Presets/KT_PresetDatabase.h"
#include "KT_Files/Presets/KT_PresetListHost.h"
#include "KT_Files/Presets/PreferencesSyncedValue.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class PresetFolder;
class PresetRootFolder;
class PresetFileFolder;
class PresetListItem;
struct PresetDescription;
struct PreferenceDescriptor;

namespace KT_Tags {
class Description;
}

namespace KT_PresetFile {
enum class Format : int32_t;
}

/** The module name of the instrument's main list. */
inline constexpr const char* kDefaultPresetsModuleName = "Presets";

class ModulePresetList : public KT_Presets::DatabaseUpdatesDelegate {
public:
    enum class TransactionType : int32_t { kRead = 0, kReadWrite = 1 };

    /** Module kinds: 0 and 1 the instrument's presets, 2 one module's presets, 4 tunings. */
    static constexpr int32_t kKindInstrument = 0;
    static constexpr int32_t kKindInstrumentAlt = 1;
    static constexpr int32_t kKindModule = 2;
    static constexpr int32_t kKindTuning = 4;

    /** Messages to the browser views (with the module name as pointer text). */
    enum Message : int32_t {
        kMessagePresetName = 57,
        kMessagePresetsChanged = 64,
        kMessagePresetListChanged = 65,
        kMessageFoldersChanged = 66,
        kMessageSearchesChanged = 106,
        kMessageCurrentFolderChanged = 107,
        kMessageTagInspector = 108,
        kMessageDatabaseReady = 110,
        kMessageDatabaseScanning = 111,
        kMessageDatabaseBusy = 112,
    };

    /** `mFolderRowsState`. */
    static constexpr int32_t kRowsUpToDate = 0;
    static constexpr int32_t kRowsRebuild = 1;
    static constexpr int32_t kRowsCountsPending = 2;

    /** A visible row of the folder tree: its indent and the folder (not owned). */
    struct FolderRow {
        int32_t indent = 0;
        PresetFolder* folder = nullptr;
        bool operator==(const FolderRow& other) const
        {
            return indent == other.indent && folder == other.folder;
        }
    };

    /** A state and the identity of its preset, kept for a later restore. */
    struct StoredState {
        std::string presetName;
        std::string presetSuffix;
        path presetFolderPath;
        std::optional<int64_t> presetID;
        std::string state;
    };

    /** Section and key of the folder expansion preference (id 1, one value of the texts). */
    static constexpr const char* kExpansionSection = "PresetManager";
    static constexpr const char* kExpansionKey = "Folder Expansion Level";
    static constexpr int32_t kExpansionId = 1;
    /** Level that opens every folder. */
    static constexpr int32_t kAllLevels = 999;
    /** The value texts of the expansion levels 0 to 5. */
    static const std::vector<std::string>& getFolderExpansionTexts();
    /** The level of a stored text: its index, else its decimal number, else -1. */
    static int32_t parseFolderExpansionLevel(const char* text);

    /** Longest folder name createFolder takes, in bytes. */
    static constexpr size_t kMaxFolderNameBytes = 58;

    /** Only the preset manager creates lists (it then builds the tree and attaches the
     *  database). The host must outlive the list. */
    ModulePresetList(
        KT_PresetListHost* host, std::string pluginName, std::string moduleName, int32_t kind);
    ModulePresetList(const ModulePresetList&) = delete;
    ModulePresetList& operator=(const ModulePresetList&) = delete;
    ~ModulePresetList() override;

    // ---- the browser preferences -------------------------------------------------------------
    /** Appends the ten records of the browser preferences, in their table order. */
    static void appendPresetBrowserPreferences(std::vector<const PreferenceDescriptor*>& records);
    /** The seven records of the preferences menu. */
    static std::vector<const PreferenceDescriptor*> getPresetBrowserPreferences();
    /** Adds the ten records to the preferences where they are missing (default value, options);
     *  the editor does it when it loads its skin, a list does it for a host that has not. */
    static void registerPresetBrowserPreferences(KT_PreferencesView& prefs);

    bool getShowJunk() const;
    bool getShowEmptyFolders() const;
    bool getShowPresetInspector() const;
    /** False when a readable database's tag description has fewer than two groups. */
    bool getShowTagInspector() const;
    bool getAlwaysSaveIntoUserFolder() const;
    bool getGenerationalSave() const;
    bool getDuplicateNamesFolder() const;
    bool getScanOnStartup() const;
    bool getProfilePresetScan() const;
    bool getSlowPresetScan() const;

    void setShowJunk(bool value);
    void toggleShowJunk();
    void resetShowEmptyFolders();
    void toggleShowPresetInspector();
    void toggleShowTagInspector();
    void setFolderExpansionLevel(int32_t level);

    // ---- identity ------------------------------------------------------------------------------
    const std::string& getName() const { return mName; }
    const std::string& getPluginName() const { return mPluginName; }
    int32_t getKind() const { return mKind; }
    KT_PresetListHost* getHost() const { return mHost; }
    std::optional<int32_t> getTuneParameterID() const { return mTuneParameterID; }
    void setTuneParameterID(std::optional<int32_t> id) { mTuneParameterID = id; }

    // ---- database
    // --------------------------------------------------------------------------------
    /** kReadWrite: the database in state kReady only; kRead: in states 2, 3 and kReady; null
     *  without a database. */
    KT_Presets::Database* getDatabase(TransactionType type) const;
    /** The attached database in any state (the shared pointer), or null. */
    const std::shared_ptr<KT_Presets::Database>& getAttachedDatabase() const { return mDB; }
    /** Ready and not scanning. */
    bool isDatabaseIdle() const;
    /**
     * One line for the preset page when the database cannot serve the list (it could not be
     * opened, or it is locked or read-only): why, and that the presets are listed from their
     * folders without tags, favourites and search. "" while the database serves.
     */
    std::string getDatabaseProblem() const;
    /** Why the database could not be opened at all (the list then reads its folders). */
    void setDatabaseOpenProblem(const std::string& reason) { mDatabaseOpenProblem = reason; }
    /**
     * On the editor's timer (UI thread), for the "Presets" list whose database could not be
     * opened: tries to open it again; once it opens, the tree is built anew over it, a scan
     * indexes what was saved meanwhile, and the views are told. True when it opened.
     */
    bool retryDatabaseOpen();
    /** The preset manager's step of a reopening: the tree, the listed presets and the open
     *  problem are dropped before the tree is built again. */
    void replaceRootFolderForReopen();
    const KT_Tags::Description& getTagDescription() const;
    int32_t getFavouritesCount() const;

    /** Keeps the database and registers as its delegate (which reports its state at once). */
    void setDatabase(std::shared_ptr<KT_Presets::Database> database);
    /** Reports the database's state again, forced. Requires a database. */
    void renotifyState();
    /** The editor timer's check: resumed scans, changes by other processes. */
    void pollDatabase();
    bool isDatabaseUpdatePending() const { return mDatabaseUpdatePending; }

    // ---- database notifications
    // ------------------------------------------------------------------
    void onDatabaseStateChanged(
        KT_Presets::Database* database, KT_Presets::State state, bool force) override;
    void onPresetsChanged() override;
    void onPresetListChanged() override;
    void onFoldersChanged() override;
    void onTagsChanged() override;
    void onMetaChanged(int32_t column) override;
    void onSearchesChanged() override;
    void onSearchUpdated() override;
    void detachDatabase() override;
    /** The ShowJunk preference changed (here or elsewhere). */
    void onShowJunkChanged(bool value);

    // ---- the folder tree
    // -------------------------------------------------------------------------
    /** Creates the root folder; once per list. */
    PresetRootFolder* createRootFolder();
    PresetRootFolder* getRootFolder() const { return mRootFolder.get(); }
    int32_t getFolderExpansionLevel() const;
    void applyFolderExpansionLevel();
    std::vector<FolderRow> getFolderRows(bool includeClosed) const;
    /** Rebuilds the row cache when marked and counts shown pending folders for about 10 ms;
     *  true when a count was computed. */
    bool updateFolderRowCache(bool force);
    const std::vector<FolderRow>& getCachedFolderRows() const { return mFolderRows; }
    int32_t getFolderRowsState() const { return mFolderRowsState; }
    void markFolderRowsDirty() { mFolderRowsState = kRowsRebuild; }
    void onDatabaseReady(bool force);
    /** True when the path exists; a vanished file or folder asks for a refresh (and a box with
     *  `report`); a dangling link answers false and nothing else. */
    bool checkFileExists(const std::filesystem::path& file, bool report);
    /** A new sub-folder of a file folder on disk, or null (after a box) when refused. */
    PresetFolder* createFolder(
        PresetFolder* parent, const std::string& name, bool makeUnique, bool tidyName);

    PresetFolder* getCurrentFolder() const;
    PresetFolder* getSelectedFolder() const;
    /** The folder of the current preset's file, or null. */
    PresetFolder* findFolderByPath() const;
    PresetFileFolder* getUserFolder() const;
    PresetFileFolder* getLocalFolder() const;

    const path& getCurrentFolderPath() const { return mCurrentFolderPath; }
    const path& getSelectedFolderPath() const { return mSelectedFolderPath; }

    /** Rebuilds the file folders (the domain folders from the database's cache, or "Local" from
     *  disk). */
    void updateFolderList();
    /** Rebuilds "Local" and "User" from the database's directory cache. */
    void rebuildDomainFolders();
    /** A new database scan, or (without one) a new read of the disk. */
    void rescan();
    bool isRefreshRequested() const { return mRefreshRequested; }

    // ---- folder selection and the preset list ------------------------------------------------
    void selectFolder(PresetFolder* folder, bool notify);
    void selectFolderSilently(PresetFolder* folder);
    /** Fills the list from the folder; with `notify`, tells every list (through the database). */
    void updatePresetList(PresetFolder* folder, bool notify);
    void refreshPresetList(bool notify);
    /** Reads "PFold" and "DFold" back from the audio manager's core module. */
    void restoreFolderFromAudioMan();
    void sendPresetFolderToAudioMan(PresetFolder* folder);
    void sendDefaultFolderToAudioMan();

    // ---- the listed presets and the selection ------------------------------------------------
    const std::vector<PresetListItem>& getPresets() const { return mPresets; }
    size_t getPresetCount() const;
    PresetListItem* getPreset(size_t index);
    PresetListItem* findPresetByID(int64_t presetID);
    PresetListItem* findPresetByFullPath(const std::filesystem::path& file);
    PresetListItem* findPresetByPath(const std::filesystem::path& file);
    bool isCurrentPresetInList() const;
    bool containsCurrentPreset(const std::vector<PresetListItem*>& items) const;
    static std::filesystem::path makeDescriptionFilePath(const PresetDescription& description);

    void addToSelection(PresetListItem* item);
    void clearSelection() { mPresetSelection.clear(); }
    bool isSelected(const PresetListItem* item) const;
    PresetListItem* getLastSelected() const;
    std::vector<PresetListItem*> getSelection() const { return mPresetSelection; }
    void selectAll();
    void selectOnly(PresetListItem* item);
    void removeFromSelection(PresetListItem* item);

    // ---- the current preset
    // ----------------------------------------------------------------------
    const std::string& getCurrentPresetName() const { return mCurrentPresetName; }
    const std::string& getCurrentPresetSuffix() const { return mCurrentPresetSuffix; }
    const path& getCurrentPresetFolderPath() const { return mCurrentPresetFolderPath; }
    std::optional<int64_t> getCurrentPresetID() const { return mCurrentPresetID; }
    /** The listed item of the current preset and its index, or (null, -1). */
    std::pair<PresetListItem*, int64_t> findCurrentPreset();

    bool hasRestoredState() const { return mStoredState != nullptr; }
    const StoredState& getRestoredState() const;
    void clearStoredState() { mStoredState.reset(); }
    /** Keeps the current preset and the module's state for a later restore. */
    void storeState();
    /** Brings the kept state and its preset back (the browser's revert); nothing without one. */
    void restoreStoredState();

    /** Sets the current preset from outside (a host state was applied, a preset was saved);
     *  nothing while the list itself writes to the audio manager. A suffix gets its dot. */
    void setCurrentPreset(const std::string& name, const std::string& suffix,
        std::optional<int64_t> presetID = std::nullopt);
    /**
     * Makes a listed preset current and loads it. The file is read and checked first: a file
     * that cannot be loaded leaves the current preset, the selection, the audio manager's
     * values and the undo history as they were (the user is told why). Nothing while the
     * database is busy in another instance.
     */
    void selectPreset(PresetListItem* item);
    /** Tells the views the current preset changed (messages 64 and, for "Presets", 57). */
    void notifyPresetChanged();
    /** Writes "PFile": name and suffix, the current preset's when null. "Presets" only. */
    void sendPresetNameToAudioMan(const char* name, const char* suffix);

    // ---- loading -------------------------------------------------------------------------------
    /**
     * Loads a listed preset into the instance (kinds 0 and 1), its module (kind 2) or the
     * tuning parameter (kind 4). `isTemporary` only for the batch conversion of instrument
     * presets. Every refusal (a missing, damaged, foreign or unsupported file, a state the
     * instance refuses) answers false after one message box, and the state stays as it was.
     */
    bool loadPreset(const PresetListItem& item, bool isTemporary);
    /** By suffix: ".vzp", ".fxp", ".vstpreset", ".nksf"; any other suffix is refused. Sends the
     *  current preset's name and folder to the audio manager after a successful load. */
    bool loadInstrumentPreset(const PresetListItem& item);
    bool loadNativePreset(const PresetListItem& item);
    bool loadFxpPreset(const PresetListItem& item);
    bool loadVstPreset(const PresetListItem& item);
    bool loadNksPreset(const PresetListItem& item);
    bool loadModulePreset(const PresetListItem& item);
    /** Sets the tuning parameter (`getTuneParameterID`) to the file's 128 notes at once. */
    bool loadTuning(const PresetListItem& item);
    /** A message box when the instance reports that the loaded preset is from a newer version. */
    void warnIfPresetTooNew();

    /** Loads the next (previous) preset, across folders, wrapping around at the ends. */
    void selectNextPreset();
    void selectPreviousPreset();
    /** The first preset from the current preset's folder (or "Local") on; fills the list. */
    PresetListItem* findFirstPreset(bool fromLocal);
    /** The last preset of the last non-empty folder; fills the list. */
    PresetListItem* findLastPreset(bool fileFoldersOnly);

    // ---- saving ----------------------------------------------------------------------------
    /** Values of the save format (the host's integer setting 0). */
    static constexpr int32_t kSaveFormatSetting = 0;
    static constexpr int32_t kSaveNative = 0;
    static constexpr int32_t kSaveNks = 3;
    static constexpr int32_t kSavePatchXml = 45;
    /** Answers of the overwrite question. */
    static constexpr int32_t kAnswerCancel = 0;
    static constexpr int32_t kAnswerBackup = 1;
    static constexpr int32_t kAnswerOverwrite = 2;
    /** Backups kept of one preset file: "<file>.bak", "<file>.bak1", "<file>.bak2". */
    static constexpr int32_t kBackupCount = 3;

    /** True for a name a preset or folder may be given: not empty, none of the characters file
     *  names refuse, not "." or "..", no control character, at most kMaxFolderNameBytes. */
    static bool isUsableName(const std::string& name);
    /**
     * Saves the instance (kinds 0 and 1) or the module (kind 2) as preset `name` (without
     * suffix). A file that exists is asked about unless `withoutAsking`; `keepList` leaves the
     * current folder and the current preset alone. The file is replaced atomically (the old
     * one stays whole whatever fails); the current preset, "PFile", "PFold" and the database
     * change only after a successful write. False (after a box saying why) when refused or
     * failed; never throws.
     */
    bool savePreset(const std::string& name, bool withoutAsking, bool keepList);
    bool writePresetFile(const std::string& name, bool withoutAsking, bool keepList);
    bool saveModulePreset(const std::string& name);
    /**
     * Exports the list's current state as an NKS sound file at `file` (ModulePresetListNks.cpp):
     * sound information from the preset's meta header and tags, the editor's controller pages,
     * and "#pgm=<name>", a line feed and the state as the plug-in state. The file is replaced
     * atomically; false (logged, the old file as it was) when the sound cannot be built or
     * written. Never throws.
     */
    bool saveNksPreset(const std::string& name, const std::filesystem::path& file);
    /** Writes the bytes as the whole file by atomic replace; false (logged) when empty or when
     *  anything fails, the old file then unchanged. */
    bool writeStateText(const std::filesystem::path& file, const std::vector<uint8_t>& block);
    /** Copies the file to its next backup name (by atomic replace), keeping the three newest;
     *  false (logged) when that fails, nothing else then changed but possibly the rotation. */
    static bool backupFile(const std::filesystem::path& file);
    /** The file folder a save of the instance goes to, or null. */
    PresetFileFolder* getSaveTargetFolder() const;
    /** Whether a file can be written at the path: probes with a temporary file beside it and
     *  never touches the path itself. */
    static bool canWriteFile(const std::filesystem::path& file);
    /** The database's record for a new file, or none. */
    std::optional<int64_t> addPresetToDatabase(const std::filesystem::path& file);
    /** Has the database read the preset's file again. */
    void updatePresetRecord(int64_t presetID, const std::filesystem::path& file);

    // ---- file operations ---------------------------------------------------------------------
    /** Moves preset files into a file folder; false when one collides (nothing moved) or when
     *  any failed (the others moved, one box names the failures). */
    bool movePresets(const std::vector<PresetListItem*>& items, PresetFolder* target);
    /** Moves a folder into a file folder; false after a box when it cannot. */
    bool moveFolder(PresetFolder* folder, PresetFolder* target);
    /** False after a refusal or an error (with its box), and for the same name. */
    bool renamePreset(PresetListItem* item, const std::string& newName);
    bool renameFolder(PresetFolder* folder, const std::string& newName);
    /** Moves the files to the Trash; rows go only for the files that reached it. False when
     *  any did not (named in a box). */
    bool deletePresets(const std::vector<PresetListItem*>& items);
    bool deleteFolder(PresetFolder* folder);
    /** Whether "duplicate" may copy the items next to themselves (else "copy to User Folder"). */
    bool canDuplicateInPlace(const std::vector<PresetListItem*>& items) const;
    /** Copies a file to a path where nothing is yet (by atomic write), reads the copy back and
     *  compares it; 0 or the errno value, a copy that fails being removed again. */
    static int copyFileChecked(const std::filesystem::path& from, const std::filesystem::path& to);

    // ---- batch conversion, copies, duplicates and save names (ModulePresetListBatch.cpp) ------
    // Copies take the first free name "<name> 2", "<name> 3", ... where theirs is taken, get a
    // database row only when the file was copied, and keep the favourite mark of their source.
    // What could not be copied is named in one box and the answer is false; the rest goes on.

    /** What a conversion did: the presets it went through and those it saved. */
    struct ConversionCount {
        int32_t processed = 0;
        int32_t saved = 0;
    };
    /**
     * Loads each preset and saves it again, beside its file, in the current save format
     * (overwriting without a question). A preset that does not load is not saved. The
     * instrument's state, the current preset and the current folder are restored afterwards;
     * with the NKS format a box tells how many were saved. False without items, for lists
     * that hold no instrument presets, and when the state could not be kept or restored.
     */
    bool convertPresetsToNks(
        const std::vector<PresetListItem*>& items, ConversionCount* count = nullptr);
    /**
     * Preset files dropped from another program. Each file is read and checked first, as a load
     * does: a file of another suffix, a damaged or foreign one is refused with its message and
     * nothing is written for it. A file already in the library is loaded where it is; any other
     * is copied (never moved) into the save folder (the user's) under the first free name, with
     * its database row. The folder then shows, and the first good file's copy is loaded. False
     * when any file was refused or could not be copied.
     */
    bool dropPresetFiles(const std::vector<std::filesystem::path>& files);
    /** Copies preset files into a file folder, then tells every list. */
    bool copyPresets(const std::vector<PresetListItem*>& items, PresetFolder* target);
    /** The same without the final notification. */
    bool copyPresetsToFolder(const std::vector<PresetListItem>& items, PresetFolder* target);
    /** Copies a folder with its sub-folders and presets into a file folder (under the first
     *  free name there); the sub-tree is taken as it was before the copy began. */
    bool copyFolder(PresetFolder* folder, PresetFolder* target, bool tidyName);
    /** Copies the presets next to themselves (into "User" while "Always Save Into User Folder"
     *  holds for them); the first copy becomes the current preset, the others are selected. */
    bool duplicatePresets(const std::vector<PresetListItem*>& items);
    /** The name the save dialog proposes: the current preset's, numbered on while "Generational
     *  Save" is on and a file of that name is in the save folder. */
    std::string makeSaveName(bool useGenerations) const;
    /** The file name in the NKS preset folder (made when missing); empty after a logged error.
     *  An empty name gives the folder itself. */
    std::filesystem::path getNksPresetPath(const std::string& fileName) const;

    // ---- tags, favourites and metadata edits (ModulePresetListTags.cpp) ----------------------
    // The database holds the change first; the meta headers of the presets' files follow it
    // (a failed rewrite leaves the file as it was and the database keeps the change), and the
    // current preset's author and tags follow it into "PCore" ("MetaA", "MetaCat", "MetaF",
    // "MetaCha"), from which the next save writes its header. Every edit but setFavourite needs
    // the database ready (asserted). Levels: 0 database only, 1 also the file headers, 2 also
    // the current preset's tags to "PCore" and the tags-changed notification.
    static constexpr int32_t kLevelDatabase = 0;
    static constexpr int32_t kLevelFiles = 1;
    static constexpr int32_t kLevelNotify = 2;

    /** Marks -1 (none), 0 (junk) or 1..98 on the items and in their headers; nothing while
     *  the database is not ready or for a mark out of range. */
    void setFavourite(const std::vector<PresetListItem*>& items, int32_t mark);
    void addTag(int64_t presetID, int64_t tagID, int32_t level);
    void removeTag(int64_t presetID, int64_t tagID, int32_t level);
    /** Adds a tag and removes the tags it excludes: its partner in a pair group, and in a
     *  sub-group the first tag against all others. */
    void setTag(int64_t presetID, int64_t tagID, int32_t level);
    void setTagOnPresets(const std::vector<PresetListItem*>& items, int64_t tagID);
    void removeTagFromPresets(
        const std::vector<PresetListItem*>& items, int64_t tagID, int32_t level);
    /** Removes every tag firstTagID..lastTagID of the items. */
    void removeTagRange(const std::vector<PresetListItem*>& items, int64_t firstTagID,
        int64_t lastTagID, int32_t level);
    /** Column 1 author, 2 description, 3 usage (others refused): the text, cut to what a header
     *  value keeps, goes to the database and the headers, then the meta-changed notification. */
    void setPresetsMetaValue(
        const std::vector<PresetListItem*>& items, int32_t column, const std::string& text);
    /** Writes the database's metadata of the preset into its file's header; false on failure. */
    bool rewritePresetHeader(int64_t presetID);
    /** The same for each item's file; false when any failed. */
    bool rewritePresetHeaders(const std::vector<PresetListItem*>& items);
    void sendAuthorToAudioMan();
    void sendCategoriesToAudioMan();
    void sendFeaturesToAudioMan();
    void sendCharacterToAudioMan();
    /** Sends the top group of the tag ("Categories", "Features" or "Character"). */
    void sendTagGroupToAudioMan(int64_t tagID);

    /** The re-entry counter held while the list writes to the audio manager. */
    int32_t getLockCount() const { return mLockCount; }
    std::recursive_mutex& getMutex() { return *mMutex; }

private:
    /** The one edit behind `addTag` and `removeTag`. */
    void editTag(int64_t presetID, int64_t tagID, int32_t level, bool add);
    /** Writes a preset over a file that may exist: asks first when `ask` (Backup + Save,
     *  Overwrite or Cancel), probes the folder, backs up on request, then runs `write`; false
     *  when cancelled or failed, "Saving file failed" shown for a failure. */
    bool writeOverExisting(const std::filesystem::path& file, const std::string& name, bool ask,
        const char* what, const std::function<bool()>& write);
    /** A preset file read and checked, not yet applied: state bytes, or a tuning's notes. */
    struct LoadedPreset {
        std::string state;
        /** Notes 0 to 127 in note order, in semitones. */
        std::vector<float> notes;
        bool isTuning = false;
    };
    /** Reads the item's file as its kind and suffix want; false after the failure message. */
    bool readPreset(const PresetListItem& item, LoadedPreset& out);
    bool readPresetFile(
        const PresetListItem& item, KT_PresetFile::Format format, LoadedPreset& out);
    bool readTuning(const PresetListItem& item, LoadedPreset& out);
    /** Hands a read preset to the instance; false after the failure message. */
    bool applyPreset(const PresetListItem& item, const LoadedPreset& preset);
    /** Reads and applies one file of a format (the format loaders). */
    bool loadFormat(const PresetListItem& item, KT_PresetFile::Format format);
    /** The failure path of every loader: one message box, false. */
    bool reportLoadFailure(const PresetListItem& item, const std::string& reason);
    /** Whether stepping may use the list: a database, when there is one, must be readable. */
    /** The first steps of stepping: lists the current preset's folder when the preset is not
     *  listed, then the current folder (`current`), and finds the preset among them. */
    std::pair<PresetListItem*, int64_t> listCurrentPresetForStep(PresetFolder*& current);
    bool canStep() const;
    /** Copies the described files into the folder, appending the names of those that failed;
     *  false when any did. */
    bool copyPresetFiles(const std::vector<PresetDescription>& presets, PresetFileFolder* target,
        std::vector<std::string>& failed);
    /** One level of copyFolder, by tree paths (creating a folder rebuilds the tree): the
     *  folder at `source` is made again below the one at `target`, with its presets and those
     *  of its children listed in `paths`. The paths are taken by value: a folder's own would go
     *  with the tree. */
    bool copyFolderContents(path source, path target, const std::vector<path>& paths, bool tidyName,
        std::vector<std::string>& failed);

    void postMessage(int32_t number, int32_t argument = 0, const char* pointerText = nullptr);
    /** Visits every folder of the tree, children before their parent. */
    void forEachFolder(const std::function<void(PresetFolder&)>& function);
    /** Notifications through the database to every list, or to this list alone without one. */
    void notifyPresetsChangedAll();
    void notifyPresetListChangedAll();
    void notifyFoldersChangedAll();
    void clearPresets();
    /** The root for the root's path, else the folder the root finds at the path; null for an
     *  empty path. */
    PresetFolder* folderAtPath(const path& treePath) const;

    std::string mName;
    std::string mDatabaseOpenProblem;
    /** The last reason a save could not index its file ("" once one could). */
    std::string mDatabaseWriteProblem;
    std::string mPluginName;
    int32_t mKind;
    std::unique_ptr<PresetRootFolder> mRootFolder;
    std::shared_ptr<KT_Presets::Database> mDB;
    bool mDatabaseUpdatePending = true;
    std::optional<int32_t> mTuneParameterID = 0;
    path mCurrentFolderPath;
    path mSelectedFolderPath;
    std::string mCurrentPresetName = "...";
    std::string mCurrentPresetSuffix = "host";
    path mCurrentPresetFolderPath;
    bool mInitialStateStored = false;
    std::optional<int64_t> mCurrentPresetID;
    KT_PresetListHost* mHost;
    std::unique_ptr<StoredState> mStoredState;
    std::vector<PresetListItem*> mPresetSelection;
    std::vector<PresetListItem> mPresets;
    std::unique_ptr<std::recursive_mutex> mMutex;
    int32_t mLockCount = 0;
    bool mIgnoreGenerationalSave = false;
    bool mIgnoreUserFolderRule = false;
    bool mRefreshRequested = false;
    // Constructed in this order, destroyed in reverse.
    std::unique_ptr<PreferencesSyncedValue<bool>> mShowJunk;
    std::unique_ptr<PreferencesSyncedValue<bool>> mShowEmptyFolders;
    std::unique_ptr<PreferencesSyncedValue<bool>> mShowTagInspector;
    std::unique_ptr<PreferencesSyncedValue<bool>> mShowPresetInspector;
    std::unique_ptr<PreferencesSyncedValue<bool>> mAlwaysSaveIntoUserFolder;
    std::unique_ptr<PreferencesSyncedValue<bool>> mGenerationalSave;
    std::unique_ptr<PreferencesSyncedValue<bool>> mDuplicateNamesFolder;
    std::unique_ptr<PreferencesSyncedValue<bool>> mScanOnStartup;
    std::unique_ptr<PreferencesSyncedValue<bool>> mProfilePresetScan;
    std::unique_ptr<PreferencesSyncedValue<bool>> mSlowPresetScan;
    int32_t mFolderRowsState = kRowsRebuild;
    std::vector<FolderRow> mFolderRows;
    bool mUpdatingPresetList = false;
};

/**
 * Copies the current preset's file name ("PCore" "PFile") into the buffer: at most size - 1
 * characters, terminated. Without `keepExtension` a name longer than 4 characters is cut at its
 * last '.' (not at its first character). Leaves the buffer alone when the parameter is missing.
 * UI thread.
 */
void getPresetnameFromState(KT_PresetListHost* host, char* buffer, size_t size, bool keepExtension);
