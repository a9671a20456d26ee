// The graphic-stack workbench driven by synthetic mouse events: its popup and what it makes,
// the cell drags and resize gestures on the selected layers, the wheel, the skin lines of its
// settings, and the node view that lists and selects layers.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_GraphicStack.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KT_Editor/Control/KT_ViewGraphicControl.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Panes/KT_View_NodeView.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "tests/editor/ControlTestRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace stack_editor_tests {

constexpr float kLeft = 20.f;
constexpr float kTop = 20.f;
constexpr float kWidth = 150.f; // five selection cells of 30
constexpr float kHeight = 128.f;

/** A workbench at (20, 20), 150 x 128, in play mode with scripted menus. */
struct BenchRig {
    BenchRig()
    {
        editor.open(400.f, 300.f);
        bench = new KT_ViewGraphicControl(&editor.viewMan, { kLeft, kTop, kWidth, kHeight });
        editor.place(bench);
    }
    /** A stack with a root folder and images of the given sizes at (10, 10), all selected. */
    KT_View_StackGraphic* stackWithImages(std::initializer_list<std::pair<float, float>> sizes)
    {
        auto* stack = new KT_View_StackGraphic(&editor.viewMan, 0);
        stack->setRoot(new KT_View_StackFolder());
        editor.viewMan.graphics().add(stack);
        for (auto [w, h] : sizes) {
            auto* image = new KT_View_StackImage();
            image->getBounds() = { 10.f, 10.f, w, h };
            stack->getRoot()->addChild(image);
        }
        bench->attachStack(stack);
        for (KT_View_StackElement* e = stack->getRoot()->firstChildElement(); e != nullptr;
             e = e->nextSiblingElement())
            e->setSelected(true);
        return stack;
    }
    std::vector<KT_View_StackElement*> images(KT_View_StackGraphic* stack) const
    {
        std::vector<KT_View_StackElement*> out;
        for (KT_View_StackElement* e = stack->getRoot()->firstChildElement(); e != nullptr;
             e = e->nextSiblingElement())
            out.push_back(e);
        return out;
    }
    void drag(KT_Point from, KT_Point to, uint32_t modifiers = 0)
    {
        editor.viewMan.eventRouter().handleMouseDown(from, modifiers);
        editor.viewMan.eventRouter().handleMouseDrag(to);
        editor.viewMan.eventRouter().handleMouseUp(to);
    }
    /** Opens the workbench's popup at its centre with the next scripted choice; the lines. */
    std::vector<std::string> popup()
    {
        const KT_Point centre { kLeft + 75.f, kTop + 64.f };
        editor.viewMan.eventRouter().handleMouseDown(centre, 2u);
        editor.viewMan.eventRouter().handleMouseUp(centre);
        BOOST_REQUIRE(!editor.script.shown.empty());
        return editor.script.shown.back();
    }

    ViewRig::ControlTestEditor editor;
    KT_ViewGraphicControl* bench = nullptr;
};

