#pragma once
/**
 * `KT_AudioMan`: the audio manager of one plug-in instance.
 *
 * It owns (or joins) the instance's object host, heads the MIDI event chain, builds the module
 * tree and the render record (`engage`) and runs the 50 ms timer. The rest of its work is done
 * by the parts it owns, each with its own header and thread contract:
 *
 * - `KT_RenderEntry` (`renderEntry()`): render paths, sub-block walk, transport, bypass,
 *   latency and level meters;
 * - `KT_MidiInput` (`midiInput()`): MIDI bytes, the event queue, MIDI learn;
 * - `KT_ProgramBanks` (`programBanks()`): MIDI programs, banks and the bank cache;
 * - `KT_StateExchange` (`stateExchange()`): get and set state, the state cache;
 * - `KT_ParameterAccess` (`parameterAccess()`): look-ups, the one gate of a parameter value,
 *   set-up services, modulated-parameter slots;
 * - `KT_AudioServices` (`services()`): host and product names, options, clients, audio
 *   preferences, InterCom.
 * The parts reach each other only through the accessors of the audio manager that owns them.
 * Modules reach the instance only through `KT_Instance`, which the audio manager implements by
 * handing each call to its part.
 *
 * Life of an instance: the product's constructor names the product, calls `setPluginID` and
 * `createFilesystem`; the adapter sets host name, API and callback and calls `engage`, which
 * builds the module tree below the root "main: Main Output" (parameter manager "PCore: Core"
 * first), the render record with its memory block and the parameter table, loads the
 * preferences and starts the timer (`KT_TimerService`, which ticks beside the render, never
 * taking its lock). The adapter then calls `render` once per host block on the audio thread.
 *
 * A plain instance, one without a plug-in ID (no `setPluginID`, as the view keeps on its own
 * object host), engages only what is local to it: the tree, the render record and the parameter
 * table. It has no instance record, loads no preferences, starts no timer (so no background
 * thread) and opens no file (its log lines go to the process's log); the instances of a product
 * in the same process see nothing of it.
 *
 * Thread contract: construction, destruction, set-up and `engage` on the UI thread; `render`
 * and what it calls on the audio thread; the rest as each part's header states.
 */
#include "KT_Files/KT_Path.h"
#include "KantilFrame/AudioMan/KT_HostCallback.h"
#include "KantilFrame/Math/KT_FFT.h"
#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Objects/KT_Object.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class KT_AudioObject;
class KT_ParaMan;
class KT_Filesystem;
class KT_StopWatch;
class KT_PublishedParameterTable;
struct KT_InstanceRecord;
class KT_CircuitObject;
struct KT_ActivePair;

class KT_RenderEntry;
class KT_MidiInput;
class KT_ProgramBanks;
class KT_StateExchange;
class KT_ParameterAccess;
class KT_AudioServices;
class KT_ControllerLayoutPage;

class KT_AudioMan : public KT_Object, public KT_Instance, public KT_FFT {
public:
    /** A null host: the manager makes its own "AudioHost" of 256 entries, else joins it. */
    KT_AudioMan(KT_ObjectHost* host, int32_t numBuses, int32_t numModulatedSlots);
    ~KT_AudioMan() override;
    const char* getName() const override;

    // ---- the parts ---------------------------------------------------------------------------
    KT_RenderEntry& renderEntry() { return *mRenderEntry; }
    KT_MidiInput& midiInput() { return *mMidiInput; }
    KT_ProgramBanks& programBanks() { return *mProgramBanks; }
    KT_StateExchange& stateExchange() { return *mStateExchange; }
    KT_ParameterAccess& parameterAccess() { return *mParameterAccess; }
    KT_AudioServices& services() { return *mServices; }

