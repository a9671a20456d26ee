#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>

#include <cfloat>
#include <cmath>
#include <limits>
#include <ostream>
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

/** Each test starts with an empty real-time log queue and fresh rate limiters. */
struct EmptyRTLog {
    EmptyRTLog() { KT_RTLog::drain(); }
    ~EmptyRTLog() { KT_RTLog::drain(); }
};

} // namespace

BOOST_FIXTURE_TEST_SUITE(RenderIOTransport, EmptyRTLog)

BOOST_AUTO_TEST_CASE(start_of_playback_is_a_jump)
{
    KT_RenderIO io = engagedRecord();
    ZarnTest::LogCapture log;
    io.setCurrentQuarter(9.5, 12.0, 1);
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
    KT_RTLog::drain(); // the start of playback's line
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


namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

/** The transport fields before and after one update. */
struct Transport {
    float quartersPerBar;
    int32_t playing;
    double quarter;
    double lastHostQuarter;
    double barStart;
};

struct TransportCase {
    const char* name;
    Transport before;
    double inQuarter;
    double barStart;
    int32_t playing;
    Transport after;
    /** A line the update must log (through the real-time queue); "" for none. */
    const char* logged;
};

std::ostream& operator<<(std::ostream& out, const TransportCase& c)
{
    return out << c.name;
}

const TransportCase kTransportCases[] = {
    { "start of playback steps a late bar start back bar by bar", { 4.f, 0, 0.0, 0.0, 0.0 }, 9.5,
        20.0, 1, { 4.f, 1, 9.5, 9.5, 8.0 },
        "HostPlaying changed: inQuarter: 9.500000, lastQuarter 0.000000 currentQuarter 0.000000" },
    { "a bar start equal to the position stays", { 3.f, 1, 1.0, 1.0, 0.0 }, 7.0, 13.0, 1,
        { 3.f, 1, 7.0, 7.0, 7.0 }, "" },
    { "a bar start before the position stays", { 4.f, 1, 1.0, 1.0, 0.0 }, 13.0, 12.0, 1,
        { 4.f, 1, 13.0, 13.0, 12.0 }, "" },
    { "bar length 0 means 4 quarters", { 0.f, 1, 1.0, 1.0, 0.0 }, 5.0, 16.0, 1,
        { 4.f, 1, 5.0, 5.0, 4.0 }, "" },
    { "negative bar length means 4 quarters", { -3.f, 1, 1.0, 1.0, 0.0 }, 5.0, 16.0, 1,
        { 4.f, 1, 5.0, 5.0, 4.0 }, "" },
    { "bar length 0 at the same position does not divide by it", { 0.f, 1, 6.5, 5.0, 0.0 }, 5.0,
        0.0, 1, { 4.f, 1, 6.5, 5.0, 4.0 }, "" },
    { "negative bar length at the same position", { -2.f, 1, 6.5, 5.0, 0.0 }, 5.0, 0.0, 1,
        { 4.f, 1, 6.5, 5.0, 4.0 }, "" },
    { "bar length not a number at the same position", { std::numeric_limits<float>::quiet_NaN(),
        1, 6.5, 5.0, 0.0 }, 5.0, 0.0, 1, { 4.f, 1, 6.5, 5.0, 4.0 }, "" },
    { "same position repeated keeps the running song position", { 3.f, 1, 13.25, 9.5, 0.0 }, 9.5,
        0.0, 1, { 3.f, 1, 13.25, 9.5, 12.0 }, "" },
    { "same position repeated while stopped", { 4.f, 0, 13.25, 9.5, 0.0 }, 9.5, 0.0, 0,
        { 4.f, 0, 13.25, 9.5, 12.0 }, "" },
    { "same position at the start of playback is taken", { 4.f, 0, 13.25, 9.5, 0.0 }, 9.5, 12.0,
        1, { 4.f, 1, 9.5, 9.5, 8.0 }, "HostPlaying changed: inQuarter: 9.500000, lastQuarter "
                                       "9.500000 currentQuarter 13.250000" },
    { "a bar so short that the grid overflows keeps the host's bar start",
        { FLT_MIN, 1, 1.0e300, 5.0, 3.0 }, 5.0, 7.0, 1, { FLT_MIN, 1, 1.0e300, 5.0, 7.0 }, "" },
    { "far bar start stops at the step limit", { 4.f, 1, 1.0, 1.0, 0.0 }, 0.0, 1.0e9, 1,
        { 4.f, 1, 0.0, 0.0, 1.0e9 - 100000 * 4.0 }, "setCurrentQuarter - this must be endless" },
    { "far bar start logs where it stopped", { 4.f, 1, 1.0, 1.0, 0.0 }, 0.0, 1.0e9, 1,
        { 4.f, 1, 0.0, 0.0, 1.0e9 - 100000 * 4.0 }, "UpBeatQuarter 999600000.0" },
    { "far bar start logs the position and bar", { 2.f, 1, 1.0, 1.0, 0.0 }, -3.0, 1.0e6, 1,
        { 2.f, 1, -3.0, -3.0, 1.0e6 - 100000 * 2.0 }, "inQuarter -3.000000" },
    { "far bar start logs the bar length", { 2.f, 1, 1.0, 1.0, 0.0 }, -3.0, 1.0e6, 1,
        { 2.f, 1, -3.0, -3.0, 1.0e6 - 100000 * 2.0 }, "QuartersPerBar 2.000000" },
    { "position not a number changes nothing", { 4.f, 1, 7.0, 6.0, 4.0 }, kNaN, 8.0, 1,
        { 4.f, 1, 7.0, 6.0, 4.0 }, "" },
    { "infinite position changes nothing, not even the play state", { 4.f, 1, 7.0, 6.0, 4.0 },
        -kInf, 8.0, 0, { 4.f, 1, 7.0, 6.0, 4.0 }, "" },
    { "a start of playback without a position stays pending", { 4.f, 0, 7.0, 6.0, 4.0 }, kNaN,
        kNaN, 1, { 4.f, 0, 7.0, 6.0, 4.0 }, "" },
    { "bar start not a number keeps the last one", { 4.f, 1, 2.0, 2.0, 4.0 }, 9.0, kNaN, 1,
        { 4.f, 1, 9.0, 9.0, 4.0 }, "" },
    { "infinite bar start keeps the last one and steps it back", { 4.f, 1, 2.0, 2.0, 12.0 }, 9.0,
        kInf, 1, { 4.f, 1, 9.0, 9.0, 8.0 }, "" },
};

} // namespace

