// Lit primitives and lights: the shape tests, the shading and the two renderers.

#include "KT_Editor/Drawing/KT_LitPrimitives.h"

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t kPrimitivePortTypes[] = { kPortContinuous };
constexpr KT_PortDefinition kPrimitivePorts[] = { { 0, "Value", 1, kPrimitivePortTypes } };
constexpr KT_SlotName kPrimitiveColourSlots[] = { "Diffuse", "Specular", "Ambient", "Reflection" };
constexpr KT_SlotName kPrimitiveGraphicSlots[] = { "Shape", "ReflectionMap" };
constexpr KT_SlotName kLightColourSlots[] = { "Light" };
/** The kind of a control's own menu items (low 16 bits of a command). */
constexpr int32_t kOwnMenuKind = 5;

inline KT_Vec3 add(const KT_Vec3& a, const KT_Vec3& b)
{
    return { a.x + b.x, a.y + b.y, a.z + b.z };
}
inline KT_Vec3 sub(const KT_Vec3& a, const KT_Vec3& b)
{
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}
inline KT_Vec3 mul(const KT_Vec3& a, float s)
{
    return { a.x * s, a.y * s, a.z * s };
}
inline float dot(const KT_Vec3& a, const KT_Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline float length2(const KT_Vec3& a)
{
    return dot(a, a);
}

/** The unit vector along `v`; `fallback` for a vector of no length (or not finite). */
inline KT_Vec3 normalised(const KT_Vec3& v, const KT_Vec3& fallback)
{
    const float length = std::sqrt(length2(v));
    if (!(length > 0.f) || !std::isfinite(length))
        return fallback;
    return mul(v, 1.f / length);
}

constexpr KT_Vec3 kUp { 0.f, 0.f, 1.f };

inline bool isStraightDown(const KT_Vec3& d)
{
    return d.x == 0.f && d.y == 0.f && d.z == -1.f;
}

/** 0..1; not a number gives 0. */
inline float unit(float v)
{
    return v > 0.f ? (v < 1.f ? v : 1.f) : 0.f;
}

/** The colour slot's value, else the view manager's "white", else opaque white. */
void slotOrWhite(KT_Colour& out, const KT_NamedColour* slot, const KT_ViewMan* viewMan)
{
    if (slot == nullptr && viewMan != nullptr)
        slot = viewMan->findColour("white");
    if (slot != nullptr)
        out.copyColour(*slot);
    else
        out.setRGBA(1.f, 1.f, 1.f, 1.f);
}

/** A float setting kept inside [low, high]; not a number becomes `fallback` (logged). */
void limit(const KT_ViewControl& control, const char* name, float& value, float low, float high,
    float fallback)
{
    const float limited = std::isnan(value) ? fallback : std::clamp(value, low, high);
    if (limited == value)
        return;
    KT_STD::debugPrint(
        "%s: property %s out of range, set to %f", control.getName(), name, double(limited));
    value = limited;
}

bool swallowsOwnItem(const KT_MenuItem* item)
{
    return item != nullptr && KT_MenuCommand(item->command).group() == kOwnMenuKind;
}

KT_Rect parentOrOwnBounds(const KT_ViewControl& control)
{
    const KT_ViewControl* parent = control.getParentControl();
    return parent != nullptr ? parent->getBounds() : control.getBounds();
}

/**
 * The closest points of the lines o + s·d and a + u·e: answers false for parallel lines (no
 * single closest pair). `m` is their distance.
 */
bool closestLinePoints(const KT_Vec3& o, const KT_Vec3& d, const KT_Vec3& a, const KT_Vec3& e,
    float& s, float& u, float& m)
{
    const KT_Vec3 w = sub(o, a);
    const float dd = dot(d, d), de = dot(d, e), ee = dot(e, e);
    const float dw = dot(d, w), ew = dot(e, w);
    const float denominator = dd * ee - de * de;
    if (!(std::fabs(denominator) > 1e-12f * dd * ee))
        return false;
    s = (de * ew - ee * dw) / denominator;
    u = (dd * ew - de * dw) / denominator;
    m = std::sqrt(length2(sub(add(o, mul(d, s)), add(a, mul(e, u)))));
    return true;
}

} // namespace

// ---- primitive --------------------------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(
    KT_ViewPrimitive, "ViewPrimitive", 128.f, 32.f, 23, false, "ViewPrimitive", true)

KT_ViewPrimitive::KT_ViewPrimitive(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(kObjLight, 1, kPrimitivePorts, 0, nullptr, 4, kPrimitiveColourSlots, 2,
        kPrimitiveGraphicSlots, false);
    KT_adoptControlType(*this);
}

