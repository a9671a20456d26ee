#pragma once
/**
 * `KT_VstEffect`: the host-facing half of a VST2 plug-in object, written against our own
 * declarations of the interface (`KT_VST/common/KT_VstAbi.h`).
 *
 * It owns the effect record the host holds and routes the record's entries to virtual
 * operations: the dispatcher looks each opcode up in a table of small handlers
 * (KT_VstEffectDispatch.cpp), which unpack the call's arguments and call one operation each.
 * The defaults here answer what a plug-in without an opinion answers: no names, no chunks, no
 * properties, "don't know" to capability queries, the interface version 2.4. A plug-in object
 * derives from it and overrides what it supports.
 *
 * Towards the host it offers the calls a plug-in makes back (version, time information,
 * process level, product string, display and I/O updates) and the setters of the record's
 * flags and counts.
 *
 * Thread contract: the host creates the object on its UI thread and destroys it with
 * `kEffClose` there. The editor's calls come on the UI thread, the thread that opened it.
 * `process`, `kEffProcessEvents` and, from many hosts, `setParameter` come on the audio thread;
 * every other dispatcher call comes on a host thread that is not the audio thread. Each virtual
 * operation below states its thread.
 */
#include "KT_VST/common/KT_VstAbi.h"

#include <cstdint>

class KT_VstEffect {
public:
    /** Builds the record: magic, entries, `numPrograms` and `numParams`. UI thread. */
    KT_VstEffect(KT_Vst::HostCallback host, int32_t numPrograms, int32_t numParams);
    virtual ~KT_VstEffect();
    KT_VstEffect(const KT_VstEffect&) = delete;
    KT_VstEffect& operator=(const KT_VstEffect&) = delete;

    /** The record the host holds; its `object` field points back here. Any thread. */
    KT_Vst::Effect* getEffect() { return &mEffect; }
    /** The object of a record made here; null for a null record or a foreign one. */
    static KT_VstEffect* fromEffect(KT_Vst::Effect* effect);

