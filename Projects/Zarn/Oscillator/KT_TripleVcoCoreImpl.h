#pragma once
/**
 * Definition of `KT_TripleVcoCore::walkSample` (declared in KT_TripleVcoCore.h), forced inline:
 * the Triple VCO render walks three oscillators every render sample, and inlined into it each
 * walk loses its call and folds the arguments that are constant there (no sync, weight 1).
 * Included by the source files that call the walk.
 */
#include "Projects/Zarn/Oscillator/KT_TripleVcoCore.h"

#include "Projects/Zarn/Oscillator/KT_ZarnOscDiagnostics.h"

#include "KantilFrame/Math/KT_VF.h"

#include <cmath>

namespace KT_TripleVcoDetail {

/** How often one sample may pass the cycle end; a sane walk wraps at most once. */
inline constexpr int32_t kMaxWraps = 4;

/** A fraction limited to 0..1; one that is not a number becomes 0 before it indexes a table. */
inline float clampFraction(float x)
{
    if (!(x > 0.0f))
        return 0.0f;
    return x < 1.0f ? x : 1.0f;
}

/** The fraction of the sample since an instant `elapsed` ago, reporting an overlong one. */
inline float elapsedFraction(float elapsed, float increment)
{
    if (elapsed > increment)
        KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kEdgeFraction,
            "KT_ZarnOsc: breakpoint %f increments ago", double(elapsed / increment));
    return clampFraction(elapsed / increment);
}

/** Segment count limited to the record's room (two segments); not a number counts as two. */
inline int32_t segmentCount(float count)
{
    if (count >= 2.0f || count != count)
        return 2;
    return count >= 1.0f ? 1 : 0;
}

/**
 * Whether breakpoint 0, breakpoint 1 or the cycle end (time 1) of a two-segment list lies in
 * [u, e): the breakpoint walk's test for all three at once.
 */
[[gnu::always_inline]] inline bool crossesTwoSegmentList(const float* times, float u, float e)
{
    const VF t(times[0], times[1], 1.0f, 1.0f);
    return movemask(cmpLe(VF(u), t) & cmpLt(t, VF(e))) != 0;
}

} // namespace KT_TripleVcoDetail

float KT_TripleVcoCore::walkSample(KT_TripleVcoOsc& osc, float increment, const float* list,
    float weight, const KT_TripleVcoRing& ring, float syncFraction, float& wrapFraction)
{
    // Every list the model builds has two segments: that walk gets its count as a constant.
    const int32_t c = KT_TripleVcoDetail::segmentCount(list[kSegmentCount]);
    if (c == 2)
        return walkCounted<2, true>(
            osc, increment, list, weight, ring, syncFraction, wrapFraction, c);
    return walkCounted<-1, true>(osc, increment, list, weight, ring, syncFraction, wrapFraction, c);
}

void KT_TripleVcoCore::walkUnheard(
    KT_TripleVcoOsc& osc, float increment, const float* list, float syncFraction)
{
    const KT_TripleVcoRing none { nullptr, 0, nullptr, nullptr };
    float wrapFraction = -2.0f;
    const int32_t c = KT_TripleVcoDetail::segmentCount(list[kSegmentCount]);
    if (c == 2)
        walkCounted<2, false>(osc, increment, list, 0.0f, none, syncFraction, wrapFraction, c);
    else
        walkCounted<-1, false>(osc, increment, list, 0.0f, none, syncFraction, wrapFraction, c);
}

float KT_TripleVcoCore::advancePhase(float phase, float increment, float& wrapFraction)
{
    // The walk passes the cycle end (time 1) when the sample ends beyond it, wraps once, and
    // then takes any whole cycles left (none for an increment below one); each subtraction is
    // exact, so the order does not matter.
    float e = phase + increment;
    const bool wrapped = phase <= 1.0f && e > 1.0f;
    if (e >= 1.0f)
        e = e < 2.0f ? e - 1.0f : e - std::floor(e);
    wrapFraction = wrapped ? e / increment : -2.0f;
    return e;
}

