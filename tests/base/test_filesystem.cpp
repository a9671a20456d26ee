#include <boost/test/unit_test.hpp>

#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_FileErrors.h"
#include "KT_Files/KT_FilesystemFactory.h"
#include "KT_Files/KT_PlatformFilesystem.h"
#include "Platform/KT_Platform.h"
#include "tests/base/file_test_support.h"
#include "tests/support/TestLog.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using FileTest::kContent;
using FileTest::readText;
using FileTest::ScratchFolder;
using FileTest::writeText;

namespace {

// An in-memory, read-only file over a constant text.
class MemoryFile : public KT_VirtualFile {
public:
    explicit MemoryFile(const char* text)
        : mText(text)
    {
    }
    bool canWrite() override { return false; }
    bool canRead() override { return true; }
    bool hasError() override { return false; }
    int64_t getSize() override { return int64_t(std::strlen(mText)); }
    int getDateModified(int) override { return 0; }
    bool seek(int64_t offset, int origin) override
    {
        if (origin == 0)
            mPosition = offset;
        else if (origin == 1)
            mPosition = getSize() - offset;
        else if (origin == 2)
            mPosition += offset;
        return false;
    }
    int64_t tell() override { return mPosition; }
    int write(const void*, int) override { return 0; }
    char* getContentBuffer() override { return const_cast<char*>(mText); }

private:
    const char* mText;
    int64_t mPosition = 0;
};

// Serves "Test.vzp", "folder" and "folder/Test2.vzp"; listings carry a leading separator.
class PresetFileSystem : public KT_Filesystem {
protected:
    bool existsImpl(const path& p) override
    {
        return p == ::path("Test.vzp") || p == ::path("folder/Test2.vzp");
    }
    bool isDirectoryImpl(const path& p) override
    {
        return p == ::path() || p == ::path("/") || p == ::path("folder") || p == ::path("/folder");
    }
    void openImpl(const path& p, std::shared_ptr<KT_VirtualFile>& out, int) override
    {
        if (p.filename() == ::path("Test.vzp") || p.filename() == ::path("Test2.vzp"))
            out = std::make_shared<MemoryFile>(kContent);
    }
    void listImpl(const path& p, std::vector<path>& out) override
    {
        if (p == ::path()) {
            out.push_back(::path("/Test.vzp"));
            out.push_back(::path("/folder"));
        }
        if (p.filename() == ::path("folder"))
            out.push_back(::path("/folder/Test2.vzp"));
    }
};

std::shared_ptr<KT_Filesystem> makePresetFileSystem()
{
    std::shared_ptr<KT_Filesystem> fs = KT_Filesystem::create();
    fs->mount("/presets", std::make_shared<PresetFileSystem>());
    return fs;
}

bool isTest2Preset(const path& p)
{
    return p.filename() == ::path("Test2.vzp");
}

int gFilterCalls = 0;
bool countingFilter(const path&)
{
    ++gFilterCalls;
    return false;
}

std::vector<std::string> texts(const std::vector<path>& entries)
{
    std::vector<std::string> result;
    for (const path& p : entries)
        result.push_back(p.utf8('/'));
    return result;
}

using Texts = std::vector<std::string>;

} // namespace

BOOST_AUTO_TEST_SUITE(MountedFilesystems)

BOOST_AUTO_TEST_CASE(lookups_go_through_the_mount)
{
    auto fs = makePresetFileSystem();
    BOOST_CHECK(fs->exists("/presets/Test.vzp"));
    BOOST_CHECK(fs->exists("/presets/folder/Test2.vzp"));
    BOOST_CHECK(!fs->exists("/presets/NoTest.vzp"));
    BOOST_CHECK(!fs->exists("/presets")); // folders are directories, not "existing" files here
    BOOST_CHECK(!fs->exists("/presets/folder"));
    BOOST_CHECK(fs->isDirectory("/presets"));
    BOOST_CHECK(fs->isDirectory("/presets/folder"));
    BOOST_CHECK(!fs->isDirectory("/presets/Test.vzp"));
    BOOST_CHECK(!fs->isDirectory("/presets/folder/Test2.vzp"));
    BOOST_CHECK(!fs->exists("/presets2/Test.vzp")); // a prefix ends at a segment boundary
    BOOST_CHECK(!fs->isDirectory("/"));
}

