// The edit-mode inspector: rows bound to the selected control's colour slots (with their colour
// views), graphic slots, ports, name and properties; rows cloned when the skin has too few; and
// the sizing of a section's header and list pane.

#include "KT_Editor/Control/Companions/KT_ControlInspector.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Designer/KT_View_ColourView.h"
#include "KT_Editor/Controls/Text/KT_View_EditField.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cstdio>
#include <string>

namespace {

constexpr uint32_t kInsAllLayers = 0xFFFFFFFFu;

const KT_SlotName kInsColourSlots[] = { "Back", "Frame", "Text" };
const KT_SlotName kInsGraphicSlots[] = { "Face", "Shadow" };

/** A control with two ports, `colours` colour slots and two graphic slots. */
class InsControl : public KT_ViewControl {
public:
    InsControl(KT_ViewMan* viewMan, const KT_Rect& bounds, int32_t colours)
        : KT_ViewControl(viewMan, bounds)
    {
        setupSlots(0, 2, nullptr, 0, nullptr, colours, kInsColourSlots, 2, kInsGraphicSlots, false);
        setName("Inspected");
    }
    /** Two properties: a whole number and a text. */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override
    {
        array[0] = KT_PropertyDescriptor::makeInt("steps", &steps, 0.f, 10.f, 0.f);
        array[1] = KT_PropertyDescriptor::makeText("caption", caption, int32_t(sizeof caption));
        return 2;
    }
    int32_t steps = 3;
    char caption[16] = "cap";
};

/** An editor with built-in types, in edit mode, with an inspector of one row per list: the
 *  colour list "*i*CtrlColours" under its header at (400, 10), the row "*i*CtrlColour0" at
 *  (410, 30) and its colour view "*i*Ctrl_Co1" beside it; the graphic and property lists. */
struct InsEditor {
    InsEditor()
    {
        audio.addModule("M0", "Module 0");
        view.initializeConnections(&viewMan);
        if (viewMan.getControlTypes() == nullptr)
            viewMan.registerBuiltIns();
        viewMan.setEditorSize(800.f, 600.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, kInsAllLayers, false);
        colourHeader = make("Pane", "*i*ColoursRider", { 400.f, 10.f, 200.f, 20.f });
        colourPane = make("Pane", "*i*CtrlColours", { 400.f, 30.f, 200.f, 20.f });
        make("EditMenus", "*i*CtrlColour0", { 410.f, 30.f, 150.f, 20.f });
        make("ColourView", "*i*Ctrl_Co1", { 570.f, 30.f, 20.f, 20.f });
        make("Pane", "*i*CtrlGraphics", { 400.f, 200.f, 200.f, 20.f });
        make("EditMenus", "*i*CtrlGraphic0", { 410.f, 200.f, 150.f, 20.f });
        make("EditMenus", "*i*CtrlName", { 410.f, 300.f, 150.f, 20.f });
        inspected = new InsControl(&viewMan, { 50.f, 50.f, 100.f, 50.f }, 3);
        viewMan.getRootPane()->addChildControl(inspected, kInsAllLayers, false);
        viewMan.setEditMode(true);
    }
    ~InsEditor() { viewMan.shutdown(); }
    KT_ViewControl* make(const char* type, const char* name, const KT_Rect& bounds)
    {
        KT_ViewControl* control = viewMan.createControl(type, &bounds);
        BOOST_REQUIRE(control != nullptr);
        control->setName(name);
        viewMan.getRootPane()->addChildControl(control, kInsAllLayers, false);
        return control;
    }
    KT_ViewControl* find(const char* name)
    {
        return findControlByName(viewMan.getRootControl(), name);
    }
    KT_ViewControl* find(const char* format, int n)
    {
        char name[32];
        std::snprintf(name, sizeof name, format, n);
        return find(name);
    }

    ViewRig::RigAudioMan audio;
    ViewRig::RigView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_ViewControl* colourHeader = nullptr;
    KT_ViewControl* colourPane = nullptr;
    InsControl* inspected = nullptr;
};

} // namespace

