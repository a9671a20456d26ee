#pragma once
/**
 * `KT_VST_base`: the instrument as a VST2 plug-in, one object per instance.
 *
 * It owns the instance's audio manager (`Zarn_AudioMan`), creates and engages it with the host's
 * name and the format "VST2", and turns the host's calls into calls of that audio manager:
 *   - audio (KT_VST_baseProcess.cpp): each process call fills the render record's channel
 *     pointers, block length and transport from the host's time information and renders; MIDI
 *     events go into the audio manager's event queue at their frame offsets;
 *   - parameters (KT_VST_baseParameters.cpp): host indices below 10000 are the published
 *     parameters in published order, 10000 + i the internal parameter i; every index is
 *     range-checked and one outside the table gets a neutral answer;
 *   - the program name and the state chunks (KT_VST_baseChunks.cpp): a bank chunk is the state
 *     text behind a "#pgm=" line with the program name; a chunk that arrives while the host
 *     opens a project is recognised (`KT_VstProjectLoad`);
 *   - texts, pins, layouts and capabilities (KT_VST_baseProperties.cpp).
 *
 * What the audio manager reports from its own threads (its 50 ms timer, MIDI learn on the audio
 * thread) never calls the host from there: `onEngineNews` only raises flags, and the next host
 * call on a host thread that is not the audio thread (`beforeHostCall`) hands the host the
 * display update, the new latency and the new program name.
 *
 * The editor (`KT_VST_Editor`, made with the object, built when the host opens it) runs on the
 * UI thread. Host calls on other threads (automation, state chunks, program changes, the
 * engine's own changes) reach it only as marks in its view interface, which this object
 * publishes through an atomic pointer (`viewOpened` / `viewClosing`); the editor's tick applies
 * them.
 *
 * Thread contract: as `KT_VstEffect` states per operation; the process entry and
 * `processEvents` run on the audio thread and allocate nothing, lock nothing and write no log
 * file.
 */
#include "KT_VST/KT_VstEffect.h"
#include "Projects/Zarn/Zarn_AudioMan.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class KT_VST_Editor;
class KT_View_Interface;

/**
 * The instrument's audio manager as the VST2 object owns it.
 *
 * The engine does the work of one reset per render window (from one block to the next) and only
 * counts the others. Engage resets already (its init patch load does), and a VST2 host gives the
 * rate only after the instance exists, before any block: without a window of its own, the reset
 * after the new rate would be counted and skipped, and the modules would keep the sizes and
 * coefficients of the rate they were engaged at (a note then plays at no usable pitch). So a
 * rate change starts a new window.
 */
class KT_VstAudioMan : public Zarn_AudioMan {
public:
    using Zarn_AudioMan::Zarn_AudioMan;
    /** Reset after the render record got a new rate. UI thread, under the render lock. */
    void resetForNewRate()
    {
        resetCount = 0;
        reset();
    }
};

class KT_VST_base : public KT_VstEffect {
public:
    /** Host indices from here on name internal parameters. */
    static constexpr int32_t kInternalIndexBase = 10000;
    /** Room of the program name, terminating zero included (at most 63 characters kept). */
    static constexpr size_t kProgramNameRoom = 68;
    /** Room of the library folder and file name (`getModulePath`). */
    static constexpr size_t kModulePathRoom = 256;

    /**
     * Creates and engages the audio manager for `pluginID` and builds the record: counts,
     * channel layout, latency and flags. UI thread.
     */
    KT_VST_base(KT_Vst::HostCallback host, int32_t pluginID);
    ~KT_VST_base() override;

    /**
     * The object is whole (its most-derived constructor has returned): from now on the engine's
     * news from its own threads (the 50 ms timer) reaches `onEngineNews`. Until then it goes
     * nowhere, so that no thread calls a virtual function of an object still being made. Called
     * once by whoever makes the object, on that thread.
     */
    void completeInstance();

    /** The audio manager (null only when it could not be made). Any thread. */
    KT_VstAudioMan* getAudioMan() { return mAudioMan.get(); }

    // ---- audio (KT_VST_baseProcess.cpp)
    // ----------------------------------------------------------
    /** The process entry (exported by name): fills the render record and renders one block.
     *  Audio thread. */
    __attribute__((visibility("default"))) void processReplacing7114(
        float** inputs, float** outputs, int32_t frames);
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    /** MIDI events into the audio manager at their frame offsets; answers 1. Audio thread. */
    int32_t processEvents(KT_Vst::Events* events) override;
    /** Audio stops: the render mode is looked at again. UI thread. */
    void suspend() override;
    /** Audio starts again: the engine is reset and the render mode looked at again. UI thread. */
    void resume() override;
    /** The render record's rates, then an engine reset. UI thread. */
    void setSampleRate(float rate) override;
    int32_t startProcess() override;
    int32_t stopProcess() override;

    // ---- parameters and program name (KT_VST_baseParameters.cpp)
    // ----------------------------------
    /** Host value 0..1 into the engine, written once. Any host thread, also the audio thread. */
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void getParameterLabel(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    bool canParameterBeAutomated(int32_t index) override;
    void setProgramName(const char* name) override;
    /** The name as the host sees it: at most 23 characters ("..." ending a longer one). */
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* name) override;
    /** The name as kept (at most 63 characters), for the chunk and the tests. UI thread. */
    void copyProgramName(char* name, size_t room);
    /** How many states the host has set so far; the open editor names each new one's preset. */
    uint32_t statesSet() const { return mStatesSet.load(std::memory_order_acquire); }

