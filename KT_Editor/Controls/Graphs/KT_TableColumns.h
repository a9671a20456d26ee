#pragma once
/**
 * The parts a table (`KT_View_AbstractTableControl`, KT_View_Table.h) is built from.
 *
 * - `KT_ViewControl_Element`: a column or a toolbar button. It names the colour and graphic
 *   slots it wants; the table gives every name a slot of its own (after the table's fixed ones)
 *   and tells the element the slot's index, which the element then reads from the table.
 * - `AbstractTableColumn`: draws one cell per row. Four kinds draw cells of their own:
 *   `GenericTableColumn_Enum` (a name of a list), `GenericTableColumn_FloatValueDisplay` (a
 *   number), `GenericTableColumn_FloatValueSlider` (a value bar), `GenericTableColumn_Trigger`
 *   (a square button with a graphic; `GenericTableColumn_NoHeaderTrigger` without its header
 *   label), and `GenericTableColumn_Text` (a text).
 * - `TableToolbarButton`: a framed text under the rows.
 * - `AbstractTableColumnInteraction`: what a press, drag, release and double click on a cell or
 *   a toolbar button do. The interaction reads and writes the derived table's rows; a derived
 *   table subclasses one of the kinds here and fills in the row access
 *   (`FloatValueInteraction`, `IntValueInteraction`, `TextValueInteraction`) or the action
 *   (`AbstractTriggerColumnInteraction::trigger`).
 *
 * Rows are absolute row indices: 0 to getNumberOfRows() - 1 for data rows, getNumberOfRows()
 * for the append row while the table shows it. A toolbar button's interaction gets the table's
 * current row (-1 when none is selected).
 *
 * Elements and interactions are owned: a column owns its interaction, a table owns its columns
 * and buttons. All geometry is in view units relative to the table's top-left corner.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_View/KT_Rect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KT_Colour;
class KT_Context;
class KT_View_AbstractTableControl;

/** Colour and graphic slot names of a column or toolbar button. */
class KT_ViewControl_Element : public iView_PropertyInterface {
public:
    /** Names longer than this fail the assertion "inName.length() <= 31". */
    static constexpr size_t kMaxElementNameLength = 31;

    ~KT_ViewControl_Element() override;

    int32_t getNumberOfColours() const { return int32_t(mColourEntries.size()); }
    /** Name i in the order added; null outside. */
    const char* getColourName(int32_t i) const;
    int32_t getNumberOfGraphics() const { return int32_t(mGraphicEntries.size()); }
    const char* getGraphicName(int32_t i) const;
    /** Every entry named `name` takes the table's slot `index`. A name the element does not
     *  have logs "Error: setColourIndex failed for: %s" and fails an assertion (a table bug). */
    void setColourIndex(const char* name, int32_t index);
    void setGraphicIndex(const char* name, int32_t index);

protected:
    KT_ViewControl_Element() = default;
    /** Registers a slot name; `index` receives the slot (-1 until the table binds it). */
    void addColourName(const char* name, int32_t* index);
    void addGraphicName(const char* name, int32_t* index);

private:
    struct Entry {
        std::string name;
        int32_t* index;
    };
    static void addEntry(std::vector<Entry>& list, const char* name, int32_t* index);
    static bool bind(std::vector<Entry>& list, const char* name, int32_t index);

    std::vector<Entry> mColourEntries;
    std::vector<Entry> mGraphicEntries;
};

// ---- interactions --------------------------------------------------------------------------

/** What a gesture on a cell (or toolbar button) does. */
class AbstractTableColumnInteraction {
public:
    /** Modifier bit of a fine drag (as the view manager passes it). */
    static constexpr uint32_t kFineModifier = 1;

    AbstractTableColumnInteraction() = default;
    virtual ~AbstractTableColumnInteraction() = default;
    AbstractTableColumnInteraction(const AbstractTableColumnInteraction&) = delete;
    AbstractTableColumnInteraction& operator=(const AbstractTableColumnInteraction&) = delete;

