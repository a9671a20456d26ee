#pragma once
// Numbers that tests of several areas compute with or feed in. Kept out of ZarnTest, where a rig
// header's helpers reach a kPi of their own through a using-directive.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace TestNumbers {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

/** The sample rate most renders of the tests run at, and the same as a float. */
inline constexpr double kRate = 48000.0;
inline constexpr float kFloatRate = 48000.0f;
/** Frames of the host blocks the tests render. */
inline constexpr int32_t kBlock = 64;

/** The bits of a float, to compare results bit for bit (signed zeros and NaN payloads too). */
inline uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

/** Whether none of x[0, n) is a NaN or an infinity. */
inline bool allFinite(const float* x, size_t n)
{
    return std::all_of(x, x + n, [](float v) { return std::isfinite(v); });
}

/** Whether two floats have the same bits. */
inline bool sameBits(float a, float b)
{
    return bitsOf(a) == bitsOf(b);
}

} // namespace TestNumbers
