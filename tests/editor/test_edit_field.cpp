// The edit-mode field ("EditMenus"): number fields that toggle, list or drag, the list's choice
// with a minimum above 0, the colour-channel bar, property texts, the colour and layer kinds,
// following the bound value, and the "iterate" property.

#include "KT_Editor/Control/Companions/KT_ControlLabel.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Text/KT_View_EditField.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFieldTestLayers = 0xFFFFFFFFu;

/** Records what is filled and written, with the paint's packed colour. */
class Field_RecordingContext : public KT_Context {
public:
    struct Op {
        std::string kind;
        KT_Rect rect;
        uint32_t colour;
        std::string text;
    };
    bool isValid() const override { return true; }
    void fillRect(const KT_Rect& r) override { ops.push_back({ "fill", r, colour(), "" }); }
    void drawText(const char* text, const KT_Rect& r, int, int) override
    {
        ops.push_back({ "text", r, colour(), text });
    }
    uint32_t colour() const { return getPaint() != nullptr ? getPaint()->getPacked() : 0; }
    std::vector<Op> ops;
};

/** An editor with a target control and a field of 64 x 12 at (10, 50); menus are answered by
 *  a script. */
struct FieldEditor {
    FieldEditor()
    {
        viewMan.registerBuiltIns();
        viewMan.setEditorSize(400.f, 300.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, kFieldTestLayers, false);
        viewMan.menus().setPresenter(&script);
        target = new ViewRig::RecordingControl(&viewMan, "target", 0);
        target->setBounds({ 200.f, 40.f, 50.f, 20.f });
        viewMan.getRootPane()->addChildControl(target, kFieldTestLayers, false);
        const KT_Rect r { 10.f, 50.f, 64.f, 12.f };
        field = dynamic_cast<KT_View_EditMenus*>(viewMan.createControl("EditMenus", &r));
        BOOST_REQUIRE(field != nullptr);
        viewMan.getRootPane()->addChildControl(field, kFieldTestLayers, false);
        field->setLayerVisible(true, kFieldTestLayers, false);
        // Inspector pages give their fields a label; the bindings name it.
        BOOST_REQUIRE(KT_ControlLabel(*field).createLabel(17) != nullptr);
    }
    ~FieldEditor()
    {
        viewMan.menus().setPresenter(nullptr);
        viewMan.shutdown();
    }
    /** How many messages 101 the target got. */
    size_t edits() const
    {
        size_t n = 0;
        for (const auto& m : target->messages)
            n += m.code == KT_View_EditMenus::kMsgEdited ? 1 : 0;
        return n;
    }

    KT_ViewMan viewMan { nullptr };
    KT_ScriptedMenuChoice script;
    ViewRig::RecordingControl* target = nullptr;
    KT_View_EditMenus* field = nullptr;
};

const KT_ChoiceName kFieldNames[] = { "one", "two", "three", "" };

} // namespace

BOOST_AUTO_TEST_SUITE(EditModeField)

BOOST_AUTO_TEST_CASE(registers_as_editmenus_with_its_name_and_colour_slots)
{
    FieldEditor e;
    BOOST_TEST(std::string(e.field->getName()).rfind("EditMenu ", 0) == 0);
    BOOST_TEST(e.field->getNumColourSlots() == 4);
    BOOST_TEST(std::string(e.field->getColourSlotName(3)) == "HiLite");
    BOOST_TEST(e.field->isTimerEnabled());
}

BOOST_AUTO_TEST_CASE(a_number_field_toggles_lists_or_drags_by_its_range_and_names)
{
    struct Case {
        const char* what;
        int32_t max;
        bool names;
        bool taken; // the press is kept (a drag, or the menu's answer)
        bool menuShown;
        std::vector<int32_t> valuesAfterClicks; // the bound int after each of two clicks
    };
    const Case cases[] = {
        { "0..1 without names toggles", 1, false, false, false, { 1, 0 } },
        { "0..1 with names toggles", 1, true, false, false, { 1, 0 } },
        { "0..2 with names opens the list", 2, true, true, true, { 0, 0 } },
        { "0..2 without names starts a drag", 2, false, true, false, { 0, 0 } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            FieldEditor e;
            int32_t bound = 0;
            e.field->bindNumber(e.target, "Mode", &bound, c.names ? kFieldNames : nullptr, 0, c.max);
            std::vector<int32_t> values;
            for (int i = 0; i < 2; ++i) {
                e.script.chooseNothing();
                const KT_Point p { 20.f, 55.f + float(i) };
                BOOST_TEST(e.field->mouseDown(p, 0) == c.taken);
                values.push_back(bound);
            }
            BOOST_TEST(values == c.valuesAfterClicks, boost::test_tools::per_element());
            BOOST_TEST(!e.script.shown.empty() == c.menuShown);
            if (c.menuShown)
                BOOST_TEST(e.script.shown.front().size() == 3u);
            else
                BOOST_TEST(e.field->getDragStart().y == (c.taken ? 56.f : 0.f));
            // Every toggle told the target.
            BOOST_TEST(e.edits() == (c.max == 1 ? 2u : 0u));
        }
    }
}

