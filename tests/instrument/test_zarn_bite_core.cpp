// The BITE circuit on its own, both revisions: the coefficient functions (host-rate constants
// that do not follow the oversampling, the resonance term), silence in and out of a cleared
// circuit, the residual of the solved loop (linear at resonance 0, so the secant point is the
// root), the one sample that the single pass adds in the loop, and the agreement of the two fine
// tolerances wherever the bracket search already ends within the finer one.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Math/KT_Random.h"
#include "ObjectLibrary/DSP/KT_BracketSolver.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"
#include "Projects/Zarn/LowPass/KT_ZarnBiteCore.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrame.h"

#include <cmath>
#include <cstring>
#include <ostream>

namespace bdata = boost::unit_test::data;

namespace {

struct Rev {
    int32_t revision;
};

std::ostream& operator<<(std::ostream& os, const Rev& r)
{
    return os << "revision " << r.revision;
}

const Rev kRevs[] = { { 1 }, { 2 } };

void coefficients(
    int32_t revision, KT_FilterCoeffs& out, float cutoff, float resonance, float rate)
{
    if (revision == 1)
        KT_ZarnBite::untunedCoefficientsRevision1(out, cutoff, resonance, rate, 1.0f / rate);
    else
        KT_ZarnBite::untunedCoefficientsRevision2(out, cutoff, resonance, rate, 1.0f / rate);
}

void biteStepDelayed(int32_t revision, KT_FilterCoeffs& state, const KT_FilterCoeffs& c, float x)
{
    if (revision == 1)
        KT_ZarnBite::stepDelayed<1>(state, c, x, 1.0f);
    else
        KT_ZarnBite::stepDelayed<2>(state, c, x, 1.0f);
}

/** One solved sample with a fresh solver from `fields`; returns the solver's rounds. */
template <int32_t R>
int32_t solveOnce(KT_FilterCoeffs& state, const KT_FilterCoeffs& c, float x, const float* history,
    KT_SolverFields& fields, float tolerance)
{
    KT_ZarnBite::Loop4<R> loop(c, state, x, 1.0f);
    KT_BracketSolver solver(fields);
    const int32_t lane = solver.solve(loop, history[0], history[1], history[2], tolerance);
    loop.commit(lane, state);
    solver.adapt(state.x0);
    fields = solver.fields();
    return solver.rounds();
}

int32_t solveOnce(int32_t revision, KT_FilterCoeffs& state, const KT_FilterCoeffs& c, float x,
    const float* history, KT_SolverFields& fields, float tolerance)
{
    return revision == 1 ? solveOnce<1>(state, c, x, history, fields, tolerance)
                         : solveOnce<2>(state, c, x, history, fields, tolerance);
}

/** A cleared circuit state (count 9). */
KT_FilterCoeffs clearedState()
{
    KT_FilterCoeffs s {};
    s.count = KT_ZarnBite::kStateCount;
    return s;
}

/** A state with every memory set from the generator, as a running circuit leaves it. */
KT_FilterCoeffs randomState(KT_RandomSequence& random, float scale)
{
    KT_FilterCoeffs s = clearedState();
    for (int32_t j = 0; j < KT_ZarnBite::kStateCount; ++j)
        s.c[j] = scale * (2.0f * random.drawUnit() - 1.0f);
    s.x0 = scale * (2.0f * random.drawUnit() - 1.0f);
    return s;
}

/** The residual of a solved loop at four candidates. */
template <int32_t R> VF residuals(const KT_FilterCoeffs& c, const KT_FilterCoeffs& s, VF f)
{
    KT_ZarnBite::Loop4<R> loop(c, s, 0.3f, 1.0f);
    return loop.evaluate(f);
}

VF residuals(int32_t revision, const KT_FilterCoeffs& c, const KT_FilterCoeffs& s, VF f)
{
    return revision == 1 ? residuals<1>(c, s, f) : residuals<2>(c, s, f);
}

} // namespace

BOOST_AUTO_TEST_SUITE(ZarnBiteCore)

