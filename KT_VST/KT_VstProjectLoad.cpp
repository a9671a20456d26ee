#include "KT_VST/KT_VstProjectLoad.h"

#include <atomic>

namespace {

std::atomic<uint64_t> gProcessCalls { 0 };
std::atomic<bool> gProjectLoadSeen { false };

} // namespace

KT_VstProjectLoad::Decision KT_VstProjectLoad::decide(
    uint32_t nowMs, uint32_t createdMs, uint64_t processCalls, bool& flagSet)
{
    Decision decision;
    // Unsigned arithmetic: a tick count that wrapped since the creation still gives the age.
    const uint32_t elapsedMs = nowMs - createdMs;
    decision.seconds = elapsedMs / 1000;
    if (elapsedMs < kWindowMs && processCalls < kWindowProcessCalls) {
        flagSet = true;
        decision.projectLoad = true;
        decision.markProjectState = true;
    } else if (flagSet) {
        decision.markProjectState = true;
    }
    return decision;
}

KT_VstProjectLoad::Decision KT_VstProjectLoad::decideForProcess(uint32_t nowMs, uint32_t createdMs)
{
    bool flag = gProjectLoadSeen.load();
    const Decision decision = decide(nowMs, createdMs, gProcessCalls.load(), flag);
    if (flag)
        gProjectLoadSeen.store(true);
    return decision;
}

void KT_VstProjectLoad::countProcessCall()
{
    gProcessCalls.fetch_add(1, std::memory_order_relaxed);
}

uint64_t KT_VstProjectLoad::processCalls()
{
    return gProcessCalls.load(std::memory_order_relaxed);
}

bool KT_VstProjectLoad::projectLoadSeen()
{
    return gProjectLoadSeen.load();
}
