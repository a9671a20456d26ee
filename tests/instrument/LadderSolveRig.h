#pragma once
/**
 * The Ladder's loop on one voice, solved two ways for the tests that compare them: the
 * four-candidate bracketing search (`BracketVoice`) and the per-lane solve on one lane
 * (`LaneVoice`), with the quality levels' oversampling and tolerances.
 */
#include "LadderBracketStep.h"

#include "ObjectLibrary/DSP/KT_BracketSolver.h"
#include "Projects/Zarn/LowPass/KT_ZarnLadderCore.h"

#include <cstdint>

namespace LadderSolveRig {

using namespace KT_ZarnLadder;

/** The tolerances of qualities 1 and 2, and of quality 3. */
constexpr float kCoarse = 1.0f / 2048.0f;
constexpr float kFine = 1.0f / 524288.0f;

/** One voice's loop solved by the four-candidate bracketing search on its record. */
struct BracketVoice {
    alignas(16) KT_FilterCoeffs state {};
    KT_SolverFields fields {};
    float history[3] = {};

    BracketVoice()
    {
        clearState(state);
        fields.clear();
    }

    template <int32_t Mode>
    void step(const KT_FilterCoeffs& coeffs, float x, float inGain, float k, float tolerance)
    {
        ladderBracketStep<Mode>(state, fields, coeffs, history, x, inGain, k, tolerance);
        history[2] = history[1];
        history[1] = history[0];
        history[0] = state.x0;
    }
    float tap() const { return state.x1; }
};

/** One voice's loop solved by the lane solve, as the renders run it alone. */
struct LaneVoice {
    LadderLanes<float> m {};
    GuessLanes<float> guess {};
    float history[3] = {};

    LaneVoice()
    {
        KT_SolverFields fields {};
        fields.clear();
        guess = { fields.predicted, fields.prevError };
    }

    template <int32_t Mode>
    void step(const KT_FilterCoeffs& coeffs, float x, float inGain, float k, float tolerance)
    {
        stepSolvedLanes<Mode>(m, guess, coeffs.c[0], coeffs.c[1], coeffs.c[2], x, inGain, k,
            history[0], history[1], history[2], tolerance);
        history[2] = history[1];
        history[1] = history[0];
        history[0] = m.feedback;
    }
    float tap() const { return m.tap; }
};

/** A quality level's loop: the oversampling, the tolerance, and the rate it runs at. */
struct Quality {
    int32_t level;
    int32_t oversampling() const { return level >= 2 ? 4 : 2; }
    float tolerance() const { return level == 3 ? kFine : kCoarse; }
};

/** The coefficients of a cutoff in Hz at host rate `rate` for a quality's oversampling. */
inline KT_FilterCoeffs coefficientsAt(double rate, Quality q, float cutoff, float resonance)
{
    KT_FilterCoeffs c {};
    untunedCoefficients(c, cutoff / float(q.oversampling()), resonance, float(1.0 / rate));
    return c;
}

template <class Voice>
inline void stepMode(
    int32_t mode, Voice& v, const KT_FilterCoeffs& c, float x, float gain, float k, float tolerance)
{
    if (mode == 0)
        v.template step<0>(c, x, gain, k, tolerance);
    else
        v.template step<1>(c, x, gain, k, tolerance);
}

} // namespace LadderSolveRig
