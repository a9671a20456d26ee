#include "KT_Editor/Control/Companions/KT_ControlGesture.h"

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_UndoObject.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_Types.h"

#include <memory>

namespace {

/** A parameter whose gestures record the whole instrument state (a preset selector). */
constexpr int32_t kGestureStateUndoFlag = KT_PF_StateGesture;
/** A parameter whose gestures record nothing. */
constexpr int32_t kGestureNoUndoFlag = KT_PF_NoUndo;

bool gestureRecordsValue(int32_t type)
{
    return type == kPortDiscrete || type == kPortContinuous || type == kPortXY
        || type == kPortComplex || type == kPortReference;
}

} // namespace

void KT_ControlGesture::setEditStates(bool editing)
{
    KT_View_Interface* vi = mControl.viewInterface();
    if (vi == nullptr)
        return;
    for (int32_t i = 0; i < mControl.getNumPorts(); ++i) {
        if (!mControl.getPort(i)->isBound())
            continue;
        const ParameterInfo* record = mControl.getParamInfo(i);
        if (record != nullptr && (record->flags & KT_PF_Automatable) != 0)
            vi->setParameterEditState(record->ParamID, editing);
    }
}

void KT_ControlGesture::pushParameterUndo(const char* name, bool stateRecords)
{
    KT_ViewMan* viewMan = mControl.editorViewMan();
    KT_View_Interface* vi = mControl.viewInterface();
    if (viewMan == nullptr || vi == nullptr)
        return;
    for (int32_t i = 0; i < mControl.getNumPorts(); ++i) {
        if (!mControl.getPort(i)->isBound())
            continue;
        const ParameterInfo* record = mControl.getParamInfo(i);
        if (record == nullptr)
            continue;
        if (stateRecords && (record->flags & kGestureStateUndoFlag) != 0) {
            // The whole state covers every later port too.
            viewMan->addUndoObject(
                std::make_unique<KT_ViewControl_StateUndo>("preset", vi, &mControl));
            return;
        }
        if ((record->flags & kGestureNoUndoFlag) == 0 && gestureRecordsValue(record->type & 0xFF))
            viewMan->addUndoObject(
                std::make_unique<KT_ViewControl_ParameterUndo>(name, vi, record, &mControl));
    }
}