BOOST_AUTO_TEST_SUITE(Inspector)

BOOST_AUTO_TEST_CASE(colour_rows_and_their_views_are_bound_and_cloned_as_needed)
{
    InsEditor e;
    KT_NamedColour* red = e.viewMan.findColour("red");
    BOOST_REQUIRE(red != nullptr);
    e.inspected->setColour(red, 2);
    ZarnTest::LogCountScope counts;
    ZarnTest::LogCapture log;
    e.inspected->updateInspector();
    BOOST_CHECK(log.contains("COLOURS"));
    BOOST_CHECK(log.contains("/COLOURS"));
    BOOST_CHECK(log.contains("creating clone!"));
    BOOST_CHECK(log.contains("UpdateInspector Colour on existing View"));
    for (int n = 0; n < 3; ++n) {
        BOOST_TEST_CONTEXT("row " << n)
        {
            auto* row = dynamic_cast<KT_View_EditMenus*>(e.find("*i*CtrlColour%d", n));
            BOOST_REQUIRE(row != nullptr);
            BOOST_CHECK_EQUAL(row->getBounds().y, 30.f + 20.f * float(n));
            BOOST_CHECK_EQUAL(row->getBounds().x, 410.f);
            BOOST_CHECK_EQUAL(row->getLayerMask(), 1u);
            BOOST_CHECK(row->isVisible(true));
            auto* swatch = dynamic_cast<KT_View_ColourView*>(e.find("*i*Ctrl_Co%d", n + 1));
            BOOST_REQUIRE(swatch != nullptr);
            BOOST_CHECK_EQUAL(swatch->getBounds().y, 30.f + 20.f * float(n));
            BOOST_CHECK(swatch->getShownControl() == e.inspected);
            BOOST_CHECK_EQUAL(swatch->getShownSlot(), n);
            BOOST_CHECK(swatch->getShownColour() == e.inspected->getSlotColour(n));
        }
    }
    BOOST_CHECK(e.find("*i*CtrlColour%d", 3) == nullptr);
    BOOST_CHECK(e.find("*i*Ctrl_Co%d", 4) == nullptr);
    // The list pane holds three rows, the header them and itself.
    BOOST_CHECK_EQUAL(e.colourPane->getBounds().h, 60.f);
    BOOST_CHECK_EQUAL(e.colourHeader->getBounds().h, 80.f);
    BOOST_CHECK_EQUAL(e.colourPane->getBounds().y, 30.f);

    // A control with one slot: the rows beyond it empty and hide; the first stays shown.
    auto* small = new InsControl(&e.viewMan, { 50.f, 150.f, 100.f, 50.f }, 1);
    e.viewMan.getRootPane()->addChildControl(small, kInsAllLayers, false);
    small->updateInspector();
    for (int n = 1; n < 3; ++n) {
        BOOST_TEST_CONTEXT("row " << n << " after a smaller control")
        {
            KT_ViewControl* row = e.find("*i*CtrlColour%d", n);
            BOOST_REQUIRE(row != nullptr);
            BOOST_CHECK_EQUAL(row->getLayerMask(), 4u);
            BOOST_CHECK(!row->isVisible(true));
            auto* swatch = dynamic_cast<KT_View_ColourView*>(e.find("*i*Ctrl_Co%d", n + 1));
            BOOST_REQUIRE(swatch != nullptr);
            BOOST_CHECK(swatch->getShownColour() == nullptr);
            BOOST_CHECK(!swatch->isVisible(true));
        }
    }
    BOOST_CHECK_EQUAL(e.colourPane->getBounds().h, 20.f);
}

