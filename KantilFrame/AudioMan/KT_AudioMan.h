#pragma once
/**
 * `KT_AudioMan`: the audio manager of one plug-in instance.
 *
 * It owns (or joins) the instance's object host, heads the MIDI event chain, owns the render
 * record (`KT_RenderIO`) and answers the parameter services of `KT_IParameterProvider` over the
 * parameter manager's global table. Modules reach it only through the `KT_Instance` interface
 * it implements (`KT_AudioObject::mAudioMan`) for random numbers, the render record, parameter
 * look-ups and host notifications.
 *
 * Life of an instance: the product's constructor names the product, calls `setPluginID` (the
 * plug-in definition row and the process-wide instance record) and `createFilesystem`; the
 * adapter sets host name, API and callback and calls `engage`, which builds the module tree
 * below the root "main: Main Output" (parameter manager "PCore: Core" first), the render
 * record with its memory block and the parameter table, loads the preferences and starts the
 * 50 ms timer (`KT_TimerService`, which ticks beside the render, never taking its lock). The
 * adapter then calls `render` once per host block on the audio thread (the render side's block
 * below). The parameter services answer over the parameter manager's global table; until a
 * parameter manager exists they answer "no parameters" (null, 0, -1): that is what an audio manager
 * without a parameter table has to say.
 *
 * Thread contract: construction, destruction and set-up on the UI thread; what the modules ask of
 * their instance as stated in `KT_Instance`; the parameter services as stated in
 * `KT_IParameterProvider`.
 */
#include "KT_Files/KT_Path.h"
#include "KantilFrame/AudioMan/KT_HostCallback.h"
#include "KantilFrame/AudioMan/KT_MultiChannelRenderer.h"
#include "KantilFrame/AudioMan/KT_RenderNotices.h"
#include "KantilFrame/Math/KT_FFT.h"
#include "KantilFrame/Midi/KT_MidiEventQueue.h"
#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Objects/KT_LevelDisplay.h"
#include "KantilFrame/Objects/KT_Object.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "KantilFrame/Objects/KT_ProcessFrame.h"
#include "ObjectLibrary/KT_MidiAssign.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct KT_RenderIO;
class KT_AudioObject;
class KT_ParaMan;
class KT_InterComObject;
class KT_InterComPreferencesReceiver;
class KT_Filesystem;
class PresetAdapter;
class KT_PreferencesAudio;
class AudioPrefEnum;
class KT_StopWatch;
class KT_PublishedParameterTable;
struct KT_InstanceRecord;
class KT_MidiProgramBank;
struct KT_MidiProgram;
class KT_SampleDelay;

class KT_CircuitObject;
struct KT_ActivePair;

class KT_AudioMan : public KT_Object, public KT_Instance, public KT_FFT {
public:
    /**
     * With a null host the manager makes its own object host "AudioHost" of 256 entries;
     * otherwise it joins the given one. Either way it registers with flags 1 ("AudioMan").
     * numBuses: internal buses of the root circuit; numModulatedSlots: modulated-parameter slots.
     */
    KT_AudioMan(KT_ObjectHost* host, int32_t numBuses, int32_t numModulatedSlots);
    ~KT_AudioMan() override;

    const char* getName() const override;

    /** Keeps the host notification callback. UI thread, before engage. */
    virtual void setHostCallback(KT_HostCallback callback, void* userData);
    /**
     * Calls the host callback with (code, value, user data) while the instance is engaged
     * (state 2) and returns its result; otherwise does nothing and returns 0. Codes: 0 page,
     * 1 parameter changed, 2 preset name changed, 3 latency, 8 MIDI assignments. Any thread
     * the host accepts the call on.
     */
    int32_t callHost(int32_t code, int32_t value) override;

    /** Installs the render record; done by `engage`, which owns the record's memory block. */
    void setIORecord(KT_RenderIO* record) { mIORecord = record; }

    /** 0 constructed, 1 engaging, 2 engaged. */
    int32_t getEngageState() const { return mEngageState; }

    /** Global index of the parameter (moduleID, moduleParamIndex); -1 without such a record. */
    int32_t findParameterIndex(int32_t moduleID, int32_t moduleParamIndex) override;

    // KT_IParameterProvider: without a parameter manager there are no parameters.
    ParameterInfo* getParameterInfo(int32_t index, bool published) override;
    int32_t getNumParameters(bool published) override;
    int32_t getNumAllParameters() override;
    int32_t getNumModules() override;
    KT_ObjectInfoRow* findModuleInfo(const char* name) override;
    KT_ObjectInfoRow* getModuleInfo(int32_t index) override;
    bool hasBypassParameter() override;
    float getParameterValue(int32_t index, bool published) override;
    void setParameterValue(int32_t index, float value, bool published) override;

    /**
     * Routing hook: a circuit's "Circuit Routing" parameter changed to value; pairs are the
     * circuit's Active pairs. Does nothing here. Thread that changes parameters.
     */
    void routingChanged(KT_CircuitObject* circuit, int32_t value, KT_ActivePair* pairs) override;

    int32_t getNumBuses() const { return mNumBuses; }
    int32_t getNumModulatedSlots() const { return mNumModulatedSlots; }

    // ---- parameter manager and set-up (KT_AudioManParameters.cpp) --------------------------
    /** Keeps the two values `engage` hands to the parameter manager's constructor. UI thread. */
    virtual void setParaManConfig(int32_t a, int32_t b);
    int32_t getParaManConfigA() const { return mParaManConfigA; }
    int32_t getParaManConfigB() const { return mParaManConfigB; }
    /**
     * Makes the parameter manager from the configuration values, with the modulated-parameter
     * slots as its matrix rows, and keeps it for the parameter services and for state loading.
     * The caller adds it as the first module under the root, which then owns it. Engaging thread.
     */
    KT_ParaMan* createParaMan();
    /** Replaces the parameter manager used for state loading. UI thread. */
    virtual void setParaMan(KT_ParaMan* paraMan);
    /** The instance's parameter manager; null before engage. Any thread. */
    KT_ParaMan* getParaMan() override;
    /** The parameter manager that state loading uses. */
    KT_ParaMan* getParaManLoader() const { return mParaManLoader; }

