// The timer service's pump: an idle call with nothing due ends before the table, so what can
// break is a timer that is due but never ticked (one started later, by a procedure, or with a
// shorter interval than those running). Pumps at given times, the background thread forbidden;
// each timer counts its own ticks (other timers of the process may tick too).

#include "KantilFrame/Base/KT_TimerService.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cstdint>

namespace {

constexpr int64_t kTimerMs = 1'000'000;

struct TimerCounter {
    int ticks = 0;
    /** Started by the first tick of the counter, when set: a timer a procedure starts. */
    int32_t startOnTickMs = 0;
    uint32_t started = 0;
    TimerCounter* startedCounter = nullptr;
};

void countTimerTick(uint32_t, void* context, bool)
{
    auto* counter = static_cast<TimerCounter*>(context);
    ++counter->ticks;
    if (counter->startOnTickMs > 0 && counter->started == 0)
        counter->started = KT_TimerService::get().startTimer(
            counter->startOnTickMs, &countTimerTick, counter->startedCounter, nullptr);
}

/** The service without its background thread (so that only the test's pumps tick), and the
 *  timers a case started killed at its end. */
struct TimerPumpFixture {
    KT_TimerService& service = KT_TimerService::get();
    uint32_t handles[4] {};
    int used = 0;

    TimerPumpFixture() { service.setBackgroundThreadAllowed(false); }
    ~TimerPumpFixture()
    {
        for (int i = 0; i < used; ++i)
            service.killTimer(handles[i]);
        service.setBackgroundThreadAllowed(true);
    }
    uint32_t start(int32_t ms, TimerCounter& counter)
    {
        const uint32_t handle = service.startTimer(ms, &countTimerTick, &counter, nullptr);
        BOOST_REQUIRE(handle != 0);
        handles[used++] = handle;
        return handle;
    }
};

} // namespace

BOOST_AUTO_TEST_SUITE(TimerService)

BOOST_FIXTURE_TEST_CASE(a_timer_ticks_once_its_interval_has_passed_whatever_runs_beside, TimerPumpFixture)
{
    // A slow timer first: the pump's next due time is its. A fast one started after it must
    // still tick at its own interval, and a pump between two due times ticks nothing.
    TimerCounter slow;
    TimerCounter fast;
    start(1000, slow);
    const int64_t t0 = KT_TimerService::nowNs();
    start(20, fast);
    service.pumpAt(t0 + 5 * kTimerMs);
    BOOST_TEST(fast.ticks == 0);
    service.pumpAt(t0 + 40 * kTimerMs);
    BOOST_TEST(fast.ticks == 1);
    service.pumpAt(t0 + 45 * kTimerMs);
    service.pumpAt(t0 + 70 * kTimerMs);
    BOOST_TEST(fast.ticks == 2);
    BOOST_TEST(slow.ticks == 0);
    service.pumpAt(t0 + 1100 * kTimerMs);
    BOOST_TEST(slow.ticks == 1);
    BOOST_TEST(fast.ticks == 3);

    // A killed timer ticks no more; the one left keeps its interval.
    service.killTimer(handles[1]);
    service.pumpAt(t0 + 1200 * kTimerMs);
    BOOST_TEST(fast.ticks == 3);
    service.pumpAt(t0 + 2200 * kTimerMs);
    BOOST_TEST(slow.ticks == 2);
}

BOOST_FIXTURE_TEST_CASE(a_timer_a_procedure_starts_ticks_on_a_later_pump, TimerPumpFixture)
{
    // The slow timer starts a fast one from its tick, inside the pump: the pump's next due time
    // must take it in, or the fast one would wait for the slow one's next tick.
    TimerCounter slow;
    TimerCounter fast;
    slow.startOnTickMs = 10;
    slow.startedCounter = &fast;
    start(500, slow);
    const int64_t t0 = KT_TimerService::nowNs();
    service.pumpAt(t0 + 600 * kTimerMs);
    BOOST_REQUIRE(slow.started != 0);
    handles[used++] = slow.started;
    // Started in a slot the same pump had still to reach, it may have ticked there already.
    const int before = fast.ticks;
    BOOST_TEST(before <= 1);
    // Past its interval either way (from its start or from that tick), before the slow one's.
    service.pumpAt(t0 + 650 * kTimerMs);
    BOOST_TEST(fast.ticks == before + 1);
    BOOST_TEST(slow.ticks == 1);
}

BOOST_AUTO_TEST_SUITE_END()
