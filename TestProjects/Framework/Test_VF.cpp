// Cases of the four-lane float math: the four-pole solve in its three reciprocal forms against
// the scalar solve, and the four-lane exponentials against the C library.

#include "KantilFrame/Math/KT_FourPoleMatrix.h"
#include "KantilFrame/Math/KT_Math.h"
#include "KantilFrame/Math/KT_Random.h"

#include <boost/test/unit_test.hpp>

#include <cmath>

using std::exp;
using std::pow;

BOOST_AUTO_TEST_CASE(test_FourPoleMatrix)
{
    alignas(16) static const float kA[4] = { 1.f, 2.f, 3.f, 4.f };
    alignas(16) static const float kB[4] = { 5.f, 6.f, 7.f, 8.f };
    alignas(16) static const float kC[4] = { 9.f, 10.f, 11.f, 12.f };
    const VF a = VF::load(kA), b = VF::load(kB), c = VF::load(kC);

    const VF y1 = solveFourPoleMatrix(a, b, c);
    VF y2 = vf_solveFourPoleMatrix(a, b, c, FourPoleReciprocal::Estimate);
    BOOST_CHECK_CLOSE(y1[0], y2[0], 0.1f);
    BOOST_CHECK_CLOSE(y1[1], y2[1], 0.1f);
    BOOST_CHECK_CLOSE(y1[2], y2[2], 0.1f);
    BOOST_CHECK_CLOSE(y1[3], y2[3], 0.1f);

    y2 = vf_solveFourPoleMatrix(a, b, c, FourPoleReciprocal::Refined);
    BOOST_CHECK_CLOSE(y1[0], y2[0], 0.01f);
    BOOST_CHECK_CLOSE(y1[1], y2[1], 0.01f);
    BOOST_CHECK_CLOSE(y1[2], y2[2], 0.01f);
    BOOST_CHECK_CLOSE(y1[3], y2[3], 0.01f);

    y2 = vf_solveFourPoleMatrix(a, b, c, FourPoleReciprocal::Exact);
    BOOST_CHECK_CLOSE(y1[0], y2[0], 0.001f);
    BOOST_CHECK_CLOSE(y1[1], y2[1], 0.001f);
    BOOST_CHECK_CLOSE(y1[2], y2[2], 0.001f);
    BOOST_CHECK_CLOSE(y1[3], y2[3], 0.001f);
}

BOOST_AUTO_TEST_CASE(_vf_pow_difference)
{
    for (int i = 0; i < 100000; ++i) {
        const float x = KT_RandomSequence::drawSharedUnit() * 36.f - 20.f;
        const VF bla(x);
        const VF one = vf_pow2(bla);
        BOOST_CHECK_CLOSE(one[0], pow(2.0, bla[0]), 0.1f);
    }
    for (int i = 0; i < 100000; ++i) {
        const float x = KT_RandomSequence::drawSharedUnit() * 36.f - 20.f;
        const VF bla(x);
        const VF one = vf_exp(bla);
        BOOST_CHECK_CLOSE(one[0], exp(bla[0]), 0.1f);
    }
}

BOOST_AUTO_TEST_CASE(_vf_exp_nearzero_factored)
{
    for (int i = 0; i < 100000; ++i) {
        const float value = KT_RandomSequence::drawSharedUnit() - 0.5f;
        const VF bla(value);
        const VF one = vf_exp_nearzero_factored(bla);
        BOOST_CHECK_CLOSE(one[0], exp(bla[0]), 0.001f);
        BOOST_CHECK_CLOSE(one[0], KT_math::exp_nearzero(value), 0.001f);
    }
}
