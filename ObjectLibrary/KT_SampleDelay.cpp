// The sample delay's constructors, destructor, length and mask setter and clear.

#include "ObjectLibrary/KT_SampleDelay.h"

#include "KantilFrame/Base/KT_STD.h"

#include <cstring>

namespace {

constexpr const char* kSource = "ObjectLibrary/KT_SampleDelay";
constexpr int kAllocLine = 57;

} // namespace

KT_SampleDelay::KT_SampleDelay(int32_t inMax)
{
    KT_ASSERT(isPower2(inMax), "isPower2(inMax)");
    buffer = static_cast<float*>(
        KT_STD::allocTracked(sizeof(float) * size_t(inMax), 16, kSource, kAllocLine));
    std::memset(buffer, 0, sizeof(float) * size_t(inMax));
    max = inMax;
    mask = inMax - 1;
    len = inMax - 1;
    owned = true;
}

KT_SampleDelay::KT_SampleDelay(int32_t inMax, float* lentBuffer)
{
    KT_ASSERT(isPower2(inMax), "isPower2(inMax)");
    KT_ASSERT(lentBuffer != nullptr, "lentBuffer != NULL");
    buffer = lentBuffer;
    std::memset(buffer, 0, sizeof(float) * size_t(inMax));
    max = inMax;
    mask = inMax - 1;
    len = inMax - 1;
    owned = false;
}

KT_SampleDelay::~KT_SampleDelay()
{
    if (owned && buffer != nullptr)
        KT_STD::freeTracked(buffer, kSource, kAllocLine);
    buffer = nullptr;
}

void KT_SampleDelay::set(int32_t inLen, int32_t newmask)
{
    if (newmask > max)
        KT_STD::debugPrint("newmask %d - %d", int(newmask), int(max));
    KT_ASSERT(inLen >= 0, "inLen >= 0");
    KT_ASSERT(newmask <= max, "newmask <= max");
    if (newmask >= 0) {
        KT_ASSERT(isBitMask(newmask), "isBitMask(newmask)");
        // A mask equal to the slot count would index one slot past the ring.
        KT_ASSERT(newmask < max, "newmask < max");
        mask = newmask;
    }
    if (inLen > mask) {
        KT_STD::debugPrint(
            "ALERT! sampleDelay::set(): inLen (%d) >= mask (%d)", int(inLen), int(mask));
        inLen = mask;
    }
    len = inLen;
}

void KT_SampleDelay::clear()
{
    std::memset(buffer, 0, sizeof(float) * size_t(mask + 1));
    ix = len < mask ? len : mask;
    fraction = 0.f;
    spareInt = 0;
    spareWide = 0;
    spareLengthA = len;
    spareLengthB = len;
    spareWide2 = 0;
    spareLength = float(len);
    spareRate = 0.25f;
}
