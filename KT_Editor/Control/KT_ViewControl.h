#pragma once
/**
 * `KT_ViewControl`: the base of every control of the editor. A control is a GUI object with a
 * rectangle in the editor (absolute view units), a layer mask, parameter ports through which it
 * is bound to engine parameters, a prototype link, a priority and a timer hook. Controls form a
 * tree: a control owns its children (and, as every GUI object, its later siblings).
 *
 * Values travel in parameter units. A port keeps the control's own position: a gesture
 * (`changeParameterValue`) shapes its value through the value curve and sends the shaped value;
 * a value from outside (`setParameterValue`: the engine, the host, a preset) goes through the
 * inverse curve. While the value coming back equals what the port last sent, the port stays
 * where the gesture put it. The value curve, the ranges and the texts the ports show are
 * `KT_PortValues`'s.
 *
 * A control has named colour and graphic slots and listener ports (links to another control's
 * port, kept with its prototype link by `KT_ControlLinks`) by its class's tables, and a name
 * label (`KT_ControlLabel`). It writes itself as skin-script lines (the CONTROL line with its
 * slots and PARAMETER lines, then its prototype, LISTENER and PROPERTY lines) and reads its own
 * PROPERTY lines back (`setProperty`); `KT_ControlScript` makes and reads those lines.
 *
 * A control connects its ports through the view interface of its view manager (or the one it
 * was given) and disconnects them when it is deleted, so the view interface must outlive its
 * controls (it is made before the view manager and deleted after it).
 *
 * Input (KT_ViewControlInput.cpp): the view manager calls the `handle...` wrappers, never a
 * control's own handlers. In play mode the wrappers open the edit gesture of every automatable
 * bound parameter (the host records it as automation) and add a parameter or state undo record to
 * the view manager's pending group around the control's own `mouseDown`, `mouseDrag`, `mouseUp`; in
 * edit mode `KT_ControlEditing` moves and resizes the selected controls with bounds undo records.
 * The gesture and its records are `KT_ControlGesture`'s. The base `keyDown` is typed value entry
 * (`KT_TypedValueEntry`). A control that takes input overrides the own handlers (and sets
 * `mWantsWheelUndo` when its wheel steps change values).
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlRegistry.h"
#include "KT_Editor/Control/KT_GuiObject.h"
#include "KT_Editor/Control/KT_ParameterPort.h"
#include "KT_View/KT_DragDropType.h"
#include "KT_View/KT_Rect.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class KT_Colour;
class KT_Context;
class KT_Graphic;
struct KT_MenuItem;
class KT_NamedColour;
class KT_View_Interface;
class View_AbstractButtonActionProvider;
struct ParameterInfo;

/** Bits of a control's flags word. */
enum KT_ControlFlag : uint32_t {
    kCtlDragMove = 0x1,
    kCtlEditMode = 0x10000,
    kCtlLocked = 0x20000,
    kCtlNoLockItem = 0x40000,
    kCtlNoResize = 0x80000,
    kCtlSelected = 0x100000,
    kCtlInSelection = 0x200000,
    kCtlEditMouse = 0x800000,
    kCtlDisposed = 0x1000000,
    kCtlHidden = 0x2000000,
    /** The editor's own box (a message box, a text field): drawn even over a page that keeps
     *  the skin's priority controls off it. Never written to a skin. */
    kCtlEditorBox = 0x4000000,
};

/** The name of a colour or graphic slot in a class table (31 characters and the terminator). */
using KT_SlotName = char[32];

/** Broadcast codes controls answer. */
enum KT_ControlMessage : int32_t {
    /** A disposed or deleted control: its followers and listeners let go of it. */
    kMsgControlGone = 34,
    /** Pointer = the open `FILE`: write the CONTROL line and its slot and PARAMETER lines. */
    kMsgWriteControlLines = 35,
    /** Pointer = the open `FILE`: write the prototype, LISTENER and PROPERTY lines. */
    kMsgWriteProperties = 36,
    /** Sent by a resized control while construction history is on; pointer = four floats
     *  (left, top, right, bottom): the controls copied from it resize alike. */
    kMsgPrototypeResized = 38,
};

