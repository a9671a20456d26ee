// The filters' four-lane routines and the coefficient splatting: lane by lane against scalar
// arithmetic, the mask semantics with NaN and signed zeros, and the bit-exact count word.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "ObjectLibrary/DSP/KT_FilterCoeffs.h"
#include "tests/support/TestNumbers.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace bdata = boost::unit_test::data;

namespace {

using TestNumbers::bitsOf;
using TestNumbers::kNaN;

/** A lane mask read back: true for all bits set, false for all clear, anything else fails. */
bool maskLane(const Vec4& mask, int lane)
{
    const uint32_t bits = bitsOf(mask.lane[lane]);
    BOOST_REQUIRE(bits == 0u || bits == 0xFFFFFFFFu);
    return bits != 0u;
}

bool sameOrBothNaN(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || bitsOf(a) == bitsOf(b);
}

struct LanePair {
    float a;
    float b;
};
// Rows of four lanes each: ordinary values, signs, zeros, equality, NaN, division inexact by
// estimate (1/3), infinities.
const LanePair kRows[][4] = {
    { { 1.0f, 3.0f }, { 2.0f, 1.0f }, { -0.5f, 0.25f }, { 7.0f, 7.0f } },
    { { 0.0f, -0.0f }, { -0.0f, 0.0f }, { kNaN, 1.0f }, { 1.0f, kNaN } },
    { { 1e30f, 1e-30f }, { -3.0f, 1.5f }, { 1.0f, 0.0f },
        { 5.0f, -std::numeric_limits<float>::infinity() } },
};

} // namespace

BOOST_AUTO_TEST_SUITE(FilterVec4)

BOOST_DATA_TEST_CASE(ArithmeticMatchesScalarLaneByLane, bdata::xrange(3), row)
{
    Vec4 a, b, out;
    for (int k = 0; k < 4; ++k) {
        a.lane[k] = kRows[row][k].a;
        b.lane[k] = kRows[row][k].b;
    }
    struct Op {
        const char* name;
        Vec4* (*vector)(Vec4*, const Vec4*, const Vec4*);
        float (*scalar)(float, float);
    };
    const Op ops[] = {
        { "mul", vec4Mul, [](float x, float y) { return x * y; } },
        { "sub", vec4Sub, [](float x, float y) { return x - y; } },
        { "add", vec4Add, [](float x, float y) { return x + y; } },
        { "div", vec4Div, [](float x, float y) { return x / y; } }, // true division, bit for bit
    };
    for (const Op& op : ops) {
        BOOST_TEST(op.vector(&out, &a, &b) == &out);
        for (int k = 0; k < 4; ++k)
            BOOST_TEST(sameOrBothNaN(out.lane[k], op.scalar(a.lane[k], b.lane[k])),
                op.name << " lane " << k);
    }
    // Output may alias an input.
    Vec4 alias = a;
    vec4Mul(&alias, &alias, &b);
    for (int k = 0; k < 4; ++k)
        BOOST_TEST(sameOrBothNaN(alias.lane[k], a.lane[k] * b.lane[k]));
}

BOOST_DATA_TEST_CASE(MasksFollowTheirRelations, bdata::xrange(3), row)
{
    Vec4 a, b, less, lessEqual;
    for (int k = 0; k < 4; ++k) {
        a.lane[k] = kRows[row][k].a;
        b.lane[k] = kRows[row][k].b;
    }
    BOOST_TEST(vec4Less(&less, &a, &b) == &less);
    BOOST_TEST(vec4LessEqual(&lessEqual, &a, &b) == &lessEqual);
    for (int k = 0; k < 4; ++k) {
        // A NaN in either lane makes both relations false.
        BOOST_TEST(maskLane(less, k) == (a.lane[k] < b.lane[k]), "less lane " << k);
        // vec4LessEqual(a, b) is b <= a: the second input at most the first.
        BOOST_TEST(maskLane(lessEqual, k) == (b.lane[k] <= a.lane[k]), "lessEqual lane " << k);
    }
}

