// The layout containers: the base (visible children, nested and disabled layouts, the resize
// policy's descriptors), the stack's shares and alignment, the line flow's lines (an item wider
// than the flow takes a line of its own, so a layout always ends), the spacer's line, settings
// from skins kept within range, and a page of layouts that saves and reads back the same.

#include "KT_Editor/Control/Companions/KT_ControlScript.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Control/KT_ViewLayout.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Text/KT_View_Header.h"
#include "KT_Editor/Controls/Text/KT_View_TextInput.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <memory>
#include <string>
#include <vector>

namespace layout_tests {

constexpr uint32_t kLayoutTestLayers = 0xFFFFFFFFu;

/** Keeps what is filled and which lines are drawn. */
class LayoutRecordingContext : public KT_Context {
public:
    struct Line {
        KT_Point a;
        KT_Point b;
        float width;
    };
    bool isValid() const override { return true; }
    void fillRect(const KT_Rect& r) override { fills.push_back(r); }
    void drawLine(const KT_Point& a, const KT_Point& b, float width) override
    {
        lines.push_back({ a, b, width });
    }
    std::vector<KT_Rect> fills;
    std::vector<Line> lines;
};

/** An editor without an instance; the layouts made here are shown on every layer. */
struct LayoutEditor {
    /** Without `withTree` the editor has no controls yet: the first control a script makes
     *  becomes its root. */
    explicit LayoutEditor(bool withTree = true)
    {
        viewMan.registerBuiltIns();
        viewMan.setEditorSize(600.f, 400.f);
        if (withTree)
            viewMan.clearControls();
    }
    ~LayoutEditor()
    {
        owned.clear();
        viewMan.shutdown();
    }
    LayoutEditor(const LayoutEditor&) = delete;
    LayoutEditor& operator=(const LayoutEditor&) = delete;

    template <typename T> T* make(const KT_Rect& bounds, KT_ViewControl* parent = nullptr)
    {
        auto* made = new T(&viewMan, bounds);
        made->setLayerVisible(true, kLayoutTestLayers, false);
        if (parent != nullptr)
            parent->addChildControl(made, kLayoutTestLayers, false);
        else
            owned.emplace_back(made);
        return made;
    }
    /** A spacer child of `parent` (used as a sized child: it carries a resize policy). */
    KT_Layout::Spacer* item(KT_ViewControl* parent, float w, float h, int32_t typeH = 0,
        float weightH = 100.f, int32_t typeV = 0)
    {
        auto* spacer = make<KT_Layout::Spacer>({ 0.f, 0.f, w, h }, parent);
        spacer->setResizeTypeH(typeH);
        spacer->setWeightH(weightH);
        spacer->setResizeTypeV(typeV);
        return spacer;
    }

