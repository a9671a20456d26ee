#pragma once
/**
 * `Zarn_Chorus`: the stereo chorus of the effect slots ("Chrs1: Chorus1", "Chrs2: Chorus2").
 *
 * The slot's stereo input is interpolated to four times the sample rate, written into one
 * modulated delay line per channel, read back at LFO-driven taps, mixed with the dry signal and
 * decimated again. "Type" picks one of three renders:
 * - Classic: triangles half a cycle apart, taps 1.7 .. 9.7 ms, wet low-pass at pitch 122;
 * - Dramatic: sines a quarter cycle apart, taps 5 .. 20 ms, wet low-pass at pitch 140;
 * - Ensemble: three LFO phases (1, 5.1 and 3.33 times the rate), three taps per channel, no
 *   filter.
 * The delay lines lie in the module's shared-memory block (inside an effect slot, the block the
 * slot's alternatives share); they are sized so that the longest tap fits up to 192 kHz, and
 * every tap is clamped to its line, so no rate makes a read leave the line.
 *
 * Thread contract: construction and `setup` on the engaging thread; `reset` under the render
 * lock (the engaging thread, or the audio thread when an effect slot selects the module); the
 * renders on the audio thread: they allocate nothing, lock nothing and never throw. `reset` only
 * requests a clear (an atomic flag), which the next render performs.
 */
#include "KantilFrame/Math/KT_Polyphase.h"
#include "ObjectLibrary/DSP/KT_Biquad.h"
#include "Projects/Zarn/Effects/Zarn_LentLines.h"
#include "Projects/Zarn/Effects/Zarn_TableEffect.h"

#include <atomic>
#include <cstdint>

class Zarn_Chorus : public Zarn_TableEffect<4> {
public:
    /** Parameter indices. */
    enum : int32_t { kType = 0, kRate, kDepth, kWet };
    /** Values of "Type". */
    enum : int32_t { kClassic = 0, kDramatic = 1, kEnsemble = 2 };

    /** Samples of each delay line (oversampled): 20 ms at 4 x 192 kHz plus the interpolation. */
    static constexpr int32_t kLineSamples = 16384;
    /** Bytes of the shared block: both lines. */
    static constexpr int32_t kSharedBytes = 2 * kLineSamples * int32_t(sizeof(float));
    /** Interleaved stereo pairs of the working buffer: 4 sub-blocks x 16 frames x 4. */
    static constexpr int32_t kMaxPairs = 256;

    /** The parameter block. */
    struct Block {
        int32_t type;
        float rate;
        float depth;
        float wet;
    };

    /** The module's render state (one instance; it runs in the main chain). */
    struct alignas(16) State {
        float buffer[2 * kMaxPairs];
        KT_PolyphaseState up[2];
        KT_PolyphaseState down[2];
        KT_Biquad wetFilter;
        /** LFO phases in [0, 1). */
        float phase[3];
        /** Current delay of each tap in oversampled samples: left 0, 2, 4; right 1, 3, 5. */
        float tapDelay[6];
        float lastWet[2];
    };

    /** On the chorus table; Type lists "Classic", "Dramatic", "Ensemble". */
    Zarn_Chorus(KT_Instance* audioMan, const char* name);

    // ---- overrides, in slot order ------------------------------------------------------------
    /** Type 1: Dramatic, 2: Ensemble, anything else: Classic. */
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override;
    /** Requests a clear; lays the two lines over the shared block if set-up has not. */
    void reset() override;
    /** Requests the shared block and lays the two delay lines over it. Engaging thread. */
    void setup(KT_RenderIO* context) override;

    // ---- renders (audio thread) --------------------------------------------------------------
    static void renderClassic(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
    static void renderDramatic(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
    static void renderEnsemble(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);

    /** LFO rate in cycles per second for Rate 0..100 (about 0.40, 1.55, 5.0 at 0, 50, 100). */
    static float lfoRate(float rate);
    /** Longest tap delay (oversampled samples) a line of kLineSamples can be read at. */
    static constexpr float kMaxTapDelay = float(kLineSamples - 2);

    // ---- read access (tests, diagnostics) ------------------------------------------------------
    State& state() { return mState; }
    const State& state() const { return mState; }
    /** Delay line 0 (left) or 1 (right); null before set-up. */
    KT_SampleDelay* line(int32_t channel) { return mLines.line(channel); }
    bool isClearRequested() const { return mClearRequest.load(std::memory_order_acquire); }

private:
    template <int32_t Type>
    static void render(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
    /** Clears lines and resampler states when a clear is pending. Audio thread. */
    void performClear();

    State mState {};
    std::atomic<bool> mClearRequest { true };
    Zarn_LentLines<kLineSamples, kLineSamples> mLines;
};
