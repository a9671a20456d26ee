#pragma once
/**
 * `KT_View_Interface`: the editor's link to the audio manager of its instance.
 *
 * Each open editor has one; the format adapter makes it with the view manager and deletes it
 * after the view manager. Towards the controls it is a parameter provider: controls find
 * parameters by module and parameter name, bind their ports (`connect`, at most 8 ports per
 * parameter), read values and value texts and send changes through `setParameterFromEditor`.
 * Changes from the host, a preset load or the engine come in through `setParameterFromEngine`,
 * which pushes the value into every port bound to the parameter. It also keeps the editor-side
 * services of parameters: the value texts of the modulation-source selector, MIDI-assignment slots,
 * locks, the LED and page parameters and the modulation-usage bits.
 *
 * The base class reaches the parameter table through `getAudioMan`, which it answers with null;
 * `KT_Base_View_Interface` answers it and keeps copies of the records.
 *
 * It owns the module preset lists the editor's preset views work on (made through the preset
 * manager with this object's `KT_ViewPresetHost`), carries the editor's side of InterCom (the
 * text messages to and from the audio side) and exports the patch as "JukeboxPatch" XML.
 *
 * Thread contract: UI thread (the thread that opened the editor) for everything except
 * `markParameterChanged`, which any thread may call; `applyParameterMarks` (UI thread) pushes the
 * marked parameters into the controls.
 */
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_IParameterProvider.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ControllerAssignmetChunk;
class KT_AudioMan;
class KT_ViewMan;
class KT_ViewPresetHost;
class ModulePresetList;
struct KT_ParameterPort;
struct KT_PluginInfo;

/**
 * The view's module record: the audio side's object-info row, whose fourth field the view copies
 * use as their flags word (`KT_View_Interface::kModuleActive`).
 */
using KT_ModuleRecord = KT_ObjectInfoRow;

/**
 * Where the editor's InterCom poll hands the messages of the audio side: the view manager
 * (addressee "ViewMan"), the editor's objects of some classes (a class-mask broadcast, object
 * message 6) or one named GUI object. The view interface reaches its view manager through
 * `KT_ViewManInterComTarget` unless another target is set (tests record here).
 *
 * Thread contract: UI thread, during `pollInterComMessages`, after the InterCom lock is released
 * (a handler may send messages itself).
 */
class KT_InterComTarget {
public:
    virtual ~KT_InterComTarget() = default;
    /** A message to "ViewMan". */
    virtual void receiveCom(const char* subject, const char* body) = 0;
    /** A message to the editor's objects whose class flags share a bit with `mask`. */
    virtual void broadcastCom(int32_t mask, const char* subject, const char* body) = 0;
    /** A message to the GUI object named `name`; false when there is none. */
    virtual bool sendComToObject(const char* name, const char* subject, const char* body) = 0;
};

/**
 * The InterCom target of an editor: "ViewMan" goes to `KT_ViewMan::receiveCom`, a class mask is
 * broadcast as object message 6 through the view manager's object host (the receivers read the
 * subject and body from the sender, a `KT_InterComSource`), and a name is looked up under the
 * root control (names of fewer than 3 characters are refused).
 */
class KT_ViewManInterComTarget : public KT_InterComTarget {
public:
    explicit KT_ViewManInterComTarget(KT_ViewMan* viewMan);
    ~KT_ViewManInterComTarget() override;
    KT_ViewManInterComTarget(const KT_ViewManInterComTarget&) = delete;
    KT_ViewManInterComTarget& operator=(const KT_ViewManInterComTarget&) = delete;

    void receiveCom(const char* subject, const char* body) override;
    void broadcastCom(int32_t mask, const char* subject, const char* body) override;
    bool sendComToObject(const char* name, const char* subject, const char* body) override;
    KT_ViewMan* getViewMan() const { return mViewMan; }

private:
    class Sender;
    KT_ViewMan* mViewMan;
    std::unique_ptr<Sender> mSender;
};

