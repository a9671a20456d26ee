/*
 * KT_Context's pixel operations: the blend function with its thirteen modes, the blits between
 * contexts and the pixel filters. Everything works in place on the premultiplied blue, green,
 * red, alpha bytes of the context's own width × height pixels.
 *
 * Integer blends divide by 255 (rounded where a half is added) rather than shifting by 8: a
 * transparent source then leaves the destination exactly as it was, an opaque one replaces it
 * exactly, and the union alpha sa + da − sa × da / 255 of two opaque pixels stays 255 instead of
 * overflowing the byte.
 */
#include "KT_Editor/Drawing/KT_Context.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Math/KT_Random.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {

constexpr int kPixelsAlpha = 3;

int pixelsByte(uint32_t pixel, int channel)
{
    return int((pixel >> (8 * channel)) & 0xffu);
}

uint32_t pixelsClampByte(int value)
{
    return uint32_t(value < 0 ? 0 : (value > 255 ? 255 : value));
}

/** trunc(value) limited to a byte; not a number gives 0. */
uint32_t pixelsTruncByte(float value)
{
    if (!(value > 0.f))
        return 0;
    return value >= 255.f ? 255u : uint32_t(value);
}

uint32_t pixelsWord(const uint32_t bytes[4])
{
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (bytes[3] << 24);
}

/** x / 255 rounded half up: the exact form of (x + 127) >> 8. */
int pixelsDiv255Round(int x)
{
    return (x + 127) / 255;
}

/** Alpha of the modes that unite both coverages. */
int pixelsUnionAlpha(int sa, int da)
{
    return sa + da - pixelsDiv255Round(sa * da);
}

int pixelsBlendChannel(int s, int d, int sa, int da, int mode)
{
    switch (mode) {
    case 0:
    case 1:
        return s + pixelsDiv255Round(d * (255 - sa));
    case 2:
        return pixelsDiv255Round((s + 255 - sa) * d);
    case 3:
        return pixelsDiv255Round((255 - sa) * d + sa * da - (sa - s) * (da - d));
    case 4: {
        const int t = 2 * d < da ? (2 * d + 255 - da) * s
                                 : 2 * (da - d) * (s - sa) + 127 + da * sa + s * (255 - da);
        return (d * (255 - sa) + t) / 255;
    }
    case 5:
    case 6: {
        const int m = mode == 5 ? std::min(s * da, d * sa) : std::max(s * da, d * sa);
        return pixelsDiv255Round(s * (255 - da) + m + d * (255 - sa));
    }
    case 7: {
        if (d * sa + s * da < sa * da) {
            const int divisor = 255 - s * 256 / sa;
            const int dodge = divisor > 0 ? d * sa / divisor : 0;
            return dodge + pixelsDiv255Round(d * (255 - sa) + s * (255 - da));
        }
        return pixelsDiv255Round(sa * da + s * (255 - da) + d * (255 - sa));
    }
    case 8: {
        const int e = d * sa + s * da;
        if (sa * da < e) {
            const int burn = s > 0 ? (e - sa * da) * sa / s : 0;
            return pixelsDiv255Round(d * (255 - sa) + s * (255 - da) + burn);
        }
        return (d * (255 - sa) + s * (255 - da)) / 255;
    }
    case 9:
        return d + s - pixelsDiv255Round(2 * std::min(s * da, d * sa));
    default:
        return d;
    }
}

/** trunc(position) for a position at or after 0, held just past `limit` (what lies beyond
    reads as 0 either way, and a huge step must not overflow the int). */
int pixelsIndex(float position, int limit)
{
    return position < float(limit) ? int(position) : limit;
}

/** One-pole smoothing of one line: `count` pixels `step` apart, the coefficient moving from c0
    by dc a pixel and kept in 0..1 (0 holds the running value, 1 leaves the line). */
void pixelsOnePoleLine(uint32_t* first, int count, ptrdiff_t step, float c0, float dc)
{
    float v[4] = { 0.f, 0.f, 0.f, 0.f };
    uint32_t* p = first;
    for (int i = 0; i < count; ++i, p += step) {
        const float c = std::clamp(c0 + dc * float(i), 0.f, 1.f);
        uint32_t bytes[4];
        for (int ch = 0; ch < 4; ++ch) {
            v[ch] += (float(pixelsByte(*p, ch)) - v[ch]) * c;
            bytes[ch] = pixelsTruncByte(v[ch]);
        }
        *p = pixelsWord(bytes);
    }
}

