// The rectangle shapes: rounded, captioned (a caption band over a body, a two-tone outline) and
// lolli (a soft shadow under a rounded body).

#include "KT_Editor/Drawing/KT_Colour.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Drawing/KT_Shape.h"
#include "KT_Editor/Drawing/KT_ShapePaths.h"
#include "KantilFrame/Base/KT_Print.h"

#include <algorithm>
#include <cmath>

namespace {

/** Outline widths are in units of 25 pixels, radii of 100 pixels, shadows of 10 pixels. */
constexpr float kRectBorderUnit = 25.f;
constexpr float kRectRadiusUnit = 100.f;
constexpr float kRectShadowUnit = 10.f;
/** Rectangles narrower or lower than this have no shadow. */
constexpr float kRectShadowMinimum = 16.f;
/** Each outer shadow layer is this much fainter than the one inside it. */
constexpr float kRectShadowFade = 0.707f;

constexpr KT_ShapeMember kRoundRectMembers[] = {
    { "border", -1, "border", "border", 0.1f, 0.f, 1.f, 0.01f },
    { "radius", -1, "radius", "radius", 0.1f, 0.f, 1.f, 0.01f },
};
constexpr KT_ShapeMember kCaptionRectMembers[] = {
    { "border", -1, "border", "border", 0.1f, 0.f, 1.f, 0.01f },
    { "radius", -1, "radius", "radius", 0.1f, 0.f, 1.f, 0.01f },
    { "caption", -1, "caption", "caption", 12.f, 5.f, 100.f, 1.f },
};
constexpr KT_ShapeMember kLolliRectMembers[] = {
    { "border", -1, "border", "border", 0.1f, 0.f, 1.f, 0.01f },
    { "radius", -1, "radius", "radius", 0.1f, 0.f, 1.f, 0.01f },
    { "shadowSize", -1, "shadowSize", "shadowSize", 0.f, 0.f, 1.f, 0.01f },
    { "shadowAlpha", -1, "shadowAlpha", "shadowAlpha", 1.f, 0.f, 1.f, 0.01f },
};

/** The border and radius in pixels, each limited to half of the rectangle's height, then
 *  width. */
struct RectMeasures {
    float border;
    float radius;
};

RectMeasures rectMeasures(float border, float radius, float w, float h)
{
    RectMeasures m { kRectBorderUnit * border, kRectRadiusUnit * radius };
    for (float* v : { &m.radius, &m.border }) {
        if (h < 2.f * *v)
            *v = h / 2.f;
        if (w < 2.f * *v)
            *v = w / 2.f;
        *v = std::max(*v, 0.f);
    }
    return m;
}

KT_Rect rectInset(const KT_Rect& r, float by)
{
    return { r.x + by, r.y + by, r.w - 2.f * by, r.h - 2.f * by };
}

/** Points `count` of the closed outline `from` (cyclic), starting at `start`, into `to`. */
int32_t rectCyclicRun(
    const KT_Point* from, int32_t total, int32_t start, int32_t count, KT_Point* to)
{
    for (int32_t i = 0; i < count; ++i)
        to[i] = from[(start + i) % total];
    return count;
}

} // namespace

// ---- rounded rect -------------------------------------------------------------------------------

KT_RoundRect::KT_RoundRect(KT_ViewMan* viewMan, int32_t themeId)
    : KT_Shape(viewMan, themeId)
{
    initialiseMembers();
    char name[32];
    KT_STD::sprintv(name, sizeof(name), "Rounded Rect #%d", int(getObjectId()));
    setName(name);
}

const KT_ShapeMember* KT_RoundRect::getMemberTable() const
{
    return kRoundRectMembers;
}

