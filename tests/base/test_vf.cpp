// The four-lane vector type and its primitives.
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Math/KT_VF.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

void checkLanes(VF v, float l0, float l1, float l2, float l3)
{
    alignas(16) float tmp[4];
    v.store(tmp);
    BOOST_CHECK_EQUAL(tmp[0], l0);
    BOOST_CHECK_EQUAL(tmp[1], l1);
    BOOST_CHECK_EQUAL(tmp[2], l2);
    BOOST_CHECK_EQUAL(tmp[3], l3);
}

/** Every lane of a mask is all set (1) or all clear (0). */
void checkMask(VF mask, int l0, int l1, int l2, int l3)
{
    const int expected[4] = { l0, l1, l2, l3 };
    for (int i = 0; i < 4; ++i)
        BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(mask[i]), expected[i] ? 0xFFFFFFFFu : 0u);
}

} // namespace

BOOST_AUTO_TEST_SUITE(KT_VFPrimitives)

BOOST_AUTO_TEST_CASE(lanes_store_shuffle_and_reverse)
{
    alignas(16) static constexpr float kBlock[4] = { 1, 2, 3, 4 };
    const VF value = VF::load(kBlock);
    BOOST_CHECK_EQUAL(value[0], 1.f);
    BOOST_CHECK_EQUAL(value[3], 4.f);
    checkLanes(value, 1, 2, 3, 4);
    checkLanes(shuffleLanes<0, 1, 2, 3>(value), 1, 2, 3, 4);
    checkLanes(shuffleLanes<0, 0, 1, 2>(value), 1, 1, 2, 3);
    checkLanes(reverseLanes(value), 4, 3, 2, 1);
    checkLanes(reverseLanes(reverseLanes(value)), 1, 2, 3, 4);
    checkLanes(splat<2>(value), 3, 3, 3, 3);
    checkLanes(VF(7.5f), 7.5f, 7.5f, 7.5f, 7.5f);
    checkLanes(VF(), 0, 0, 0, 0);
    float unaligned[5] = { 9, 1, 2, 3, 4 };
    checkLanes(VF::loadu(unaligned + 1), 1, 2, 3, 4);
}

BOOST_AUTO_TEST_CASE(pairs_join_and_transpose)
{
    // Four stereo frames (left 1..4, right 11..14) into the pair row that holds them.
    const VF left(1, 2, 3, 4), right(11, 12, 13, 14);
    checkLanes(interleaveLow(left, right), 1, 11, 2, 12);
    checkLanes(interleaveHigh(left, right), 3, 13, 4, 14);

    VF a(0, 1, 2, 3), b(10, 11, 12, 13), c(20, 21, 22, 23), d(30, 31, 32, 33);
    transpose(a, b, c, d);
    checkLanes(a, 0, 10, 20, 30);
    checkLanes(b, 1, 11, 21, 31);
    checkLanes(c, 2, 12, 22, 32);
    checkLanes(d, 3, 13, 23, 33);
    transpose(a, b, c, d);
    checkLanes(a, 0, 1, 2, 3);
    checkLanes(d, 30, 31, 32, 33);
}

BOOST_AUTO_TEST_CASE(comparison_masks)
{
    const VF input(-2, -1, 0, 1), zeros, ones(1.0f);
    checkMask(cmpGt(input, zeros), 0, 0, 0, 1);
    checkMask(cmpGe(input, zeros), 0, 0, 1, 1);
    checkMask(cmpLt(input, zeros), 1, 1, 0, 0);
    checkMask(cmpLe(input, zeros), 1, 1, 1, 0);
    checkMask(cmpEq(input, ones), 0, 0, 0, 1);
    checkMask(cmpNe(input, ones), 1, 1, 1, 0);
    // a > b is b < a; NaN lanes: ordered relations clear, != set.
    BOOST_CHECK_EQUAL(movemask(cmpGt(input, zeros)), movemask(cmpLt(zeros, input)));
    BOOST_CHECK_EQUAL(movemask(cmpGe(input, zeros)), movemask(cmpLe(zeros, input)));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const VF withNan(nan, 1, nan, 2);
    checkMask(cmpEq(withNan, withNan), 0, 1, 0, 1);
    checkMask(cmpNe(withNan, withNan), 1, 0, 1, 0);
    checkMask(cmpGe(withNan, zeros), 0, 1, 0, 1);
    checkMask(cmpLe(withNan, VF(5.0f)), 0, 1, 0, 1);
}

