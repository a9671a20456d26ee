#pragma once
/**
 * `KT_MidiEventQueue`: the audio manager's two event buffers of 3072 events each.
 *
 * Producers (host MIDI delivery on the audio thread, the UI thread) append to the buffer open
 * for writing; the render side swaps the buffers once per host block, sorts the taken buffer
 * stably by time stamp and dispatches it. A spin flag joins the pointer advance and the copy of
 * one event against the swap. Nobody waits on it without bound: a producer tries it a bounded
 * number of times and drops the event when it stays busy, the swap only tries it once and
 * leaves the events for the next block when it is busy. A full buffer drops the event; drops
 * are counted here and written to the log by the UI side (`takeDropReport`).
 *
 * Thread contract: `push` any thread; `swap`, `sort` audio thread (the render side, one thread);
 * `takeDropReport` UI thread. Nothing here allocates after construction.
 */
#include "KantilFrame/Midi/KT_MidiEvent.h"

#include <atomic>
#include <cstdint>
#include <memory>

class KT_MidiEventQueue {
public:
    static constexpr int32_t kCapacity = 3072;

    /** Allocates both buffers. UI thread (construction of the audio manager). */
    KT_MidiEventQueue();
    KT_MidiEventQueue(const KT_MidiEventQueue&) = delete;
    KT_MidiEventQueue& operator=(const KT_MidiEventQueue&) = delete;

    /** Copies the event's payload into the write buffer; false when dropped. Any thread. */
    bool push(const KT_MidiEvent& event);
    /**
     * Exchanges the write and read buffers and resets the write position; the taken events are
     * at `taken` (count at countOut). False (nothing taken, count 0) when a producer held the
     * flag: its events stay for the next call. Audio thread.
     */
    bool swap(KT_MidiEvent** taken, int32_t* countOut);
    /** Stable insertion sort by time stamp; allocates nothing. Any thread owning the events. */
    static void sort(KT_MidiEvent* events, int32_t count);

    /** Events dropped since construction. Any thread. */
    int64_t getDroppedCount() const { return mDropped.load(std::memory_order_relaxed); }
    /**
     * Drops not yet reported: their number, the last dropped event and the write overshoot
     * at that drop; false when there were none. UI thread.
     */
    bool takeDropReport(int64_t* dropped, KT_MidiEvent* last, int32_t* overshoot);

private:
    bool tryAcquire(int32_t attempts);
    void release() { mSpin.store(0, std::memory_order_release); }

    std::unique_ptr<KT_MidiEvent[]> mBuffers[2];
    /** Index of the buffer open for writing. */
    int32_t mWriteBuffer = 0;
    /** Next write position in the write buffer; may run past the end (then events drop). */
    std::atomic<int32_t> mWritePosition { 0 };
    std::atomic<int32_t> mSpin { 0 };
    std::atomic<int64_t> mDropped { 0 };
    int64_t mReported = 0;
    // The last dropped event, written under the spin flag, read by the UI side's report.
    std::atomic<int32_t> mLastType { 0 };
    std::atomic<int32_t> mLastID { 0 };
    std::atomic<float> mLastField1 { 0.f };
    std::atomic<float> mLastField2 { 0.f };
    std::atomic<uint32_t> mLastTimestamp { 0 };
    std::atomic<int32_t> mLastOvershoot { 0 };
};
