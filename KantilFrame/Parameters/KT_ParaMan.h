#pragma once
/**
 * `KT_ParaMan`: the parameter manager of one plug-in instance.
 *
 * The audio manager creates it as the first module under the root circuit ("PCore: Core"). At
 * engage it gathers the records of every module's parameters into one global table in the
 * flattened order of the module tree (a module's own parameters, then its first child's subtree,
 * then its later siblings'), keeps the current value of every parameter and the address of its
 * storage in the owning module's parameter block, and publishes the automatable ones to the host
 * sorted stably by revision. Everything that reads or writes a parameter by global index (the
 * audio manager's services, the editor, the host adapters, MIDI learn, presets, scripts) ends up
 * here.
 *
 * Its own parameters are meta (XY pad) axes with their assignment slots, modulation-matrix rows,
 * two modulation-usage meters and 49 global parameters of the instance (patch, editor, channel
 * layout, MIDI learn, meters, revision, host API).
 *
 * How values move:
 * - `writeParam` is the one writer: either an immediate write or a 50-step ramp of 0.02 of the
 *   difference (parameters with flag 0x2), `parameterChanged` of the owner for flag 0x80 or
 *   storage-less parameters, and message 14 from the owner for flag 0x20 so that its circuit
 *   fetches its process callback again. Values from outside the engine reach it through the
 *   audio manager's gate (`KT_ParameterAccess`), which checks them first; the values the engine
 *   sets itself (presets, snapshots, scripts, XY assignments, defaults) through `setParam`,
 *   which refuses meters and non-finite values and clamps to the range, each with a log line.
 * - The process callback (once per sub-block, inside the render) advances the ramps, writes the
 *   ramped values into the modules' storage and adds the XY offsets on top, clamped into range.
 * - Complex values (texts, byte blocks) go through `setParameterValueComplex`.
 * - A binary snapshot of all plain values can be taken and applied.
 *
 * Working memory: the value header and its arrays live in the manager's per-voice memory, laid
 * out once by `buildParameterTable`, so neither `writeParam` nor the process callback allocates.
 *
 * Thread contract: construction, `buildParameterTable`, the table services, snapshots, locks and
 * the custom table on the UI thread (the engaging thread); `setParam`/`setParameter` and
 * `writeParam` on the UI thread or the audio thread (no allocation, no lock); the process
 * callback and `updateMeters` on the audio thread. Values, ramps, XY cells and storage are shared
 * with atomic accesses (relaxed): a writer on another thread may lose a ramp against the render,
 * never corrupt state.
 * Snapshot and preset loading are serialised with rendering by the audio manager's render lock;
 * a load first ends every running ramp at its target (`finishRamps`).
 * A value that arrives on a host thread while the render runs is only recorded
 * (`deferWrite`): the render writes it at the start of its next block (`applyDeferredWrites`),
 * since what a write sets off (a render selection, a module reset, a circuit message) is render
 * state.
 */
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KT_Instance;
class KT_PresetScriptRunner;
class KT_PresetScripts;

/** Receives changed meter values; the VST3 processor installs one and queues what it gets. */
class KT_ParameterChangeListener {
public:
    virtual ~KT_ParameterChangeListener() = default;
    /** A meter parameter changed. Called from `updateMeters`, on the audio thread. */
    virtual void onParameterChange(int32_t index, float value) = 0;
};

/**
 * The published-parameter table the manager takes its published order and display names from
 * (the view side's `CustomParamTable` answers it).
 */
class KT_PublishedParameterTable {
public:
    /** Internal parameter index of published ID id. */
    virtual int32_t getInternalIDFromPublished(int32_t id) = 0;
    /** Display name of published ID id; null or empty for none. */
    virtual const char* getEntryFromPublished(int32_t id) = 0;

protected:
    KT_PublishedParameterTable() = default;
    KT_PublishedParameterTable(const KT_PublishedParameterTable&) = default;
    KT_PublishedParameterTable& operator=(const KT_PublishedParameterTable&) = default;
    ~KT_PublishedParameterTable() = default;
};