/** Controls are never resized below this width or height. */
inline constexpr float kMinEditSize = 6.f;

class KT_ViewControl : public KT_GuiObject {
public:
    /** Bounds in view units; named "Control %d"; in edit mode until the editor leaves it. */
    KT_ViewControl(KT_ViewMan* viewMan, const KT_Rect& bounds);
    /** A control with `numPorts` ports that accept every parameter type, at {0, 0, 0, 0}. */
    KT_ViewControl(KT_ViewMan* viewMan, int32_t numPorts);
    ~KT_ViewControl() override;

    // ---- type and set-up --------------------------------------------------------------------
    /** The control's type record (its class's static record); null in the base. */
    virtual const KT_ControlTypeInfo* getTypeName() const { return nullptr; }
    /** Once per class constructor: ORs `objectFlags` in (and `kObjTimer` when `wantsTimer`), and
     *  makes one port per entry of `ports` (free, no formatter, value 0). */
    void setupSlots(
        int32_t objectFlags, int32_t numPorts, const KT_PortDefinition* ports, bool wantsTimer);
    /** As above, with the class's listener ports (links free), colour slots (each holding the
     *  view manager's colour "default" + slot name, or none) and graphic slots (empty). The
     *  tables are static; counts are cut to 0 to 255. */
    void setupSlots(int32_t objectFlags, int32_t numPorts, const KT_PortDefinition* ports,
        int32_t numListenerPorts, const KT_PortDefinition* listenerPorts, int32_t numColourSlots,
        const KT_SlotName* colourSlotNames, int32_t numGraphicSlots,
        const KT_SlotName* graphicSlotNames, bool wantsTimer);
    /** Control names are written as quoted script values: a name holding a single quote, '=',
     *  "//", a comment opening, a tab or a line end, and an empty name, are refused (logged). */
    void setName(const char* name) override;
    /** The factory `clone` makes copies with. */
    void setCreator(KT_ControlFactory creator) { mCreator = creator; }
    KT_ControlFactory getCreator() const { return mCreator; }
    /** Whether the control edits a parameter value (MIDI learn and the tools offer it); false
     *  in the base. */
    virtual bool isValueControl() const { return false; }
    /** The actions this control offers to buttons; none in the base. */
    virtual View_AbstractButtonActionProvider* getButtonActionProvider() { return nullptr; }

    // ---- ports (what they show: `KT_PortValues`) ----------------------------------------------
    int32_t getNumPorts() const { return int32_t(mPorts.size()); }
    /** The port record, or null outside 0 to count - 1. */
    KT_ParameterPort* getPort(int32_t index) const;
    /** Whether port `index` exists and follows a parameter. */
    bool isPortBound(int32_t index) const;
    const KT_PortDefinition* getPortDefinition(int32_t index) const;

    /**
     * Binds port `index` to the parameter `record` (its `ParamID` is the full index) through the
     * view manager's view interface, or frees the port for null. A type the port does not accept
     * is refused ("trying to connect wrong parameter type! %s %d %s"); a full row (8 ports) is
     * refused with the connection error and the port stays free. Continuous and XY parameters
     * get the "generic" formatter when the port has none that accepts them. The port then shows
     * the current value; the first bound port gives the label the parameter's long name.
     */
    virtual bool connectParameterPort(int32_t index, const ParameterInfo* record);
    /** As above through a given view interface (for controls without a view manager); answers
     *  whether the port follows the parameter. */
    bool connectParameterPort(int32_t index, int32_t parameter, KT_View_Interface& viewInterface);
    /** Unbinds port `index` and takes it out of its parameter's row. */
    void disconnectParameterPort(int32_t index);
    /** Binds a port by names; `formatter` names a registered value formatter (or null). */
    bool connectParameter(
        const char* portName, const char* module, const char* parameter, const char* formatter);

    /** A value from outside (parameter units): through the inverse curve into the port, then a
     *  redraw. Never sends anything back. A data parameter keeps the pointer. */
    virtual void setParameterValue(int32_t portNumber, const void* value);
    /** A gesture: shape, round, send, then the port keeps the gesture's position. */
    virtual void changeParameterValue(int32_t portNumber, const void* value);
    /** To the view interface (`setParameterFromEditor` with this port as the sender: the engine,
     *  the host, the other ports and the info line), then this port takes the value itself
     *  (`setParameterValue`). */
    virtual void sendParameterValue(int32_t portNumber, const void* value);
    /** Shows the bound parameter's long name and value text in the view manager's info line 0. */
    virtual void updateInfoLine(int32_t portNumber, const void* value);

