// The graphic filters' shared part (names, draw gate, context choice, setting limits), the bump and
// the standard filter. The noise is in KT_PerlinNoise.cpp, the shadow in KT_View_Shadow.cpp.

#include "KT_Editor/Drawing/KT_GraphicFilters.h"

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>

const KT_EffectName kEffectParameterNames[11] = { "scale", "blur", "contrast", "brightness",
    "gamma", "perlinAlpha", "perlinBeta", "perlinN", "WorleySeed", "WorleyZoom", "" };
const KT_EffectName kEffectTypeNames[11] = { "blur", "hsv", "gamma", "noise", "b+c", "turbulence",
    "gradient", "mask", "glow", "texture", "" };
const KT_EffectName kLayoutKeyNames[9]
    = { "x", "y", "w", "h", "value", "frames", "width", "height", "" };

namespace {

constexpr KT_SlotName kStandardColourSlots[] = { "Overlay" };
const KT_ChoiceName kFilterBlendModes[]
    = { "selected", "normal", "multiply", "screen", "overlay", "darken", "lighten", "colourdodge",
          "colourburn", "difference", "colour", "alpha", "erase", "" };
constexpr int32_t kFilterLastBlendMode = 12;

/** A premultiplied byte moved towards `c` (of 255): (p·(255 − c) + 127) >> 8, then + `lift`. */
inline uint32_t bumpScale(uint32_t p, uint32_t c, uint32_t lift)
{
    return std::min(255u, ((p * (255u - c) + 127u) >> 8) + lift);
}

struct BumpVec {
    float x;
    float y;
    float z;
};

/** The unit normal (Q − P) × (S − Q) of the triangle P, Q, S. */
inline BumpVec bumpNormal(const BumpVec& p, const BumpVec& q, const BumpVec& s)
{
    const BumpVec a { q.x - p.x, q.y - p.y, q.z - p.z };
    const BumpVec b { s.x - q.x, s.y - q.y, s.z - q.z };
    const BumpVec n { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
    // The in-plane edges are unit steps, so z is ±1 and the length never 0.
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return { n.x / length, n.y / length, n.z / length };
}

} // namespace

// ---- shared part ------------------------------------------------------------------------------

KT_GraphicFilter::KT_GraphicFilter(KT_ViewMan* viewMan, const KT_Rect& bounds,
    const char* nameFormat, int32_t numColourSlots, const KT_SlotName* colourSlots)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(kObjFilter, 0, nullptr, 0, nullptr, numColourSlots, colourSlots, 0, nullptr, false);
    char name[32];
    KT_STD::sprintv(name, nameFormat, getObjectId());
    setName(name);
}

void KT_GraphicFilter::drawTree(
    KT_Context& context, const KT_Rect& clip, bool content, bool overlays, bool siblingsToo)
{
    if (isVisible() && !isInEditMode() && clip.touches(gateBounds()))
        applyFilter(context);
    KT_ViewControl::drawTree(context, clip, content, overlays, siblingsToo);
}

KT_Context* KT_GraphicFilter::parentOffscreenContext() const
{
    const KT_ViewControl* parent = getParentControl();
    return parent != nullptr ? parent->getOffscreenContext() : nullptr;
}

KT_Context* KT_GraphicFilter::parentSizedContext(KT_Context& target) const
{
    const KT_ViewControl* parent = getParentControl();
    if (parent == nullptr)
        return nullptr;
    const KT_Rect& bounds = parent->getBounds();
    if (target.getPixels() != nullptr && target.getWidth() == int(bounds.w)
        && target.getHeight() == int(bounds.h))
        return &target;
    return parent->getOffscreenContext();
}

KT_Rect KT_GraphicFilter::parentBounds() const
{
    const KT_ViewControl* parent = getParentControl();
    return parent != nullptr ? parent->getBounds() : mBounds;
}

void KT_GraphicFilter::limitSetting(
    const char* property, float& value, float low, float high, float fallback) const
{
    const float limited = std::isnan(value) ? fallback : std::clamp(value, low, high);
    if (limited == value)
        return;
    KT_STD::debugPrint(
        "%s: property %s out of range, set to %f", getName(), property, double(limited));
    value = limited;
}

// ---- bump -------------------------------------------------------------------------------------

// Named by the filter base ("<kind> <object id>").
KT_DEFINE_CONTROL_TYPE(KT_View_BumpFilter, "BumpFilter", 128.f, 32.f, 0, false, nullptr, false)

KT_View_BumpFilter::KT_View_BumpFilter(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_GraphicFilter(viewMan, bounds, "Bump %d", 0, nullptr)
{
    KT_adoptControlType(*this);
}

int32_t KT_View_BumpFilter::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t count = KT_ViewControl::getPropertyDescriptors(array);
    array[count++]
        = KT_PropertyDescriptor::makeFloat("highLight", &mHighLight, 0.f, 10.f, 1.f, 0.01f);
    array[count++] = KT_PropertyDescriptor::makeFloat("shade", &mShade, 0.f, 10.f, 1.f, 0.01f);
    return count;
}

