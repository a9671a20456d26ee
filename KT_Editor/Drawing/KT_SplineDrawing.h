#pragma once
/**
 * What the two spline editors share for drawing: a segment sampled at whole pixels.
 *
 * Thread contract: the caller's (the editors' UI thread); `out` is the caller's reused buffer.
 */
#include "KT_View/Controls/SplineContainer.h"
#include "KT_View/KT_Rect.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

/**
 * Replaces `out` by the points of `seg` (view units) at each whole unit of x from its start that
 * lies inside [left, right], with the start and end when they lie inside too. Only the rectangle's
 * pixels are sampled, so the work and the buffer stay bounded by its width however far the
 * segment reaches past it.
 */
inline void KT_sampleSplineAcross(
    const SplineSegment& seg, float left, float right, std::vector<KT_Point>& out)
{
    out.clear();
    const float startX = seg.start.x;
    const float width = seg.end.x - startX;
    if (!std::isfinite(width) || !std::isfinite(startX))
        return;
    if (startX >= left)
        out.push_back(seg.start);
    const float first = std::max(1.f, std::ceil(left - startX));
    const float last = std::min(std::floor(width) - 1.f, std::floor(right - startX));
    if (first <= last && last - first < 1.0e6f) {
        const int32_t from = int32_t(first);
        const int32_t to = int32_t(last);
        out.reserve(size_t(to - from + 3));
        for (int32_t k = from; k <= to; ++k) {
            const float x = startX + float(k);
            if (x > right)
                break;
            out.push_back(seg.getPoint(seg.solveTForX(x, -1.f)));
        }
    }
    if (seg.end.x <= right)
        out.push_back(seg.end);
}
