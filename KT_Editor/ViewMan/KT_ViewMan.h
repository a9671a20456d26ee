#pragma once
/**
 * `KT_ViewMan`: the editor-side hub of one plug-in instance, one per open editor. It owns the
 * control tree, its own object host ("ViewHost"), the view's named colours, the dirty
 * rectangles, the priority-control lists, the timer chain and the info lines; it creates
 * controls by type name through the process-wide control registry and talks to the audio side
 * only through the view interface.
 *
 * The editor never draws from inside an event: controls mark rectangles dirty
 * (`invalidateRect`), and the 25 ms tick (`onTimer`) applies what host threads marked, runs the
 * control timers and redraws the dirty rectangles into the window context, which puts each one
 * to the window. The platform part (window context, repaint countdown) lives here too until the
 * platform view manager is built whole. Input from the window goes to its event router
 * (`KT_EventRouter`), which reaches the control under the pointer.
 *
 * Per product and process one `KT_ViewInstanceRecord` counts the open editors; the last editor
 * to shut down saves the product's view preferences.
 *
 * Thread contract: UI thread only (the thread that opened the editor), except
 * `requestFullRedraw` and `requestParameterRefresh`, which any thread may call (atomic marks the
 * tick applies).
 */
#include "KT_Editor/Control/KT_ControlRegistry.h"
#include "KT_Editor/Control/KT_GuiObject.h"
#include "KT_Editor/Controls/Text/KT_View_MessageBox.h"
#include "KT_Editor/Drawing/KT_Colour.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_UndoObject.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KT_View/KT_DragDropType.h"
#include "KT_View/KT_Rect.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "ObjectLibrary/KT_IPreferencesStorage.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class KT_AGG_Context;
class KT_AGG_Graphic;
class KT_AudioMan;
class KT_Context;
class KT_Graphic;
class KT_MultiFrameGraphic;
class KT_ObjectHost;
class KT_PreferenceEntry;
class KT_PreferencesView;
class KT_View_IPreferenceListener;
struct PreferenceDescriptor;
struct ParameterInfo;
class KT_ValueToStringObject;
class KT_Clipboard;
class KT_MenuPresenter;
class KT_EventRouter;
class KT_ViewControl;
class KT_View_Interface;
class KT_View_TextField;
class KT_UndoHistory;
class KT_GraphicStore;
class KT_MessageBoxes;
class KT_PageBuilder;
class KT_SkinLoader;
class KT_ViewMenus;

/** The open editors of one product in this process, and its view preferences. */
struct KT_ViewInstanceRecord {
    char productName[32] {};
    int32_t useCount = 0;
    KT_ViewInstanceRecord* next = nullptr;
    KT_PreferencesView* preferences = nullptr;
};

/** One info line: what it shows (owner, label, value text). */
struct KT_InfoLine {
    const void* owner = nullptr;
    uint8_t changed = 0;
    char label[32] {};
    char text[39] {};
};

class KT_ViewMan : public KT_Object {
public:
    /** The folders the editor reads from, by their path kinds. */
    enum FolderKind : int32_t { kScripts = 3, kImages = 4, kFonts = 5 };
    static constexpr int32_t kDirtySlots = 8;
    static constexpr int32_t kPriorityCapacity = 128;
    static constexpr int32_t kInfoLines = 2;
    /** Ticks of the image-loading passes start this long after `initialize`. */
    static constexpr std::chrono::milliseconds kImagePassDelay { 500 };

    /**
     * Joins the view interface (`initializeConnections`), makes the object host, engages the
     * plain audio manager of the view, counts the editor-open parameter "UI_op" up and finds
     * "updCplx". `viewInterface` may be null (an editor without an instance: snapshots).
     */
    explicit KT_ViewMan(KT_View_Interface* viewInterface);
    ~KT_ViewMan() override;
    KT_ViewMan(const KT_ViewMan&) = delete;
    KT_ViewMan& operator=(const KT_ViewMan&) = delete;
    const char* getName() const override { return "ViewMan"; }

    // ---- set-up and lifecycle ---------------------------------------------------------------
    /** Copies the instance's plug-in information (product, maker and folder names, version). */
    void setPluginInfo(const KT_PluginInfo& info);
    /** What the window shows as the product: its name and version text (no instance). */
    void setPluginInfo(const char* productName, const char* versionText);
    const KT_PluginInfo& getPluginInfo() const { return mPluginInfo; }
    void setFolder(FolderKind kind, const char* path);
    /** Points the Scripts, Images and Fonts folders into the product's data folder; nothing
     *  when that folder is not found or its path is longer than 255 characters. */
    void setProductFolders(const char* product);
    const std::string& getFolder(FolderKind kind) const;

    /** The editor's size in view units, until the pages give one (1200 x 670 by default). */
    void setEditorSize(float width, float height);
    /**
     * Builds the editor from its skin: takes the instance record, registers
     * the built-in colours, control types and formatters, reads the view preferences, the
     * graphics gamma and the GUI scale ("PCore"/"GScale", or the "DefaultUISize" preference when
     * it is 0), finds the themes, makes the edit root with a fresh root pane and loads the skin
     * script "<script folder><product>.txt" into it (editable when the plug-in information
     * allows skin editing). Out of skin editing the skin's top-level controls are moved to the
     * origin and the editor takes the size of their union. Then it makes the window context.
     * A missing or empty skin shows its installation message and leaves an empty editor of the
     * size set before (1200 x 670 by default); an editor without an instance loads the skin too.
     * The incoming size of `area` is not used: `area` answers the window size in pixels (the
     * editor's size times the GUI scale) at 0, 0.
     */
    virtual bool initialize(KT_Rect& area);
    /** Sets the GUI scale (1 = one view unit a pixel); resizes the window context. */
    void setScale(float scale);
    float getScale() const { return mScale; }
    /**
     * Before the view manager is deleted: releases the instance record (the last editor of the
     * product saves the view preferences; otherwise "Records Still existing: %d"), deletes the
     * control tree and the colours, shuts the plain audio manager down and, with the last view
     * manager of the process, the registry and the instance records. Safe to call twice.
     */
    virtual void shutdown();