void KT_View_BumpFilter::propertyApplied(const char* name)
{
    limitSetting("highLight", mHighLight, 0.f, 10.f, 1.f);
    limitSetting("shade", mShade, 0.f, 10.f, 1.f);
    KT_GraphicFilter::propertyApplied(name);
}

void KT_View_BumpFilter::applyFilter(KT_Context& target)
{
    KT_Context* context = parentOffscreenContext();
    if (context == nullptr)
        return;
    if (context->getPixels() == nullptr) {
        KT_STD::debugPrint("Bump on NULL");
        return;
    }
    KT_STD::debugPrint("start bump");
    applyBump(*context);
    KT_STD::debugPrint("finish bump");
}

void KT_View_BumpFilter::applyBump(KT_Context& context)
{
    uint32_t* pixels = context.getPixels();
    const int width = context.getWidth();
    const int height = context.getHeight();
    const size_t stride = size_t(context.getStride());
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    const float highLight = std::isnan(mHighLight) ? 1.f : std::clamp(mHighLight, 0.f, 10.f);
    const float shade = std::isnan(mShade) ? 1.f : std::clamp(mShade, 0.f, 10.f);
    const auto heightAt = [&](int x, int y) -> uint32_t {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0u;
        return pixels[size_t(y) * stride + size_t(x)] >> 24;
    };
    const float invSqrt2 = 1.f / std::sqrt(2.f);

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t raw[3][3];
            bool flat = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    raw[dy + 1][dx + 1] = heightAt(x + dx, y + dy);
                    flat = flat && raw[dy + 1][dx + 1] == raw[0][0];
                }
            // A flat neighbourhood faces straight up: d = 0, nothing to do.
            if (flat)
                continue;
            BumpVec v[3][3];
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 3; ++dx)
                    v[dy][dx] = { float(dx - 1), float(dy - 1), float(raw[dy][dx]) / 255.f };
            const BumpVec& tl = v[0][0];
            const BumpVec& t = v[0][1];
            const BumpVec& tr = v[0][2];
            const BumpVec& l = v[1][0];
            const BumpVec& c = v[1][1];
            const BumpVec& r = v[1][2];
            const BumpVec& bl = v[2][0];
            const BumpVec& b = v[2][1];
            const BumpVec& br = v[2][2];
            const BumpVec normals[8] = { bumpNormal(c, l, tl), bumpNormal(t, c, tl),
                bumpNormal(r, c, t), bumpNormal(tr, r, t), bumpNormal(b, bl, l),
                bumpNormal(c, b, l), bumpNormal(br, b, c), bumpNormal(r, br, c) };
            BumpVec sum { 0.f, 0.f, 0.f };
            for (const BumpVec& n : normals) {
                sum.x += n.x;
                sum.y += n.y;
                sum.z += n.z;
            }
            // Every triangle faces up (z > 0), so the sum is never 0.
            const float length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
            const float d = -(sum.x / length + sum.y / length) * invSqrt2;

            uint32_t& pixel = pixels[size_t(y) * stride + size_t(x)];
            const uint32_t p = pixel;
            if (d >= 0.f) {
                const auto strength = uint32_t(255.f * std::min(1.f, d * highLight));
                // Zero strength is no change (the >> 8 would otherwise dim every byte by one).
                if (strength == 0)
                    continue;
                uint32_t out = 0;
                for (int byte = 0; byte < 4; ++byte)
                    out |= bumpScale((p >> (8 * byte)) & 0xFFu, strength, strength) << (8 * byte);
                pixel = out;
            } else {
                const auto strength = uint32_t(255.f * std::min(1.f, -d * shade));
                if (strength == 0)
                    continue;
                uint32_t out = 0;
                for (int byte = 0; byte < 3; ++byte)
                    out |= bumpScale((p >> (8 * byte)) & 0xFFu, strength, 0u) << (8 * byte);
                out |= bumpScale(p >> 24, strength, strength) << 24;
                pixel = out;
            }
        }
    }
}

// ---- standard filter --------------------------------------------------------------------------

// Named by the filter base ("<kind> <object id>").
KT_DEFINE_CONTROL_TYPE(
    KT_View_StandardFilter, "StandardFilter", 128.f, 32.f, 0, false, nullptr, false)

