// The audio manager's event buffers: append under a spin flag that nobody waits on for long.

#include "KantilFrame/Midi/KT_MidiEventQueue.h"

#include <immintrin.h>

namespace {

/** Tries of a producer before it gives up; the holder only copies one event or swaps. */
constexpr int32_t kPushAttempts = 4096;

} // namespace

KT_MidiEventQueue::KT_MidiEventQueue()
{
    mBuffers[0] = std::make_unique<KT_MidiEvent[]>(kCapacity);
    mBuffers[1] = std::make_unique<KT_MidiEvent[]>(kCapacity);
}

bool KT_MidiEventQueue::tryAcquire(int32_t attempts)
{
    for (int32_t k = 0; k < attempts; ++k) {
        int32_t expected = 0;
        if (mSpin.compare_exchange_weak(
                expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
        _mm_pause();
    }
    return false;
}

bool KT_MidiEventQueue::push(const KT_MidiEvent& event)
{
    if (!tryAcquire(kPushAttempts)) {
        mDropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    const int32_t position = mWritePosition.fetch_add(1, std::memory_order_relaxed);
    bool stored = false;
    if (position < kCapacity) {
        KT_MidiEvent& slot = mBuffers[mWriteBuffer][position];
        slot.type = event.type;
        slot.id = event.id;
        slot.field1 = event.field1;
        slot.field2 = event.field2;
        slot.timestamp = event.timestamp;
        stored = true;
    } else {
        // Keep the position at the end so that it never wraps however long the flood lasts.
        mWritePosition.store(kCapacity, std::memory_order_relaxed);
        mLastType.store(event.type, std::memory_order_relaxed);
        mLastID.store(event.id, std::memory_order_relaxed);
        mLastField1.store(event.field1, std::memory_order_relaxed);
        mLastField2.store(event.field2, std::memory_order_relaxed);
        mLastTimestamp.store(event.timestamp, std::memory_order_relaxed);
        mLastOvershoot.store(kCapacity - position, std::memory_order_relaxed);
        mDropped.fetch_add(1, std::memory_order_relaxed);
    }
    release();
    return stored;
}

bool KT_MidiEventQueue::swap(KT_MidiEvent** taken, int32_t* countOut)
{
    *taken = mBuffers[1 - mWriteBuffer].get();
    *countOut = 0;
    if (!tryAcquire(1))
        return false;
    const int32_t written = mWritePosition.load(std::memory_order_relaxed);
    *taken = mBuffers[mWriteBuffer].get();
    *countOut = written < kCapacity ? written : kCapacity;
    mWriteBuffer = 1 - mWriteBuffer;
    mWritePosition.store(0, std::memory_order_relaxed);
    release();
    return true;
}

void KT_MidiEventQueue::sort(KT_MidiEvent* events, int32_t count)
{
    // Insertion sort: stable, in place, and nearly linear for the mostly ordered host input.
    for (int32_t i = 1; i < count; ++i) {
        const KT_MidiEvent moving = events[i];
        int32_t j = i;
        while (j > 0 && events[j - 1].timestamp > moving.timestamp) {
            events[j] = events[j - 1];
            --j;
        }
        events[j] = moving;
    }
}

bool KT_MidiEventQueue::takeDropReport(int64_t* dropped, KT_MidiEvent* last, int32_t* overshoot)
{
    const int64_t total = mDropped.load(std::memory_order_relaxed);
    if (total == mReported)
        return false;
    *dropped = total - mReported;
    mReported = total;
    last->type = mLastType.load(std::memory_order_relaxed);
    last->id = mLastID.load(std::memory_order_relaxed);
    last->field1 = mLastField1.load(std::memory_order_relaxed);
    last->field2 = mLastField2.load(std::memory_order_relaxed);
    last->timestamp = mLastTimestamp.load(std::memory_order_relaxed);
    *overshoot = mLastOvershoot.load(std::memory_order_relaxed);
    return true;
}
