#pragma once
/**
 * `KT_ModuleSwitch`: a circuit that holds several alternative modules and runs only the selected
 * one.
 *
 * The selection is the switch's own last parameter, "Module" (discrete, 0 .. children - 1, stored
 * by name, every change notified). Its value list holds the children's display names in the
 * order they were added. All children share the switch's one shared-memory record (their delay
 * lines overlap in it), so only the running child may use it: a change of selection sets a
 * reset request, and the next render resets the newly selected child once before running it.
 * The previously selected child simply stops running and keeps its state.
 *
 * Memory: the circuit's per-voice state plus 16 bytes (word 0 of the extension is the reset
 * request); the circuit's block plus 16 bytes (word 0 after the run list is the selection, an
 * index into the run list).
 *
 * Thread contract: construction, `addChild` and `setup` on the engaging thread; `parameterChanged`
 * on the thread that changes parameters; `process` (and the callback) on the audio thread. The
 * reset request is an atomic word: the parameter side stores 1, the render exchanges it for 0, so
 * a change that arrives during a render takes effect at the next call, exactly once.
 */
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Circuits/KT_Circuit.h"

#include <cstdint>

class KT_ModuleSwitch : public KT_CircuitObject {
public:
    /** Module flags set by the constructor: may deactivate, circuit. */
    static constexpr int32_t kSwitchFlags = 0x1000004;
    /** Bytes added to the circuit's per-voice and shared sizes. */
    static constexpr int32_t kExtraBytes = 16;

    /**
     * Builds the circuit (channels, channel offset), configures 0x1000004 with one extra
     * parameter and, when sharedSize is not 0, creates the shared-memory record of sharedSize
     * zeroed bytes that the children will share. Engaging thread.
     */
    KT_ModuleSwitch(KT_Instance* audioMan, const char* name, int32_t channels,
        int32_t channelOffset, int32_t sharedSize);
    /** Frees the value-list buffer. */
    ~KT_ModuleSwitch() override;

    // ---- overrides, in slot order -------------------------------------------------------------
    /** The circuit's handling. */
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    /**
     * Logs "KT_FLAG_MayDeactivate on %s" for such a module, adds it as the circuit does, hands it
     * the switch's shared-memory record, logs "adding %s". Engaging thread.
     */
    void addChild(KT_Tree* node) override;
    /** The circuit's size + 16. */
    int32_t getVoiceMemorySize() override;
    /** The circuit's size + 16. */
    int32_t getSharedMemorySize() override;
    /**
     * Below the last index the circuit's record; at the last index this switch's "Module"
     * record, its maximum set to children - 1 (logs "modulesEmbedded %d"); past it null.
     */
    ParameterInfo* getParameterInfo(int32_t index) override;
    /**
     * "Module": the children's display names (buffer built on the first request, then the same
     * one); 0 entries without children and past the last index; the circuit's below it.
     */
    int32_t getValueList(int32_t index, KT_ValueText** list) override;
    /** The selection's address at the last index; the circuit's below; null past it. */
    void* getParameterPointer(int32_t index) override;
    /**
     * "Module": requests a reset of the newly selected child at the next render (logs
     * "KT_ModuleSwitch %d"); below it the circuit's. Thread that changes parameters.
     */
    void parameterChanged(int32_t& index, float& value, float& extra) override;
    /** `processCallback`. */
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override;
    /** Slot modulation, pending reset, run the selected child, restore. Audio thread. */
    void process(int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame,
        KT_RenderIO* io) override;
    /** The circuit's set-up; the selection and the reset request start at 0. */
    void setup(KT_RenderIO* context) override;
    /**
     * The parent's answer for the switch itself (ID 0 or its own); for a child's ID: false unless
     * it is the selected child. Any thread.
     */
    bool isOutputInUse(int32_t moduleID) override;
    /** Nothing: a switch's state is its selection, which a reset keeps. */
    void reset() override;

    /** The render callback: runs the frame's module's `process`. Audio thread. */
    static void processCallback(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);

    // ---- read access --------------------------------------------------------------------------
    /** Number of embedded modules (children). */
    int32_t getNumEmbedded() const { return mNumEmbedded; }
    /** Index of "Module" among the switch's own parameters. */
    int32_t getModuleParameterIndex() const { return mNumParameters - 1; }
    /** The current selection (0 before set-up). Any thread. */
    int32_t getSelection() const;
    /** The module the selection names, or null. Any thread. */
    KT_AudioObject* getSelectedModule() const;
    /** Whether a reset of the selected module waits for the next render. Any thread. */
    bool isResetPending() const;

private:
    /** The selection word after the run list, or null before set-up. */
    int32_t* selectionWord() const;
    /** The reset-request word of voice copy v, or null. */
    int32_t* resetWord(int32_t voice) const;
    /** The frame the selection names, or null. */
    KT_ProcessFrame* selectedFrame() const;

    int32_t mNumEmbedded = 0;
    /** This switch's copy of the shared "Module" record (its maximum follows the children). */
    ParameterInfo mModuleInfo;
    /** Display names, one 32-byte slot per child; built on first request. */
    KT_ValueText* mValueList = nullptr;
    int32_t mValueCount = 0;
};
