// The shapes that move with a value: the circ (a ring sector), the rotate tri (a pointer), the
// star and the tick ring.

#include "KT_Editor/Drawing/KT_Colour.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Drawing/KT_Shape.h"
#include "KT_Editor/Drawing/KT_ShapePaths.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_Print.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDialDegreesToRadians = 0.017453292f;

constexpr KT_ShapeMember kCircMembers[] = {
    { "angles", 0, "AS0", "minAngleStart", -135.f, -360.f, 360.f, 1.f },
    { "angles", 1, "AE0", "minAngleArc", 1.f, -359.f, 359.f, 1.f },
    { "radius", 0, "RI0", "minRadiusInner", 0.4f, 0.f, 0.499f, 0.02f },
    { "radius", 1, "RO0", "minRadiusOuter", 0.4f, 0.f, 0.499f, 0.02f },
    { "angles", 2, "AS1", "maxAngleStart", -135.f, -360.f, 360.f, 1.f },
    { "angles", 3, "AE1", "maxAngleArc", 270.f, -359.f, 359.f, 1.f },
    { "radius", 2, "RI1", "maxRadiusInner", 0.45f, 0.f, 0.499f, 0.02f },
    { "radius", 3, "RO1", "maxRadiusOuter", 0.45f, 0.f, 0.499f, 0.02f },
};
/** The circ writes its angles, then its radii, each by id. */
constexpr int32_t kCircWriteOrder[] = { 0, 1, 4, 5, 2, 3, 6, 7 };

constexpr KT_ShapeMember kRotateTriMembers[] = {
    { "minAngle", -1, "minAngle", "minAngle", -150.f, -360.f, 360.f, 1.f },
    { "maxAngle", -1, "maxAngle", "maxAngle", 150.f, -360.f, 360.f, 1.f },
    { "innerRadius", -1, "innerRadius", "innerRadius", 50.f, 0.f, 100.f, 1.f },
    { "outerRadius", -1, "outerRadius", "outerRadius", 70.f, 0.f, 100.f, 1.f },
    { "arrowAngle", -1, "arrowAngle", "arrowAngle", 60.f, 1.f, 120.f, 1.f },
};

constexpr KT_ShapeMember kStarMembers[] = {
    { "minAngle", -1, "minAngle", "minAngle", 0.f, -360.f, 360.f, 1.f },
    { "maxAngle", -1, "maxAngle", "maxAngle", 0.f, -360.f, 360.f, 1.f },
    { "numEdges", -1, "numEdges", "numEdges", 5.f, 3.f, 23.f, 1.f },
    { "cornerRadius", -1, "cornerRadius", "cornerRadius", 0.f, 0.f, 50.f, 1.f },
    { "edgeBow", -1, "edgeBow", "edgeBow", 0.f, 0.f, 100.f, 1.f },
    { "outlineWidth", -1, "outline", "outline", 0.f, 0.f, 100.f, 1.f },
};

constexpr KT_ShapeMember kTickRingMembers[] = {
    { "minAngle", -1, "minAngle", "minAngle", -150.f, -360.f, 360.f, 1.f },
    { "maxAngle", -1, "maxAngle", "maxAngle", 150.f, -360.f, 360.f, 1.f },
    { "numTicks", -1, "numTicks", "numTicks", 5.f, 2.f, 100.f, 1.f },
    { "numDivs", -1, "numDivs", "numDivs", 0.f, 0.f, 10.f, 1.f },
    { "innerRadius", -1, "innerRadius", "innerRadius", 50.f, 0.f, 100.f, 1.f },
    { "outerRadius", -1, "outerRadius", "outerRadius", 70.f, 0.f, 100.f, 1.f },
    { "tickWidth", -1, "tickWidth", "tickWidth", 2.f, 0.1f, 10.f, 0.1f },
    { "divWidth", -1, "divWidth", "divWidth", 1.f, 1.f, 100.f, 1.f },
    { "divLen", -1, "divLen", "divLen", 0.f, 0.f, 100.f, 1.f },
    { "shape", -1, "shape", "shape", 0.f, 0.f, 1.f, 1.f },
};

