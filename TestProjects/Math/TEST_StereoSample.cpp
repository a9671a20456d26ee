// Cases of the stereo sample: its layout over interleaved floats, its math functions lane by lane
// against the scalar functions, and its operators against a scalar chain.

#include "KantilFrame/Math/KT_Random.h"
#include "KantilFrame/Math/KT_StereoSample.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>

BOOST_AUTO_TEST_CASE(KT_StereoSample_Alignment)
{
    float testSamples[8];
    for (int i = 0; i < 8; ++i)
        testSamples[i] = static_cast<float>(i);

    Stereo32* blah = reinterpret_cast<Stereo32*>(testSamples);
    for (int i = 0; i < 4; ++i) {
        BOOST_CHECK_EQUAL(blah[i].left, testSamples[i * 2]);
        BOOST_CHECK_EQUAL(blah[i].right, testSamples[i * 2 + 1]);
    }

    Stereo32* copy = new Stereo32[4];
    std::memcpy(copy, testSamples, sizeof(testSamples));
    blah = copy;
    for (int i = 0; i < 4; ++i) {
        BOOST_CHECK_EQUAL(blah[i].left, testSamples[i * 2]);
        BOOST_CHECK_EQUAL(blah[i].right, testSamples[i * 2 + 1]);
    }
    delete[] copy;
}

BOOST_AUTO_TEST_CASE(KT_StereoSample_Math)
{
    BOOST_CHECK_EQUAL(pow(7.f, 7.f), pow(Stereo32(7, 1), Stereo32(7, 1)).left);

    BOOST_CHECK_EQUAL(tanf(7.f), tan(Stereo32(7.f, 1.f)).left);
    BOOST_CHECK_EQUAL(sinf(7.f), sin(Stereo32(1.f, 7.f)).right);
    BOOST_CHECK_EQUAL(cosf(7.f), cos(Stereo32(1.f, 7.f)).right);
    BOOST_CHECK_EQUAL(rcp(7.f), rcp(Stereo32(7, 1)).left);
    BOOST_CHECK_EQUAL(rcpe(7.f), rcpe(Stereo32(7, 1)).left);
    BOOST_CHECK_EQUAL(sqrtf(7.f), sqrt(Stereo32(7, 7)).left);
    BOOST_CHECK_EQUAL(rsqrte(7.f), rsqrte(Stereo32(1, 7)).right);
    BOOST_CHECK_EQUAL(expf(7.f), exp(Stereo32(7, 7)).left);
    BOOST_CHECK_EQUAL(KT_math::qvTanh(7.f), KT_math::qvTanh(Stereo32(7, 7)).left);

    BOOST_CHECK_EQUAL(tanf(-0.42f), tan(Stereo32(-0.42f, 1)).left);
    BOOST_CHECK_EQUAL(sinf(-0.42f), sin(Stereo32(1, -0.42f)).right);
    BOOST_CHECK_EQUAL(cosf(-0.42f), cos(Stereo32(1, -0.42f)).right);
    BOOST_CHECK_EQUAL(rcp(-0.42f), rcp(Stereo32(-0.42f, 1)).left);
    BOOST_CHECK_EQUAL(rcpe(-0.42f), rcpe(Stereo32(-0.42f, 1)).left);
    BOOST_CHECK_EQUAL(expf(-0.42f), exp(Stereo32(-0.42f, -0.42f)).left);
    BOOST_CHECK_EQUAL(KT_math::qvTanh(-0.42f), KT_math::qvTanh(Stereo32(-0.42f, -0.42f)).left);
}

BOOST_AUTO_TEST_CASE(KT_StereoSample_Operators)
{
    float x = 7.f;
    Stereo32 testSkalar(7.f, 7.f);
    Stereo32 testVektor(7.f, 7.f);
    for (int pass = 0; pass < 20; ++pass) {
        const float a = KT_RandomSequence::drawSharedUnit() * 10.f - 5.f;
        const float b = KT_RandomSequence::drawSharedUnit() * 12.f - 6.f;
        const float c = KT_RandomSequence::drawSharedUnit() * 14.f - 7.f;
        const float d = KT_RandomSequence::drawSharedUnit() * 16.f - 8.f;
        x = (x + a - b) * c / d;
        testSkalar = (testSkalar + a - b) * c / d;
        testVektor
            = (testVektor + Stereo32(a, a) - Stereo32(b, b)) * Stereo32(c, c) / Stereo32(d, d);
        BOOST_CHECK_EQUAL(x, testSkalar.left);
        BOOST_CHECK_EQUAL(x, testSkalar.right);
        BOOST_CHECK_EQUAL(x, testVektor.left);
        BOOST_CHECK_EQUAL(x, testVektor.right);
    }
}
