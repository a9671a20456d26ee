#pragma once
/**
 * `Vec4`: four floats in one 16-byte aligned block, lane 0 first, as the filter renders keep
 * them in their state and coefficient records; and the small four-lane routines they are built
 * from. Each routine writes its result to `out` and returns `out`; inputs are read with aligned
 * loads, so every `Vec4` must lie on a 16-byte boundary (the type's alignment sees to that).
 *
 * Lane masks (from `vec4Less`, `vec4LessEqual`) have all 32 bits set where the relation holds
 * and all clear where it does not; a NaN in either operand gives a clear lane.
 *
 * Thread contract: pure; any thread.
 */
#include "KantilFrame/Math/KT_VF.h"

struct alignas(16) Vec4 {
    float lane[4];

    VF load() const { return VF::load(lane); }
    void store(VF v) { v.store(lane); }
};
static_assert(sizeof(Vec4) == 16 && alignof(Vec4) == 16);

/** Lane by lane a * b. */
inline Vec4* vec4Mul(Vec4* out, const Vec4* a, const Vec4* b)
{
    out->store(a->load() * b->load());
    return out;
}

/** Lane by lane a - b. */
inline Vec4* vec4Sub(Vec4* out, const Vec4* a, const Vec4* b)
{
    out->store(a->load() - b->load());
    return out;
}

/** Lane by lane a + b. */
inline Vec4* vec4Add(Vec4* out, const Vec4* a, const Vec4* b)
{
    out->store(a->load() + b->load());
    return out;
}

/** Lane by lane a / b: a true division, not an estimate. */
inline Vec4* vec4Div(Vec4* out, const Vec4* a, const Vec4* b)
{
    out->store(a->load() / b->load());
    return out;
}

/** Lane by lane 0 - a (so both +0 and -0 give +0). */
inline Vec4* vec4Negate(Vec4* out, const Vec4* a)
{
    out->store(VF() - a->load());
    return out;
}

/** Bitwise a AND b: keeps the lanes of a where the mask b is set. */
inline Vec4* vec4And(Vec4* out, const Vec4* a, const Vec4* b)
{
    out->store(a->load() & b->load());
    return out;
}

/** Mask of a < b (clear where either is NaN). */
inline Vec4* vec4Less(Vec4* out, const Vec4* a, const Vec4* b)
{
    out->store(cmpLt(a->load(), b->load()));
    return out;
}

/** Mask of b <= a: the second input at most the first (clear where either is NaN). */
inline Vec4* vec4LessEqual(Vec4* out, const Vec4* a, const Vec4* b)
{
    out->store(cmpLe(b->load(), a->load()));
    return out;
}
