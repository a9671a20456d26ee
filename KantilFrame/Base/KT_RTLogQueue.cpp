#include "KantilFrame/Base/KT_RTLogQueue.h"

#include "KantilFrame/Base/KT_RTLogFormat.h"

#include <cstring>

namespace {

uint64_t roundUpToPowerOfTwo(int32_t capacity)
{
    uint64_t size = 2;
    while (size < uint64_t(capacity > 0 ? capacity : 0) && size < (uint64_t(1) << 30))
        size <<= 1;
    return size;
}

} // namespace

KT_RTLogQueue::KT_RTLogQueue(int32_t capacity)
{
    const uint64_t size = roundUpToPowerOfTwo(capacity);
    mOwned = std::make_unique<Slot[]>(size);
    mStorage = mOwned.get();
    mMask = size - 1;
}

KT_RTLogQueue::~KT_RTLogQueue() = default;

KT_RTLogQueue::Slot* KT_RTLogQueue::claim(uint64_t& ticket)
{
    uint64_t position = mWriteTicket.load(std::memory_order_relaxed);
    for (;;) {
        const uint64_t index = position & mMask;
        const int64_t difference = int64_t(sequenceOf(index) - position);
        if (difference == 0) {
            if (mWriteTicket.compare_exchange_weak(
                    position, position + 1, std::memory_order_relaxed, std::memory_order_relaxed)) {
                ticket = position;
                return &mStorage[index];
            }
        } else if (difference < 0) {
            // The slot still holds a line from one lap ago: the queue is full.
            mDroppedTotal.fetch_add(1, std::memory_order_relaxed);
            mDroppedSinceTake.fetch_add(1, std::memory_order_relaxed);
            return nullptr;
        } else {
            position = mWriteTicket.load(std::memory_order_relaxed);
        }
    }
}

void KT_RTLogQueue::publish(Slot*, uint64_t ticket)
{
    setSequence(ticket & mMask, ticket + 1);
}

bool KT_RTLogQueue::push(const char* text)
{
    uint64_t ticket = 0;
    Slot* slot = claim(ticket);
    if (slot == nullptr)
        return false;
    size_t length = 0;
    if (text != nullptr)
        while (length < size_t(kMessageBytes - 1) && text[length] != 0)
            ++length;
    if (length > 0)
        std::memcpy(slot->text, text, length);
    slot->text[length] = 0;
    publish(slot, ticket);
    return true;
}

bool KT_RTLogQueue::pushFormatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool queued = pushFormattedV(format, args);
    va_end(args);
    return queued;
}

bool KT_RTLogQueue::pushFormattedV(const char* format, va_list args)
{
    uint64_t ticket = 0;
    Slot* slot = claim(ticket);
    if (slot == nullptr)
        return false;
    KT_RTLogFormat::formatV(slot->text, kMessageBytes, format, args);
    publish(slot, ticket);
    return true;
}

int32_t KT_RTLogQueue::drain(Sink sink, void* context)
{
    std::lock_guard<std::mutex> guard(mDrainLock);
    int32_t lines = 0;
    // Bounded by one lap, so a sink that posts again cannot keep the drain going for ever.
    for (uint64_t n = 0; n <= mMask; ++n) {
        const uint64_t index = mReadTicket & mMask;
        if (sequenceOf(index) != mReadTicket + 1)
            break; // empty, or the next line is still being written
        char line[kMessageBytes];
        std::memcpy(line, mStorage[index].text, kMessageBytes);
        // Free the slot before calling out, so the sink may post.
        setSequence(index, mReadTicket + mMask + 1);
        ++mReadTicket;
        if (sink != nullptr)
            sink(context, line);
        ++lines;
    }
    return lines;
}
