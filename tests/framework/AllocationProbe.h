#pragma once
// Counts the allocations one thread makes through the test executable's `operator new` (the
// counting allocator lives with the render-entry real-time tests).

#include <cstdint>

namespace ZarnTest {

/** Allocations by this thread, through operator new or the tracked allocator, while fn runs. */
int64_t countAllocations(void (*fn)(void*), void* context);

/** The same for any callable. */
template <typename Fn> int64_t allocationsDuring(Fn&& fn)
{
    return countAllocations([](void* c) { (*static_cast<Fn*>(c))(); }, &fn);
}

} // namespace ZarnTest