int32_t KT_ViewPrimitive::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    // Defaults equal the construction values: a setting equal to its default is not written.
    int32_t n = KT_ViewControl::getPropertyDescriptors(array);
    array[n++] = KT_PropertyDescriptor::makeFloat("specular", &mSpecular, 0.f, 100.f, 5.f, 1.f);
    array[n++] = KT_PropertyDescriptor::makeFloat("specDepth", &mSpecDepth, 0.f, 1.f, 0.3f, 0.01f);
    array[n++] = KT_PropertyDescriptor::makeFloat("ambient", &mAmbient, 0.f, 1.f, 0.1f, 0.01f);
    array[n++] = KT_PropertyDescriptor::makeFloat("diffuse", &mDiffuse, 0.f, 1.f, 0.6f, 0.01f);
    array[n++]
        = KT_PropertyDescriptor::makeFloat("reflection", &mReflection, 0.f, 1.f, 0.1f, 0.01f);
    array[n++] = KT_PropertyDescriptor::makeInt("baseShape", &mBaseShape, 0.f, 3.f, 1.f);
    array[n++] = KT_PropertyDescriptor::makeInt("capStyle", &mCapStyle, 0.f, 2.f, 2.f);
    array[n++] = KT_PropertyDescriptor::makeFloat("radius", &mRadius, 0.2f, 10.f, 0.5f, 0.1f);
    array[n++] = KT_PropertyDescriptor::makeFloat("bevel", &mBevel, 0.f, 1.f, 0.f, 0.01f);
    array[n++] = KT_PropertyDescriptor::makeFloat("extrusion", &mExtrusion, 0.f, 100.f, 10.f, 1.f);
    array[n++] = KT_PropertyDescriptor::makeFloat("extent1", &mExtent1, 0.1f, 1.f, 0.5f, 0.01f);
    array[n++] = KT_PropertyDescriptor::makeFloat("extent2", &mExtent2, 0.1f, 1.f, 0.4f, 0.01f);
    array[n++] = KT_PropertyDescriptor::makeBool("parent bounds", &mParentBounds, 0.f);
    array[n++] = KT_PropertyDescriptor::makeFloat(
        "anisotropy_density", &mAnisotropyDensity, 0.1f, 4.f, 0.01f, 0.01f);
    array[n++] = KT_PropertyDescriptor::makeFloat(
        "anisotropy_height", &mAnisotropyHeight, 0.f, 2.f, 2.f, 0.01f);
    return n;
}

void KT_ViewPrimitive::propertyApplied(const char* name)
{
    limit(*this, "specular", mSpecular, 0.f, 100.f, 5.f);
    limit(*this, "specDepth", mSpecDepth, 0.f, 1.f, 0.3f);
    limit(*this, "ambient", mAmbient, 0.f, 1.f, 0.1f);
    limit(*this, "diffuse", mDiffuse, 0.f, 1.f, 0.6f);
    limit(*this, "reflection", mReflection, 0.f, 1.f, 0.1f);
    limit(*this, "radius", mRadius, 0.2f, 10.f, 0.5f);
    limit(*this, "bevel", mBevel, 0.f, 1.f, 0.f);
    limit(*this, "extrusion", mExtrusion, 0.f, 100.f, 10.f);
    limit(*this, "extent1", mExtent1, 0.1f, 1.f, 0.5f);
    limit(*this, "extent2", mExtent2, 0.1f, 1.f, 0.4f);
    // 0.01 is the construction value, below the inspector's range: only the sign is limited.
    limit(*this, "anisotropy_density", mAnisotropyDensity, 0.f, 4.f, 0.01f);
    limit(*this, "anisotropy_height", mAnisotropyHeight, 0.f, 2.f, 2.f);
    KT_ViewControl::propertyApplied(name);
}

bool KT_ViewPrimitive::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (swallowsOwnItem(item))
        return true;
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

KT_Rect KT_ViewPrimitive::getEffectBounds() const
{
    return parentOrOwnBounds(*this);
}

void KT_ViewPrimitive::prepare(KT_Context* context)
{
    slotOrWhite(mDiffuseColour, getSlotColour(kDiffuse), mViewMan);
    const auto orDiffuse = [this](KT_Colour& out, int32_t slot) {
        if (const KT_NamedColour* colour = getSlotColour(slot))
            out.copyColour(*colour);
        else
            out.copyColour(mDiffuseColour);
    };
    orDiffuse(mSpecularColour, kSpecular);
    orDiffuse(mAmbientColour, kAmbient);
    orDiffuse(mReflectionColour, kReflection);
    const float exponentBase = mSpecular * 0.4f;
    mSpecularExponent = exponentBase * exponentBase;
    const KT_Rect& b = mBounds;
    mWidth = b.w;
    const float cx = b.x + b.w * 0.5f, cy = b.y + b.h * 0.5f;
    mCentre = { cx, cy, mExtrusion };
    mBoxMin = { cx - b.w * mExtent1, cy - b.h * mExtent2, 0.f };
    mBoxMax = { cx + b.w * mExtent1, cy + b.h * mExtent2, mExtrusion };
    mBevelWidth = b.w * 0.2f * mBevel;
}