BOOST_AUTO_TEST_CASE(all_equal_sees_every_lane)
{
    const VF v1111(1, 1, 1, 1), v0111(0, 1, 1, 1), v1011(1, 0, 1, 1), v1101(1, 1, 0, 1),
        v1110(1, 1, 1, 0);
    BOOST_CHECK(allEqual(v1111, v1111));
    BOOST_CHECK(allEqual(v0111, v0111));
    BOOST_CHECK(allEqual(v1011, v1011));
    BOOST_CHECK(allEqual(v1101, v1101));
    BOOST_CHECK(allEqual(v1110, v1110));
    BOOST_CHECK(!allEqual(v1111, v0111));
    BOOST_CHECK(!allEqual(v1111, v1011));
    BOOST_CHECK(!allEqual(v1111, v1101));
    BOOST_CHECK(!allEqual(v1111, v1110));
    const VF withNan(1, 1, 1, std::numeric_limits<float>::quiet_NaN());
    BOOST_CHECK(!allEqual(withNan, withNan));
}

BOOST_AUTO_TEST_CASE(load_constants_fills_every_lane_in_order)
{
    VF_LOAD_CONSTANTS(c1, c2, c3, c4, 1.0f, 2.0f, 3.0f, 4.0f);
    checkLanes(c1, 1, 1, 1, 1);
    checkLanes(c2, 2, 2, 2, 2);
    checkLanes(c3, 3, 3, 3, 3);
    checkLanes(c4, 4, 4, 4, 4);
}

BOOST_AUTO_TEST_CASE(arithmetic_bits_and_integer_lanes)
{
    const VF a(1, -2, 3, -4), b(0.5f, 4, -2, 8);
    checkLanes(a + b, 1.5f, 2, 1, 4);
    checkLanes(a - b, 0.5f, -6, 5, -12);
    checkLanes(a * b, 0.5f, -8, -6, -32);
    checkLanes(a / b, 2, -0.5f, -1.5f, -0.5f);
    checkLanes(-a, -1, 2, -3, 4);
    checkLanes(a * 2.0f, 2, -4, 6, -8);
    checkLanes(vmin(a, b), 0.5f, -2, -2, -4);
    checkLanes(vmax(a, b), 1, 4, 3, 8);
    checkLanes(vsqrt(VF(4, 9, 0.25f, 2)), 2, 3, 0.5f, std::sqrt(2.0f));
    checkLanes(select(cmpGt(a, b), a, b), 1, 4, 3, 8);
    BOOST_CHECK_EQUAL(movemask(a), 0b1010);
    BOOST_CHECK_EQUAL(std::bit_cast<uint32_t>(fromBits(0xFFFFFFFFu)[2]), 0xFFFFFFFFu);
    // 1 + 2^23 steps: adding n << 23 to the bits of p multiplies p by 2^n.
    const VI n(1, -1, 3, 0);
    checkLanes(castToFloat(castToInt(VF(1.5f)) + shiftLeft<23>(n)), 3.0f, 0.75f, 12.0f, 1.5f);
    checkLanes(toFloat(truncateToInt(VF(2.9f, -2.9f, 0.5f, 7))), 2, -2, 0, 7);
    BOOST_CHECK_EQUAL((VI(5) - VI(7))[0], -2);
    // Estimates are close to the exact values.
    BOOST_CHECK_CLOSE(rcpEstimate(VF(3.0f))[1], 1.0f / 3.0f, 0.04f);
    BOOST_CHECK_CLOSE(rsqrtEstimate(4.0f), 0.5f, 0.04f);
    BOOST_CHECK_EQUAL(rcpEstimate(VF(3.0f))[0], rcpEstimate(3.0f));
}

BOOST_AUTO_TEST_SUITE_END()
