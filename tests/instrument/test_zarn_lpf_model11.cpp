// Internal model 11 through the low-pass frame and on its own: the selection of its eight
// untuned members, its indifference to FilterInTune, silence, the open loop at resonance 0, the
// output bounds of both revisions, the two finest qualities' agreement, and a NaN that the guard
// clears.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "HPFRenderRig.h"
#include "LPFFrameRig.h"
#include "tests/support/TestLog.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Math/KT_Random.h"
#include "ObjectLibrary/DSP/KT_BracketSolver.h"
#include "Projects/Zarn/LowPass/KT_ZarnBiteCoefficients.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFSelection.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrame.h"
#include "Projects/Zarn/LowPass/KT_ZarnModel11Core.h"
#include "tests/support/TestNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <set>
#include <vector>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

using TestNumbers::kPi;
constexpr int32_t kModel11 = 11;
using TestNumbers::kFloatRate;

/** A frame rig (with the voice mixer) on model 11, selected through the module. */
struct Model11Voice : LPFFrameRig {
    Model11Voice(int32_t skRev, int32_t quality, int32_t inTune)
        : LPFFrameRig(true, kFloatRate)
    {
        params().Model = kModel11;
        params().SkRev = skRev;
        params().InTune = inTune;
        params().Res = 70.0f;
        params().Freq = 95.0f;
        rig.settings.quality = quality;
        render = rig.lpf.getProcessCallback(&record());
    }

    std::vector<float> play(int32_t frames)
    {
        return run(
            render, frames, sawInput(150.0, double(kFloatRate)), [](int32_t) { return 0.0f; });
    }

    KT_ProcessCallback render = nullptr;
};

/** The untuned coefficient record of a revision at a cutoff (Hz / OS) and resonance. */
KT_FilterCoeffs coefficients(int32_t revision, float cutoff, float resonance)
{
    KT_FilterCoeffs c {};
    if (revision == 1)
        KT_ZarnBite::untunedCoefficients<1>(c, cutoff, resonance, kFloatRate, 1.0f / kFloatRate);
    else
        KT_ZarnBite::untunedCoefficients<2>(c, cutoff, resonance, kFloatRate, 1.0f / kFloatRate);
    return c;
}

/** One quality-0 sample of a revision. */
void model11StepDelayed(int32_t revision, KT_FilterCoeffs& state, const KT_FilterCoeffs& c, float x)
{
    if (revision == 1)
        KT_ZarnModel11::stepDelayed<1>(state, c, x, 1.0f);
    else
        KT_ZarnModel11::stepDelayed<2>(state, c, x, 1.0f);
}

/** One solved sample of a revision on a voice's state, history and solver fields. */
template <int32_t Revision> void solvedSample(KT_ZarnLPFVoice& v, float x, float tolerance)
{
    KT_ZarnLPFSolver::solveSample(v, tolerance, [&] {
        return KT_ZarnModel11::Loop4<Revision>(v.mCoeffs, v.mState, x, 1.0f);
    });
    v.mFeedbackHistory[2] = v.mFeedbackHistory[1];
    v.mFeedbackHistory[1] = v.mFeedbackHistory[0];
    v.mFeedbackHistory[0] = v.mState.x0;
}

void solvedSample(int32_t revision, KT_ZarnLPFVoice& v, float x, float tolerance)
{
    if (revision == 1)
        solvedSample<1>(v, x, tolerance);
    else
        solvedSample<2>(v, x, tolerance);
}

/** A cleared voice block with a revision's coefficients. */
KT_ZarnLPFVoice clearedVoice(int32_t revision, float cutoff, float resonance)
{
    KT_ZarnLPFVoice v;
    std::memset(static_cast<void*>(&v), 0, sizeof(v));
    v.mCoeffs = coefficients(revision, cutoff, resonance);
    v.mState.count = KT_ZarnModel11::kStateCount;
    KT_ZarnLPFSolver::clear(v);
    return v;
}

} // namespace

BOOST_AUTO_TEST_SUITE(ZarnLPFModel11)