    /** The window context (owned); null before `initialize`. */
    KT_AGG_Context* getContext() const { return mContext.get(); }
    /**
     * An offscreen context for a control of `bounds` (view units): the window's scale, its pixel
     * (0, 0) at the bounds' top-left corner, cleared, the editor's fonts. Null (and a log line)
     * for an empty or non-finite size or one beyond 16384 device pixels a side.
     */
    std::unique_ptr<KT_AGG_Context> createOffscreenContext(const KT_Rect& bounds) const;
    /** The root view's bounds, in view units: what a window repaint copies. */
    KT_Rect getRootViewBounds() const { return mRootBounds; }

    // ---- the tick and the redraw --------------------------------------------------------------
    /** The 25 ms tick: marks, refreshes, control timers, image passes, dirty rectangles. */
    virtual void onTimer();
    /** Marks a rectangle (view units) dirty; null: the root's bounds. */
    virtual void invalidateRect(const KT_Rect* rect);
    /** Draws now: the rectangle, or for null every dirty rectangle; each is put to the window. */
    virtual void redraw(const KT_Rect* rect);
    /** Draws the root's bounds now. */
    void redrawAll();
    /** Any thread: the next tick redraws everything. */
    void requestFullRedraw() { mFullRedraw.store(true, std::memory_order_release); }
    /** Any thread: the next tick re-reads every parameter through the view interface. */
    void requestParameterRefresh()
    {
        mFullParameterRefresh.store(true, std::memory_order_release);
        mParameterRefresh.store(true, std::memory_order_release);
    }
    /** Any thread: after a preset or state load, the next tick gives the controls every value
     *  that differs from the one they show (all of them when a changed parameter asks every
     *  parameter to be refreshed), so a load that changed a few values redraws a few controls. */
    void requestChangedParameterRefresh()
    {
        mParameterRefresh.store(true, std::memory_order_release);
    }
    /** From a refresh request until the tick has run it. */
    bool isRefreshPending() const { return mParameterRefresh.load(std::memory_order_acquire); }
    /** Invalidated rectangles are first cut to it while its width is positive; null clears. */
    void setClipRect(const KT_Rect* rect);
    /** Redraws leave this area out while its width is positive; null clears. */
    void setExcludedRect(const KT_Rect* rect);
    /** Whether a dirty slot holds a rectangle the next redraw draws. */
    bool hasDirtyRects() const { return mHasDirty; }
    /** Dirty slot `i` (0 to 7); an empty slot has an area below 1. */
    const KT_Rect& getDirtyRect(int32_t i) const { return mDirtyRects[i]; }
    /** Device pixels put to the window by the last `redraw` pass and by the last tick. */
    int64_t pixelsPutLastTick() const { return mPixelsPutLastTick; }
    /** The rectangles (view units, aligned as drawn) the last tick put to the window. */
    int32_t getPutCount() const { return mPutCount; }
    const KT_Rect& getPutRect(int32_t i) const { return mPutRects[i]; }
    /** How many redraw passes (full or partial) have drawn. */
    int64_t redrawCount() const { return mRedrawCount; }

    /** Set to 10 by the window's expose; at 1 the tick copies the whole view to the window. */
    int32_t mRepaintCountdown = 0;

    // ---- priority controls, busy count, timer chain -------------------------------------------
    void registerPriorityControl(KT_ViewControl* control, bool sorted, int32_t extra);
    bool unregisterPriorityControl(KT_ViewControl* control);
    /** Place 0 to 127 in the list, -1 when not listed. */
    int32_t getPriorityIndex(KT_ViewControl* control) const;
    /** Up or down by one (never below 0); crossing 0 draws the whole root at once. */
    void changeBusyCount(bool up);
    int32_t getBusyCount() const { return mBusyCount; }
    /** A skin being loaded starts with nothing busy (no redraw). */
    void resetBusyCount() { mBusyCount = 0; }
    /** The version text `setPluginInfo` was given (empty before). */
    const std::string& getVersionText() const { return mVersionText; }
    void requestTimerChainRebuild() { mTimerChainRebuildRequested = true; }
    void rebuildTimerChain();
    KT_ViewControl* getTimerChain() const { return mTimerChain; }

