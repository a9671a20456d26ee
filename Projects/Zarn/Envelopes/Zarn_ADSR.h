#pragma once
/**
 * `Zarn_ADSR`: the instrument's envelope generator, "ENV1: Env1" (amplifier) and "ENV2: Env2"
 * (modulation) in the voice circuit.
 *
 * Each voice computes one value per 4 frames into the module's modulation row. Three models
 * ("ADS", "analogue", "digital") are sets of curve constants; the stages are attack (0), decay
 * and sustain (1), release (3), quick release (4) and idle (5). Triggers come from the voice's
 * note events (trigger chain), from the arpeggiator's phrase messages 74/75 (mode "Single") and
 * from an LFO's cycle messages 72/73 (a trigger module named in the trigger list).
 *
 * Cross-thread requests. The voice circuit renders voices on worker threads while the audio
 * thread delivers note events to other voices, an LFO on one worker may send 72/73 for every
 * voice, and in mode "Single" every voice's events act on voice 0. So nothing outside a voice's
 * own render writes that voice's curve state: events and messages post requests into two atomic
 * words per voice (`pending`: a stage plus start and fade requests; `messageStage`: the stage a
 * trigger message sets), and the render takes them over at its start and at every control step.
 * The gate and the published stage are atomic too, because events and messages read them.
 *
 * Thread contract: construction, `setTriggerNames`, `setup` on the engaging thread; `reset`,
 * `parameterChanged` and the table look-ups on the thread that changes parameters, under the
 * render lock; `voiceEvent` on the audio thread; `receiveMessage` (72 to 75) on the audio thread
 * or a voice worker; the render callback on the audio thread or a voice worker. The render
 * allocates nothing, locks nothing and never throws.
 */
#include "KantilFrame/Objects/KT_AudioObject.h"

#include <atomic>
#include <cstdint>

class KT_ZarnGlobals;
struct KT_ZarnGlobalSettings;

class Zarn_ADSR : public KT_AudioObject {
public:
    static constexpr int32_t kNumParameters = 13;
    /** Parameter indices. */
    enum : int32_t {
        kAtk = 0,
        kDec,
        kSus,
        kRel,
        kVel,
        kVSrc,
        kModel,
        kTrig,
        kQuant,
        kCrve,
        kRelOn,
        kKeySrc,
        kKeyFlw,
    };
    /** Stages. */
    enum : int32_t { kAttack = 0, kDecay = 1, kRelease = 3, kQuickRelease = 4, kIdle = 5 };
    /** Trigger modes. */
    enum : int32_t { kModeGate = 0, kModeSingle = 1, kModeLoop = 2, kModeModule = 3 };
    /** Single-trigger states. */
    enum : int32_t { kSingleIdle = 0, kSingleArmed = 1, kSingleReleasing = 2 };
    /** `pending` word: -1 none, else a stage in the low byte and request bits. */
    static constexpr int32_t kNoRequest = -1;
    static constexpr int32_t kStageMask = 0xff;
    /** Attack phase 0, first-step flag set, fade-with-gate cleared. */
    static constexpr int32_t kStartRequest = 0x100;
    /** Fade-with-gate set (after a start request of the same word). */
    static constexpr int32_t kFadeRequest = 0x200;

    /** The parameter block (shared memory). */
    struct Block {
        float atk, dec, sus, rel, vel;
        int32_t vSrc;
        int32_t ownRow;
        int32_t model;
        int32_t trig;
        int32_t singleState;
        int32_t triggerMode;
        int32_t quant;
        int32_t crve;
        int32_t modEnvelope;
        int32_t relOn;
        int32_t keySrc;
        float keyFlw;
        const KT_ZarnGlobalSettings* settings;
    };

    /** One voice. */
    struct VoiceState {
        float AttackPhase;
        float LastValue;
        float heldValue;
        int32_t holdCounter;
        int32_t stage;
        /** Requests of events (atomic). */
        int32_t pending;
        /** 1 between a note start and its end (atomic). */
        int32_t gate;
        uint8_t firstStep;
        uint8_t fadeWithGate;
        uint8_t reserved[2];
        uint32_t lastRenderClock;
        float releaseStep;
        /** Stage set by a trigger message, -1 none (atomic). */
        int32_t messageStage;
    };

    /** (audio manager, name, amplifier flag, global settings module). Engaging thread. */
    Zarn_ADSR(KT_Instance* audioMan, const char* name, bool amplifier, KT_ZarnGlobals* globals);

    // ---- overrides -----------------------------------------------------------------------------
    /** 72/73 from the trigger module, 74/75 single-trigger state; others to the base. */
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    int32_t getVoiceMemorySize() override;
    int32_t getSharedMemorySize() override;
    ParameterInfo* getParameterInfo(int32_t index) override;
    int32_t getValueList(int32_t index, KT_ValueText** list) override;
    void* getParameterPointer(int32_t index) override;
    /** Trig: the trigger mode and module from the trigger-name list. */
    void parameterChanged(int32_t& index, float& value, float& extra) override;
    /** Note start (1, 3), end (0, 2) and quick release (202). Audio thread. */
    int32_t voiceEvent(
        int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io) override;
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override;
    void reset() override;
    void getModSourceName(int32_t index, KT_ModSourceName* record) override;
    void setup(KT_RenderIO* context) override;

    // ---- added ---------------------------------------------------------------------------------
    /** count names of 32 characters, kept (not copied). Engaging thread. */
    virtual void setTriggerNames(const char (*names)[32], int32_t count);

    /** The render, for callers that go through the module. Audio thread or voice worker. */
    void process(int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame,
        KT_RenderIO* io) override;
    /** The render callback `getProcessCallback` hands out. Audio thread or voice worker. */
    static void processCallback(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);

    // ---- read access ---------------------------------------------------------------------------
    bool isAmplifier() const { return mAmplifier != 0; }
    const char* diagnosticLabel() const { return mLabel; }
    KT_AudioObject* triggerModule() const { return mTriggerModule.load(); }
    Block* block() const { return reinterpret_cast<Block*>(mSharedMemory); }
    /** Voice copy v (null before set-up or out of range). */
    VoiceState* voiceState(int32_t voice) const;
    /** Voice copies the module has. */
    int32_t voiceCopies() const { return mVoiceStride > 0 ? mVoiceCount : 1; }
    /** Logs the stuck-attack warning once per module; true when this call logged. Any thread. */
    bool reportStuckAttack(
        float level, float target, float phase, float linearSlope, float expSlope, float stepSize);
    /** Logs a failed or non-finite render once per module. Any thread. */
    void reportRenderFault(const char* what);

private:
    /** Posts a note end (0, 2) or quick release (202) request. */
    void postEnd(VoiceState& s, int32_t stage, bool fade);

    uint8_t mAmplifier = 0;
    char mLabel[16] {};
    std::atomic<KT_AudioObject*> mTriggerModule { nullptr };
    const char (*mTriggerNames)[32] = nullptr;
    int32_t mNumTriggerNames = 0;
    KT_ZarnGlobals* mGlobals = nullptr;
    /** The Trig record with the trigger list's maximum. */
    ParameterInfo mTrigRecord;
    std::atomic<bool> mStuckReported { false };
    std::atomic<bool> mFaultReported { false };
};