class KT_View_Interface : public KT_IParameterProvider {
public:
    /** Ports one parameter can feed. */
    static constexpr int32_t kConnectionsPerParameter = 8;
    /** Bytes of a parameter text buffer. */
    static constexpr size_t kParameterTextSize = 32;
    /** Module-record flag: the module is an active (used) modulation source. */
    static constexpr int32_t kModuleActive = 0x100;
    /** Most selector values given a text; a larger range is taken as a broken record. */
    static constexpr int32_t kMaxValueTexts = 512;
    /** Parameter indices the mark set holds; a mark beyond refreshes every parameter. */
    static constexpr int32_t kDefaultMarkCapacity = 16384;
    /** Record flag: a change of this parameter may change others' values or meaning, so a change
     *  from the editor makes the view manager refresh every parameter. */
    static constexpr int32_t kRefreshAllFlag = KT_PF_RefreshAll;
    /** Largest room of a data parameter the view measures (`dataRoomOf`); a record claiming
     *  more has no room here. */
    static constexpr uint32_t kMaxDataBytes = 1u << 20;
    /** Settings of `setIntegerSetting` / `getIntegerSetting`. */
    enum IntegerSetting : int32_t { kSaveFormat = 0 };

    /** Logs "CONNECTIONS_PER_PARAMETER: %d"; the mark set is made here, once. */
    explicit KT_View_Interface(int32_t markCapacity = kDefaultMarkCapacity);
    /** Frees the tables; the ports are not touched. */
    virtual ~KT_View_Interface();
    KT_View_Interface(const KT_View_Interface&) = delete;
    KT_View_Interface& operator=(const KT_View_Interface&) = delete;

    // ---- KT_IParameterProvider ----------------------------------------------------------------
    /** Through `getAudioMan` (null without one). */
    ::ParameterInfo* getParameterInfo(int32_t index, bool published) override;
    int32_t getNumParameters(bool published) override;
    int32_t getNumAllParameters() override;
    int32_t getNumModules() override;
    /** The module whose short name (or an alternative name) equals `name`, or null. */
    KT_ObjectInfoRow* findModuleInfo(const char* name) override;
    /** The module whose index field equals `index`, or null. */
    KT_ObjectInfoRow* getModuleInfo(int32_t index) override;
    bool hasBypassParameter() override { return false; }
    /** The float behind `getParameterValuePointer` (0 when there is none). */
    float getParameterValue(int32_t index, bool published) override;
    /** Empty: controls change values through `setParameterFromEditor`. */
    void setParameterValue(int32_t index, float value, bool published) override { }

    // ---- InterCom --------------------------------------------------------------------------
    /** Room of one message text (backslash '@', addressees, backslash '#', subject, backslash
     *  '+', body), terminator included. */
    static constexpr int32_t kInterComMessageBytes = 1024;
    /** Longest addressee list and subject `sendInterComMessage` takes. */
    static constexpr size_t kInterComNameLength = 32;
    /**
     * Writes a message into ("iCom", "iMSG"): the audio side delivers it at once. An addressee
     * list or subject of more than 32 characters, or a message that does not fit
     * `kInterComMessageBytes` (or the parameter's room), is refused whole with a log line.
     */
    virtual void sendInterComMessage(const char* addressees, const char* subject, const char* body);
    /**
     * The editor's tick: copies the messages the audio side queued ("MSGqd", "iMSGt") under the
     * process-wide InterCom lock, releases it, then hands each to the InterCom target. Without
     * a target the messages are drained and logged; an instance without InterCom is logged once.
     */
    virtual void pollInterComMessages();
    /** The subject and body of the message being dispatched; null outside a dispatch. */
    virtual const char* getInterComSubject() const { return mInterComSubject; }
    virtual const char* getInterComBody() const { return mInterComBody; }
    /** Where polled messages go instead of the view manager (not owned; null: the view
     *  manager's target while there is a view manager). */
    void setInterComTarget(KT_InterComTarget* target) { mInterComTarget = target; }
    /** The target the next poll uses: the one set, else the view manager's, else null. */
    KT_InterComTarget* getInterComTarget() const;

    /** The editor asks its window for a new size; empty here. */
    virtual void resizeView(int32_t width, int32_t height);

    // ---- connections and values ---------------------------------------------------------------
    /**
     * Keeps the view manager (may be null), makes the connection rows for every parameter,
     * notes each module's first parameter, counts meter and meta parameters and the
     * MIDI-assignment slots, and finds the parameters with a view role ("ModU1", "ModU2", "LED",
     * "PAGE", "PagesOn" of "PCore"). The subclasses fill their tables before calling it. The
     * values the parameters hold now count as shown (controls read them as they connect).
     */
    virtual void initializeConnections(KT_ViewMan* viewMan);
    virtual KT_ViewMan* getViewMan() const { return mViewMan; }
    /** Null here; the subclasses answer their audio manager. */
    virtual KT_AudioMan* getAudioMan() { return nullptr; }

