#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_FileErrors.h"
#include "KT_Files/KT_MessageBox.h"
#include "Platform/KT_Platform.h"
#include "tests/base/file_test_support.h"
#include "tests/support/TestLog.h"

#include <thread>
#include <unistd.h>
#include <vector>

namespace bdata = boost::unit_test::data;
namespace fs = std::filesystem;
using FileTest::ScratchFolder;
using FileTest::writeText;
namespace DM = KT_DirectoryManager;

namespace {

// The library "lies" in <scratch>/lib; each case arranges what is beside it.
struct LibraryBeside : ScratchFolder {
    std::string lib;

    LibraryBeside()
        : ScratchFolder("library")
    {
        lib = *this / "lib";
        fs::create_directories(lib);
        KT_Platform::setLibraryPathOverride(lib + "/Zarn.so");
        DM::resetForTesting();
    }
    ~LibraryBeside()
    {
        KT_Platform::setLibraryPathOverride("");
        DM::resetForTesting();
    }
    std::string resolve(int kind, int variant = 2, const char* product = "Zarn",
        const char* sub = nullptr, int* errorOut = nullptr)
    {
        KT_Directory folder;
        int error = -1;
        DM::getFolder(error, folder, kind, variant, DM::kMakerName, product, sub);
        if (errorOut != nullptr)
            *errorOut = error;
        else
            BOOST_CHECK_EQUAL(error, 0);
        return folder.getPathUtf8();
    }
};

std::string userData()
{
    return FileTest::home() + "/.local/share/";
}

struct KindCase {
    int kind;
    int variant;
    const char* sub;
    const char* belowDataFolder; // with Zarn.data beside the library
    const char* belowUserData; // without it
};
std::ostream& operator<<(std::ostream& s, const KindCase& c)
{
    return s << c.kind << "/" << c.variant;
}

const KindCase kKinds[] = {
    { 1, 2, nullptr, "Data/", "k-vz/Zarn/Data/" },
    { 2, 1, nullptr, "UserPresets/Zarn/", "k-vz/UserPresets/Zarn/" },
    { 2, 2, "Sub", "Presets/Sub/", "k-vz/Presets/Sub/" },
    { 3, 2, nullptr, "Modules/", "k-vz/Zarn/Modules/" },
    { 4, 2, "Sub", "NKS/Sub/", "k-vz/Zarn/NKS/Sub/" },
    { 5, 2, nullptr, "MetaAssignment/", "k-vz/Zarn/MetaAssignment/" },
    { 6, 2, nullptr, "Tunefiles/", "k-vz/Zarn/Tunefiles/" },
    { 7, 2, nullptr, "CCMaps/", "k-vz/CCMaps/" },
    { 9, 2, nullptr, "Support/", "k-vz/Support/" },
    { 13, 2, nullptr, "Support/", "k-vz/Support/" },
    { 10, 2, nullptr, "VST/", "VST/" },
    { 15, 2, nullptr, "PresetDatabase/", "k-vz/PresetDatabase/" },
};

} // namespace

BOOST_FIXTURE_TEST_SUITE(DataFolders, LibraryBeside)

BOOST_AUTO_TEST_CASE(without_data_folder_the_user_data_folder_is_used)
{
    ZarnTest::LogCapture log;
    BOOST_CHECK_EQUAL(resolve(DM::kFolderData), userData() + "k-vz/Zarn/Data/");
    BOOST_CHECK(fs::is_directory(userData() + "k-vz/Zarn/Data"));
    BOOST_CHECK(!DM::isUsingAlternateDir());
    BOOST_CHECK(log.contains("TRYING TO RETRIEVE"));
    BOOST_CHECK(log.contains("DOESN'T USE ALT LINK"));
    BOOST_CHECK(log.contains("SApplicationDir(Zarn.data) KT_UseAlternateDir 0 getAltDirString() "));
}

