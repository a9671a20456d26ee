// The preset list's menu and drag: rename, duplicate (or copy to the User folder), delete to the
// Trash, copy or move to a folder, convert to the save format, export as NKS and the tags, each
// through the preset list's own operations; and the drag of a preset onto a folder of the tree.

#include "KT_Editor/Presets/KT_View_PresetViews.h"

#include "KT_Editor/Controls/Text/KT_View_MessageBox.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_DragDrop.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KT_Files/Presets/KT_PresetDatabase.h"
#include "KT_Files/Presets/KT_PresetPaths.h"
#include "KT_Files/Presets/KT_Tags.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

/** The name a folder has in the copy and move menus: its tree path without the leading
 *  separator, elements joined by '/'. */
std::string folderMenuText(const PresetFolder& folder)
{
    std::string text = folder.getPath().utf8('/');
    while (!text.empty() && (text.front() == '/' || text.front() == '\\'))
        text.erase(text.begin());
    return text.empty() ? folder.getDisplayName() : text;
}

/** The suffix a save in the format writes, as the list's save chooses it. */
std::string formatSuffix(ModulePresetList& list, int32_t format)
{
    if (format == ModulePresetList::kSaveNks)
        return ".nksf";
    if (format == ModulePresetList::kSavePatchXml)
        return ".vopatch";
    if (format == ModulePresetList::kSaveNative && list.getHost() != nullptr) {
        std::string suffix = list.getHost()->getPresetSuffix();
        if (!suffix.empty() && suffix.front() != '.')
            suffix.insert(suffix.begin(), '.');
        if (!suffix.empty())
            return suffix;
    }
    return ".vzp";
}

} // namespace

std::vector<PresetListItem*> KT_View_PresetSelector::menuItems() const
{
    std::vector<PresetListItem*> items;
    ModulePresetList* list = presetList();
    if (list == nullptr)
        return items;
    for (const std::filesystem::path& file : mMenuFiles)
        if (PresetListItem* item = list->findPresetByFullPath(file))
            items.push_back(item);
    return items;
}

bool KT_View_PresetSelector::runOperation(const char* what, const std::function<void()>& operation)
{
    try {
        operation();
        return true;
    } catch (const std::exception& e) {
        KT_STD::debugPrint("%s: %s failed: %s", getName(), what, e.what());
        if (KT_ViewMan* viewMan = editorViewMan()) {
            const std::string text = std::string("The preset could not be changed (") + what
                + "): " + e.what() + ". Nothing else was changed.";
            viewMan->messageBoxes().showBox(kFailedTitle, text.c_str());
        }
    } catch (...) {
        KT_STD::debugPrint("%s: %s failed", getName(), what);
        if (KT_ViewMan* viewMan = editorViewMan())
            viewMan->messageBoxes().showBox(kFailedTitle, "The preset could not be changed.");
    }
    return false;
}

bool KT_View_PresetSelector::libraryWritable()
{
    ModulePresetList* list = presetList();
    if (list == nullptr)
        return false;
    // The list's operations may only write to a database that is ready.
    if (list->getAttachedDatabase() == nullptr
        || list->getDatabase(ModulePresetList::TransactionType::kReadWrite) != nullptr)
        return true;
    // The real reason: a locked or unopenable database is not "busy indexing".
    const std::string problem = list->getDatabaseProblem();
    if (KT_ViewMan* viewMan = editorViewMan())
        viewMan->messageBoxes().showBox(kFailedTitle,
            (problem.empty() ? std::string("The preset library is busy (it is being read or "
                                           "indexed). Try again when it is ready; nothing was "
                                           "changed.")
                             : problem + ". Nothing was changed.")
                .c_str());
    return false;
}

std::string KT_View_PresetSelector::getConvertText() const
{
    ModulePresetList* list = presetList();
    KT_View_Interface* vi = viewInterface();
    if (list == nullptr)
        return "Convert to .vzp";
    const int32_t format = vi != nullptr ? vi->getIntegerSetting(KT_View_Interface::kSaveFormat)
                                         : int32_t(ModulePresetList::kSaveNative);
    return "Convert to " + formatSuffix(*list, format);
}