    // ---- controls, colours, registry ----------------------------------------------------------
    /** Registers the built-in colours, the control types and the value formatters. */
    void registerBuiltIns();
    /** A new control of a registered type: `bounds` or the type's default size at 0, 0; null
     *  for an unknown type (logged by the registry). Not attached anywhere. */
    KT_ViewControl* createControl(const char* typeName, const KT_Rect* bounds);
    KT_ControlTypeInfo* getControlTypes() const;
    /** The instance size of the first type made by `factory`; 0 when none is. */
    int32_t getControlInstanceSize(KT_ControlFactory factory) const;
    /** Forwards to the registry (which deletes a refused duplicate). */
    KT_ValueToStringObject* registerValueToString(KT_ValueToStringObject* formatter);
    KT_ValueToStringObject* findValueToString(const char* name) const;
    /** The process-wide control registry (null once the last editor shut it down). */
    KT_View_ControlsRegistrar* getRegistry() const { return mRegistry; }
    /** The generated skin's pages (`KT_PageBuilder`). */
    KT_PageBuilder& pageBuilder() { return *mPageBuilder; }
    /** `KT_PageBuilder::createControlsForModule`, as the control base's edit menu calls it. */
    void createControlsForModule(KT_ViewControl* parent, int32_t module);
    /** Registers a control with the view's object host; without a parent it becomes the root or
     *  a later sibling of the root. Timer and info-line controls rebuild their chains. */
    void addControl(KT_ViewControl* control, KT_ViewControl* parent);
    /** Appends a colour to the view's list (which owns it). */
    void addColour(KT_NamedColour* colour);
    /** The first colour for null, else the first of that exact name (3 characters or more). */
    KT_NamedColour* findColour(const char* name) const;
    /** The root control of the control tree; null until the tree is built. */
    KT_ViewControl* getRootControl() const { return mRootControl; }
    KT_ObjectHost* getObjectHost() const { return mObjectHost.get(); }

    // ---- graphics (`KT_GraphicStore`: the graphic list and the image folders) ----
    KT_GraphicStore& graphics() { return *mGraphicStore; }
    const KT_GraphicStore& graphics() const { return *mGraphicStore; }
    /** `KT_GraphicStore::find`, as the control base looks graphics up. */
    KT_Graphic* findGraphic(const char* name) const;

    // ---- edit-mode switches ----
    // The switches of the skin editor (KT_ViewManEditMode.cpp), offered by the root view's edit
    // menu. The clone mode is kept with the view preferences' neighbours above.
    /** While on, resize, colour and graphic changes of a control reach the controls copied from
     *  it (message 38 for resizes). On by default. */
    bool getConstructionHistory() const { return mConstructionHistory; }
    void setConstructionHistory(bool on) { mConstructionHistory = on; }
    /** While on, a selected control shows (and offers) its eight resize handles. On by default. */
    bool getLiveScale() const { return mLiveScale; }
    void setLiveScale(bool on);
    /** While on, the first click on a control in edit mode also reaches it. Off by default. */
    bool getFirstClick() const { return mFirstClick; }
    void setFirstClick(bool on) { mFirstClick = on; }
    /** Puts the whole control tree into edit mode (on) or back out to play (check-out): what
     *  `isEditMode` answers from then on. The timer chain follows and everything redraws. */
    void setEditingActive(bool on);
    /** The same as `isEditMode`. */
    bool isEditingActive() const { return mEditMode; }
    /** The keyboard-control preference: "KeyControl" of "AllViews" is "YES". */
    bool isKeyControlEnabled();

private:
    bool mConstructionHistory = true;
    bool mLiveScale = true;
    bool mFirstClick = false;

public:
    // ---- end of edit-mode switches ----

    // ---- info lines ---------------------------------------------------------------------------
    /** Info line `n` (0 or 1); null outside. */
    KT_InfoLine* getInfoLine(int32_t n);
    /** Marks info line `n` changed and tells the display chain (message 56). */
    void postInfoLine(int32_t n, bool flag);

    // ---- instance records ---------------------------------------------------------------------
    /** Live view managers in the process. */
    static int32_t getInstanceCount();
    /** The record of this editor's product (found or made). */
    KT_ViewInstanceRecord* getInstanceRecord();
    int32_t getInstanceUseCount();

    // ---- image-loading passes -----------------------------------------------------------------
    /** Whether the tick may run image passes (message 116); on by default. */
    void setImageLoaderAllowed(bool allowed) { mImageLoaderAllowed = allowed; }
    /** Image passes broadcast so far. */
    int32_t imagePassCount() const { return mImagePassCount; }

    // ---- events from the window (`KT_EventRouter`) ----
    KT_EventRouter& eventRouter() { return *mEventRouter; }
    const KT_EventRouter& eventRouter() const { return *mEventRouter; }
    /** The redraw's excluded rectangle (a width of 0 or less: none), which input skips too. */
    const KT_Rect& getExcludedRect() const { return mExcludedRect; }
    /** How often the editor was opened (the "UI_op" count), which an opened edit tool tells. */
    int32_t getUiOpCount() const { return mUiOpCount; }

    // ---- the selection of the skin editor (KT_ViewManEditMode.cpp) ----
    /** Switches the edit mode when the root pane's first control is not in it yet. */
    void setEditMode(bool on);
    /** Selects or deselects a control in edit mode (locked controls and the root pane stay);
     *  then the selection chain is rebuilt. */
    void selectControl(KT_ViewControl* control, bool select);
    /** Links every selected control under the root pane, in tree order; the head is the first. */
    void rebuildSelection();
    /** Clears every selection flag under the root pane. */
    void clearSelection();
    KT_ViewControl* getSelectionHead() const { return mSelectionHead; }