/** What the parameter manager adds to a module: the value entry points of the instance. */
class KT_ParameterInterface : public KT_AudioObject {
public:
    using KT_AudioObject::KT_AudioObject;

    /** Sets a parameter by global index (see `KT_ParaMan::setParam`). UI or audio thread. */
    virtual void setParameter(int32_t index, float value, float extra, bool immediate) = 0;
    /**
     * Stores a complex value (text or byte block) of `length` bytes; length 0 means the
     * parameter's full capacity. UI thread.
     */
    virtual void setParameterValueComplex(int32_t index, const void* data, int32_t length) = 0;
    /**
     * Builds the preset text of the instance (behind an optional prefix line) with its binary
     * section in the state buffer and returns it; stores its size (text and two zero bytes, or
     * the padded text region without a binary section) at sizeOut. keepPatchSong keeps "PSong"
     * at its value; otherwise the text carries 0. UI thread, under the instance lock.
     */
    virtual const char* writeState(int32_t* sizeOut, bool keepPatchSong, const char* prefix) = 0;
    /**
     * Applies a preset text of at most length bytes (a zero byte ends it earlier). Modes: 0 a
     * preset (locked and instance parameters keep their values), 1 a saved state (they are set
     * too, "#lock" lines lock), 2 a module preset (the selected module only). UI thread, under
     * the instance lock.
     */
    virtual void readSetting(const char* text, int32_t length, int32_t mode) = 0;
    /** Builds the binary value snapshot in the state buffer; its size at sizeOut. UI thread. */
    virtual const uint8_t* getBinaryParameterList(int32_t* sizeOut) = 0;
    /** Applies a binary value snapshot of `length` bytes. UI thread, under the render lock. */
    virtual void applyBinaryParameterList(const uint8_t* data, int32_t length) = 0;
};

/** One smoothing slot of the value header. */
struct KT_SmoothingSlot {
    int32_t parameter;
    float step;
    /** -1 idle, 0 stopped, above 0 running. */
    int32_t stepsLeft;
    /** The last value written. */
    float target;
};
static_assert(sizeof(KT_SmoothingSlot) == 16);

/** One XY assignment cell: meta d, slot f is cell d * Y + f. */
struct KT_XYCell {
    /** Global index of the target, -1 none. */
    int32_t target;
    float negativeDepth;
    float positiveDepth;
    /** The offset added in the last block. */
    float offset;
};
static_assert(sizeof(KT_XYCell) == 16);

/** XY targets one sub-block can write. */
constexpr int32_t kMaxXYTargetsPerBlock = 65;

/** The value header at the start of the manager's working memory (400 bytes). */
struct KT_ParaManHeader {
    ParameterInfo* infos;
    int32_t count;
    float* values;
    void** storage;
    /** Ramps queued; -1: every write applies at once until the next process callback. */
    int32_t queueCount;
    int32_t* slotOf;
    int32_t* queue;
    KT_SmoothingSlot* slots;
    int32_t metaCount;
    int32_t targetsPerMeta;
    KT_XYCell* cells;
    int32_t changed;
    int32_t* marks;
    int32_t* touched;
    int32_t numListed;
    int32_t* listed;
    int32_t* order;
    int32_t* metaParams;
    int32_t numTargetsWritten;
    int32_t targetsWritten[kMaxXYTargetsPerBlock];
};
constexpr int32_t kParaManHeaderBytes = 400;
static_assert(sizeof(KT_ParaManHeader) <= kParaManHeaderBytes);

class KT_ParaMan : public KT_ParameterInterface {
public:
    /**
     * metaCount X (at most 8) meta axes with targetsPerMeta Y assignment slots each, and
     * matrixRows M modulation-matrix rows (the audio manager's modulated-parameter slots).
     * Engaging thread.
     */
    KT_ParaMan(
        KT_Instance* audioMan, int32_t metaCount, int32_t targetsPerMeta, int32_t matrixRows);
    ~KT_ParaMan() override;