    /** Stores the table, then `onTableSet`. */
    virtual void setTable(KT_View_AbstractTableControl* table);
    KT_View_AbstractTableControl* getTable() const { return mTable; }
    /** Whether the row shows no value (a value cell draws "-"); false in the base. */
    virtual bool isEmptyRow(int32_t row) { return false; }

    /** Stores the row, becomes active, then `onMouseDown`; answers whether drags are wanted. */
    bool handleMouseDown(const KT_Point& point, uint32_t modifiers, int32_t row);
    /** Becomes inactive, then `onMouseUp`. */
    void handleMouseUp(uint32_t modifiers);
    /** `handleMouseUp`, then `onDoubleClick`. */
    void handleDoubleClick(const KT_Point& point, uint32_t modifiers);
    /** A drag step while active: `delta` is the move since the last step that changed
     *  something; answers whether something changed. */
    virtual bool onMouseDrag(const KT_Point& point, const KT_Point& delta) { return false; }
    bool isActive() const { return mActive; }
    /** The row of the running (or last) gesture. */
    int32_t getRow() const { return mRow; }

protected:
    virtual void onTableSet() { }
    virtual bool onMouseDown(const KT_Point& point, uint32_t modifiers, int32_t row) = 0;
    virtual void onMouseUp() { }
    virtual void onDoubleClick() { }
    /** Whether `row` is the append row of a table showing one. */
    bool isAppendRow(int32_t row) const;

    KT_View_AbstractTableControl* mTable = nullptr;
    int32_t mRow = -1;
    bool mActive = false;
};

/** A button-like cell: `trigger` runs at the press (for instance "delete this row"). A trigger
 *  of a toolbar button gets the current row, -1 when none. */
class AbstractTriggerColumnInteraction : public AbstractTableColumnInteraction {
protected:
    bool onMouseDown(const KT_Point& point, uint32_t modifiers, int32_t row) override;
    virtual void trigger(int32_t row) = 0;
};

/** Access to a float value of each row. */
class FloatValueInteraction : public AbstractTableColumnInteraction {
public:
    virtual float getValue(int32_t row) = 0;
    virtual void setValue(int32_t row, float value) = 0;
    virtual float getMinimum(int32_t row) = 0;
    virtual float getMaximum(int32_t row) = 0;
    virtual float getDefault(int32_t row) = 0;
};

/**
 * Drags a float value: the drag distance (right and up count positive) moves the value by
 * distance / `pixelsPerRange` of the range (a tenth of that with the fine modifier), held to the
 * row's range; steps below 0.2 units are ignored. A double click (not on the append row) sets
 * the value kept at the press: the row's value then, or with `resetToDefault` its default.
 * The release calls `commit` (a derived table records its undo step there).
 */
class DragFloatValueInteraction : public FloatValueInteraction {
public:
    explicit DragFloatValueInteraction(bool resetToDefault = false, float pixelsPerRange = 100.f);
    bool onMouseDrag(const KT_Point& point, const KT_Point& delta) override;

protected:
    bool onMouseDown(const KT_Point& point, uint32_t modifiers, int32_t row) override;
    void onMouseUp() override;
    void onDoubleClick() override;
    /** After a gesture that may have changed the row's value. */
    virtual void commit(int32_t row) { }

    bool mResetToDefault;
    float mPixelsPerRange;
    float mMinimum = 0.f;
    float mMaximum = 1.f;
    float mRange = 1.f;
    float mKeptValue = 0.f;
    bool mFine = false;
};

/** Access to an integer value of each row, within getIntMinimum .. getIntMaximum. */
class IntValueInteraction : public AbstractTableColumnInteraction {
public:
    virtual int32_t getIntValue(int32_t row) = 0;
    virtual void setIntValue(int32_t row, int32_t value) = 0;
    virtual int32_t getIntMinimum(int32_t row) { return 0; }
    virtual int32_t getIntMaximum(int32_t row) = 0;
};

