#include "KantilFrame/Math/KT_Random.h"

#include <atomic>
#include <bit>

namespace {

// Both words in one atomic: adder in the low half, value in the high half.
std::atomic<uint64_t> gSharedPair { 0 };

static_assert(std::atomic<uint64_t>::is_always_lock_free);

// The stream of the voice this thread renders now (`StreamScope`), or null.
thread_local KT_RandomSequence* tStream = nullptr;

uint64_t pack(uint32_t adder, uint32_t value)
{
    return (static_cast<uint64_t>(value) << 32) | adder;
}

} // namespace

float KT_RandomSequence::drawShared()
{
    if (KT_RandomSequence* stream = tStream)
        return stream->draw();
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

void KT_RandomSequence::drawSharedUnitBlock(float* out, int32_t count)
{
    if (KT_RandomSequence* stream = tStream) {
        stream->drawUnitBlock(out, count);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        out[i] = drawSharedUnit();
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

KT_RandomSequence::StreamScope::StreamScope(KT_RandomSequence& stream)
    : mPrevious(tStream)
{
    tStream = &stream;
}

KT_RandomSequence::StreamScope::~StreamScope()
{
    tStream = mPrevious;
}

KT_RandomSequence KT_RandomSequence::forVoice(int32_t voice)
{
    // Seeded from the index alone (never from the shared pair): the voice sounds the same
    // whatever else the process drew. Odd multipliers keep the adders of all indices apart.
    const uint32_t n = static_cast<uint32_t>(voice) + 1u;
    KT_RandomSequence stream;
    stream.adder = n * 0x9E3779B9u;
    stream.value = n * 0x85EBCA6Bu;
    return stream;
}
