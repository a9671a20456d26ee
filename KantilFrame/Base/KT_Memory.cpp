// The tracked allocator: every block carries its origin ("file-line") in front of a three-word
// header and is listed in one process-wide table, whose totals are reported at unload.
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <thread>

namespace KT_STD {

namespace {

constexpr int32_t kTableSlots = 10000;
constexpr size_t kHeaderBytes = 3 * sizeof(uint64_t);
// Sizes this large cannot be served; refusing them early keeps the size arithmetic exact.
constexpr size_t kLargestBlock = size_t(1) << 48;
// Zeroed blocks from this size on are mapped from the system rather than taken from the heap,
// whose reused memory would have to be cleared (and so made resident) by a pass.
constexpr size_t kMappedBlock = size_t(256) << 10;
constexpr size_t kPageBytes = 4096;
// Bits of a block header's flag word.
constexpr uint64_t kStaticBlock = 1;
constexpr uint64_t kMappedFlag = 2;

/** A short spin lock: held only for table and counter updates, never across a call out. */
class SpinLock {
public:
    void lock()
    {
        for (int spins = 0; mFlag.test_and_set(std::memory_order_acquire); ++spins) {
            if (spins > 64)
                std::this_thread::yield();
        }
    }
    void unlock() { mFlag.clear(std::memory_order_release); }

private:
    std::atomic_flag mFlag; // clear from construction (C++20)
};

struct LockGuard {
    explicit LockGuard(SpinLock& lock)
        : mLock(lock)
    {
        mLock.lock();
    }
    ~LockGuard() { mLock.unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;
    SpinLock& mLock;
};

/** The process-wide record; zero at load, its destructor gives the exit report. */
struct KT_MemoryRecord {
    void* table[kTableSlots];
    int32_t cursor;
    int32_t liveEntries;
    int32_t recordsAllocated;
    int32_t freesRecorded;