    // ---- undo steps (`KT_UndoHistory`, KT_UndoHistory.cpp) ----
    KT_UndoHistory& undoHistory() { return *mUndoHistory; }
    const KT_UndoHistory& undoHistory() const { return *mUndoHistory; }
    /** `KT_UndoHistory::add` and `commit`, as the control base's gesture wrappers call them. */
    void addUndoObject(std::unique_ptr<KT_UndoObject> record);
    void commitUndo();
    bool hasMultiSelection() const;
    /** Drag selection: a shift-click's selection state painted over the siblings dragged over. */
    bool isPaintSelectOn() const { return mPaintSelect; }
    void setPaintSelect(bool on) { mPaintSelect = on; }
    /** A four-character view command from a button, a menu or a key, with its text (may be
     *  null) and the modifiers of the event (KT_ViewManCommands.cpp); the handler's answer, false
     *  for an unknown code (logged). */
    virtual bool performCommand(uint32_t code, const char* text, uint32_t modifiers = 0);
    /** Before controls are deleted: the routing lets go of every one inside `subtree`, and
     *  with `dropRecords` the undo steps naming one go. */
    void forgetControls(const KT_ViewControl* subtree, bool dropRecords = true);
    /** A control leaving the tree by the user's delete (its undo record keeps it): its area
     *  redraws, the routing, the priority list, the script targets and the timer chain let go of
     *  it and its subtree, and it is unlinked; the undo steps stay (it lives on in its record).
     *  The root controls are refused. */
    void detachControl(KT_ViewControl* control);
    /** A control put back by undo: it redraws, takes its priority again and may time again. */
    void reattachControl(KT_ViewControl* control);

    KT_View_Interface* getViewInterface() const { return mViewInterface; }
    /** The plain audio manager the view keeps (null when it could not be made). */
    KT_AudioMan* getViewAudioMan() const { return mViewAudioMan.get(); }

    // ---- text input (KT_ViewManText.cpp) ----
    // One text input at a time: the inline field laid over a control (renaming, typing a
    // value) or the "Enter Text" box. While one is open, keys and typed text go to its field;
    // Return commits, Escape aborts, and so do a click outside the field and the loss of the
    // keyboard focus (commit). The control that asked gets message 61 when the input ends
    // (argument 1 when aborted, pointer its user data) after its buffer holds the new text.
    /** The message the asking control gets when its input ends. */
    static constexpr int32_t kMsgTextInputEnded = 61;
    /** The largest maximum length of an input (bytes, terminator included). */
    static constexpr int32_t kTextInputBufferSize = 512;
    /** What the "Enter Text" box shows for an empty text. */
    static constexpr const char* kTextInputPlaceholder = "...";
    /** Opens the "Enter Text" box for `destination` (`maxLength` bytes, 1 to 512); only when no
     *  input is open. True when opened. */
    bool openTextInput(KT_ViewControl* control, int32_t maxLength, char* destination,
        void* userData, bool multiLine = false);
    /** Records the input and opens the "Enter Text" box (with `multiLine`, a taller field
     *  where Return starts a new line and Ctrl+Return or OK confirms); refused (logged) while
     *  another input is open. */
    virtual void beginTextInput(KT_ViewControl* control, int32_t maxLength, char* destination,
        void* userData, bool multiLine);
    /** The inline field over `control`, holding `destination` all selected; refused while an
     *  input is open. True when opened. */
    virtual bool beginInlineTextEdit(
        KT_ViewControl* control, int32_t maxLength, char* destination, void* userData);
    /** Ends the input: committed (`aborted` false) the field's text goes into the destination,
     *  cut to `maxLength` - 1 bytes on a character boundary; then message 61. */
    virtual void abortTextInput(bool aborted);
    /** Return and Escape of the open field; without one, logged and nothing happens. */
    void commitTextInput();
    void cancelTextInput();
    /** A key with its typed text (UTF-8, may be null) for the open field; false when no field
     *  is open (the key goes its usual way). */
    bool handleTextKey(int32_t keyCode, uint32_t modifiers, const char* text);
    /** The keyboard focus left the editor: an open field commits. */
    void handleFocusLost();
    /** Control characters become blanks; the placeholder text becomes empty. */
    static std::string sanitizeInputText(const char* text);
    /** The open field, or null. */
    KT_View_TextField* getTextField() const { return mTextField; }
    int32_t getTextInputState() const { return mTextInputState; }
    int32_t getOpenTextInputCount() const { return mOpenTextInputs; }
    /** Whether the window should hold the keyboard focus (and hand every key to
     *  `handleTextKey`): an open field, or a shown box with fields of its own. */
    bool wantsKeyboardFocus() const;
    /** The "Save Preset" box for the module's list (`module` becomes the view interface's
     *  selected module), showing `presetName` ("untitled" when empty) and the patch's author,
     *  description and usage; an open save box or "Enter Text" input goes first. `argument` is
     *  the caller's and is only logged. */
    virtual void openSavePresetDialog(const char* module, const char* presetName, int32_t argument);

protected:
    /** Takes the field out of the tree and deletes it (no message). */
    void closeTextField();
    /** At shutdown: every input ends without a message. */
    void closeTextInputs();
    /** Lays the field (of several lines with `multiLine`) over `area` with `text`, all
     *  selected. */
    void openTextField(
        const KT_Rect& area, int32_t maxLength, const char* text, bool multiLine = false);

    KT_ViewControl* mTextInputControl = nullptr;
    int32_t mTextInputMaxLength = 0;
    char* mTextInputDestination = nullptr;
    void* mTextInputUserData = nullptr;
    int32_t mOpenTextInputs = 0;
    bool mInlineEditActive = false;
    KT_View_TextField* mTextField = nullptr;
    /** A control being renamed, and its name while the field is open. */
    KT_ViewControl* mRenameTarget = nullptr;
    char mRenameBuffer[32] {};

public:
    // ---- end of text input ----

