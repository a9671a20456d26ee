// The Ladder's loop solved per lane (`KT_LaneSolve` over `LadderLoop`): the solver on loops whose
// root is known, the Ladder's solve within its tolerance of the true root, and four voices in the
// lanes of one register bit for bit as four scalar solves. The measured distance from the
// bracketing search is a sweep (tests/sweeps/test_ladder_lane_solve_sweep.cpp).

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "LadderSolveRig.h"
#include "support/SelfOscillation.h"

#include "ObjectLibrary/DSP/KT_BracketSolver.h"
#include "ObjectLibrary/DSP/KT_LaneSolver.h"
#include "Projects/Zarn/LowPass/KT_ZarnLadderCore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <type_traits>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace LadderSolveTest {

using namespace KT_ZarnLadder;

using namespace LadderSolveRig;

/** Lane l of v. */
float laneAt(VF v, int32_t l)
{
    alignas(16) float values[4];
    v.store(values);
    return values[l];
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// ---- the solver on loops whose root is known ----------------------------------------------------

/**
 * Phi(f) = c - g tanh(f) (falling for g > 0, rising for g < 0), or NaN throughout; the
 * evaluations are counted.
 */
template <class T> struct TanhLoop {
    T g, c;
    bool nan = false;
    T phi {};
    int32_t evaluations = 0;

    float phiOf(float f, float gain, float offset) const
    {
        return nan ? std::numeric_limits<float>::quiet_NaN() : offset - gain * std::tanh(f);
    }
    T evaluate(T f)
    {
        ++evaluations;
        if constexpr (std::is_same_v<T, float>) {
            phi = phiOf(f, g, c);
        } else {
            alignas(16) float fs[4], gs[4], cs[4], out[4];
            f.store(fs);
            g.store(gs);
            c.store(cs);
            for (int32_t l = 0; l < 4; ++l)
                out[l] = phiOf(fs[l], gs[l], cs[l]);
            phi = VF::load(out);
        }
        return f - phi;
    }
    T feedback() const { return phi; }
};

/** The root of f = c - g tanh(f), in double by bisection (the residual rises for g > -1). */
double tanhRoot(double g, double c)
{
    double lo = -100.0, hi = 100.0;
    for (int32_t i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (mid - (c - g * std::tanh(mid)) < 0.0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

struct TanhCase {
    float g, c, start, tolerance;
};

std::ostream& operator<<(std::ostream& os, const TanhCase& t)
{
    return os << "g " << t.g << " c " << t.c << " from " << t.start << " to " << t.tolerance;
}

// Gentle and steep falling loops, a rising one (no bracket from the first two points), starts
// near and far from the root, both tolerances.
const TanhCase kTanhCases[] = {
    { 0.5f, 0.3f, 0.0f, kCoarse },
    { 0.5f, 0.3f, 0.21f, kFine },
    { 4.0f, 1.0f, -3.0f, kCoarse },
    { 40.0f, -0.7f, 5.0f, kFine },
    { 300.0f, 2.0f, -0.2f, kFine },
    { -0.6f, 0.5f, 3.0f, kFine },
    { 0.0f, 0.25f, 7.0f, kCoarse },
    { 1.0f, 0.0f, 1e30f, kFine },
};

} // namespace LadderSolveTest

BOOST_AUTO_TEST_SUITE(LPFLadderSolve)

using namespace LadderSolveTest;

// Every lane ends within the tolerance of its root (the rising loop and a start at 1e30
// included) in a bounded number of evaluations, and the four lanes of one register give the
// scalar solve's candidate bit for bit, each from its own start.
BOOST_DATA_TEST_CASE(
    the_solver_lands_within_the_tolerance_of_the_root, bdata::make(kTanhCases), loopCase)
{
    TanhLoop<float> scalar { loopCase.g, loopCase.c };
    const float f = KT_LaneSolve::solve(scalar, loopCase.start, loopCase.tolerance);
    const double root = tanhRoot(loopCase.g, loopCase.c);
    // The residual's slope is at least 1 where the loop falls, at least 1 + g where it rises.
    const double bound = double(loopCase.tolerance) / std::min(1.0, 1.0 + double(loopCase.g));
    BOOST_TEST(std::fabs(double(f) - root) <= bound * 1.001, "f " << f << " root " << root);
    BOOST_TEST(scalar.evaluations <= KT_LaneSolve::kMaxEvaluations);
    BOOST_TEST_MESSAGE(loopCase << ": " << scalar.evaluations << " evaluations");

    // Lane 1 holds this case; the others differ (a steep loop, a settled start, a NaN loop).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TanhLoop<VF> lanes { VF(60.0f, loopCase.g, 0.5f, 2.0f), VF(0.4f, loopCase.c, 0.3f, nan) };
    const float settledStart = float(tanhRoot(0.5, 0.3));
    const VF fl = KT_LaneSolve::solve(
        lanes, VF(-1.0f, loopCase.start, settledStart, 0.75f), VF(loopCase.tolerance));
    BOOST_TEST(sameBits(laneAt(fl, 1), f));
    BOOST_TEST(laneAt(fl, 2) == settledStart);
    BOOST_TEST(laneAt(fl, 3) == 0.75f);
    BOOST_TEST(std::fabs(double(laneAt(fl, 0)) - tanhRoot(60.0, 0.4)) <= loopCase.tolerance);
    BOOST_TEST(lanes.evaluations >= scalar.evaluations);
}

BOOST_AUTO_TEST_CASE(a_nan_loop_ends_its_lane_at_once)
{
    TanhLoop<float> loop { 1.0f, 0.0f, true };
    const float f = KT_LaneSolve::solve(loop, 0.25f, kFine);
    BOOST_TEST(loop.evaluations == 1);
    BOOST_TEST(f == 0.25f);
}

// Driven hard (tones and square jumps that throw the guess far off) at resonances up to four
// times the control's range and cutoffs up to the frame's cap, the committed stages are those of
// a candidate within the tolerance of the loop's true root.
BOOST_DATA_TEST_CASE(the_ladder_solve_is_within_its_tolerance_of_the_root,
    bdata::make({ kCoarse, kFine }) * bdata::make({ 0.5f, 1.0f, 4.0f }), tolerance, resonance)
{
    const float k = loopHighpassPole(1.0f / 48000.0f);
    const float inGain = 1.0f;
    LaneVoice v;
    int32_t samples = 0, evaluations = 0, worstEvaluations = 0;
    double worst = 0.0;
    for (const float cutoff : { 200.0f, 2500.0f, 9900.0f }) {
        const KT_FilterCoeffs c = coefficientsAt(48000.0, Quality { 2 }, cutoff, resonance);
        for (int32_t i = 0; i < 3000; ++i, ++samples) {
            const float x = (i / 700) % 2 == 1 ? ((i / 61) % 2 == 0 ? 3.5f : -3.5f)
                                               : 1.5f * std::sin(0.045f * float(i));
            // The solve of this sample, by hand, to see its candidate and count its evaluations.
            struct Counted : LadderLoop<float> {
                using LadderLoop<float>::LadderLoop;
                int32_t n = 0;
                float evaluate(float f)
                {
                    ++n;
                    return LadderLoop<float>::evaluate(f);
                }
            } loop(v.m, c.c[0], c.c[1], c.c[2], x, inGain, k);
            const float h0 = v.history[0], h1 = v.history[1], h2 = v.history[2];
            const float cc = (h0 - (h1 + h1) + h2) * 0.5f;
            const float guess = ((h1 - h2) - cc) * 3.0f + h2 + cc * 9.0f;
            // The width follows the loop's level where that is finer than the tolerance.
            const float width = solveWidth(h0, h1, h2, tolerance);
            BOOST_TEST_REQUIRE(width <= tolerance);
            const float f = KT_LaneSolve::solve(
                loop, guess - v.guess.predicted, width * kResidualShare, width);
            // The root, by bisection on the same loop from a bracket that surely holds it.
            LadderLoop<float> probe(v.m, c.c[0], c.c[1], c.c[2], x, inGain, k);
            float lo = -8.0f, hi = 8.0f;
            BOOST_TEST_REQUIRE(probe.evaluate(lo) < 0.0f);
            BOOST_TEST_REQUIRE(probe.evaluate(hi) > 0.0f);
            for (int32_t j = 0; j < 60 && hi - lo > 1e-7f; ++j) {
                const float mid = 0.5f * (lo + hi);
                (probe.evaluate(mid) < 0.0f ? lo : hi) = mid;
            }
            // Within the tolerance, with a float's rounding of the root's bracket.
            worst = std::max(worst, std::fabs(double(f) - 0.5 * (double(lo) + double(hi))));
            BOOST_TEST_REQUIRE(std::fabs(double(f) - 0.5 * (double(lo) + double(hi)))
                    <= double(tolerance) + double(hi - lo),
                "cutoff " << cutoff << " sample " << i);
            evaluations += loop.n;
            worstEvaluations = std::max(worstEvaluations, loop.n);
            // The step the renders take is this solve.
            v.step<0>(c, x, inGain, k, tolerance);
            BOOST_TEST_REQUIRE(sameBits(v.m.feedback, loop.feedback()));
            BOOST_TEST_REQUIRE(sameBits(v.m.y4, loop.pass().y4));
        }
    }
    BOOST_TEST_MESSAGE("tolerance " << tolerance << " resonance " << resonance << ": worst miss "
                                    << worst << ", evaluations per sample "
                                    << double(evaluations) / samples << " (at most "
                                    << worstEvaluations << ")");
    BOOST_TEST(worstEvaluations < KT_LaneSolve::kMaxEvaluations);
    // The jumps did make the solve work beyond its first evaluation.
    BOOST_TEST(worstEvaluations > 1);
}

// Four voices with their own cutoffs, resonances (0, a ramp's rounding below 0, 0.55, 1), gains
// and inputs (saturation, a NaN) in the lanes of one register, and one by one through the scalar
// step: every memory and solver field agrees bit for bit at every sample.
BOOST_DATA_TEST_CASE(four_voices_in_lanes_solve_as_four_scalar_loops,
    bdata::make({ 0, 1 }) * bdata::make({ kCoarse, kFine }), mode, tolerance)
{
    const float cutoffs[4] = { 300.0f, 1500.0f, 6000.0f, 90.0f };
    const float resonances[4] = { 0.0f, -1e-7f, 1.0f, 0.55f };
    const float gains[4] = { 0.25f, 1.0f, 4.0f, 0.5f };
    const float k = loopHighpassPole(1.0f / 44100.0f);
    KT_FilterCoeffs coeffs[4];
    LaneVoice scalar[4];
    alignas(16) float a[4], b[4], r[4];
    for (int32_t l = 0; l < 4; ++l) {
        coeffs[l] = coefficientsAt(44100.0, Quality { 1 }, cutoffs[l], resonances[l]);
        a[l] = coeffs[l].c[0];
        b[l] = coeffs[l].c[1];
        r[l] = coeffs[l].c[2];
    }
    LadderLanes<VF> lanes {};
    GuessLanes<VF> guess { VF(scalar[0].guess.predicted), VF(scalar[0].guess.prevError) };
    VF history[3] = {};
    for (int32_t i = 0; i < 5000; ++i) {
        float x[4];
        for (int32_t l = 0; l < 4; ++l) {
            x[l] = (0.5f + 2.0f * float(l)) * std::sin(0.02f * float((l + 1) * i));
            if (l == 2 && i >= 2000 && i < 2400)
                x[l] = (i / 50) % 2 == 0 ? 1e5f : -1e5f;
            if (l == 3 && i == 4000)
                x[l] = std::numeric_limits<float>::quiet_NaN();
            stepMode(mode, scalar[l], coeffs[l], x[l], gains[l], k, tolerance);
        }
        const VF xs(x[0], x[1], x[2], x[3]);
        const VF gain(gains[0], gains[1], gains[2], gains[3]);
        if (mode == 0)
            stepSolvedLanes<0>(lanes, guess, VF::load(a), VF::load(b), VF::load(r), xs, gain, VF(k),
                history[0], history[1], history[2], VF(tolerance));
        else
            stepSolvedLanes<1>(lanes, guess, VF::load(a), VF::load(b), VF::load(r), xs, gain, VF(k),
                history[0], history[1], history[2], VF(tolerance));
        history[2] = history[1];
        history[1] = history[0];
        history[0] = lanes.feedback;
        for (int32_t l = 0; l < 4; ++l) {
            const LaneVoice& s = scalar[l];
            const float want[16]
                = { s.m.y1, s.m.y2, s.m.y3, s.m.y4, s.m.p1, s.m.p2, s.m.p3, s.m.p4, s.m.h1, s.m.q1,
                      s.m.h2, s.m.q2, s.m.feedback, s.m.tap, s.guess.predicted, s.guess.prevError };
            const VF got[16] = { lanes.y1, lanes.y2, lanes.y3, lanes.y4, lanes.p1, lanes.p2,
                lanes.p3, lanes.p4, lanes.h1, lanes.q1, lanes.h2, lanes.q2, lanes.feedback,
                lanes.tap, guess.predicted, guess.prevError };
            for (int32_t j = 0; j < 16; ++j)
                BOOST_TEST_REQUIRE(sameBits(want[j], laneAt(got[j], l)),
                    "sample " << i << " lane " << l << " value " << j);
        }
    }
    // The voices differed and resonated; the NaN input was clipped, not carried.
    BOOST_TEST(scalar[0].m.feedback == 0.0f);
    BOOST_TEST(std::fabs(scalar[2].m.feedback) > 0.0f);
    BOOST_TEST(scalar[2].m.tap != scalar[3].m.tap);
    BOOST_TEST(std::isfinite(scalar[3].m.tap));
}

BOOST_AUTO_TEST_SUITE_END()
