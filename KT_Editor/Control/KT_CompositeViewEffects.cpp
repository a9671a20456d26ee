// The composing of a composite view: layers drawn into the layer context, their effects, masks
// and opacity, and the composite into the result context.

#include "KT_Editor/Control/KT_CompositeView.h"

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Colour.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr uint32_t kCompAlphaBits = 0xFF000000u;

int compByte(uint32_t pixel, int channel)
{
    return int((pixel >> (8 * channel)) & 0xFFu);
}

int compClampByte(int value)
{
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

/** A percent value as a strength 0..1. */
float compStrength(int32_t percent)
{
    return std::clamp(float(percent) * 0.01f, 0.f, 1.f);
}

/** The alpha of `context` at (x, y); 0 outside its pixels. */
int compAlphaAt(const KT_Context& context, int x, int y)
{
    if (x < 0 || y < 0 || x >= context.getWidth() || y >= context.getHeight())
        return 0;
    return int(context.getPixels()[size_t(y) * size_t(context.getStride()) + size_t(x)] >> 24);
}

/** Copies `source` pixel for pixel into `target`, its pixel (0, 0) on the target's pixel (x, y). */
void compBlitAt(KT_Context& source, KT_Context& target, float x, float y, int mode)
{
    source.drawInto(&target,
        { x - target.getOriginX(), y - target.getOriginY(), float(source.getWidth()),
            float(source.getHeight()) },
        mode);
}

/** One one-pole pass along a line of the field (the running value starts at 0). */
void compSmoothLine(float* first, int count, ptrdiff_t step, float c)
{
    float acc = 0.f;
    float* p = first;
    for (int i = 0; i < count; ++i, p += step) {
        acc += (*p - acc) * c;
        *p = acc;
    }
}

} // namespace

KT_Rect KT_CompositeView::deviceBounds(const KT_Context& context) const
{
    const float s = context.getScale();
    return { mBounds.x * s, mBounds.y * s, mBounds.w * s, mBounds.h * s };
}

void KT_CompositeView::prepareContext(KT_Context& context) const
{
    const float s = context.getScale() > 0.f ? context.getScale() : 1.f;
    context.setOrigin(-mBounds.x * s, -mBounds.y * s);
    // Resets the clip stack to the whole buffer (in view units, where the origin puts it).
    context.beginDraw();
    context.setClipRect(
        { mBounds.x, mBounds.y, float(context.getWidth()) / s, float(context.getHeight()) / s });
    context.setBlendMode(1);
    context.clear();
}

void KT_CompositeView::recompose()
{
    if (!ensureContexts())
        return;
    prepareContext(*mResultContext);
    prepareContext(*mMaskContext);
    for (int32_t i = 0; i < mNumLayers && i < kMaxLayers; ++i) {
        if (mLayers[size_t(i)].hidden != 0)
            continue;
        prepareContext(*mLayerContext);
        prepareContext(*mScratchContext);
        renderLayer(i, true);
    }
}

void KT_CompositeView::renderLayer(int32_t layer, bool withChildren)
{
    const Layer* record = getLayer(layer);
    if (record == nullptr || !mLayerContext || !mResultContext || !mMaskContext || !mScratchContext)
        return;
    const Layer& l = *record;
    if (l.opacity <= 0)
        return;
    KT_Context& target = *mLayerContext;
    if (withChildren) {
        const uint32_t bit = 1u << uint32_t(layer);
        for (KT_ViewControl* child = firstControlFrom(getFirstChild()); child != nullptr;
             child = nextControlAfter(child))
            if ((child->getLayerMask() & bit) != 0)
                child->drawAll(target, false);
    }
    float a = float(l.opacity) * 0.01f;
    if (l.maskMode == kMaskIntersect || l.maskMode == kMaskCutOut)
        target.maskFromContext(mMaskContext.get(), a, l.maskMode == kMaskCutOut);
    applyEffects(layer, 0);
    if ((l.opacity != 100 || l.maskMode > kMaskNormal) && a >= 0.f) {
        a = std::min(a, 1.f);
        if (layer > 0 && (l.maskMode == kMaskMasked || l.maskMode == kMaskBehind))
            target.maskFromContext(mMaskContext.get(), a, l.maskMode == kMaskBehind);
        if (a < 1.f && (layer == 0 || l.maskMode == kMaskNormal))
            target.fade(a);
    }
    if (l.maskMode == kMaskNormal || l.maskMode == kMaskOnly)
        mMaskContext->alphaFromContext(&target);
    if (l.maskMode != kMaskOnly) {
        compBlitAt(target, *mResultContext, 0.f, 0.f, l.blendMode);
        applyEffects(layer, 1);
    }
}

