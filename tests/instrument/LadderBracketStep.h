#pragma once
/**
 * One Ladder sample solved by the four-candidate bracketing search (`Loop4` and
 * `KT_BracketSolver`): the solve the per-lane solve is measured against, and what the core
 * tests check the search with. Moves the record, the solver's fields and nothing else; the
 * caller keeps the feedback history.
 */
#include "ObjectLibrary/DSP/KT_BracketSolver.h"
#include "Projects/Zarn/LowPass/KT_ZarnLadderCore.h"

#include <cstdint>

template <int32_t Mode>
inline void ladderBracketStep(KT_FilterCoeffs& state, KT_SolverFields& fields,
    const KT_FilterCoeffs& coeffs, const float* history, float x, float inGain, float k,
    float tolerance)
{
    KT_ZarnLadder::Loop4<Mode> loop(coeffs, state, x, inGain, k);
    KT_BracketSolver solver(fields);
    const int32_t lane = solver.solve(loop, history[0], history[1], history[2], tolerance);
    loop.commit(lane, state);
    solver.adapt(state.x0);
    fields = solver.fields();
}
