// The view interface's module preset lists and their host: lists made through the preset
// manager, found and cleared; the module state a module preset holds; tuning lists; the preset
// name a state load brings back; the text and flag parameters; the patch export read back by
// Python's XML parser; and the editor services the lists reach through KT_ViewPresetHost.

#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestLog.h"

#include "KT_Editor/Presets/KT_ViewPresetHost.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "KT_Files/Presets/KT_PresetManager.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "ObjectLibrary/KT_PreferencesView.h"

#include <boost/test/unit_test.hpp>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vi_presets_tests {

using ViewRig::RecordingControl;
using ViewRig::RigAudioMan;
using ViewRig::RigViewMan;
using ZarnTest::LogCapture;

/** A view interface that keeps the data it sets and the states it is given. */
class VpView : public ViewRig::RigView {
public:
    using ViewRig::RigView::RigView;
    void setParameterFromEditor(
        int32_t index, const void* value, const KT_ParameterPort* sender = nullptr) override
    {
        const ParameterInfo* record = getParameterInfo(index, false);
        if (record != nullptr && KT_isComplexType(record->type) && value != nullptr)
            dataWrites.emplace_back(
                index, std::string(static_cast<const char*>(value), size_t(record->maxValue) + 1));
        ViewRig::RigView::setParameterFromEditor(index, value, sender);
    }
    void setStateInfo(const char* state, int32_t size, const char* module) override
    {
        applied.emplace_back(
            module != nullptr ? module : "<whole>", std::string(state, size_t(size)));
    }
    std::vector<std::pair<int32_t, std::string>> dataWrites;
    std::vector<std::pair<std::string, std::string>> applied;
};

/**
 * An instrument of a product name of its own (so its lists have folders and a database of
 * their own): a core with the module selection, instance flag, file name and a short text, an
 * envelope and a filter.
 */
struct VpRig {
    explicit VpRig(bool withCore = true)
    {
        static std::atomic<int32_t> counter { 0 };
        const std::string product = "ZarnViewLists" + std::to_string(++counter);
        KT_PluginInfo& info = *audio.getPluginInfo();
        std::snprintf(info.productName, sizeof(info.productName), "%s", product.c_str());
        std::snprintf(info.subProductName, sizeof(info.subProductName), "%s", product.c_str());
        core = audio.addModule("PCore", "Core");
        envelope = audio.addModule("ENV1", "Amp Envelope");
        filter = audio.addModule("VCF1", "Filter");
        if (withCore) {
            selMod = audio.add(core, "SelMod", "Module Select", KT_PARAM_DISCRETE, 0, 64, 0);
            instance = audio.add(core, "0Instnc", "Instance", KT_PARAM_DISCRETE, 0, 1, 0);
            file = audio.add(core, "PFile", "Preset File", KT_PARAM_COMPLEX_TEXT, 0, 256, 0);
            audio.data[file] = std::vector<char>(257, '\0');
            shortText = audio.add(core, "Tag", "Tag", KT_PARAM_COMPLEX_TEXT, 0, 8, 0);
            audio.data[shortText] = std::vector<char>(9, '\0');
        }
        attack = audio.add(envelope, "Atk", "Attack", KT_PARAM_CONTINUOUS, 0, 100, 10);
        cutoff = audio.add(filter, "Freq", "Cutoff", KT_PARAM_CONTINUOUS, 0, 127, 64);
        resonance = audio.add(filter, "Res", "Resonance", KT_PARAM_CONTINUOUS, 0, 100, 0);
        view.initializeConnections(nullptr);
    }
    ~VpRig()
    {
        view.clearModulePresetLists();
        KT_PresetManager::getInstance().releaseUnusedDatabasesForTesting();
    }
    VpRig(const VpRig&) = delete;
    VpRig& operator=(const VpRig&) = delete;