    /** Logs "HOST '%s'" and keeps the name (at most 127 characters). UI thread, before engage. */
    virtual void setHostName(const char* name);
    const char* getHostName() override;
    /** Logs "API '%s'" and keeps the plug-in API name (at most 127 characters). UI thread. */
    virtual void setPluginAPI(const char* api);
    const char* getPluginAPI() override;

    /**
     * Numbers the modulation buffers (message 10, counting from 1), the modulation sources
     * (message 9, from 1: index 0 means none) and the circuits (message 23, from 0) of the
     * modules registered with the object host, and keeps the counts. Engaging thread.
     */
    void countModulation();
    /** Modulation sources of the instance, "none" included. Any thread. */
    int32_t getNumModSources() override;
    int32_t getNumModBuffers() const { return mNumModBuffers; }
    int32_t getNumCircuits() const { return mNumCircuits; }
    /**
     * Counts the modules (message 29 with mask 2, answered by message 22) and has each describe
     * itself into its row of the module records (message 8). After the modules are numbered;
     * engaging thread.
     */
    void collectModuleRecords();
    /**
     * Messages to the audio manager itself (KT_AudioManReset.cpp): 6 InterCom delivery, 22
     * counts a module record (while engaging), 28 and 59 go to `messageHook`, 74 restarts swing
     * counting at the song position when swing is anchored, 180 tells the host (code 8). Every
     * message then goes to the base handling. Thread of the sender.
     */
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;

    // ---- parameter services over the parameter manager's table ----------------------------
    /** Maps value 0..1 to minimum..maximum and sets it. Thread as setParameterValue. */
    virtual void setParameterNormalized(int32_t index, float value, bool published);
    /** The published order (position to global index); null without a table. */
    virtual int32_t* getParameterOrder();
    /** Value list of a parameter and its count (0: none). Any thread. */
    int32_t getValueList(int32_t index, KT_ValueText** list, bool published) override;
    /** Data of a complex parameter: its storage, else the module's parameter data. */
    void* getParameterDataPointer(int32_t index) override;
    /** Published position of a parameter, -1 when it has none. */
    virtual int32_t getParameterModuleIndex(int32_t index);
    /** Global index at a published position, -1 outside. */
    int32_t mapParameterIndex(int32_t published) override;
    /** Record by module short name and parameter short name; logs and answers null. */
    ParameterInfo* findParameter(const char* module, const char* name) override;
    /**
     * `findParameter` for the audio thread (MIDI learn, MIDI assignments): the same look-up,
     * allocating nothing, with a missing record reported through the real-time log.
     */
    ParameterInfo* findParameterRealTime(const char* module, const char* name);
    /** Record by module ID and parameter short name; logs and answers null. */
    ParameterInfo* findParameter(int32_t moduleID, const char* name) override;
    /** First record of any module with that short name; null without a log. */
    virtual ParameterInfo* findParameterByName(const char* name);
    /** ParamID of findParameter (module, name); logs and answers -1. */
    virtual int32_t findParameterID(const char* module, const char* name);
    /** Module record index by short (or alternative) name; -1 when none. */
    virtual int32_t findModuleIndex(const char* name);
    /** Module object by long or short name; null when none. UI thread. */
    KT_AudioObject* findModule(const char* name) override;
    /** Product hook: ranges, defaults and flags, called by the table build. Engaging thread. */
    void setupParameters() override;
    /**
     * Integer value of the product's audio preference key; false while the product has no such
     * preference. UI thread.
     */
    bool findAudioPreferenceValue(const char* key, int32_t* value) override;
    /** Asks the render entry to refresh the modulated-parameter slots before the next block. */
    void requestParameterRefresh() override;
    bool isParameterRefreshRequested() const { return mParameterRefreshRequested.load(); }
    void clearParameterRefreshRequest() { mParameterRefreshRequested.store(false); }
    /**
     * Rebuilds the per-circuit apply and restore lists of the modulated-parameter slots and
     * fills each slot's value pointer, range and limits; clears the refresh request. Called by
     * the render entry before a block when a refresh was requested (audio thread; no allocation).
     */
    virtual void refreshModulatedParameters();

    // ---- MIDI learn marks and assignments ---------------------------------------------------
    /** The marked list becomes the one index (empty when negative); true for index >= 0. */
    bool setMarkedIndex(int32_t index) override;
    virtual void clearMarkedIndices();
    /** Appends a non-negative index while fewer than 8 are marked. */
    void addMarkedIndex(int32_t index) override;
    int32_t getNumMarkedIndices() const { return mNumMarkedIndices; }
    int32_t getMarkedIndex(int32_t i) const
    {
        return i >= 0 && i < mNumMarkedIndices ? mMarkedIndices[i] : -1;
    }
    /**
     * Removes every MIDI assignment of the parameter. The assignments live in the product's
     * audio preferences; without them there is nothing to remove. UI thread.
     */
    void deleteMidiAssignsOfParameter(int32_t index) override;
    /** Removes every MIDI assignment (see above). UI thread. */
    void deleteAllMidiAssigns() override;

    // ---- InterCom (KT_AudioManInterCom.cpp) -------------------------------------------------
    /**
     * Makes the InterCom object "iCom" (64 slots of 512 bytes) and keeps it for
     * `messageToInterCom`. The caller attaches it below the parameter manager, which then owns
     * it. Engaging thread.
     */
    KT_InterComObject* createInterCom();
    /** Replaces the kept InterCom object (null: none). Engaging thread. */
    void setInterCom(KT_InterComObject* interCom) final { mInterCom = interCom; }
    /** The instance's InterCom object; null before engage. Any thread. */
    KT_InterComObject* getInterCom() const final { return mInterCom; }
    /**
     * Queues a message for the editor through the InterCom object; without one logs
     * "KT_AudioMan::messageToInterCom can't send InterCom is NULL". Waits for the InterCom
     * mutex: any thread but the audio thread.
     */
    virtual void messageToInterCom(const char* addressees, const char* subject, const char* body);
    /**
     * `messageToInterCom` for the audio thread: the message is dropped (and logged) while the
     * editor's poll holds the queue. Returns whether it was queued.
     */
    virtual bool messageToInterComRealTime(
        const char* addressees, const char* subject, const char* body);
    /**
     * Installs the receiver of InterCom messages addressed to "Preferences" (the product's
     * audio preferences; not owned; null removes it). UI thread.
     */
    void setPreferencesReceiver(KT_InterComPreferencesReceiver* receiver)
    {
        mPreferencesReceiver = receiver;
    }
    KT_InterComPreferencesReceiver* getPreferencesReceiver() const final
    {
        return mPreferencesReceiver;
    }

