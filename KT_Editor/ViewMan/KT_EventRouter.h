#pragma once
/**
 * `KT_EventRouter`: where the window's input meets the control tree of one editor, owned by its
 * view manager and reached through `KT_ViewMan::eventRouter()`.
 *
 * Points arrive in window pixels with the editor's modifier bits (shift 1, Windows key 2,
 * control 4, alt 8) and are turned into view units (`toViewPoint`). The control under the point
 * gets the event through the control base's input wrappers; in edit mode the router selects and
 * clones through the view manager's selection. An event that arrives while another handler runs
 * is dropped (logged): a control may open a nested loop inside its handler. Keys go to an open
 * text input, the edit-mode hot keys, the tracked control, keyboard navigation, and last the
 * focus control. Drags inside the process (`startDrag`) and drops from outside come here too.
 *
 * It keeps the input's own state: the tracked (captured), hover, wheel and focus controls, the
 * keyboard navigation, the remembered click of the double-click test, the modifiers and the
 * drag. The control tree, the scale, the text input, the selection, the menus and the undo
 * history it reaches through the view manager that owns it. Before controls are deleted the
 * view manager has it let go of them (`forget`).
 *
 * Thread contract: UI thread only.
 */
#include "KT_View/KT_DragDropType.h"
#include "KT_View/KT_Rect.h"

#include <cstdint>
#include <string>
#include <vector>

class KT_DragTracker;
class KT_ViewControl;
class KT_ViewMan;
struct ParameterInfo;

class KT_EventRouter {
public:
    explicit KT_EventRouter(KT_ViewMan& owner);
    virtual ~KT_EventRouter();
    KT_EventRouter(const KT_EventRouter&) = delete;
    KT_EventRouter& operator=(const KT_EventRouter&) = delete;

    /** Ticks after its last step at which a wheel gesture ends. */
    static constexpr int32_t kWheelGestureTicks = 20;
    /** The double-click time: fixed, as the desktop's setting is not ours to read. */
    static constexpr int64_t kDoubleClickMs = 500;
    /** The direction of the last navigation key: none, left, up, right, down. */
    enum Navigation : int32_t {
        kNavNone = 0,
        kNavLeft = 1,
        kNavUp = 2,
        kNavRight = 3,
        kNavDown = 4
    };

    // ---- the mouse (KT_EventRouter.cpp) ----
    /** The tracked control's answer: true when it wants the drags (the pointer is captured). */
    virtual bool handleMouseDown(const KT_Point& p, uint32_t modifiers);
    virtual void handleDoubleClick(const KT_Point& p, uint32_t modifiers);
    /** The window's mouse-down at `timeMs` (any steady clock in milliseconds): a second one at
        the same point within `kDoubleClickMs` of the remembered one is a double click (false);
        otherwise it is remembered and goes to `handleMouseDown`. */
    bool handleWindowMouseDown(const KT_Point& p, uint32_t modifiers, int64_t timeMs);
    /** A move with a button down; without a tracked drag it is a hover. */
    virtual void handleMouseDrag(const KT_Point& p);
    virtual void handleMouseUp(const KT_Point& p);
    virtual void handleMouseWheel(const KT_Point& p, uint32_t modifiers, int32_t delta);
    /** A move without a button: enter, hover and leave of the control under the pointer. */
    virtual void handleMouseHover(const KT_Point& p);

    // ---- keys (KT_EventRouter.cpp) ----
    /** True when the key was taken; a key not taken goes back to the host. */
    virtual bool handleKeyEvent(int32_t keyCode, uint32_t modifiers);
    /** An edit-mode key pressed by a menu item that stands for it (the root's tool items): taken
     *  even inside the mouse event that chose the item, where `handleKeyEvent` refuses keys.
     *  Alt+u and Alt+r undo and redo; other keys only while skin editing is available. */
    bool pressEditKey(int32_t keyCode, uint32_t modifiers);
    /** While a text input is open: Enter (13) commits, Escape (27) aborts (true); else false. */
    virtual bool handleTextInputKey(int32_t keyCode, uint32_t modifiers);
    /** The focus control's own key handler; false without a focus control. */
    virtual bool sendKeyToFocus(int32_t keyCode, uint32_t modifiers);
    /** The last key code `handleKeyEvent` received (0 before any). */
    int32_t lastKeyCode() const { return mLastKeyCode; }

