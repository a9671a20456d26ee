#pragma once
/**
 * `KT_ParameterRange`: the range of a parameter record and the conversion between a host's
 * normalised value (0..1) and the record's plain value. The audio manager's gate, the VST2 and
 * the VST3 adapter all convert through it, so that a value reads back the same whichever way it
 * came in.
 *
 * The conversions compute in single precision, as the engine stores its values; a one-value
 * range (minimum equal to maximum) converts to its minimum, and back to 0. Neither conversion
 * holds its argument to a range: the gate does (`KT_ParameterAccess::setParameterNormalized`).
 *
 * Thread contract: a value; any thread, no allocation. `of` reads the record with relaxed atomic
 * loads, as the set-up services may change a range while another thread reads it.
 */
#include "KantilFrame/Base/KT_Types.h"

#include <atomic>

struct KT_ParameterRange {
    float minimum = 0.f;
    float maximum = 0.f;

    /** The range a record has now. */
    static KT_ParameterRange of(const ParameterInfo& info)
    {
        return { std::atomic_ref<float>(const_cast<float&>(info.minValue))
                     .load(std::memory_order_relaxed),
            std::atomic_ref<float>(const_cast<float&>(info.maxValue))
                .load(std::memory_order_relaxed) };
    }

    bool isSingleValue() const { return maximum == minimum; }

    /** The plain value of a normalised one. */
    float toPlain(double normalized) const
    {
        if (isSingleValue())
            return minimum;
        return minimum + (maximum - minimum) * float(normalized);
    }

    /** The normalised value of a plain one. */
    double toNormalized(double plain) const
    {
        if (isSingleValue())
            return 0.0;
        return double((float(plain) - minimum) / (maximum - minimum));
    }
};