    // ---- KT_ParameterInterface ----------------------------------------------------------
    void setParameter(int32_t index, float value, float extra, bool immediate) override;
    void setParameterValueComplex(int32_t index, const void* data, int32_t length) override;
    const uint8_t* getBinaryParameterList(int32_t* sizeOut) override;
    void applyBinaryParameterList(const uint8_t* data, int32_t length) override;

    // ---- values (KT_ParaManValues.cpp) ----------------------------------------------------
    /**
     * Sets a value the engine sets itself (preset texts, snapshots, scripts, XY assignments,
     * defaults, chain events): index check, meters and non-finite values refused with a log
     * line, `clampToRange`, then `writeParam`. UI thread or audio thread: allocates nothing,
     * takes no lock.
     */
    void setParam(int32_t index, float value, float extra, bool immediate);
    /**
     * The value held to the range of parameter `index` (in the table), with a log line when it
     * lies outside ("Revision" below its minimum logs the preset's revision). Any thread.
     */
    float clampToRange(int32_t index, float value) const;
    /**
     * Writes a checked value: index in the table, kind neither meter nor complex, value finite
     * and within the range (`setParam` and the audio manager's gate check these). An immediate
     * write or a 50-step ramp, notification and message 14; `extra` goes by address to the
     * owner's `parameterChanged`. UI thread or audio thread: allocates nothing, takes no lock.
     */
    void writeParam(int32_t index, float value, float extra, bool immediate);
    /**
     * Current value: a smoothed parameter answers its target (ahead of the ramp), a meter its
     * storage, a discrete parameter its stored integer; with byOrder the index is a published
     * position. 0 before the table exists. Any thread.
     */
    float getParameterValue(int32_t index, bool byOrder);
    using KT_AudioObject::getParameterValue;

    // ---- values handed to the render (KT_ParaManDeferred.cpp) -----------------------------
    /**
     * Records a checked value of parameter index (what `writeParam` takes) for the render to
     * write; a later value of the same parameter replaces an earlier one. `getParameterValue`
     * answers it at once. Any thread: lock-free, allocates nothing. False outside the table.
     */
    bool deferWrite(int32_t index, float value);
    /** Whether a recorded value waits. Any thread. */
    bool hasDeferredWrites() const { return mAnyDeferred.load(std::memory_order_acquire); }
    /**
     * Writes every recorded value (`writeParam`, not immediate, with extra) that differs from
     * the current one, in index order. Only with the render excluded: the audio thread at the
     * start of a block, or a thread holding the render lock.
     */
    void applyDeferredWrites(float extra);
    /** Storage address of a parameter by global index, or null. Any thread. */
    void* getParameterStorage(int32_t index);
    /** Replaces the storage address of a parameter. Engaging thread. */
    void setParameterPointer(int32_t index, void* address);

    // ---- XY, complex values, locks, meters (KT_ParaManXY.cpp, KT_ParaManComplex.cpp) ------
    /** Assigns (t >= 0), clears (-1) or re-validates (-2) XY cell (meta, slot). UI thread. */
    void setXYTarget(int32_t meta, int32_t slot, int32_t target);
    /** Cell (meta, slot), or null outside the cells. */
    KT_XYCell* getXYCell(int32_t meta, int32_t slot);
    /** Clears every XY cell's target. UI thread. */
    void clearXYTargets();
    /** Queues a change notice of a complex parameter for the editor. Any thread. */
    void scheduleComplexParamNotification(int32_t index);
    /**
     * Writes the pending binary chunks ("cbTK" header and data) into buffer, at most capacity
     * bytes; returns the bytes written. UI thread.
     */
    int32_t writeBinaryChunks(uint8_t* buffer, int32_t capacity);
    /** "lock Parameter" / "unlock Parameter" with a global index as text. UI thread. */
    void lockParameter(const char* command, const char* argument);
    /** Collects the meter parameters (end of the table build). UI thread. */
    void collectMeterParameters();
    /** Reports changed meters to the listener once per interval. Audio thread. */
    void updateMeters(int32_t samples);
    void setMeterInterval(int32_t samples) { mMeterInterval = samples; }
    int32_t getMeterInterval() const { return mMeterInterval; }
    int32_t getMeterCounter() const { return mMeterCounter; }
    /** Installs the meter listener (not owned). UI thread, before rendering. */
    void setParameterChangeListener(KT_ParameterChangeListener* listener)
    {
        mChangeListener = listener;
    }
    /** The value shown by "CPU". Audio thread. */
    void setCpuLoad(float value);
    /**
     * Converts the text in buffer from the given code page to UTF-8 and shortens it from its end
     * (whole characters) until it is shorter than capacity. Any thread.
     */
    static void fitMetaText(char* buffer, int32_t capacity, int32_t encoding);

