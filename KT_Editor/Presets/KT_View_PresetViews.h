#pragma once
/**
 * The preset browser's views over a module preset list (by default the instrument's list
 * "Presets"; the text property "module" names another). They reach the list through the view
 * interface (`KT_View_Interface::findModulePresetList`) each time they need it and keep no folder
 * or preset pointer between calls: the list rebuilds its tree and its presets whenever the
 * library changes.
 *
 * - `KT_View_PresetManager` (skin type "PresetManager", 400 x 400): the folder tree, one row per
 *   folder the list shows (`ModulePresetList::getFolderRows`): indented by depth, an open mark
 *   for a folder with children, the name and, for a directory folder, its number of presets at
 *   the right. When a folder other than the root is selected, its own row comes first (indent
 *   0). Drawing a row sets the folder's shown flag, so that the list counts only what is seen;
 *   the timer lets the list count the shown folders in slices. A click on the open mark opens or
 *   closes the folder; a click on the row selects the folder (a directory folder becomes the
 *   selected folder and opens) and lists its presets. A right click opens the folder's menu:
 *   "New Folder", "Rename" and "Delete" (to the Trash, after a question) as the folder allows,
 *   then the folder's own entries (`PresetFolder::getContextMenu`, `PresetFolder::performMenu`).
 *   A preset dragged from the selector onto a folder row is moved there (copied with Ctrl or
 *   Alt) through the folder's drop (`PresetFolder::dropPresets`); the row is framed meanwhile.
 * - `KT_View_PresetSelector` ("PresetSelector", 400 x 400): the listed presets, one row each,
 *   the current preset marked at the left and the selected ones highlighted; a click loads the
 *   preset (`ModulePresetList::selectPreset`), a press that moves drags it. A right click opens
 *   the preset's menu: "Rename", "Duplicate" (or "Copy to User Folder"), "Delete" (to the Trash,
 *   after a question), "Copy to Folder" and "Move to Folder" (the library's file folders),
 *   "Convert to" the save format's suffix, "Export as NKS" and "Tags" (the tag groups, each tag
 *   checked when every preset of the menu carries it; choosing it sets or takes it off). Each
 *   runs the list's own operation, which writes files by atomic replace and says in a box what
 *   it refused or could not do; an exception from it is shown in a box as well. While the
 *   list's database cannot serve (not opened, locked, not writable) one line below the rows says
 *   why (`ModulePresetList::getDatabaseProblem`), in the "Mark" colour; the timer keeps it
 *   current and it goes when the database serves again.
 * - `KT_View_PresetSaver` ("PresetSaver", 26 x 12): a button that opens the "Save Preset" box
 *   for the list with the name the list proposes; the box saves through the list.
 * - `KT_View_PresetBrowser` ("PresetBrowser", 200 x 100): shows the listed folder and the current
 *   preset, keeps the list's restore record while shown, and acts on the broadcasts 103 (folder
 *   up), 104 (clear folder: the whole library again), 105 (restore the preset kept when the
 *   browser was shown), 113 (show the listed folder's directory with "xdg-open", started through
 *   an argument vector, only for an existing directory inside one of the library's top
 *   folders) and 114 (show the searches in the tree), each sent with the module name as text.
 *
 * The lists, menus and scroll positions take outside data (file and folder names of the user's
 * library); anything a list operation throws is logged and the view goes on.
 *
 * Look: colour slots "Background", "Border", "Text", "Selection", "SelectedText", "Mark"; a slot
 * the skin leaves empty takes the editor's own palette. Rows are `getRowHeight` high (from the
 * font size); the mouse wheel scrolls by rows, and a list longer than the view gets a scroll bar
 * at the right that a press or drag moves.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Controls/Text/KT_FontControl.h"
#include "KT_Editor/ViewMan/KT_ViewDelegates.h"
#include "KT_Files/KT_Path.h"
#include "KT_View/KT_DragDropType.h"
#include "Platform/KT_PlatformShell.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class ModulePresetList;
class PresetFolder;
class PresetListItem;

/** What the four views share: the list they show, their colours and the "module" property. */
/** The views' own look where a skin gives no colour: the editor's displays and menus. */
namespace KT_PresetViewPalette {
inline constexpr uint32_t kFill = 0x1B1F25FFu;
inline constexpr uint32_t kBorder = 0x56606EFFu;
inline constexpr uint32_t kText = 0xE6E6E6FFu;
inline constexpr uint32_t kAccent = 0xE08A2CFFu;
/** Text on the accent. */
inline constexpr uint32_t kAccentText = 0x1A1C20FFu;
/** The current row, and a button's face. */
inline constexpr uint32_t kRaised = 0x2C333DFFu;
inline constexpr uint32_t kBar = 0x6C7584FFu;
inline constexpr uint32_t kGrey = 0x8A919EFFu;
} // namespace KT_PresetViewPalette