void KT_CompositeView::applyEffects(int32_t layer, int32_t phase)
{
    const Layer* record = getLayer(layer);
    if (record == nullptr || !mLayerContext || !mScratchContext || !mResultContext)
        return;
    const Layer& l = *record;
    KT_Context& target = *mLayerContext;
    for (int32_t e = 0; e < kNumEffects; ++e) {
        if (l.effectPhase[e] != phase)
            continue;
        float p[kNumEffectParams];
        for (int32_t k = 0; k < kNumEffectParams; ++k)
            p[k] = compStrength(l.effectParams[e][k]);
        switch (l.effectType[e]) {
        case kFxShadow:
            applyShadow(l, e, p);
            break;
        case kFxBlur:
            target.smoothBlur(p[0], p[1]);
            break;
        case kFxSharpen:
            target.edgeFilter(p[0]);
            break;
        case kFxNoise:
            target.addSeededNoise(p[0], p[1]);
            break;
        case kFxTint:
            // The context's tint sets hue and saturation; the value stays the pixel's own.
            target.colourize(p[0] * 360.f, p[1]);
            break;
        case kFxHSV:
            target.shiftHSV(p[0] * 360.f, 2.f * p[1], 2.f * p[2]);
            break;
        case kFxBump:
            applyBump(p);
            break;
        case kFxBump2:
            applySecondBump(p);
            break;
        default:
            break;
        }
    }
}

void KT_CompositeView::applyShadow(const Layer& layer, int32_t effect, const float* p)
{
    KT_Context& scratch = *mScratchContext;
    scratch.clear();
    const float s = scratch.getScale() > 0.f ? scratch.getScale() : 1.f;
    compBlitAt(*mLayerContext, scratch, p[1] * 10.f * s, p[2] * 10.f * s, 1);
    // Only the shape's coverage casts the shadow: its colour is black.
    uint32_t* pixels = scratch.getPixels();
    if (pixels == nullptr)
        return;
    for (int y = 0; y < scratch.getHeight(); ++y) {
        uint32_t* row = pixels + size_t(y) * size_t(scratch.getStride());
        for (int x = 0; x < scratch.getWidth(); ++x)
            row[x] &= kCompAlphaBits;
    }
    scratch.smoothBlur(p[0], 0.f);
    scratch.fade(p[3]);
    // The shadow shows only outside the layer's own shape.
    scratch.maskFromContext(mLayerContext.get(), 1.f, true);
    compBlitAt(scratch, *mResultContext, 0.f, 0.f, layer.effectBlend[effect]);
}