    // ---- structure (KT_ParaMan.cpp, KT_ParaManBuild.cpp) ------------------------------------
    /** Builds the global table and the value header in the assigned memory. Engaging thread. */
    void buildParameterTable(KT_RenderIO* io);
    /** The published order: position to global index (-1 beyond the published count). */
    int32_t* getParameterOrder();
    /** Takes the published order and display names from the view side's table. UI thread. */
    void applyCustomParameterTable(KT_PublishedParameterTable* table);
    void applyCustomParamTable(KT_PublishedParameterTable* table)
    {
        applyCustomParameterTable(table);
    }
    void setDefaultInitFile();
    void setOpaqueValue(int64_t value) { mOpaqueValue = value; }
    void pinModSource(int32_t source);
    void updateModSourceUsage(int32_t source, bool used);
    /** Recounts the usage of every source; may reset selectors of unused modules. */
    void refreshModSourceUsage(bool resetInactive);
    /** Stores the version; message 90 unless silent (and unchanged). */
    void setVersion(int32_t version, bool silent);
    /** Module ID by display name, "Current" or "Selected"; -1 when none. UI thread. */
    int32_t findModule(const char* name);
    /** Global index of the module's parameter with that long name; -1 when none. UI thread. */
    int32_t findParameter(int32_t moduleID, const char* longName);
    /** The module of an ID in the manager's module table, or null. UI thread. */
    KT_AudioObject* getModuleByID(int32_t moduleID) const { return moduleOf(moduleID); }
    int32_t getReadPosition() const { return mReadPosition; }
    void setReadPosition(int32_t position) { mReadPosition = position; }
    /** (Re)allocates the six meta texts when smaller than asked (minima 128 and 512). */
    void setMetaCapacities(int32_t author, int32_t description, int32_t usage, int32_t categories,
        int32_t features, int32_t character);
    void setAcceptOptionLines(bool on) { mAcceptOptionLines = on; }
    /**
     * The value list of a parameter by global index: source lists for selectors, the owner's
     * list for other discrete parameters; returns the count (0: none). Any thread.
     */
    int32_t getGlobalValueList(int32_t index, KT_ValueText** list);
    /** Grows the state buffer to at least capacity bytes (zeroed). UI thread. */
    void ensureStateBuffer(int32_t capacity);

