#pragma once
/**
 * `KT_LaneSolve`: removes the one-sample delay from a filter's feedback loop by solving
 * f = Phi(f) for each lane on its own, written once over the lane type: `float` (one loop) or
 * `VF` (four loops, one per lane, each its own voice). One evaluation of the loop serves every
 * lane, and each lane's result is bit for bit what the `float` form gives on that lane's values:
 * the lanes only share the control flow (the rounds go on while any lane is unfinished), a
 * finished lane keeps its candidate, and re-evaluating the same candidate repeats its results
 * exactly.
 *
 * The loops it is made for feed back negatively: Phi does not increase with f, so the residual
 * R(f) = f - Phi(f) rises with a slope of at least 1. Hence |R(f)| <= e puts f within e of the
 * root, and f and Phi(f) always lie on either side of it. Per lane:
 * 1. The caller's start (its prediction of the root) is evaluated; a lane whose residual is
 *    within the residual tolerance is done (the common case: one evaluation for all lanes).
 * 2. Phi of the start is evaluated: the two points bracket the root.
 * 3. Regula falsi with the Illinois rule on the bracket (the end kept twice has its residual
 *    halved), the bisection where the false-position point would not fall strictly inside, until
 *    the residual is within the residual tolerance or the bracket within the width tolerance
 *    (the latest point is one of its ends).
 * A lane whose two first points do not bracket the root (a loop whose Phi rises, which the
 * models only reach through rounding) iterates f = Phi(f) until a pair brackets it. A NaN
 * residual ends its lane; every lane ends after `kMaxEvaluations` evaluations at most.
 *
 * The loop supplies `T evaluate(T f)`, which returns R(f) per lane and keeps that evaluation's
 * results for its commit, and `T feedback()`, Phi of its last evaluation. When `solve` returns,
 * the loop's last evaluation is every lane's final one.
 *
 * Thread contract: pure functions over stack objects, any thread; no allocation.
 */
#include "KantilFrame/Math/KT_VF.h"

#include <cmath>
#include <cstdint>

namespace KT_LaneSolve {

/** Evaluations of the loop per sample at most, the first two included. */
constexpr int32_t kMaxEvaluations = 24;

// ---- lane masks: bool for float, a `VF` mask for VF -------------------------------------------

[[gnu::always_inline]] inline bool less(float a, float b)
{
    return a < b;
}
[[gnu::always_inline]] inline VF less(VF a, VF b)
{
    return cmpLt(a, b);
}
[[gnu::always_inline]] inline bool both(bool a, bool b)
{
    return a && b;
}
[[gnu::always_inline]] inline VF both(VF a, VF b)
{
    return a & b;
}
[[gnu::always_inline]] inline bool either(bool a, bool b)
{
    return a || b;
}
[[gnu::always_inline]] inline VF either(VF a, VF b)
{
    return a | b;
}
/** a and not b. */
[[gnu::always_inline]] inline bool butNot(bool a, bool b)
{
    return a && !b;
}
[[gnu::always_inline]] inline VF butNot(VF a, VF b)
{
    return andNot(b, a);
}
[[gnu::always_inline]] inline bool differ(bool a, bool b)
{
    return a != b;
}
[[gnu::always_inline]] inline VF differ(VF a, VF b)
{
    return a ^ b;
}
[[gnu::always_inline]] inline float choose(bool mask, float ifSet, float ifClear)
{
    return mask ? ifSet : ifClear;
}
[[gnu::always_inline]] inline VF choose(VF mask, VF ifSet, VF ifClear)
{
    return select(mask, ifSet, ifClear);
}
[[gnu::always_inline]] inline bool all(bool mask)
{
    return mask;
}
[[gnu::always_inline]] inline bool all(VF mask)
{
    return movemask(mask) == 0xF;
}

/** |v| <= tolerance, or v is NaN (a NaN residual ends its lane rather than the round cap). */
[[gnu::always_inline]] inline bool settled(float v, float tolerance)
{
    return !(std::fabs(v) > tolerance);
}
[[gnu::always_inline]] inline VF settled(VF v, VF tolerance)
{
    return butNot(cmpEq(VF(), VF()), cmpGt(andNot(VF(-0.0f), v), tolerance));
}

/** The sign bit's test, lane by lane: v < 0. */
template <class T> [[gnu::always_inline]] inline auto negative(T v)
{
    return less(v, T(0.0f));
}

// ---- the solve ---------------------------------------------------------------------------------

/**
 * Solves f = Phi(f) in every lane from `start`: a lane ends where its residual is within
 * `residual` or its bracket within `width` (with `residual` <= `width`, its candidate is then
 * within `width` of the root; a smaller `residual` lands nearer). Returns each lane's last
 * candidate, the f of the loop's last evaluation (whose results the caller commits).
 */
template <class T, class Loop>
[[gnu::always_inline]] inline T solve(Loop& loop, T start, T residual, T width)
{
    T f = start;
    T d = loop.evaluate(f);
    auto done = settled(d, residual);
    if (all(done)) [[likely]]
        return f;

    // Phi of the start lies on the root's other side.
    T a = f;
    T da = d;
    f = choose(done, f, loop.feedback());
    d = loop.evaluate(f);
    done = either(done, settled(d, residual));
    T b = f;
    T db = d;
    auto bracketed = differ(negative(da), negative(db));
    for (int32_t n = 2; n < kMaxEvaluations && !all(done); ++n) {
        // (a, da) is the end kept from earlier rounds, (b, db) the latest point.
        const T secant = b - db * (b - a) / (db - da);
        const auto inside = either(
            both(less(a, secant), less(secant, b)), both(less(b, secant), less(secant, a)));
        const T step = choose(inside, secant, a * 0.5f + b * 0.5f);
        f = choose(done, f, choose(bracketed, step, loop.feedback()));
        d = loop.evaluate(f);
        const auto crossed = differ(negative(d), negative(db));
        const auto keepFar = butNot(bracketed, crossed);
        a = choose(keepFar, a, b);
        da = choose(keepFar, da * 0.5f, db);
        bracketed = either(bracketed, crossed);
        b = f;
        db = d;
        done = either(done, either(settled(d, residual), both(bracketed, settled(b - a, width))));
    }
    return f;
}

/** The same with one tolerance for the residual and the bracket. */
template <class T, class Loop>
[[gnu::always_inline]] inline T solve(Loop& loop, T start, T tolerance)
{
    return solve(loop, start, tolerance, tolerance);
}

} // namespace KT_LaneSolve
