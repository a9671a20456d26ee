#pragma once
/**
 * Rate-changer objects over the polyphase chains of `KT_Polyphase`.
 *
 * `KT_PolyphaseInterpolator` and `KT_PolyphaseDecimator` each keep the stage states of up to five
 * 2:1 stages (state i serves the stage between 2^(i-1) and 2^i times the base rate), four
 * low-pass sections and the factor those sections were last tuned for. `KT_PolyphaseFilter` is
 * one record for both directions; the two share its mode:
 *
 * - `mUseBiquads` false (polyphase mode) and a factor of 2, 4, 8, 16 or 32: the matching chain of
 *   `KT_Polyphase`; `mHighRejection` picks the coefficient set of the 2x, 4x and 8x chains.
 * - otherwise (low-pass mode, or any other factor): one 2:1 polyphase stage plus a cascade of the
 *   four low-pass sections for the remaining factor / 2, tuned when the factor changes.
 *
 * A factor below 2 has no filter stage: factor 1 copies the frames through and factors below 1
 * leave the outputs untouched, so that no call reads or writes outside factor x frames frames.
 *
 * On a record that does both, call the directions by name:
 * `record.KT_PolyphaseInterpolator::process(...)`, `record.KT_PolyphaseDecimator::process(...)`.
 *
 * Thread contract: a record belongs to one renderer at a time (audio thread or one voice
 * worker); nothing allocates or locks.
 */
#include "KantilFrame/Math/KT_Polyphase.h"
#include "KantilFrame/Math/KT_PolyphaseLowpass.h"

#include <cstdint>

/** The mode the two directions of one record share. */
struct KT_PolyphaseMode {
    /** Low-pass mode: the sections instead of the polyphase chains. */
    bool mUseBiquads = false;
    /** The high-rejection coefficient set for the 2x, 4x and 8x chains. */
    bool mHighRejection = false;
};

class KT_PolyphaseInterpolator : public virtual KT_PolyphaseMode {
public:
    static constexpr int32_t kStages = 5;
    static constexpr int32_t kSections = 4;

    /** Starts reset. */
    KT_PolyphaseInterpolator();

    /** Zeroes the stage states, presets the sections, forgets the tuned factor. */
    void resetInterpolator();
    /**
     * frames frames of inL/inR into factor x frames interleaved frames of out (which must hold
     * them and start on 16 bytes). Audio thread or voice worker.
     */
    void process(float* out, const float* inL, const float* inR, int32_t frames, int32_t factor);

    KT_PolyphaseState mUpStates[kStages];
    KT_PolyphaseLowpass mUpSections[kSections];
    int32_t mUpFactor = 0;
};

class KT_PolyphaseDecimator : public virtual KT_PolyphaseMode {
public:
    static constexpr int32_t kStages = 5;
    static constexpr int32_t kSections = 4;

    /** Starts reset. */
    KT_PolyphaseDecimator();

    /** Zeroes the stage states, presets the sections, forgets the tuned factor. */
    void resetDecimator();
    /**
     * factor x frames interleaved frames of in (overwritten; 16-byte aligned) into frames frames
     * of outL/outR. Audio thread or voice worker.
     */
    void process(float* outL, float* outR, float* in, int32_t frames, int32_t factor);

    KT_PolyphaseState mDownStates[kStages];
    KT_PolyphaseLowpass mDownSections[kSections];
    int32_t mDownFactor = 0;
};

class KT_PolyphaseFilter : public KT_PolyphaseInterpolator, public KT_PolyphaseDecimator {
public:
    /** Starts as after `init`. */
    KT_PolyphaseFilter();

    /** Zeroes all stage states, presets all eight sections, clears both flags and factors. */
    void init();
    /** Tunes one section (frequency against the sections' fixed period, damping). */
    static void setLowpassSection(KT_PolyphaseLowpass& section, float frequency, float damping);
};