class KT_View_PresetView : public KT_FontControl {
public:
    /** Colour slots. */
    enum : int32_t { kBackground = 0, kBorder, kText, kSelection, kSelectedText, kMark };
    static constexpr int32_t kNumColourSlots = 6;
    /** "Background", "Border", "Text", "Selection", "SelectedText", "Mark". */
    static const KT_SlotName kColourSlotNames[kNumColourSlots];
    /** The browser's broadcasts (pointer: the module name). */
    enum : int32_t {
        kMsgFolderUp = 103,
        kMsgClearFolder = 104,
        kMsgRestorePreset = 105,
        kMsgShowDirectory = 113,
        kMsgShowSearch = 114,
    };
    /** Room of the module name, terminator included. */
    static constexpr int32_t kModuleBytes = 32;
    /** Modifier bits of the view's events. */
    static constexpr uint32_t kModContext = 2;
    static constexpr uint32_t kModControl = 4;
    static constexpr uint32_t kModAlt = 8;
    /** The files of the presets a selector of this process drags now (empty: none). */
    static std::vector<std::filesystem::path>& draggedPresets();

    KT_View_PresetView(KT_ViewMan* viewMan, const KT_Rect& bounds);

    /** The module whose list the view shows ("Presets" unless set). */
    const char* getModuleName() const { return mModule; }
    void setModuleName(const char* module);
    /** The list, or null (no view interface, or no list of that module). */
    ModulePresetList* presetList() const;

    /** The font control's four, then the text "module". */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

    // Drops (KT_View_PresetViewsDrop.cpp): preset files answer copy while the view has a list.
    int32_t dragOver(const KT_Point& point, uint32_t modifiers, KT_DragDropType kind) override;
    /** Preset paths of the library (checked by the view manager): the first is loaded. */
    void dropData(const KT_Point& point, uint32_t modifiers, KT_DragDropType kind, int32_t size,
        const void* data) override;
    /** Preset files of another program: through `ModulePresetList::dropPresetFiles` (copied
     *  into the user's folder, checked first; the first one loads). */
    bool dropFiles(
        const KT_Point& point, uint32_t modifiers, const std::vector<std::string>& paths) override;

protected:
    /** Whether a message's pointer names this view's module (null: no). */
    bool isOwnModule(const void* pointer) const;
    /** Runs a list operation; anything it throws is logged with `what`. False then. */
    bool guarded(const char* what, const std::function<void()>& operation) const;
    /** The slot's colour as the paint, else the palette's. */
    void paint(KT_Context& context, int32_t slot, uint32_t fallback) const;
    void drawFrame(KT_Context& context) const;

    char mModule[kModuleBytes] = "Presets";
};

/** A view of rows that scrolls (the folder tree and the preset list). */
class KT_View_PresetRows : public KT_View_PresetView {
public:
    /** Width of the scroll bar. */
    static constexpr float kScrollBarWidth = 6.f;

    KT_View_PresetRows(KT_ViewMan* viewMan, const KT_Rect& bounds);