/** The negative-feedback pass of `edgeFilter` on the colour bytes of one line. */
void pixelsEdgeLine(uint32_t* first, int count, ptrdiff_t step, float amount)
{
    float v[3] = { 0.f, 0.f, 0.f };
    uint32_t* p = first;
    for (int i = 0; i < count; ++i, p += step) {
        uint32_t bytes[4];
        for (int ch = 0; ch < 3; ++ch) {
            const float result = float(pixelsByte(*p, ch)) * (1.f - amount) + v[ch] * -amount;
            v[ch] = std::isfinite(result) ? std::clamp(result, 0.f, 255.f) : 0.f;
            bytes[ch] = pixelsTruncByte(v[ch]);
        }
        bytes[kPixelsAlpha] = uint32_t(pixelsByte(*p, kPixelsAlpha));
        *p = pixelsWord(bytes);
    }
}

/** The process-wide state of `addNoise` (adder in the high word, value in the low one). */
std::atomic<uint64_t> gPixelsNoiseState { 0 };

} // namespace

void KT_Context::blendPixel(uint32_t& destination, uint32_t source, int mode)
{
    if (mode < 0 || mode > 12)
        return;
    const int sa = pixelsByte(source, kPixelsAlpha);
    const int da = pixelsByte(destination, kPixelsAlpha);
    // These modes change nothing under a fully transparent source.
    if (sa == 0 && mode >= 5 && mode <= 10)
        return;
    uint32_t out[4];
    if (mode == 10) {
        const int luminance = (pixelsByte(destination, 0) + pixelsByte(destination, 2)
                                  + 2 * pixelsByte(destination, 1))
            >> 2;
        for (int ch = 0; ch < 3; ++ch) {
            const int s = pixelsByte(source, ch);
            const int d = pixelsByte(destination, ch);
            out[ch] = pixelsClampByte((s * luminance + d * (255 - sa)) / 255);
        }
        out[kPixelsAlpha] = uint32_t(da);
        destination = pixelsWord(out);
        return;
    }
    if (mode == 11 || mode == 12) {
        const int k = mode == 11 ? sa : 255 - sa;
        for (int ch = 0; ch < 4; ++ch)
            out[ch] = pixelsClampByte(pixelsDiv255Round(pixelsByte(destination, ch) * k));
        destination = pixelsWord(out);
        return;
    }
    for (int ch = 0; ch < 3; ++ch)
        out[ch] = pixelsClampByte(
            pixelsBlendChannel(pixelsByte(source, ch), pixelsByte(destination, ch), sa, da, mode));
    int alpha;
    switch (mode) {
    case 3:
        alpha = pixelsDiv255Round(sa * da + (255 - sa) * da);
        break;
    case 9:
        alpha = da + sa - pixelsDiv255Round(da * sa);
        break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        alpha = pixelsUnionAlpha(sa, da);
        break;
    default:
        alpha = pixelsBlendChannel(sa, da, sa, da, mode);
        break;
    }
    out[kPixelsAlpha] = pixelsClampByte(alpha);
    destination = pixelsWord(out);
}

void KT_Context::drawInto(KT_Context* target, const KT_Rect& r, int blendMode)
{
    if (!target || !mPixels || !target->getPixels())
        return;
    compositeInto(target, r, blendMode == 0 ? target->getBlendMode() : blendMode);
}