void KT_CompositeView::applyBump(const float* p)
{
    KT_Context& layer = *mLayerContext;
    uint32_t* pixels = layer.getPixels();
    const int w = layer.getWidth();
    const int h = layer.getHeight();
    if (pixels == nullptr || w <= 0 || h <= 0)
        return;
    // The light: the "Highlight" colour as premultiplied bytes.
    int light[4] = { 128, 255, 255, 255 }; // blue, green, red, alpha
    if (const KT_NamedColour* colour = getSlotColour(kHighlightColour)) {
        const float alpha = std::clamp(colour->getAlpha(), 0.f, 1.f);
        const float channel[3] = { colour->getBlue(), colour->getGreen(), colour->getRed() };
        for (int ch = 0; ch < 3; ++ch)
            light[ch] = compClampByte(int(std::clamp(channel[ch], 0.f, 1.f) * 255.f * alpha));
        light[3] = compClampByte(int(alpha * 255.f));
    }

    // The height field: rising alpha edges add, falling ones (up-left to down-right) subtract.
    mBumpField.assign(size_t(w) * size_t(h), 0.f);
    float* field = mBumpField.data();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float value = 0.f;
            const int a = compAlphaAt(layer, x, y);
            const int rising = a - compAlphaAt(layer, x - 1, y - 1);
            if (rising > 0)
                value += float(rising);
            const int falling = compAlphaAt(layer, x + 1, y + 1) - a;
            if (falling < 0 && x > 0 && y > 0)
                value += float(falling);
            field[size_t(y) * size_t(w) + size_t(x)] = value;
        }
    }
    const float c = 1.f - p[0];
    for (int y = 0; y < h; ++y) {
        compSmoothLine(field + size_t(y) * size_t(w), w, 1, c);
        compSmoothLine(field + size_t(y) * size_t(w) + size_t(w - 1), w, -1, c);
    }
    for (int x = 0; x < w; ++x) {
        compSmoothLine(field + x, h, w, c);
        compSmoothLine(field + size_t(h - 1) * size_t(w) + size_t(x), h, -ptrdiff_t(w), c);
    }
    float highest = 0.f;
    float lowest = 0.f;
    for (const float v : mBumpField) {
        highest = std::max(highest, v);
        lowest = std::min(lowest, v);
    }

    const float curve = p[1] * 10.f + 1.f;
    const bool anyRising = highest > 0.f;
    const bool anyFalling = lowest < 0.f;
    for (int y = 0; y < h; ++y) {
        uint32_t* row = pixels + size_t(y) * size_t(layer.getStride());
        for (int x = 0; x < w; ++x) {
            const float height = field[size_t(y) * size_t(w) + size_t(x)];
            const uint32_t pixel = row[x];
            const int a = compByte(pixel, 3);
            int out[4];
            // Without rising edges there is no light side, without falling edges no shade side:
            // those pixels stay as they are (the scale factors would divide by 0).
            const bool lit = anyRising && height * 255.f >= highest;
            const bool shaded
                = anyFalling && !lit && (anyRising ? height * 255.f <= -highest : height < 0.f);
            if (lit) {
                const float wv = 255.f / highest * height;
                const int k = compClampByte(int(std::tanh(curve * wv / 255.f) * 255.f * p[2]));
                int l[4];
                for (int ch = 0; ch < 4; ++ch)
                    l[ch] = ((light[ch] * k + 255) >> 8) & 0xFF;
                const int cov = (l[3] * a + 127) >> 8;
                const int inv = 255 - cov;
                for (int ch = 0; ch < 3; ++ch) {
                    const int cv = compByte(pixel, ch);
                    const int lc = (l[ch] * a + 127) >> 8;
                    out[ch]
                        = compClampByte((inv * cv - (cov - lc) * (a - cv) + 127 + cov * a) >> 8);
                }
                out[3] = compClampByte((cov * a + inv * a + 127) >> 8);
            } else if (shaded) {
                const float depth = -255.f / lowest * height;
                const int k = compClampByte(int(std::tanh(depth * curve / 255.f) * -255.f * p[2]));
                const int d = (k * a + 127) >> 8;
                for (int ch = 0; ch < 3; ++ch)
                    out[ch] = compClampByte((compByte(pixel, ch) * (255 - d) + 127) >> 8);
                out[3] = compClampByte((255 * a + 127) >> 8);
            } else {
                continue;
            }
            row[x] = uint32_t(out[0]) | (uint32_t(out[1]) << 8) | (uint32_t(out[2]) << 16)
                | (uint32_t(out[3]) << 24);
        }
    }
}

void KT_CompositeView::applySecondBump(const float* p)
{
    KT_Context& layer = *mLayerContext;
    KT_Context& scratch = *mScratchContext;
    KT_STD::debugPrint("bump %f %f", double(p[0]), double(p[1]));
    scratch.clear();
    uint32_t* out = scratch.getPixels();
    if (out == nullptr || layer.getPixels() == nullptr)
        return;
    const int w = std::min(layer.getWidth(), scratch.getWidth());
    const int h = std::min(layer.getHeight(), scratch.getHeight());
    for (int y = 1; y < h - 1; ++y) {
        uint32_t* row = out + size_t(y) * size_t(scratch.getStride());
        for (int x = 1; x < w - 1; ++x) {
            const float slope = float((compAlphaAt(layer, x, y + 1) - compAlphaAt(layer, x, y - 1))
                                    + (compAlphaAt(layer, x + 1, y) - compAlphaAt(layer, x - 1, y)))
                * p[1];
            const int d = int(std::clamp(slope, -255.f, 255.f));
            if (d > 0) {
                const uint32_t grey = uint32_t(d * d / 255);
                row[x] = (uint32_t(d) << 24) | (grey << 16) | (grey << 8) | grey;
            } else if (d < 0) {
                row[x] = uint32_t(-d) << 24;
            }
        }
    }
    scratch.smoothBlur(p[2], 0.f);
    compBlitAt(scratch, layer, 0.f, 0.f, 1);
}
