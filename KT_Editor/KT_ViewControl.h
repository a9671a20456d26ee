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
 * where the gesture put it. Curve factors 0, 0.5 and ±1 are linear.
 *
 * A control connects its ports through the view interface of its view manager (or the one it
 * was given) and disconnects them when it is deleted, so the view interface must outlive its
 * controls (it is made before the view manager and deleted after it).
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/KT_ControlRegistry.h"
#include "KT_Editor/KT_GuiObject.h"
#include "KT_Editor/KT_ParameterPort.h"
#include "KT_View/KT_Rect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KT_Context;
class KT_View_Interface;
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
};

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
    /** The factory `clone` makes copies with. */
    void setCreator(KT_ControlFactory creator) { mCreator = creator; }
    KT_ControlFactory getCreator() const { return mCreator; }

    // ---- ports ------------------------------------------------------------------------------
    int32_t getNumPorts() const { return int32_t(mPorts.size()); }
    /** The port record, or null outside 0 to count - 1. */
    KT_ParameterPort* getPort(int32_t index) const;
    const KT_PortDefinition* getPortDefinition(int32_t index) const;
    /** The port whose definition is named `name`, or null. */
    KT_ParameterPort* findPort(const char* name) const;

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
    /** To the view interface (`view_setParameter`), then the info line. */
    virtual void sendParameterValue(int32_t portNumber, const void* value);
    /** Shows the bound parameter's long name and value text in the view manager's info line 0. */
    virtual void updateInfoLine(int32_t portNumber, const void* value);
    /** The value curve of the port's parameter: forward (control to parameter) or backward;
     *  rounded to whole numbers for discrete and reference parameters, to 0.01 otherwise. A free
     *  port answers x. */
    virtual float applyValueCurve(int32_t portNumber, bool forward, float x) const;

    /** The port's value; 0 (logged) outside the ports. */
    float getValue(int32_t portNumber) const;
    /** The bound parameter's range; 0 and 1 for a free port; 0 (logged) outside the ports. */
    float getMinValue(int32_t portNumber) const;
    float getMaxValue(int32_t portNumber) const;
    /** The bound record, or null. */
    const ParameterInfo* getParamInfo(int32_t portNumber) const;
    /** The data pointer last stored on a data port (null otherwise). */
    const void* getPortData(int32_t portNumber) const;
    /** The port's value as its formatter writes it (the "generic" rules without one); bounded,
     *  cut at `size`. Empty for a free port. */
    void formatPortValue(int32_t portNumber, char* text, size_t size) const;
    /** The text of the last `updateInfoLine`: "<long name>: <value text>". */
    const std::string& getInfoText() const { return mInfoText; }

    // ---- geometry and tree ------------------------------------------------------------------
    const KT_Rect& getBounds() const { return mBounds; }
    /** Moves and sizes the control alone (children keep theirs); redraws old and new areas. */
    virtual void setBounds(const KT_Rect& bounds);
    /** x and y relative to the parent control (absolute without one). */
    float getRelativeX() const;
    float getRelativeY() const;
    /** Moves the control and its subtree; with `siblingsToo` also every later sibling. */
    virtual void moveBy(float dx, float dy, bool siblingsToo);
    /** Attaches a child: with `relative` its bounds were relative to this control and become
     *  absolute; it takes the layer mask, registers with the view manager and shows or hides as
     *  this control does. */
    virtual void addChildControl(KT_ViewControl* child, uint32_t layerMask, bool relative);
    virtual bool isContainer() const { return mIsContainer; }
    /** The parent control, or null. */
    KT_ViewControl* getParentControl() const;
    /** Makes a "Label" child carrying the control's name, placed by the placement code (0 to
     *  35: horizontal code / 6, vertical code % 6), edit flag set, shown. Null when the view
     *  manager has no "Label" type. */
    virtual KT_ViewControl* createLabel(int32_t placementCode);
    virtual void setLabelText(const char* text);
    virtual const char* getLabelText() const;
    /** The text a label shows (a "Label" keeps its own; others: empty). */
    virtual void setText(const char* text) { mText = text != nullptr ? text : ""; }
    const std::string& getText() const { return mText; }
    /** A deep copy (its subtree too, ports bound as here) added to `parent` at the same place;
     *  null without a factory. */
    virtual KT_ViewControl* clone(int32_t flags, KT_ViewControl* parent);

    // ---- layers, flags, visibility ----------------------------------------------------------
    uint32_t getLayerMask() const { return mLayerMask; }
    void setLayerMask(uint32_t mask) { mLayerMask = mask; }
    /** Shows or hides the control for the layers of `layerMask`; `recursive` for its subtree. */
    virtual void setLayerVisible(bool visible, uint32_t layerMask, bool recursive);
    bool isVisible() const { return mVisible && (mControlFlags & kCtlHidden) == 0; }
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
    /** Draws the control (when visible and touching `area`) and then its children, in order;
     *  with `siblingsToo` also every later sibling. */
    virtual void drawTree(KT_Context& context, const KT_Rect& area, bool siblingsToo);
    /** Marks the control's rectangle dirty in the view manager. */
    virtual void redrawSelf();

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
    /** Moves the control and its subtree by dx, dy without redrawing. */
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
    KT_ViewControl* mLabel = nullptr;
    std::string mText;
    // Ports point into themselves, so each lives at a fixed address.
    std::vector<std::unique_ptr<KT_ParameterPort>> mPorts;
    std::vector<PortState> mPortStates;
    KT_View_Interface* mViewInterface = nullptr;
    std::string mInfoText;
};

/** As `findGuiObjectByName`, counting controls only. */
KT_ViewControl* findControlByName(KT_Tree* start, const char* inName);