    // ---- services of the preset text (KT_AudioManPresetServices.cpp) ----------------------
    /** The product name preset texts carry in "#KT="; "KT_Plugin" until the product sets it. */
    const char* getProductName() override;
    /** Sets the product name (at most 63 characters). UI thread, before engage. */
    void setProductName(const char* name);
    /** Packed product version word (major * 65536 + minor * 256 + patch); 0 until set. */
    int32_t getProductVersion() override;
    void setProductVersion(int32_t version) { mProductVersion = version; }
    /** Option value i as last set by `setOption`; 0 outside the options. Any thread. */
    int32_t getOption(int32_t index) override;
    /**
     * Stores option value i (0 .. 15; others are ignored) and applies it: 1 switches the
     * base-latency buffer (the latency is announced again), 2 prints the published parameters
     * to standard output, 4 sets the controller smoothing of the render record. Returns the
     * index. UI thread, or the render thread between blocks.
     */
    int32_t setOption(int32_t index, int32_t value) override;
    /** The preset adapter registered under a product name; none in this framework. UI thread. */
    PresetAdapter* findClient(const char* name) override;
    /**
     * Registers a client record (a preset adapter under the name of the product it translates;
     * the audio manager owns and deletes it) in the first free of 16 slots and returns the slot;
     * with all 16 taken nothing is stored, the client is deleted and -1 returned. UI thread.
     */
    virtual int32_t addClient(const char* name, PresetAdapter* client);
    /**
     * The feature tags of the current patch as a text from the tracked allocator, which the
     * caller releases; null when the product computes none. UI thread.
     */
    char* getFeatureTags() override;
    /** The instance's file system; empty until the product creates one. UI thread. */
    std::shared_ptr<KT_Filesystem> getFilesystem() override;
    /** The audio manager's own FFT (it is one). Engaging thread. */
    KT_FFT& getFFT() override { return *this; }

    // ---- audio preferences (KT_AudioManPreferences.cpp) ------------------------------------
    /**
     * Sets the product's audio preference of `key` to the value named `value`; an item that
     * drives an option passes its new int value to `setOption`; then `preferenceChanged`.
     * When nothing matched logs "KT_AudioMan::setPreference called but didn't find matching
     * preference value for \"%s\"" and "KT_AudioMan setPreference called but didn't find
     * matching preference for \"%s\"". UI thread.
     */
    virtual void setPreference(const char* key, const char* value);
    /** Product hook after an audio preference took a new value; empty here. UI thread. */
    virtual void preferenceChanged(const char* key, const char* value);
    /** The product's audio preference item of `key`; null when none. UI thread. */
    virtual const AudioPrefEnum* findAudioPreference(const char* key);
    /**
     * The product's audio preferences: the ones given to `setAudioPreferences`, else those of
     * the instance record; null when there are none. UI thread.
     */
    KT_PreferencesAudio* getAudioPreferences();
    /**
     * Uses `preferences` (not owned; null: back to the instance record's) and installs them
     * as the receiver of InterCom messages to "Preferences". UI thread.
     */
    void setAudioPreferences(KT_PreferencesAudio* preferences);
    /**
     * Object message 6: "COM_SET_AUDIO_PREF" (key ':' value) sets the preference;
     * "COM_REQUEST_AUDIO_PREF" (key) answers "COM_AUDIO_PREF_STATE_REPORT" (key ':' value) to
     * "ViewMan"; "PRESET_CHANGED_VIA_GUI" broadcasts message 82 to the audio objects. UI thread.
     */
    void receiveInterComMessage(KT_Object* sender);

    // ---- module and parameter services (KT_AudioManServices.cpp) ---------------------------
    /**
     * Index of the modulation source of that name (or of its alternative spelling); 0 (none)
     * when no source has it. Without the source table logs "can't not find modSource %s yet".
     * Any thread that may read the table.
     */
    int32_t findModSource(const char* name) override;
    /** Value-list text of the parameter's current value; "n/a" when there is none. Any thread. */
    virtual const char* getValueText(int32_t index, bool published);
    /** Value whose list entry equals text; 0 (logged) when there is none. UI thread. */
    virtual float getValueForValueString(int32_t index, const char* text, bool published);
    /** The module object of module record moduleIndex (found by its long name); null outside. */
    virtual KT_AudioObject* getModuleOfParameter(int32_t moduleIndex);
    /** Full name ("short: long") of the module with that ID; null when none. Any thread. */
    virtual const char* getModuleName(int32_t moduleID);
    // Set-up services on records found by module and parameter short name; a record not found
    // is logged and nothing changes. UI thread (the product's `setupParameters` during engage).
    /** Preset-only: not published or listed, not MIDI-learnable, internal. */
    virtual void makeParameterPresetOnly(const char* module, const char* name);
    /** Hidden: not published or listed, hidden, not MIDI-learnable. */
    virtual void hideParameter(const char* module, const char* name);
    /** Not listed and not MIDI-learnable. */
    virtual void hideParameterFromMIDILearn(const char* module, const char* name);
    /** Internal: not published or listed, hidden, internal. */
    virtual void makeParameterInternal(const char* module, const char* name);
    /** Published, with the revision that sorts it into the published order. */
    virtual void makeAutomatable(const char* module, const char* name, int32_t revision);
    /** Raises the maximum by amount. */
    virtual void increaseMaxValue(const char* module, const char* name, int32_t amount);
    /** Every parameter of the module: not published or listed, hidden. Unknown module: nothing. */
    virtual void hideModuleParameters(const char* module);
    /** Sets minimum, maximum and default. */
    virtual void setParameterRange(
        const char* module, const char* name, float minimum, float maximum, float defaultValue);
    /** Default := index of the modulation source named source (`findModSource`). */
    virtual void setDefaultModulation(const char* module, const char* name, const char* source);
    /** Sets the default value. */
    virtual void setParameterDefault(const char* module, const char* name, float value);
    /** The same by the module's short name; a null module does nothing. */
    virtual void setParameterDefault(KT_AudioObject* module, const char* name, float value);
    /**
     * When the page changes: keeps it, sets "PCore" "PAGE" and tells the host callback (when
     * set, also while engaging) the parameter (code 1) and the page (code 0). UI thread.
     */
    virtual void setCurrentPage(int32_t page);
    virtual int32_t getCurrentPage() { return mCurrentPage; }
    /** Deprecated: only logs. */
    virtual void importStateInfo(const char* state, int32_t size);