BOOST_AUTO_TEST_CASE(data_folder_beside_the_library)
{
    fs::create_directories(lib + "/Zarn.data");
    ZarnTest::LogCapture log;
    BOOST_CHECK_EQUAL(resolve(DM::kFolderData), lib + "/Zarn.data/Data/");
    BOOST_CHECK(fs::is_directory(lib + "/Zarn.data/Data"));
    BOOST_CHECK(DM::isUsingAlternateDir());
    BOOST_CHECK_EQUAL(DM::getAltDirString().toUtf8(), lib + "/Zarn.data/");
    BOOST_CHECK(log.contains("ALTERNATE_DIRECTORY, HERE WE GO: " + lib + "/Zarn.data"));
    BOOST_CHECK(log.contains("using ALTERNATE_DIRECTORY"));
    BOOST_CHECK(log.contains("going back from ProductApp Support"));
}

BOOST_AUTO_TEST_CASE(data_folder_through_a_symbolic_link)
{
    ScratchFolder real("real-data");
    fs::create_directory_symlink(real.path, lib + "/Zarn.data");
    BOOST_CHECK_EQUAL(resolve(DM::kFolderData), lib + "/Zarn.data/Data/");
    BOOST_CHECK(fs::is_directory(real.path + "/Data"));
}

BOOST_AUTO_TEST_CASE(data_folder_through_a_shortcut_file)
{
    ScratchFolder real("real-data");
    writeText(lib + "/Zarn.data.lnk", real.path + "\n");
    fs::create_directories(lib + "/Zarn.data"); // the shortcut comes first
    ZarnTest::LogCapture log;
    BOOST_CHECK_EQUAL(resolve(DM::kFolderData), real.path + "/Data/");
    BOOST_CHECK(fs::is_directory(real.path + "/Data"));
    BOOST_CHECK(log.contains("Link found, HERE WE GO: " + lib + "/Zarn.data.lnk"));
}

BOOST_AUTO_TEST_CASE(a_wrong_shortcut_falls_back)
{
    writeText(lib + "/Zarn.data.lnk", std::string("L\0\0\0", 4));
    ZarnTest::LogCapture log;
    BOOST_CHECK_EQUAL(resolve(DM::kFolderData), userData() + "k-vz/Zarn/Data/");
    BOOST_CHECK(log.contains("WRONG Link " + lib + "/Zarn.data.lnk"));
}

// A link beside the library (VST2) or in a bundle's Resources (VST3) that leads nowhere, or to
// a folder the user cannot write: the user hears of it once (standard error, the log, a message
// box for the editor); a broken link is passed over, an unwritable folder still used.
struct LinkFaultCase {
    const char* name;
    const char* where; // the link, below the scratch folder
    const char* target;
    bool used;
    const char* reported;
};
std::ostream& operator<<(std::ostream& s, const LinkFaultCase& c)
{
    return s << c.name;
}
const LinkFaultCase kLinkFaults[] = {
    { "broken beside", "lib/Zarn.data", "gone/away", false, "which is not a folder" },
    { "broken in a bundle", "Resources/Zarn.data", "gone/away", false, "which is not a folder" },
    { "to a file", "lib/Zarn.data", "a-file", false, "which is not a folder" },
    { "unwritable", "lib/Zarn.data", "/proc/1", true, "cannot be written" },
};

BOOST_DATA_TEST_CASE_F(
    LibraryBeside, a_faulty_data_folder_link_is_reported_once, bdata::make(kLinkFaults), c)
{
    writeText(*this / "a-file", "x");
    const std::string link = *this / c.where;
    fs::create_directories(fs::path(link).parent_path());
    const std::string target = c.target[0] == '/' ? std::string(c.target) : *this / c.target;
    fs::create_symlink(target, link);
    if (c.used)
        BOOST_TEST_REQUIRE(::access(target.c_str(), W_OK | X_OK) != 0);
    KT_MessageBox::takePending();
    ZarnTest::LogCapture log;
    std::string found;
    const std::string printed = ZarnTest::captureStderr([&] {
        found = DM::getAltDirString().toUtf8();
        DM::getAltDirString(); // a second search says nothing new
    });
    BOOST_TEST(ZarnTest::countOf(printed, "Zarn: ") == 1u);
    BOOST_TEST(printed.find(c.reported) != std::string::npos);
    BOOST_TEST(printed.find(link) != std::string::npos);
    BOOST_TEST(log.contains(c.reported));
    const std::vector<KT_MessageBox::Box> boxes = KT_MessageBox::takePending();
    BOOST_TEST_REQUIRE(boxes.size() == 1u);
    BOOST_TEST(boxes[0].text.find(c.reported) != std::string::npos);
    BOOST_TEST(DM::isUsingAlternateDir() == c.used);
    if (c.used) {
        BOOST_TEST(found == lib + "/Zarn.data/");
    } else {
        BOOST_TEST(found.empty());
        BOOST_TEST(resolve(DM::kFolderData) == userData() + "k-vz/Zarn/Data/");
    }
}

