#pragma once
/**
 * The filter tuning tables: measured cutoff corrections for every tuned low-pass render.
 *
 * How the pieces work together:
 * - A `FilterTuningTable` is one quality set (1 for quality 0, 2 for quality 1, 4 for qualities
 *   2 and 3) built for one sample rate: a tracked block of 13892 bytes holding seven sub-tables
 *   of 121 rows (row i belongs to the cutoff note 30 + i), one per model and variant:
 *   0 Fenwie, 1 BITE revision 1, 2 BITE revision 2, 3 Multimode, 4 Cascade rough,
 *   5 Cascade clean, 6 Ladder. The rows come from the measured curves
 *   (`ZarnFilterTuningCurves`) of the rate's family, smoothed by `smoothTuningCurve`.
 * - A process-wide registry keeps the built tables, keyed by set and sample rate, each with the
 *   number of users. Two instances at the same rate share a table; an instance at another rate
 *   gets its own, so instances never detune each other. A table is freed and removed from the
 *   registry when its last user gives it back.
 * - Each low-pass module owns a `KT_FilterTuning`: its view of the three sets for its own rate.
 *   The builders (`buildFilterTuningSet1/2/4`, `prepareFilterTunings`) fill the view off the
 *   audio thread; a table is complete before its pointer is published (release store), so a
 *   reader never sees a half-built table.
 * - The 21 readers `getTabulatedCoefficients<Slot, SubTable>` interpolate two rows at the
 *   cutoff note and add the resonance term; `noTuningCoefficients` is the untuned instances'
 *   stand-in. A render's tuning step asks `refreshFilterTuningRealTime` whether its set is ready.
 *
 * Thread contract: builders, `prepareFilterTunings`, `KT_FilterTuning::release`,
 * `allocateFilterTuningTables`, `freeFilterTuningTables` and the statistics take the registry
 * lock: engaging or UI thread, never the audio thread, and never while the view's module renders
 * (they run under the instance's render lock). The readers and `refreshFilterTuningRealTime` run
 * on the audio thread or a voice worker: no lock, no allocation. A reader whose set is missing
 * fails its assertion (it throws), which a render must catch.
 */
#include "KantilFrame/Base/KT_STD.h"
#include "ObjectLibrary/DSP/KT_FilterCoeffs.h"
#include "Projects/Zarn/FilterTunings/ZarnFilterTuningCurves.h"

#include <atomic>
#include <cmath>
#include <cstdint>

struct KT_RenderIO;

namespace ZarnFilterTuning {
constexpr int32_t kRows = 121;
constexpr int32_t kSubTables = 7;
constexpr int32_t kSlots = 4;
constexpr int32_t kBlockBytes = 13892;
constexpr float kFirstNote = 30.0f;
constexpr float kLastNote = 150.0f;
/** Floats per row of each sub-table; a reader fills stride + 1 slots. */
constexpr int32_t kStride[kSubTables] = { 1, 8, 8, 1, 2, 2, 2 };
/** The measured curve behind each sub-table. */
constexpr int32_t kCurveOf[kSubTables] = { 0, 2, 1, 3, 5, 4, 6 };

/** Slot of a set number: 1 -> 0, 2 -> 1, 4 -> 3; -1 for any other number. */
constexpr int32_t slotOfSet(int32_t set)
{
    return set == 1 ? 0 : set == 2 ? 1 : set == 4 ? 3 : -1;
}
/** Set number of a quality level: 0 -> 1, 1 -> 2, 2 and 3 -> 4; 0 outside 0..3. */
constexpr int32_t setOfQuality(int32_t quality)
{
    return quality == 0 ? 1 : quality == 1 ? 2 : (quality == 2 || quality == 3) ? 4 : 0;
}
} // namespace ZarnFilterTuning

/** One quality set built for one sample rate. Read-only once published. */
struct FilterTuningTable {
    int32_t set = 0;
    float sampleRate = 0.0f;
    const float* subTables[ZarnFilterTuning::kSubTables] {};
    /** The tracked block the sub-tables live in. */
    void* block = nullptr;
};

/** One low-pass module's view of the tuning sets for its sample rate. */
class KT_FilterTuning {
public:
    KT_FilterTuning() = default;
    /** Gives every table back. Engaging or UI thread. */
    ~KT_FilterTuning() { release(); }
    KT_FilterTuning(const KT_FilterTuning&) = delete;
    KT_FilterTuning& operator=(const KT_FilterTuning&) = delete;

