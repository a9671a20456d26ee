#pragma once
/**
 * `KT_ParameterPort`: one port of a control through which it shows (and changes) a parameter,
 * and `KT_PortDefinition`, the class table entry that names a port and the parameter types it
 * accepts.
 *
 * The view interface keeps up to 8 ports per parameter and touches three fields of each: the
 * port's number within its control, the owning control, and the parameter index the port is
 * bound to (null while unbound). The port itself records its binding (`bind`, `unbind`); the view
 * interface only keeps the rows. A port points into itself, so it is neither copied nor moved.
 *
 * Thread contract: UI thread only.
 */
#include <cstdint>

class KT_ViewControl;
class KT_ValueToStringObject;

/** Parameter types a port can accept (the low byte of a record's type). */
enum KT_PortParameterType : int32_t {
    kPortDiscrete = 0,
    kPortContinuous = 1,
    kPortXY = 2,
    kPortMeter = 3,
    kPortComplex = 4,
    kPortReference = 5,
};

/** A port of a control class: static, one table per class. */
struct KT_PortDefinition {
    int32_t index = 0;
    char name[32] {};
    int32_t numTypes = 0;
    const int32_t* types = nullptr;

    /** Whether a parameter of this type (low byte counts) may bind to the port. */
    bool acceptsType(int32_t type) const
    {
        for (int32_t i = 0; i < numTypes; ++i)
            if (types[i] == (type & 0xFF))
                return true;
        return false;
    }
};

struct KT_ParameterPort {
    KT_ParameterPort(
        KT_ViewControl* owner, int32_t number, const KT_PortDefinition* portDefinition = nullptr)
        : portNumber(&mNumber)
        , control(owner)
        , definition(portDefinition)
        , mNumber(number)
    {
    }
    KT_ParameterPort(const KT_ParameterPort&) = delete;
    KT_ParameterPort& operator=(const KT_ParameterPort&) = delete;

    /** Records the binding to parameter `index` of the given type. */
    void bind(int32_t index, int32_t type)
    {
        mParameterIndex = index;
        mParameterType = type;
        parameter = &mParameterIndex;
    }
    void unbind()
    {
        parameter = nullptr;
        mParameterIndex = -1;
    }
    bool isBound() const { return parameter != nullptr; }
    /** The bound parameter's type (meaningful while bound). */
    int32_t parameterType() const { return mParameterType; }

    /** The port's number within its control. */
    int32_t* portNumber;
    KT_ViewControl* control;
    /** The bound parameter index; null while unbound. */
    int32_t* parameter = nullptr;
    /** The class table entry (null: the port accepts every type). */
    const KT_PortDefinition* definition = nullptr;
    /** Formats the port's value for the info line and value displays; null: none chosen. */
    KT_ValueToStringObject* valueToString = nullptr;
    /** The control's current value of the port, in parameter units. */
    float value = 0.f;
    /** Added to the parameter index by cloned module groups. */
    int32_t parameterOffset = 0;
    /** Listener links of other controls that point at this port. */
    int32_t listenerCount = 0;

private:
    int32_t mNumber;
    int32_t mParameterIndex = -1;
    int32_t mParameterType = 0;
};