    /** The text of "PFile". */
    void setStoredName(const std::string& name)
    {
        std::vector<char>& bytes = audio.data[file];
        std::fill(bytes.begin(), bytes.end(), '\0');
        std::memcpy(bytes.data(), name.data(), std::min(name.size(), bytes.size() - 1));
    }
    /** The writes of one parameter, in order. */
    std::vector<float> writesOf(int32_t index) const
    {
        std::vector<float> values;
        for (const auto& [written, value] : audio.writes)
            if (written == index)
                values.push_back(value);
        return values;
    }
    ModulePresetList* presets()
    {
        if (view.findModulePresetList(kDefaultPresetsModuleName) == nullptr)
            view.createModulePresetList(
                kDefaultPresetsModuleName, ModulePresetList::kKindInstrument);
        return view.findModulePresetList(kDefaultPresetsModuleName);
    }

    RigAudioMan audio;
    VpView view { audio };
    int32_t core = -1, envelope = -1, filter = -1;
    int32_t selMod = -1, instance = -1, file = -1, shortText = -1;
    int32_t attack = -1, cutoff = -1, resonance = -1;
};

/** Runs the Python check of a patch export (no shell: the paths are passed as they are). */
std::pair<int, std::string> vpRunPatchCheck(const std::string& xmlFile, const std::string& rowsFile)
{
    std::pair<int, std::string> run { -1, "" };
#if defined(ZARN_PYTHON3) && defined(ZARN_PATCH_XML_CHECK_SCRIPT)
    const ZarnTest::ProgramRun done
        = ZarnTest::runProgram({ ZARN_PYTHON3, ZARN_PATCH_XML_CHECK_SCRIPT, xmlFile, rowsFile });
    run = { done.status, done.output };
#else
    BOOST_FAIL("ZARN_PYTHON3 and ZARN_PATCH_XML_CHECK_SCRIPT are set by tests/CMakeLists.txt");
#endif
    return run;
}

/** One exported parameter of the export test: the row's record as the instrument has it. */
struct VpExportParameter {
    int32_t type;
    float minimum;
    float maximum;
    float value;
};

/** The records of the export rows, in the rows' order: stepped and continuous values, a range
 *  that does not start at 0, a rounding step and an empty range. */
const VpExportParameter kVpExportParameters[] = {
    { KT_PARAM_DISCRETE, 0, 4, 2.95f }, // the export rounds up from 0.9 above a step
    { KT_PARAM_DISCRETE, 1, 8, 3 },
    { KT_PARAM_CONTINUOUS, 0, 127, 95.25f },
    { KT_PARAM_CONTINUOUS, 0, 100, 12.5f },
    { KT_PARAM_CONTINUOUS, 0, 100, 1 },
    { KT_PARAM_CONTINUOUS, 0, 100, 50 },
    { KT_PARAM_CONTINUOUS, 0, 100, 100 },
    { KT_PARAM_CONTINUOUS, -20, 20, 5 },
    { KT_PARAM_CONTINUOUS, 0, 100, 0 },
    { KT_PARAM_CONTINUOUS, 5, 5, 5 },
    { KT_PARAM_CONTINUOUS, 0, 100, 80 },
};

/** An instrument with the parameters of the export rows; `skip` leaves one row's module out
 *  (-1: none), `otherType` gives one row's parameter a type the export does not write. */
struct VpExportRig {
    VpExportRig(int32_t skip, int32_t otherType)
    {
        const std::vector<KT_View_Interface::PatchExportRow>& rows
            = KT_View_Interface::getPatchExportRows();
        BOOST_REQUIRE(rows.size() == std::size(kVpExportParameters));
        std::map<std::string, int32_t> modules;
        for (size_t r = 0; r < rows.size(); ++r) {
            if (int32_t(r) == skip)
                continue;
            const KT_View_Interface::PatchExportRow& row = rows[r];
            auto found = modules.find(row.module);
            if (found == modules.end())
                found = modules.emplace(row.module, audio.addModule(row.module, row.module)).first;
            const VpExportParameter& p = kVpExportParameters[r];
            const int32_t type = int32_t(r) == otherType ? KT_PARAM_XY : p.type;
            audio.add(
                found->second, row.parameter, row.property, type, p.minimum, p.maximum, p.value);
        }
        view.initializeConnections(nullptr);
    }
    RigAudioMan audio;
    ViewRig::RigView view { audio };
};

