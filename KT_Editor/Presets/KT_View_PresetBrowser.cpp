// The browser's frame: the listed folder and the current preset, the restore record while it is
// shown, and the broadcasts folder up, clear folder, restore preset, show directory and show
// search.

#include "KT_Editor/Presets/KT_View_PresetViews.h"

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_Files/Presets/PresetCountedFolders.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

/** Whether `inner` is `outer` or lies below it, element by element (both resolved). */
bool browserLiesInside(const fs::path& inner, const fs::path& outer)
{
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i)
        if (i == inner.end() || *i != *o)
            return false;
    return true;
}

} // namespace

KT_DEFINE_CONTROL_TYPE(
    KT_View_PresetBrowser, "PresetBrowser", 200.f, 100.f, 0, false, "PresetBrowser", true)

KT_View_PresetBrowser::KT_View_PresetBrowser(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_View_PresetView(viewMan, bounds)
{
    setupSlots(0, 0, nullptr, 0, nullptr, kNumColourSlots, kColourSlotNames, 0, nullptr, false);
    KT_adoptControlType(*this);
}

// ---- the broadcasts -----------------------------------------------------------------------------

bool KT_View_PresetBrowser::folderUp()
{
    ModulePresetList* list = presetList();
    if (list == nullptr)
        return false;
    bool moved = false;
    guarded("folder up", [&] {
        PresetFolder* selected = list->getSelectedFolder();
        if (selected == nullptr || selected->isRoot())
            return;
        PresetFolder* parent = selected->getParent();
        if (parent == nullptr || !parent->holdsFileFolders())
            return;
        const path up = parent->getPath();
        list->selectFolder(parent, true);
        // Selecting rebuilds what depends on the selection: the parent is found again.
        PresetFolder* root = list->getRootFolder();
        PresetFolder* again = root == nullptr ? nullptr
            : up == root->getPath()           ? root
                                              : root->findFolderByPath(up, false);
        if (again != nullptr && !again->isRoot())
            list->updatePresetList(again, true);
        list->markFolderRowsDirty();
        moved = true;
    });
    return moved;
}

bool KT_View_PresetBrowser::clearFolder()
{
    ModulePresetList* list = presetList();
    if (list == nullptr || list->getRootFolder() == nullptr)
        return false;
    // The whole library again; the listed presets stay as they are.
    return guarded("clear folder", [&] {
        list->selectFolder(list->getRootFolder(), true);
        list->markFolderRowsDirty();
    });
}

bool KT_View_PresetBrowser::restorePreset()
{
    ModulePresetList* list = presetList();
    if (list == nullptr || !list->hasRestoredState()) {
        KT_STD::debugPrint("%s: no preset kept to restore", getName());
        return false;
    }
    return guarded("restore preset", [&] { list->restoreStoredState(); });
}

std::string KT_View_PresetBrowser::findShownDirectory() const
{
    ModulePresetList* list = presetList();
    PresetFolder* root = list != nullptr ? list->getRootFolder() : nullptr;
    if (root == nullptr)
        return {};
    const PresetFileFolder* folder = nullptr;
    if (PresetFolder* current = list->getCurrentFolder())
        folder = current->asFileFolder();
    if (folder == nullptr)
        if (PresetFolder* selected = list->getSelectedFolder())
            folder = selected->asFileFolder();
    if (folder == nullptr) {
        KT_STD::debugPrint("%s: no folder of the disk is listed or selected", getName());
        return {};
    }
    // The directory must exist now and lie inside one of the library's top folders once every
    // link is resolved: a name from the library never leads the desktop elsewhere.
    std::error_code error;
    const fs::path shown = fs::canonical(folder->getDirectory(), error);
    if (error || !fs::is_directory(shown, error) || error) {
        KT_STD::debugPrint("%s: '%s' is no directory now", getName(),
            presetPathToUtf8(folder->getDirectory()).c_str());
        return {};
    }
    for (PresetFolder* top : root->getChildren()) {
        const PresetFileFolder* file = top != nullptr ? top->asFileFolder() : nullptr;
        if (file == nullptr)
            continue;
        std::error_code topError;
        const fs::path inside = fs::canonical(file->getDirectory(), topError);
        if (!topError && browserLiesInside(shown, inside))
            return shown.string();
    }
    KT_STD::debugPrint(
        "%s: '%s' lies outside the preset folders, not shown", getName(), shown.string().c_str());
    return {};
}

bool KT_View_PresetBrowser::showDirectory()
{
    const std::string directory = findShownDirectory();
    if (directory.empty() || directory[0] != '/')
        return false;
    // An argument vector, never a shell; the absolute path cannot be read as an option.
    const std::vector<std::string> argv { "xdg-open", directory };
    const bool started = mLauncher ? mLauncher(argv) : KT_Platform::launchDetached(argv);
    if (!started)
        KT_STD::debugPrint("%s: xdg-open '%s' did not start", getName(), directory.c_str());
    return started;
}

bool KT_View_PresetBrowser::showSearch()
{
    ModulePresetList* list = presetList();
    PresetFolder* root = list != nullptr ? list->getRootFolder() : nullptr;
    if (root == nullptr)
        return false;
    bool shown = false;
    guarded("show search", [&] {
        // The searches lie beside the library's folders: the whole tree is shown with every
        // search folder open.
        if (list->getSelectedFolder() != root)
            list->selectFolder(root, true);
        for (PresetFolder* top : root->getChildren()) {
            if (dynamic_cast<PresetSearchFolder*>(top) == nullptr)
                continue;
            top->openAncestors();
            top->setOpen(true);
            shown = true;
        }
        list->markFolderRowsDirty();
    });
    if (shown)
        sendMessage(0, ModulePresetList::kMessageFoldersChanged, 0, mModule);
    else
        KT_STD::debugPrint("%s: the list has no searches to show", getName());
    return shown;
}

void KT_View_PresetBrowser::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    switch (code) {
    case kMsgFolderUp:
    case kMsgClearFolder:
    case kMsgRestorePreset:
    case kMsgShowDirectory:
    case kMsgShowSearch:
        if (isOwnModule(pointer)) {
            if (code == kMsgFolderUp)
                folderUp();
            else if (code == kMsgClearFolder)
                clearFolder();
            else if (code == kMsgRestorePreset)
                restorePreset();
            else if (code == kMsgShowDirectory)
                showDirectory();
            else
                showSearch();
            redrawSelf();
        }
        break;
    case ModulePresetList::kMessagePresetName:
    case ModulePresetList::kMessageCurrentFolderChanged:
    case ModulePresetList::kMessagePresetListChanged:
        redrawSelf();
        break;
    default:
        break;
    }
    KT_View_PresetView::receiveMessage(sender, code, argument, pointer);
}

