// The test executables' global allocation functions, counting one thread's allocations on
// demand (see AllocationProbe.h).

#include "tests/support/AllocationProbe.h"

#include "KantilFrame/Base/KT_STD.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

thread_local bool gCounting = false;
std::atomic<int64_t> gAllocations { 0 };

} // namespace

// The test executable's global allocation functions: plain malloc and free, counted on demand.
// Every plain, array and nothrow form is replaced together, so that whatever form allocates a
// block, the delete that frees it is ours too (a library's nothrow new freed by our delete would
// otherwise mix two allocators). The aligned forms stay the library's, with their deletes.
// (The compiler sees free() meet the replaced new and cannot know they are a pair.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
void* countedAllocate(std::size_t size) noexcept
{
    if (gCounting)
        gAllocations.fetch_add(1);
    return std::malloc(size != 0 ? size : 1);
}
void* countedAllocateOrThrow(std::size_t size)
{
    void* block = countedAllocate(size);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}
} // namespace
void* operator new(std::size_t size) { return countedAllocateOrThrow(size); }
void* operator new[](std::size_t size) { return countedAllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAllocate(size);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
#pragma GCC diagnostic pop

ZarnTest::AllocationCounter::AllocationCounter()
{
    gAllocations.store(0);
    mTracked = KT_STD::getMemoryRecordStats().recordsAllocated;
    gCounting = true;
}

ZarnTest::AllocationCounter::~AllocationCounter() { gCounting = false; }

int64_t ZarnTest::AllocationCounter::allocations() const { return gAllocations.load(); }

int32_t ZarnTest::AllocationCounter::trackedAllocations() const
{
    return KT_STD::getMemoryRecordStats().recordsAllocated - mTracked;
}

int64_t ZarnTest::countAllocations(void (*fn)(void*), void* context)
{
    AllocationCounter counter;
    fn(context);
    return counter.allocations() + counter.trackedAllocations();
}
