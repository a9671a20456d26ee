#include "KantilFrame/Math/KT_Random.h"

#include <atomic>
#include <bit>

namespace {

// Both words in one atomic: adder in the low half, value in the high half.
std::atomic<uint64_t> gSharedPair { 0 };

static_assert(std::atomic<uint64_t>::is_always_lock_free);

// A voice worker's own stream (`useThreadStream`): audio-rate noise drawn from one shared word
// by several workers at once spends its time bouncing that cache line between the cores.
thread_local KT_RandomSequence tStream;
thread_local bool tStreamActive = false;
std::atomic<uint32_t> gStreamCount { 0 };

uint64_t pack(uint32_t adder, uint32_t value)
{
    return (static_cast<uint64_t>(value) << 32) | adder;
}

} // namespace

float KT_RandomSequence::toFloat(uint32_t v)
{
    return std::bit_cast<float>((v & 0x007FFFFFu) | 0x3F800000u);
}

float KT_RandomSequence::drawShared()
{
    if (tStreamActive)
        return tStream.draw();
    uint64_t expected = gSharedPair.load(std::memory_order_relaxed);
    KT_RandomSequence next;
    do {
        next.adder = static_cast<uint32_t>(expected);
        next.value = static_cast<uint32_t>(expected >> 32);
        next.draw();
    } while (!gSharedPair.compare_exchange_weak(
        expected, pack(next.adder, next.value), std::memory_order_relaxed));
    return toFloat(next.value);
}

KT_RandomSequence KT_RandomSequence::getSharedState()
{
    const uint64_t pair = gSharedPair.load(std::memory_order_relaxed);
    KT_RandomSequence state;
    state.adder = static_cast<uint32_t>(pair);
    state.value = static_cast<uint32_t>(pair >> 32);
    return state;
}

void KT_RandomSequence::setSharedState(const KT_RandomSequence& state)
{
    gSharedPair.store(pack(state.adder, state.value), std::memory_order_relaxed);
}

void KT_RandomSequenceGenerator::step()
{
    mState ^= mState << 13;
    mState ^= mState >> 7;
    mState ^= mState << 17;
}

void KT_RandomSequenceGenerator::seed(std::string_view text)
{
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        mState ^= static_cast<uint64_t>(static_cast<unsigned char>(*it)) << 56;
        step();
    }
}

uint64_t KT_RandomSequenceGenerator::next()
{
    step();
    return mState;
}

void KT_RandomSequence::useThreadStream(bool on)
{
    if (on && !tStreamActive) {
        // Seeded from a count, not from the shared sequence: a worker starts whenever the system
        // runs it, and a draw then would move the sequence the audio thread is drawing from.
        // Each stream gets an adder of its own, so no two play the same noise.
        const uint32_t n = gStreamCount.fetch_add(1, std::memory_order_relaxed) + 1u;
        tStream.adder = n * 0x9E3779B9u;
        tStream.value = n * 0x85EBCA6Bu;
    }
    tStreamActive = on;
}
