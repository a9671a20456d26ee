#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KT_Files/KT_DirectoryIterator.h"
#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_File.h"
#include "KT_Files/KT_FileErrors.h"
#include "KT_Files/KT_MessageBox.h"
#include "Platform/KT_PlatformShell.h"
#include "tests/base/file_test_support.h"
#include "tests/support/TestLog.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bdata = boost::unit_test::data;
namespace fs = std::filesystem;
using FileTest::readText;
using FileTest::ScratchFolder;
using FileTest::writeText;

namespace {

struct DiskFolder : ScratchFolder {
    DiskFolder()
        : ScratchFolder("disk")
    {
        KT_FileErrors::resetMessageBoxFlagsForTesting();
        KT_MessageBox::takePending();
    }
    KT_String text(const std::string& name) const { return KT_String(*this / name); }
};

std::string pathOf(const KT_FileObject& object)
{
    return object.getPathUtf8();
}

struct ErrnoCase {
    int errnoValue;
    int expected;
};
std::ostream& operator<<(std::ostream& s, const ErrnoCase& c)
{
    return s << c.errnoValue;
}

const ErrnoCase kErrnoCases[] = {
    { 0, 0 },
    { ENOENT, 2 },
    { ENOTDIR, 3 },
    { EACCES, 5 },
    { EPERM, 5 },
    { EISDIR, 5 },
    { EMFILE, 4 },
    { EBADF, 6 },
    { ENOMEM, 8 },
    { EROFS, 19 },
    { EBUSY, 32 },
    { EEXIST, 80 },
    { EINVAL, 87 },
    { ENOSPC, 112 },
    { ENOTEMPTY, 145 },
    { ENAMETOOLONG, 206 },
    { EFBIG, 223 },
    { ELOOP, 1921 },
    { EPIPE, 31 },
};

// Records what the shell services would start.
struct RecordingLauncher {
    std::vector<std::vector<std::string>> calls;
    bool answer = true;

    RecordingLauncher()
    {
        KT_Platform::setLauncher([this](const std::vector<std::string>& argv) {
            calls.push_back(argv);
            return answer;
        });
    }
    ~RecordingLauncher() { KT_Platform::setLauncher(nullptr); }
};

} // namespace

BOOST_AUTO_TEST_SUITE(FileErrorNumbers)

BOOST_DATA_TEST_CASE(errno_maps_to_the_designed_numbers, bdata::make(kErrnoCases), c)
{
    BOOST_CHECK_EQUAL(KT_FileErrors::fromErrno(c.errnoValue), c.expected);
}

