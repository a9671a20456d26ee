// The instance's 50 ms timer never silences the render: a tick runs beside a block without
// holding anything the render tries. A held note sounds in every block while the timer ticks,
// forced back to back from another thread (short), and while the real background timer thread
// ticks against blocks paced like a host's for a minute (sweep).

#include "KantilFrame/Base/KT_TimerService.h"
#include "tests/instrument/RealTimeHost.h"

#include <boost/test/unit_test.hpp>

#include <atomic>
#include <chrono>
#include <thread>

using ZarnTest::kNoteOn;
using ZarnTest::RealTimeHost;

namespace {

/** Blocks after the note on that may still be quiet (attack). */
constexpr int32_t kWarmUpBlocks = 100;

/** Counts the ticks of the instance's timer (its hook tells the host, code 7, every tick). */
std::atomic<int64_t> gTicks { 0 };
int32_t countTicks(int32_t code, int32_t, void*)
{
    if (code == 7)
        gTicks.fetch_add(1);
    return 0;
}

/** An engaged instance with a note held and sounding, unwatched, counting its ticks. */
struct SoundingHost : RealTimeHost {
    SoundingHost()
    {
        watching = false;
        gTicks.store(0);
        am().setHostCallback(&countTicks, nullptr);
        deliver(kNoteOn, 48, 100, 0);
        for (int32_t block = 0; block < kWarmUpBlocks; ++block)
            render();
    }
};

} // namespace

BOOST_AUTO_TEST_SUITE(TimerBesideRender)

BOOST_AUTO_TEST_CASE(ticks_forced_back_to_back_never_silence_a_sounding_note)
{
    SoundingHost host;
    const uint32_t timer = host.am().getTimerID();
    std::atomic<bool> stop { false };
    std::thread ticker([&] {
        while (!stop.load())
            KT_TimerService::get().tick(timer);
    });
    int32_t silent = 0;
    const int32_t blocks = 3000;
    for (int32_t block = 0; block < blocks; ++block)
        silent += host.render() ? 0 : 1;
    stop.store(true);
    ticker.join();
    // The ticks really ran beside the blocks.
    BOOST_TEST(gTicks.load() > 100);
    BOOST_TEST(silent == 0, silent << " of " << blocks << " blocks silent");
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(TimerBesideRenderSweep)

BOOST_AUTO_TEST_CASE(a_minute_of_paced_blocks_against_the_background_timer_has_no_silent_block)
{
    SoundingHost host;
    // The process-wide thread goes off again however the test ends.
    struct BackgroundTimer {
        BackgroundTimer() { KT_TimerService::get().setBackgroundThreadAllowed(true); }
        ~BackgroundTimer() { KT_TimerService::get().setBackgroundThreadAllowed(false); }
    } background;
    BOOST_REQUIRE(KT_TimerService::get().isBackgroundThreadRunning());
    // 64 frames at 48 kHz, as a host's audio thread calls: one block every 1333 us.
    const auto period = std::chrono::nanoseconds(1'333'333);
    const int32_t blocks = 45'000; // one minute
    int32_t silent = 0;
    auto due = std::chrono::steady_clock::now();
    for (int32_t block = 0; block < blocks; ++block) {
        silent += host.render() ? 0 : 1;
        due += period;
        std::this_thread::sleep_until(due);
    }
    // The background thread ticked all along (about 1200 ticks in the minute).
    BOOST_TEST(gTicks.load() > 600);
    BOOST_TEST(silent == 0, silent << " of " << blocks << " blocks silent");
}

BOOST_AUTO_TEST_SUITE_END()
