#pragma once
/**
 * `KT_TypedValueEntry`: typed value entry into a control's port 0, apart from the control
 * itself. Port 0 bound to a discrete or continuous parameter open to keys (without
 * `KT_PF_NoKeyStep`) takes '.' and digits (at most 10, shown in info line 0 as "Number"), Return
 * (3 or 13) to set the typed value clamped to the range, and '+' and '-' to step by 1 (10 with
 * control, 0.01 with shift on a continuous one). A value set is a gesture of its own
 * (`KT_ControlGesture`) unless a press or wheel run of the control is open.
 *
 * The typed text is one for the process (one keyboard): any key that is not a digit or '.', a
 * press and a new control end the entry. The control's `keyDown` hook runs it in the base; a
 * `KT_TypedValueEntry` is made on the stack for one call and holds nothing but the control.
 *
 * Thread contract: UI thread only.
 */
#include <cstdint>

class KT_ViewControl;
struct ParameterInfo;

class KT_TypedValueEntry {
public:
    explicit KT_TypedValueEntry(KT_ViewControl& control)
        : mControl(control)
    {
    }

    /** One key for the control's port 0; true when taken. */
    bool keyDown(int32_t key, uint32_t modifiers);

    /** The typed text of the running entry. */
    static const char* typedText() { return sTypedText; }
    static bool isTyping() { return sTyping; }
    /** Ends the running entry (its text is dropped at the next key). */
    static void end() { sTyping = false; }

private:
    /** Sets port 0 to `value` and takes the key. */
    bool applyTypedValue(float value);

    static char sTypedText[16];
    static bool sTyping;

    KT_ViewControl& mControl;
};
