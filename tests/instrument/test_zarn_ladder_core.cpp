// The Ladder core on its own, outside the render frame: its coefficient formula and loop pole at
// the listed rates, the silent working point, the loop at resonance 0, the two taps of one loop,
// saturation bounds, and the solved loop (a fixed point of the feedback, agreeing with the
// delayed loop where the feedback vanishes; the renders' first-pass shortcut landing on the
// full search's state bit for bit).

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "LadderBracketStep.h"

#include "ObjectLibrary/DSP/KT_BracketSolver.h"
#include "ObjectLibrary/DSP/KT_SoftClipKnee.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"
#include "Projects/Zarn/LowPass/KT_ZarnLadderCore.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace bdata = boost::unit_test::data;

// The Ladder core's names (its kPi among them) reach this file's tests only.
namespace LadderCoreTest {

using namespace KT_ZarnLadder;

/** A cleared state and coefficients for a cutoff (Hz, already divided by 2) and resonance. */
struct Loop {
    alignas(16) KT_FilterCoeffs coeffs {};
    alignas(16) KT_FilterCoeffs state {};
    float k;
    float sampleTime;
    float history[3] = { 0.0f, 0.0f, 0.0f };
    KT_SolverFields fields {};

    Loop(float cutoff, float resonance, float sampleRate = 44100.0f)
        : sampleTime(1.0f / sampleRate)
    {
        untunedCoefficients(coeffs, cutoff, resonance, sampleTime);
        clearState(state);
        k = loopHighpassPole(sampleTime);
        fields.clear();
    }

    template <int32_t Mode> void delayed(float x, float inGain = 0.25f)
    {
        stepDelayed<Mode>(state, coeffs, x, inGain, k);
        shift();
    }

    template <int32_t Mode> void solved(float x, float tolerance, float inGain = 0.25f)
    {
        ladderBracketStep<Mode>(state, fields, coeffs, history, x, inGain, k, tolerance);
        shift();
    }

    /**
     * The renders' way: the first pass alone with the call's constants, and only where it
     * declines the rest of the search on a second loop. Returns true when the first pass settled.
     */
    template <int32_t Mode>
    bool solvedQuick(float x, float tolerance, Loop4Constants& constants, float inGain = 0.25f)
    {
        Loop4<Mode> loop(coeffs, state, x, inGain, k, constants);
        KT_BracketSolver solver(fields);
        KT_SolverFirstPass pass;
        int32_t lane
            = solver.solveFirstPass(loop, history[0], history[1], history[2], tolerance, pass);
        const bool settled = lane >= 0;
        if (settled) {
            loop.commit(lane, state);
            solver.adapt(state.x0);
            fields = solver.fields();
        } else {
            Loop4<Mode> again(coeffs, state, x, inGain, k, constants);
            KT_BracketSolver rest(fields);
            lane = rest.solveAfterFirstPass(
                again, history[0], history[1], history[2], tolerance, pass);
            again.commit(lane, state);
            rest.adapt(state.x0);
            fields = rest.fields();
        }
        shift();
        return settled;
    }

    void shift()
    {
        history[2] = history[1];
        history[1] = history[0];
        history[0] = state.x0;
    }
};

float sine(int32_t i, float amplitude, float cycles)
{
    return amplitude * std::sin(6.2831853f * cycles * float(i));
}

} // namespace LadderCoreTest

BOOST_AUTO_TEST_SUITE(ZarnLadderCore)

using namespace LadderCoreTest;