void KT_ViewPrimitive::capNormal(KT_Vec3& normal, const KT_Vec3& centre, const KT_Vec3& point) const
{
    const KT_Vec3 d = sub(centre, point);
    normal = kUp;
    if (mCapStyle == kDomed) {
        const float r = mRadius * mWidth;
        const float q = r * r - length2(d);
        if (q >= 0.f) {
            const float s = std::sqrt(q);
            normal = normalised({ d.x, d.y, s }, kUp);
        }
    } else if (mCapStyle == kRippled) {
        const float r = std::sqrt(length2(d));
        // The centre of the ripples is flat (its direction is undefined there).
        if (r > 0.f) {
            const float a = r * mAnisotropyDensity;
            const float sine = std::sin(a);
            normal = normalised(
                { d.x / r * sine, d.y / r * sine, mAnisotropyHeight * (1.f + std::cos(a)) }, kUp);
        }
    }
}

bool KT_ViewPrimitive::intersectSphere(const KT_Vec3& origin, const KT_Vec3& direction,
    KT_Vec3* normal, KT_Vec3* hit, float& distance) const
{
    const float r = mRadius * mWidth;
    KT_Vec3 foot;
    const float m = KT_VectorMath::distanceToLine3D(mCentre, origin, add(origin, direction), &foot);
    distance = m - r;
    if (!(m <= r)) {
        if (hit != nullptr)
            *hit = foot;
        return false;
    }
    const float s = std::sqrt(r * r - m * m);
    const KT_Vec3 entry = sub(foot, mul(normalised(direction, { 0.f, 0.f, -1.f }), s));
    if (hit != nullptr)
        *hit = entry;
    if (normal != nullptr)
        *normal = normalised(sub(entry, mCentre), kUp);
    return true;
}

bool KT_ViewPrimitive::intersectCylinder(const KT_Vec3& origin, const KT_Vec3& direction,
    KT_Vec3* normal, KT_Vec3* hit, float& distance) const
{
    const float rc = mExtent2 * mWidth;
    const float height = mExtrusion;
    const KT_Vec3 top { mCentre.x, mCentre.y, height };
    const KT_Vec3 bottom { mCentre.x, mCentre.y, 0.f };
    const bool parallelToCap = !(std::fabs(direction.z) >= 0.001f);
    float tTop = 0.f;
    KT_Vec3 pTop = origin;
    if (!parallelToCap) {
        tTop = (height - origin.z) / direction.z;
        pTop = add(origin, mul(direction, tTop));
    }
    const auto capHit = [&](const KT_Vec3& point, const KT_Vec3& centre, bool upper) {
        if (hit != nullptr)
            *hit = point;
        if (normal != nullptr) {
            if (upper)
                capNormal(*normal, centre, point);
            else
                *normal = { 0.f, 0.f, -1.f };
        }
        return true;
    };
    const float topRadius = std::sqrt(length2(sub(pTop, top)));

    // A ray along the axis never meets the side: it crosses a cap or passes beside the solid.
    if (direction.x == 0.f && direction.y == 0.f) {
        const float dx = origin.x - top.x, dy = origin.y - top.y;
        const float off = std::sqrt(dx * dx + dy * dy);
        distance = off - rc;
        if (isStraightDown(direction) && topRadius < rc)
            distance = topRadius - rc;
        if (!(off < rc) || direction.z == 0.f)
            return false;
        if (direction.z < 0.f)
            return capHit(pTop, top, true);
        return capHit({ origin.x, origin.y, 0.f }, bottom, false);
    }

    const KT_Vec3 axis = kUp;
    float s = 0.f, u = 0.f, m = 0.f;
    if (!closestLinePoints(origin, direction, top, axis, s, u, m)) {
        distance = 10000.f;
        return false;
    }
    const KT_Vec3 q = add(origin, mul(direction, s));
    distance = m - rc;

    // The side entry point and its outward normal (the solid's wall is vertical).
    const auto sideHit = [&]() {
        const float ox = origin.x - top.x, oy = origin.y - top.y;
        const float a = direction.x * direction.x + direction.y * direction.y;
        const float b = 2.f * (ox * direction.x + oy * direction.y);
        const float c = ox * ox + oy * oy - rc * rc;
        const float disc = b * b - 4.f * a * c;
        const float t = (-b - std::sqrt(std::max(disc, 0.f))) / (2.f * a);
        const KT_Vec3 entry = add(origin, mul(direction, t));
        if (hit != nullptr)
            *hit = entry;
        if (normal != nullptr)
            *normal = normalised({ entry.x - top.x, entry.y - top.y, 0.f }, kUp);
        return true;
    };

    if (parallelToCap) {
        if (hit != nullptr)
            *hit = q;
        if (u > 0.f) {
            distance = std::max(-u, m);
            return false;
        }
        if (height + u < 0.f) {
            distance = std::max(-(height + u), m);
            return false;
        }
        if (m - rc < 0.f)
            return sideHit();
        return false;
    }

    const float tBottom = -origin.z / direction.z;
    const KT_Vec3 pBottom = add(origin, mul(direction, tBottom));
    const float bottomRadius = std::sqrt(length2(sub(pBottom, bottom)));
    if (direction.z < 0.f && topRadius < rc) {
        if (s < tTop && distance != 0.f)
            distance = topRadius - rc;
        return capHit(pTop, top, true);
    }
    if (direction.z > 0.f && bottomRadius < rc) {
        if (s < tBottom && distance != 0.f)
            distance = bottomRadius - rc;
        return capHit(pBottom, bottom, false);
    }
    if (((tTop < s && s < tBottom) || (tBottom < s && s < tTop)) && m - rc < 0.f)
        return sideHit();
    distance = 10000.f;
    return false;
}

