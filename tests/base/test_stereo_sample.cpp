// The stereo sample's reciprocals, constructors and compound assignments.
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Math/KT_StereoSample.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

/** Inputs over many octaves, both signs, with mantissas spread over [1, 2). */
std::vector<float> reciprocalInputs()
{
    std::vector<float> inputs;
    for (float x = 1e-20f; x < 1e20f; x *= 1.0173f) {
        inputs.push_back(x);
        inputs.push_back(-x);
    }
    return inputs;
}

bool sameBits(Stereo32 a, Stereo32 b)
{
    return std::bit_cast<uint32_t>(a.left) == std::bit_cast<uint32_t>(b.left)
        && std::bit_cast<uint32_t>(a.right) == std::bit_cast<uint32_t>(b.right);
}

/** A compound assignment against the lane-by-lane float operation it stands for. */
struct CompoundCase {
    const char* what;
    Stereo32 (*compound)(Stereo32 a, Stereo32 b);
    float (*scalar)(float a, float b);
    bool withFloat; // the right operand is b.left as a float instead of b
};

std::ostream& operator<<(std::ostream& os, const CompoundCase& c)
{
    return os << c.what;
}

const CompoundCase kCompoundCases[] = {
    { "+= Stereo32", [](Stereo32 a, Stereo32 b) { return a += b; },
        [](float a, float b) { return a + b; }, false },
    { "-= Stereo32", [](Stereo32 a, Stereo32 b) { return a -= b; },
        [](float a, float b) { return a - b; }, false },
    { "*= Stereo32", [](Stereo32 a, Stereo32 b) { return a *= b; },
        [](float a, float b) { return a * b; }, false },
    { "/= Stereo32", [](Stereo32 a, Stereo32 b) { return a /= b; },
        [](float a, float b) { return a / b; }, false },
    { "+= float", [](Stereo32 a, Stereo32 b) { return a += b.left; },
        [](float a, float b) { return a + b; }, true },
    { "-= float", [](Stereo32 a, Stereo32 b) { return a -= b.left; },
        [](float a, float b) { return a - b; }, true },
    { "*= float", [](Stereo32 a, Stereo32 b) { return a *= b.left; },
        [](float a, float b) { return a * b; }, true },
    { "/= float", [](Stereo32 a, Stereo32 b) { return a /= b.left; },
        [](float a, float b) { return a / b; }, true },
};

} // namespace

BOOST_AUTO_TEST_SUITE(KT_StereoSampleType)

BOOST_AUTO_TEST_CASE(the_estimate_stays_within_its_bound_and_the_refined_reciprocal_far_inside)
{
    const double estimateBound = 1.5 * std::ldexp(1.0, -12);
    // The Newton step squares the estimate's error (2e-7) and adds a few roundings.
    const double refinedBound = std::ldexp(1.0, -20);
    double worstEstimate = 0.0, worstRefined = 0.0, worstRootEstimate = 0.0;
    for (const float x : reciprocalInputs()) {
        const double exact = 1.0 / static_cast<double>(x);
        worstEstimate = std::max(worstEstimate, std::fabs(rcpe(x) / exact - 1.0));
        worstRefined = std::max(worstRefined, std::fabs(rcp(x) / exact - 1.0));
        if (x > 0.0f) {
            const double exactRoot = 1.0 / std::sqrt(static_cast<double>(x));
            worstRootEstimate = std::max(worstRootEstimate, std::fabs(rsqrte(x) / exactRoot - 1.0));
        }
    }
    BOOST_CHECK_LE(worstEstimate, estimateBound);
    BOOST_CHECK_LE(worstRootEstimate, estimateBound);
    BOOST_CHECK_LE(worstRefined, refinedBound);
    // The step must really refine: an unrefined estimate would pass the bound above only by luck.
    BOOST_CHECK_LT(worstRefined, worstEstimate / 100.0);
}

BOOST_AUTO_TEST_CASE(integer_arguments_build_the_same_sample_as_floats)
{
    BOOST_CHECK(sameBits(Stereo32(7, 1), Stereo32(7.f, 1.f)));
    BOOST_CHECK(sameBits(Stereo32(-3, 0), Stereo32(-3.f, 0.f)));
    const Stereo32 s(7, 1);
    BOOST_CHECK_EQUAL(s.left, 7.f);
    BOOST_CHECK_EQUAL(s.right, 1.f);
}

BOOST_AUTO_TEST_CASE(lane_functions_give_their_stated_values)
{
    // The lanes hold different inputs, so a function that mixed them up would show here.
    const Stereo32 tanh = KT_math::qvTanh(Stereo32(-0.42f, 0.42f));
    BOOST_CHECK_CLOSE(tanh.left, -0.39684f, 0.01);
    BOOST_CHECK_EQUAL(tanh.right, -tanh.left);
    const Stereo32 power = pow(Stereo32(7, 1), Stereo32(7, 1));
    BOOST_CHECK_EQUAL(power.left, 823543.f);
    BOOST_CHECK_EQUAL(power.right, 1.f);
}

BOOST_DATA_TEST_CASE(compound_assignments_work_lane_by_lane, bdata::make(kCompoundCases), c)
{
    // Lanes far apart, so that a mixed-up lane or a lost assignment shows.
    const Stereo32 a(0.1f, -3.7f);
    const Stereo32 b(0.3f, 2.9f);
    const Stereo32 result = c.compound(a, b);
    const float rightOperand = c.withFloat ? b.left : b.right;
    BOOST_CHECK_EQUAL(
        std::bit_cast<uint32_t>(result.left), std::bit_cast<uint32_t>(c.scalar(a.left, b.left)));
    BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(result.right),
        std::bit_cast<uint32_t>(c.scalar(a.right, rightOperand)));
}

BOOST_AUTO_TEST_CASE(compound_assignments_return_the_assigned_sample)
{
    Stereo32 s(1.f, 2.f);
    (s += Stereo32(1.f, 1.f)) *= 3.f;
    BOOST_CHECK(sameBits(s, Stereo32(6.f, 9.f)));
}

BOOST_AUTO_TEST_SUITE_END()
