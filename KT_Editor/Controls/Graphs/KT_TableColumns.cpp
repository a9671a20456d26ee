#include "KT_Editor/Controls/Graphs/KT_TableColumns.h"

#include "KT_Editor/Controls/Graphs/KT_View_Table.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

/** Descriptor names hold 30 characters of an element's property name. */
std::string tableCutName(const std::string& name)
{
    return name.substr(0, 30);
}

void tableSetPaint(KT_Context& context, const KT_Colour* colour)
{
    context.setColourAt(colour, 0.f);
}

} // namespace

// ---- element ------------------------------------------------------------------------------------

KT_ViewControl_Element::~KT_ViewControl_Element() = default;

const char* KT_ViewControl_Element::getColourName(int32_t i) const
{
    return i >= 0 && i < getNumberOfColours() ? mColourEntries[size_t(i)].name.c_str() : nullptr;
}

const char* KT_ViewControl_Element::getGraphicName(int32_t i) const
{
    return i >= 0 && i < getNumberOfGraphics() ? mGraphicEntries[size_t(i)].name.c_str() : nullptr;
}

void KT_ViewControl_Element::addEntry(std::vector<Entry>& list, const char* name, int32_t* index)
{
    const std::string inName = name != nullptr ? name : "";
    KT_ASSERT(inName.length() <= kMaxElementNameLength, "inName.length() <= 31");
    if (index != nullptr)
        *index = -1;
    list.push_back({ inName, index });
}

void KT_ViewControl_Element::addColourName(const char* name, int32_t* index)
{
    addEntry(mColourEntries, name, index);
}

void KT_ViewControl_Element::addGraphicName(const char* name, int32_t* index)
{
    addEntry(mGraphicEntries, name, index);
}

bool KT_ViewControl_Element::bind(std::vector<Entry>& list, const char* name, int32_t index)
{
    bool found = false;
    for (Entry& entry : list) {
        if (name != nullptr && entry.name == name) {
            if (entry.index != nullptr)
                *entry.index = index;
            found = true;
        }
    }
    return found;
}

void KT_ViewControl_Element::setColourIndex(const char* name, int32_t index)
{
    if (!bind(mColourEntries, name, index)) {
        KT_STD::debugPrint("Error: setColourIndex failed for: %s", name != nullptr ? name : "");
        KT_ASSERT(false, "setColourIndex: no such colour name");
    }
}

void KT_ViewControl_Element::setGraphicIndex(const char* name, int32_t index)
{
    if (!bind(mGraphicEntries, name, index)) {
        KT_STD::debugPrint("Error: setGraphicIndex failed for: %s", name != nullptr ? name : "");
        KT_ASSERT(false, "setGraphicIndex: no such graphic name");
    }
}

// ---- interactions
// --------------------------------------------------------------------------------

void AbstractTableColumnInteraction::setTable(KT_View_AbstractTableControl* table)
{
    mTable = table;
    onTableSet();
}

bool AbstractTableColumnInteraction::handleMouseDown(
    const KT_Point& point, uint32_t modifiers, int32_t row)
{
    mRow = row;
    mActive = true;
    return onMouseDown(point, modifiers, row);
}

void AbstractTableColumnInteraction::handleMouseUp(uint32_t modifiers)
{
    mActive = false;
    onMouseUp();
}

void AbstractTableColumnInteraction::handleDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    handleMouseUp(modifiers);
    onDoubleClick();
}

bool AbstractTableColumnInteraction::isAppendRow(int32_t row) const
{
    return mTable != nullptr && mTable->isAppendRowShown() && mTable->isAppendRow(row);
}

bool AbstractTriggerColumnInteraction::onMouseDown(
    const KT_Point& point, uint32_t modifiers, int32_t row)
{
    trigger(row);
    return false;
}

DragFloatValueInteraction::DragFloatValueInteraction(bool resetToDefault, float pixelsPerRange)
    : mResetToDefault(resetToDefault)
    , mPixelsPerRange(
          std::isfinite(pixelsPerRange) && pixelsPerRange > 1.f ? pixelsPerRange : 100.f)
{
}

