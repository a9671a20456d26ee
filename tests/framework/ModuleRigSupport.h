#pragma once
// Helpers every module rig shares: a parameter write that goes through the module's pointer as the
// framework does, and a row type for record tables.

#include <boost/test/unit_test.hpp>

#include "support/AlignedBlock.h"
#include "FrameworkTestModules.h"

#include <cmath>
#include <cstdint>
#include <ostream>

namespace ZarnTest {

/**
 * Writes a parameter as the framework does: through its pointer, by the record's type (discrete
 * values rounded to the nearest whole number). Notifying the module is left to the caller.
 */
template <class Module> void writeParameter(Module& module, int32_t index, float value)
{
    void* field = module.getParameterPointer(index);
    BOOST_REQUIRE(field != nullptr);
    const int32_t type = module.getParameterInfo(index)->type;
    if (type == KT_PARAM_DISCRETE)
        *static_cast<int32_t*>(field) = int32_t(std::floor(value + 0.5f));
    else
        *static_cast<float*>(field) = value;
}

/** One expected parameter record of a module's table. */
struct RecordCase {
    int32_t index;
    const char* shortName;
    const char* longName;
    int32_t type;
    float minValue;
    float maxValue;
    float defaultValue;
    int32_t flags;
    int32_t revision = 0;
};

inline std::ostream& operator<<(std::ostream& out, const RecordCase& c)
{
    return out << c.index << " " << c.shortName;
}

/** Checks names, type, range, default and flags of `info` against `c` (not the revision). */
inline void checkRecord(const ParameterInfo& info, const RecordCase& c)
{
    checkRecord(
        info, c.shortName, c.longName, c.type, c.minValue, c.maxValue, c.defaultValue, c.flags);
}

} // namespace ZarnTest
