#pragma once
/**
 * `Zarn_Plate`: the plate reverb of the effect slots ("Plate1: Plate1", "Plate2: Plate2").
 *
 * Dattorro's plate reverberator (J. Dattorro, "Effect Design" on reverberators and filters,
 * J. Audio Eng. Soc. 45(9), 1997): a pre-delay, a one-pole input bandwidth filter, four input
 * allpass diffusers and a two-branch tank whose branches feed each other in a figure eight,
 * each branch a modulated allpass, a delay, damping, a decay allpass and a second delay, heard
 * through fourteen output taps. The published lengths (samples at 29761 Hz) are scaled by the
 * Size parameter; the network runs at twice the sample rate through the polyphase resampler.
 * Each modulated allpass has a DC blocker and a slow level limiter in front of its line.
 *
 * Memory: the lines lie in the module's shared-memory block (the effect slot's block, which the
 * alternatives of one slot share): 1 MiB of pre-delay, then the network. The first `reset`
 * creates the lines over it (no heap allocation); every `reset` only requests a clear, which the
 * next render performs, because the block holds another effect's data after a slot change.
 * Lengths and output taps are clamped to their lines, so no sample rate or Size reads outside
 * a line.
 *
 * Silence: once every line, memory and resampler state is exactly zero and the input is exactly
 * zero, the network would only compute zeros, so a call skips it and writes silence; the LFO,
 * the lengths, the modulated reads and the level limiters still advance as in a full call, so the
 * first call with input starts from the same state. The network counts as zero after a clear,
 * or when it has written only zeros into every line for as many samples as the longest ring
 * holds (`kSilentSpan`), its other memories being zero too.
 *
 * Thread contract: construction and `setup` on the engaging thread; `reset` on the reset thread
 * or on the audio thread through the module switch (no allocation); `process` on the audio
 * thread (main chain); parameter look-ups from any thread.
 */
#include "KantilFrame/Math/KT_Polyphase.h"
#include "ObjectLibrary/KT_SampleDelay.h"
#include "Projects/Zarn/Effects/Zarn_TableEffect.h"

#include <atomic>
#include <cstdint>
#include <optional>

class Zarn_Plate : public Zarn_TableEffect<7> {
public:
    enum Param : int32_t { kPre, kDiff, kDamp, kDecay, kSize, kDry, kWet };

    /** Bytes of the shared block: pre-delay memory, then the network memory. */
    static constexpr int32_t kSharedBlockBytes = 0x320000;
    static constexpr int32_t kPreDelayBytes = 0x100000;
    static constexpr int32_t kPreDelaySamples = 262144;
    static constexpr int32_t kModulatedSamples = 65536;
    static constexpr int32_t kDiffuserSamples = 8192;
    static constexpr int32_t kTankSamples = 65536;
    static constexpr int32_t kModulatedMax = 65533;
    static constexpr int32_t kModulatedMin = 2;
    /** Oversampled samples of one call at most (four sub-blocks at twice the rate). */
    static constexpr int32_t kMaxOversampled = 128;
    /** Samples of zeros written into every line after which every ring holds only zeros. */
    static constexpr int32_t kSilentSpan = kPreDelaySamples;

    /** Line numbers of the ten sample delays after the modulated lines. */
    enum Line : int32_t {
        kDiff142,
        kDiff107,
        kDiff379,
        kDiff277,
        kTankL4453,
        kTankR4217,
        kDecayL1800,
        kDecayR2656,
        kEndL3720,
        kEndR3163,
        kNumLines
    };

    /** The parameter block, in table order. */
    struct Block {
        float pre, diff, damp, decay, size, dry, wet;
    };

    /** A modulated line: allpass-interpolated reads, crossfaded when the delay changes. */
    struct ModulatedLine {
        float* memory = nullptr;
        int32_t mask = 0xFFFF;
        /** Current read: position, interpolator coefficient and states (input, output). */
        int32_t readPos = 0;
        float coef = 0.f;
        float x1 = 0.f, y1 = 0.f;
        /** New read of this call (equal to the current one when the delay is unchanged). */
        int32_t newReadPos = 0;
        float newCoef = 0.f;
        float newX1 = 0.f, newY1 = 0.f;
        int32_t writePos = 0;
        float delay = -1.f; ///< samples, last call
        float delayTime = -1.f; ///< milliseconds it came from
        float dcIn = 0.f, dcOut = 0.f;
        float gain = 1.f;
        float level = 1.f;
    };

    /** Lengths at a Size and sample rate (oversampled samples, before clamping). */
    struct Lengths {
        double scale; ///< s
        int32_t diffusers[4];
        int32_t tank[2]; ///< 4453s, 4217s
        int32_t decay[2]; ///< 1800s, 2656s
        int32_t end[2]; ///< 3720s, 3163s
        int32_t modulatedBase[2]; ///< floor(672s), floor(908s)
        float modulatedDepth; ///< 16s
    };

    /** On the plate table. Engaging thread. */
    Zarn_Plate(KT_Instance* audioMan, const char* name);
    ~Zarn_Plate() override;

    /** 16 (the plate keeps its state in the module). */
    int32_t getVoiceMemorySize() override;
    /** `Zarn_Plate::renderCallback`. */
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override;
    /** Creates the lines once (over the shared block) and requests a clear. No allocation. */
    void reset() override;
    /** Requests the shared block of `kSharedBlockBytes`. Engaging thread. */
    void setup(KT_RenderIO* context) override;