    /** The port's value; 0 (logged) outside the ports. */
    float getValue(int32_t portNumber) const;
    /** The bound record, or null. */
    const ParameterInfo* getParamInfo(int32_t portNumber) const;

    // ---- geometry and tree (moves, sizes and searches: KT_ViewControlGeometry.cpp) ---------
    // Bounds are absolute editor coordinates, a child's too: moving a parent moves its children
    // explicitly. "Along the selection": when this control is selected, the edit-mode selection
    // chain (`KT_ControlEditing::getNextSelected`) follows the same change. The edit tools' scale,
    // alignment and rubber-band search are `KT_ControlEditing`'s.
    const KT_Rect& getBounds() const { return mBounds; }
    /** Moves and sizes the control alone (children keep theirs); redraws old and new areas. */
    virtual void setBounds(const KT_Rect& bounds);
    /** x and y relative to the parent control (absolute without one). */
    float getRelativeX() const;
    float getRelativeY() const;
    /** Moves the control and its subtree by dx, dy; with `siblingsToo` also every later sibling
     *  with theirs; redraws the old and new places. */
    virtual void moveBy(float dx, float dy, bool siblingsToo, bool alongSelection = false);
    /** Moves the control (and its subtree) so that its origin is `origin`. */
    void moveTo(const KT_Point& origin, bool alongSelection = false);
    /**
     * Pulls the left, top, right and bottom edges out by the given amounts (negative: in); a
     * width or height below `kMinEditSize` becomes that. Children keep their bounds. With the
     * view manager's construction history on, the controls copied from this one follow
     * (message `kMsgPrototypeResized`).
     */
    virtual void resizeBy(
        float left, float top, float right, float bottom, bool alongSelection = false);
    /** After the bounds changed by a move, resize, scale or alignment; the base does nothing. */
    virtual void boundsChanged() { }
    /** The offscreen context the control draws into; none in the base. */
    virtual KT_Context* getOffscreenContext() const { return nullptr; }
    /** Where the control has an effect: its bounds here (a surface answers its parent's). */
    virtual KT_Rect getEffectBounds() const { return mBounds; }
    /**
     * What the control shows: in edit mode its edit bounds; without parent its bounds; else its
     * effect bounds cut to a container parent's bounds (an empty rectangle at the control's
     * origin when nothing is left).
     */
    KT_Rect getVisibleBounds() const;

    // ---- hit testing (KT_ViewControlGeometry.cpp; the other searches: `KT_ControlSearch`) -----
    /**
     * The control under `point` among this control, its subtree and its later siblings (later
     * siblings lie on top and are asked first); null when none. Inside means edges inclusive.
     * Controls with a priority (drawn last, through the view manager's priority list) win over
     * the ordinary controls they overlap, and among equal priorities the later place in that
     * list wins. Hidden controls are never hit; in play mode children are only hit inside
     * their parent. The view manager asks the root with no `candidate`. Subclasses change how
     * they themselves answer through `hitTest`.
     */
    virtual KT_ViewControl* getControlInPoint(
        const KT_Point& point, bool relative, KT_ViewControl* candidate);

    // ---- tree ----------------------------------------------------------------------------
    /** Attaches a child: with `relative` its bounds were relative to this control and become
     *  absolute; it takes the layer mask, registers with the view manager and shows or hides as
     *  this control does. */
    virtual void addChildControl(KT_ViewControl* child, uint32_t layerMask, bool relative);
    virtual bool isContainer() const { return mIsContainer; }
    /** The parent control, or null. */
    KT_ViewControl* getParentControl() const;
    /** The text a label shows (a "Label" keeps its own; others: empty). */
    virtual void setText(const char* text) { mText = text != nullptr ? text : ""; }
    const std::string& getText() const { return mText; }
    /**
     * A copy made by the control's factory at its relative place moved by dx, dy, attached to
     * `newParent` or else to this control's parent (unattached without either: the caller owns
     * it): shown like this control, with its slots, control flags, property values and text,
     * this control as its prototype (this control loses `kCtlSelected`), its ports bound by the
     * view manager's clone settings, and its children copied into it. With `siblingsToo` the
     * later siblings are copied too, into the same parent. A control without factory fails the
     * assertion "creator != NULL".
     */
    virtual KT_ViewControl* clone(bool siblingsToo, KT_ViewControl* newParent, float dx, float dy);
    /** Font controls pass their font on to a copy; the base does nothing. */
    virtual void setupFont(KT_ViewControl* copy) { }