    // ---- what the adapters and the product call (handed to the parts) -----------------------
    /** One host block into the render record's outputs (`KT_RenderEntry::render`). Audio thread. */
    virtual void render();
    /** Switches the bypass (`KT_RenderEntry::setBypass`). Adapter thread. */
    void setBypass(bool on);
    /** One raw MIDI message at a sample offset (`KT_MidiInput::putMidiEvent`). Audio thread. */
    int32_t putMidiEvent(const uint8_t* bytes, int32_t sampleOffset);
    /** The audio manager's link of the MIDI chain (`KT_MidiInput::receiveMidiEvent`). */
    void receiveMidiEvent(
        int32_t type, int32_t id, float field1, float field2, uint32_t timestamp) override;
    /** Applies a state text (`KT_StateExchange::setStateInfo`). UI thread. */
    void setStateInfo(const char* state, int32_t size, int32_t mode = 0);
    /** The current state text (`KT_StateExchange::getStateInfo`). UI thread. */
    const char* getStateInfo(int32_t* sizeOut, bool keepPatchSong, const char* prefix);
    /** Applies a MIDI program of the current bank (`KT_ProgramBanks::setMidiProgram`). */
    bool setMidiProgram(int32_t program, char* outText);
    /** Sets an audio preference (`KT_AudioServices::setPreference`); a product hook. */
    virtual void setPreference(const char* key, const char* value);

    // ---- host link -----------------------------------------------------------------------------
    /** Keeps the host notification callback. UI thread, before engage. */
    virtual void setHostCallback(KT_HostCallback callback, void* userData);
    /** Calls the host callback while engaged (state 2); 0 otherwise. */
    int32_t callHost(int32_t code, int32_t value) override;
    /** The host callback, also while engaging; 0 without one. Any thread. */
    int32_t callHostAnyState(int32_t code, int32_t value);
    /** Logs "HOST '%s'" and keeps the name (at most 127 characters). UI thread, before engage. */
    void setHostName(const char* name);
    /** Logs "API '%s'" and keeps the plug-in API name (at most 127 characters). UI thread. */
    void setPluginAPI(const char* api);
    /** Output channels of the plug-in definition; more than 2 selects routed rendering. */
    int32_t getNumChannels() const { return numChannels; }
    int32_t getNumInputs() const { return numInputs; }
    /** Third channel value of the plug-in definition; above 1 selects multi-channel rendering. */
    int32_t getMultiChannelMode() const { return multiChannelMode; }

    // ---- plug-in definition and engage (KT_AudioManEngage.cpp) -------------------------------
    /** Registers the instance under the four-character ID and copies the definition row's
     *  channel counts (none: an alert and a failed assertion). UI thread, constructor. */
    virtual int32_t setPluginID(int32_t id);
    /** The four-character ID; -1 before `setPluginID`. Any thread. */
    virtual int32_t getPluginID();
    KT_PluginInfo* getPluginInfo() override;
    /** The instance's file system (folder: the second name; sub-product: the product name). */
    virtual void createFilesystem();
    virtual KT_InstanceRecord* getInstanceRecord();
    /** Live instances of this plug-in ID. Any thread. */
    virtual int32_t getInstanceCount();
    /** Keeps the table of the stand-alone parameter module `engage` makes. UI thread. */
    virtual void setStandAloneParameterTable(const void* table);
    /** Adds a module below the root (made on first use); a second module of an existing name
     *  fails "! objectWithSameNameAlreadyExisting". Engaging thread. */
    virtual void addModule(KT_AudioObject* module);
    /** Builds the module tree, the render record, the parameter table, loads the preferences and
     *  starts the timer; a plain instance (no plug-in ID) neither loads nor starts. Once; UI
     *  thread, under no render. */
    virtual void engage();
    /** 0 constructed, 1 engaging, 2 engaged. */
    int32_t getEngageState() const { return mEngageState; }
    /**
     * Stops the timer for good and waits for a tick under way: after it returns no tick runs,
     * so the host callback may be cleared and the instance torn down. UI thread.
     */
    virtual void shutdown();
    /** Resets buffers, module tree and output gain once between two blocks. Any thread. */
    virtual void reset();
    int32_t getResetCount() const { return resetCount; }
    void clearResetCount() { resetCount = 0; }
    /** The timer's work every 50 ms on the UI thread, beside the render (never its lock). */
    void timerTick();
    /** The static timer procedure: ticks the instance of the handle. */
    static void timerProcedure(uint32_t handle);
    /** Joins rendering, state loading, reset and engage. */
    std::recursive_mutex& getRenderLock() { return mRenderLock; }