    // ---- preset text (KT_ParaManWriter.cpp, KT_ParaManReader*.cpp) --------------------------
    const char* writeState(int32_t* sizeOut, bool keepPatchSong, const char* prefix) override;
    void readSetting(const char* text, int32_t length, int32_t mode) override;
    /** False when the last `readSetting` stopped early (damaged text or a failing module). */
    bool lastReadCompleted() const { return mLastReadCompleted; }
    /** Why the last `readSetting` refused its text as damaged (naming the line); "" else. */
    const std::string& lastReadProblem() const { return mLastReadProblem; }
    /** False when the last `readSetting` refused its text before changing anything. */
    bool lastReadBegan() const { return mLastReadBegan; }
    /** Keeps a refusal's reason across the read that puts the previous patch back. */
    void setLastReadProblem(const std::string& problem) { mLastReadProblem = problem; }
    /** Receives one piece of the preset text (a line, several lines or part of a meta entry). */
    using SettingLineCallback = int32_t (*)(KT_ParaMan* manager, const char* piece, void* context);
    /**
     * Produces the preset text piece by piece through lineCallback; returns the last callback
     * result (0 without a callback). Marks the complex parameters written (flag 0x4000000) and
     * adds their chunk sizes to `mBinaryTotal`. UI thread, under the instance lock.
     */
    int32_t createSetting(SettingLineCallback lineCallback, void* context);
    /** Line callback: adds the piece's length to the int32_t at context. */
    static int32_t countTextLength(KT_ParaMan* manager, const char* piece, void* context);
    /** Line callback: appends the piece to the `KT_PresetTextSink` at context (bounded). */
    static int32_t appendText(KT_ParaMan* manager, const char* piece, void* context);
    /**
     * The payload of chunk index in the decoded binary data of length bytes, or null (size 0 at
     * sizeOut). A chunk that a big-endian machine wrote ("KTbc") is converted in place when it
     * is handed out: its header, and unless keepBytes its payload as 32-bit words. The data
     * must be the caller's own writable copy. UI thread.
     */
    uint8_t* findBinaryChunk(
        uint8_t* data, int32_t length, int32_t index, int32_t* sizeOut, bool keepBytes);
    /** Reads text as a preset of module moduleID (mode 2); message 83. UI thread. */
    void readModulePreset(int32_t moduleID, const char* text);
    /** Installs the runner of script blocks (not owned; null: blocks are skipped). UI thread. */
    void setPresetScriptRunner(KT_PresetScriptRunner* runner) { mScriptRunner = runner; }
    /** The manager's own script runner (installed at construction), with its keyword table. */
    KT_PresetScripts* getPresetScripts() const { return mPresetScripts.get(); }
    /** The "outDtd" value: 1 when the last preset read was of revision 7215 or later. */
    float getOutdated() const { return mOutdated; }

    // ---- KT_AudioObject ---------------------------------------------------------------------
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    int32_t getVoiceMemorySize() override;
    int32_t getSharedMemorySize() override { return 0; }
    ParameterInfo* getParameterInfo(int32_t index) override;
    int32_t getValueList(int32_t index, KT_ValueText** list) override;
    void* getParameterPointer(int32_t index) override;
    void* getParameterData(int32_t index) override;
    void parameterChanged(int32_t& index, float& value, float& extra) override;
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override;
    void reset() override { }

    // ---- read access for the table services, the writer, the reader and tests -------------
    KT_ParaManHeader* getHeader() const { return mHeader; }
    ParameterInfo* getInfos() const { return mInfos; }
    int32_t getNumTableParameters() const { return mNumTableParameters; }
    int32_t getNumPublished() const { return mNumPublished; }
    int32_t getNumSmoothed() const { return mNumSmoothed; }
    int32_t getMetaCount() const { return mMetaCount; }
    int32_t getTargetsPerMeta() const { return mTargetsPerMeta; }
    int32_t getMatrixRows() const { return mMatrixRows; }
    int32_t getFirstXYParameter() const { return mFirstXYParameter; }
    /** Local index of global parameter j ("SBase" is 0). */
    int32_t getGlobalParameterLocalIndex(int32_t j) const { return firstGlobalLocal() + j; }
    int32_t getNumModSources() const { return mNumModSources; }
    const KT_ModSourceName* getModSourceNames() const { return mModSourceNames; }
    int32_t getNumListedModSources() const { return mNumListedModSources; }
    const KT_ModSourceName* getListedModSourceNames() const { return mListedModSourceNames; }
    int32_t getModSourceUse(int32_t source) const;
    int32_t getVersion() const { return mVersion; }
    int32_t getLoadedRevision() const { return mLoadedRevision; }
    int32_t getControlA() const { return mControlA; }
    int32_t getControlB() const { return mControlB; }
    const char* getPluginApiText() const { return mPluginApiText.text; }
    const char* getPatchFileName() const { return mPatchFileName; }
    int32_t getNumControllerNames() const { return int32_t(mControllerNames.size()); }
    int32_t getMeterCount() const { return mMeterCount; }
    const int32_t* getMeterIndices() const { return mMeterIndices; }
    /** The meta text k (0 author .. 5 character) and its capacity. */
    char* getMetaText(int32_t k) const { return k >= 0 && k < 6 ? mMetaTexts[k] : nullptr; }
    int32_t getMetaCapacity(int32_t k) const { return k >= 0 && k < 6 ? mMetaCapacities[k] : 0; }
    int32_t getStateBufferCapacity() const { return mStateBufferSize; }

