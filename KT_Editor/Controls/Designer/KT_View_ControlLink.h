#pragma once
/**
 * `KT_View_ControlLink`, skin type "ControlLink" (28 x 28, its name label below it): a small
 * handle that joins two other controls, so that one gesture moves two parameters.
 *
 * Every press, drag, release, wheel step and double click on the link goes to both linked
 * controls through their own wrappers (edit gestures and undo records as if each had been
 * touched); with alt held at the press, the first one gets the drag mirrored about the press
 * point and moves the other way. Only a control that took the press gets the drag and the
 * release. A context click opens the parameter menu of both linked parameters (lock, MIDI
 * learn, wheel raster; the view manager opens it through `buildParameterMenu`). In the MIDI
 * learn pane the link learns both parameters to one controller. The active-state graphic stays
 * three timer ticks after the last gesture.
 *
 * The linked controls are chosen in the edit menu (knobs and sliders answer the listing
 * message) or named by the PROPERTY lines "linkedControl1" and "linkedControl2", which must come
 * after the named control's CONTROL line. A link never links itself or another link (refused,
 * logged), so a gesture cannot run round in a circle.
 *
 * The links are not owned. A linked control that leaves the editor's tree (deleted in edit mode,
 * or gone with a reloaded skin) is let go the next time the link looks: the link checks that it
 * is still in its own tree whenever any tree of the process has changed shape.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdint>
#include <vector>

class KT_View_ControlLink : public KT_ViewControl {
public:
    /** Broadcast to the controls: knobs and sliders add themselves to sub-menu `argument` (group
     *  16, themselves as data, ticked when they are `pointer`, a `KT_ViewControl*`). */
    static constexpr int32_t kMsgListLinkable = 179;
    enum : int32_t { kBackgroundGraphic = 0, kActiveGraphic = 1 };
    static constexpr int32_t kLinks = 2;
    /** Timer ticks the active state stays after a gesture. */
    static constexpr int32_t kActivityTicks = 3;
    /** Menu group of the items that list controls. */
    static constexpr int32_t kControlItemGroup = 16;
    static constexpr uint32_t kContextClick = 2;
    static constexpr uint32_t kAlt = 8;

    KT_CONTROL_TYPE()

    /** Named "ControlLink %d" by its id; on the timer. */
    KT_View_ControlLink(KT_ViewMan* viewMan, const KT_Rect& bounds);

    /** Learnable unless "isMidiLearnable" is "no". */
    bool isValueControl() const override { return mIsMidiLearnable; }
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

    // ---- the links ---------------------------------------------------------------------------
    /**
     * Links slot `index` (0 or 1) to `control` (null: none). The link itself and other links are
     * refused (logged), and so is a control outside the link's own tree; the slot is empty then.
     * Answers whether the slot holds `control`.
     */
    bool setLinkedControl(int32_t index, KT_ViewControl* control);
    /** The control of slot `index` while it is still in the link's tree, else null (and the slot
     *  is emptied when the control has gone for good). */
    KT_ViewControl* getLinkedControl(int32_t index) const;
    /** The port-0 parameters of the linked knobs and sliders, in link order; two are sorted by
     *  their long names. */
    void collectLinkedParameters(std::vector<const ParameterInfo*>& list) const;
    bool isActive() const { return mPressed || mActivity > 0; }
    bool isMenuOpen() const { return mMenuOpen; }
    int32_t getActivity() const { return mActivity; }

    // ---- control overrides ----------------------------------------------------------------------
    /** The dummy port's values are ignored. */
    void setParameterValue(int32_t portNumber, const void* value) override { }
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    /** A wheel run is one gesture of both linked controls. */
    void beginWheel() override;
    void endWheel() override;
    void timer() override;
    void draw(KT_Context& context) override;
    /** The items of the linked parameters: "Lock"/"Locked", the learn items, the raster. */
    void buildParameterMenu(int32_t menu) override;
    bool buildEditMenu(const KT_Point& point, bool show) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void collectLearnableParameters(std::vector<const ParameterInfo*>& list) const override;
    void drawMidiLearnOverlay(KT_Context& context, const MidiLearnQuery& query) override;
    void appendPropertyLines(std::string& out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;

private:
    /** Whether `control` lies in the forest the link itself is in (pointer identity only). */
    bool isInOwnTree(const KT_ViewControl* control) const;
    void lockLinkedKnobs(bool lock);
    void learnLinked(bool learn);

    struct Link {
        KT_ViewControl* control = nullptr;
        /** The control's object id when linked: an address used again is another control. */
        int32_t objectId = 0;
        /** The tree generation at which the control was last found in the tree. */
        uint64_t checkedAt = 0;
        /** The control took the running press. */
        bool pressed = false;
    };
    // The check of a link's control is a cache: looking at the link may refresh it.
    mutable Link mLinks[kLinks];
    KT_Point mDownPoint {};
    KT_Point mDragPoint {};
    bool mMenuOpen = false;
    bool mPressed = false;
    int32_t mActivity = 0;
    int32_t mLinkMenu[kLinks] {};
    bool mInvertFirst = false;
    bool mIsMidiLearnable = true;
    /** Set while a gesture is handed on: a gesture that comes back is dropped. */
    bool mForwarding = false;
};