BOOST_DATA_TEST_CASE(one_update, boost::unit_test::data::make(kTransportCases), c)
{
    KT_RenderIO io = engagedRecord();
    io.mQuartersPerBar = c.before.quartersPerBar;
    io.mPlaying = c.before.playing;
    io.mQuarter = c.before.quarter;
    io.mLastHostQuarter = c.before.lastHostQuarter;
    io.mBarStart = c.before.barStart;

    ZarnTest::LogCapture log;
    const std::string printed
        = ZarnTest::captureStdout([&] { io.setCurrentQuarter(c.inQuarter, c.barStart, c.playing); });
    // The audio thread writes nothing itself: lines wait in the real-time queue for the drain.
    BOOST_TEST(printed.empty());
    BOOST_TEST(log.text().empty());
    KT_RTLog::drain();

    BOOST_TEST(io.mQuartersPerBar == c.after.quartersPerBar);
    BOOST_TEST(io.mPlaying == c.after.playing);
    BOOST_TEST(io.mQuarter == c.after.quarter);
    BOOST_TEST(io.mLastHostQuarter == c.after.lastHostQuarter);
    BOOST_TEST(io.mBarStart == c.after.barStart);
    if (c.logged[0] != '\0')
        BOOST_TEST(log.contains(c.logged));
    else
        BOOST_TEST(log.text().empty());
}

BOOST_AUTO_TEST_CASE(pending_start_of_playback_takes_the_next_position)
{
    KT_RenderIO io = engagedRecord();
    io.setCurrentQuarter(6.0, 4.0, 0);
    io.mQuarter = 7.5; // the render advanced meanwhile
    io.setCurrentQuarter(kNaN, 4.0, 1);
    BOOST_TEST(io.mPlaying == 0);
    // The host now repeats its last position: still a start of playback, so it is taken.
    ZarnTest::LogCapture log;
    io.setCurrentQuarter(6.0, 4.0, 1);
    KT_RTLog::drain();
    BOOST_TEST(log.contains("HostPlaying changed"));
    BOOST_TEST(io.mPlaying == 1);
    BOOST_TEST(io.mQuarter == 6.0);
}

BOOST_AUTO_TEST_CASE(a_host_stuck_on_a_far_bar_start_logs_once_per_drain)
{
    KT_RenderIO io = engagedRecord();
    ZarnTest::LogCapture log;
    for (int block = 0; block < 3; ++block)
        io.setCurrentQuarter(double(block), 1.0e9, 1);
    KT_RTLog::drain();
    const std::string text = log.text();
    const std::string line = "setCurrentQuarter - this must be endless";
    const size_t first = text.find(line);
    BOOST_REQUIRE(first != std::string::npos);
    BOOST_TEST(text.find(line, first + 1) == std::string::npos);
    // After the drain the next stuck update may report again.
    io.setCurrentQuarter(5.0, 1.0e9, 1);
    KT_RTLog::drain();
    BOOST_TEST(log.text().find(line, first + 1) != std::string::npos);
}

BOOST_AUTO_TEST_SUITE_END()
