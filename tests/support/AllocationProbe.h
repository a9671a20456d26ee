#pragma once
// Counts the allocations one thread makes through the test executable's `operator new` (the
// counting allocator in AllocationProbe.cpp replaces the global allocation functions of the
// executables that link it).

#include <cstdint>

namespace ZarnTest {

/** Counts this thread's allocations (operator new and the tracked allocator) while it lives. */
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    int64_t allocations() const;
    int32_t trackedAllocations() const;

private:
    int32_t mTracked = 0;
};

/** Allocations by this thread, through operator new or the tracked allocator, while fn runs. */
int64_t countAllocations(void (*fn)(void*), void* context);

/** The same for any callable. */
template <typename Fn> int64_t allocationsDuring(Fn&& fn)
{
    return countAllocations([](void* c) { (*static_cast<Fn*>(c))(); }, &fn);
}

} // namespace ZarnTest
