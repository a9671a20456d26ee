// The real-time probe sees each kind of call it is there to catch, and only on the thread that
// armed it; and the log on a thread marked real-time writes no file: its lines wait in the
// real-time queue until a drain writes them.

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Base/KT_STD.h"
#include "tests/support/RealTimeProbe.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <ostream>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

namespace bdata = boost::unit_test::data;
using ZarnTest::RealTimeProbe;

namespace {

/** Keeps the compiler from dropping an allocation it could prove unused. */
void escape(void* p)
{
    asm volatile("" : : "g"(p) : "memory");
}

enum class Kind { Allocation, FileCall, BlockingLock, Nothing };

struct Fault {
    const char* name;
    /** What the probe must count (Nothing: no count at all). */
    Kind kind;
    void (*act)();
    /** Run before the probe watches (may be null). */
    void (*prepare)() = nullptr;
};
std::ostream& operator<<(std::ostream& os, const Fault& f)
{
    return os << f.name;
}

std::mutex gMutex;
std::recursive_mutex gRecursive;
std::shared_mutex gShared;

const Fault kFaults[] = {
    { "operator new", Kind::Allocation,
        [] {
            std::unique_ptr<int[]> block(new int[64]);
            escape(block.get());
        } },
    { "a vector growing", Kind::Allocation,
        [] {
            std::vector<int> v;
            v.push_back(1);
            escape(v.data());
        } },
    { "fopen, fputs, fflush, fclose", Kind::FileCall,
        [] {
            FILE* f = std::fopen((ZarnTest::home() + "/probe.txt").c_str(), "w");
            if (f != nullptr) {
                std::fputs("probe", f);
                std::fflush(f);
                std::fclose(f);
            }
        } },
    { "open, write, close", Kind::FileCall,
        [] {
            const int fd = ::open("/dev/null", O_WRONLY);
            if (fd >= 0) {
                [[maybe_unused]] const ssize_t n = ::write(fd, "x", 1);
                ::close(fd);
            }
        } },
    { "the log", Kind::FileCall, [] { KT_STD::debugPrint("probe sees the log %d", 1); } },
    { "a mutex", Kind::BlockingLock,
        [] {
            gMutex.lock();
            gMutex.unlock();
        } },
    { "a recursive mutex held already", Kind::BlockingLock,
        [] {
            gRecursive.lock();
            gRecursive.unlock();
            gRecursive.unlock(); // the hold taken before watching
        },
        [] { gRecursive.lock(); } },
    { "a shared lock", Kind::BlockingLock,
        [] {
            gShared.lock_shared();
            gShared.unlock_shared();
        } },
    { "a try-lock", Kind::Nothing,
        [] {
            if (gMutex.try_lock())
                gMutex.unlock();
        } },
    { "a post to the real-time log", Kind::Nothing, [] { KT_RTLog::post("probe post %d", 2); } },
};

} // namespace

BOOST_AUTO_TEST_SUITE(RealTimeProbeSees)

BOOST_DATA_TEST_CASE(each_kind_of_call_it_watches, bdata::make(kFaults), fault)
{
    if (fault.prepare != nullptr)
        fault.prepare();
    RealTimeProbe probe;
    fault.act();
    probe.disarm();
    const std::string report = probe.report();
    switch (fault.kind) {
    case Kind::Allocation:
        BOOST_TEST(probe.allocations() > 0, report);
        break;
    case Kind::FileCall:
        BOOST_TEST(probe.fileCalls() > 0, report);
        break;
    case Kind::BlockingLock:
        BOOST_TEST(probe.blockingLocks() > 0, report);
        BOOST_TEST(probe.allocations() == 0, report);
        BOOST_TEST(probe.fileCalls() == 0, report);
        break;
    case Kind::Nothing:
        BOOST_TEST(probe.clean(), report);
        break;
    }
    KT_RTLog::drain();
}

BOOST_AUTO_TEST_CASE(only_the_arming_thread_is_watched)
{
    RealTimeProbe probe;
    std::thread other([] {
        std::unique_ptr<int[]> block(new int[64]);
        escape(block.get());
        KT_STD::debugPrint("probe: another thread logs");
    });
    probe.disarm();
    other.join();
    // Starting the thread is this thread's doing; what the other thread did is not counted.
    BOOST_TEST(probe.fileCalls() == 0, probe.report());
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(RealTimeThreadLog)

BOOST_AUTO_TEST_CASE(a_marked_thread_logs_and_fails_assertions_without_touching_a_file)
{
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    RealTimeProbe probe;
    {
        KT_RTLog::RealTimeScope realTime;
        BOOST_TEST(KT_RTLog::isRealTimeThread());
        KT_STD::debugPrint("marked thread line %d at %f", 7, 0.5);
        try {
            KT_STD::assertFailed("Assert failed at marked.cpp line 1: \"marked\"");
        } catch (const char*) {
        }
    }
    probe.disarm();
    BOOST_TEST(!KT_RTLog::isRealTimeThread());
    BOOST_TEST(probe.fileCalls() == 0, probe.report());
    BOOST_TEST(!log.contains("marked thread line"));
    KT_RTLog::drain();
    // The same text the log would have written: its own format, %f with two decimals.
    BOOST_TEST(log.contains("marked thread line 7 at 0.50"));
    BOOST_TEST(log.contains("Assert failed at marked.cpp line 1: \"marked\""));
}

BOOST_AUTO_TEST_CASE(scopes_nest_and_an_unmarked_thread_writes_at_once)
{
    {
        KT_RTLog::RealTimeScope outer;
        {
            KT_RTLog::RealTimeScope inner;
        }
        BOOST_TEST(KT_RTLog::isRealTimeThread());
    }
    BOOST_TEST(!KT_RTLog::isRealTimeThread());
    ZarnTest::LogCapture log;
    KT_STD::debugPrint("unmarked thread line");
    BOOST_TEST(log.contains("unmarked thread line"));
}

BOOST_AUTO_TEST_SUITE_END()
