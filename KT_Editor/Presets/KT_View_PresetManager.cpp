// The preset views' shared base (list, colours, the "module" property, scrolling rows) and the
// folder tree with its menu.

#include "KT_Editor/Presets/KT_View_PresetViews.h"

#include "KT_Editor/Control/KT_ControlLook.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Controls/Text/KT_View_MessageBox.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

namespace {

/** Modifier bit of a context click. */
constexpr uint32_t kPvContextClick = 2;
/** Room of a count at the right of a folder row. */
constexpr float kPvCountRoom = 40.f;

} // namespace

// ---- the shared base ----------------------------------------------------------------------------

const KT_SlotName KT_View_PresetView::kColourSlotNames[KT_View_PresetView::kNumColourSlots]
    = { "Background", "Border", "Text", "Selection", "SelectedText", "Mark" };

KT_View_PresetView::KT_View_PresetView(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_FontControl(viewMan, bounds)
{
}

void KT_View_PresetView::setModuleName(const char* module)
{
    std::snprintf(mModule, sizeof mModule, "%s", module != nullptr ? module : "");
    redrawSelf();
}

std::vector<std::filesystem::path>& KT_View_PresetView::draggedPresets()
{
    // UI thread only, as every view: one drag runs at a time in the process.
    static std::vector<std::filesystem::path> files;
    return files;
}

ModulePresetList* KT_View_PresetView::presetList() const
{
    KT_View_Interface* vi = viewInterface();
    return vi != nullptr && mModule[0] != '\0' ? vi->findModulePresetList(mModule) : nullptr;
}

int32_t KT_View_PresetView::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t count = KT_FontControl::getPropertyDescriptors(array);
    array[count++] = KT_PropertyDescriptor::makeText("module", mModule, int32_t(sizeof mModule));
    return count;
}

bool KT_View_PresetView::isOwnModule(const void* pointer) const
{
    if (pointer == nullptr)
        return false;
    // The texts come from the lists and the view manager, always terminated; compare within
    // the room of a module name all the same.
    return std::strncmp(static_cast<const char*>(pointer), mModule, sizeof mModule) == 0;
}

bool KT_View_PresetView::guarded(const char* what, const std::function<void()>& operation) const
{
    try {
        operation();
        return true;
    } catch (const std::exception& e) {
        KT_STD::debugPrint("%s: %s failed: %s", getName(), what, e.what());
    } catch (const char* message) {
        KT_STD::debugPrint("%s: %s failed: %s", getName(), what, message);
    }
    return false;
}

void KT_View_PresetView::paint(KT_Context& context, int32_t slot, uint32_t fallback) const
{
    context.setColour(KT_slotColourOr(*this, slot, fallback));
}

void KT_View_PresetView::drawFrame(KT_Context& context) const
{
    const KT_Rect& r = mBounds;
    paint(context, kBorder, KT_PresetViewPalette::kBorder);
    context.frameRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1.f, r.h - 1.f }, 1.f);
}

// ---- rows ---------------------------------------------------------------------------------------