std::string vpText(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

} // namespace vi_presets_tests

using namespace vi_presets_tests;

BOOST_AUTO_TEST_SUITE(ViewInterfaceModulePresetLists)

BOOST_AUTO_TEST_CASE(lists_are_made_through_the_preset_manager_found_by_exact_name_and_cleared)
{
    VpRig rig;
    rig.view.createModulePresetList("Amp Envelope", ModulePresetList::kKindModule);
    rig.view.createModulePresetList("Filter", ModulePresetList::kKindModule);
    // No name, no list.
    rig.view.createModulePresetList("", ModulePresetList::kKindModule);
    rig.view.createModulePresetList(nullptr, ModulePresetList::kKindModule);
    BOOST_REQUIRE(rig.view.getModulePresetLists().size() == 2u);

    struct Lookup {
        const char* name;
        const char* found;
    };
    const Lookup lookups[] = {
        { "Amp Envelope", "Amp Envelope" },
        { "Filter", "Filter" },
        { "Amp", nullptr },
        { "Amp Envelope ", nullptr },
        { "filter", nullptr },
        { "", nullptr },
        { nullptr, nullptr },
    };
    for (const Lookup& lookup : lookups) {
        BOOST_TEST_CONTEXT((lookup.name != nullptr ? lookup.name : "<null>"))
        {
            const ModulePresetList* list = rig.view.findModulePresetList(lookup.name);
            BOOST_REQUIRE((list != nullptr) == (lookup.found != nullptr));
            if (list != nullptr) {
                BOOST_TEST(list->getName() == lookup.found);
                BOOST_TEST(list->getKind() == ModulePresetList::kKindModule);
                BOOST_TEST(list->getHost() == rig.view.getPresetHost());
            }
        }
    }

    rig.view.clearModulePresetLists();
    BOOST_TEST(rig.view.getModulePresetLists().empty());
    BOOST_TEST(rig.view.findModulePresetList("Amp Envelope") == nullptr);
}

BOOST_AUTO_TEST_CASE(lists_use_the_editors_preferences_and_go_before_the_editor)
{
    VpRig rig;
    RigViewMan viewMan(&rig.view);
    rig.view.createModulePresetList("Amp Envelope", ModulePresetList::kKindModule);
    BOOST_REQUIRE(rig.view.findModulePresetList("Amp Envelope") != nullptr);
    KT_ViewInstanceRecord* record = viewMan.getInstanceRecord();
    BOOST_REQUIRE(record != nullptr);
    BOOST_TEST(rig.view.getPresetHost()->getPreferences() == record->preferences);

    // The lists listen to the editor's preference records: they go with the editor.
    rig.view.releaseConnections();
    BOOST_TEST(rig.view.getModulePresetLists().empty());

    // Without an editor the host gives records of its own, the same ones every time.
    KT_PreferencesView* own = rig.view.getPresetHost()->getPreferences();
    BOOST_TEST(own != nullptr);
    BOOST_TEST(own != record->preferences);
    BOOST_TEST(rig.view.getPresetHost()->getPreferences() == own);
    BOOST_TEST(rig.view.getPresetHost()->getPreferencesProduct() == nullptr);
}