BOOST_AUTO_TEST_CASE(the_selection_gives_eight_distinct_untuned_members)
{
    // SlnKyRevision 1 picks revision 1, every other value revision 2; FilterInTune changes
    // nothing.
    const KT_ZarnLPFRenderTable& table = KT_ZarnLPFRenderTable::get();
    std::set<KT_ProcessCallback> seen;
    ZarnLPFRig rig;
    rig.params.Model = kModel11;
    for (const int32_t skRev : { 1, 2, 0, 7 })
        for (int32_t quality = 0; quality < 4; ++quality)
            for (const int32_t inTune : { 0, 1 }) {
                rig.params.SkRev = skRev;
                rig.params.InTune = inTune;
                rig.settings.quality = quality;
                const KT_ZarnLPFRenderKey key = KT_ZarnLPFSelection::select(rig.params);
                const KT_ProcessCallback callback
                    = rig.lpf.getProcessCallback(&rig.audioMan.record);
                const int32_t revision = skRev == 1 ? 1 : 2;
                BOOST_TEST_CONTEXT("SlnKyRevision " << skRev << " quality " << quality
                                                    << " InTune " << inTune)
                {
                    BOOST_TEST(!key.tuned);
                    BOOST_TEST(callback == table.model11[revision - 1][quality]);
                }
                seen.insert(callback);
            }
    BOOST_TEST(seen.size() == 8u);
    BOOST_TEST(seen.count(nullptr) == 0u);
    for (int32_t q = 0; q < 4; ++q)
        for (int32_t r = 0; r < 2; ++r) {
            BOOST_TEST(seen.count(table.ladder[0][q][0]) == 0u);
            BOOST_TEST(seen.count(table.bite[r][q][0]) == 0u);
        }
}

BOOST_DATA_TEST_CASE(every_member_filters_a_saw_alike_with_in_tune_on_and_off,
    bdata::make({ 1, 2 }) * bdata::make({ 0, 1, 2, 3 }), revision, quality)
{
    // The same noise start, FilterInTune off and on: sample for sample the same voice, while
    // the tuning refresh still runs (and logs) with it on.
    const KT_RandomSequence start = KT_RandomSequence::getSharedState();
    std::vector<float> out[2];
    for (const int32_t inTune : { 0, 1 }) {
        KT_RandomSequence::setSharedState(start);
        Model11Voice voice(revision, quality, inTune);
        voice.rig.lpf.tuningRebuildPending = true;
        KT_RTLog::drain();
        LogCapture log;
        out[inTune] = voice.play(4096);
        KT_RTLog::drain();
        BOOST_TEST(log.contains("Updating tuning tables") == (inTune != 0));
        BOOST_TEST(!voice.rig.lpf.tuningRebuildPending.load());
    }
    BOOST_TEST(std::all_of(out[0].begin(), out[0].end(), [](float v) { return std::isfinite(v); }));
    double sum = 0.0;
    for (size_t i = 1024; i < out[0].size(); ++i)
        sum += double(out[0][i]) * out[0][i];
    BOOST_TEST(std::sqrt(sum / double(out[0].size() - 1024)) > 0.01);
    BOOST_TEST(out[0] == out[1], boost::test_tools::per_element());
}

/** A revision and quality's level, measured with the output factors 16 (revision 1) and 18.4
 *  (revision 2): the RMS of a 150 Hz saw through the voice (cutoff 95, resonance 70) after the
 *  first 1024 frames. */
struct Model11Level {
    int32_t revision;
    int32_t quality;
    double rms;
};

std::ostream& operator<<(std::ostream& os, const Model11Level& c)
{
    return os << "revision " << c.revision << " quality " << c.quality;
}

const Model11Level kModel11Levels[] = {
    { 1, 0, 30.6904 },
    { 1, 1, 30.6691 },
    { 1, 2, 30.6609 },
    { 1, 3, 30.6607 },
    { 2, 0, 47.9836 },
    { 2, 1, 50.8863 },
    { 2, 2, 50.8781 },
    { 2, 3, 50.8779 },
};

