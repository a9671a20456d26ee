#pragma once
/**
 * `KT_ZarnLane`: the few operations that let one low-pass body be written once over its lane
 * type, `float` (one value) or `VF` (four values, one per lane). A body written with these and the
 * ordinary operators compiles for both; each lane of the `VF` form gives bit for bit what the
 * `float` form gives on that lane's values (the build keeps -ffp-contract=off), so a loop that
 * runs four voices in the lanes of one register renders each voice as the scalar loop would.
 *
 * The lanes of one call never look at each other: there is no reduction across lanes here, so a
 * lane's result does not depend on what the other lanes hold.
 *
 * Thread contract: pure functions, any thread.
 */
#include "KantilFrame/Math/KT_VF.h"
#include "ObjectLibrary/DSP/KT_SoftClip.h"
#include "ObjectLibrary/DSP/KT_SoftClip4.h"
#include "ObjectLibrary/DSP/KT_SoftClipKnee.h"

#include <cmath>

namespace KT_ZarnLane {

/** A constant in every lane. */
template <class T> [[gnu::always_inline]] inline T splat(float value)
{
    if constexpr (requires { T::load; })
        return T(value);
    else
        return value;
}

/** The instrument's cubic soft clipper (`softClipCubic`) on every lane. */
[[gnu::always_inline]] inline float clip(float x)
{
    return softClipCubic(x);
}
[[gnu::always_inline]] inline VF clip(VF x)
{
    return softClipCubic4(x);
}

/** The knee clip with the scalar form's division by k + 1 (`softClipKnee`), for k >= 0. */
[[gnu::always_inline]] inline float kneeDivided(float x, float k)
{
    return softClipKnee(x, k);
}

/**
 * The same on every lane, each lane with the scalar form's steps: y = (k + 1) x; below -k the
 * excess over -k is clipped, above k the excess over k; then y / (k + 1). The two branches never
 * both apply for k >= 0, so one clipper pass serves all lanes. A NaN lane stays NaN.
 */
[[gnu::always_inline]] inline VF kneeDivided(VF x, VF k)
{
    const VF gain = k + VF(1.0f);
    const VF y = gain * x;
    const VF minusK = VF() - k;
    const VF low = cmpLt(y, minusK);
    const VF high = cmpLt(k, y);
    const VF clipped = softClipCubic4(select(low, y + k, y - k));
    const VF bent = select(low, clipped - k, select(high, clipped + k, y));
    return bent / gain;
}

/** |x| on every lane. */
[[gnu::always_inline]] inline float magnitude(float x)
{
    return std::fabs(x);
}
[[gnu::always_inline]] inline VF magnitude(VF x)
{
    return andNot(VF(-0.0f), x);
}

/** The smaller of a and b with the SSE rule: b where they compare equal or either is NaN. */
[[gnu::always_inline]] inline float smaller(float a, float b)
{
    return a < b ? a : b;
}
[[gnu::always_inline]] inline VF smaller(VF a, VF b)
{
    return vmin(a, b);
}

/** The larger of a and b with the SSE rule: b where they compare equal or either is NaN. */
[[gnu::always_inline]] inline float larger(float a, float b)
{
    return a > b ? a : b;
}
[[gnu::always_inline]] inline VF larger(VF a, VF b)
{
    return vmax(a, b);
}

} // namespace KT_ZarnLane