BOOST_AUTO_TEST_CASE(graphic_rows_and_property_rows_are_cloned_below_their_first)
{
    InsEditor e;
    ZarnTest::LogCountScope counts;
    ZarnTest::LogCapture log;
    e.inspected->updateInspector();
    BOOST_CHECK(log.contains("creating clone for graphics!"));
    KT_ViewControl* second = e.find("*i*CtrlGraphic%d", 1);
    BOOST_REQUIRE(second != nullptr);
    BOOST_CHECK_EQUAL(second->getBounds().y, 220.f);
    BOOST_CHECK(e.find("*i*CtrlGraphic%d", 2) == nullptr);

    auto* nameRow = dynamic_cast<KT_View_EditMenus*>(e.find("*i*CtrlName"));
    BOOST_REQUIRE(nameRow != nullptr);
    BOOST_CHECK(nameRow->isVisible(true));
    BOOST_CHECK(nameRow->getTarget() == e.inspected);
    BOOST_CHECK(log.contains("creating clone for props!"));
    for (int n = 0; n < 2; ++n) {
        BOOST_TEST_CONTEXT("property row " << n)
        {
            auto* row = dynamic_cast<KT_View_EditMenus*>(e.find("*i*CtrlProperty%d", n));
            BOOST_REQUIRE(row != nullptr);
            BOOST_CHECK_EQUAL(row->getBounds().y, 300.f + 20.f * float(n + 1));
            BOOST_CHECK(row->getTarget() == e.inspected);
            BOOST_CHECK(row->isVisible(true));
        }
    }
    BOOST_CHECK(e.find("*i*CtrlProperty%d", 2) == nullptr);

    // A control without properties hides the property rows it does not need.
    auto* bare = new KT_ViewControl(&e.viewMan, { 50.f, 150.f, 100.f, 50.f });
    e.viewMan.getRootPane()->addChildControl(bare, kInsAllLayers, false);
    bare->updateInspector();
    BOOST_CHECK(nameRow->getTarget() == bare);
    for (int n = 0; n < 2; ++n) {
        KT_ViewControl* row = e.find("*i*CtrlProperty%d", n);
        BOOST_REQUIRE(row != nullptr);
        BOOST_CHECK(!row->isVisible(true));
        BOOST_CHECK_EQUAL(row->getLayerMask(), 4u);
    }
}

BOOST_AUTO_TEST_CASE(a_section_sizes_its_pane_and_header_by_rows)
{
    struct Case {
        const char* what;
        bool header;
        bool collapsed; // the pane's current layer is named "-"
        int32_t headerLayer;
        int32_t rows;
        float paneHeight;
        float headerHeight;
        const char* log;
    };
    const Case cases[] = {
        { "expanded", true, false, 0, 3, 60.f, 80.f, "sizeInsopector inPane List" },
        { "collapsed", true, true, 0, 3, 60.f, 20.f, "sizeInsopector inPane List" },
        { "header on layer 1", true, false, 1, 5, 100.f, 20.f, "sizeInsopector inPane List" },
        { "no header", false, false, 0, 2, 40.f, 0.f, "Rider NULL" },
        { "no rows", true, false, 0, 0, 0.f, 20.f, "sizeInsopector inPane List" },
    };
    for (const Case& c : cases) {
        InsEditor e;
        auto* header
            = dynamic_cast<KT_View_Pane*>(e.make("Pane", "Head", { 10.f, 10.f, 100.f, 7.f }));
        auto* pane
            = dynamic_cast<KT_View_Pane*>(e.make("Pane", "List", { 10.f, 200.f, 100.f, 7.f }));
        BOOST_REQUIRE(header != nullptr && pane != nullptr);
        if (c.collapsed) {
            pane->addLayer();
            BOOST_REQUIRE(pane->setLayerName(1, "-"));
            pane->selectLayer(1);
        }
        if (c.headerLayer == 1) {
            header->addLayer();
            header->selectLayer(1);
        }
        ZarnTest::LogCountScope counts;
        ZarnTest::LogCapture log;
        KT_ControlInspector::sizeSection(c.header ? header : nullptr, pane, c.rows);
        BOOST_TEST_CONTEXT(c.what)
        {
            BOOST_CHECK(log.contains(c.log));
            BOOST_CHECK_EQUAL(pane->getBounds().h, c.paneHeight);
            if (c.header) {
                BOOST_CHECK_EQUAL(header->getBounds().h, c.headerHeight);
                BOOST_CHECK_EQUAL(pane->getBounds().y, 30.f);
            } else {
                BOOST_CHECK_EQUAL(header->getBounds().h, 7.f);
                BOOST_CHECK_EQUAL(pane->getBounds().y, 200.f);
            }
        }
    }
    ZarnTest::LogCountScope counts;
    ZarnTest::LogCapture log;
    KT_ControlInspector::sizeSection(nullptr, nullptr, 4);
    BOOST_CHECK(log.contains("sizeInsopector inPane NULL"));
}

