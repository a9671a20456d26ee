// The NKS export of a VST3 instance (no VST2 code involved): the instrument's preset list saves
// its state as an NKS sound file with the audio manager's controller pages; a separate reader
// (Python with msgpack) accepts the file, and the file loads back into a fresh instance through
// the preset loader with the same parameter values.

#include "KT_Files/NKS/NKS_Data.h"
#include "KT_Files/NKS/NKS_KeyDefinitions.h"
#include "KT_Files/NKS/NKS_PresetConverter.h"
#include "KT_Files/Presets/KT_Tags.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "KT_VST3/KT_VST3_Processor.h"
#include "KT_VST3/KT_VST3_ViewInterface.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Parameters/KT_ControllerLayoutPage.h"
#include "tests/support/NksPagesJson.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestLog.h"
#include "tests/vst3/Vst3LocalInstance.h"
#include "tools/pluginhost/Vst3HostObjects.h"

#include <boost/test/unit_test.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

/** An instance made here, named for this test's host. */
class NksExportInstance : public Vst3LocalInstance {
public:
    NksExportInstance()
        : Vst3LocalInstance("Zarn NKS Export Test Host")
    {
    }
};

std::string nksExportRead(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string nksExportJsonList(const std::vector<std::string>& items)
{
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i)
        out += (i > 0 ? ", " : "") + JsonText::quoted(items[i]);
    return out + "]";
}

/** The sound information as the reader must find it: what the conversion makes of the state. */
std::string nksExportExpectedSoundInfo(
    const std::string& name, const std::string& state, const KT_Tags::Description* tags)
{
    NKS_Data data;
    const NKS_PresetInfo info { name, "k-vz", "INST", { "Zarn" } };
    BOOST_REQUIRE(NKS_PresetConverter::convert(&data, info,
        tags != nullptr ? &tags->getNksMapping() : nullptr, state.data(), state.size(), tags));
    std::string json = "{";
    for (const MsgPackProperty& property : data.soundInfo().getProperties())
        json += JsonText::quoted(property.getDefinition().getName()) + ": "
            + JsonText::quoted(property.stringValue) + ", ";
    json += "\"bankchain\": " + nksExportJsonList(data.soundInfo().getBankChain());
    std::string types;
    for (const std::vector<std::string>& type : data.soundInfo().getTypes())
        types += (types.empty() ? "" : ", ") + nksExportJsonList(type);
    json += ", \"types\": [" + types + "]";
    if (!data.soundInfo().getModes().empty())
        json += ", \"modes\": " + nksExportJsonList(data.soundInfo().getModes());
    return json + "}";
}

/** Runs the separate reader; its output ("ok" or the first fault). */
std::string nksExportCheck(const fs::path& file, const fs::path& expected)
{
#ifndef ZARN_PYTHON_MSGPACK
    return "no python3 with the msgpack package was found when the build was configured";
#else
    return ZarnTest::runProgram(
        { ZARN_PYTHON_MSGPACK, ZARN_NKS_CHECK_SCRIPT, file.string(), expected.string() })
        .output;
#endif
}

} // namespace

BOOST_AUTO_TEST_SUITE(vst3_nks_export)

BOOST_AUTO_TEST_CASE(an_export_holds_pages_and_the_state_and_loads_back)
{
    NksExportInstance first;
    first.controller()->setParamNormalized(0, 0.3);
    first.controller()->setParamNormalized(14, 0.75);
    first.controller()->setParamNormalized(96, 0.2);
    const std::vector<double> expectedValues = first.values();
    ModulePresetList& list = first.presets();

    // Saved as the save box saves it with the NKS format chosen.
    first.view().setIntegerSetting(
        ModulePresetList::kSaveFormatSetting, ModulePresetList::kSaveNks);
    const fs::path file = list.getNksPresetPath("Night Lead.nksf");
    BOOST_REQUIRE(!file.empty());
    const std::string state = first.stateText();
    BOOST_REQUIRE(!state.empty());
    BOOST_REQUIRE(list.savePreset("Night Lead", true, false));
    BOOST_REQUIRE(fs::exists(file));

    int32_t pageCount = 0;
    KT_AudioMan* audioMan = first.view().getAudioMan();
    BOOST_REQUIRE(audioMan != nullptr);
    int32_t unsetCount = 0;
    const std::string pages = NksPagesJson::expectedPages(*audioMan, pageCount, unsetCount);
    // Every knob of the instrument's pages has a published parameter.
    BOOST_TEST(unsetCount == 0);
    BOOST_TEST(pageCount > 0);
    const KT_Tags::Description* tags
        = list.getAttachedDatabase() ? &list.getTagDescription() : nullptr;
    const fs::path expected = fs::path(ZarnTest::home()) / "nks-export-expected.json";
    {
        std::ofstream out(expected);
        out << "{\"NISI\": " << nksExportExpectedSoundInfo("Night Lead", state, tags)
            << ", \"NICA\": {\"pages\": " << pageCount << ", \"slots\": " << pages << "}"
            << ", \"PLID\": {\"VST.magic\": " << int32_t(KT_fourCC("ZaRn")) << "}"
            << ", \"PCHK\": " << JsonText::quoted("#pgm=Night Lead\n" + state) << "}";
    }
    BOOST_TEST(nksExportCheck(file, expected) == "ok\n");

    NksExportInstance fresh;
    BOOST_TEST_REQUIRE(fresh.values() != expectedValues);
    ModulePresetList& freshList = fresh.presets();
    const PresetListItem item(0, file, path("\\Local"), freshList.getLocalFolder());
    BOOST_REQUIRE(freshList.loadPreset(item, false));
    BOOST_TEST(fresh.values() == expectedValues, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(an_export_replaces_a_file_whole_and_makes_no_folder)
{
    NksExportInstance instance;
    ModulePresetList& list = instance.presets();
    const fs::path folder = fs::path(ZarnTest::home()) / "nks-export-failure";
    fs::create_directories(folder);
    const fs::path file = folder / "Old.nksf";
    const std::string old = "an older sound, kept byte for byte";
    std::ofstream(file, std::ios::binary) << old;

    // A folder that is missing is not made; an existing file is replaced whole.
    BOOST_TEST(!list.saveNksPreset("Old", folder / "missing" / "Old.nksf"));
    BOOST_TEST(!fs::exists(folder / "missing"));
    BOOST_TEST(list.saveNksPreset("Old", file));
    BOOST_TEST(nksExportRead(file).rfind("RIFF", 0) == 0);
    std::vector<fs::path> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename());
    BOOST_TEST(left.size() == 1u);
}

BOOST_AUTO_TEST_SUITE_END()