bool DragFloatValueInteraction::onMouseDown(const KT_Point& point, uint32_t modifiers, int32_t row)
{
    mMinimum = getMinimum(row);
    mMaximum = getMaximum(row);
    if (!std::isfinite(mMinimum) || !std::isfinite(mMaximum) || mMaximum < mMinimum) {
        mMinimum = 0.f;
        mMaximum = 0.f;
    }
    mRange = mMaximum - mMinimum;
    mKeptValue = mResetToDefault ? getDefault(row) : getValue(row);
    mFine = (modifiers & kFineModifier) != 0;
    return !isAppendRow(row);
}

bool DragFloatValueInteraction::onMouseDrag(const KT_Point& point, const KT_Point& delta)
{
    if (!mActive || isAppendRow(mRow) || mRange <= 0.f)
        return false;
    const float distance = delta.x - delta.y;
    if (!(std::fabs(distance) >= 0.2f))
        return false;
    const float scale = mFine ? 0.1f : 1.f;
    const float value = getValue(mRow) + distance * scale * mRange / mPixelsPerRange;
    if (!std::isfinite(value))
        return false;
    setValue(mRow, std::clamp(value, mMinimum, mMaximum));
    return true;
}

void DragFloatValueInteraction::onMouseUp()
{
    commit(mRow);
}

void DragFloatValueInteraction::onDoubleClick()
{
    if (isAppendRow(mRow))
        return;
    setValue(mRow, mKeptValue);
    commit(mRow);
}

ValueChooserMenuInteraction::ValueChooserMenuInteraction(
    const KT_ChoiceName* names, int32_t count, bool offerOnAppendRow)
    : mNames(names)
    , mCount(names != nullptr ? std::max(count, 0) : 0)
    , mOfferOnAppendRow(offerOnAppendRow)
{
}

void ValueChooserMenuInteraction::setNames(const KT_ChoiceName* names, int32_t count)
{
    mNames = names;
    mCount = names != nullptr ? std::max(count, 0) : 0;
}

bool ValueChooserMenuInteraction::onMouseDown(
    const KT_Point& point, uint32_t modifiers, int32_t row)
{
    if (mTable == nullptr || mCount <= 0 || (isAppendRow(row) && !mOfferOnAppendRow))
        return false;
    const int32_t first = std::max(getIntMinimum(row), 0);
    const int32_t last = std::min(getIntMaximum(row), mCount - 1);
    if (last < first)
        return false;
    mTable->openChoiceMenu(this, point, first, last, getIntValue(row));
    return false;
}

void ValueChooserMenuInteraction::choose(int32_t index)
{
    if (index < 0 || index >= mCount)
        return;
    if (index < getIntMinimum(mRow) || index > getIntMaximum(mRow))
        return;
    setIntValue(mRow, index);
}

DragIntValueInteraction::DragIntValueInteraction(float pixelsPerStep)
    : mPixelsPerStep(std::isfinite(pixelsPerStep) && pixelsPerStep >= 1.f ? pixelsPerStep : 8.f)
{
}

bool DragIntValueInteraction::onMouseDown(const KT_Point& point, uint32_t modifiers, int32_t row)
{
    mCarry = 0.f;
    return !isAppendRow(row);
}

bool DragIntValueInteraction::onMouseDrag(const KT_Point& point, const KT_Point& delta)
{
    if (!mActive || isAppendRow(mRow))
        return false;
    const float distance = delta.x - delta.y;
    if (!std::isfinite(distance))
        return false;
    mCarry += distance;
    const int32_t steps = int32_t(mCarry / mPixelsPerStep);
    if (steps == 0)
        return false;
    mCarry -= float(steps) * mPixelsPerStep;
    const int32_t low = getIntMinimum(mRow);
    const int32_t high = std::max(low, getIntMaximum(mRow));
    const int64_t wanted = int64_t(getIntValue(mRow)) + steps;
    const int32_t value = int32_t(std::clamp<int64_t>(wanted, low, high));
    if (value == getIntValue(mRow))
        return false;
    setIntValue(mRow, value);
    return true;
}

TextValueInteraction::TextValueInteraction(bool editAppendRow)
    : mEditAppendRow(editAppendRow)
{
}

bool TextValueInteraction::onMouseDown(const KT_Point& point, uint32_t modifiers, int32_t row)
{
    return false;
}

void TextValueInteraction::onDoubleClick()
{
    if (mTable == nullptr || mRow < 0 || (isAppendRow(mRow) && !mEditAppendRow))
        return;
    if (!isAppendRow(mRow) && mRow >= mTable->getNumberOfRows())
        return;
    mBuffer[0] = '\0';
    if (!isAppendRow(mRow))
        getText(mRow, mBuffer, sizeof mBuffer);
    mBuffer[sizeof mBuffer - 1] = '\0';
    mEditedRow = mRow;
    if (!mTable->openTextInput(this, mBuffer, int32_t(sizeof mBuffer)))
        mEditedRow = -1;
}