bool hasLine(const std::vector<std::string>& lines, const std::string& fragment)
{
    return std::any_of(lines.begin(), lines.end(),
        [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
}

BOOST_AUTO_TEST_SUITE(StackEditor)

BOOST_AUTO_TEST_CASE(the_popup_makes_a_stack_then_offers_layers_and_adds_the_chosen_ones)
{
    BenchRig rig;
    KT_ViewMan& vm = rig.editor.viewMan;
    // Without a stack: only "New Stack" and the stacks there are.
    auto* existing = new KT_View_StackGraphic(&vm, 0);
    vm.graphics().add(existing);
    rig.editor.script.chooseNothing();
    std::vector<std::string> lines = rig.popup();
    BOOST_TEST(lines.size() == 2u);
    BOOST_TEST(hasLine(lines, "New Stack"));
    BOOST_TEST(hasLine(lines, existing->getName()));
    BOOST_TEST(!hasLine(lines, "Add New..."));

    rig.editor.script.chooseText("New Stack");
    rig.popup();
    KT_View_StackGraphic* made = rig.bench->getEditStack();
    BOOST_REQUIRE(made != nullptr);
    BOOST_TEST(made != existing);
    BOOST_TEST(vm.findGraphic(made->getName()) == made);
    BOOST_REQUIRE(made->getRoot() != nullptr);
    BOOST_TEST(made->getRoot()->isFolder());

    rig.editor.script.chooseNothing();
    lines = rig.popup();
    for (const char* item : { "Add New...", "blur", "hsv", "New Folder", "Add Graphic" })
        BOOST_TEST(hasLine(lines, item), item);
    BOOST_TEST(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(made->getName()) != std::string::npos
            && line.find("[x]") != std::string::npos;
    }));

    // Effect layers: "blur" and "hsv" make their graphics; other names make nothing.
    std::vector<int> drawn;
    auto* paper = new ViewRig::DrawnFrame(&vm, "paper", 1, drawn);
    vm.graphics().add(paper);
    for (const char* choice : { "blur", "gamma", "hsv", "paper01", "New Folder" }) {
        rig.editor.script.chooseText(choice);
        rig.popup();
    }
    std::vector<std::string> layers;
    for (KT_View_StackElement* e = made->getRoot()->firstChildElement(); e != nullptr;
         e = e->nextSiblingElement()) {
        auto* image = dynamic_cast<KT_View_StackImage*>(e);
        layers.push_back(e->isFolder() ? "folder"
                : image != nullptr && image->getGraphic() != nullptr
                ? image->getGraphic()->getTypeName()
                : "?");
        BOOST_TEST(e->getController() == rig.bench);
    }
    // Each new layer goes before the one selected last; the newest is the selection.
    const std::vector<std::string> expected = { "folder", "no type", "hsv", "blur" };
    BOOST_TEST(layers == expected, boost::test_tools::per_element());
    BOOST_TEST(made->getSelectedElement() == made->getRoot()->firstChildElement());
    KT_View_StackImage* blurLayer = nullptr;
    for (KT_View_StackElement* e = made->getRoot()->firstChildElement(); e != nullptr;
         e = e->nextSiblingElement())
        if (auto* image = dynamic_cast<KT_View_StackImage*>(e); image != nullptr
            && image->getGraphic() != nullptr
            && std::string(image->getGraphic()->getTypeName()) == "blur")
            blurLayer = image;
    BOOST_REQUIRE(blurLayer != nullptr);
    BOOST_TEST(vm.findGraphic(blurLayer->getGraphic()->getName()) == blurLayer->getGraphic());
}

BOOST_AUTO_TEST_CASE(a_press_in_the_top_row_drags_a_cell_and_below_it_moves_the_selection)
{
    struct Case {
        float below;
        int32_t mode;
        int32_t cell;
    };
    for (const Case& c : { Case { 30.f, KT_ViewGraphicControl::kDragSelectionCell, 2 },
             Case { 41.f, KT_ViewGraphicControl::kDragMove, -1 } }) {
        BOOST_TEST_CONTEXT(c.below << " pixels below the top")
        {
            BenchRig rig;
            rig.stackWithImages({ { 40.f, 30.f } });
            rig.editor.viewMan.eventRouter().handleMouseDown({ kLeft + 75.f, kTop + c.below }, 0);
            BOOST_TEST(rig.bench->getDragMode() == c.mode);
            BOOST_TEST(rig.bench->getSelectionPropertyIndex() == c.cell);
            rig.editor.viewMan.eventRouter().handleMouseUp({ kLeft + 75.f, kTop + c.below });
        }
    }
}

BOOST_AUTO_TEST_CASE(dragging_w_widens_every_selected_image_and_never_below_10)
{
    BenchRig rig;
    KT_View_StackGraphic* stack = rig.stackWithImages({ { 40.f, 30.f }, { 25.f, 30.f } });
    const KT_Point w { kLeft + 75.f, kTop + 30.f };
    rig.drag(w, { w.x, w.y - 5.f });
    std::vector<KT_View_StackElement*> images = rig.images(stack);
    BOOST_TEST(images[0]->getBounds().w == 45.f);
    BOOST_TEST(images[1]->getBounds().w == 30.f);
    BOOST_TEST(images[0]->getBounds().x == 10.f); // anchored at the top-left
    rig.drag(w, { w.x, w.y + 200.f });
    BOOST_TEST(images[1]->getBounds().w == 10.f);
    BOOST_TEST(images[0]->getBounds().w == 25.f);
    // Already at the floor, a further shrink leaves both as they are.
    rig.drag(w, { w.x, w.y + 3.f });
    BOOST_TEST(images[1]->getBounds().w == 10.f);
    BOOST_TEST(images[0]->getBounds().w == 25.f);
    // A layer below the floor is not grown by a shrinking drag.
    images[1]->getBounds().w = 4.f;
    rig.drag(w, { w.x, w.y + 3.f });
    BOOST_TEST(images[1]->getBounds().w == 4.f);

    // Below the top row the drag moves the selection.
    rig.drag({ kLeft + 75.f, kTop + 41.f }, { kLeft + 78.f, kTop + 45.f });
    BOOST_TEST(images[0]->getBounds().x == 13.f);
    BOOST_TEST(images[1]->getBounds().y == 14.f);
}