BOOST_DATA_TEST_CASE(the_rendered_level_of_each_member_stays_as_measured,
    bdata::make(kModel11Levels), c)
{
    // The frame applies the output factor, so a factor changed by 5 % moves the level by 5 %;
    // the tolerance leaves room only for rounding of the noise and the solvers.
    KT_RandomSequence fixed;
    fixed.adder = 0x1234567u;
    fixed.value = 0x89ABCDEu;
    KT_RandomSequence::setSharedState(fixed);
    Model11Voice voice(c.revision, c.quality, 0);
    const std::vector<float> out = voice.play(8192);
    double sum = 0.0;
    for (size_t i = 1024; i < out.size(); ++i)
        sum += double(out[i]) * out[i];
    const double rms = std::sqrt(sum / double(out.size() - 1024));
    BOOST_TEST_MESSAGE(c << " level " << rms);
    BOOST_TEST(rms == c.rms, boost::test_tools::tolerance(0.01));
}

BOOST_DATA_TEST_CASE(silence_at_quality_zero_stays_exactly_zero, bdata::make({ 1, 2 }), revision)
{
    const KT_FilterCoeffs c = coefficients(revision, 800.0f, 1.0f);
    KT_FilterCoeffs state {};
    state.count = KT_ZarnModel11::kStateCount;
    bool zero = true;
    for (int32_t i = 0; i < 4096; ++i) {
        model11StepDelayed(revision, state, c, 0.0f);
        zero = zero && state.x0 == 0.0f && state.x1 == 0.0f;
        for (int32_t s = 0; s < 12; ++s)
            zero = zero && state.c[s] == 0.0f;
    }
    BOOST_TEST(zero);
}

BOOST_AUTO_TEST_CASE(revision_two_at_resonance_zero_removes_a_constant_and_passes_the_highs)
{
    // Resonance 0: K stays 0 and y = S(u - L(u)) with L the one-pole at 3F.
    const float cutoff = 300.0f; // F = 0.209 x 300 Hz: 3F near 190 Hz at the 96 kHz render rate
    const KT_FilterCoeffs c = coefficients(2, cutoff, 0.0f);
    KT_FilterCoeffs state {};
    state.count = KT_ZarnModel11::kStateCount;
    for (int32_t i = 0; i < 20000; ++i)
        model11StepDelayed(2, state, c, 0.4f);
    BOOST_TEST(std::fabs(state.x1) < 1e-4f);
    BOOST_TEST(state.x0 == 0.0f);
    BOOST_TEST(state.c[KT_ZarnModel11::kS4] == 0.0f);
    // A tone 40 times above 3F comes through at nearly its level.
    const double hz = 7600.0;
    const double rate = 2.0 * kFloatRate;
    double peak = 0.0;
    for (int32_t i = 0; i < 20000; ++i) {
        model11StepDelayed(2, state, c, float(0.2 * std::sin(2.0 * kPi * hz * i / rate)));
        if (i > 10000)
            peak = std::max(peak, double(std::fabs(state.x1)));
    }
    BOOST_TEST(peak > 0.19);
    BOOST_TEST(peak < 0.21);
}

BOOST_DATA_TEST_CASE(the_circuit_output_stays_within_the_clipper_bounds,
    bdata::make({ 1, 2 }) * bdata::make({ 0, 1, 3 }), revision, quality)
{
    // Full resonance, wild input: revision 2's clipped sum within about 1.0002, revision 1's
    // shifted curve between -0.8780918 and 0.6248112; both ends are reached.
    const float low = revision == 1 ? -0.8780918f : -1.0002f;
    const float high = revision == 1 ? 0.6248112f : 1.0002f;
    std::mt19937 random(11u + uint32_t(revision * 4 + quality));
    std::uniform_real_distribution<float> wild(-50.0f, 50.0f);
    KT_ZarnLPFVoice v = clearedVoice(revision, 2000.0f, 1.0f);
    const float tolerance = quality == 3 ? 1.0f / 524288.0f : 1.0f / 2048.0f;
    float lowest = 0.0f;
    float highest = 0.0f;
    for (int32_t i = 0; i < 20000; ++i) {
        const float x = (i / 500) % 2 == 0 ? wild(random) : 0.05f * wild(random);
        if (quality == 0)
            model11StepDelayed(revision, v.mState, v.mCoeffs, x);
        else
            solvedSample(revision, v, x, tolerance);
        lowest = std::min(lowest, v.mState.x1);
        highest = std::max(highest, v.mState.x1);
    }
    BOOST_TEST(lowest >= low - 1e-5f);
    BOOST_TEST(highest <= high + 1e-5f);
    BOOST_TEST(lowest < low + 0.01f);
    BOOST_TEST(highest > high - 0.01f);
}

