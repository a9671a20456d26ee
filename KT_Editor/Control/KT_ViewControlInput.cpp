// The control base's input: the wrappers the view manager calls for presses, drags, releases,
// wheel runs and keys (edit gestures and undo records around the control's own handlers in play
// mode, by `KT_ControlGesture`; in edit mode `KT_ControlEditing` moves and resizes the selection),
// and the undo records (the view manager keeps their groups, KT_ViewManUndo.cpp). Typed value entry
// is `KT_TypedValueEntry`'s.

#include "KT_Editor/Control/KT_ViewControl.h"

#include "KT_Editor/Control/Companions/KT_ControlEditing.h"
#include "KT_Editor/Control/Companions/KT_ControlGesture.h"
#include "KT_Editor/Control/Companions/KT_TypedValueEntry.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_UndoObject.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

/** The message that asks a container to show the layer of a child (after undo). */
constexpr int32_t kCtlInMsgShowChild = 92;

bool ctlInIsFloatType(int32_t type)
{
    return type == kPortDiscrete || type == kPortContinuous || type == kPortXY
        || type == kPortReference;
}

bool ctlInInside(const KT_ViewControl* control, const KT_ViewControl* subtree)
{
    for (const KT_Tree* node = control; node != nullptr; node = node->getParent())
        if (node == subtree)
            return true;
    return false;
}

/** The data block size of a data parameter: its maximum in whole bytes. */
size_t ctlInDataSize(const ParameterInfo& record)
{
    return record.maxValue >= 1.f && record.maxValue < 16777216.f ? size_t(record.maxValue) : 0;
}

} // namespace

// ---- undo records -------------------------------------------------------------------------------

KT_UndoObject::KT_UndoObject(const char* name)
    : KT_GuiObject(nullptr)
{
    setName(name);
}

void KT_UndoGroup::add(std::unique_ptr<KT_UndoObject> record)
{
    if (record == nullptr)
        return;
    record->begin();
    mRecords.push_back(std::move(record));
}

bool KT_UndoGroup::end()
{
    bool changed = false;
    for (const auto& record : mRecords)
        changed = record->end() || changed;
    return changed;
}

void KT_UndoGroup::undo()
{
    for (const auto& record : mRecords) {
        record->undo();
        record->setDone(false);
    }
}

void KT_UndoGroup::redo()
{
    for (const auto& record : mRecords) {
        record->redo();
        record->setDone(true);
    }
}

const char* KT_UndoGroup::name() const
{
    return mRecords.empty() ? "" : mRecords.front()->getName();
}

bool KT_UndoGroup::refersTo(const KT_ViewControl* subtree) const
{
    return std::any_of(mRecords.begin(), mRecords.end(),
        [subtree](const auto& record) { return record->refersTo(subtree); });
}

KT_ViewControl_BoundsUndo::KT_ViewControl_BoundsUndo(
    const char* name, KT_ViewControl* control, bool resize)
    : KT_UndoObject(name)
    , mControl(control)
    , mBefore(control->getBounds())
    , mAfter(control->getBounds())
    , mResize(resize)
{
}

bool KT_ViewControl_BoundsUndo::end()
{
    mAfter = mControl->getBounds();
    return mAfter.x != mBefore.x || mAfter.y != mBefore.y || mAfter.w != mBefore.w
        || mAfter.h != mBefore.h;
}

void KT_ViewControl_BoundsUndo::restore(const KT_Rect& target)
{
    const KT_Rect now = mControl->getBounds();
    const float dx = target.x - now.x;
    const float dy = target.y - now.y;
    if (mResize)
        mControl->resizeBy(-dx, -dy, (target.w - now.w) + dx, (target.h - now.h) + dy);
    else
        mControl->moveBy(dx, dy, false);
}

void KT_ViewControl_BoundsUndo::undo()
{
    restore(mBefore);
}

void KT_ViewControl_BoundsUndo::redo()
{
    restore(mAfter);
}

bool KT_ViewControl_BoundsUndo::refersTo(const KT_ViewControl* subtree) const
{
    return ctlInInside(mControl, subtree);
}

