// The AAX GUI object over a real instance: the view containers it builds an editor in, the size
// it reports, host news of an AAX parameter reaching that parameter's controls, and what the view
// hands the host's container and controller (sizes, clicks, edit gestures, the description).

#include "tests/aax/AaxFakeView.h"
#include "tests/support/TestLog.h"

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "Projects/Zarn/Zarn_AudioMan.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace aax_gui_tests {

namespace CD = KT_AaxCustomData;
using AaxFakeView::Editor;
using ZarnTest::LogCapture;

BOOST_AUTO_TEST_SUITE(AaxEffectGUI)

BOOST_AUTO_TEST_CASE(an_editor_is_built_in_a_native_window_only)
{
    using Kind = KT_Aax::ViewContainer::Kind;
    struct Case {
        const char* label;
        Kind kind;
        bool builds;
    };
    const Case cases[] = {
        { "native window", Kind::kNativeWindow, true },
        { "other container", Kind::kOther, false },
        { "null container", Kind::kNull, false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            AaxFakeHost::Instance instance;
            AaxFakeView::Container container(c.kind);
            KT_AAX_EffectGUI_Win gui;
            gui.Initialize(&instance.access());
            LogCapture log;
            BOOST_TEST(gui.SetViewContainer(&container) == KT_Aax::kSuccess);
            BOOST_TEST(log.contains("Hello CreateViewContents"));
            BOOST_TEST((gui.getViewInterface() != nullptr) == c.builds);
            BOOST_TEST((instance.effect().viewInterface() != nullptr) == c.builds);
            if (c.builds)
                BOOST_TEST(log.contains(
                    "KT_AAX_EffectGUI_Win::CreateViewContainer: no AAX editor window on this "
                    "platform"));
            else
                BOOST_TEST(log.contains("the view container is no native window"));
            // Nothing was drawn: the host was told no size.
            BOOST_TEST(container.sizes.empty());

            LogCapture closing;
            BOOST_TEST(gui.SetViewContainer(nullptr) == KT_Aax::kSuccess);
            BOOST_TEST(
                ZarnTest::countOf(closing.text(), "/KT_AAX_EffectGUI_Win::DeleteViewContainer")
                == 2u);
            BOOST_TEST(gui.getViewInterface() == nullptr);
            BOOST_TEST(instance.effect().viewInterface() == nullptr);
        }
    }
}

BOOST_AUTO_TEST_CASE(without_a_view_manager_the_view_is_300_by_300)
{
    KT_AAX_EffectGUI_Win closed;
    LogCapture log;
    KT_Aax::Point size;
    BOOST_TEST(closed.GetViewSize(&size) == KT_Aax::kSuccess);
    BOOST_TEST(log.contains("KT_AAX_EffectGUI_Win::GetViewSize (AAX_Point * oViewSize ) const"));
    BOOST_TEST(size.vertical == 300.f);
    BOOST_TEST(size.horizontal == 300.f);
    BOOST_TEST(closed.GetViewSize(nullptr) == KT_Aax::kErrorNullObject);

    // An open editor whose window waits has no view manager either.
    Editor editor;
    KT_Aax::Point open;
    BOOST_TEST(editor.gui.GetViewSize(&open) == KT_Aax::kSuccess);
    BOOST_TEST(open.vertical == 300.f);
    BOOST_TEST(open.horizontal == 300.f);
}

BOOST_AUTO_TEST_CASE(with_a_view_manager_the_view_has_the_size_of_its_skin)
{
    Editor editor;
    auto owned = std::make_unique<KT_ViewMan>(editor.view);
    KT_ViewMan* viewMan = owned.get();
    KT_PluginInfo info;
    editor.view->getPluginInfoCopy(info);
    viewMan->setPluginInfo(info);
    KT_Rect area { 0.f, 0.f, 1200.f, 670.f };
    viewMan->initialize(area);
    editor.gui.adoptViewMan(std::move(owned));
    BOOST_REQUIRE(editor.gui.getViewMan() == viewMan);
    const KT_ViewControl* root = viewMan->getRootControl();
    BOOST_REQUIRE(root != nullptr);

    KT_Aax::Point size;
    BOOST_TEST(editor.gui.GetViewSize(&size) == KT_Aax::kSuccess);
    BOOST_TEST(size.vertical == root->getBounds().h);
    BOOST_TEST(size.horizontal == root->getBounds().w);
    BOOST_TEST(size.horizontal > 0.f);
    BOOST_TEST(!(size.vertical == 300.f && size.horizontal == 300.f));

    // Closing takes the view manager with the view interface.
    editor.gui.SetViewContainer(nullptr);
    BOOST_TEST(editor.gui.getViewMan() == nullptr);
    BOOST_TEST(editor.gui.GetViewSize(&size) == KT_Aax::kSuccess);
    BOOST_TEST(size.vertical == 300.f);
}

