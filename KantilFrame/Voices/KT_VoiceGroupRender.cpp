#include "KantilFrame/Voices/KT_VoiceGroupRender.h"

#include "KantilFrame/Base/KT_STD.h"

#include <atomic>
#include <mutex>

namespace {

/** Room for every render family that has a group form. */
constexpr int32_t kMaxPairs = 128;

struct GroupPair {
    std::atomic<KT_ProcessCallback> single { nullptr };
    std::atomic<KT_GroupProcessCallback> group { nullptr };
};

GroupPair gGroupPairs[kMaxPairs];
/** Pairs published so far; a reader sees a pair whole once it sees the count that covers it. */
std::atomic<int32_t> gGroupPairCount { 0 };
std::mutex gGroupPairWriter;

} // namespace

void KT_registerGroupRender(KT_ProcessCallback single, KT_GroupProcessCallback group)
{
    if (single == nullptr || group == nullptr)
        return;
    std::lock_guard<std::mutex> lock(gGroupPairWriter);
    const int32_t count = gGroupPairCount.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < count; ++i) {
        if (gGroupPairs[i].single.load(std::memory_order_relaxed) == single)
            return;
    }
    if (count >= kMaxPairs) {
        KT_STD::debugPrint("ALERT! KT_registerGroupRender: table full; the render stays per voice");
        return;
    }
    gGroupPairs[count].single.store(single, std::memory_order_relaxed);
    gGroupPairs[count].group.store(group, std::memory_order_relaxed);
    gGroupPairCount.store(count + 1, std::memory_order_release);
}

KT_GroupProcessCallback KT_findGroupRender(KT_ProcessCallback single)
{
    if (single == nullptr)
        return nullptr;
    const int32_t count = gGroupPairCount.load(std::memory_order_acquire);
    for (int32_t i = 0; i < count; ++i) {
        if (gGroupPairs[i].single.load(std::memory_order_relaxed) == single)
            return gGroupPairs[i].group.load(std::memory_order_relaxed);
    }
    return nullptr;
}
