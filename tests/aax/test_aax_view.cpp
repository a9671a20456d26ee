// The AAX editor's view interface over a real instance: the mirror of the engine read through
// custom data, values sent as AAX parameters or custom data, value texts, data parameters and
// the preset name they carry, and states moved whole through k_State (a module preset with its
// module selected).

#include "tests/aax/AaxFakeView.h"
#include "tests/support/EditorParameterPath.h"
#include "tests/support/TestLog.h"

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"
#include "Projects/Zarn/Zarn_AudioMan.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace aax_view_tests {

namespace CD = KT_AaxCustomData;
using AaxFakeView::Editor;
using ZarnTest::LogCapture;

bool isPlainAutomatable(const ParameterInfo& record)
{
    return (record.flags & KT_PF_Automatable) != 0 && !KT_isComplexType(record.type)
        && record.hostIndex >= 0;
}

std::string textOf(const char* text, size_t room)
{
    return std::string(text, strnlen(text, room));
}

BOOST_AUTO_TEST_SUITE(AaxViewInterface)

BOOST_AUTO_TEST_CASE(the_mirror_holds_the_engines_records_and_modules)
{
    Editor editor;
    KT_AAX_ViewInterface& view = *editor.view;
    Zarn_AudioMan& audio = editor.instance.audioMan();

    const int32_t count = audio.getNumAllParameters();
    BOOST_REQUIRE(count > 0);
    BOOST_TEST(view.getNumAllParameters() == count);
    BOOST_TEST(view.getNumParameters(false) == count);
    int32_t automatable = 0;
    for (int32_t i = 0; i < count; ++i) {
        BOOST_TEST_CONTEXT("parameter " << i)
        {
            const ParameterInfo* mirror = view.getParameterInfo(i, false);
            const ParameterInfo* engine = audio.getParameterInfo(i, false);
            BOOST_REQUIRE(mirror != nullptr);
            BOOST_REQUIRE(engine != nullptr);
            BOOST_TEST(mirror->ParamID == i);
            BOOST_TEST(textOf(mirror->shortName, sizeof mirror->shortName)
                == textOf(engine->shortName, sizeof engine->shortName));
            BOOST_TEST(textOf(mirror->longName, sizeof mirror->longName)
                == textOf(engine->longName, sizeof engine->longName));
            BOOST_TEST(mirror->type == engine->type);
            BOOST_TEST(mirror->minValue == engine->minValue);
            BOOST_TEST(mirror->maxValue == engine->maxValue);
            BOOST_TEST(mirror->flags == engine->flags);
            BOOST_TEST(mirror->moduleID == engine->moduleID);
            BOOST_TEST(mirror->hostIndex == engine->hostIndex);
            automatable += isPlainAutomatable(*engine) ? 1 : 0;
        }
    }

    // The published map reads every automatable record at its published index.
    BOOST_REQUIRE(automatable > 0);
    BOOST_TEST(view.getNumParameters(true) == automatable);
    for (int32_t p = 0; p < automatable; ++p) {
        const ParameterInfo* record = view.getParameterInfo(p, true);
        BOOST_REQUIRE_MESSAGE(record != nullptr, "published " << p);
        BOOST_TEST(record->hostIndex == p);
    }
    BOOST_TEST(view.getParameterInfo(automatable, true) == nullptr);

    const int32_t modules = audio.getNumModules();
    BOOST_REQUIRE(modules > 0);
    BOOST_TEST(view.getNumModules() == modules);
    for (int32_t m = 0; m < modules; ++m) {
        const KT_ObjectInfoRow* engine = audio.getModuleInfo(m);
        BOOST_REQUIRE(engine != nullptr);
        const KT_ObjectInfoRow* mirror = view.getModuleInfo(engine->moduleID);
        BOOST_REQUIRE_MESSAGE(mirror != nullptr, "module " << engine->moduleID);
        BOOST_TEST(textOf(mirror->displayName, sizeof mirror->displayName)
            == textOf(engine->displayName, sizeof engine->displayName));
        BOOST_TEST((mirror->inheritedTag & KT_View_Interface::kModuleActive) != 0);
    }
    // Parameters are found by module and name through the mirror, as the controls look them up.
    const ParameterInfo* selMod = view.findParameter("PCore", "SelMod");
    BOOST_REQUIRE(selMod != nullptr);
    const ParameterInfo* engineSelMod = audio.findParameter("PCore", "SelMod");
    BOOST_REQUIRE(engineSelMod != nullptr);
    BOOST_TEST(view.getParameterInfo(selMod->ParamID, false) == selMod);
    BOOST_TEST(textOf(selMod->longName, sizeof selMod->longName)
        == textOf(engineSelMod->longName, sizeof engineSelMod->longName));

    BOOST_TEST(std::string(view.getPresetSuffix()) == "tfx");
    BOOST_TEST(view.getFxpProgram().empty());
    BOOST_TEST(
        view.getWindowHandle() == reinterpret_cast<void*>(editor.container.getNativeWindow()));

    // Registered with the effect while the editor is open, and no longer once it closed.
    BOOST_TEST(editor.instance.effect().viewInterface() == static_cast<KT_View_Interface*>(&view));
    editor.gui.SetViewContainer(nullptr);
    BOOST_TEST(editor.gui.getViewInterface() == nullptr);
    BOOST_TEST(editor.instance.effect().viewInterface() == nullptr);
}