BOOST_DATA_TEST_CASE(host_rate_terms_do_not_follow_the_oversampling, bdata::make(kRevs), r)
{
    // For one note, a four-times member hands the coefficient function half the cutoff of a
    // two-times member. The two one-poles and the high-pass move with it; the DC blocker, the
    // smoother and the resonance term stay those of the host rate.
    const KT_ZarnBiteRevision& k = KT_ZarnBite::kRevisions[r.revision - 1];
    for (const float rate : { 44100.0f, 48000.0f, 96000.0f }) {
        const float f = noteToFrequency(90.0f);
        KT_FilterCoeffs twice {};
        KT_FilterCoeffs four {};
        KT_FilterCoeffs octaveDown {};
        coefficients(r.revision, twice, f * 0.5f, 0.7f, rate);
        coefficients(r.revision, four, f * 0.25f, 0.7f, rate);
        coefficients(r.revision, octaveDown, noteToFrequency(78.0f) * 0.5f, 0.7f, rate);
        BOOST_TEST_CONTEXT("rate " << rate)
        {
            BOOST_TEST(twice.count == 9);
            BOOST_TEST(four.count == 9);
            // Half the cutoff at 4x: the stages and the high-pass equal the 2x ones an octave
            // lower (to the rounding of the note's exponential).
            for (int32_t j = 0; j < 4; ++j)
                BOOST_TEST(four.c[j] == octaveDown.c[j], boost::test_tools::tolerance(2e-6f));
            BOOST_TEST(four.c[k.highpassGain] == octaveDown.c[k.highpassGain],
                boost::test_tools::tolerance(2e-6f));
            BOOST_TEST(four.c[k.highpassGain] != twice.c[k.highpassGain]);
            BOOST_TEST(four.c[0] != twice.c[0]);
            for (const int32_t j : { k.dcPole, k.smootherPole, KT_ZarnBite::kFeedbackGain })
                BOOST_TEST(four.c[j] == twice.c[j], "slot " << j);
            const float dc = static_cast<float>(1.0 - 64.0 / double(rate));
            BOOST_TEST(twice.c[k.dcPole] == dc, boost::test_tools::tolerance(1e-7f));
            const double smoother
                = (double(rate) - k.smootherCorner) / (double(rate) + k.smootherCorner);
            BOOST_TEST(twice.c[k.smootherPole] == smoother, boost::test_tools::tolerance(1e-6));
        }
    }
}

BOOST_AUTO_TEST_CASE(the_dc_pole_at_48000_and_the_resonance_terms)
{
    // 1 - 64/48000 rounds to 0.99866664 in both revisions, whatever the cutoff.
    struct Case {
        int32_t revision;
        int32_t dcSlot;
        double gain;
    };
    const Case cases[] = { { 1, 7, 1.4025 }, { 2, 6, 5.5 } };
    for (const Case& c : cases)
        for (const float cutoff : { 60.0f, 1500.0f, 9000.0f })
            for (const float res : { 0.0f, 0.37f, 1.0f }) {
                KT_FilterCoeffs out {};
                coefficients(c.revision, out, cutoff, res, 48000.0f);
                BOOST_TEST_CONTEXT("revision " << c.revision << " cutoff " << cutoff << " res "
                                               << res)
                {
                    BOOST_TEST(out.c[c.dcSlot] == 0.99866664f);
                    BOOST_TEST(out.c[8] == float(double(res) * c.gain));
                    if (res == 0.0f)
                        BOOST_TEST(out.c[8] == 0.0f);
                }
            }
}

BOOST_DATA_TEST_CASE(silence_stays_exactly_silent_from_a_cleared_state, bdata::make(kRevs), r)
{
    // No input and a cleared state: the single pass stays at exactly zero (revision 1's shifted
    // clipper gives f(0.17) - f(0.17) = 0), at full resonance too. The solved loop commits a
    // candidate within its tolerance of the root 0: without resonance that seed dies away (with
    // full resonance it would start the self-oscillation, as the input noise does in a render).
    KT_FilterCoeffs c {};
    coefficients(r.revision, c, 3000.0f, 1.0f, 48000.0f);
    KT_FilterCoeffs open {};
    coefficients(r.revision, open, 3000.0f, 0.0f, 48000.0f);
    KT_FilterCoeffs delayed = clearedState();
    KT_FilterCoeffs solved = clearedState();
    KT_SolverFields fields {};
    fields.clear();
    float history[3] = {};
    bool silent = true;
    float solvedPeak = 0.0f;
    for (int32_t i = 0; i < 2000; ++i) {
        biteStepDelayed(r.revision, delayed, c, 0.0f);
        solveOnce(r.revision, solved, open, 0.0f, history, fields, kZarnLPFCoarseTolerance);
        history[2] = history[1];
        history[1] = history[0];
        history[0] = solved.x0;
        silent = silent && delayed.x1 == 0.0f && delayed.x0 == 0.0f;
        for (int32_t j = 0; j < KT_ZarnBite::kStateCount; ++j)
            silent = silent && delayed.c[j] == 0.0f;
        solvedPeak = std::fmax(solvedPeak, std::fabs(solved.x1));
    }
    BOOST_TEST(silent);
    BOOST_TEST(solvedPeak < 1e-5f);
    // The same circuit does speak for a non-zero input.
    biteStepDelayed(r.revision, delayed, c, 0.2f);
    biteStepDelayed(r.revision, delayed, c, 0.2f);
    BOOST_TEST(std::fabs(delayed.x1) > 1e-3f);
}

