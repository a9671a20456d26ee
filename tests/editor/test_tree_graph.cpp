// The tree graph: eye painting hides or shows every row passed over, a moved row lands before or
// after the row it is dropped on by the half it lands in, a shorter listing scrolls back, the
// right square steps into controls with children only, shift-clicks paint selection; and it lets
// go of a listed control that was deleted.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Graphs/KT_View_TreeGraph.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "tests/editor/ControlTestRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace TreeGraphTest {

constexpr float kLeft = 400.f;
constexpr float kTop = 10.f;
constexpr float kWidth = 240.f;
constexpr int kRows = 5;

/** An editor in play mode: a pane "Page" with the controls A, B, C, ... and the tree graph (five
 *  rows under its header) listing the pane. */
struct TreeEditor {
    explicit TreeEditor(int children)
    {
        editor.open(800.f, 600.f);
        page = new ViewManTest::ProbeControl(&editor.viewMan, { 0.f, 0.f, 300.f, 300.f });
        page->setName("Page");
        for (int i = 0; i < children; ++i) {
            auto* child = new ViewManTest::ProbeControl(
                &editor.viewMan, { 10.f + 20.f * float(i), 10.f, 15.f, 15.f });
            const std::string name(1, char('A' + i));
            child->setName(name.c_str());
            page->addChildControl(child, ViewManTest::kEveryLayer, false);
        }
        editor.viewMan.getRootPane()->addChildControl(page, ViewManTest::kEveryLayer, false);
        graph = new KT_View_TreeGraph(
            &editor.viewMan, { kLeft, kTop, kWidth, float(24 + 40 * kRows) });
        editor.place(graph);
        graph->setNode(page);
    }
    /** A point in row `row` at `fraction` of its height, `x` from the control's left. */
    KT_Point at(int row, float fraction = 0.5f, float x = 120.f) const
    {
        return { kLeft + x, kTop + 24.f + 40.f * (float(row) + fraction) };
    }
    KT_Point eye(int row) const { return at(row, 0.5f, 10.f); }
    KT_ViewControl* child(int index) const
    {
        KT_Tree* node = page->getFirstChild();
        for (int i = 0; i < index && node != nullptr; ++i)
            node = node->getNextSibling();
        return static_cast<KT_ViewControl*>(node);
    }
    std::string order() const
    {
        std::string names;
        for (KT_Tree* node = page->getFirstChild(); node != nullptr; node = node->getNextSibling())
            names += static_cast<KT_ViewControl*>(node)->getName();
        return names;
    }
    std::string hidden() const
    {
        std::string flags;
        for (KT_Tree* node = page->getFirstChild(); node != nullptr; node = node->getNextSibling())
            flags
                += (static_cast<KT_ViewControl*>(node)->getControlFlags() & kCtlHidden) ? 'h' : '.';
        return flags;
    }
    std::string selected() const
    {
        std::string flags;
        for (KT_Tree* node = page->getFirstChild(); node != nullptr; node = node->getNextSibling())
            flags += (static_cast<KT_ViewControl*>(node)->getControlFlags() & kCtlSelected) ? 's'
                                                                                            : '.';
        return flags;
    }
    void setFlag(int index, uint32_t flag)
    {
        child(index)->setControlFlags(child(index)->getControlFlags() | flag);
    }
    /** Press at `from`, drag through `through`, release at the last point. */
    bool gesture(const KT_Point& from, const std::vector<KT_Point>& through, uint32_t modifiers = 0)
    {
        const bool taken = graph->mouseDown(from, modifiers);
        for (const KT_Point& p : through)
            graph->mouseDrag(p, modifiers);
        graph->mouseUp(through.empty() ? from : through.back(), modifiers);
        return taken;
    }

    ViewRig::ControlTestEditor editor;
    KT_ViewControl* page = nullptr;
    KT_View_TreeGraph* graph = nullptr;
};

/** A graphic of a given size that keeps where it was drawn. */
class PlacedIcon : public KT_Graphic {
public:
    PlacedIcon(KT_ViewMan* viewMan, const char* name, float size, std::vector<KT_Rect>& placed)
        : KT_Graphic(viewMan, 0)
        , mPlaced(placed)
    {
        setName(name);
        setWidth(size);
        setHeight(size);
    }
    void draw(
        KT_Context*, const KT_Rect& rect, float, float, float, KT_Colour*, KT_Colour*) override
    {
        mPlaced.push_back(rect);
    }

private:
    std::vector<KT_Rect>& mPlaced;
};

