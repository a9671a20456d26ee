// The paged table and its columns: a small complete table over a shared list of rows (text,
// enum, value bar, number and delete columns; "Add" and "Clear" toolbar buttons), paging across
// chains of tables, selection, scrolling, the toolbar, the cell interactions through the view
// manager (text input, choice menu, drags), the drawing of each column kind measured on pixels,
// and skin numbers and chain links that must not divide by zero or recurse without end.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Control/KT_ButtonAction.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Controls/Graphs/KT_TableColumns.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Text/KT_View_MessageBox.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/Controls/Graphs/KT_View_Table.h"
#include "KT_Editor/Controls/Text/KT_View_TextField.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "tests/editor/ControlTestRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace TableTest {

constexpr uint32_t kLayers = 0xFFFFFFFFu;

const KT_ChoiceName kKinds[] = { "Pitch", "Cutoff", "Level" };

/** One row of the list the tables show. */
struct Row {
    std::string name;
    int32_t kind = 0;
    float amount = 0.f;
    float minimum = 0.f;
    float maximum = 1.f;
    float defaultValue = 0.f;
    bool empty = false;
};

/** The list behind one table or a whole chain. */
struct Model {
    std::vector<Row> rows;
    int updates = 0;
    std::vector<std::string> log;

    void fill(int count)
    {
        rows.clear();
        for (int i = 0; i < count; ++i)
            rows.push_back({ "Row " + std::to_string(i + 1), i % 3, 0.5f, 0.f, 1.f, 0.f, false });
    }
    bool has(int32_t row) const { return row >= 0 && row < int32_t(rows.size()); }
};

/** Interactions of the test table: each reads and writes the model of its table. */
Model& modelOf(KT_View_AbstractTableControl* table);

class NameCells : public TextValueInteraction {
public:
    NameCells()
        : TextValueInteraction(true)
    {
    }
    void getText(int32_t row, char* text, size_t size) override
    {
        Model& m = modelOf(mTable);
        std::snprintf(text, size, "%s", m.has(row) ? m.rows[size_t(row)].name.c_str() : "");
    }
    void setText(int32_t row, const char* text) override
    {
        Model& m = modelOf(mTable);
        if (m.has(row))
            m.rows[size_t(row)].name = text;
        else
            m.rows.push_back({ text, 0, 0.f, 0.f, 1.f, 0.f, false });
    }
    bool isEmptyRow(int32_t row) override { return !modelOf(mTable).has(row); }
};

class KindCells : public ValueChooserMenuInteraction {
public:
    KindCells()
        : ValueChooserMenuInteraction(kKinds, 3)
    {
    }
    int32_t getIntValue(int32_t row) override
    {
        Model& m = modelOf(mTable);
        return m.has(row) ? m.rows[size_t(row)].kind : -1;
    }
    void setIntValue(int32_t row, int32_t value) override
    {
        Model& m = modelOf(mTable);
        if (m.has(row))
            m.rows[size_t(row)].kind = value;
    }
    int32_t getIntMaximum(int32_t row) override { return 2; }
};

class AmountCells : public DragFloatValueInteraction {
public:
    explicit AmountCells(bool resetToDefault)
        : DragFloatValueInteraction(resetToDefault)
    {
    }
    float getValue(int32_t row) override { return get(row, &Row::amount, 0.f); }
    void setValue(int32_t row, float value) override
    {
        Model& m = modelOf(mTable);
        if (m.has(row))
            m.rows[size_t(row)].amount = value;
        m.log.push_back("set " + std::to_string(row));
    }
    float getMinimum(int32_t row) override { return get(row, &Row::minimum, 0.f); }
    float getMaximum(int32_t row) override { return get(row, &Row::maximum, 1.f); }
    float getDefault(int32_t row) override { return get(row, &Row::defaultValue, 0.f); }
    bool isEmptyRow(int32_t row) override
    {
        Model& m = modelOf(mTable);
        return !m.has(row) || m.rows[size_t(row)].empty;
    }

protected:
    void commit(int32_t row) override
    {
        modelOf(mTable).log.push_back("commit " + std::to_string(row));
    }

private:
    float get(int32_t row, float Row::*field, float fallback)
    {
        Model& m = modelOf(mTable);
        return m.has(row) ? m.rows[size_t(row)].*field : fallback;
    }
};

class DeleteCell : public AbstractTriggerColumnInteraction {
protected:
    void trigger(int32_t row) override
    {
        Model& m = modelOf(mTable);
        m.log.push_back("delete " + std::to_string(row));
        if (m.has(row))
            m.rows.erase(m.rows.begin() + row);
    }
};

class AddButton : public AbstractTriggerColumnInteraction {
protected:
    void trigger(int32_t row) override
    {
        Model& m = modelOf(mTable);
        m.log.push_back("add after " + std::to_string(row));
        m.rows.push_back({ "New", 0, 0.f, 0.f, 1.f, 0.f, false });
    }
};

class ClearButton : public AbstractTriggerColumnInteraction {
protected:
    void trigger(int32_t row) override
    {
        modelOf(mTable).log.push_back("clear");
        modelOf(mTable).rows.clear();
    }
};

enum ColumnId : int32_t { kName = 1, kKind = 2, kAmount = 3, kValue = 4, kDelete = 5 };

/** The columns and buttons of the test table; `extraColour` gives the value bar's column an
 *  additional colour name (to see how names bind to slots). */
KT_View_AbstractTableControl::Columns makeColumns()
{
    KT_View_AbstractTableControl::Columns columns;
    columns.push_back(
        std::make_unique<GenericTableColumn_Text>("Name", 0, kName, std::make_unique<NameCells>()));
    columns.push_back(std::make_unique<GenericTableColumn_Enum>(
        "Kind", 1, kKind, std::make_unique<KindCells>(), kKinds, 3));
    columns.push_back(std::make_unique<GenericTableColumn_FloatValueSlider>(
        "Amount", 1, kAmount, std::make_unique<AmountCells>(false)));
    columns.push_back(std::make_unique<GenericTableColumn_FloatValueDisplay>(
        "Value", 2, kValue, std::make_unique<AmountCells>(true)));
    columns.push_back(std::make_unique<GenericTableColumn_NoHeaderTrigger>(
        "Delete", 1, kDelete, std::make_unique<DeleteCell>(), "DeleteIcon"));
    return columns;
}