BOOST_AUTO_TEST_CASE(open_never_returns_nothing)
{
    auto fs = makePresetFileSystem();
    auto f = fs->open("/presets/Test.vzp", KT_Filesystem::kRead);
    BOOST_REQUIRE(f);
    BOOST_CHECK_EQUAL(std::string(f->getContentBuffer()), kContent);
    BOOST_CHECK_EQUAL(f->getSize(), 19);
    BOOST_CHECK_EQUAL(f->getChar(-1), 't');
    auto missing = fs->open("/presets/DOESNOTEXIST", KT_Filesystem::kRead);
    BOOST_REQUIRE(missing);
    BOOST_CHECK(missing->hasError());
    BOOST_CHECK(!missing->isOpen());
    BOOST_CHECK(fs->open("/presets/folder", KT_Filesystem::kRead)->hasError());
    BOOST_CHECK(!fs->open("/presets/Test2.vzp", KT_Filesystem::kRead)->hasError());
    BOOST_CHECK(fs->open("/elsewhere", KT_Filesystem::kRead)->hasError());
}

BOOST_AUTO_TEST_CASE(listing_the_root_shows_mount_points)
{
    auto fs = makePresetFileSystem();
    BOOST_CHECK((texts(fs->list("/")) == Texts { "/presets" }));
    fs->mount("/presets/subfs", makePresetFileSystem()); // goes into the mounted file system
    BOOST_CHECK((texts(fs->list("/")) == Texts { "/presets" }));
    BOOST_CHECK((texts(fs->list("/presets"))
        == Texts { "/presets/folder", "/presets/subfs", "/presets/Test.vzp" }));
    // Lookups below the inner mount point reach it: the relative path handed down matches the
    // inner file system's rooted mount point name by name, and only whole names match.
    BOOST_CHECK(fs->exists("/presets/subfs/presets/Test.vzp"));
    BOOST_CHECK(fs->isDirectory("/presets/subfs/presets/folder"));
    BOOST_CHECK(!fs->exists("/presets/subfs/presetsX/Test.vzp"));
    BOOST_CHECK(!fs->exists("/presets/subf/presets/Test.vzp"));
}

BOOST_AUTO_TEST_CASE(listing_a_mount_is_sorted_ignoring_case)
{
    auto fs = makePresetFileSystem();
    const auto l = fs->list("/presets");
    BOOST_REQUIRE_EQUAL(l.size(), 2u);
    BOOST_CHECK_EQUAL(l[0], ::path("/presets/folder"));
    BOOST_CHECK_EQUAL(l[1], ::path("/presets/Test.vzp"));
    BOOST_CHECK((texts(fs->list("/presets/folder")) == Texts { "/presets/folder/Test2.vzp" }));
}

BOOST_AUTO_TEST_CASE(nested_mounts)
{
    auto fsA = makePresetFileSystem();
    auto fsB = makePresetFileSystem();
    fsA->mount("/presets2", fsB);
    BOOST_CHECK((texts(fsA->list("/presets2")) == Texts { "/presets2/presets" }));
    fsA->mount("/presets2/presets3", makePresetFileSystem());
    BOOST_CHECK(
        (texts(fsA->list("/presets2")) == Texts { "/presets2/presets", "/presets2/presets3" }));
    BOOST_CHECK((texts(fsA->list("/")) == Texts { "/presets", "/presets2" }));
    // fsB receives "presets/Test.vzp", which its rooted mount point "/presets" covers; the
    // relative mount point "presets3" stored in fsB covers the path below it.
    BOOST_CHECK(fsA->exists("/presets2/presets/Test.vzp"));
    BOOST_CHECK(fsA->exists("/presets2/presets3/presets/folder/Test2.vzp"));
    BOOST_CHECK(!fsA->exists("/presets2/Test.vzp"));
}

BOOST_AUTO_TEST_CASE(deep_mount_points_are_listed_two_levels_deep)
{
    auto fs = KT_Filesystem::create();
    fs->mount("/a/b/c/d", std::make_shared<PresetFileSystem>());
    BOOST_CHECK((texts(fs->list("/")) == Texts { "/a/b" }));
    BOOST_CHECK((texts(fs->list("/a")) == Texts { "/a/b/c" }));
    BOOST_CHECK(fs->list("/x").empty());
}