    float getRowHeight() const;
    /** Whole rows the view shows above the status line (at least 1). */
    int32_t getVisibleRowCount() const;
    /** One line below the rows ("": none, and the rows take the whole view). */
    void setStatusLine(const std::string& line);
    const std::string& getStatusLine() const { return mStatusLine; }
    /** The status line's band with its rule (0 without a line). */
    float getStatusHeight() const;
    int32_t getFirstRow() const { return mFirstRow; }
    /** Scrolls so that `row` is the first shown, held to the rows there are. */
    void scrollTo(int32_t row);
    /** The rectangle of row `index` (its place now; may lie outside the view). */
    KT_Rect getRowRect(int32_t index) const;
    /** The row at a point of the view, or -1. */
    int32_t rowAt(const KT_Point& point) const;
    /** How many rows there are now. */
    virtual int32_t countRows() const = 0;

    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;

protected:
    /** Whether the point is on the scroll bar (shown only when the rows do not fit). */
    bool onScrollBar(const KT_Point& point, int32_t rows) const;
    /** Scrolls so that the bar follows the pointer's height. */
    void dragScrollBar(const KT_Point& point, int32_t rows);
    /** Background, then the rows `drawRow` draws (clipped to the view), the bar and the frame. */
    void drawRows(KT_Context& context, int32_t rows);
    virtual void drawRow(KT_Context& context, int32_t index, const KT_Rect& r) = 0;
    /** Text in a row, clipped to `room`. */
    void drawRowText(KT_Context& context, const char* text, const KT_Rect& room, int32_t slot,
        uint32_t fallback, int32_t alignment) const;

    int32_t mFirstRow = 0;
    bool mDraggingBar = false;
    std::string mStatusLine;
};

class KT_View_PresetManager : public KT_View_PresetRows, public KT_View_MenuDelegate {
public:
    /** Units of indent per level, and the open mark's box. */
    static constexpr float kIndentWidth = 12.f;
    static constexpr float kMarkWidth = 10.f;
    /** The menu's commands (an own entry of the folder is kFolderEntry + its index). */
    enum : int32_t { kCmdNewFolder = 1, kCmdRename = 2, kCmdDelete = 3, kCmdFolderEntry = 100 };
    /** The menu texts. */
    static constexpr const char* kNewFolderText = "New Folder";
    static constexpr const char* kRenameText = "Rename";
    static constexpr const char* kDeleteText = "Delete";
    /** Bytes a new folder name may take (the list's limit and the terminator). */
    static constexpr int32_t kNameBytes = 59;

    struct Row {
        int32_t indent = 0;
        PresetFolder* folder = nullptr;
    };

    KT_CONTROL_TYPE()

    KT_View_PresetManager(KT_ViewMan* viewMan, const KT_Rect& bounds);

    /** The rows as the list gives them now (pointers valid until the list changes). */
    std::vector<Row> getRows() const;
    int32_t countRows() const override;
    /** The number a directory folder's row shows; none for other folders. */
    std::optional<int32_t> getShownCount(PresetFolder* folder);
    /** Whether the folder's row offers the open mark. */
    static bool hasOpenMark(const PresetFolder* folder);
    /** The open mark's box in row `index`. */
    KT_Rect getMarkRect(int32_t index) const;

    /** What a click on a folder's row does: selects it and lists its presets. */
    void chooseFolder(PresetFolder* folder);
    /** Opens or closes the folder. */
    void toggleFolder(PresetFolder* folder);
    /** The folder's menu at `point`, shown at once; false without a view manager or list. */
    bool openFolderMenu(PresetFolder* folder, const KT_Point& point);

    /** A right click on one of this tree's rows: the folder's menu (taken, `handled` set);
     *  clicks of other controls are left to them. */
    bool controlMenu(
        KT_ViewControl& control, const KT_Point& point, uint32_t modifiers, bool& handled) override;
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void timer() override;
    void draw(KT_Context& context) override;
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;