    // ---- colour and graphic slots (listener ports and prototype: `KT_ControlLinks`) ----------
    int32_t getNumColourSlots() const { return int32_t(mColours.size()); }
    /** Slot n's name, colour or graphic; null when n is not below the count. */
    const char* getColourSlotName(int32_t n) const;
    KT_NamedColour* getSlotColour(int32_t n) const;
    /** Slot n takes the colour (null empties it) and the control redraws; an index outside the
     *  slots is logged and changes nothing. */
    virtual void setColour(KT_NamedColour* colour, int32_t n);
    int32_t getNumGraphicSlots() const { return int32_t(mGraphics.size()); }
    const char* getGraphicSlotName(int32_t n) const;
    KT_Graphic* getSlotGraphic(int32_t n) const;
    /** Slot n takes the graphic, whose use count goes up (null empties it); the control
     *  redraws. An index outside the slots is logged and changes nothing. */
    virtual void setGraphic(KT_Graphic* graphic, int32_t n);

    /** A value of the port listener port i follows (`KT_ControlLinks`); the base does nothing. */
    virtual void listenerValueChanged(int32_t listenerPort, const void* value) { }

    // ---- skin script hooks (written and read by `KT_ControlScript`) -------------------------
    // A type with lines of its own overrides these and adds to the base lines, which are
    // `KT_ControlScript`'s (see there).
    /** Appends the CONTROL line with its slot and PARAMETER lines. */
    virtual void appendControlLines(std::string& out);
    /** Appends the prototype, LISTENER and PROPERTY lines. */
    virtual void appendPropertyLines(std::string& out);
    /** Applies one PROPERTY line of the control's skin record. */
    virtual void setProperty(const char* name, int32_t id, const char* value);
    /** After a float or text property was read, and for a name nothing took; the base does
     *  nothing. */
    virtual void propertyApplied(const char* name) { }
    /** Messages 34 (`kMsgControlGone`), 35 and 36 (only in edit mode and not disposed); every
     *  message goes on to the base. */
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;

    // ---- input (KT_ViewControlInput.cpp) -----------------------------------------------------
    /**
     * Every press clears typed entry. Edit mode: a context click (2) declines; a locked control
     * declines; on a resize handle (unless `kCtlNoResize` or live scale is off) "resize" records
     * for the selection and that handle's edge bits; elsewhere "move" records and
     * `kCtlDragMove`. Play mode: opens the gesture (edit state of automatable bound ports, one
     * record per port: "preset" for a state parameter, which ends the list, "Change Parameter"
     * unless the parameter asks for none), then the own `mouseDown`; when that declines the
     * gesture closes at once. Without a view manager the press is declined.
     */
    virtual bool handleMouseDown(const KT_Point& point, uint32_t modifiers);
    /** Edit mode: moves or resizes by the drag's edge bits, snapped to the grid. Play mode: the
     *  own `mouseDrag` when enabled. */
    virtual void handleMouseDrag(const KT_Point& point, uint32_t modifiers);
    /** Edit mode: ends the drag mode. Play mode: the own `mouseUp` when enabled, then the
     *  gesture closes and the pending group is committed. */
    virtual void handleMouseUp(const KT_Point& point, uint32_t modifiers);
    virtual void handleDoubleClick(const KT_Point& point, uint32_t modifiers);
    /** The own `keyDown` when enabled, else false. */
    virtual bool handleKeyDown(int32_t key, uint32_t modifiers);
    /** The base is typed value entry into port 0 (`KT_TypedValueEntry`); true when taken. */
    virtual bool keyDown(int32_t key, uint32_t modifiers);
    /** The base passes the step to the parent control. */
    virtual void mouseWheel(int32_t delta, uint32_t modifiers);
    /** With wheel undo and no press running: edit state and a "Wheel Parameter" record per
     *  bound port. */
    virtual void beginWheel();
    /** Closes what `beginWheel` opened and commits the pending group. */
    virtual void endWheel();
    /** Whether a run of wheel steps forms one gesture with one undo record. */
    virtual bool wantsWheelUndo() const { return mWantsWheelUndo; }
    /** The pointer entered the control without a button; true when it follows the hover. */
    virtual bool mouseEnter(const KT_Point& point) { return false; }
    virtual void mouseHover(const KT_Point& point) { }
    virtual void mouseLeave() { }
    /** The control became the tracked control (mouse down or keyboard navigation). */
    virtual void becameTracked() { }
    /** The control was selected in edit mode: the inspector shows it. */
    virtual void becameSelected() { updateInspector(); }

