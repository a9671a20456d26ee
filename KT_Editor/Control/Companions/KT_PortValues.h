#pragma once
/**
 * `KT_PortValues`: what a control's ports show, apart from the control itself. The bound
 * parameter's range and current value, the value curve between the control's position and the
 * parameter's value, a data port's last data, a port's value as text, the port found by name,
 * and info line 0 with the text of the last value shown.
 *
 * Binding the ports and moving values through them (`connectParameterPort`, `setParameterValue`,
 * `changeParameterValue`, `sendParameterValue`, `updateInfoLine`) stay the control's hooks,
 * which types override; they ask here. A `KT_PortValues` is made on the stack for one call and
 * holds nothing but the control whose ports it reads.
 *
 * Thread contract: UI thread only.
 */
#include <cstddef>
#include <cstdint>
#include <string>

class KT_View_Interface;
class KT_ViewControl;
class KT_ViewMan;
struct KT_ParameterPort;
struct ParameterInfo;

class KT_PortValues {
public:
    explicit KT_PortValues(const KT_ViewControl& control)
        : mControl(control)
    {
    }

    /** The port whose definition is named `name` (a port without definition: the empty name),
     *  or null. */
    KT_ParameterPort* findPort(const char* name) const;
    /** The value curve of the port's parameter: forward (control to parameter) or backward;
     *  rounded to whole numbers for discrete and reference parameters, to 0.01 otherwise. Curve
     *  factors 0, 0.5 and ±1 are linear. A free port answers x. */
    float applyValueCurve(int32_t portNumber, bool forward, float x) const;
    /** The bound parameter's range; 0 and 1 for a free port; 0 (logged) outside the ports. */
    float getMinValue(int32_t portNumber) const;
    float getMaxValue(int32_t portNumber) const;
    /** The current value of the port's parameter from the view interface (a float), or null
     *  (a free or data port). */
    const float* getParameterValue(int32_t portNumber) const;
    /** The data pointer last stored on a data port (null otherwise). */
    const void* getPortData(int32_t portNumber) const;
    /** The port's value as its formatter writes it (a discrete one without formatter: its value
     *  list's text; the "generic" rules else); bounded, cut at `size`. Empty for a free port. */
    void formatPortValue(int32_t portNumber, char* text, size_t size) const;
    /** The text of the control's last value shown: "<long name>: <value text>". */
    const std::string& getInfoText() const;

    /** Info line 0 (when `viewMan` has one) shows `record`'s module, long name and `text`; the
     *  control's info text becomes "<long name>: <text>". */
    static void postValueInfo(KT_ViewControl& control, KT_ViewMan* viewMan, KT_View_Interface* vi,
        const ParameterInfo& record, const char* text);

private:
    const KT_ViewControl& mControl;
};