BOOST_DATA_TEST_CASE(at_resonance_zero_the_secant_point_is_the_root, bdata::make(kRevs), r)
{
    // Resonance 0 cuts the loop: the node no longer depends on the candidate, the residual is a
    // straight line and the secant through any two candidates lands on its root. With
    // resonance the clipped loop bends it, and the same secant misses.
    KT_RandomSequence random;
    double bentMiss = 0.0;
    for (int32_t trial = 0; trial < 50; ++trial) {
        const KT_FilterCoeffs s = randomState(random, 0.8f);
        const VF f(-0.6f, -0.1f, 0.25f, 0.9f);
        alignas(16) float fl[4];
        f.store(fl);
        double misses[2] = {};
        for (int32_t withResonance = 0; withResonance < 2; ++withResonance) {
            KT_FilterCoeffs c {};
            coefficients(r.revision, c, 2000.0f, withResonance ? 1.0f : 0.0f, 48000.0f);
            alignas(16) float d[4];
            residuals(r.revision, c, s, f).store(d);
            const float x = fl[0] - (fl[0] - fl[3]) * d[0] / (d[0] - d[3]);
            alignas(16) float at[4];
            residuals(r.revision, c, s, VF(x)).store(at);
            misses[withResonance] = std::fabs(double(at[0]));
        }
        BOOST_TEST(misses[0] < 1e-6, "trial " << trial);
        bentMiss = std::fmax(bentMiss, misses[1]);
    }
    BOOST_TEST(bentMiss > 1e-3);
}

BOOST_DATA_TEST_CASE(the_single_pass_reaches_the_high_pass_one_sample_later, bdata::make(kRevs), r)
{
    // An impulse into a cleared, resonant circuit: the solved loop feeds the node of the same
    // sample to the high-pass, the single pass the node of the sample before.
    KT_FilterCoeffs c {};
    coefficients(r.revision, c, 3000.0f, 0.8f, 48000.0f);
    KT_FilterCoeffs delayed = clearedState();
    KT_FilterCoeffs solved = clearedState();
    KT_SolverFields fields {};
    fields.clear();
    const float history[3] = {};
    int32_t firstDelayed = -1;
    int32_t firstSolved = -1;
    for (int32_t i = 0; i < 4; ++i) {
        const float x = i == 0 ? 0.5f : 0.0f;
        biteStepDelayed(r.revision, delayed, c, x);
        solveOnce(r.revision, solved, c, x, history, fields, kZarnLPFFineTolerance);
        if (firstDelayed < 0 && delayed.c[KT_ZarnBite::kS4] != 0.0f)
            firstDelayed = i;
        if (firstSolved < 0 && solved.c[KT_ZarnBite::kS4] != 0.0f)
            firstSolved = i;
    }
    BOOST_TEST(firstSolved == 0);
    BOOST_TEST(firstDelayed == 1);
}

BOOST_DATA_TEST_CASE(the_two_fine_tolerances_commit_alike_when_the_search_ends_within_both,
    bdata::make(kRevs), r)
{
    // Same state, history and solver fields: where the bracket search ends within 2^-19 (no
    // refinement at the finer tolerance), the coarser tolerance commits bit for bit the same
    // state. Where it ends between 2^-19 and 2^-11, only the finer one refines.
    KT_RandomSequence random;
    int32_t alike = 0;
    int32_t refinedOnlyFine = 0;
    for (int32_t trial = 0; trial < 400; ++trial) {
        KT_FilterCoeffs c {};
        coefficients(r.revision, c, 200.0f + 20.0f * float(trial), 1.0f, 48000.0f);
        const KT_FilterCoeffs start = randomState(random, 0.5f);
        const float x = 2.0f * random.drawUnit() - 1.0f;
        // The root of this sample first, then a history that predicts it to within a small
        // miss, and first brackets from well inside 2^-19 to well beyond it.
        KT_FilterCoeffs probe = start;
        KT_SolverFields probeFields {};
        probeFields.clear();
        const float none[3] = {};
        solveOnce(r.revision, probe, c, x, none, probeFields, kZarnLPFFineTolerance);
        const float miss = (trial % 3 == 0 ? 1e-8f : trial % 3 == 1 ? 1e-6f : 1e-4f)
            * (2.0f * random.drawUnit() - 1.0f);
        const float guess = probe.x0 + miss;
        const float history[3] = { guess, guess, guess };
        KT_SolverFields fields {};
        fields.clear();
        fields.predicted = 0.0f;
        fields.width = std::fabs(miss) * 1.5f;
        KT_FilterCoeffs fine = start;
        KT_FilterCoeffs coarse = start;
        KT_SolverFields fineFields = fields;
        KT_SolverFields coarseFields = fields;
        const int32_t fineRounds
            = solveOnce(r.revision, fine, c, x, history, fineFields, kZarnLPFFineTolerance);
        const int32_t coarseRounds
            = solveOnce(r.revision, coarse, c, x, history, coarseFields, kZarnLPFCoarseTolerance);
        if (fineRounds == 0) {
            ++alike;
            BOOST_TEST(std::memcmp(&fine, &coarse, sizeof(fine)) == 0, "trial " << trial);
            BOOST_TEST(coarseRounds == 0);
        } else if (coarseRounds == 0) {
            ++refinedOnlyFine;
            BOOST_TEST(std::memcmp(&fine, &coarse, sizeof(fine)) != 0, "trial " << trial);
        }
    }
    // Both kinds of sample occurred, so neither comparison above was empty.
    BOOST_TEST(alike > 0);
    BOOST_TEST(refinedOnlyFine > 0);
}

BOOST_AUTO_TEST_SUITE_END()
