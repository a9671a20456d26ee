// Values recorded on a host thread while the render runs, written by the render at the start of
// its next block. The value goes in before its bit (release), and the render takes a whole word
// of bits at once, so it never writes a value older than the bit it found.

#include "KantilFrame/Parameters/KT_ParaMan.h"

#include <bit>

bool KT_ParaMan::deferWrite(int32_t index, float value)
{
    if (mDeferredBits == nullptr || index < 0 || index >= mNumTableParameters)
        return false;
    mDeferredValues[size_t(index)].store(value, std::memory_order_relaxed);
    mDeferredBits[size_t(index / 64)].fetch_or(
        uint64_t(1) << (index % 64), std::memory_order_release);
    mAnyDeferred.store(true, std::memory_order_release);
    return true;
}

bool KT_ParaMan::deferredValue(int32_t index, float& value) const
{
    if (mDeferredBits == nullptr || !mAnyDeferred.load(std::memory_order_acquire))
        return false;
    const uint64_t bit = uint64_t(1) << (index % 64);
    if ((mDeferredBits[size_t(index / 64)].load(std::memory_order_acquire) & bit) == 0)
        return false;
    value = mDeferredValues[size_t(index)].load(std::memory_order_relaxed);
    return true;
}

void KT_ParaMan::applyDeferredWrites(float extra)
{
    // Cleared before the words are taken: a value recorded meanwhile raises it again.
    if (mDeferredBits == nullptr || !mAnyDeferred.exchange(false, std::memory_order_acq_rel))
        return;
    for (int32_t w = 0; w < mDeferredWords; ++w) {
        uint64_t bits = mDeferredBits[size_t(w)].exchange(0, std::memory_order_acq_rel);
        while (bits != 0) {
            const int32_t index = w * 64 + std::countr_zero(bits);
            bits &= bits - 1;
            const float value = mDeferredValues[size_t(index)].load(std::memory_order_relaxed);
            // Set and set back before the render came: nothing changed.
            if (value != storedValue(index))
                writeParam(index, value, extra, false);
        }
    }
}