    /** The dispatcher's work for one call (the record's entry calls it). Thread of the call. */
    intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    // ---- operations the dispatcher calls; the defaults answer as a plug-in without them ----
    /** `kEffOpen`. UI thread. */
    virtual void open() { }
    /** `kEffClose`, before the object is deleted. UI thread. */
    virtual void close() { }
    /** Audio stops (`kEffMainsChanged` 0). UI thread. */
    virtual void suspend() { }
    /** Audio starts again (`kEffMainsChanged` 1). UI thread. */
    virtual void resume() { }
    /** UI thread. */
    virtual void setSampleRate(float rate) { mSampleRate = rate; }
    /** Largest frame count of one audio call. UI thread. */
    virtual void setBlockSize(int32_t frames) { mBlockSize = frames; }
    /** Audio: writes `frames` into each output. Audio thread. */
    virtual void processReplacing(float** inputs, float** outputs, int32_t frames) { }
    /** MIDI of the next audio call; answers 1 when taken. Audio thread. */
    virtual int32_t processEvents(KT_Vst::Events* events) { return 0; }
    /** Normalised value 0..1 of a host index. Any host thread, also the audio thread. */
    virtual void setParameter(int32_t index, float value) { }
    /** Normalised value of a host index. Any host thread. */
    virtual float getParameter(int32_t index) { return 0.f; }
    /** `kEffSetProgram` with an index below the program count. UI thread. */
    virtual void setProgram(int32_t program) { mCurrentProgram = program; }
    /** UI thread. */
    virtual int32_t getProgram() { return mCurrentProgram; }
    /** Names of the current program; `name` is at most `kProgramNameBytes` with its zero.
     *  UI thread. */
    virtual void setProgramName(const char* name) { }
    virtual void getProgramName(char* name) { name[0] = 0; }
    /** Program name by index into a `kProgramNameBytes` buffer; false when there is none. */
    virtual bool getProgramNameIndexed(int32_t category, int32_t index, char* name)
    {
        return false;
    }
    /** Parameter texts, each into a buffer of `kProgramNameBytes`. UI thread. */
    virtual void getParameterLabel(int32_t index, char* text) { text[0] = 0; }
    virtual void getParameterDisplay(int32_t index, char* text) { text[0] = 0; }
    virtual void getParameterName(int32_t index, char* text) { text[0] = 0; }
    /** Whether the host may automate the parameter. UI thread. */
    virtual bool canParameterBeAutomated(int32_t index) { return true; }
    /** The state as one block the plug-in keeps; answers its size (0: none). UI thread. */
    virtual int32_t getChunk(void** data, bool isPreset) { return 0; }
    /** Restores a state block; answers 1 when taken. UI thread. */
    virtual int32_t setChunk(void* data, int32_t size, bool isPreset) { return 0; }
    /** Channel connection news. UI thread. */
    virtual void inputConnected(int32_t index, bool connected) { }
    virtual void outputConnected(int32_t index, bool connected) { }
    /** Pin descriptions; false when there is no such pin. UI thread. */
    virtual bool getInputProperties(int32_t index, KT_Vst::PinProperties* properties)
    {
        return false;
    }
    virtual bool getOutputProperties(int32_t index, KT_Vst::PinProperties* properties)
    {
        return false;
    }
    /** UI thread. */
    virtual int32_t getPlugCategory() { return KT_Vst::kPlugCategoryUnknown; }
    /** The host's layouts; true when the plug-in takes them as they are. UI thread. */
    virtual bool setSpeakerArrangement(
        KT_Vst::SpeakerArrangement* input, KT_Vst::SpeakerArrangement* output)
    {
        return false;
    }
    /** Hands out the plug-in's layouts; false when it has none. UI thread. */
    virtual bool getSpeakerArrangement(
        KT_Vst::SpeakerArrangement** input, KT_Vst::SpeakerArrangement** output)
    {
        return false;
    }
    /** Host-side bypass; true when the plug-in bypasses itself. UI thread. */
    virtual bool setBypass(bool on) { return false; }
    /** Texts into buffers of `kEffectNameBytes` and `kVendorTextBytes`; false: none. */
    virtual bool getEffectName(char* name) { return false; }
    virtual bool getVendorString(char* text) { return false; }
    virtual bool getProductString(char* text) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    /** Capability query: 1 yes, -1 no, 0 don't know. UI thread. */
    virtual int32_t canDo(const char* text) { return 0; }
    /** Frames of sound after the input stops: 0 the host's default, 1 none. UI thread. */
    virtual int32_t getTailSize() { return 0; }
    /** UI thread. */
    virtual int32_t getVstVersion() { return int32_t(KT_Vst::kInterfaceVersion); }
    /** Processing starts and stops around a run of audio calls. UI thread. */
    virtual int32_t startProcess() { return 0; }
    virtual int32_t stopProcess() { return 0; }
    /** The host's idle call (`kEffIdle`, and `kEffEditIdle` through `editIdle`). UI thread. */
    virtual void idle() { }
    /**
     * A vendor-specific call (`kEffVendorSpecific`) that is not the wheel: index, value, ptr and
     * opt as the host gave them, unchecked; 0 when the call is unknown. UI thread.
     */
    virtual intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt)
    {
        return 0;
    }

    // ---- the editor: the defaults answer as a plug-in without one -----------------------------
    /** `kEffEditGetRect`: points `rect` at the editor's rectangle; false without an editor. */
    virtual bool editGetRect(KT_Vst::Rect** rect) { return false; }
    /** `kEffEditOpen`: opens the editor in the host's window (an X11 window id); false when
     *  there is no editor or it could not be opened. */
    virtual bool editOpen(void* parent) { return false; }
    /** `kEffEditClose`. */
    virtual void editClose() { }
    /** `kEffEditIdle`: the editor's events and tick; the plain idle call without an editor. */
    virtual void editIdle() { idle(); }
    /** `kEffEditKeyDown` / `kEffEditKeyUp` (index: character, value: virtual key, opt:
     *  modifiers); 1 when the editor took the key. */
    virtual int32_t editKeyDown(int32_t character, int32_t virtualKey, int32_t modifiers)
    {
        return 0;
    }
    virtual int32_t editKeyUp(int32_t character, int32_t virtualKey, int32_t modifiers)
    {
        return 0;
    }
    /** The host's mouse wheel over the editor (the vendor-specific wheel call); true when
     *  taken. */
    virtual bool editWheel(float distance) { return false; }
    /**
     * Runs before every dispatcher call that does not come on the audio thread: the place to
     * hand the host what the plug-in's own threads left for it. UI thread.
     */
    virtual void beforeHostCall() { }

    // ---- calls to the host -------------------------------------------------------------------
    /** The host callback with the record; 0 without a callback. Thread of the call. */
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
        float opt = 0.f);
    /** Interface version of the host (0: not a VST2 host). Any thread. */
    intptr_t getHostVersion() { return callHost(KT_Vst::kHostVersion); }
    /** The host's time information for the current block, or null. Audio thread. */
    KT_Vst::TimeInfo* getTimeInfo(int32_t wanted);
    /** `ProcessLevel` of the calling thread. Any thread. */
    int32_t getCurrentProcessLevel();
    /** The host's product string into `text` (`kVendorTextBytes`); false when it gave none. */
    bool getHostProductString(char* text);
    /** Asks the host to read the names and values again. UI thread. */
    bool updateDisplay();
    /** Tells the host that counts, latency or layouts changed. UI thread. */
    bool ioChanged();

    // ---- the record's fields -----------------------------------------------------------------
    void setNumInputs(int32_t count) { mEffect.numInputs = count; }
    void setNumOutputs(int32_t count) { mEffect.numOutputs = count; }
    void setNumParams(int32_t count) { mEffect.numParams = count; }
    void setUniqueID(int32_t id) { mEffect.uniqueId = id; }
    void setVersion(int32_t version) { mEffect.version = version; }
    void setInitialDelay(int32_t frames) { mEffect.initialDelay = frames; }
    void canProcessReplacing(bool on) { setFlag(KT_Vst::kFlagCanReplacing, on); }
    void isSynth(bool on) { setFlag(KT_Vst::kFlagIsSynth, on); }
    void programsAreChunks(bool on) { setFlag(KT_Vst::kFlagProgramChunks, on); }
    void hasEditor(bool on) { setFlag(KT_Vst::kFlagHasEditor, on); }
    /** "No sound while stopped" (the interface's name for no tail). */
    void noTail(bool on) { setFlag(KT_Vst::kFlagNoSoundInStop, on); }

    float getSampleRate() const { return mSampleRate; }
    int32_t getBlockSize() const { return mBlockSize; }
    int32_t getNumPrograms() const { return mEffect.numPrograms; }
    int32_t getNumParams() const { return mEffect.numParams; }
    bool hasHost() const { return mHost != nullptr; }

private:
    void setFlag(int32_t flag, bool on);

    KT_Vst::Effect mEffect {};
    KT_Vst::HostCallback mHost = nullptr;
    float mSampleRate = 44100.f;
    int32_t mBlockSize = 1024;
    int32_t mCurrentProgram = 0;
};