/** The drawing position: 0..1, 0 for a value that is not a number. */
float dialPosition(float value)
{
    return value > 0.f ? std::min(value, 1.f) : 0.f;
}

float dialLerp(float from, float to, float t)
{
    return from + (to - from) * t;
}

/** Colour a, colour b, mixed by u; a missing one takes the other. */
KT_Colour dialMix(const KT_Colour* a, const KT_Colour* b, float u, float alpha)
{
    if (a == nullptr)
        a = b;
    if (b == nullptr)
        b = a;
    if (a == nullptr)
        return KT_Colour(0.f, 0.f, 0.f, alpha);
    return KT_Colour(dialLerp(a->getRed(), b->getRed(), u),
        dialLerp(a->getGreen(), b->getGreen(), u), dialLerp(a->getBlue(), b->getBlue(), u),
        dialLerp(a->getAlpha(), b->getAlpha(), u) * alpha);
}

} // namespace

// ---- circ ---------------------------------------------------------------------------------------

KT_ShapeCirc::KT_ShapeCirc(KT_ViewMan* viewMan, int32_t themeId)
    : KT_Shape(viewMan, themeId)
{
    initialiseMembers();
    if (viewMan != nullptr) {
        for (int32_t n = 0; n < getNumColours(); ++n) {
            char colourName[32];
            KT_STD::sprintv(colourName, sizeof(colourName), "defaultCirc%d", int(n + 1));
            mColours[n] = viewMan->findColour(colourName);
        }
    }
    char name[32];
    KT_STD::sprintv(name, sizeof(name), "Circ #%d", int(getObjectId()));
    setName(name);
}

const KT_ShapeMember* KT_ShapeCirc::getMemberTable() const
{
    return kCircMembers;
}

int32_t KT_ShapeCirc::getWrittenMember(int32_t n) const
{
    return n >= 0 && n < getNumMembers() ? kCircWriteOrder[n] : 0;
}

void KT_ShapeCirc::getEditRange(int32_t index, float& min, float& max) const
{
    KT_Shape::getEditRange(index, min, max);
    if (index == kMinRadiusInner || index == kMaxRadiusInner)
        max = mMembers[index + 1];
    else if (index == kMinRadiusOuter || index == kMaxRadiusOuter)
        min = mMembers[index - 1];
}

KT_Colour KT_ShapeCirc::colourAt(float value, float opacity) const
{
    const float t = dialPosition(value);
    if (t < 0.5f)
        return dialMix(mColours[0], mColours[1], 2.f * t, opacity);
    return dialMix(mColours[1], mColours[2], 2.f * (t - 0.5f), opacity);
}

void KT_ShapeCirc::draw(KT_Context* context, const KT_Rect& rect, float value, float rotation,
    float opacity, KT_Colour* colourA, KT_Colour* colourB)
{
    if (context == nullptr || !(opacity > 0.f) || !(rect.w > 0.f) || !(rect.h > 0.f))
        return;
    const float t = dialPosition(value);
    const float alpha = std::min(opacity, 1.f);
    const float size = std::min(rect.w, rect.h);
    const KT_Point centre { rect.x + rect.w * mCentreX, rect.y + rect.h * mCentreY };
    const float inner = size * dialLerp(mMembers[kMinRadiusInner], mMembers[kMaxRadiusInner], t);
    const float outer = size * dialLerp(mMembers[kMinRadiusOuter], mMembers[kMaxRadiusOuter], t);
    const float start = dialLerp(mMembers[kMinAngleStart], mMembers[kMaxAngleStart], t);
    const float end = start + dialLerp(mMembers[kMinAngleArc], mMembers[kMaxAngleArc], t);
    const KT_Colour colour = colourAt(t, alpha);
    context->setColourRGBA(colour.getRed(), colour.getGreen(), colour.getBlue(), colour.getAlpha());
    context->drawArc(centre, inner, outer, std::min(start, end), std::max(start, end));
    if (const KT_Colour* pointer = mColours[3]) {
        const float e = end * kDialDegreesToRadians;
        context->setColourRGBA(pointer->getRed(), pointer->getGreen(), pointer->getBlue(),
            pointer->getAlpha() * alpha);
        context->drawLine({ centre.x + inner * std::sin(e), centre.y - inner * std::cos(e) },
            { centre.x + outer * std::sin(e), centre.y - outer * std::cos(e) }, 1.f);
    }
}