    // ---- message boxes and the message pane (`KT_MessageBoxes`) ----
    KT_MessageBoxes& messageBoxes() { return *mMessageBoxes; }
    const KT_MessageBoxes& messageBoxes() const { return *mMessageBoxes; }

    // ---- services the view interface calls (KT_ViewManServices.cpp) ---------------------------
    /** A running id for each new GUI object of this editor (1, 2, ...). */
    int32_t getNextObjectId() { return ++mLastObjectId; }
    /** The modulation display is brought up to date on the next tick. */
    void scheduleModulatorActivityUpdate();
    bool isModulatorActivityUpdatePending() const { return mModulatorActivityPending; }
    /** The value the LED shows. */
    void setLedValue(float value);
    float getLedValue() const { return mLedValue; }
    /** Lights the layers of this name in every pane (message 70, argument 1) after putting out
     *  the ones lit before (argument 0); the same name again lights them again. */
    void highlightByName(const char* name);
    static constexpr size_t kHighlightNameBytes = 31;
    const std::string& getHighlightedName() const { return mHighlightedName; }
    /** Ends the MIDI-learn selection of the editor. */
    void clearMidiLearnGroup();
    /** The preset-name display reads the current preset name again on the next tick. */
    void refreshPresetNameDisplay();
    /** An InterCom message addressed to "ViewMan"; logged here (the messages the view answers
     *  come with the audio preferences and the clipboard). */
    virtual void receiveCom(const char* subject, const char* body);
    bool isPresetNameRefreshPending() const { return mPresetNameRefreshPending; }

    // ---- menus (`KT_ViewMenus`) ----
    KT_ViewMenus& menus() { return *mMenus; }
    const KT_ViewMenus& menus() const { return *mMenus; }
    /** Menu ids controls pass to `beginMenu`: their own menus, and the edit menu. */
    static constexpr int32_t kMenuOwn = 0;
    static constexpr int32_t kMenuEdit = 0x7FFFFFFF;
    /** The menu calls of the control base and the controls, handed to `KT_ViewMenus` (`begin`,
     *  `addItem`, `addSubMenu`, `sort`, `show`, `end`, `addGraphicsItems`). */
    const char* beginMenu(KT_ViewControl* owner, const KT_Point& point, int32_t value);
    int32_t addMenuItem(int32_t menu, int32_t command, const char* text, int64_t data,
        uint32_t flags, const void* object);
    int32_t addSubMenu(int32_t parent, const char* text, int64_t data, bool copyText);
    void sortMenus();
    bool showMenu(int32_t preselect = 0);
    void endMenu();
    void addGraphicsMenuItems(int32_t menu, int32_t command);
    /** The edit menu's "Rename Control": the text input on the control's name. */
    void renameControl(KT_ViewControl* control) { openRenameInput(control); }

    // ---- commands, MIDI learn, scale, clipboard ----
    // (KT_ViewManCommands.cpp) The view commands by their four-character codes; the MIDI learn
    // requests written to "PCore"/"MidiC" as {parameter index, command}; links and folders
    // opened with xdg-open; the GUI scale; the clipboard.
    /** One row of the command table. */
    struct CommandRow {
        uint32_t code;
        char name[32];
    };
    /** The rows `addMainMenuCommands` offers, in order, and their count. */
    static const CommandRow* getCommandTable(int32_t& count);
    /** The learn commands written to "MidiC". */
    enum MidiLearnCommand : int32_t {
        kMidiUnlearn = 0,
        kMidiLearn = 1,
        kMidiLearnAdd = 3,
        kMidiClearAll = 4,
    };
    static constexpr int32_t kMidiLearnGroupSize = 8;
    void startMidiLearn(int32_t index);
    void addMidiLearn(int32_t index);
    void midiUnlearn(int32_t index);
    void stopMidiLearn(int32_t index) { midiUnlearn(index); }
    void cancelMidiLearn();
    void clearAllMidiAssigns();
    void setMidiLearnGroup(int32_t index);
    bool isInMidiLearnGroup(int32_t index) const;
    int32_t getMidiLearnGroupCount() const { return mMidiLearnCount; }
    /** Whether the skin has a control named "MidiLearnPane" (controls then offer no learn
     *  items). */
    bool hasMidiLearnPane() const;
    /**
     * Opens a web address or a folder with the desktop (xdg-open through posix_spawnp, an
     * argument vector, never a shell): only "http://" and "https://" addresses of printable
     * characters, and folders that exist; anything else is refused (logged). True when started.
     */
    bool openInDesktop(const char* target, bool folder);
    /** What `openInDesktop` starts: the program and its one argument. Tests replace it; null
     *  restores xdg-open. */
    using DesktopLauncher = bool (*)(const char* program, const char* argument);
    static void setDesktopLauncher(DesktopLauncher launcher);
    /** The address a link command without text opens. */
    static constexpr const char* kMakerAddress = "https://zarn.example.org/";
    /**
     * The GUI scale: the context takes it, the window and the host are asked for the new pixel
     * size (`KT_View_Interface::resizeView`), every object hears message 68, and everything is
     * drawn at once. A scale outside 0.25 to 4 is refused (logged).
     */
    virtual void setGuiScale(float scale);
    float getInverseGuiScale() const { return 1.f / mScale; }
    /** The text to the clipboard: the platform's, else this process's own; true when kept. */
    virtual bool copyTextToClipboard(const char* text);
    /** The clipboard's text ("" when it holds none). */
    virtual std::string readTextFromClipboard();
    /** Where the platform's clipboard is reached; null: the in-process clipboard. Not owned. */
    void setClipboard(KT_Clipboard* clipboard) { mClipboard = clipboard; }
    KT_Clipboard* getClipboard() const { return mClipboard; }

protected:
    /** The value {index, command} to "PCore"/"MidiC"; nothing without that parameter. */
    void sendMidiLearnRequest(int32_t index, int32_t command);
    /** The timer's part: presets still to step ('nepr' and 'pvpr' with alt), one a tick. */
    void tickPresetSteps();
    /** Layout commands on the selection: 'xfrm', 'xarr' and the four alignments. */
    bool transformSelection();
    bool arraySelection();
    bool alignSelection(int32_t code);
    /** Tells every object of the view's host (a broadcast from the root control). */
    void broadcastToObjects(int32_t code, int32_t argument, void* pointer);