    // ---- points and the controls the input reaches ----
    /** The window point at which the root control's origin lies. */
    void setWindowOrigin(const KT_Point& origin);
    KT_Point getWindowOrigin() const { return mWindowOrigin; }
    /** Window pixels to view units: less the window origin, divided by the GUI scale, rounded to
     *  whole units. */
    KT_Point toViewPoint(const KT_Point& windowPoint) const;
    /** The control under a window point; null inside the excluded rectangle or over nothing. */
    KT_ViewControl* findControlAt(const KT_Point& windowPoint);
    /** The control keys and drags go to: the last one clicked or reached by the arrow keys. */
    void setTrackedControl(KT_ViewControl* control);
    KT_ViewControl* getTrackedControl() const { return mTrackedControl; }
    KT_ViewControl* getHoverControl() const { return mHoverControl; }
    /** The control that has the keyboard focus (formatters read its shift state); null. */
    KT_ViewControl* getFocusControl() const { return mFocusControl; }
    void setFocusControl(KT_ViewControl* control) { mFocusControl = control; }
    /** The control of the running wheel gesture, and the ticks left before it ends. */
    KT_ViewControl* getWheelControl() const { return mWheelControl; }
    int32_t getWheelCountdown() const { return mWheelCountdown; }
    /** Ends a running wheel gesture and starts one on `control` (null: none). */
    void setWheelControl(KT_ViewControl* control);
    /** One wheel-gesture tick of the timer: the gesture ends when its countdown runs out. */
    void tickWheelGesture();
    /** Whether a tracked control is receiving drags. */
    bool isMouseDown() const { return mMouseDown; }
    /** View units of the last mouse event; modifiers of the last mouse or key event. */
    KT_Point getLastMousePoint() const { return mLastMousePoint; }
    uint32_t getModifiers() const { return mModifiers; }
    int32_t getNavigationDirection() const { return mNavigationDirection; }
    KT_ViewControl* getNavigationAnchor() const { return mNavigationAnchor; }
    /** The parameter of the tracked control's first port at the last press, and the presses. */
    const ParameterInfo* getLastParameterRecord() const { return mLastParameterRecord; }
    int32_t getParameterPressCount() const { return mParameterPressCount; }
    /** While blocked (a modal text input or message owns the input) events are not routed;
     *  keys go to the text input. */
    void setEventsBlocked(bool blocked) { mEventsBlocked = blocked; }
    bool areEventsBlocked() const { return mEventsBlocked; }
    /** A pending theme switch: mouse events are refused until it ran. */
    void setTimedSetupPending(bool pending) { mTimedSetupPending = pending; }
    /** A shift-click's drag paints its selection state over the siblings dragged over. */
    bool isPaintSelectActive() const { return mPaintSelectActive; }
    /** While an edit-mode control+alt click clones: the copy is linked to its original. */
    bool isCloneLinked() const { return mCloneLinked; }
    /** Takes events again though one is being handled: a text input that ends inside its
     *  handler (a modal box's button) lets the next event through. */
    void releaseEventGuard() { mEventGuard = false; }
    /** Lets go of every control inside `subtree` (null: all): tracked, hover, wheel, navigation
     *  anchor and focus. */
    void forget(const KT_ViewControl* subtree);