BOOST_AUTO_TEST_CASE(choosing_the_second_name_of_a_list_from_one_sets_two)
{
    FieldEditor e;
    int32_t bound = 1;
    e.field->bindNumber(e.target, "Voices", &bound, kFieldNames, 1, 3);
    e.script.chooseText("two");
    e.field->mouseDown({ 20.f, 55.f }, 0);
    BOOST_REQUIRE(!e.script.shown.empty());
    // The current value is ticked, the items carry (v - min) x 65536 + 23.
    BOOST_TEST(e.script.shown.front().front().find("one") != std::string::npos);
    BOOST_TEST(e.script.shown.front().front().find("[x]") != std::string::npos);
    BOOST_TEST(bound == 2);
    BOOST_TEST(e.field->getValue() == 2);
    BOOST_TEST(e.field->displayText() == "two");
    BOOST_TEST(e.edits() == 1u);
}

BOOST_AUTO_TEST_CASE(dragging_up_fourteen_pixels_adds_two_and_moves_the_start)
{
    FieldEditor e;
    int32_t bound = 5;
    e.field->bindNumber(e.target, "Steps", &bound, nullptr, 0, 16);
    BOOST_TEST(e.field->mouseDown({ 20.f, 60.f }, 0));
    e.field->mouseDrag({ 20.f, 46.f }, 0);
    BOOST_TEST(bound == 7);
    BOOST_TEST(e.field->getDragStart().y == 46.f);
    // The 4 pixels left over are dropped: 3 more from the new start change nothing.
    e.field->mouseDrag({ 20.f, 43.f }, 0);
    BOOST_TEST(bound == 7);
    // Down past the range stops at the minimum.
    e.field->mouseDrag({ 20.f, 143.f }, 0);
    BOOST_TEST(bound == 0);
}

BOOST_AUTO_TEST_CASE(a_red_channel_field_draws_its_bar_in_trans_red)
{
    FieldEditor e;
    KT_NamedColour colour(&e.viewMan, "probe", 0x000000FFu);
    colour.setRGBA(0.5f, 0.2f, 0.1f, 1.f);
    e.field->bindColourChannel(e.target, &colour, 0);
    BOOST_TEST(e.field->getValue() == 128);
    Field_RecordingContext context;
    e.field->draw(context);
    BOOST_REQUIRE(!context.ops.empty());
    const auto& bar = context.ops.back();
    BOOST_TEST(bar.kind == "fill");
    const float expected = std::trunc(0.5f * 255.f + 0.5f) / 255.f * (64.f - 2.f);
    BOOST_TEST(std::fabs(bar.rect.w - expected) < 1e-4f, bar.rect.w << " vs " << expected);
    BOOST_TEST(bar.rect.x == 11.f);
    BOOST_TEST(bar.colour == e.viewMan.findColour("trans red")->getPacked());
    // A drag to the field's middle sets the channel; the target hears of it.
    e.field->mouseDrag({ 10.f + 32.f, 55.f }, 0);
    BOOST_TEST(e.field->getValue() == 127);
    BOOST_TEST(std::fabs(colour.getRed() - 127.f / 255.f) < 1e-6f);
    BOOST_TEST(colour.getGreen() == 0.2f);
    BOOST_TEST(e.edits() == 1u);
}

