// The C library's file and lock calls, interposed in the test executables for the real-time
// probe (RealTimeProbe.h): each tells the probe what it is, then calls the next definition (the
// C library's, or a sanitizer's in front of it).

#include "tests/support/ProbeHooks.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

using ZarnTest::ProbeHooks::Kind;
using ZarnTest::ProbeHooks::note;

namespace {

/** The next definition of `name` after this executable's, looked up once. */
template <typename Fn> Fn* next(std::atomic<void*>& cache, const char* name)
{
    void* found = cache.load(std::memory_order_relaxed);
    if (found == nullptr) {
        // The loader may allocate while it looks: not the watched code's doing.
        ZarnTest::ProbeHooks::Quiet quiet;
        found = dlsym(RTLD_NEXT, name);
        cache.store(found, std::memory_order_relaxed);
    }
    return reinterpret_cast<Fn*>(found);
}

/** Counts a write of `text` (`length` bytes, 0: zero-terminated), then forwards it. */
template <typename Fn, typename... Args>
auto forwardText(std::atomic<void*>& cache, const char* name, const void* text,
    unsigned long length, Args... args)
{
    note(Kind::FileCall, name, static_cast<const char*>(text), length);
    return next<Fn>(cache, name)(args...);
}

/** Counts the call as `kind`, then forwards it to the next definition. */
template <typename Fn, typename... Args>
auto forward(Kind kind, std::atomic<void*>& cache, const char* name, Args... args)
{
    note(kind, name);
    return next<Fn>(cache, name)(args...);
}

/** The mode argument of open and openat: present only when a file may be created. */
mode_t modeOf(int flags, va_list args)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int))
                                                                      : mode_t(0);
}

} // namespace