void TextValueInteraction::textInputEnded(bool aborted)
{
    const int32_t row = mEditedRow;
    mEditedRow = -1;
    if (aborted || row < 0 || mTable == nullptr)
        return;
    // The rows may have changed while the box was open.
    if (row > mTable->getNumberOfRows())
        return;
    mBuffer[sizeof mBuffer - 1] = '\0';
    setText(row, mBuffer);
}

// ---- columns
// ---------------------------------------------------------------------------------------

AbstractTableColumn::AbstractTableColumn(const char* headerText, int32_t alignment,
    int32_t columnId, std::unique_ptr<AbstractTableColumnInteraction> interaction)
    : mHeaderText(headerText != nullptr ? headerText : "")
    , mColumnId(columnId)
    , mAlignment(std::clamp(alignment, 0, 2))
    , mInteraction(std::move(interaction))
{
    if (mHeaderText.empty()) {
        KT_STD::debugPrint("if you want to define a column without header/headline. you should "
                           "override getWidthPropertyName as the name is defining the with "
                           "propertys name.");
        KT_ASSERT(false, "column header text empty");
    }
}

AbstractTableColumn::~AbstractTableColumn() = default;

int32_t AbstractTableColumn::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    array[0] = KT_PropertyDescriptor::makeFloat(
        tableCutName(getWidthPropertyName()).c_str(), &mWidth, 10.f, 350.f, kDefaultWidth, 1.f);
    return 1;
}

std::string AbstractTableColumn::getWidthPropertyName() const
{
    return "width" + mHeaderText;
}

void AbstractTableColumn::setTable(KT_View_AbstractTableControl* table)
{
    mTable = table;
    onTableSet();
    if (mInteraction != nullptr)
        mInteraction->setTable(table);
}

void AbstractTableColumn::drawTextCell(KT_Context& context, const char* text, float y,
    const KT_Colour* frame, const KT_Colour* textColour, const KT_Colour* fill) const
{
    if (mTable != nullptr)
        mTable->drawCellButton(context, text, mX, y, mWidth, frame, textColour, fill, mAlignment);
}

GenericTableColumn_Enum::GenericTableColumn_Enum(const char* headerText, int32_t alignment,
    int32_t columnId, std::unique_ptr<IntValueInteraction> interaction, const KT_ChoiceName* names,
    int32_t count)
    : AbstractTableColumn(headerText, alignment, columnId, nullptr)
    , mIntInteraction(interaction.get())
    , mNames(names)
    , mCount(names != nullptr ? std::max(count, 0) : 0)
{
    mInteraction = std::move(interaction);
}

void GenericTableColumn_Enum::setNames(const KT_ChoiceName* names, int32_t count)
{
    mNames = names;
    mCount = names != nullptr ? std::max(count, 0) : 0;
}

void GenericTableColumn_Enum::drawCell(KT_Context& context, int32_t row, float y, float rowHeight,
    const KT_Colour* frame, const KT_Colour* text, const KT_Colour* fill)
{
    if (mIntInteraction == nullptr)
        return;
    const int32_t index = mIntInteraction->getIntValue(row);
    // An index the list does not hold shows nothing rather than a name beside the list.
    if (index < 0 || index >= mCount)
        return;
    char name[sizeof(KT_ChoiceName)];
    std::memcpy(name, mNames[index], sizeof name);
    name[sizeof name - 1] = '\0';
    drawTextCell(context, name, y, frame, text, fill);
}

GenericTableColumn_FloatValueDisplay::GenericTableColumn_FloatValueDisplay(const char* headerText,
    int32_t alignment, int32_t columnId, std::unique_ptr<FloatValueInteraction> interaction)
    : AbstractTableColumn(headerText, alignment, columnId, nullptr)
    , mFloatInteraction(interaction.get())
{
    mInteraction = std::move(interaction);
}