BOOST_AUTO_TEST_CASE(the_found_folder_is_kept_when_a_later_search_fails)
{
    fs::create_directories(lib + "/Zarn.data");
    BOOST_CHECK_EQUAL(DM::getAltDirString().toUtf8(), lib + "/Zarn.data/");
    fs::remove_all(lib + "/Zarn.data");
    BOOST_CHECK_EQUAL(DM::getAltDirString().toUtf8(), lib + "/Zarn.data/");
    BOOST_CHECK(!DM::isUsingAlternateDir());
}

BOOST_DATA_TEST_CASE(kinds_below_the_data_folder, bdata::make(kKinds), c)
{
    fs::create_directories(lib + "/Zarn.data");
    BOOST_CHECK_EQUAL(
        resolve(c.kind, c.variant, "Zarn", c.sub), lib + "/Zarn.data/" + c.belowDataFolder);
}

BOOST_DATA_TEST_CASE(kinds_below_the_user_data_folder, bdata::make(kKinds), c)
{
    BOOST_CHECK_EQUAL(resolve(c.kind, c.variant, "Zarn", c.sub), userData() + c.belowUserData);
}

BOOST_AUTO_TEST_CASE(shell_kinds_and_kinds_without_folder)
{
    BOOST_CHECK_EQUAL(resolve(DM::kFolderDocuments, 1), FileTest::home() + "/Documents/");
    BOOST_CHECK_EQUAL(resolve(DM::kFolderDocuments, 2), FileTest::home() + "/Documents/");
    BOOST_CHECK_EQUAL(resolve(DM::kFolderDesktop, 1), FileTest::home() + "/Desktop/");
    for (int kind : { 11, 14, 0, 99 }) {
        KT_Directory folder(std::string("/untouched"));
        int error = -1;
        DM::getFolder(error, folder, kind, 2, DM::kMakerName, "Zarn", nullptr);
        BOOST_CHECK_EQUAL(error, 0);
        BOOST_CHECK_EQUAL(folder.getPathUtf8(), "/untouched/");
    }
    KT_Directory folder;
    BOOST_CHECK_EQUAL(DM::getShellFolder(folder, 0x7777), KT_FileErrors::kInvalidParameter);
}

BOOST_AUTO_TEST_CASE(nks_needs_a_sub_product)
{
    ZarnTest::LogCapture log;
    KT_Directory folder;
    int error = 0;
    BOOST_CHECK_EXCEPTION(
        DM::getFolder(error, folder, DM::kFolderNKS, 2, DM::kMakerName, "Zarn", nullptr),
        const char*, [](const char* m) {
            return std::string(m)
                == "Assert failed at KT_Files/KT_DirectoryManager_Win line 492: \"false\"";
        });
    BOOST_CHECK(log.contains("NKS needs pSubProduct to be passed"));
}

BOOST_AUTO_TEST_CASE(a_file_in_the_way_ends_the_resolution)
{
    fs::remove_all(userData() + "k-vz");
    fs::create_directories(userData() + "k-vz");
    writeText(userData() + "k-vz/Zarn", "a file named like the product folder");
    int error = 0;
    const std::string reached = resolve(DM::kFolderData, 2, "Zarn", nullptr, &error);
    BOOST_CHECK_EQUAL(error, KT_FileErrors::kFileExists);
    BOOST_CHECK_EQUAL(reached, userData() + "k-vz/");
    fs::remove(userData() + "k-vz/Zarn");

    // The preset database goes on without the maker folder.
    fs::remove_all(userData() + "k-vz");
    writeText(userData() + "k-vz", "a file named like the maker folder");
    BOOST_CHECK_EQUAL(resolve(DM::kFolderPresetDatabase), userData() + "PresetDatabase/");
    fs::remove(userData() + "k-vz");
    fs::remove_all(userData() + "PresetDatabase");

    int nameError = 0;
    KT_Directory folder;
    DM::getFolder(nameError, folder, DM::kFolderData, 2, DM::kMakerName, nullptr, nullptr);
    BOOST_CHECK_EQUAL(nameError, KT_FileErrors::kInvalidParameter);
}

