#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "tests/support/TestLog.h"

#include <cmath>
#include <limits>
#include <type_traits>

// Voice jobs copy the record's fields; it must stay a plain record.
static_assert(std::is_trivially_copyable_v<KT_RenderIO>);
static_assert(std::is_standard_layout_v<KT_RenderIO>);

namespace {

/** A record as engage leaves its transport: position 0, 4 quarters per bar, not playing. */
KT_RenderIO engagedRecord()
{
    KT_RenderIO io {};
    io.mTempo = 120.0;
    io.mQuartersPerBar = 4.f;
    return io;
}

} // namespace

BOOST_AUTO_TEST_SUITE(RenderIOTransport)

BOOST_AUTO_TEST_CASE(start_of_playback_is_a_jump)
{
    KT_RenderIO io = engagedRecord();
    ZarnTest::LogCapture log;
    const std::string printed = ZarnTest::captureStdout([&] { io.setCurrentQuarter(9.5, 12.0, 1); });
    BOOST_TEST(printed.empty()); // the audio thread prints nothing
    KT_RTLog::drain();
    BOOST_TEST(log.contains("HostPlaying changed: inQuarter: 9.500000, lastQuarter 0.000000 "
                            "currentQuarter 0.000000 "));
    BOOST_TEST(io.mPlaying == 1);
    BOOST_TEST(io.mQuarter == 9.5);
    BOOST_TEST(io.mLastHostQuarter == 9.5);
    BOOST_TEST(io.mBarStart == 8.0); // stepped back one bar
}

BOOST_AUTO_TEST_CASE(same_host_position_keeps_the_running_song_position)
{
    KT_RenderIO io = engagedRecord();
    io.setCurrentQuarter(9.5, 8.0, 1);
    KT_RTLog::drain(); // the start of playback is logged before the capture
    io.mQuarter = 13.25; // the render advanced meanwhile
    ZarnTest::LogCapture log;
    io.setCurrentQuarter(9.5, 0.0, 1);
    KT_RTLog::drain();
    BOOST_TEST(!log.contains("HostPlaying changed"));
    BOOST_TEST(io.mQuarter == 13.25);
    BOOST_TEST(io.mLastHostQuarter == 9.5);
    BOOST_TEST(io.mBarStart == 12.0); // floor(13.25 / 4) * 4
}

BOOST_AUTO_TEST_CASE(a_new_host_position_is_taken_and_the_bar_start_steps_back)
{
    KT_RenderIO io = engagedRecord();
    io.setCurrentQuarter(9.5, 8.0, 1);
    io.setCurrentQuarter(3.0, 8.0, 1); // the host jumped back
    BOOST_TEST(io.mQuarter == 3.0);
    BOOST_TEST(io.mLastHostQuarter == 3.0);
    BOOST_TEST(io.mBarStart == 0.0);
    io.setCurrentQuarter(13.0, 12.0, 1); // forward: the given bar start already lies before
    BOOST_TEST(io.mBarStart == 12.0);
    io.setCurrentQuarter(14.0, 12.0, 0); // stopping is not a jump, but the position moved
    BOOST_TEST(io.mPlaying == 0);
    BOOST_TEST(io.mQuarter == 14.0);
}

BOOST_AUTO_TEST_CASE(quarters_per_bar_of_zero_mean_four)
{
    KT_RenderIO io = engagedRecord();
    io.mQuartersPerBar = 0.f;
    io.setCurrentQuarter(5.0, 16.0, 1);
    BOOST_TEST(io.mQuartersPerBar == 4.f);
    BOOST_TEST(io.mBarStart == 4.0);
    // Also when the position does not move (no division by zero).
    io.mQuartersPerBar = -3.f;
    io.setCurrentQuarter(5.0, 0.0, 1);
    BOOST_TEST(io.mQuartersPerBar == 4.f);
    BOOST_TEST(io.mBarStart == 4.0);
}

BOOST_AUTO_TEST_CASE(endless_step_back_gives_up_after_100000_bars)
{
    KT_RenderIO io = engagedRecord();
    ZarnTest::LogCapture log;
    io.setCurrentQuarter(0.0, 1.0e9, 1);
    KT_RTLog::drain();
    BOOST_TEST(io.mBarStart == 1.0e9 - 100000 * 4.0);
    BOOST_TEST(log.contains("setCurrentQuarter - this must be endless"));
    BOOST_TEST(log.contains("UpBeatQuarter "));
    BOOST_TEST(log.contains("inQuarter 0.00"));
    BOOST_TEST(log.contains("QuartersPerBar 4.00"));
}

BOOST_AUTO_TEST_CASE(non_finite_host_values_stay_out)
{
    KT_RenderIO io = engagedRecord();
    io.setCurrentQuarter(6.0, 4.0, 1);
    io.setCurrentQuarter(
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1);
    BOOST_TEST(std::isfinite(io.mQuarter));
    BOOST_TEST(std::isfinite(io.mBarStart));
    BOOST_TEST(io.mLastHostQuarter == 6.0);
}

BOOST_AUTO_TEST_SUITE_END()
