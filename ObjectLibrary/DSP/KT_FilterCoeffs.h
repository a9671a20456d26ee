#pragma once
/**
 * The coefficient records of the filter renders.
 *
 * `KT_FilterCoeffs` is the scalar record: twelve coefficients, the number in use (or, where a
 * render keeps its state in the same shape, the number of state values), then up to three extra
 * values whose meaning belongs to the render. `KT_FilterCoeffs4` is its four-lane form, each
 * coefficient spread over all lanes, as the four-lane renders consume it; `broadcastCoefficients`
 * and `broadcastCoefficients2` build it.
 *
 * Thread contract: plain records and pure functions; any thread.
 */
#include "ObjectLibrary/DSP/KT_Vec4.h"

#include <cstddef>
#include <cstdint>

/** Scalar coefficient (or state) record. */
struct alignas(16) KT_FilterCoeffs {
    float c[12];
    /** Coefficients (or state values) in use. */
    int32_t count;
    float x0;
    float x1;
    float x2;
};
static_assert(sizeof(KT_FilterCoeffs) == 64);
static_assert(offsetof(KT_FilterCoeffs, count) == 48 && offsetof(KT_FilterCoeffs, x0) == 52);

/** Four-lane record: coefficient j in every lane of c[j]. */
struct alignas(16) KT_FilterCoeffs4 {
    Vec4 c[12];
    /** Copied bit for bit from the scalar record. */
    int32_t count;
    /** The first extra value in every lane. */
    Vec4 x0;
    /** The second extra value in every lane (filled only by `broadcastCoefficients2`). */
    Vec4 x1;
};
static_assert(offsetof(KT_FilterCoeffs4, count) == 192 && offsetof(KT_FilterCoeffs4, x0) == 208);

/** Flat source of `broadcastCoefficients2`: 12 coefficients, the count word, two extras. */
constexpr int32_t kFilterCoeffsFlatSize = 15;

/**
 * Spreads each coefficient of `src` over the four lanes of the matching vector of `dst`, copies
 * the count word bit for bit and spreads `x0`. `src` must be 16-byte aligned. Returns `dst`.
 */
KT_FilterCoeffs4* broadcastCoefficients(KT_FilterCoeffs4* dst, const KT_FilterCoeffs* src);

/**
 * The same from a flat, 16-byte aligned array of `kFilterCoeffsFlatSize` floats: element 12 is
 * the count word (its bits), element 13 goes to `x0` and element 14 to `x1`. Returns `dst`.
 */
KT_FilterCoeffs4* broadcastCoefficients2(KT_FilterCoeffs4* dst, const float* src);
