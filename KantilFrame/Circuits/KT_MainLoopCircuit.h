#pragma once
/**
 * `KT_MainLoopCircuit`: the root module of every instance ("main: Main Output").
 *
 * The audio manager creates it on its first `addModule`, with the instance's internal buses as
 * its channels, and every other module hangs below it. Besides running its children like any
 * circuit, it
 *   - provides the instance's four global modulation sources: the modulation wheel ("ModWhl"),
 *     the pitch wheel ("PitchW", bipolar) and the two assignable controllers ("CtrlA", "CtrlB").
 *     As the first link of the MIDI chain it takes their targets from the events (types 3, 2,
 *     16, 17); once per render call it moves each current value towards its target by the
 *     render record's controller-smoothing mode (0 off: there within the call, 1 light: 30 % of
 *     the distance per call, 2 smooth: a slope that is steep for large moves and gentle for
 *     small ones), fills its modulation rows with one value per 4 frames and publishes the
 *     current values in the render record;
 *   - owns the instance's output level ("Output", percent), which the render entry reads through
 *     `getOutputLevel`;
 *   - randomises the whole patch when "Randomize" is set.
 *
 * Layout: per-voice state = the circuit's 24 bytes + `KT_ControllerState` (88 bytes); parameter
 * block = the circuit's block + `KT_MainLoopExtension` (32 bytes) right after the run list.
 *
 * Thread contract: construction and set-up on the engaging thread; `receiveMidiEvent` and the
 * process callbacks on the audio thread (they allocate nothing, take no lock and never throw);
 * `parameterChanged` on the thread that changes parameters, under the render lock;
 * `getOutputLevel` from any thread.
 */
#include "KantilFrame/Circuits/KT_Circuit.h"

#include <cstdint>

/** Smoothing state of the four global controllers (88 bytes after the circuit's 24). */
struct KT_ControllerState {
    /** Modulation wheel, pitch wheel, Control A, Control B. */
    float target[4];
    float current[4];
    /** Change per 4-frame step; 0 makes the next call compute a new one. */
    float slope[4];
    uint32_t reserved[10];
};
static_assert(sizeof(KT_ControllerState) == 88, "the controller area is 88 bytes");

/** What the main loop keeps after the circuit's run list (32 bytes). */
struct KT_MainLoopExtension {
    /** Value of "Random" (percent). */
    float random;
    int32_t reserved[5];
    /** Value of "Randomize" (0 or 1). */
    int32_t randomize;
    /** First modulation buffer of the four sources, written at set-up. */
    int32_t firstModBuffer;
};
static_assert(sizeof(KT_MainLoopExtension) == 32, "the main loop adds 32 bytes to the block");

class KT_MainLoopCircuit : public KT_CircuitObject {
public:
    static constexpr int32_t kNumOwnParameters = 3;
    static constexpr int32_t kNumControllers = 4;
    /** A controller this close to its target lands on it. */
    static constexpr float kLandingDistance = 0.00006103888f;

    /** Parameter indices. */
    enum : int32_t { kOutput = 0, kRandom = 1, kRandomize = 2 };
    /** Controller (and modulation source) indices. */
    enum : int32_t { kModWheel = 0, kPitchWheel = 1, kControlA = 2, kControlB = 3 };

    /**
     * The circuit's construction, then flags 0x20004, 3 parameters, 4 modulation sources and 4
     * modulation buffers; the output level is 0 until the parameter manager writes its default.
     * Engaging thread.
     */
    KT_MainLoopCircuit(
        KT_Instance* audioMan, const char* name, int32_t channels, int32_t channelOffset);

    // ---- overrides ----------------------------------------------------------------------------
    /**
     * Types 3, 2, 16 and 17 set the target of the modulation wheel, pitch wheel, Control A and
     * Control B to field2 and clear that controller's slope; everything else is ignored here. A
     * non-finite value is ignored too. Audio thread.
     */
    void receiveMidiEvent(
        int32_t type, int32_t id, float field1, float field2, uint32_t timestamp) override;
    /** "ModWhl", "PitchW" (bipolar), "CtrlA", "CtrlB"; any further index "%s %d". */
    void getModSourceName(int32_t index, KT_ModSourceName* record) override;
    /** The circuit's 24 bytes plus the controller area. */
    int32_t getVoiceMemorySize() override;
    /** The circuit's block plus 32 bytes. */
    int32_t getSharedMemorySize() override;
    /** Own indices 0..2 from the table; 3 and up are the circuit's (index - 3). */
    ParameterInfo* getParameterInfo(int32_t index) override;
    void* getParameterPointer(int32_t index) override;
    int32_t getValueList(int32_t index, KT_ValueText** list) override;
    /**
     * "Randomize" set to a value other than 0 prints "randomizing...\n" and randomises the whole
     * tree by "Random" percent; indices 3 and up go to the circuit. Thread that changes
     * parameters, under the render lock.
     */
    void parameterChanged(int32_t& index, float& value, float& extra) override;
    /** The circuit's set-up; then the first modulation buffer goes into the block. */
    void setup(KT_RenderIO* context) override;
    /** `process` (smoothing modes) or, when switched off, `processFixedSlope`. */
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override;
    /**
     * The default callback: smooths the controllers by the render record's mode, then applies
     * the modulations, runs the children and restores. Audio thread.
     */
    void process(int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame,
        KT_RenderIO* io) override;

    // ---- operations added after those of the circuit, in slot order ---------------------------
    /** 3. */
    virtual int32_t getNumOwnParameters();
    /**
     * Chooses between the smoothing modes (true, the default) and the fixed slope. Before the
     * callback is fetched; engaging thread.
     */
    virtual void setUseSmoothingModes(bool on);
    /** The "Output" value in percent (0 to 200). Any thread. */
    virtual float getOutputLevel();

    // ---- the alternative callback ------------------------------------------------------------
    /**
     * One fixed slope per move, computed when the move starts, whatever the smoothing mode;
     * controllers at their target leave their rows alone, and the current values stay with the
     * controllers (the render record's source values are not written). The trace hook runs with
     * "in" and "out" around the pass. Audio thread.
     */
    void processFixedSlope(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);

    /** The controller area of a per-voice state (null for null). */
    static KT_ControllerState* controllersOf(void* voiceState);
    /** The controller area of voice 0; null before memory is assigned. */
    KT_ControllerState* getControllerState();
    /** The block's extension; null before set-up. */
    KT_MainLoopExtension* getExtension() const;

    // ---- fields -------------------------------------------------------------------------------
    float mOutputLevel = 0.f;
    int32_t mUseSmoothingModes = 1;

private:
    /** Modulation row of controller k, or -1 when the record has none for it. */
    int32_t controllerRow(const KT_RenderIO* io, int32_t k) const;
};
