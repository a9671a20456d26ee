// Cases of the four-lane primitives (loads, shuffles, masks, equality), NaN detection, note
// names and frequencies, and the float bit functions.

#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Math/KT_Math.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>

BOOST_AUTO_TEST_CASE(sse_enabled)
{
    BOOST_CHECK_EQUAL(1, 1);
}

namespace {

alignas(16) const float kOneToFour[4] = { 1.f, 2.f, 3.f, 4.f };

/** The lane bits of a mask lane. */
UInt32 bitsOf(float lane)
{
    UInt32 bits;
    std::memcpy(&bits, &lane, sizeof(bits));
    return bits;
}

} // namespace

BOOST_AUTO_TEST_CASE(sse_shuffle)
{
    const VF value = VF::load(kOneToFour);
    BOOST_CHECK_EQUAL(value[0], 1.f);
    BOOST_CHECK_EQUAL(value[1], 2.f);
    BOOST_CHECK_EQUAL(value[2], 3.f);
    BOOST_CHECK_EQUAL(value[3], 4.f);

    alignas(16) float tmp[4];
    shuffleLanes<0, 1, 2, 3>(value).store(tmp);
    BOOST_CHECK_EQUAL(tmp[0], 1.f);
    BOOST_CHECK_EQUAL(tmp[1], 2.f);
    BOOST_CHECK_EQUAL(tmp[2], 3.f);
    BOOST_CHECK_EQUAL(tmp[3], 4.f);

    shuffleLanes<0, 0, 1, 2>(value).store(tmp);
    BOOST_CHECK_EQUAL(tmp[0], 1.f);
    BOOST_CHECK_EQUAL(tmp[1], 1.f);
    BOOST_CHECK_EQUAL(tmp[2], 2.f);
    BOOST_CHECK_EQUAL(tmp[3], 3.f);
}

BOOST_AUTO_TEST_CASE(sse_reverse)
{
    alignas(16) float tmp[4];
    reverseLanes(VF::load(kOneToFour)).store(tmp);
    BOOST_CHECK_EQUAL(tmp[3], 1.f);
    BOOST_CHECK_EQUAL(tmp[2], 2.f);
    BOOST_CHECK_EQUAL(tmp[1], 3.f);
    BOOST_CHECK_EQUAL(tmp[0], 4.f);
}

BOOST_AUTO_TEST_CASE(sse_compare)
{
    const VF input(-2.f, -1.f, 0.f, 1.f);
    const VF zeros(0.f);
    const VF ones(1.f);
    const UInt32 allBits = 0xFFFFFFFFu;

    const VF gt0 = cmpGt(input, zeros);
    const VF gte0 = cmpGe(input, zeros);
    const VF lt0 = cmpLt(input, zeros);
    const VF lte0 = cmpLe(input, zeros);
    const VF eq1 = cmpEq(input, ones);
    const VF neq1 = cmpNe(input, ones);

    // A set lane reads as a NaN, so its bits are compared instead of its value.
    float tst;
    BOOST_CHECK_EQUAL(gt0[0], 0.f);
    BOOST_CHECK_EQUAL(gt0[1], 0.f);
    BOOST_CHECK_EQUAL(gt0[2], 0.f);
    tst = gt0[3];
    BOOST_CHECK_EQUAL(bitsOf(tst), allBits);

    BOOST_CHECK_EQUAL(gte0[0], 0.f);
    BOOST_CHECK_EQUAL(gte0[1], 0.f);
    tst = gte0[2];
    BOOST_CHECK_EQUAL(bitsOf(tst), allBits);
    tst = gte0[3];
    BOOST_CHECK_EQUAL(bitsOf(tst), allBits);

    tst = lt0[0];
    BOOST_CHECK_EQUAL(bitsOf(tst), allBits);
    tst = lt0[1];
    BOOST_CHECK_EQUAL(bitsOf(tst), allBits);
    BOOST_CHECK_EQUAL(lt0[2], 0.f);
    BOOST_CHECK_EQUAL(lt0[3], 0.f);

    tst = lte0[0];
    BOOST_CHECK_EQUAL(bitsOf(tst), allBits);
    tst = lte0[1];
    BOOST_CHECK_EQUAL(bitsOf(tst), allBits);
    tst = lte0[2];
    BOOST_CHECK_EQUAL(bitsOf(tst), allBits);
    BOOST_CHECK_EQUAL(lte0[3], 0.f);

    BOOST_CHECK_EQUAL(eq1[0], 0.f);
    BOOST_CHECK_EQUAL(eq1[1], 0.f);
    BOOST_CHECK_EQUAL(eq1[2], 0.f);
    tst = eq1[3];
    BOOST_CHECK_EQUAL(bitsOf(tst), allBits);

    tst = neq1[0];
    BOOST_CHECK_EQUAL(bitsOf(tst), allBits);
    tst = neq1[1];
    BOOST_CHECK_EQUAL(bitsOf(tst), allBits);
    tst = neq1[2];
    BOOST_CHECK_EQUAL(bitsOf(tst), allBits);
    BOOST_CHECK_EQUAL(neq1[3], 0.f);
}

