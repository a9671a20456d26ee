#pragma once
/**
 * `KT_ParameterPort`: one port of a control through which it shows (and changes) a parameter.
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

struct KT_ParameterPort {
    KT_ParameterPort(KT_ViewControl* owner, int32_t number)
        : portNumber(&mNumber)
        , control(owner)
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

private:
    int32_t mNumber;
    int32_t mParameterIndex = -1;
    int32_t mParameterType = 0;
};