bool KT_ViewPrimitive::intersectBox(const KT_Vec3& origin, const KT_Vec3& direction,
    KT_Vec3* normal, KT_Vec3* hit, float& distance) const
{
    if (isStraightDown(direction)) {
        const float x = origin.x, y = origin.y;
        if (!(x > mBoxMin.x && x < mBoxMax.x && y > mBoxMin.y && y < mBoxMax.y)) {
            distance = 100.f;
            return false;
        }
        const KT_Vec3 point { x, y, mExtrusion };
        distance = -100.f;
        if (hit != nullptr)
            *hit = point;
        if (normal != nullptr) {
            KT_Vec3 n;
            capNormal(n, mCentre, point);
            const float e = mBevelWidth;
            if (e > 0.f) {
                const float dl = x - mBoxMin.x, dr = mBoxMax.x - x;
                const float dt = y - mBoxMin.y, db = mBoxMax.y - y;
                if (dl < e) {
                    n.z = dl / e;
                    n.x = n.z - 1.f;
                }
                if (dr < e) {
                    n.z = dr / e;
                    n.x = 1.f - n.z;
                }
                if (dt < e) {
                    n.z *= dt / e;
                    n.y = dt / e - 1.f;
                }
                if (db < e) {
                    n.z *= db / e;
                    n.y = 1.f - db / e;
                }
                if (n.z != 1.f)
                    n = normalised(n, kUp);
            }
            *normal = n;
        }
        return true;
    }

    // The ray as a segment 4000 units long against the box's faces.
    const KT_Vec3 a = origin;
    const KT_Vec3 b = add(origin, mul(direction, 4000.f));
    const float lo[3] = { mBoxMin.x, mBoxMin.y, mBoxMin.z };
    const float hi[3] = { mBoxMax.x, mBoxMax.y, mBoxMax.z };
    const float pa[3] = { a.x, a.y, a.z };
    const float pb[3] = { b.x, b.y, b.z };
    distance = 100.f;
    for (int k = 0; k < 3; ++k)
        if ((pa[k] < lo[k] && pb[k] < lo[k]) || (pa[k] > hi[k] && pb[k] > hi[k]))
            return false;
    bool inside = true;
    for (int k = 0; k < 3; ++k)
        inside = inside && pa[k] >= lo[k] && pa[k] <= hi[k];
    if (inside) {
        // Starting inside: the nearest face answers.
        int face = 0;
        float best = 1e30f, sign = -1.f;
        for (int k = 0; k < 3; ++k) {
            if (pa[k] - lo[k] < best) {
                best = pa[k] - lo[k];
                face = k;
                sign = -1.f;
            }
            if (hi[k] - pa[k] < best) {
                best = hi[k] - pa[k];
                face = k;
                sign = 1.f;
            }
        }
        float n[3] = { 0.f, 0.f, 0.f };
        n[face] = sign;
        if (hit != nullptr)
            *hit = a;
        if (normal != nullptr)
            *normal = { n[0], n[1], n[2] };
        distance = -100.f;
        return true;
    }
    float bestT = 2.f;
    KT_Vec3 bestPoint {}, bestNormal {};
    for (int k = 0; k < 3; ++k) {
        // The face facing the segment's start, crossed at -sa / (sb - sa).
        float plane = 0.f, sign = 0.f;
        if (pa[k] < lo[k] && pb[k] >= lo[k]) {
            plane = lo[k];
            sign = -1.f;
        } else if (pa[k] > hi[k] && pb[k] <= hi[k]) {
            plane = hi[k];
            sign = 1.f;
        } else {
            continue;
        }
        const float sa = pa[k] - plane, sb = pb[k] - plane;
        if (sb == sa)
            continue;
        const float t = -sa / (sb - sa);
        const float p[3] = { pa[0] + t * (pb[0] - pa[0]), pa[1] + t * (pb[1] - pa[1]),
            pa[2] + t * (pb[2] - pa[2]) };
        bool onFace = true;
        for (int j = 0; j < 3; ++j)
            if (j != k)
                onFace = onFace && p[j] >= lo[j] && p[j] <= hi[j];
        if (!onFace || !(t < bestT))
            continue;
        bestT = t;
        bestPoint = { p[0], p[1], p[2] };
        float n[3] = { 0.f, 0.f, 0.f };
        n[k] = sign;
        bestNormal = { n[0], n[1], n[2] };
    }
    if (!(bestT <= 1.f))
        return false;
    distance = -100.f;
    if (hit != nullptr)
        *hit = bestPoint;
    if (normal != nullptr)
        *normal = bestNormal;
    return true;
}