void KT_RoundRect::draw(KT_Context* context, const KT_Rect& rect, float value, float rotation,
    float opacity, KT_Colour* colourA, KT_Colour* colourB)
{
    if (context == nullptr || !(opacity > 0.f) || !(rect.w > 0.f) || !(rect.h > 0.f))
        return;
    const KT_Colour* fill = colourA != nullptr ? colourA : mColours[0];
    const KT_Colour* outline = colourB != nullptr ? colourB : mColours[1];
    const RectMeasures m = rectMeasures(mMembers[kBorder], mMembers[kRadius], rect.w, rect.h);
    const float b = m.border;
    if (m.radius < 1.f) {
        if (paintWith(*context, fill, opacity))
            context->fillRect(rectInset(rect, b));
        if (b > 0.f && paintWith(*context, outline, opacity))
            context->frameRect(rectInset(rect, b / 2.f), b);
        return;
    }
    KT_Point points[256];
    const KT_Rect r = rectInset(rect, b / 2.f);
    const int32_t count
        = KT_ShapePaths::buildRoundedRectPath(points, 256, r.x, r.y, r.w, r.h, m.radius - b / 2.f);
    if (paintWith(*context, fill, opacity))
        context->fillPolygon(points, count);
    if (b > 0.f && paintWith(*context, outline, opacity))
        context->strokePolyline(points, count, b, true);
}

// ---- captioned rect -----------------------------------------------------------------------------

KT_CaptionRect::KT_CaptionRect(KT_ViewMan* viewMan, int32_t themeId)
    : KT_Shape(viewMan, themeId)
{
    initialiseMembers();
    char name[32];
    KT_STD::sprintv(name, sizeof(name), "Captioned Rect #%d", int(getObjectId()));
    setName(name);
}

const KT_ShapeMember* KT_CaptionRect::getMemberTable() const
{
    return kCaptionRectMembers;
}

void KT_CaptionRect::draw(KT_Context* context, const KT_Rect& rect, float value, float rotation,
    float opacity, KT_Colour* colourA, KT_Colour* colourB)
{
    if (context == nullptr || !(rect.w > 0.f) || !(rect.h > 0.f))
        return;
    const KT_Colour* body = colourA != nullptr ? colourA : mColours[0];
    const KT_Colour* caption = colourB != nullptr ? colourB : mColours[1];
    const KT_Colour* light = mColours[2];
    const KT_Colour* dark = mColours[3];
    const RectMeasures m = rectMeasures(mMembers[kBorder], mMembers[kRadius], rect.w, rect.h);
    const float b = m.border;

    if (m.radius < 1.f) {
        const KT_Rect inner = rectInset(rect, b);
        const float c = std::min(mMembers[kCaption], inner.h);
        if (paintWith(*context, caption, 1.f))
            context->fillRect(inner);
        if (inner.h - c > 0.f && paintWith(*context, body, 1.f))
            context->fillRect({ inner.x, inner.y + c, inner.w, inner.h - c });
        if (!(b > 0.f))
            return;
        const KT_Rect o = rectInset(rect, b / 2.f);
        if (dark == nullptr) {
            if (paintWith(*context, light, 1.f))
                context->frameRect(o, b);
            return;
        }
        const KT_Point bottomLeft { o.x, o.y + o.h };
        const KT_Point topRight { o.x + o.w, o.y };
        const KT_Point upper[] = { bottomLeft, { o.x, o.y }, topRight };
        const KT_Point lower[] = { bottomLeft, { o.x + o.w, o.y + o.h }, topRight };
        if (paintWith(*context, light, 1.f))
            context->strokePolyline(upper, 3, b, false);
        if (paintWith(*context, dark, 1.f))
            context->strokePolyline(lower, 3, b, false);
        return;
    }

    const float radius = m.radius - b / 2.f;
    const float c = std::max(1.f, std::min(mMembers[kCaption] - radius, rect.h - radius));
    KT_Point outline[256];
    const KT_Rect o = rectInset(rect, b / 2.f);
    const int32_t total
        = KT_ShapePaths::buildRoundedRectPath(outline, 256, o.x, o.y, o.w, o.h, radius);
    const int32_t n = total / 4;
    const int32_t half = 2 * n;
    KT_Point area[260];
    if (paintWith(*context, caption, 1.f)) {
        int32_t count = rectCyclicRun(outline, total, 0, half, area);
        area[count++] = { outline[half - 1].x, outline[half - 1].y + c };
        area[count++] = { outline[0].x, outline[0].y + c };
        context->fillPolygon(area, count);
    }
    if (paintWith(*context, body, 1.f)) {
        int32_t count = 0;
        area[count++] = { outline[0].x, outline[0].y + c };
        area[count++] = { outline[half - 1].x, outline[half - 1].y + c };
        count += rectCyclicRun(outline, total, half, half, area + count);
        context->fillPolygon(area, count);
    }
    if (!(b > 0.f))
        return;
    if (dark == nullptr) {
        if (paintWith(*context, light, 1.f))
            context->strokePolyline(outline, total, b, true);
        return;
    }
    // Split in the middles of the bottom-left and the top-right corners: the light part runs
    // through the top-left corner, the dark one through the bottom-right corner.
    if (paintWith(*context, light, 1.f)) {
        const int32_t count = rectCyclicRun(outline, total, 3 * n + n / 2, half + 1, area);
        context->strokePolyline(area, count, b, false);
    }
    if (paintWith(*context, dark, 1.f)) {
        const int32_t count = rectCyclicRun(outline, total, n + n / 2, half + 1, area);
        context->strokePolyline(area, count, b, false);
    }
}