BOOST_AUTO_TEST_CASE(LessEqualReadsSecondAtMostFirst)
{
    Vec4 a { { 2.0f, 1.0f, 1.0f, kNaN } };
    Vec4 b { { 1.0f, 2.0f, 1.0f, 0.0f } };
    Vec4 mask;
    vec4LessEqual(&mask, &a, &b);
    BOOST_TEST(maskLane(mask, 0));
    BOOST_TEST(!maskLane(mask, 1));
    BOOST_TEST(maskLane(mask, 2));
    BOOST_TEST(!maskLane(mask, 3));
}

BOOST_AUTO_TEST_CASE(AndSelectsTheMaskedLanes)
{
    Vec4 a { { 1.5f, -2.0f, kNaN, 4.0f } };
    Vec4 threshold { { 0.0f, 0.0f, 0.0f, 0.0f } };
    Vec4 mask;
    vec4Less(&mask, &threshold, &a); // lanes of a above 0
    Vec4 out;
    BOOST_TEST(vec4And(&out, &a, &mask) == &out);
    BOOST_TEST(out.lane[0] == 1.5f);
    BOOST_TEST(bitsOf(out.lane[1]) == 0u);
    BOOST_TEST(bitsOf(out.lane[2]) == 0u);
    BOOST_TEST(out.lane[3] == 4.0f);
}

BOOST_AUTO_TEST_CASE(NegateIsZeroMinus)
{
    Vec4 a { { 0.0f, -0.0f, 2.5f, kNaN } };
    Vec4 out;
    BOOST_TEST(vec4Negate(&out, &a) == &out);
    BOOST_TEST(bitsOf(out.lane[0]) == 0u); // +0 gives +0
    BOOST_TEST(bitsOf(out.lane[1]) == 0u); // -0 gives +0 too
    BOOST_TEST(out.lane[2] == -2.5f);
    BOOST_TEST(std::isnan(out.lane[3]));
}

// The count word is copied as bits: an integer that reads as a signalling NaN or a denormal
// would not survive a trip through a float register conversion.
BOOST_DATA_TEST_CASE(BroadcastSpreadsEachCoefficient,
    bdata::make({ int32_t(3), int32_t(-1), int32_t(0x7F800001), int32_t(1) }), count)
{
    KT_FilterCoeffs src {};
    for (int j = 0; j < 12; ++j)
        src.c[j] = 0.5f + float(j) * 1.25f;
    src.count = count;
    src.x0 = -7.5f;
    src.x1 = 99.0f;
    KT_FilterCoeffs4 dst {};
    const float untouched = 123.0f;
    dst.x1.store(VF(untouched));
    BOOST_TEST(broadcastCoefficients(&dst, &src) == &dst);
    for (int j = 0; j < 12; ++j)
        for (int k = 0; k < 4; ++k)
            BOOST_TEST(dst.c[j].lane[k] == src.c[j], "c" << j << " lane " << k);
    BOOST_TEST(dst.count == count);
    for (int k = 0; k < 4; ++k) {
        BOOST_TEST(dst.x0.lane[k] == -7.5f);
        BOOST_TEST(dst.x1.lane[k] == untouched);
    }
}

BOOST_AUTO_TEST_CASE(BroadcastFromAFlatArray)
{
    alignas(16) float src[kFilterCoeffsFlatSize];
    for (int j = 0; j < 12; ++j)
        src[j] = -1.0f - float(j);
    const int32_t count = 0x7F800001; // a signalling-NaN bit pattern as a count
    std::memcpy(&src[12], &count, sizeof count);
    src[13] = 0.25f;
    src[14] = 8.0f;
    KT_FilterCoeffs4 dst {};
    BOOST_TEST(broadcastCoefficients2(&dst, src) == &dst);
    for (int j = 0; j < 12; ++j)
        for (int k = 0; k < 4; ++k)
            BOOST_TEST(dst.c[j].lane[k] == src[j]);
    BOOST_TEST(dst.count == count);
    for (int k = 0; k < 4; ++k) {
        BOOST_TEST(dst.x0.lane[k] == 0.25f);
        BOOST_TEST(dst.x1.lane[k] == 8.0f);
    }
}

BOOST_AUTO_TEST_SUITE_END()