    // ---- state chunks (KT_VST_baseChunks.cpp)
    // ----------------------------------------------------
    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(void* data, int32_t size, bool isPreset) override;

    // ---- texts, pins, layouts (KT_VST_baseProperties.cpp)
    // ----------------------------------------
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override;
    int32_t getPlugCategory() override;
    int32_t canDo(const char* text) override;
    bool getInputProperties(int32_t index, KT_Vst::PinProperties* properties) override;
    bool getOutputProperties(int32_t index, KT_Vst::PinProperties* properties) override;
    bool setSpeakerArrangement(
        KT_Vst::SpeakerArrangement* input, KT_Vst::SpeakerArrangement* output) override;
    bool getSpeakerArrangement(
        KT_Vst::SpeakerArrangement** input, KT_Vst::SpeakerArrangement** output) override;
    void inputConnected(int32_t index, bool connected) override;
    void outputConnected(int32_t index, bool connected) override;

    // ---- host news
    // ---------------------------------------------------------------------------------
    /** The host's idle call: hands over what waits for the host. UI thread. */
    void idle() override;
    /** Hands the host the display update, latency and program name that wait. UI thread. */
    void beforeHostCall() override;
    /**
     * The audio manager's notifications (`KT_HostCallback`): 1 a parameter changed inside the
     * engine (marked for an open editor; the engine holds the value already), 2 preset name,
     * 3 latency; the NKS codes 4, 5 and 7 are the subclass's (`KT_VST_Edit`). Only raises flags
     * and marks. Any thread.
     */
    virtual void onEngineNews(int32_t code, int32_t value);

    // ---- the editor (KT_VST_baseEditor.cpp)
    // ---------------------------------------------------
    bool editGetRect(KT_Vst::Rect** rect) override;
    bool editOpen(void* parent) override;
    void editClose() override;
    /** The timer service's pump (as `idle`), then the editor's events and tick. UI thread. */
    void editIdle() override;
    int32_t editKeyDown(int32_t character, int32_t virtualKey, int32_t modifiers) override;
    int32_t editKeyUp(int32_t character, int32_t virtualKey, int32_t modifiers) override;
    bool editWheel(float distance) override;
    KT_VST_Editor* getEditor() const { return mEditor.get(); }
    /**
     * The editor's view interface can be marked from now on (after its marks are made). UI
     * thread.
     */
    void viewOpened(KT_View_Interface* view);
    /**
     * The view interface goes: no host thread reaches it once this returns (a mark under way is
     * waited for; marks take a few atomic operations). UI thread.
     */
    void viewClosing(KT_View_Interface* view);

    // ---- library location ----------------------------------------------------------------------
    /** The library's folder with a trailing '/'; `fileName` gets the library's file name. */
    const char* getModulePath(const char** fileName = nullptr) const;
    /** Whether the library's file name asks for a forced stereo layout ("_2io"). */
    bool isForceStereo() const { return mForceStereo; }

    /** Busses and channels as the host sees them. */
    struct Layout {
        int32_t inputBusses = 0;
        int32_t outputBusses = 1;
        int32_t channelsPerBus = 2;
    };
    const Layout& getLayout() const { return mLayout; }

private:
    static int32_t engineCallback(int32_t code, int32_t value, void* user);
    void findModulePath();
    void takeHostName();
    void buildChannelLayout();
    void setProgramNameInternal(const char* name);
    /** The parameter record of a host index, or null outside the tables. */
    struct ParameterRef;
    bool findParameter(int32_t index, ParameterRef& ref);
    void fillTransport(int32_t frames);
    void copyChannels(float** inputs, float** outputs);
    void updateRenderMode();
    void takePendingProgramName();
    /** Marks for the open editor (full index), or every parameter. Any thread: atomics only. */
    void noteForView(int32_t index);
    void noteAllForView();

    std::unique_ptr<KT_VstAudioMan> mAudioMan;
    Layout mLayout;
    bool mSynth = false;
    bool mForceStereo = false;
    uint32_t mCreationMs = 0;
    /** Folder with a trailing '/', a zero, then the file name. */
    char mModulePath[kModulePathRoom] {};
    size_t mFileNameAt = 0;

    /** The program name; the host threads that read and write it take `mProgramNameLock`. */
    char mProgramName[kProgramNameRoom] = "initialize";
    std::mutex mProgramNameLock;
    /** A program change on the audio thread leaves its name here (0 empty, 1 busy, 2 full). */
    char mPendingProgramName[kProgramNameRoom] {};
    std::atomic<int32_t> mPendingNameState { 0 };

    KT_Vst::SpeakerArrangement mInputArrangement {};
    KT_Vst::SpeakerArrangement mOutputArrangement {};
    bool mHasInputArrangement = false;
    /** The host negotiated the layouts: the channel copy follows them. */
    std::atomic<bool> mArrangementNegotiated { false };
    std::atomic<int32_t> mInputChannels { 0 };
    std::atomic<int32_t> mOutputChannels { 2 };
    bool mInputConnected[16] {};
    bool mOutputConnected[16] {};
    std::atomic<bool> mRenderModeDirty { true };

    std::unique_ptr<KT_VST_Editor> mEditor;
    /** The open editor's view interface, and the host threads marking it right now. */
    std::atomic<KT_View_Interface*> mView { nullptr };
    std::atomic<int32_t> mViewUsers { 0 };

    // Work for the host that waits for a host thread.
    std::atomic<bool> mDisplayDirty { false };
    std::atomic<bool> mLatencyDirty { false };
    std::atomic<bool> mPresetNameDirty { false };
    std::atomic<uint32_t> mStatesSet { 0 };
};
