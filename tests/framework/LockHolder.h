#pragma once
// A lock held by another thread, for tests of what a caller does when it cannot take the lock.

#include <boost/test/unit_test.hpp>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace ZarnTest {

/** Holds a lock on a second thread until released; waits (bounded) until it is held. */
class LockHolder {
public:
    explicit LockHolder(std::recursive_mutex& lock)
    {
        std::promise<void> held;
        std::future<void> isHeld = held.get_future();
        mThread = std::thread([&lock, &held, this] {
            std::unique_lock<std::recursive_mutex> guard(lock);
            held.set_value();
            mRelease.get_future().wait();
        });
        BOOST_REQUIRE(isHeld.wait_for(std::chrono::seconds(30)) == std::future_status::ready);
    }
    ~LockHolder() { release(); }
    void release()
    {
        if (mThread.joinable()) {
            mRelease.set_value();
            mThread.join();
        }
    }

private:
    std::promise<void> mRelease;
    std::thread mThread;
};

} // namespace ZarnTest