    /** A preset dragged from the selector over a folder row: move (copy with Ctrl or Alt) as
     *  the folder accepts the presets; anything else: none. */
    int32_t dragOver(const KT_Point& point, uint32_t modifiers, KT_DragDropType kind) override;
    void dragLeave() override;
    /** Preset files dropped on a folder row: the listed presets among them are moved (copied
     *  with Ctrl or Alt) into the folder through the folder's drop. */
    void dropData(const KT_Point& point, uint32_t modifiers, KT_DragDropType kind, int32_t size,
        const void* data) override;
    /** The row a drag is over now (-1: none). */
    int32_t getDropRow() const { return mDropRow; }

protected:
    void drawRow(KT_Context& context, int32_t index, const KT_Rect& r) override;

private:
    /** The folder of the list's tree at a tree path, or null. */
    PresetFolder* folderAt(const path& treePath) const;
    void forgetCounts() { mCounts.clear(); }

    /** Rows while drawing (the draw's own copy). */
    std::vector<Row> mDrawnRows;
    /** Preset counts of directory folders by tree path (UTF-8). */
    std::map<std::string, int32_t> mCounts;
    /** The folder the open menu or name input is for, and the folder's own menu entries. */
    path mMenuFolderPath;
    std::vector<std::string> mMenuEntries;
    char mNameBuffer[kNameBytes] {};
    /** Set while the "Enter Text" box renames the menu's folder, and from "Rename" to the tick
     *  that opens it. */
    bool mRenaming = false;
    bool mRenamePending = false;
    /** The row a drag of presets is over (-1: none). */
    int32_t mDropRow = -1;
};

class KT_View_PresetSelector : public KT_View_PresetRows {
public:
    /** The preset menu's commands; a folder of "Copy to Folder" is kCmdCopyTo + its index, of
     *  "Move to Folder" kCmdMoveTo + its index, a tag kCmdTag + its index in the menu's tags. */
    enum : int32_t {
        kCmdRename = 1,
        kCmdDuplicate = 2,
        kCmdDelete = 3,
        kCmdConvert = 4,
        kCmdExportNks = 5,
        kCmdCopyTo = 1000,
        kCmdMoveTo = 3000,
        kCmdTag = 5000,
    };
    /** Folders and tags one menu offers at most. */
    static constexpr int32_t kMaxMenuFolders = 1000;
    static constexpr int32_t kMaxMenuTags = 2000;
    /** The menu texts. */
    static constexpr const char* kRenameText = "Rename";
    static constexpr const char* kDuplicateText = "Duplicate";
    static constexpr const char* kCopyToUserText = "Copy to User Folder";
    static constexpr const char* kDeleteText = "Delete";
    static constexpr const char* kCopyToText = "Copy to Folder";
    static constexpr const char* kMoveToText = "Move to Folder";
    static constexpr const char* kExportNksText = "Export as NKS";
    static constexpr const char* kTagsText = "Tags";
    /** Title of the box that says why an operation did not run. */
    static constexpr const char* kFailedTitle = "Preset operation failed";
    /** Bytes a new preset name may take (the list's limit and the terminator). */
    static constexpr int32_t kNameBytes = 59;

    KT_CONTROL_TYPE()

    KT_View_PresetSelector(KT_ViewMan* viewMan, const KT_Rect& bounds);

    int32_t countRows() const override;
    /** The row of the current preset, or -1 when it is not listed. */
    int32_t getCurrentRow() const;
    /** Loads the preset of row `index` (nothing outside the rows). */
    void choosePreset(int32_t index);
    /** The menu of the preset in row `index` (selected alone unless it is selected already) at
     *  `point`, shown at once; false without a view manager, list or preset there. */
    bool openPresetMenu(int32_t index, const KT_Point& point);
    /** "Convert to" and the suffix the current save format writes (".vzp", ".nksf", ...). */
    std::string getConvertText() const;

    /** How far (view units) a press on a row moves before it drags the preset. */
    static constexpr float kDragDistance = 5.f;

