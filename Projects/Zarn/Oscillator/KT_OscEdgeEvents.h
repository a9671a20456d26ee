#pragma once
/**
 * `KT_OscEdgeEvents`: the edges one oscillator crossed within one render sample, and their
 * band-limited step corrections.
 *
 * An analog render records each discontinuity of a naive waveform as an event: the fraction t
 * of the current render sample that has elapsed since the edge (0..1), a weight w (minus half
 * the jump, so a rise from -1 to +1 weighs -1) and the correction ring the oscillator owns. The
 * naive sample goes into the ring 128 slots ahead of the position q; `apply` then subtracts
 * w x residual from the 255 slots around it (slot q + a for tap a), so that the ring, read at q,
 * carries the band-limited waveform 128 samples late.
 *
 * Events are applied from the last to the first. Events that lie within 0.7/128 of a sample of
 * each other share one table lookup (the earlier ones, examined backwards from the applied one
 * until the first that is farther away, take its interpolated residual with their own weight
 * and ring, and are not applied again).
 *
 * The list holds `Capacity` events, the most that the recording model can produce in one
 * sample, so no edge is ever lost; a model may expect fewer and reports the excess. Should a
 * caller record more than the room, the surplus is dropped and reported, never written past
 * the list. A fraction outside 0..1, or one that is not a number, is reported and clamped
 * (NaN to 0) before it indexes the table.
 *
 * Thread contract: one object per render call (stack), audio thread or voice worker; the table
 * is read-only.
 */
#include "ObjectLibrary/DSP/KT_BlepCorrection.h"
#include "ObjectLibrary/DSP/KT_BlepTable.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscDiagnostics.h"

#include <cmath>
#include <cstdint>

/** Events closer than this (in samples) share one table lookup. */
inline constexpr float kOscEdgeShareDistance = 0.7f / 128.0f;
/** Most events one lookup serves (the largest edge list). */
inline constexpr int32_t kOscEdgeMaxShared = 16;

/**
 * t clamped to 0..1 for a table lookup; a t outside that range, or not a number (which maps to
 * 0), is reported with its weight. Audio thread or voice worker.
 */
inline float clampEdgeFraction(float t, float weight)
{
    if (t >= 0.0f && t <= 1.0f)
        return t;
    KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kEdgeFraction,
        "KT_ZarnOsc: edge fraction %f outside 0..1 (weight %f), clamped", double(t),
        double(weight));
    return t > 1.0f ? 1.0f : 0.0f;
}

/**
 * Subtracts weight x the step residual at fraction t from the 255 ring slots from `position`
 * on, for up to `kOscEdgeMaxShared` rings. The caller has clamped t to 0..1. Audio thread or
 * voice worker.
 */
inline void applyStepResidual(const KT_BlepTable& table, float t, uint8_t position,
    float* const* rings, const float* weights, int32_t count)
{
    const float x = t * static_cast<float>(KT_BlepTable::kResolution);
    int32_t j = static_cast<int32_t>(x);
    if (j > KT_BlepTable::kResolution - 1)
        j = KT_BlepTable::kResolution - 1;
    const float g = x - static_cast<float>(j);
    if (count > kOscEdgeMaxShared)
        count = kOscEdgeMaxShared;
    // Adding -w x c is subtracting w x c, to the bit.
    float gains[kOscEdgeMaxShared];
    for (int32_t e = 0; e < count; ++e)
        gains[e] = -weights[e];
    if (j < KT_BlepTable::kResolution - 1)
        addBlepResidual<true>(table, j, g, position, rings, gains, count);
    else
        addBlepResidual<false>(table, j, g, position, rings, gains, count);
}

template <int32_t Capacity> class KT_OscEdgeEvents {
public:
    static_assert(
        Capacity > 0 && Capacity <= kOscEdgeMaxShared, "an edge list holds a handful of events");

    /** Records an edge of this sample; beyond `Capacity` the edge is dropped and reported. */
    void record(float fraction, float weight, float* ring)
    {
        if (mCount < Capacity) {
            mFraction[mCount] = fraction;
            mWeight[mCount] = weight;
            mRing[mCount] = ring;
            ++mCount;
            return;
        }
        KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kEdgeDropped,
            "KT_ZarnOsc: edge list full (%f events), edge dropped", double(Capacity));
    }

    int32_t size() const { return mCount; }
    float fraction(int32_t i) const { return mFraction[i]; }
    float weight(int32_t i) const { return mWeight[i]; }

    /**
     * Applies every recorded edge as a step correction around ring position `position` and
     * empties the list. More than `expected` events are reported (and applied).
     */
    void apply(const KT_BlepTable& table, uint8_t position, int32_t expected)
    {
        // Most samples cross no edge: nothing to report or apply.
        if (mCount == 0 && expected >= 0)
            return;
        applyRecorded(table, position, expected);
    }

private:
    // Out of line: edges are rare, and the corrections would crowd the renders' sample loops.
    [[gnu::noinline]] void applyRecorded(
        const KT_BlepTable& table, uint8_t position, int32_t expected)
    {
        if (mCount > expected)
            KT_ZarnOscDiagnostics::report(KT_ZarnOscDiagnostics::kEdgeCount,
                "KT_ZarnOsc: %f edges in one sample", double(mCount));
        float t[Capacity];
        for (int32_t i = 0; i < mCount; ++i)
            t[i] = clampEdgeFraction(mFraction[i], mWeight[i]);
        int32_t last = mCount - 1;
        while (last >= 0) {
            int32_t first = last;
            while (first > 0 && std::fabs(t[first - 1] - t[last]) < kOscEdgeShareDistance)
                --first;
            float* rings[Capacity];
            float weights[Capacity];
            int32_t n = 0;
            for (int32_t e = last; e >= first; --e) {
                rings[n] = mRing[e];
                weights[n] = mWeight[e];
                ++n;
            }
            applyStepResidual(table, t[last], position, rings, weights, n);
            last = first - 1;
        }
        mCount = 0;
    }

    int32_t mCount = 0;
    float mFraction[Capacity];
    float mWeight[Capacity];
    float* mRing[Capacity];
};
