#pragma once
/**
 * `halfBandDecimate`: one step of a half-band low-pass for halving the rate of an oversampled
 * signal. Two chains of two second-order allpass sections, y(n) = k (u(n) - y(n - 2)) + u(n - 2)
 * (allpasses in the square of the delay), both fed with the input; the output is the mean of
 * chain A now and chain B one call back. That polyphase IIR half-band has gain 1 at 0 Hz and 0 at
 * half the rate it runs at, its transition centred on a quarter of that rate. It gives one output
 * per input; the caller keeps every second one.
 *
 * Thread contract: pure on the caller's state; audio thread or voice worker (per-voice state).
 */

/** History of `halfBandDecimate`, owned by the caller; all zero is the cleared state. */
struct HalfBandState {
    float x1; ///< previous input
    float x2; ///< input two calls back
    float a1, a2; ///< first section of chain A, one and two calls back
    float b1, b2; ///< first section of chain B
    float A1, A2; ///< second section of chain A
    float B1, B2; ///< second section of chain B
};
static_assert(sizeof(HalfBandState) == 10 * sizeof(float));

/** Filters one sample, advances the state and returns the output. */
float halfBandDecimate(float x, HalfBandState* state);
