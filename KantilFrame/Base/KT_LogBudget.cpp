#include "KantilFrame/Base/KT_LogBudget.h"

#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace {

// Installed scopes of all threads: while there are none, the log never looks at its thread's
// budget.
std::atomic<int32_t> gInstalledScopes { 0 };
thread_local KT_LogBudget* tThreadBudget = nullptr;

} // namespace

KT_LogBudget::KT_LogBudget(int32_t calls, const char* label)
    : mRemaining(calls > 0 ? calls : 0)
    , mLabel(label != nullptr ? label : "log")
{
}

KT_LogBudget::~KT_LogBudget()
{
    if (mSuppressed == 0)
        return;
    const int64_t shown = std::min<int64_t>(mSuppressed, std::numeric_limits<int32_t>::max());
    KT_STD::debugPrint("%s: further log lines of this text are left out (%d more messages "
                       "suppressed)",
        mLabel, int(shown));
}

bool KT_LogBudget::allow()
{
    if (mRemaining > 0) {
        --mRemaining;
        return true;
    }
    ++mSuppressed;
    return false;
}

bool KT_LogBudget::allow(const char* format)
{
    FormatCalls* counted = nullptr;
    for (int32_t i = 0; i < mNumFormats && counted == nullptr; ++i) {
        if (mFormats[i].format == format)
            counted = &mFormats[i];
    }
    if (counted == nullptr && mNumFormats < kTrackedFormats) {
        counted = &mFormats[mNumFormats++];
        *counted = FormatCalls { format, 0 };
    }
    if (counted != nullptr && counted->calls >= kCallsPerFormat) {
        ++mSuppressed;
        return false;
    }
    if (!allow())
        return false;
    if (counted != nullptr)
        ++counted->calls;
    return true;
}

bool KT_LogBudget::admitThreadCall(const char* format)
{
    if (gInstalledScopes.load(std::memory_order_relaxed) == 0)
        return true;
    KT_LogBudget* budget = tThreadBudget;
    return budget == nullptr || budget->allow(format);
}

KT_LogBudgetScope::KT_LogBudgetScope(int32_t calls, const char* label)
    : mBudget(calls, label)
{
    if (tThreadBudget != nullptr)
        return;
    tThreadBudget = &mBudget;
    gInstalledScopes.fetch_add(1, std::memory_order_relaxed);
    mOwner = true;
}

KT_LogBudgetScope::~KT_LogBudgetScope()
{
    if (!mOwner)
        return;
    tThreadBudget = nullptr;
    gInstalledScopes.fetch_sub(1, std::memory_order_relaxed);
    // mBudget logs its summary as it goes, with the thread's log open again.
}