    /**
     * Marks the calling thread as this instance's audio thread for one process call (the host
     * adapters' process entries, the render entry); nests. Audio thread.
     */
    class AudioThreadScope {
    public:
        explicit AudioThreadScope(const KT_AudioMan& owner);
        ~AudioThreadScope();
        AudioThreadScope(const AudioThreadScope&) = delete;
        AudioThreadScope& operator=(const AudioThreadScope&) = delete;

    private:
        const KT_AudioMan* mPrevious;
    };
    /**
     * Whether the calling thread renders this instance: inside a process call, or the thread
     * that started the last block (a host sets values on it between blocks). Any thread.
     */
    bool isAudioThread() const;
    /**
     * Whether the host is rendering: a block started within the last second (hosts call at
     * least that often while they play, whatever the block length). Any thread.
     */
    bool isStreaming() const;
    /** The render entry's note of a block's start. Audio thread. */
    void noteRenderStart();
    KT_AudioObject* getRoot() const final { return mRoot; }
    KT_StopWatch* getStopWatch() const { return mStopWatch; }
    /** The timer's handle; 0 before engage, after shutdown and for a plain instance. */
    uint32_t getTimerID() const { return mTimerID; }
    bool isShutDown() const { return mShutDown.load(); }
    int32_t getBlockSize() const { return mBlockSize; }
    float* getStagingRows() const { return mStagingRows; }
    /** Installs the render record; done by `engage`, which owns the record's memory block. */
    void setIORecord(KT_RenderIO* record) { mIORecord = record; }
    /** Checks the parameters of node, its subtree and later siblings. Engaging thread. */
    virtual void buildParameterTable(KT_AudioObject* node);
    /** Bytes of the engage block (m mod buffers, n outputs, a buses, b slots, c circuits). */
    static int64_t computeBlockSize(int32_t m, int32_t n, int32_t a, int32_t b, int32_t c,
        int64_t sharedBytes, int64_t voiceBytes);

    // ---- parameter manager, modules and modulation (KT_AudioManParameters.cpp) ---------------
    /** Keeps the two values `engage` hands to the parameter manager's constructor. UI thread. */
    virtual void setParaManConfig(int32_t a, int32_t b);
    /** Makes the parameter manager (modulated slots as matrix rows); the caller adds it first
     *  under the root, which then owns it. Engaging thread. */
    KT_ParaMan* createParaMan();
    /** Replaces the parameter manager used for state loading. UI thread. */
    virtual void setParaMan(KT_ParaMan* paraMan);
    KT_ParaMan* getParaMan() override;
    KT_ParaMan* getParaManLoader() const { return mParaManLoader; }
    /** Numbers modulation buffers (from 1), sources (from 1) and circuits (from 0). Engaging. */
    void countModulation();
    int32_t getNumModSources() override;
    int32_t getNumModBuffers() const { return mNumModBuffers; }
    int32_t getNumCircuits() const { return mNumCircuits; }
    int32_t getNumBuses() const { return mNumBuses; }
    int32_t getNumModulatedSlots() const { return mNumModulatedSlots; }
    /** Counts the modules and has each describe itself into its module record. Engaging. */
    void collectModuleRecords();
    /** 6 InterCom, 22 module record, 28/59 `messageHook`, 74 swing, 180 host code 8. */
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    void routingChanged(KT_CircuitObject* circuit, int32_t value, KT_ActivePair* pairs) override;