BOOST_DATA_TEST_CASE(qualities_two_and_three_agree_where_the_bracket_is_fine,
    bdata::make({ 1, 2 }), revision)
{
    // From the same state, a sample whose first bracket is already within 2^-19 commits the
    // same values under both tolerances; a voice playing a slow tone shows many such samples.
    KT_ZarnLPFVoice v = clearedVoice(revision, 400.0f, 0.2f);
    int32_t fine = 0;
    int32_t differing = 0;
    for (int32_t i = 0; i < 8000; ++i) {
        const float x = float(0.3 * std::sin(2.0 * kPi * 90.0 * i / (4.0 * kFloatRate)));
        KT_ZarnLPFVoice coarse = v;
        solvedSample(revision, coarse, x, 1.0f / 2048.0f);
        KT_ZarnLPFVoice precise = v;
        solvedSample(revision, precise, x, 1.0f / 524288.0f);
        KT_BracketSolver probe(KT_ZarnLPFSolver::load(v));
        KT_SolverFirstPass pass;
        auto check = [&](auto loop) {
            return probe.solveFirstPass(loop, v.mFeedbackHistory[0], v.mFeedbackHistory[1],
                       v.mFeedbackHistory[2], 1.0f / 524288.0f, pass)
                >= 0;
        };
        const bool within = revision == 1
            ? check(KT_ZarnModel11::Loop4<1>(v.mCoeffs, v.mState, x, 1.0f))
            : check(KT_ZarnModel11::Loop4<2>(v.mCoeffs, v.mState, x, 1.0f));
        if (within) {
            ++fine;
            const bool same = std::memcmp(&coarse.mState, &precise.mState, sizeof(v.mState)) == 0
                && coarse.mSolverWidth == precise.mSolverWidth;
            differing += same ? 0 : 1;
        }
        v = precise;
    }
    BOOST_TEST(fine > 1000);
    BOOST_TEST(differing == 0);
}

BOOST_DATA_TEST_CASE(a_nan_is_cleared_by_the_guard_and_the_voice_plays_on,
    bdata::make({ 1, 2 }) * bdata::make({ 1, 2, 3 }), revision, quality)
{
    // A NaN residual commits a NaN lane that would stay until the next clear; the frame's guard
    // silences the call, marks the voice, and the next call clears it.
    Model11Voice voice(revision, quality, 0);
    voice.play(256);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::fill(voice.row(LPFFrameRig::kInputBus), voice.row(LPFFrameRig::kInputBus) + 64, nan);
    voice.call(voice.render);
    BOOST_TEST(std::all_of(voice.row(LPFFrameRig::kOutputBus),
        voice.row(LPFFrameRig::kOutputBus) + 128, [](float x) { return std::isfinite(x); }));
    BOOST_TEST(voice.voice().mNeedsClear == 1);
    const std::vector<float> after = voice.play(2048);
    double sum = 0.0;
    bool finite = true;
    for (const float x : after) {
        finite = finite && std::isfinite(x);
        sum += double(x) * x;
    }
    BOOST_TEST(finite);
    BOOST_TEST(std::sqrt(sum / double(after.size())) > 0.01);
    BOOST_TEST(std::isfinite(voice.voice().mState.x0));
}

BOOST_AUTO_TEST_SUITE_END()