void KT_Context::compositeInto(KT_Context* target, const KT_Rect& r, int blendMode)
{
    if (!target || target == this || !mPixels || !target->getPixels())
        return;
    if (!(r.w > 0.f) || !(r.h > 0.f) || mWidth <= 0 || mHeight <= 0)
        return;
    const int mode = blendMode == 0 ? target->getBlendMode() : blendMode;

    // Where the rectangle lands in the target's pixels, inside its clip and its buffer.
    const float dx = r.x + target->getOriginX();
    const float dy = r.y + target->getOriginY();
    // The clip is in view units: scaled and moved by the origin, as the rasteriser maps it.
    const KT_Rect clip = target->getClipRect();
    const float scale = target->getScale();
    const float clipLeft = clip.x * scale + target->getOriginX();
    const float clipTop = clip.y * scale + target->getOriginY();
    const float left = std::floor(std::max({ dx, clipLeft, 0.f }));
    const float top = std::floor(std::max({ dy, clipTop, 0.f }));
    const float right
        = std::ceil(std::min({ dx + r.w, clipLeft + clip.w * scale, float(target->getWidth()) }));
    const float bottom
        = std::ceil(std::min({ dy + r.h, clipTop + clip.h * scale, float(target->getHeight()) }));
    if (!(left < right) || !(top < bottom))
        return;
    const int x0 = int(left);
    const int y0 = int(top);
    const int x1 = int(right);
    const int y1 = int(bottom);

    const float kx = float(mWidth) / r.w;
    const float ky = float(mHeight) / r.h;
    const float sx0 = kx * (left - dx);
    const float sy0 = ky * (top - dy);
    uint32_t* destination = target->getPixels();
    const size_t stride = size_t(target->getStride());

    const bool sameSize
        = std::fabs(r.w - float(mWidth)) <= 0.2f && std::fabs(r.h - float(mHeight)) <= 0.2f;
    if (sameSize) {
        if (mode == 1 && std::fabs(kx - 1.f) <= 0.01f && std::fabs(ky - 1.f) <= 0.01f) {
            // Source over, pixel for pixel, where both buffers overlap.
            const int sx = pixelsIndex(sx0 + 0.5f, mWidth) - x0;
            const int sy = pixelsIndex(sy0 + 0.5f, mHeight) - y0;
            const int xa = std::max(x0, -sx);
            const int xb = std::min(x1, mWidth - sx);
            const int ya = std::max(y0, -sy);
            const int yb = std::min(y1, mHeight - sy);
            for (int y = ya; y < yb; ++y) {
                uint32_t* d = destination + size_t(y) * stride;
                const uint32_t* s = mPixels + size_t(y + sy) * size_t(mStride);
                for (int x = xa; x < xb; ++x)
                    blendPixel(d[x], s[x + sx], 1);
            }
            return;
        }
        // The nearest source pixel, blended with the mode.
        for (int y = y0; y < y1; ++y) {
            uint32_t* d = destination + size_t(y) * stride;
            const int sy = pixelsIndex(sy0 + ky * float(y - y0) + 0.5f, mHeight);
            for (int x = x0; x < x1; ++x) {
                const int sx = pixelsIndex(sx0 + kx * float(x - x0) + 0.5f, mWidth);
                blendPixel(d[x], getContextPixel(this, sx, sy), mode);
            }
        }
        return;
    }

    // Bilinear: four source pixels weighed by the position between them (outside reads 0).
    // The weights share the denominator 255 × 255, so a plain area keeps its exact value.
    for (int y = y0; y < y1; ++y) {
        uint32_t* d = destination + size_t(y) * stride;
        const float fyPos = sy0 + ky * float(y - y0);
        const int iy = pixelsIndex(fyPos, mHeight);
        const int fy = iy < mHeight ? int((fyPos - float(iy)) * 255.f) : 0;
        for (int x = x0; x < x1; ++x) {
            const float fxPos = sx0 + kx * float(x - x0);
            const int ix = pixelsIndex(fxPos, mWidth);
            const int fx = ix < mWidth ? int((fxPos - float(ix)) * 255.f) : 0;
            const uint32_t p00 = getContextPixel(this, ix, iy);
            const uint32_t p10 = getContextPixel(this, ix + 1, iy);
            const uint32_t p01 = getContextPixel(this, ix, iy + 1);
            const uint32_t p11 = getContextPixel(this, ix + 1, iy + 1);
            const int w00 = (255 - fx) * (255 - fy);
            const int w10 = fx * (255 - fy);
            const int w01 = (255 - fx) * fy;
            const int w11 = fx * fy;
            uint32_t sample[4];
            for (int ch = 0; ch < 4; ++ch) {
                const int sum = pixelsByte(p00, ch) * w00 + pixelsByte(p10, ch) * w10
                    + pixelsByte(p01, ch) * w01 + pixelsByte(p11, ch) * w11;
                sample[ch] = pixelsClampByte((sum + 255 * 255 / 2) / (255 * 255));
            }
            blendPixel(d[x], pixelsWord(sample), mode);
        }
    }
}

void KT_Context::fade(float opacity)
{
    if (!mPixels)
        return;
    const float scaled = opacity * 255.f;
    const int a = scaled > 255.f ? 255 : (scaled >= 1.f ? int(scaled) : 0);
    if (a < 1) {
        clear();
        return;
    }
    if (a > 254)
        return;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(mPixels);
    const size_t count = size_t(mWidth) * size_t(mHeight) * 4;
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t((bytes[i] * a) >> 8);
}