    /** The table of a slot (0, 1 or 3), null while the set is not built. Any thread. */
    const FilterTuningTable* table(int32_t slot) const
    {
        if (slot < 0 || slot >= ZarnFilterTuning::kSlots)
            return nullptr;
        return mSlots[slot].load(std::memory_order_acquire);
    }
    /** The rate a set (1, 2, 4) is built for, 0 when it is not. Any thread. */
    float builtRate(int32_t set) const
    {
        const FilterTuningTable* t = table(ZarnFilterTuning::slotOfSet(set));
        return t != nullptr ? t->sampleRate : 0.0f;
    }
    /** Gives every table back to the registry (freed with its last user). Not the audio thread. */
    void release();

private:
    friend bool buildFilterTuningSet(
        int32_t set, KT_FilterTuning& tuning, float rate, float period);
    std::atomic<const FilterTuningTable*> mSlots[ZarnFilterTuning::kSlots] {};
};

/** Counts a low-pass module as a user of the tuning tables. Engaging thread. */
void allocateFilterTuningTables();
/** Takes one user off; the registry must be empty once the count reaches 0. Engaging/UI thread. */
void freeFilterTuningTables();

/**
 * Gives `tuning` the set (1, 2 or 4) for `rate` (sample period `period`): shares the table of
 * that set and rate when the registry has one, else builds it (logging "GETTING FILTER TUNING %d
 * %f") and registers it; then publishes it and gives the view's previous table back. Does
 * nothing for a rate that is not above 0 (or not finite) or equals the view's built rate.
 * Returns true when the view changed. Not the audio thread.
 */
bool buildFilterTuningSet(int32_t set, KT_FilterTuning& tuning, float rate, float period);
/** The set builders for the record's sample rate and period. Not the audio thread. */
bool buildFilterTuningSet1(KT_FilterTuning& tuning, const KT_RenderIO& io);
bool buildFilterTuningSet2(KT_FilterTuning& tuning, const KT_RenderIO& io);
bool buildFilterTuningSet4(KT_FilterTuning& tuning, const KT_RenderIO& io);
/** All three sets for the record's rate, so a change of quality never needs a build. */
void prepareFilterTunings(KT_FilterTuning& tuning, const KT_RenderIO& io);

/**
 * The render's tuning step: true when the set of `quality` is built for the record's rate.
 * Otherwise false and a rate-limited line through the real-time log; the view keeps what it has
 * (the builders run off the audio thread). Audio thread or voice worker.
 */
bool refreshFilterTuningRealTime(
    const KT_FilterTuning& tuning, int32_t quality, const KT_RenderIO& io);

/** Registry figures, for diagnostics and tests. Not the audio thread. */
struct FilterTuningStats {
    int32_t useCount; ///< low-pass modules counted by allocate/free
    int32_t liveTables; ///< tables in the registry
    int32_t builds; ///< tables built since the process started
};
FilterTuningStats getFilterTuningStats();

/**
 * The smoothed corrected note of a curve at `row`: x[row] plus the mean of y - x over the rows
 * row - 4 .. row + 4 that lie in 0..lastRow, weighted exp(-k^2 / 4) and renormalised at the ends.
 * Any thread.
 */
float smoothTuningCurve(const ZarnFilterTuningCurves::Curve& curve, int32_t row, int32_t lastRow);

namespace ZarnFilterTuning {
/** The set's factor on the note frequency of the row formulas: 0.25 for set 4, else 0.5. */
constexpr float setFactor(int32_t set)
{
    return set == 4 ? 0.25f : 0.5f;
}
/**
 * A row formula: the coefficients of one sub-table row (its stride of floats) for the smoothed
 * corrected note s, the set's factor b, the sample rate and period. The builder fills its rows
 * with these, and the tuning generator measures through the same functions. Any thread.
 */
using RowFormula = void (*)(float s, float b, float rate, float period, float* row);
/** Ladder (sub-table 6): g = 2 tan(F 0.868226 T pi); (g - 1)/(g + 1), g/(g + 1). */
void ladderRow(float s, float b, float rate, float period, float* row);
/** Cascade (sub-tables 4 and 5): g = tan(F 4 T pi 0.5); (g - 1)/(g + 1), g/(g + 1). */
void cascadeRow(float s, float b, float rate, float period, float* row);
/**
 * BITE revision 1 (sub-table 1, 8 floats), E = F x 0.68032527: G = 4 tan(T E pi 0.5) and
 * H = 4 tan(3 E T pi 0.5) as (g - 1)/(g + 1), g/(g + 1); (R - 3218.98)/(R + 3218.98); the pair
 * of J = 8 R and K = 9 pi E; 1 - 64 T.
 */
void biteRevision1Row(float s, float b, float rate, float period, float* row);
/**
 * BITE revision 2 (sub-table 2, 8 floats), Q = F x 0.20905685: U = 4 tan(T Q pi 0.5) and
 * V = 4 tan(3 Q T pi 0.5) as (g - 1)/(g + 1), g/(g + 1); the pair of Z = 8 R and A = 100 pi Q;
 * 1 - 64 T; (R - 1023.2)/(R + 1023.2).
 */
void biteRevision2Row(float s, float b, float rate, float period, float* row);
/** Multimode (sub-table 3): g = F 1.614 9 T, the products with 9 and T in double precision. */
void multimodeRow(float s, float b, float rate, float period, float* row);
/** Below this rate the Multimode's rows past `kMultimodeHeldRow` (note 140) repeat it. */
constexpr float kMultimodeFullRate = 64000.0f;
constexpr int32_t kMultimodeHeldRow = 110;
/** Fenwie (sub-table 0, 1 float): v = s - 0.3 (in double), g = F(v) 1.614 x 9 T (in double). */
void fenwieRow(float s, float b, float rate, float period, float* row);
} // namespace ZarnFilterTuning

