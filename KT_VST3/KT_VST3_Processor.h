#pragma once
/**
 * `KT_VST3_Processor`: the instrument as a VST3 plug-in, one object per instance that is at once
 * the component, the audio processor and its own edit controller (with MIDI mapping and unit
 * information). The host makes it through the factory, initializes it once and asks the same
 * object for `IEditController`; `getControllerClassId` names no separate controller.
 *
 * It owns the instance's audio manager (`Zarn_AudioMan`), created and engaged by `initialize`
 * with the host's executable name and the format "VST3", and turns the host's calls into calls
 * of that audio manager:
 *   - life cycle, interfaces and busses (KT_VST3_Processor.cpp);
 *   - the process call (KT_VST3_ProcessorProcess.cpp): events, parameter changes, transport
 *     and audio, and the changes reported back to the host;
 *   - parameters, their IDs (KT_Vst3ParamIds.h) and the MIDI mapping
 *     (KT_VST3_ProcessorController.cpp);
 *   - units and the program list (KT_VST3_ProcessorUnits.cpp);
 *   - the state stream (KT_VST3_ProcessorState.cpp).
 *
 * Host automation is sample-accurate within the engine's 16-frame sub-blocks: every point of
 * every incoming queue becomes an event; MIDI-mapping points travel with the notes through the
 * event queue at their exact offsets, and the block is rendered in pieces on the 16-frame grid
 * so that engine parameter, bypass and program points apply at the start of the sub-block that
 * holds them.
 *
 * Nothing is handed to the host from the audio manager's own threads: its notifications only
 * raise restart flags and mark parameters, and the host hears of them on its own threads. Flags
 * that a process call raises (program and bank changes) go out at its end, as do parameter
 * values changed inside the engine (as output parameter changes); the others (latency, MIDI
 * assignments) at the next controller call.
 *
 * Thread contract: `process`/`process7114` on the audio thread (no allocation, no blocking lock,
 * no file, no log line but through the real-time log); `initialize`, `terminate`,
 * `setupProcessing`, `setBusArrangements`, `setActive`, the state calls and the controller
 * queries on the UI thread; `addRef`, `release`, `queryInterface` on any thread.
 */
#include "KT_VST3/common/KT_Vst3Abi.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "Projects/Zarn/Zarn_AudioMan.h"

#include <atomic>
#include <cstdint>
#include <memory>

/**
 * The instrument's audio manager as the VST3 object owns it: a new sample rate is a new render
 * window, so the reset that follows it always rebuilds the rate-dependent state. UI thread.
 */
class KT_Vst3AudioMan : public Zarn_AudioMan {
public:
    using Zarn_AudioMan::Zarn_AudioMan;
    /** Reset after the render record got a new rate. UI thread, under the render lock. */
    void resetForNewRate()
    {
        resetCount = 0;
        reset();
    }
};

class KT_VST3_ViewInterface;

