// The four-lane bracketing solver: convergence to the fixed point within the tolerance from
// good and bad guesses, the exact commit of a constant loop, termination on residuals that are
// not numbers or never change sign, the adaptation of its bracket width and prediction, and its
// first-pass shortcut, which must settle on exactly the lane of the full search or decline.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "ObjectLibrary/DSP/KT_BracketSolver.h"
#include "ObjectLibrary/DSP/KT_SoftClip4.h"
#include "tests/support/TestNumbers.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>

namespace bdata = boost::unit_test::data;
using TestNumbers::sameBits;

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

/**
 * Residuals shaped to be hard on the lane scans: `kind` picks how the residual of a candidate f
 * is formed around the root `root`.
 */
enum class Shape {
    Slope, ///< (f - root) times `scale`: tiny scales make the lane products underflow to 0
    Flat, ///< 0 within `scale` of the root: several lanes exactly 0
    NaNBelow, ///< NaN below the root, (f - root) above
    Stepped, ///< sign(f - root) times `scale`: equal magnitudes, ties between lanes
};

struct ShapedCore {
    Shape shape;
    float root;
    float scale;
    int32_t evaluations = 0;
    alignas(16) float candidates[4] = {};
    alignas(16) float residuals[4] = {};

    float residual(float f) const
    {
        switch (shape) {
        case Shape::Slope:
            return (f - root) * scale;
        case Shape::Flat:
            return std::fabs(f - root) <= scale ? 0.0f : f - root;
        case Shape::NaNBelow:
            return f < root ? std::numeric_limits<float>::quiet_NaN() : f - root;
        case Shape::Stepped:
            return f > root ? scale : (f < root ? -scale : 0.0f);
        }
        return 0.0f;
    }

    VF evaluate(VF f)
    {
        ++evaluations;
        f.store(candidates);
        for (int32_t k = 0; k < 4; ++k)
            residuals[k] = residual(candidates[k]);
        return VF::load(residuals);
    }
};

struct FirstPassCase {
    Shape shape;
    float root;
    float scale;
    float width; ///< the solver's first half-width
    float predicted;
    float h0; ///< constant history: the guess is h0
    float tolerance;
    bool settles; ///< the first pass brackets the root within the tolerance
};

std::ostream& operator<<(std::ostream& os, const FirstPassCase& c)
{
    return os << "shape " << int(c.shape) << ", root " << c.root << ", scale " << c.scale
              << ", width " << c.width << ", predicted " << c.predicted << ", guess " << c.h0
              << ", tol " << c.tolerance << (c.settles ? ", settles" : ", declines");
}

/** The candidate z + W/2 of a first pass from guess z and half-width W = width + 1e-7. */
constexpr float upperInnerCandidate(float z, float width)
{
    return z - (width + 1e-7f) * -0.5f;
}

const FirstPassCase kFirstPassCases[] = {
    // Root inside the first bracket, narrow enough.
    { Shape::Slope, 0.3f, 1.0f, 1e-8f, 0.0f, 0.3f, 1.0f / 2048.0f, true },
    // Residual products of 1e-74 underflow to 0 and count as a sign change in the first pair.
    { Shape::Slope, 0.3f, 1e-30f, 1e-8f, 0.0f, 0.30000001f, 1.0f / 524288.0f, true },
    // Two candidates exactly on a flat root: residuals of 0 in two lanes.
    { Shape::Flat, -0.25f, 1e-6f, 1e-6f, 0.0f, -0.25f, 1.0f / 2048.0f, true },
    // NaN residuals in the lower lanes.
    { Shape::NaNBelow, 0.1f, 1.0f, 1e-4f, 0.0f, 0.1f, 1.0f / 2048.0f, true },
    // Equal magnitudes on both sides: a tie goes to the lower lane.
    { Shape::Stepped, 0.5f, 0.25f, 1e-8f, 0.0f, 0.5f, 1.0f / 2048.0f, true },
    // The root exactly on a candidate: a residual of 0 next to a positive one.
    { Shape::Slope, upperInnerCandidate(0.125f, 0.0f), 1.0f, 0.0f, 0.0f, 0.125f,
        1.0f / 524288.0f, true },
    // A bracket wider than the tolerance: the refinement must run.
    { Shape::Slope, 0.3f, 0.9f, 0.01f, 0.0f, 0.3f, 1.0f / 524288.0f, false },
    // The same bracket just within the coarse tolerance.
    { Shape::Slope, 0.3f, 0.9f, 0.0004f, 0.0f, 0.3f, 1.0f / 2048.0f, true },
    // A guess far off: the first candidates bracket nothing, the expansion must run.
    { Shape::Slope, 2.0f, 1.0f, 1e-8f, 1e-6f, 0.0f, 1.0f / 2048.0f, false },
    { Shape::NaNBelow, -3.0f, 1.0f, 1e-8f, 0.0f, 1.0f, 1.0f / 2048.0f, false },
};