BOOST_AUTO_TEST_CASE(choosing_a_colour_or_selecting_the_control_updates_the_inspector)
{
    InsEditor e;
    e.inspected->updateInspector();
    auto* swatch = dynamic_cast<KT_View_ColourView*>(e.find("*i*Ctrl_Co%d", 1));
    BOOST_REQUIRE(swatch != nullptr);
    BOOST_CHECK(swatch->getShownColour() == e.inspected->getSlotColour(0));
    KT_NamedColour* blue = e.viewMan.findColour("blue");
    BOOST_REQUIRE(blue != nullptr);
    KT_MenuItem item;
    item.command = KT_ViewControl::kMenuCmdColour;
    item.data = int64_t(reinterpret_cast<intptr_t>(blue));
    BOOST_CHECK(e.inspected->performMenu({ 0.f, 0.f }, KT_ViewMan::kMenuEdit, 1, &item));
    BOOST_CHECK(e.inspected->getSlotColour(0) == blue);
    BOOST_CHECK(swatch->getShownColour() == blue);

    // Selecting another control in edit mode (a shift-click adds it) shows it.
    auto* other = new InsControl(&e.viewMan, { 50.f, 150.f, 100.f, 50.f }, 1);
    e.viewMan.getRootPane()->addChildControl(other, kInsAllLayers, false);
    constexpr uint32_t kInsShift = 1;
    e.viewMan.eventRouter().handleMouseDown({ 100.f, 175.f }, kInsShift);
    e.viewMan.eventRouter().handleMouseUp({ 100.f, 175.f });
    BOOST_CHECK(swatch->getShownControl() == other);

    // A plain click on the first control selects it alone, and the inspector follows.
    const KT_Rect first = e.inspected->getBounds();
    const KT_Point inFirst { first.x + first.w * 0.5f, first.y + first.h * 0.5f };
    e.viewMan.eventRouter().handleMouseDown(inFirst, 0);
    e.viewMan.eventRouter().handleMouseUp(inFirst);
    BOOST_CHECK(swatch->getShownControl() == e.inspected);
}

BOOST_AUTO_TEST_CASE(a_colour_view_fills_itself_with_the_colour_it_was_handed)
{
    InsEditor e;
    struct Case {
        const char* colour;
        uint32_t pixel; // premultiplied BGRA read as one word
    };
    const Case cases[]
        = { { "red", 0xFFFF0000u }, { "blue", 0xFF0000FFu }, { "green", 0xFF00FF00u } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.colour)
        {
            KT_View_ColourView swatch(nullptr, { 10.f, 10.f, 20.f, 20.f });
            swatch.setLayerVisible(true, kInsAllLayers, false);
            swatch.setEditFlag(false);
            KT_ViewControl::ColourViewShow show { e.inspected, 1, e.viewMan.findColour(c.colour) };
            BOOST_REQUIRE(show.colour != nullptr);
            swatch.receiveMessage(e.inspected, KT_ViewControl::kMsgColourViewShow, 1, &show);
            KT_AGG_Context context(40, 40);
            context.clear();
            context.beginDraw();
            swatch.drawTree(context, { 0.f, 0.f, 40.f, 40.f }, false);
            context.endDraw();
            BOOST_CHECK_EQUAL(getContextPixel(&context, 20, 20), c.pixel);
            BOOST_CHECK_EQUAL(getContextPixel(&context, 35, 35), 0u);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