    // ---- levels -----------------------------------------------------------------------------
    /** Input bank value i (0..15 levels, 16..31 peaks); 0 outside. Any thread. */
    float getMeterLevel(int32_t i) const final { return i >= 0 && i < 32 ? mMeters[0][i] : 0.f; }
    /** Output bank value i. Any thread. */
    float getMeterLevelB(int32_t i) const final { return i >= 0 && i < 32 ? mMeters[1][i] : 0.f; }
    KT_LevelDisplay& getLevelDisplay() final { return mLevelDisplay; }
    /**
     * Level metering of one host block (KT_AudioManLevels.cpp): bank 0 the inputs, 1 the
     * outputs of the render record; channels below `channels` are measured over `frames`,
     * the others read as unused (level -1, peak 0). The largest level and peak go into the
     * level display in dB; the outputs also keep a peak hold. Audio thread.
     */
    void measureLevels(int32_t bank, int32_t channels, int32_t frames);
    /** The output peak hold (linear). Any thread (a snapshot). */
    float getOutputPeakHold() const { return mPeakHold; }
    /** dB by the fast logarithm; values below 0.00001 give -120. */
    static float fastDecibels(float value);

    // ---- construction, plug-in definitions and engage (KT_AudioManEngage.cpp) ---------------
    /**
     * Registers the instance under the four-character ID in the instance records and copies
     * the input, output and MIDI-input counts of the definition row into the plug-in
     * information; without a row logs "ALERT! No plug-in definition for Plug-In ID %X" and
     * fails the assertion "def != NULL". Returns 0. Once per instance; UI thread, in the
     * constructor.
     */
    virtual int32_t setPluginID(int32_t id);
    /** The four-character ID; -1 before `setPluginID`. Any thread. */
    virtual int32_t getPluginID();
    /** Description of the plug-in. Any thread. */
    KT_PluginInfo* getPluginInfo() override;
    /**
     * Builds the instance's file system for the product (folder name = the plug-in
     * information's second name, sub-product = its product name). UI thread, in the product's
     * constructor.
     */
    virtual void createFilesystem();
    /** The instance record of the plug-in ID, or null. UI thread. */
    virtual KT_InstanceRecord* getInstanceRecord();
    /** Live instances of this plug-in ID. Any thread. */
    virtual int32_t getInstanceCount();
    /** Keeps the table of the stand-alone parameter module `engage` makes. UI thread. */
    virtual void setStandAloneParameterTable(const void* table);
    /**
     * Adds a module below the root "main: Main Output" (made on first use); a second module of
     * an existing name fails "! objectWithSameNameAlreadyExisting". Engaging thread.
     */
    virtual void addModule(KT_AudioObject* module);
    /**
     * Builds the module tree, the render record and its memory, the parameter table, loads the
     * preferences and starts the 50 ms timer. Once; UI thread, under no render.
     */
    virtual void engage();
    /** Applies the product's preferences, programs and default patch (called by `engage`). */
    virtual void loadPreferences();
    /** Product hook: adds the product's modules with `addModule`. Engaging thread. */
    virtual void createModules();
    /** Product hook, empty. Engaging thread. */
    virtual void setupAutoTagging();
    /** Stops the timer for good. UI thread. */
    virtual void shutdown();
    /**
     * Real-time or offline rendering as the host reports it (-1 until it does). When the mode
     * changes, logs "KT_Message_RenderModeChanged! %d" and broadcasts object message 102 with
     * the mode to the instance's objects. UI thread or while rendering (KT_AudioManExtras.cpp).
     */
    virtual void setRenderMode(int32_t mode);
    /** The last mode given to `setRenderMode`; -1 before. Any thread. */
    int32_t getRenderMode() const { return mRenderMode.load(); }
    /** Product hook on every timer tick, with the milliseconds since the last tick. UI thread. */
    virtual void timerHook(float milliseconds);
    /** Remembers the latency (16 more while option 1 is on) and marks it changed. UI thread. */
    virtual void setLatencySamples(int32_t samples);
    /** Unless report mode 4: tells the host (code 3) a latency that changed. UI thread. */
    virtual void reportLatencyChange();
    /** Product hook of `loadPreferences`: builds the MIDI programs (first instance only). */
    virtual void createMidiPrograms();
    /** Product hook of `loadPreferences`: the published-parameter table (null: none). */
    virtual std::shared_ptr<KT_PublishedParameterTable> createCustomParamTable();
    /** Applies the product's built-in default patch. UI thread. */
    virtual void loadDefaultPatch();
    /** Loads a preset file of the instance's file system; false when it was not loaded. */
    virtual bool loadPreset(const char* path);
    /**
     * The timer's work: the render watchdog, the real-time log, the UI side of MIDI and of the
     * render (dropped events, the MIDI-assign file, retired program lists, the latency
     * emergency, the render's notices), latency reporting and `timerHook`. Called by the timer
     * service every 50 ms on the UI thread (or its background thread), beside the render: it
     * never takes the render lock, so a render never waits for it or goes silent because of it.
     */
    void timerTick();
    /** The static timer procedure: ticks the instance of the handle; unknown handles: nothing. */
    static void timerProcedure(uint32_t handle);
    /** The instance's render lock, which joins rendering, state loading, reset and engage. */
    std::recursive_mutex& getRenderLock() { return mRenderLock; }
    KT_AudioObject* getRoot() const final { return mRoot; }
    KT_StopWatch* getStopWatch() const { return mStopWatch; }
    uint32_t getTimerID() const { return mTimerID; }
    bool isShutDown() const { return mShutDown; }
    int32_t getBlockSize() const { return mBlockSize; }
    float* getStagingRows() const { return mStagingRows; }
    int32_t getLatencyReportMode() const { return mLatencyReportMode.load(); }
    void setLatencyReportMode(int32_t mode) { mLatencyReportMode.store(mode); }
    /**
     * Bytes of the engage block: the record plus 4 x (64a + 704n + 17m + 16b + 2bc + 3c), the
     * modules' shared and per-voice memory and 256 bytes (m modulation buffers, n output
     * channels, a internal buses, b modulated-parameter slots, c circuits).
     */
    /**
     * Checks the parameters of node, its subtree and its later siblings: unique long and short
     * names per module (else a log line and a failed assertion), a parent for every object that
     * is not a circuit, the proxy flag for objects that use an ancestor's block, and the storage
     * of continuous parameters inside the block. Builds nothing. Engaging thread.
     */
    virtual void buildParameterTable(KT_AudioObject* node);
    static int64_t computeBlockSize(int32_t m, int32_t n, int32_t a, int32_t b, int32_t c,
        int64_t sharedBytes, int64_t voiceBytes);