KT_ViewControl_LockUndo::KT_ViewControl_LockUndo(
    const char* name, KT_View_Interface* viewInterface, KT_ViewControl* control, int32_t ports)
    : KT_UndoObject(name)
    , mViewInterface(viewInterface)
    , mControl(control)
{
    for (int32_t i = 0; i < control->getNumPorts() && i < ports; ++i)
        if (const ParameterInfo* record = control->getParamInfo(i))
            mLocks.push_back({ record->ParamID, isLocked(record->ParamID), false });
}

bool KT_ViewControl_LockUndo::isLocked(int32_t parameter) const
{
    const ParameterInfo* record
        = mViewInterface != nullptr ? mViewInterface->getParameterInfo(parameter, false) : nullptr;
    return record != nullptr && (record->flags & KT_PF_Locked) != 0;
}

bool KT_ViewControl_LockUndo::end()
{
    bool changed = false;
    for (Lock& lock : mLocks) {
        lock.after = isLocked(lock.parameter);
        changed = changed || lock.after != lock.before;
    }
    return changed;
}

void KT_ViewControl_LockUndo::apply(bool before)
{
    if (mViewInterface == nullptr)
        return;
    for (const Lock& lock : mLocks)
        mViewInterface->lockParameter(mViewInterface->getParameterInfo(lock.parameter, false),
            (before ? lock.before : lock.after) ? 1 : 0);
    if (mControl != nullptr)
        mControl->redrawSelf();
}

void KT_ViewControl_LockUndo::undo()
{
    apply(true);
}

void KT_ViewControl_LockUndo::redo()
{
    apply(false);
}

bool KT_ViewControl_LockUndo::refersTo(const KT_ViewControl* subtree) const
{
    return ctlInInside(mControl, subtree);
}

KT_ViewControl_ParameterUndo::KT_ViewControl_ParameterUndo(const char* name,
    KT_View_Interface* viewInterface, const ParameterInfo* record, KT_ViewControl* control)
    : KT_UndoObject(name)
    , mViewInterface(viewInterface)
    , mControl(control)
    , mParameter(record->ParamID)
    , mType(record->type & 0xFF)
{
    const void* value = mViewInterface->getParameterValuePointer(mParameter);
    if (value == nullptr)
        return;
    if (ctlInIsFloatType(mType)) {
        mBefore = *static_cast<const float*>(value);
        mAfter = mBefore;
    } else if (mType == kPortComplex) {
        mDataSize = ctlInDataSize(*record);
        const auto* data = static_cast<const char*>(value);
        mDataBefore.assign(data, data + mDataSize);
    }
}

bool KT_ViewControl_ParameterUndo::end()
{
    const void* value = mViewInterface->getParameterValuePointer(mParameter);
    if (ctlInIsFloatType(mType)) {
        if (value == nullptr)
            return false;
        mAfter = *static_cast<const float*>(value);
        return mAfter != mBefore;
    }
    if (mType == kPortComplex) {
        if (value == nullptr || mDataSize < 1 || mDataBefore.size() != mDataSize)
            return false;
        const auto* data = static_cast<const char*>(value);
        if (std::memcmp(data, mDataBefore.data(), mDataSize) == 0)
            return false;
        mDataAfter.assign(data, data + mDataSize);
        return true;
    }
    return true;
}

void KT_ViewControl_ParameterUndo::send(bool before)
{
    if (ctlInIsFloatType(mType)) {
        const float value = before ? mBefore : mAfter;
        mViewInterface->setParameterFromEditor(mParameter, &value);
    } else if (mType == kPortComplex) {
        std::vector<char>& data = before ? mDataBefore : mDataAfter;
        if (!data.empty())
            mViewInterface->setParameterFromEditor(mParameter, data.data());
    }
    // A control on a layer that is not shown: its container brings the layer to the front.
    if (mControl != nullptr && !mControl->isVisible(true))
        if (KT_ViewControl* parent = mControl->getParentControl())
            parent->receiveMessage(mControl, kCtlInMsgShowChild, 0, mControl);
}

void KT_ViewControl_ParameterUndo::undo()
{
    send(true);
}