void KT_View_PresetSelector::addTagMenu(int32_t menu, const std::vector<PresetListItem*>& items)
{
    KT_ViewMan* viewMan = editorViewMan();
    ModulePresetList* list = presetList();
    KT_Presets::Database* db = list != nullptr
        ? list->getDatabase(ModulePresetList::TransactionType::kReadWrite)
        : nullptr;
    if (viewMan == nullptr || db == nullptr || items.empty())
        return;
    // The tags every preset of the menu carries are checked.
    std::vector<std::vector<int64_t>> carried;
    for (const PresetListItem* item : items) {
        std::vector<int64_t> ids;
        for (const auto& group : db->getPresetMetaData(item->getPresetID()).tags)
            ids.insert(ids.end(), group.second.begin(), group.second.end());
        carried.push_back(std::move(ids));
    }
    auto carriedByAll = [&carried](int64_t tagID) {
        return std::all_of(
            carried.begin(), carried.end(), [tagID](const std::vector<int64_t>& ids) {
                return std::find(ids.begin(), ids.end(), tagID) != ids.end();
            });
    };
    const KT_Tags::Description& tags = db->getTagDescription();
    const int32_t tagsMenu = viewMan->addSubMenu(menu, kTagsText, 0, false);
    auto addTags = [&](int32_t into, const KT_Tags::TagGroup& group) {
        for (const KT_Tags::Tag& tag : group.tags) {
            if (int32_t(mMenuTags.size()) >= kMaxMenuTags)
                return;
            const bool set = carriedByAll(tag.id);
            viewMan->addMenuItem(into, kCmdTag + int32_t(mMenuTags.size()), tag.name.c_str(), 0,
                kMenuCopiedText | kMenuCheckable | (set ? kMenuChecked : 0u), nullptr);
            mMenuTags.push_back(tag.id);
            mMenuTagsSet.push_back(set);
        }
    };
    for (const KT_Tags::TagGroup& group : tags.getGroups()) {
        // The favourite marks are not tags to the user; sub-groups come under their parent.
        if (group.id == tags.getFavouritesGroup().id || group.parent)
            continue;
        const std::string title = group.displayName.empty() ? group.name : group.displayName;
        const int32_t groupMenu = viewMan->addSubMenu(tagsMenu, title.c_str(), 0, true);
        addTags(groupMenu, group);
        for (const KT_Tags::TagGroup* sub : tags.getSubGroups(group)) {
            const std::string subTitle = sub->displayName.empty() ? sub->name : sub->displayName;
            addTags(viewMan->addSubMenu(groupMenu, subTitle.c_str(), 0, true), *sub);
        }
    }
}

bool KT_View_PresetSelector::openPresetMenu(int32_t index, const KT_Point& point)
{
    KT_ViewMan* viewMan = editorViewMan();
    ModulePresetList* list = presetList();
    if (viewMan == nullptr || list == nullptr || index < 0 || index >= countRows())
        return false;
    PresetListItem* pressed = list->getPreset(size_t(index));
    if (pressed == nullptr || !pressed->hasDescription())
        return false;
    mMenuFiles.clear();
    mMenuFolders.clear();
    mMenuTags.clear();
    mMenuTagsSet.clear();
    bool inPlace = true;
    std::vector<PresetFolder*> folders;
    const bool built = guarded("building the preset menu", [&] {
        // The menu acts on the selection when the pressed preset is part of it, else on the
        // pressed preset alone (which becomes the selection).
        if (!list->isSelected(pressed))
            list->selectOnly(pressed);
        for (PresetListItem* item : list->getSelection())
            if (item != nullptr && item->hasDescription())
                mMenuFiles.push_back(item->getFullPath());
        inPlace = list->canDuplicateInPlace(list->getSelection());
        if (PresetFolder* root = list->getRootFolder())
            root->visitAll([&](PresetFolder* folder) {
                if (folder != nullptr && !folder->isRoot() && folder->asFileFolder() != nullptr)
                    folders.push_back(folder);
            });
    });
    if (!built || mMenuFiles.empty())
        return false;
    redrawSelf();
    // visitAll gives children before their parent: the menus list the tree from the top.
    std::reverse(folders.begin(), folders.end());
    std::stable_sort(folders.begin(), folders.end(), [](PresetFolder* a, PresetFolder* b) {
        return a->getPath().utf8('/') < b->getPath().utf8('/');
    });
    if (int32_t(folders.size()) > kMaxMenuFolders)
        folders.resize(size_t(kMaxMenuFolders));

    viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
    const bool one = mMenuFiles.size() == 1;
    viewMan->addMenuItem(0, kCmdRename, kRenameText, 0, one ? 0u : kMenuDisabled, nullptr);
    viewMan->addMenuItem(
        0, kCmdDuplicate, inPlace ? kDuplicateText : kCopyToUserText, 0, 0, nullptr);
    viewMan->addMenuItem(0, kCmdDelete, kDeleteText, 0, 0, nullptr);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    const int32_t copyMenu = viewMan->addSubMenu(0, kCopyToText, 0, false);
    const int32_t moveMenu = viewMan->addSubMenu(0, kMoveToText, 0, false);
    for (size_t i = 0; i < folders.size(); ++i) {
        const std::string text = folderMenuText(*folders[i]);
        mMenuFolders.push_back(folders[i]->getPath());
        viewMan->addMenuItem(
            copyMenu, kCmdCopyTo + int32_t(i), text.c_str(), 0, kMenuCopiedText, nullptr);
        viewMan->addMenuItem(
            moveMenu, kCmdMoveTo + int32_t(i), text.c_str(), 0, kMenuCopiedText, nullptr);
    }
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    const std::string convert = getConvertText();
    viewMan->addMenuItem(0, kCmdConvert, convert.c_str(), 0, kMenuCopiedText, nullptr);
    if (convert != "Convert to .nksf")
        viewMan->addMenuItem(0, kCmdExportNks, kExportNksText, 0, 0, nullptr);
    std::vector<PresetListItem*> items = menuItems();
    guarded("listing the tags", [&] { addTagMenu(0, items); });
    return viewMan->showMenu();
}

