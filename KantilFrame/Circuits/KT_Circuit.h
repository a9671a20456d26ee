#pragma once
/**
 * `KT_CircuitObject`: a module that contains modules.
 *
 * A circuit owns, in its parameter block, one process frame per child module (one per channel
 * instance in split mode) and a run list of frame indices. Once per render call its `process`
 * callback
 *   1. applies the modulated-parameter slots of its apply list (render record, `KT_ModulatedSlot`),
 *   2. runs the frames of the run list through `runModule`, which checks that a child left its
 *      parameter block unchanged, cross-fades a child that is being switched on or off
 *      (`processBypassed`) and publishes the values of the child's modulation sources,
 *   3. restores the slots of its restore list, last first.
 * A child flagged `KT_FLAG_MayDeactivate` gets an "Active" parameter; switching it starts a
 * 511-sub-block cross-fade between the child's output and its input.
 *
 * The root of every instance is a circuit (the main loop circuit); the voice circuit and the
 * module switch derive from it and reuse `applySlotModulations`, `runModule` and
 * `restoreSlotModulations`.
 *
 * Thread contract: construction, `addChild`, the set-up operations and `setup` run on the
 * engaging thread under the instance's render lock. `process`, `runModule`, `processBypassed` and
 * the slot operations run on the audio thread or a voice worker: they allocate nothing, take no
 * lock and never throw (a child whose parameter block is too large is logged once and skipped).
 * `parameterChanged` and `receiveMessage` run on the thread that changes parameters, which holds
 * the render lock.
 */
#include "KantilFrame/Circuits/KT_CircuitScratch.h"
#include "KantilFrame/Objects/KT_AudioObject.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class KT_CircuitModulator;

/** One Active parameter: its value (0 or 1) and the frame of the child it switches. */
struct KT_ActivePair {
    int32_t value;
    int32_t frameIndex;
};
static_assert(sizeof(KT_ActivePair) == 8, "Active pairs are two 32-bit words");

/**
 * The fixed head of a circuit's parameter block (72 bytes). The variable area follows: the
 * Active pairs, the frames (56 bytes each), the run list (4 bytes per frame).
 */
struct KT_CircuitBlock {
    int32_t numFrames;
    int32_t reserved0;
    /** How many entries of the run list run, in run-list order. */
    int32_t runLength;
    uint8_t reserved1[12];
    KT_ProcessFrame* frames;
    int32_t* runList;
    int32_t reserved2;
    int32_t circuitIndex;
    /** Value of "Circuit Routing". */
    int32_t routingValue;
    int32_t numActive;
    KT_ActivePair* activePairs;
    /** First byte after the run list: where a subclass keeps its own parameter values. */
    int32_t* runListEnd;
};
static_assert(sizeof(KT_CircuitBlock) == 72, "the circuit block head is 72 bytes");
static_assert(offsetof(KT_CircuitBlock, runLength) == 8);
static_assert(offsetof(KT_CircuitBlock, frames) == 24);
static_assert(offsetof(KT_CircuitBlock, runList) == 32);
static_assert(offsetof(KT_CircuitBlock, circuitIndex) == 44);
static_assert(offsetof(KT_CircuitBlock, routingValue) == 48);
static_assert(offsetof(KT_CircuitBlock, numActive) == 52);
static_assert(offsetof(KT_CircuitBlock, activePairs) == 56);
static_assert(offsetof(KT_CircuitBlock, runListEnd) == 64);

/** The per-voice state of a circuit (24 bytes). */
struct KT_CircuitVoiceState {
    int32_t numSubBlocks;
    int32_t firstSubBlock;
    uint64_t reserved;
    /** The first byte after these 24: where a subclass's per-voice state begins. */
    uint8_t* extension;
};
static_assert(sizeof(KT_CircuitVoiceState) == 24, "a circuit's per-voice state is 24 bytes");

class KT_CircuitObject : public KT_AudioObject {
public:
    /** Largest parameter block a child may have (bytes). */
    static constexpr int32_t kMaxParameterBlock = 8192;
    /** Sub-blocks a switch cross-fade lasts. */
    static constexpr int32_t kRampLength = 511;
    /** Frame-flag bits of the remaining ramp length. */
    static constexpr int32_t kRampMask = 0x0FFF0000;
    static constexpr int32_t kRampShift = 16;

    /** Flags 0x20004 (circuit, MIDI-chain member), no parameters, channels rows. */
    KT_CircuitObject(
        KT_Instance* audioMan, const char* name, int32_t channels, int32_t channelOffset);
    /** Frees the parameter table, then the audio object goes. */
    ~KT_CircuitObject() override;

    // ---- overrides of KT_AudioObject ---------------------------------------------------------
    /**
     * Code 14: frames whose parameter block is pointer (all for null) fetch their callback
     * again; code 25: the announced modulator without predecessor heads the list; others go to
     * the audio object.
     */
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    /**
     * Checks the child's channel need (log and assertion when the circuit has too few), attaches
     * it and counts its frames (split mode: one per channel instance) and its Active parameter.
     */
    void addChild(KT_Tree* node) override;
    /** 24. */
    int32_t getVoiceMemorySize() override;
    /** 72 + 60 x frames + 8 x Active parameters. */
    int32_t getSharedMemorySize() override;
    /** Routing, Active and sync records; from the templates (with a log line) before set-up. */
    ParameterInfo* getParameterInfo(int32_t index) override;
    /** Routing: the routing names; Active: "Off", "On"; otherwise 0. */
    int32_t getValueList(int32_t index, KT_ValueText** list) override;
    /** Routing value, the Active pair's value; null for "Sync Trigger" and before set-up. */
    void* getParameterPointer(int32_t index) override;
    /** Routing goes to the audio manager's hook; an Active change switches its child. */
    void parameterChanged(int32_t& index, float& value, float& extra) override;
    /** The parent's answer; for a child's ID the child frame's active bit. Any thread. */
    bool isOutputInUse(int32_t moduleID) override;
    /** The circuit's callback (it runs `process`). */
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override;
    /** Apply slots, run the run list, restore slots. Audio thread or voice worker. */
    void process(int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame,
        KT_RenderIO* io) override;
    /** Builds the parameter table, the block layout, the frames and the scratch lanes. */
    void setup(KT_RenderIO* context) override;

