// Saving the instrument's preset as an NKS sound file through its preset list (save format 3):
// the sound information from the state's meta header and the library's NKS map, the host's
// controller pages, the program line before the state; and the failures (no pages) that leave
// an existing file byte for byte as it was, with "Saving file failed" shown.

#include "KT_Files/NKS/NKS_Data.h"
#include "KT_Files/NKS/NKS_KeyDefinitions.h"
#include "KT_Files/NKS/NKS_Reader.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "tests/presets/PresetListTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace PresetListTest;

std::string nksSaveRead(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> nksSaveNames(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

/** The headless host, with one page of two knobs when `pages` is set. */
class NksSaveHost : public HeadlessPresetHost {
public:
    using HeadlessPresetHost::HeadlessPresetHost;
    void addControllerPages(ControllerAssignmetChunk& chunk) override
    {
        if (!pages)
            return;
        chunk.addPage();
        ParameterAssignmetChunk& cutoff = chunk.getParameter(0, 0);
        cutoff.setIntProperty(&ParameterAssignmetChunkProperty::ID, 7);
        cutoff.setStringProperty(&ParameterAssignmetChunkProperty::NAME, "Cutoff");
        cutoff.setStringProperty(&ParameterAssignmetChunkProperty::SECTION, "Filter");
    }
    bool pages = true;
};

/** A state with a meta header the library's tags and NKS map understand. */
constexpr const char* kNksSaveState = "/*@Meta\nAuthor:\n'Ann'\nDescription:\n'warm\\rlead'\n"
                                      "Categories:\n'Pad:Warm'\nFeatures:\n'Mono'\n*/\n"
                                      "#cm=VCF1\nFreq=0.5\n";

constexpr const char* kNksSaveMap = "Synth\n"
                                    "Type | Pad | Warm | Synth Pad | Basic Pad\n"
                                    "Feature | Mono | Monophonic\n";

/** The main list of a library of its own over Local, saving as NKS, with an old Pad.nksf in
 * the folder NKS hosts scan. */
struct NksSaveFixture {
    NksSaveFixture()
    {
        writeText(library.dataFolder() / (library.subProduct() + ".nksmap"), kNksSaveMap);
        auto host = std::make_unique<NksSaveHost>(library.dataFolder());
        host->pluginInfo() = library.host->pluginInfo();
        host->pluginInfo().numInputs = 0;
        host->setPluginMagic(int32_t(KT_fourCC("ZaRn")));
        library.host = std::move(host);
        local = library.localDirectory();
        library.host->getPreferences()->setPreferenceValue(
            "PresetBrowser", "Always Save Into User Folder", "NO", 0, 1, nullptr, false, false);
        list = library.makeList("Presets");
        nks = list->getNksPresetPath("");
        BOOST_REQUIRE(!nks.empty());
        writeText(nks / "Pad.nksf", old);
        library.host->setIntegerSetting(
            ModulePresetList::kSaveFormatSetting, ModulePresetList::kSaveNks);
        library.host->setModuleState("Presets", kNksSaveState);
        list->updatePresetList(list->getLocalFolder(), true);
        library.host->clearRecords();
    }
    NksSaveHost& host() { return static_cast<NksSaveHost&>(*library.host); }

    Library library;
    fs::path local;
    fs::path nks;
    std::unique_ptr<ModulePresetList> list;
    const std::string old = "RIFF an older sound, kept byte for byte";
};

} // namespace

BOOST_AUTO_TEST_SUITE(NksExportSave)

BOOST_AUTO_TEST_CASE(a_saved_sound_holds_the_header_the_pages_and_the_program_line)
{
    NksSaveFixture f;
    const std::set<std::string> names = nksSaveNames(f.nks);
    const std::set<std::string> localNames = nksSaveNames(f.local);
    const size_t listed = f.list->getPresetCount();
    BOOST_REQUIRE(f.list->savePreset("Pad", true, false));
    BOOST_TEST(nksSaveNames(f.nks) == names); // replaced, no temporary left
    // The export lands where NKS hosts look, not in the preset tree, and the list stays.
    BOOST_TEST(nksSaveNames(f.local) == localNames);
    BOOST_TEST(f.list->getPresetCount() == listed);

    NKS_Data data;
    BOOST_REQUIRE(NKS_Reader::readFile((f.nks / "Pad.nksf").string(), 0, data));
    const SoundInfoChunk& info = data.soundInfo();
    BOOST_TEST(info.getStringProperty(&SoundInfoChunkProperty::NAME) == "Pad");
    BOOST_TEST(info.getStringProperty(&SoundInfoChunkProperty::VENDOR) == "k-vz");
    BOOST_TEST(info.getStringProperty(&SoundInfoChunkProperty::DEVICE_TYPE) == "INST");
    BOOST_TEST(info.getStringProperty(&SoundInfoChunkProperty::AUTHOR) == "Ann");
    BOOST_TEST(info.getStringProperty(&SoundInfoChunkProperty::COMMENT) == "warm\nlead\n\n");
    BOOST_TEST(info.getBankChain() == std::vector<std::string> { f.library.subProduct() });
    BOOST_REQUIRE(info.getTypes().size() == 1u);
    BOOST_TEST(info.getTypes()[0] == (std::vector<std::string> { "Synth Pad", "Basic Pad" }));
    BOOST_TEST(info.getModes() == (std::vector<std::string> { "Monophonic", "Synthetic" }));
    BOOST_TEST(data.pluginInfo().getIntProperty(&PluginInfoChunkProperty::VST_MAGIC)
        == int32_t(KT_fourCC("ZaRn")));
    BOOST_REQUIRE(data.controllerAssignments().getPageCount() == 1);
    const std::vector<uint8_t>& state = data.getPluginState();
    BOOST_TEST(
        std::string(state.begin(), state.end()) == std::string("#pgm=Pad\n") + kNksSaveState);
    // The instrument now carries the exported name.
    BOOST_TEST(f.list->getCurrentPresetName() == "Pad");
    BOOST_TEST(f.list->getCurrentPresetSuffix() == ".nksf");
    BOOST_TEST((f.host().parameter("PCore", "PFile") == std::optional<std::string>("Pad.nksf")));
}

BOOST_AUTO_TEST_CASE(failed_exports_leave_the_old_file_as_it_was)
{
    struct Case {
        const char* name;
        bool pages;
        const char* vendorProduct; ///< the product name (the bank chain's entry)
        const char* logged;
        bool direct; ///< the export itself, into the folder found before
    };
    const Case cases[] = {
        { "no pages", false, nullptr, "Error while trying to write nks file! no pages!", false },
        // Without a product name there is no folder for NKS hosts to scan ...
        { "no product name", true, "", "writePresetFile 'Pad': no NKS preset folder", false },
        // ... and no bank chain: the conversion refuses the sound.
        { "no bank chain", true, "", "convert returned false with Preset Pad", true },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            NksSaveFixture f;
            f.host().pages = c.pages;
            if (c.vendorProduct != nullptr)
                f.host().pluginInfo().productName[0] = '\0';
            const std::set<std::string> names = nksSaveNames(f.nks);
            const std::string current = f.list->getCurrentPresetName();
            const std::optional<std::string> file = f.host().parameter("PCore", "PFile");
            const ZarnTest::LogCapture log;
            if (c.direct)
                BOOST_TEST(!f.list->saveNksPreset("Pad", f.nks / "Pad.nksf"));
            else
                BOOST_TEST(!f.list->savePreset("Pad", true, false));
            BOOST_TEST(log.contains(c.logged), log.text());
            BOOST_TEST(nksSaveRead(f.nks / "Pad.nksf") == f.old);
            BOOST_TEST(nksSaveNames(f.nks) == names);
            BOOST_TEST(f.list->getCurrentPresetName() == current);
            BOOST_TEST((f.host().parameter("PCore", "PFile") == file));
            std::vector<std::string> titles;
            for (const HeadlessPresetHost::MessageBox& box : f.host().getMessageBoxes())
                titles.push_back(box.title);
            // The save names the failure; the export alone leaves that to its caller.
            BOOST_TEST(titles
                == (c.direct ? std::vector<std::string> {}
                             : std::vector<std::string> { "Saving file failed" }));
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
