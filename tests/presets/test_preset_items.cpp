// Preset list items: names and suffixes taken from files, display names by format, ordering,
// full paths and the rules of moving.

#include "KT_Files/KT_File.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "tests/presets/PresetFolderFixtures.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

namespace PresetItemTests {

namespace fs = std::filesystem;
using PresetFolderFixtures::assertsWith;

struct FileCase {
    const char* file;
    const char* name;
    const char* suffix;
    const char* displayName;
};

// What the directory listing gives and how the list shows it.
const FileCase kFileCases[] = {
    { "Pad.vzp", "Pad", ".vzp", "Pad" },
    { "Scale.tun", "Scale", ".tun", "Scale" },
    { "Pad.aupreset", "Pad", ".aupreset", "Pad (AU)" },
    { "Pad.vstpreset", "Pad", ".vstpreset", "Pad (VST3)" },
    { "Pad.fxp", "Pad", ".fxp", "Pad (VST)" },
    { "Pad.nksf", "Pad", ".nksf", "Pad (NKS)" },
    // Suffixes compare case-sensitively: an upper-case one is shown like an unknown one.
    { "Pad.VZP", "Pad", ".VZP", "Pad.VZP" },
    { "Pad.NKSF", "Pad", ".NKSF", "Pad.NKSF" },
    { "Pad.txt", "Pad", ".txt", "Pad.txt" },
    { "a.b.vzp", "a.b", ".vzp", "a.b" },
    { "Plain", "Plain", "", "Plain" },
    { "Grüße Bass.fxp", "Grüße Bass", ".fxp", "Grüße Bass (VST)" },
    // A name that begins with "." is all stem, as the path type splits it.
    { ".hidden", ".hidden", "", ".hidden" },
};

BOOST_AUTO_TEST_SUITE(PresetListItems)

BOOST_AUTO_TEST_CASE(ItemsFromFilesTakeNameSuffixAndDisplayName)
{
    const fs::path folder = fs::path("/presets") / "Local" / "Sub";
    int64_t index = 0;
    for (const FileCase& c : kFileCases) {
        BOOST_TEST_CONTEXT(c.file)
        {
            const PresetListItem item(
                index, folder / presetPathFromUtf8(c.file), path("\\Local\\Sub"), nullptr);
            BOOST_TEST(item.getName() == c.name);
            BOOST_TEST(item.getSuffix() == c.suffix);
            BOOST_TEST(item.getDisplayName() == c.displayName);
            BOOST_TEST(item.getPresetID() == index);
            BOOST_TEST(item.getFavourite() == -1);
            BOOST_TEST(item.getFolderPath() == folder);
            BOOST_TEST((item.getTreePath() == path("\\Local\\Sub")));
            // Name and suffix make the file name again.
            BOOST_TEST(item.getFullPath() == folder / presetPathFromUtf8(c.file));
        }
        ++index;
    }
}

BOOST_AUTO_TEST_CASE(ItemsFromDescriptionsKeepThem)
{
    PresetDescription d;
    d.mPresetID = 4711;
    d.mName = "Warm [Pad]";
    d.mSuffix = ".vstpreset";
    d.mFolderPath = "/lib/User";
    d.mTreePath = path("\\User");
    d.mFavourite = 98;
    PresetListItem item(d, nullptr);
    BOOST_TEST(item.getPresetID() == 4711);
    BOOST_TEST(item.getDisplayName() == "Warm [Pad] (VST3)");
    BOOST_TEST(item.getFavourite() == 98);
    BOOST_TEST(item.getFullPath() == fs::path("/lib/User/Warm [Pad].vstpreset"));
    item.setFavourite(0);
    BOOST_TEST(item.getFavourite() == 0);
    BOOST_TEST(item.getDescription().mFavourite == 0);
}

BOOST_AUTO_TEST_CASE(MarksFromOneThousandOnMakeNoItem)
{
    for (const int32_t mark : { 999, 1000, 5000 }) {
        BOOST_TEST_CONTEXT("mark " << mark)
        {
            PresetDescription d;
            d.mName = "X";
            d.mSuffix = ".vzp";
            d.mFavourite = mark;
            if (mark < 1000)
                BOOST_CHECK_NO_THROW(PresetListItem(d, nullptr));
            else
                BOOST_CHECK_EXCEPTION(PresetListItem(d, nullptr), const char*,
                    assertsWith("static_cast<int>(mDesc->mFavourite) < 1000"));
        }
    }
}

BOOST_AUTO_TEST_CASE(FullPathHasOneSeparator)
{
    for (const char* folder : { "/lib/Local", "/lib/Local/" }) {
        BOOST_TEST_CONTEXT(folder)
        {
            PresetDescription d;
            d.mName = "Pad";
            d.mSuffix = ".vzp";
            d.mFolderPath = folder;
            const PresetListItem item(d, nullptr);
            BOOST_TEST(item.getFullPath().lexically_normal() == fs::path("/lib/Local/Pad.vzp"));
            BOOST_TEST(item.getFullPath().string().find("//") == std::string::npos);
        }
    }
}

BOOST_AUTO_TEST_CASE(OpenFileReadsTheItemSFile)
{
    PresetFolderFixtures::ScratchDir scratch("item-open");
    const fs::path file = scratch.file("Bass Ä.vzp", "state text");
    const PresetListItem item(0, file, path("\\Local"), nullptr);
    const std::unique_ptr<KT_File> opened = item.openFile();
    BOOST_REQUIRE(opened);
    BOOST_TEST(opened->getPathUtf8() == presetPathToUtf8(file));
}

BOOST_AUTO_TEST_CASE(SortingIsAsciiCaseInsensitiveAndStable)
{
    // Directory order: each name's position is its id, so the result shows who came first.
    const std::vector<std::string> files
        = { "bass.vzp", "Zeta.vzp", "Bass.vzp", "alpha.vzp", "BASS.fxp", "Alpha.vzp", "_x.vzp" };
    PresetList list;
    int64_t index = 0;
    for (const std::string& file : files)
        list.emplace_back(index++, fs::path("/d") / file, path("\\Local"), nullptr);
    sortPresetListByDisplayName(list);
    std::vector<std::string> shown;
    std::vector<int64_t> ids;
    for (const PresetListItem& item : list) {
        shown.push_back(item.getDisplayName());
        ids.push_back(item.getPresetID());
    }
    // Letters compare lowered, so "_" (0x5f) comes before them; "bass" before "BASS (VST)".
    const std::vector<std::string> expectedShown
        = { "_x", "alpha", "Alpha", "bass", "Bass", "BASS (VST)", "Zeta" };
    const std::vector<int64_t> expectedIDs = { 6, 3, 5, 0, 2, 4, 1 };
    BOOST_TEST(shown == expectedShown, boost::test_tools::per_element());
    BOOST_TEST(ids == expectedIDs, boost::test_tools::per_element());

    // Many equal names (past the sizes a sort handles by plain insertion): the directory order
    // stays among them.
    PresetList many;
    const char* const variants[] = { "pad", "PAD", "Pad", "keys", "Keys" };
    for (int64_t i = 0; i < 60; ++i)
        many.emplace_back(
            i, fs::path("/d") / (std::string(variants[i % 5]) + ".vzp"), path("\\Local"), nullptr);
    sortPresetListByDisplayName(many);
    // 24 "keys" in any case first, then 36 "pad", each group in ascending ids.
    for (size_t i = 0; i < many.size(); ++i) {
        BOOST_TEST_CONTEXT("position " << i)
        {
            const std::string& name = many[i].getDisplayName();
            BOOST_TEST((i < 24 ? name.size() == 4 : name.size() == 3));
            if (i != 0 && i != 24)
                BOOST_TEST(many[i - 1].getPresetID() < many[i].getPresetID());
        }
    }
}

BOOST_AUTO_TEST_CASE(MovingTransfersDescriptionAndFolder)
{
    PresetDescription d;
    d.mPresetID = 7;
    d.mName = "Lead";
    d.mSuffix = ".fxp";
    PresetVirtualFolder owner("Owner");
    PresetFolder* folder = &owner;
    PresetListItem a(d, folder);
    PresetListItem b(std::move(a));
    BOOST_TEST(b.hasDescription());
    BOOST_TEST(b.getDisplayName() == "Lead (VST)");
    BOOST_TEST(b.getFolder() == folder);
    BOOST_TEST(!a.hasDescription());
    BOOST_CHECK_EXCEPTION(a.getName(), const char*, assertsWith("mDesc"));

    PresetDescription other;
    other.mName = "Other";
    other.mSuffix = ".vzp";
    PresetListItem c(other, nullptr);
    c = std::move(b);
    BOOST_TEST(c.getPresetID() == 7);
    BOOST_TEST(c.getDisplayName() == "Lead (VST)");
    BOOST_TEST(c.getFolder() == folder);
    BOOST_TEST(!b.hasDescription());

    // A list of items survives its growth (items move when the vector reallocates).
    PresetList list;
    for (int i = 0; i < 20; ++i) {
        PresetDescription e;
        e.mPresetID = i;
        e.mName = "N" + std::to_string(i);
        e.mSuffix = ".aupreset";
        list.emplace_back(e, nullptr);
    }
    for (int i = 0; i < 20; ++i)
        BOOST_TEST(list[size_t(i)].getDisplayName() == "N" + std::to_string(i) + " (AU)");
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace PresetItemTests
