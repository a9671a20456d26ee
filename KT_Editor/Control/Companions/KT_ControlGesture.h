#pragma once
/**
 * `KT_ControlGesture`: the edit gesture around a change made on one control, apart from the
 * control itself. Opening it puts the control's automatable bound parameters in their edit state
 * (the host records the change as automation) and adds the undo records of its bound parameters
 * to the view manager's pending group; closing it ends the edit states, and the caller commits
 * the group. The control's input wrappers frame presses, double clicks and wheel runs with it;
 * typed value entry and a change made outside the control's own press (a cable dropped on it)
 * frame themselves with it.
 *
 * A `KT_ControlGesture` is made on the stack for one call and holds nothing but the control it
 * frames; whether a press or wheel run is open stays the control's.
 *
 * Thread contract: UI thread only.
 */
#include <cstdint>

class KT_ViewControl;

class KT_ControlGesture {
public:
    explicit KT_ControlGesture(KT_ViewControl& control)
        : mControl(control)
    {
    }

    /** Opens (true) or closes the edit state of the automatable bound ports. */
    void setEditStates(bool editing);
    /** Adds one record per bound port named `name` to the view manager's pending group (none
     *  for a parameter that asks for none, or whose type keeps no value). With `stateRecords` a
     *  state parameter (a preset selector) adds one "preset" record of the whole state instead,
     *  which covers every later port too. */
    void pushParameterUndo(const char* name, bool stateRecords);

private:
    KT_ViewControl& mControl;
};