KT_View_AbstractTableControl::ToolbarButtons makeButtons()
{
    KT_View_AbstractTableControl::ToolbarButtons buttons;
    buttons.push_back(
        std::make_unique<TableToolbarButton>("Add", std::make_unique<AddButton>(), false));
    buttons.push_back(
        std::make_unique<TableToolbarButton>("Clear", std::make_unique<ClearButton>(), true));
    return buttons;
}

Model& factoryModel()
{
    static Model model;
    return model;
}

/** A complete table: how the next tables are made. */
class TestTable : public KT_View_AbstractTableControl {
public:
    static const KT_ControlTypeInfo& typeInfo()
    {
        static const KT_ControlTypeInfo record
            = KT_makeControlTypeInfo("TestTable", 400.f, 300.f, 0, &TestTable::create);
        return record;
    }
    static KT_ViewControl* create(KT_ViewMan* viewMan, const KT_Rect& bounds)
    {
        auto* table = new TestTable(viewMan, bounds, factoryModel());
        return table;
    }

    TestTable(KT_ViewMan* viewMan, const KT_Rect& bounds, Model& model)
        : KT_View_AbstractTableControl(viewMan, bounds, makeColumns(), makeButtons())
        , model(model)
    {
        setCreator(&TestTable::create);
        createPagingActions();
    }
    const KT_ControlTypeInfo* getTypeName() const override { return &typeInfo(); }
    int32_t getNumberOfRows() override { return int32_t(model.rows.size()); }
    void updateRows() override { ++model.updates; }

    Model& model;
};

Model& modelOf(KT_View_AbstractTableControl* table)
{
    // The interactions of the test table live in test tables only.
    auto* t = dynamic_cast<TestTable*>(table);
    if (t == nullptr)
        throw std::logic_error("an interaction outside a test table");
    return t->model;
}

/** A table of another type, otherwise the same. */
class OtherTable : public TestTable {
public:
    using TestTable::TestTable;
    const KT_ControlTypeInfo* getTypeName() const override
    {
        static const KT_ControlTypeInfo record
            = KT_makeControlTypeInfo("OtherTable", 400.f, 300.f, 0, nullptr);
        return &record;
    }
};

/** Records what is filled, framed and written, with the paint's packed colour. */
class RecordingContext : public KT_Context {
public:
    struct Op {
        std::string kind;
        KT_Rect rect;
        uint32_t colour;
        std::string text;
    };
    bool isValid() const override { return true; }
    void fillRect(const KT_Rect& r) override { ops.push_back({ "fill", r, colour(), "" }); }
    void frameRect(const KT_Rect& r, float) override
    {
        ops.push_back({ "frame", r, colour(), "" });
    }
    void drawText(const char* text, const KT_Rect& r, int, int) override
    {
        ops.push_back({ "text", r, colour(), text });
    }
    void fillPolygon(const KT_Point* points, int count, KT_Shader*) override
    {
        ops.push_back({ "polygon", { points[0].x, points[0].y, 0.f, 0.f }, colour(), "" });
    }
    uint32_t colour() const { return getPaint() != nullptr ? getPaint()->getPacked() : 0; }
    std::vector<Op> ops;
};

/** The row numbers a table drew (texts in its number box). */
std::vector<std::string> rowNumbers(
    const RecordingContext& c, const KT_View_AbstractTableControl& t)
{
    std::vector<std::string> out;
    for (const auto& op : c.ops)
        if (op.kind == "text" && op.rect.x == t.getBounds().x && op.rect.w == 4.f * t.getFontSize())
            out.push_back(op.text);
    return out;
}

std::vector<std::string> numbers(int from, int to)
{
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        out.push_back(std::to_string(i));
    return out;
}

/** The last colour slot of that name. */
int32_t slotOf(const KT_ViewControl& control, const char* name)
{
    int32_t found = -1;
    for (int32_t i = 0; i < control.getNumColourSlots(); ++i)
        if (std::strcmp(control.getColourSlotName(i), name) == 0)
            found = i;
    return found;
}

/** An editor in play mode, menus scripted, with tables added by `add`. */
struct Editor {
    Editor()
    {
        e.open(1600.f, 900.f);
        e.place(new KT_ViewControl(&e.viewMan, KT_Rect { 1590.f, 890.f, 2.f, 2.f }));
    }
    TestTable* add(const char* name, float x, float y, Model& model)
    {
        auto* table = new TestTable(&e.viewMan, { x, y, 10.f, 10.f }, model);
        table->setName(name);
        return attach(table);
    }
    template <typename T> T* attach(T* control)
    {
        e.viewMan.getRootPane()->addChildControl(control, kLayers, false);
        control->setEditFlag(false);
        control->setLayerVisible(true, kLayers, false);
        return control;
    }
    KT_NamedColour* colour(const char* name, uint32_t rgba)
    {
        auto* c = new KT_NamedColour(&e.viewMan, name, rgba);
        e.viewMan.addColour(c);
        return c;
    }
    /** The middle of a cell (view units). */
    static KT_Point cell(const KT_View_AbstractTableControl& t, int32_t displayRow, int32_t column)
    {
        const AbstractTableColumn* c = t.findColumn(column);
        BOOST_REQUIRE(c != nullptr);
        return { t.getBounds().x + c->getX() + c->getWidth() * 0.5f,
            t.getBounds().y + t.getHeaderOffsetY() + float(displayRow) * t.getRowPitch()
                + t.getRowHeight() * 0.5f };
    }
    static KT_Point button(const KT_View_AbstractTableControl& t, int32_t i)
    {
        const TableToolbarButton* b = t.getToolbarButton(i);
        BOOST_REQUIRE(b != nullptr);
        return { t.getBounds().x + b->getX() + b->getWidth() * 0.5f,
            t.getBounds().y + t.getHeaderOffsetY() + b->getY() + b->getHeight() * 0.5f };
    }
    void click(const KT_Point& p)
    {
        e.viewMan.eventRouter().handleMouseDown(p, 0);
        e.viewMan.eventRouter().handleMouseUp(p);
    }
    std::vector<std::string> drawNumbers(KT_View_AbstractTableControl& t)
    {
        RecordingContext c;
        t.draw(c);
        return rowNumbers(c, t);
    }

    ViewRig::ControlTestEditor e;
};

} // namespace TableTest

using namespace TableTest;

BOOST_AUTO_TEST_SUITE(TableControl)

