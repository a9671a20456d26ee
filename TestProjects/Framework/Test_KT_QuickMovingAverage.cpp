// Cases of the moving average: its ramps over a pulse and which length changes keep its storage.

#include "ObjectLibrary/KT_QuickMovingAverage.h"

#include <boost/test/unit_test.hpp>

#include <cmath>

namespace {

template <size_t N> bool isVeryClose(const float (&output)[N], const float (&expected)[N])
{
    for (size_t i = 0; i < N; ++i) {
        if (double(std::fabs(output[i] - expected[i])) > 1e-7)
            return false;
    }
    return true;
}

} // namespace

BOOST_AUTO_TEST_CASE(TEST_KT_QuickMovingAverage)
{
    const float input[9] = { 0, 1, 1, 1, 1, 0, 0, 0, 0 };
    struct Row {
        uint32_t length;
        float expected[9];
    };
    const Row rows[] = {
        { 1, { 0, 1, 1, 1, 1, 0, 0, 0, 0 } },
        { 2, { 0, 0.5f, 1, 1, 1, 0.5f, 0, 0, 0 } },
        { 4, { 0, 0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0 } },
    };
    KT_QuickMovingAverage filter(1);
    for (const Row& row : rows) {
        filter = KT_QuickMovingAverage(row.length);
        float output[9] = {};
        for (int i = 0; i < 9; ++i)
            output[i] = filter.process(input[i]);
        const float(&expected)[9] = row.expected;
        BOOST_CHECK(isVeryClose(output, expected));
    }
}

BOOST_AUTO_TEST_CASE(TEST_KT_QuickMovingAverage_Memory)
{
    KT_QuickMovingAverage filter(1);
    filter.reserveLength(4);
    float* data = filter.getData();
    filter.setLength(4);
    BOOST_CHECK(data == filter.getData());
    filter.setLength(2);
    BOOST_CHECK(data == filter.getData());
    filter.setLength(8);
    BOOST_CHECK(data != filter.getData());
}