BOOST_AUTO_TEST_CASE(untuned_coefficients_follow_the_tangent_formula_at_48k)
{
    const float sampleTime = 1.0f / 48000.0f;
    // At four times oversampling note 69 (110 Hz) arrives as F = 27.5.
    KT_FilterCoeffs c {};
    untunedCoefficients(c, noteToFrequency(69.0f) / 4.0f, 0.7f, sampleTime);
    const double t69 = 0.0015627;
    BOOST_TEST(c.count == 3);
    BOOST_TEST(c.c[2] == 0.7f);
    BOOST_TEST(c.c[1] == 2.0 * t69 / (2.0 * t69 + 1.0), boost::test_tools::tolerance(1e-4));
    BOOST_TEST(c.c[0] == (2.0 * t69 - 1.0) / (2.0 * t69 + 1.0), boost::test_tools::tolerance(1e-6));
    // The stage has gain 1 at DC: 2b / (1 + a) = 1.
    BOOST_TEST(2.0 * c.c[1] / (1.0 + c.c[0]) == 1.0, boost::test_tools::tolerance(1e-5));

    // The frame's cap at four times oversampling: note 147 by the cubic fast exp2, divided by four.
    const float f147 = noteToFrequency(147.0f) / 4.0f;
    BOOST_TEST(f147 == 2488.792f, boost::test_tools::tolerance(2e-6f));
    untunedCoefficients(c, f147, 0.0f, sampleTime);
    const double g = c.c[1] / (1.0 - c.c[1]);
    BOOST_TEST(g / 2.0 == 0.14238, boost::test_tools::tolerance(1e-4));
}

BOOST_AUTO_TEST_CASE(loop_highpass_pole_is_not_rescaled_by_oversampling)
{
    BOOST_TEST(
        loopHighpassPole(1.0f / 44100.0f) == 0.9996939f, boost::test_tools::tolerance(1e-7f));
    BOOST_TEST(
        loopHighpassPole(1.0f / 48000.0f) == 0.9997188f, boost::test_tools::tolerance(1e-7f));
}

BOOST_AUTO_TEST_CASE(input_stage_is_zero_at_its_working_point)
{
    BOOST_TEST(std::fabs(softClipKnee(-0.42f, 0.14f) + kInputOffset) < 1e-7f);
    BOOST_TEST(std::fabs(softClipKnee4(VF(-0.42f), VF(0.14f)).lane0() + kInputOffset) < 1e-6f);
    // The feedback clipper's bias cancels for a silent loop.
    BOOST_TEST(feedbackClip(0.0f, 1.0f) == 0.0f);
    BOOST_TEST(kFeedbackShift * kFeedbackScale == kFeedbackBias);
}

BOOST_DATA_TEST_CASE(silence_stays_silent, bdata::make({ 0, 1 }), solved)
{
    Loop loop(1000.0f, 0.5f);
    for (int32_t i = 0; i < 2000; ++i) {
        if (solved)
            loop.solved<0>(0.0f, 1.0f / 524288.0f);
        else
            loop.delayed<0>(0.0f);
    }
    for (int32_t j = 0; j < kStateCount; ++j)
        BOOST_TEST(std::fabs(loop.state.c[j]) < 1e-5f);
    BOOST_TEST(std::fabs(loop.state.x0) < 1e-5f);
    BOOST_TEST(std::fabs(loop.state.x1) < 1e-5f);
}

BOOST_AUTO_TEST_CASE(resonance_zero_gives_no_feedback_and_the_same_output_solved_or_delayed)
{
    Loop delayed(2000.0f, 0.0f);
    Loop solved(2000.0f, 0.0f);
    double maxDiff = 0.0;
    for (int32_t i = 0; i < 4000; ++i) {
        const float x = sine(i, 2.0f, 0.013f) + sine(i, 0.7f, 0.0021f);
        delayed.delayed<0>(x);
        solved.solved<0>(x, 1.0f / 2048.0f);
        BOOST_TEST_REQUIRE(delayed.state.x0 == 0.0f);
        BOOST_TEST_REQUIRE(solved.state.x0 == 0.0f);
        maxDiff = std::fmax(maxDiff, std::fabs(double(delayed.state.x1) - solved.state.x1));
    }
    // They differ only by the knee clip's refined reciprocal against a true division.
    BOOST_TEST(maxDiff < 1e-5);
}