    /** The control's own handlers; the base takes nothing. */
    virtual bool mouseDown(const KT_Point& point, uint32_t modifiers) { return false; }
    virtual void mouseDrag(const KT_Point& point, uint32_t modifiers) { }
    virtual void mouseUp(const KT_Point& point, uint32_t modifiers) { }
    virtual void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) { }

    // ---- drag and drop (the event router routes them: KT_EventRouterDrag.cpp) ----------------
    /** Drop answers: none, copy, move, link (`dragOver`); any other value shows "none". */
    enum DropAnswer : int32_t { kDropNone = 1, kDropCopy = 2, kDropMove = 3, kDropLink = 4 };
    /** A drag of `kind` data is over `point` (view units): the drop answer. The base accepts
     *  nothing. */
    virtual int32_t dragOver(const KT_Point& point, uint32_t modifiers, KT_DragDropType kind)
    {
        return kDropNone;
    }
    /** The drag left the control, ended over it, or was dropped on it. */
    virtual void dragLeave() { }
    /** Data dropped on the control: `size` bytes at `data`, checked by the view manager (a text
     *  or path ends with a terminator inside `size`; a preset path lies in a preset folder). The
     *  data lives for the call only. */
    virtual void dropData(const KT_Point& point, uint32_t modifiers, KT_DragDropType kind,
        int32_t size, const void* data)
    {
    }
    /** Files dropped from another program: absolute paths, outside input the control checks
     *  itself. The base takes none (false). */
    virtual bool dropFiles(
        const KT_Point& point, uint32_t modifiers, const std::vector<std::string>& paths)
    {
        return false;
    }
    /** The data a drag started on this control carries instead of the caller's; false (none)
     *  in the base. The data must live until the drag ends. */
    virtual bool getDragData(KT_DragDropType kind, const void*& data, int32_t& size)
    {
        return false;
    }

    bool isDisposed() const { return (mControlFlags & kCtlDisposed) != 0; }
    void setEnabled(bool enabled) { mEnabled = enabled; }
    bool isGestureActive() const { return mGestureActive; }
    bool isWheelActive() const { return mWheelActive; }

    /** The edge bits of an edit-mode resize drag (the low 16 bits of the flags word). */
    enum EditDrag : uint32_t {
        kDragLeft = 0x2,
        kDragTop = 0x4,
        kDragRight = 0x8,
        kDragBottom = 0x10,
        kDragBits = 0xFFFF,
    };

    // ---- layers, flags, visibility ----------------------------------------------------------
    uint32_t getLayerMask() const { return mLayerMask; }
    void setLayerMask(uint32_t mask) { mLayerMask = mask; }
    /**
     * When `layerMask` shares a bit with the control's layer mask: the control shows or hides
     * (deselected; a shown control going hidden repaints its area first) and its children take
     * the same state on all layers. With `siblingsToo` the later siblings get the call with the
     * same mask. Last, the control repaints.
     */
    virtual void setLayerVisible(bool visible, uint32_t layerMask, bool siblingsToo);
    /** Whether shown; with `checkHidden` a control with `kCtlHidden` answers false. */
    bool isVisible(bool checkHidden = true) const
    {
        return mVisible && !(checkHidden && (mControlFlags & kCtlHidden) != 0);
    }
    uint32_t getControlFlags() const { return mControlFlags; }
    void setControlFlags(uint32_t flags) { mControlFlags = flags; }
    /** Sets or clears `kCtlEditMode` on this control and its subtree. */
    void setEditFlag(bool on);
    bool isInEditMode() const { return (mControlFlags & kCtlEditMode) != 0; }
    uint32_t getMouseFlags() const { return mPressModifiers; }
    void setMouseFlags(uint32_t modifiers) { mPressModifiers = modifiers; }

    // ---- drawing ----------------------------------------------------------------------------
    /** Draws the control itself; the base draws nothing. */
    virtual void draw(KT_Context& context) { }
    /**
     * The redraw of a subtree: a shown control meeting `clip` (edges inclusive) draws itself
     * (`content`), its edit overlay (`overlays`), its children, then its lock mark (`overlays`).
     * Children reaching outside a control that misses the clip are still drawn, except in a
     * container in play mode, which clips its children away. With `siblingsToo` the later
     * siblings follow, each drawn over the ones before.
     */
    virtual void drawTree(
        KT_Context& context, const KT_Rect& clip, bool content, bool overlays, bool siblingsToo);
    /** Content and overlays. */
    void drawTree(KT_Context& context, const KT_Rect& clip, bool siblingsToo)
    {
        drawTree(context, clip, true, true, siblingsToo);
    }
    /** Draws the content of the subtree (and with `siblingsToo` the later siblings'), without
     *  any visibility or clip test. */
    virtual void drawAll(KT_Context& context, bool siblingsToo);
    /**
     * Edit mode: a 1-unit frame just inside the bounds in the colour of the control's kind and
     * selection state; a selected resizable control (live scale on) gets eight 5 x 5 handles;
     * surfaces, filters and lights show their name. Play mode: the keyboard-focus mark.
     */
    virtual void drawEditOverlay(KT_Context& context);
    /** When one of the bound parameters is locked: the graphic "Lock" fitted to the bottom
     *  centre, else the text "locked". */
    virtual void drawLockMark(KT_Context& context);
    /** Outlines (and with `fill` fills) the bounds less one unit all round, as a disc for a
     *  round control. A null colour keeps the context's current colour. */
    void drawMarkShape(
        KT_Context& context, bool fill, const KT_Colour* frameColour, const KT_Colour* fillColour);
    /** Where MIDI assignments and the parameters picked for learning come from. */
    class MidiLearnQuery {
    public:
        virtual bool isAssigned(int32_t parameter) const = 0;
        virtual bool isPicked(int32_t parameter) const = 0;

    protected:
        ~MidiLearnQuery() = default;
    };
    /** Over a control with MIDI-learnable parameters (`KT_ControlMenus::isMidiLearnable`): its
     * mark, filled with "CC set" when one is assigned, framed with "CC select" when one is picked,
     * else with "CC unset". */
    virtual void drawMidiLearnOverlay(KT_Context& context, const MidiLearnQuery& query);
    /** Round controls draw their marks as discs. */
    virtual bool isRound() const { return false; }
    /** Keyboard control is on and port 0 (of a non-container) is bound to a discrete or
     *  continuous parameter open to keyboard entry. */
    virtual bool isKeyboardControllable() const;
    /** Whether the last play-mode overlay drew the keyboard-focus mark. */
    bool isFocusMarkShown() const { return mFocusMarkShown; }
    /** Marks the visible area dirty in the view manager (in play mode only when not empty). */
    virtual void redrawSelf();

    // ---- context menu hooks (built and performed by `KT_ControlMenus`) ------------------------
    // A type with menus of its own overrides these; the base answers are `KT_ControlMenus`'s.
    // A menu item's command is the command in the low 16 bits and its argument (a port, slot or
    // layer) in the high 16 bits. The play-mode parameter menu and the edit menu come back to
    // `performMenu` with their menu ids (`KT_ViewMan::kMenuOwn`, `KT_ViewMan::kMenuEdit`).
    enum MenuCommand : int32_t {
        kMenuCmdCreateControl = 1,
        kMenuCmdRename = 2,
        kMenuCmdModule = 3,
        kMenuCmdGraphic = 4,
        kMenuCmdParameter = 6,
        kMenuCmdSelectModule = 7,
        kMenuCmdSelectChildren = 8,
        kMenuCmdLockControl = 11,
        kMenuCmdOrder = 12,
        kMenuCmdLayer = 13,
        kMenuCmdNewLayer = 14,
        kMenuCmdLayerMask = 15,
        kMenuCmdControlItem = 16,
        kMenuCmdColour = 18,
        kMenuCmdListener = 20,
        kMenuCmdSizeToFit = 21,
        kMenuCmdReassign = 22,
        kMenuCmdMeta = 24,
        kMenuCmdSetValue = 25,
        kMenuCmdLearn = 26,
        kMenuCmdUnlearn = 27,
        kMenuCmdLock = 28,
        kMenuCmdWheelRaster = 29,
    };
    /** Ports whose parameters the menus look at. */
    static constexpr int32_t kMenuPorts = 20;
    /** Adds the play-mode items of the first `kMenuPorts` ports to sub-menu `menu`: "Lock" or
     *  "Locked", the MIDI learn items (unless the skin has a "MidiLearnPane"), and "MouseWheel is
     *  rastered". */
    virtual void buildParameterMenu(int32_t menu);
    /** Appends the learnable parameters of the ports (at most `kMenuPorts` in all). */
    virtual void collectLearnableParameters(std::vector<const ParameterInfo*>& list) const;
    /** Whether a double click in edit mode goes to the control instead of opening the rename
     *  field (a control whose edit-mode double click is an input of its own). */
    virtual bool takesEditDoubleClick() const { return false; }
    /**
     * The edit menu: with `show` it begins at `point` with the control's name as title and is
     * shown (the answer is the menu's); otherwise the items are added to the menu being built
     * and the answer is true. Items beyond the title only in edit mode: the layer mask, order,
     * lock, rename and the children's selection.
     */
    virtual bool buildEditMenu(const KT_Point& point, bool show);
    /** A chosen item of menu `menuId`; `index` 0 (nothing chosen) answers true. True when the
     *  command was handled. */
    virtual bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item);
    /** The "Parameters" sub-menu offers one module at a time above this many module ports. */
    static constexpr int32_t kMenuFullTreeLimit = 100;
    /** Messages of controls building menus that list controls. */
    enum MenuMessage : int32_t {
        kMsgMenuLayeredContainers = 43,
        kMsgMenuControlsOfType = 45,
        kMsgMenuContainers = 46,
        kMsgMenuColour = 47,
        kMsgMenuListenerSources = 48,
        kMsgColourViewShow = 99,
    };
    /** Pointer of message 45: the type name and the control now stored with it. */
    struct TypeQuery {
        const char* typeName;
        const KT_ViewControl* current;
    };
    /** Pointer of message 47: the colour slot's sub-menu and the slot. */
    struct ColourSlotMenu {
        int32_t menu;
        int32_t slot;
    };
    /** Pointer of message 99: the control, the slot, its colour (null: none). */
    struct ColourViewShow {
        KT_ViewControl* control;
        int32_t slot;
        KT_NamedColour* colour;
    };

    // ---- edit-mode inspector hook (filled by `KT_ControlInspector`) ---------------------------
    /** Fills the skin's inspector rows with this control (`KT_ControlInspector::update`); a type
     *  with inspector rows of its own adds them. */
    virtual void updateInspector();

    // ---- priority and timer (the view manager's lists and chains) ----------------------------
    int32_t getPriority() const { return mPriority; }
    void setPriority(int32_t priority) { mPriority = priority; }
    virtual void drawAsPriority(KT_Context& context, const KT_Rect& area) { }
    virtual bool coversRect(const KT_Rect& area) const { return false; }
    virtual void setPriorityLists(
        KT_ViewControl** first, KT_ViewControl** second, bool sorted, int32_t extra)
    {
    }
    /** Called every tick while the control is on the timer chain. */
    virtual void timer() { }
    bool isTimerEnabled() const { return (mFlags & kObjTimer) != 0; }
    /** Sets or clears `kObjTimer` and asks the view manager to rebuild its timer chain. */
    void enableTimer(bool on);

    /** The view manager's timer chain; set by its rebuild. */
    KT_ViewControl* mNextInTimerChain = nullptr;
    /** Set while the timer chain runs through this control. */
    bool mInTimer = false;