/**
 * A press opens a menu of the names from getIntMinimum to getIntMaximum of the row (the current
 * one checked); the chosen one is set with `setIntValue`. The names are a list of `count`
 * 32-byte names (not owned); indices outside it are not offered. Nothing is offered on the
 * append row unless `offerOnAppendRow`.
 */
class ValueChooserMenuInteraction : public IntValueInteraction {
public:
    ValueChooserMenuInteraction(
        const KT_ChoiceName* names, int32_t count, bool offerOnAppendRow = false);
    void setNames(const KT_ChoiceName* names, int32_t count);
    const KT_ChoiceName* getNames() const { return mNames; }
    int32_t getNumberOfNames() const { return mCount; }
    /** The table's answer of the menu: the chosen name's index (set on the gesture's row). */
    virtual void choose(int32_t index);

protected:
    bool onMouseDown(const KT_Point& point, uint32_t modifiers, int32_t row) override;

    const KT_ChoiceName* mNames;
    int32_t mCount;
    bool mOfferOnAppendRow;
};

/** Drags an integer value: one step per `pixelsPerStep` units of drag (right and up count
 *  positive), held to the row's range. */
class DragIntValueInteraction : public IntValueInteraction {
public:
    explicit DragIntValueInteraction(float pixelsPerStep = 8.f);
    bool onMouseDrag(const KT_Point& point, const KT_Point& delta) override;

protected:
    bool onMouseDown(const KT_Point& point, uint32_t modifiers, int32_t row) override;

    float mPixelsPerStep;
    float mCarry = 0.f;
};

/**
 * A text of each row, edited in the view manager's "Enter Text" box opened by a double click
 * (not on the append row unless `editAppendRow`). `setText` gets the committed text; an
 * aborted input changes nothing.
 */
class TextValueInteraction : public AbstractTableColumnInteraction {
public:
    /** Bytes of an edited text, terminator included. */
    static constexpr int32_t kMaxTextSize = 256;

    explicit TextValueInteraction(bool editAppendRow = false);
    /** Writes the row's text into `text` (`size` bytes, terminated). */
    virtual void getText(int32_t row, char* text, size_t size) = 0;
    virtual void setText(int32_t row, const char* text) = 0;
    /** The table's answer when the input ended. */
    void textInputEnded(bool aborted);
    /** The row whose text is being edited, -1 when none. */
    int32_t getEditedRow() const { return mEditedRow; }

protected:
    bool onMouseDown(const KT_Point& point, uint32_t modifiers, int32_t row) override;
    void onDoubleClick() override;

    bool mEditAppendRow;
    int32_t mEditedRow = -1;
    char mBuffer[kMaxTextSize] {};
};

// ---- columns --------------------------------------------------------------------------------

class AbstractTableColumn : public KT_ViewControl_Element {
public:
    static constexpr float kDefaultWidth = 100.f;

    /**
     * A column of width 100 owning `interaction` (may be null: the cells then take no input).
     * The header text also names the width property ("width" + header): an empty one logs
     * "if you want to define a column without header/headline. you should override
     * getWidthPropertyName as the name is defining the with propertys name." and fails an
     * assertion. `alignment` (0 left, 1 centre, 2 right) is held to that range.
     */
    AbstractTableColumn(const char* headerText, int32_t alignment, int32_t columnId,
        std::unique_ptr<AbstractTableColumnInteraction> interaction);
    ~AbstractTableColumn() override;