BOOST_DATA_TEST_CASE(both_taps_share_one_loop, bdata::make({ 0, 1 }), solved)
{
    Loop l24(800.0f, 0.8f);
    Loop l12(800.0f, 0.8f);
    for (int32_t i = 0; i < 3000; ++i) {
        const float x = sine(i, 3.0f, 0.007f);
        if (solved) {
            l24.solved<0>(x, 1.0f / 2048.0f);
            l12.solved<1>(x, 1.0f / 2048.0f);
        } else {
            l24.delayed<0>(x);
            l12.delayed<1>(x);
        }
        for (int32_t j = 0; j < kStateCount; ++j)
            BOOST_TEST_REQUIRE(l24.state.c[j] == l12.state.c[j]);
        BOOST_TEST_REQUIRE(l24.state.x0 == l12.state.x0);
        BOOST_TEST_REQUIRE(l24.state.x1 == l24.state.c[kY4]);
        BOOST_TEST_REQUIRE(l12.state.x1 == l12.state.c[kY2]);
    }
    BOOST_TEST(std::fabs(l24.state.c[kY4]) > 0.0f);
}

BOOST_DATA_TEST_CASE(huge_drive_saturates_every_coupling, bdata::make({ 0, 1 }), solved)
{
    Loop loop(300.0f, 1.0f);
    for (int32_t i = 0; i < 3000; ++i) {
        const float x = (i / 200) % 2 == 0 ? 1e5f : -1e5f;
        if (solved)
            loop.solved<0>(x, 1.0f / 2048.0f);
        else
            loop.delayed<0>(x);
        // p2..p4 are the clipped couplings; the feedback is the sum of two clipper outputs.
        for (int32_t j = kP2; j <= kP4; ++j)
            BOOST_TEST_REQUIRE(std::fabs(loop.state.c[j]) <= 1.000183f);
        BOOST_TEST_REQUIRE(std::fabs(loop.state.x0) <= 2.000366f);
        BOOST_TEST_REQUIRE(std::fabs(loop.state.x1) <= 1.000183f);
    }
}

BOOST_DATA_TEST_CASE(solved_feedback_is_a_fixed_point_of_the_loop,
    bdata::make({ 1.0f / 2048.0f, 1.0f / 524288.0f }), tolerance)
{
    Loop loop(1500.0f, 0.9f);
    double worst = 0.0;
    float largest = 0.0f;
    for (int32_t i = 0; i < 3000; ++i) {
        const float x = sine(i, 4.0f, 0.011f);
        const KT_FilterCoeffs before = loop.state;
        loop.solved<0>(x, tolerance);
        // Run the loop again from the state before the sample, fed the committed feedback.
        Loop4<0> check(loop.coeffs, before, x, 0.25f, loop.k);
        alignas(16) float residual[4];
        check.evaluate(VF(loop.state.x0)).store(residual);
        worst = std::fmax(worst, std::fabs(double(residual[0])));
        largest = std::fmax(largest, std::fabs(loop.state.x0));
    }
    // The committed value is Phi of a candidate within the bracket; the loop's slope keeps the
    // remaining miss within a few brackets.
    BOOST_TEST(worst < 8.0 * tolerance);
    BOOST_TEST(largest > 0.05f); // the loop did work: the feedback moved
}

BOOST_AUTO_TEST_CASE(solved_loop_responds_without_the_delay)
{
    // A step into a loop whose resonance is high: the delayed loop answers one sample late in the
    // feedback, the solved one in the same sample, so their feedback values differ at once.
    Loop delayed(3000.0f, 1.0f);
    Loop solved(3000.0f, 1.0f);
    for (int32_t i = 0; i < 50; ++i) {
        delayed.delayed<0>(3.0f);
        solved.solved<0>(3.0f, 1.0f / 524288.0f);
    }
    BOOST_TEST(delayed.state.x1 != solved.state.x1);
    BOOST_TEST(std::isfinite(solved.state.x1));
}

/** A hard drive for the solver: tones, then square jumps that throw the guess far off. */
float hardInput(int32_t i)
{
    if ((i / 1500) % 2 == 1)
        return (i / 97) % 2 == 0 ? 3.5f : -3.5f;
    return sine(i, 1.5f, 0.0071f) + sine(i, 0.4f, 0.093f);
}