BOOST_AUTO_TEST_CASE(the_state_of_a_module_list_is_taken_with_its_module_selected)
{
    struct Case {
        const char* label;
        const char* list;
        int32_t kind;
        const char* asked;
        bool withCore;
        bool selects;
    };
    const Case cases[] = {
        { "module list", "Amp Envelope", ModulePresetList::kKindModule, "Amp Envelope", true,
            true },
        { "instrument kind", "Amp Envelope", ModulePresetList::kKindInstrument, "Amp Envelope",
            true, false },
        { "no such module", "Ghost", ModulePresetList::kKindModule, "Ghost", true, false },
        { "no list", "Amp Envelope", ModulePresetList::kKindModule, "Filter", true, false },
        { "no SelMod", "Amp Envelope", ModulePresetList::kKindModule, "Amp Envelope", false,
            false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            VpRig rig(c.withCore);
            rig.view.createModulePresetList(c.list, c.kind);
            BOOST_REQUIRE(rig.view.findModulePresetList(c.list) != nullptr);
            rig.audio.writes.clear();
            LogCapture log;
            const std::vector<uint8_t> state = rig.view.getStateInfo(c.asked);
            BOOST_TEST(state.empty()); // the rig's audio manager has no state text
            if (c.selects) {
                const std::vector<float> expected = { float(rig.envelope), 0.f };
                BOOST_TEST(rig.writesOf(rig.selMod) == expected, boost::test_tools::per_element());
            } else if (c.withCore) {
                BOOST_TEST(rig.writesOf(rig.selMod).empty());
            } else {
                BOOST_TEST(log.contains("findParameter ( PCore, SelMod ) FAILED"));
                BOOST_TEST(rig.audio.writes.empty());
            }
            if (c.withCore)
                BOOST_TEST(rig.audio.getParameterValue(rig.selMod, false) == 0.f);
        }
    }
}

BOOST_AUTO_TEST_CASE(tuning_lists_are_made_once_per_module_with_the_tuning_parameter)
{
    VpRig rig;
    const ParameterInfo* cutoff = rig.view.getParameterInfo(rig.cutoff, false);
    const ParameterInfo* resonance = rig.view.getParameterInfo(rig.resonance, false);
    BOOST_REQUIRE(cutoff != nullptr);
    BOOST_REQUIRE(resonance != nullptr);

    BOOST_TEST(rig.view.getTuningName(cutoff) == "Filter Tuning");
    const ModulePresetList* list = rig.view.findModulePresetList("Filter Tuning");
    BOOST_REQUIRE(list != nullptr);
    BOOST_TEST(list->getKind() == ModulePresetList::kKindTuning);
    BOOST_TEST(list->getTuneParameterID().value_or(-1) == rig.cutoff + 1);

    // The module has its list: another of its parameters gets the same one.
    BOOST_TEST(rig.view.getTuningName(resonance) == "Filter Tuning");
    BOOST_TEST(rig.view.getModulePresetLists().size() == 1u);
    BOOST_TEST(list->getTuneParameterID().value_or(-1) == rig.cutoff + 1);
}