BOOST_AUTO_TEST_CASE(a_host_update_refreshes_the_controls_of_the_published_parameter_it_names)
{
    struct Case {
        const char* id;
        int32_t published;
    };
    // The leading hexadecimal digits name the parameter, in either case.
    const Case cases[] = {
        { "1f", 31 },
        { "1F", 31 },
        { "1a", 26 },
        { "7", 7 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.id)
        {
            Editor editor;
            const int32_t index = editor.indexOfPublished(c.published);
            const ParameterInfo& record = *editor.view->getParameterInfo(index, false);
            KT_ViewControl control(nullptr, 1);
            BOOST_REQUIRE(control.connectParameterPort(0, index, *editor.view));
            const float before = control.getValue(0);

            // The host automates the parameter: the engine follows at once, the controls when
            // the host reports the update to the GUI.
            const std::string id = KT_AAX_ViewInterface::aaxParameterId(c.published);
            const double normalized = editor.instance.normalized(c.published) < 0.5 ? 0.8 : 0.2;
            BOOST_REQUIRE(editor.instance.effect().UpdateParameterNormalizedValue(id, normalized)
                == KT_Aax::kSuccess);
            const float engine = editor.engineValue(index);
            BOOST_REQUIRE(std::fabs(engine - before) > 1e-3f);
            BOOST_TEST(control.getValue(0) == before);

            BOOST_TEST(editor.gui.ParameterUpdated(c.id) == KT_Aax::kSuccess);
            BOOST_TEST(control.getValue(0) == engine, boost::test_tools::tolerance(1e-4f));
            BOOST_TEST(editor.view->getParameterValue(index, false) == engine,
                boost::test_tools::tolerance(1e-4f));
            BOOST_TEST(record.hostIndex == c.published);
        }
    }
}

BOOST_AUTO_TEST_CASE(an_update_of_a_parameter_the_view_does_not_publish_changes_no_control)
{
    Editor editor;
    const int32_t index = editor.indexOfPublished(0);
    KT_ViewControl control(nullptr, 1);
    BOOST_REQUIRE(control.connectParameterPort(0, index, *editor.view));
    const float shown = control.getValue(0);
    const float other = shown + 1.f;
    control.setParameterValue(0, &other); // what a refresh would overwrite
    const int32_t published = editor.view->getNumParameters(true);
    // One past the last published index, and digits beyond any index.
    for (const std::string& id :
        { KT_AAX_ViewInterface::aaxParameterId(published), std::string("fffffffff") }) {
        BOOST_TEST_CONTEXT("'" << id << "'")
        {
            BOOST_TEST(editor.gui.ParameterUpdated(id) == KT_Aax::kSuccess);
            BOOST_TEST(control.getValue(0) == other);
        }
    }
}

BOOST_AUTO_TEST_CASE(edit_gestures_and_clicks_of_host_parameters_go_to_the_host)
{
    Editor editor;
    KT_AAX_ViewInterface& view = *editor.view;
    const int32_t automated = editor.indexOfPublished(31);
    const int32_t internal = editor.firstRecord("parameter that is not automatable",
        [](const ParameterInfo& r) { return (r.flags & KT_PF_Automatable) == 0; });
    AaxFakeHost::Controller& host = editor.instance.controller();

    view.setParameterEditState(automated, true);
    view.setParameterEditState(automated, false);
    view.setParameterEditState(internal, true);
    view.setParameterEditState(internal, false);
    BOOST_TEST(host.touched == std::vector<std::string> { "1f" }, boost::test_tools::per_element());
    BOOST_TEST(
        host.released == std::vector<std::string> { "1f" }, boost::test_tools::per_element());

    struct Click {
        int32_t index;
        int32_t event;
        bool handled;
    };
    const Click clicks[] = {
        { automated, KT_AAX_ViewInterface::kParameterMouseDownEvent, true },
        { automated, 13, false },
        { internal, KT_AAX_ViewInterface::kParameterMouseDownEvent, false },
    };
    editor.container.modifiers = 0x5;
    for (const Click& click : clicks)
        BOOST_TEST(view.parameterMouseDown(click.index, click.event) == click.handled);
    BOOST_REQUIRE_EQUAL(editor.container.mouseDowns.size(), 1u);
    BOOST_TEST(editor.container.mouseDowns[0].first == "1f");
    BOOST_TEST(editor.container.mouseDowns[0].second == 0x5u);

    view.resizeView(1300, 770);
    BOOST_REQUIRE_EQUAL(editor.container.sizes.size(), 1u);
    BOOST_TEST(editor.container.sizes[0].vertical == 770.f);
    BOOST_TEST(editor.container.sizes[0].horizontal == 1300.f);
}

BOOST_AUTO_TEST_CASE(the_plugin_description_comes_from_the_effect)
{
    struct Case {
        const char* label;
        bool refused;
    };
    const Case cases[] = { { "answered", false }, { "refused", true } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            Editor editor;
            if (c.refused)
                editor.tap.refuse[CD::kPluginInfo] = CD::kCustomDataErrorInvalidSize;
            KT_PluginInfo info;
            std::snprintf(info.productName, sizeof info.productName, "%s", "before");
            LogCapture log;
            editor.view->getPluginInfoCopy(info);
            const KT_PluginInfo* engine = editor.instance.audioMan().getPluginInfo();
            BOOST_REQUIRE(engine != nullptr);
            BOOST_TEST(std::string(info.productName)
                == (c.refused ? std::string("before") : std::string(engine->productName)));
            BOOST_TEST(info.latency == (c.refused ? KT_PluginInfo().latency : engine->latency));
            BOOST_TEST(log.contains("unable to retrieve plugin info...") == c.refused);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace aax_gui_tests