void KT_TripleVcoCore::settle(KT_TripleVcoOsc& osc, const float* list)
{
    const float* times = list + kSegmentTimes;
    const float* values = list + kSegmentValues;
    const float* slopes = list + kSegmentSlopes;
    const int32_t c = KT_TripleVcoDetail::segmentCount(list[kSegmentCount]);
    const float e = osc.phase;
    for (int32_t k = 0; k < c; ++k) {
        if (e < (k + 1 == c ? 1.0f : times[k + 1])) {
            osc.value = values[k] + (e - times[k]) * slopes[k];
            osc.slope = slopes[k];
            return;
        }
    }
}

template <int32_t Count, bool Corrections>
float KT_TripleVcoCore::walkCounted(KT_TripleVcoOsc& osc, float increment, const float* list,
    float weight, const KT_TripleVcoRing& ring, float syncFraction, float& wrapFraction,
    int32_t counted)
{
    using namespace KT_TripleVcoDetail;
    const float* times = list + kSegmentTimes;
    const float* values = list + kSegmentValues;
    const float* slopes = list + kSegmentSlopes;
    const int32_t c = Count >= 0 ? Count : counted;
    // The breakpoint after the last segment is the cycle end, whatever the list holds there.
    const auto time = [&](int32_t k) { return k == c ? 1.0f : times[k]; };
    const float delta = increment;
    float u = osc.phase;
    float e = osc.phase + delta;
    float v = osc.value;
    float s = osc.slope;

    // Applies breakpoint k's value and slope at fraction x (sync restarts use breakpoint 0's).
    const auto applyBreakpoint = [&](int32_t k, float x) {
        const float vk = values[k];
        if (vk != kShapeNoChange && vk != v) {
            if constexpr (Corrections)
                addStep(ring, x, vk - v, weight);
            v = vk;
        }
        const float sk = slopes[k];
        if (sk != kShapeNoChange && sk != s) {
            if constexpr (Corrections)
                addRamp(ring, x, (sk - s) * delta, weight);
            s = sk;
        }
    };

    bool syncPending = syncFraction >= 0.0f;
    float q = 0.0f;
    if (syncPending) {
        q = e - delta * syncFraction;
        if (q >= 1.0f)
            q = q - 1.0f; // the slave wrapped by itself before the master did
    }
    bool wrapped = false;
    int32_t wraps = 0;
    // Most samples cross no breakpoint: a list of known count tests all of them at once, and
    // then the walk has nothing to do.
    bool walk = true;
    if constexpr (Count == 2)
        walk = syncPending || crossesTwoSegmentList(times, u, e);
    for (int32_t k = 0; walk && k <= c;) {
        const float tk = time(k);
        if (syncPending && u <= q && q < tk) {
            v = v + (q - u) * s;
            applyBreakpoint(0, elapsedFraction(e - q, delta));
            u = 0.0f;
            e = delta * syncFraction;
            syncPending = false;
            k = 0;
            continue;
        }
        if (u <= tk && tk < e) {
            v = v + (tk - u) * s;
            applyBreakpoint(k, elapsedFraction(e - tk, delta));
            if (tk >= 1.0f) {
                e = e - 1.0f;
                u = 0.0f;
                wrapped = true;
                if (++wraps >= kMaxWraps)
                    break;
                k = 0;
                continue;
            }
            u = tk;
        }
        ++k;
    }
    if (e >= 1.0f)
        e = e - std::floor(e); // only after the wrap limit: keep the phase below one cycle
    wrapFraction = wrapped ? e / delta : -2.0f;

    // End-of-sample check: the list at the new phase against the integrated value.
    const float integrated = v + (e - u) * s;
    float recomputed = integrated;
    float recomputedSlope = s;
    for (int32_t k = 0; k < c; ++k) {
        if (e < time(k + 1)) {
            recomputed = values[k] + (e - times[k]) * slopes[k];
            recomputedSlope = slopes[k];
            break;
        }
    }
    if constexpr (Corrections) {
        if (std::fabs(integrated - recomputed) > 0.1f)
            addStep(ring, 0.0f, recomputed - v, weight);
        if (std::fabs(s - recomputedSlope) > 0.1f)
            addRamp(ring, 0.0f, (recomputedSlope - s) * delta, weight);
    }
    osc.phase = e;
    osc.value = recomputed;
    osc.slope = recomputedSlope;
    return recomputed;
}