    // ---- drag and drop inside the process (KT_EventRouterDrag.cpp) ----
    // A control starts a drag from its own drag handler (`startDrag`); a `KT_DragTracker` follows
    // the pointer until the button is released or Escape is pressed: the window's X11 follower
    // (our own connection, as menus), or a scripted one (tests, tools). Each position goes to
    // `handleDragOver`, a release inside the window to `handleDrop`. Points are window pixels.
    /**
     * A drag of `kind` over a window point: the control under it answers
     * (`KT_ViewControl::dragOver`), the control the drag left before gets `dragLeave`. Kind
     * `Unknown` or the point (-1, -1): the drag left the window. Answers the drop answer (0 over
     * nothing), which `setDropEffect` stores.
     */
    int32_t handleDragOver(const KT_Point& windowPoint, uint32_t modifiers, KT_DragDropType kind);
    /** Dropped data at a window point: checked (`KT_checkDropData`: ends inside `size`, preset
     *  paths inside `getPresetRoots`, MIDI data capped), then given to the control under it
     *  (`dropData`), which then gets `dragLeave`. True when a control got it. */
    bool handleDrop(const KT_Point& windowPoint, uint32_t modifiers, KT_DragDropType kind,
        int32_t size, const void* data);
    /** A dropped file: a ".mid" file (any letter case) is read up to the MIDI cap and dropped as
     *  MIDI data; other files are ignored. True when a control got it. */
    bool handleDroppedFile(const KT_Point& windowPoint, uint32_t modifiers, const char* path);
    /** Preset files dropped from another program (absolute paths, not checked yet): the
     *  control under the point gets them (`KT_ViewControl::dropFiles`). True when it took them. */
    bool handleDroppedPresetFiles(
        const KT_Point& windowPoint, uint32_t modifiers, const std::vector<std::string>& paths);
    /** Set while a drag of another program is over the window (XDND, KT_XdndDrop.h). */
    void setOutsideDrag(bool on) { mOutsideDrag = on; }
    bool isOutsideDrag() const { return mOutsideDrag; }
    /** The answer of the last `handleDragOver` (2 copy, 3 move, 4 link, else none). */
    virtual void setDropEffect(int32_t answer) { mDropEffect = answer; }
    int32_t getDropEffect() const { return mDropEffect; }
    /**
     * Runs a drag of `size` bytes started on `control` (its `getDragData` replaces them when it
     * gives some) to its end; MIDI data is also written to the private drag file
     * (`KT_writeDragMidiFile`). Afterwards the press that started it ends. True when the
     * pointer moved more than 5 pixels during the drag (a drag, not a click).
     */
    virtual bool startDrag(
        KT_ViewControl* control, KT_DragDropType kind, int32_t size, const void* data);
    /** Who follows the pointer during a drag; null: the window's X11 follower when the context
     *  has a window, else nothing (logged). Not owned. */
    void setDragTracker(KT_DragTracker* tracker) { mDragTracker = tracker; }
    KT_DragTracker* getDragTracker() const { return mDragTracker; }
    bool isDragging() const { return mDragging; }
    /** The folders a dropped preset path must lie in: the presets folders of the data folder
     *  and of the user folder for this product. */
    virtual std::vector<std::string> getPresetRoots() const;
    /** The folder the private drag folder is made in (empty: TMPDIR, else /tmp). */
    void setDragFileBase(const std::string& folder) { mDragFileBase = folder; }
    /** The MIDI file the last MIDI drag wrote (empty when none). */
    const std::string& getDragFilePath() const { return mDragFilePath; }

protected:
    KT_ViewMan& owner() const { return mOwner; }

private:
    /** Ends the pending undo group (the undo history keeps it). */
    void commitPendingUndo();
    /** The control under a view point (no excluded-rectangle test); null without a tree. */
    KT_ViewControl* controlUnder(const KT_Point& p) const;
    /** Whether a view point lies in the excluded rectangle while it has a width. */
    bool isExcluded(const KT_Point& p) const;
    /** A click on a control in edit mode: selection, paint selection, cloning; true when it
     *  answered the click (`answer`). */
    bool handleEditModeMouseDown(uint32_t modifiers, bool& answer);
    bool handleEditModeKey(int32_t keyCode, uint32_t modifiers);
    bool navigateByKey(int32_t keyCode, uint32_t modifiers);
    void toggleToolPane(const char* name, const char* opening, const char* missing, bool tellRoot);
    void deleteControl(KT_ViewControl* control);

    KT_ViewMan& mOwner;
    KT_Point mWindowOrigin {};
    KT_Point mLastMousePoint {};
    KT_Point mHoverPoint { -1.f, -1.f };
    uint32_t mModifiers = 0;
    int32_t mLastKeyCode = 0;
    KT_ViewControl* mTrackedControl = nullptr;
    KT_ViewControl* mHoverControl = nullptr;
    KT_ViewControl* mWheelControl = nullptr;
    KT_ViewControl* mFocusControl = nullptr;
    KT_ViewControl* mNavigationAnchor = nullptr;
    const ParameterInfo* mLastParameterRecord = nullptr;
    int32_t mParameterPressCount = 0;
    int32_t mWheelCountdown = 0;
    int32_t mNavigationDirection = kNavNone;
    /** The remembered mouse-down of the double-click test (window point, time). */
    bool mHasLastClick = false;
    KT_Point mLastClickPoint {};
    int64_t mLastClickTime = 0;
    bool mEventsBlocked = false;
    bool mEventGuard = false;
    bool mMouseDown = false;
    bool mInDrag = false;
    bool mHoverAccepted = false;
    bool mTimedSetupPending = false;
    bool mPaintSelectActive = false;
    bool mPaintSelectValue = false;
    bool mCloneLinked = false;

    KT_DragTracker* mDragTracker = nullptr;
    int32_t mDropEffect = 0;
    bool mDragging = false;
    bool mOutsideDrag = false;
    std::string mDragFileBase;
    std::string mDragFilePath;
};
