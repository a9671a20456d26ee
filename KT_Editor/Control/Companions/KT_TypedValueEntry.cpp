#include "KT_Editor/Control/Companions/KT_TypedValueEntry.h"

#include "KT_Editor/Control/Companions/KT_ControlGesture.h"
#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

/** Modifier bits of keys. */
constexpr uint32_t kTypedShift = 1;
constexpr uint32_t kTypedControl = 4;
/** Typed characters kept at most. */
constexpr size_t kMaxTyped = 10;

} // namespace

char KT_TypedValueEntry::sTypedText[16] = {};
bool KT_TypedValueEntry::sTyping = false;

bool KT_TypedValueEntry::applyTypedValue(float value)
{
    // A typed value is a gesture of its own, so that a host recording automation takes it and
    // one undo step covers it; inside a drag or wheel run the open gesture already does.
    const bool ownGesture = !mControl.mGestureActive && !mControl.mWheelActive;
    if (ownGesture) {
        KT_ControlGesture gesture(mControl);
        gesture.setEditStates(true);
        gesture.pushParameterUndo("Change Parameter", true);
    }
    mControl.changeParameterValue(0, &value);
    if (ownGesture) {
        KT_ControlGesture(mControl).setEditStates(false);
        if (KT_ViewMan* viewMan = mControl.editorViewMan())
            viewMan->commitUndo();
    }
    return true;
}

bool KT_TypedValueEntry::keyDown(int32_t key, uint32_t modifiers)
{
    if (!sTyping)
        sTypedText[0] = '\0';
    sTyping = false;
    if (mControl.getNumPorts() == 0 || !mControl.getPort(0)->isBound())
        return false;
    const ParameterInfo* record = mControl.getParamInfo(0);
    if (record == nullptr)
        return false;
    const int32_t type = record->type & 0xFF;
    if ((type != kPortDiscrete && type != kPortContinuous)
        || (record->flags & KT_PF_NoKeyStep) != 0)
        return false;

    if (key == '+' || key == '-') {
        const float* current = KT_PortValues(mControl).getParameterValue(0);
        if (current == nullptr) {
            if (key == '+')
                KT_STD::debugPrint("value is NULL");
            return false;
        }
        const float step = type == kPortContinuous && (modifiers & kTypedShift) != 0 ? 0.01f
            : (modifiers & kTypedControl) != 0                                       ? 10.f
                                                                                     : 1.f;
        const float value = key == '+' ? std::min(*current + step, record->maxValue)
                                       : std::max(*current - step, record->minValue);
        return applyTypedValue(value);
    }
    if (key == '.' || (key >= '0' && key <= '9')) {
        const size_t length = strnlen(sTypedText, sizeof(sTypedText) - 1);
        if (length < kMaxTyped) {
            sTypedText[length] = char(key);
            sTypedText[length + 1] = '\0';
        }
        sTyping = true;
        if (KT_ViewMan* viewMan = mControl.editorViewMan()) {
            if (KT_InfoLine* line = viewMan->getInfoLine(0)) {
                line->owner = nullptr;
                std::snprintf(line->label, sizeof(line->label), "%s", "Number");
                std::snprintf(line->text, sizeof(line->text), "%s", sTypedText);
                viewMan->postInfoLine(0, true);
            }
        }
        mControl.redrawSelf();
        return true;
    }
    if ((key == 3 || key == 13) && sTypedText[0] != '\0') {
        float value = 0.f;
        bool read = false;
        if (type == kPortDiscrete) {
            int whole = 0;
            read = std::sscanf(sTypedText, "%d", &whole) == 1;
            value = float(whole);
        } else {
            read = std::sscanf(sTypedText, "%f", &value) == 1;
        }
        sTypedText[0] = '\0';
        if (!read) {
            KT_STD::debugPrint("typed value not a number");
            return false;
        }
        return applyTypedValue(
            std::clamp(value, record->minValue, std::max(record->minValue, record->maxValue)));
    }
    return false;
}
