#include "KT_View/KT_Rect.h"

#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>

namespace {

float alignedStart(int32_t choice, float start, float size, float otherStart, float otherSize)
{
    switch (choice) {
    case 1:
        return otherStart - size;
    case 2:
        return otherStart;
    case 3:
        return otherStart + (otherSize - size) / 2.f;
    case 4:
        return otherStart + otherSize - size;
    case 5:
        return otherStart + otherSize;
    default:
        return start;
    }
}

bool within(float v, float low, float high)
{
    return v >= low && v <= high;
}

} // namespace

bool KT_Rect::contains(const KT_Point& p) const
{
    return within(p.x, x, x + w) && within(p.y, y, y + h);
}

void KT_Rect::intersect(const KT_Rect& other)
{
    const float left = std::max(x, other.x);
    const float top = std::max(y, other.y);
    const float right = std::min(x + w, other.x + other.w);
    const float bottom = std::min(y + h, other.y + other.h);
    x = left;
    y = top;
    if (right < left || bottom < top) {
        w = 0.f;
        h = 0.f;
        return;
    }
    w = right - left;
    h = bottom - top;
}

void KT_Rect::unite(const KT_Rect& other)
{
    const float left = std::min(x, other.x);
    const float top = std::min(y, other.y);
    const float right = std::max(x + w, other.x + other.w);
    const float bottom = std::max(y + h, other.y + other.h);
    *this = fromCorners(left, top, right, bottom);
}

void KT_Rect::include(const KT_Point& p)
{
    unite(KT_Rect { p.x, p.y, 0.f, 0.f });
}

KT_RectCorners KT_Rect::toCorners() const
{
    return { x, y, x + w, y + h };
}

KT_Rect KT_Rect::fromCorners(float x1, float y1, float x2, float y2)
{
    return { x1, y1, x2 - x1, y2 - y1 };
}

KT_Rect KT_Rect::fromPoints(const KT_Point& p, const KT_Point& q)
{
    return { std::min(p.x, q.x), std::min(p.y, q.y), std::fabs(p.x - q.x), std::fabs(p.y - q.y) };
}

void KT_Rect::roundOut()
{
    const KT_RectCorners c = toCorners();
    *this = fromCorners(std::floor(c.x1), std::floor(c.y1), std::ceil(c.x2), std::ceil(c.y2));
}

void KT_Rect::roundToWhole()
{
    x = std::floor(x + 0.5f);
    y = std::floor(y + 0.5f);
    w = std::floor(w + 0.5f);
    h = std::floor(h + 0.5f);
}

void KT_Rect::boundsOfPoints(const KT_Point* points, int32_t n)
{
    if (points == nullptr || n < 2)
        return;
    KT_RectCorners c { std::min(points[0].x, points[1].x), std::min(points[0].y, points[1].y),
        std::max(points[0].x, points[1].x), std::max(points[0].y, points[1].y) };
    for (int32_t i = 2; i < n; ++i) {
        const KT_Point& p = points[i];
        if (isPathBreak(p))
            continue;
        c.x1 = std::min(c.x1, p.x);
        c.y1 = std::min(c.y1, p.y);
        c.x2 = std::max(c.x2, p.x);
        c.y2 = std::max(c.y2, p.y);
    }
    *this = fromCorners(c.x1, c.y1, c.x2, c.y2);
}

void KT_Rect::alignTo(const KT_Rect& other, int32_t code)
{
    if (code < 0)
        return;
    x = alignedStart(code / 6, x, w, other.x, other.w);
    y = alignedStart(code % 6, y, h, other.y, other.h);
}

int32_t KT_Rect::handleAt(const KT_Point& p) const
{
    // Larger handles once the rectangle has room for two of them on each side.
    const bool large = w > 14.f && h > 14.f;
    const float s = large ? 7.f : 5.f;
    const float t = large ? 3.f : 2.f;
    if (within(p.x, x + s, x + w - s) && within(p.y, y + s, y + h - s))
        return kNoHandle;
    const bool left = within(p.x, x, x + s);
    const bool centre = within(p.x, x + w / 2.f - t, x + w / 2.f - t + s);
    const bool right = within(p.x, x + w - s, x + w);
    const bool top = within(p.y, y, y + s);
    const bool middle = within(p.y, y + h / 2.f - t, y + h / 2.f - t + s);
    const bool bottom = within(p.y, y + h - s, y + h);
    // The order decides between overlapping handles of a small rectangle.
    if (centre && bottom)
        return kBottom;
    if (right && middle)
        return kRight;
    if (left && middle)
        return kLeft;
    if (centre && top)
        return kTop;
    if (left && top)
        return kTopLeft;
    if (right && top)
        return kTopRight;
    if (left && bottom)
        return kBottomLeft;
    if (right && bottom)
        return kBottomRight;
    return kNoHandle;
}

void KT_Rect::log(const char* label) const
{
    KT_STD::debugPrint("%s: %f %f %f %f", label != nullptr ? label : "", double(x), double(y),
        double(w), double(h));
}