BOOST_AUTO_TEST_CASE(control_drags_resize_about_the_centre_and_shift_makes_it_uniform)
{
    struct Case {
        uint32_t modifiers;
        KT_Point move;
        KT_Rect expected;
    };
    // Image at (10, 10), 40 x 30.
    const std::vector<Case> cases = {
        { 4u | 1u, { 0.f, 4.f }, { 12.f, 12.f, 36.f, 26.f } }, // uniform by -4
        { 4u, { 6.f, -2.f }, { 7.f, 9.f, 46.f, 32.f } }, // width by dx, height by the rise
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("modifiers " << c.modifiers)
        {
            BenchRig rig;
            KT_View_StackGraphic* stack = rig.stackWithImages({ { 40.f, 30.f } });
            const KT_Point from { kLeft + 75.f, kTop + 60.f };
            rig.drag(from, { from.x + c.move.x, from.y + c.move.y }, c.modifiers);
            const KT_Rect& b = rig.images(stack)[0]->getBounds();
            BOOST_TEST(b.x == c.expected.x);
            BOOST_TEST(b.y == c.expected.y);
            BOOST_TEST(b.w == c.expected.w);
            BOOST_TEST(b.h == c.expected.h);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_bottom_row_edits_the_selected_element_and_follows_the_selection)
{
    BenchRig rig;
    KT_View_StackGraphic* stack = rig.stackWithImages({ { 40.f, 30.f }, { 20.f, 20.f } });
    std::vector<KT_View_StackElement*> images = rig.images(stack);
    images[1]->setSelected(false); // one selected: its cells fill the bottom row
    // "Opacity" is the first of three cells of 50.
    const KT_Point opacity { kLeft + 10.f, kTop + kHeight - 20.f };
    rig.drag(opacity, { opacity.x, opacity.y + 30.f });
    BOOST_TEST(rig.bench->getDragMode() == KT_ViewGraphicControl::kDragElementCell);
    BOOST_TEST(images[0]->getOpacity() == 70.f);
    rig.drag(opacity, { opacity.x, opacity.y - 80.f });
    BOOST_TEST(images[0]->getOpacity() == 100.f);
    // "Blendmode" steps through the modes and stops at the last.
    const KT_Point blend { kLeft + 75.f, kTop + kHeight - 20.f };
    rig.drag(blend, { blend.x, blend.y - 3.f });
    BOOST_TEST(images[0]->getBlendMode() == 4);
    rig.drag(blend, { blend.x, blend.y - 40.f });
    BOOST_TEST(images[0]->getBlendMode() == 12);

    // Another selected element: its cells, not the old ones.
    images[0]->setSelected(false);
    images[1]->setSelected(true);
    rig.drag(opacity, { opacity.x, opacity.y + 10.f });
    BOOST_TEST(images[1]->getOpacity() == 90.f);
    BOOST_TEST(images[0]->getOpacity() == 100.f);
}

BOOST_AUTO_TEST_CASE(the_wheel_steps_the_chosen_working_value_within_its_range)
{
    BenchRig rig;
    KT_MenuItem item;
    item.command = 5 | (57 << 16); // "perlinN"
    rig.bench->performMenu({ 0.f, 0.f }, KT_ViewMan::kMenuOwn, 1, &item);
    BOOST_TEST(rig.bench->getWheelValueIndex() == 7);
    ZarnTest::LogCapture log;
    const KT_Point free { kLeft + 75.f, kTop + 64.f };
    for (int i = 0; i < 8; ++i)
        rig.editor.viewMan.eventRouter().handleMouseWheel(free, 0, 1);
    BOOST_TEST(rig.bench->getWorkValue(7) == 8.f);
    rig.editor.viewMan.eventRouter().handleMouseWheel(free, 0, 1);
    BOOST_TEST(rig.bench->getWorkValue(7) == 8.f);
    BOOST_TEST(log.contains("perlinN: 8."));
    BOOST_TEST(!log.contains("perlinN: 9"));
    // Over the "value" cell the wheel changes the preview value instead.
    rig.editor.viewMan.eventRouter().handleMouseWheel({ kLeft + 140.f, kTop + 10.f }, 0, 3);
    BOOST_TEST(rig.bench->getPreviewValue() == 3.f);
    BOOST_TEST(rig.bench->getWorkValue(7) == 8.f);
}

BOOST_AUTO_TEST_CASE(the_blend_mode_is_written_by_name_unless_it_is_selected)
{
    struct Case {
        const char* value;
        const char* written; // null: no line
    };
    for (const Case& c : { Case { "multiply", "multiply" }, Case { "selected", nullptr },
             Case { "erase", "erase" }, Case { "99", "normal" }, Case { "nonsense", "normal" } }) {
        BOOST_TEST_CONTEXT(c.value)
        {
            BenchRig rig;
            rig.bench->setProperty("blendMode", 0, c.value);
            std::string out;
            rig.bench->appendControlLines(out);
            const std::string line = std::string("name='blendMode' id='0' value='")
                + (c.written != nullptr ? c.written : "");
            if (c.written != nullptr)
                BOOST_TEST(out.find(line + "'") != std::string::npos);
            else
                BOOST_TEST(out.find("blendMode") == std::string::npos);
        }
    }
}

BOOST_AUTO_TEST_CASE(an_attached_node_view_lists_the_layers_and_a_click_selects_one)
{
    BenchRig rig;
    KT_ViewMan& vm = rig.editor.viewMan;
    auto* nodes = new KT_View_NodeView(&vm, { 200.f, 20.f, 100.f, 100.f });
    vm.getRootPane()->addChildControl(nodes, ViewManTest::kEveryLayer, false);
    nodes->setEditFlag(false);
    KT_View_StackGraphic* stack = rig.stackWithImages({ { 40.f, 30.f }, { 20.f, 20.f } });

    rig.editor.script.chooseText(nodes->getName());
    rig.bench->buildEditMenu({ kLeft, kTop }, true);
    BOOST_TEST(rig.bench->getClientNodeView() == nodes);
    BOOST_TEST(nodes->getRoot() == stack->getRoot());
    std::string out;
    rig.bench->appendPropertyLines(out);
    BOOST_TEST(out.find(std::string("name='clientNodeView' id='1' value='") + nodes->getName())
        != std::string::npos);

    // Rows: the root, then its two images; a click on the third row selects the second image.
    rig.editor.viewMan.eventRouter().handleMouseDown({ 250.f, 20.f + 2.5f * KT_View_NodeView::kRowHeight }, 0);
    rig.editor.viewMan.eventRouter().handleMouseUp({ 250.f, 20.f + 2.5f * KT_View_NodeView::kRowHeight });
    KT_View_StackElement* second = rig.images(stack)[1];
    BOOST_TEST(stack->getSelectedElement() == second);
    BOOST_TEST(rig.bench->fetchElementProperties() == 3);

    // A name that is not there leaves the view as it was and says so.
    const std::string printed = ZarnTest::captureStdout(
        [&] { rig.bench->setProperty("clientNodeView", 1, "NoSuchView"); });
    BOOST_TEST(
        printed.find("wants clientNodeView NoSuchView, but it doesn't exist") != std::string::npos);
    BOOST_TEST(rig.bench->getClientNodeView() == nodes);
}

BOOST_AUTO_TEST_CASE(a_stack_that_goes_is_forgotten_by_the_workbench_and_the_node_view)
{
    BenchRig rig;
    KT_ViewMan& vm = rig.editor.viewMan;
    auto* nodes = new KT_View_NodeView(&vm, { 200.f, 20.f, 100.f, 100.f });
    vm.getRootPane()->addChildControl(nodes, ViewManTest::kEveryLayer, false);
    rig.bench->attachNodeView(nodes);
    auto* stack = new KT_View_StackGraphic(&vm, 0);
    stack->setRoot(new KT_View_StackFolder());
    stack->setHost(vm.getRootPane()->getHost()); // reaches the controls like a listed graphic
    rig.bench->attachStack(stack);
    BOOST_TEST(nodes->getRoot() == stack->getRoot());
    delete stack;
    BOOST_TEST(rig.bench->getEditStack() == nullptr);
    BOOST_TEST(nodes->getRoot() == nullptr);
    KT_AGG_Context window(400, 300);
    rig.bench->draw(window);
    nodes->draw(window);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace stack_editor_tests
