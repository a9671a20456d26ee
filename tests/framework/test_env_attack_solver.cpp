// The attack curve's restart solve: it lands where the plain step-by-step walk lands, and its work
// stays bounded however many steps that walk would take.

#include "ObjectLibrary/DSP/KT_EnvAttackSolver.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>

namespace bdata = boost::unit_test::data;

namespace {

/** The restart as a plain walk: one step at a time until the level or the phase is reached. */
struct Walk {
    float level;
    float phase;
    int64_t steps;
};

Walk plainRestart(float level, float phase, float stepSize, float target)
{
    float l = std::clamp(level, 0.f, 0.99f);
    const float reach = l;
    float p = phase;
    int64_t steps = 0;
    do {
        const float w = std::min(p, 0.99f);
        const float linear = (1.f - l) * stepSize * target / (1.f - w);
        const float z = std::exp(69.f * w - 10.f);
        const float exponential = (69.f * w + 1.f) * z;
        if (linear > exponential && linear > 0.f)
            l = w * target * z;
        else
            l = l + linear * target;
        p += stepSize;
        ++steps;
    } while (p < 1.f && l < reach);
    return { l, p, steps };
}

struct RestartCase {
    float peak; ///< u; the attack target is 1.3 u
    float level; ///< the level the voice had
    float stepSize;
};

std::ostream& operator<<(std::ostream& os, const RestartCase& c)
{
    return os << "u " << c.peak << " level " << c.level << " O " << c.stepSize;
}

const RestartCase kRestarts[] = {
    { 1.f, 0.5f, 1e-4f }, // one step: the linear branch at once
    { 1.f, 0.001f, 1e-4f }, // exponential stretch, then linear
    { 1.f, 0.005f, 1e-4f },
    { 4.f, 0.001f, 4e-5f },
    { 4.f, 0.02f, 1e-4f },
    { 30.f, 0.001f, 1e-5f }, // some two thousand steps
    { 30.f, 0.2f, 1e-5f },
    { 30.f, 0.5f, 4e-5f },
    { 30.f, 0.05f, 1e-3f },
    { 0.3f, 0.01f, 0.01f },
};

} // namespace

BOOST_AUTO_TEST_SUITE(EnvAttackSolver)

BOOST_DATA_TEST_CASE(RestartLandsWhereThePlainWalkLands, bdata::make(kRestarts), c)
{
    const float target = 1.3f * c.peak;
    const float phase = std::clamp(c.level / (c.peak + 0.01f), 0.f, 1.f);
    const Walk plain = plainRestart(c.level, phase, c.stepSize, target);

    KT_EnvAttackSolver::State s;
    s.level = c.level;
    s.phase = phase;
    const KT_EnvAttackSolver::Report report = KT_EnvAttackSolver::restart(s, c.stepSize, target);

    BOOST_TEST(!report.unfinished);
    BOOST_TEST(report.evaluations <= KT_EnvAttackSolver::kMaxEvaluations);
    BOOST_TEST(std::abs(double(s.phase) - double(plain.phase)) <= 2.0 * double(c.stepSize) + 1e-6);
    BOOST_TEST(std::abs(double(s.level) - double(plain.level))
        <= 1e-3 * std::max(1.0, double(plain.level)));
    BOOST_TEST(std::llabs(report.steps - plain.steps) <= 2);
    // Either the level the voice had is reached again or the attack is complete.
    BOOST_TEST((s.level >= report.target || s.phase >= 1.f));
}

BOOST_AUTO_TEST_CASE(WorkIsBoundedWhereThePlainWalkTakesHundredsOfThousandsOfSteps)
{
    struct Extreme {
        float peak;
        float level;
        float stepSize;
    };
    const Extreme cases[]
        = { { 3000.f, 0.05f, 2e-7f }, { 3000.f, 0.3f, 1e-7f }, { 3000.f, 0.9f, 2e-7f } };
    for (const Extreme& c : cases) {
        const float target = 1.3f * c.peak;
        const float phase = std::clamp(c.level / (c.peak + 0.01f), 0.f, 1.f);
        const Walk plain = plainRestart(c.level, phase, c.stepSize, target);
        BOOST_TEST_REQUIRE(plain.steps > 100000);

        KT_EnvAttackSolver::State s;
        s.level = c.level;
        s.phase = phase;
        const KT_EnvAttackSolver::Report report
            = KT_EnvAttackSolver::restart(s, c.stepSize, target);
        BOOST_TEST(report.evaluations <= KT_EnvAttackSolver::kMaxEvaluations);
        BOOST_TEST(report.steps > KT_EnvAttackSolver::kStuckSteps);
        BOOST_TEST(std::isfinite(s.level));
        BOOST_TEST(std::abs(double(s.phase) - double(plain.phase)) <= 0.01);
        BOOST_TEST(std::abs(double(s.level) - double(plain.level))
            <= 0.01 * std::max(1.0, double(plain.level)));
    }
}

BOOST_AUTO_TEST_CASE(AStepThatCannotAdvanceEndsUnfinishedInsteadOfLooping)
{
    KT_EnvAttackSolver::State s;
    s.level = 0.01f;
    s.phase = 0.f;
    // A step that moves the phase backwards: the plain walk would never end.
    const KT_EnvAttackSolver::Report report = KT_EnvAttackSolver::restart(s, -1e-4f, 1.3f);
    BOOST_TEST(report.unfinished);
    BOOST_TEST(report.evaluations <= KT_EnvAttackSolver::kMaxEvaluations);
    BOOST_TEST(std::isfinite(s.level));
}

BOOST_AUTO_TEST_CASE(OneStepFollowsTheBranchWithTheSmallerSlope)
{
    // Early in the phase the exponential branch is the lower one: the level is the curve there.
    KT_EnvAttackSolver::State early;
    early.level = 0.2f;
    early.phase = 0.01f;
    KT_EnvAttackSolver::step(early, 0.01f, 1.3f);
    BOOST_TEST(early.level == KT_EnvAttackSolver::expCurve(0.01f, 1.3f));
    BOOST_TEST(early.phase == 0.02f);
    // Late in the phase the linear branch: the level moves towards the target.
    KT_EnvAttackSolver::State late;
    late.level = 0.2f;
    late.phase = 0.5f;
    KT_EnvAttackSolver::step(late, 0.01f, 1.3f);
    const float expected = 0.2f + ((1.f - 0.2f) * 0.01f * 1.3f / (1.f - 0.5f)) * 1.3f;
    BOOST_TEST(late.level == expected);
}

BOOST_AUTO_TEST_SUITE_END()