// The renders' way (first pass, the rest of the search on a second loop only where it declines,
// resonance-dependent terms kept per call) ends every sample on the state and solver fields of
// the full search, bit for bit, while the resonance and cutoff move (through 0 and -0) and jumps
// force the expansion and the refinement.
BOOST_DATA_TEST_CASE(first_pass_shortcut_lands_on_the_full_search,
    bdata::make({ 1.0f / 2048.0f, 1.0f / 524288.0f }) * bdata::make({ 0, 1 }), tolerance, mode)
{
    const float resonances[] = { 1.0f, 0.7f, 0.0f, -0.0f, 0.35f, 1.0f };
    const float cutoffs[] = { 1500.0f, 400.0f, 6000.0f, 90.0f, 2500.0f, 12000.0f };
    Loop full(cutoffs[0], resonances[0], 48000.0f);
    Loop quick(cutoffs[0], resonances[0], 48000.0f);
    Loop4Constants constants;
    int32_t declined = 0;
    for (int32_t i = 0; i < 18000; ++i) {
        if (i % 3000 == 0) {
            const int32_t n = i / 3000;
            untunedCoefficients(full.coeffs, cutoffs[n], resonances[n], full.sampleTime);
            untunedCoefficients(quick.coeffs, cutoffs[n], resonances[n], quick.sampleTime);
        }
        const float x = hardInput(i);
        bool settled = false;
        if (mode == 0) {
            full.solved<0>(x, tolerance);
            settled = quick.solvedQuick<0>(x, tolerance, constants);
        } else {
            full.solved<1>(x, tolerance);
            settled = quick.solvedQuick<1>(x, tolerance, constants);
        }
        declined += settled ? 0 : 1;
        BOOST_TEST_REQUIRE(
            std::memcmp(&full.state, &quick.state, sizeof(KT_FilterCoeffs)) == 0, "sample " << i);
        BOOST_TEST_REQUIRE(
            std::memcmp(&full.fields, &quick.fields, sizeof(KT_SolverFields)) == 0, "sample " << i);
    }
    // Both ways were compared: the shortcut settled, and the jumps made it decline.
    BOOST_TEST(declined > 20);
    BOOST_TEST(declined < 18000 - 20);
}

BOOST_AUTO_TEST_CASE(the_lane_knee_clip_is_the_scalar_one_in_every_lane)
{
    // Around both knees, exactly on them, far beyond, signed zeros, infinities and NaN, at the
    // input stage's knee and at a knee of 0.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inputs[] = { 0.0f, -0.0f, 0.1228f, 0.12280702f, -0.12280702f, 0.1229f, -0.1229f,
        0.5f, -0.5f, 3.0f, -3.0f, 40.0f, -1e30f, 1e30f, inf, -inf, nan, 1e-40f, -1e-40f };
    for (const float knee : { 0.14f, 0.0f, 0.5f }) {
        for (const float x : inputs) {
            const float expected = softClipKnee(x, knee);
            alignas(16) float lanes[4];
            KT_ZarnLane::kneeDivided(VF(x, 0.3f, x, -x), VF(knee)).store(lanes);
            BOOST_TEST(std::memcmp(&lanes[0], &expected, sizeof(float)) == 0,
                "x " << x << " knee " << knee);
            BOOST_TEST(std::memcmp(&lanes[2], &expected, sizeof(float)) == 0);
            const float negated = softClipKnee(-x, knee);
            BOOST_TEST(std::memcmp(&lanes[3], &negated, sizeof(float)) == 0);
        }
    }
}

