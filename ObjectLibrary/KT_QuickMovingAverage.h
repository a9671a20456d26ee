#pragma once
/**
 * `KT_QuickMovingAverage`: the running mean of the last `length` samples at constant cost per
 * sample: a power-of-two ring of the length - 1 samples before the newest, their running sum and
 * the stored reciprocal of the length.
 *
 * A length change refills the window with the current mean (the last output), so a filter that
 * has settled on a constant keeps reading it. The ring is the only allocation: the constructor,
 * `setLength` to a ring size beyond the capacity and `reserveLength` allocate; `process` never
 * does. A length of 0 fails the framework assertion and changes nothing.
 *
 * Thread contract: a filter belongs to one user. `process` is real-time safe (audio thread or
 * voice worker); construction, `setLength` beyond the reserved size and `reserveLength` allocate
 * and belong to the engaging thread or the UI thread.
 */
#include "KantilFrame/Base/KT_STD.h"

#include <cstdint>
#include <vector>

class KT_QuickMovingAverage {
public:
    explicit KT_QuickMovingAverage(uint32_t length)
    {
        mRing.assign(ringSizeFor(length), 0.0f);
        mMask = static_cast<int32_t>(mRing.size()) - 1;
        setLength(length);
    }

    void setLength(uint32_t length)
    {
        if (static_cast<float>(length) == mLength)
            return;
        KT_ASSERT(length > 0);
        const float fill = mOutput;
        mLength = static_cast<float>(length);
        mInvLength = 1.0f / mLength;
        mRing.resize(ringSizeFor(length), 0.0f);
        mReadIndex = 0;
        mWriteIndex = 0;
        mMask = static_cast<int32_t>(mRing.size()) - 1;
        for (uint32_t i = 1; i < length; ++i) {
            mRing[mWriteIndex] = fill;
            mWriteIndex = (mWriteIndex + 1) & uint32_t(mMask);
        }
        float sum = 0.0f;
        for (uint32_t i = mReadIndex; i != mWriteIndex; i = (i + 1) & uint32_t(mMask))
            sum += mRing[i];
        mSum = sum;
    }

    /** The mean of x and the length - 1 samples before it. */
    float process(float x)
    {
        mRing[mWriteIndex] = x;
        mWriteIndex = (mWriteIndex + 1) & uint32_t(mMask);
        mSum = mSum + x;
        mOutput = mSum * mInvLength;
        mSum = mSum - mRing[mReadIndex];
        mReadIndex = (mReadIndex + 1) & uint32_t(mMask);
        return mOutput;
    }

    /** Raises the ring's capacity to the ring size of length n; size and contents stay. */
    void reserveLength(uint32_t n) { mRing.reserve(ringSizeFor(n)); }

    float* getData() { return mRing.data(); }
    int32_t getRingSize() const { return mMask + 1; }
    float getLength() const { return mLength; }

private:
    /** The smallest power of two that is at least the length, and at least 1. */
    static size_t ringSizeFor(uint32_t length)
    {
        size_t size = 1;
        while (size < length)
            size <<= 1;
        return size;
    }

    uint32_t mReadIndex = 0;
    uint32_t mWriteIndex = 0;
    int32_t mMask = 0;
    float mSum = 0.0f;
    float mInvLength = 1.0f;
    float mLength = 1.0f;
    float mOutput = 0.0f;
    std::vector<float> mRing;
};
