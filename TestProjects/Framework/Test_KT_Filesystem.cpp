// Cases of the mountable file system, over an in-memory file system mounted at "/presets".

#include "KT_Files/KT_Filesystem.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// An in-memory, read-only file over a constant text that it does not own.
class KT_VirtualMemoryFile : public KT_VirtualFile {
public:
    explicit KT_VirtualMemoryFile(const char* text)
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
        if (origin == kFromStart)
            mPosition = offset;
        else if (origin == kFromEnd)
            mPosition = getSize() - offset;
        else if (origin == kFromCurrent)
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

constexpr char kPresetContent[] = "preset file content";

// Serves a folder with "Test.vzp" and "folder/Test2.vzp", named below its mount point.
class KT_TestPresetFileSystem : public KT_Filesystem {
protected:
    bool existsImpl(const path& p) override
    {
        return p == path("Test.vzp") || p == path("folder/Test2.vzp");
    }
    bool isDirectoryImpl(const path& p) override
    {
        return p == path("") || p == path("/") || p == path("folder") || p == path("/folder");
    }
    void openImpl(const path& p, std::shared_ptr<KT_VirtualFile>& out, int) override
    {
        const path name = p.filename();
        if (name == path("Test.vzp") || name == path("Test2.vzp"))
            out = std::make_shared<KT_VirtualMemoryFile>(kPresetContent);
    }
    void listImpl(const path& p, std::vector<path>& out) override
    {
        if (p == path("")) {
            out.push_back(path("/Test.vzp"));
            out.push_back(path("/folder"));
        }
        if (p.filename() == path("folder"))
            out.push_back(path("/folder/Test2.vzp"));
    }
};

std::shared_ptr<KT_Filesystem> makeTestPresetFileSystem()
{
    std::shared_ptr<KT_Filesystem> fs = KT_Filesystem::create();
    fs->mount(path("/presets"), std::make_shared<KT_TestPresetFileSystem>());
    return fs;
}

bool isTest2Preset(const path& p)
{
    return p.filename() == path("Test2.vzp");
}

} // namespace

BOOST_AUTO_TEST_CASE(KT_Filesystem_Structure)
{
    auto fs = makeTestPresetFileSystem();
    BOOST_CHECK(fs->exists("/presets/Test.vzp"));
    BOOST_CHECK(fs->exists("/presets/folder/Test2.vzp"));
    BOOST_CHECK(!fs->exists("/presets/NoTest.vzp"));
    BOOST_CHECK(fs->isDirectory("/presets"));
    BOOST_CHECK(fs->isDirectory("/presets/folder"));
    BOOST_CHECK(!fs->isDirectory("/presets/Test.vzp"));
    BOOST_CHECK(!fs->isDirectory("/presets/folder/Test2.vzp"));
}

BOOST_AUTO_TEST_CASE(KT_Filesystem_Open)
{
    auto fs = makeTestPresetFileSystem();
    auto f = fs->open("/presets/Test.vzp", 0);
    BOOST_CHECK(f);
    if (f) {
        BOOST_CHECK_EQUAL(f->getContentBuffer(), kPresetContent);
        BOOST_CHECK_EQUAL(f->getSize(), 19);
    }
    auto f2 = fs->open("/presets/DOESNOTEXIST", 0);
    BOOST_CHECK(f2);
    if (f2)
        BOOST_CHECK(f2->hasError());
}

BOOST_AUTO_TEST_CASE(KT_Filesystem_List_Mounted_Filesystem)
{
    auto fs = makeTestPresetFileSystem();
    std::vector<path> l = fs->list("/");
    BOOST_CHECK_EQUAL(l.size(), 1u);
    if (!l.empty())
        BOOST_CHECK_EQUAL(l[0], path("/presets"));
    auto fs2 = makeTestPresetFileSystem();
    fs->mount("/presets/subfs", fs2);
    l = fs->list("/");
    BOOST_CHECK_EQUAL(l.size(), 1u);
    if (!l.empty())
        BOOST_CHECK_EQUAL(l[0], path("/presets"));
    // The inner mount is reached through the outer one.
    BOOST_CHECK(fs->exists("/presets/subfs/presets/Test.vzp"));
}

BOOST_AUTO_TEST_CASE(KT_Filesystem_List)
{
    auto fs = makeTestPresetFileSystem();
    std::vector<path> l = fs->list("/presets");
    BOOST_CHECK_EQUAL(l.size(), 2u);
    if (l.size() == 2) {
        BOOST_CHECK_EQUAL(l[0], path("/presets/folder"));
        BOOST_CHECK_EQUAL(l[1], path("/presets/Test.vzp"));
    }
}

BOOST_AUTO_TEST_CASE(KT_Filesystem_Mount)
{
    auto fsA = makeTestPresetFileSystem();
    auto fsB = makeTestPresetFileSystem();
    auto fsC = makeTestPresetFileSystem();
    fsA->mount("/presets2", fsB);
    std::vector<path> l = fsA->list("/presets2");
    BOOST_CHECK_EQUAL(l.size(), 1u);
    if (!l.empty())
        BOOST_CHECK_EQUAL(l[0], path("/presets2/presets"));
    fsA->mount("/presets2/presets3", fsC);
    l = fsA->list("/presets2");
    BOOST_CHECK_EQUAL(l.size(), 2u);
    if (l.size() == 2) {
        BOOST_CHECK_EQUAL(l[0], path("/presets2/presets"));
        BOOST_CHECK_EQUAL(l[1], path("/presets2/presets3"));
    }
    // A path below a mount inside a mount resolves there, rooted or relative.
    BOOST_CHECK(fsA->exists("/presets2/presets/Test.vzp"));
    BOOST_CHECK(fsA->isDirectory("/presets2/presets3/presets/folder"));
}

BOOST_AUTO_TEST_CASE(KT_Filesystem_Filter)
{
    auto fs = makeTestPresetFileSystem();
    BOOST_CHECK(fs->exists("/presets/folder/Test2.vzp"));
    fs->addFilter(&isTest2Preset);
    std::vector<path> l = fs->list("/presets/folder");
    BOOST_CHECK_EQUAL(l.size(), 0u);
    BOOST_CHECK(!fs->exists("/presets/folder/Test2.vzp"));
}