BOOST_DATA_TEST_CASE(four_voices_in_lanes_step_as_four_scalar_loops, bdata::make({ 0, 1 }), mode)
{
    // Four loops with their own cutoffs, resonances (0 and 1 among them), gains and inputs run
    // in the lanes of one register and one by one through the scalar step: every memory agrees
    // bit for bit at every sample, through ordinary input, saturation and a NaN.
    const float cutoffs[4] = { 300.0f, 1500.0f, 6000.0f, 90.0f };
    const float resonances[4] = { 0.0f, 0.55f, 1.0f, 0.9f };
    const float gains[4] = { 0.25f, 1.0f, 4.0f, 0.5f };
    std::vector<Loop> scalar;
    for (int32_t l = 0; l < 4; ++l)
        scalar.emplace_back(cutoffs[l], resonances[l]);
    const float k = scalar[0].k;
    auto gather = [&](auto field) {
        alignas(16) float lanes[4];
        for (int32_t l = 0; l < 4; ++l)
            lanes[l] = field(scalar[size_t(l)]);
        return VF::load(lanes);
    };
    LadderLanes<VF> lanes {};
    auto at = [](const VF& v, int32_t l) {
        alignas(16) float values[4];
        v.store(values);
        return values[l];
    };
    const VF a = gather([](const Loop& s) { return s.coeffs.c[0]; });
    const VF b = gather([](const Loop& s) { return s.coeffs.c[1]; });
    const VF r = gather([](const Loop& s) { return s.coeffs.c[2]; });
    const VF inGain = gather([&](const Loop& s) { return gains[&s - scalar.data()]; });
    for (int32_t i = 0; i < 6000; ++i) {
        float x[4];
        for (int32_t l = 0; l < 4; ++l) {
            x[l] = sine(i, 0.5f + 2.0f * float(l), 0.003f * float(l + 1));
            if (l == 2 && i >= 2000 && i < 2400)
                x[l] = (i / 50) % 2 == 0 ? 1e5f : -1e5f;
            if (l == 3 && i == 5000)
                x[l] = std::numeric_limits<float>::quiet_NaN();
        }
        for (int32_t l = 0; l < 4; ++l) {
            Loop& s = scalar[size_t(l)];
            if (mode == 0)
                stepDelayed<0>(s.state, s.coeffs, x[l], gains[l], s.k);
            else
                stepDelayed<1>(s.state, s.coeffs, x[l], gains[l], s.k);
        }
        const VF xs(x[0], x[1], x[2], x[3]);
        if (mode == 0)
            stepDelayedLanes<0>(lanes, a, b, r, xs, inGain, VF(k));
        else
            stepDelayedLanes<1>(lanes, a, b, r, xs, inGain, VF(k));
        for (int32_t l = 0; l < 4; ++l) {
            const LadderLanes<float> expected = loadLanes(scalar[size_t(l)].state);
            const float got[14] = { at(lanes.y1, l), at(lanes.y2, l), at(lanes.y3, l),
                at(lanes.y4, l), at(lanes.p1, l), at(lanes.p2, l), at(lanes.p3, l), at(lanes.p4, l),
                at(lanes.h1, l), at(lanes.q1, l), at(lanes.h2, l), at(lanes.q2, l),
                at(lanes.feedback, l), at(lanes.tap, l) };
            static_assert(sizeof(expected) == sizeof(got));
            float want[14];
            std::memcpy(want, &expected, sizeof(want));
            for (int32_t j = 0; j < 14; ++j) {
                // Bit for bit; a NaN only has to stay a NaN (its payload is not the design's).
                const bool same = std::memcmp(&want[j], &got[j], sizeof(float)) == 0
                    || (std::isnan(want[j]) && std::isnan(got[j]));
                BOOST_TEST_REQUIRE(same, "sample " << i << " lane " << l << " value " << j);
            }
        }
    }
    // The loops did differ and did resonate: lanes 1 and 2 feed back, lane 0 (resonance 0) does
    // not; the input clipper took lane 3's NaN as its limit, in the lanes as in the scalar step.
    BOOST_TEST(scalar[0].state.x0 == 0.0f);
    BOOST_TEST(std::fabs(scalar[1].state.x0) > 0.0f);
    BOOST_TEST(std::fabs(scalar[2].state.x0) > 0.0f);
    BOOST_TEST(scalar[1].state.x1 != scalar[2].state.x1);
    BOOST_TEST(std::isfinite(scalar[3].state.x1));
}

BOOST_AUTO_TEST_SUITE_END()