    // ---- product hooks
    // ---------------------------------------------------------------------------
    /** Adds the product's modules with `addModule`. Engaging thread. */
    virtual void createModules();
    /** Ranges, defaults and flags, called by the table build. Engaging thread. */
    void setupParameters() override;
    /** Empty. Engaging thread. */
    virtual void setupAutoTagging();
    /** Applies the product's preferences, programs and default patch (called by `engage`). */
    virtual void loadPreferences();
    /** Builds the MIDI programs (first instance only). */
    virtual void createMidiPrograms();
    /** The published-parameter table (null: none). */
    virtual std::shared_ptr<KT_PublishedParameterTable> createCustomParamTable();
    /** Applies the product's built-in default patch. UI thread. */
    virtual void loadDefaultPatch();
    /** Loads a preset file of the instance's file system; false when it was not loaded. */
    virtual bool loadPreset(const char* path);
    /** Every timer tick, with the milliseconds since the last. UI thread. */
    virtual void timerHook(float milliseconds);
    /** Object messages 28 and 59; empty. Thread of the sender. */
    virtual void messageHook(int32_t message, int32_t argument, void* pointer);
    /** After an audio preference took a new value; empty. UI thread. */
    virtual void preferenceChanged(const char* key, const char* value);
    /** A learned modulation-source value mapped onto the product's menu; kept here. */
    virtual float mapOntoModulationMenu(float value, float maximum);
    /** The feature tags of the current patch (tracked allocation, caller releases); null. */
    char* getFeatureTags() override;
    /** Appends the product's NKS controller pages for the current patch, built for knobsPerPage
     *  knobs; none here. UI thread. */
    virtual void updateAutomappings(
        int32_t firstCount, int32_t knobsPerPage, std::vector<KT_ControllerLayoutPage>& pages)
    {
        (void)firstCount;
        (void)knobsPerPage;
        (void)pages;
    }
    /** Integer value of the product's audio preference key; false when there is none. */
    bool findAudioPreferenceValue(const char* key, int32_t* value) override;
    /** Removes the MIDI assignments of one parameter / of all (in the audio preferences). */
    void deleteMidiAssignsOfParameter(int32_t index) override;
    void deleteAllMidiAssigns() override;

    // ---- KT_Instance and KT_IParameterProvider, answered by the parts ------------------------
    const char* getHostName() override;
    const char* getPluginAPI() override;
    const char* getProductName() override;
    int32_t getProductVersion() override;
    int32_t getOption(int32_t index) override;
    int32_t setOption(int32_t index, int32_t value) override;
    std::shared_ptr<KT_Filesystem> getFilesystem() override;
    KT_FFT& getFFT() override { return *this; }
    KT_AudioObject* findModule(const char* name) override;
    int32_t findModSource(const char* name) override;
    int32_t findParameterIndex(int32_t moduleID, int32_t moduleParamIndex) override;
    ParameterInfo* findParameter(const char* module, const char* name) override;
    ParameterInfo* findParameter(int32_t moduleID, const char* name) override;
    int32_t mapParameterIndex(int32_t published) override;
    int32_t getValueList(int32_t index, KT_ValueText** list, bool published) override;
    void* getParameterDataPointer(int32_t index) override;
    void requestParameterRefresh() override;
    PresetAdapter* findClient(const char* name) override;
    int32_t getStateChangeCount() const final;
    bool isStateChangeInProgress() const final;
    bool setMarkedIndex(int32_t index) override;
    void addMarkedIndex(int32_t index) override;
    float getMeterLevel(int32_t i) const final;
    float getMeterLevelB(int32_t i) const final;
    KT_LevelDisplay& getLevelDisplay() final;
    KT_InterComObject* getInterCom() const final;
    void setInterCom(KT_InterComObject* interCom) final;
    KT_InterComPreferencesReceiver* getPreferencesReceiver() const final;
    ParameterInfo* getParameterInfo(int32_t index, bool published) override;
    int32_t getNumParameters(bool published) override;
    int32_t getNumAllParameters() override;
    int32_t getNumModules() override;
    KT_ObjectInfoRow* findModuleInfo(const char* name) override;
    KT_ObjectInfoRow* getModuleInfo(int32_t index) override;
    bool hasBypassParameter() override;
    float getParameterValue(int32_t index, bool published) override;
    /** The one gate of a parameter value (`KT_ParameterAccess::setParameterValue`). */
    void setParameterValue(int32_t index, float value, bool published) override;

protected:
    friend class KT_RenderEntry;
    friend class KT_MidiInput;
    friend class KT_ProgramBanks;
    friend class KT_StateExchange;
    friend class KT_ParameterAccess;
    friend class KT_AudioServices;