bool KT_ViewPrimitive::intersect(const KT_Vec3& origin, const KT_Vec3& direction, KT_Vec3* normal,
    KT_Vec3* hit, float& distance, bool flag) const
{
    switch (mBaseShape) {
    case kCylinder:
        return intersectCylinder(origin, direction, normal, hit, distance);
    case kBox:
        return intersectBox(origin, direction, normal, hit, distance);
    default:
        return intersectSphere(origin, direction, normal, hit, distance);
    }
}

void KT_ViewPrimitive::shade(float colour[3], KT_Context& context, const KT_Vec3& view,
    const KT_Vec3& point, const KT_Vec3& normal) const
{
    colour[0] = mAmbient * mAmbientColour.getRed();
    colour[1] = mAmbient * mAmbientColour.getGreen();
    colour[2] = mAmbient * mAmbientColour.getBlue();
    const KT_Vec3 inward = mul(normal, -1.f);
    for (int i = 0; i < context.getNumLights(); ++i) {
        const auto* light = dynamic_cast<const KT_ViewLight*>(context.getLight(i));
        if (light == nullptr)
            continue;
        KT_Vec3 l;
        float intensity = 0.f;
        if (!light->illuminate(context, this, point, l, intensity))
            continue;
        const KT_Colour& lc = light->getLightColour();
        const float lit = intensity * lc.getAlpha();
        const float lightRGB[3] = { lc.getRed(), lc.getGreen(), lc.getBlue() };
        const float k = dot(inward, l) * mDiffuseColour.getAlpha() * mDiffuse;
        if (k > 0.f) {
            const float diffuseRGB[3]
                = { mDiffuseColour.getRed(), mDiffuseColour.getGreen(), mDiffuseColour.getBlue() };
            for (int c = 0; c < 3; ++c)
                colour[c] += k * mDiffuse * lit * lightRGB[c] * diffuseRGB[c];
        }
        const KT_Vec3 halfway = normalised(add(l, view), {});
        const float a = dot(halfway, inward);
        if (a > 0.f) {
            const float specRGB[3] = { mSpecularColour.getRed(), mSpecularColour.getGreen(),
                mSpecularColour.getBlue() };
            const float amount = light->getSpecularity()
                * std::pow(a, light->getSharpness() * mSpecularExponent) * lit
                * mSpecularColour.getAlpha();
            for (int c = 0; c < 3; ++c)
                colour[c] += amount * lightRGB[c] * specRGB[c];
        }
    }
}

