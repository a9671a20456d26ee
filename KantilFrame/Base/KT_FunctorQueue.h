#pragma once
/**
 * `KT_FunctorQueue`: functors that run once their due time has come, in the order they were
 * queued. The queue keeps no clock: callers pass the time in milliseconds of the system tick
 * count (`KT_STD::getTickCount`) to `add` and `run`, so tests step it by hand.
 *
 * Due times compare on the 32-bit tick circle (a difference below half the circle counts as
 * "later"), so a reset queued just before the counter wraps still runs after it.
 *
 * Thread contract: one thread at a time (a control's queue lives on the UI thread).
 */
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class KT_FunctorQueue {
public:
    /** One queued call: its due time, the call and the destructor. */
    class MyFunctorV {
    public:
        explicit MyFunctorV(uint32_t due)
            : mDue(due)
        {
        }
        virtual ~MyFunctorV() = default;
        MyFunctorV(const MyFunctorV&) = delete;
        MyFunctorV& operator=(const MyFunctorV&) = delete;
        virtual void operator()() = 0;
        uint32_t due() const { return mDue; }

    private:
        uint32_t mDue;
    };

    /** Holds a copy of a functor of type F. */
    template <class F> class MyFunctorT final : public MyFunctorV {
    public:
        MyFunctorT(F functor, uint32_t due)
            : MyFunctorV(due)
            , mFunctor(std::move(functor))
        {
        }
        void operator()() override { mFunctor(); }

    private:
        F mFunctor;
    };

    KT_FunctorQueue() = default;
    /** Pending functors are dropped without being called. */
    ~KT_FunctorQueue() = default;
    KT_FunctorQueue(const KT_FunctorQueue&) = delete;
    KT_FunctorQueue& operator=(const KT_FunctorQueue&) = delete;

    /** Appends a copy of `functor`, due at `due`. */
    template <class F> void add(F functor, uint32_t due)
    {
        mQueue.push_back(std::make_unique<MyFunctorT<F>>(std::move(functor), due));
    }

    /** Calls, deletes and removes every functor due at `now` (due time not later), in queue
     *  order; the others keep their order. A functor may queue more: those wait for the next
     *  run. Answers how many ran. */
    size_t run(uint32_t now);

    /** Whether `due` has come at `now` on the tick circle. */
    static bool isDue(uint32_t due, uint32_t now) { return int32_t(now - due) >= 0; }

    size_t size() const { return mQueue.size(); }
    bool empty() const { return mQueue.empty(); }

private:
    std::vector<std::unique_ptr<MyFunctorV>> mQueue;
};