BOOST_FIXTURE_TEST_CASE(missing_file_or_missing_folder, DiskFolder)
{
    BOOST_CHECK_EQUAL(KT_FileErrors::fromErrno(ENOENT, *this / "nofile"), 2);
    BOOST_CHECK_EQUAL(KT_FileErrors::fromErrno(ENOENT, *this / "nofolder/nofile"), 3);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_FIXTURE_TEST_SUITE(DiskFiles, DiskFolder)

BOOST_AUTO_TEST_CASE(names_and_parents)
{
    KT_Directory folder(text("a/b"));
    BOOST_CHECK_EQUAL(pathOf(folder), path + "/a/b/");
    KT_String name;
    folder.getName(name);
    BOOST_CHECK_EQUAL(name.toUtf8(), "b");
    KT_String parent;
    BOOST_CHECK_EQUAL(folder.getParentPath(parent), 0);
    BOOST_CHECK_EQUAL(parent.toUtf8(), path + "/a/");

    KT_File file(text("a/b.txt"));
    file.getName(name);
    BOOST_CHECK_EQUAL(name.toUtf8(), "b.txt");
    file.getParentPath(parent);
    BOOST_CHECK_EQUAL(parent.toUtf8(), path + "/a/");

    KT_File plain(std::string("plain"));
    plain.getName(name);
    BOOST_CHECK_EQUAL(name.toUtf8(), "plain");
    KT_String untouched("keep");
    plain.getParentPath(untouched);
    BOOST_CHECK_EQUAL(untouched.toUtf8(), "keep");

    BOOST_CHECK_EQUAL(pathOf(KT_Directory(std::string(""))), ""); // never the file system's root
    BOOST_CHECK_EQUAL(KT_Directory(text("")).getTypeName(), std::string("Directory"));
    BOOST_CHECK_EQUAL(KT_File(text("x")).getTypeName(), std::string("File"));
}

BOOST_AUTO_TEST_CASE(enter_parent_up_to_the_root)
{
    KT_Directory folder(std::string("/a/b"));
    BOOST_CHECK_EQUAL(folder.enterParent(), 0);
    BOOST_CHECK_EQUAL(pathOf(folder), "/a/");
    BOOST_CHECK_EQUAL(folder.enterParent(), 0);
    BOOST_CHECK_EQUAL(pathOf(folder), "/");
    BOOST_CHECK_EQUAL(folder.enterParent(), KT_FileErrors::kPathNotFound);
    BOOST_CHECK_EQUAL(pathOf(folder), "/");

    KT_FileObject empty(KT_FileObject::kKindDirectory);
    BOOST_CHECK_EQUAL(empty.enterParent(), KT_FileErrors::kPathNotFound);
    BOOST_CHECK_EQUAL(empty.createSubDirectory("x"), KT_FileErrors::kPathNotFound);
    BOOST_CHECK(!empty.findChild("tmp"));
    BOOST_CHECK_EQUAL(pathOf(empty), "");
}

BOOST_AUTO_TEST_CASE(entering_and_creating_folders)
{
    writeText(*this / "afile", "x");
    KT_Directory folder(path);
    BOOST_CHECK_EQUAL(folder.enterSubDirectory("afile", true), KT_FileErrors::kFileExists);
    BOOST_CHECK_EQUAL(pathOf(folder), path + "/");
    BOOST_CHECK_EQUAL(folder.enterSubDirectory("missing", false), KT_FileErrors::kFileNotFound);
    BOOST_CHECK_EQUAL(pathOf(folder), path + "/");
    BOOST_CHECK_EQUAL(folder.createSubDirectory("made"), 0);
    BOOST_CHECK_EQUAL(folder.createSubDirectory("made"), KT_FileErrors::kAlreadyExists);
    BOOST_CHECK_EQUAL(folder.createSubDirectory("no/such/parent"), KT_FileErrors::kPathNotFound);
    BOOST_CHECK_EQUAL(folder.enterSubDirectory("made", false), 0);
    BOOST_CHECK_EQUAL(pathOf(folder), path + "/made/");
    BOOST_CHECK_EQUAL(folder.enterSubDirectory("new", true), 0);
    BOOST_CHECK_EQUAL(pathOf(folder), path + "/made/new/");
    BOOST_CHECK(fs::is_directory(*this / "made/new"));
    BOOST_CHECK_EQUAL(folder.createAndEnterSubDirectory("deeper"), 0);
    BOOST_CHECK_EQUAL(pathOf(folder), path + "/made/new/deeper/");

    // A name cannot lead out of its folder.
    BOOST_CHECK_EQUAL(folder.enterSubDirectory("..", true), KT_FileErrors::kInvalidName);
    BOOST_CHECK_EQUAL(folder.createSubDirectory("../escape"), KT_FileErrors::kInvalidName);
    BOOST_CHECK(!fs::exists(*this / "made/new/escape"));
    BOOST_CHECK_EQUAL(pathOf(folder), path + "/made/new/deeper/");
}

BOOST_AUTO_TEST_CASE(child_lookup_and_shortcuts)
{
    fs::create_directories(*this / "Zarn.data");
    writeText(*this / "MIDI Programs.lnk", "/somewhere");
    writeText(*this / "Other.data.lnk", "/somewhere");
    KT_Directory folder(path);
    bool isDirectory = false;
    BOOST_CHECK(folder.findChild("Zarn.data", &isDirectory));
    BOOST_CHECK(isDirectory);
    BOOST_CHECK(folder.findChild("MIDI Programs", &isDirectory)); // found as a shortcut
    BOOST_CHECK(!isDirectory);
    BOOST_CHECK(!folder.findChild("Other.data")); // a name with '.' looks for no shortcut
    BOOST_CHECK(!folder.findChild("Nothing"));
    BOOST_CHECK_EQUAL(pathOf(folder), path + "/");

    // getFile of a name whose only entry is a shortcut succeeds, yet the file cannot be opened.
    KT_File file;
    BOOST_CHECK_EQUAL(folder.getFile("MIDI Programs", file, false), 0);
    BOOST_CHECK_EQUAL(pathOf(file), path + "/MIDI Programs");
    BOOST_CHECK_EQUAL(file.open(KT_File::kModeRead), KT_FileErrors::kFileNotFound);
}

BOOST_AUTO_TEST_CASE(getting_and_creating_files)
{
    fs::create_directories(*this / "dir");
    writeText(*this / "old.txt", "old content");
    KT_Directory folder(path);
    KT_File file;
    BOOST_CHECK_EQUAL(folder.getFile("dir", file, false), KT_FileErrors::kFileNotFound);
    BOOST_CHECK_EQUAL(folder.getFile("absent.txt", file, false), KT_FileErrors::kFileNotFound);
    BOOST_CHECK_EQUAL(folder.getFile("absent.txt", file, true), 0);
    BOOST_CHECK(fs::exists(*this / "absent.txt"));
    BOOST_CHECK_EQUAL(folder.getFile("old.txt", file, false), 0);
    BOOST_CHECK_EQUAL(pathOf(file), path + "/old.txt");

    {
        ZarnTest::LogCapture log;
        BOOST_CHECK_EQUAL(folder.createFile("old.txt", file, false), KT_FileErrors::kAccessDenied);
        BOOST_CHECK(log.contains("Message box \"k-vz Error 1\": file couldn't be created to " + path
            + "/old.txt - this is most likely a problem with file permissions.Check out the FAQ "
              "section on https://www.k-vz.com/faq to solve file permisson issues."));
    }
    BOOST_CHECK_EQUAL(readText(*this / "old.txt"), "old content");
    BOOST_CHECK_EQUAL(folder.createFile("old.txt", file, true), 0);
    BOOST_CHECK_EQUAL(readText(*this / "old.txt"), "");
    BOOST_CHECK(!file.isOpen()); // created and closed at once

    // The box shows once while the library is loaded.
    ZarnTest::LogCapture again;
    BOOST_CHECK_EQUAL(folder.createFile("dir", file, true), KT_FileErrors::kAccessDenied);
    BOOST_CHECK(!again.contains("k-vz Error 1"));
    const auto boxes = KT_MessageBox::takePending();
    BOOST_REQUIRE_EQUAL(boxes.size(), 1u);
    BOOST_CHECK_EQUAL(boxes[0].title, "k-vz Error 1");
}

BOOST_AUTO_TEST_CASE(open_errors_and_the_once_only_box)
{
    fs::create_directories(*this / "dir");
    KT_File missing(*this / "missing.txt");
    {
        ZarnTest::LogCapture log;
        BOOST_CHECK_EQUAL(missing.open(KT_File::kModeRead), KT_FileErrors::kFileNotFound);
        BOOST_CHECK(log.contains("Message box \"k-vz Error 3\": file couldn't be opened " + path
            + "/missing.txt - this is a problem with file permissions. Check out the FAQ section "
              "on https://www.k-vz.com/faq to solve file permisson issues."));
    }
    ZarnTest::LogCapture later;
    BOOST_CHECK_EQUAL(
        KT_File(*this / "nofolder/x.txt").open(KT_File::kModeRead), KT_FileErrors::kPathNotFound);
    BOOST_CHECK_EQUAL(
        KT_File(*this / "dir").open(KT_File::kModeRead), KT_FileErrors::kAccessDenied);
    BOOST_CHECK_EQUAL(
        KT_File(*this / "dir").open(KT_File::kModeWrite), KT_FileErrors::kAccessDenied);
    BOOST_CHECK(!later.contains("k-vz Error 3"));

    KT_FileErrors::resetMessageBoxFlagsForTesting();
    ZarnTest::LogCapture writing;
    BOOST_CHECK_EQUAL(missing.open(KT_File::kModeWrite), KT_FileErrors::kFileNotFound);
    BOOST_CHECK(writing.contains("Message box \"k-vz Error 3\": file couldn't be written to " + path
        + "/missing.txt - this is a problem"));
}

BOOST_AUTO_TEST_CASE(a_long_path_is_cut_in_the_box_text)
{
    const std::string longName(200, 'n');
    const std::string deep = path + "/" + longName + "/" + longName + "/" + longName + "/x";
    KT_File file(deep);
    BOOST_CHECK_NE(file.open(KT_File::kModeRead), 0);
    const auto boxes = KT_MessageBox::takePending();
    BOOST_REQUIRE_EQUAL(boxes.size(), 1u);
    BOOST_CHECK_EQUAL(boxes[0].text.size(), 511u);
}

BOOST_AUTO_TEST_CASE(reading_writing_seeking)
{
    writeText(*this / "data.bin", "0123456789");
    KT_File file(*this / "data.bin");
    BOOST_REQUIRE_EQUAL(file.open(KT_File::kModeReadWrite), 0);
    int64_t size = 0;
    BOOST_CHECK_EQUAL(file.getSize(size), 0);
    BOOST_CHECK_EQUAL(size, 10);
    char buffer[16] = {};
    int n = 0;
    BOOST_CHECK_EQUAL(file.read(buffer, 4, n), 0);
    BOOST_CHECK_EQUAL(std::string(buffer, size_t(n)), "0123");
    int64_t at = 0;
    BOOST_CHECK_EQUAL(file.tell(at), 0);
    BOOST_CHECK_EQUAL(at, 4);
    BOOST_CHECK_EQUAL(file.seek(-3, KT_File::kFromEnd), 0);
    BOOST_CHECK_EQUAL(file.read(buffer, 16, n), 0);
    BOOST_CHECK_EQUAL(std::string(buffer, size_t(n)), "789"); // short read at the end is no error
    BOOST_CHECK_EQUAL(file.seek(2, 7), 0); // unknown origins count from the start
    BOOST_CHECK_EQUAL(file.seek(1, KT_File::kFromCurrent), 0);
    BOOST_CHECK_EQUAL(file.write("ab", 2, n), 0);
    BOOST_CHECK_EQUAL(n, 2);
    BOOST_CHECK_EQUAL(file.seek(-1, KT_File::kFromStart), KT_FileErrors::kNegativeSeek);
    BOOST_CHECK_EQUAL(file.read(buffer, -1, n), KT_FileErrors::kInvalidParameter);
    BOOST_CHECK_EQUAL(file.close(), 0);
    BOOST_CHECK_EQUAL(readText(*this / "data.bin"), "012ab56789");
    BOOST_CHECK_EQUAL(file.read(buffer, 1, n), KT_FileErrors::kInvalidHandle);
    BOOST_CHECK_EQUAL(file.close(), KT_FileErrors::kInvalidHandle);

    KT_File writeOnly(*this / "data.bin");
    BOOST_REQUIRE_EQUAL(writeOnly.open(KT_File::kModeWrite), 0);
    BOOST_CHECK_EQUAL(writeOnly.read(buffer, 1, n), KT_FileErrors::kInvalidHandle);
}

BOOST_AUTO_TEST_CASE(copies_hold_their_own_handle)
{
    writeText(*this / "shared.txt", "abcdef");
    KT_File original(*this / "shared.txt");
    BOOST_REQUIRE_EQUAL(original.open(KT_File::kModeRead), 0);
    KT_File copy(original);
    BOOST_CHECK(copy.isOpen());
    BOOST_CHECK_EQUAL(original.close(), 0);
    char buffer[8] = {};
    int n = 0;
    BOOST_CHECK_EQUAL(copy.read(buffer, 3, n), 0);
    BOOST_CHECK_EQUAL(std::string(buffer, size_t(n)), "abc");
}

BOOST_AUTO_TEST_CASE(modification_date)
{
    writeText(*this / "dated.txt", "x");
    std::tm when {};
    when.tm_year = 2018 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 23; // late in the day: the date is taken in UTC
    const timespec times[2] = { { ::timegm(&when), 0 }, { ::timegm(&when), 0 } };
    BOOST_REQUIRE_EQUAL(::utimensat(AT_FDCWD, (*this / "dated.txt").c_str(), times, 0), 0);

    ZarnTest::LogCapture log;
    KT_File file(*this / "dated.txt");
    const int expected = 2018 * 65536 + 3 * 256 + 5;
    BOOST_CHECK_EQUAL(file.getDateModified(), expected);
    BOOST_CHECK(log.contains("YMD 2018 3 5 \nmDateModified = [" + std::to_string(expected) + "]"));
    BOOST_CHECK(file.existsOnDisk());
    ::unlink((*this / "dated.txt").c_str());
    BOOST_CHECK_EQUAL(file.getDateModified(), expected); // cached

    KT_File missing(*this / "missing.txt");
    BOOST_CHECK(!missing.existsOnDisk());
    BOOST_CHECK_EQUAL(missing.getDateModified(), 1);
    BOOST_CHECK(log.contains("INVALID_HANDLE_VALUE: 2"));

    KT_File folderAsFile(path);
    BOOST_CHECK(folderAsFile.existsOnDisk()); // folders can be opened for the query
}

BOOST_AUTO_TEST_CASE(kind_is_cached_once_known)
{
    KT_FileObject object(text("later"), KT_FileObject::kKindUnknown);
    BOOST_CHECK_EQUAL(object.getKind(), KT_FileObject::kKindUnknown);
    fs::create_directories(*this / "later");
    BOOST_CHECK_EQUAL(object.getKind(), KT_FileObject::kKindDirectory);
    BOOST_CHECK_EQUAL(object.getTypeName(), std::string("Directory"));
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_FIXTURE_TEST_SUITE(Shortcuts, DiskFolder)

BOOST_AUTO_TEST_CASE(resolving_links_and_text_shortcuts)
{
    fs::create_directories(*this / "target");
    std::string target;
    fs::create_symlink("target", *this / "rel.lnk");
    BOOST_CHECK(KT_DirectoryManager::resolveLink(*this / "rel.lnk", target));
    BOOST_CHECK_EQUAL(target, path + "/target");

    writeText(*this / "text.lnk", "\xEF\xBB\xBF  " + path + "/target/ \r\nsecond line\n");
    BOOST_CHECK(KT_DirectoryManager::resolveLink(*this / "text.lnk", target));
    BOOST_CHECK_EQUAL(target, path + "/target");

    writeText(*this / "relative.lnk", "target");
    BOOST_CHECK(KT_DirectoryManager::resolveLink(*this / "relative.lnk", target));
    BOOST_CHECK_EQUAL(target, path + "/target");

    target = "unchanged";
    writeText(*this / "binary.lnk", std::string("L\0\0\0\x01\x14\x02", 7));
    BOOST_CHECK(!KT_DirectoryManager::resolveLink(*this / "binary.lnk", target));
    writeText(*this / "empty.lnk", " \n");
    BOOST_CHECK(!KT_DirectoryManager::resolveLink(*this / "empty.lnk", target));
    writeText(
        *this / "huge.lnk", "/x" + std::string(KT_DirectoryManager::kMaxShortcutFileBytes, 'y'));
    BOOST_CHECK(!KT_DirectoryManager::resolveLink(*this / "huge.lnk", target));
    writeText(*this / "long.lnk", "/" + std::string(KT_DirectoryManager::kMaxLinkPathBytes, 'z'));
    BOOST_CHECK(!KT_DirectoryManager::resolveLink(*this / "long.lnk", target));
    writeText(*this / "badutf8.lnk", "/tmp/\xC3(");
    BOOST_CHECK(!KT_DirectoryManager::resolveLink(*this / "badutf8.lnk", target));
    BOOST_CHECK(!KT_DirectoryManager::resolveLink(*this / "target", target)); // a folder
    BOOST_CHECK(!KT_DirectoryManager::resolveLink(*this / "none.lnk", target));
    BOOST_CHECK_EQUAL(target, "unchanged");
}

BOOST_AUTO_TEST_CASE(buffer_form_writes_only_what_fits)
{
    writeText(*this / "text.lnk", path + "/target");
    char buffer[512] = {};
    std::snprintf(buffer, sizeof buffer, "%s", (*this / "text.lnk").c_str());
    BOOST_CHECK(KT_DirectoryManager::resolveLink(buffer, sizeof buffer));
    BOOST_CHECK_EQUAL(std::string(buffer), path + "/target");

    // A target longer than the buffer is not written.
    writeText(*this / "t.lnk", path + "/" + std::string(100, 'x'));
    char small[512] = {};
    std::snprintf(small, sizeof small, "%s", (*this / "t.lnk").c_str());
    const std::string before = small;
    BOOST_CHECK(!KT_DirectoryManager::resolveLink(small, before.size() + 1));
    BOOST_CHECK_EQUAL(std::string(small), before);
}

BOOST_AUTO_TEST_CASE(exported_entries)
{
    ZarnTest::LogCapture log;
    Function1();
    Function2(u"from the host");
    BOOST_CHECK(log.contains("HELLO WORLD!"));
    BOOST_CHECK(log.contains("Log: from the host"));

    writeText(*this / "good.lnk", path);
    const std::u16string good = KT_String(*this / "good.lnk").toWString();
    BOOST_CHECK_EQUAL(std::string(resolveShortcut(good.c_str())), path);
    BOOST_CHECK(log.contains("Trying to resolve link called " + path + "/good.lnk"));
    BOOST_CHECK(log.contains("What we found was: " + path));
    BOOST_CHECK(log.contains("(equally): " + path));

    writeText(*this / "plain.bin", std::string("\0\x01", 2));
    const std::u16string plain = KT_String(*this / "plain.bin").toWString();
    BOOST_CHECK_EQUAL(std::string(resolveShortcut(plain.c_str())), "");
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_FIXTURE_TEST_SUITE(DirectoryWalk, DiskFolder)

BOOST_AUTO_TEST_CASE(files_folders_and_shortcuts)
{
    ScratchFolder elsewhere("walk-target");
    writeText(*this / "file.txt", "x");
    fs::create_directories(*this / "sub");
    writeText(*this / "Samples.lnk", elsewhere.path);
    writeText(*this / "broken.lnk", std::string("\0", 1));
    fs::create_directory_symlink(elsewhere.path, *this / "linked");

    KT_Directory folder(path);
    KT_DirectoryIterator walk(&folder);
    std::map<std::string, std::pair<std::string, std::string>> seen; // path -> type, name
    int count = 0;
    while (auto entry = walk.next()) {
        KT_String name;
        entry->getName(name);
        seen[entry->getPathUtf8()] = { entry->getTypeName(), name.toUtf8() };
        ++count;
    }
    BOOST_CHECK_EQUAL(count, 5);
    BOOST_CHECK(walk.next() == nullptr);
    using Seen = std::pair<std::string, std::string>;
    BOOST_CHECK((seen[path + "/file.txt"] == Seen { "File", "file.txt" }));
    BOOST_CHECK((seen[path + "/sub/"] == Seen { "Directory", "sub" }));
    BOOST_CHECK((seen[elsewhere.path + "/"]
        == Seen { "Directory", elsewhere.path.substr(elsewhere.path.rfind('/') + 1) }));
    BOOST_CHECK((seen[path + "/broken.lnk"] == Seen { "File", "broken.lnk" }));
    BOOST_CHECK((seen[path + "/linked/"] == Seen { "Directory", "linked" }));
}

BOOST_AUTO_TEST_CASE(filter_and_missing_folder)
{
    writeText(*this / "a.vzp", "x");
    writeText(*this / "b.txt", "x");
    KT_Directory folder(path);
    KT_DirectoryIterator walk(&folder, [](KT_FileObject* o) {
        return o->getPathUtf8().size() > 4
            && o->getPathUtf8().substr(o->getPathUtf8().size() - 4) == ".vzp";
    });
    auto first = walk.next();
    BOOST_REQUIRE(first);
    BOOST_CHECK_EQUAL(first->getPathUtf8(), path + "/a.vzp");
    BOOST_CHECK(walk.next() == nullptr);

    KT_Directory missing(*this / "none");
    KT_DirectoryIterator none(&missing);
    BOOST_CHECK(none.next() == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_FIXTURE_TEST_SUITE(ShellServices, DiskFolder)

BOOST_AUTO_TEST_CASE(reveal_runs_the_browser_on_the_folder)
{
    RecordingLauncher launcher;
    writeText(*this / "shown.txt", "x");
    KT_File file(*this / "shown.txt");
    BOOST_CHECK(file.revealInExplorer());
    BOOST_REQUIRE_EQUAL(launcher.calls.size(), 1u);
    BOOST_CHECK((launcher.calls[0] == std::vector<std::string> { "xdg-open", path }));

    ZarnTest::LogCapture log;
    KT_File missing(*this / "missing.txt");
    BOOST_CHECK(!missing.revealInExplorer());
    BOOST_CHECK(log.contains("Error 666 revealing file " + path + "/missing.txt"));
    KT_File relative(std::string("relative.txt"));
    BOOST_CHECK(!relative.revealInExplorer());
    BOOST_CHECK_EQUAL(launcher.calls.size(), 1u);

    launcher.answer = false;
    BOOST_CHECK(!file.revealInExplorer());
    BOOST_CHECK(log.contains("Error 1 revealing file " + path + "/shown.txt"));
}

BOOST_AUTO_TEST_CASE(web_pages_only_over_http)
{
    RecordingLauncher launcher;
    BOOST_CHECK(KT_Platform::openWebPage("https://www.k-vz.com/faq"));
    BOOST_CHECK(KT_Platform::openWebPage("HTTP://example.com/a?b=c"));
    for (const char* refused : { "file:///etc/passwd", "javascript:alert(1)", "ftp://x.org",
             "http://a b", "http://a\nb", "-http://x", "http://", "", "https:/x" }) {
        BOOST_TEST_CONTEXT(refused)
        {
            BOOST_CHECK(!KT_Platform::openWebPage(refused));
        }
    }
    BOOST_REQUIRE_EQUAL(launcher.calls.size(), 2u);
    BOOST_CHECK(
        (launcher.calls[0] == std::vector<std::string> { "xdg-open", "https://www.k-vz.com/faq" }));
}

BOOST_AUTO_TEST_CASE(real_launcher_starts_only_programs_it_finds)
{
    BOOST_CHECK(!KT_Platform::launchDetached({}));
    BOOST_CHECK(!KT_Platform::launchDetached({ "zarn-no-such-program-here" }));
    BOOST_CHECK(KT_Platform::launchDetached({ "true", "an argument; not for a shell" }));
}

BOOST_AUTO_TEST_CASE(recycle_bin_is_the_trash_below_the_home)
{
    const std::string trash = FileTest::home() + "/.local/share/Trash";
    writeText(*this / "gone.txt", "bye");
    KT_File file(*this / "gone.txt");
    BOOST_CHECK(file.moveToRecycleBin());
    BOOST_CHECK(!fs::exists(*this / "gone.txt"));
    BOOST_CHECK_EQUAL(readText(trash + "/files/gone.txt"), "bye");
    const std::string info = readText(trash + "/info/gone.txt.trashinfo");
    BOOST_CHECK_EQUAL(info.rfind("[Trash Info]\nPath=" + path + "/gone.txt\nDeletionDate=", 0), 0u);

    writeText(*this / "gone.txt", "again");
    BOOST_CHECK(KT_File(*this / "gone.txt").moveToRecycleBin());
    BOOST_CHECK_EQUAL(readText(trash + "/files/gone.txt.2"), "again");

    fs::create_directories(*this / "a folder/inner");
    BOOST_CHECK(KT_Directory(*this / "a folder").getKind() == KT_FileObject::kKindDirectory);
    BOOST_CHECK(KT_File(*this / "a folder/").moveToRecycleBin());
    BOOST_CHECK(fs::is_directory(trash + "/files/a folder/inner"));
    BOOST_CHECK(readText(trash + "/info/a folder.trashinfo").find("Path=" + path + "/a%20folder\n")
        != std::string::npos);

    BOOST_CHECK(!KT_File(*this / "missing").moveToRecycleBin());
}

BOOST_AUTO_TEST_SUITE_END()
