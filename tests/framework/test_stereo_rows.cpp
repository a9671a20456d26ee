#include <boost/test/unit_test.hpp>

#include "KantilFrame/Circuits/KT_StereoRows.h"

#include <cstring>

BOOST_AUTO_TEST_SUITE(StereoRows)

BOOST_AUTO_TEST_CASE(OnlyCallsInsideTheBlockGetRows)
{
    float audio[64 * 4] {};
    KT_RenderIO io {};
    io.mAudioRows = audio;
    KT_ProcessFrame frame {};
    frame.inputBus = 0;
    frame.outputBus = 2;
    KT_StereoRows rows;
    BOOST_TEST(KT_getStereoRows(1, 2, &frame, &io, rows));
    BOOST_TEST(rows.inLeft == audio + 16);
    BOOST_TEST(rows.inRight == audio + 64 + 16);
    BOOST_TEST(rows.outLeft == audio + 128 + 16);
    BOOST_TEST(rows.outRight == audio + 192 + 16);
    BOOST_TEST(rows.frames == 32);
    BOOST_TEST(!KT_getStereoRows(-1, 1, &frame, &io, rows));
    BOOST_TEST(!KT_getStereoRows(0, 0, &frame, &io, rows));
    BOOST_TEST(!KT_getStereoRows(3, 2, &frame, &io, rows));
    BOOST_TEST(!KT_getStereoRows(0, 1, nullptr, &io, rows));
    io.mAudioRows = nullptr;
    BOOST_TEST(!KT_getStereoRows(0, 1, &frame, &io, rows));
}

// An output pair one row above the input pair shares a row with it: the pass-through still
// gives each output row its own input row.
BOOST_AUTO_TEST_CASE(PassThroughCopiesOverlappingPairs)
{
    float audio[64 * 3] {};
    for (int32_t i = 0; i < 64; ++i) {
        audio[i] = float(i);
        audio[64 + i] = float(1000 + i);
    }
    KT_RenderIO io {};
    io.mAudioRows = audio;
    KT_ProcessFrame frame {};
    frame.inputBus = 0;
    frame.outputBus = 1;
    KT_StereoRows rows;
    BOOST_REQUIRE(KT_getStereoRows(0, 4, &frame, &io, rows));
    KT_passThrough(rows);
    for (int32_t i = 0; i < 64; ++i) {
        BOOST_TEST(audio[64 + i] == float(i));
        BOOST_TEST(audio[128 + i] == float(1000 + i));
    }
}

BOOST_AUTO_TEST_SUITE_END()
