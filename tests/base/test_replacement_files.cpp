// Writes of user files through a temporary file: the replacement is atomic, and the next write in
// a folder removes the temporaries that killed writes left there (and nothing else).
#include <boost/test/data/monomorphic.hpp>
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KT_Files/KT_PlatformFilesystem.h"
#include "tests/base/file_test_support.h"

#include <fcntl.h>
#include <ostream>
#include <set>
#include <sys/stat.h>

namespace bdata = boost::unit_test::data;
namespace fs = std::filesystem;
using FileTest::readText;
using FileTest::ScratchFolder;
using FileTest::writeText;

namespace {

struct WriteFolder : ScratchFolder {
    std::shared_ptr<KT_Filesystem> files;

    WriteFolder()
        : ScratchFolder("replacement")
    {
        fs::create_directories(path + "/sub");
        writeText(*this / "preset.txt", "old content");
        files = std::make_shared<KT_PlatformFilesystem>(KT_String(path).toWString());
    }
    /** Replaces preset.txt through the file system; true when the write was committed. */
    bool write(const std::string& text)
    {
        std::shared_ptr<KT_VirtualFile> file = files->open("preset.txt", KT_Filesystem::kWrite);
        return file->write(text.data(), int(text.size())) == int(text.size()) && file->commit();
    }
    std::set<std::string> names(const std::string& folder) const
    {
        std::set<std::string> result;
        for (const auto& entry : fs::directory_iterator(folder))
            result.insert(entry.path().filename().string());
        return result;
    }
};

/** Sets the entry's own modification time (a link's, not its target's) `age` seconds back. */
void age(const std::string& entry, int age)
{
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= age;
    times[1] = times[0];
    BOOST_REQUIRE(::utimensat(AT_FDCWD, entry.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

enum class Kind { File, Folder, Link };

struct LeftoverCase {
    const char* description;
    const char* name;
    Kind kind;
    /** Seconds since its last change. */
    int age;
    /** In the subfolder rather than in the folder written to. */
    bool inSubfolder;
    bool removed;
};
std::ostream& operator<<(std::ostream& out, const LeftoverCase& c)
{
    return out << c.description;
}

const LeftoverCase kLeftoverCases[] = {
    { "stale temporary of the file", ".preset.txt.zarn-tmp-4242-7", Kind::File, 3600, false,
        true },
    { "stale temporary of another file", ".bank.txt.zarn-tmp-17-0", Kind::File, 3600, false,
        true },
    { "temporary just past five minutes", ".preset.txt.zarn-tmp-4242-8", Kind::File, 330, false,
        true },
    { "temporary of a write under way", ".preset.txt.zarn-tmp-4242-9", Kind::File, 0, false,
        false },
    { "temporary four minutes old", ".preset.txt.zarn-tmp-4242-10", Kind::File, 240, false,
        false },
    { "stale temporary in another folder", ".preset.txt.zarn-tmp-4242-7", Kind::File, 3600, true,
        false },
    { "user file", "notes.txt", Kind::File, 3600, false, false },
    { "name with a suffix behind the pattern", ".preset.txt.zarn-tmp-4242-7.bak", Kind::File,
        3600, false, false },
    { "name without the leading dot", "preset.txt.zarn-tmp-4242-7", Kind::File, 3600, false,
        false },
    { "pattern without a file name", ".zarn-tmp-4242-7", Kind::File, 3600, false, false },
    { "letters for the process", ".preset.txt.zarn-tmp-42a-7", Kind::File, 3600, false, false },
    { "no count", ".preset.txt.zarn-tmp-4242", Kind::File, 3600, false, false },
    { "empty count", ".preset.txt.zarn-tmp-4242-", Kind::File, 3600, false, false },
    { "folder named like a temporary", ".presets.zarn-tmp-1-1", Kind::Folder, 3600, false,
        false },
    { "link named like a temporary", ".link.zarn-tmp-1-1", Kind::Link, 3600, false, false },
};

} // namespace

BOOST_AUTO_TEST_SUITE(ReplacementFiles)

BOOST_DATA_TEST_CASE(a_write_removes_only_stale_temporaries_of_its_own_folder,
    bdata::make(kLeftoverCases), c)
{
    WriteFolder folder;
    const std::string entry = (c.inSubfolder ? folder / "sub" : folder.path) + "/" + c.name;
    const std::string linkTarget = folder / "target.txt";
    switch (c.kind) {
    case Kind::File:
        writeText(entry, "left over");
        break;
    case Kind::Folder:
        fs::create_directories(entry);
        writeText(entry + "/inside.txt", "kept");
        break;
    case Kind::Link:
        writeText(linkTarget, "target");
        age(linkTarget, c.age);
        fs::create_symlink(linkTarget, entry);
        break;
    }
    age(entry, c.age);

    BOOST_TEST(folder.write("new content"));
    BOOST_TEST(readText(folder / "preset.txt") == "new content");
    BOOST_TEST(fs::exists(fs::symlink_status(entry)) == !c.removed);
    if (c.kind == Kind::File && !c.removed)
        BOOST_TEST(readText(entry) == "left over");
    if (c.kind == Kind::Folder)
        BOOST_TEST(readText(entry + "/inside.txt") == "kept");
    if (c.kind == Kind::Link)
        BOOST_TEST(readText(linkTarget) == "target");
}

BOOST_AUTO_TEST_CASE(a_write_replaces_the_file_in_one_step)
{
    WriteFolder folder;
    const std::set<std::string> before = folder.names(folder.path);
    struct stat old { };
    BOOST_REQUIRE(::stat((folder / "preset.txt").c_str(), &old) == 0);
    // A reader that opened the old file keeps reading the old file whole.
    std::ifstream reader(folder / "preset.txt", std::ios::binary);

    BOOST_TEST(folder.write("new content"));
    struct stat replaced { };
    BOOST_REQUIRE(::stat((folder / "preset.txt").c_str(), &replaced) == 0);
    BOOST_TEST(replaced.st_ino != old.st_ino);
    BOOST_TEST(readText(folder / "preset.txt") == "new content");
    std::ostringstream seen;
    seen << reader.rdbuf();
    BOOST_TEST(seen.str() == "old content");
    // No temporary stays behind.
    BOOST_TEST((folder.names(folder.path) == before));
}

BOOST_AUTO_TEST_SUITE_END()