bool KT_View_PresetSelector::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (menuId != KT_ViewMan::kMenuOwn || item == nullptr)
        return KT_View_PresetRows::performMenu(point, menuId, index, item);
    const int32_t command = item->command;
    const bool own = (command >= kCmdRename && command <= kCmdExportNks)
        || (command >= kCmdCopyTo && command < kCmdCopyTo + kMaxMenuFolders)
        || (command >= kCmdMoveTo && command < kCmdMoveTo + kMaxMenuFolders)
        || (command >= kCmdTag && command < kCmdTag + kMaxMenuTags);
    if (!own)
        return KT_View_PresetRows::performMenu(point, menuId, index, item);
    performPresetCommand(command);
    redrawSelf();
    return true;
}

void KT_View_PresetSelector::performPresetCommand(int32_t command)
{
    ModulePresetList* list = presetList();
    KT_ViewMan* viewMan = editorViewMan();
    // The library may have changed since the menu was built: the presets are found again.
    const std::vector<PresetListItem*> items = menuItems();
    if (list == nullptr || viewMan == nullptr || items.empty()) {
        KT_STD::debugPrint("%s: the menu's presets are gone", getName());
        return;
    }
    if (command == kCmdRename) {
        if (items.size() != 1 || !libraryWritable())
            return;
        std::snprintf(mNameBuffer, sizeof mNameBuffer, "%s", items.front()->getName().c_str());
        // The "Enter Text" box opens on the next tick: the window's focus changes of the
        // closing menu would end it at once.
        mRenamePending = true;
        return;
    }
    if (command == kCmdDelete) {
        if (!libraryWritable())
            return;
        const std::string text = items.size() == 1
            ? "Move the preset '" + items.front()->getName() + "' to the Trash?"
            : "Move the " + std::to_string(items.size()) + " presets to the Trash?";
        const std::vector<std::filesystem::path> doomed = mMenuFiles;
        viewMan->messageBoxes().showModal(std::make_unique<KT_View_QuestionBox>(viewMan,
            "Delete Preset", text.c_str(), "Delete", "", "Cancel", [this, doomed](int32_t answer) {
                ModulePresetList* target = presetList();
                if (answer != 1 || target == nullptr || !libraryWritable())
                    return;
                std::vector<PresetListItem*> gone;
                for (const std::filesystem::path& file : doomed)
                    if (PresetListItem* item = target->findPresetByFullPath(file))
                        gone.push_back(item);
                if (!gone.empty())
                    runOperation("delete", [&] { target->deletePresets(gone); });
                redrawSelf();
            }));
        return;
    }
    if (!libraryWritable())
        return;
    if (command == kCmdDuplicate) {
        runOperation("duplicate", [&] { list->duplicatePresets(items); });
    } else if (command == kCmdConvert) {
        runOperation("convert", [&] { list->convertPresetsToNks(items); });
    } else if (command == kCmdExportNks) {
        KT_View_Interface* vi = viewInterface();
        if (vi == nullptr)
            return;
        // The conversion saves in the format the saver chose: NKS for this once.
        const int32_t format = vi->getIntegerSetting(KT_View_Interface::kSaveFormat);
        vi->setIntegerSetting(KT_View_Interface::kSaveFormat, ModulePresetList::kSaveNks);
        runOperation("export as NKS", [&] { list->convertPresetsToNks(items); });
        vi->setIntegerSetting(KT_View_Interface::kSaveFormat, format);
    } else if (command >= kCmdTag) {
        const size_t at = size_t(command - kCmdTag);
        if (at >= mMenuTags.size())
            return;
        const int64_t tagID = mMenuTags[at];
        // A tag every preset carries is taken off; else every preset gets it.
        if (mMenuTagsSet[at])
            runOperation("remove a tag",
                [&] { list->removeTagFromPresets(items, tagID, ModulePresetList::kLevelNotify); });
        else
            runOperation("add a tag", [&] { list->setTagOnPresets(items, tagID); });
    } else {
        const bool move = command >= kCmdMoveTo;
        const size_t at = size_t(command - (move ? kCmdMoveTo : kCmdCopyTo));
        if (at >= mMenuFolders.size())
            return;
        PresetFolder* root = list->getRootFolder();
        PresetFolder* folder
            = root != nullptr ? root->findFolderByPath(mMenuFolders[at], true) : nullptr;
        if (folder == nullptr || folder->asFileFolder() == nullptr) {
            viewMan->messageBoxes().showBox(
                kFailedTitle, "The folder is no longer in the library; nothing was changed.");
            return;
        }
        if (move)
            runOperation("move", [&] { list->movePresets(items, folder); });
        else
            runOperation("copy", [&] { list->copyPresets(items, folder); });
    }
}

