// The four-lane bracketing solver: convergence to the fixed point within the tolerance from
// good and bad guesses, the exact commit of a constant loop, termination on residuals that are
// not numbers or never change sign, and the adaptation of its bracket width and prediction.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "ObjectLibrary/DSP/KT_BracketSolver.h"
#include "ObjectLibrary/DSP/KT_SoftClip4.h"

#include <cmath>
#include <limits>
#include <ostream>

namespace bdata = boost::unit_test::data;

namespace {

/** Phi(f) = slope softClip(f) + offset, evaluated in four lanes; counts its evaluations. */
struct ClipCore {
    float slope;
    float offset;
    int32_t evaluations = 0;
    alignas(16) float candidates[4] = {};
    alignas(16) float phi[4] = {};

    VF evaluate(VF f)
    {
        ++evaluations;
        const VF p = VF(slope) * softClipCubic4(f) + VF(offset);
        f.store(candidates);
        p.store(phi);
        return f - p;
    }
    double phiExact(double f) const { return slope * softClipCubic(float(f)) + offset; }
};

/** A residual that is always the same value (NaN or an infinity: no sign change ever). */
struct StuckCore {
    float residual;
    int32_t evaluations = 0;
    VF evaluate(VF) { return ++evaluations, VF(residual); }
};

struct Case {
    float slope;
    float offset;
    float tolerance;
    /** History (newest first) the guess extrapolates. */
    float h0, h1, h2;
};

std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << "phi = " << c.slope << " clip(f) + " << c.offset << ", tol " << c.tolerance
              << ", history " << c.h0 << "/" << c.h1 << "/" << c.h2;
}

const Case kCases[] = {
    { 0.9f, 0.3f, 1.0f / 2048.0f, 0.0f, 0.0f, 0.0f },
    { 0.9f, 0.3f, 1.0f / 524288.0f, 0.0f, 0.0f, 0.0f },
    { -3.0f, 0.5f, 1.0f / 524288.0f, 0.1f, 0.1f, 0.1f },
    { 0.5f, -2.0f, 1.0f / 2048.0f, 5.0f, -3.0f, 8.0f },
    { 1.2f, 0.01f, 1.0f / 524288.0f, 0.0f, 0.0f, 0.0f },
    { 0.99f, 0.0f, 1.0f / 524288.0f, 1e3f, -1e3f, 1e3f },
};

/** A root of f - phi(f), by bisection in double on a bracket that holds one. */
double bisectRoot(const ClipCore& core, double lo, double hi)
{
    for (int32_t i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        const double dLo = lo - core.phiExact(lo);
        const double dMid = mid - core.phiExact(mid);
        if ((dLo <= 0.0) == (dMid <= 0.0))
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

} // namespace

BOOST_AUTO_TEST_SUITE(BracketSolver)

// The committed lane's candidate lies within the tolerance of a true fixed point.
BOOST_DATA_TEST_CASE(ConvergesWithinTolerance, bdata::make(kCases), c)
{
    ClipCore core { c.slope, c.offset };
    KT_SolverFields fields;
    fields.clear();
    KT_BracketSolver solver(fields);
    const int32_t lane = solver.solve(core, c.h0, c.h1, c.h2, c.tolerance);
    BOOST_TEST_REQUIRE((lane >= 0 && lane <= 3));
    const double f = core.candidates[lane];
    const double root = bisectRoot(core, f - 4.0 * c.tolerance, f + 4.0 * c.tolerance);
    BOOST_TEST(std::fabs(root - core.phiExact(root)) < 1e-6);
    BOOST_TEST(std::fabs(f - root) <= c.tolerance * 1.001);
}

// A loop that returns a constant commits exactly that constant, whatever the guess.
BOOST_DATA_TEST_CASE(ConstantLoopCommitsConstant, bdata::make({ 0.0f, 0.25f, -7.5f }), value)
{
    ClipCore core { 0.0f, value };
    KT_SolverFields fields;
    fields.clear();
    KT_BracketSolver solver(fields);
    const int32_t lane = solver.solve(core, 1.0f, 0.5f, 0.25f, 1.0f / 2048.0f);
    BOOST_TEST(core.phi[lane] == value);
}

// Residuals that are not numbers, or that never change sign, still end the search.
BOOST_DATA_TEST_CASE(StuckResidualsTerminate,
    bdata::make({ std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity() }),
    residual)
{
    StuckCore core { residual };
    KT_SolverFields fields;
    fields.clear();
    KT_BracketSolver solver(fields);
    const int32_t lane = solver.solve(core, 0.0f, 0.0f, 0.0f, 1.0f / 2048.0f);
    BOOST_TEST((lane >= 0 && lane <= 3));
    BOOST_TEST(core.evaluations <= KT_BracketSolver::kMaxExpansions + KT_BracketSolver::kMaxRounds);
}

// After a commit the first bracket's half-width jumps to 110 % of a larger miss, decays by 1 %
// towards a smaller one, and the next guess is corrected by the extrapolated error.
BOOST_AUTO_TEST_CASE(AdaptsWidthAndPrediction)
{
    KT_SolverFields fields { 0.01f, 0.002f, 0.001f };
    ClipCore core { 0.0f, 0.5f };
    KT_BracketSolver solver(fields);
    solver.solve(core, 0.6f, 0.6f, 0.6f, 1.0f / 2048.0f);
    BOOST_TEST(solver.guess() == 0.6f, boost::test_tools::tolerance(1e-6f));
    solver.adapt(0.5f);
    const float e = solver.guess() - 0.5f; // about 0.1: a miss larger than the width
    BOOST_TEST(
        solver.fields().width == 1.1f * std::fabs(0.002f - e), boost::test_tools::tolerance(1e-6f));
    BOOST_TEST(solver.fields().predicted == 2.0f * e - 0.001f, boost::test_tools::tolerance(1e-6f));
    BOOST_TEST(solver.fields().prevError == e);

    // Two exact guesses: the first misses the prediction by more than the width (which jumps),
    // the second by less (the width decays by 1 % towards the miss).
    for (int32_t round = 0; round < 2; ++round) {
        const float widthBefore = solver.fields().width;
        const float deviation = std::fabs(solver.fields().predicted);
        ClipCore same { 0.0f, 0.5f };
        solver.solve(same, 0.5f, 0.5f, 0.5f, 1.0f / 2048.0f);
        solver.adapt(0.5f);
        BOOST_TEST_CONTEXT("round " << round)
        {
            BOOST_TEST_REQUIRE((deviation > widthBefore) == (round == 0));
            const float expected
                = round == 0 ? 1.1f * deviation : (widthBefore - deviation) * 0.99f + deviation;
            BOOST_TEST(solver.fields().width == expected, boost::test_tools::tolerance(1e-6f));
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