BOOST_AUTO_TEST_CASE(layout_places_columns_scroll_bar_and_toolbar)
{
    Editor ed;
    Model model;
    TestTable* t = ed.add("Table A", 20.f, 30.f, model);
    // Defaults: font size 9 x 1.2 = 10.8 high rows, 10 apart, 15 rows, columns from x 10.
    BOOST_TEST(t->getRowHeight() == 10.8f, boost::test_tools::tolerance(1e-5f));
    BOOST_TEST(t->getRowPitch() == 20.8f, boost::test_tools::tolerance(1e-5f));
    BOOST_TEST(
        t->getPageHeight() == 15.f * 10.8f + 14.f * 10.f, boost::test_tools::tolerance(1e-4f));
    const float xs[] = { 10.f, 120.f, 230.f, 340.f, 450.f };
    for (int32_t i = 0; i < t->getNumberOfColumns(); ++i)
        BOOST_TEST(t->getColumn(i)->getX() == xs[i]);
    // The trigger column is square: its width is the row height.
    BOOST_TEST(t->findColumn(kDelete)->getWidth() == t->getRowHeight());
    BOOST_TEST(t->getScrollbarX() == 450.f + 10.8f + 10.f, boost::test_tools::tolerance(1e-4f));
    // Buttons sit under the rows: "Add" at its offset 0, "Clear" 50 after it.
    const TableToolbarButton* add = t->getToolbarButton(0);
    const TableToolbarButton* clear = t->getToolbarButton(1);
    BOOST_TEST(add->getX() == 10.f);
    BOOST_TEST(clear->getX() == 10.f + 100.f + 50.f);
    BOOST_TEST(add->getY() == t->getPageHeight() + 20.f, boost::test_tools::tolerance(1e-4f));
    BOOST_TEST(t->getBounds().w == std::floor(t->getScrollbarX() + 10.f + 5.f));
    BOOST_TEST(t->getBounds().h == std::floor(add->getY() + add->getHeight() + 10.f + 5.f));
    // Slots: 13 fixed colours, then the value bar's three; 2 graphics, then its two and the
    // trigger's.
    BOOST_TEST(t->getNumColourSlots() == 16);
    BOOST_TEST(std::string(t->getColourSlotName(13)) == "SliderHandleNeutral");
    BOOST_TEST(std::string(t->getGraphicSlotName(4)) == "DeleteIcon");
}