    /** The module whose long name equals the part of `name` before its first '/'. */
    virtual KT_ObjectInfoRow* findModuleByName(const char* name);
    virtual void setModuleActive(const char* name, bool on);
    virtual void setModuleActiveByLongName(const char* name, bool on);
    virtual bool isModuleActive(const char* name);

    virtual void refreshAllParameters();
    /** Pushes the current value of every parameter of module `module` (-1: all) into its ports;
     *  meters and internal parameters are skipped. */
    virtual void refreshModuleParameters(int32_t module);

    /**
     * The one way a value goes from the editor to the engine: a control (`sender`, the port that
     * sent it; null for the editor's own commands, menus, undo and presets) changed parameter
     * `index` (full table). Value: a float, or the data of a complex parameter. In this order:
     * the audio manager's gate (data to its complex setter, measured by `dataBytesOf`), the
     * format's `tellHostFromEditor`, every bound port but the sender (a control's own port takes
     * its value in `KT_ViewControl::sendParameterValue`, not back from here), the info line once
     * (the sender's control, else the control of the row's first port), and for a record with
     * `kRefreshAllFlag` a full parameter refresh by the view manager. A missing record or value
     * is logged and goes nowhere. Formats do not override this: their hook is
     * `tellHostFromEditor`.
     */
    virtual void setParameterFromEditor(
        int32_t index, const void* value, const KT_ParameterPort* sender = nullptr);
    /**
     * The host, a preset or the engine changed a parameter (a published position when
     * `published`): every bound port gets the value. Failures are logged, never thrown.
     */
    virtual void setParameterFromEngine(int32_t index, const void* value, bool published);
    /** "%d" of the value for whole-number types, "%.2f" for meta and meter parameters; "void"
     *  without a value. `value` null: the current one. */
    virtual void getParameterText(
        int32_t index, const float* value, char* text, size_t size = kParameterTextSize);
    /** The current value (a float, or a complex parameter's data); null here. */
    virtual const void* getParameterValuePointer(int32_t index) { return nullptr; }
    /** Opens the parameter's editor; empty here. */
    virtual void editParameter(int32_t index) { }
    /** A control begins (true) or ends (false) an edit gesture on a parameter; empty here. */
    virtual void setParameterEditState(int32_t index, bool editing) { }

    /**
     * Binds (`connect` true) or unbinds a port in the rows: a port that is bound now leaves its
     * row first; a bound port enters the first empty slot of row `index` once. False when that
     * row is full (logged) or `index` has no row.
     */
    virtual bool connect(KT_ParameterPort* port, int32_t index, bool connect);
    /** The record of parameter `name` of module `module` (short or alternative names); null. */
    virtual ::ParameterInfo* findParameter(const char* module, const char* name);
    /** Logs each automatable parameter that no port follows. */
    virtual void warnUnconnectedAutomatables();
    virtual bool isParameterConnected(int32_t index);

    // ---- meta parameters, MIDI assignments, locks ----------------------------------------------
    /** The number of meta (type 2) parameters; resets the cursor of `getNextMetaParameterName`. */
    virtual int32_t getNumMetaParameters();
    virtual int32_t getNumMidiAssignSlots() const { return mNumMidiAssignSlots; }
    /** The long name of the next meta parameter after the cursor, once around; "NoMeta". */
    virtual const char* getNextMetaParameterName();
    /**
     * Assigns `target` (a parameter index; -1 or 0xFFFF unassigns) to slot `slot` of page `page`
     * (slot -1: the slot already holding the target, which is then cleared, else the lowest free
     * one), sets the slot's range parameters and writes the info line.
     */
    virtual void getMidiAssignText(int32_t page, int32_t target, int32_t slot);
    /** The target of a slot ("PCore" "MT<page+1><slot+1>"), -1 without that parameter. */
    virtual int32_t getMidiAssignTarget(int32_t page, int32_t slot);
    /** lock 1 locks (flag 0x800), 0 unlocks; the change is told to the audio side by InterCom. */
    virtual void lockParameter(::ParameterInfo* record, int32_t lock);

