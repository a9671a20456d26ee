// The process-wide real-time log: lines posted on any thread reach the log in order when drained
// (by hand or by an instance's timer tick), a full queue reports what it lost, limiters let one
// line per drain through, and posting allocates nothing.

#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_RTLog.h"
#include "tests/support/AllocationProbe.h"
#include "tests/framework/RenderRig.h"
#include "tests/support/TestLog.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

/** Starts each test with an empty queue (lines other tests left are written out first). */
struct EmptyQueue {
    EmptyQueue() { KT_RTLog::drain(); }
};

} // namespace

BOOST_FIXTURE_TEST_SUITE(RTLog, EmptyQueue)

BOOST_AUTO_TEST_CASE(PostedLinesReachTheLogInOrder)
{
    ZarnTest::LogCapture log;
    BOOST_TEST(KT_RTLog::post("rtlog first %d", 1));
    BOOST_TEST(KT_RTLog::post("rtlog second %s %.2f", "x", 0.5));
    BOOST_TEST(!log.contains("rtlog first")); // nothing is written before the drain
    BOOST_TEST(KT_RTLog::drain() == 2);
    const std::string text = log.text();
    const size_t first = text.find("rtlog first 1");
    const size_t second = text.find("rtlog second x 0.50");
    BOOST_REQUIRE(first != std::string::npos);
    BOOST_REQUIRE(second != std::string::npos);
    BOOST_TEST(first < second);
    BOOST_TEST(KT_RTLog::drain() == 0);
}

BOOST_AUTO_TEST_CASE(FullQueueReportsWhatItLost)
{
    const int64_t droppedBefore = KT_RTLog::droppedTotal();
    for (int32_t i = 0; i < KT_RTLog::kCapacity; ++i)
        BOOST_REQUIRE(KT_RTLog::post("rtlog fill %d", i));
    BOOST_TEST(!KT_RTLog::post("rtlog over %d", 1));
    BOOST_TEST(!KT_RTLog::post("rtlog over %d", 2));
    BOOST_TEST(!KT_RTLog::post("rtlog over %d", 3));
    BOOST_TEST(KT_RTLog::droppedTotal() - droppedBefore == 3);
    ZarnTest::LogCapture log;
    BOOST_TEST(KT_RTLog::drain() == KT_RTLog::kCapacity);
    BOOST_TEST(log.contains("KT_RTLog dropped 3 messages"));
    BOOST_TEST(!log.contains("rtlog over"));
    // The loss is reported once.
    ZarnTest::LogCapture later;
    KT_RTLog::drain();
    BOOST_TEST(!later.contains("dropped"));
}

BOOST_AUTO_TEST_CASE(LimiterLetsOneLinePerDrainThrough)
{
    static KT_RTLog::Limiter site;
    ZarnTest::LogCapture log;
    BOOST_TEST(KT_RTLog::postLimited(site, "rtlog limited %d", 1));
    BOOST_TEST(!KT_RTLog::postLimited(site, "rtlog limited %d", 2));
    BOOST_TEST(KT_RTLog::drain() == 1);
    BOOST_TEST(KT_RTLog::postLimited(site, "rtlog limited %d", 3));
    KT_RTLog::drain();
    BOOST_TEST(log.contains("rtlog limited 1"));
    BOOST_TEST(!log.contains("rtlog limited 2"));
    BOOST_TEST(log.contains("rtlog limited 3"));
    // Another site is limited on its own.
    static KT_RTLog::Limiter other;
    BOOST_TEST(KT_RTLog::postLimited(other, "rtlog other"));
    BOOST_TEST(KT_RTLog::postLimited(site, "rtlog limited %d", 4));
    BOOST_TEST(KT_RTLog::drain() == 2);
}

// Voice workers share a site: within one drain period exactly one of them gets through.
BOOST_AUTO_TEST_CASE(LimiterSharedByThreadsAllowsOne)
{
    static KT_RTLog::Limiter site;
    KT_RTLog::drain();
    std::atomic<int32_t> allowed { 0 };
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            for (int32_t i = 0; i < 100; ++i)
                allowed.fetch_add(site.allow() ? 1 : 0);
        });
    go.store(true);
    for (std::thread& t : threads)
        t.join();
    BOOST_TEST(allowed.load() == 1);
}

BOOST_AUTO_TEST_CASE(PostingAllocatesNothing)
{
    static KT_RTLog::Limiter site;
    const std::string text(300, 'z'); // longer than a slot: cut, not grown
    const int64_t allocations = ZarnTest::allocationsDuring([&] {
        for (int32_t i = 0; i < 100; ++i) {
            KT_RTLog::post("rtlog alloc %d %u %x %s %.3f %e %g %p", i, 7u, 255, text.c_str(),
                1.0 / double(i + 1), 1e-5 * i, 3.25, static_cast<const void*>(&site));
            KT_RTLog::postLimited(site, "rtlog alloc limited %d", i);
        }
        for (int32_t i = 0; i < KT_RTLog::kCapacity; ++i)
            KT_RTLog::post("rtlog alloc overflow %d", i); // a full queue drops without allocating
    });
    BOOST_TEST(allocations == 0);
    KT_RTLog::drain();
}

BOOST_FIXTURE_TEST_CASE(TheTimerTickDrains, RenderTest::RenderFixture)
{
    RenderTest::RenderRig rig;
    ZarnTest::LogCapture log;
    KT_RTLog::post("rtlog from a render %d", 77);
    rig.tick();
    BOOST_TEST(log.contains("rtlog from a render 77"));
    BOOST_TEST(KT_RTLog::drain() == 0);
}

BOOST_AUTO_TEST_SUITE_END()
