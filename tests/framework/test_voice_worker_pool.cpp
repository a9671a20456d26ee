// The voice circuit's worker pool: every posted job runs once and before `finish` returns, with
// or without the caller's help; a job that a worker is stuck in holds up only itself (the caller
// renders the rest); the workers take over the caller's scheduling policy; idle workers sleep;
// stopping ends them all.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Voices/KT_VoiceWorkerPool.h"
#include "tests/support/ProcessThreads.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace bdata = boost::unit_test::data;

using ZarnTest::processThreads;

namespace {

double processCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/** What the jobs of a test record: runs per job, and on which thread each ran last. */
struct Ledger {
    std::atomic<int32_t> runs[KT_VoiceWorkerPool::kMaxJobs] {};
    std::atomic<bool> onCaller[KT_VoiceWorkerPool::kMaxJobs] {};
    std::atomic<int32_t> policy[KT_VoiceWorkerPool::kMaxJobs] {};
    std::thread::id caller = std::this_thread::get_id();
    /** Job 0 waits while this is set (once it has started). */
    std::atomic<bool> holdJobZero { false };
    std::atomic<bool> jobZeroStarted { false };

    static void run(void* context, int32_t job)
    {
        auto& ledger = *static_cast<Ledger*>(context);
        if (job == 0 && ledger.holdJobZero.load()) {
            ledger.jobZeroStarted.store(true);
            while (ledger.holdJobZero.load())
                std::this_thread::yield();
        }
        ledger.policy[job].store(sched_getscheduler(0));
        ledger.onCaller[job].store(std::this_thread::get_id() == ledger.caller);
        ledger.runs[job].fetch_add(1);
    }
};

} // namespace

BOOST_AUTO_TEST_SUITE(VoiceWorkerPool)

BOOST_DATA_TEST_CASE(every_posted_job_has_run_once_when_finish_returns,
    bdata::make({ 1, 3 }) * bdata::make({ true, false }), workers, callerHelps)
{
    Ledger ledger;
    KT_VoiceWorkerPool pool;
    pool.start(workers, &Ledger::run, &ledger);
    pool.setCallerHelps(callerHelps);
    int32_t byCaller = 0;
    int32_t wrong = 0;
    for (int32_t pass = 0; pass < 400; ++pass) {
        // From none to a full ring, so the counters wrap the ring many times.
        const int32_t jobs = (pass * 7) % (KT_VoiceWorkerPool::kMaxJobs + 1);
        int32_t before[KT_VoiceWorkerPool::kMaxJobs];
        for (int32_t j = 0; j < KT_VoiceWorkerPool::kMaxJobs; ++j)
            before[j] = ledger.runs[j].load();
        for (int32_t j = 0; j < jobs; ++j)
            BOOST_REQUIRE(pool.post(j));
        pool.finish();
        for (int32_t j = 0; j < KT_VoiceWorkerPool::kMaxJobs; ++j) {
            wrong += ledger.runs[j].load() - before[j] == (j < jobs ? 1 : 0) ? 0 : 1;
            byCaller += j < jobs && ledger.onCaller[j].load() ? 1 : 0;
        }
    }
    BOOST_TEST(wrong == 0);
    if (!callerHelps)
        BOOST_TEST(byCaller == 0);
    pool.stop();
}

BOOST_AUTO_TEST_CASE(a_pass_posts_no_more_than_the_ring_holds)
{
    Ledger ledger;
    KT_VoiceWorkerPool pool;
    pool.start(1, &Ledger::run, &ledger);
    for (int32_t j = 0; j < KT_VoiceWorkerPool::kMaxJobs; ++j)
        BOOST_TEST(pool.post(j));
    // The caller renders a job the ring cannot take itself.
    BOOST_TEST(!pool.post(0));
    pool.finish();
    BOOST_TEST(pool.post(0));
    pool.finish();
    BOOST_TEST(ledger.runs[0].load() == 2);
}

BOOST_AUTO_TEST_CASE(a_job_a_worker_is_stuck_in_holds_up_nothing_but_itself)
{
    // One worker, stuck in job 0: the caller does not wait for it to post or to take jobs 1 to
    // 5; it renders them itself, and waits only for job 0 at the end.
    Ledger ledger;
    ledger.holdJobZero.store(true);
    KT_VoiceWorkerPool pool;
    pool.start(1, &Ledger::run, &ledger);
    BOOST_REQUIRE(pool.post(0));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ledger.jobZeroStarted.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    BOOST_REQUIRE(ledger.jobZeroStarted.load());

    std::thread releaser([&] {
        // Lets job 0 end once the others ran (or after a long time, so a fault cannot hang).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            int32_t done = 0;
            for (int32_t j = 1; j <= 5; ++j)
                done += ledger.runs[j].load();
            if (done == 5)
                break;
            std::this_thread::yield();
        }
        ledger.holdJobZero.store(false);
    });
    for (int32_t j = 1; j <= 5; ++j)
        BOOST_REQUIRE(pool.post(j));
    pool.finish();
    releaser.join();
    BOOST_TEST(ledger.runs[0].load() == 1);
    BOOST_TEST(!ledger.onCaller[0].load());
    for (int32_t j = 1; j <= 5; ++j) {
        BOOST_TEST(ledger.runs[j].load() == 1);
        BOOST_TEST(ledger.onCaller[j].load(), "job " << j << " ran on the caller");
    }
}

BOOST_AUTO_TEST_CASE(workers_take_over_the_callers_scheduling_policy)
{
    // A policy any thread may choose for itself: the workers follow the caller to it.
    Ledger ledger;
    KT_VoiceWorkerPool pool;
    pool.start(2, &Ledger::run, &ledger);
    pool.setCallerHelps(false);
    bool callerBatched = false;
    int32_t batched = 0;
    std::thread caller([&] {
        ledger.caller = std::this_thread::get_id();
        sched_param param {};
        callerBatched = pthread_setschedparam(pthread_self(), SCHED_BATCH, &param) == 0;
        for (int32_t pass = 0; pass < 3; ++pass) {
            pool.followCaller();
            for (int32_t j = 0; j < 8; ++j)
                pool.post(j);
            pool.finish();
        }
        // The last pass ran on workers that had woken (and so looked) since the first.
        for (int32_t j = 0; j < 8; ++j)
            batched += ledger.policy[j].load() == SCHED_BATCH && !ledger.onCaller[j].load();
    });
    caller.join();
    BOOST_REQUIRE(callerBatched);
    BOOST_TEST(batched == 8);
}

BOOST_AUTO_TEST_CASE(idle_workers_sleep_and_stopping_ends_them)
{
    Ledger ledger;
    const int32_t before = processThreads();
    {
        KT_VoiceWorkerPool pool;
        pool.start(3, &Ledger::run, &ledger);
        BOOST_TEST(pool.getWorkerCount() == 3);
        BOOST_TEST(processThreads() == before + 3);
        for (int32_t pass = 0; pass < 50; ++pass) {
            for (int32_t j = 0; j < 6; ++j)
                pool.post(j);
            pool.finish();
        }
        // Workers that spun for their next job would spend most of the interval.
        const double start = processCpuSeconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        BOOST_TEST(processCpuSeconds() - start < 0.05);
    }
    BOOST_TEST(processThreads() == before);
}

BOOST_AUTO_TEST_SUITE_END()
