#pragma once
/**
 * `KT_RenderNotices`: conditions the audio thread notices and a non-real-time thread logs.
 *
 * The render side must neither write files nor wait, and must not flood the log at one line per
 * block. It raises a condition here instead (a compare-exchange and a few stores, no lock, no
 * allocation); the audio manager's 50 ms timer takes the raised conditions and writes their log
 * lines. A condition raised again before it was taken keeps its first arguments, so each is
 * logged at most once per timer tick; a condition marked once-only is never raised again after
 * it was taken.
 *
 * Thread contract: `raise` on the audio thread (one writer per condition at a time is not
 * required: concurrent raisers simply lose to the first); `take` on the timer's thread.
 */
#include <atomic>
#include <cstdint>
#include <cstring>

class KT_RenderNotices {
public:
    enum Kind : int32_t {
        kRenderInterruptsPreset, ///< a block began while a state load was in progress
        kSlowTempo, ///< host tempo below 10 BPM (value: the tempo)
        kRenderFailed, ///< the render threw (text: the message); once only
        kRenderBusy, ///< the render lock was held by another thread; the block was silent
        kBlockNotMultiple, ///< the block path got a length that is not a multiple of 16
        kIncompleteChunk, ///< the block path rendered a sub-block that is not a multiple of 16
        kBypassLatencyClamped, ///< the bypass delay cannot reach the latency (value: latency)
        kChunkTooShort, ///< the multi-channel renderer had too few frames (value, value2: n, c)
        kNumKinds
    };

    static constexpr int32_t kTextBytes = 128;

    struct Notice {
        double value = 0.0;
        double value2 = 0.0;
        int32_t count = 0;
        char text[kTextBytes] {};
    };

    /** Records the condition unless it is pending or spent. Audio thread. */
    void raise(Kind kind, double value = 0.0, const char* text = nullptr, double value2 = 0.0)
    {
        Slot& slot = mSlots[kind];
        slot.raised.fetch_add(1, std::memory_order_relaxed);
        int32_t expected = kIdle;
        if (!slot.state.compare_exchange_strong(
                expected, kWriting, std::memory_order_acquire, std::memory_order_relaxed))
            return;
        slot.value = value;
        slot.value2 = value2;
        slot.text[0] = 0;
        if (text != nullptr) {
            std::strncpy(slot.text, text, kTextBytes - 1);
            slot.text[kTextBytes - 1] = 0;
        }
        slot.state.store(kPending, std::memory_order_release);
    }

    /**
     * Takes a pending condition into out (count: how often it was raised since the last take);
     * false when none is pending. A once-only kind is spent afterwards. Timer thread.
     */
    bool take(Kind kind, Notice& out, bool onceOnly = false)
    {
        Slot& slot = mSlots[kind];
        if (slot.state.load(std::memory_order_acquire) != kPending)
            return false;
        out.value = slot.value;
        out.value2 = slot.value2;
        std::memcpy(out.text, slot.text, kTextBytes);
        out.count = slot.raised.exchange(0, std::memory_order_relaxed);
        slot.state.store(onceOnly ? kSpent : kIdle, std::memory_order_release);
        return true;
    }

    /** Whether the condition waits to be logged. Any thread. */
    bool isPending(Kind kind) const
    {
        return mSlots[kind].state.load(std::memory_order_acquire) == kPending;
    }

private:
    enum : int32_t { kIdle = 0, kWriting = 1, kPending = 2, kSpent = 3 };
    struct Slot {
        std::atomic<int32_t> state { kIdle };
        std::atomic<int32_t> raised { 0 };
        double value = 0.0;
        double value2 = 0.0;
        char text[kTextBytes] {};
    };
    Slot mSlots[kNumKinds];
};