void KT_Context::maskFromContext(const KT_Context* other, float amount, bool invert)
{
    if (!mPixels || !other || !other->getPixels())
        return;
    const float scaled = amount * 255.f;
    const int a = scaled > 255.f ? 255 : (scaled > 0.f ? int(scaled) : 0);
    const int w = std::min(mWidth, other->getWidth());
    const int h = std::min(mHeight, other->getHeight());
    for (int y = 0; y < h; ++y) {
        uint32_t* p = mPixels + size_t(y) * size_t(mStride);
        const uint32_t* q = other->getPixels() + size_t(y) * size_t(other->getStride());
        for (int x = 0; x < w; ++x) {
            const int alpha = pixelsByte(q[x], kPixelsAlpha);
            const int k = invert ? 255 - alpha : alpha;
            const int factor = k * a + 255;
            uint32_t bytes[4];
            for (int ch = 0; ch < 4; ++ch)
                bytes[ch] = uint32_t((pixelsByte(p[x], ch) * factor + 255) >> 16);
            p[x] = pixelsWord(bytes);
        }
    }
}

void KT_Context::alphaFromContext(const KT_Context* other)
{
    if (!mPixels || !other || !other->getPixels())
        return;
    const int w = std::min(mWidth, other->getWidth());
    const int h = std::min(mHeight, other->getHeight());
    for (int y = 0; y < h; ++y) {
        uint32_t* p = mPixels + size_t(y) * size_t(mStride);
        const uint32_t* q = other->getPixels() + size_t(y) * size_t(other->getStride());
        for (int x = 0; x < w; ++x)
            p[x] = (q[x] >> 24) * 0x01010101u;
    }
}

void KT_Context::toGreyscaleLength()
{
    if (!mPixels)
        return;
    const size_t count = size_t(mStride) * size_t(mHeight);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = mPixels[i];
        if ((p >> 24) == 0)
            continue;
        const int b = pixelsByte(p, 0);
        const int g = pixelsByte(p, 1);
        const int r = pixelsByte(p, 2);
        const uint32_t v = pixelsClampByte(int(std::sqrt(float(b * b + g * g + r * r))));
        mPixels[i] = (p & 0xff000000u) | (v * 0x010101u);
    }
}

void KT_Context::alphaFromBlue()
{
    if (!mPixels)
        return;
    const size_t count = size_t(mStride) * size_t(mHeight);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = mPixels[i];
        if ((p >> 24) != 0)
            mPixels[i] = (p & 0x00ffffffu) | ((p & 0xffu) << 24);
    }
}

void KT_Context::directionalBlur(float right, float left, float down, float up)
{
    gradedBlur(right, left, down, up, right, left, down, up);
}

void KT_Context::gradedBlur(float rightStart, float leftStart, float downStart, float upStart,
    float rightEnd, float leftEnd, float downEnd, float upEnd)
{
    if (!mPixels || mWidth <= 0 || mHeight <= 0)
        return;
    const ptrdiff_t stride = mStride;
    const auto rate = [](float start, float end, int length) {
        return ((1.f - end) - (1.f - start)) / float(length);
    };
    if (rightStart > 0.f || rightEnd > 0.f)
        for (int y = 0; y < mHeight; ++y)
            pixelsOnePoleLine(mPixels + y * stride, mWidth, 1, 1.f - rightStart,
                rate(rightStart, rightEnd, mWidth));
    if (leftStart > 0.f || leftEnd > 0.f)
        for (int y = 0; y < mHeight; ++y)
            pixelsOnePoleLine(mPixels + y * stride + (mWidth - 1), mWidth, -1, 1.f - leftStart,
                rate(leftStart, leftEnd, mWidth));
    if (downStart > 0.f || downEnd > 0.f)
        for (int x = 0; x < mWidth; ++x)
            pixelsOnePoleLine(
                mPixels + x, mHeight, stride, 1.f - downStart, rate(downStart, downEnd, mHeight));
    if (upStart > 0.f || upEnd > 0.f)
        for (int x = 0; x < mWidth; ++x)
            pixelsOnePoleLine(mPixels + (mHeight - 1) * stride + x, mHeight, -stride, 1.f - upStart,
                rate(upStart, upEnd, mHeight));
}

