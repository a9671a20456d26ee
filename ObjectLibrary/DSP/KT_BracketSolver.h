#pragma once
/**
 * `KT_BracketSolver`: the four-lane bracketing search that removes the one-sample delay from a
 * filter's feedback loop. Each oversampled sample it looks for the value f that the loop returns
 * unchanged (f = Phi(f)), evaluating four candidates at once in the lanes of a `VF`:
 *
 * 1. Guess: the parabola through the last three solved values, extrapolated one sample, minus the
 *    predicted error `predicted`.
 * 2. Expansion: four candidates around the guess at +-W and +-W/2 (W = `width` + 1e-7), widened by
 *    1.5 per pass until two neighbouring lanes bracket a sign change of the residual f - Phi(f).
 * 3. Refinement: while the bracket is wider than the tolerance (at most 50 rounds), a secant point
 *    is placed among four probes crowded towards the better end, and the first neighbouring pair
 *    with a sign change becomes the new bracket.
 * 4. The caller commits the chosen lane of the last evaluation and reports the committed value to
 *    `adapt`, which updates the first bracket's width and the error prediction.
 *
 * The adaptive width makes the common case one evaluation: the first four candidates bracket the
 * root within the tolerance. `solveFirstPass` is that case alone, for callers that keep it free
 * of calls and continue with `solveAfterFirstPass` when it does not settle; the lane scans form
 * the same lane products as a scalar scan would.
 *
 * The core supplies `VF evaluate(VF candidates)`: it returns the residual per lane and keeps, for
 * its own commit, whatever each lane computed; it must not touch the voice's stored state. The
 * search always ends: a NaN residual ends every scan at the first pair that holds it, and the
 * expansion stops after `kMaxExpansions` passes (far more than any core with a bounded Phi needs:
 * 1.5^kMaxExpansions times 1e-7 exceeds the float range), committing the lane with the smallest
 * residual.
 *
 * Thread contract: one solver per render call on the stack (audio thread or voice worker); no
 * allocation.
 */
#include "KantilFrame/Math/KT_VF.h"

#include <bit>
#include <cmath>
#include <cstdint>

/** The three values a solver keeps per voice between samples. */
struct KT_SolverFields {
    float width; ///< adaptive half-width of the first bracket
    float predicted; ///< predicted error of the next guess
    float prevError; ///< error of the last guess

    /** The state after a clear. */
    void clear()
    {
        width = 1e-8f;
        predicted = 1e-6f;
        prevError = 0.0f;
    }
};

/** The first evaluation of a sample, handed from `solveFirstPass` to `solveAfterFirstPass`. */
struct KT_SolverFirstPass {
    VF candidates;
    VF residuals;
};

class KT_BracketSolver {
public:
    static constexpr int32_t kMaxRounds = 50;
    static constexpr int32_t kMaxExpansions = 256;

    explicit KT_BracketSolver(const KT_SolverFields& fields)
        : mFields(fields)
    {
    }

    /** The fields as they stand after the last `adapt`. */
    const KT_SolverFields& fields() const { return mFields; }

    /** The guess of the last `solve`. */
    float guess() const { return mGuess; }

    /** Refinement rounds of the last `solve` (0 when the first bracket met the tolerance). */
    int32_t rounds() const { return mRounds; }

    /**
     * Solves one sample. h0 (newest), h1, h2 are the last three committed values. Returns the lane
     * (0..3) of the core's last evaluation that the caller commits.
     */
    template <class Core> int32_t solve(Core& core, float h0, float h1, float h2, float tolerance)
    {
        KT_SolverFirstPass pass;
        const int32_t lane = solveFirstPass(core, h0, h1, h2, tolerance, pass);
        return lane >= 0 ? lane : solveAfterFirstPass(core, h0, h1, h2, tolerance, pass);
    }

    /**
     * The common case of `solve` alone: its first evaluation. Returns the lane that `solve`
     * returns when those four candidates bracket the root within the tolerance. Otherwise it
     * returns -1 and leaves the first evaluation in `pass` for `solveAfterFirstPass`; `pass` is
     * written only then, so a caller that keeps the common case free of calls keeps its core in
     * registers.
     */
    template <class Core>
    [[gnu::always_inline]] inline int32_t solveFirstPass(
        Core& core, float h0, float h1, float h2, float tolerance, KT_SolverFirstPass& pass)
    {
        const Start start = begin(h0, h1, h2);
        const VF f = firstCandidates(start);
        const VF d = core.evaluate(f);
        const int32_t pair = firstSignChange(d);
        if (pair >= 0) {
            const Bracket bracket = bracketOf(f, d, pair);
            if (bracket.within(tolerance))
                return bracket.chosen;
        }
        pass.candidates = f;
        pass.residuals = d;
        return -1;
    }

