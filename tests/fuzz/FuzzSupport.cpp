#include "tests/fuzz/FuzzSupport.h"

#include "KantilFrame/Base/KT_STD.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace ZarnFuzz {

namespace {

std::string gHome;

void removeHome()
{
    std::error_code error;
    if (!gHome.empty())
        std::filesystem::remove_all(gHome, error);
}

} // namespace

void prepareProcess()
{
    if (!gHome.empty())
        return;
    char pattern[] = "/tmp/zarn-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("zarn fuzz: mkdtemp");
        std::abort();
    }
    gHome = pattern;
    std::atexit(removeHome);
    ::setenv("ZARN_HOME", gHome.c_str(), 1);
    std::error_code error;
    std::filesystem::create_directories(gHome + "/Desktop", error);
    // A log file on the desktop takes the log; a link to /dev/null keeps millions of inputs'
    // lines off the disk and off the fuzzer's console.
    if (std::getenv("ZARN_FUZZ_LOG") == nullptr
        && ::symlink("/dev/null", (gHome + "/Desktop/Zarn.log").c_str()) != 0)
        std::perror("zarn fuzz: log link");
    // Without a log file the log goes to standard error only when asked for.
    if (std::getenv("ZARN_FUZZ_LOG") != nullptr)
        ::setenv("ZARN_LOG", "stderr", 0);
    KT_STD::setDebugBreakEnabled(false);
    // The log chooses its sink at its first call: now, while the home exists.
    KT_STD::debugPrint("");
}

const std::string& home()
{
    return gHome;
}

void beginInput()
{
    KT_STD::setLogCallCount(0);
}

} // namespace ZarnFuzz
