#pragma once
// Counts the allocations the calling thread makes, whoever makes them: the test executable, the
// C++ library or the plug-in library it loaded (AllocationInterposer.cpp replaces the
// executable's allocation functions, which the loaded library's calls reach too).

#include <cstdint>

namespace Vst2Test {

/** Counts this thread's allocations while it lives. */
class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;
    int64_t allocations() const;
};

} // namespace Vst2Test