BOOST_AUTO_TEST_SUITE(TreeGraph)

BOOST_AUTO_TEST_CASE(rows_show_the_eye_or_the_empty_eye_centred_in_the_left_square)
{
    TreeEditor t(3);
    t.setFlag(1, kCtlHidden);
    std::vector<KT_Rect> eyes, empties, icons;
    t.editor.viewMan.graphics().add(new PlacedIcon(&t.editor.viewMan, "eye", 16.f, eyes));
    t.editor.viewMan.graphics().add(new PlacedIcon(&t.editor.viewMan, "empty", 16.f, empties));
    t.editor.viewMan.graphics().add(new PlacedIcon(&t.editor.viewMan, "GUI_ItemIcon", 20.f, icons));
    KT_AGG_Context picture(800, 300);
    picture.beginDraw();
    ZarnTest::LogCapture log;
    t.graph->draw(picture);
    BOOST_TEST(!log.contains("no eye"));
    BOOST_TEST(!log.contains("no icon"));
    BOOST_REQUIRE(eyes.size() == 2);
    BOOST_REQUIRE(empties.size() == 1);
    BOOST_REQUIRE(icons.size() == 3);
    const KT_Rect rowEyes[] = { eyes[0], empties[0], eyes[1] };
    for (int row = 0; row < 3; ++row) {
        BOOST_TEST_CONTEXT("row " << row)
        {
            const KT_Rect& e = rowEyes[row];
            const float rowCentre = kTop + 24.f + 40.f * float(row) + 20.f;
            BOOST_TEST(e.w == 16.f);
            BOOST_TEST(std::abs(e.y + e.h / 2.f - rowCentre) <= 1.f);
            BOOST_TEST((e.x > kLeft && e.x + e.w < kLeft + 40.f)); // inside the eye's square
            // The type icon follows the eye, on the same middle.
            const KT_Rect& i = icons[size_t(row)];
            BOOST_TEST(i.x >= e.x + e.w);
            BOOST_TEST(std::abs(i.y + i.h / 2.f - rowCentre) <= 2.f);
        }
    }
    // Without the graphics the rows still draw, and say what is missing.
    TreeEditor bare(1);
    ZarnTest::LogCapture bareLog;
    bare.graph->draw(picture);
    BOOST_TEST(bareLog.contains("no eye"));
    BOOST_TEST(bareLog.contains("no icon"));
}

BOOST_AUTO_TEST_CASE(eye_painting_hides_or_shows_every_row_passed_over)
{
    struct Case {
        const char* before;
        int start;
        int last;
        const char* after;
    };
    const Case cases[] = {
        { "....", 0, 2, "hhh." }, // from a shown control's eye: hiding
        { "hhhh", 0, 2, "...h" }, // from a hidden control's eye: showing
        { ".h..", 0, 3, "hhhh" }, // a hidden row passed over stays hidden
        { "h..h", 1, 3, "hhhh" }, // starting lower: the rows above are left alone
        { "h.h.", 2, 2, "h..." }, // a click alone flips its row only
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.before << " from row " << c.start << " to row " << c.last)
        {
            TreeEditor t(4);
            for (int i = 0; i < 4; ++i)
                if (c.before[i] == 'h')
                    t.setFlag(i, kCtlHidden);
            std::vector<KT_Point> through;
            for (int row = c.start + 1; row <= c.last; ++row)
                through.push_back(t.at(row, 0.5f, 60.f)); // painting needs no eye: any column
            BOOST_TEST(t.graph->mouseDown(t.eye(c.start), 0));
            for (const KT_Point& p : through)
                t.graph->mouseDrag(p, 0);
            BOOST_TEST(t.hidden() == c.after);
            t.graph->mouseUp(through.empty() ? t.eye(c.start) : through.back(), 0);
            BOOST_TEST(t.graph->getPaintMode() == k_TreeViewPaintMode_Hide);
            BOOST_TEST(t.selected() == "....");
        }
    }
}

