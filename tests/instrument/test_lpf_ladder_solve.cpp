// The Ladder's loop solved per lane (`KT_LaneSolve` over `LadderLoop`): the solver on loops whose
// root is known, the Ladder's solve within its tolerance of the true root, four voices in the
// lanes of one register bit for bit as four scalar solves, and the measured distance from the
// four-candidate bracketing search (`KT_BracketSolver` + `Loop4`): sample differences on a saw
// and a noise burst, and the pitch and level of the self-oscillation.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "LadderBracketStep.h"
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

constexpr float kCoarse = 1.0f / 2048.0f;
constexpr float kFine = 1.0f / 524288.0f;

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

// ---- the Ladder's loop, solved both ways --------------------------------------------------------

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
KT_FilterCoeffs coefficientsAt(double rate, Quality q, float cutoff, float resonance)
{
    KT_FilterCoeffs c {};
    untunedCoefficients(c, cutoff / float(q.oversampling()), resonance, float(1.0 / rate));
    return c;
}

template <class Voice>
void stepMode(
    int32_t mode, Voice& v, const KT_FilterCoeffs& c, float x, float gain, float k, float tolerance)
{
    if (mode == 0)
        v.template step<0>(c, x, gain, k, tolerance);
    else
        v.template step<1>(c, x, gain, k, tolerance);
}

/**
 * The musical input at oversampled sample i (rate `rate`): a 110 Hz saw of amplitude 1, then a
 * burst of loud noise, then the saw an octave and a fifth up.
 */
struct MusicalInput {
    double rate;
    std::mt19937 noise { 11 };
    float operator()(int32_t i, int32_t length)
    {
        const double t = double(i) / rate;
        if (i < length / 3) {
            const double p = t * 110.0;
            return float(2.0 * (p - std::floor(p)) - 1.0);
        }
        if (i < length / 2) {
            std::uniform_real_distribution<float> u(-3.0f, 3.0f);
            return u(noise);
        }
        const double p = t * 330.0;
        return float(2.0 * (p - std::floor(p)) - 1.0);
    }
};

struct CompareCase {
    int32_t mode;
    int32_t quality;
    float resonance;
};

std::ostream& operator<<(std::ostream& os, const CompareCase& c)
{
    return os << (c.mode == 0 ? "24db" : "12db") << " quality " << c.quality << " resonance "
              << c.resonance;
}

std::vector<CompareCase> compareCases()
{
    std::vector<CompareCase> cases;
    for (int32_t mode = 0; mode < 2; ++mode)
        for (int32_t quality = 1; quality <= 3; ++quality)
            for (const float r : { 0.0f, 0.5f, 1.0f })
                cases.push_back({ mode, quality, r });
    return cases;
}

struct OscillationCase {
    int32_t quality;
    double rate;
    float cutoff;
};

std::ostream& operator<<(std::ostream& os, const OscillationCase& c)
{
    return os << "quality " << c.quality << " at " << c.rate << " Hz, cutoff " << c.cutoff;
}

std::vector<OscillationCase> oscillationCases()
{
    std::vector<OscillationCase> cases;
    for (const int32_t quality : { 1, 2, 3 })
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
            for (const float cutoff : { 300.0f, 5000.0f })
                cases.push_back({ quality, rate, cutoff });
    return cases;
}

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
            const float f = KT_LaneSolve::solve(
                loop, guess - v.guess.predicted, tolerance * kResidualShare, tolerance);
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

