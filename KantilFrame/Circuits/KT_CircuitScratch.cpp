#include "KantilFrame/Circuits/KT_CircuitScratch.h"

#include "KantilFrame/Base/KT_STD.h"

namespace {
constexpr const char* kSource = "KantilFrame/KT_Circuit";
} // namespace

KT_CircuitScratch::~KT_CircuitScratch()
{
    freeBuffers();
}

void KT_CircuitScratch::freeBuffers()
{
    if (mBlock != nullptr)
        KT_STD::freeTracked(mBlock, kSource, __LINE__);
    mBlock = nullptr;
    mBusy.reset();
    mLanes = 0;
    mBufferBytes = 0;
}

void KT_CircuitScratch::prepare(int32_t lanes, int32_t bufferBytes)
{
    freeBuffers();
    if (lanes <= 0 || bufferBytes <= 0)
        return;
    const int32_t bytes = (bufferBytes + 15) & ~15;
    mBlock = static_cast<uint8_t*>(
        KT_STD::allocTracked(size_t(lanes) * 2 * size_t(bytes), 16, kSource, __LINE__));
    if (mBlock == nullptr)
        return;
    mBusy = std::make_unique<std::atomic<bool>[]>(size_t(lanes));
    for (int32_t i = 0; i < lanes; ++i)
        mBusy[size_t(i)].store(false, std::memory_order_relaxed);
    mLanes = lanes;
    mBufferBytes = bytes;
}

int32_t KT_CircuitScratch::claim(int32_t bytes)
{
    if (bytes > mBufferBytes)
        return -1;
    for (int32_t i = 0; i < mLanes; ++i) {
        if (!mBusy[size_t(i)].exchange(true, std::memory_order_acquire))
            return i;
    }
    return -1;
}

void KT_CircuitScratch::release(int32_t lane)
{
    if (lane >= 0 && lane < mLanes)
        mBusy[size_t(lane)].store(false, std::memory_order_release);
}

uint8_t* KT_CircuitScratch::getSnapshot(int32_t lane) const
{
    return mBlock + size_t(lane) * 2 * size_t(mBufferBytes);
}

uint8_t* KT_CircuitScratch::getCopy(int32_t lane) const
{
    return getSnapshot(lane) + size_t(mBufferBytes);
}
