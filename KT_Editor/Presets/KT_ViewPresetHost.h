#pragma once
/**
 * `KT_ViewPresetHost`: what the module preset lists of one view interface reach of the editor.
 *
 * Each view interface owns one (made on first use) and hands it to the preset manager for every
 * list it makes. The host answers through the view interface (the instance's state and
 * parameters, InterCom, the save format) and, while the editor is open, through its view
 * manager (the product's preference records, the root control for the browser views' messages,
 * the message display). A view interface without a view manager gives its lists preference
 * records of their own that no file keeps.
 *
 * Saving goes through `savePreset`, which finds the module's saver through a lookup. The
 * overwrite question is a box inside the editor and does not block: `askPresetExists` shows it
 * and answers "cancel" at once; once the user answers "Backup + Save" or "Overwrite", the same
 * save runs again and the question is answered from that choice. Undo entries are logged.
 *
 * The host is the lists' timer host: `tick`, called from the editor's timer, polls the
 * databases the lists registered, retries the opening of a "Presets" list's database that
 * could not be opened and has the other lists look for changes another program made to their
 * database, at most once every `kDatabaseRetryInterval` (a retry waits for no lock).
 *
 * Thread contract: UI thread, like the lists and the view interface.
 */
#include "KT_Files/Presets/KT_PresetListHost.h"
#include "ObjectLibrary/KT_Preferences.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class KT_ViewMan;
class KT_View_Interface;
struct ParameterInfo;

class KT_ViewPresetHost : public KT_PresetListHost, public KT_Presets::TimerHost {
public:
    explicit KT_ViewPresetHost(KT_View_Interface& view);
    ~KT_ViewPresetHost() override;
    KT_ViewPresetHost(const KT_ViewPresetHost&) = delete;
    KT_ViewPresetHost& operator=(const KT_ViewPresetHost&) = delete;

    // ---- preferences ---------------------------------------------------------------------------
    /** The view manager's product records; without one, records of this host's own. */
    KT_PreferencesView* getPreferences() override;
    /** The view manager's product (its preferences file); null without a view manager. */
    const KT_PreferencesProduct* getPreferencesProduct() override;

    // ---- the instance --------------------------------------------------------------------------
    /** The view interface's state text of the module's list ("Presets": the whole instance). */
    bool getStateInfo(const std::string& module, std::string& out) override;
    /** Hands the bytes to the view interface ("Presets" and "": the whole instance); false for
     *  no bytes or more than a state can hold. */
    bool setStateInfo(const void* data, size_t size, const std::string& module) override;
    bool findParameter(const char* module, const char* name) override;
    /** A data parameter's text (within its size); a number parameter's value text. */
    std::string getParameterText(const char* module, const char* name) override;
    /** A data parameter takes the text; a number parameter takes the number the text holds
     *  (false when it holds none). */
    bool setParameterFromText(const char* module, const char* name, const char* text) override;
    bool setParameterValue(int32_t index, const void* value) override;
    /** Null for a data parameter too: it holds no number. */
    std::optional<float> getParameterNumber(const char* module, const char* name) override;
    /** By the module's short name, else its long name. */
    void refreshModuleParameters(const std::string& module) override;
    /** The plug-in id of the product name's plug-in definition; 0 when there is none. */
    int32_t getPluginMagic() override;
    void sendInterComMessage(
        const char* addressees, const char* subject, const char* body) override;
    int32_t getIntegerSetting(int32_t setting) override;
    /** The suffix of the save format setting (".vzp" for an unknown one). */
    std::string getPresetSuffix() override;
    /** The instance's plug-in information; the view manager's when the instance names none. */
    KT_PluginInfo getPluginInfoCopy() override;
    /** The view interface's preset suffix and program image (`getFxpProgram`). */
    std::string getNativePresetSuffix() override;
    std::vector<uint8_t> getNativePresetImage() override;
    std::vector<uint8_t> exportPatchXML() override;
    void nativePresetChanged(const std::string& name) override;
    void setInstanceFlag(bool on) override;
    /** The view interface's pages (`KT_View_Interface::addControllerPages`). */
    void addControllerPages(ControllerAssignmetChunk& chunk) override;