BOOST_AUTO_TEST_CASE(no_tuning_list_without_a_module)
{
    VpRig rig;
    ParameterInfo orphan = *rig.view.getParameterInfo(rig.cutoff, false);
    orphan.moduleID = 99;
    const ParameterInfo* records[] = { nullptr, &orphan };
    for (const ParameterInfo* record : records) {
        BOOST_TEST_CONTEXT((record == nullptr ? "no record" : "unknown module"))
        {
            BOOST_TEST(rig.view.getTuningName(record) == "not applicable");
            BOOST_TEST(rig.view.getModulePresetLists().empty());
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ViewInterfacePresetName)

BOOST_AUTO_TEST_CASE(the_stored_name_replaces_only_a_placeholder_name)
{
    struct Case {
        const char* current;
        const char* stored;
        const char* name;
        const char* suffix;
    };
    const Case cases[] = {
        // "initialize" is a name the user sees: it stays.
        { "initialize", "Sub/Bass.vzp", "initialize", ".fxp" },
        { "...", "Sub/Bass.vzp", "Bass", ".vzp" },
        { "...", "Pads\\Deep Pad.fxp", "Deep Pad", ".vzp" },
        { "...", "Lead.vzp", "Lead", ".vzp" },
        { "...", "", "...", ".fxp" },
        { "Lead", "Sub/Bass.vzp", "Lead", ".fxp" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.current << " / " << c.stored)
        {
            VpRig rig;
            ModulePresetList* list = rig.presets();
            BOOST_REQUIRE(list != nullptr);
            list->setCurrentPreset(c.current, ".fxp");
            rig.setStoredName(c.stored);
            rig.view.KT_View_Interface::presentPresetChanged();
            BOOST_TEST(list->getCurrentPresetName() == c.name);
            BOOST_TEST(list->getCurrentPresetSuffix() == c.suffix);
        }
    }
}

BOOST_AUTO_TEST_CASE(after_a_state_load_the_list_takes_its_name_again_with_the_stored_extension)
{
    struct Case {
        const char* current;
        const char* stored;
        bool ignore;
        const char* name;
        const char* suffix;
    };
    const Case cases[] = {
        { "Bass", "Bass.vzp", false, "Bass", ".vzp" },
        // Two dots: the name ends at the first, the extension is the word after it.
        { "Bass", "Bass.Deep.fxp", false, "Bass", ".Deep" },
        { "Lead", "Bass.vzp", false, "Lead", ".fxp" },
        { "...", "", false, "initialize", ".fxp" },
        // A state the view applied itself: the list already knows its preset.
        { "Lead", "Lead.fxp", true, "Lead", ".vzp" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.current << " / " << c.stored << (c.ignore ? " ignored" : ""))
        {
            VpRig rig;
            ModulePresetList* list = rig.presets();
            BOOST_REQUIRE(list != nullptr);
            list->setCurrentPreset(c.current, ".vzp");
            rig.setStoredName(c.stored);
            rig.view.setIgnorePresetNotification(c.ignore);
            rig.view.presentPresetChanged();
            BOOST_TEST(list->getCurrentPresetName() == c.name);
            BOOST_TEST(list->getCurrentPresetSuffix() == c.suffix);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_host_names_the_current_program)
{
    VpRig rig;
    // Without the list there is nothing to name.
    rig.view.externSetPresetName("Host Program");
    BOOST_TEST(rig.view.getModulePresetLists().empty());

    ModulePresetList* list = rig.presets();
    BOOST_REQUIRE(list != nullptr);
    rig.view.externSetPresetName("Host Program");
    BOOST_TEST(list->getCurrentPresetName() == "Host Program");
    BOOST_TEST(list->getCurrentPresetSuffix() == ".fxp");
}

BOOST_AUTO_TEST_CASE(a_program_name_of_the_stored_preset_file_names_that_file)
{
    struct Case {
        const char* program;
        const char* stored;
        const char* name;
        const char* suffix;
    };
    const Case cases[] = {
        { "Ardour Bright", "Ardour Bright.vzp", "Ardour Bright", ".vzp" },
        // Cut as a host is shown a long name, or the file's name as a VST3 state's line has it.
        { "Ardour Bright Wide S...", "Ardour Bright Wide Stereo Pad.vzp",
            "Ardour Bright Wide Stereo Pad", ".vzp" },
        { "Ardour Bright.vzp", "Ardour Bright.vzp", "Ardour Bright", ".vzp" },
        { "Lead v1.2", "Lead v1.2.fxp", "Lead v1.2", ".fxp" },
        // Another name, a head of another name, or no known extension: the program name.
        { "Renamed", "Ardour Bright.vzp", "Renamed", ".fxp" },
        { "Ardour X...", "Ardour Bright.vzp", "Ardour X...", ".fxp" },
        { "Ardour Bright...", "Ardour Bright.vzp", "Ardour Bright...", ".fxp" },
        { "Ardour Bright", "Ardour Bright", "Ardour Bright", ".fxp" },
        { "initialize", "....vzp", "initialize", ".fxp" },
        { "...", ".vzp", "...", ".fxp" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.program << " / " << c.stored)
        {
            VpRig rig;
            ModulePresetList* list = rig.presets();
            BOOST_REQUIRE(list != nullptr);
            rig.setStoredName(c.stored);
            rig.view.externSetPresetName(c.program);
            BOOST_TEST(list->getCurrentPresetName() == c.name);
            BOOST_TEST(list->getCurrentPresetSuffix() == c.suffix);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ViewInterfaceParameterServices)

BOOST_AUTO_TEST_CASE(a_text_goes_to_a_data_parameter_zero_filled_and_cut_to_its_size)
{
    struct Case {
        const char* text;
        std::string bytes; // the 8 bytes of the parameter and the terminator behind them
    };
    const Case cases[] = {
        { "abc", std::string("abc\0\0\0\0\0\0", 9) },
        { "abcdefgh", std::string("abcdefgh\0", 9) },
        { "abcdefghijkl", std::string("abcdefgh\0", 9) },
        { nullptr, std::string(9, '\0') },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT((c.text != nullptr ? c.text : "<null>"))
        {
            VpRig rig;
            rig.view.setParameterFromText(rig.view.getParameterInfo(rig.shortText, false), c.text);
            BOOST_REQUIRE(rig.view.dataWrites.size() == 1u);
            BOOST_TEST(rig.view.dataWrites[0].first == rig.shortText);
            BOOST_TEST(rig.view.dataWrites[0].second == c.bytes);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_text_is_refused_by_a_number_parameter_and_a_sizeless_one)
{
    VpRig rig;
    ParameterInfo sizeless = *rig.view.getParameterInfo(rig.shortText, false);
    sizeless.maxValue = 0.f;
    rig.audio.writes.clear();
    rig.view.setParameterFromText(rig.view.getParameterInfo(rig.cutoff, false), "12");
    rig.view.setParameterFromText(&sizeless, "12");
    rig.view.setParameterFromText(nullptr, "12");
    BOOST_TEST(rig.view.dataWrites.empty());
    BOOST_TEST(rig.audio.writes.empty());
}

BOOST_AUTO_TEST_CASE(the_instance_flag_is_one_or_zero)
{
    VpRig rig;
    rig.view.setInstanceFlag(true);
    rig.view.setInstanceFlag(false);
    const std::vector<float> expected = { 1.f, 0.f };
    BOOST_TEST(rig.writesOf(rig.instance) == expected, boost::test_tools::per_element());

    VpRig bare(false);
    bare.view.setInstanceFlag(true);
    BOOST_TEST(bare.audio.writes.empty());
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ViewInterfacePatchExport)

BOOST_AUTO_TEST_CASE(python_reads_the_export_with_the_parameters_values)
{
    struct Case {
        const char* label;
        int32_t otherType; // a row whose parameter has a type the export leaves out
    };
    const Case cases[] = { { "every row", -1 }, { "a row of another type", 3 } };
    const std::vector<KT_View_Interface::PatchExportRow>& rows
        = KT_View_Interface::getPatchExportRows();
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            VpExportRig rig(-1, c.otherType);
            const std::string xml = vpText(rig.view.exportPatchXML());
            const std::filesystem::path folder
                = std::filesystem::path(ZarnTest::home()) / "patch-export";
            std::filesystem::create_directories(folder);
            const std::filesystem::path xmlFile = folder / "patch.xml";
            const std::filesystem::path rowsFile = folder / "rows.txt";
            std::ofstream(xmlFile, std::ios::binary) << xml;
            std::ofstream expected(rowsFile);
            for (size_t r = 0; r < rows.size(); ++r) {
                if (int32_t(r) == c.otherType)
                    continue;
                const VpExportParameter& p = kVpExportParameters[r];
                char line[256];
                std::snprintf(line, sizeof(line), "%s\t%s\t%.9g\t%.9g\t%.9g\n", rows[r].property,
                    p.type == KT_PARAM_DISCRETE ? "stepped" : "continuous", double(p.value),
                    double(p.minimum), double(p.maximum));
                expected << line;
            }
            expected.close();
            const auto [status, output] = vpRunPatchCheck(xmlFile.string(), rowsFile.string());
            BOOST_TEST(status == 0, output << "\n" << xml);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_missing_parameter_ends_the_export_there)
{
    const std::vector<KT_View_Interface::PatchExportRow>& rows
        = KT_View_Interface::getPatchExportRows();
    // A row in the middle: the instrument still has more parameters than rows before it.
    const size_t missing = rows.size() / 2;
    VpExportRig rig(int32_t(missing), -1);
    LogCapture log;
    const std::string xml = vpText(rig.view.exportPatchXML());
    BOOST_TEST(ZarnTest::occurrences(xml, "<Value ") == missing);
    BOOST_TEST(xml.find("</JukeboxPatch>") == std::string::npos);
    BOOST_TEST(log.contains(
        std::string("can't find ") + rows[missing].module + ":" + rows[missing].parameter));
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ViewPresetHostServices)

BOOST_AUTO_TEST_CASE(parameters_are_read_and_set_through_the_view)
{
    VpRig rig;
    KT_ViewPresetHost& host = *rig.view.getPresetHost();
    rig.setStoredName("Lead.vzp");

    BOOST_TEST(host.findParameter("PCore", "PFile"));
    BOOST_TEST(!host.findParameter("PCore", "Nope"));
    BOOST_TEST(host.getParameterText("PCore", "PFile") == "Lead.vzp");
    BOOST_TEST(host.getParameterText("VCF1", "Freq") == "64");
    BOOST_TEST(host.getParameterText("VCF1", "Nope") == "");
    BOOST_TEST(host.getParameterNumber("VCF1", "Freq").value_or(-1.f) == 64.f);
    BOOST_TEST(!host.getParameterNumber("PCore", "PFile").has_value());
    BOOST_TEST(!host.getParameterNumber("VCF1", "Nope").has_value());

    struct TextCase {
        const char* module;
        const char* name;
        const char* text;
        bool taken;
    };
    const TextCase texts[] = {
        { "VCF1", "Freq", "12.5", true },
        { "VCF1", "Freq", "12.5 Hz", false },
        { "VCF1", "Freq", "", false },
        { "VCF1", "Freq", "nan", false },
        { "VCF1", "Nope", "1", false },
    };
    for (const TextCase& c : texts) {
        BOOST_TEST_CONTEXT(c.name << " '" << c.text << "'")
        {
            rig.audio.writes.clear();
            BOOST_TEST(host.setParameterFromText(c.module, c.name, c.text) == c.taken);
            BOOST_TEST(rig.writesOf(rig.cutoff)
                    == (c.taken ? std::vector<float> { 12.5f } : std::vector<float> {}),
                boost::test_tools::per_element());
        }
    }
    BOOST_TEST(host.setParameterFromText("PCore", "Tag", "Pad"));
    BOOST_REQUIRE(!rig.view.dataWrites.empty());
    BOOST_TEST(rig.view.dataWrites.back().second == std::string("Pad\0\0\0\0\0\0", 9));

    const float value = 7.f;
    rig.audio.writes.clear();
    BOOST_TEST(host.setParameterValue(rig.attack, &value));
    BOOST_TEST(!host.setParameterValue(9999, &value));
    BOOST_TEST(!host.setParameterValue(rig.attack, nullptr));
    BOOST_TEST(
        rig.writesOf(rig.attack) == std::vector<float> { 7.f }, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(states_go_to_the_view_for_the_whole_instance_or_a_module)
{
    VpRig rig;
    KT_ViewPresetHost& host = *rig.view.getPresetHost();
    const std::string state = "#KT=Zarn\nsome state\n";
    BOOST_TEST(host.setStateInfo(state.data(), state.size(), kDefaultPresetsModuleName));
    BOOST_TEST(host.setStateInfo(state.data(), state.size(), "Amp Envelope"));
    BOOST_TEST(!host.setStateInfo(state.data(), 0, kDefaultPresetsModuleName));
    BOOST_TEST(!host.setStateInfo(nullptr, 4, kDefaultPresetsModuleName));
    using Applied = std::vector<std::pair<std::string, std::string>>;
    const Applied expected = { { "<whole>", state }, { "Amp Envelope", state } };
    BOOST_TEST((rig.view.applied == expected));

    // The rig's audio manager writes no state.
    std::string out = "untouched";
    BOOST_TEST(!host.getStateInfo(kDefaultPresetsModuleName, out));
    BOOST_TEST(out == "untouched");
}

BOOST_AUTO_TEST_CASE(the_plugin_id_and_the_save_suffix)
{
    struct ProductCase {
        const char* product;
        int32_t magic;
    };
    const ProductCase products[] = {
        { "Zarn", int32_t(KT_fourCC("ZaRn")) },
        { "KT_Plugin", 0 },
        { "Nobody", 0 },
    };
    for (const ProductCase& c : products) {
        BOOST_TEST_CONTEXT(c.product)
        {
            VpRig rig;
            std::snprintf(rig.audio.getPluginInfo()->productName,
                sizeof(rig.audio.getPluginInfo()->productName), "%s", c.product);
            BOOST_TEST(rig.view.getPresetHost()->getProductName() == c.product);
            BOOST_TEST(rig.view.getPresetHost()->getPluginMagic() == c.magic);
        }
    }

    struct SuffixCase {
        int32_t format;
        const char* suffix;
    };
    const SuffixCase suffixes[]
        = { { 1, ".vzp" }, { 4, ".fxp" }, { 5, ".vstpreset" }, { 0, ".vzp" }, { 17, ".vzp" } };
    VpRig rig;
    for (const SuffixCase& c : suffixes) {
        BOOST_TEST_CONTEXT("format " << c.format)
        {
            rig.view.setIntegerSetting(KT_View_Interface::kSaveFormat, c.format);
            BOOST_TEST(rig.view.getPresetHost()->getPresetSuffix() == c.suffix);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_editor_shows_the_lists_messages_and_boxes)
{
    VpRig rig;
    KT_ViewPresetHost& host = *rig.view.getPresetHost();
    // Headless: nothing to tell, the box is logged and kept.
    BOOST_TEST(!host.hasRootControl());
    host.postViewMessage(57, 0, "Bass");
    LogCapture log;
    host.showMessage("Loading preset failed", "Bass.fxp: the file is too short");
    BOOST_TEST(log.contains("Loading preset failed: Bass.fxp: the file is too short"));
    BOOST_TEST(host.getLastMessageTitle() == "Loading preset failed");
    BOOST_TEST(host.getLastMessageText() == "Bass.fxp: the file is too short");

    RigViewMan viewMan(&rig.view);
    BOOST_TEST(!host.hasRootControl());
    viewMan.addControl(new RecordingControl(&viewMan, "root"), nullptr);
    RecordingControl listener(&viewMan, "listener");
    listener.textCodes.insert(57);
    listener.setHost(viewMan.getObjectHost());
    BOOST_TEST(host.hasRootControl());
    host.postViewMessage(57, 3, "Bass");
    BOOST_REQUIRE(listener.messages.size() == 1u);
    BOOST_TEST(listener.messages[0].code == 57);
    BOOST_TEST(listener.messages[0].argument == 3);
    BOOST_TEST(listener.messages[0].text == "Bass");

    host.showMessage("Loading preset failed", "Lead.nksf: made for another instrument");
    BOOST_TEST(viewMan.messageBoxes().getLastMessage()
        == "Loading preset failed: Lead.nksf: made for another instrument");
    listener.setHost(nullptr);
    rig.view.releaseConnections();
}

BOOST_AUTO_TEST_CASE(a_module_refresh_reaches_the_controls_of_that_module_only)
{
    struct Case {
        const char* module;
        bool envelope;
        bool filter;
    };
    const Case cases[] = {
        { "ENV1", true, false },
        { "Filter", false, true },
        { "Nothing", false, false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.module)
        {
            VpRig rig;
            KT_ViewControl envelope(nullptr, 1);
            KT_ViewControl filter(nullptr, 1);
            envelope.connectParameterPort(0, rig.attack, rig.view);
            filter.connectParameterPort(0, rig.cutoff, rig.view);
            // New values that only a refresh brings to the controls.
            rig.audio.values[size_t(rig.attack)] = 33.f;
            rig.audio.values[size_t(rig.cutoff)] = 99.f;
            rig.view.getPresetHost()->refreshModuleParameters(c.module);
            BOOST_TEST((envelope.getValue(0) == 33.f) == c.envelope);
            BOOST_TEST((filter.getValue(0) == 99.f) == c.filter);
            envelope.disconnectParameterPort(0);
            filter.disconnectParameterPort(0);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
