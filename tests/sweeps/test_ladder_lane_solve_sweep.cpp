// The Ladder's per-lane solve against the four-candidate bracketing search (`KT_BracketSolver` +
// `Loop4`) it replaced: sample differences on a saw and a noise burst, and the pitch and level of
// the self-oscillation, at every solved quality.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "support/SelfOscillation.h"
#include "tests/instrument/LadderSolveRig.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace LadderSolveSweep {

using namespace LadderSolveRig;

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

} // namespace LadderSolveSweep

using namespace LadderSolveSweep;

BOOST_AUTO_TEST_SUITE(LadderLaneSolveSweep)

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