KT_View_PresetRows::KT_View_PresetRows(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_View_PresetView(viewMan, bounds)
{
}

float KT_View_PresetRows::getRowHeight() const
{
    const float size = std::isfinite(mFontSize) ? std::clamp(mFontSize, 1.f, 100.f) : 9.f;
    return std::floor(size * 1.6f + 2.f);
}

float KT_View_PresetRows::getStatusHeight() const
{
    return mStatusLine.empty() ? 0.f : getRowHeight() + 1.f;
}

void KT_View_PresetRows::setStatusLine(const std::string& line)
{
    if (line == mStatusLine)
        return;
    mStatusLine = line;
    // The rows lost or won a line: the scroll position stays inside them.
    scrollTo(mFirstRow);
    redrawSelf();
}

int32_t KT_View_PresetRows::getVisibleRowCount() const
{
    const float rows = std::floor((mBounds.h - 2.f - getStatusHeight()) / getRowHeight());
    return rows >= 1.f && std::isfinite(rows) ? int32_t(std::min(rows, 100000.f)) : 1;
}

void KT_View_PresetRows::scrollTo(int32_t row)
{
    const int32_t last = std::max(0, countRows() - getVisibleRowCount());
    const int32_t first = std::clamp(row, 0, last);
    if (first != mFirstRow) {
        mFirstRow = first;
        redrawSelf();
    }
}

KT_Rect KT_View_PresetRows::getRowRect(int32_t index) const
{
    const float h = getRowHeight();
    return { mBounds.x + 1.f, mBounds.y + 1.f + float(index - mFirstRow) * h,
        mBounds.w - 2.f - kScrollBarWidth, h };
}

int32_t KT_View_PresetRows::rowAt(const KT_Point& point) const
{
    if (point.x < mBounds.x || point.x >= mBounds.x + mBounds.w || point.y < mBounds.y + 1.f)
        return -1;
    if (point.y >= mBounds.y + mBounds.h - 1.f - getStatusHeight())
        return -1;
    const float offset = std::floor((point.y - mBounds.y - 1.f) / getRowHeight());
    if (!(offset >= 0.f) || offset >= float(getVisibleRowCount()))
        return -1;
    const int32_t row = mFirstRow + int32_t(offset);
    return row < countRows() ? row : -1;
}

bool KT_View_PresetRows::onScrollBar(const KT_Point& point, int32_t rows) const
{
    return rows > getVisibleRowCount() && point.x >= mBounds.x + mBounds.w - 1.f - kScrollBarWidth
        && point.x <= mBounds.x + mBounds.w && point.y >= mBounds.y
        && point.y <= mBounds.y + mBounds.h - getStatusHeight();
}

void KT_View_PresetRows::dragScrollBar(const KT_Point& point, int32_t rows)
{
    const float track = mBounds.h - 2.f - getStatusHeight();
    if (track <= 0.f || rows <= 0)
        return;
    const float share = std::clamp((point.y - mBounds.y - 1.f) / track, 0.f, 1.f);
    scrollTo(int32_t(std::lround(share * float(rows))) - getVisibleRowCount() / 2);
}

void KT_View_PresetRows::mouseWheel(int32_t delta, uint32_t)
{
    // One row a step, up for a positive step.
    if (delta != 0)
        scrollTo(mFirstRow - (delta > 0 ? 1 : -1) * std::min(std::abs(delta), 1000));
}

void KT_View_PresetRows::mouseDrag(const KT_Point& point, uint32_t)
{
    if (mDraggingBar)
        dragScrollBar(point, countRows());
}

void KT_View_PresetRows::mouseUp(const KT_Point&, uint32_t)
{
    mDraggingBar = false;
}

void KT_View_PresetRows::drawRowText(KT_Context& context, const char* text, const KT_Rect& room,
    int32_t slot, uint32_t fallback, int32_t alignment) const
{
    if (text == nullptr || text[0] == '\0' || room.w <= 0.f)
        return;
    context.pushClip();
    context.intersectClipRect(room);
    paint(context, slot, fallback);
    context.drawText(text, { room.x, room.y + mFontVOffset + 2.f, room.w, room.h }, alignment, 1);
    context.popClip();
}

void KT_View_PresetRows::drawRows(KT_Context& context, int32_t rows)
{
    const KT_Rect& r = mBounds;
    if (r.w <= 2.f || r.h <= 2.f)
        return;
    // A list that shrank keeps no scroll position past its end.
    mFirstRow = std::clamp(mFirstRow, 0, std::max(0, rows - getVisibleRowCount()));
    context.pushClip();
    context.intersectClipRect(r);
    paint(context, kBackground, KT_PresetViewPalette::kFill);
    context.fillRect(r);
    context.setFont(mFont);
    context.setFontSize(mFontSize);
    const float status = getStatusHeight();
    context.pushClip();
    context.intersectClipRect({ r.x + 1.f, r.y + 1.f, r.w - 2.f, r.h - 2.f - status });
    // Whole rows and the part of one more that fits; nothing that lies outside is drawn (a row
    // drawn marks its folder as shown).
    const float partRows = std::ceil((r.h - 2.f - status) / getRowHeight());
    const int32_t end = std::min(rows, mFirstRow + int32_t(std::clamp(partRows, 1.f, 100000.f)));
    for (int32_t i = mFirstRow; i < end; ++i)
        drawRow(context, i, getRowRect(i));
    context.popClip();
    if (rows > getVisibleRowCount()) {
        const float track = r.h - 2.f - status;
        const float share = float(getVisibleRowCount()) / float(rows);
        const float top = track * float(mFirstRow) / float(rows);
        context.setColour(KT_PresetViewPalette::kBar);
        context.fillRect({ r.x + r.w - 1.f - kScrollBarWidth + 1.f, r.y + 1.f + top,
            kScrollBarWidth - 2.f, std::max(4.f, track * share) });
    }
    if (status > 0.f) {
        // The status line below the rows, on a band of its own with a rule above it.
        const KT_Rect band { r.x + 1.f, r.y + r.h - 1.f - status, r.w - 2.f, status };
        context.setColour(KT_PresetViewPalette::kRaised);
        context.fillRect(band);
        paint(context, kBorder, KT_PresetViewPalette::kBorder);
        context.fillRect({ band.x, band.y, band.w, 1.f });
        drawRowText(context, mStatusLine.c_str(),
            { band.x + 6.f, band.y + 1.f, band.w - 12.f, band.h - 1.f }, kMark,
            KT_PresetViewPalette::kAccent, 0);
    }
    drawFrame(context);
    context.popClip();
}

// ---- the folder tree ----------------------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(
    KT_View_PresetManager, "PresetManager", 400.f, 400.f, 0, false, "PresetManager", true)