    int32_t mMidiLearnGroup[kMidiLearnGroupSize] {};
    int32_t mMidiLearnCount = 0;
    KT_Clipboard* mClipboard = nullptr;
    std::string mLocalClipboard;
    /** Presets the timer still steps ('nepr' with alt: 100 more, one a tick). */
    int32_t mPresetStepCount = 0;

public:
    // ---- end of menus and commands ----

    // ---- view preferences ----
    // The product's view preferences (KT_ViewManPreferences.cpp). Every call goes through the
    // instance record; sections, keys and values keep 31 characters. Without an instance record
    // the reads and `setPreferenceGUIInfo` log "no Inst rec to provide for prefs".
    /** Stores a value; a missing record is made with `kind` (2 skin default, 1 default skin, 3
     *  "AudioPrefs"); `save` writes the preferences file (not during a load). Tells no listener. */
    void setPreference(const char* section, const char* key, const char* value, int32_t scope,
        int32_t kind, bool save);
    /** As `setPreference`, and the listeners of a record that existed before are told: the set
     *  of the storage interface. */
    void storePreference(const char* section, const char* key, const char* value, int32_t scope,
        int32_t kind, bool save);
    /** The value text (valid until the record changes), or null when there is no record. */
    const char* getPreferenceValue(const char* section, const char* key, int32_t scope);
    /** The stored text read with "%d" (0 when it holds no number); a missing record gets the
     *  default (saved, listeners told) and the default is the answer. */
    int32_t getIntPreference(
        const char* section, const char* key, int32_t scope, int32_t defaultValue, int32_t kind);
    /** As `getIntPreference` with "%f". */
    float getFloatPreference(
        const char* section, const char* key, int32_t scope, float defaultValue, int32_t kind);
    /** The stored text; a missing record gets the default text (saved) and it is the answer. */
    std::string getStringPreference(const char* section, const char* key, int32_t scope,
        const char* defaultValue, int32_t kind);
    /** Gives the record the option names of `description` (option kind 2); a missing record is
     *  logged. */
    void setPreferenceGUIInfo(const char* section, const char* key, int32_t scope,
        const PreferenceDescriptor* description);
    /** Adds the listener to the record once (nothing without a record); registrations end at
     *  shutdown at the latest. */
    void registerPreferenceListener(
        const char* section, const char* key, int32_t scope, KT_View_IPreferenceListener* listener);
    void unregisterPreferenceListener(
        const char* section, const char* key, int32_t scope, KT_View_IPreferenceListener* listener);
    /** Removes every listener this editor registered (their controls are about to go). */
    void unregisterAllPreferenceListeners();
    /** Whether text is drawn smooth: the "AllViews" preference "Text Antialiasing" says "YES",
     *  or is not stored (its default). The redraw reads it each time it begins. */
    bool prefersSmoothText();
    /** Reads the product's preferences file ("com.<maker>.<product>.Preferences.txt", else the
     *  older ".UIprefs.txt") into the records through the storage interface; true when read. */
    bool loadViewPreferences();
    /** A V_PROPERTY line: "ObjectInstance" sets the next object id, "Author" the author text,
     *  "Preference" stores "section:key:value" under `id` (kind 3 for "AudioPrefs", else 0,
     *  not saved, listeners told); other names do nothing. */
    void setViewManProperty(const char* name, int32_t id, const char* value);
    /** The view manager as a preferences storage: set tells listeners, get as
     *  `getPreferenceValue`, and the author text. (A separate object: the interface's set has
     *  the arguments of `setPreference`, which tells nobody.) */
    KT_IPreferencesStorage& getPreferencesStorage() { return mPreferencesStorage; }
    /** The process-wide author text written into the preferences file (127 characters). */
    void setAuthor(const char* text);
    std::string getAuthor() const;
    /** The id the next GUI object gets; a skin's last line sets it so that later objects get
     *  numbers the skin has not used. */
    int32_t peekNextObjectId() const { return mLastObjectId + 1; }
    void setNextObjectId(int32_t id);
    /** How `KT_ViewControl::clone` binds a copy's ports: with parameters kept, to the same
     *  parameters; otherwise by mode 0 (free), 1 to 16 (that offset added to the parameter
     *  index) or above 16 (the same short name in the next module). */
    int32_t getCloneMode() const { return mCloneMode; }
    void setCloneMode(int32_t mode) { mCloneMode = mode < 0 ? 0 : mode; }
    bool getCloneKeepsParameters() const { return mCloneKeepsParameters; }
    void setCloneKeepsParameters(bool keep) { mCloneKeepsParameters = keep; }

private:
    class PreferencesStorage : public KT_IPreferencesStorage {
    public:
        explicit PreferencesStorage(KT_ViewMan& owner)
            : mOwner(owner)
        {
        }
        void setPreference(const char* section, const char* key, const char* value, int32_t id,
            int32_t kind, bool save) override;
        const char* getPreference(const char* section, const char* key, int32_t id) override;
        void setAuthor(const char* text) override;