extern "C" {

// ---- opening and closing ----------------------------------------------------------------------

int open(const char* file, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    static std::atomic<void*> cache { nullptr };
    return forward<int(const char*, int, mode_t)>(Kind::FileCall, cache, "open", file, flags, mode);
}

int open64(const char* file, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    static std::atomic<void*> cache { nullptr };
    return forward<int(const char*, int, mode_t)>(
        Kind::FileCall, cache, "open64", file, flags, mode);
}

int openat(int dir, const char* file, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    static std::atomic<void*> cache { nullptr };
    return forward<int(int, const char*, int, mode_t)>(
        Kind::FileCall, cache, "openat", dir, file, flags, mode);
}

int creat(const char* file, mode_t mode)
{
    static std::atomic<void*> cache { nullptr };
    return forward<int(const char*, mode_t)>(Kind::FileCall, cache, "creat", file, mode);
}

FILE* fopen(const char* file, const char* mode)
{
    static std::atomic<void*> cache { nullptr };
    return forward<FILE*(const char*, const char*)>(Kind::FileCall, cache, "fopen", file, mode);
}

FILE* fopen64(const char* file, const char* mode)
{
    static std::atomic<void*> cache { nullptr };
    return forward<FILE*(const char*, const char*)>(Kind::FileCall, cache, "fopen64", file, mode);
}

FILE* freopen(const char* file, const char* mode, FILE* stream)
{
    static std::atomic<void*> cache { nullptr };
    return forward<FILE*(const char*, const char*, FILE*)>(
        Kind::FileCall, cache, "freopen", file, mode, stream);
}

int close(int fd)
{
    static std::atomic<void*> cache { nullptr };
    return forward<int(int)>(Kind::FileCall, cache, "close", fd);
}

int fclose(FILE* stream)
{
    static std::atomic<void*> cache { nullptr };
    return forward<int(FILE*)>(Kind::FileCall, cache, "fclose", stream);
}

// ---- reading ------------------------------------------------------------------------------------

ssize_t read(int fd, void* data, size_t bytes)
{
    static std::atomic<void*> cache { nullptr };
    return forward<ssize_t(int, void*, size_t)>(Kind::FileCall, cache, "read", fd, data, bytes);
}

ssize_t pread(int fd, void* data, size_t bytes, off_t at)
{
    static std::atomic<void*> cache { nullptr };
    return forward<ssize_t(int, void*, size_t, off_t)>(
        Kind::FileCall, cache, "pread", fd, data, bytes, at);
}

size_t fread(void* data, size_t size, size_t count, FILE* stream)
{
    static std::atomic<void*> cache { nullptr };
    return forward<size_t(void*, size_t, size_t, FILE*)>(
        Kind::FileCall, cache, "fread", data, size, count, stream);
}

char* fgets(char* text, int size, FILE* stream)
{
    static std::atomic<void*> cache { nullptr };
    return forward<char*(char*, int, FILE*)>(Kind::FileCall, cache, "fgets", text, size, stream);
}

// ---- writing ------------------------------------------------------------------------------------

ssize_t write(int fd, const void* data, size_t bytes)
{
    static std::atomic<void*> cache { nullptr };
    return forwardText<ssize_t(int, const void*, size_t)>(
        cache, "write", bytes != 0 ? data : nullptr, bytes, fd, data, bytes);
}

ssize_t writev(int fd, const iovec* parts, int count)
{
    static std::atomic<void*> cache { nullptr };
    return forward<ssize_t(int, const iovec*, int)>(
        Kind::FileCall, cache, "writev", fd, parts, count);
}

ssize_t pwrite(int fd, const void* data, size_t bytes, off_t at)
{
    static std::atomic<void*> cache { nullptr };
    return forward<ssize_t(int, const void*, size_t, off_t)>(
        Kind::FileCall, cache, "pwrite", fd, data, bytes, at);
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream)
{
    static std::atomic<void*> cache { nullptr };
    return forwardText<size_t(const void*, size_t, size_t, FILE*)>(cache, "fwrite",
        size * count != 0 ? data : nullptr, size * count, data, size, count, stream);
}

int fputs(const char* text, FILE* stream)
{
    static std::atomic<void*> cache { nullptr };
    return forwardText<int(const char*, FILE*)>(cache, "fputs", text, 0, text, stream);
}

int fputc(int c, FILE* stream)
{
    static std::atomic<void*> cache { nullptr };
    return forward<int(int, FILE*)>(Kind::FileCall, cache, "fputc", c, stream);
}

int putc(int c, FILE* stream)
{
    static std::atomic<void*> cache { nullptr };
    return forward<int(int, FILE*)>(Kind::FileCall, cache, "putc", c, stream);
}

int putchar(int c)
{
    static std::atomic<void*> cache { nullptr };
    return forward<int(int)>(Kind::FileCall, cache, "putchar", c);
}

int puts(const char* text)
{
    static std::atomic<void*> cache { nullptr };
    return forwardText<int(const char*)>(cache, "puts", text, 0, text);
}

int vfprintf(FILE* stream, const char* format, va_list args)
{
    static std::atomic<void*> cache { nullptr };
    return forward<int(FILE*, const char*, va_list)>(
        Kind::FileCall, cache, "vfprintf", stream, format, args);
}

int vprintf(const char* format, va_list args)
{
    static std::atomic<void*> cache { nullptr };
    return forward<int(const char*, va_list)>(Kind::FileCall, cache, "vprintf", format, args);
}

int fprintf(FILE* stream, const char* format, ...)
{
    note(Kind::FileCall, "fprintf", format);
    static std::atomic<void*> cache { nullptr };
    va_list args;
    va_start(args, format);
    const int written
        = next<int(FILE*, const char*, va_list)>(cache, "vfprintf")(stream, format, args);
    va_end(args);
    return written;
}

int printf(const char* format, ...)
{
    note(Kind::FileCall, "printf", format);
    static std::atomic<void*> cache { nullptr };
    va_list args;
    va_start(args, format);
    const int written = next<int(const char*, va_list)>(cache, "vprintf")(format, args);
    va_end(args);
    return written;
}

int fflush(FILE* stream)
{
    static std::atomic<void*> cache { nullptr };
    return forward<int(FILE*)>(Kind::FileCall, cache, "fflush", stream);
}

int fsync(int fd)
{
    static std::atomic<void*> cache { nullptr };
    return forward<int(int)>(Kind::FileCall, cache, "fsync", fd);
}

int fdatasync(int fd)
{
    static std::atomic<void*> cache { nullptr };
    return forward<int(int)>(Kind::FileCall, cache, "fdatasync", fd);
}

// ---- names in the file system -------------------------------------------------------------------

int rename(const char* from, const char* to) noexcept
{
    static std::atomic<void*> cache { nullptr };
    return forward<int(const char*, const char*)>(Kind::FileCall, cache, "rename", from, to);
}

int unlink(const char* file) noexcept
{
    static std::atomic<void*> cache { nullptr };
    return forward<int(const char*)>(Kind::FileCall, cache, "unlink", file);
}

int remove(const char* file) noexcept
{
    static std::atomic<void*> cache { nullptr };
    return forward<int(const char*)>(Kind::FileCall, cache, "remove", file);
}

int mkdir(const char* folder, mode_t mode) noexcept
{
    static std::atomic<void*> cache { nullptr };
    return forward<int(const char*, mode_t)>(Kind::FileCall, cache, "mkdir", folder, mode);
}

// ---- locks --------------------------------------------------------------------------------------

int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept
{
    static std::atomic<void*> cache { nullptr };
    return forward<int(pthread_mutex_t*)>(Kind::BlockingLock, cache, "pthread_mutex_lock", mutex);
}

int pthread_mutex_timedlock(pthread_mutex_t* mutex, const timespec* until) noexcept
{
    static std::atomic<void*> cache { nullptr };
    return forward<int(pthread_mutex_t*, const timespec*)>(
        Kind::BlockingLock, cache, "pthread_mutex_timedlock", mutex, until);
}

int pthread_mutex_clocklock(pthread_mutex_t* mutex, clockid_t clock, const timespec* until) noexcept
{
    static std::atomic<void*> cache { nullptr };
    return forward<int(pthread_mutex_t*, clockid_t, const timespec*)>(
        Kind::BlockingLock, cache, "pthread_mutex_clocklock", mutex, clock, until);
}

int pthread_rwlock_rdlock(pthread_rwlock_t* lock) noexcept
{
    static std::atomic<void*> cache { nullptr };
    return forward<int(pthread_rwlock_t*)>(
        Kind::BlockingLock, cache, "pthread_rwlock_rdlock", lock);
}

int pthread_rwlock_wrlock(pthread_rwlock_t* lock) noexcept
{
    static std::atomic<void*> cache { nullptr };
    return forward<int(pthread_rwlock_t*)>(
        Kind::BlockingLock, cache, "pthread_rwlock_wrlock", lock);
}

} // extern "C"