BOOST_AUTO_TEST_CASE(filters_hide_paths)
{
    auto fs = makePresetFileSystem();
    BOOST_CHECK(fs->exists("/presets/folder/Test2.vzp"));
    fs->addFilter(&isTest2Preset);
    BOOST_CHECK(fs->list("/presets/folder").empty());
    BOOST_CHECK(!fs->exists("/presets/folder/Test2.vzp"));
    BOOST_CHECK(!fs->isDirectory("/presets/folder/Test2.vzp"));
    BOOST_CHECK(fs->isExcluded("/anything/Test2.vzp"));
    BOOST_CHECK_EXCEPTION(fs->open("/presets/folder/Test2.vzp", KT_Filesystem::kRead), const char*,
        [](const char* m) {
            return std::string(m)
                == "Assert failed at KT_Files/KT_Filesystem line 72: \"!isExcluded(p)\"";
        });

    gFilterCalls = 0;
    fs->addFilter(&countingFilter);
    BOOST_CHECK(fs->isExcluded("/x/Test2.vzp")); // every filter is asked, even after a match
    BOOST_CHECK_EQUAL(gFilterCalls, 1);
}

BOOST_AUTO_TEST_SUITE_END()

namespace {

struct PlatformTree : ScratchFolder {
    std::string root;
    std::shared_ptr<KT_Filesystem> fs;

    PlatformTree()
        : ScratchFolder("platform-fs")
    {
        KT_FileErrors::resetMessageBoxFlagsForTesting();
        root = *this / "test_platform_filesystem_Zarn.data";
        fs::create_directories(root + "/subfolder");
        writeText(root + "/testfile.txt", "some test content\nsecond line\n");
        writeText(root + "/subfolder/subtestfile.txt", "some test2 content\nsecond2 line\n");
        fs = std::make_shared<KT_PlatformFilesystem>(KT_String(root).toWString());
    }
};

} // namespace

BOOST_FIXTURE_TEST_SUITE(PlatformFilesystem, PlatformTree)

BOOST_AUTO_TEST_CASE(structure)
{
    BOOST_CHECK(fs->exists("testfile.txt"));
    BOOST_CHECK(fs->exists("subfolder"));
    BOOST_CHECK(fs->exists("subfolder/subtestfile.txt"));
    BOOST_CHECK(fs->exists("/subfolder/subtestfile.txt"));
    BOOST_CHECK(!fs->exists("notexists.txt"));
    BOOST_CHECK(!fs->isDirectory("notexists.txt"));
    BOOST_CHECK(!fs->isDirectory("testfile.txt"));
    BOOST_CHECK(fs->isDirectory("subfolder"));
    BOOST_CHECK(!fs->isDirectory("subfolder/subtestfile.txt"));
    BOOST_CHECK(fs->exists(::path()));
    BOOST_CHECK(fs->isDirectory(::path()));
    const auto all = fs->list("/");
    BOOST_CHECK((texts(all) == Texts { "subfolder", "testfile.txt" }));
    BOOST_CHECK((texts(fs->list("subfolder")) == Texts { "subfolder/subtestfile.txt" }));
    BOOST_CHECK(fs->list("no such folder").empty());
}

BOOST_AUTO_TEST_CASE(shortcut_names_exist_without_their_suffix)
{
    writeText(root + "/MIDI Programs.lnk", root + "/subfolder");
    BOOST_CHECK(fs->exists("MIDI Programs"));
    BOOST_CHECK(!fs->isDirectory("MIDI Programs"));
}

BOOST_AUTO_TEST_CASE(reading_a_file)
{
    auto f = fs->open("subfolder/subtestfile.txt", KT_Filesystem::kRead);
    BOOST_CHECK(f->canRead());
    BOOST_CHECK(!f->canWrite());
    BOOST_CHECK_EQUAL(std::string(f->getContentBuffer()), "some test2 content\nsecond2 line\n");

    ZarnTest::LogCapture log;
    auto missing = fs->open("nofile.txt", KT_Filesystem::kRead);
    BOOST_CHECK(missing->hasError());
    BOOST_CHECK(log.contains("Failed to open file " + root + "/nofile.txt"));
    BOOST_CHECK(fs->open("subfolder", KT_Filesystem::kRead)->hasError());
}

BOOST_AUTO_TEST_CASE(writing_creates_an_empty_file)
{
    BOOST_CHECK_EQUAL(
        std::string(fs->open("newtestfile.txt", KT_Filesystem::kWrite)->getContentBuffer()), "");
    BOOST_CHECK(fs->exists("newtestfile.txt"));
    BOOST_CHECK_EQUAL(readText(root + "/newtestfile.txt"), "");

    fs->open("testfile.txt", KT_Filesystem::kWrite); // replaces an existing file
    BOOST_CHECK_EQUAL(readText(root + "/testfile.txt"), "");
}