void KT_ViewPrimitive::render(KT_Context& context)
{
    uint32_t* pixels = context.getPixels();
    if (pixels == nullptr) {
        KT_STD::debugPrint("but not offscreen...");
        return;
    }
    const int ox = int(context.getOriginX());
    const int oy = int(context.getOriginY());
    const float scale = context.getScale() > 0.f ? context.getScale() : 1.f;
    // Only the clip's pixels can change (the whole buffer after `setSize`).
    const KT_Rect clip = context.getClipRect();
    const int left = std::max(0, int(std::floor(clip.x * scale + float(ox))));
    const int top = std::max(0, int(std::floor(clip.y * scale + float(oy))));
    const int right
        = std::min(context.getWidth(), int(std::ceil((clip.x + clip.w) * scale + float(ox))));
    const int bottom
        = std::min(context.getHeight(), int(std::ceil((clip.y + clip.h) * scale + float(oy))));
    const KT_Vec3 down { 0.f, 0.f, -1.f };
    for (int i = top; i < bottom; ++i) {
        uint32_t* row = pixels + size_t(i) * size_t(context.getStride());
        for (int j = left; j < right; ++j) {
            // Device pixels back to view units, so that a scaled editor keeps the geometry.
            const KT_Vec3 origin { float(j - ox) / scale, float(i - oy) / scale, 1000.f };
            KT_Vec3 normal, point;
            float distance = 0.f;
            if (!intersect(origin, down, &normal, &point, distance))
                continue;
            float colour[3];
            shade(colour, context, down, point, normal);
            const auto byte = [](float v) { return uint32_t(unit(v) * 255.f + 0.5f); };
            row[j]
                = 0xFF000000u | (byte(colour[0]) << 16) | (byte(colour[1]) << 8) | byte(colour[2]);
        }
    }
}

void KT_ViewPrimitive::renderBall(KT_Context& context, float cx, float cy, float radius)
{
    uint32_t* pixels = context.getPixels();
    if (pixels == nullptr) {
        KT_STD::debugPrint("but not offscreen...");
        return;
    }
    if (!(radius > 0.f) || !std::isfinite(radius) || !std::isfinite(cx) || !std::isfinite(cy))
        return;
    struct BallLight {
        KT_Vec3 direction;
        float intensity;
        float rgb[3];
    };
    BallLight table[KT_Context::kMaxLights];
    const float third = 1.f / std::sqrt(3.f);
    float white[3] = { 1.f, 1.f, 1.f };
    if (const KT_NamedColour* w = mViewMan != nullptr ? mViewMan->findColour("white") : nullptr) {
        white[0] = w->getRed();
        white[1] = w->getGreen();
        white[2] = w->getBlue();
    }
    table[0] = { { third, third, -third }, 1.f, { white[0], white[1], white[2] } };
    const int registered = std::min(context.getNumLights(), KT_Context::kMaxLights);
    const int numLights = std::max(1, registered);
    for (int i = 0; i < registered; ++i) {
        const auto* light = dynamic_cast<const KT_ViewLight*>(context.getLight(i));
        if (light == nullptr) {
            table[i] = table[0];
            continue;
        }
        const float x = light->getX(), y = light->getY(), z = light->getZ();
        const KT_Vec3 direction
            = normalised({ x * x * x - cx, y * y * y - cy, z * z * z }, table[0].direction);
        KT_Colour colour;
        slotOrWhite(colour, light->getSlotColour(KT_ViewLight::kLight), mViewMan);
        const float intensity = light->getBrightness() * colour.getAlpha();
        table[i]
            = { direction, intensity, { colour.getRed(), colour.getGreen(), colour.getBlue() } };
        KT_STD::debugPrint("light %d %f %f %f x %f", i, double(direction.x), double(direction.y),
            double(direction.z), double(intensity));
    }
    const auto slotRGB = [this](int32_t slot, float out[3]) {
        const KT_NamedColour* colour = getSlotColour(slot);
        out[0] = colour != nullptr ? colour->getRed() : 0.f;
        out[1] = colour != nullptr ? colour->getGreen() : 0.f;
        out[2] = colour != nullptr ? colour->getBlue() : 0.f;
    };
    float diffuse[3], specular[3], ambient[3];
    slotRGB(kDiffuse, diffuse);
    slotRGB(kSpecular, specular);
    slotRGB(kAmbient, ambient);

    const int left = std::max(0, int(std::floor(cx - radius - 1.f)));
    const int top = std::max(0, int(std::floor(cy - radius - 1.f)));
    const int right = std::min(context.getWidth(), int(std::ceil(cx + radius + 2.f)));
    const int bottom = std::min(context.getHeight(), int(std::ceil(cy + radius + 2.f)));
    const KT_Vec3 out { 0.f, 0.f, 1.f };
    for (int i = top; i < bottom; ++i) {
        uint32_t* row = pixels + size_t(i) * size_t(context.getStride());
        for (int j = left; j < right; ++j) {
            const float pdx = float(j) - cx, pdy = float(i) - cy;
            if (pdx * pdx + pdy * pdy > (radius + 1.f) * (radius + 1.f))
                continue;
            int covered = 0;
            float diffuseSum[3] = { 0.f, 0.f, 0.f };
            float specularSum = 0.f;
            for (int sample = 0; sample < 4; ++sample) {
                const float sx = float(j) + (sample & 1 ? 0.5f : 0.f);
                const float sy = float(i) + (sample & 2 ? 0.5f : 0.f);
                const float dx = cx - sx, dy = cy - sy;
                const float d2 = dx * dx + dy * dy;
                if (d2 > radius * radius)
                    continue;
                ++covered;
                const KT_Vec3 n = normalised({ dx, dy, -std::sqrt(radius * radius - d2) }, out);
                for (int k = 0; k < numLights; ++k) {
                    const BallLight& light = table[k];
                    const float lambert = std::max(0.f, dot(n, light.direction));
                    for (int c = 0; c < 3; ++c)
                        diffuseSum[c] += lambert * light.intensity * light.rgb[c];
                    const KT_Vec3 h = normalised(sub(light.direction, out), {});
                    const float a = std::clamp(dot(n, h), 0.f, 1.f);
                    specularSum += light.intensity * std::pow(a, mSpecularExponent);
                }
            }
            if (covered == 0)
                continue;
            const float v = float(covered);
            const float specularLevel = specularSum * mSpecDepth / v;
            const uint32_t alpha = uint32_t(v * 255.f * 0.25f);
            uint32_t& pixel = row[j];
            uint32_t result = 0;
            // Bytes blue, green, red in the pixel word's low, middle and high colour bytes.
            for (int c = 0; c < 3; ++c) {
                const float value = unit(specular[c] * specularLevel
                    + diffuse[c] * (mDiffuse * diffuseSum[c] / v) + mAmbient * ambient[c]);
                const uint32_t source = uint32_t(value * float(alpha));
                const int shift = 16 - 8 * c;
                const uint32_t destination = (pixel >> shift) & 0xFFu;
                const uint32_t blended
                    = std::min(255u, source + ((destination * (255u - alpha) + 127u) >> 8));
                result |= blended << shift;
            }
            const uint32_t destinationAlpha = pixel >> 24;
            const uint32_t blendedAlpha
                = std::min(255u, alpha + ((destinationAlpha * (255u - alpha) + 127u) >> 8));
            pixel = result | (blendedAlpha << 24);
        }
    }
}

