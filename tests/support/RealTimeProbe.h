#pragma once
// The real-time probe: what the thread that arms it does that a real-time thread must not do.
//
// The test executables that link the probe interpose the C and C++ allocation functions
// (AllocationProbe.cpp) and the C library's file and lock calls (ProbeInterposers.cpp). Every
// such call is counted when the thread that makes it has armed a probe, whichever code makes it:
// ours, the C++ library's templates or the C library's stdio. Counted are
//   - allocations: operator new, malloc, calloc, realloc and the aligned forms (under the address
//     and thread sanitizers only operator new: their runtimes own the C allocator);
//   - file calls: open, openat, creat, fopen, freopen, close, fclose, read, pread, fread, fgets,
//     write, writev, pwrite, fwrite, fputs, fputc, putc, putchar, puts, printf, fprintf,
//     vprintf, vfprintf, fflush, fsync, fdatasync, rename, unlink, remove, mkdir;
//   - blocking locks: pthread_mutex_lock, its timed forms and the read-write lock's rdlock and
//     wrlock. Every call counts, also one that finds the lock free or already its own (a
//     recursive lock): a lock that might wait is the fault. Try-locks are not counted.
// Calls the C library makes inside itself (stdio's own locking, its write behind fputs) are not
// seen; the outer call is.

#include <cstdint>
#include <string>

namespace ZarnTest {

class RealTimeProbe {
public:
    /** Arms the probe on this thread with every count at zero. */
    RealTimeProbe();
    /** Disarms it. */
    ~RealTimeProbe();
    RealTimeProbe(const RealTimeProbe&) = delete;
    RealTimeProbe& operator=(const RealTimeProbe&) = delete;

    /** Counting stops (test-side work between the watched calls) and starts again. */
    void disarm();
    void arm();
    /** Every count back to zero and nothing recorded; armed or not as before. */
    void clear();

    int64_t allocations() const;
    int64_t fileCalls() const;
    int64_t blockingLocks() const;
    /** No call of any kind counted. */
    bool clean() const { return allocations() == 0 && fileCalls() == 0 && blockingLocks() == 0; }

    /**
     * The counts and the first calls counted, each with its call stack (frames as the loader
     * names them: "executable(+offset)" for addr2line). Disarms while it builds the text and
     * arms again when it was armed.
     */
    std::string report();
};

} // namespace ZarnTest