KT_View_PresetManager::KT_View_PresetManager(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_View_PresetRows(viewMan, bounds)
{
    setupSlots(0, 0, nullptr, 0, nullptr, kNumColourSlots, kColourSlotNames, 0, nullptr, true);
    KT_adoptControlType(*this);
}

std::vector<KT_View_PresetManager::Row> KT_View_PresetManager::getRows() const
{
    std::vector<Row> rows;
    ModulePresetList* list = presetList();
    if (list == nullptr || list->getRootFolder() == nullptr)
        return rows;
    guarded("listing the folders", [&] {
        PresetFolder* selected = list->getSelectedFolder();
        // The selected folder heads its own rows, so the user sees where the tree starts.
        if (selected != nullptr && !selected->isRoot())
            rows.push_back({ 0, selected });
        for (const ModulePresetList::FolderRow& row : list->getFolderRows(false))
            rows.push_back({ row.indent, row.folder });
    });
    return rows;
}

int32_t KT_View_PresetManager::countRows() const
{
    return int32_t(getRows().size());
}

bool KT_View_PresetManager::hasOpenMark(const PresetFolder* folder)
{
    return folder != nullptr && !folder->getChildren().empty();
}

KT_Rect KT_View_PresetManager::getMarkRect(int32_t index) const
{
    const KT_Rect row = getRowRect(index);
    const std::vector<Row> rows = getRows();
    const int32_t indent
        = index >= 0 && index < int32_t(rows.size()) ? rows[size_t(index)].indent : 0;
    return { row.x + 2.f + float(std::clamp(indent, 0, 64)) * kIndentWidth, row.y, kMarkWidth,
        row.h };
}

std::optional<int32_t> KT_View_PresetManager::getShownCount(PresetFolder* folder)
{
    if (folder == nullptr || folder->asFileFolder() == nullptr)
        return std::nullopt;
    const std::string key = folder->getPath().utf8();
    const auto found = mCounts.find(key);
    if (found != mCounts.end())
        return found->second;
    int32_t count = 0;
    if (!guarded("counting presets", [&] { count = folder->getPresetCount(); }))
        return std::nullopt;
    mCounts[key] = count;
    return count;
}

PresetFolder* KT_View_PresetManager::folderAt(const path& treePath) const
{
    ModulePresetList* list = presetList();
    PresetFolder* root = list != nullptr ? list->getRootFolder() : nullptr;
    if (root == nullptr || treePath.utf8().empty())
        return nullptr;
    if (treePath == root->getPath())
        return root;
    return root->findFolderByPath(treePath, false);
}

void KT_View_PresetManager::chooseFolder(PresetFolder* folder)
{
    ModulePresetList* list = presetList();
    if (list == nullptr || folder == nullptr)
        return;
    const path chosen = folder->getPath();
    guarded("choosing a folder", [&] {
        // Selecting tells every folder, and some rebuild their children: the folder is found
        // again by its path afterwards.
        if (folder->holdsFileFolders())
            list->selectFolder(folder, true);
        PresetFolder* again = folderAt(chosen);
        if (again == nullptr)
            return;
        if (again->holdsFileFolders())
            again->setOpen(true);
        list->updatePresetList(again, true);
        list->markFolderRowsDirty();
    });
    mFirstRow = 0;
    redrawSelf();
}

void KT_View_PresetManager::toggleFolder(PresetFolder* folder)
{
    ModulePresetList* list = presetList();
    if (list == nullptr || folder == nullptr)
        return;
    folder->setOpen(!folder->isOpen());
    list->markFolderRowsDirty();
    scrollTo(mFirstRow);
    redrawSelf();
}

bool KT_View_PresetManager::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    if ((modifiers & kPvContextClick) != 0) {
        bool handled = false;
        const bool answer = controlMenu(*this, point, modifiers, handled);
        return handled && answer;
    }
    const std::vector<Row> rows = getRows();
    if (onScrollBar(point, int32_t(rows.size()))) {
        mDraggingBar = true;
        dragScrollBar(point, int32_t(rows.size()));
        return true;
    }
    const int32_t index = rowAt(point);
    if (index < 0 || index >= int32_t(rows.size()))
        return false;
    PresetFolder* folder = rows[size_t(index)].folder;
    const KT_Rect mark = getMarkRect(index);
    if (hasOpenMark(folder) && point.x >= mark.x && point.x <= mark.x + mark.w)
        toggleFolder(folder);
    else
        chooseFolder(folder);
    return true;
}

