#pragma once
/**
 * `KT_Lfo`: the framework's low-frequency oscillator.
 *
 * One LFO runs per voice inside the voice circuit (or once for all voices in its "single"
 * restart mode) and writes one value per 4 frames into its modulation row(s). It comes in four
 * parameter sets chosen at construction: basic or extended (delay, depth and frequency
 * modulation) and one output (selectable waveform) or three outputs (triangle with symmetry,
 * square, random). It shows its current value on the "ValueMeter" parameter and announces cycle
 * starts (message 72) and half cycles (message 73) so that envelopes can retrigger.
 *
 * Three render callbacks: the step callback (one waveform value per 4-frame step), the per-call
 * callback (one value per call, smoothed into the row) and the three-output callback.
 *
 * Random draws: `reset` draws from the audio manager's generator (it runs under the render
 * lock, never beside a render); triggers draw from the process-wide sequence and the render
 * from the rendering voice's own (both through `KT_RandomSequence::drawShared`).
 *
 * Thread contract: construction, the set-up operations and `setup` on the engaging thread;
 * `reset` on the thread that resets the instance, under the render lock; callbacks and
 * `voiceEvent` on the audio thread or a voice worker (each on its own voice copy; in "single"
 * mode the one call that claims a pass computes the shared copy, on whichever thread, and the
 * pass's other calls wait for its published result without a lock). Callbacks allocate nothing,
 * lock nothing and never throw. Parameter look-ups from any thread.
 */
#include "KantilFrame/Objects/KT_AudioObject.h"

#include <atomic>
#include <cstdint>

class KT_Lfo : public KT_AudioObject {
public:
    /** Own parameter indices. */
    enum : int32_t {
        kSync = 0,
        kRestart = 1,
        kWaveform = 2, ///< Symmetry with three outputs
        kPhase = 3,
        kValueMeter = 4,
        kPolarity = 5,
        kDelay = 6,
        kDepthModSrc1 = 7,
        kDepthModDpt1 = 8,
        kRate = 9,
        kFreqModSrc1 = 10,
        kFreqModDpt = 11,
    };
    /** Restart modes of the extended and three-output sets. */
    enum : int32_t { kRestartSync = 0, kRestartGate = 1, kRestartSingle = 2, kRestartRandom = 3 };
    /** Waveforms of the one-output sets. */
    enum : int32_t {
        kSine = 0,
        kTriangle,
        kSawUp,
        kSawDown,
        kSquareHiLo,
        kSquareLoHi,
        kRandHold,
        kRandGlide,
    };

    /** The parameter block (84 bytes), filled from the module fields at set-up. */
    struct Block {
        int32_t sync;
        int32_t restart;
        int32_t waveform;
        float symmetry;
        float phase;
        int32_t modBuffer;
        int32_t polarity;
        int32_t reserved;
        uint8_t extended;
        uint8_t threeOutputs;
        uint8_t pad[2];
        float delay;
        float depthModDpt1;
        int32_t depthModSrc1;
        float rate;
        float freqModDpt;
        int32_t freqModSrc1;
        float depthModDpt2;
        int32_t depthModSrc2;
        int32_t delayCurve;
        float delayScale;
        float delayOffset;
        int32_t linearDelay;
    };

    /** The per-voice state (280 bytes). */
    struct VoiceState {
        double phase;
        float fade;
        int32_t subBlocksSinceTrigger;
        int32_t barCounter;
        float previousRandom;
        float currentRandom;
        int32_t lastHalf;
        int32_t syncPending;
        int32_t triggered; ///< 1 until the first call after a restarting trigger
        double lastPhase; ///< the last p (phase plus offset)
        float cache[16]; ///< rows of the "single" mode's computing voice
        uint32_t cycleStamp;
        uint32_t halfStamp;
        float smoothed;
        float velocity;
        float lastTarget;
        int32_t delayLogged;
        float lastTriangle;
        float cache1[16];
        float cache2[16];
        uint32_t reserved[3];
    };

    /**
     * `configure` (0x1040020, extended ? 12 : 6 parameters, 0 channels, n, n) with n = 3 for
     * three outputs, else 1; tag 1. Engaging thread.
     */
    KT_Lfo(KT_Instance* audioMan, const char* name, bool extended, bool threeOutputs);

    // ---- operations added by the LFO, in slot order. Engaging thread, before set-up. ---------
    virtual void setStepMode(int32_t on);
    virtual void setDelayCurve(int32_t curve);
    virtual void setDelayScale(float scale);
    virtual void setDelayOffset(float offset);
    virtual void setLinearDelay(float linear);

    // ---- overrides of KT_AudioObject ---------------------------------------------------------
    /** 74 marks a key down, 75 is swallowed, others go to the base. Audio thread. */
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    int32_t getVoiceMemorySize() override;
    int32_t getSharedMemorySize() override;
    /** Three outputs: the three-output callback; else step mode ? step : per-call callback. */
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override;
    /** Module fields into the block, modulation buffer, smoothing coefficient, voice 0 state. */
    void setup(KT_RenderIO* context) override;
    /** Every voice copy: phase 0, no fade, new random pair. Under the render lock. */
    void reset() override;
    /** Restarts a voice for trigger kinds 1 and 3. Audio thread or voice worker. */
    int32_t voiceEvent(
        int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io) override;
    /** True in "single" restart mode. */
    bool wantsSecondPass() override;
    void getModSourceName(int32_t index, KT_ModSourceName* record) override;
    ParameterInfo* getParameterInfo(int32_t index) override;
    int32_t getValueList(int32_t index, KT_ValueText** list) override;
    void* getParameterPointer(int32_t index) override;

    // ---- read access ---------------------------------------------------------------------------
    bool isExtended() const { return mExtended != 0; }
    bool hasThreeOutputs() const { return mThreeOutputs != 0; }
    int32_t getStepMode() const { return mStepMode; }
    int32_t getDelayCurve() const { return mDelayCurve; }
    float getDelayScale() const { return mDelayScale; }
    /** Voice copy v of the state (null before set-up or out of range). */
    VoiceState* voiceState(int32_t voice) const;
    /** Cycles per quarter note of Sync 0..23, or cycles per second of Sync -3..-1 (else 0). */
    static double syncRate(int32_t sync);

    // ---- fields --------------------------------------------------------------------------------
    uint8_t mExtended = 0;
    uint8_t mThreeOutputs = 0;
    int32_t mStepMode = 0;
    int32_t mDelayCurve = 0;
    float mLinearDelay = 0.f;
    float mDelayScale = 1.f;
    float mDelayOffset = 0.f;
    /** "ValueMeter"; written by the render through an atomic reference. */
    float mLastValue = 0.f;
    /**
     * "Single" mode, where every voice's call reads one shared state: the pass (sub-block
     * counter + 1; 0 none) that a thread has claimed to compute, by compare-exchange, and the
     * pass whose result the shared state's cache holds, published with release. The other
     * calls of a pass, on any thread, wait for that and copy it (KT_LfoRender).
     */
    std::atomic<uint64_t> mPassClaimed { 0 };
    std::atomic<uint64_t> mPassDone { 0 };
    int32_t mKeyDown = 0;
    float mSmoothK = 0.f;
};
