#pragma once
/**
 * `Zarn_Delay`: the tempo-synchronised stereo delay of the effect slots ("Delay1: Delay1",
 * "Delay2: Delay2").
 *
 * It runs at twice the sample rate on one long delay line fed with the mono sum of its input
 * and the feedback. Three taps read it: left and right (output only) and centre (output and
 * feedback). Tap times are sixteenth notes of the host tempo, moved by a slow "Wow" LFO; the
 * feedback passes a one-pole low-pass and a one-pole high-pass. "Difus" exists for old presets;
 * no render reads it.
 *
 * Delay memory: a shared block of 0x202000 bytes holds four lines (two of 262144 samples, two of
 * 1024); the render uses the first. Taps are clamped to 1 .. 262143 oversampled samples (about
 * 2.97 s at 44.1 kHz, 0.68 s at 192 kHz), so no tempo or rate reads outside the line.
 *
 * Thread contract: construction and `setup` on the engaging thread; `reset` under the render
 * lock (also from the audio thread when an effect slot selects the module): it requests a clear
 * (an atomic flag), the lines being laid over the block at set-up; `render` on the audio thread:
 * no allocation, no lock, no throw.
 */
#include "KantilFrame/Math/KT_Polyphase.h"
#include "Projects/Zarn/Effects/Zarn_LentLines.h"
#include "Projects/Zarn/Effects/Zarn_TableEffect.h"

#include <atomic>
#include <cstdint>

class Zarn_Delay : public Zarn_TableEffect<11> {
public:
    /** Parameter indices. */
    enum : int32_t {
        kLeftDelay = 0,
        kCenterDelay,
        kRightDelay,
        kSideVol,
        kCenterVol,
        kFeedback,
        kHP,
        kLP,
        kDry,
        kWow,
        kDiffuse
    };

    static constexpr int32_t kLongLine = 262144;
    static constexpr int32_t kShortLine = 1024;
    static constexpr int32_t kSharedBytes = 0x202000;
    static constexpr int32_t kMaxPairs = 128;
    static constexpr float kMaxTapDelay = float(kLongLine - 1);

    /** The parameter block: the eleven values in table order. */
    struct Block {
        float value[kNumParameters];
    };

    /** The module's render state. */
    struct alignas(16) State {
        float buffer[2 * kMaxPairs];
        KT_PolyphaseState up;
        KT_PolyphaseState down;
        float wowPhase;
        /** Current delays (oversampled samples): left, centre, right. */
        float tapDelay[3];
        float lowPass;
        float highPassInput;
        float highPassOutput;
    };

    /**
     * On the delay table. The instrument builds its delays without the mode variant (withMode
     * false); the mode variant is not offered: with true the module is built the same way and
     * logs that it ignores the request.
     */
    Zarn_Delay(KT_Instance* audioMan, const char* name, bool withMode = false);

    // ---- overrides, in slot order ------------------------------------------------------------
    /** `render`. */
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override;
    /** Requests a clear; lays the four lines over the shared block if set-up has not. */
    void reset() override;
    /** Requests the shared block and lays the four lines over it. Engaging thread. */
    void setup(KT_RenderIO* context) override;

    /** The render callback. Audio thread. */
    static void render(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);

    /** Oversampled samples per sixteenth note: sample rate x 60 / (2 x tempo). */
    static double sixteenthSamples(double sampleRate, double tempo);
    /** Feedback low-pass coefficient k for LP (0 at LP 100). */
    static float lowPassCoefficient(float lp, double sampleRate);
    /** Feedback high-pass cut-off in Hz for HP (10 .. 8000). */
    static float highPassFrequency(float hp);

    // ---- read access (tests, diagnostics) ------------------------------------------------------
    State& state() { return mState; }
    const State& state() const { return mState; }
    /** Line 0..3; null before set-up. */
    KT_SampleDelay* line(int32_t index) { return mLines.line(index); }
    bool isClearRequested() const { return mClearRequest.load(std::memory_order_acquire); }

private:
    State mState {};
    std::atomic<bool> mClearRequest { true };
    Zarn_LentLines<kLongLine, kLongLine, kShortLine, kShortLine> mLines;
};
