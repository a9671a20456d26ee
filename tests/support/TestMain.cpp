#define BOOST_TEST_MODULE Zarn
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_STD.h"
#include "Platform/KT_Platform.h"
#include "tests/support/TestLog.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace ZarnTest {

namespace {
std::string gHome;
} // namespace

const std::string& home()
{
    return gHome;
}

struct HomeFixture {
    HomeFixture()
    {
        char pattern[] = "/tmp/zarn-test-XXXXXX";
        if (!::mkdtemp(pattern)) {
            std::perror("mkdtemp");
            std::abort();
        }
        gHome = pattern;
        ::setenv("ZARN_HOME", gHome.c_str(), 1);
        KT_Platform::makeDirectories(gHome + "/Desktop");
        // An existing desktop log file makes the framework log write there.
        if (FILE* f = std::fopen(logPath().c_str(), "w"))
            std::fclose(f);
        KT_STD::setDebugBreakEnabled(false);
        // Choose the log's sink now, while the home exists; an empty call writes nothing.
        KT_STD::debugPrint("");
    }
    ~HomeFixture()
    {
        if (!std::getenv("ZARN_KEEP_TEST_HOME")) {
            std::error_code ec;
            std::filesystem::remove_all(gHome, ec);
        }
    }
};

} // namespace ZarnTest

using ZarnHomeFixture = ZarnTest::HomeFixture;
BOOST_TEST_GLOBAL_FIXTURE(ZarnHomeFixture);