    private:
        KT_ViewMan& mOwner;
    };
    struct PreferenceListenerRegistration {
        KT_PreferencesView* preferences;
        std::string section;
        std::string key;
        int32_t scope;
        KT_View_IPreferenceListener* listener;
    };
    /** The product's preference records (through the instance record); null when there are
     *  none. */
    KT_PreferencesView* viewPreferences();
    /** Whether the registration is that of the listener on the record. */
    static bool isRegistrationOf(const PreferenceListenerRegistration& registration,
        const KT_PreferencesView* preferences, const KT_PreferenceEntry& record, int32_t scope,
        const KT_View_IPreferenceListener* listener);
    /** Sets (or makes) the record; `notify` tells the listeners of a record that existed. */
    void writePreference(const char* section, const char* key, const char* value, int32_t scope,
        int32_t kind, bool save, bool notify);

    PreferencesStorage mPreferencesStorage { *this };
    std::vector<PreferenceListenerRegistration> mPreferenceListeners;
    int32_t mCloneMode = 0;
    bool mCloneKeepsParameters = false;

public:
    // ---- end of view preferences ----

    // ---- skin ----
    // The live skin (KT_ViewManSkin.cpp): the edit root and the root pane that hold the skin's
    // controls, the GUI scale and the gamma, and the rebuild from another skin of the script
    // list. The skin's files, the script list and the layout script reader are the skin
    // loader's (`KT_SkinLoader`, `skin()`).
    KT_SkinLoader& skin() { return *mSkinLoader; }
    const KT_SkinLoader& skin() const { return *mSkinLoader; }
    /** The GUI scales "70%" to "200%" in steps of 10 %. */
    static constexpr int32_t kGuiScaleCount = 14;
    /** The graphics gamma settings "brighter", "bright", "neutral", "dark", "darker". */
    static constexpr int32_t kGammaCount = 5;
    static constexpr int32_t kNeutralGamma = 2;

    /** The pane at the top of the tree ("editRootControl"); null until `initialize` or
     *  `clearControls` made it. */
    KT_ViewControl* getEditRoot() const { return mEditRoot; }
    /** The `KT_RootView` inside the edit root: the parent of the skin's top-level controls. */
    KT_ViewControl* getRootPane() const { return mRootPane; }
    /**
     * Deletes the skin's controls with their root pane (their priority entries, the focus and
     * the preference listeners go with them) and makes a fresh, empty root pane of the edit
     * root's size inside the edit root. Without an edit root (before `initialize`) one of the
     * editor's size is made first, so that a tool can build a skin without a window.
     */
    void clearControls();
    /**
     * Rebuilds the editor from entry n of the script list: a new root pane, the entry's script
     * (editable while skin editing is available), and out of skin editing the content moved to
     * the edit root's corner and the editor sized to it. An index without entry changes
     * nothing (false).
     */
    bool reloadSkin(int32_t n);
    /** Asks for entry n of the script list: the next tick rebuilds the editor with it
     *  (`reloadSkin`), so that a control may ask from its own menu and the tick deletes it. A
     *  negative n takes a request back. */
    void selectSkin(int32_t n) { mSelectedSkin = n < 0 ? -1 : n; }
    /** The entry the next tick loads; -1 when none was asked for. */
    int32_t getSelectedSkin() const { return mSelectedSkin; }
    /** The root pane's grid snapping (false without a root pane). */
    bool snapToGrid(const KT_Point& point, KT_Point& delta) const;
    /** The product's name (the plug-in information's, "Zarn" before it is set). */
    const std::string& getProductName() const { return mProductName; }
    /** The GUI scale (1: a view unit is a pixel). */
    float getGuiScale() const { return mScale; }
    /** The gamma index in use (0 "brighter" to 4 "darker"), as last read or set. */
    int32_t getGraphicsGamma() const { return mGraphicsGamma; }
    /** Stores the option under "AllViews"/"Graphics Gamma" (an index outside 0 to 4 is 2) and
     *  has every graphic reload its images for it; nothing when it is stored already. */
    void setGraphicsGamma(int32_t gamma);
    /** The position of the stored "Graphics Gamma" among the five options; 2 (logged) when it is
     *  missing or none of them. */
    int32_t readGraphicsGamma();
    bool isSkinEditingAvailable() const { return mSkinEditingAvailable; }
    bool isEditMode() const { return mEditMode; }
    /** While `reloadSkin` rebuilds the controls. */
    bool isDrawingSuspended() const { return mAbsolutelyNoDrawing; }

protected:
    /** Takes the GUI scale "GScale" or, for 0, the "DefaultUISize" preference asks for. */
    void chooseGuiScale();
    /** Takes the gamma the "Graphics Gamma" preference names ("neutral" when it has none). */
    void chooseGraphicsGamma();
    /** Seconds since construction (the set-up's log lines). */
    double secondsSinceMade() const;
    /** Makes the edit root at `bounds` when there is none; answers the edit root. */
    KT_ViewControl* makeEditRoot(const KT_Rect& bounds);
    /**
     * Moves the root pane's top-level controls so that their union's corner lies at the edit
     * root's corner and gives the edit root, the root pane and the editor the union's size;
     * false when there is nothing to fit or the union is no editor size (logged).
     */
    bool fitToContent();

