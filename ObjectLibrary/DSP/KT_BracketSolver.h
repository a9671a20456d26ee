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

    /**
     * Solves one sample. h0 (newest), h1, h2 are the last three committed values. Returns the lane
     * (0..3) of the core's last evaluation that the caller commits.
     */
    template <class Core> int32_t solve(Core& core, float h0, float h1, float h2, float tolerance)
    {
        const float c = (h0 - (h1 + h1) + h2) * 0.5f;
        const float b = (h1 - h2) - c;
        mGuess = b * 3.0f + h2 + c * 9.0f;
        const float z = mGuess - mFields.predicted;
        const float halfWidth = mFields.width + 1e-7f;
        float spread = 1.0f;

        alignas(16) float f[4];
        alignas(16) float d[4];
        int32_t pair = -1;
        for (int32_t pass = 0; pass < kMaxExpansions; ++pass) {
            const VF candidates = VF(z) - VF(spread * halfWidth) * VF(-1.0f, -0.5f, 0.5f, 1.0f);
            candidates.store(f);
            core.evaluate(candidates).store(d);
            pair = firstSignChange(d);
            if (pair >= 0)
                break;
            spread = static_cast<float>(static_cast<double>(spread) * 1.5);
        }
        if (pair < 0)
            return smallestResidual(d);

        float cLo = f[pair];
        float dLo = d[pair];
        float cHi = f[pair + 1];
        float dHi = d[pair + 1];
        int32_t chosen = std::fabs(dHi) < std::fabs(dLo) ? pair + 1 : pair;

        for (int32_t round = 0; round < kMaxRounds
             && std::fabs(static_cast<double>(cLo) - static_cast<double>(cHi)) > tolerance;
             ++round) {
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
                probes = VF(std::fmin(x, t0), std::fmin(std::fmax(x, t0), t1),
                    std::fmin(std::fmax(x, t1), t2), std::fmax(x, t2));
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
    /** The first pair (k, k + 1) whose residual product is at most 0 or NaN; -1 for none. */
    static int32_t firstSignChange(const float* d)
    {
        for (int32_t k = 0; k < 3; ++k) {
            if (!(d[k] * d[k + 1] > 0.0f))
                return k;
        }
        return -1;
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

    static void swapPoints(float& c1, float& d1, float& c2, float& d2)
    {
        const float c = c1;
        const float d = d1;
        c1 = c2;
        d1 = d2;
        c2 = c;
        d2 = d;
    }

    KT_SolverFields mFields;
    float mGuess = 0.0f;
};