void KT_ViewControl_ParameterUndo::redo()
{
    send(false);
}

bool KT_ViewControl_ParameterUndo::refersTo(const KT_ViewControl* subtree) const
{
    return ctlInInside(mControl, subtree);
}

KT_ViewControl_DeleteUndo::KT_ViewControl_DeleteUndo(const char* name, KT_ViewControl* control)
    : KT_UndoObject(name)
    , mControl(control)
    , mParent(control->getParentControl())
    , mPrevious(control->getPrevSibling())
{
}

KT_ViewControl_DeleteUndo::~KT_ViewControl_DeleteUndo()
{
    // Out of the tree, the control belongs to this record.
    if (mRemoved && isDone())
        delete mControl;
}

void KT_ViewControl_DeleteUndo::remove()
{
    if (mRemoved)
        return;
    KT_ViewMan* viewMan = mControl->getViewMan();
    if (viewMan != nullptr)
        viewMan->detachControl(mControl);
    else
        mControl->unlink();
    // The view manager refuses its root controls: they stay.
    if (mControl->getParent() != nullptr || mControl->getPrevSibling() != nullptr)
        return;
    mControl->setControlFlags(
        mControl->getControlFlags() & ~uint32_t(kCtlSelected | kCtlInSelection));
    KT_ControlEditing(*mControl).setNextSelected(nullptr);
    KT_ControlEditing(*mControl).setDisposeFlag(true, false);
    mRemoved = true;
    if (mParent != nullptr)
        mParent->redrawSelf();
}

bool KT_ViewControl_DeleteUndo::end()
{
    remove();
    return mRemoved;
}

void KT_ViewControl_DeleteUndo::undo()
{
    if (!mRemoved || mParent == nullptr)
        return;
    // Back after the previous sibling when it is still the parent's, else first in the parent.
    KT_Tree* previous
        = mPrevious != nullptr && mPrevious->getParent() == mParent ? mPrevious : nullptr;
    if (previous != nullptr) {
        mControl->insertAfter(previous);
    } else if (KT_Tree* first = mParent->getFirstChild()) {
        mControl->insertBefore(first);
    } else {
        mParent->mFirstChild = mControl;
        mControl->mParent = mParent;
    }
    mRemoved = false;
    KT_ControlEditing(*mControl).setDisposeFlag(false, false);
    if (KT_ViewMan* viewMan = mControl->getViewMan())
        viewMan->reattachControl(mControl);
    else
        mControl->redrawSelf();
}

void KT_ViewControl_DeleteUndo::redo()
{
    remove();
}

bool KT_ViewControl_DeleteUndo::refersTo(const KT_ViewControl* subtree) const
{
    return ctlInInside(mControl, subtree) || ctlInInside(mParent, subtree)
        || (mPrevious != nullptr
            && ctlInInside(dynamic_cast<const KT_ViewControl*>(mPrevious), subtree));
}

KT_ViewControl_StateUndo::KT_ViewControl_StateUndo(
    const char* name, KT_View_Interface* viewInterface, KT_ViewControl* control)
    : KT_UndoObject(name)
    , mViewInterface(viewInterface)
    , mControl(control)
{
    KT_STD::debugPrint("KT_ViewControl_StateUndo");
    captureState(mBefore);
}

void KT_ViewControl_StateUndo::captureState(State& state)
{
    state.text = mViewInterface->getStateInfo("Presets");
    if (ModulePresetList* list = mViewInterface->findModulePresetList("Presets")) {
        state.presetName = list->getCurrentPresetName();
        state.presetSuffix = list->getCurrentPresetSuffix();
    }
}

bool KT_ViewControl_StateUndo::end()
{
    KT_STD::debugPrint("KT_ViewControl_StateUndo::end()");
    captureState(mAfter);
    return !mAfter.text.empty();
}

void KT_ViewControl_StateUndo::apply(const State& state)
{
    if (state.text.empty())
        return;
    mViewInterface->setStateInfo(
        reinterpret_cast<const char*>(state.text.data()), int32_t(state.text.size()), "Presets");
    if (ModulePresetList* list = mViewInterface->findModulePresetList("Presets"))
        list->setCurrentPreset(state.presetName, state.presetSuffix);
    if (KT_ViewMan* viewMan = mViewInterface->getViewMan())
        viewMan->requestFullRedraw();
}