    /**
     * The rest of `solve` after `solveFirstPass` declined, with the same history and tolerance:
     * the expansion or the refinement, which ends with at least one evaluation of its own. `core`
     * may be a fresh core for the same sample (its evaluations are what the caller commits).
     */
    template <class Core>
    int32_t solveAfterFirstPass(
        Core& core, float h0, float h1, float h2, float tolerance, const KT_SolverFirstPass& pass)
    {
        const Start start = begin(h0, h1, h2);
        const int32_t pair = firstSignChange(pass.residuals);
        if (pair < 0)
            return expand(core, start, tolerance);
        return refine(core, bracketOf(pass.candidates, pass.residuals, pair), tolerance);
    }

    /** After the commit: learns from the miss of the guess. */
    void adapt(float committed)
    {
        const float e = mGuess - committed;
        const float deviation = std::fabs(mFields.predicted - e);
        if (deviation > mFields.width)
            mFields.width = 1.1f * deviation;
        else
            mFields.width = (mFields.width - deviation) * 0.99f + deviation;
        mFields.predicted = 2.0f * e - mFields.prevError;
        mFields.prevError = e;
    }

private:
    /** Where a sample's search starts: the centre z and the first half-width W. */
    struct Start {
        float z;
        float halfWidth;
    };

    /** A bracket (lo, hi) with its residuals and the lane chosen so far. */
    struct Bracket {
        float cLo, dLo, cHi, dHi;
        int32_t chosen;

        /** The bracket is no wider than the tolerance (its width taken in double precision). */
        bool within(float tolerance) const
        {
            return !(std::fabs(static_cast<double>(cLo) - static_cast<double>(cHi)) > tolerance);
        }
    };

    /** The guess (the parabola through the history, one sample on) and the search's start. */
    [[gnu::always_inline]] inline Start begin(float h0, float h1, float h2)
    {
        const float c = (h0 - (h1 + h1) + h2) * 0.5f;
        const float b = (h1 - h2) - c;
        mGuess = b * 3.0f + h2 + c * 9.0f;
        mRounds = 0;
        return Start { mGuess - mFields.predicted, mFields.width + 1e-7f };
    }

    /** The candidates of an expansion pass with spread s: z + sW, z + sW/2, z - sW/2, z - sW. */
    static VF candidates(const Start& start, float spread)
    {
        return VF(start.z) - VF(spread * start.halfWidth) * VF(-1.0f, -0.5f, 0.5f, 1.0f);
    }

    /** The first pass's candidates (spread 1, so the half-width enters unscaled). */
    static VF firstCandidates(const Start& start)
    {
        return VF(start.z) - VF(start.halfWidth) * VF(-1.0f, -0.5f, 0.5f, 1.0f);
    }

    /**
     * The first pair (k, k + 1) whose residual product d[k] d[k + 1] is at most 0 or NaN; -1 for
     * none. The products are the scalar ones, lane by lane (an underflow to 0 counts as a sign
     * change, as it would in a scalar scan).
     */
    static int32_t firstSignChange(VF d)
    {
        const VF products = d * shuffleLanes<1, 2, 3, 3>(d);
        const int32_t positive = movemask(cmpGt(products, VF()));
        const uint32_t changes = ~static_cast<uint32_t>(positive) & 7u;
        return changes != 0 ? std::countr_zero(changes) : -1;
    }

    /** The bracket of lanes (pair, pair + 1); the lane with the smaller |d| (the lower on a tie).
     */
    [[gnu::always_inline]] static Bracket bracketOf(VF f, VF d, int32_t pair)
    {
        alignas(16) float fl[4];
        alignas(16) float dl[4];
        f.store(fl);
        d.store(dl);
        Bracket b { fl[pair], dl[pair], fl[pair + 1], dl[pair + 1], pair };
        if (std::fabs(b.dHi) < std::fabs(b.dLo))
            b.chosen = pair + 1;
        return b;
    }

    static int32_t smallestResidual(const float* d)
    {
        int32_t best = 0;
        for (int32_t k = 1; k < 4; ++k) {
            if (std::fabs(d[k]) < std::fabs(d[best]))
                best = k;
        }
        return best;
    }