    // ---- operations added by the circuit, in slot order --------------------------------------
    virtual void setChannelSplit(bool split);
    /** Adds or removes the "Sync Trigger" parameter. Engaging thread, before engage. */
    virtual void setSyncTrigger(bool on);
    /** Adds the "Circuit Routing" parameter with n values (0 removes it). Before engage. */
    virtual void setRoutingCount(int32_t n);
    /** The routing value list (kept, not copied). Before engage. */
    virtual void setRoutingNames(KT_ValueText* list);
    /** Sets the run-list length (clamped to the frames). Engaging thread, after set-up. */
    virtual void setRunCount(int32_t n);
    /**
     * Appends the frame of the child with this full name to the run list with the given buses
     * and returns its index; an unknown name (or a full run list) logs and fails an assertion.
     * Engaging thread, after set-up.
     */
    virtual int32_t setModule(const char* fullName, int32_t inputBus, int32_t outputBus);
    virtual int32_t getChannelOffset();
    virtual void setChannelOffset(int32_t offset);
    /**
     * Asks the modulator list to modulate the module's parameters; the list head when any link
     * did, else null (always null for an empty list, a module without activity requests or a
     * circuit). Audio thread or voice worker.
     */
    virtual KT_CircuitModulator* applyModulators(
        KT_AudioObject* module, KT_RenderIO* context, void* parameters);
    virtual KT_CircuitModulator* applyModulatorsForFrame(KT_AudioObject* module, void* parameters);
    /** Asks every link from the list's end back to head to restore. */
    virtual void restoreModulators(
        KT_AudioObject* module, KT_CircuitModulator* head, KT_RenderIO* io);
    virtual void restoreModulatorsForFrame(KT_AudioObject* module, KT_CircuitModulator* head);
    /**
     * Runs one child frame for count sub-blocks from first: constancy snapshot, private copy,
     * callback or cross-fade, modulation-source values, constancy check. Audio thread or voice
     * worker; never throws.
     */
    virtual void runModule(int32_t first, int32_t count, KT_ProcessFrame* frame, KT_RenderIO* io);

    // ---- rendering steps shared with the subclasses ------------------------------------------
    /** Cross-fades a frame whose switch ramp runs. Audio thread or voice worker. */
    void processBypassed(int32_t first, int32_t count, KT_ProcessFrame* frame, KT_RenderIO* io);
    /** Applies this circuit's apply list for the end of the call. Audio thread or voice worker. */
    void applySlotModulations(int32_t first, int32_t count, KT_RenderIO* io);
    /** Runs the run list; each child frame gets frame's pass-through byte first. */
    void runChildren(int32_t first, int32_t count, KT_ProcessFrame* frame, KT_RenderIO* io);
    /** Restores this circuit's restore list from its last entry to its first. */
    void restoreSlotModulations(KT_RenderIO* io);

    // ---- read access ------------------------------------------------------------------------
    /** The parameter block once set up (null before). */
    KT_CircuitBlock* getBlock() const;
    /** Frame i of the block, or null. */
    KT_ProcessFrame* getFrame(int32_t index) const;
    /** The circuit's own parameters: routing, Active parameters, sync trigger. */
    int32_t getNumCircuitParameters() const;
    const KT_CircuitScratch& getScratch() const { return mScratch; }
    KT_CircuitScratch& getScratch() { return mScratch; }

    // ---- fields, in order --------------------------------------------------------------------
    int32_t mNumFrames = 0;
    int32_t mCircuitChannels = 0;
    int32_t mNumActiveParams = 0;
    int32_t mRoutingCount = 0;
    KT_ValueText* mRoutingNames = nullptr;
    int32_t mChannelOffset = 0;
    ParameterInfo* mParamTable = nullptr;
    int32_t mChannelSplit = 0;
    KT_RenderIO* mSetupContext = nullptr;
    KT_CircuitModulator* mModulatorHead = nullptr;
    uint8_t mSyncTrigger = 0;

private:
    enum class ParamKind { None, Routing, Active, Sync };
    ParamKind classifyParameter(int32_t index, int32_t& activeIndex) const;
    void buildParameterTable();
    void layoutBlock();
    int32_t buildFrames(KT_RenderIO* context);
    void prepareScratch();
    void setActiveRecord(int32_t pairIndex, KT_AudioObject* child, int32_t frameIndex);
    void switchFrames(KT_AudioObject* module, int32_t active, int32_t ramp, bool skipFirst);
    void publishModSourceValues(
        KT_AudioObject* module, int32_t first, int32_t count, KT_RenderIO* io);
    void checkConstParameters(
        KT_AudioObject* module, const void* block, const uint8_t* snapshot, int32_t size);
    bool reportOnce(std::atomic<bool>& flag);

    int32_t mParamTableCount = 0;
    /** The laid-out parameter block (null until set-up). */
    KT_CircuitBlock* mBlock = nullptr;
    KT_CircuitScratch mScratch;
    std::atomic<bool> mOversizeReported { false };
    std::atomic<bool> mNoLaneReported { false };
};
