#pragma once
/**
 * `addBlepResidual`: adds one band-limited correction (a tabulated residual at one fractional
 * position, times a gain) into correction rings of 256 slots, tap a landing on slot
 * position + a (wrapping) for the 255 taps a correction touches.
 *
 * The residual's value at tap a is its element at phase k, or with `Interpolate` the linear
 * interpolation towards phase k + 1 by r: c = e(k) + (e(k + 1) - e(k)) r. Each ring then gets
 * slot += gain x c. The taps go four at a time through the table's phase-major rows, in the two
 * runs of slots on either side of the ring's wrap; every lane does the scalar operation, so each
 * slot comes out exactly as one tap at a time would leave it. Several rings share one lookup,
 * each with its own gain, taken in order.
 *
 * Thread contract: audio thread or voice worker, on rings the caller owns; the table is read-only.
 */
#include "KantilFrame/Math/KT_VF.h"
#include "ObjectLibrary/DSP/KT_BlepTable.h"

#include <cstdint>

namespace KT_BlepCorrectionDetail {

/** Taps [firstTap, firstTap + length) into slots [firstSlot, firstSlot + length) of each ring. */
template <bool Interpolate>
inline void addRun(const float* row, const float* next, float r, float* const* rings,
    const float* gains, int32_t count, int32_t firstTap, int32_t firstSlot, int32_t length)
{
    int32_t i = 0;
    for (; i + 4 <= length; i += 4) {
        VF c = VF::loadu(row + firstTap + i);
        if constexpr (Interpolate)
            c = c + (VF::loadu(next + firstTap + i) - c) * VF(r);
        for (int32_t e = 0; e < count; ++e) {
            float* slots = rings[e] + firstSlot + i;
            (VF::loadu(slots) + VF(gains[e]) * c).storeu(slots);
        }
    }
    for (; i < length; ++i) {
        float c = row[firstTap + i];
        if constexpr (Interpolate)
            c = c + (next[firstTap + i] - c) * r;
        for (int32_t e = 0; e < count; ++e)
            rings[e][firstSlot + i] += gains[e] * c;
    }
}

} // namespace KT_BlepCorrectionDetail

/**
 * Adds gains[e] x the residual of `table` at phase k (0..128; interpolated towards k + 1 by r
 * when `Interpolate`) into the 255 slots of rings[e] from `position` on, for e = 0..count-1.
 * Audio thread or voice worker.
 */
template <bool Interpolate>
inline void addBlepResidual(const KT_BlepTable& table, int32_t k, float r, uint8_t position,
    float* const* rings, const float* gains, int32_t count)
{
    using KT_BlepCorrectionDetail::addRun;
    const float* row = table.byPhase + k * KT_BlepTable::kTaps;
    const float* next = row + KT_BlepTable::kTaps;
    constexpr int32_t kRing = 256;
    const int32_t beforeWrap
        = kRing - position < KT_BlepTable::kUsedTaps ? kRing - position : KT_BlepTable::kUsedTaps;
    addRun<Interpolate>(row, next, r, rings, gains, count, 0, position, beforeWrap);
    addRun<Interpolate>(
        row, next, r, rings, gains, count, beforeWrap, 0, KT_BlepTable::kUsedTaps - beforeWrap);
}