BOOST_AUTO_TEST_CASE(rows_pages_and_append_row_of_one_table)
{
    struct Case {
        const char* what;
        int rows;
        bool append;
        int scrolls; ///< down-button presses and wheel steps, each
        std::vector<std::string> drawn;
        int pages;
        int firstRow;
    };
    const Case cases[] = {
        { "no rows: nothing drawn, no pages", 0, false, 3, {}, 0, 0 },
        { "only the append row: one row, numbered 1", 0, true, 3, { "1" }, 0, 0 },
        { "20 rows of 15: the last page starts at row 6", 20, false, 30, numbers(6, 20), 1, 5 },
        { "with the append row it starts at row 7", 20, true, 30, numbers(7, 21), 1, 6 },
        { "10 rows fit: nothing scrolls", 10, false, 30, numbers(1, 10), 0, 0 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            Editor ed;
            Model model;
            model.fill(c.rows);
            TestTable* t = ed.add("Table A", 0.f, 0.f, model);
            if (c.append)
                t->setAppendRowShown(true);
            ed.drawNumbers(*t);
            const float scrollX = t->getBounds().x + t->getScrollbarX() + 5.f;
            const KT_Point down { scrollX,
                t->getBounds().y + t->getHeaderOffsetY() + t->getDownButtonTop() + 3.f };
            for (int i = 0; i < c.scrolls; ++i) {
                ed.click(down);
                ed.e.viewMan.eventRouter().handleMouseWheel({ 100.f, 100.f }, 0, -1);
                ed.drawNumbers(*t);
            }
            BOOST_TEST(ed.drawNumbers(*t) == c.drawn, boost::test_tools::per_element());
            BOOST_TEST(t->getFirstRow() == c.firstRow);
            BOOST_TEST(t->getNumberOfPages() == c.pages);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_append_row_draws_in_the_inactive_colours)
{
    Editor ed;
    Model model;
    model.fill(1);
    TestTable* t = ed.add("Table A", 0.f, 0.f, model);
    t->setColour(ed.colour("inactiveText", 0x808080FFu), slotOf(*t, "TextInactive"));
    t->setColour(ed.colour("plainText", 0x00FF00FFu), slotOf(*t, "Text"));
    t->setAppendRowShown(true);
    RecordingContext c;
    t->draw(c);
    std::vector<std::string> names;
    for (const auto& op : c.ops)
        if (op.kind == "text" && (op.text == "Row 1" || op.text == "-"))
            names.push_back(op.text + (op.colour == 0x808080FFu ? " inactive" : " plain"));
    // Name, then the value display's and value bar's empty cells of the append row.
    BOOST_TEST(names.front() == "Row 1 plain");
    BOOST_TEST(std::count(names.begin(), names.end(), "- inactive") == 3);
}

BOOST_AUTO_TEST_CASE(header_font_size_0_hides_the_header_without_moving_rows)
{
    for (const char* size : { "10", "0" }) {
        BOOST_TEST_CONTEXT("headerFontSize " << size)
        {
            Editor ed;
            Model model;
            model.fill(2);
            TestTable* t = ed.add("Table A", 0.f, 0.f, model);
            t->setProperty("headerFontSize", 0, size);
            RecordingContext c;
            t->draw(c);
            bool header = false;
            float firstRowY = -1.f;
            for (const auto& op : c.ops) {
                header = header || (op.kind == "text" && op.text == "Kind");
                if (op.kind == "text" && op.text == "1" && firstRowY < 0.f)
                    firstRowY = op.rect.y;
            }
            BOOST_TEST(header == (std::string(size) != "0"));
            BOOST_TEST(firstRowY == t->getHeaderOffsetY());
        }
    }
}

BOOST_AUTO_TEST_CASE(three_tables_over_35_rows_page_together)
{
    Editor ed;
    Model model;
    model.fill(35);
    TestTable* a = ed.add("Table A", 0.f, 0.f, model);
    TestTable* b = ed.add("Table B", 500.f, 0.f, model);
    TestTable* c = ed.add("Table C", 1000.f, 0.f, model);
    for (TestTable* t : { a, b, c })
        t->setProperty("maxDisplayedRows", 0, "10");
    b->setProperty("masterTable", 1, "Table A");
    c->setProperty("masterTable", 1, "Table B");
    BOOST_REQUIRE(b->getMasterTable() == a);
    BOOST_REQUIRE(c->getMasterTable() == b);
    BOOST_TEST(a->getFollowingTable() == b);
    BOOST_TEST(c->getNumberOfPages() == 1);
    BOOST_TEST(ed.drawNumbers(*a) == numbers(1, 10), boost::test_tools::per_element());
    BOOST_TEST(ed.drawNumbers(*b) == numbers(11, 20), boost::test_tools::per_element());
    BOOST_TEST(ed.drawNumbers(*c) == numbers(21, 30), boost::test_tools::per_element());

    // The page actions of the first table page the chain; a page beyond the last is clamped.
    std::vector<View_ButtonAction*> actions;
    a->collectActions(actions);
    BOOST_REQUIRE(actions.size() == 2u);
    BOOST_TEST(std::string(actions[0]->getFullName()) == "Table A:next Page");
    BOOST_TEST(std::string(actions[1]->getActionName()) == "previous Page");
    actions[0]->perform();
    actions[0]->perform();
    BOOST_TEST(c->getPage() == 1);
    BOOST_TEST(ed.drawNumbers(*a) == numbers(11, 20), boost::test_tools::per_element());
    BOOST_TEST(ed.drawNumbers(*b) == numbers(21, 30), boost::test_tools::per_element());
    BOOST_TEST(ed.drawNumbers(*c) == numbers(31, 35), boost::test_tools::per_element());
    c->setPage(-4);
    BOOST_TEST(a->getPage() == 0);
    BOOST_TEST(a->getFirstRow() == 0);
    b->setPage(99);
    BOOST_TEST(a->getPage() == 1);

    // The chain's links are written and read back by name.
    std::string lines;
    c->appendPropertyLines(lines);
    BOOST_TEST(lines.find("\nPROPERTY control='Table C' name='masterTable' id='1' value='Table B'")
        != std::string::npos);
    BOOST_TEST(lines.find("name='maxDisplayedRows'") != std::string::npos);
}

BOOST_AUTO_TEST_CASE(the_current_row_stays_on_its_row_when_the_chain_pages)
{
    Editor ed;
    Model model;
    model.fill(35);
    TestTable* a = ed.add("Table A", 0.f, 0.f, model);
    TestTable* b = ed.add("Table B", 500.f, 0.f, model);
    TestTable* c = ed.add("Table C", 1000.f, 0.f, model);
    for (TestTable* t : { a, b, c })
        t->setProperty("maxDisplayedRows", 0, "10");
    b->setProperty("masterTable", 1, "Table A");
    c->setProperty("masterTable", 1, "Table B");

    // A press in the first table, then in the second: one current row per chain.
    ed.click(Editor::cell(*a, 2, kKind));
    ed.click(Editor::cell(*b, 3, kKind));
    BOOST_TEST(a->getCurrentDisplayRow() == -1);
    BOOST_TEST(b->getCurrentDisplayRow() == 3);
    BOOST_TEST(b->getCurrentRow() == 13);
    // Up one page: row 14 is now shown by the first table at the same display row.
    a->setPage(1);
    BOOST_TEST(a->getCurrentDisplayRow() == 3);
    BOOST_TEST(a->getCurrentRow() == 13);
    BOOST_TEST(b->getCurrentDisplayRow() == -1);
    // Back: it goes to the second table again.
    a->setPage(0);
    BOOST_TEST(b->getCurrentDisplayRow() == 3);
    BOOST_TEST(a->getCurrentDisplayRow() == -1);
    // The current row is drawn as such.
    b->setColour(ed.colour("currentFill", 0x123456FFu), slotOf(*b, "currentRowBG"));
    RecordingContext rc;
    b->draw(rc);
    int fills = 0;
    for (const auto& op : rc.ops)
        fills += op.kind == "fill" && op.colour == 0x123456FFu ? 1 : 0;
    BOOST_TEST(fills >= 3);
}

BOOST_AUTO_TEST_CASE(skin_numbers_are_held_to_their_ranges)
{
    struct Case {
        const char* name;
        const char* value;
        float expected;
    };
    const Case cases[] = {
        { "maxDisplayedRows", "0", 1.f },
        { "maxDisplayedRows", "-7", 1.f },
        { "maxDisplayedRows", "5000", 70.f },
        { "rowHeightFactor", "0", 1.f },
        { "rowHeightFactor", "nan", 1.2f },
        { "gapYRow", "-100", 1.f },
        { "widthScrollbar", "1e30", 200.f },
        { "FontSize", "0", 7.f },
        { "widthName", "1", 10.f },
        { "valueBarHeightShrink", "400", 20.f },
        { "offsetXAdd", "-3", 0.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name << " '" << c.value << "'")
        {
            Editor ed;
            Model model;
            model.fill(40);
            TestTable* t = ed.add("Table A", 0.f, 0.f, model);
            ZarnTest::LogCapture log;
            t->setProperty(c.name, 0, c.value);
            BOOST_TEST(log.contains(std::string(c.name) + " "));
            KT_PropertyDescriptor descriptors[kMaxPropertyDescriptors];
            const int32_t count = t->getPropertyDescriptors(descriptors);
            BOOST_REQUIRE(count <= kMaxPropertyDescriptors);
            for (int32_t i = 0; i < count; ++i) {
                if (std::strcmp(descriptors[i].name, c.name) != 0)
                    continue;
                const float read = descriptors[i].type == kPropInt
                    ? float(*static_cast<int32_t*>(descriptors[i].value))
                    : *static_cast<float*>(descriptors[i].value);
                BOOST_TEST(read == c.expected);
            }
            // Paging, layout and drawing stay finite.
            BOOST_TEST(t->getNumberOfPages() >= 0);
            t->setPage(3);
            BOOST_TEST(std::isfinite(t->getPageHeight()));
            BOOST_TEST(std::isfinite(t->getBounds().w));
            BOOST_TEST(!ed.drawNumbers(*t).empty());
        }
    }
}

BOOST_AUTO_TEST_CASE(master_table_links_that_would_recurse_are_refused)
{
    struct Case {
        const char* what;
        const char* master; ///< for "Table A"
        const char* logged;
    };
    const Case cases[] = {
        { "itself", "Table A", "masterTable Table A refused: a table cannot follow itself" },
        { "a cycle", "Table B", "masterTable Table B refused: the chain would close a cycle" },
        { "no table", "Some Pane", "masterTable Some Pane refused: it is no table" },
        { "another type", "Other Table", "refused: it is a table of another type" },
        { "nothing of that name", "Nobody", "WOOOPS... Table A wants masterTable Nobody" },
        { "a name too short to look up", "TA", "WOOOPS... Table A wants masterTable TA" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            Editor ed;
            Model model;
            model.fill(35);
            TestTable* a = ed.add("Table A", 0.f, 0.f, model);
            TestTable* b = ed.add("Table B", 500.f, 0.f, model);
            ed.attach(new OtherTable(&ed.e.viewMan, { 1000.f, 0.f, 10.f, 10.f }, model))
                ->setName("Other Table");
            auto* pane = ed.attach(new KT_View_Pane(&ed.e.viewMan, { 0.f, 600.f, 50.f, 50.f }));
            pane->setName("Some Pane");
            b->setProperty("masterTable", 1, "Table A");
            BOOST_REQUIRE(b->getMasterTable() == a);
            ZarnTest::LogCapture log;
            a->setProperty("masterTable", 1, c.master);
            BOOST_TEST(log.contains(c.logged), c.logged);
            BOOST_TEST(a->getMasterTable() == nullptr);
            BOOST_TEST(b->getMasterTable() == a);
            // Everything that walks the chain comes back.
            a->setPage(1);
            BOOST_TEST(b->getPage() == 1);
            BOOST_TEST(a->getNumberOfPages() >= 0);
            a->refreshFollowing();
            b->refreshPreceding();
            ed.drawNumbers(*a);
            ed.drawNumbers(*b);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_deleted_master_leaves_its_follower_unlinked)
{
    Editor ed;
    Model model;
    model.fill(35);
    TestTable* a = ed.add("Table A", 0.f, 0.f, model);
    TestTable* b = ed.add("Table B", 500.f, 0.f, model);
    b->setProperty("masterTable", 1, "Table A");
    BOOST_REQUIRE(b->getMasterTable() == a);
    a->unlink();
    delete a;
    BOOST_TEST(b->getMasterTable() == nullptr);
    BOOST_TEST(b->getPage() == 0);
    BOOST_TEST(ed.drawNumbers(*b) == numbers(1, 15), boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(a_delete_all_pane_is_kept_while_it_is_in_the_tree)
{
    Editor ed;
    Model model;
    model.fill(3);
    TestTable* t = ed.add("Table A", 0.f, 0.f, model);
    auto* pane = ed.attach(new KT_View_Pane(&ed.e.viewMan, { 0.f, 600.f, 50.f, 50.f }));
    pane->setName("Drop Pane");
    {
        ZarnTest::LogCapture log;
        t->setProperty("deleteAllPane", 1, "No Pane");
        BOOST_TEST(
            log.contains("WOOOPS... Table A wants deleteAllPane No Pane, but it doesn't exist"));
        BOOST_TEST(t->getDeleteAllPane() == nullptr);
    }
    t->setProperty("deleteAllPane", 1, "Drop Pane");
    BOOST_TEST(t->getDeleteAllPane() == pane);
    ed.drawNumbers(*t);
    BOOST_TEST(t->isDeleteAllPaneShown());
    std::string lines;
    t->appendPropertyLines(lines);
    BOOST_TEST(
        lines.find("\nPROPERTY control='Table A' name='deleteAllPane' id='1' value='Drop Pane'")
        != std::string::npos);
    // The pane goes: the table lets go of it instead of reading a dead control.
    pane->unlink();
    delete pane;
    BOOST_TEST(t->getDeleteAllPane() == nullptr);
    t->setDeleteAllPaneShown(false);
    ed.drawNumbers(*t);
    BOOST_TEST(!t->isDeleteAllPaneShown());
    lines.clear();
    t->appendPropertyLines(lines);
    BOOST_TEST(lines.find("deleteAllPane") == std::string::npos);
}

BOOST_AUTO_TEST_CASE(scroll_bar_buttons_wheel_and_handle_drag)
{
    Editor ed;
    Model model;
    model.fill(45);
    TestTable* t = ed.add("Table A", 0.f, 0.f, model);
    ed.drawNumbers(*t);
    const float x = t->getBounds().x + t->getScrollbarX() + 5.f;
    const float top = t->getBounds().y + t->getHeaderOffsetY();
    // Down, down, up.
    ed.click({ x, top + t->getDownButtonTop() + 2.f });
    ed.click({ x, top + t->getDownButtonTop() + 2.f });
    BOOST_TEST(t->getFirstRow() == 2);
    ed.click({ x, top + 3.f });
    BOOST_TEST(t->getFirstRow() == 1);
    // The wheel: a notch up, two down.
    ed.e.viewMan.eventRouter().handleMouseWheel({ 100.f, 100.f }, 0, 1);
    BOOST_TEST(t->getFirstRow() == 0);
    ed.e.viewMan.eventRouter().handleMouseWheel({ 100.f, 100.f }, 0, -1);
    ed.e.viewMan.eventRouter().handleMouseWheel({ 100.f, 100.f }, 0, -1);
    BOOST_TEST(t->getFirstRow() == 2);
    // The handle: dragged down by ten row steps it moves ten rows; to the end it stops at 30.
    ed.drawNumbers(*t);
    const float step = t->getRowStep();
    BOOST_REQUIRE(step > 1.f);
    const KT_Point grab { x,
        t->getBounds().y + t->getUpButtonBottom() + 1.f + 0.15f * 10.f + 2.f * step + 3.f };
    BOOST_TEST(ed.e.viewMan.eventRouter().handleMouseDown(grab, 0));
    ed.e.viewMan.eventRouter().handleMouseDrag({ x, grab.y + 10.f * step + 0.5f });
    BOOST_TEST(t->getFirstRow() == 12);
    ed.e.viewMan.eventRouter().handleMouseDrag({ x, grab.y + 500.f });
    ed.e.viewMan.eventRouter().handleMouseDrag({ x, t->getBounds().y + t->getUpButtonBottom() + 250.f });
    ed.e.viewMan.eventRouter().handleMouseUp({ x, grab.y + 500.f });
    ed.drawNumbers(*t);
    BOOST_TEST(t->getFirstRow() <= 30);
    BOOST_TEST(t->getFirstRow() > 12);
    // A linked table does not scroll by itself.
    TestTable* b = ed.add("Table B", 600.f, 0.f, model);
    b->setProperty("masterTable", 1, "Table A");
    const int32_t before = t->getFirstRow();
    t->mouseWheel(-1, 0);
    b->mouseWheel(1, 0);
    BOOST_TEST(t->getFirstRow() == before);
    BOOST_TEST(b->getFirstRow() == 0);
}

BOOST_AUTO_TEST_CASE(cells_edit_their_rows_through_the_view_manager)
{
    Editor ed;
    Model model;
    model.fill(5);
    TestTable* t = ed.add("Table A", 0.f, 0.f, model);
    ed.drawNumbers(*t);

    // A choice from the menu: the current name is checked, the chosen one set.
    ed.e.script.chooseText("Level");
    ed.click(Editor::cell(*t, 1, kKind));
    BOOST_REQUIRE(!ed.e.script.shown.empty());
    BOOST_TEST(ViewManTest::anyLineHas(ed.e.script.shown.back(), "Cutoff"));
    BOOST_TEST(ViewManTest::anyLineHas(ed.e.script.shown.back(), "[x]"));
    BOOST_TEST(model.rows[1].kind == 2);
    BOOST_TEST(t->getCurrentRow() == 1);

    // A text through the "Enter Text" box, opened by a double click.
    ed.e.viewMan.eventRouter().handleDoubleClick(Editor::cell(*t, 3, kName), 0);
    BOOST_REQUIRE(ed.e.viewMan.getTextField() != nullptr);
    BOOST_TEST(ed.e.viewMan.getTextField()->editor().text() == "Row 4");
    ed.e.viewMan.getTextField()->editor().setText("");
    for (const char* p = "Bass"; *p != '\0'; ++p) {
        const char one[2] = { *p, '\0' };
        ed.e.viewMan.handleTextKey(0, 0, one);
    }
    BOOST_TEST(ed.e.viewMan.messageBoxes().answer(KT_View_BaseModalMessageBox::kConfirmCommand));
    BOOST_TEST(model.rows[3].name == "Bass");

    // A drag on the value bar: 30 units right move it 0.3 of the range, held to the range.
    model.rows[2].amount = 0.2f;
    const KT_Point bar = Editor::cell(*t, 2, kAmount);
    BOOST_TEST(ed.e.viewMan.eventRouter().handleMouseDown(bar, 0));
    ed.e.viewMan.eventRouter().handleMouseDrag({ bar.x + 30.f, bar.y });
    BOOST_TEST(model.rows[2].amount == 0.5f, boost::test_tools::tolerance(1e-5f));
    ed.e.viewMan.eventRouter().handleMouseDrag({ bar.x + 300.f, bar.y });
    ed.e.viewMan.eventRouter().handleMouseUp({ bar.x + 300.f, bar.y });
    BOOST_TEST(model.rows[2].amount == 1.f);
    BOOST_TEST(model.log.back() == "commit 2");
    // The display column resets to the default on a double click; the bar to the press value.
    model.rows[2].defaultValue = 0.25f;
    ed.e.viewMan.eventRouter().handleDoubleClick(Editor::cell(*t, 2, kValue), 0);
    BOOST_TEST(model.rows[2].amount == 0.25f);

    // The delete trigger removes its row.
    ed.click(Editor::cell(*t, 0, kDelete));
    BOOST_TEST(model.rows.size() == 4u);
    BOOST_TEST(model.rows[0].name == "Row 2");
    BOOST_TEST(model.log.back() == "delete 0");
    // A press below the last row changes nothing.
    ed.click(Editor::cell(*t, 10, kDelete));
    BOOST_TEST(model.rows.size() == 4u);
}

BOOST_AUTO_TEST_CASE(toolbar_buttons_act_on_the_current_row)
{
    Editor ed;
    Model model;
    model.fill(3);
    TestTable* t = ed.add("Table A", 0.f, 0.f, model);
    ed.drawNumbers(*t);
    ed.click(Editor::button(*t, 0));
    BOOST_TEST(model.log.back() == "add after -1");
    ed.click(Editor::cell(*t, 2, kKind));
    ed.e.script.chooseNothing();
    ed.click(Editor::button(*t, 0));
    BOOST_TEST(model.log.back() == "add after 2");
    BOOST_TEST(model.rows.size() == 5u);
    ed.click(Editor::button(*t, 1));
    BOOST_TEST(model.log.back() == "clear");
    BOOST_TEST(model.rows.empty());
    // Between the buttons nothing happens.
    const size_t logged = model.log.size();
    const KT_Point between { Editor::button(*t, 0).x + 75.f, Editor::button(*t, 0).y };
    ed.click(between);
    BOOST_TEST(model.log.size() == logged);
}

BOOST_AUTO_TEST_CASE(a_double_click_on_the_append_row_of_a_drag_column_changes_nothing)
{
    Editor ed;
    Model model;
    model.fill(2);
    TestTable* t = ed.add("Table A", 0.f, 0.f, model);
    t->setAppendRowShown(true);
    ed.drawNumbers(*t);
    model.log.clear();
    ed.e.viewMan.eventRouter().handleDoubleClick(Editor::cell(*t, 2, kValue), 0);
    ed.e.viewMan.eventRouter().handleDoubleClick(Editor::cell(*t, 2, kAmount), 0);
    BOOST_TEST(std::none_of(model.log.begin(), model.log.end(),
        [](const std::string& line) { return line.rfind("set", 0) == 0; }));
    BOOST_TEST(model.rows.size() == 2u);
    // The text column may add a row there: its text input commits a new row.
    ed.e.viewMan.eventRouter().handleDoubleClick(Editor::cell(*t, 2, kName), 0);
    BOOST_REQUIRE(ed.e.viewMan.getTextField() != nullptr);
    ed.e.viewMan.handleTextKey(0, 0, "X");
    BOOST_TEST(ed.e.viewMan.messageBoxes().answer(KT_View_BaseModalMessageBox::kConfirmCommand));
    BOOST_TEST(model.rows.size() == 3u);
}

BOOST_AUTO_TEST_CASE(enum_and_number_cells_show_their_texts)
{
    struct Case {
        int32_t kind;
        float amount;
        bool empty;
        std::vector<std::string> texts; ///< kind cell, then value cell
    };
    const Case cases[] = {
        { 1, 0.25f, false, { "Cutoff", "0.250000" } },
        { 3, 1e30f, false, { "1000000015047466219876688855040.000000" } },
        { -1, 0.f, true, { "-" } },
    };
    for (const Case& c : cases) {
        Editor ed;
        Model model;
        model.fill(1);
        model.rows[0].kind = c.kind;
        model.rows[0].amount = c.amount;
        model.rows[0].empty = c.empty;
        TestTable* t = ed.add("Table A", 0.f, 0.f, model);
        RecordingContext rc;
        const KT_Colour white(0xFFFFFFFFu);
        t->findColumn(kKind)->drawCell(rc, 0, 10.f, 10.8f, &white, &white, nullptr);
        t->findColumn(kValue)->drawCell(rc, 0, 10.f, 10.8f, &white, &white, nullptr);
        std::vector<std::string> texts;
        for (const auto& op : rc.ops)
            if (op.kind == "text")
                texts.push_back(op.text);
        BOOST_TEST(texts == c.texts, boost::test_tools::per_element());
        // An index the list does not hold draws nothing at all, not even a frame.
        if (c.kind < 0 || c.kind >= 3) {
            RecordingContext none;
            t->findColumn(kKind)->drawCell(none, 0, 10.f, 10.8f, &white, &white, &white);
            BOOST_TEST(none.ops.empty());
        }
    }
}

BOOST_AUTO_TEST_CASE(value_bars_measured_on_pixels)
{
    struct Case {
        const char* what;
        float value, minimum, maximum, defaultValue;
        bool handle;
        float barFrom, barTo; ///< share of the frame's inner width; equal: no bar
        uint32_t marker; ///< 0 none, else the marker's colour
    };
    constexpr uint32_t kHandle = 0xFF0000FFu;
    constexpr uint32_t kNeutral = 0x0000FFFFu;
    const Case cases[] = {
        { "unipolar half way", 0.5f, 0.f, 1.f, 0.f, false, 0.f, 0.5f, 0 },
        { "unipolar at its minimum", 0.f, 0.f, 1.f, 1.f, true, 0.f, 0.f, kHandle },
        { "unipolar at its maximum fills the frame", 1.f, 0.f, 1.f, 0.f, true, 0.f, 1.f, kHandle },
        { "bipolar at 0: no bar, marker in the middle", 0.f, -1.f, 1.f, 0.f, true, 0.5f, 0.5f,
            kNeutral },
        { "bipolar at +0.5", 0.5f, -1.f, 1.f, 0.f, false, 0.5f, 0.75f, 0 },
        { "bipolar at -1", -1.f, -1.f, 1.f, 0.f, false, 0.f, 0.5f, 0 },
        { "an empty range draws the bar at 0", 1.f, 1.f, 1.f, 0.f, false, 0.f, 0.f, 0 },
        { "an empty bipolar half draws no bar", -0.5f, -1.f, 0.f, 0.f, false, 0.5f, 0.5f, 0 },
        { "a value beyond the range stays in the frame", 7.f, 0.f, 1.f, 0.f, false, 0.f, 1.f, 0 },
        { "a value that is no number draws no bar", std::nanf(""), 0.f, 1.f, 0.f, false, 0.f, 0.f,
            0 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            Editor ed;
            Model model;
            model.fill(1);
            model.rows[0] = { "x", 0, c.value, c.minimum, c.maximum, c.defaultValue, false };
            TestTable* t = ed.add("Table A", 0.f, 0.f, model);
            t->setProperty("FontSize", 0, "20"); // rows 24 high: a bar 12 high
            t->setColour(ed.colour("meterGreen", 0x00FF00FFu), slotOf(*t, "ValueMeter"));
            if (c.handle) {
                t->setColour(ed.colour("handleRed", kHandle), slotOf(*t, "SliderHandle"));
                t->setColour(ed.colour("neutralBlue", kNeutral), slotOf(*t, "SliderHandleNeutral"));
            }
            AbstractTableColumn* column = t->findColumn(kAmount);
            KT_AGG_Context pixels(400, 60);
            column->drawCell(pixels, 0, 10.f, t->getRowHeight(), nullptr, nullptr, nullptr);
            // The frame's inner rectangle, less the marker's room when there is one.
            const float m = c.handle ? 3.5f : 0.f;
            const float left = column->getX() + 0.5f + m;
            const float width = column->getWidth() - 1.f - 2.f * m;
            const int barRow = int(10.f + 0.5f + 5.5f + 6.f);
            int firstGreen = -1, greens = 0;
            for (int x = 0; x < 400; ++x) {
                const uint32_t p = getContextPixel(&pixels, x, barRow);
                if (((p >> 8) & 0xFF) > 0x80 && ((p >> 16) & 0xFF) < 0x40) {
                    greens += 1;
                    if (firstGreen < 0)
                        firstGreen = x;
                }
            }
            const float expected = (c.barTo - c.barFrom) * width;
            BOOST_TEST(std::fabs(float(greens) - expected) <= 1.5f, greens << " vs " << expected);
            if (expected > 2.f)
                BOOST_TEST(std::fabs(float(firstGreen) - (left + c.barFrom * width)) <= 1.f);
            // The marker's tip row: its colour at the value, nothing without a handle colour.
            const float tipX = left
                + (c.value >= c.maximum          ? 1.f
                          : c.barFrom == c.barTo ? c.barFrom
                                                 : c.barTo)
                    * width;
            const uint32_t tip = getContextPixel(&pixels, int(std::lround(tipX)), int(10.5f + 2.f));
            if (c.marker == 0) {
                BOOST_TEST(((tip >> 16) & 0xFF) < 0x40); // no red
                BOOST_TEST((tip & 0xFF) < 0x40); // no blue
            } else if (c.marker == kHandle) {
                BOOST_TEST(((tip >> 16) & 0xFF) > 0x80, std::hex << tip);
            } else {
                BOOST_TEST((tip & 0xFF) > 0x80, std::hex << tip);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(cells_and_buttons_draw_framed_texts_on_pixels)
{
    Editor ed;
    Model model;
    model.fill(1);
    TestTable* t = ed.add("Table A", 0.f, 0.f, model);
    t->setProperty("FontSize", 0, "20");
    t->setColour(ed.colour("fillGrey", 0x404040FFu), slotOf(*t, "Background"));
    t->setColour(ed.colour("frameWhite", 0xFFFFFFFFu), slotOf(*t, "Border"));
    KT_AGG_Context pixels(int(t->getBounds().w) + 10, int(t->getBounds().h) + 10);
    t->draw(pixels);
    // The name cell: a white frame round a grey fill.
    const AbstractTableColumn* name = t->findColumn(kName);
    const int y = int(t->getHeaderOffsetY() + t->getRowHeight() * 0.5f);
    const int inside = int(name->getX() + name->getWidth() - 5.f);
    BOOST_TEST(getContextPixel(&pixels, inside, y) == 0xFF404040u);
    const int frameX = int(name->getX() + name->getWidth() - 1.f);
    BOOST_TEST(((getContextPixel(&pixels, frameX, y) >> 16) & 0xFF) > 0xA0);
    // The trigger cell is a square as wide as the row is high.
    const AbstractTableColumn* trigger = t->findColumn(kDelete);
    BOOST_TEST(trigger->getWidth() == t->getRowHeight());
    // The "Add" button below the rows: framed and filled like a cell.
    const TableToolbarButton* add = t->getToolbarButton(0);
    const int by = int(t->getHeaderOffsetY() + add->getY() + add->getHeight() * 0.5f);
    BOOST_TEST(getContextPixel(&pixels, int(add->getX() + 4.f), by) == 0xFF404040u);
    // The scroll bar's up button frame.
    const int sx = int(t->getScrollbarX() + t->getWidthScrollbar() * 0.5f);
    BOOST_TEST(((getContextPixel(&pixels, sx, int(t->getHeaderOffsetY())) >> 16) & 0xFF) > 0x80);
}

BOOST_AUTO_TEST_CASE(names_bind_to_their_last_slot)
{
    // A column asking for "Background" gets its own slot after the fixed one.
    class BackgroundColumn : public GenericTableColumn_Trigger {
    public:
        BackgroundColumn()
            : GenericTableColumn_Trigger("Go", 1, 9, nullptr, "GoIcon")
        {
            addColourName("Background", &index);
        }
        int32_t index = -1;
    };
    Editor ed;
    Model model;
    KT_View_AbstractTableControl::Columns columns;
    columns.push_back(std::make_unique<BackgroundColumn>());
    auto* column = static_cast<BackgroundColumn*>(columns.back().get());
    class Plain : public KT_View_AbstractTableControl {
    public:
        using KT_View_AbstractTableControl::KT_View_AbstractTableControl;
        int32_t getNumberOfRows() override { return 0; }
        void updateRows() override { }
    };
    auto* t = ed.attach(new Plain(&ed.e.viewMan, { 0.f, 0.f, 10.f, 10.f }, std::move(columns), {}));
    BOOST_TEST(t->getNumColourSlots() == 14);
    BOOST_TEST(column->index == 13);
    BOOST_TEST(std::string(t->getColourSlotName(13)) == "Background");
    // Without a type record a table has no menu of master tables of its type, and a page
    // action offers no pages.
    t->createPagingActions();
    BOOST_TEST(t->getNumberOfPages() == 0);
}

BOOST_AUTO_TEST_CASE(an_integer_drag_steps_its_value_within_the_range)
{
    // One step per 8 units of drag, right and up counting positive, held to 0..2.
    class Steps : public DragIntValueInteraction {
    public:
        int32_t getIntValue(int32_t row) override { return values[size_t(row)]; }
        void setIntValue(int32_t row, int32_t value) override { values[size_t(row)] = value; }
        int32_t getIntMaximum(int32_t row) override { return 2; }
        std::vector<int32_t> values { 0, 1 };
    };
    class Plain : public KT_View_AbstractTableControl {
    public:
        using KT_View_AbstractTableControl::KT_View_AbstractTableControl;
        int32_t getNumberOfRows() override { return 2; }
        void updateRows() override { }
    };
    Editor ed;
    KT_View_AbstractTableControl::Columns columns;
    auto steps = std::make_unique<Steps>();
    Steps* s = steps.get();
    columns.push_back(
        std::make_unique<GenericTableColumn_Enum>("Kind", 1, kKind, std::move(steps), kKinds, 3));
    auto* t = ed.attach(new Plain(&ed.e.viewMan, { 0.f, 0.f, 10.f, 10.f }, std::move(columns), {}));
    const KT_Point p = Editor::cell(*t, 0, kKind);
    BOOST_TEST(ed.e.viewMan.eventRouter().handleMouseDown(p, 0));
    ed.e.viewMan.eventRouter().handleMouseDrag({ p.x + 4.f, p.y - 5.f }); // 9 units: one step
    BOOST_TEST(s->values[0] == 1);
    ed.e.viewMan.eventRouter().handleMouseDrag({ p.x + 4.f, p.y - 60.f }); // far up: held to 2
    BOOST_TEST(s->values[0] == 2);
    ed.e.viewMan.eventRouter().handleMouseDrag({ p.x + 4.f, p.y + 60.f }); // far down: held to 0
    BOOST_TEST(s->values[0] == 0);
    ed.e.viewMan.eventRouter().handleMouseUp({ p.x, p.y });
    BOOST_TEST(!s->isActive());
    BOOST_TEST(s->values[1] == 1);
}

BOOST_AUTO_TEST_CASE(element_names_and_headers_are_checked)
{
    ZarnTest::LogCapture log;
    BOOST_CHECK_THROW(GenericTableColumn_FloatValueDisplay("", 0, 1, nullptr), const char*);
    BOOST_TEST(log.contains("if you want to define a column without header/headline."));
    BOOST_CHECK_THROW(GenericTableColumn_Trigger(
                          "Go", 0, 1, nullptr, "a graphic name that is far longer than thirty-one"),
        const char*);
    GenericTableColumn_Trigger fine("Go", 7, 1, nullptr, "GoIcon");
    BOOST_TEST(fine.getAlignment() == 2);
    BOOST_TEST(fine.getWidthPropertyName() == "widthGo");
    BOOST_CHECK_THROW(fine.setColourIndex("Missing", 3), const char*);
    BOOST_TEST(log.contains("Error: setColourIndex failed for: Missing"));
}

BOOST_AUTO_TEST_CASE(the_edit_menu_offers_master_tables_and_panes)
{
    Editor ed;
    Model model;
    model.fill(20);
    TestTable* a = ed.add("Table A", 0.f, 0.f, model);
    TestTable* b = ed.add("Table B", 500.f, 0.f, model);
    ed.attach(new OtherTable(&ed.e.viewMan, { 1000.f, 0.f, 10.f, 10.f }, model))
        ->setName("Other Table");
    ed.e.script.chooseText("Table A");
    b->buildEditMenu({ 510.f, 10.f }, true);
    BOOST_REQUIRE(!ed.e.script.shown.empty());
    const std::vector<std::string>& lines = ed.e.script.shown.back();
    BOOST_TEST(ViewManTest::anyLineHas(lines, "Master Table"));
    BOOST_TEST(ViewManTest::anyLineHas(lines, "Attach Pane"));
    BOOST_TEST(!ViewManTest::anyLineHas(lines, "Other Table"));
    BOOST_TEST(b->getMasterTable() == a);
    // Choosing the follower as the master of the first table would close a cycle.
    ZarnTest::LogCapture log;
    ed.e.script.chooseText("Table B");
    a->buildEditMenu({ 10.f, 10.f }, true);
    BOOST_TEST(a->getMasterTable() == nullptr);
    BOOST_TEST(log.contains("refused: the chain would close a cycle"));
}

BOOST_AUTO_TEST_SUITE_END()