void KT_View_PresetManager::mouseDoubleClick(const KT_Point& point, uint32_t)
{
    const std::vector<Row> rows = getRows();
    const int32_t index = rowAt(point);
    if (index >= 0 && index < int32_t(rows.size()) && hasOpenMark(rows[size_t(index)].folder))
        toggleFolder(rows[size_t(index)].folder);
}

bool KT_View_PresetManager::controlMenu(
    KT_ViewControl& control, const KT_Point& point, uint32_t, bool& handled)
{
    // Only the tree's own rows have a folder behind them.
    const std::vector<Row> rows = &control == this ? getRows() : std::vector<Row>();
    const int32_t index = rows.empty() ? -1 : rowAt(point);
    handled = index >= 0 && index < int32_t(rows.size());
    return handled && openFolderMenu(rows[size_t(index)].folder, point);
}

bool KT_View_PresetManager::openFolderMenu(PresetFolder* folder, const KT_Point& point)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr || folder == nullptr || presetList() == nullptr)
        return false;
    mMenuFolderPath = folder->getPath();
    mMenuEntries.clear();
    bool own = false;
    bool built = guarded("building the folder menu", [&] {
        mMenuEntries = folder->getContextMenu();
        own = folder->canCreateSubFolder() || folder->canRename() || folder->canDelete();
    });
    if (!built || (!own && mMenuEntries.empty()))
        return false;
    viewMan->beginMenu(this, point, 0);
    if (folder->canCreateSubFolder())
        viewMan->addMenuItem(0, kCmdNewFolder, kNewFolderText, 0, 0, nullptr);
    if (folder->canRename())
        viewMan->addMenuItem(0, kCmdRename, kRenameText, 0, 0, nullptr);
    if (folder->canDelete())
        viewMan->addMenuItem(0, kCmdDelete, kDeleteText, 0, 0, nullptr);
    if (own && !mMenuEntries.empty())
        viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    for (size_t i = 0; i < mMenuEntries.size(); ++i)
        viewMan->addMenuItem(
            0, kCmdFolderEntry + int32_t(i), mMenuEntries[i].c_str(), 0, kMenuCopiedText, nullptr);
    return viewMan->showMenu();
}