// ---- light ------------------------------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(KT_ViewLight, "ViewLight", 128.f, 32.f, 0, false, "ViewLight", true)

KT_ViewLight::KT_ViewLight(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(kObjLight, 0, nullptr, 0, nullptr, 1, kLightColourSlots, 0, nullptr, false);
    KT_adoptControlType(*this);
}

int32_t KT_ViewLight::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t n = KT_ViewControl::getPropertyDescriptors(array);
    array[n++] = KT_PropertyDescriptor::makeFloat("x", &mLightX, -100.f, 100.f, 0.f, 1.f);
    array[n++] = KT_PropertyDescriptor::makeFloat("y", &mLightY, -100.f, 100.f, 0.f, 1.f);
    array[n++] = KT_PropertyDescriptor::makeFloat("z", &mLightZ, -100.f, 100.f, 0.f, 1.f);
    array[n++]
        = KT_PropertyDescriptor::makeFloat("brightness", &mBrightness, 0.f, 100.f, 1.f, 0.01f);
    array[n++] = KT_PropertyDescriptor::makeFloat("fallOff", &mFallOff, 0.f, 1.f, 1.f, 0.01f);
    array[n++]
        = KT_PropertyDescriptor::makeFloat("specularity", &mSpecularity, 0.f, 1.f, 1.f, 0.01f);
    array[n++] = KT_PropertyDescriptor::makeFloat("softness", &mSoftness, 0.f, 10.f, 1.f, 0.01f);
    array[n++] = KT_PropertyDescriptor::makeFloat("size", &mSize, 1.f, 100.f, 1.f, 0.01f);
    return n;
}

void KT_ViewLight::propertyApplied(const char* name)
{
    limit(*this, "x", mLightX, -100.f, 100.f, 0.f);
    limit(*this, "y", mLightY, -100.f, 100.f, 0.f);
    limit(*this, "z", mLightZ, -100.f, 100.f, 0.f);
    limit(*this, "brightness", mBrightness, 0.f, 100.f, 1.f);
    limit(*this, "fallOff", mFallOff, 0.f, 1.f, 1.f);
    limit(*this, "specularity", mSpecularity, 0.f, 1.f, 1.f);
    limit(*this, "softness", mSoftness, 0.f, 10.f, 1.f);
    limit(*this, "size", mSize, 1.f, 100.f, 1.f);
    KT_ViewControl::propertyApplied(name);
}

bool KT_ViewLight::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (swallowsOwnItem(item))
        return true;
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

