// The preset list: the listed presets of the list's current folder, the current one marked; a
// click loads one.

#include "KT_Editor/Presets/KT_View_PresetViews.h"

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint32_t kSelSelection = 0x3A414CFFu;
constexpr uint32_t kSelSelectedText = 0xFFFFFFFFu;
/** Room of the current preset's mark at the left of a row. */
constexpr float kSelMarkRoom = 12.f;

/** Arrow keys of the editor's key codes. */
constexpr int32_t kSelKeyUp = 30;
constexpr int32_t kSelKeyDown = 31;

} // namespace

KT_DEFINE_CONTROL_TYPE(
    KT_View_PresetSelector, "PresetSelector", 400.f, 400.f, 0, false, "PresetSelector", true)

KT_View_PresetSelector::KT_View_PresetSelector(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_View_PresetRows(viewMan, bounds)
{
    setupSlots(0, 0, nullptr, 0, nullptr, kNumColourSlots, kColourSlotNames, 0, nullptr, true);
    KT_adoptControlType(*this);
}

int32_t KT_View_PresetSelector::countRows() const
{
    const ModulePresetList* list = presetList();
    return list != nullptr ? int32_t(std::min(list->getPresetCount(), size_t(INT32_MAX))) : 0;
}

int32_t KT_View_PresetSelector::getCurrentRow() const
{
    ModulePresetList* list = presetList();
    if (list == nullptr)
        return -1;
    int64_t index = -1;
    guarded("finding the current preset", [&] { index = list->findCurrentPreset().second; });
    return index >= 0 && index < int64_t(countRows()) ? int32_t(index) : -1;
}

void KT_View_PresetSelector::choosePreset(int32_t index)
{
    ModulePresetList* list = presetList();
    if (list == nullptr || index < 0 || index >= countRows())
        return;
    PresetListItem* item = list->getPreset(size_t(index));
    if (item == nullptr)
        return;
    guarded("loading a preset", [&] { list->selectPreset(item); });
    redrawSelf();
}

bool KT_View_PresetSelector::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    mPressRow = -1;
    const int32_t rows = countRows();
    if ((modifiers & kModContext) != 0) {
        const int32_t index = rowAt(point);
        return index >= 0 && index < rows && openPresetMenu(index, point);
    }
    if (onScrollBar(point, rows)) {
        mDraggingBar = true;
        dragScrollBar(point, rows);
        return true;
    }
    const int32_t index = rowAt(point);
    if (index < 0 || index >= rows)
        return false;
    // The release loads the preset, unless the pointer moved away first: that drags it.
    mPressRow = index;
    mPressPoint = point;
    return true;
}

void KT_View_PresetSelector::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    if (mPressRow < 0) {
        KT_View_PresetRows::mouseDrag(point, modifiers);
        return;
    }
    const float dx = point.x - mPressPoint.x;
    const float dy = point.y - mPressPoint.y;
    if (dx * dx + dy * dy < kDragDistance * kDragDistance)
        return;
    const int32_t row = mPressRow;
    // The drag ends the press (its release goes to the drop): no load after it.
    mPressRow = -1;
    dragPreset(row);
}

void KT_View_PresetSelector::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    const int32_t row = mPressRow;
    mPressRow = -1;
    KT_View_PresetRows::mouseUp(point, modifiers);
    if (row >= 0 && rowAt(point) == row)
        choosePreset(row);
}

bool KT_View_PresetSelector::keyDown(int32_t key, uint32_t modifiers)
{
    if (key != kSelKeyUp && key != kSelKeyDown)
        return KT_View_PresetRows::keyDown(key, modifiers);
    const int32_t rows = countRows();
    if (rows == 0)
        return true;
    const int32_t current = getCurrentRow();
    const int32_t next
        = current < 0 ? 0 : std::clamp(current + (key == kSelKeyUp ? -1 : 1), 0, rows - 1);
    if (next != current)
        choosePreset(next);
    if (next < mFirstRow)
        scrollTo(next);
    else if (next >= mFirstRow + getVisibleRowCount())
        scrollTo(next - getVisibleRowCount() + 1);
    return true;
}

void KT_View_PresetSelector::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    switch (code) {
    case ModulePresetList::kMessageCurrentFolderChanged:
        // Another folder's presets: from the top.
        if (isOwnModule(pointer)) {
            mFirstRow = 0;
            redrawSelf();
        }
        break;
    case ModulePresetList::kMessagePresetsChanged:
    case ModulePresetList::kMessagePresetListChanged:
    case ModulePresetList::kMessageDatabaseReady:
        if (isOwnModule(pointer))
            redrawSelf();
        break;
    case KT_ViewMan::kMsgTextInputEnded:
        // Only the end of this list's own rename (the code is broadcast for other ends too).
        if (mRenaming && pointer == static_cast<void*>(mNameBuffer))
            finishRename(argument != 0);
        break;
    case ModulePresetList::kMessagePresetName:
        // Sent with the preset's name, not the module's: the "Presets" list's current preset.
        if (std::string(mModule) == kDefaultPresetsModuleName)
            redrawSelf();
        break;
    default:
        break;
    }
    KT_View_PresetRows::receiveMessage(sender, code, argument, pointer);
}

void KT_View_PresetSelector::draw(KT_Context& context)
{
    mDrawnCurrent = getCurrentRow();
    // The line as the list is now, so a draw between ticks never shows an old one (the rows
    // are clamped to the room left by drawRows).
    mStatusLine = databaseProblem();
    drawRows(context, countRows());
}

void KT_View_PresetSelector::drawRow(KT_Context& context, int32_t index, const KT_Rect& r)
{
    ModulePresetList* list = presetList();
    PresetListItem* item = list != nullptr ? list->getPreset(size_t(index)) : nullptr;
    if (item == nullptr || !item->hasDescription())
        return;
    const bool selected = list->isSelected(item);
    if (selected) {
        paint(context, kSelection, kSelSelection);
        context.fillRect(r);
    }
    if (index == mDrawnCurrent) {
        // The current preset: a small bar at the left.
        paint(context, kMark, KT_PresetViewPalette::kAccent);
        context.fillRect({ r.x + 3.f, r.y + r.h * 0.25f, 4.f, r.h * 0.5f });
    }
    const std::string& name = item->getDisplayName();
    drawRowText(context, name.c_str(), { r.x + kSelMarkRoom, r.y, r.w - kSelMarkRoom - 2.f, r.h },
        selected ? kSelectedText : kText, selected ? kSelSelectedText : KT_PresetViewPalette::kText,
        0);
}