/** Fills the seven sub-tables of one placed table for a set, rate and period. Any thread. */
void fillFilterTuningRows(FilterTuningTable& table, int32_t set, float rate, float period);
/** Places the seven sub-tables in `block` (each at the first 256-byte boundary after the last). */
void placeFilterTuningSubTables(FilterTuningTable& table, void* block);

// ---- readers -------------------------------------------------------------------------------

/** A reader: fills count and slots 0..count-1 of `out` for a cutoff note and resonance. */
using KT_TuningReader = KT_FilterCoeffs* (*)(const KT_FilterTuning& tuning, KT_FilterCoeffs& out,
    float note, float resonance);

namespace ZarnFilterTuning {
/** The resonance term that a sub-table's reader writes into its last slot. */
template <int32_t SubTable> inline float resonanceTerm(float resonance)
{
    if constexpr (SubTable == 0)
        return ((resonance * -1.98f) * 0.5081f) * 2.0f;
    else if constexpr (SubTable == 1)
        return static_cast<float>(static_cast<double>(resonance) * 1.4025);
    else if constexpr (SubTable == 2)
        return static_cast<float>(static_cast<double>(resonance) * 5.5);
    else if constexpr (SubTable == 3)
        return 2.0f - resonance * 2.01f;
    else if constexpr (SubTable == 4 || SubTable == 5)
        return resonance * 8.0f;
    else
        return resonance;
}
/** The note limited to the table's notes 30..150 (a NaN note reads note 30). */
inline float noteInTable(float note)
{
    if (!(note >= kFirstNote))
        return kFirstNote;
    return note > kLastNote ? kLastNote : note;
}
} // namespace ZarnFilterTuning

/**
 * The reader of one sub-table in one slot. p = note - 30, e = the nearest row, c = p - e; slot
 * j < stride is (1 - c) row[e][j] + c row[e + 1][j] (below a row's middle it continues the line
 * of rows e and e + 1), slot stride the resonance term; count = stride + 1. The note is limited
 * to 30..150, and the last row pair (119, 120) serves the notes from 149.5 on, so no read leaves
 * the table. A missing table fails the assertion "CALLED getTabulatedCoefficients with NULL
 * table!". Audio thread or voice worker.
 */
template <int32_t Slot, int32_t SubTable>
inline KT_FilterCoeffs* getTabulatedCoefficients(
    const KT_FilterTuning& tuning, KT_FilterCoeffs& out, float note, float resonance)
{
    static_assert(Slot == 0 || Slot == 1 || Slot == 3, "sets live in slots 0, 1 and 3");
    static_assert(SubTable >= 0 && SubTable < ZarnFilterTuning::kSubTables);
    constexpr int32_t w = ZarnFilterTuning::kStride[SubTable];
    const FilterTuningTable* table = tuning.table(Slot);
    const float* rows = table != nullptr ? table->subTables[SubTable] : nullptr;
    KT_ASSERT_AT(rows != nullptr, "FilterTunings/ZarnFilterTunings", 145,
        "CALLED getTabulatedCoefficients with NULL table!");
    const float p = ZarnFilterTuning::noteInTable(note) - ZarnFilterTuning::kFirstNote;
    int32_t e = static_cast<int32_t>(std::floor(p + 0.5f));
    if (e > ZarnFilterTuning::kRows - 2)
        e = ZarnFilterTuning::kRows - 2;
    const float c = p - static_cast<float>(e);
    const float* lower = rows + e * w;
    const float* upper = lower + w;
    out.count = w + 1;
    for (int32_t j = 0; j < w; ++j)
        out.c[j] = (1.0f - c) * lower[j] + c * upper[j];
    out.c[w] = ZarnFilterTuning::resonanceTerm<SubTable>(resonance);
    return &out;
}

/** The untuned instances' reader: count 0, nothing else written. Any thread. */
KT_FilterCoeffs* noTuningCoefficients(
    const KT_FilterTuning& tuning, KT_FilterCoeffs& out, float note, float resonance);

/** The reader of a sub-table for a quality level 0..3 (null outside). Any thread. */
KT_TuningReader tuningReader(int32_t quality, int32_t subTable);