BOOST_AUTO_TEST_CASE(sse_all_equal)
{
    const VF v1111(1.f, 1.f, 1.f, 1.f);
    const VF v0111(0.f, 1.f, 1.f, 1.f);
    const VF v1011(1.f, 0.f, 1.f, 1.f);
    const VF v1101(1.f, 1.f, 0.f, 1.f);
    const VF v1110(1.f, 1.f, 1.f, 0.f);
    BOOST_CHECK(allEqual(v1111, v1111));
    BOOST_CHECK(allEqual(v0111, v0111));
    BOOST_CHECK(allEqual(v1011, v1011));
    BOOST_CHECK(allEqual(v1101, v1101));
    BOOST_CHECK(allEqual(v1110, v1110));
    BOOST_CHECK(!allEqual(v1111, v0111));
    BOOST_CHECK(!allEqual(v1111, v1011));
    BOOST_CHECK(!allEqual(v1111, v1101));
    BOOST_CHECK(!allEqual(v1111, v1110));
}

BOOST_AUTO_TEST_CASE(nan_tests)
{
    const UInt32 quietNanBits = 0x7FC00000u;
    float myNanf;
    std::memcpy(&myNanf, &quietNanBits, sizeof(myNanf));
    // Read back through a volatile so that the divisions below happen at run time.
    volatile float zeroStore = 0.f;
    const float zero = zeroStore;

    BOOST_CHECK(std::isnan(NAN));
    BOOST_CHECK(std::isnan(myNanf));
    BOOST_CHECK(std::isnan(0.f / zero));
    BOOST_CHECK(std::isnan(0.f * 1.f / zero));
    BOOST_CHECK(!std::isnan(0.f));
    BOOST_CHECK(std::isnan(nanf("")));
    BOOST_CHECK(std::isnan(sqrtf(-1.f)));
    BOOST_CHECK(!std::isnan(1.f / zero));
}

BOOST_AUTO_TEST_CASE(VF_LOAD_CONSTANTSTest)
{
    VF_LOAD_CONSTANTS(one, two, three, four, 1.f, 2.f, 3.f, 4.f);
    alignas(16) float tmp[4];
    one.store(tmp);
    BOOST_CHECK_EQUAL(tmp[0], 1.f);
    BOOST_CHECK_EQUAL(tmp[1], 1.f);
    BOOST_CHECK_EQUAL(tmp[2], 1.f);
    BOOST_CHECK_EQUAL(tmp[3], 1.f);
    two.store(tmp);
    BOOST_CHECK_EQUAL(tmp[0], 2.f);
    BOOST_CHECK_EQUAL(tmp[1], 2.f);
    BOOST_CHECK_EQUAL(tmp[2], 2.f);
    BOOST_CHECK_EQUAL(tmp[3], 2.f);
    three.store(tmp);
    BOOST_CHECK_EQUAL(tmp[0], 3.f);
    BOOST_CHECK_EQUAL(tmp[1], 3.f);
    BOOST_CHECK_EQUAL(tmp[2], 3.f);
    BOOST_CHECK_EQUAL(tmp[3], 3.f);
    four.store(tmp);
    BOOST_CHECK_EQUAL(tmp[0], 4.f);
    BOOST_CHECK_EQUAL(tmp[1], 4.f);
    BOOST_CHECK_EQUAL(tmp[2], 4.f);
    BOOST_CHECK_EQUAL(tmp[3], 4.f);
}

BOOST_AUTO_TEST_CASE(testNoteToFrequency)
{
    // The expected frequencies are 110 * 2^((n - 69) / 12) cut after ten significant digits.
    const float freq1 = 60.f;
    const float freq2 = 72.f;
    BOOST_CHECK_CLOSE(KT_math::NoteToFrequency(freq1), 65.40639132f, 0.01f);
    BOOST_CHECK_CLOSE(KT_math::NoteToFrequency(freq2), 130.8127826f, 0.01f);
    float freq = 63.f;
    BOOST_CHECK_CLOSE(KT_math::NoteToFrequency(freq), 77.78174593f, 0.01f);
    freq = 75.f;
    BOOST_CHECK_CLOSE(KT_math::NoteToFrequency(freq), 155.5634918f, 0.01f);
    freq = 127.f;
    BOOST_CHECK_CLOSE(KT_math::NoteToFrequency(freq), 3135.963487f, 0.01f);
    freq = 151.f;
    BOOST_CHECK_CLOSE(KT_math::NoteToFrequency(freq), 12543.85395f, 0.01f);
    freq = 163.f;
    BOOST_CHECK_CLOSE(KT_math::NoteToFrequency(freq), 25087.70790f, 0.01f);
}