BOOST_AUTO_TEST_CASE(a_refused_size_query_leaves_the_editor_without_parameters)
{
    struct Case {
        KT_Aax::TypeId block;
        const char* logged;
    };
    const Case cases[] = {
        { CD::kModuleList,
            "well... AudioUnitGetProperty( editAU, 100002, 0, 0, NULL, &numModules ) says -20008" },
        { CD::kParamInfoList,
            "well... AudioUnitGetProperty( editAU, 100001, 0, 0, NULL, &numParams ) says -20008" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.logged)
        {
            AaxFakeHost::Instance instance;
            AaxFakeView::Tap tap(instance.access());
            tap.refuseSizeOf[c.block] = CD::kCustomDataErrorInvalidSize;
            AaxFakeView::Container container;
            KT_AAX_EffectGUI_Win gui;
            gui.Initialize(&tap);
            LogCapture log;
            BOOST_TEST(gui.SetViewContainer(&container) == KT_Aax::kSuccess);
            KT_AAX_ViewInterface* view = gui.getViewInterface();
            BOOST_REQUIRE(view != nullptr);
            BOOST_TEST(log.contains(c.logged));
            BOOST_TEST(view->getNumAllParameters() == 0);
            BOOST_TEST(view->getNumModules() == 0);
            BOOST_TEST(view->getParameterInfo(0, false) == nullptr);
            BOOST_TEST(view->getParameterInfo(0, true) == nullptr);
            BOOST_TEST(view->getParameterValuePointer(0) == nullptr);
            BOOST_TEST(view->findParameter("PCore", "SelMod") == nullptr);
            // Host news finds nothing to update, and the effect does not know the view.
            BOOST_TEST(gui.ParameterUpdated("0") == KT_Aax::kSuccess);
            BOOST_TEST(instance.effect().viewInterface() == nullptr);
            gui.SetViewContainer(nullptr);
        }
    }
}

