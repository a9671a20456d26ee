#pragma once
/**
 * `Zarn_Modifier`: the per-voice modulation processor "MOD: MOD" in the voice circuit.
 *
 * It reads up to eight modulation sources and offers six new ones, in this order: "Rectify"
 * |x|, "Invert" -x, "Quant" x rounded to steps of 1 / Quant, "Lag" x through a one-pole slew,
 * "Adder" a1 + a2 and "Multiply" m1 x m2. They occupy six consecutive modulation rows from the
 * module's first row m, which makes them the last six sources of the instrument.
 *
 * Per 4-frame step the six results are computed in order, each written to its row and kept in
 * the voice state. Where a selector points decides what a processor sees:
 * - a row up to its own (s <= m + k): that row at the step, so earlier modules' rows of this
 *   pass and this module's earlier outputs of the same step; its own row still holds the
 *   previous content when read;
 * - Adder and Multiply pointing at their own rows read row 0 ("none") instead;
 * - a later output of this module: its value of the previous step (from the voice state);
 * - a row beyond the module (a module that renders later): the value that row's module left at
 *   the end of this call's span in the previous pass, held for the whole call.
 *
 * The Lag keeps its value across notes and resets: it glides from wherever it was.
 *
 * Thread contract: construction and `setup` on the engaging thread; `reset` under the render
 * lock; `voiceEvent` and the render on the audio thread or a voice worker (each on its own voice
 * state). The render allocates nothing, locks nothing and never throws; a non-finite source
 * value reads as 0 so that no NaN enters the state.
 */
#include "KantilFrame/Objects/KT_AudioObject.h"

#include <cstdint>

class Zarn_Modifier : public KT_AudioObject {
public:
    static constexpr int32_t kNumParameters = 10;
    static constexpr int32_t kNumOutputs = 6;

    /** Parameter indices. */
    enum : int32_t {
        kQuant = 0,
        kSlew = 1,
        kRSrc = 2,
        kISrc = 3,
        kQSrc = 4,
        kLSrc = 5,
        kA1Src = 6,
        kA2Src = 7,
        kM1Src = 8,
        kM2Src = 9,
    };
    /** Outputs, in row order from the first row. */
    enum : int32_t { kRectify = 0, kInvert, kQuantOut, kLag, kAdder, kMultiply };

    /** The parameter block. */
    struct Block {
        float quant;
        float slew;
        /** RSrc, ISrc, QSrc, LSrc, A1Src, A2Src, M1Src, M2Src. */
        int32_t sources[8];
        /** The module's first modulation row, written by `setup`. */
        int32_t firstRow;
    };

    /** The per-voice state. */
    struct VoiceState {
        /** The latest value of each output. */
        float outputs[kNumOutputs];
        /** Set by `reset` and note starts, cleared by each render; nothing depends on it. */
        uint8_t restart;
        uint8_t pad[3];
    };

    /** Configures flags 0x40020, 10 parameters, no channels, 6 sources and 6 rows. */
    Zarn_Modifier(KT_Instance* audioMan, const char* name);

    // ---- overrides, in slot order ------------------------------------------------------------
    int32_t getVoiceMemorySize() override;
    int32_t getSharedMemorySize() override;
    /** The record of index; null outside 0..9. Any thread. */
    ParameterInfo* getParameterInfo(int32_t index) override;
    /** The slot in the block; null outside 0..9 or before set-up. */
    void* getParameterPointer(int32_t index) override;
    /** Kind 1 (a note start) sets the voice's restart flag. Audio thread or voice worker. */
    int32_t voiceEvent(
        int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io) override;
    /** `render`. */
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override;
    /** The same work as `render`, for callers that go through the module. */
    void process(int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame,
        KT_RenderIO* io) override;
    /** Sets every voice's restart flag; the Lag state carries over. Under the render lock. */
    void reset() override;
    /** "Rectify" (flags 0xa0000), then "Invert", "Quant", "Lag", "Adder", "Multiply" (0xa0001). */
    void getModSourceName(int32_t index, KT_ModSourceName* record) override;
    /** Stores the first row in the block. */
    void setup(KT_RenderIO* context) override;

    /** The render callback. Audio thread or voice worker. */
    static void render(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);

    /**
     * Lag coefficient per 4-frame step: H = 2^(slew / 10) - 1 and, when H is not 0,
     * exp(ln 0.01 / (H / 100 x sampleRate / 4)), so that the Lag comes within 1 % of a step
     * after H / 100 seconds; 0 (no lag) for H = 0 or a rate that is not positive.
     */
    static float lagCoefficient(float slew, double sampleRate);

    /** Voice v's state, or null before set-up or outside the voice layout. */
    VoiceState* voiceState(int32_t voice) const;
    /** The parameter block, or null before set-up. */
    Block* block() const;
};