    // ---- state (KT_AudioManState.cpp) --------------------------------------------------------
    /**
     * Applies a state text under the render lock: counts the state change (odd while it runs),
     * has the parameter manager read it (mode 0 preset, 1 saved state, 2 module preset), clears
     * the bus rows and, with the count even again, calls `reset`. A null text or a size below
     * 1 is refused (logged) and the patch stays. The in-progress flag and the count are
     * restored on every exit path. UI thread.
     */
    virtual void setStateInfo(const char* state, int32_t size, int32_t mode = 0);
    /** The parameter manager's current state text; null (size 0) before engage. UI thread. */
    virtual const char* getStateInfo(int32_t* sizeOut, bool keepPatchSong, const char* prefix);
    /** Copies the current state into the state cache (phase 1); returns its size. UI thread. */
    virtual int32_t prepareStateInfo();
    /** Hands out the cached state (phase back to 0); null (size 0) when empty. UI thread. */
    virtual const char* fetchStateInfo(int32_t* sizeOut);
    /**
     * Stores the text without a known preset extension into "PCore" "PFile", cut (on a whole
     * UTF-8 character) to what the parameter holds. UI thread.
     */
    virtual void setPresetFileName(const char* text);
    /** The preset file name without extension ("initialize" when there is none). UI thread. */
    virtual void getPresetFileName(char* buffer, int32_t length);
    /** State changes counted so far (two per `setStateInfo`; odd while one runs). Any thread. */
    int32_t getStateChangeCount() const final { return mStateChangeCount.load(); }
    /** Whether a `setStateInfo` is under way (the render entry stays silent meanwhile). */
    bool isStateChangeInProgress() const final { return mInSetStateInfo.load(); }
    /** Set by the render entries around a block; read by `setStateInfo` for its alert. */
    void setRendering(bool on) { mRendering.store(on); }
    bool isRendering() const { return mRendering.load(); }
    /**
     * Removes a known preset extension ("vzp,aupreset,vstpreset,fxp,fxb,nksf", exact case) in
     * place.
     */
    static void stripPresetExtension(char* text);

    // ---- MIDI input and event queue (KT_AudioManMidi.cpp) ------------------------------------
    /**
     * The manager's own link of the MIDI chain: types 5, 9 to 15 and above 17 are dropped;
     * type 7 sets parameter id to field1 at once; the others are queued (time stamp 0 for the
     * host "AULab") when a MIDI module follows in the chain. Audio thread (or the thread that
     * delivers MIDI).
     */
    void receiveMidiEvent(
        int32_t type, int32_t id, float field1, float field2, uint32_t timestamp) override;
    /**
     * One raw MIDI message at a sample offset: note on/off, pressures and pitch bend become
     * events, controllers go to `handleMidiLearn`, program changes to `setMidiProgram`.
     * Returns the bytes consumed (3, 2 or 0). Audio thread.
     */
    virtual int32_t putMidiEvent(const uint8_t* bytes, int32_t sampleOffset);
    /** Queues one event; false when dropped (full buffer). Any thread. */
    bool pushEvent(const KT_MidiEvent& event);
    /**
     * Takes the queued events (swapping the buffers) into taken/countOut; false, with no events,
     * when a producer held the queue (they stay for the next block). Audio thread.
     */
    bool swapEventBuffers(KT_MidiEvent** taken, int32_t* countOut);
    /** Stable sort by time stamp, in place. Audio thread. */
    static void sortEvents(KT_MidiEvent* events, int32_t count);
    /** Events dropped because the queue was full or busy. Any thread. */
    int64_t getDroppedEventCount() const { return mEventQueue.getDroppedCount(); }
    /**
     * UI-side service of the timer tick: logs dropped events, writes the MIDI-assign file that
     * MIDI learn marked changed and frees retired program lists. UI thread.
     */
    void serviceMidiFromTimer();

    // ---- MIDI learn (KT_AudioManMidiLearn.cpp) -------------------------------------------------
    /**
     * One control change: bank select, mod wheel, sustain, all notes off, Control A/B, the
     * controller event, learning of the marked parameters, 14-bit pairing and the assignments.
     * Never writes a file: a change marks the assignments dirty for the timer. Audio thread.
     */
    virtual void handleMidiLearn(int32_t channel, int32_t controller, int32_t value, int32_t time);
    /** The page record of that page ID; logs "can't find page %d" and answers null. */
    virtual MidiAssignPage* getPageRecord(int32_t page);
    /**
     * Product hook of MIDI learn: a learned value of a modulation-source selector (0 .. maximum)
     * mapped onto the product's menu of modulation sources, whose entries a controller sweeps
     * in menu order. The framework has no such menu: the value stays. Audio thread.
     */
    virtual float mapOntoModulationMenu(float value, float maximum);
    /** Writes the MIDI-assign file and the bank cache and announces the change. UI thread. */
    virtual void writeMidiAssignFile();
    /** Whether MIDI learn changed the assignments since the last file write. Any thread. */
    bool isMidiAssignWritePending() const { return mMidiAssignDirty.load(); }
    float getLastLearnTime() const { return mLastLearnTime; }
    const MidiAssignEntry& getLastLearned() const { return mLastLearned; }
    int32_t getBankSelect() const { return mBankSelect; }
    int32_t getLastTouched() const { return mLastTouched; }