protected:
    /** The view interface ports bind through: the one given, else the view manager's. */
    KT_View_Interface* viewInterface() const;
    /** The view manager of the editor the control shows in: its own, else its view
     *  interface's (a control bound through a given view interface); null without either. */
    KT_ViewMan* editorViewMan() const;
    /** This control's own answer to `getControlInPoint` (its later siblings already asked): the
     *  control or one of its subtree, the candidate handed in, or null. */
    virtual KT_ViewControl* hitTest(
        const KT_Point& point, bool relative, KT_ViewControl* candidate);
    /** Moves the control and its subtree by dx, dy without redrawing (their bounds are kept
     *  absolute, so a subtree attached relative moves as a whole). */
    void offsetTree(float dx, float dy);

    struct PortState {
        const void* data = nullptr;
        bool echoPending = false;
        float sentValue = 0.f;
        float gestureValue = 0.f;
    };

    KT_Rect mBounds;
    uint32_t mLayerMask = 0xFFFFFFFFu;
    bool mVisible = false;
    bool mIsContainer = false;
    int32_t mPriority = 0;
    uint32_t mControlFlags = kCtlEditMode;
    uint32_t mPressModifiers = 0;
    KT_ControlFactory mCreator = nullptr;
    KT_ViewControl* mPrototype = nullptr;
    /** The edit-mode selection chain (`KT_ControlEditing`). */
    KT_ViewControl* mNextSelected = nullptr;
    bool mFocusMarkShown = false;
    /** Controls whose prototype this one is: a deleted control tells them (message 34). */
    int32_t mFollowerCount = 0;
    const KT_SlotName* mColourSlotNames = nullptr;
    std::vector<KT_NamedColour*> mColours;
    const KT_SlotName* mGraphicSlotNames = nullptr;
    std::vector<KT_Graphic*> mGraphics;
    const KT_PortDefinition* mListenerPorts = nullptr;
    std::vector<KT_ParameterPort*> mListenerLinks;
    KT_ViewControl* mLabel = nullptr;
    std::string mText;
    // Ports point into themselves, so each lives at a fixed address.
    std::vector<std::unique_ptr<KT_ParameterPort>> mPorts;
    std::vector<PortState> mPortStates;
    KT_View_Interface* mViewInterface = nullptr;
    std::string mInfoText;

    // Input (KT_ViewControlInput.cpp).
    KT_Point mPressPoint {};
    /** The bounds an edit-mode drag started from (`KT_ControlEditing`). */
    KT_Rect mDragStartBounds {};
    bool mEnabled = true;
    bool mGestureActive = false;
    bool mWheelActive = false;
    /** Set by controls whose wheel steps change values: a run of steps is one gesture. */
    bool mWantsWheelUndo = false;

private:
    friend class KT_ControlMenus;
    friend class KT_ControlScript;
    friend class KT_ControlInspector;
    friend class KT_ControlEditing;
    friend class KT_ControlGesture;
    friend class KT_ControlLabel;
    friend class KT_ControlLinks;
    friend class KT_ControlSearch;
    friend class KT_PortValues;
    friend class KT_TypedValueEntry;
};

/** The first control of the sibling chain from `node` on (GUI trees may hold other nodes), or
 *  null. */
KT_ViewControl* firstControlFrom(KT_Tree* node);
/** The first control among the later siblings of `node`, or null. */
KT_ViewControl* nextControlAfter(const KT_Tree* node);
/** Whether `control` hangs in the same GUI tree as `node` (the top of that tree and the nodes put
 *  beside it included): a control remembered by pointer may have been deleted or unlinked since.
 *  The walk is bounded, so a damaged tree cannot hang the editor. */
bool isInSameTree(const KT_Tree* node, const KT_Tree* control);
/** As `findGuiObjectByName`, counting controls only. */
KT_ViewControl* findControlByName(
    KT_Tree* start, const char* inName, int64_t* visitBudget = nullptr);