// ---- rotate tri ---------------------------------------------------------------------------------

KT_ShapeRotateTri::KT_ShapeRotateTri(KT_ViewMan* viewMan, int32_t themeId)
    : KT_Shape(viewMan, themeId)
{
    initialiseMembers();
}

const KT_ShapeMember* KT_ShapeRotateTri::getMemberTable() const
{
    return kRotateTriMembers;
}

int32_t KT_ShapeRotateTri::getOutline(
    KT_Point* points, const KT_Rect& rect, float value, float rotation, int32_t capacity)
{
    if (points == nullptr || capacity < 3)
        return 0;
    const float t = dialPosition(value);
    const float half = rect.w / 2.f;
    const KT_Point centre { rect.x + rect.w / 2.f, rect.y + rect.h / 2.f };
    const float a
        = (dialLerp(mMembers[kMinAngle], mMembers[kMaxAngle], t) - 90.f) * kDialDegreesToRadians;
    const float spread = mMembers[kArrowAngle] / 2.f * kDialDegreesToRadians;
    const float d = half * mMembers[kOuterRadius] / 100.f;
    const float m = d - half * mMembers[kInnerRadius] / 100.f;
    const KT_Point tip { centre.x + d * std::cos(a), centre.y + d * std::sin(a) };
    points[0] = { tip.x - m * std::cos(a - spread), tip.y - m * std::sin(a - spread) };
    points[1] = tip;
    points[2] = { tip.x - m * std::cos(a + spread), tip.y - m * std::sin(a + spread) };
    if (capacity >= 4)
        points[3] = points[2];
    return 3;
}

void KT_ShapeRotateTri::draw(KT_Context* context, const KT_Rect& rect, float value, float rotation,
    float opacity, KT_Colour* colourA, KT_Colour* colourB)
{
    if (context == nullptr || !(opacity > 0.f))
        return;
    KT_Point points[4];
    const int32_t count = getOutline(points, rect, value, rotation, 4);
    if (paintWith(*context, colourA != nullptr ? colourA : mColours[0], opacity))
        context->fillPolygon(points, count);
}

// ---- star ---------------------------------------------------------------------------------------

KT_ShapeStar::KT_ShapeStar(KT_ViewMan* viewMan, int32_t themeId)
    : KT_Shape(viewMan, themeId)
{
    initialiseMembers();
    char name[32];
    KT_STD::sprintv(name, sizeof(name), "Star Shape #%d", int(getObjectId()));
    setName(name);
}

const KT_ShapeMember* KT_ShapeStar::getMemberTable() const
{
    return kStarMembers;
}

int32_t KT_ShapeStar::buildOutline(
    KT_Point* points, int32_t capacity, const KT_Rect& rect, float value) const
{
    // The member is kept within its range; the corner count is limited here too, since the
    // outline's size follows from it.
    const KT_ShapeMember& edges = kStarMembers[kNumEdges];
    const int32_t corners = int32_t(std::clamp(mMembers[kNumEdges], edges.min, edges.max));
    const float half = rect.w / 2.f;
    const float k = half * mMembers[kCornerRadius] / 100.f;
    const float f = mMembers[kEdgeBow] * 0.002f * float(corners) + 1.f;
    const float s = dialLerp(mMembers[kMinAngle], mMembers[kMaxAngle], dialPosition(value))
        * kDialDegreesToRadians;
    return KT_ShapePaths::buildStarPath(
        points, capacity, rect.x + half, rect.y + rect.h / 2.f, half, k, f, s, corners);
}