    ~KT_MemoryRecord() { closeMemoryRecord(); }
};

KT_MemoryRecord gRecord {};
SpinLock gTableLock;
bool gTableOn = false; // guarded by gTableLock
std::atomic<int32_t> gOutstanding { 0 };

struct BlockHeader {
    uint64_t rawAddress;
    uint64_t size;
    uint64_t staticFlag;
};

BlockHeader* headerOf(const void* block)
{
    return reinterpret_cast<BlockHeader*>(
        const_cast<char*>(static_cast<const char*>(block) - kHeaderBytes));
}

/** The file name after the path's last separator; the first and last characters do not count. */
const char* fileNameOf(const char* path)
{
    if (!path)
        return "";
    const size_t length = std::strlen(path);
    for (size_t i = length >= 2 ? length - 2 : 0; i >= 1; --i) {
        if (path[i] == '/' || path[i] == '\\')
            return path + i + 1;
    }
    return path;
}

size_t normalisedAlignment(size_t alignment)
{
    size_t a = alignof(uint64_t);
    while (a < alignment && a < (size_t(1) << 20))
        a <<= 1;
    return a;
}

void switchTableOnLocked()
{
    std::memset(gRecord.table, 0, sizeof gRecord.table);
    gRecord.cursor = 0;
    gRecord.liveEntries = 0;
    gRecord.recordsAllocated = 0;
    gRecord.freesRecorded = 0;
    gTableOn = true;
}

/** Countdown lines once the table is off: the last few, tens below 100 and every hundred. */
bool reportsLateFree(int32_t left)
{
    return left < 5 || left % 100 == 0 || (left < 100 && left % 10 == 0);
}

/**
 * The raw memory of a block of rawSize bytes at `align`: from the system's zero pages (mapped)
 * for a large zeroed block, so that its pages cost nothing until they are written and go back to
 * the system when it is freed; from the C heap otherwise, cleared when zeroed.
 */
void* rawBlock(size_t rawSize, size_t align, bool zeroed, bool& mapped)
{
    mapped = false;
    if (zeroed && rawSize >= kMappedBlock && align <= kPageBytes) {
        void* raw
            = ::mmap(nullptr, rawSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw != MAP_FAILED) {
            mapped = true;
            return raw;
        }
    }
    void* raw = nullptr;
    if (::posix_memalign(&raw, align, rawSize) != 0)
        return nullptr;
    if (zeroed)
        std::memset(raw, 0, rawSize);
    return raw;
}

void* trackedBlock(size_t size, size_t alignment, const char* sourcePath, int line, bool zeroed)
{
    if (size == 0) {
        debugPrint("Allocating 0 bytes in %s - %d", sourcePath, line);
        return nullptr;
    }
    gOutstanding.fetch_add(1, std::memory_order_relaxed);
    {
        LockGuard guard(gTableLock);
        if (!gTableOn)
            switchTableOnLocked();
    }

    char origin[320];
    char lineText[16];
    lineText[intToText(lineText, line, 1)] = 0;
    const int originLength = sprintv(origin, "%s-%s", fileNameOf(sourcePath), lineText);

    const size_t align = normalisedAlignment(alignment);
    const size_t userOffset = (size_t(originLength) + 1 + kHeaderBytes + align - 1) / align * align;
    void* raw = nullptr;
    bool mapped = false;
    if (size <= kLargestBlock) {
        const size_t rawSize = (userOffset + size + align - 1) / align * align;
        raw = rawBlock(rawSize, align, zeroed, mapped);
    }
    if (!raw) {
        gOutstanding.fetch_sub(1, std::memory_order_relaxed); // no block was handed out
        KT_ASSERT_AT(raw != nullptr, "KantilFrame/KT_STD", 193, "Out of Memory?");
    }

    char* base = static_cast<char*>(raw);
    std::memcpy(base, origin, size_t(originLength) + 1);
    void* user = base + userOffset;
    BlockHeader* header = headerOf(user);
    header->rawAddress = reinterpret_cast<uintptr_t>(raw);
    header->size = size;
    header->staticFlag = (line == -1 ? kStaticBlock : 0) | (mapped ? kMappedFlag : 0);

    LockGuard guard(gTableLock);
    if (!gTableOn) // closed while this block was being made
        switchTableOnLocked();
    ++gRecord.recordsAllocated;
    for (int32_t step = 0; step < kTableSlots; ++step) {
        gRecord.cursor = gRecord.cursor + 1 < kTableSlots ? gRecord.cursor + 1 : 0;
        if (!gRecord.table[gRecord.cursor]) {
            gRecord.table[gRecord.cursor] = user;
            ++gRecord.liveEntries;
            break;
        }
    }
    return user;
}

} // namespace

void* allocTracked(size_t size, size_t alignment, const char* sourcePath, int line)
{
    return trackedBlock(size, alignment, sourcePath, line, false);
}

void* allocTrackedZeroed(size_t size, size_t alignment, const char* sourcePath, int line)
{
    return trackedBlock(size, alignment, sourcePath, line, true);
}

void freeTracked(void* block, const char* sourcePath, int line)
{
    if (!block) {
        debugPrint("freeing NULL in %s %d", sourcePath, line);
        return;
    }
    const int32_t left = gOutstanding.fetch_sub(1, std::memory_order_relaxed) - 1;
    const BlockHeader* header = headerOf(block);
    void* raw = reinterpret_cast<void*>(uintptr_t(header->rawAddress));

    bool tableOn;
    bool found = false;
    {
        LockGuard guard(gTableLock);
        tableOn = gTableOn;
        if (tableOn) {
            ++gRecord.freesRecorded;
            for (int32_t step = 0; step < kTableSlots; ++step) {
                if (gRecord.table[gRecord.cursor] == block) {
                    gRecord.table[gRecord.cursor] = nullptr;
                    --gRecord.liveEntries;
                    found = true;
                    break;
                }
                gRecord.cursor = gRecord.cursor > 0 ? gRecord.cursor - 1 : kTableSlots - 1;
            }
        }
    }

    if (tableOn) {
        if (!found)
            debugPrint("free on non-existant memory block %s", sourcePath);
    } else if (left == 0) {
        debugPrint("0 allocations left, all memory purged.");
    } else if (reportsLateFree(left)) {
        if ((header->staticFlag & kStaticBlock) != 0)
            debugPrint("%d allocations left", left);
        else
            debugPrint("%d late free %X - %s", left, uint32_t(uintptr_t(block)),
                static_cast<const char*>(raw));
    }
    if ((header->staticFlag & kMappedFlag) != 0)
        ::munmap(raw, size_t(static_cast<char*>(block) - static_cast<char*>(raw)) + header->size);
    else
        std::free(raw);
}

MemoryRecordStats getMemoryRecordStats()
{
    LockGuard guard(gTableLock);
    return MemoryRecordStats { gRecord.liveEntries, gRecord.recordsAllocated, gRecord.freesRecorded,
        gOutstanding.load(std::memory_order_relaxed), gTableOn };
}

void closeMemoryRecord()
{
    int32_t allocated;
    int32_t freed;
    {
        LockGuard guard(gTableLock);
        allocated = gRecord.recordsAllocated;
        freed = gRecord.freesRecorded;
    }
    debugPrint("KT_MemoryRecord closing down with %d allocations vs %d freed", allocated, freed);
    LockGuard guard(gTableLock);
    gTableOn = false;
}

const char* getTrackedOrigin(const void* block)
{
    if (!block)
        return "";
    return reinterpret_cast<const char*>(uintptr_t(headerOf(block)->rawAddress));
}

} // namespace KT_STD