BOOST_AUTO_TEST_CASE(folder_paths_by_index)
{
    fs::create_directories(lib + "/Zarn.data");
    const std::string d = lib + "/Zarn.data/";
    auto text = [](const std::u16string& s) { return KT_String(s).toUtf8(); };
    BOOST_CHECK_EQUAL(
        text(DM::makeFolderPath(1, 0, u"k-vz", u"Zarn", u"")), d + "UserPresets/Zarn/");
    BOOST_CHECK_EQUAL(text(DM::makeFolderPath(1, 1, u"k-vz", u"Zarn", u"Sub")), d + "Presets/Sub/");
    BOOST_CHECK_EQUAL(text(DM::makeFolderPath(5, 1, u"k-vz", u"Zarn", u"")), d + "Tunefiles/");
    BOOST_CHECK_EQUAL(
        text(DM::makeFolderPath(13, 1, u"k-vz", u"Zarn", u"")), d + "PresetDatabase/");
    BOOST_CHECK_EQUAL(
        text(DM::makeFolderPath(-1, 1, u"k-vz", u"Zarn", u"")), d + "PresetDatabase/");
    writeText(d + "Modules", "a file in the way");
    BOOST_CHECK(DM::makeFolderPath(2, 1, u"k-vz", u"Zarn", u"").empty());
}

BOOST_AUTO_TEST_CASE(module_folders)
{
    fs::create_directories(lib + "/Zarn.data");
    const std::u16string folder = DM::SFindModuleDirectory(1, u"k-vz", u"Zarn", u"", u"Osc A");
    BOOST_CHECK_EQUAL(KT_String(folder).toUtf8(), lib + "/Zarn.data/Modules/Osc A");
    BOOST_CHECK(fs::is_directory(lib + "/Zarn.data/Modules/Osc A"));
    BOOST_CHECK(DM::findFolderCaseInsensitive(1, u"k-vz", u"Zarn", u"", u"Osc A") == folder);

    ZarnTest::LogCapture log;
    BOOST_CHECK(DM::SFindModuleDirectory(1, u"k-vz", u"Zarn", u"", u"../escape").empty());
    BOOST_CHECK(DM::SFindModuleDirectory(1, u"k-vz", u"Zarn", u"", u"..").empty());
    BOOST_CHECK(log.contains("SFindModuleDirectory failed for module :../escape"));
    BOOST_CHECK(!fs::exists(lib + "/Zarn.data/escape"));
}

BOOST_AUTO_TEST_CASE(two_threads_resolve_at_once)
{
    std::vector<std::string> results(8);
    std::vector<int> errors(8, -1);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i) {
        threads.emplace_back([&, i] {
            KT_Directory folder;
            DM::getFolder(
                errors[i], folder, DM::kFolderTuningFiles, 2, DM::kMakerName, "Zarn", nullptr);
            results[i] = folder.getPathUtf8();
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (size_t i = 0; i < results.size(); ++i) {
        BOOST_CHECK_EQUAL(errors[i], 0);
        BOOST_CHECK_EQUAL(results[i], userData() + "k-vz/Zarn/Tunefiles/");
    }
}

BOOST_AUTO_TEST_CASE(real_library_path_is_this_executable)
{
    KT_Platform::setLibraryPathOverride("");
    const std::string self = KT_Platform::libraryPath();
    BOOST_CHECK(!self.empty());
    BOOST_CHECK(fs::equivalent(self, "/proc/self/exe"));
}

BOOST_AUTO_TEST_SUITE_END()