    // ---- modulation sources --------------------------------------------------------------------
    /** The texts of the selector's values 0 to max (at most `kMaxValueTexts`). */
    virtual void buildValueTexts(const ::ParameterInfo* record);
    virtual const KT_ValueText* getValueTexts(int32_t* count) const;
    /**
     * Shows the sources whose bits changed in "ModU1" (sources 1 to 23) and "ModU2" (24 to 46),
     * or all with `force`: marks their modules active or not and tells the root control
     * (message 31, mask 0x800, argument 1 or 0, the source's name).
     */
    virtual void updateModulationUsage(bool force);
    /** A selector (type 0, flag 0x10), a flag 0x40 record or one of the usage parameters. */
    virtual bool isModulationParameter(const ::ParameterInfo* record) const;

    // ---- instance, presets, state ---------------------------------------------------------------
    /** Copies the plug-in information record; empty here. */
    virtual void getPluginInfoCopy(KT_PluginInfo& info) { }
    virtual void* getWindowHandle() = 0;
    /** Sets the "PAGE" parameter; nothing without one. */
    virtual void selectPage(int32_t page);
    virtual void nativePresetChanged(const char* name) = 0;
    /** After a state load: a "Presets" list whose current name is the placeholder "..." takes
     *  the name stored in "PCore" "PFile" (after its last path separator, ".vzp"); "initialize"
     *  and real names stay. */
    virtual void presentPresetChanged();
    /** The state text of the instance (without header); empty without one. */
    virtual std::vector<uint8_t> getStateInfo(const char* module);
    /** Applies a state text (of module `module`, or the whole instance for null). */
    virtual void setStateInfo(const char* state, int32_t size, const char* module) = 0;
    virtual void clearMidiLearnGroup();
    /**
     * Makes a list of the module's presets (kind 0/1 the instrument's, 2 one module's, 4
     * tunings) through the preset manager and keeps it; a list that cannot be made is logged.
     */
    virtual void createModulePresetList(const char* module, int32_t kind);
    /**
     * The name of the tuning list of the record's module ("<long name> Tuning"), made (kind 4,
     * tuning parameter = the record's index + 1) when there is none yet; "not applicable" when
     * no list can be made.
     */
    virtual std::string getTuningName(const ::ParameterInfo* record);
    /** The first list whose module name is exactly `module`; null (also for an empty name). */
    virtual ModulePresetList* findModulePresetList(const char* module);
    virtual const char* getPresetSuffix() const { return mPresetSuffix.c_str(); }
    /**
     * The preset file name the instance's state carries ("PCore" "PFile"), read within its
     * record's size (at most 255 bytes); empty when there is none.
     */
    std::string getStoredPresetFile();
    /**
     * Splits "<name>.<suffix>[.<more>]": the name ends at the first dot at or after `from`, the
     * suffix runs to the next dot. Without such a dot the name is the whole text, the suffix
     * empty, and the answer false.
     */
    static bool splitPresetFileName(
        const std::string& stored, size_t from, std::string& name, std::string& suffix);
    /** Keeps the selected module's base name and index (none: "" and -1). */
    virtual void moduleSelected(const char* module);
    /** A VST2 program image of the current state. */
    virtual std::vector<uint8_t> getFxpProgram() = 0;
    /**
     * The patch as a "JukeboxPatch" XML text: a head naming the product and a row for each
     * parameter of the export table (a whole number for stepped parameters, 0..1 for
     * continuous ones). A row whose parameter is missing ends the text there (logged).
     */
    virtual std::vector<uint8_t> exportPatchXML();
    virtual void setIntegerSetting(int32_t setting, int32_t value);
    virtual int32_t getIntegerSetting(int32_t setting) const;
    /** Lays the instance's NKS controller pages out into the chunk; none here. */
    virtual void addControllerPages(ControllerAssignmetChunk& chunk) { (void)chunk; }
    virtual bool hasControllerPages() const { return false; }
    /** Deletes every module preset list (the editor closes, or its view manager changes). */
    virtual void clearModulePresetLists();
    /** Sets ("PCore", "0Instnc") to 1 or 0; nothing without that parameter. */
    virtual void setInstanceFlag(bool on);
    /** Sets a data parameter from a text: a zero-filled buffer of the record's maximum size
     *  holding the text, cut to fit. Other parameter types are refused (logged). */
    virtual void setParameterFromText(const ::ParameterInfo* record, const char* text);
    /** The host of the module preset lists, made on first use; lives as long as this object. */
    KT_ViewPresetHost* getPresetHost();
    /** The editor's tick: the preset host's timer (`KT_ViewPresetHost::tick`) retries the preset
     *  databases that cannot serve; nothing before a list was made. UI thread. */
    void pollPresetDatabases();
    /** The editor window gained the keyboard focus: the "Presets" list looks at once for changes
     *  another program made to its database (the user may come from that program). UI thread. */
    void pollPresetDatabase();
    /** The lists, in order of creation. */
    const std::vector<std::unique_ptr<ModulePresetList>>& getModulePresetLists() const
    {
        return mModulePresetLists;
    }