    // ---- fields the writer, the reader and the scripts share --------------------------------
    uint8_t mLoading = 0;
    uint8_t mReading = 0;
    int32_t mSelectedModule = 0;
    int32_t mCurrentModule = -1;
    int32_t mPatchFormat = 1;
    int32_t mPatchCompression = 0;
    int32_t mPatchNamed = 0;
    int32_t mPatchSong = 0;
    int32_t mDoNotSaveInstance = 0;
    int32_t mVersion = 0;
    int32_t mLoadedRevision = 6001;
    int32_t mReadLevel = -1;
    int32_t mReadPosition = 0;
    uint8_t mAcceptOptionLines = 0;
    int32_t mBinaryTotal = 0;
    uint8_t* mStateBuffer = nullptr;
    int32_t mStateBufferSize = 0;
    /** One binary-chunk buffer per reading level, with its capacity. */
    uint8_t* mChunkBuffers[8] {};
    int32_t mChunkCapacities[8] {};

private:
    friend class KT_PresetWriter;
    friend class KT_PresetReader;

    /** Local index of the first global parameter ("SBase"). */
    int32_t firstGlobalLocal() const
    {
        return mMetaCount + 3 * mMetaCount * mTargetsPerMeta + 2 + 5 * mMatrixRows;
    }
    KT_AudioObject* moduleOf(int32_t moduleID) const;
    /** The current value of table index without a recorded one (`getParameterValue`'s body). */
    float storedValue(int32_t index);
    /** The recorded value of table index, when one waits. */
    bool deferredValue(int32_t index, float& value) const;
    /**
     * Puts into chunk (the copy of complex parameter index's size bytes at data) the values that
     * the text lines of the module's later continuous parameters sharing those bytes read back.
     */
    void matchLaterLines(int32_t index, const void* data, int32_t size, uint8_t* chunk);
    KT_AudioObject* rootModule();
    void countLayout();
    void layOutHeader(KT_RenderIO* io);
    void collectModSources(KT_RenderIO* io);
    void copyRecords(KT_RenderIO* io);
    void adjustSelector(ParameterInfo& info, KT_AudioObject* module);
    void buildPublishedOrder();
    void setupControllerRange(int32_t j, const char* key, int32_t& field);
    void refreshMetaStorage();
    int32_t ownValueList(int32_t local, KT_ValueText** list);
    void setUsageBit(int32_t source, bool on);
    bool isQueued(int32_t slot) const;
    /**
     * Stops every ramp for a load, each at its target: value and storage become the value the
     * instance answers. A ramp stopped where it stood would leave the engine playing a value
     * that no getter, save or later load sees. Under the render lock or on the audio thread.
     */
    void finishRamps();
    void writeStorage(int32_t index, float value);
    void plainWrite(int32_t index, float& value, const ParameterInfo& info);
    void notifyOwner(int32_t index, float& value, float extra, const ParameterInfo& info);
    void parameterChangedXY(int32_t local, float& value);
    void parameterChangedMatrix(int32_t local, int32_t column, int32_t row, float& value);
    void parameterChangedGlobal(int32_t j);
    void runProcess(KT_ParaManHeader* header, KT_ProcessFrame* frame, KT_RenderIO* io);
    int32_t snapshotSize();
    uint8_t* levelsData();
    static void processCallback(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);

