// The test host's allocation functions. Without a sanitizer the C allocator itself is replaced
// (malloc and its kin forward to the C library's own entries), so that every allocation counts:
// operator new, the plug-in's aligned blocks, the C library's users. Under the address
// sanitizer its runtime owns the C allocator; there operator new alone is replaced.

#include "tests/vst2/AllocationInterposer.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

thread_local bool gCounting = false;
std::atomic<int64_t> gCount { 0 };

void note()
{
    if (gCounting)
        gCount.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
void* allocate(std::size_t size) noexcept
{
    note();
    return std::malloc(size != 0 ? size : 1);
}
void* allocateOrThrow(std::size_t size)
{
    if (void* block = allocate(size))
        return block;
    throw std::bad_alloc();
}
} // namespace
void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
#pragma GCC diagnostic pop

#else

// The C library's own allocator entries, which its free() pairs with.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

void* malloc(size_t size)
{
    note();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    note();
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size)
{
    note();
    return __libc_realloc(block, size);
}

void* memalign(size_t alignment, size_t size)
{
    note();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    note();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** block, size_t alignment, size_t size)
{
    note();
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    void* result = __libc_memalign(alignment, size);
    if (result == nullptr)
        return 12; // ENOMEM
    *block = result;
    return 0;
}
}

#endif

Vst2Test::AllocationCount::AllocationCount()
{
    gCount.store(0);
    gCounting = true;
}

Vst2Test::AllocationCount::~AllocationCount() { gCounting = false; }

int64_t Vst2Test::AllocationCount::allocations() const { return gCount.load(); }