bool KT_View_PresetManager::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (menuId != KT_ViewMan::kMenuOwn || item == nullptr)
        return KT_View_PresetRows::performMenu(point, menuId, index, item);
    ModulePresetList* list = presetList();
    // The tree may have changed since the menu was built: the folder is found again.
    PresetFolder* folder = folderAt(mMenuFolderPath);
    if (list == nullptr || folder == nullptr) {
        KT_STD::debugPrint("%s: the menu's folder is gone", getName());
        return true;
    }
    const int32_t command = item->command;
    KT_ViewMan* viewMan = editorViewMan();
    if (command == kCmdNewFolder && folder->canCreateSubFolder()) {
        guarded("creating a folder", [&] {
            // Making the folder rebuilds the tree (from the database's directory cache): the
            // parent is found again before it is opened.
            if (list->createFolder(folder, kNewFolderText, true, true) == nullptr)
                return;
            if (PresetFolder* parent = folderAt(mMenuFolderPath))
                parent->setOpen(true);
            list->markFolderRowsDirty();
        });
    } else if (command == kCmdRename && folder->canRename() && viewMan != nullptr) {
        std::snprintf(mNameBuffer, sizeof mNameBuffer, "%s", folder->getName().c_str());
        // The "Enter Text" box (an inline field would cover the whole tree) opens on the next
        // tick: the window's focus changes of the closing menu would end it at once.
        mRenamePending = true;
    } else if (command == kCmdDelete && folder->canDelete() && viewMan != nullptr) {
        const std::string text
            = "Move the folder '" + folder->getName() + "' with its presets to the Trash?";
        const path doomed = mMenuFolderPath;
        viewMan->messageBoxes().showModal(std::make_unique<KT_View_QuestionBox>(viewMan,
            "Delete Folder", text.c_str(), "Delete", "", "Cancel", [this, doomed](int32_t answer) {
                if (answer != 1)
                    return;
                ModulePresetList* target = presetList();
                PresetFolder* gone = folderAt(doomed);
                if (target != nullptr && gone != nullptr && gone->canDelete())
                    guarded("deleting a folder", [&] { target->deleteFolder(gone); });
                forgetCounts();
                redrawSelf();
            }));
    } else if (command >= kCmdFolderEntry
        && command - kCmdFolderEntry < int32_t(mMenuEntries.size())) {
        const std::string entry = mMenuEntries[size_t(command - kCmdFolderEntry)];
        guarded("a folder's menu entry", [&] { folder->performMenu(entry); });
    } else {
        return KT_View_PresetRows::performMenu(point, menuId, index, item);
    }
    forgetCounts();
    redrawSelf();
    return true;
}