    /** Allocates and lays out the engage block and assigns the modules' memory. */
    void buildRenderRecord();
    /** Reads the audio preferences file into the instance record's preferences. */
    void attachAudioPreferences();
    /** Stops the timer, frees the tree, the tables and the engage block. */
    void releaseEngage();

    std::unique_ptr<KT_RenderEntry> mRenderEntry;
    std::unique_ptr<KT_MidiInput> mMidiInput;
    std::unique_ptr<KT_ProgramBanks> mProgramBanks;
    std::unique_ptr<KT_StateExchange> mStateExchange;
    std::unique_ptr<KT_ParameterAccess> mParameterAccess;
    std::unique_ptr<KT_AudioServices> mServices;

    /** The host this manager made for itself (null when it joined a given one). */
    KT_ObjectHost* mOwnHost = nullptr;
    /** Read by the render and the timer beside the engaging thread. */
    std::atomic<int32_t> mEngageState { 0 };
    int32_t mNumBuses = 0;
    int32_t mNumModulatedSlots = 0;
    /** Set by the adapter while the timer may already tick; the data goes in first. */
    std::atomic<KT_HostCallback> mHostCallback { nullptr };
    std::atomic<void*> mHostCallbackData { nullptr };
    KT_ParaMan* mParaMan = nullptr;
    KT_ParaMan* mParaManLoader = nullptr;
    int32_t mParaManConfigA = 0;
    int32_t mParaManConfigB = 0;
    int32_t mNumModBuffers = 0;
    int32_t mNumModSources = 0;
    int32_t mNumCircuits = 0;
    /** One row per module ID (message 8). */
    std::unique_ptr<KT_ObjectInfoRow[]> mModuleRecords;
    int32_t mNumModules = 0;
    /** Copied from the plug-in definition by `setPluginID`. */
    int32_t numInputs = 1;
    int32_t numChannels = 2;
    int32_t multiChannelMode = 1;
    /** Reset nesting within one render window: `reset` works only while it is 0. */
    int32_t resetCount = 0;

    std::recursive_mutex mRenderLock;
    KT_PluginInfo mPluginInfo;
    int32_t PluginID = -1;
    std::shared_ptr<KT_Filesystem> mFilesystem;
    KT_AudioObject* mRoot = nullptr;
    KT_StopWatch* mStopWatch = nullptr;
    const void* mStandAloneTable = nullptr;
    std::shared_ptr<KT_PublishedParameterTable> mCustomParamTable;
    /** The engage block (tracked) and the module table (tracked). */
    void* mIOBlock = nullptr;
    KT_AudioObject** mObjectTable = nullptr;
    float* mStagingRows = nullptr;
    int32_t mBlockSize = 0;
    uint32_t mTimerID = 0;
    /** Read by the timer's tick on its own thread. */
    std::atomic<bool> mShutDown { false };
    int64_t mLastTickNs = 0;
    /** The thread (its token) that started the last block, and when (monotonic ns). */
    std::atomic<const void*> mLastRenderThread { nullptr };
    std::atomic<int64_t> mLastRenderNs { 0 };
};
