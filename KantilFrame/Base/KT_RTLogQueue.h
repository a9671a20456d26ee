#pragma once
/**
 * `KT_RTLogQueue`: a fixed-size lock-free queue of short text lines, many producers, one consumer
 * at a time.
 *
 * Each slot holds one line of at most `kMessageBytes - 1` bytes. A producer claims a slot with a
 * compare-exchange on the write ticket, formats straight into it and publishes it with a release
 * store of the slot's sequence number; the consumer takes slots strictly in ticket order, so the
 * lines of any one producer come out in the order that producer pushed them. A push onto a full
 * queue fails at once and is counted; it never waits. A slot that a producer has claimed but not
 * yet published holds the consumer back until it is published (later lines wait for the next
 * drain).
 *
 * All memory is taken in the constructor (or borrowed: the process-wide queue lives in static,
 * zero-filled storage and is constant-initialised, so even its first use allocates nothing);
 * pushing allocates nothing. A slot's sequence number is stored relative to its index, which
 * makes all-zero storage a valid empty queue.
 *
 * Thread contract: `push`, `pushFormatted`, `pushFormattedV` on any thread, real-time safe;
 * `drain` on a non-real-time thread (concurrent drains are serialised by a mutex that producers
 * never touch); counters on any thread.
 */
#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

class KT_RTLogQueue {
public:
    /** Bytes of one slot's text, terminating zero included. */
    static constexpr int32_t kMessageBytes = 192;

    /** Receives one drained line (zero-terminated). */
    using Sink = void (*)(void* context, const char* line);

    /** One line's slot; all zero is a free slot of an empty queue. */
    struct alignas(64) Slot {
        std::atomic<uint64_t> sequence { 0 };
        char text[kMessageBytes] {};
    };

    /** A queue of `capacity` slots, rounded up to a power of two (at least 2). Not real-time. */
    explicit KT_RTLogQueue(int32_t capacity);
    /**
     * A queue on borrowed, zero-filled storage of `powerOfTwoCapacity` slots (a power of two, at
     * least 2), which must outlive the queue. Allows constant initialisation.
     */
    constexpr KT_RTLogQueue(Slot* storage, int32_t powerOfTwoCapacity) noexcept
        : mStorage(storage)
        , mMask(uint64_t(powerOfTwoCapacity) - 1)
    {
    }
    ~KT_RTLogQueue();
    KT_RTLogQueue(const KT_RTLogQueue&) = delete;
    KT_RTLogQueue& operator=(const KT_RTLogQueue&) = delete;

    /** Queues a copy of `text` (cut to fit); false, counted as dropped, when full. Any thread. */
    bool push(const char* text);
    /** Formats (see `KT_RTLogFormat`) into a slot; false, counted as dropped, when full. Any
     * thread. */
    bool pushFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool pushFormattedV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    /**
     * Hands every published line to `sink`, oldest first, and frees its slot; returns the number
     * of lines. `sink` may push to this queue; a drain still ends after one lap of the slots.
     * Non-real-time thread.
     */
    int32_t drain(Sink sink, void* context);

    /** Lines dropped since construction. Any thread. */
    int64_t droppedTotal() const { return mDroppedTotal.load(std::memory_order_relaxed); }
    /** Lines dropped since the last call; resets that count. Any thread. */
    int64_t takeDropped() { return mDroppedSinceTake.exchange(0, std::memory_order_relaxed); }
    /** Number of slots. */
    int32_t capacity() const { return int32_t(mMask + 1); }

private:
    /** Claims the next free slot, or null when the queue is full (counted). */
    Slot* claim(uint64_t& ticket);
    void publish(Slot* slot, uint64_t ticket);

    /** Logical sequence of the slot at `index` (stored relative to the index). */
    uint64_t sequenceOf(uint64_t index) const
    {
        return mStorage[index].sequence.load(std::memory_order_acquire) + index;
    }
    void setSequence(uint64_t index, uint64_t sequence)
    {
        mStorage[index].sequence.store(sequence - index, std::memory_order_release);
    }

    std::unique_ptr<Slot[]> mOwned;
    Slot* mStorage = nullptr;
    uint64_t mMask = 0;
    alignas(64) std::atomic<uint64_t> mWriteTicket { 0 };
    alignas(64) uint64_t mReadTicket = 0;
    std::mutex mDrainLock;
    std::atomic<int64_t> mDroppedTotal { 0 };
    std::atomic<int64_t> mDroppedSinceTake { 0 };
};