class KT_VST3_Processor : public KT_Vst3::IComponent,
                          public KT_Vst3::IAudioProcessor,
                          public KT_Vst3::IEditController,
                          public KT_Vst3::IMidiMapping,
                          public KT_Vst3::IUnitInfo,
                          public KT_Vst3::IConnectionPoint,
                          public KT_ParameterChangeListener {
public:
    /** Engine parameter changes queued per process call. */
    static constexpr int32_t kChangeQueueSize = 1024;
    /** Incoming automation points taken per process call (further ones: a queue's last). */
    static constexpr int32_t kMaxPoints = 4096;
    /** The engine's sub-block: automation applies on this grid of the host block. */
    static constexpr int32_t kSubBlock = 16;
    /** Channel pointers of the render record per direction. */
    static constexpr int32_t kMaxChannels = 16;

    /** An instance for the four-character plug-in code; no audio manager yet. Any thread. */
    explicit KT_VST3_Processor(uint32_t pluginCode);
    virtual ~KT_VST3_Processor();
    KT_VST3_Processor(const KT_VST3_Processor&) = delete;
    KT_VST3_Processor& operator=(const KT_VST3_Processor&) = delete;

    // ---- FUnknown: any thread -------------------------------------------------------------------
    KT_Vst3::tresult queryInterface(const KT_Vst3::TUID iid, void** object) override;
    uint32_t addRef() override;
    uint32_t release() override;

    // ---- IPluginBase: UI thread ---------------------------------------------------------------
    /** Creates and engages the audio manager and adds the busses; a repeat call does nothing. */
    KT_Vst3::tresult initialize(KT_Vst3::FUnknown* context) override;
    KT_Vst3::tresult terminate() override;

    // ---- IComponent: UI thread ----------------------------------------------------------------
    KT_Vst3::tresult getControllerClassId(KT_Vst3::TUID classID) override;
    KT_Vst3::tresult setIoMode(int32_t mode) override;
    int32_t getBusCount(KT_Vst3::MediaType type, KT_Vst3::BusDirection direction) override;
    KT_Vst3::tresult getBusInfo(KT_Vst3::MediaType type, KT_Vst3::BusDirection direction,
        int32_t index, KT_Vst3::BusInfo& bus) override;
    KT_Vst3::tresult getRoutingInfo(
        KT_Vst3::RoutingInfo& input, KT_Vst3::RoutingInfo& output) override;
    KT_Vst3::tresult activateBus(KT_Vst3::MediaType type, KT_Vst3::BusDirection direction,
        int32_t index, KT_Vst3::TBool state) override;
    KT_Vst3::tresult setActive(KT_Vst3::TBool state) override;
    /** The state stream, for component and controller alike (KT_VST3_ProcessorState.cpp). */
    KT_Vst3::tresult setState(KT_Vst3::IBStream* state) override;
    KT_Vst3::tresult getState(KT_Vst3::IBStream* state) override;

    // ---- IAudioProcessor: UI thread, `process` on the audio thread ------------------------------
    KT_Vst3::tresult setBusArrangements(KT_Vst3::SpeakerArrangement* inputs, int32_t numIns,
        KT_Vst3::SpeakerArrangement* outputs, int32_t numOuts) override;
    KT_Vst3::tresult getBusArrangement(KT_Vst3::BusDirection direction, int32_t index,
        KT_Vst3::SpeakerArrangement& arrangement) override;
    KT_Vst3::tresult canProcessSampleSize(int32_t symbolicSampleSize) override;
    uint32_t getLatencySamples() override;
    KT_Vst3::tresult setupProcessing(KT_Vst3::ProcessSetup& setup) override;
    KT_Vst3::tresult setProcessing(KT_Vst3::TBool state) override;
    KT_Vst3::tresult process(KT_Vst3::ProcessData& data) override;
    uint32_t getTailSamples() override;
    /** The process call, also exported by this name. Audio thread; always `kResultOk`. */
    __attribute__((visibility("default"))) KT_Vst3::tresult process7114(KT_Vst3::ProcessData& data);

    // ---- IEditController: UI thread (KT_VST3_ProcessorController.cpp) ---------------------------
    KT_Vst3::tresult setComponentState(KT_Vst3::IBStream* state) override;
    int32_t getParameterCount() override;
    KT_Vst3::tresult getParameterInfo(int32_t index, KT_Vst3::ParameterInfo& info) override;
    KT_Vst3::tresult getParamStringByValue(
        KT_Vst3::ParamID id, KT_Vst3::ParamValue value, KT_Vst3::String128 text) override;
    KT_Vst3::tresult getParamValueByString(
        KT_Vst3::ParamID id, KT_Vst3::TChar* text, KT_Vst3::ParamValue& value) override;
    KT_Vst3::ParamValue normalizedParamToPlain(
        KT_Vst3::ParamID id, KT_Vst3::ParamValue value) override;
    KT_Vst3::ParamValue plainParamToNormalized(
        KT_Vst3::ParamID id, KT_Vst3::ParamValue plain) override;
    KT_Vst3::ParamValue getParamNormalized(KT_Vst3::ParamID id) override;
    KT_Vst3::tresult setParamNormalized(KT_Vst3::ParamID id, KT_Vst3::ParamValue value) override;
    KT_Vst3::tresult setComponentHandler(KT_Vst3::IComponentHandler* handler) override;
    /** The editor view for "editor" (made on the first call and kept); null for other names. */
    KT_Vst3::IPlugView* createView(KT_Vst3::FIDString name) override;

    // ---- IMidiMapping: UI thread --------------------------------------------------------------
    KT_Vst3::tresult getMidiControllerAssignment(int32_t busIndex, int16_t channel,
        KT_Vst3::CtrlNumber controller, KT_Vst3::ParamID& id) override;

    // ---- IUnitInfo: UI thread (KT_VST3_ProcessorUnits.cpp) --------------------------------------
    int32_t getUnitCount() override;
    KT_Vst3::tresult getUnitInfo(int32_t unitIndex, KT_Vst3::UnitInfo& info) override;
    int32_t getProgramListCount() override;
    KT_Vst3::tresult getProgramListInfo(int32_t listIndex, KT_Vst3::ProgramListInfo& info) override;
    KT_Vst3::tresult getProgramName(
        KT_Vst3::ProgramListID listId, int32_t programIndex, KT_Vst3::String128 name) override;
    KT_Vst3::tresult getProgramInfo(KT_Vst3::ProgramListID listId, int32_t programIndex,
        const char* attributeId, KT_Vst3::String128 attributeValue) override;
    KT_Vst3::tresult hasProgramPitchNames(
        KT_Vst3::ProgramListID listId, int32_t programIndex) override;
    KT_Vst3::tresult getProgramPitchName(KT_Vst3::ProgramListID listId, int32_t programIndex,
        int16_t midiPitch, KT_Vst3::String128 name) override;
    KT_Vst3::UnitID getSelectedUnit() override;
    KT_Vst3::tresult selectUnit(KT_Vst3::UnitID unitId) override;
    KT_Vst3::tresult getUnitByBus(KT_Vst3::MediaType type, KT_Vst3::BusDirection direction,
        int32_t busIndex, int32_t channel, KT_Vst3::UnitID& unitId) override;
    KT_Vst3::tresult setUnitProgramData(
        int32_t listOrUnitId, int32_t programIndex, KT_Vst3::IBStream* data) override;

    // ---- IConnectionPoint: UI thread (nothing to connect: one object is both sides) -------------
    KT_Vst3::tresult connect(KT_Vst3::IConnectionPoint* other) override;
    KT_Vst3::tresult disconnect(KT_Vst3::IConnectionPoint* other) override;
    KT_Vst3::tresult notify(KT_Vst3::IMessage* message) override;

    // ---- engine news ----------------------------------------------------------------------------
    /** A meter changed: queued for the host while the render runs, else marked. Audio thread. */
    void onParameterChange(int32_t index, float value) override;
    /** The audio manager's notifications (1 parameter, 2 preset, 3 latency, 8 MIDI
     *  assignments): flags and marks only. Any thread. */
    void onEngineNews(int32_t code, int32_t value);

    /** The steps of an edit from the editor that the host hears of. */
    enum class EditStep { kBegin, kPerform, kEnd };
    /** Tells the component handler of an edit the editor made (automatable parameters,
     *  internal index). UI thread. */
    void editFromView(int32_t index, EditStep step);
    /** The view is being destroyed: the processor forgets it. UI thread. */
    void viewGone(KT_VST3_ViewInterface* view);

    /** The audio manager (null before `initialize` and after `terminate`). Any thread. */
    KT_Vst3AudioMan* getAudioMan() const { return mAudioMan.get(); }
    /** The host keeps its own programs: no program list and no program-change parameter. */
    bool hostHasOwnPrograms() const { return mHostHasOwnPrograms; }
    /** Restart flags waiting for a host thread. Any thread. */
    int32_t pendingRestartFlags() const { return mPendingRestartFlags.load(); }

private:
    struct Bus {
        const char* name = "";
        int32_t busType = KT_Vst3::kMain;
        KT_Vst3::SpeakerArrangement arrangement = KT_Vst3::kArrangementStereo;
        int32_t channels = 2;
        bool active = true;
    };
    struct Change {
        int32_t index;
        float value;
    };
    struct Point {
        int32_t offset;
        int32_t order;
        KT_Vst3::ParamID id;
        double value;
    };

    static int32_t engineCallback(int32_t code, int32_t value, void* user);
    bool createAudioMan();
    void destroyAudioMan();
    void addBusses();
    Bus* findBus(KT_Vst3::MediaType type, KT_Vst3::BusDirection direction, int32_t index);
    int32_t audioBusCount(KT_Vst3::BusDirection direction) const;
    void findControllerMeters();
    /** Hands the host what waits for one of its threads (restart flags). UI thread. */
    void takeHostThreadWork();
    void raiseRestart(int32_t flags) { mPendingRestartFlags.fetch_or(flags); }
    void markChanged(int32_t publishedIndex);
    /** The open editor follows a parameter (internal index), or every one. Any thread. */
    void noteForView(int32_t index);
    void noteAllForView();
    int32_t publishedCount() const { return mPublishedCount; }
    /**
     * The engine record a parameter ID below 200000 names (a published index, or 100000 + an
     * internal index), or null. The one place an ID becomes a record. Any thread (no allocation).
     */
    const ::ParameterInfo* engineRecord(KT_Vst3::ParamID id);

    // process (KT_VST3_ProcessorProcess.cpp)
    int32_t collectParameterChanges(KT_Vst3::ProcessData& data, int32_t frames);
    void processEvents(KT_Vst3::IEventList* events, int32_t frames);
    void processContext(const KT_Vst3::ProcessContext* context, int32_t frames);
    bool assignChannels(KT_Vst3::ProcessData& data, float** outputs, float** inputs);
    void renderPieces(int32_t frames, int32_t points, float** outputs, float** inputs);
    void applyPoint(const Point& point);
    void sendMidiMapping(KT_Vst3::ParamID id, double value, int32_t offset);
    /**
     * A program change: on the audio thread (`fromProcess`, a point of the block) it applies at
     * once; from the controller's thread it is only recorded (the getter answers it), and the
     * audio thread applies it at the start of its next process call (`takeRequestedProgram`):
     * the program's parameters and the MIDI input it reads belong to the audio thread.
     */
    void changeProgram(int32_t program, bool fromProcess);
    /** Applies the program the controller recorded, if any. Audio thread. */
    void takeRequestedProgram();
    void flushChanges(KT_Vst3::IParameterChanges* output);
    /** MIDI-mapping values the host set on its UI thread, for the next block. */
    void pushUiMidi(int32_t channel, int32_t controller, double value);
    void drainUiMidi();
    void addOutputPoint(KT_Vst3::IParameterChanges* output, int32_t publishedIndex);

    std::atomic<uint32_t> mRefCount { 1 };
    const uint32_t mPluginCode;
    std::unique_ptr<KT_Vst3AudioMan> mAudioMan;
    bool mInitialized = false;
    bool mHostHasOwnPrograms = false;
    int32_t mProcessMode = -1;
    uint32_t mCreationMs = 0;
    int32_t mPublishedCount = 0;
    int32_t mModWheelMeterIndex = -1;
    int32_t mPitchWheelMeterIndex = -1;
    std::atomic<bool> mLatencyLogPending { false };
    std::atomic<KT_Vst3::IComponentHandler*> mComponentHandler { nullptr };
    /** The editor view, once made; the processor holds one reference. */
    std::atomic<KT_VST3_ViewInterface*> mView { nullptr };
    std::atomic<int32_t> mPendingRestartFlags { 0 };
    std::atomic<int32_t> mCurrentProgram { 0 };
    /** The program the controller asked for and the render has not applied yet, or -1. */
    std::atomic<int32_t> mRequestedProgram { -1 };
    std::atomic<int32_t> mControllerValues[7] {};

    Bus mAudioInputs[2];
    int32_t mAudioInputCount = 0;
    Bus mAudioOutputs[1];
    int32_t mAudioOutputCount = 0;
    Bus mEventInputs[1];
    int32_t mEventInputCount = 0;
    KT_Vst3::SpeakerArrangement mInputArrangement[2] { KT_Vst3::kArrangementStereo,
        KT_Vst3::kArrangementStereo };
    KT_Vst3::SpeakerArrangement mOutputArrangement = KT_Vst3::kArrangementStereo;

    /** Meter changes of the current render: written only by the render, read after it. */
    Change mChangeQueue[kChangeQueueSize];
    int32_t mChangeCount = 0;
    bool mInRender = false;
    /** Published parameters the engine changed outside the render, one bit each. */
    std::unique_ptr<std::atomic<uint32_t>[]> mChanged;
    int32_t mChangedWords = 0;
    /** MIDI-mapping values from the UI thread (its only producer) to the audio thread. */
    struct UiMidi {
        int32_t id;
        double value;
    };
    static constexpr uint32_t kUiMidiSize = 256;
    UiMidi mUiMidi[kUiMidiSize] {};
    std::atomic<uint32_t> mUiMidiWrite { 0 };
    std::atomic<uint32_t> mUiMidiRead { 0 };
    /** The incoming automation of the current process call. */
    Point mPoints[kMaxPoints];
};

/** The product's processor: the instrument's plug-in code 'ZaRn'. */
class KT_VST3_Processor_ZaRn : public KT_VST3_Processor {
public:
    KT_VST3_Processor_ZaRn()
        : KT_VST3_Processor(uint32_t(Zarn_AudioMan::kPluginID))
    {
    }
};