    /** A click on a row loads its preset on the release; a press that moves away drags it (a
     *  drop on a tree folder moves it there). A context click opens the preset's menu. */
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    bool keyDown(int32_t key, uint32_t modifiers) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    /** Opens the name box of a chosen "Rename"; the status line follows the list's database
     *  problem (`ModulePresetList::getDatabaseProblem`). */
    void timer() override;
    /** The status line as the list's database problem is now (none without a list). */
    void updateStatusLine();
    /** The list's database problem ("" without a list or problem). */
    std::string databaseProblem() const;
    void draw(KT_Context& context) override;
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;

protected:
    void drawRow(KT_Context& context, int32_t index, const KT_Rect& r) override;

private:
    /** The listed items of the menu's presets (found again by their files), in menu order. */
    std::vector<PresetListItem*> menuItems() const;
    /** Runs a library operation for the menu; anything it throws is logged and shown in a box
     *  titled kFailedTitle. False then. */
    bool runOperation(const char* what, const std::function<void()>& operation);
    /** False (after a box saying why) while the list's database cannot be written. */
    bool libraryWritable();
    /** Adds the tags sub-menu for the menu's presets (checked: every one carries the tag). */
    void addTagMenu(int32_t menu, const std::vector<PresetListItem*>& items);
    /** Starts the drag of the preset in row `index`; true when the pointer moved away. */
    bool dragPreset(int32_t index);
    /** Acts on a chosen entry (the menu's presets found again first). */
    void performPresetCommand(int32_t command);
    /** The "Enter Text" box of "Rename" ended: a new name renames the preset. */
    void finishRename(bool aborted);

    /** The current row while drawing. */
    int32_t mDrawnCurrent = -1;
    /** The files of the presets the open menu or name input is for. */
    std::vector<std::filesystem::path> mMenuFiles;
    /** The tree paths of the menu's target folders and the ids of its tags, by offset. */
    std::vector<path> mMenuFolders;
    std::vector<int64_t> mMenuTags;
    /** Whether the menu's presets each carry the tag of the same offset. */
    std::vector<bool> mMenuTagsSet;
    char mNameBuffer[kNameBytes] {};
    /** Set while the "Enter Text" box renames the menu's preset, and from "Rename" to the tick
     *  that opens it. */
    bool mRenaming = false;
    bool mRenamePending = false;
    /** What a drag of a preset carries: its file's path and a terminator. */
    std::string mDragData;
    /** The row a press is on while it may still become a click or a drag (-1: none). */
    int32_t mPressRow = -1;
    KT_Point mPressPoint {};
};

class KT_View_PresetSaver : public KT_View_PresetView {
public:
    static constexpr const char* kButtonText = "Save";

    KT_CONTROL_TYPE()

    KT_View_PresetSaver(KT_ViewMan* viewMan, const KT_Rect& bounds);

    /** Opens the "Save Preset" box for the module with the list's proposed name; false without
     *  a view manager. */
    bool openSaveDialog();

    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void draw(KT_Context& context) override;

private:
    bool mPressed = false;
};

class KT_View_PresetBrowser : public KT_View_PresetView {
public:
    KT_CONTROL_TYPE()

    KT_View_PresetBrowser(KT_ViewMan* viewMan, const KT_Rect& bounds);

    /** What starts the desktop's folder view; empty: `KT_Platform::launchDetached`. */
    void setLauncher(KT_Platform::Launcher launcher) { mLauncher = std::move(launcher); }
    /**
     * The directory "show directory" opens: the listed folder's, else the selected folder's;
     * only an existing directory that lies (after links are resolved) inside the directory of
     * one of the tree's top folders. Empty when there is none (logged).
     */
    std::string findShownDirectory() const;

    /** The broadcasts 103, 104, 105, 113 and 114; true when acted on. */
    bool folderUp();
    bool clearFolder();
    bool restorePreset();
    bool showDirectory();
    bool showSearch();

    /** Shown: the list keeps the state to restore; hidden: it forgets it. */
    void setLayerVisible(bool visible, uint32_t layerMask, bool siblingsToo) override;
    void draw(KT_Context& context) override;
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;

private:
    KT_Platform::Launcher mLauncher;
};