void KT_Context::smoothBlur(float amount, float directions)
{
    if (!mPixels || mWidth <= 0 || mHeight <= 0)
        return;
    const float c = 1.f - amount;
    const float third = directions * 3.f;
    const int m = third >= 2.f ? 2 : (third >= 1.f ? 1 : 0);
    const ptrdiff_t stride = mStride;
    if (m % 2 == 0)
        for (int y = 0; y < mHeight; ++y) {
            pixelsOnePoleLine(mPixels + y * stride, mWidth, 1, c, 0.f);
            pixelsOnePoleLine(mPixels + y * stride + (mWidth - 1), mWidth, -1, c, 0.f);
        }
    if ((m & 2) == 0)
        for (int x = 0; x < mWidth; ++x) {
            pixelsOnePoleLine(mPixels + x, mHeight, stride, c, 0.f);
            pixelsOnePoleLine(mPixels + (mHeight - 1) * stride + x, mHeight, -stride, c, 0.f);
        }
}

void KT_Context::edgeFilter(float amount)
{
    if (!mPixels || mWidth <= 0 || mHeight <= 0)
        return;
    const ptrdiff_t stride = mStride;
    for (int y = 0; y < mHeight; ++y) {
        pixelsEdgeLine(mPixels + y * stride, mWidth, 1, amount);
        pixelsEdgeLine(mPixels + y * stride + (mWidth - 1), mWidth, -1, amount);
    }
    for (int x = 0; x < mWidth; ++x) {
        pixelsEdgeLine(mPixels + x, mHeight, stride, amount);
        pixelsEdgeLine(mPixels + (mHeight - 1) * stride + x, mHeight, -stride, amount);
    }
}

void KT_Context::sizeBlurLine(int width, int height)
{
    const int length = std::max({ width, height, 0 });
    if (length <= mBlurLineLength)
        return;
    mBlurLine.reset(new float[size_t(length) * 4]);
    mBlurLineLength = length;
}

void KT_Context::gaussianBlur(float radius)
{
    if (!mPixels || mWidth <= 0 || mHeight <= 0)
        return;
    if (mBlurLineLength < std::max(mWidth, mHeight)) {
        KT_STD::debugPrint("gaussianBlur: no line of %d pixels", std::max(mWidth, mHeight));
        return;
    }
    const float a = radius > 1.f ? radius : 1.f;
    const int b = std::min(int(a + 0.5f), 15);
    const float sigma = a / 3.f;
    float taps[31];
    float sum = 0.f;
    for (int i = -b; i <= b; ++i) {
        taps[i + b] = std::exp(-float(i * i) / (2.f * sigma * sigma))
            / std::sqrt(2.f * 3.14159265f * sigma * sigma);
        sum += taps[i + b];
    }
    for (int i = 0; i < 2 * b + 1; ++i)
        taps[i] /= sum;

    float* line = mBlurLine.get();
    // One line of `count` pixels `step` apart into the scratch line, then back.
    const auto blurLine = [&](uint32_t* first, int count, ptrdiff_t step) {
        for (int x = 0; x < count; ++x) {
            float acc[4] = { 0.f, 0.f, 0.f, 0.f };
            const int from = std::max(-b, -x);
            const int to = std::min(b, count - 1 - x);
            for (int i = from; i <= to; ++i) {
                const uint32_t p = first[(x + i) * step];
                for (int ch = 0; ch < 4; ++ch)
                    acc[ch] += float(pixelsByte(p, ch)) * taps[i + b];
            }
            std::memcpy(line + size_t(x) * 4, acc, sizeof(acc));
        }
        for (int x = 0; x < count; ++x) {
            uint32_t bytes[4];
            for (int ch = 0; ch < 4; ++ch)
                bytes[ch] = pixelsTruncByte(line[size_t(x) * 4 + size_t(ch)]);
            first[x * step] = pixelsWord(bytes);
        }
    };
    const ptrdiff_t stride = mStride;
    for (int y = 0; y < mHeight; ++y)
        blurLine(mPixels + y * stride, mWidth, 1);
    for (int x = 0; x < mWidth; ++x)
        blurLine(mPixels + x, mHeight, stride);
}

namespace {

/**
 * Every pixel that is not fully transparent, un-premultiplied into a scratch colour, changed by
 * `change` and written back premultiplied with its own alpha. Fully transparent pixels stay as
 * they are: they have no colour to change (and no alpha to divide by).
 */
template <typename Change> void pixelsChangeColours(uint32_t* pixels, size_t count, Change change)
{
    KT_Colour colour;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        if ((p >> 24) == 0)
            continue;
        colour.setBytes(pixelsByte(p, 2), pixelsByte(p, 1), pixelsByte(p, 0), int(p >> 24));
        colour.unpremultiply();
        change(colour);
        pixels[i] = colour.toPixel();
    }
}

} // namespace