void KT_View_PresetBrowser::setLayerVisible(bool visible, uint32_t layerMask, bool siblingsToo)
{
    const bool was = isVisible(false);
    KT_View_PresetView::setLayerVisible(visible, layerMask, siblingsToo);
    const bool now = isVisible(false);
    if (was == now)
        return;
    ModulePresetList* list = presetList();
    if (list == nullptr)
        return;
    // What "restore preset" goes back to is the preset of the moment the browser opened.
    if (now)
        guarded("keeping the state", [&] { list->storeState(); });
    else
        list->clearStoredState();
}

void KT_View_PresetBrowser::draw(KT_Context& context)
{
    const KT_Rect& r = mBounds;
    if (r.w <= 2.f || r.h <= 2.f)
        return;
    context.pushClip();
    context.intersectClipRect(r);
    paint(context, kBackground, KT_PresetViewPalette::kFill);
    context.fillRect(r);
    drawFrame(context);
    ModulePresetList* list = presetList();
    if (list != nullptr) {
        std::string folder;
        if (PresetFolder* current = list->getCurrentFolder())
            folder = current->getFullName().utf8('/');
        const std::string preset = list->getCurrentPresetName();
        context.setFont(mFont);
        context.setFontSize(mFontSize);
        const float line = std::min(r.h * 0.5f, mFontSize * 1.6f + 2.f);
        context.pushClip();
        context.intersectClipRect({ r.x + 3.f, r.y + 1.f, r.w - 6.f, r.h - 2.f });
        paint(context, kText, KT_PresetViewPalette::kText);
        context.drawText(
            folder.c_str(), { r.x + 4.f, r.y + 2.f + mFontVOffset, r.w - 8.f, line }, 0, 1);
        paint(context, kMark, KT_PresetViewPalette::kAccent);
        context.drawText(
            preset.c_str(), { r.x + 4.f, r.y + 2.f + line + mFontVOffset, r.w - 8.f, line }, 0, 1);
        context.popClip();
    }
    context.popClip();
}
