#pragma once
/**
 * Start-up of the two Digital wave blocks of a voice (`KT_ZarnDigitalWave`), run by every
 * Digital render when it restarts on a voice (a switch to the render or a pending clear), after
 * its level pick or shape clamp.
 *
 * For each wave it sets the DC blockers of the Feedback loop to a 51.2 Hz corner at the render's
 * rate, puts the state-variable filter into its starting shape (low-pass for Noise, high-pass
 * for every other type, resonance 0.7) with both stages pointing at it, and with the transient
 * mode "osc reset" restarts the Multisaw phases at 0. Filter states, the one-pole coefficient
 * links, the delay ring and its write index are left as they are (the module reset seeds them).
 *
 * Thread contract: on the voice's render thread (audio thread or voice worker); touches only the
 * voice it is given; no allocation, no lock, no log.
 */
#include <cstdint>

struct KT_RenderIO;
struct KT_ZarnOscParams;
struct KT_ZarnOscVoice;
struct KT_ZarnOscWaveState;

/** Corner of the Feedback loop's DC blockers, in Hz. */
inline constexpr float kDigitalDcBlockerCorner = 51.2f;
/** Highest rate the coefficients are computed for (the length of the Digital delay line). */
inline constexpr float kDigitalMaxRate = 384000.0f;

/**
 * The set-up at the host rate (renders at oversampling 1). Reads `DgtlTp1`, `DgtlTp2` and,
 * through `settings`, the transient mode (taken as 0 while no settings block is linked).
 * `wave` is not used.
 */
void setupDigitalWaves(
    KT_RenderIO* io, KT_ZarnOscVoice* voice, KT_ZarnOscWaveState* wave, KT_ZarnOscParams* params);

/** The same at twice the host rate (renders at oversampling 2). */
void setupDigitalWaves2x(
    KT_RenderIO* io, KT_ZarnOscVoice* voice, KT_ZarnOscWaveState* wave, KT_ZarnOscParams* params);

/**
 * The set-up at a given render rate: rate clamped to [1, 384000] (a NaN rate counts as 1) for
 * the coefficients, wave types `type1` and `type2`, the transient mode (3 or more restarts the
 * Multisaw phases).
 */
void setupDigitalWavesAtRate(
    KT_ZarnOscVoice& voice, float renderRate, int32_t type1, int32_t type2, int32_t transientMode);
