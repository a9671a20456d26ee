// The AGG context's image operations: straight BGRA pixel maps put into the context's
// premultiplied pixels, 1:1, stretched with a bilinear filter, or turned about their centre.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_AGG_Graphic.h"
#include "KT_Editor/Drawing/KT_PixMapCache.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>

namespace {

/** A range of device pixels, far edges exclusive. */
struct ImageDeviceBox {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

int imageClampToInt(double v)
{
    if (!(v > -1.0e9))
        return -1000000000;
    if (v > 1.0e9)
        return 1000000000;
    return int(v);
}

ImageDeviceBox imageIntersect(const ImageDeviceBox& a, const ImageDeviceBox& b)
{
    return { std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
        std::min(a.y1, b.y1) };
}

/** (v + 127) / 255 for v in 0 .. 255 × 255: the product of two bytes, rounded. */
inline uint32_t imageDiv255(uint32_t v)
{
    return (v + 127) / 255;
}

/** Premultiplied source over the premultiplied destination word. */
inline uint32_t imageOver(uint32_t destination, float b, float g, float r, float a)
{
    const float keep = 1.f - a / 255.f;
    const auto channel = [&](int shift, float source) {
        const float d = float((destination >> shift) & 0xFF);
        const float v = source + d * keep + 0.5f;
        return uint32_t(std::clamp(v, 0.f, 255.f)) << shift;
    };
    return channel(0, b) | channel(8, g) | channel(16, r) | channel(24, a);
}

/** The premultiplied texel at x, y (0 outside), as four floats B, G, R, A. */
inline void imageTexel(const KT_PixelMap& map, int x, int y, float out[4])
{
    if (x < 0 || y < 0 || x >= map.width || y >= map.height) {
        out[0] = out[1] = out[2] = out[3] = 0.f;
        return;
    }
    const uint8_t* p = map.pixels.data() + (size_t(y) * size_t(map.width) + size_t(x)) * 4;
    const float a = float(p[3]);
    out[0] = float(p[0]) * a / 255.f;
    out[1] = float(p[1]) * a / 255.f;
    out[2] = float(p[2]) * a / 255.f;
    out[3] = a;
}

/**
 * Bilinear sample at image position u, v (texel centres at whole numbers), premultiplied. With
 * `clampToEdge` the border texels continue outward (a stretched image keeps hard edges);
 * otherwise outside is transparent (a turned image's edges soften).
 */
inline void imageSample(const KT_PixelMap& map, float u, float v, bool clampToEdge, float out[4])
{
    if (clampToEdge) {
        u = std::clamp(u, 0.f, float(map.width - 1));
        v = std::clamp(v, 0.f, float(map.height - 1));
    }
    const float fu = std::floor(u);
    const float fv = std::floor(v);
    const int x = imageClampToInt(fu);
    const int y = imageClampToInt(fv);
    const float tx = u - fu;
    const float ty = v - fv;
    float a[4], b[4], c[4], d[4];
    imageTexel(map, x, y, a);
    imageTexel(map, x + 1, y, b);
    imageTexel(map, x, y + 1, c);
    imageTexel(map, x + 1, y + 1, d);
    for (int i = 0; i < 4; ++i) {
        const float top = a[i] + (b[i] - a[i]) * tx;
        const float bottom = c[i] + (d[i] - c[i]) * tx;
        out[i] = top + (bottom - top) * ty;
    }
}

bool imageMapUsable(const KT_PixelMap& map)
{
    return !map.empty() && map.pixels.size() >= size_t(map.width) * size_t(map.height) * 4;
}

/** The device pixels the context's clip rectangle covers, inside the pixel map. */
ImageDeviceBox imageClipBox(
    const KT_Context& context, const KT_Rect& clip, float scale, float originX, float originY)
{
    const double x1 = double(scale) * clip.x + originX;
    const double y1 = double(scale) * clip.y + originY;
    const ImageDeviceBox box { imageClampToInt(std::floor(x1)), imageClampToInt(std::floor(y1)),
        imageClampToInt(std::ceil(x1 + double(clip.w) * scale)),
        imageClampToInt(std::ceil(y1 + double(clip.h) * scale)) };
    return imageIntersect(box, { 0, 0, context.getWidth(), context.getHeight() });
}

} // namespace

void KT_AGG_Context::drawPixelMapStretched(
    const KT_PixelMap& map, const KT_Rect& r, bool transparent)
{
    if (mPixels == nullptr || !imageMapUsable(map))
        return;
    const float dx = std::round(deviceX(r.x));
    const float dy = std::round(deviceY(r.y));
    const float dw = std::round(r.w * mScale);
    const float dh = std::round(r.h * mScale);
    if (!(dw >= 1.f && dh >= 1.f))
        return;
    const ImageDeviceBox clip = imageClipBox(*this, mClipRect, mScale, mOriginX, mOriginY);
    const float gw = float(map.width);
    const float gh = float(map.height);

    if (std::fabs(gw - dw) <= 1.f && std::fabs(gh - dh) <= 1.f) {
        // 1:1: every image pixel onto one device pixel.
        const int left = imageClampToInt(dx);
        const int top = imageClampToInt(dy);
        const ImageDeviceBox area = imageIntersect(clip,
            { left, top, left + std::min(map.width, int(dw)),
                top + std::min(map.height, int(dh)) });
        for (int y = area.y0; y < area.y1; ++y) {
            uint32_t* row = mPixels + size_t(y) * size_t(mStride);
            const uint8_t* source = map.pixels.data() + (size_t(y - top) * size_t(map.width)) * 4;
            for (int x = area.x0; x < area.x1; ++x) {
                const uint8_t* s = source + size_t(x - left) * 4;
                const uint32_t a = s[3];
                const uint32_t b = imageDiv255(s[0] * a);
                const uint32_t g = imageDiv255(s[1] * a);
                const uint32_t red = imageDiv255(s[2] * a);
                if (!transparent || a == 255) {
                    row[x] = b | g << 8 | red << 16 | a << 24;
                    continue;
                }
                const uint32_t d = row[x];
                const uint32_t keep = 255 - a;
                row[x] = (b + imageDiv255((d & 0xFF) * keep))
                    | (g + imageDiv255(((d >> 8) & 0xFF) * keep)) << 8
                    | (red + imageDiv255(((d >> 16) & 0xFF) * keep)) << 16
                    | (a + imageDiv255((d >> 24) * keep)) << 24;
            }
        }
        return;
    }

    const ImageDeviceBox area = imageIntersect(clip,
        { imageClampToInt(dx), imageClampToInt(dy), imageClampToInt(dx + dw),
            imageClampToInt(dy + dh) });
    const float su = gw / dw;
    const float sv = gh / dh;
    float texel[4];
    for (int y = area.y0; y < area.y1; ++y) {
        uint32_t* row = mPixels + size_t(y) * size_t(mStride);
        const float v = (float(y) + 0.5f - dy) * sv - 0.5f;
        for (int x = area.x0; x < area.x1; ++x) {
            imageSample(map, (float(x) + 0.5f - dx) * su - 0.5f, v, true, texel);
            row[x] = imageOver(row[x], texel[0], texel[1], texel[2], texel[3]);
        }
    }
}

void KT_AGG_Context::drawPixelMapRotated(
    const KT_PixelMap& map, const KT_Rect& r, float degrees, float opacity)
{
    if (mPixels == nullptr || !imageMapUsable(map) || !(opacity > 0.f))
        return;
    const float dx = std::round(deviceX(r.x));
    const float dy = std::round(deviceY(r.y));
    const float dw = std::round(r.w * mScale);
    const float dh = std::round(r.h * mScale);
    if (!(dw >= 1.f && dh >= 1.f) || !std::isfinite(degrees))
        return;
    const float alpha = std::min(opacity, 1.f);
    const ImageDeviceBox clip = imageClipBox(*this, mClipRect, mScale, mOriginX, mOriginY);
    // One pixel more to the right and down: the edges the filter softens.
    const ImageDeviceBox area = imageIntersect(clip,
        { imageClampToInt(dx), imageClampToInt(dy), imageClampToInt(dx + dw) + 1,
            imageClampToInt(dy + dh) + 1 });
    const float gw = float(map.width);
    const float gh = float(map.height);
    const float cx = dx + dw * 0.5f;
    const float cy = dy + dh * 0.5f;
    // Device to image: turned back by the angle (y down: a positive angle turns clockwise on
    // screen), then scaled into the image.
    const double radians = -double(degrees) * 3.14159265358979323846 / 180.0;
    const float c = float(std::cos(radians));
    const float s = float(std::sin(radians));
    const float su = gw / dw;
    const float sv = gh / dh;
    float texel[4];
    for (int y = area.y0; y < area.y1; ++y) {
        uint32_t* row = mPixels + size_t(y) * size_t(mStride);
        const float qy = float(y) + 0.5f - cy;
        for (int x = area.x0; x < area.x1; ++x) {
            const float qx = float(x) + 0.5f - cx;
            const float u = (c * qx - s * qy) * su + gw * 0.5f - 0.5f;
            const float v = (s * qx + c * qy) * sv + gh * 0.5f - 0.5f;
            imageSample(map, u, v, false, texel);
            row[x] = imageOver(
                row[x], texel[0] * alpha, texel[1] * alpha, texel[2] * alpha, texel[3] * alpha);
        }
    }
}

void KT_AGG_Context::drawGraphicStretched(KT_AGG_Graphic* graphic, const KT_Rect& r)
{
    const KT_PixelMap* map = graphic != nullptr ? graphic->getPixelMap() : nullptr;
    if (map == nullptr) {
        KT_STD::debugPrint("Graphic is NULL");
        return;
    }
    drawPixelMapStretched(*map, r, graphic->getGraphicFlags() != 0);
}

void KT_AGG_Context::drawGraphicRotated(
    KT_AGG_Graphic* graphic, const KT_Rect& r, float degrees, float opacity)
{
    const KT_PixelMap* map = graphic != nullptr ? graphic->getPixelMap() : nullptr;
    if (map == nullptr) {
        KT_STD::debugPrint("Graphic is NULL");
        return;
    }
    drawPixelMapRotated(*map, r, degrees, opacity);
}
