#pragma once
/**
 * Clamps and soft clippers, each in a scalar form and a four-lane form.
 *
 * `fClip` (x, lo, hi): the scalar form takes no branch, 0.5 (|x - lo| + (lo + hi) - |x - hi|),
 * so at large magnitudes it may differ from x or the limit in the last bits; the four-lane form
 * is max(min(x, hi), lo). Both expect lo <= hi.
 * `softclip`: c = x / 2 held to [-1, 1], then c (2 - |c|): slope 1 at 0, reaching +-1 at +-2 and
 * staying there. `softclipInRange`: the same curve x (1 - |x / 4|) without the hold, for inputs
 * known to lie within +-2 (beyond, it turns back towards 0).
 *
 * Thread contract: pure functions, any thread.
 */
#include "KantilFrame/Math/KT_VF.h"

#include <cmath>

inline float fClip(float x, float lo, float hi)
{
    return 0.5f * (std::fabs(x - lo) + (lo + hi) - std::fabs(x - hi));
}

inline VF fClip(VF x, VF lo, VF hi)
{
    return vmax(vmin(x, hi), lo);
}

inline float softclip(float x)
{
    const float c = 0.5f * x;
    if (c > 1.0f)
        return 1.0f;
    if (c < -1.0f)
        return -1.0f;
    return c * (2.0f - std::fabs(c));
}

namespace KT_clipDetail {
/** Lane-wise absolute value: the sign bit cleared. */
inline VF absLanes(VF x)
{
    return andNot(VF(-0.0f), x);
}
} // namespace KT_clipDetail

inline VF softclip(VF x)
{
    const VF c = vmax(vmin(VF(0.5f) * x, VF(1.0f)), VF(-1.0f));
    return c * (VF(2.0f) - KT_clipDetail::absLanes(c));
}

inline float softclipInRange(float x)
{
    return x * (1.0f - std::fabs(0.25f * x));
}

inline VF softclipInRange(VF x)
{
    return x * (VF(1.0f) - KT_clipDetail::absLanes(VF(0.25f) * x));
}
