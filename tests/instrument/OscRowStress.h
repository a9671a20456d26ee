#pragma once
// An analog oscillator voice under an extreme or broken value on one modulation row: the case
// that the renders' robustness tables list, and the calls that must stay finite under it.

#include <boost/test/unit_test.hpp>

#include "support/AnalogOscRig.h"

#include <cmath>
#include <cstdint>
#include <ostream>

namespace ZarnTest {

/** One modulation row held at an extreme or broken value. */
struct OscRowStress {
    const char* name;
    int32_t row;
    float value;
};

inline std::ostream& operator<<(std::ostream& os, const OscRowStress& c)
{
    return os << c.name;
}

/**
 * Holds the case's row at its value and renders `calls` whole calls: none throws, and every
 * sample of every row stays finite.
 */
inline void renderUnderStress(
    AnalogOscRig& rig, KT_ProcessCallback render, const OscRowStress& c, int32_t calls)
{
    rig.setRow(c.row, c.value);
    for (int32_t call = 0; call < calls; ++call) {
        BOOST_CHECK_NO_THROW(rig.call(render, 0, 4));
        for (const float v : rig.audio)
            BOOST_REQUIRE(std::isfinite(v));
    }
}

} // namespace ZarnTest
