#pragma once
/**
 * `KT_Polyphase`: stereo sample-rate changes by powers of two with half-band IIR filters.
 *
 * Each 2:1 stage is a pair of cascaded first-order allpass chains, the two branches of a
 * polyphase half-band filter; a section computes y[n] = a (x[n] - y[n-1]) + x[n-1]. A stage works
 * on groups of four floats: lanes 0 and 1 run through branch A, lanes 2 and 3 through branch B.
 *
 * - Interpolation by 2: every input frame (L, R) becomes the group {L, R, L, R}; branch A then
 *   yields the even output frame, branch B the odd one. Both branches pass DC at unity, so no
 *   gain is applied.
 * - Decimation by 2: a group holds two consecutive frames {L0, R0, L1, R1}; the output frame is
 *   branch A of this group plus branch B of the previous group. The sum doubles the level, so
 *   the decimators scale by one half per stage (once, at the end of a chain).
 *
 * The coefficient set is chosen per call (`highRejection`): true takes the six-section set that
 * interpolation and decimation share; false takes the six-section decimation set 0 or the
 * two-section interpolation set 0, which is cheaper and softer.
 *
 * Interleaved buffers hold frame k in floats 2k (left) and 2k + 1 (right). Everything works in
 * place and allocates nothing. Buffers should start on 16 bytes (the 2:1 decimator asserts it);
 * the loops themselves use unaligned loads.
 *
 * Chains: the state passed in position i belongs to the stage between 2^(i-1) and 2^i times the
 * base rate, in both directions. The interpolators run the lowest stage first, keeping each
 * intermediate result in the upper part of the output buffer so that each expansion reads ahead
 * of where it writes; the decimators run the highest stage first, in place.
 *
 * Thread contract: pure functions of their arguments; any thread (renders on the audio thread
 * and the voice workers call them on their own buffers and states).
 */
#include <cstdint>

/** The memory of one 2:1 stage: its previous input and the previous output of each section. */
struct alignas(16) KT_PolyphaseState {
    static constexpr int32_t kMaxSections = 6;
    /** Vector 0: the previous input; vector k (1..6): the previous output of section k. The
     *  remaining vectors keep the record at the 224 bytes that voice-state layouts reserve. */
    float vectors[14][4];

    /** Forgets the past: a stage starts from silence. */
    void clear();
};
static_assert(sizeof(KT_PolyphaseState) == 224, "a stage state is 224 bytes");

namespace KT_Polyphase {

/** Runs count groups in place through one decimation stage (six sections). */
void allpassDown(float* groups, int32_t count, KT_PolyphaseState* state, bool highRejection);
/** Runs count groups in place through one interpolation stage (six sections, or two). */
void allpassUp(float* groups, int32_t count, KT_PolyphaseState* state, bool highRejection);

/** frames frames of inL/inR into 2 x frames interleaved frames of out. */
void upsample2x(float* out, const float* inL, const float* inR, int32_t frames,
    KT_PolyphaseState* state, bool highRejection);
/** The first frames interleaved frames of buffer into 2 x frames frames of the same buffer. */
void upsample2xInPlace(float* buffer, int32_t frames, KT_PolyphaseState* state, bool highRejection);
/** out holds 4 x frames interleaved frames. */
void upsample4x(float* out, const float* inL, const float* inR, int32_t frames,
    KT_PolyphaseState* s1, KT_PolyphaseState* s2, bool highRejection);
/** out holds 8 x frames interleaved frames. */
void upsample8x(float* out, const float* inL, const float* inR, int32_t frames,
    KT_PolyphaseState* s1, KT_PolyphaseState* s2, KT_PolyphaseState* s3, bool highRejection);
/** out holds 16 x frames interleaved frames; every stage takes the high-rejection set. */
void upsample16x(float* out, const float* inL, const float* inR, int32_t frames,
    KT_PolyphaseState* s1, KT_PolyphaseState* s2, KT_PolyphaseState* s3, KT_PolyphaseState* s4);
/** out holds 32 x frames interleaved frames; every stage takes the high-rejection set. */
void upsample32x(float* out, const float* inL, const float* inR, int32_t frames,
    KT_PolyphaseState* s1, KT_PolyphaseState* s2, KT_PolyphaseState* s3, KT_PolyphaseState* s4,
    KT_PolyphaseState* s5);

/**
 * 2 x frames interleaved frames of in (overwritten) into frames frames of outL/outR. Fails the
 * assertion "bad memory alignment" when in does not start on 16 bytes.
 */
void downsample2x(float* outL, float* outR, float* in, int32_t frames, KT_PolyphaseState* state,
    bool highRejection);
/** 4 x frames interleaved frames of in (overwritten); s2 runs first. */
void downsample4x(float* outL, float* outR, float* in, int32_t frames, KT_PolyphaseState* s1,
    KT_PolyphaseState* s2, bool highRejection);
void downsample8x(float* outL, float* outR, float* in, int32_t frames, KT_PolyphaseState* s1,
    KT_PolyphaseState* s2, KT_PolyphaseState* s3, bool highRejection);
/** Every stage takes the high-rejection set. */
void downsample16x(float* outL, float* outR, float* in, int32_t frames, KT_PolyphaseState* s1,
    KT_PolyphaseState* s2, KT_PolyphaseState* s3, KT_PolyphaseState* s4);
void downsample32x(float* outL, float* outR, float* in, int32_t frames, KT_PolyphaseState* s1,
    KT_PolyphaseState* s2, KT_PolyphaseState* s3, KT_PolyphaseState* s4, KT_PolyphaseState* s5);

} // namespace KT_Polyphase