BOOST_AUTO_TEST_CASE(written_text_replaces_the_file_when_committed)
{
    auto f = fs->open("testfile.txt", KT_Filesystem::kWrite);
    BOOST_CHECK(f->canWrite());
    f->fprintf(256, "line %d\n", 1);
    BOOST_CHECK_EQUAL(f->write("tail", 4), 4);
    // Until the file is committed, the old content stays and no half-written file is listed.
    BOOST_CHECK_EQUAL(readText(root + "/testfile.txt"), "some test content\nsecond line\n");
    BOOST_CHECK((texts(fs->list("/")) == Texts { "subfolder", "testfile.txt" }));
    BOOST_CHECK(f->commit());
    BOOST_CHECK_EQUAL(readText(root + "/testfile.txt"), "line 1\ntail");
    f.reset();
    BOOST_CHECK_EQUAL(readText(root + "/testfile.txt"), "line 1\ntail");
    BOOST_CHECK_EQUAL(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);
}

BOOST_AUTO_TEST_CASE(a_failed_write_leaves_the_old_file)
{
    {
        auto f = fs->open("testfile.txt", KT_Filesystem::kWrite);
        f->write("partial", 7);
        BOOST_CHECK(f->seek(-1, KT_VirtualFile::kFromStart)); // an error
        BOOST_CHECK(!f->commit());
    }
    BOOST_CHECK_EQUAL(readText(root + "/testfile.txt"), "some test content\nsecond line\n");
    BOOST_CHECK_EQUAL(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);
}

BOOST_AUTO_TEST_CASE(writing_keeps_links_and_permissions)
{
    ::chmod((root + "/testfile.txt").c_str(), 0600);
    fs::create_symlink("testfile.txt", root + "/alias.txt");
    fs->open("alias.txt", KT_Filesystem::kWrite)->write("through the link", 16);
    BOOST_CHECK(fs::is_symlink(root + "/alias.txt"));
    BOOST_CHECK_EQUAL(readText(root + "/testfile.txt"), "through the link");
    struct stat st { };
    BOOST_REQUIRE_EQUAL(::stat((root + "/testfile.txt").c_str(), &st), 0);
    BOOST_CHECK_EQUAL(st.st_mode & 0777, 0600u);
}

BOOST_AUTO_TEST_CASE(a_folder_cannot_be_opened_for_writing)
{
    ZarnTest::LogCapture log;
    BOOST_CHECK(fs->open("subfolder", KT_Filesystem::kWrite)->hasError());
    BOOST_CHECK(log.contains("Failed to create file " + root + "/subfolder"));
    BOOST_CHECK(fs::is_directory(root + "/subfolder"));
}

BOOST_AUTO_TEST_CASE(paths_never_leave_the_root)
{
    writeText(*this / "outside.txt", "secret");
    BOOST_CHECK(!fs->exists("../outside.txt"));
    BOOST_CHECK(!fs->exists("subfolder/../../outside.txt"));
    BOOST_CHECK(fs->open("../outside.txt", KT_Filesystem::kRead)->hasError());
    BOOST_CHECK(fs->open("../outside.txt", KT_Filesystem::kWrite)->hasError());
    BOOST_CHECK_EQUAL(readText(*this / "outside.txt"), "secret");
    BOOST_CHECK(fs->list("..").empty());
}

BOOST_AUTO_TEST_CASE(an_empty_root_holds_nothing)
{
    KT_PlatformFilesystem empty("");
    BOOST_CHECK(!empty.exists("testfile.txt"));
    BOOST_CHECK(!empty.exists(::path()));
    BOOST_CHECK(empty.open("x.txt", KT_Filesystem::kWrite)->hasError());
    BOOST_CHECK(empty.list("/").empty());
    BOOST_CHECK(!fs::exists("x.txt"));
}

BOOST_AUTO_TEST_SUITE_END()

namespace {

struct ProductFolders : ScratchFolder {
    std::string data;