    // ---- the editor
    // ------------------------------------------------------------------------------
    /** The product's data folder; empty when it cannot be found. */
    std::filesystem::path getDataFolder() override;
    std::string getProductName() override;
    bool hasRootControl() override;
    /** Broadcast by the root control (mask 0) with the text as pointer. */
    void postViewMessage(int32_t number, int32_t argument, const char* pointerText) override;
    /** A box in the editor (`KT_ViewMan::showMessageBox`), logged without one; kept. */
    void showMessage(const std::string& title, const std::string& text) override;
    /**
     * The answer chosen for this file name when a save runs again after the question (1
     * "Backup + Save", 2 "Overwrite"); otherwise, during `savePreset` with an editor, the
     * question "Preset exists" is queued and the answer is 0 (cancel) for now. Logged, 0, when
     * there is no save to run again.
     */
    int32_t askPresetExists(const std::string& fileName) override;
    /** Logged: the editor keeps no undo history yet. */
    void pushUndoState(const char* name) override;
    void discardUndoState(const char* name) override;
    /** This host: `tick` polls the registered databases. */
    KT_Presets::TimerHost* getTimerHost() override { return this; }

    // ---- the timer -----------------------------------------------------------------------------
    /** How long the databases rest between two retries. */
    static constexpr std::chrono::milliseconds kDatabaseRetryInterval { 2000 };
    /** Registered once per list that uses the database. */
    void addTimerClient(KT_Presets::Database* database) override;
    void removeTimerClient(KT_Presets::Database* database) override;
    /** The registered databases, each once, in order of registration. */
    std::vector<KT_Presets::Database*> getTimerClients() const;
    /**
     * The editor's tick (UI thread): the first call and then one call each
     * `kDatabaseRetryInterval` polls every registered database (a locked or unwritable one is
     * tried again) and lets each list of the view interface retry a database it could not
     * open, or else look for changes made elsewhere (`ModulePresetList::pollDatabase`).
     * Anything a retry throws is logged. True when it polled.
     */
    bool tick(std::chrono::steady_clock::time_point now);

    // ---- saving
    // ------------------------------------------------------------------------------------
    /** Saves the current state as preset `name` (without suffix): a file that exists is asked
     *  about unless `withoutAsking`; `keepList` leaves the list's folder and preset as they are.
     *  False when refused or failed (the saver tells the user why). */
    using PresetSaver
        = std::function<bool(const std::string& name, bool withoutAsking, bool keepList)>;
    /** The saver of a module's list; an empty function when that module has none. */
    using SaverLookup = std::function<PresetSaver(const std::string& module)>;
    /** Where `savePreset` finds the savers (none set: no module can save). */
    void setPresetSaverLookup(SaverLookup lookup) { mSaverLookup = std::move(lookup); }
    /** Saves through the module's saver (name, asking, not keeping the list). When the saver asks
     *  whether to replace a file, the question is shown and this save runs again once it is
     *  answered with "Backup + Save" or "Overwrite". Without a saver a box tells the user that
     *  the module's presets cannot be saved. */
    bool savePreset(const std::string& module, const std::string& name);
    /** The title of the overwrite question. */
    static constexpr const char* kPresetExistsTitle = "Preset exists";

    /** The last message box's title and text (empty before the first). */
    const std::string& getLastMessageTitle() const { return mLastMessageTitle; }
    const std::string& getLastMessageText() const { return mLastMessageText; }

private:
    KT_ViewMan* viewMan() const;
    /** The record of a parameter, or null. */
    const ::ParameterInfo* record(const char* module, const char* name);

    KT_View_Interface& mView;
    /** Records of a view interface without a view manager (made on first use). */
    KT_PreferencesView* mOwnPreferences = nullptr;
    KT_PreferencesProduct mPreferencesProduct;
    std::string mLastMessageTitle;
    std::string mLastMessageText;
    SaverLookup mSaverLookup;
    /** The save running now (module, name), to run again after the question. */
    std::optional<std::pair<std::string, std::string>> mRunningSave;
    /** The question's answer for a file name, taken by the next question about it. */
    std::optional<std::pair<std::string, int32_t>> mChosenAnswer;
    /** The registered databases and how many lists registered each. */
    std::vector<std::pair<KT_Presets::Database*, int32_t>> mTimerClients;
    std::optional<std::chrono::steady_clock::time_point> mLastDatabasePoll;
};