    // ---- MIDI programs and presets (KT_AudioManPrograms.cpp) ---------------------------------
    /**
     * Applies program `program` of the current bank select; copies its name into outText (64
     * bytes, may be null). False when there is none. Audio or UI thread (reads the shared list
     * as a counted reader).
     */
    virtual bool setMidiProgram(int32_t program, char* outText);
    /** Appends the programs of one folder listing. UI thread. */
    virtual void createMidiBank(
        const std::vector<path>& files, int32_t bank, std::vector<KT_MidiProgram>& programs);
    /** The shared program bank of the instance record (made on first use); null without one. */
    KT_MidiProgramBank* getMidiProgramBank();
    /**
     * Finds, on the UI thread, what the MIDI thread later uses without look-ups: the program
     * bank and the MIDI-assign map. Called by `loadPreferences`; UI thread.
     */
    void prepareMidiRealTime();

    // ---- MIDI bank cache (KT_AudioManBankCache.cpp) ------------------------------------------
    /**
     * Reads "/patches/MIDI Programs/Midi.Bank.Cache.txt" and records in the instance record
     * whether it is up to date: it opens, holds more than one byte, is well-formed and names
     * only existing bank folders. A damaged cache is logged and counts as out of date (the
     * banks are built from the folders). Called by `loadPreferences` for the first instance.
     * UI thread.
     */
    bool readMidiBankCache();
    /** The instance record's bank-cache flag (false without a record). UI thread. */
    bool isMidiBankCacheUpToDate();
    /**
     * Writes the bank cache through a temporary file renamed over the old one; false (logged,
     * the old file left as it was) when it cannot be written. UI thread.
     */
    bool saveMidiBankCache();

    // ---- render side (render entries, transport, latency, bypass) ----
    // (KT_AudioManRender.cpp, KT_AudioManRenderRouted.cpp, KT_AudioManTransport.cpp)
    /**
     * Renders one host block into the render record's outputs: takes the queued events, picks
     * the render path (multi-channel, block, routed or the stereo base-latency path) and, on
     * the base-latency path, renders sub-blocks of at most 64 frames through a 16-frame buffer
     * with an output gain ramp. Audio thread. Takes the render lock only by try-lock: while
     * another thread holds it the block is silent and the events wait for the next block.
     * Never throws: a failure is logged once (by the timer) and the block is silent.
     */
    virtual void render();
    /** Block path (length a multiple of 16, base-latency buffer off). Audio thread, locked. */
    virtual void renderBlocks();
    /** Base-latency path over the channel map, for more than 2 channels. Audio thread, locked. */
    virtual void renderRouted();
    /** Chunked multi-channel path (`KT_MultiChannelRenderer`). Audio thread, locked. */
    virtual void renderMultiChannel();
    /** Hands the taken events with begin <= t < end to the chain at t - begin. Audio thread. */
    void dispatchEvents(uint32_t begin, uint32_t end);
    /** Queues again every taken event with t >= total, at t - total. Audio thread. */
    void requeueEvents(uint32_t total);
    /** Takes the queued events and sorts them by time stamp. Audio thread, locked. */
    void takeEvents();
    /** Zeros, denormals, infinities and NaNs of count samples become +0.0. Any thread. */
    static void sanitizeBlock(float* samples, const int32_t* count);
    /** The same over groups of four samples (16-byte aligned). Any thread. */
    static void sanitizeSamples(float* samples, int32_t groups);
    /**
     * Transport step for a chunk of frames without moving the song position: bar crossing,
     * swing, `mQuarterAtEnd` and the advance (`mQuartersPerSubBlock`). Audio thread.
     */
    void updateTransport(int32_t frames);
    /** Creates the 16 bypass delays (4096 slots each). UI thread, once, before rendering. */
    void createBypassDelays();
    /** Writes the block's connected inputs into the bypass delays. Audio thread. */
    void feedBypassDelays();
    /**
     * Instead of `render` while the host bypasses the instance: each input comes out delayed by
     * exactly the reported latency (at most 4095 frames). Audio thread.
     */
    void renderBypassed();
    /** Switches the bypass: through the bypass parameter when there is one, else render skips. */
    void setBypass(bool on);
    /** Global index of the instance's bypass parameter (-1: none). Adapter, before rendering. */
    void setBypassParameterIndex(int32_t index) { mBypassParameterIndex = index; }
    bool getBypassState() const { return mBypassState; }
    bool isRenderSkipped() const { return mRenderSkip.load(); }
    KT_SampleDelay* getBypassDelay(int32_t channel) const
    {
        return channel >= 0 && channel < 16 ? mBypassDelays[channel].get() : nullptr;
    }
    /**
     * The render side's part of `reset`: empties the base-latency buffers (0 buffered, 16
     * carried), resets the multi-channel renderer (mode 4 for one channel, else 0) and lets the
     * output gain jump to "Output" x 0.01. Thread holding the render lock.
     */
    void resetRenderBuffers();
    /** True only while the render entry calls `reset` after an overlapping state load. */
    bool isResetFromRender() const { return mResetFromRender; }
    /**
     * Timer side of the render: switches the base-latency buffer on after a latency emergency
     * (preference, log line, editor message) and writes the render's pending log lines.
     * Called by the timer tick; UI thread, beside the render (lock-free hand-overs only).
     */
    void serviceRenderFromTimer();
    /** Whether a latency emergency waits for the timer. Any thread. */
    bool isLatencyEmergencyPending() const { return mLatencyEmergency.load() != 0; }
    int32_t getBufferedFrames() const { return mBufferedFrames; }
    int32_t getCarriedFrames() const { return mCarriedFrames; }
    float getOutputGain() const { return mOutputGain; }
    const float* getSpeakerPositions() const { return mSpeakerPositions; }
    float getLayoutCode() const { return mLayoutCode; }
    KT_MultiChannelRenderer& getMultiChannelRenderer() { return mMultiChannelRenderer; }
    KT_RenderNotices& getRenderNotices() { return mRenderNotices; }

protected:
    /** The "Output" level of the root circuit x 0.01 (1.0 without a main loop root). */
    float outputLevelTarget();
    /** Fills the root circuit's call frame (input-row count 2, flags 3). */
    void fillRootFrame(KT_ProcessFrame& frame);
    /** The stereo base-latency path (the body of `render` after the path choice). */
    void renderBaseLatency();
    /**
     * The sub-block walk of both base-latency paths (KT_AudioManLatencyWalk.h): `path` stages
     * each sub-block's input and delivers its output. Returns the frames rendered. Audio thread.
     */
    template <typename Path>
    int32_t walkLatencyBlock(Path& path, int32_t frames, bool routed, int32_t& sampledCount);
    /** Where one sub-block's transport step ends: song position and swung position. */
    struct TransportStep {
        double end = 0.0;
        double swungEnd = 0.0;
    };
    /** One sub-block's transport step of the render paths; routed: the routed variant. */
    TransportStep transportStep(int32_t frames, double& nextBar, bool writeEnd, bool routed);
    /** Moves the song position and the swung position past the sub-block. */
    void advanceTransport(const TransportStep& step);
    /** Channel map, speaker positions and layout code of the connected host channels. */
    void buildChannelMap();
    /** After a block that overlapped a state load: silence, empty buffers, reset. */
    void cleanUpAfterStateChange(int32_t frames, bool allLatencyRows);
    /** Zeroes frames of every connected output below the channel count. */
    void silenceOutputs(int32_t frames);
    /** Stops the stop watch and hands its load to the parameter manager. */
    void stopStopWatch(int32_t frames);
    /**
     * A render path's start: the stop watch runs and the input levels of `channels` are taken.
     * Audio thread.
     */
    void beginRenderMetering(int32_t frames, int32_t channels);
    /**
     * A render path's end: the MIDI activity display decays, the events at or past `rendered`
     * wait for the next block, the output levels of `channels` are taken and the meters
     * updated. Audio thread.
     */
    void endRenderMetering(int32_t frames, int32_t channels, uint32_t rendered);
    /** Where the block's transport steps look for the bar line: the next one, or 16 quarters
     *  on when the position is already past it. Any thread. */
    static double nextBarLine(const KT_RenderIO& io);
    /** The base-latency buffer's buffered and carried frames brought back to one whole unit.
     *  Audio thread. */
    void normalizeLatencyUnit();
    /**
     * Runs the root circuit over the whole units of `frames` of its rows: the events of
     * begin <= t < end go first, and the record tells how many units follow in this block.
     * Audio thread.
     */
    void renderRootChunk(uint32_t begin, uint32_t end, int32_t frames, int32_t unitsAhead);
    /**
     * A render path's last step: when a state load overlapped the block (`sampledCount`, the
     * state-change counts the path read or-ed together, or the count now is odd) the block is
     * cleaned up; then the stop watch stops. Audio thread.
     */
    void finishRenderPath(int32_t frames, int32_t sampledCount, bool allLatencyRows);

