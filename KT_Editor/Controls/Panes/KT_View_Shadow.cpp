// The "Shadow" filter: highlight and shade bevels from a smeared alpha mask, and a soft drop
// shadow.

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Drawing/KT_Colour.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_GraphicFilters.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr KT_SlotName kShadowColourSlots[] = { "Highlight" };
constexpr double kShadowTwoPi = 6.283185307179586;

/** One line of the shading mask smeared from `start` by `step`: the running value follows a
 *  rising mask by `k` and a falling one by k·softness; a mask value 0 restarts it. */
void shadowSmearLine(uint8_t* start, ptrdiff_t step, int count, float k, float softness)
{
    float s = 0.f;
    for (int n = 0; n < count; ++n) {
        uint8_t& m = start[ptrdiff_t(n) * step];
        if (m == 0) {
            s = 0.f;
            continue;
        }
        const float value = float(m);
        s += s <= value ? (value - s) * k : (value - s) * k * softness;
        m = uint8_t(std::clamp(int(s), 0, 255));
    }
}

/** One one-pole pass over a line of the drop-shadow mask; each value becomes (int)(s·scale). */
void shadowBlurLine(uint8_t* start, ptrdiff_t step, int count, float coefficient, float scale)
{
    float s = 0.f;
    for (int n = 0; n < count; ++n) {
        uint8_t& m = start[ptrdiff_t(n) * step];
        s += (float(m) - s) * coefficient;
        m = uint8_t(std::clamp(int(s * scale), 0, 255));
    }
}

inline uint32_t shadowByte(uint32_t word, int byte)
{
    return (word >> (8 * byte)) & 0xFFu;
}

/** A setting limited to its range for use (not a number: `fallback`). */
inline float shadowSetting(float value, float low, float high, float fallback)
{
    return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

} // namespace

// Named by the filter base ("<kind> <object id>").
KT_DEFINE_CONTROL_TYPE(KT_View_Shadow, "Shadow", 128.f, 32.f, 0, false, nullptr, false)

KT_View_Shadow::KT_View_Shadow(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_GraphicFilter(viewMan, bounds, "Shadow %d", 1, kShadowColourSlots)
{
    KT_adoptControlType(*this);
}

KT_View_Shadow::~KT_View_Shadow()
{
    freeMasks();
}

int32_t KT_View_Shadow::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t count = KT_ViewControl::getPropertyDescriptors(array);
    array[count++] = KT_PropertyDescriptor::makeFloat("angle", &mAngle, 0.f, 360.f, 45.f, 5.f);
    array[count++] = KT_PropertyDescriptor::makeFloat("distance", &mDistance, 0.f, 20.f, 3.f, 1.f);
    array[count++] = KT_PropertyDescriptor::makeFloat("blur", &mBlur, 0.f, 1.f, 0.5f, 0.01f);
    array[count++]
        = KT_PropertyDescriptor::makeFloat("alpha", &mAlphaAmount, 0.f, 1.f, 0.8f, 0.01f);
    array[count++] = KT_PropertyDescriptor::makeBool("inside", &mInside, 0.f);
    array[count++] = KT_PropertyDescriptor::makeBool("ParentBounds", &mParentBounds, 1.f);
    array[count++]
        = KT_PropertyDescriptor::makeFloat("highLight", &mHighLight, 0.f, 4.f, 0.f, 0.01f);
    array[count++] = KT_PropertyDescriptor::makeFloat("shade", &mShade, 0.f, 4.f, 0.f, 0.01f);
    array[count++] = KT_PropertyDescriptor::makeFloat("depth", &mDepth, 0.f, 1.f, 0.f, 0.01f);
    array[count++] = KT_PropertyDescriptor::makeFloat("softness", &mSoftness, 0.f, 1.f, 0.f, 0.01f);
    return count;
}

void KT_View_Shadow::propertyApplied(const char* name)
{
    limitSetting("angle", mAngle, 0.f, 360.f, 45.f);
    limitSetting("distance", mDistance, 0.f, 20.f, 3.f);
    limitSetting("blur", mBlur, 0.f, 1.f, 0.5f);
    limitSetting("alpha", mAlphaAmount, 0.f, 1.f, 0.8f);
    limitSetting("highLight", mHighLight, 0.f, 4.f, 0.f);
    limitSetting("shade", mShade, 0.f, 4.f, 0.f);
    limitSetting("depth", mDepth, 0.f, 1.f, 0.f);
    limitSetting("softness", mSoftness, 0.f, 1.f, 0.f);
    KT_GraphicFilter::propertyApplied(name);
}

KT_Rect KT_View_Shadow::getEffectBounds() const
{
    return mParentBounds ? parentBounds() : mBounds;
}

void KT_View_Shadow::applyFilter(KT_Context& target)
{
    KT_Context* context = parentSizedContext(target);
    if (context == nullptr)
        return;
    willPaintShadow(*context);
    paintShadow(*context, parentBounds());
    didPaintShadow(*context);
}

