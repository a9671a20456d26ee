// The event router: window points to view units, the control under the pointer, the tracked,
// hover, wheel and focus controls, selection and cloning clicks in edit mode, the wheel gesture,
// double clicks, and the keys (text input, edit-mode hot keys, tracked control, arrow-key
// navigation, focus).

#include "KT_Editor/ViewMan/KT_EventRouter.h"

#include "KT_Editor/Control/Companions/KT_ControlEditing.h"
#include "KT_Editor/Control/KT_RootView.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Controls/Text/KT_View_TextField.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ControlWalk.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <cmath>
#include <cstring>

namespace {

/** Clears the event guard when an event's handling ends, also by an exception. */
struct EvtGuardScope {
    bool& flag;
    ~EvtGuardScope() { flag = false; }
};

/** The code of alt in the modifier bits, and of control and the Windows key. */
constexpr uint32_t kEvtShift = 1;
constexpr uint32_t kEvtWindowsKey = 2;
constexpr uint32_t kEvtControl = 4;
constexpr uint32_t kEvtAlt = 8;
constexpr int32_t kEvtToolPriority = 100;
/** The root pane's message for the count of editor opens (an edit tool opened). */
constexpr int32_t kEvtMsgViewInitialized = 67;

/** Events reach a control through the control base's wrappers. */
KT_ViewControl* evtOf(KT_ViewControl* control)
{
    return control;
}

bool evtContains(const KT_Rect& r, const KT_Point& p)
{
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

KT_Point evtCentre(const KT_Rect& r)
{
    return { r.x + r.w / 2.f, r.y + r.h / 2.f };
}

} // namespace

KT_EventRouter::KT_EventRouter(KT_ViewMan& owner)
    : mOwner(owner)
{
}

KT_EventRouter::~KT_EventRouter() = default;

// ---- points and look-ups ------------------------------------------------------------------------

void KT_EventRouter::setWindowOrigin(const KT_Point& origin)
{
    const KT_ViewControl* rootControl = mOwner.getRootControl();
    const KT_Rect root = rootControl != nullptr ? rootControl->getBounds() : KT_Rect {};
    mWindowOrigin = { origin.x - root.x, origin.y - root.y };
}

KT_Point KT_EventRouter::toViewPoint(const KT_Point& windowPoint) const
{
    float x = windowPoint.x - mWindowOrigin.x;
    float y = windowPoint.y - mWindowOrigin.y;
    const float scale = mOwner.getScale();
    if (scale != 1.f && scale > 0.f) {
        x *= 1.f / scale;
        y *= 1.f / scale;
    }
    return { std::round(x), std::round(y) };
}

KT_ViewControl* KT_EventRouter::controlUnder(const KT_Point& p) const
{
    KT_ViewControl* root = mOwner.getRootControl();
    return root != nullptr ? root->getControlInPoint(p, false, nullptr) : nullptr;
}

bool KT_EventRouter::isExcluded(const KT_Point& p) const
{
    const KT_Rect& excluded = mOwner.getExcludedRect();
    return excluded.w > 0.f && evtContains(excluded, p);
}

KT_ViewControl* KT_EventRouter::findControlAt(const KT_Point& windowPoint)
{
    const KT_Point p = toViewPoint(windowPoint);
    if (isExcluded(p))
        return nullptr;
    return controlUnder(p);
}

void KT_EventRouter::forget(const KT_ViewControl* subtree)
{
    auto gone = [subtree](const KT_ViewControl* c) {
        return c != nullptr && (subtree == nullptr || KT_ControlWalk::isInside(c, subtree));
    };
    if (gone(mTrackedControl)) {
        mTrackedControl = nullptr;
        mMouseDown = false;
    }
    if (gone(mHoverControl)) {
        mHoverControl = nullptr;
        mHoverAccepted = false;
    }
    if (gone(mWheelControl)) {
        mWheelControl = nullptr;
        mWheelCountdown = 0;
    }
    if (gone(mNavigationAnchor))
        mNavigationAnchor = nullptr;
    if (gone(mFocusControl))
        mFocusControl = nullptr;
}

// ---- tracked, wheel and focus controls -------------------------------------------------------

void KT_EventRouter::commitPendingUndo()
{
    mOwner.undoHistory().setKeyMoveDeferred(false);
    mOwner.undoHistory().commit();
}

void KT_EventRouter::setTrackedControl(KT_ViewControl* control)
{
    if (mOwner.undoHistory().isKeyMoveDeferred() || mOwner.undoHistory().isGestureDeferred())
        commitPendingUndo();
    if (mOwner.getRootControl() == nullptr)
        return;
    KT_ViewControl* previous = mTrackedControl;
    mTrackedControl = control;
    if (previous != nullptr && previous != control)
        previous->redrawSelf();
    if (control == nullptr)
        return;
    if (!control->isInEditMode() && mOwner.isKeyControlEnabled()
        && control->isKeyboardControllable()) {
        // The focus mark follows the control the keys now reach.
        mFocusControl = control;
        control->redrawSelf();
    }
    if (KT_ViewControl* events = evtOf(control))
        events->becameTracked();
}

void KT_EventRouter::setWheelControl(KT_ViewControl* control)
{
    if (mWheelControl != nullptr && mWheelControl != control)
        if (KT_ViewControl* events = evtOf(mWheelControl))
            events->endWheel();
    mWheelControl = control;
    mWheelCountdown = control != nullptr ? kWheelGestureTicks : 0;
    // The steps of a wheel gesture gather in one pending group, which the control's end of
    // wheel commits.
    mOwner.undoHistory().setGestureDeferred(control != nullptr);
}

void KT_EventRouter::tickWheelGesture()
{
    if (mWheelControl == nullptr || mWheelCountdown <= 0)
        return;
    if (--mWheelCountdown == 0)
        setWheelControl(nullptr);
}

// ---- the mouse ----------------------------------------------------------------------------------

bool KT_EventRouter::handleMouseDown(const KT_Point& windowPoint, uint32_t modifiers)
{
    // A click beside the open text field ends its input first.
    if (mOwner.getTextField() != nullptr
        && !evtContains(mOwner.getTextField()->getBounds(), toViewPoint(windowPoint)))
        mOwner.commitTextInput();
    if (mEventsBlocked)
        return false;
    if (mEventGuard) {
        KT_STD::debugPrint("not taking handleMouseDown Event");
        return false;
    }
    mEventGuard = true;
    mModifiers = modifiers;
    const EvtGuardScope guard { mEventGuard };

    const KT_Point p = toViewPoint(windowPoint);
    mLastMousePoint = p;
    setWheelControl(nullptr);
    if (isExcluded(p))
        return false;
    if (mTimedSetupPending) {
        KT_STD::debugPrint("omg... handleMouseDown during timed setup");
        return false;
    }
    if (mOwner.isDrawingSuspended()) {
        KT_STD::debugPrint("omg... handleMouseDown during absolutelyNoDrawing");
        return false;
    }
    if (mMouseDown && mTrackedControl != nullptr) {
        KT_STD::debugPrint("dragging was interrupted. sending mouse up");
        if (KT_ViewControl* events = evtOf(mTrackedControl))
            events->handleMouseUp(p, modifiers);
    }
    mMouseDown = false;
    mPaintSelectActive = false;
    mNavigationDirection = kNavNone;
    KT_ViewControl* hit = controlUnder(p);
    setTrackedControl(hit);
    if (mTrackedControl == nullptr)
        return false;

    // The click hook of the view interface (automatable parameters) comes with the host
    // context menus; until then the click goes to the control.
    if (mTrackedControl->isInEditMode() && (modifiers & kEvtWindowsKey) == 0) {
        bool answer = false;
        if (handleEditModeMouseDown(modifiers, answer))
            return answer;
    }
    KT_ViewControl* tracked = mTrackedControl;
    KT_ViewControl* events = evtOf(tracked);
    mMouseDown = events != nullptr && events->handleMouseDown(p, modifiers);
    // A context click the control left alone opens its parameter menu.
    if (!mMouseDown && (modifiers & kEvtWindowsKey) != 0 && mTrackedControl == tracked
        && !tracked->isInEditMode())
        mOwner.menus().openParameterMenu(tracked, p);
    // The control's handler may have deleted or replaced it.
    if (mTrackedControl == tracked && tracked->getNumPorts() > 0) {
        if (const ParameterInfo* record = tracked->getParamInfo(0)) {
            mLastParameterRecord = record;
            ++mParameterPressCount;
        }
    }
    return mMouseDown;
}

bool KT_EventRouter::handleEditModeMouseDown(uint32_t modifiers, bool& answer)
{
    KT_ViewControl* control = mTrackedControl;
    if ((modifiers & kEvtShift) != 0) {
        if (control == mOwner.getRootPane()) {
            answer = false;
            return true;
        }
        const bool selected = (control->getControlFlags() & kCtlSelected) == 0;
        KT_ControlWalk::setSelected(*control, selected);
        mOwner.rebuildSelection();
        if (selected)
            if (KT_ViewControl* events = evtOf(control))
                events->becameSelected();
        mPaintSelectValue = selected;
        mPaintSelectActive = true;
        // The drag paints this state over the siblings it passes.
        mMouseDown = true;
        answer = true;
        return true;
    }
    bool justSelected = false;
    if ((control->getControlFlags() & kCtlSelected) != 0) {
        // A control of a group moves its group.
        int32_t depth = 0;
        while ((control->getControlFlags() & kCtlInSelection) != 0
            && depth++ < KT_ControlWalk::kMaxVisits) {
            KT_ViewControl* parent = control->getParentControl();
            if (parent == nullptr)
                break;
            control = parent;
        }
        if (control != mTrackedControl)
            setTrackedControl(control);
    } else {
        mOwner.clearSelection();
        if (control != mOwner.getRootPane())
            mOwner.selectControl(control, true);
        justSelected = (control->getControlFlags() & kCtlSelected) != 0;
        // A plain click selects as shift and Tab do: the inspector shows the new control.
        if (justSelected)
            if (KT_ViewControl* events = evtOf(control))
                events->becameSelected();
    }
    if ((modifiers & kEvtControl) != 0 && mOwner.getSelectionHead() != nullptr) {
        KT_ViewControl* original = mOwner.getSelectionHead();
        if (original->getCreator() == nullptr) {
            KT_STD::debugPrint("%s cannot be copied", original->getName());
        } else {
            mCloneLinked = (modifiers & kEvtAlt) != 0;
            KT_ViewControl* copy = original->clone(false, nullptr, 0.f, 0.f);
            mOwner.rebuildSelection();
            if (copy != nullptr)
                setTrackedControl(copy);
            mCloneLinked = false;
        }
    } else if (justSelected && mOwner.isPaintSelectOn()) {
        mPaintSelectActive = true;
        mPaintSelectValue = true;
        mMouseDown = true;
        answer = true;
        return true;
    }
    return false;
}

void KT_EventRouter::handleDoubleClick(const KT_Point& windowPoint, uint32_t modifiers)
{
    if (mEventsBlocked)
        return;
    if (mEventGuard) {
        KT_STD::debugPrint("not taking handleDoubleClick Event");
        return;
    }
    mEventGuard = true;
    mModifiers = modifiers;
    const KT_Point p = toViewPoint(windowPoint);
    KT_ViewControl* hit = controlUnder(p);
    if (hit != nullptr) {
        const KT_ControlTypeInfo* type = hit->getTypeName();
        const bool label = type != nullptr && std::strcmp(type->typeName, "Label") == 0;
        if (!hit->isInEditMode() || label || hit->takesEditDoubleClick()) {
            if (KT_ViewControl* events = evtOf(hit))
                events->handleDoubleClick(p, modifiers);
        } else {
            mOwner.renameControl(hit);
        }
    }
    commitPendingUndo();
    mEventGuard = false;
}

void KT_EventRouter::handleMouseDrag(const KT_Point& windowPoint)
{
    if (!mMouseDown) {
        handleMouseHover(windowPoint);
        return;
    }
    if (mEventsBlocked)
        return;
    if (mInDrag) {
        KT_STD::debugPrint("MOUSE DRAGS TWICE");
        return;
    }
    mInDrag = true;
    const KT_Point p = toViewPoint(windowPoint);
    if (mPaintSelectActive) {
        KT_ViewControl* hit = controlUnder(p);
        if (hit == nullptr) {
            KT_STD::debugPrint("nControl = NULL");
        } else if (mTrackedControl != nullptr && hit != mTrackedControl
            && hit->getParent() == mTrackedControl->getParent()
            && ((hit->getControlFlags() & kCtlSelected) != 0) != mPaintSelectValue) {
            KT_ControlWalk::setSelected(*hit, mPaintSelectValue);
            mOwner.rebuildSelection();
        }
    } else if (mTrackedControl != nullptr) {
        mLastMousePoint = p;
        if (KT_ViewControl* events = evtOf(mTrackedControl))
            events->handleMouseDrag(p, mModifiers);
    }
    mInDrag = false;
}

void KT_EventRouter::handleMouseUp(const KT_Point& windowPoint)
{
    if (!mMouseDown) {
        mEventGuard = false;
        KT_STD::debugPrint("MouseUp Without Tracking");
        return;
    }
    if (mEventsBlocked)
        return;
    const KT_Point p = toViewPoint(windowPoint);
    mLastMousePoint = p;
    if (mTrackedControl != nullptr && !mPaintSelectActive)
        if (KT_ViewControl* events = evtOf(mTrackedControl))
            events->handleMouseUp(p, mModifiers);
    commitPendingUndo();
    mMouseDown = false;
    mEventGuard = false;
}

void KT_EventRouter::handleMouseWheel(
    const KT_Point& windowPoint, uint32_t modifiers, int32_t delta)
{
    if (mEventsBlocked || mEventGuard)
        return;
    mEventGuard = true;
    mModifiers = modifiers;
    const KT_Point p = toViewPoint(windowPoint);
    mLastMousePoint = p;
    if (!isExcluded(p)) {
        if (mWheelControl != nullptr && evtContains(mWheelControl->getBounds(), p)) {
            KT_ViewControl* events = evtOf(mWheelControl);
            if (events != nullptr) {
                events->mouseWheel(delta, modifiers);
                if (events->wantsWheelUndo())
                    mWheelCountdown = kWheelGestureTicks;
            }
        } else {
            setWheelControl(nullptr);
            KT_ViewControl* hit = controlUnder(p);
            if (KT_ViewControl* events = evtOf(hit)) {
                events->beginWheel();
                events->mouseWheel(delta, modifiers);
                if (events->wantsWheelUndo())
                    setWheelControl(hit);
            }
        }
        if (!mOwner.undoHistory().isGestureDeferred())
            commitPendingUndo();
    }
    mEventGuard = false;
}

void KT_EventRouter::handleMouseHover(const KT_Point& windowPoint)
{
    if (mEventsBlocked)
        return;
    const KT_Point p = toViewPoint(windowPoint);
    setWheelControl(nullptr);
    if (isExcluded(p))
        return;
    if (mTimedSetupPending) {
        KT_STD::debugPrint("omg... handleMouseHover during timed setup");
        return;
    }
    if (mOwner.isDrawingSuspended()) {
        KT_STD::debugPrint("omg... handleMouseHover during absolutelyNoDrawing");
        return;
    }
    if (mMouseDown) {
        KT_STD::debugPrint("dragging was interrupted. sending mouse up");
        return;
    }
    KT_ViewControl* hit = controlUnder(p);
    mHoverPoint = p;
    if (hit == mHoverControl) {
        if (mHoverAccepted && hit != nullptr)
            if (KT_ViewControl* events = evtOf(hit))
                events->mouseHover(p);
        return;
    }
    if (mHoverAccepted && mHoverControl != nullptr)
        if (KT_ViewControl* events = evtOf(mHoverControl))
            events->mouseLeave();
    mHoverControl = nullptr;
    mHoverAccepted = false;
    if (hit != nullptr) {
        KT_ViewControl* events = evtOf(hit);
        mHoverAccepted = events != nullptr && events->mouseEnter(p);
        mHoverControl = hit;
    }
}

// Double clicks: the window has no double-click events of its own, so two mouse-downs at the
// same point within the double-click time make one.
bool KT_EventRouter::handleWindowMouseDown(const KT_Point& p, uint32_t modifiers, int64_t timeMs)
{
    const int64_t since = timeMs - mLastClickTime;
    if (mHasLastClick && p.x == mLastClickPoint.x && p.y == mLastClickPoint.y && since >= 0
        && since <= kDoubleClickMs) {
        // The remembered click stays: a third click soon after the first is a double click too.
        handleDoubleClick(p, modifiers);
        return false;
    }
    mHasLastClick = true;
    mLastClickPoint = p;
    mLastClickTime = timeMs;
    const bool tracking = handleMouseDown(p, modifiers);
    // A menu the press opened holds the pointer now (its release goes to the menu): the
    // control's gesture ends here, where it began, and nothing drags.
    if (tracking && mOwner.menus().isPending()) {
        handleMouseUp(p);
        return false;
    }
    return tracking;
}

// ---- keys ---------------------------------------------------------------------------------------

bool KT_EventRouter::handleTextInputKey(int32_t keyCode, uint32_t)
{
    // Text inputs (state 1 or 2: open; 4: only Escape aborts) come with the menus.
    if (mOwner.getTextInputState() == 1 || mOwner.getTextInputState() == 2)
        return keyCode == 13 || keyCode == 27;
    if (mOwner.getTextInputState() == 4)
        return keyCode == 27;
    return false;
}

bool KT_EventRouter::sendKeyToFocus(int32_t keyCode, uint32_t modifiers)
{
    KT_ViewControl* events = evtOf(mFocusControl);
    return events != nullptr && events->keyDown(keyCode, modifiers);
}

bool KT_EventRouter::pressEditKey(int32_t keyCode, uint32_t modifiers)
{
    if ((modifiers & kEvtAlt) != 0 && (keyCode == 'r' || keyCode == 'u')) {
        if (keyCode == 'u')
            mOwner.undoHistory().undo();
        else
            mOwner.undoHistory().redo();
        return true;
    }
    if (!mOwner.isSkinEditingAvailable())
        return false;
    const bool taken = handleEditModeKey(keyCode, modifiers);
    if (!mOwner.undoHistory().isKeyMoveDeferred())
        commitPendingUndo();
    if (mOwner.hasDirtyRects())
        mOwner.redraw(nullptr);
    return taken;
}

bool KT_EventRouter::handleKeyEvent(int32_t keyCode, uint32_t modifiers)
{
    mLastKeyCode = keyCode;
    if (mOwner.wantsKeyboardFocus())
        return mOwner.handleTextKey(keyCode, modifiers, nullptr);
    if (mEventsBlocked)
        return handleTextInputKey(keyCode, modifiers);
    // Escape answers an open box that can be cancelled.
    const KT_View_IModalMessageBox* box = mOwner.messageBoxes().getCurrent();
    if (keyCode == 27 && box != nullptr && !box->isClosed() && box->hasAbortButton())
        return mOwner.messageBoxes().answer(KT_View_BaseModalMessageBox::kAbortCommand);
    if (mEventGuard) {
        KT_STD::debugPrint("not taking Key Event");
        return false;
    }
    mEventGuard = true;
    mModifiers = modifiers;
    const EvtGuardScope guard { mEventGuard };
    KT_STD::debugPrint("KT_EventRouter::handleKeyEvent");

    if (mOwner.getExcludedRect().w > 0.f)
        return false;
    if (mMouseDown && mTrackedControl != nullptr) {
        KT_STD::debugPrint("no key events while mousing please!");
        return false;
    }
    if (((modifiers & kEvtAlt) != 0 && (keyCode == 'r' || keyCode == 'u'))
        || mOwner.isSkinEditingAvailable())
        return pressEditKey(keyCode, modifiers);
    if (mTrackedControl == nullptr)
        return sendKeyToFocus(keyCode, modifiers);
    if (KT_ViewControl* events = evtOf(mTrackedControl))
        if (events->handleKeyDown(keyCode, modifiers))
            return true;
    if (keyCode < 28 || keyCode > 31) {
        mNavigationDirection = kNavNone;
        return sendKeyToFocus(keyCode, modifiers);
    }
    return navigateByKey(keyCode, modifiers);
}

bool KT_EventRouter::handleEditModeKey(int32_t keyCode, uint32_t modifiers)
{
    switch (keyCode) {
    case 8:
        if (mOwner.getSelectionHead() != nullptr) {
            if (mOwner.undoHistory().isKeyMoveDeferred())
                commitPendingUndo();
            deleteControl(mOwner.getSelectionHead());
            // The deletion happens as its record is committed.
            commitPendingUndo();
            mOwner.rebuildSelection();
        }
        return true;
    case 9: {
        KT_ViewControl* current = mOwner.getSelectionHead();
        if (current == nullptr || mOwner.hasMultiSelection())
            return true;
        KT_ViewControl* parent = current->getParentControl();
        KT_ViewControl* next = nullptr;
        KT_Tree* node = current->getNextSibling();
        for (int32_t n = 0; n < KT_ControlWalk::kMaxVisits; ++n) {
            if (node == nullptr)
                node = parent != nullptr ? parent->getFirstChild() : nullptr;
            if (node == nullptr || node == current)
                break;
            auto* candidate = dynamic_cast<KT_ViewControl*>(node);
            if (candidate != nullptr && candidate->isVisible()) {
                next = candidate;
                break;
            }
            node = node->getNextSibling();
        }
        if (next != nullptr) {
            KT_ControlWalk::setSelected(*current, false);
            mOwner.selectControl(next, true);
            if (KT_ViewControl* events = evtOf(next))
                events->becameSelected();
        }
        return true;
    }
    case 27:
        mOwner.setEditMode(!mOwner.isEditMode());
        return true;
    case 28:
    case 29:
    case 30:
    case 31: {
        static constexpr float kMoves[4][2]
            = { { -1.f, 0.f }, { 1.f, 0.f }, { 0.f, -1.f }, { 0.f, 1.f } };
        if (mOwner.getSelectionHead() == nullptr)
            return true;
        // The first move of a series opens the group its later moves join.
        if (!mOwner.undoHistory().isKeyMoveDeferred())
            KT_ControlEditing(*mOwner.getSelectionHead()).pushEditUndo("move", 1, false, false);
        mOwner.undoHistory().setKeyMoveDeferred(true);
        const float* d = kMoves[keyCode - 28];
        mOwner.getSelectionHead()->moveBy(d[0], d[1], false, true);
        return true;
    }
    case 'C':
        toggleToolPane("*i*Colours", "opening Colours Panel!", "no ColoursPane detected!", false);
        return true;
    case 'L':
        toggleToolPane(
            "*i*CompLayerPane", "opening Composite Layer!", "no CompositeLab detected!", false);
        return true;
    case 'c':
        toggleToolPane("*i*GradientLab", "opening ColourLab!", "no colourlab detected!", false);
        return true;
    case 'l':
        toggleToolPane("*i*CompLayerMan", "opening Layers!", "no CompositeLayers detected!", false);
        return true;
    case 's':
        toggleToolPane("editShapeLabPane", nullptr, nullptr, false);
        return true;
    case 't':
        toggleToolPane("*i*TreeViewPane", "opening Tree View!", "no TreeViewPane detected!", false);
        return true;
    case 'x':
        toggleToolPane("*i*XFormTools", nullptr, "no XForms tool available", true);
        return true;
    case 'i':
        toggleToolPane("*i*Inspector", nullptr, nullptr, true);
        return true;
    case 'f':
        mOwner.setPaintSelect(!mOwner.isPaintSelectOn());
        return true;
    case 'h':
        mOwner.setConstructionHistory(!mOwner.getConstructionHistory());
        return true;
    case 'g':
        if (mOwner.getRootPane() != nullptr)
            mOwner.getRootPane()->receiveMessage(&mOwner, KT_RootView::kMsgToggleGrid, 0, nullptr);
        return true;
    default: {
        KT_ViewControl* events = evtOf(mTrackedControl);
        return events != nullptr && events->keyDown(keyCode, modifiers);
    }
    }
}

void KT_EventRouter::toggleToolPane(
    const char* name, const char* opening, const char* missing, bool tellRoot)
{
    KT_ViewControl* pane = mOwner.getRootControl() != nullptr
        ? findControlByName(mOwner.getRootControl(), name)
        : nullptr;
    if (pane == nullptr) {
        if (missing != nullptr)
            KT_STD::debugPrint("%s", missing);
        return;
    }
    if (pane->isVisible()) {
        pane->setLayerVisible(false, 0xFFFFFFFFu, false);
        return;
    }
    if (opening != nullptr)
        KT_STD::debugPrint("%s", opening);
    pane->setLayerVisible(true, 0xFFFFFFFFu, false);
    if (pane->getPriority() < kEvtToolPriority)
        pane->setPriority(kEvtToolPriority);
    pane->redrawSelf();
    if (tellRoot && mOwner.getRootPane() != nullptr)
        mOwner.getRootPane()->receiveMessage(
            &mOwner, kEvtMsgViewInitialized, mOwner.getUiOpCount(), nullptr);
}

void KT_EventRouter::deleteControl(KT_ViewControl* control)
{
    if (control == nullptr || control == mOwner.getRootPane() || control == mOwner.getEditRoot()
        || control == mOwner.getRootControl())
        return;
    // A "delete control" record: the control leaves the tree when the group is committed.
    KT_ControlEditing(*control).deleteControl();
}

bool KT_EventRouter::navigateByKey(int32_t keyCode, uint32_t modifiers)
{
    KT_ViewControl* tracked = mTrackedControl;
    const int32_t direction = keyCode == 28 ? kNavLeft
        : keyCode == 29                     ? kNavRight
        : keyCode == 30                     ? kNavUp
                                            : kNavDown;
    const bool horizontal = direction == kNavLeft || direction == kNavRight;
    const bool sameAxis = horizontal
        ? (mNavigationDirection == kNavLeft || mNavigationDirection == kNavRight)
        : (mNavigationDirection == kNavUp || mNavigationDirection == kNavDown);
    if (!sameAxis || mNavigationAnchor == nullptr)
        mNavigationAnchor = tracked;
    mNavigationDirection = direction;

    // The band of the anchor keeps a run of presses on one line or column.
    const KT_Rect& a = mNavigationAnchor->getBounds();
    const KT_Rect& t = tracked->getBounds();
    KT_Rect area {};
    switch (direction) {
    case kNavLeft:
        area = { t.x - 1000.f, a.y - a.h / 4.f, 1000.f, 1.5f * a.h };
        break;
    case kNavRight:
        area = { t.x + t.w, a.y - a.h / 4.f, 1000.f, 1.5f * a.h };
        break;
    case kNavUp:
        area = { a.x - a.w / 4.f, t.y - 1000.f, 1.5f * a.w, 1000.f };
        break;
    default:
        area = { a.x - a.w / 4.f, t.y + t.h, 1.5f * a.w, 1000.f };
        break;
    }
    const KT_Point from = evtCentre(t);
    KT_ViewControl* nearest = nullptr;
    float best = 0.f;
    KT_ControlWalk::walk(
        mOwner.getRootControl(),
        [&](KT_ViewControl& c) {
            if (&c == tracked || !c.isKeyboardControllable())
                return;
            const KT_Point centre = evtCentre(c.getBounds());
            if (!evtContains(area, centre))
                return;
            const float distance = std::hypot(centre.x - from.x, centre.y - from.y);
            if (nearest == nullptr || distance < best) {
                nearest = &c;
                best = distance;
            }
        },
        true);
    if (nearest == nullptr) {
        sendKeyToFocus(keyCode, modifiers);
        return true;
    }
    KT_ViewControl* hit = mOwner.getRootControl()->getControlInPoint(
        evtCentre(nearest->getBounds()), false, nullptr);
    if (hit == nullptr)
        hit = nearest;
    KT_STD::debugPrint("nearest is %s", hit->getName());
    // The display follows the new focus: its parameter's value is sent once more.
    if (hit->getNumPorts() > 0 && hit->getPort(0)->isBound()
        && mOwner.getViewInterface() != nullptr) {
        if (const ParameterInfo* record = hit->getParamInfo(0))
            if (const void* value
                = mOwner.getViewInterface()->getParameterValuePointer(record->ParamID))
                mOwner.getViewInterface()->setParameterFromEditor(record->ParamID, value);
    }
    setTrackedControl(hit);
    hit->redrawSelf();
    return true;
}