    std::atomic<bool> mRenderSkip { false };
    bool mBypassState = false;
    int32_t mBypassParameterIndex = -1;
    bool mResetFromRender = false;
    /** Output gain at the end of the previous block (start of the next ramp). */
    float mOutputGain = 0.f;
    /** Valid frames of the output rows 0 and 1 of `mLatencyRows`. */
    int32_t mBufferedFrames = 0;
    /** Valid frames of the input rows 2 to 5; buffered + carried = 16 between blocks. */
    int32_t mCarriedFrames = 16;
    /** Base-latency buffer of the stereo path: output, main input and side chain rows. */
    alignas(16) float mLatencyRows[6][64] {};
    /** Routed path: rendered frames not yet owed, per output channel. */
    alignas(16) float mRoutedOut[16][64] {};
    /** Routed path: carried input frames per channel (0..15), then per side chain (16..31). */
    alignas(16) float mRoutedIn[32][64] {};
    /** The events taken for the current block. */
    KT_MidiEvent* mReadEvents = nullptr;
    int32_t mReadCount = 0;
    KT_ProcessFrame mRootFrame {};
    int32_t inputMap[16] {};
    int32_t outputMap[16] {};
    int32_t channelFlags[16] {};
    alignas(16) float mSpeakerPositions[16] {};
    float mLayoutCode = 0.f;
    std::unique_ptr<KT_SampleDelay> mBypassDelays[16];
    /** Latency reported to the host, readable by the audio thread. */
    std::atomic<int32_t> mReportedLatency { 16 };
    /** Block length of a latency emergency not yet handled by the timer; 0 when none. */
    std::atomic<int32_t> mLatencyEmergency { 0 };
    KT_MultiChannelRenderer mMultiChannelRenderer;
    KT_RenderNotices mRenderNotices;

public:
    // ---- host link, state exchange, reset, parameter access ----
    // (KT_AudioManHostLink.cpp, KT_AudioManReset.cpp, KT_AudioManParamAccess.cpp)
    /** Output channels of the plug-in definition; more than 2 selects routed rendering. */
    int32_t getNumChannels() const { return numChannels; }
    /** Input channels of the plug-in definition. */
    int32_t getNumInputs() const { return numInputs; }
    /** Third channel value of the plug-in definition; above 1 selects multi-channel rendering. */
    int32_t getMultiChannelMode() const { return multiChannelMode; }
    /**
     * Resets the engine: the latency buffers, the module tree and the output gain (no ramp).
     * Only the first call between two render blocks does the work; later ones only count.
     * Logs "KT_AudioMan::reset()" on every call. Any thread: takes the render lock (recursive,
     * so `render` and `setStateInfo`, which hold it, call it directly).
     */
    virtual void reset();
    /** Resets since the last render block began (the render entry sets it back to 0). */
    int32_t getResetCount() const { return resetCount; }
    /** Whether a reset happened since the timer last looked (latency report mode 3). */
    bool hasResetHappened() const { return mLatencyReportFlag.load() != 0; }
    /**
     * Product hook for object messages 28 and 59; empty in the framework. Thread of the sender.
     */
    virtual void messageHook(int32_t message, int32_t argument, void* pointer);
    /**
     * Forwards a text or binary value to the parameter manager. UI thread.
     */
    virtual void setParameterValueComplex(int32_t index, const void* data, int32_t size);
    /** Index of the parameter last given to `setParameterValue`; -1 before. Any thread. */
    int32_t getLastParameterSet() const { return lastParameterSet.load(); }

protected:
    /** Copied from the plug-in definition by `setPluginID`. */
    int32_t numInputs = 1;
    int32_t numChannels = 2;
    int32_t multiChannelMode = 1;
    /**
     * Reset nesting within one render window: `reset` works only while it is 0; the render
     * entry sets it to 0 at the start of every block.
     */
    int32_t resetCount = 0;
    std::atomic<int32_t> lastParameterSet { -1 };
    /** Refused values (non-finite, or for a meter) are logged once per instance each. */
    std::atomic<bool> mNonFiniteValueReported { false };
    std::atomic<bool> mMeterValueReported { false };

private:
    /** The look-up of both `findParameter` forms by names; moduleFound: the module exists. */
    ParameterInfo* lookUpParameter(const char* module, const char* name, bool& moduleFound);
    // Steps of handleMidiLearn and writeMidiAssignFile (KT_AudioManMidiLearn.cpp).
    /** The product's MIDI-assign map, looked up (and kept for the MIDI thread). UI thread. */
    MidiAssignMap* midiAssignMapOrNull();
    /** The kept map only: no look-up, no lock, no allocation. MIDI (audio) thread. */
    MidiAssignMap* midiAssignMapRealTime() const { return mMidiAssignMap.load(); }
    /** Seconds on the render record's clock: sub-blocks x 16 plus the sample offset. */
    double midiLearnClock(int32_t time) const;
    void learnController(MidiAssignMap& map, int32_t channel, int32_t controller, double now);
    void pairFourteenBit(MidiAssignMap& map, int32_t channel, int32_t controller, double now);
    void applyAssignments(MidiAssignMap& map, int32_t channel, int32_t controller, int32_t value);
    void applyAssignment(MidiAssignEntry& entry, int32_t controller, int32_t value);
    void writeMidiBankCache();

public:
protected:
    /** The host this manager made for itself (null when it joined a given one). */
    KT_ObjectHost* mOwnHost = nullptr;
    int32_t mEngageState = 0;
    int32_t mNumBuses = 0;
    int32_t mNumModulatedSlots = 0;
    KT_HostCallback mHostCallback = nullptr;
    void* mHostCallbackData = nullptr;