void KT_Context::brightnessContrast(float brightness, float contrast)
{
    if (!mPixels)
        return;
    // (v − 0.5) × (contrast + 1) + brightness + 0.5, arranged so that (0, 0) gives v exactly.
    const float gain = contrast + 1.f;
    const float offset = brightness - 0.5f * contrast;
    const auto adjust = [&](float v) { return std::clamp(v * gain + offset, 0.f, 1.f); };
    pixelsChangeColours(mPixels, size_t(mStride) * size_t(mHeight), [&](KT_Colour& colour) {
        colour.setRGBA(adjust(colour.getRed()), adjust(colour.getGreen()), adjust(colour.getBlue()),
            colour.getAlpha());
    });
}

void KT_Context::gamma(float g)
{
    if (!mPixels)
        return;
    if (!(g > 0.f) || !std::isfinite(g)) {
        KT_STD::debugPrint("gamma: %f is no gamma", double(g));
        return;
    }
    uint32_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = pixelsClampByte(int(std::pow(float(i) / 255.f, 1.f / g) * 255.f + 0.5f));
    const size_t count = size_t(mStride) * size_t(mHeight);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = mPixels[i];
        const int alpha = int(p >> 24);
        uint32_t bytes[4];
        for (int ch = 0; ch < 3; ++ch) {
            int c = pixelsByte(p, ch);
            if (alpha > 0 && alpha < 255)
                c = int(pixelsClampByte((c * 255 + alpha / 2) / alpha));
            bytes[ch] = pixelsClampByte(pixelsDiv255Round(int(table[c]) * alpha));
        }
        bytes[kPixelsAlpha] = uint32_t(alpha);
        mPixels[i] = pixelsWord(bytes);
    }
}

namespace {

/** Adds n to the three colour bytes (kept in 0..255, truncated); alpha stays. */
uint32_t pixelsAddBrightness(uint32_t p, float n)
{
    uint32_t bytes[4];
    for (int ch = 0; ch < 3; ++ch)
        bytes[ch] = pixelsTruncByte(float(pixelsByte(p, ch)) + n);
    bytes[kPixelsAlpha] = p >> 24;
    return pixelsWord(bytes);
}

} // namespace

void KT_Context::addSeededNoise(float amount, float seed)
{
    if (!mPixels)
        return;
    const float k = (0.6f * amount) * (0.6f * amount);
    // Seeds beyond the int range are cut to it.
    const float whole = std::trunc(seed);
    const int32_t seedInt = !(whole > -2147483648.f)
        ? INT32_MIN
        : (whole >= 2147483647.f ? INT32_MAX : int32_t(whole));
    KT_RandomSequence sequence;
    sequence.adder = uint32_t(seedInt) * 286734u;
    sequence.value = 0;
    const size_t count = size_t(mStride) * size_t(mHeight);
    for (size_t i = 0; i < count; ++i) {
        const float f = sequence.draw();
        const uint32_t p = mPixels[i];
        mPixels[i] = pixelsAddBrightness(p, (f - 1.5f) * k * float(p >> 24));
    }
}

void KT_Context::addNoise(float amount)
{
    if (!mPixels)
        return;
    const uint64_t state = gPixelsNoiseState.load(std::memory_order_relaxed);
    KT_RandomSequence sequence;
    sequence.adder = uint32_t(state >> 32);
    sequence.value = uint32_t(state);
    const size_t count = size_t(mStride) * size_t(mHeight);
    for (size_t i = 0; i < count; ++i) {
        const float f = sequence.draw();
        const uint32_t p = mPixels[i];
        mPixels[i] = pixelsAddBrightness(p, (2.f * amount * (f - 1.f) - amount) * float(p >> 24));
    }
    gPixelsNoiseState.store(
        (uint64_t(sequence.adder) << 32) | sequence.value, std::memory_order_relaxed);
}

void KT_Context::colourize(float hue, float saturation)
{
    if (!mPixels)
        return;
    pixelsChangeColours(mPixels, size_t(mStride) * size_t(mHeight), [&](KT_Colour& colour) {
        colour.computeHSV();
        colour.setHSV(hue, saturation, colour.getValue());
        colour.applyHSV();
    });
}

void KT_Context::shiftHSV(float dHue, float dSaturation, float dValue)
{
    if (!mPixels)
        return;
    pixelsChangeColours(mPixels, size_t(mStride) * size_t(mHeight), [&](KT_Colour& colour) {
        colour.computeHSV();
        colour.shiftHSV(dHue, dSaturation, dValue);
        colour.applyHSV();
    });
}
