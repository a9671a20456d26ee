// The Triple VCO's breakpoint waveforms and their band-limited walk.

#include "Projects/Zarn/Oscillator/KT_TripleVcoCore.h"

#include "Projects/Zarn/Oscillator/KT_ZarnOscDiagnostics.h"

#include <cmath>

namespace {

constexpr int32_t kRes = KT_BlepTable::kResolution;
/** How often one sample may pass the cycle end; a sane walk wraps at most once. */
constexpr int32_t kMaxWraps = 4;

/** A fraction limited to 0..1; one that is not a number becomes 0 before it indexes a table. */
float clampFraction(float x)
{
    if (!(x > 0.0f))
        return 0.0f;
    return x < 1.0f ? x : 1.0f;
}

/** The fraction of the sample since an instant `elapsed` ago, reporting an overlong one. */
float elapsedFraction(float elapsed, float increment)
{
    if (elapsed > increment)
        KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kEdgeFraction,
            "KT_ZarnOsc: breakpoint %f increments ago", double(elapsed / increment));
    return clampFraction(elapsed / increment);
}

/** Segment count limited to the record's room (two segments); not a number counts as two. */
int32_t segmentCount(float count)
{
    if (count >= 2.0f || count != count)
        return 2;
    return count >= 1.0f ? 1 : 0;
}

} // namespace

KT_ShapeSegments buildShapeSegments(float d)
{
    float t1, s0, s1;
    if (d < 0.25f) {
        t1 = 1.0f - 2.0f * d;
        s0 = 2.0f / t1;
        s1 = -2.0f / t1;
    } else if (d < 0.5f) {
        t1 = 1.0f - 2.0f * d;
        s0 = 1.0f / d;
        s1 = -1.0f / d;
    } else if (d < 0.75f) {
        t1 = 2.0f * d - 1.0f;
        s0 = 0.0f;
        s1 = -2.0f * (3.0f - 4.0f * d);
    } else {
        t1 = 2.0f * d - 1.0f;
        s0 = 0.0f;
        s1 = 0.0f;
    }
    return KT_ShapeSegments { { 0.0f, t1, 1.0f }, { -1.0f, 1.0f, -1.0f }, { s0, s1, s0 }, 2.0f };
}

void KT_TripleVcoCore::addStep(const KT_TripleVcoRing& ring, float x, float h, float w)
{
    const float scaled = static_cast<float>(kRes) * clampFraction(x);
    const int32_t whole = static_cast<int32_t>(scaled);
    const int32_t k = whole < kRes - 1 ? whole : kRes - 1;
    const float r = scaled - static_cast<float>(k);
    const float* table = ring.step->values;
    const float gain = 0.5f * h * w;
    for (int32_t a = 0; a < KT_BlepTable::kUsedTaps; ++a) {
        const float* row = table + a * kRes + k;
        float c = row[0];
        if (whole <= kRes - 2)
            c = c + (row[1] - c) * r;
        ring.ring[static_cast<uint8_t>(ring.position + a)] += gain * c;
    }
}

void KT_TripleVcoCore::addRamp(const KT_TripleVcoRing& ring, float x, float g, float w)
{
    const float scaled = static_cast<float>(kRes) * clampFraction(x);
    const int32_t k = static_cast<int32_t>(scaled); // 0..128: the next tap's phase 0 at 128
    const float r = scaled - static_cast<float>(k);
    const float* table = ring.ramp->values;
    const float gain = g * w;
    for (int32_t a = 0; a < KT_BlepTable::kUsedTaps; ++a) {
        const float* row = table + a * kRes + k;
        const float c = row[0] + (row[1] - row[0]) * r;
        ring.ring[static_cast<uint8_t>(ring.position + a)] += gain * c;
    }
}

float KT_TripleVcoCore::walkSample(KT_TripleVcoOsc& osc, float increment,
    const KT_ShapeSegments& list, float weight, const KT_TripleVcoRing& ring, float syncFraction,
    float& wrapFraction)
{
    const int32_t c = segmentCount(list.count);
    // The breakpoint after the last segment is the cycle end, whatever the list holds there.
    const auto time = [&](int32_t k) { return k == c ? 1.0f : list.times[k]; };
    const float delta = increment;
    float u = osc.phase;
    float e = osc.phase + delta;
    float v = osc.value;
    float s = osc.slope;

    // Applies breakpoint k's value and slope at fraction x (sync restarts use breakpoint 0's).
    const auto applyBreakpoint = [&](int32_t k, float x) {
        const float vk = list.values[k];
        if (vk != kShapeNoChange && vk != v) {
            addStep(ring, x, vk - v, weight);
            v = vk;
        }
        const float sk = list.slopes[k];
        if (sk != kShapeNoChange && sk != s) {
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
    for (int32_t k = 0; k <= c;) {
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
            recomputed = list.values[k] + (e - list.times[k]) * list.slopes[k];
            recomputedSlope = list.slopes[k];
            break;
        }
    }
    if (std::fabs(integrated - recomputed) > 0.1f)
        addStep(ring, 0.0f, recomputed - v, weight);
    if (std::fabs(s - recomputedSlope) > 0.1f)
        addRamp(ring, 0.0f, (recomputedSlope - s) * delta, weight);
    osc.phase = e;
    osc.value = recomputed;
    osc.slope = recomputedSlope;
    return recomputed;
}