void KT_ViewControl_StateUndo::undo()
{
    apply(mBefore);
}

void KT_ViewControl_StateUndo::redo()
{
    apply(mAfter);
}

bool KT_ViewControl_StateUndo::refersTo(const KT_ViewControl* subtree) const
{
    return ctlInInside(mControl, subtree);
}

// ---- presses, drags, releases -------------------------------------------------------------------

bool KT_ViewControl::handleMouseDown(const KT_Point& point, uint32_t modifiers)
{
    KT_TypedValueEntry::end();
    mPressPoint = point;
    mPressModifiers = modifiers;
    KT_ViewMan* viewMan = editorViewMan();

    if (isInEditMode())
        return KT_ControlEditing(*this).press(point, modifiers);

    // No record can be kept without a view manager: the press is declined.
    if (viewMan == nullptr)
        return false;
    mGestureActive = true;
    KT_ControlGesture(*this).setEditStates(true);
    KT_ControlGesture(*this).pushParameterUndo("Change Parameter", true);
    if (!mEnabled)
        return true;
    if (mouseDown(point, modifiers))
        return true;
    viewMan->commitUndo();
    KT_ControlGesture(*this).setEditStates(false);
    mGestureActive = false;
    return false;
}

void KT_ViewControl::handleMouseDrag(const KT_Point& point, uint32_t modifiers)
{
    if (isInEditMode()) {
        KT_ControlEditing(*this).drag(point);
        return;
    }
    if (mEnabled)
        mouseDrag(point, modifiers);
}

void KT_ViewControl::handleMouseUp(const KT_Point& point, uint32_t modifiers)
{
    if (isInEditMode()) {
        KT_ControlEditing(*this).release();
        return;
    }
    if (mEnabled)
        mouseUp(point, modifiers);
    if (mGestureActive)
        KT_ControlGesture(*this).setEditStates(false);
    mGestureActive = false;
    if (KT_ViewMan* viewMan = editorViewMan())
        viewMan->commitUndo();
}

void KT_ViewControl::handleDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    if (!mEnabled)
        return;
    // What a double click changes (a knob back to its default, a button's second press) is an
    // edit gesture of its own: the host sees it framed, and undo takes it back in one step.
    KT_ViewMan* viewMan = editorViewMan();
    const bool framed = viewMan != nullptr && !mGestureActive && !isInEditMode();
    if (framed) {
        KT_ControlGesture(*this).setEditStates(true);
        KT_ControlGesture(*this).pushParameterUndo("Change Parameter", true);
    }
    mouseDoubleClick(point, modifiers);
    if (framed) {
        viewMan->commitUndo();
        KT_ControlGesture(*this).setEditStates(false);
    }
}

bool KT_ViewControl::handleKeyDown(int32_t key, uint32_t modifiers)
{
    return mEnabled && keyDown(key, modifiers);
}

// ---- wheel --------------------------------------------------------------------------------------

void KT_ViewControl::mouseWheel(int32_t delta, uint32_t modifiers)
{
    if (KT_ViewControl* parent = getParentControl())
        parent->mouseWheel(delta, modifiers);
}

void KT_ViewControl::beginWheel()
{
    mWheelActive = true;
    if (mGestureActive || !mWantsWheelUndo)
        return;
    KT_ControlGesture(*this).setEditStates(true);
    KT_ControlGesture(*this).pushParameterUndo("Wheel Parameter", false);
}

void KT_ViewControl::endWheel()
{
    if (mWheelActive && mWantsWheelUndo && !mGestureActive) {
        KT_ControlGesture(*this).setEditStates(false);
        if (KT_ViewMan* viewMan = editorViewMan())
            viewMan->commitUndo();
    }
    mWheelActive = false;
}

bool KT_ViewControl::keyDown(int32_t key, uint32_t modifiers)
{
    return KT_TypedValueEntry(*this).keyDown(key, modifiers);
}