// ---- lolli rect ---------------------------------------------------------------------------------

KT_LolliRect::KT_LolliRect(KT_ViewMan* viewMan, int32_t themeId)
    : KT_Shape(viewMan, themeId)
{
    initialiseMembers();
    char name[32];
    KT_STD::sprintv(name, sizeof(name), "Lolli Rect #%d", int(getObjectId()));
    setName(name);
}

const KT_ShapeMember* KT_LolliRect::getMemberTable() const
{
    return kLolliRectMembers;
}

void KT_LolliRect::draw(KT_Context* context, const KT_Rect& rect, float value, float rotation,
    float opacity, KT_Colour* colourA, KT_Colour* colourB)
{
    if (context == nullptr || !(rect.w > 0.f) || !(rect.h > 0.f))
        return;
    float s = float(int32_t(kRectShadowUnit * mMembers[kShadowSize]));
    if (rect.w < kRectShadowMinimum || rect.h < kRectShadowMinimum)
        s = 0.f;
    const float w = rect.w - s;
    const float h = rect.h - s;
    const RectMeasures m = rectMeasures(mMembers[kBorder], mMembers[kRadius], w, h);
    const float b = m.border;
    const float r = m.radius;
    KT_Point points[256];

    if (s != 0.f && mColours[2] != nullptr) {
        KT_Rect layer { rect.x + 1.5f * s, rect.y + 1.5f * s, w - s, h - s };
        float radius = r;
        float alpha = mMembers[kShadowAlpha];
        const KT_Colour* shadow = mColours[2];
        for (int32_t i = 0;; ++i) {
            context->setColourRGBA(shadow->getRed(), shadow->getGreen(), shadow->getBlue(), alpha);
            const int32_t count = KT_ShapePaths::buildRoundedRectPath(
                points, 256, layer.x, layer.y, layer.w, layer.h, radius);
            context->fillPolygon(points, count);
            if (float(i + 1) >= s / 2.f)
                break;
            layer = rectInset(layer, -1.f);
            radius += 1.f;
            alpha *= kRectShadowFade;
        }
    }
    const int32_t count = KT_ShapePaths::buildRoundedRectPath(
        points, 256, rect.x + b / 2.f, rect.y + b / 2.f, w - b, h - b, r - b / 2.f);
    if (paintWith(*context, mColours[0], 1.f))
        context->fillPolygon(points, count);
    if (b > 0.f && paintWith(*context, mColours[1], 1.f))
        context->strokePolyline(points, count, b, true);
}