BOOST_AUTO_TEST_CASE(property_fields_show_by_type_and_step)
{
    float fine = 0.123456f;
    float coarse = 0.123456f;
    bool flag = false;
    struct Case {
        const char* what;
        KT_PropertyDescriptor descriptor;
        const char* shown;
    };
    const Case cases[] = {
        { "step 0.001: four decimals",
            KT_PropertyDescriptor::makeFloat("Fine", &fine, 0.f, 1.f, 0.f, 0.001f), "0.1235" },
        { "step 0.01: two decimals",
            KT_PropertyDescriptor::makeFloat("Coarse", &coarse, 0.f, 1.f, 0.f, 0.01f), "0.12" },
        { "a bool", KT_PropertyDescriptor::makeBool("Flag", &flag, 0.f), "NO" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            FieldEditor e;
            e.field->bindProperty(e.target, c.descriptor);
            BOOST_TEST(e.field->getKind() == int32_t(KT_View_EditMenus::kKindProperty));
            BOOST_TEST(e.field->displayText() == c.shown);
            Field_RecordingContext context;
            e.field->draw(context);
            BOOST_REQUIRE(!context.ops.empty());
            BOOST_TEST(context.ops.back().text == c.shown);
        }
    }
    FieldEditor e;
    e.field->bindProperty(e.target, KT_PropertyDescriptor::makeBool("Flag", &flag, 0.f));
    e.field->mouseDown({ 20.f, 55.f }, 0);
    BOOST_TEST(flag);
    BOOST_TEST(e.field->displayText() == "YES");
    e.field->bindProperty(
        e.target, KT_PropertyDescriptor::makeFloat("Fine", &fine, 0.f, 1.f, 0.25f, 0.001f));
    e.field->mouseWheel(3, 0);
    BOOST_TEST(std::fabs(fine - 0.126456f) < 1e-6f);
    e.field->mouseDoubleClick({ 20.f, 55.f }, 0);
    BOOST_TEST(fine == 0.25f);
}

BOOST_AUTO_TEST_CASE(a_colour_slot_field_names_the_colour_and_its_menu_sets_it)
{
    FieldEditor e;
    auto* pane = dynamic_cast<KT_View_Pane*>(
        e.viewMan.createControl("Pane", &e.target->getBounds()));
    BOOST_REQUIRE(pane != nullptr);
    e.viewMan.getRootPane()->addChildControl(pane, kFieldTestLayers, false);
    pane->setColour(e.viewMan.findColour("trans red"), 0);
    e.field->bindColourSlot(pane, 0);
    BOOST_TEST(std::string(e.field->getShownText()) == "trans red");
    BOOST_TEST(std::string(KT_ControlLabel(*e.field).getLabelText()) == pane->getColourSlotName(0));
    e.script.chooseText("trans blue");
    e.field->mouseDown({ 20.f, 55.f }, 0);
    BOOST_TEST(pane->getSlotColour(0) == e.viewMan.findColour("trans blue"));
    BOOST_TEST(std::string(e.field->getShownText()) == "trans blue");
    // A slot the target lacks, and no target at all.
    e.field->bindColourSlot(pane, 99);
    BOOST_TEST(std::string(KT_ControlLabel(*e.field).getLabelText()) == "n/a");
    BOOST_TEST(!e.field->mouseDown({ 20.f, 55.f }, 0));
    e.field->bindColourSlot(nullptr, 0);
    BOOST_TEST(std::string(KT_ControlLabel(*e.field).getLabelText()) == "no colour object");
}

BOOST_AUTO_TEST_CASE(the_timer_follows_the_bound_number_and_text)
{
    FieldEditor e;
    int32_t bound = 3;
    e.field->bindNumber(e.target, nullptr, &bound, nullptr, 0, 16);
    bound = 9;
    e.field->timer();
    BOOST_TEST(e.field->getValue() == 9);
    char text[16] = "abc";
    e.field->bindText(e.target, text, sizeof text, "Name");
    BOOST_TEST(std::string(e.field->getShownText()) == "abc");
    std::snprintf(text, sizeof text, "xyz");
    e.field->timer();
    BOOST_TEST(std::string(e.field->getShownText()) == "xyz");
}

BOOST_AUTO_TEST_CASE(iterate_is_written_read_and_toggled_from_the_edit_menu)
{
    FieldEditor e;
    std::string lines;
    e.field->appendPropertyLines(lines);
    BOOST_TEST(lines.find("name='iterate'") == std::string::npos);
    e.field->setProperty("iterate", 1, "no"); // any value sets it
    BOOST_TEST(e.field->getIterate());
    lines.clear();
    e.field->appendPropertyLines(lines);
    BOOST_TEST(lines.find("\nPROPERTY control='" + std::string(e.field->getName())
                   + "' name='iterate' id='1' value='yes'")
        != std::string::npos);
    e.script.chooseText("iterate");
    e.field->buildEditMenu({ 20.f, 55.f }, true);
    BOOST_TEST(!e.field->getIterate());
    BOOST_REQUIRE(!e.script.shown.empty());
    BOOST_TEST(e.script.shown.back().back().find("iterate") != std::string::npos);
}

BOOST_AUTO_TEST_SUITE_END()
