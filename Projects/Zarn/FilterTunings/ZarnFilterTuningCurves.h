#pragma once
/**
 * The measured correction curves behind the filter tuning tables.
 *
 * Thirty groups (three quality sets times ten measured rates: the published families 44100,
 * 48000 and 96000 Hz, then 8000 Hz, the lowest rate the product accepts, and the common rates
 * 88200, 176400, 192000, 22050, 32000 and 64000 Hz), seven curves each, in the order c0 Fenwie, c1
 * BITE revision 2, c2 BITE revision 1, c3 Multimode, c4 Cascade clean, c5 Cascade rough, c6 Ladder.
 * A curve is 121 pairs (x, y): x is the set note 30 + i, y the note at which the model's
 * coefficient formula has to be evaluated.
 *
 * The Ladder's curves (c6), the Cascade's (c4, c5), the Multimode's (c3) and the BITE's (c1, c2)
 * are measured row by row for every group by the generator tools/zarn_tune_gen.cpp
 * (ZarnFilterTuningLadderData.cpp, ZarnFilterTuningCascadeData.cpp,
 * ZarnFilterTuningMultimodeData.cpp, ZarnFilterTuningBiteData.cpp). For the other curves the
 * measurements that carry the instrument's character are given at the set notes 30, 70, 110,
 * 130, 147 and 150 where they have them; between those notes the deviation y - x is joined
 * linearly. Curves without measurements yet are neutral (y = x).
 *
 * Thread contract: built once when first used (thread-safe static), read-only afterwards from
 * any thread.
 */
#include <cstdint>

struct ZarnFilterTuningCurves {
    static constexpr int32_t kRows = 121;
    static constexpr int32_t kCurves = 7;
    static constexpr int32_t kFamilies = 10;
    /**
     * The measured rate of each family. Joined by log rate between neighbouring families, the
     * curves would miss the measured ones by far more than 10 cents (the Ladder's at quality 0 by
     * 126 cents at 32 kHz between 8 and 44.1 kHz, by 31 at 64 kHz between 48 and 88.2 kHz), so
     * every rate a host commonly offers has a family of its own.
     */
    static constexpr float kFamilyRates[kFamilies] = { 44100.0f, 48000.0f, 96000.0f, 8000.0f,
        88200.0f, 176400.0f, 192000.0f, 22050.0f, 32000.0f, 64000.0f };
    /** Quality sets 1, 2 and 4, in that order. */
    static constexpr int32_t kSets = 3;

    /** One curve: x[i] = 30 + i, y[i] the corrected note. */
    struct Curve {
        float x[kRows];
        float y[kRows];
    };

    /** Index 0..2 of a set number 1, 2 or 4 (-1 for any other number). */
    static int32_t setIndex(int32_t set);
    /**
     * Family of a sample rate: the one measured at the rate nearest to it (by their ratio; a
     * tie takes the lower rate), since the corrections depend on the exact rate.
     */
    static int32_t familyOf(float sampleRate);
    /** Curve c (0..6) of a set (1, 2, 4) and family (0..9). */
    static const Curve& get(int32_t set, int32_t family, int32_t curve);
};