    KT_ViewMan viewMan { nullptr };
    std::vector<std::unique_ptr<KT_ViewControl>> owned;
};

bool sameRect(const KT_Rect& a, const KT_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

BOOST_AUTO_TEST_SUITE(LayoutBase)

BOOST_AUTO_TEST_CASE(a_layout_of_hidden_or_disabled_children_leaves_them_or_takes_no_height)
{
    LayoutEditor e;
    auto* stack = e.make<KT_Layout::Stack>({ 0.f, 0.f, 100.f, 100.f });
    auto* flow = e.make<KT_Layout::LineFlow>({ 0.f, 0.f, 100.f, 100.f });
    for (KT_Layout::Base* layout :
        { static_cast<KT_Layout::Base*>(stack), static_cast<KT_Layout::Base*>(flow) }) {
        KT_ViewControl* hidden = e.item(layout, 20.f, 20.f);
        hidden->setBounds({ 30.f, 40.f, 20.f, 20.f });
        hidden->setControlFlags(hidden->getControlFlags() | kCtlHidden);
        auto* disabled = e.make<KT_Layout::Stack>({ 50.f, 60.f, 10.f, 10.f }, layout);
        disabled->setLayoutEnabled(false);
        BOOST_TEST(layout->countVisibleChildren() == 0);
        layout->layoutNow();
        BOOST_TEST(sameRect(hidden->getBounds(), { 30.f, 40.f, 20.f, 20.f }));
        BOOST_TEST(sameRect(disabled->getBounds(), { 50.f, 60.f, 10.f, 10.f }));
        BOOST_TEST(!layout->isLayoutDirty());
    }
    BOOST_TEST(stack->getBounds().h == 100.f);
    BOOST_TEST(flow->getBounds().h == 0.f);
}

BOOST_AUTO_TEST_CASE(nested_layouts_lay_out_innermost_first_in_one_pass)
{
    // The outer column centres the inner row by the width the row takes from its content: only
    // right when the row laid itself out first.
    LayoutEditor e;
    auto* column = e.make<KT_Layout::Stack>({ 0.f, 0.f, 200.f, 100.f });
    auto* row = e.make<KT_Layout::Stack>({ 0.f, 0.f, 10.f, 20.f }, column);
    row->setOrientation(KT_Layout::Stack::kHorizontal);
    row->setFitToContent(true);
    row->setMargins(5.f, 0.f);
    e.item(row, 40.f, 20.f);
    e.item(row, 30.f, 20.f);
    column->layoutNow();
    BOOST_TEST(row->getBounds().w == 80.f);
    BOOST_TEST(row->getBounds().x == 60.f);
    // The row was placed by its parent: it lays out again next time.
    BOOST_TEST(row->isLayoutDirty());
    BOOST_TEST(!column->isLayoutDirty());
}

BOOST_AUTO_TEST_CASE(a_disabled_layout_takes_no_room_is_not_drawn_and_not_hit)
{
    LayoutEditor e;
    auto* column = e.make<KT_Layout::Stack>({ 0.f, 0.f, 100.f, 200.f });
    column->setSpacing(5.f);
    column->setAlign(KT_Layout::kAlignMin);
    KT_ViewControl* top = e.item(column, 100.f, 20.f);
    auto* off = e.make<KT_Layout::Stack>({ 0.f, 0.f, 100.f, 30.f }, column);
    auto* inside = e.item(off, 100.f, 30.f);
    auto* red = new KT_NamedColour(&e.viewMan, "layoutRed", 0xFF0000FFu);
    e.viewMan.addColour(red);
    inside->setColour(red, 0);
    KT_ViewControl* bottom = e.item(column, 100.f, 20.f);
    off->setLayoutEnabled(false);
    column->setEditFlag(false);

    LayoutRecordingContext context;
    column->drawTree(context, { 0.f, 0.f, 600.f, 400.f }, false);
    BOOST_TEST(top->getBounds().y == 0.f);
    BOOST_TEST(bottom->getBounds().y == 25.f);
    BOOST_TEST(context.fills.empty());
    // The spacer inside answers clicks in edit mode, where the disabled layout lies over it.
    inside->setEditFlag(true);
    inside->setBounds({ 0.f, 25.f, 100.f, 30.f });
    const KT_Point inOff { 50.f, 40.f };
    BOOST_TEST(column->getControlInPoint(inOff, false, nullptr) == nullptr);

    off->setLayoutEnabled(true);
    column->drawTree(context, { 0.f, 0.f, 600.f, 400.f }, false);
    BOOST_TEST(bottom->getBounds().y == 60.f);
    BOOST_TEST(context.fills.size() == 1u);
    BOOST_TEST(column->getControlInPoint(inOff, false, nullptr) == inside);
}

BOOST_AUTO_TEST_CASE(the_policy_descriptors_follow_a_control_s_own)
{
    KT_Layout::ResizePolicy policy;
    KT_PropertyDescriptor list[kMaxPropertyDescriptors];
    BOOST_TEST(policy.appendPropertyDescriptors(list, 3, nullptr, 0) == 7);
    BOOST_TEST(std::string(list[3].name) == "Resize Type H");
    BOOST_TEST(std::string(list[6].name) == "Weight V");
    KT_PropertyDescriptor own[2];
    float value = 0.f;
    own[0] = KT_PropertyDescriptor::makeFloat("first", &value, 0.f, 1.f, 0.f, 1.f);
    own[1] = KT_PropertyDescriptor::makeFloat("second", &value, 0.f, 1.f, 0.f, 1.f);
    BOOST_TEST(policy.appendPropertyDescriptors(list, 0, own, 2) == 6);
    BOOST_TEST(std::string(list[1].name) == "second");
    BOOST_TEST(std::string(list[2].name) == "Resize Type H");
    ZarnTest::LogCapture log;
    BOOST_CHECK_THROW(policy.appendPropertyDescriptors(list, 0, own, 0), const char*);
    BOOST_CHECK_THROW(policy.appendPropertyDescriptors(list, 0, nullptr, 2), const char*);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(StackLayout)

struct ShareCase {
    const char* name;
    float width;
    float margin;
    float spacing;
    std::vector<float> widths;
    /** 0 Fixed, else the weight of a Flexible child. */
    std::vector<float> weights;
    std::vector<bool> hidden;
    std::vector<float> expectedWidths;
    std::vector<float> expectedX;
};

BOOST_AUTO_TEST_CASE(a_row_shares_the_free_width_by_weight)
{
    const ShareCase cases[] = {
        { "a fixed child and two of weight 100", 300.f, 10.f, 5.f, { 50.f, 10.f, 10.f },
            { 0.f, 100.f, 100.f }, { false, false, false }, { 50.f, 110.f, 110.f },
            { 10.f, 65.f, 180.f } },
        { "the remainder goes to the later of equal weights", 221.f, 0.f, 0.f, { 10.f, 10.f },
            { 100.f, 100.f }, { false, false }, { 110.f, 111.f }, { 0.f, 110.f } },
        { "weights 100 and 300", 100.f, 0.f, 0.f, { 1.f, 1.f }, { 100.f, 300.f }, { false, false },
            { 25.f, 75.f }, { 0.f, 25.f } },
        { "a hidden child takes no room and no spacing", 200.f, 0.f, 5.f, { 50.f, 40.f, 30.f },
            { 0.f, 0.f, 0.f }, { false, true, false }, { 50.f, 40.f, 30.f }, { 0.f, 77.f, 55.f } },
        { "no room leaves flexible children empty", 50.f, 0.f, 0.f, { 60.f, 10.f }, { 0.f, 100.f },
            { false, false }, { 60.f, 0.f }, { 0.f, 60.f } },
        // A weight from a skin outside 1..1000 is used as its nearest bound.
        { "a weight of 0 counts as 1", 202.f, 0.f, 0.f, { 1.f, 1.f }, { 200.f, -5.f },
            { false, false }, { 201.f, 1.f }, { 0.f, 201.f } },
    };
    for (const ShareCase& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            LayoutEditor e;
            auto* row = e.make<KT_Layout::Stack>({ 0.f, 0.f, c.width, 40.f });
            row->setOrientation(KT_Layout::Stack::kHorizontal);
            row->setMargins(c.margin, 0.f);
            row->setSpacing(c.spacing);
            std::vector<KT_Layout::Spacer*> children;
            for (size_t i = 0; i < c.widths.size(); ++i) {
                KT_Layout::Spacer* child = e.item(row, c.widths[i], 10.f,
                    c.weights[i] > 0.f || c.weights[i] < 0.f ? 1 : 0, 100.f);
                child->setBounds({ 77.f, 3.f, c.widths[i], 10.f });
                if (c.hidden[i])
                    child->setControlFlags(child->getControlFlags() | kCtlHidden);
                children.push_back(child);
            }
            // Weights straight into the policy, as a skin's line would put them.
            for (size_t i = 0; i < children.size(); ++i) {
                KT_Layout::ResizePolicy policy = children[i]->getResizePolicy();
                policy.weightH = c.weights[i] < 0.f ? 0.f : c.weights[i];
                children[i]->setResizePolicy(policy);
            }
            row->layoutNow();
            for (size_t i = 0; i < children.size(); ++i) {
                BOOST_TEST(children[i]->getBounds().w == c.expectedWidths[i]);
                BOOST_TEST(children[i]->getBounds().x == c.expectedX[i]);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(children_align_across_the_band_and_a_column_fits_its_content)
{
    struct AlignCase {
        int32_t align;
        float expectedY;
    };
    // A 10-high child in a 25-high band: min 0, centre round(7.5) = 8, max 15.
    for (const AlignCase& c :
        { AlignCase { 0, 0.f }, AlignCase { 1, 8.f }, AlignCase { 2, 15.f } }) {
        BOOST_TEST_CONTEXT("align " << c.align)
        {
            LayoutEditor e;
            auto* row = e.make<KT_Layout::Stack>({ 10.f, 100.f, 200.f, 35.f });
            row->setOrientation(KT_Layout::Stack::kHorizontal);
            row->setMargins(0.f, 5.f);
            row->setAlign(c.align);
            KT_ViewControl* child = e.item(row, 20.f, 10.f);
            KT_ViewControl* tall = e.item(row, 20.f, 10.f, 0, 100.f, 1);
            row->layoutNow();
            BOOST_TEST(child->getBounds().y == 105.f + c.expectedY);
            // Flexible across: the whole band.
            BOOST_TEST(tall->getBounds().y == 105.f);
            BOOST_TEST(tall->getBounds().h == 25.f);
        }
    }
    LayoutEditor e;
    auto* row = e.make<KT_Layout::Stack>({ 20.f, 0.f, 10.f, 30.f });
    row->setOrientation(KT_Layout::Stack::kHorizontal);
    row->setFitToContent(true);
    row->setMargins(10.f, 0.f);
    row->setSpacing(5.f);
    e.item(row, 50.f, 10.f);
    e.item(row, 30.f, 10.f);
    row->layoutNow();
    BOOST_TEST(row->getBounds().w == 105.f);
    auto* column = e.make<KT_Layout::Stack>({ 0.f, 50.f, 40.f, 10.f });
    column->setFitToContent(true);
    e.item(column, 10.f, 12.f);
    e.item(column, 10.f, 8.f);
    column->layoutNow();
    BOOST_TEST(column->getBounds().h == 20.f);
}

BOOST_AUTO_TEST_CASE(a_placed_child_takes_its_own_children_along)
{
    // A control's name label is its child: it stays by the control the stack moves.
    LayoutEditor e;
    auto* column = e.make<KT_Layout::Stack>({ 100.f, 100.f, 50.f, 100.f });
    column->setAlign(KT_Layout::kAlignMin);
    KT_ViewControl* child = e.item(column, 20.f, 20.f);
    KT_ViewControl* label = e.item(child, 20.f, 8.f);
    label->setBounds({ 0.f, 20.f, 20.f, 8.f });
    column->layoutNow();
    BOOST_TEST(sameRect(child->getBounds(), { 100.f, 100.f, 20.f, 20.f }));
    BOOST_TEST(sameRect(label->getBounds(), { 100.f, 120.f, 20.f, 8.f }));
}

BOOST_AUTO_TEST_CASE(outside_edit_mode_the_stack_lets_clicks_through_to_its_children)
{
    LayoutEditor e;
    auto* row = e.make<KT_Layout::Stack>({ 0.f, 0.f, 200.f, 40.f });
    row->setOrientation(KT_Layout::Stack::kHorizontal);
    row->setAlign(KT_Layout::kAlignMin);
    KT_ViewControl* child = e.item(row, 20.f, 20.f);
    row->layoutNow();
    BOOST_TEST(row->getControlInPoint({ 150.f, 30.f }, false, nullptr) == row);
    row->setEditFlag(false);
    BOOST_TEST(row->getControlInPoint({ 150.f, 30.f }, false, nullptr) == nullptr);
    // The spacer lets clicks through too.
    BOOST_TEST(row->getControlInPoint({ 10.f, 10.f }, false, nullptr) == nullptr);
    child->setEditFlag(true);
    BOOST_TEST(row->getControlInPoint({ 10.f, 10.f }, false, nullptr) == child);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(LineFlowLayout)

struct FlowCase {
    const char* name;
    float width;
    float spacing;
    int32_t alignLine;
    std::vector<float> widths;
    std::vector<KT_Point> expected;
    float expectedHeight;
};

BOOST_AUTO_TEST_CASE(items_flow_onto_lines_of_the_flow_s_width)
{
    // Line height 16, items 10 high aligned "min" in their lines; the flow at (0, 0).
    const FlowCase cases[] = {
        { "the third item opens the second line", 100.f, 10.f, 0, { 40.f, 40.f, 40.f },
            { { 0.f, 0.f }, { 50.f, 0.f }, { 0.f, 16.f } }, 32.f },
        { "an item that fills the line exactly stays on it", 100.f, 0.f, 0, { 50.f, 50.f },
            { { 0.f, 0.f }, { 50.f, 0.f } }, 16.f },
        { "a centred line of 75 starts at 13", 100.f, 0.f, 1, { 75.f }, { { 13.f, 0.f } }, 16.f },
        { "a line aligned max ends at the right edge", 100.f, 5.f, 2, { 30.f, 30.f },
            { { 35.f, 0.f }, { 70.f, 0.f } }, 16.f },
        { "an item wider than the flow takes a line of its own", 100.f, 10.f, 0,
            { 30.f, 150.f, 30.f, 30.f },
            { { 0.f, 0.f }, { 0.f, 16.f }, { 0.f, 32.f }, { 40.f, 32.f } }, 48.f },
        { "centred, a wide item reaches out on both sides", 100.f, 0.f, 1, { 150.f, 20.f },
            { { -25.f, 0.f }, { 40.f, 16.f } }, 32.f },
        { "a first item wider than the flow", 100.f, 0.f, 0, { 101.f }, { { 0.f, 0.f } }, 16.f },
    };
    for (const FlowCase& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            LayoutEditor e;
            auto* flow = e.make<KT_Layout::LineFlow>({ 0.f, 0.f, c.width, 100.f });
            flow->setItemSpacing(c.spacing);
            flow->setAlignLine(c.alignLine);
            flow->setAlignItemV(KT_Layout::kAlignMin);
            std::vector<KT_ViewControl*> items;
            for (float w : c.widths)
                items.push_back(e.item(flow, w, 10.f));
            flow->layoutNow();
            for (size_t i = 0; i < items.size(); ++i) {
                BOOST_TEST(items[i]->getBounds().x == c.expected[i].x);
                BOOST_TEST(items[i]->getBounds().y == c.expected[i].y);
            }
            BOOST_TEST(flow->getBounds().h == c.expectedHeight);
        }
    }
}

BOOST_AUTO_TEST_CASE(items_align_in_their_line_which_never_grows)
{
    LayoutEditor e;
    auto* flow = e.make<KT_Layout::LineFlow>({ 0.f, 10.f, 100.f, 100.f });
    flow->setAlignLine(KT_Layout::kAlignMin);
    KT_ViewControl* small = e.item(flow, 40.f, 10.f);
    KT_ViewControl* tall = e.item(flow, 40.f, 30.f);
    KT_ViewControl* next = e.item(flow, 40.f, 10.f);
    flow->layoutNow();
    // Centred: round(3) and round(-7); the tall item overlaps the next line.
    BOOST_TEST(small->getBounds().y == 13.f);
    BOOST_TEST(tall->getBounds().y == 3.f);
    BOOST_TEST(next->getBounds().y == 29.f);
    BOOST_TEST(flow->getBounds().h == 32.f);
    flow->setAlignItemV(KT_Layout::kAlignMax);
    flow->layoutNow();
    BOOST_TEST(small->getBounds().y == 16.f);
    BOOST_TEST(tall->getBounds().y == -4.f);
}

BOOST_AUTO_TEST_CASE(pairs_travel_together_and_hidden_units_are_skipped)
{
    LayoutEditor e;
    auto* flow = e.make<KT_Layout::LineFlow>({ 0.f, 0.f, 100.f, 100.f });
    flow->setFlowMode(KT_Layout::LineFlow::kPairs);
    flow->setAlignLine(KT_Layout::kAlignMin);
    flow->setAlignItemV(KT_Layout::kAlignMin);
    flow->setItemSpacing(10.f);
    std::vector<KT_ViewControl*> items;
    for (float w : { 20.f, 30.f, 20.f, 30.f, 25.f, 25.f, 30.f })
        items.push_back(e.item(flow, w, 10.f));
    items[4]->setControlFlags(items[4]->getControlFlags() | kCtlHidden);
    flow->layoutNow();
    // 50 + 10 + 50 = 110 breaks; the hidden pair is skipped; the last item travels alone.
    const KT_Point expected[] = { { 0.f, 0.f }, { 20.f, 0.f }, { 0.f, 16.f }, { 20.f, 16.f },
        { 0.f, 0.f }, { 0.f, 0.f }, { 60.f, 16.f } };
    for (size_t i = 0; i < items.size(); ++i) {
        if (i == 4 || i == 5)
            continue;
        BOOST_TEST_CONTEXT(i)
        {
            BOOST_TEST(items[i]->getBounds().x == expected[i].x);
            BOOST_TEST(items[i]->getBounds().y == expected[i].y);
        }
    }
    BOOST_TEST(flow->getBounds().h == 32.f);
}

BOOST_AUTO_TEST_CASE(reposition_moves_the_items_by_the_margins_without_sizing)
{
    LayoutEditor e;
    auto* flow = e.make<KT_Layout::LineFlow>({ 100.f, 50.f, 100.f, 100.f });
    flow->setAlignLine(KT_Layout::kAlignMin);
    flow->setAlignItemV(KT_Layout::kAlignMin);
    flow->setMargins(4.f, 6.f);
    KT_ViewControl* a = e.item(flow, 60.f, 10.f);
    KT_ViewControl* b = e.item(flow, 60.f, 10.f);
    flow->layoutNow();
    flow->reposition();
    BOOST_TEST(sameRect(a->getBounds(), { 104.f, 56.f, 60.f, 10.f }));
    BOOST_TEST(sameRect(b->getBounds(), { 104.f, 72.f, 60.f, 10.f }));
}

BOOST_AUTO_TEST_CASE(settings_out_of_range_are_kept_within)
{
    // The skin's "%f" lines reach the members unchecked; the layout keeps them in range.
    LayoutEditor e;
    auto* flow = e.make<KT_Layout::LineFlow>({ 0.f, 0.f, 100.f, 100.f });
    KT_ViewControl* a = e.item(flow, 40.f, 10.f);
    e.item(flow, 40.f, 10.f);
    ZarnTest::LogCapture log;
    flow->setProperty("line height", 0, "-50");
    flow->setProperty("item spacing", 0, "nan");
    flow->layoutNow();
    BOOST_TEST(flow->getBounds().h == 0.f);
    BOOST_TEST(a->getBounds().x == 10.f);
    flow->setProperty("line height", 0, "5000");
    flow->layoutNow();
    BOOST_TEST(flow->getBounds().h == 999.f);
    BOOST_TEST(log.text().find("line height") != std::string::npos);

    auto* row = e.make<KT_Layout::Stack>({ 0.f, 0.f, 100.f, 20.f });
    row->setProperty("orientation", 0, "horizontal");
    row->setProperty("spacing", 0, "-1000");
    KT_ViewControl* left = e.item(row, 10.f, 10.f, 1);
    KT_ViewControl* right = e.item(row, 10.f, 10.f, 1);
    right->setProperty("Weight H", 0, "0");
    row->layoutNow();
    BOOST_TEST(left->getBounds().w + right->getBounds().w == 100.f);
    BOOST_TEST(right->getBounds().x == left->getBounds().w);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(LayoutSpacer)

BOOST_AUTO_TEST_CASE(the_line_runs_across_the_longer_side)
{
    struct SpacerCase {
        const char* name;
        KT_Rect bounds;
        float size;
        int32_t align;
        KT_Point a;
        KT_Point b;
    };
    const SpacerCase cases[] = {
        { "a square spacer draws a vertical line", { 10.f, 20.f, 10.f, 10.f }, 1.f, 1,
            { 15.f, 20.f }, { 15.f, 30.f } },
        { "min on 20 x 4, size 2", { 0.f, 0.f, 20.f, 4.f }, 2.f, 0, { 0.f, 1.f }, { 20.f, 1.f } },
        { "max on 20 x 4, size 2", { 0.f, 0.f, 20.f, 4.f }, 2.f, 2, { 0.f, 3.f }, { 20.f, 3.f } },
        { "min on a column", { 5.f, 0.f, 4.f, 30.f }, 2.f, 0, { 6.f, 0.f }, { 6.f, 30.f } },
    };
    for (const SpacerCase& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            LayoutEditor e;
            auto* spacer = e.make<KT_Layout::Spacer>(c.bounds);
            auto* line = new KT_NamedColour(&e.viewMan, "spacerLine", 0x808080FFu);
            e.viewMan.addColour(line);
            spacer->setColour(line, 1);
            spacer->setLineSize(c.size);
            spacer->setLineAlign(c.align);
            LayoutRecordingContext context;
            spacer->draw(context);
            BOOST_REQUIRE(context.lines.size() == 1u);
            BOOST_TEST(context.lines[0].a.x == c.a.x);
            BOOST_TEST(context.lines[0].a.y == c.a.y);
            BOOST_TEST(context.lines[0].b.x == c.b.x);
            BOOST_TEST(context.lines[0].b.y == c.b.y);
            BOOST_TEST(context.lines[0].width == c.size);
            BOOST_TEST(context.fills.empty());
        }
    }
}

BOOST_AUTO_TEST_CASE(a_bare_spacer_draws_nothing_but_takes_its_room)
{
    LayoutEditor e;
    auto* column = e.make<KT_Layout::Stack>({ 0.f, 0.f, 50.f, 100.f });
    auto* spacer = e.item(column, 10.f, 10.f);
    KT_ViewControl* below = e.item(column, 10.f, 10.f);
    LayoutRecordingContext context;
    spacer->draw(context);
    BOOST_TEST(context.fills.empty());
    BOOST_TEST(context.lines.empty());
    BOOST_TEST(spacer->getSlotColour(0) == nullptr);
    column->layoutNow();
    BOOST_TEST(below->getBounds().y == 10.f);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(LayoutSkinLines)

BOOST_AUTO_TEST_CASE(new_layouts_hold_their_descriptor_defaults)
{
    // A setting equal to its default is not written; so the default must be what a new control
    // holds, or that setting is lost on saving.
    LayoutEditor e;
    std::vector<KT_ViewControl*> controls = { e.make<KT_Layout::Stack>({}),
        e.make<KT_Layout::LineFlow>({}), e.make<KT_Layout::Spacer>({}), e.make<KT_View_Header>({}),
        e.make<KT_View_TextInput>({}) };
    for (KT_ViewControl* control : controls) {
        KT_PropertyDescriptor list[kMaxPropertyDescriptors];
        const int32_t count = control->getPropertyDescriptors(list);
        for (int32_t i = 0; i < count; ++i) {
            const KT_PropertyDescriptor& d = list[i];
            BOOST_TEST_CONTEXT(control->getName() << " " << d.name)
            {
                if (d.type == kPropInt)
                    BOOST_TEST(*static_cast<int32_t*>(d.value) == int32_t(d.defaultValue));
                else if (d.type == kPropFloat)
                    BOOST_TEST(*static_cast<float*>(d.value) == d.defaultValue);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(a_page_of_layouts_saves_and_reads_back_the_same)
{
    LayoutEditor first;
    auto* page = first.make<KT_Layout::Stack>({ 10.f, 20.f, 300.f, 200.f });
    page->setName("LtPage");
    page->setAlign(KT_Layout::kAlignMin);
    page->setSpacing(3.f);
    auto* header = first.make<KT_View_Header>({ 10.f, 20.f, 300.f, 16.f }, page);
    header->setName("LtHeader");
    header->setTextTruncation(0);
    header->setTrianglePosition(KT_View_Header::kTriangleRight);
    auto* flow = first.make<KT_Layout::LineFlow>({ 10.f, 36.f, 300.f, 40.f }, header);
    flow->setName("LtFlow");
    flow->setAlignLine(KT_Layout::kAlignMin);
    flow->setAlignItemV(KT_Layout::kAlignMax);
    flow->setFlowMode(KT_Layout::LineFlow::kPairs);
    flow->setLineHeight(18.f);
    auto* row = first.make<KT_Layout::Stack>({ 10.f, 100.f, 300.f, 30.f }, page);
    row->setName("LtRow");
    row->setOrientation(KT_Layout::Stack::kHorizontal);
    row->setAlign(KT_Layout::kAlignMax);
    row->setMargins(4.f, 2.f);
    row->setResizeTypeH(1);
    row->setWeightV(250.f);
    auto* spacer = first.make<KT_Layout::Spacer>({ 14.f, 102.f, 10.f, 10.f }, row);
    spacer->setName("LtSpacer");
    spacer->setLineAlign(KT_Layout::kAlignMin);
    spacer->setLineSize(3.f);
    auto* input = first.make<KT_View_TextInput>({ 30.f, 102.f, 64.f, 12.f }, row);
    input->setName("LtSearch");
    input->setTruncationMode(0);
    input->setPlaceholder("Search");
    input->setFitTextToRect(true);

    std::string written;
    KT_ControlScript(*page).appendControlLinesTree(written);
    KT_ControlScript(*page).appendPropertyLinesTree(written);
    for (const char* line : {
             "name='align (non orientation)' id='0' value='min'",
             "name='text truncation' id='0' value='none'",
             "control='LtFlow' name='align line' id='0' value='min'",
             "control='LtFlow' name='align item (V)' id='0' value='max'",
             "control='LtSearch' name='empty string replace' id='0' value='Search'",
             "control='LtSearch' name='fitTextToRect' id='0' value='yes'",
         })
        BOOST_TEST(written.find(line) != std::string::npos, "written: " << line);

    LayoutEditor second(false);
    second.viewMan.skin().parseSetupScript(written.data(), int32_t(written.size()), true);
    KT_ViewControl* root = second.viewMan.getRootControl();
    BOOST_REQUIRE(root != nullptr);
    std::string rewritten;
    KT_ControlScript(*root).appendControlLinesTree(rewritten);
    KT_ControlScript(*root).appendPropertyLinesTree(rewritten);
    BOOST_TEST(rewritten == written);

    auto* readPage = dynamic_cast<KT_Layout::Stack*>(findControlByName(root, "LtPage"));
    auto* readHeader = dynamic_cast<KT_View_Header*>(findControlByName(root, "LtHeader"));
    auto* readFlow = dynamic_cast<KT_Layout::LineFlow*>(findControlByName(root, "LtFlow"));
    auto* readInput = dynamic_cast<KT_View_TextInput*>(findControlByName(root, "LtSearch"));
    BOOST_REQUIRE(readPage != nullptr);
    BOOST_REQUIRE(readHeader != nullptr);
    BOOST_REQUIRE(readFlow != nullptr);
    BOOST_REQUIRE(readInput != nullptr);
    BOOST_TEST(readPage->getAlign() == KT_Layout::kAlignMin);
    BOOST_TEST(readHeader->getTextTruncation() == 0);
    BOOST_TEST(readHeader->content() == readFlow);
    BOOST_TEST(readFlow->getAlignLine() == KT_Layout::kAlignMin);
    BOOST_TEST(readFlow->getFlowMode() == KT_Layout::LineFlow::kPairs);
    BOOST_TEST(readInput->getTruncationMode() == 0);
    BOOST_TEST(readInput->getPlaceholder() == "Search");
    BOOST_TEST(readInput->fitsTextToRect());
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace layout_tests
