#pragma once
/**
 * `Zarn_Phaser`: the stereo phaser of the effect slots ("Phase1: Phaser1", "Phase2: Phaser2").
 *
 * Both renders run at four times the sample rate with a triangle LFO (free or tempo-synced, its
 * left and right phases spread by "Stereo" and offset by "Phase"):
 * - Stoned: per channel a 13.75 Hz input high-pass, then four saturating one-pole allpass
 *   stages sharing one coefficient swept between two notes, the last stage fed back;
 * - Flanged: per channel one delay line with a feedback tap (through a wet low-pass and a tanh
 *   saturator) and an output tap.
 * After 21 calls whose output was silent, a silent input is passed through untouched and the
 * oversampled work is skipped; the first audible input re-synchronises the LFO. "Silent" means
 * a sum of magnitudes below 1e-7, so a signal whose samples cancel out still counts as audible.
 *
 * Thread contract: construction and `setup` on the engaging thread; `reset` under the render
 * lock (also from the audio thread when an effect slot selects the module); the renders on the
 * audio thread: no allocation, no lock, no throw. `reset` zeroes the LFO and the stage memories
 * and requests a clear (an atomic flag) that the next render performs.
 */
#include "KantilFrame/Math/KT_Polyphase.h"
#include "ObjectLibrary/DSP/KT_Biquad.h"
#include "Projects/Zarn/Effects/Zarn_LentLines.h"
#include "Projects/Zarn/Effects/Zarn_TableEffect.h"

#include <atomic>
#include <cstdint>

class Zarn_Phaser : public Zarn_TableEffect<9> {
public:
    /** Parameter indices. */
    enum : int32_t { kType = 0, kRate, kFeedback, kStereo, kSync, kPhase, kWet, kDepth, kCenter };
    /** Values of "Type". */
    enum : int32_t { kStoned = 0, kFlanged = 1 };

    static constexpr int32_t kLineSamples = 8192;
    static constexpr int32_t kSharedBytes = 2 * kLineSamples * int32_t(sizeof(float));
    static constexpr int32_t kMaxPairs = 256;
    /** Silent calls after which silent input is passed through. */
    static constexpr int32_t kSilentCalls = 21;

    /** The parameter block. */
    struct Block {
        int32_t type;
        float rate;
        float feedback;
        float stereo;
        int32_t sync;
        float phase;
        float wet;
        float depth;
        float center;
    };

    /** One saturating allpass stage. */
    struct Stage {
        float previousInput;
        float state;
    };

    /** The module's render state. */
    struct alignas(16) State {
        float buffer[2 * kMaxPairs];
        KT_PolyphaseState up[2];
        KT_PolyphaseState down[2];
        /** Stoned: input high-pass memories per channel. */
        float hpInput[2];
        float hpOutput[2];
        /** Stoned: four stages per channel and their shared coefficient per channel. */
        Stage stages[2][4];
        float coefficient[2];
        /** Stoned: the last fourth-stage output per channel. */
        float feedback[2];
        /** Flanged. */
        KT_Biquad wetFilter;
        /** Flanged: feedback tap and output tap delays per channel (oversampled samples). */
        float tapDelay[4];
        float lfoPhase;
        int32_t silentCalls;
    };

    /** On the phaser table; Type lists "Stoned", "Flanged". */
    Zarn_Phaser(KT_Instance* audioMan, const char* name);

    // ---- overrides, in slot order ------------------------------------------------------------
    /** Type 1: Flanged; anything else: Stoned. */
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override;
    /** Requests a clear, zeroes LFO phase, stages and silent count; lines if missing. */
    void reset() override;
    /** Requests the shared block and lays the two delay lines over it. Engaging thread. */
    void setup(KT_RenderIO* context) override;

    // ---- renders (audio thread) --------------------------------------------------------------
    static void renderStoned(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
    static void renderFlanged(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);

    /** LFO rate in cycles per second: free (0.033 .. 5.0) or synced to the tempo. */
    static double lfoRate(const Block& block, const KT_RenderIO& io);
    /** The Stoned sweep range in semitones for a block and an LFO rate. */
    static void stonedRange(const Block& block, double rate, float& from, float& to);
    /** Triangle of a phase wrapped into [0, 1): 2q, or 2 - 2q from q = 0.5 on. */
    static float triangle(float phase);
    static constexpr float kMaxTapDelay = float(kLineSamples - 2);

    // ---- read access (tests, diagnostics) ------------------------------------------------------
    State& state() { return mState; }
    const State& state() const { return mState; }
    KT_SampleDelay* line(int32_t channel) { return mLines.line(channel); }
    bool isClearRequested() const { return mClearRequest.load(std::memory_order_acquire); }

private:
    /** Sets the LFO phase from the song position when synced. Audio thread. */
    void resynchronise(const Block& block, const KT_RenderIO& io);
    /** Silence bypass at the start of a call: true when the call was handled by passing through. */
    bool passSilence(int32_t first, int32_t count, KT_ProcessFrame* frame, KT_RenderIO* io);
    /** Counts the call as silent or not from the oversampled output. */
    void countSilence(int32_t pairs);
    /** Performs a pending clear (stages or lines, resamplers) and resynchronises. */
    void performClear(bool flanged, const Block& block, const KT_RenderIO& io);

    State mState {};
    std::atomic<bool> mClearRequest { true };
    Zarn_LentLines<kLineSamples, kLineSamples> mLines;
};
