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
#include "tests/support/TestLog.h"
#include "tests/vst3/Vst3LocalInstance.h"
#include "tools/pluginhost/Vst3HostObjects.h"

#include <boost/test/unit_test.hpp>

#include <cstdio>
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

/** A JSON string literal of the bytes (the state is ASCII text). */
std::string nksExportJson(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(byte));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string nksExportJsonList(const std::vector<std::string>& items)
{
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i)
        out += (i > 0 ? ", " : "") + nksExportJson(items[i]);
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
        json += nksExportJson(property.getDefinition().getName()) + ": "
            + nksExportJson(property.stringValue) + ", ";
    json += "\"bankchain\": " + nksExportJsonList(data.soundInfo().getBankChain());
    std::string types;
    for (const std::vector<std::string>& type : data.soundInfo().getTypes())
        types += (types.empty() ? "" : ", ") + nksExportJsonList(type);
    json += ", \"types\": [" + types + "]";
    if (!data.soundInfo().getModes().empty())
        json += ", \"modes\": " + nksExportJsonList(data.soundInfo().getModes());
    return json + "}";
}

/**
 * The controller pages as the reader must find them, from the audio manager's own page list:
 * per knob its published index and name, the section's name at the section's first knob.
 */
std::string nksExportExpectedPages(KT_AudioMan& audioMan, int32_t& pageCount)
{
    std::vector<KT_ControllerLayoutPage> pages;
    audioMan.updateAutomappings(5, 8, pages);
    pageCount = int32_t(pages.size());
    std::string slots;
    for (size_t p = 0; p < pages.size(); ++p) {
        int32_t s = 0;
        for (const KT_ControllerLayoutPageSection& section : pages[p].getSections()) {
            bool first = true;
            for (const KT_ControllerLayoutParameter& knob : section.getParameters()) {
                if (s >= 8)
                    break;
                const ::ParameterInfo* record = knob.getParameter();
                BOOST_REQUIRE(record != nullptr);
                BOOST_REQUIRE(record->hostIndex >= 0);
                slots += (slots.empty() ? "" : ", ")
                    + nksExportJson(std::to_string(p) + "/" + std::to_string(s++))
                    + ": {\"id\": " + std::to_string(record->hostIndex)
                    + ", \"name\": " + nksExportJson(knob.getName())
                    + (first ? ", \"section\": " + nksExportJson(section.getName()) : "")
                    + ", \"autoname\": false, \"vflag\": false}";
                first = false;
            }
        }
    }
    return "{" + slots + "}";
}

/** Runs the separate reader; its output ("ok" or the first fault). */
std::string nksExportCheck(const fs::path& file, const fs::path& expected)
{
#ifndef ZARN_PYTHON_MSGPACK
    return "no python3 with the msgpack package was found when the build was configured";
#else
    const std::string command = std::string(ZARN_PYTHON_MSGPACK) + " " + ZARN_NKS_CHECK_SCRIPT
        + " '" + file.string() + "' '" + expected.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "popen failed";
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    ::pclose(pipe);
    return output;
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
    const std::string pages = nksExportExpectedPages(*audioMan, pageCount);
    BOOST_TEST(pageCount > 0);
    const KT_Tags::Description* tags
        = list.getAttachedDatabase() ? &list.getTagDescription() : nullptr;
    const fs::path expected = fs::path(ZarnTest::home()) / "nks-export-expected.json";
    {
        std::ofstream out(expected);
        out << "{\"NISI\": " << nksExportExpectedSoundInfo("Night Lead", state, tags)
            << ", \"NICA\": {\"pages\": " << pageCount << ", \"slots\": " << pages << "}"
            << ", \"PLID\": {\"VST.magic\": " << int32_t(KT_fourCC("ZaRn")) << "}"
            << ", \"PCHK\": " << nksExportJson("#pgm=Night Lead\n" + state) << "}";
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