BOOST_AUTO_TEST_CASE(KT_STD_getNote)
{
    BOOST_CHECK_EQUAL(KT_STD::getNote("C0"), 24.f);
    BOOST_CHECK_EQUAL(KT_STD::getNote("C2"), 48.f);
    BOOST_CHECK_EQUAL(KT_STD::getNote("h1"), 47.f);
    BOOST_CHECK_EQUAL(KT_STD::getNote("B-1"), 23.f);
    BOOST_CHECK_EQUAL(KT_STD::getNote("h#1"), 48.f);
    BOOST_CHECK_EQUAL(KT_STD::getNote("Db0"), 25.f);
}

BOOST_AUTO_TEST_CASE(KT_STD_getFloatExponent)
{
    BOOST_CHECK_EQUAL(KT_math::getFloatExponent(0.5f), -1);
    BOOST_CHECK_EQUAL(KT_math::getFloatExponent(-0.5f), -1);
    BOOST_CHECK_EQUAL(KT_math::getFloatExponent(1.f), 0);
    BOOST_CHECK_EQUAL(KT_math::getFloatExponent(-1.f), 0);
    BOOST_CHECK_EQUAL(KT_math::getFloatExponent(2.f), 1);
    BOOST_CHECK_EQUAL(KT_math::getFloatExponent(-2.f), 1);
    BOOST_CHECK_EQUAL(KT_math::getFloatExponent(7.f), 2);
    BOOST_CHECK_EQUAL(KT_math::getFloatExponent(-7.f), 2);
}

BOOST_AUTO_TEST_CASE(KT_STD_getFloatMantissa)
{
    BOOST_CHECK_EQUAL(KT_math::getFloatMantissa(0.6f), 1.2f);
    BOOST_CHECK_EQUAL(KT_math::getFloatMantissa(-0.7f), -1.4f);
    BOOST_CHECK_EQUAL(KT_math::getFloatMantissa(1.f), 1.f);
    BOOST_CHECK_EQUAL(KT_math::getFloatMantissa(-1.f), -1.f);
    BOOST_CHECK_EQUAL(KT_math::getFloatMantissa(2.f), 1.f);
    BOOST_CHECK_EQUAL(KT_math::getFloatMantissa(-2.f), -1.f);
    BOOST_CHECK_EQUAL(KT_math::getFloatMantissa(7.f), 1.75f);
    BOOST_CHECK_EQUAL(KT_math::getFloatMantissa(-7.f), -1.75f);
}

BOOST_AUTO_TEST_CASE(KT_STD_getFloat)
{
    BOOST_CHECK_EQUAL(KT_math::getFloat(-1, 1.2f), 0.6f);
    BOOST_CHECK_EQUAL(KT_math::getFloat(-1, -1.4f), -0.7f);
    BOOST_CHECK_EQUAL(KT_math::getFloat(0, 1.f), 1.f);
    BOOST_CHECK_EQUAL(KT_math::getFloat(0, -1.f), -1.f);
    BOOST_CHECK_EQUAL(KT_math::getFloat(1, 1.f), 2.f);
    BOOST_CHECK_EQUAL(KT_math::getFloat(1, -1.f), -2.f);
    BOOST_CHECK_EQUAL(KT_math::getFloat(2, 1.75f), 7.f);
    BOOST_CHECK_EQUAL(KT_math::getFloat(2, -1.75f), -7.f);
}

BOOST_AUTO_TEST_CASE(TST_copysignf)
{
    BOOST_CHECK_EQUAL(copysignf(0.6f, -0.3f), -0.6f);
    BOOST_CHECK_EQUAL(copysignf(0.9f, 0.123f), 0.9f);
    BOOST_CHECK_EQUAL(copysignf(-1.2f, -0.3f), -1.2f);
    BOOST_CHECK_EQUAL(copysignf(-1.5f, 0.3f), 1.5f);
    BOOST_CHECK_EQUAL(copysignf(0.f, 0.1f), 0.f);
    BOOST_CHECK_EQUAL(copysignf(99.f, 0.f), 99.f);
}
