// The flush mode lives in the SSE control register (MXCSR), one per thread.

#include "KantilFrame/Math/KT_DenormalGuard.h"

#include <xmmintrin.h>

namespace {

/** MXCSR bit 15 (flush-to-zero) and bit 6 (denormals-are-zero). */
constexpr uint32_t kFlushBits = 0x8040u;

} // namespace

KT_DenormalGuard::KT_DenormalGuard()
    : mSaved(_mm_getcsr())
{
    _mm_setcsr(mSaved | kFlushBits);
}

KT_DenormalGuard::~KT_DenormalGuard()
{
    _mm_setcsr(mSaved);
}

bool KT_DenormalGuard::isFlushing()
{
    return (_mm_getcsr() & kFlushBits) == kFlushBits;
}