    /** Module short name, parameter short name and property of one export row. */
    struct PatchExportRow {
        const char* module;
        const char* parameter;
        const char* property;
    };
    /** The rows `exportPatchXML` writes, in order. */
    static const std::vector<PatchExportRow>& getPatchExportRows();
    /** The product name and identifier the export's head gives. */
    static constexpr const char* kPatchDeviceName = "Zarn";
    static constexpr const char* kPatchDeviceId = "com.zarn.synth";

    // ---- marks from other threads ---------------------------------------------------------------
    /**
     * Marks a parameter (full index) as changed. Any thread: one atomic OR, no allocation, no
     * lock; safe whether or not the editor is attached, as long as this object lives.
     */
    void markParameterChanged(int32_t index);
    /** Any thread: every parameter may have changed (state load, program change). */
    void markAllParametersChanged();
    /**
     * Sizes the mark set for `count` parameters (it only grows). Call it before any other thread
     * can reach this object (a subclass's constructor); a mark never reallocates.
     */
    void prepareParameterMarks(int32_t count);
    /** UI thread: pushes each marked parameter's current value into its ports and clears the
     *  marks (a mark of all refreshes every parameter). Before `initializeConnections` the marks
     *  are kept. */
    void applyParameterMarks();
    /** UI thread (a state or preset load): every parameter whose value differs from the one its
     *  controls were given last goes to them; when one of those asks for a refresh of all
     *  (`kRefreshAllFlag`: other parameters' meaning follows it), every parameter does. */
    void refreshChangedParameters();
    /**
     * UI thread, before the view manager goes: deletes the module preset lists (they use the
     * view manager's preferences), forgets the connection rows and the view manager, so nothing
     * reaches a control or the view manager afterwards (controls deleted later find no row to
     * leave). Marks stay; `initializeConnections` makes new rows.
     */
    void releaseConnections();

    // ---- read by the tests and the view side ----------------------------------------------------
    int32_t getSelectedModuleIndex() const { return mSelectedModule; }
    const std::string& getSelectedModuleName() const { return mSelectedModuleName; }
    int32_t getNumAutomatable() const { return mNumAutomatable; }
    /** Published position to full index (null without automatable parameters). */
    const int32_t* getPublishedMap() const
    {
        return mPublishedMap.empty() ? nullptr : mPublishedMap.data();
    }
    /** The last info line the MIDI-assignment texts wrote ("<title>: <text>"). */
    const std::string& getLastInfoLine() const { return mLastInfoLine; }

    /** A parameter value as a whole number: truncated towards zero, NaN gives 0, values beyond
     *  int32 are held to it. */
    static int32_t wholeOf(float value);

    /** The room of a data parameter: its maximum field, 0 when that is no usable size. */
    static uint32_t dataRoomOf(const ::ParameterInfo& record);
    /** The bytes a change of a data parameter moves: a text up to its terminator within the
     *  room, binary data (the MIDI learn requests) the whole room. */
    static uint32_t dataBytesOf(const ::ParameterInfo& record, const void* data);

protected:
    /**
     * The format's one hook (UI thread), called by `setParameterFromEditor` after the audio
     * manager's gate and before the ports follow: tell the host of a change from the editor
     * (VST2 automation, VST3 `performEdit`; AAX writes through its host, having no audio
     * manager). `record` is this view's record of `index`; `dataBytes` is 0 for a float and
     * `dataBytesOf` for data. Empty here.
     */
    virtual void tellHostFromEditor(
        int32_t index, const ::ParameterInfo& record, const void* value, uint32_t dataBytes)
    {
    }
    /** The row of parameter `index` (8 slots), or null outside the table. */
    KT_ParameterPort** row(int32_t index);
    /** Full index of a "PCore" parameter, -1 when there is none. */
    int32_t findCoreParameter(const char* name);
    /** Writes the info line of the MIDI-assignment texts (kept until the info line exists). */
    virtual void postInfoLine(const KT_ModuleRecord* module, const char* title, const char* text);
    /** Makes and keeps a list; null (logged) when the preset manager makes none. */
    ModulePresetList* makeModulePresetList(const char* module, int32_t kind);
    /** The current preset name of the "Presets" list; empty without that list. */
    std::string presetsListName();
    /** Hands one polled message text to the InterCom target (or logs it without one). */
    void dispatchInterComMessage(const std::string& text);
    /** The view manager's InterCom target follows `mViewMan`. */
    void attachViewManTarget();