BOOST_AUTO_TEST_CASE(a_dropped_row_lands_before_or_after_by_the_half_it_is_dropped_in)
{
    struct Case {
        int from;
        int onto;
        float fraction;
        const char* order;
        const char* log;
    };
    const Case cases[] = {
        { 1, 3, 0.25f, "ACBD", "inserting before D" },
        { 1, 3, 0.75f, "ACDB", "inserting after D" },
        { 3, 0, 0.1f, "DABC", "inserting before A" },
        { 0, 2, 0.6f, "BCAD", "inserting after C" },
        { 2, 2, 0.9f, "ABCD", "on same!" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("row " << c.from << " onto row " << c.onto << " at " << c.fraction)
        {
            TreeEditor t(4);
            ZarnTest::LogCountScope count;
            ZarnTest::LogCapture log;
            BOOST_TEST(t.graph->mouseDown(t.at(c.from), 0));
            BOOST_TEST(t.graph->getPaintMode() == k_TreeViewPaintMode_Move);
            BOOST_TEST(t.graph->getDragItem() == t.child(c.from));
            const KT_Point drop = t.at(c.onto, c.fraction);
            t.graph->mouseDrag(drop, 0);
            t.graph->mouseUp(drop, 0);
            BOOST_TEST(t.order() == c.order);
            BOOST_TEST(log.contains(c.log));
            BOOST_TEST(t.graph->getDragItem() == nullptr);
            BOOST_TEST(t.graph->getPaintMode() == k_TreeViewPaintMode_Hide);
            // The moved control is the editor's one selection.
            std::string selection(4, '.');
            selection[std::string(c.order).find(char('A' + c.from))] = 's';
            BOOST_TEST(t.selected() == selection);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_shorter_listing_scrolls_back_on_the_next_listing)
{
    struct Case {
        int children;
        int scroll;
        int scrollAfter;
        const char* firstRow;
    };
    const Case cases[] = {
        { 2, 3, 0, "A" }, // fewer than fit: back to the top
        { 8, 3, 3, "D" }, // the last page already: kept
        { 8, 10, 3, "D" }, // beyond the last page: its start
        { 8, 1, 1, "B" }, { 0, 2, 0, "" }, // nothing to list
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.children << " children scrolled by " << c.scroll)
        {
            TreeEditor t(c.children);
            t.graph->setScroll(c.scroll);
            KT_ViewControl* first = t.graph->itemAt(0.f);
            BOOST_TEST(t.graph->getScroll() == c.scrollAfter);
            BOOST_TEST(std::string(first != nullptr ? first->getName() : "") == c.firstRow);
            // Rows past the listing or below the control answer none.
            BOOST_TEST(t.graph->itemAt(40.f * float(kRows)) == nullptr);
            BOOST_TEST(t.graph->itemAt(-1.f) == nullptr);
        }
    }
    // The wheel scrolls within the same bounds.
    TreeEditor t(8);
    t.graph->mouseWheel(-10, 0);
    BOOST_TEST(t.graph->getScroll() == 3);
    t.graph->mouseWheel(2, 0);
    BOOST_TEST(t.graph->getScroll() == 1);
    t.graph->mouseWheel(5, 0);
    BOOST_TEST(t.graph->getScroll() == 0);
}

BOOST_AUTO_TEST_CASE(the_right_square_steps_into_children_and_the_header_back_out)
{
    TreeEditor t(3);
    // B holds a child; A holds none.
    auto* inner = new ViewManTest::ProbeControl(&t.editor.viewMan, { 31.f, 11.f, 5.f, 5.f });
    inner->setName("Inner");
    t.child(1)->addChildControl(inner, ViewManTest::kEveryLayer, false);
    const float right = kWidth - 10.f;

    // Without children: the click selects instead of stepping in.
    BOOST_TEST(t.graph->mouseDown(t.at(0, 0.5f, right), 0));
    t.graph->mouseUp(t.at(0, 0.5f, right), 0);
    BOOST_TEST(t.graph->getNode() == t.page);
    BOOST_TEST(t.selected() == "s..");

    t.graph->setScroll(1); // the short listing scrolls back: row 1 is B
    BOOST_TEST(!t.graph->mouseDown(t.at(1, 0.5f, right), 0));
    BOOST_TEST(t.graph->getNode() == t.child(1));
    BOOST_TEST(t.graph->getScroll() == 0);
    BOOST_TEST(t.graph->itemAt(0.f) == inner);

    // The header goes back up, and further up to the root pane.
    BOOST_TEST(!t.graph->mouseDown({ kLeft + 50.f, kTop + 5.f }, 0));
    BOOST_TEST(t.graph->getNode() == t.page);
    BOOST_TEST(!t.graph->mouseDown({ kLeft + 50.f, kTop + 5.f }, 0));
    BOOST_TEST(t.graph->getNode() == t.editor.viewMan.getRootPane());
}

BOOST_AUTO_TEST_CASE(shift_clicks_start_select_or_deselect_painting)
{
    struct Case {
        const char* before;
        int start;
        int last;
        TreeViewPaintMode mode;
        const char* after;
    };
    const Case cases[] = {
        { "s.s.", 0, 0, k_TreeViewPaintMode_Deselect, "..s." }, // a selected row: deselected
        { "ss.s", 0, 3, k_TreeViewPaintMode_Deselect, "...." }, // painting deselects the rest
        { "s...", 1, 1, k_TreeViewPaintMode_Select, "ss.." }, // an unselected row joins
        { "...s", 1, 3, k_TreeViewPaintMode_Select, ".sss" }, // painting selects the rest
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.before << " shift from row " << c.start << " to row " << c.last)
        {
            TreeEditor t(4);
            for (int i = 0; i < 4; ++i)
                if (c.before[i] == 's')
                    t.editor.viewMan.selectControl(t.child(i), true);
            BOOST_TEST(t.graph->mouseDown(t.at(c.start), KT_View_TreeGraph::kShift));
            BOOST_TEST(t.graph->getPaintMode() == c.mode);
            BOOST_TEST(t.graph->getDragItem() == nullptr);
            for (int row = c.start + 1; row <= c.last; ++row)
                t.graph->mouseDrag(t.at(row), KT_View_TreeGraph::kShift);
            t.graph->mouseUp(t.at(c.last), KT_View_TreeGraph::kShift);
            BOOST_TEST(t.selected() == c.after);
            BOOST_TEST(t.order() == "ABCD");
        }
    }
    // A plain click on an unselected row makes it the only selection.
    TreeEditor t(4);
    t.editor.viewMan.selectControl(t.child(0), true);
    t.editor.viewMan.selectControl(t.child(3), true);
    t.gesture(t.at(2), {});
    BOOST_TEST(t.selected() == "..s.");
}

BOOST_AUTO_TEST_CASE(a_listed_control_that_was_deleted_is_let_go_of)
{
    TreeEditor t(3);
    auto* inner = new ViewManTest::ProbeControl(&t.editor.viewMan, { 31.f, 11.f, 5.f, 5.f });
    inner->setName("Inner");
    KT_ViewControl* b = t.child(1);
    b->addChildControl(inner, ViewManTest::kEveryLayer, false);
    t.graph->setNode(b);
    BOOST_REQUIRE(t.graph->itemAt(0.f) == inner);

    // B goes (an undo, a reload): the listing starts again from the root pane.
    b->unlink();
    delete b;
    ZarnTest::LogCapture log;
    KT_ViewControl* first = t.graph->itemAt(0.f);
    BOOST_TEST(t.graph->getNode() == t.editor.viewMan.getRootPane());
    BOOST_TEST(first == t.page);
    BOOST_TEST(log.contains("listed control gone"));

    // A move whose dragged control went meanwhile moves nothing.
    t.graph->setNode(t.page);
    BOOST_TEST(t.graph->mouseDown(t.at(1), 0)); // C
    KT_ViewControl* c = t.child(1);
    t.editor.viewMan.selectControl(nullptr, false);
    c->unlink();
    delete c;
    t.graph->mouseDrag(t.at(0, 0.2f), 0);
    t.graph->mouseUp(t.at(0, 0.2f), 0);
    BOOST_TEST(t.order() == "A");
    BOOST_TEST(t.graph->getDragItem() == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace TreeGraphTest