void GenericTableColumn_FloatValueDisplay::drawCell(KT_Context& context, int32_t row, float y,
    float rowHeight, const KT_Colour* frame, const KT_Colour* text, const KT_Colour* fill)
{
    if (mFloatInteraction == nullptr || mFloatInteraction->isEmptyRow(row))
        std::snprintf(mText, sizeof mText, "-");
    else
        std::snprintf(mText, sizeof mText, "%f", double(mFloatInteraction->getValue(row)));
    drawTextCell(context, mText, y, frame, text, fill);
}

GenericTableColumn_FloatValueSlider::GenericTableColumn_FloatValueSlider(const char* headerText,
    int32_t alignment, int32_t columnId, std::unique_ptr<FloatValueInteraction> interaction)
    : AbstractTableColumn(headerText, alignment, columnId, nullptr)
    , mFloatInteraction(interaction.get())
{
    mInteraction = std::move(interaction);
    addGraphicName("backGroundImageUni", &mBackgroundUni);
    addGraphicName("backGroundImageBi", &mBackgroundBi);
    addColourName("SliderHandleNeutral", &mHandleNeutral);
    addColourName("SliderHandle", &mHandle);
    addColourName("ValueMeter", &mValueMeter);
}

int32_t GenericTableColumn_FloatValueSlider::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t count = AbstractTableColumn::getPropertyDescriptors(array);
    array[count++] = KT_PropertyDescriptor::makeFloat(
        "valueBarHeightShrink", &mValueBarHeightShrink, 0.f, 20.f, 5.f, 0.1f);
    array[count++] = KT_PropertyDescriptor::makeFloat(
        "valueBarHeightYOffset", &mValueBarHeightYOffset, -10.f, 10.f, 0.f, 0.1f);
    return count;
}

float GenericTableColumn_FloatValueSlider::barPosition(float value, float minimum, float maximum)
{
    float p = 0.f;
    if (minimum >= 0.f) {
        const float range = maximum - minimum;
        p = range > 0.f ? (value - minimum) / range : 0.f;
    } else {
        // Centred: an empty positive half leaves the bar at the middle (no bar).
        p = maximum > 0.f ? 0.5f + 0.5f * value / maximum : 0.5f;
    }
    return std::isfinite(p) ? std::clamp(p, 0.f, 1.f) : 0.f;
}

void GenericTableColumn_FloatValueSlider::drawCell(KT_Context& context, int32_t row, float y,
    float rowHeight, const KT_Colour* frame, const KT_Colour* text, const KT_Colour* fill)
{
    if (mTable == nullptr || mFloatInteraction == nullptr)
        return;
    const float v = mFloatInteraction->getValue(row);
    const float d = mFloatInteraction->getDefault(row);
    const float minimum = mFloatInteraction->getMinimum(row);
    const float maximum = mFloatInteraction->getMaximum(row);
    const bool bipolar = minimum < 0.f;
    const float p = barPosition(v, minimum, maximum);
    KT_NamedColour* handle = mTable->getElementColour(mHandle);
    const float m = handle != nullptr ? 3.5f : 0.f;

    const KT_Rect& bounds = mTable->getBounds();
    KT_Rect r { bounds.x + mX + 0.5f, bounds.y + y + 0.5f, mWidth - 1.f, rowHeight - 1.f };
    if (fill != nullptr) {
        tableSetPaint(context, fill);
        context.fillRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1.f, r.h - 1.f });
    }
    if (frame != nullptr) {
        tableSetPaint(context, frame);
        context.frameRect(r, 1.2f);
    }
    r.x += m;
    r.w -= 2.f * m;
    if (KT_Graphic* graphic = mTable->getElementGraphic(bipolar ? mBackgroundBi : mBackgroundUni))
        graphic->drawDefault(&context, r);
    if (mFloatInteraction->isEmptyRow(row)) {
        drawTextCell(context, "-", y, frame, text, fill);
        return;
    }
    const float w = r.w;
    float barX = r.x;
    float barW = w * p;
    if (bipolar) {
        if (p > 0.5f) {
            barX = r.x + w * 0.5f;
            barW = (p - 0.5f) * w;
        } else {
            barX = r.x + w * p;
            barW = (0.5f - p) * w;
        }
    }
    const float barY = r.y + mValueBarHeightShrink + 0.5f + mValueBarHeightYOffset;
    const float barH = r.h - 2.f * (mValueBarHeightShrink + 0.5f);
    if (KT_NamedColour* meter = mTable->getElementColour(mValueMeter);
        meter != nullptr && barW > 0.f && barH > 0.f) {
        tableSetPaint(context, meter);
        context.fillRect({ barX, barY, barW, barH });
    }
    if (handle != nullptr) {
        KT_NamedColour* neutral = mTable->getElementColour(mHandleNeutral);
        tableSetPaint(context, v == d && neutral != nullptr ? neutral : handle);
        const float at = r.x + w * p;
        const KT_Point triangle[3] = { { at - m, r.y }, { at, r.y + r.h * 0.5f }, { at + m, r.y } };
        context.fillPolygon(triangle, 3);
    }
}