    KT_ViewControl* mEditRoot = nullptr;
    KT_ViewControl* mRootPane = nullptr;
    int32_t mGraphicsGamma = kNeutralGamma;
    bool mSkinEditingAvailable = false;
    bool mEditMode = false;
    bool mAbsolutelyNoDrawing = false;
    /** The skin entry `selectSkin` asked for, -1 for none. */
    int32_t mSelectedSkin = -1;

public:
    // ---- end of skin ----

protected:
    /** Makes the window context for the editor's size and scale (the platform part). */
    virtual void createContext();
    /** Draws the root control's tree into `area` (the background where no control is). */
    virtual void drawArea(const KT_Rect& area);
    /** One rectangle: aligned to device pixels, drawn, its priority controls, put. */
    void drawAndPut(const KT_Rect& area, bool fromDirtySlot);
    /** One rectangle as `redraw` draws it: around the excluded rectangle, or `drawAndPut`. */
    void drawRect(const KT_Rect& area, bool fromDirtySlot);
    /** One band beside the excluded rectangle: clipped to it exactly, drawn and put. */
    void drawBand(const KT_Rect& band);
    /** Draws the priority controls that touch `area` and `drawsAsPriority`. */
    void drawPriorityControls(const KT_Rect& area, bool fromDirtySlot);
    /** Whether a priority control is drawn now: always the editor's own boxes
     *  (`kCtlEditorBox`), the skin's only while nothing is busy. */
    bool drawsAsPriority(const KT_ViewControl& control) const;
    /** Copies the rectangle to the window and counts its device pixels. */
    void putRect(const KT_Rect& area);
    /** The root control's bounds, or the editor's without a root. */
    KT_Rect rootBounds() const;
    /** The stand-in of an editor without pages: the product's name and version. */
    void drawStandIn(const KT_Rect& area);
    /** Gives the instance record back at shutdown (the last editor saves the preferences). */
    void releaseInstanceRecord();

    KT_View_Interface* mViewInterface;
    // The collaborators (each header states its job and thread contract).
    std::unique_ptr<KT_UndoHistory> mUndoHistory;
    std::unique_ptr<KT_GraphicStore> mGraphicStore;
    std::unique_ptr<KT_MessageBoxes> mMessageBoxes;
    std::unique_ptr<KT_PageBuilder> mPageBuilder;
    std::unique_ptr<KT_ViewMenus> mMenus;
    std::unique_ptr<KT_SkinLoader> mSkinLoader;
    std::unique_ptr<KT_ObjectHost> mObjectHost;
    std::unique_ptr<KT_AudioMan> mViewAudioMan;
    KT_View_ControlsRegistrar* mRegistry = nullptr;
    KT_PluginInfo mPluginInfo;
    std::unique_ptr<KT_AGG_Context> mContext;
    KT_Rect mRootBounds { 0.f, 0.f, 1200.f, 670.f };
    float mScale = 1.f;
    std::string mProductName = "Zarn";
    std::string mVersionText;
    std::string mFolders[3];
    std::atomic<bool> mFullRedraw { true };
    std::atomic<bool> mParameterRefresh { false };
    /** The pending refresh gives every parameter's value, changed or not. */
    std::atomic<bool> mFullParameterRefresh { false };
    int64_t mRedrawCount = 0;

    /** Where a text input would rename a control (edit-mode double click). */
    virtual void openRenameInput(KT_ViewControl* control);

    std::unique_ptr<KT_EventRouter> mEventRouter;
    // The selection of the skin editor (KT_ViewManEditMode.cpp).
    KT_ViewControl* mSelectionHead = nullptr;
    bool mPaintSelect = false;
    /** The text input's state: 0 closed, 1 or 2 open, 4 only Escape aborts. */
    int32_t mTextInputState = 0;

    KT_ViewControl* mRootControl = nullptr;
    KT_NamedColour* mColours = nullptr;
    KT_Rect mDirtyRects[kDirtySlots] {};
    bool mHasDirty = false;
    int32_t mRedrawRoundRobin = 0;
    KT_Rect mClipRect {};
    KT_Rect mExcludedRect {};
    std::unique_ptr<KT_ViewControl*[]> mPriorityControls;
    std::unique_ptr<KT_ViewControl*[]> mPriorityControls2;
    int32_t mBusyCount = 0;
    KT_ViewControl* mTimerChain = nullptr;
    bool mTimerChainRebuildRequested = false;
    bool mInTimer = false;
    KT_InfoLine mInfoLines[kInfoLines] {};
    int32_t mUpdCplxIndex = 0;
    int32_t mUiOpCount = 0;
    bool mInitialized = false;
    bool mShutDown = false;
    bool mHoldsInstanceRecord = false;
    bool mImageLoaderAllowed = true;
    int32_t mImagePassCounter = 0;
    int32_t mImagePassCount = 0;
    std::chrono::steady_clock::time_point mImagePassStart {};
    int64_t mPixelsPutLastTick = 0;
    int32_t mPutCount = 0;
    KT_Rect mPutRects[kDirtySlots * 4] {};
    std::chrono::steady_clock::time_point mConstructedAt {};
    bool mFirstDrawDone = false;
    /** Info-line display controls added so far (their chain comes with the info displays). */
    int32_t mDisplayControlCount = 0;

    // Services of the view interface (KT_ViewManServices.cpp).
    int32_t mLastObjectId = 0;
    bool mModulatorActivityPending = false;
    float mLedValue = 0.f;
    std::string mHighlightedName;
    bool mPresetNameRefreshPending = false;
};