// The lane solve against the bracketing search, on a saw and a noise burst at three cutoffs: the
// largest sample difference relative to the peak. Where the loop resonates, a miss within the
// tolerance moves the phase of the ringing, so the measure is the bracketing search's own
// distance from the root (that search far below the float's resolution): the lane solve stays
// within a small multiple of it.
BOOST_DATA_TEST_CASE(
    the_lane_solve_stays_near_the_bracketing_search, bdata::make(compareCases()), c)
{
    const double rate = 48000.0;
    const Quality q { c.quality };
    const double oversampledRate = rate * q.oversampling();
    const float k = loopHighpassPole(float(1.0 / rate));
    const int32_t length = int32_t(0.06 * oversampledRate);
    double peak = 0.0, largest = 0.0, previousFromRoot = 0.0;
    for (const float cutoff : { 250.0f, 1500.0f, 7000.0f }) {
        const KT_FilterCoeffs coeffs = coefficientsAt(rate, q, cutoff, c.resonance);
        BracketVoice previous, root;
        LaneVoice lanes;
        MusicalInput input { oversampledRate };
        for (int32_t i = 0; i < length; ++i) {
            const float x = input(i, length);
            stepMode(c.mode, previous, coeffs, x, 1.0f, k, q.tolerance());
            stepMode(c.mode, root, coeffs, x, 1.0f, k, kFine / 16.0f);
            stepMode(c.mode, lanes, coeffs, x, 1.0f, k, q.tolerance());
            peak = std::max(peak, std::fabs(double(previous.tap())));
            largest = std::max(largest, std::fabs(double(lanes.tap()) - previous.tap()));
            previousFromRoot
                = std::max(previousFromRoot, std::fabs(double(root.tap()) - previous.tap()));
        }
    }
    const double relative = largest / peak;
    const double previousRelative = previousFromRoot / peak;
    BOOST_TEST_MESSAGE(c << ": largest difference " << relative << " of the peak " << peak
                         << " (the bracketing search from the root: " << previousRelative << ")");
    BOOST_TEST(peak > 0.05);
    BOOST_TEST(relative < 8.0 * double(q.tolerance()) + 2.0 * previousRelative);
}

// Self-oscillation at resonance 1 after an impulse: the pitch within 0.1 cent of the root's (the
// bracketing search at the fine tolerance) and of the bracketing search at the quality's own
// tolerance, give or take that search's own distance from the root (a few tenths of a cent at
// the coarse tolerance at the top pitches); the level within 0.05 dB.
BOOST_DATA_TEST_CASE(self_oscillation_keeps_the_pitch_and_level_of_the_bracketing_search,
    bdata::make(oscillationCases()), c)
{
    const Quality q { c.quality };
    const double oversampledRate = c.rate * q.oversampling();
    const float k = loopHighpassPole(float(1.0 / c.rate));
    const KT_FilterCoeffs coeffs = coefficientsAt(c.rate, q, c.cutoff, 1.0f);
    const size_t length = size_t(0.3 * oversampledRate);
    const size_t from = size_t(0.17 * oversampledRate);
    auto oscillation = [&](auto& voice, float tolerance) {
        std::vector<float> out(length);
        for (size_t i = 0; i < length; ++i) {
            voice.template step<0>(coeffs, i < 4 ? 5.0f : 0.0f, 1.0f, k, tolerance);
            out[i] = voice.tap();
        }
        return ZarnTest::measureSelfOscillation(out, oversampledRate, from);
    };
    BracketVoice previous, root;
    LaneVoice lanes;
    const ZarnTest::SelfOscillation ref = oscillation(previous, q.tolerance());
    const ZarnTest::SelfOscillation exact = q.tolerance() == kFine ? ref : oscillation(root, kFine);
    const ZarnTest::SelfOscillation got = oscillation(lanes, q.tolerance());
    BOOST_TEST_REQUIRE(ref.steady());
    BOOST_TEST_REQUIRE(got.steady());
    const double cents = ZarnTest::centsBetween(got.hz, ref.hz);
    const double fromRoot = ZarnTest::centsBetween(got.hz, exact.hz);
    const double previousFromRoot = ZarnTest::centsBetween(ref.hz, exact.hz);
    const double db = 20.0 * std::log10(got.rms / ref.rms);
    BOOST_TEST_MESSAGE(c << ": " << ref.hz << " Hz; " << cents << " cent from the previous solve ("
                         << previousFromRoot << " from the root), " << fromRoot
                         << " cent from the root; " << db << " dB");
    BOOST_TEST(std::fabs(fromRoot) < 0.1);
    BOOST_TEST(std::fabs(cents) < 0.1 + std::fabs(previousFromRoot));
    BOOST_TEST(std::fabs(db) < 0.05);
}

BOOST_AUTO_TEST_SUITE_END()
