#pragma once
// The pitch distance the rigs and the tests measure in, defined once for both.
#include <cmath>

namespace ZarnTest {

/** How far `measured` lies from `expected` (both in Hz), in cents. */
inline double cents(double measured, double expected)
{
    return 1200.0 * std::log2(measured / expected);
}

} // namespace ZarnTest