    /** The render callback. Audio thread. */
    static void renderCallback(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);

    /** Lengths for a Size (1..200) at sample rate sr. Any thread. */
    static Lengths lengthsFor(float size, double sr);
    /** Pre-delay in oversampled samples for Pre milliseconds at sample rate sr. Any thread. */
    static int32_t preDelayFor(float pre, double sr);
    /** The fourteen output taps (7 left, 7 right) in samples at length scale s, unclamped. */
    static void tapsFor(double scale, int32_t taps[14]);

    // ---- read by tests and diagnostics -------------------------------------------------------
    bool linesCreated() const { return mPreDelay.has_value(); }
    const KT_SampleDelay& line(int32_t which) const { return *mLines[which]; }
    const KT_SampleDelay& preDelay() const { return *mPreDelay; }
    const ModulatedLine& modulatedLine(int32_t side) const { return mModulated[side]; }
    bool clearRequested() const { return mClearRequest.load(); }
    /** 0: the interpolator's state, 1: the decimator's. */
    const KT_PolyphaseState& resamplerState(int32_t which) const
    {
        return which == 0 ? mUpState : mDownState;
    }
    float bandwidthMemory() const { return mBandwidthMemory; }
    float dampMemory(int32_t side) const { return mDampMemory[side]; }
    /** True while calls skip the silent network. */
    bool skippingSilence() const { return mSilenceSkip && mSilentRun >= kSilentSpan; }
    /** Off: every call runs the network (tests compare the two). Audio thread, between calls. */
    void setSilenceSkip(bool on) { mSilenceSkip = on; }

private:
    void createLines(uint8_t* block);
    void render(
        int32_t first, int32_t count, const Block& block, KT_ProcessFrame* frame, KT_RenderIO* io);
    /** Per-call set-up of a modulated line for delay samples; true when the read moves. */
    bool prepareModulated(ModulatedLine& line, float samples, bool clear);

    // The steps of `render`, in call order (Zarn_Plate.cpp). All are forced inline, so that the
    // call's locals stay private to one function and in registers through the per-sample loop.
    struct Gains;
    struct TankCall;
    [[gnu::always_inline]] static inline Gains gainsOf(const Block& p);
    /** Advances the LFO over n render samples; the triangle 0..1 it is at. */
    [[gnu::always_inline]] inline float advanceLfo(int32_t n, double sr);
    /** Sets every line's length (pre-delay included) for the Size, Pre and rate. */
    [[gnu::always_inline]] inline Lengths applyLengths(const Block& p, double sr);
    /** The modulated lines' delays for the LFO value t, and the level limiters' gains. */
    [[gnu::always_inline]] inline void prepareTank(
        TankCall& tank, const Lengths& len, float t, double sr, int32_t n, bool clear);
    /** Every line, memory and resampler from silence. */
    [[gnu::always_inline]] inline void clearNetwork();
    /** The output taps, never further back than their lines reach. */
    [[gnu::always_inline]] inline void tapsWithinLines(const Lengths& len, int32_t taps[14]) const;
    /** The network over n render samples in `mWork`, in place; each side's energy adds up. */
    [[gnu::always_inline]] inline void runNetwork(
        int32_t n, const Gains& g, const TankCall& tank, const int32_t taps[14], float energy[2]);
    /** One side's output of a render sample: its seven taps in order, with their signs. */
    template <int32_t Side>
    [[gnu::always_inline]] inline float tapSum(const int32_t taps[14]) const;
    /** One render sample through pre-delay, bandwidth filter and the four input diffusers. */
    [[gnu::always_inline]] inline float diffuseInput(float x, float& u1, const Gains& g);
    /**
     * One render sample of a branch's modulated allpass (with its DC blocker and level limiter)
     * and first tank delay; `input` is the branch's input before the allpass's feedback.
     */
    [[gnu::always_inline]] inline float modulatedBranch(
        int32_t side, float input, float m, const Gains& g, const TankCall& tank, float& energy);
    /** One render sample of a branch's damping, decay allpass and end delay. */
    [[gnu::always_inline]] inline void decayBranch(int32_t side, float v, const Gains& g);
    /** The modulated lines after the call: reads moved, gains reached, levels followed. */
    [[gnu::always_inline]] inline void finishTank(
        const TankCall& tank, const float energy[2], int32_t n);
    /** A call over a network at rest with silent input: what the network would do, but faster. */
    void passSilentCall(const TankCall& tank, float* outL, int32_t frames, int32_t n);
    /** After a full call: whether its last n samples left every line and memory at zero. */
    bool networkAtRest(int32_t n) const;

    uint8_t* mLinesBase = nullptr;
    std::optional<KT_SampleDelay> mPreDelay;
    std::optional<KT_SampleDelay> mLines[kNumLines];
    ModulatedLine mModulated[2];
    /** Set by `reset` (possibly from the module switch), taken by the next render. */
    std::atomic<bool> mClearRequest { true };
    double mLfoPhase = 0.0;
    float mBandwidthMemory = 0.f;
    float mDampMemory[2] = { 0.f, 0.f };
    /** Samples of zeros the network has written into every line (kSilentSpan at most). */
    int32_t mSilentRun = 0;
    bool mSilenceSkip = true;
    alignas(16) float mWork[2 * kMaxOversampled];
    KT_PolyphaseState mUpState;
    KT_PolyphaseState mDownState;
};