// ---- masks ------------------------------------------------------------------------------------

bool KT_View_Shadow::sizeMasks(int width, int height)
{
    if (mMask != nullptr && mExcludeMask != nullptr && width == mMaskWidth && height == mMaskHeight)
        return true;
    freeMasks();
    if (width <= 0 || height <= 0)
        return false;
    const size_t bytes = size_t(width) * size_t(height);
    mMask = static_cast<uint8_t*>(KT_STD::allocTrackedZeroed(bytes, 16, __FILE__, __LINE__));
    mExcludeMask = static_cast<uint8_t*>(KT_STD::allocTrackedZeroed(bytes, 16, __FILE__, __LINE__));
    if (mMask == nullptr || mExcludeMask == nullptr) {
        KT_STD::debugPrint("%s: no room for shadow masks %d %d", getName(), width, height);
        freeMasks();
        return false;
    }
    mMaskWidth = width;
    mMaskHeight = height;
    return true;
}

void KT_View_Shadow::freeMasks()
{
    if (mMask != nullptr)
        KT_FREE(mMask);
    if (mExcludeMask != nullptr)
        KT_FREE(mExcludeMask);
    mMask = nullptr;
    mExcludeMask = nullptr;
    mMaskWidth = 0;
    mMaskHeight = 0;
}

void KT_View_Shadow::buildShadingMask(KT_Context& context, float angleTurns)
{
    const uint32_t* pixels = context.getPixels();
    const int width = mMaskWidth;
    const int height = mMaskHeight;
    if (pixels == nullptr || mMask == nullptr || context.getWidth() != width
        || context.getHeight() != height)
        return;
    const size_t stride = size_t(context.getStride());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mMask[size_t(y) * size_t(width) + size_t(x)]
                = uint8_t(pixels[size_t(y) * stride + size_t(x)] >> 24);

    const double turn = kShadowTwoPi * double(angleTurns);
    const float across = float(2.0 * std::sin(turn));
    const float down = float(2.0 * std::cos(turn));
    const float depth = shadowSetting(mDepth, 0.f, 1.f, 0.f);
    const float softness = shadowSetting(mSoftness, 0.f, 1.f, 0.f);
    if (across != 0.f) {
        const float k = 1.f - std::min(std::fabs(across), 1.f) * depth;
        for (int y = 0; y < height; ++y) {
            uint8_t* row = mMask + size_t(y) * size_t(width);
            if (across > 0.f)
                shadowSmearLine(row, 1, width, k, softness);
            else
                shadowSmearLine(row + (width - 1), -1, width, k, softness);
        }
    }
    if (down != 0.f) {
        const float k = 1.f - std::min(std::fabs(down), 1.f) * depth;
        for (int x = 0; x < width; ++x) {
            if (down > 0.f)
                shadowSmearLine(mMask + x, ptrdiff_t(width), height, k, softness);
            else
                shadowSmearLine(mMask + size_t(height - 1) * size_t(width) + size_t(x),
                    -ptrdiff_t(width), height, k, softness);
        }
    }
}

void KT_View_Shadow::blurMask(float coefficient, float scale)
{
    const int width = mMaskWidth;
    const int height = mMaskHeight;
    if (mMask == nullptr || width <= 0 || height <= 0)
        return;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = mMask + size_t(y) * size_t(width);
        shadowBlurLine(row, 1, width, coefficient, scale);
        shadowBlurLine(row + (width - 1), -1, width, coefficient, scale);
    }
    for (int x = 0; x < width; ++x) {
        shadowBlurLine(mMask + x, ptrdiff_t(width), height, coefficient, scale);
        shadowBlurLine(mMask + size_t(height - 1) * size_t(width) + size_t(x), -ptrdiff_t(width),
            height, coefficient, scale);
    }
}

// ---- painting ---------------------------------------------------------------------------------

void KT_View_Shadow::paintShadow(KT_Context& context, const KT_Rect& area)
{
    if (context.getPixels() == nullptr) {
        KT_STD::debugPrint("KT_View_Shadow::paintShadow without OffScreenContext");
        return;
    }
    // A context of no area has nothing to shade (and masks of no size).
    if (!sizeMasks(context.getWidth(), context.getHeight()))
        return;
    if (mHighLight > 0.f)
        paintHighlight(context);
    if (mShade > 0.f)
        paintShade(context);
    if (mAlphaAmount > 0.f)
        paintDropShadow(context);
}