int32_t KT_ShapeStar::getOutline(
    KT_Point* points, const KT_Rect& rect, float value, float rotation, int32_t capacity)
{
    if (points == nullptr || capacity <= 0 || mMembers[kNumEdges] > float(capacity))
        return 0;
    KT_Point outline[kOutlinePoints];
    const int32_t count = buildOutline(outline, kOutlinePoints, rect, value);
    if (count == 0 || count >= capacity)
        return 0;
    std::copy(outline, outline + count, points);
    return count;
}

void KT_ShapeStar::draw(KT_Context* context, const KT_Rect& rect, float value, float rotation,
    float opacity, KT_Colour* colourA, KT_Colour* colourB)
{
    if (context == nullptr || !(opacity > 0.f) || !(rect.w > 0.f) || !(rect.h > 0.f))
        return;
    KT_Point outline[kOutlinePoints];
    const int32_t count = buildOutline(outline, kOutlinePoints, rect, value);
    if (count < 3)
        return;
    if (paintWith(*context, colourA != nullptr ? colourA : mColours[0], opacity))
        context->fillPolygon(outline, count);
    if (mMembers[kOutline] > 0.f && paintWith(*context, mColours[1], 1.f))
        context->strokePolyline(outline, count, mMembers[kOutline], true);
}

// ---- tick ring ----------------------------------------------------------------------------------

KT_ShapeTickRing::KT_ShapeTickRing(KT_ViewMan* viewMan, int32_t themeId)
    : KT_Shape(viewMan, themeId)
{
    initialiseMembers();
    char name[32];
    KT_STD::sprintv(name, sizeof(name), "Tick Ring #%d", int(getObjectId()));
    setName(name);
}

const KT_ShapeMember* KT_ShapeTickRing::getMemberTable() const
{
    return kTickRingMembers;
}

int32_t KT_ShapeTickRing::getTickCount() const
{
    const int32_t intervals
        = (int32_t(mMembers[kNumDivs]) + 1) * (int32_t(mMembers[kNumTicks]) - 1);
    return intervals < 0 ? 0 : intervals + 1;
}

void KT_ShapeTickRing::draw(KT_Context* context, const KT_Rect& rect, float value, float rotation,
    float opacity, KT_Colour* colourA, KT_Colour* colourB)
{
    const KT_Colour* colour = colourA != nullptr ? colourA : mColours[0];
    if (context == nullptr || colour == nullptr || !(opacity > 0.f) || getTickCount() == 0)
        return;
    const float b = rect.w / 2.f;
    const float cx = rect.x + rect.w / 2.f;
    const float cy = rect.y + rect.h / 2.f;
    const int32_t group = int32_t(mMembers[kNumDivs]) + 1;
    const int32_t count = getTickCount() - 1;
    const float from = mMembers[kMinAngle];
    const float span = mMembers[kMaxAngle] - from;
    const float inner = b * mMembers[kInnerRadius] / 100.f;
    const float mainWidth = b * mMembers[kTickWidth] / 100.f;
    const int32_t shape = int32_t(mMembers[kShape]);
    KT_Point points[kTickPoints];
    for (int32_t k = 0; k <= count; ++k) {
        const bool main = k % group == 0;
        const float outer = main ? b * mMembers[kOuterRadius] / 100.f
                                 : b * mMembers[kOuterRadius] * mMembers[kDivLen] / 10000.f;
        const float width = main ? mainWidth : mainWidth * mMembers[kDivWidth] / 100.f;
        const float position = count > 0 ? float(k) / float(count) : 0.f;
        const float angle = count > 0 ? from + float(k) * span / float(count) : from;
        const int32_t n = KT_ShapePaths::buildTickPath(
            points, kTickPoints, cx, cy, angle, inner, outer, width, shape);
        if (n > 0 && paintWith(*context, colour, opacity, position))
            context->fillPolygon(points, n);
    }
}
