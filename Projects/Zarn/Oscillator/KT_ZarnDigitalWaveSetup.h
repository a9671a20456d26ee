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
 * The delay rings of the Feedback loop keep their samples outside the voice block:
 * `KT_ZarnDigitalDelayRings` holds them for every voice of an oscillator module, sized for the
 * host's rate (one second at twice the rate, the Digital renders' highest oversampling, whatever
 * the quality), and points each voice's two rings at its share. The set-up holds the loop's
 * length cap within the rings the voice has (`digitalLengthCapWithin`).
 *
 * Thread contract: the wave set-up on the voice's render thread (audio thread or voice worker);
 * it touches only the voice it is given; no allocation, no lock, no log. The ring storage on the
 * engaging or UI thread under the render lock, never on the audio thread.
 */
#include <cstddef>
#include <cstdint>
#include <memory>

class KT_ZarnOsc;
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

/**
 * Samples of each Digital delay ring for a host rate: the Feedback loop's longest length at twice
 * the rate plus the newest sample, at most `kZarnDigitalDelayLength`; 0 for a rate that is not
 * above 0 (or not a number).
 */
int32_t digitalDelayRingLength(float hostRate);

/**
 * The loop length cap `cap` held within the voice's two rings: at most the shorter ring's length
 * less one (the newest sample), never below 0. Audio thread or voice worker.
 */
float digitalLengthCapWithin(const KT_ZarnOscVoice& voice, float cap);

/**
 * Points the voice's two rings at `samples` (wave 1's `length` floats, then wave 2's), their
 * write indices at 0; null or a length below 1 leaves both rings without storage.
 */
void bindDigitalDelayRings(KT_ZarnOscVoice& voice, float* samples, int32_t length);

/**
 * The storage of the Digital delay rings of every voice of one oscillator module, sized for the
 * host's rate. The memory comes zeroed from the system: a ring takes pages only as a Feedback
 * loop writes it, so the voices that never play one cost no memory.
 */
class KT_ZarnDigitalDelayRings {
public:
    KT_ZarnDigitalDelayRings() = default;
    KT_ZarnDigitalDelayRings(const KT_ZarnDigitalDelayRings&) = delete;
    KT_ZarnDigitalDelayRings& operator=(const KT_ZarnDigitalDelayRings&) = delete;

    /**
     * Gives every voice block of `osc` its two rings for `hostRate`. New (silent) storage is made
     * when the ring length or the number of voices differ from what is held; otherwise each voice
     * keeps its rings and their contents, as a reset keeps a loop's history. A voice whose rings
     * change is asked to clear, so that its loop cap follows them before its next sample. False
     * (rings unchanged, logged) when the rate is not above 0 or the storage cannot be made.
     * Engaging or UI thread, under the instance's render lock.
     */
    bool bind(KT_ZarnOsc& osc, float hostRate);

    /** Samples of each ring (0 before the first `bind`). Any thread. */
    int32_t ringLength() const { return mLength; }
    /** Bytes of ring storage held (address space; pages come as rings are written). */
    size_t storageBytes() const;

private:
    struct FreeStorage {
        void operator()(float* p) const;
    };
    std::unique_ptr<float, FreeStorage> mStorage;
    int32_t mLength = 0;
    int32_t mVoices = 0;
};
