// The test executables' global allocation functions, counting one thread's allocations on
// demand (see AllocationProbe.h), and the C allocation functions, interposed for the real-time
// probe (RealTimeProbe.h).

#include "tests/support/AllocationProbe.h"

#include "KantilFrame/Base/KT_STD.h"
#include "tests/support/ProbeHooks.h"
#include "tests/support/SanitizedBuild.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

using ZarnTest::ProbeHooks::Kind;
using ZarnTest::ProbeHooks::note;

// Under the address and thread sanitizers their runtime owns malloc and friends: the probe then
// counts what comes through operator new and the tracked allocator only.
#if ZARN_SANITIZED_BUILD
#define ZARN_PROBE_INTERPOSES_MALLOC 0
#else
#define ZARN_PROBE_INTERPOSES_MALLOC 1
#endif

#if ZARN_PROBE_INTERPOSES_MALLOC
// glibc's own allocator under its second names: what the interposed functions hand on to.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}
#endif

namespace {

thread_local bool gCounting = false;
std::atomic<int64_t> gAllocations { 0 };

#if ZARN_PROBE_INTERPOSES_MALLOC
void* rawAllocate(std::size_t size)
{
    return __libc_malloc(size);
}
void rawFree(void* block)
{
    __libc_free(block);
}
#else
void* rawAllocate(std::size_t size)
{
    return std::malloc(size);
}
void rawFree(void* block)
{
    std::free(block);
}
#endif

} // namespace

#if ZARN_PROBE_INTERPOSES_MALLOC
// Every C allocation of the process comes through here; the probe counts those of an armed
// thread. glibc allows replacing these four (and the aligned forms) together.
extern "C" {
void* malloc(std::size_t size) noexcept
{
    note(Kind::Allocation, "malloc");
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept
{
    note(Kind::Allocation, "calloc");
    return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) noexcept
{
    note(Kind::Allocation, "realloc");
    return __libc_realloc(block, size);
}
void free(void* block) noexcept
{
    __libc_free(block);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    note(Kind::Allocation, "aligned_alloc");
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept
{
    note(Kind::Allocation, "posix_memalign");
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr)
        return ENOMEM;
    *out = block;
    return 0;
}
void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    note(Kind::Allocation, "memalign");
    return __libc_memalign(alignment, size);
}
}
#endif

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
    note(Kind::Allocation, "operator new");
    return rawAllocate(size != 0 ? size : 1);
}
void* countedAllocateOrThrow(std::size_t size)
{
    void* block = countedAllocate(size);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}
} // namespace
void* operator new(std::size_t size)
{
    return countedAllocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return countedAllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAllocate(size);
}
void operator delete(void* block) noexcept
{
    rawFree(block);
}
void operator delete[](void* block) noexcept
{
    rawFree(block);
}
// clang declares the sized forms in <new> only with -fsized-deallocation: without that
// declaration they would take the build's hidden visibility, and the libraries' sized deletes
// would meet another allocator's.
__attribute__((visibility("default"))) void operator delete(void* block, std::size_t) noexcept
{
    rawFree(block);
}
__attribute__((visibility("default"))) void operator delete[](void* block, std::size_t) noexcept
{
    rawFree(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    rawFree(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    rawFree(block);
}
#pragma GCC diagnostic pop

ZarnTest::AllocationCounter::AllocationCounter()
{
    gAllocations.store(0);
    mTracked = KT_STD::getMemoryRecordStats().recordsAllocated;
    gCounting = true;
}

ZarnTest::AllocationCounter::~AllocationCounter()
{
    gCounting = false;
}

int64_t ZarnTest::AllocationCounter::allocations() const
{
    return gAllocations.load();
}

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