/**
 * What the first pass must choose, scanned lane by lane in scalar code: the first pair whose
 * residual product is not positive, its lane with the smaller |d| (the lower on a tie), -1 when
 * there is none or the bracket is wider than the tolerance.
 */
int32_t firstPassByScalarScan(const float* f, const float* d, float tolerance)
{
    for (int32_t k = 0; k < 3; ++k) {
        if (d[k] * d[k + 1] > 0.0f)
            continue;
        if (std::fabs(double(f[k]) - double(f[k + 1])) > tolerance)
            return -1;
        return std::fabs(d[k + 1]) < std::fabs(d[k]) ? k + 1 : k;
    }
    return -1;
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

// The first pass settles only where the full search settles after the same single evaluation,
// on the same lane, as a scalar scan of the same candidates would; where it declines, the rest
// of the search on a fresh core ends on the full search's lane and candidates. Each case runs
// both ways from the same fields and history.
BOOST_DATA_TEST_CASE(FirstPassAndItsContinuationAgreeWithTheFullSearch,
    bdata::make(kFirstPassCases), c)
{
    const KT_SolverFields fields { c.width, c.predicted, 0.0f };
    ShapedCore quick { c.shape, c.root, c.scale };
    ShapedCore full { c.shape, c.root, c.scale };
    KT_BracketSolver quickSolver(fields);
    KT_BracketSolver fullSolver(fields);
    KT_SolverFirstPass pass;
    const int32_t lane = quickSolver.solveFirstPass(quick, c.h0, c.h0, c.h0, c.tolerance, pass);
    const int32_t fullLane = fullSolver.solve(full, c.h0, c.h0, c.h0, c.tolerance);
    BOOST_TEST(quick.evaluations == 1);
    BOOST_TEST((lane >= 0) == c.settles);
    BOOST_TEST(lane == firstPassByScalarScan(quick.candidates, quick.residuals, c.tolerance));
    if (lane >= 0) {
        BOOST_TEST(fullLane == lane);
        BOOST_TEST(full.evaluations == 1);
        BOOST_TEST(fullSolver.rounds() == 0);
        BOOST_TEST(sameBits(full.candidates[lane], quick.candidates[lane]));
        BOOST_TEST(sameBits(fullSolver.guess(), quickSolver.guess()));
        return;
    }
    ShapedCore fresh { c.shape, c.root, c.scale };
    KT_BracketSolver freshSolver(fields);
    const int32_t rest
        = freshSolver.solveAfterFirstPass(fresh, c.h0, c.h0, c.h0, c.tolerance, pass);
    BOOST_TEST(rest == fullLane);
    BOOST_TEST(fresh.evaluations >= 1);
    BOOST_TEST(full.evaluations == 1 + fresh.evaluations);
    BOOST_TEST(freshSolver.rounds() == fullSolver.rounds());
    BOOST_TEST(sameBits(fresh.candidates[rest], full.candidates[fullLane]));
    BOOST_TEST(sameBits(fresh.residuals[rest], full.residuals[fullLane]));
    BOOST_TEST(sameBits(freshSolver.guess(), fullSolver.guess()));
}

BOOST_AUTO_TEST_SUITE_END()