    KT_ParaMan* mParaMan = nullptr;
    KT_ParaMan* mParaManLoader = nullptr;
    int32_t mParaManConfigA = 0;
    int32_t mParaManConfigB = 0;
    char mHostName[128] = "unknown";
    /** The host's events all start the block (host "AULab"); set by `setHostName`, read per
     *  event by the audio thread. */
    std::atomic<bool> mHostEventsAtBlockStart { false };
    char mPluginAPI[128] = "unknown";
    int32_t mNumModBuffers = 0;
    int32_t mNumModSources = 0;
    int32_t mNumCircuits = 0;
    /** One row per module ID (message 8). */
    std::unique_ptr<KT_ObjectInfoRow[]> mModuleRecords;
    int32_t mNumModules = 0;
    std::atomic<bool> mParameterRefreshRequested { false };
    int32_t mMarkedIndices[8] {};
    int32_t mNumMarkedIndices = 0;
    /** Level meters: inputs and outputs, each 16 channel levels, then 16 channel peaks. */
    float mMeters[2][32] {};
    KT_LevelDisplay mLevelDisplay {};
    /** The InterCom object below the parameter manager (owned by the tree). */
    KT_InterComObject* mInterCom = nullptr;
    KT_InterComPreferencesReceiver* mPreferencesReceiver = nullptr;
    /** Audio preferences given by `setAudioPreferences` (not owned). */
    KT_PreferencesAudio* mAudioPreferences = nullptr;
    char mProductName[64] = "KT_Plugin";
    int32_t mProductVersion = 0;
    /** Editor page last set by `setCurrentPage`. */
    int32_t mCurrentPage = 0;
    /** The option table; read by the render paths while the UI thread may set it. */
    std::atomic<int32_t> mOptions[16] {};

    /** Allocates and lays out the engage block and assigns the modules' memory. */
    void buildRenderRecord();
    /**
     * Reads the product's audio preferences file into the preferences object of the instance
     * record (made on first use); without one logs "AudioMan::engage: No preferences yet?!?".
     */
    void attachAudioPreferences();
    /** Stops the timer and frees the tree, the tables and the engage block (destructor). */
    void releaseEngage();

    // ---- construction and engage ------------------------------------------------------------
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
    bool mShutDown = false;
    int64_t mLastTickNs = 0;
    /** Read by the timer and by a reset on the audio thread. */
    std::atomic<int32_t> mLatencyReportMode { 0 };
    /** The timer's own. */
    int32_t mLatencyCountdown = 20;
    /** Set by every reset (also on the audio thread), taken by the timer. */
    std::atomic<int32_t> mLatencyReportFlag { 0 };
    int32_t mLatencySamples = 0;
    /** Set by `setLatencySamples`, taken by whichever reports it (timer or reset). */
    std::atomic<bool> mLatencyChanged { false };
    /** Read by the render paths while the host may change it. */
    std::atomic<int32_t> mRenderMode { -1 };
    static constexpr int32_t kMaxClients = 16;
    PresetAdapter* mClients[kMaxClients] {};
    char mClientNames[kMaxClients][64] {};
    float mPeakHold = 0.f;
    double mPeakHoldSeconds = 0.0;
    // ---- state, MIDI input, MIDI learn ------------------------------------------------------
    struct TrackedBlockDeleter {
        void operator()(char* block) const;
    };
    std::atomic<bool> mInSetStateInfo { false };
    std::atomic<int32_t> mStateChangeCount { 0 };
    std::atomic<bool> mRendering { false };
    std::unique_ptr<char, TrackedBlockDeleter> mStateInfoCache;
    int32_t mStateInfoCacheSize = 0;
    int32_t mStateInfoCachePhase = 0;
    KT_MidiEventQueue mEventQueue;
    float mLastLearnTime = -1.f;
    /** Copy of the last learned assignment. */
    MidiAssignEntry mLastLearned {};
    int32_t mLastTouched = 0;
    int32_t mBankSelect = 0;
    std::atomic<bool> mMidiAssignDirty { false };
    /** The instance record's program bank, found on the UI thread for program changes. */
    std::atomic<KT_MidiProgramBank*> mProgramBank { nullptr };
    /** The product's MIDI-assign map, found on the UI thread for MIDI learn. */
    std::atomic<MidiAssignMap*> mMidiAssignMap { nullptr };
};