std::string KT_View_PresetSelector::databaseProblem() const
{
    ModulePresetList* list = presetList();
    std::string line;
    if (list != nullptr)
        guarded("asking the database's state", [&] { line = list->getDatabaseProblem(); });
    return line;
}

void KT_View_PresetSelector::updateStatusLine()
{
    setStatusLine(databaseProblem());
}

void KT_View_PresetSelector::timer()
{
    // The database may have gone or come back since the last tick.
    if (isVisible())
        updateStatusLine();
    if (!mRenamePending)
        return;
    mRenamePending = false;
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan != nullptr && menuItems().size() == 1)
        mRenaming
            = viewMan->openTextInput(this, int32_t(sizeof mNameBuffer), mNameBuffer, mNameBuffer);
}

void KT_View_PresetSelector::finishRename(bool aborted)
{
    mRenaming = false;
    const std::string name(mNameBuffer, strnlen(mNameBuffer, sizeof mNameBuffer));
    const std::vector<PresetListItem*> items = menuItems();
    ModulePresetList* list = presetList();
    if (aborted || list == nullptr || items.size() != 1 || name.empty()
        || name == items.front()->getName() || !libraryWritable())
        return;
    // The list refuses a name that is not usable or that exists, in a box that says why.
    runOperation("rename", [&] { list->renamePreset(items.front(), name); });
    redrawSelf();
}

bool KT_View_PresetSelector::dragPreset(int32_t index)
{
    KT_ViewMan* viewMan = editorViewMan();
    ModulePresetList* list = presetList();
    if (viewMan == nullptr || list == nullptr || viewMan->eventRouter().isDragging())
        return false;
    // Without a window or a scripted tracker there is nobody to follow the pointer.
    if (viewMan->eventRouter().getDragTracker() == nullptr
        && (viewMan->getContext() == nullptr || viewMan->getContext()->getWindow() == nullptr))
        return false;
    PresetListItem* item = list->getPreset(size_t(index));
    if (item == nullptr || !item->hasDescription())
        return false;
    const std::filesystem::path file = item->getFullPath();
    mDragData = presetPathToUtf8(file);
    mDragData.push_back('\0');
    std::vector<std::filesystem::path>& dragged = draggedPresets();
    dragged = { file };
    bool moved = false;
    try {
        moved = viewMan->eventRouter().startDrag(
            this, KT_DragDropType::PresetFile, int32_t(mDragData.size()), mDragData.data());
    } catch (const std::exception& e) {
        KT_STD::debugPrint("%s: the drag failed: %s", getName(), e.what());
    }
    dragged.clear();
    return moved;
}