    KT_ViewMan* mViewMan = nullptr;
    std::vector<KT_ParameterPort*> mConnections;
    int32_t mNumConnectionRows = 0;
    int32_t mNumModules = 0;
    std::vector<KT_ModuleRecord> mModules;
    /** First full index of each module id's parameters (-1: none). */
    std::vector<int32_t> mFirstParameterOfModule;
    int32_t mSelectedModule = -1;
    std::string mSelectedModuleName;
    std::string mPresetSuffix = "vzp";
    int32_t mNumMetaParameters = 0;
    int32_t mNumMidiAssignSlots = 0;
    int32_t mMetaCursor = 0;
    std::vector<KT_ValueText> mValueTexts;
    /** Full indices of "ModU1" and "ModU2"; -1 when absent (0 is a real parameter). */
    int32_t mUsageParameters[2] = { -1, -1 };
    uint32_t mLastUsage[2] = { 0x8FFFFFFFu, 0x8FFFFFFFu };
    int32_t mNumAutomatable = 0;
    std::vector<int32_t> mPublishedMap;
    int32_t mLedParameter = -1;
    int32_t mPageParameter = -1;
    int32_t mPagesOnParameter = -1;
    const char* mInterComSubject = nullptr;
    const char* mInterComBody = nullptr;
    KT_InterComTarget* mInterComTarget = nullptr;
    bool mInterComMissingLogged = false;
    /** The InterCom queue's count parameter, found by name once; each tick checks the name. */
    int32_t mInterComQueueIndex = -1;
    int32_t mInterComQueueModule = -1;
    std::unique_ptr<KT_ViewManInterComTarget> mViewManTarget;
    int32_t mSaveFormat = 1;
    std::string mLastInfoLine;
    // The lists hold the host: they are declared after it, so they go first.
    std::unique_ptr<KT_ViewPresetHost> mPresetHost;
    std::vector<std::unique_ptr<ModulePresetList>> mModulePresetLists;

private:
    // Host threads (automation, state, programs on Linux hosts) only set bits here; the UI
    // thread applies them. Made once in the constructor so a mark never allocates.
    std::unique_ptr<std::atomic<uint64_t>[]> mMarks;
    int32_t mMarkWords = 0;
    /** Set for a mark beyond the set or a mark of all: the next apply refreshes everything. */
    std::atomic<bool> mMarkedAll { false };
    /** UI thread: the value each single-value parameter's controls were given last (its bits),
        or a hash of a data or text parameter's bytes, and whether one was; a mark of all (a
        state load) passes on only the values that differ, so a load that changed a few
        parameters redraws a few controls. */
    std::vector<uint32_t> mShownBits;
    std::vector<uint64_t> mShownHashes;
    std::vector<uint8_t> mShownKnown;
    std::vector<int32_t> mChangedScratch;
    /** Every bound port of `index` but `skipped` gets the value; the LED, page and modulation
     *  roles follow. What `setParameterFromEngine` does, and the editor's changes use. */
    void pushToPorts(
        int32_t index, const void* value, bool published, const KT_ParameterPort* skipped);
    /** Remembers what the ports of parameter `index` are given. */
    void noteShown(int32_t index, const ::ParameterInfo& record, const void* value);
    /** Remembers the value parameter `index` holds now as shown (a control reads it as it
     *  connects; meters and internal parameters are never compared). */
    void noteCurrentShown(int32_t index);
    /** Whether the ports of parameter `index` were given `value` last (false when unknown). */
    bool isShown(int32_t index, const ::ParameterInfo& record, const void* value) const;
};