KT_View_StandardFilter::KT_View_StandardFilter(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_GraphicFilter(viewMan, bounds, "Standard Filter %d", 1, kStandardColourSlots)
{
    KT_adoptControlType(*this);
}

int32_t KT_View_StandardFilter::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t count = KT_ViewControl::getPropertyDescriptors(array);
    array[count++] = KT_PropertyDescriptor::makeFloat("alpha", &mAlphaAmount, 0.f, 1.f, 1.f, 0.01f);
    array[count++]
        = KT_PropertyDescriptor::makeFloat("brightness", &mBrightness, -1.f, 1.f, 0.f, 0.01f);
    array[count++]
        = KT_PropertyDescriptor::makeFloat("contrast", &mContrast, -1.f, 1.f, 0.f, 0.01f);
    array[count++] = KT_PropertyDescriptor::makeFloat("gamma", &mGamma, 0.f, 2.f, 1.f, 0.01f);
    array[count++] = KT_PropertyDescriptor::makeFloat("noise", &mNoise, 0.f, 1.f, 0.f, 0.01f);
    array[count++] = KT_PropertyDescriptor::makeFloat("gauss", &mGauss, 1.f, 10.f, 1.f, 0.05f);
    array[count++] = KT_PropertyDescriptor::makeFloat("hue", &mHue, -1.f, 1.f, 0.f, 0.01f);
    array[count++]
        = KT_PropertyDescriptor::makeFloat("saturation", &mSaturation, -1.f, 1.f, 0.f, 0.01f);
    array[count++] = KT_PropertyDescriptor::makeFloat("value", &mValue, -1.f, 1.f, 0.f, 0.01f);
    array[count++] = KT_PropertyDescriptor::makeInt(
        "Colour BlendMode", &mBlendMode, 0.f, float(kFilterLastBlendMode), 4.f, kFilterBlendModes);
    return count;
}

void KT_View_StandardFilter::propertyApplied(const char* name)
{
    limitSetting("alpha", mAlphaAmount, 0.f, 1.f, 1.f);
    limitSetting("brightness", mBrightness, -1.f, 1.f, 0.f);
    limitSetting("contrast", mContrast, -1.f, 1.f, 0.f);
    limitSetting("gamma", mGamma, 0.f, 2.f, 1.f);
    limitSetting("noise", mNoise, 0.f, 1.f, 0.f);
    limitSetting("gauss", mGauss, 1.f, 10.f, 1.f);
    limitSetting("hue", mHue, -1.f, 1.f, 0.f);
    limitSetting("saturation", mSaturation, -1.f, 1.f, 0.f);
    limitSetting("value", mValue, -1.f, 1.f, 0.f);
    KT_GraphicFilter::propertyApplied(name);
}

void KT_View_StandardFilter::applyFilter(KT_Context& target)
{
    KT_Context* context = parentSizedContext(target);
    if (context == nullptr)
        return;
    if (context->getPixels() == nullptr) {
        KT_STD::debugPrint("Standard on NULL");
        return;
    }
    KT_STD::debugPrint("start standard");
    applyChain(*context, parentBounds());
    KT_STD::debugPrint("finish standard");
}

void KT_View_StandardFilter::applyChain(KT_Context& context, const KT_Rect& area)
{
    if (mBrightness != 0.f || mContrast != 0.f)
        context.brightnessContrast(mBrightness, mContrast);
    if (mGamma != 1.f)
        context.gamma(mGamma);
    if (mGauss > 1.f)
        context.gaussianBlur(mGauss);
    if (mNoise > 0.f)
        context.addSeededNoise(mNoise, mBounds.y * 1000.f + mBounds.x);
    // The context's shift adds its deltas (saturation and value limited to 0..1), so the
    // settings go in as they are: a hue turn alone keeps saturation and value.
    if (mHue != 0.f || mSaturation != 0.f || mValue != 0.f)
        context.shiftHSV(mHue * 360.f, mSaturation, mValue);
    if (KT_NamedColour* overlay = getSlotColour(0)) {
        const int savedMode = context.getBlendMode();
        context.setBlendMode(std::clamp(mBlendMode, 0, kFilterLastBlendMode));
        const KT_Point corners[4] = { { area.x, area.y }, { area.x + area.w, area.y },
            { area.x + area.w, area.y + area.h }, { area.x, area.y + area.h } };
        // Through the paint and the polygon fill rather than `fillPolygonWith`, which the
        // window context leaves empty; the paint is put back afterwards.
        KT_Colour* savedPaint = context.getPaint();
        const KT_Colour savedValue = savedPaint != nullptr
            ? KT_Colour(savedPaint->getRed(), savedPaint->getGreen(), savedPaint->getBlue(),
                savedPaint->getAlpha())
            : KT_Colour();
        context.setPaint(&overlay->colour());
        context.fillPolygon(corners, 4);
        KT_Colour* plain = context.setColourRGBA(savedValue.getRed(), savedValue.getGreen(),
            savedValue.getBlue(), savedValue.getAlpha());
        if (savedPaint != nullptr && savedPaint != plain)
            context.setPaint(savedPaint);
        context.setBlendMode(savedMode);
        KT_STD::debugPrint("useContext->originX %f", double(context.getOriginX()));
    }
    if (mAlphaAmount < 1.f)
        context.fade(mAlphaAmount);
}