    /** The width: float 10..350, default 100, named `getWidthPropertyName` cut to 30. */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    AbstractTableColumnInteraction* getInteraction() const { return mInteraction.get(); }
    const char* getHeaderText() const { return mHeaderText.c_str(); }
    /** The text of the header row: the header text. */
    virtual const char* getHeaderLabel() const { return mHeaderText.c_str(); }
    int32_t getColumnId() const { return mColumnId; }
    float getWidth() const { return mWidth; }
    void setWidth(float width) { mWidth = width; }
    float getX() const { return mX; }
    void setX(float x) { mX = x; }
    int32_t getAlignment() const { return mAlignment; }
    virtual std::string getWidthPropertyName() const;
    /** Stores the table, `onTableSet`, then the interaction's `setTable`. */
    void setTable(KT_View_AbstractTableControl* table);
    KT_View_AbstractTableControl* getTable() const { return mTable; }
    /** Whether the table makes the column square (its width the row height). */
    virtual bool isSquare() const { return false; }
    /** Draws row `row`'s cell at `y` (from the table's top), `rowHeight` high, in the row's
     *  frame, text and fill colours (fill null: none). */
    virtual void drawCell(KT_Context& context, int32_t row, float y, float rowHeight,
        const KT_Colour* frame, const KT_Colour* text, const KT_Colour* fill)
        = 0;

protected:
    virtual void onTableSet() { }
    /** The table's framed text cell at this column. */
    void drawTextCell(KT_Context& context, const char* text, float y, const KT_Colour* frame,
        const KT_Colour* textColour, const KT_Colour* fill) const;

    std::string mHeaderText;
    float mWidth = kDefaultWidth;
    float mX = 0.f;
    int32_t mColumnId;
    int32_t mAlignment;
    KT_View_AbstractTableControl* mTable = nullptr;
    std::unique_ptr<AbstractTableColumnInteraction> mInteraction;
};

/** The name of index getIntValue(row) of a list of 32-byte names; an index outside the list
 *  draws nothing. */
class GenericTableColumn_Enum : public AbstractTableColumn {
public:
    GenericTableColumn_Enum(const char* headerText, int32_t alignment, int32_t columnId,
        std::unique_ptr<IntValueInteraction> interaction, const KT_ChoiceName* names = nullptr,
        int32_t count = 0);
    /** The list (not owned), `count` names. */
    void setNames(const KT_ChoiceName* names, int32_t count);
    void drawCell(KT_Context& context, int32_t row, float y, float rowHeight,
        const KT_Colour* frame, const KT_Colour* text, const KT_Colour* fill) override;

private:
    IntValueInteraction* mIntInteraction;
    const KT_ChoiceName* mNames;
    int32_t mCount;
};

/** getValue(row) written with "%f" ("-" for an empty row). */
class GenericTableColumn_FloatValueDisplay : public AbstractTableColumn {
public:
    static constexpr size_t kTextSize = 64;

    GenericTableColumn_FloatValueDisplay(const char* headerText, int32_t alignment,
        int32_t columnId, std::unique_ptr<FloatValueInteraction> interaction);
    void drawCell(KT_Context& context, int32_t row, float y, float rowHeight,
        const KT_Colour* frame, const KT_Colour* text, const KT_Colour* fill) override;
    /** The text of the last cell drawn. */
    const char* getText() const { return mText; }

private:
    FloatValueInteraction* mFloatInteraction;
    char mText[kTextSize] {};
};

/**
 * A value bar. Unipolar (minimum >= 0) from the left, bipolar (minimum < 0) from the middle.
 * Graphics "backGroundImageUni" and "backGroundImageBi" under the bar; colours
 * "SliderHandleNeutral" and "SliderHandle" (the marker at the value; with the neutral colour
 * at the default) and "ValueMeter" (the bar). Without a "SliderHandle" colour no marker is
 * drawn and the bar spans the whole frame. An empty or unusable range draws the bar at 0, and
 * the bar never leaves the cell.
 */
class GenericTableColumn_FloatValueSlider : public AbstractTableColumn {
public:
    GenericTableColumn_FloatValueSlider(const char* headerText, int32_t alignment, int32_t columnId,
        std::unique_ptr<FloatValueInteraction> interaction);
    /** The width, then "valueBarHeightShrink" (0..20, default 5) and "valueBarHeightYOffset"
     *  (-10..10, default 0): shared by every slider column of a table. */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    void drawCell(KT_Context& context, int32_t row, float y, float rowHeight,
        const KT_Colour* frame, const KT_Colour* text, const KT_Colour* fill) override;
    /** The bar's position in 0..1 for a value of a range (see above). */
    static float barPosition(float value, float minimum, float maximum);

private:
    FloatValueInteraction* mFloatInteraction;
    float mValueBarHeightShrink = 5.f;
    float mValueBarHeightYOffset = 0.f;
    int32_t mBackgroundUni = -1;
    int32_t mBackgroundBi = -1;
    int32_t mHandleNeutral = -1;
    int32_t mHandle = -1;
    int32_t mValueMeter = -1;
};