void KT_View_Shadow::paintHighlight(KT_Context& context)
{
    buildShadingMask(context, mAngle / 360.f);
    const auto strength = uint32_t(shadowSetting(mHighLight, 0.f, 4.f, 0.f)) * 255u;
    if (strength > 0) {
        const KT_Colour* paint = nullptr;
        if (const KT_NamedColour* slot = getSlotColour(0))
            paint = &slot->colour();
        else if (mViewMan != nullptr)
            if (const KT_NamedColour* white = mViewMan->findColour("white"))
                paint = &white->colour();
        static const KT_Colour kPlainWhite(1.f, 1.f, 1.f, 1.f);
        if (paint == nullptr)
            paint = &kPlainWhite;
        // The colour at each of the 256 strengths, its bytes scaled by the strength.
        uint32_t scaled[256];
        for (uint32_t g = 0; g < 256; ++g) {
            const uint32_t word = paint->pixelAt(float(g) / 255.f);
            uint32_t out = 0;
            for (int byte = 0; byte < 4; ++byte)
                out |= ((shadowByte(word, byte) * g + 127u) >> 8) << (8 * byte);
            scaled[g] = out;
        }
        uint32_t* pixels = context.getPixels();
        const size_t stride = size_t(context.getStride());
        for (int y = 0; y < mMaskHeight; ++y) {
            for (int x = 0; x < mMaskWidth; ++x) {
                const uint32_t m = mMask[size_t(y) * size_t(mMaskWidth) + size_t(x)];
                if (m == 255)
                    continue;
                uint32_t& pixel = pixels[size_t(y) * stride + size_t(x)];
                const uint32_t pa = pixel >> 24;
                const uint32_t g = std::min(255u, (strength * (((255u - m) * pa) >> 8)) >> 8);
                // No strength, no change (the >> 8 would otherwise dim every byte by one).
                if (g == 0)
                    continue;
                const uint32_t colour = scaled[g];
                const int t = int(colour >> 24);
                const int a = 255 - t;
                const int b = t * int(pa);
                uint32_t out = uint32_t(std::clamp((b + a * int(pa) + 127) >> 8, 0, 255)) << 24;
                for (int byte = 0; byte < 3; ++byte) {
                    const int p = int(shadowByte(pixel, byte));
                    const int c = int(shadowByte(colour, byte));
                    const int value = (a * p + b - (t - c) * (int(pa) - p) + 127) >> 8;
                    out |= uint32_t(std::clamp(value, 0, 255)) << (8 * byte);
                }
                pixel = out;
            }
        }
    }
    KT_STD::debugPrint("done painting Highlight %d %d", mMaskWidth, mMaskHeight);
}

void KT_View_Shadow::paintShade(KT_Context& context)
{
    buildShadingMask(context, mAngle / 360.f + 0.5f);
    const auto strength = uint32_t(shadowSetting(mShade, 0.f, 4.f, 0.f)) * 255u;
    if (strength == 0)
        return;
    uint32_t* pixels = context.getPixels();
    const size_t stride = size_t(context.getStride());
    for (int y = 0; y < mMaskHeight; ++y) {
        for (int x = 0; x < mMaskWidth; ++x) {
            const uint32_t m = mMask[size_t(y) * size_t(mMaskWidth) + size_t(x)];
            if (m == 255)
                continue;
            uint32_t& pixel = pixels[size_t(y) * stride + size_t(x)];
            const uint32_t pa = pixel >> 24;
            const uint32_t f = std::min(255u, ((((255u - m) * pa) >> 8) * strength) >> 8);
            if (f == 0)
                continue;
            const uint32_t g = 255u - f;
            uint32_t out = ((pa * (g + f) + 127u) >> 8) << 24;
            for (int byte = 0; byte < 3; ++byte)
                out |= ((shadowByte(pixel, byte) * g + 127u) >> 8) << (8 * byte);
            pixel = out;
        }
    }
}

void KT_View_Shadow::paintDropShadow(KT_Context& context)
{
    const double turn = kShadowTwoPi * double(shadowSetting(mAngle, 0.f, 360.f, 45.f)) / 360.0;
    const double distance = double(shadowSetting(mDistance, 0.f, 20.f, 3.f));
    const int dx = int(-std::sin(turn) * distance);
    const int dy = int(-std::cos(turn) * distance);
    const int width = mMaskWidth;
    const int height = mMaskHeight;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mMask[size_t(y) * size_t(width) + size_t(x)]
                = uint8_t(getContextPixel(&context, x + dx, y + dy) >> 24);
    KT_STD::debugPrint("painting Shadow %d %d", dx, dy);
    blurMask(
        1.f - shadowSetting(mBlur, 0.f, 1.f, 0.5f), shadowSetting(mAlphaAmount, 0.f, 1.f, 0.8f));
    uint32_t* pixels = context.getPixels();
    const size_t stride = size_t(context.getStride());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t at = size_t(y) * size_t(width) + size_t(x);
            if (mExcludeMask[at] == 255)
                continue;
            uint32_t& pixel = pixels[size_t(y) * stride + size_t(x)];
            const uint32_t pa = pixel >> 24;
            const uint32_t alpha = std::min(255u, (((255u - pa) * mMask[at] + 127u) >> 8) + pa);
            pixel = (pixel & 0x00FFFFFFu) | (alpha << 24);
        }
    }
    KT_STD::debugPrint("done painting Shadow %d %d", width, height);
}