    // construction values
    int32_t mMatrixRows = 0;
    int32_t mMetaCount = 0;
    int32_t mTargetsPerMeta = 0;

    // sizes found when the working memory is sized
    bool mLayoutCounted = false;
    int32_t mNumTableParameters = 0; // n
    int32_t mNumSmoothed = 0; // q
    int32_t mNumListed = 0;
    int32_t mNumMetaParams = 0;
    int32_t mNumModSources = 0; // e
    int32_t mVoiceBytes = 0;

    int32_t mNumPublished = 0;

    // values recorded for the render: one bit per table parameter, set after its value
    std::unique_ptr<std::atomic<float>[]> mDeferredValues;
    std::unique_ptr<std::atomic<uint64_t>[]> mDeferredBits;
    int32_t mDeferredWords = 0;
    std::atomic<bool> mAnyDeferred { false };
    int32_t mFirstXYParameter = 0;
    ParameterInfo* mInfos = nullptr;
    KT_ParaManHeader* mHeader = nullptr;
    KT_RenderIO* mIO = nullptr;
    KT_AudioObject** mModuleTable = nullptr;
    int32_t mNumModules = 0;
    ParameterInfo mScratch {};

    KT_ModSourceName* mModSourceNames = nullptr;
    int32_t mNumListedModSources = 0;
    KT_ModSourceName* mListedModSourceNames = nullptr;
    /** The source names as value lists (full and reduced). */
    KT_ValueText* mModSourceList = nullptr;
    KT_ValueText* mListedModSourceList = nullptr;
    int32_t* mModSourceFirstBuffer = nullptr;
    int32_t* mModSourceWidth = nullptr;
    int32_t* mListedModSources = nullptr;
    int32_t mModSourceUse[64] {};
    /** First source of each group number, and the two selector defaults (table build). */
    int32_t mGroupFirstSource[16] {};
    int32_t mDefaultSourceA = 0;
    int32_t mDefaultSourceB = 0;

    int64_t mOpaqueValue = 0;
    int32_t mLastFoundModule = 0;
    int32_t mParameterSearchCursor = 0;

    char mPatchFolder[256] {};
    char mPatchFileName[64] {};
    char mGuiFileName[64] {};
    char mDisplayFolder[256] {};
    int32_t mGuiScale = 0;
    float mLedColour = 0.f;
    int32_t mPage = 0;
    int32_t mPagesOn = 0;
    int32_t mMidiLearn = 0;
    int32_t mMidiType = 0;
    struct {
        int32_t argument;
        int32_t command;
    } mMidiLearnCommand {};
    char mMidiAParam[256] {};
    char mMidiPParam[128] {};
    char* mMetaTexts[6] {};
    int32_t mMetaCapacities[6] {};
    float mMetaValues[8] {};
    uint8_t mCoreN[64] {};
    int32_t mUiOpens = 0;
    int32_t mComplexNotifications[32] {};
    int32_t mComplexNotificationResult = 0;
    float mCpuLoad = 0.f;
    float mOutdated = 0.f;
    uint8_t mLevels[16] {};
    int32_t mControlA = 2;
    int32_t mControlB = 11;
    KT_ValueText mPluginApiText {};
    KT_ValueText mArchitectureText {};
    std::vector<KT_ValueText> mControllerNames;

    int32_t mMeterCount = 0;
    int32_t* mMeterIndices = nullptr;
    float* mMeterLastValues = nullptr;
    int32_t mMeterInterval = 0;
    int32_t mMeterCounter = 0;
    KT_ParameterChangeListener* mChangeListener = nullptr;
    KT_PresetScriptRunner* mScriptRunner = nullptr;
    std::unique_ptr<KT_PresetScripts> mPresetScripts;
    bool mLastReadCompleted = true;
    std::string mLastReadProblem;
    bool mLastReadBegan = true;
};