GenericTableColumn_Trigger::GenericTableColumn_Trigger(const char* headerText, int32_t alignment,
    int32_t columnId, std::unique_ptr<AbstractTableColumnInteraction> interaction,
    const char* graphicName)
    : AbstractTableColumn(headerText, alignment, columnId, std::move(interaction))
{
    addGraphicName(graphicName, &mGraphic);
}

void GenericTableColumn_Trigger::drawCell(KT_Context& context, int32_t row, float y,
    float rowHeight, const KT_Colour* frame, const KT_Colour* text, const KT_Colour* fill)
{
    if (mTable == nullptr)
        return;
    const KT_Rect& bounds = mTable->getBounds();
    const KT_Rect r { bounds.x + mX + 0.5f, bounds.y + y + 0.5f, mWidth - 1.f, mWidth - 1.f };
    if (frame != nullptr) {
        tableSetPaint(context, frame);
        context.frameRect(r, 1.f);
    }
    if (KT_Graphic* graphic = mTable->getElementGraphic(mGraphic))
        graphic->drawDefault(&context, r);
}

GenericTableColumn_Text::GenericTableColumn_Text(const char* headerText, int32_t alignment,
    int32_t columnId, std::unique_ptr<TextValueInteraction> interaction)
    : AbstractTableColumn(headerText, alignment, columnId, nullptr)
    , mTextInteraction(interaction.get())
{
    mInteraction = std::move(interaction);
}

void GenericTableColumn_Text::drawCell(KT_Context& context, int32_t row, float y, float rowHeight,
    const KT_Colour* frame, const KT_Colour* text, const KT_Colour* fill)
{
    char shown[TextValueInteraction::kMaxTextSize] = "-";
    if (mTextInteraction != nullptr && !mTextInteraction->isEmptyRow(row)
        && !(mTable != nullptr && mTable->isAppendRowShown() && mTable->isAppendRow(row))) {
        shown[0] = '\0';
        mTextInteraction->getText(row, shown, sizeof shown);
        shown[sizeof shown - 1] = '\0';
    }
    drawTextCell(context, shown, y, frame, text, fill);
}

// ---- toolbar buttons
// ---------------------------------------------------------------------------------

TableToolbarButton::TableToolbarButton(
    const char* text, std::unique_ptr<AbstractTableColumnInteraction> interaction, bool wideOffset)
    : mWideOffset(wideOffset)
    , mText(text != nullptr ? text : "")
    , mInteraction(std::move(interaction))
{
}

TableToolbarButton::~TableToolbarButton() = default;

int32_t TableToolbarButton::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    array[0] = KT_PropertyDescriptor::makeFloat(
        tableCutName(getWidthPropertyName()).c_str(), &mWidth, 1.f, 200.f, 100.f, 1.f);
    // The default 0 lies in the range: 0 is where a button without the flag sits.
    array[1] = KT_PropertyDescriptor::makeFloat(tableCutName(getOffsetXPropertyName()).c_str(),
        &mOffsetX, 0.f, 200.f, mWideOffset ? 50.f : 0.f, 1.f);
    return 2;
}

void TableToolbarButton::setTable(KT_View_AbstractTableControl* table)
{
    mTable = table;
    onTableSet();
    if (mInteraction != nullptr)
        mInteraction->setTable(table);
}

void TableToolbarButton::draw(KT_Context& context, int32_t state, float rowHeight, bool flag)
{
    if (mTable == nullptr)
        return;
    const KT_View_AbstractTableControl::ColourSet& colours = mTable->getColourSet();
    const bool inactive = state == 1;
    mTable->drawCellButton(context, mText.c_str(), mX, mY + mTable->getHeaderOffsetY(), mWidth,
        inactive ? colours.inactiveBorder : colours.border,
        inactive ? colours.inactiveText : colours.text,
        inactive ? colours.inactiveBackground : colours.background, 1);
}
