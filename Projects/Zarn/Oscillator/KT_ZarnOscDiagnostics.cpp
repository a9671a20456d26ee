// First-time logging and counting of the oscillator renders' diagnostics.

#include "Projects/Zarn/Oscillator/KT_ZarnOscDiagnostics.h"

#include "KantilFrame/Base/KT_RTLog.h"

#include <atomic>

namespace {

std::atomic<int32_t> gCounts[KT_ZarnOscDiagnostics::kNumKinds];

} // namespace

void KT_ZarnOscDiagnostics::report(Kind kind, const char* format, double a, double b)
{
    if (kind < 0 || kind >= kNumKinds)
        return;
    if (gCounts[kind].fetch_add(1, std::memory_order_relaxed) == 0)
        KT_RTLog::post(format, a, b);
}

int32_t KT_ZarnOscDiagnostics::count(Kind kind)
{
    if (kind < 0 || kind >= kNumKinds)
        return 0;
    return gCounts[kind].load(std::memory_order_relaxed);
}

void KT_ZarnOscDiagnostics::resetForTests()
{
    for (std::atomic<int32_t>& c : gCounts)
        c.store(0, std::memory_order_relaxed);
}