/** A square framed button showing the graphic named at construction. */
class GenericTableColumn_Trigger : public AbstractTableColumn {
public:
    GenericTableColumn_Trigger(const char* headerText, int32_t alignment, int32_t columnId,
        std::unique_ptr<AbstractTableColumnInteraction> interaction, const char* graphicName);
    bool isSquare() const override { return true; }
    void drawCell(KT_Context& context, int32_t row, float y, float rowHeight,
        const KT_Colour* frame, const KT_Colour* text, const KT_Colour* fill) override;

private:
    int32_t mGraphic = -1;
};

/** A trigger column with no header label (the header text still names its width). */
class GenericTableColumn_NoHeaderTrigger : public GenericTableColumn_Trigger {
public:
    using GenericTableColumn_Trigger::GenericTableColumn_Trigger;
    const char* getHeaderLabel() const override { return ""; }
};

/** The row's text of a `TextValueInteraction` ("-" for an empty row). */
class GenericTableColumn_Text : public AbstractTableColumn {
public:
    GenericTableColumn_Text(const char* headerText, int32_t alignment, int32_t columnId,
        std::unique_ptr<TextValueInteraction> interaction);
    void drawCell(KT_Context& context, int32_t row, float y, float rowHeight,
        const KT_Colour* frame, const KT_Colour* text, const KT_Colour* fill) override;

private:
    TextValueInteraction* mTextInteraction;
};

// ---- toolbar buttons ------------------------------------------------------------------------

class TableToolbarButton : public KT_ViewControl_Element {
public:
    /** Width 100, height 100, offsetX 10 until the table writes the defaults: width 100 and
     *  offsetX 50 with `wideOffset`, else 0. */
    TableToolbarButton(const char* text,
        std::unique_ptr<AbstractTableColumnInteraction> interaction, bool wideOffset);
    ~TableToolbarButton() override;

    /** "width" + text (1..200, default 100) and "offsetX" + text (0..200, default 50 with the
     *  flag, else 0), each cut to 30 characters. */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    /** Stores the table, `onTableSet`, then the interaction's `setTable`. */
    void setTable(KT_View_AbstractTableControl* table);
    /** State 1 draws in the inactive colours; the text centred in a framed cell at x, at y +
     *  the table's headerOffsetY. */
    virtual void draw(KT_Context& context, int32_t state, float rowHeight, bool flag);
    float getX() const { return mX; }
    float getY() const { return mY; }
    float getHeight() const { return mHeight; }
    float getWidth() const { return mWidth; }
    const char* getText() const { return mText.c_str(); }
    float getOffsetX() const { return mOffsetX; }
    void setX(float x) { mX = x; }
    void setY(float y) { mY = y; }
    void setHeight(float h) { mHeight = h; }
    void setWidth(float w) { mWidth = w; }
    virtual std::string getWidthPropertyName() const { return "width" + mText; }
    virtual std::string getOffsetXPropertyName() const { return "offsetX" + mText; }
    AbstractTableColumnInteraction* getInteraction() const { return mInteraction.get(); }
    KT_View_AbstractTableControl* getTable() const { return mTable; }

protected:
    virtual void onTableSet() { }

    bool mWideOffset;
    float mX = 0.f;
    float mY = 0.f;
    float mWidth = 100.f;
    float mHeight = 100.f;
    float mOffsetX = 10.f;
    std::string mText;
    std::unique_ptr<AbstractTableColumnInteraction> mInteraction;
    KT_View_AbstractTableControl* mTable = nullptr;
};