BOOST_AUTO_TEST_CASE(values_travel_as_aax_parameters_or_as_custom_data)
{
    Editor editor;
    KT_AAX_ViewInterface& view = *editor.view;
    const int32_t continuous
        = editor.firstRecord("automatable continuous parameter", [](const ParameterInfo& r) {
              return isPlainAutomatable(r) && r.type == KT_PARAM_CONTINUOUS
                  && r.maxValue > r.minValue;
          });
    const int32_t stepped
        = editor.firstRecord("automatable stepped parameter", [](const ParameterInfo& r) {
              return isPlainAutomatable(r) && r.type == KT_PARAM_DISCRETE
                  && r.maxValue - r.minValue >= 2.f;
          });
    const int32_t internal = editor.firstRecord(
        "continuous parameter that is not automatable", [](const ParameterInfo& r) {
            return r.type == KT_PARAM_CONTINUOUS && (r.flags & KT_PF_Automatable) == 0
                && (r.flags & KT_PF_Internal) == 0 && r.maxValue > r.minValue;
        });

    struct Case {
        const char* label;
        int32_t index;
        /** Position of the value sent within the range (0..1). */
        float at;
        bool asHostParameter;
    };
    const Case cases[] = {
        { "automatable continuous", continuous, 0.25f, true },
        { "automatable stepped", stepped, 0.5f, true },
        { "not automatable", internal, 0.75f, false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label << " (parameter " << c.index << ")")
        {
            const ParameterInfo& record = *view.getParameterInfo(c.index, false);
            const float span = record.maxValue - record.minValue;
            float value = record.minValue + c.at * span;
            if (record.type == KT_PARAM_DISCRETE)
                value = std::floor(value);
            KT_ViewControl control(nullptr, 1);
            BOOST_REQUIRE(control.connectParameterPort(0, c.index, view));
            editor.tap.normalizedSets.clear();
            editor.tap.sets.clear();

            view.setParameterFromEditor(c.index, &value);

            BOOST_TEST(editor.engineValue(c.index) == value, boost::test_tools::tolerance(1e-4f));
            BOOST_TEST(view.getParameterValue(c.index, false) == value,
                boost::test_tools::tolerance(1e-4f));
            BOOST_TEST(control.getValue(0) == value, boost::test_tools::tolerance(1e-4f));
            if (c.asHostParameter) {
                // The host parameter of the published index, normalised over the record's range.
                BOOST_REQUIRE_EQUAL(editor.tap.normalizedSets.size(), 1u);
                BOOST_TEST(editor.tap.normalizedSets[0].first
                    == KT_AAX_ViewInterface::aaxParameterId(record.hostIndex));
                BOOST_TEST(editor.tap.normalizedSets[0].second == (value - record.minValue) / span,
                    boost::test_tools::tolerance(1e-6));
                BOOST_TEST(editor.instance.normalized(record.hostIndex)
                        == (value - record.minValue) / span,
                    boost::test_tools::tolerance(1e-6));
                BOOST_TEST(editor.tap.setsOf(KT_Aax::TypeId(c.index)).empty());
            } else {
                BOOST_TEST(editor.tap.normalizedSets.empty());
                const std::vector<AaxFakeView::Tap::Set> sets
                    = editor.tap.setsOf(KT_Aax::TypeId(c.index));
                BOOST_REQUIRE_EQUAL(sets.size(), 1u);
                BOOST_TEST(sets[0].bytes == 4u);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(a_change_from_the_editor_formats_its_info_line_once_and_refreshes_by_the_flag)
{
    Editor editor;
    KT_AAX_ViewInterface& view = *editor.view;
    // No editor window on this platform: a view manager of its own for the refresh requests.
    KT_ViewMan viewMan(&view);
    view.initializeConnections(&viewMan);
    const int32_t index = ZarnEditorPath::firstFreeContinuous(view);
    BOOST_REQUIRE(index >= 0);
    // Nothing ticks here: the plain case comes first, while no refresh is pending.
    ZarnEditorPath::checkChangesFromEditor(view, viewMan, index, [] { });
    view.releaseConnections();
}

BOOST_AUTO_TEST_CASE(a_stepped_value_shows_the_effects_text_or_its_error)
{
    Editor editor;
    Zarn_AudioMan& audio = editor.instance.audioMan();
    const int32_t index
        = editor.firstRecord("stepped parameter with value texts", [&](const ParameterInfo& r) {
              KT_ValueText* list = nullptr;
              return r.type == KT_PARAM_DISCRETE && audio.getValueList(r.ParamID, &list, false) > 1;
          });
    KT_ValueText* list = nullptr;
    BOOST_REQUIRE(audio.getValueList(index, &list, false) > 1);
    const ParameterInfo& record = *editor.view->getParameterInfo(index, false);
    const float second = record.minValue + 1.f;

    struct Case {
        const char* label;
        bool refused;
        std::string expected;
    };
    const Case cases[] = {
        { "answered", false, textOf(list[1].text, sizeof list[1].text) },
        { "refused", true, "err -20008" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            editor.tap.refuse.clear();
            if (c.refused)
                editor.tap.refuse[CD::kValueText] = CD::kCustomDataErrorInvalidSize;
            char text[KT_View_Interface::kParameterTextSize] = "unchanged";
            editor.view->getParameterText(index, &second, text);
            BOOST_TEST(std::string(text) == c.expected);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_preset_file_name_written_as_data_names_the_current_preset)
{
    Editor editor;
    KT_AAX_ViewInterface& view = *editor.view;
    const ParameterInfo* file = view.findParameter("PCore", "PFile");
    BOOST_REQUIRE(file != nullptr);
    BOOST_REQUIRE(KT_isComplexType(file->type));
    view.createModulePresetList(kDefaultPresetsModuleName, ModulePresetList::kKindInstrument);
    ModulePresetList* presets = view.findModulePresetList(kDefaultPresetsModuleName);
    BOOST_REQUIRE(presets != nullptr);

    const std::string name = "Bright Lead.tfx";
    view.setParameterFromText(file, name.c_str());
    // Written as data up to its terminator, and read back from the engine.
    const std::vector<AaxFakeView::Tap::Set> sets
        = editor.tap.setsOf(KT_Aax::TypeId(file->ParamID));
    BOOST_REQUIRE_EQUAL(sets.size(), 1u);
    BOOST_TEST(sets[0].bytes == name.size() + 1);
    const auto* engine = static_cast<const char*>(
        editor.instance.audioMan().getParameterDataPointer(file->ParamID));
    BOOST_REQUIRE(engine != nullptr);
    BOOST_TEST(std::string(engine) == name);
    const auto* mirrored = static_cast<const char*>(view.getParameterValuePointer(file->ParamID));
    BOOST_REQUIRE(mirrored != nullptr);
    BOOST_TEST(std::string(mirrored) == name);

    LogCapture log;
    view.presentPresetChanged();
    BOOST_TEST(log.contains("KT_AAX_ViewInterface::presentPresetChanged() 1 Bright Lead.tfx"));
    BOOST_TEST(presets->getCurrentPresetName() == "Bright Lead");
    BOOST_TEST(presets->getCurrentPresetSuffix().find("tfx") != std::string::npos);
}

BOOST_AUTO_TEST_CASE(a_module_presets_state_is_read_with_its_module_selected)
{
    struct Case {
        const char* label;
        int32_t kind;
        bool selects;
    };
    const Case cases[] = {
        { "module list", ModulePresetList::kKindModule, true },
        { "instrument list", ModulePresetList::kKindInstrument, false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            Editor editor;
            KT_AAX_ViewInterface& view = *editor.view;
            const ParameterInfo* selMod = view.findParameter("PCore", "SelMod");
            BOOST_REQUIRE(selMod != nullptr);
            const int32_t selModIndex = selMod->ParamID;
            // A module of the instrument other than the one of index 0 (0 selects the whole
            // patch), by its long name: the module of the first published parameter beyond it.
            const KT_ObjectInfoRow* module = nullptr;
            for (int32_t p = 0; p < view.getNumParameters(true) && module == nullptr; ++p) {
                const KT_ObjectInfoRow* candidate
                    = view.getModuleInfo(view.getParameterInfo(p, true)->moduleID);
                if (candidate != nullptr && candidate->moduleID > 0
                    && view.findModuleByName(candidate->displayName) == candidate)
                    module = candidate;
            }
            BOOST_REQUIRE(module != nullptr);
            const std::string name = textOf(module->displayName, sizeof module->displayName);
            view.createModulePresetList(name.c_str(), c.kind);
            BOOST_REQUIRE(view.findModulePresetList(name.c_str()) != nullptr);

            std::vector<float> selectedWhileRead;
            editor.tap.onRead = [&](KT_Aax::TypeId block) {
                if (block == CD::kState)
                    selectedWhileRead.push_back(editor.engineValue(selModIndex));
            };
            editor.tap.sets.clear();
            LogCapture log;
            const std::vector<uint8_t> state = view.getStateInfo(name.c_str());

            BOOST_TEST(!state.empty());
            BOOST_TEST(log.contains("State size " + std::to_string(state.size())));
            const std::vector<float> expected = { c.selects ? float(module->moduleID) : 0.f };
            BOOST_TEST(selectedWhileRead == expected, boost::test_tools::per_element());
            BOOST_TEST(editor.engineValue(selModIndex) == 0.f);
            BOOST_TEST(
                editor.tap.setsOf(KT_Aax::TypeId(selModIndex)).size() == (c.selects ? 2u : 0u));
            // The engine wrote the selected module alone: less than the whole patch.
            editor.tap.onRead = nullptr;
            const std::vector<uint8_t> whole = view.getStateInfo(nullptr);
            if (c.selects)
                BOOST_TEST(state.size() < whole.size());
            else
                BOOST_TEST(state == whole, boost::test_tools::per_element());
        }
    }
}

BOOST_AUTO_TEST_CASE(a_state_applied_through_the_view_reaches_the_engine_and_the_controls)
{
    // A state of another instance, one of whose parameters was automated by its host.
    std::vector<uint8_t> state;
    int32_t index = -1;
    float automated = 0.f;
    {
        Editor source;
        index = source.firstRecord("automatable continuous parameter", [](const ParameterInfo& r) {
            return isPlainAutomatable(r) && r.type == KT_PARAM_CONTINUOUS
                && r.maxValue > r.minValue;
        });
        const ParameterInfo& record = *source.view->getParameterInfo(index, false);
        const double normalized = source.instance.normalized(record.hostIndex) < 0.5 ? 0.9 : 0.1;
        BOOST_REQUIRE(source.instance.effect().UpdateParameterNormalizedValue(
                          KT_AAX_ViewInterface::aaxParameterId(record.hostIndex), normalized)
            == KT_Aax::kSuccess);
        automated = source.engineValue(index);
        state = source.view->getStateInfo(nullptr);
        BOOST_REQUIRE(!state.empty());
    }

    Editor editor;
    KT_ViewControl control(nullptr, 1);
    BOOST_REQUIRE(control.connectParameterPort(0, index, *editor.view));
    BOOST_REQUIRE(std::fabs(control.getValue(0) - automated) > 1e-3f);

    editor.view->setStateInfo(
        reinterpret_cast<const char*>(state.data()), int32_t(state.size()), nullptr);

    const std::vector<AaxFakeView::Tap::Set> sets = editor.tap.setsOf(CD::kState);
    BOOST_REQUIRE_EQUAL(sets.size(), 1u);
    BOOST_TEST(sets[0].bytes == state.size());
    BOOST_TEST(editor.engineValue(index) == automated, boost::test_tools::tolerance(1e-4f));
    BOOST_TEST(control.getValue(0) == automated, boost::test_tools::tolerance(1e-4f));
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace aax_view_tests