int32_t KT_View_PresetManager::dragOver(
    const KT_Point& point, uint32_t modifiers, KT_DragDropType kind)
{
    int32_t answer = kDropNone;
    int32_t over = -1;
    ModulePresetList* list = presetList();
    const std::vector<std::filesystem::path>& files = draggedPresets();
    const std::vector<Row> rows = getRows();
    const int32_t index = rowAt(point);
    if (kind == KT_DragDropType::PresetFile && list != nullptr && !files.empty() && index >= 0
        && index < int32_t(rows.size()) && rows[size_t(index)].folder != nullptr) {
        const bool copy = (modifiers & (kModControl | kModAlt)) != 0;
        guarded("answering a drag", [&] {
            PresetItemRefs items;
            for (const std::filesystem::path& file : files)
                if (PresetListItem* item = list->findPresetByFullPath(file))
                    items.push_back(item);
            if (items.empty())
                return;
            const int32_t action = rows[size_t(index)].folder->getPresetDropAction(items, copy);
            if (action == PresetFolder::kDropMove)
                answer = kDropMove;
            else if (action != PresetFolder::kDropNone)
                answer = kDropCopy;
        });
        if (answer != kDropNone)
            over = index;
    }
    if (over != mDropRow) {
        mDropRow = over;
        redrawSelf();
    }
    return answer;
}

void KT_View_PresetManager::dragLeave()
{
    if (mDropRow >= 0) {
        mDropRow = -1;
        redrawSelf();
    }
}

void KT_View_PresetManager::dropData(
    const KT_Point& point, uint32_t modifiers, KT_DragDropType kind, int32_t size, const void* data)
{
    mDropRow = -1;
    ModulePresetList* list = presetList();
    const std::vector<Row> rows = getRows();
    const int32_t index = rowAt(point);
    if (kind != KT_DragDropType::PresetFile || list == nullptr || data == nullptr || size <= 0
        || index < 0 || index >= int32_t(rows.size()) || rows[size_t(index)].folder == nullptr)
        return;
    // One path a line, checked by the view manager to lie in the library.
    const std::string text(
        static_cast<const char*>(data), strnlen(static_cast<const char*>(data), size_t(size)));
    const path target = rows[size_t(index)].folder->getPath();
    const bool copy = (modifiers & (kModControl | kModAlt)) != 0;
    guarded("dropping presets on a folder", [&] {
        PresetItemRefs items;
        size_t from = 0;
        while (from < text.size()) {
            size_t end = text.find('\n', from);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(from, end - from);
            from = end + 1;
            if (line.empty())
                continue;
            if (PresetListItem* item = list->findPresetByFullPath(std::filesystem::u8path(line)))
                items.push_back(item);
            else
                KT_STD::debugPrint(
                    "%s: the dropped preset '%s' is not listed", getName(), line.c_str());
        }
        PresetFolder* folder = folderAt(target);
        if (items.empty() || folder == nullptr
            || folder->getPresetDropAction(items, copy) == PresetFolder::kDropNone)
            return;
        // The list says in a box what could not be moved or copied.
        folder->dropPresets(items, copy);
    });
    forgetCounts();
    redrawSelf();
}

void KT_View_PresetManager::timer()
{
    if (mRenamePending) {
        mRenamePending = false;
        KT_ViewMan* viewMan = editorViewMan();
        if (viewMan != nullptr && folderAt(mMenuFolderPath) != nullptr)
            mRenaming = viewMan->openTextInput(
                this, int32_t(sizeof mNameBuffer), mNameBuffer, mNameBuffer);
    }
    // Counting is for folders a person sees: a closed page walks no folder tree every tick.
    if (!isVisible())
        return;
    ModulePresetList* list = presetList();
    bool counted = false;
    if (list != nullptr)
        guarded("counting the shown folders", [&] { counted = list->updateFolderRowCache(true); });
    if (counted)
        redrawSelf();
}

