#pragma once
/**
 * The waveform core of the Triple VCO: breakpoint waveforms and their band-limited walk.
 *
 * Each oscillator's cycle is a short list of straight segments (`KT_ShapeSegments`, built from
 * a shape value by `buildShapeSegments`). Every render sample an oscillator walks the
 * breakpoints its phase crosses; at each one the jump in value becomes a band-limited step
 * correction and the change of slope a band-limited ramp correction, both added at once into
 * the oscillator's 256-slot correction ring at the exact fraction of the sample (tap 128 of a
 * table lands on the ring's write slot, 128 samples ahead of the read slot). A slave oscillator
 * can be hard-synced: it restarts at breakpoint 0 at the master's wrap instant. After the walk
 * an end-of-sample check compares the integrated value with the list at the new phase, so that
 * moving lists (a shape changing within a control step) make band-limited steps too.
 *
 * The walk runs on plain values (one oscillator, one sample) so that tests can drive it
 * directly; `KT_ZarnOscTripleVco` wires it to the analog render frame. It reads the segment
 * record in place (the 10 floats of a `KT_ShapeSegments` where the control record keeps them)
 * and is defined, forced inline, in KT_TripleVcoCoreImpl.h, which a caller of `walkSample`
 * includes; the corrections it adds are out of line (they run only at breakpoints).
 *
 * Thread contract: pure functions of their arguments and the constant correction tables; audio
 * thread or voice worker.
 */
#include "ObjectLibrary/DSP/KT_BlepTable.h"

#include <cstddef>
#include <cstdint>

/** One oscillator's waveform over one cycle: 10 floats, the layout the control record keeps. */
struct KT_ShapeSegments {
    /** Breakpoint times in cycles; index `count` is the cycle end (time 1). */
    float times[3];
    /** Value just after each breakpoint; 66 means "keep the current value". */
    float values[3];
    /** Slope (value per cycle) of the segment starting at each breakpoint; 66 = keep. */
    float slopes[3];
    /** Number of segments (2 for every list the model builds), as a float. */
    float count;
};
static_assert(sizeof(KT_ShapeSegments) == 10 * sizeof(float), "a segment list is 10 floats");

/** Float offsets of the fields of a segment record read in place. */
inline constexpr int32_t kSegmentTimes = 0;
inline constexpr int32_t kSegmentValues = 3;
inline constexpr int32_t kSegmentSlopes = 6;
inline constexpr int32_t kSegmentCount = 9;
static_assert(offsetof(KT_ShapeSegments, times) == kSegmentTimes * sizeof(float)
        && offsetof(KT_ShapeSegments, values) == kSegmentValues * sizeof(float)
        && offsetof(KT_ShapeSegments, slopes) == kSegmentSlopes * sizeof(float)
        && offsetof(KT_ShapeSegments, count) == kSegmentCount * sizeof(float),
    "a segment record read in place has the layout of KT_ShapeSegments");

/** Value or slope that leaves the current one unchanged at a breakpoint. */
inline constexpr float kShapeNoChange = 66.0f;

/**
 * The segment list of shape d in 0..1: rising saw (0), triangle (0.25), falling saw (0.5),
 * square (0.75) and a pulse narrowing to a high part of 2 - 2d (towards 1).
 */
KT_ShapeSegments buildShapeSegments(float d);

/** Where one oscillator's corrections go: its ring, the ring position and the two tables. */
struct KT_TripleVcoRing {
    float* ring; ///< 256 floats
    uint8_t position; ///< read slot p of the current sample; p + 128 is the write slot
    const KT_BlepTable* step;
    const KT_BlepTable* ramp;
};

/** One oscillator's running state while it walks one sample. */
struct KT_TripleVcoOsc {
    float phase; ///< cycles, below 1 between samples
    float value; ///< current value V
    float slope; ///< current slope S per cycle
};

struct KT_TripleVcoCore {
    /** A band-limited step of height h (times weight w) at fraction x of the sample ago. */
    static void addStep(const KT_TripleVcoRing& ring, float x, float h, float w);
    /** A band-limited ramp of g per sample (times weight w) at fraction x of the sample ago. */
    static void addRamp(const KT_TripleVcoRing& ring, float x, float g, float w);

    /**
     * One sample of one oscillator on the segment record `list` (10 floats laid out as a
     * `KT_ShapeSegments`): the breakpoint walk (or, when `syncFraction` >= 0, the sync walk
     * restarting the cycle at that fraction of the sample before its end), then the
     * end-of-sample check. Updates `osc` (phase, value, slope) and returns the sample's naive
     * value. `wrapFraction` receives (phase after the wrap) / increment when the cycle wrapped
     * (by itself, not by sync), else -2. Defined in KT_TripleVcoCoreImpl.h.
     */
    [[gnu::always_inline]] static inline float walkSample(KT_TripleVcoOsc& osc, float increment,
        const float* list, float weight, const KT_TripleVcoRing& ring, float syncFraction,
        float& wrapFraction);

    /**
     * `walkSample` for an oscillator nobody hears: the same phase, value and slope, but no
     * correction is added anywhere (and no ring is needed). Defined in KT_TripleVcoCoreImpl.h.
     */
    [[gnu::always_inline]] static inline void walkUnheard(
        KT_TripleVcoOsc& osc, float increment, const float* list, float syncFraction);

    /**
     * The phase `walkSample` leaves without sync, found without walking the breakpoints: one
     * increment on, less the whole cycles past the end. `wrapFraction` as `walkSample` gives it.
     * Defined in KT_TripleVcoCoreImpl.h.
     */
    [[gnu::always_inline]] static inline float advancePhase(
        float phase, float increment, float& wrapFraction);

    /**
     * The value and slope the end of a walk gives an oscillator at `osc.phase` on `list`: those
     * of the segment the phase lies in (unchanged when it lies in none, as only a phase that is
     * not a number can). Defined in KT_TripleVcoCoreImpl.h.
     */
    [[gnu::always_inline]] static inline void settle(KT_TripleVcoOsc& osc, const float* list);

private:
    /**
     * `walkSample` on a list of `counted` segments; Count >= 0 fixes the count at compile time.
     * Without Corrections nothing is added to the ring (`ring` and `weight` are not read).
     */
    template <int32_t Count, bool Corrections>
    [[gnu::always_inline]] static inline float walkCounted(KT_TripleVcoOsc& osc, float increment,
        const float* list, float weight, const KT_TripleVcoRing& ring, float syncFraction,
        float& wrapFraction, int32_t counted);
};