    ProductFolders()
        : ScratchFolder("factory")
    {
        fs::create_directories(path + "/lib/Zarn.data");
        data = path + "/lib/Zarn.data";
        KT_Platform::setLibraryPathOverride(path + "/lib/Zarn.so");
        KT_DirectoryManager::resetForTesting();
    }
    ~ProductFolders()
    {
        KT_Platform::setLibraryPathOverride("");
        KT_DirectoryManager::resetForTesting();
    }
};

// Redirects the presets to a folder that does not exist.
class NoPresetsFactory : public KT_FilesystemFactory {
public:
    KT_String getPresetFolder(const char*, const char*) override { return KT_String(); }
};

} // namespace

BOOST_FIXTURE_TEST_SUITE(FilesystemFactory, ProductFolders)

BOOST_AUTO_TEST_CASE(mounts_the_product_folders)
{
    KT_FilesystemFactory factory;
    auto fs = factory.createFilesystem("Zarn", "Zarn");
    BOOST_CHECK(
        (texts(fs->list("/")) == Texts { "/data", "/module-patches", "/patches", "/support" }));
    BOOST_CHECK(fs::is_directory(data + "/Presets/Zarn/MIDI Programs"));
    BOOST_CHECK(fs::is_directory(data + "/Support"));
    BOOST_CHECK(fs::is_directory(data + "/Data"));
    BOOST_CHECK(fs->isDirectory("/patches"));
    BOOST_CHECK(fs->isDirectory("/patches/MIDI Programs"));
    BOOST_CHECK((texts(fs->list("/patches")) == Texts { "/patches/MIDI Programs" }));

    // "/support" and "/module-patches" lead to the same folder for this product.
    auto f = fs->open("/support/com.k-vz.Zarn.Preferences.txt", KT_Filesystem::kWrite);
    f->fprintf(128, "V_PROPERTY name='Author' id='0' value='%s'\n", "me");
    BOOST_CHECK(f->commit());
    BOOST_CHECK(fs->exists("/module-patches/com.k-vz.Zarn.Preferences.txt"));
    BOOST_CHECK_EQUAL(
        std::string(fs->open("/module-patches/com.k-vz.Zarn.Preferences.txt", KT_Filesystem::kRead)
                        ->getContentBuffer()),
        "V_PROPERTY name='Author' id='0' value='me'\n");

    writeText(data + "/Data/skin.txt", "skin");
    BOOST_CHECK((texts(fs->list("/data")) == Texts { "/data/skin.txt" }));
    BOOST_CHECK(fs->exists("/data/skin.txt"));
}

BOOST_AUTO_TEST_CASE(svn_entries_stay_hidden)
{
    KT_FilesystemFactory factory;
    auto fs = factory.createFilesystem("Zarn", "Zarn");
    fs::create_directories(data + "/Support/.svn");
    writeText(data + "/Support/visible.txt", "x");
    BOOST_CHECK((texts(fs->list("/support")) == Texts { "/support/visible.txt" }));
    BOOST_CHECK(!fs->exists("/support/.svn"));
    BOOST_CHECK(!fs->isDirectory("/support/.svn"));
    BOOST_CHECK(KT_isSvnPath(::path("/a/.svn")));
    BOOST_CHECK(!KT_isSvnPath(::path("/a/.SVN")));
    BOOST_CHECK_THROW(fs->open("/support/.svn", KT_Filesystem::kRead), const char*);
}

BOOST_AUTO_TEST_CASE(a_midi_programs_shortcut_is_kept)
{
    fs::create_directories(data + "/Presets/Zarn");
    writeText(data + "/Presets/Zarn/MIDI Programs.lnk", data);
    KT_FilesystemFactory factory;
    auto fs = factory.createFilesystem("Zarn", "Zarn");
    BOOST_CHECK(!fs::exists(data + "/Presets/Zarn/MIDI Programs"));
    BOOST_CHECK(fs->exists("/patches/MIDI Programs"));
}

BOOST_AUTO_TEST_CASE(missing_presets_give_an_empty_mount)
{
    NoPresetsFactory factory;
    auto fs = factory.createFilesystem("Zarn", "Zarn");
    BOOST_CHECK(!fs->isDirectory("/patches"));
    BOOST_CHECK(!fs->exists("/patches/default.vzp"));
    BOOST_CHECK(fs->list("/patches").empty());
    BOOST_CHECK(fs->open("/patches/default.vzp", KT_Filesystem::kRead)->hasError());
    BOOST_CHECK(fs->isDirectory("/support"));
}

BOOST_AUTO_TEST_SUITE_END()