KT_Rect KT_ViewLight::getEffectBounds() const
{
    return parentOrOwnBounds(*this);
}

void KT_ViewLight::prepare(KT_Context* context)
{
    slotOrWhite(mLightColour, getSlotColour(kLight), mViewMan);
    mSharpness = 1.f / std::pow(2.f, mSoftness);
}

KT_Vec3 KT_ViewLight::getPosition() const
{
    const KT_Rect& b = mBounds;
    return { b.x + b.w * 0.5f + mLightX * std::fabs(mLightX),
        b.y + b.h * 0.5f + mLightY * std::fabs(mLightY), mLightZ * std::fabs(mLightZ) };
}

bool KT_ViewLight::illuminate(KT_Context& context, const KT_ViewPrimitive* shaded,
    const KT_Vec3& point, KT_Vec3& direction, float& intensity) const
{
    if (mSize == 1.f)
        return illuminateHard(context, shaded, point, direction, intensity);
    const KT_Vec3 position = getPosition();
    const KT_Vec3 toPoint = sub(point, position);
    direction = normalised(toPoint, { 0.f, 0.f, -1.f });
    const float t = length2(toPoint);
    float best = 1000.f;
    float o = t;
    for (int i = 0; i < context.getNumPrimitives(); ++i) {
        const auto* other = dynamic_cast<const KT_ViewPrimitive*>(context.getPrimitive(i));
        if (other == nullptr || other == shaded)
            continue;
        KT_Vec3 hit {};
        float distance = 0.f;
        other->intersect(position, direction, nullptr, &hit, distance);
        const float d2 = length2(sub(hit, position));
        if (d2 < t && distance < best) {
            best = distance;
            o = d2;
        }
    }
    // The penumbra widens with the size squared and with the ratio of the distances.
    const float ratio = o > 0.f ? t / o : 1e30f;
    float v = best / (mSize * mSize) * ratio;
    if (std::isnan(v))
        v = 0.f;
    v = std::clamp(v, -1.f, 1.f);
    intensity = (v + 1.f) * mBrightness * 0.5f;
    return intensity != 0.f;
}

bool KT_ViewLight::illuminateHard(KT_Context& context, const KT_ViewPrimitive* shaded,
    const KT_Vec3& point, KT_Vec3& direction, float& intensity) const
{
    const KT_Vec3 position = getPosition();
    const KT_Vec3 toPoint = sub(point, position);
    const KT_Vec3 l = normalised(toPoint, { 0.f, 0.f, -1.f });
    const float t = length2(toPoint);
    for (int i = 0; i < context.getNumPrimitives(); ++i) {
        const auto* other = dynamic_cast<const KT_ViewPrimitive*>(context.getPrimitive(i));
        if (other == nullptr || other == shaded)
            continue;
        KT_Vec3 hit {};
        float distance = 0.f;
        // Only a real hit casts a shadow (a miss may still report its nearest point).
        if (other->intersect(position, l, nullptr, &hit, distance)
            && length2(sub(hit, position)) < t)
            return false;
    }
    direction = l;
    intensity = mBrightness;
    return true;
}

bool KT_ViewLight::illuminateSampled(KT_Context& context, const KT_ViewPrimitive* shaded,
    const KT_Vec3& point, KT_Vec3& direction, float& intensity) const
{
    static constexpr float kOffsets[4][2]
        = { { -1.f, -1.f }, { 1.f, -1.f }, { 1.f, 1.f }, { -1.f, 1.f } };
    const KT_Vec3 position = getPosition();
    const float spread = mSize * mSize;
    KT_Vec3 sum {};
    float total = 0.f;
    int unblocked = 0;
    for (const auto& offset : kOffsets) {
        const KT_Vec3 sample = add(position, { spread * offset[0], spread * offset[1], 0.f });
        const KT_Vec3 d = normalised(sub(point, sample), { 0.f, 0.f, -1.f });
        const float reach = length2(sub(point, sample));
        bool blocked = false;
        for (int i = 0; i < context.getNumPrimitives() && !blocked; ++i) {
            const auto* other = dynamic_cast<const KT_ViewPrimitive*>(context.getPrimitive(i));
            if (other == nullptr || other == shaded)
                continue;
            KT_Vec3 hit {};
            float distance = 0.f;
            blocked = other->intersect(position, d, nullptr, &hit, distance)
                && length2(sub(hit, sample)) < reach;
        }
        if (blocked)
            continue;
        sum = add(sum, d);
        total += mBrightness;
        ++unblocked;
    }
    if (unblocked == 0)
        return false;
    direction = normalised(sum, { 0.f, 0.f, -1.f });
    intensity = total * 0.25f;
    return true;
}
