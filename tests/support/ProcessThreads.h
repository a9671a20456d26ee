#pragma once
// The number of threads of this process, for tests that start and end worker threads.

#include <cstdint>
#include <dirent.h>

namespace ZarnTest {

/** Threads of this process (entries of /proc/self/task). */
inline int32_t processThreads()
{
    int32_t n = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir))
            n += entry->d_name[0] != '.' ? 1 : 0;
        closedir(dir);
    }
    return n;
}

} // namespace ZarnTest
