// Cases of the file system over a disk folder. They build a small tree below "./tmp" in the
// working directory, which zarn-selftest makes a fresh scratch folder for every run.

#include "KT_Files/KT_PlatformFilesystem.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Rebuilds the scratch tree and returns a file system rooted at it. A file-system error other
// than the one on "./tmp" leaves the set-up and fails the case.
std::shared_ptr<KT_Filesystem> makeTestPlatformFilesystem()
{
    const fs::path root = fs::path("./tmp") / "test_platform_filesystem_Zarn.data";
    const fs::path sub = root / "subfolder";
    const fs::path file1 = root / "testfile.txt";
    const fs::path file2 = sub / "subtestfile.txt";
    fs::remove_all(root);
    try {
        fs::create_directories("./tmp");
    } catch (const fs::filesystem_error&) {
        // Another run may be creating it at the same time; the next step tells.
        KT_STD::debugPrint("Could not create the tmp folder; going on.");
    }
    fs::create_directories(root);
    fs::create_directories(sub);
    {
        std::ofstream out1(file1, std::ios::out | std::ios::trunc);
        out1 << "some test content\nsecond line\n";
        std::ofstream out2(file2, std::ios::out | std::ios::trunc);
        out2 << "some test2 content\nsecond2 line\n";
    }
    // The root as UTF-8: the project's wide text is UTF-16, not the platform's wchar_t.
    return std::make_shared<KT_PlatformFilesystem>(fs::absolute(root).string());
}

bool contains(const std::vector<path>& list, const path& entry)
{
    return std::find(list.begin(), list.end(), entry) != list.end();
}

} // namespace

BOOST_AUTO_TEST_CASE(KT_PlatformFilesystem_Structure)
{
    auto fs = makeTestPlatformFilesystem();
    BOOST_CHECK(fs->exists("testfile.txt"));
    BOOST_CHECK(fs->exists("subfolder"));
    BOOST_CHECK(fs->exists("subfolder/subtestfile.txt"));
    BOOST_CHECK(!fs->exists("notexists.txt"));
    BOOST_CHECK(!fs->isDirectory("testfile.txt"));
    BOOST_CHECK(fs->isDirectory("subfolder"));
    BOOST_CHECK(!fs->isDirectory("subfolder/subtestfile.txt"));
    std::vector<path> lst = fs->list("/");
    BOOST_CHECK_EQUAL(lst.size(), 2u);
    BOOST_CHECK(contains(lst, path("testfile.txt")));
    BOOST_CHECK(contains(lst, path("subfolder")));
}

BOOST_AUTO_TEST_CASE(KT_PlatformFilesystem_ReadWrite)
{
    auto fs = makeTestPlatformFilesystem();
    BOOST_CHECK_EQUAL(fs->open("newtestfile.txt", KT_Filesystem::kWrite)->getContentBuffer(), "");
    BOOST_CHECK(fs->exists("newtestfile.txt"));
}