    /**
     * std::fmin without a library call for numbers: the smaller, b when they compare equal (as
     * the library's minimum instruction gives, so +0 and -0 come out as before); a NaN takes
     * the library's path.
     */
    [[gnu::always_inline]] static float fminInline(float a, float b)
    {
        if (std::isnan(a) || std::isnan(b)) [[unlikely]]
            return std::fmin(a, b);
        return a < b ? a : b;
    }

    /** std::fmax in the same way: the larger, b when they compare equal. */
    [[gnu::always_inline]] static float fmaxInline(float a, float b)
    {
        if (std::isnan(a) || std::isnan(b)) [[unlikely]]
            return std::fmax(a, b);
        return a > b ? a : b;
    }

    static void swapPoints(float& c1, float& d1, float& c2, float& d2)
    {
        const float c = c1;
        const float d = d1;
        c1 = c2;
        d1 = d2;
        c2 = c;
        d2 = d;
    }

    /** Further expansion passes, after a first pass without a sign change. */
    template <class Core> int32_t expand(Core& core, const Start& start, float tolerance)
    {
        float spread = 1.5f;
        VF d;
        for (int32_t pass = 1; pass < kMaxExpansions; ++pass) {
            const VF f = candidates(start, spread);
            d = core.evaluate(f);
            const int32_t pair = firstSignChange(d);
            if (pair >= 0) {
                const Bracket bracket = bracketOf(f, d, pair);
                if (bracket.within(tolerance))
                    return bracket.chosen;
                return refine(core, bracket, tolerance);
            }
            spread = static_cast<float>(static_cast<double>(spread) * 1.5);
        }
        alignas(16) float dl[4];
        d.store(dl);
        return smallestResidual(dl);
    }

    /** The refinement rounds from a bracket wider than the tolerance; returns the chosen lane. */
    template <class Core> int32_t refine(Core& core, Bracket bracket, float tolerance)
    {
        float cLo = bracket.cLo;
        float dLo = bracket.dLo;
        float cHi = bracket.cHi;
        float dHi = bracket.dHi;
        int32_t chosen = bracket.chosen;
        alignas(16) float f[4];
        alignas(16) float d[4];
        for (int32_t round = 0; round < kMaxRounds
             && std::fabs(static_cast<double>(cLo) - static_cast<double>(cHi)) > tolerance;
             ++round) {
            ++mRounds;
            if (std::fabs(dLo) > std::fabs(dHi)) {
                swapPoints(cLo, dLo, cHi, dHi);
            }
            // (cLo, dLo) is now the point with the smaller residual.
            float ca = cLo, da = dLo, cb = cHi, db = dHi;
            VF probes;
            bool secant = false;
            float x = 0.0f;
            if (std::fabs(da - db) > 1e-10f) {
                const float diff = da - db;
                const float r0 = rcpEstimate(VF(diff)).lane0();
                const float r = r0 - (r0 * diff - 1.0f) * r0;
                x = ca - (ca - cb) * da * r;
                secant = (ca < x && x < cb) || (cb < x && x < ca);
            }
            if (secant) {
                if (cb < ca)
                    swapPoints(ca, da, cb, db);
                const float t0 = ca * 0.9997f + cb * 0.0003f;
                const float t1 = ca * 0.9897f + cb * 0.0103f;
                const float t2 = ca * 0.619f + cb * 0.381f;
                probes = VF(fminInline(x, t0), fminInline(fmaxInline(x, t0), t1),
                    fminInline(fmaxInline(x, t1), t2), fmaxInline(x, t2));
            } else {
                probes = VF(ca) * VF(0.9997f, 0.9897f, 0.9602f, 0.619f)
                    + VF(cb) * VF(0.0003f, 0.0103f, 0.0398f, 0.381f);
            }
            probes.store(f);
            core.evaluate(probes).store(d);

            // Six points in a row: a, lanes 0..3, b.
            const float* left = &ca;
            const float* leftD = &da;
            int32_t found = -1;
            for (int32_t k = 0; k < 4; ++k) {
                if (!(*leftD * d[k] > 0.0f)) {
                    found = k;
                    break;
                }
                left = &f[k];
                leftD = &d[k];
            }
            if (found >= 0) {
                cLo = *left;
                dLo = *leftD;
                cHi = f[found];
                dHi = d[found];
                chosen = found;
            } else {
                cLo = f[3];
                dLo = d[3];
                cHi = cb;
                dHi = db;
                chosen = 3;
            }
        }
        return chosen;
    }

    KT_SolverFields mFields;
    float mGuess = 0.0f;
    int32_t mRounds = 0;
};