void KT_View_PresetManager::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    switch (code) {
    case ModulePresetList::kMessagePresetsChanged:
    case ModulePresetList::kMessagePresetListChanged:
    case ModulePresetList::kMessageFoldersChanged:
    case ModulePresetList::kMessageSearchesChanged:
    case ModulePresetList::kMessageCurrentFolderChanged:
    case ModulePresetList::kMessageDatabaseReady:
        if (isOwnModule(pointer)) {
            forgetCounts();
            redrawSelf();
        }
        break;
    case KT_ViewMan::kMsgTextInputEnded:
        // Only the end of this tree's own rename (the code is broadcast for other ends too).
        if (mRenaming && pointer == static_cast<void*>(mNameBuffer)) {
            mRenaming = false;
            PresetFolder* folder = folderAt(mMenuFolderPath);
            const std::string name(mNameBuffer, strnlen(mNameBuffer, sizeof mNameBuffer));
            ModulePresetList* list = presetList();
            if (argument == 0 && list != nullptr && folder != nullptr && folder->canRename()
                && !name.empty() && name != folder->getName())
                guarded("renaming a folder", [&] { folder->rename(name); });
            forgetCounts();
            redrawSelf();
        }
        break;
    default:
        break;
    }
    KT_View_PresetRows::receiveMessage(sender, code, argument, pointer);
}

void KT_View_PresetManager::draw(KT_Context& context)
{
    mDrawnRows = getRows();
    drawRows(context, int32_t(mDrawnRows.size()));
    mDrawnRows.clear();
}

void KT_View_PresetManager::drawRow(KT_Context& context, int32_t index, const KT_Rect& r)
{
    if (index < 0 || index >= int32_t(mDrawnRows.size()))
        return;
    const Row& row = mDrawnRows[size_t(index)];
    PresetFolder* folder = row.folder;
    if (folder == nullptr)
        return;
    // The list counts only the folders the tree shows.
    folder->setShown(true);
    ModulePresetList* list = presetList();
    const bool current = list != nullptr && folder->getPath() == list->getCurrentFolderPath();
    if (current) {
        paint(context, kSelection, KT_PresetViewPalette::kAccent);
        context.fillRect(r);
    } else if (row.indent == 0) {
        context.setColour(KT_PresetViewPalette::kRaised);
        context.fillRect(r);
    }
    if (index == mDropRow) {
        // The folder a drop would go to: framed in the accent.
        paint(context, kMark, KT_PresetViewPalette::kAccent);
        context.frameRect({ r.x + 1.f, r.y, r.w - 2.f, r.h }, 1.5f);
    }
    const float indent = float(std::clamp(row.indent, 0, 64)) * kIndentWidth;
    const float markX = r.x + 2.f + indent;
    if (hasOpenMark(folder)) {
        // A small triangle: pointing right when closed, down when open.
        paint(context, current ? kSelectedText : kMark,
            current ? KT_PresetViewPalette::kAccentText : KT_PresetViewPalette::kAccent);
        const float cx = markX + kMarkWidth * 0.5f;
        const float cy = r.y + r.h * 0.5f;
        const float s = std::min(3.5f, r.h * 0.25f);
        KT_Point points[3];
        if (folder->isOpen()) {
            points[0] = { cx - s, cy - s * 0.6f };
            points[1] = { cx + s, cy - s * 0.6f };
            points[2] = { cx, cy + s * 0.8f };
        } else {
            points[0] = { cx - s * 0.6f, cy - s };
            points[1] = { cx + s * 0.8f, cy };
            points[2] = { cx - s * 0.6f, cy + s };
        }
        context.fillPolygon(points, 3);
    }
    const std::optional<int32_t> count = getShownCount(folder);
    const float countRoom = count ? kPvCountRoom : 0.f;
    const float textX = markX + kMarkWidth + 3.f;
    const std::string name = folder->getDisplayName();
    drawRowText(context, name.c_str(), { textX, r.y, r.x + r.w - textX - countRoom - 2.f, r.h },
        current ? kSelectedText : kText,
        current ? KT_PresetViewPalette::kAccentText : KT_PresetViewPalette::kText, 0);
    if (count) {
        const std::string text = std::to_string(*count);
        drawRowText(context, text.c_str(), { r.x + r.w - countRoom - 4.f, r.y, countRoom, r.h },
            current ? kSelectedText : kMark,
            current ? KT_PresetViewPalette::kAccentText : KT_PresetViewPalette::kGrey, 2);
    }
}
