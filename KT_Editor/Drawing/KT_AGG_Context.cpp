#include "KT_Editor/Drawing/KT_AGG_Context.h"

#include "KT_Editor/Drawing/KT_Font.h"
#include "KT_Files/KT_String.h"
#include "KantilFrame/Base/KT_STD.h"
#include "Platform/X11/KT_X11Window.h"

// GCC takes some of AGG's vertex loops for reads of unset coordinates once they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <agg_basics.h>
#include <agg_conv_contour.h>
#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_ellipse.h>
#include <agg_font_cache_manager.h>
#include <agg_font_freetype.h>
#include <agg_gamma_functions.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_primitives.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>
#include <agg_scanline_u.h>
#include <agg_trans_affine.h>
#pragma GCC diagnostic pop

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kSystemFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFallbackFontName = "DejaVuSans.ttf";
// drawText's fixed text settings.
constexpr float kDrawTextGamma = 1.3f;
constexpr float kDrawTextWeight = 0.9f;
constexpr float kDrawTextFactor = 0.1f;

/** A device coordinate as int; one outside the int range counts as the smallest int. */
int toDeviceInt(double v)
{
    if (!(v >= double(INT_MIN) && v <= double(INT_MAX)))
        return INT_MIN;
    return int(v);
}

// Every device coordinate and length handed to AGG is held to +-kDeviceLimit pixels: far beyond
// any window, and far inside AGG's 24.8 fixed point, whose conversion of a larger value is
// undefined. The clip box on the rasteriser then keeps its work to the visible part.
constexpr double kDeviceLimit = 1048576.0;

/** A device coordinate for AGG: not a number or infinite gives 0, a finite one is held. */
double boundDevice(double v)
{
    if (!std::isfinite(v))
        return 0.0;
    return v < -kDeviceLimit ? -kDeviceLimit : (v > kDeviceLimit ? kDeviceLimit : v);
}

/** A device length for AGG (a width, a radius): 0 .. kDeviceLimit, not a number gives 0. */
double boundLength(double v)
{
    if (!(v > 0.0))
        return 0.0;
    return v > kDeviceLimit ? kDeviceLimit : v;
}

constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

} // namespace

struct KT_AGG_Context::Impl {
    using PixFmt = agg::pixfmt_bgra32_pre;
    using RenBase = agg::renderer_base<PixFmt>;
    using RenSolid = agg::renderer_scanline_aa_solid<RenBase>;
    using RenBin = agg::renderer_scanline_bin_solid<RenBase>;
    using RenPrim = agg::renderer_primitives<RenBase>;
    using FontEngine = agg::font_engine_freetype_int32;
    using FontCache = agg::font_cache_manager<FontEngine>;
    using Curves = agg::conv_curve<FontCache::path_adaptor_type>;
    using Contour = agg::conv_contour<Curves>;

    Impl()
        : pixf(rbuf)
        , base(pixf)
        , solid(base)
        , bin(base)
        , prim(base)
        , fontCache(fontEngine, 32)
        , curves(fontCache.path_adaptor())
        , contour(curves)
    {
        fontEngine.flip_y(true);
        contour.auto_detect_orientation(true);
    }
    ~Impl()
    {
        if (map)
            KT_FREE(map);
    }

    /** The paint as a premultiplied AGG colour. */
    static agg::rgba8 colourOf(const double c[4])
    {
        return agg::rgba8(agg::rgba(c[0], c[1], c[2], c[3])).premultiply();
    }

    /** Fills what the rasteriser holds, anti-aliased, in the colour. */
    void render(const agg::rgba8& colour)
    {
        solid.color(colour);
        agg::render_scanlines(ras, scanline, solid);
    }

    /** What the font engine holds now: loading it again with the same (each load rebuilds the
        face's sizes and a gamma table) is skipped. */
    struct LoadedFont {
        std::string file;
        agg::glyph_rendering rendering = agg::glyph_ren_native_mono;
        bool hinting = false;
        int size = -1;
        float gamma = 0.f;
    };
    LoadedFont loaded;

    uint8_t* map = nullptr;
    int mapWidth = 0;
    int mapHeight = 0;
    agg::rendering_buffer rbuf;
    PixFmt pixf;
    RenBase base;
    RenSolid solid;
    RenBin bin;
    RenPrim prim;
    agg::rasterizer_scanline_aa<> ras;
    agg::scanline_u8 scanline;
    agg::scanline_p8 packedScanline;
    agg::path_storage path;
    FontEngine fontEngine;
    FontCache fontCache;
    Curves curves;
    Contour contour;
    agg::trans_affine glyphTransform;
    bool fontLoaded = false;
};

KT_AGG_Context::KT_AGG_Context()
    : mImpl(std::make_unique<Impl>())
{
    setColour(255);
}

KT_AGG_Context::KT_AGG_Context(int width, int height)
    : mImpl(std::make_unique<Impl>())
{
    setColour(255);
    mBounds = { 0.f, 0.f, float(width), float(height) };
    mClipDepth = 0;
    mClipStack[0] = mBounds;
    mClipRect = mBounds;
    setSize(width, height);
}

KT_AGG_Context::~KT_AGG_Context()
{
    // The pixels are the map's, which the implementation frees.
    mPixels = nullptr;
}

void KT_AGG_Context::attachMap(int width, int height)
{
    Impl& im = *mImpl;
    if (!im.map || width != im.mapWidth || height != im.mapHeight) {
        if (im.map)
            KT_FREE(im.map);
        im.map = nullptr;
        const size_t bytes = size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0) * 4;
        if (bytes > 0)
            im.map = static_cast<uint8_t*>(KT_ALLOC(bytes));
        im.mapWidth = bytes > 0 ? width : 0;
        im.mapHeight = bytes > 0 ? height : 0;
        // Positive stride: row 0 first in memory (top-down).
        im.rbuf.attach(im.map, unsigned(im.mapWidth), unsigned(im.mapHeight), im.mapWidth * 4);
        im.pixf.attach(im.rbuf);
        im.base.reset_clipping(true);
    }
    mWidth = mStride = im.mapWidth;
    mHeight = im.mapHeight;
    sizeBlurLine(mWidth, mHeight);
    reserveFillRows(mWidth, mHeight);
    mPixels = reinterpret_cast<uint32_t*>(im.map);
    mOwnsPixels = false;
}

void KT_AGG_Context::setBounds(const KT_Rect& r)
{
    attachMap(int(r.w), int(r.h));
    mBounds = r;
    KT_Context::setOrigin(-r.x * mScale, -r.y * mScale);
    mClipStack[0] = { r.x, r.y, r.w / mScale, r.h / mScale };
    mClipRect = mClipStack[0];
    clear();
}

void KT_AGG_Context::setSize(int width, int height)
{
    setBounds({ mBounds.x, mBounds.y, float(width), float(height) });
}

void KT_AGG_Context::setOrigin(float x, float y)
{
    KT_Context::setOrigin(x, y);
    if (mScale != 0.f) {
        mBounds.x = -x / mScale;
        mBounds.y = -y / mScale;
    }
}

void KT_AGG_Context::setScale(float scale, float width, float height)
{
    KT_Context::setScale(scale, width, height);
    // The origin is device pixels and stays; the logical position of pixel (0, 0) follows.
    setOrigin(mOriginX, mOriginY);
    if (width != 0.f && height != 0.f)
        setSize(int(std::ceil(width)), int(std::ceil(height)));
}

void KT_AGG_Context::beginDraw()
{
    mClipDepth = 0;
    // The whole pixel map in logical units, by the same rule as every drawing operation.
    mClipStack[0] = { mBounds.x, mBounds.y, float(mWidth) / mScale, float(mHeight) / mScale };
    mClipRect = mClipStack[0];
}

KT_Colour* KT_AGG_Context::setColourRGBA(float r, float g, float b, float a)
{
    KT_Colour* colour = KT_Context::setColourRGBA(r, g, b, a);
    mColour[0] = r;
    mColour[1] = g;
    mColour[2] = b;
    mColour[3] = a;
    return colour;
}

KT_AGG_Context::BlitArea KT_AGG_Context::blitArea(const KT_Rect& r) const
{
    // Whole device pixels the rectangle touches, cut to the map; rows count from the top in the
    // map and in the window alike.
    const double left = std::floor(double(deviceX(r.x)));
    const double top = std::floor(double(deviceY(r.y)));
    const double right = std::ceil(double(deviceX(r.x)) + double(mScale) * r.w);
    const double bottom = std::ceil(double(deviceY(r.y)) + double(mScale) * r.h);
    const double x1 = std::fmax(left, 0.0);
    const double y1 = std::fmax(top, 0.0);
    const double x2 = std::fmin(right, double(mWidth));
    const double y2 = std::fmin(bottom, double(mHeight));
    BlitArea area;
    if (!(x2 > x1 && y2 > y1))
        return area;
    area.x = int(x1);
    area.y = int(y1);
    area.w = int(x2 - x1);
    area.h = int(y2 - y1);
    return area;
}

void KT_AGG_Context::blitToWindow(const KT_Rect& r, bool fromPaint)
{
    if (!mWindow || !mPixels)
        return;
    const BlitArea area = blitArea(r);
    if (!fromPaint && area.empty()) {
        const float th = r.h * mScale;
        const float ty = deviceY(r.y);
        KT_STD::debugPrint("Warning: The target rect is too big for the pixmap, this shouldn't "
                           "happen. Clipping for now but that's not cool, right? targetRect.h %f "
                           "+ targetRect.y %f < pixel_map->height() %d",
            double(th), double(ty), mHeight);
    }
    if (area.empty())
        return;
    mWindow->putImage(reinterpret_cast<const uint8_t*>(mPixels), mWidth, mHeight, mStride * 4,
        area.x, area.y, area.w, area.h, area.x, area.y);
}

bool KT_AGG_Context::setClipBox(const KT_Rect& r)
{
    const double x1 = boundDevice(double(deviceX(r.x)));
    const double y1 = boundDevice(double(deviceY(r.y)));
    const double x2 = std::ceil(boundDevice(x1 + double(r.w) * mScale));
    const double y2 = std::ceil(boundDevice(y1 + double(r.h) * mScale));
    const int ix1 = toDeviceInt(std::floor(x1));
    const int iy1 = toDeviceInt(std::floor(y1));
    const int ix2 = toDeviceInt(x2);
    const int iy2 = toDeviceInt(y2);
    // The far edges are exclusive, as in every device range of the context; AGG's box is
    // inclusive. An empty box stays empty.
    if (ix2 <= ix1 || iy2 <= iy1 || ix1 == INT_MIN || iy1 == INT_MIN || ix2 == INT_MIN
        || iy2 == INT_MIN) {
        mImpl->base.clip_box(1, 1, 0, 0);
        return false;
    }
    if (!mImpl->base.clip_box(ix1, iy1, ix2 - 1, iy2 - 1))
        return false;
    // The rasteriser clips too (at the pixel edges of what the renderer keeps): a shape far
    // larger than the window costs only the cells inside it.
    const agg::rect_i& box = mImpl->base.clip_box();
    mImpl->ras.clip_box(double(box.x1), double(box.y1), double(box.x2) + 1.0, double(box.y2) + 1.0);
    return true;
}

void KT_AGG_Context::toDeviceRect(const KT_Rect& in, KT_Rect& out) const
{
    const float ox = mOriginX + mShadowOffsetX;
    const float oy = mOriginY + mShadowOffsetY;
    if (mScale != 1.f) {
        out.x = float(int(mScale * in.x + ox + 0.5f));
        out.y = float(int(mScale * in.y + oy + 0.5f));
        out.w = float(int(mScale * in.w + 0.5f));
        out.h = float(int(mScale * in.h + 0.5f));
    } else {
        out = { in.x + ox, in.y + oy, in.w, in.h };
    }
}

void KT_AGG_Context::drawLine(const KT_Point& a, const KT_Point& b, float width)
{
    if (!mPixels || !setClipBox(mClipRect))
        return;
    Impl& im = *mImpl;
    im.path.remove_all();
    im.path.move_to(boundDevice(deviceX(a.x)), boundDevice(deviceY(a.y)));
    im.path.line_to(boundDevice(deviceX(b.x)), boundDevice(deviceY(b.y)));
    agg::conv_stroke<agg::path_storage> stroke(im.path);
    stroke.width(boundLength(double(width) * mScale));
    im.ras.reset();
    im.ras.add_path(stroke);
    im.render(Impl::colourOf(mColour));
}

void KT_AGG_Context::fillRect(const KT_Rect& r)
{
    if (!mPixels)
        return;
    const double x1 = boundDevice(deviceX(r.x));
    const double y1 = boundDevice(deviceY(r.y));
    const double x2 = boundDevice(x1 + double(mScale) * r.w - 1.0);
    const double y2 = boundDevice(y1 + double(mScale) * r.h - 1.0);
    if (!setClipBox(mClipRect))
        return;
    mImpl->base.blend_bar(toDeviceInt(x1), toDeviceInt(y1), toDeviceInt(x2), toDeviceInt(y2),
        Impl::colourOf(mColour), agg::cover_full);
}

float KT_AGG_Context::drawRectOutline(const KT_Rect& r)
{
    const double x1 = boundDevice(deviceX(r.x));
    const double y1 = boundDevice(deviceY(r.y));
    const double x2 = boundDevice(x1 + double(mScale) * r.w);
    const double y2 = boundDevice(y1 + double(mScale) * r.h);
    if (!mPixels || !setClipBox(mClipRect))
        return float(y2);
    mImpl->prim.line_color(Impl::colourOf(mColour));
    mImpl->prim.rectangle(toDeviceInt(x1), toDeviceInt(y1), toDeviceInt(x2), toDeviceInt(y2));
    return float(y2);
}

void KT_AGG_Context::drawArc(
    const KT_Point& centre, float innerRadius, float outerRadius, float start, float end)
{
    if (!mPixels || !setClipBox(mClipRect))
        return;
    Impl& im = *mImpl;
    if (!std::isfinite(start) || !std::isfinite(end))
        return;
    const double cx = boundDevice(deviceX(centre.x));
    const double cy = boundDevice(deviceY(centre.y));
    // More than a turn draws the same ring as one turn, in a bounded number of steps.
    const double sweep = std::fmax(-360.0, std::fmin(360.0, double(end) - double(start)));
    if (innerRadius == 0.f && std::fabs(sweep) >= 359.6) {
        const int radius = int(boundLength(double(outerRadius) * mScale));
        im.prim.fill_color(Impl::colourOf(mColour));
        im.prim.solid_ellipse(int(cx), int(cy), radius, radius);
        return;
    }
    const double inner = boundLength(double(innerRadius) * mScale);
    const double outer = boundLength(double(outerRadius) * mScale);
    const int n = int(std::fabs(sweep) * 0.5);
    const double a0 = double(start) * kDegreesToRadians;
    const double step = n > 0 ? sweep * kDegreesToRadians / n : 0.0;
    auto at = [&](double angle, double radius, bool first) {
        const double x = cx + std::sin(angle) * radius;
        const double y = cy - std::cos(angle) * radius;
        if (first)
            im.path.move_to(x, y);
        else
            im.path.line_to(x, y);
    };
    const double a1 = std::fabs(double(end) - double(start)) <= 360.0
        ? double(end) * kDegreesToRadians
        : a0 + sweep * kDegreesToRadians;
    im.path.remove_all();
    at(a0, inner, true);
    at(a0, outer, false);
    for (int i = 1; i < n; ++i)
        at(a0 + step * i, outer, false);
    at(a1, outer, false);
    // Back along the inner radius from the end, so that a ring sector keeps its inner corner.
    at(a1, inner, false);
    for (int i = n - 1; i >= 1; --i)
        at(a0 + step * i, inner, false);
    im.path.close_polygon();
    im.ras.reset();
    im.ras.add_path(im.path);
    im.render(Impl::colourOf(mColour));
}

void KT_AGG_Context::setFont(KT_Font* font)
{
    KT_Context::setFont(font);
    if (font && !font->getPathBuffer())
        font->fillPathBuffer();
}

void KT_AGG_Context::setFontSize(float size)
{
    // Each context keeps its own size: one editor's text never takes another's.
    KT_Context::setFontSize(size);
}

void KT_AGG_Context::setFontFolder(const char* folder)
{
    if (!folder)
        return;
    // Bounded: the folder and the fallback font's name must fit the path buffers.
    const size_t length = std::strlen(folder);
    if (length + std::strlen(kFallbackFontName) >= size_t(kFontFolderSize)) {
        KT_STD::debugPrint("KT_AGG_Context::setFontFolder: folder too long (%d characters), "
                           "kept %s",
            int(length), mFontFolder);
        return;
    }
    std::memcpy(mFontFolder, folder, length + 1);
}

void KT_AGG_Context::setTextRendering(float gamma, float weight, float factor, int value)
{
    mTextGamma = gamma;
    mTextWeight = weight;
    mTextFactor = factor;
    mTextRenderingValue = value;
}

const char* KT_AGG_Context::defaultFontPath(bool forDrawing)
{
    char* path = forDrawing ? mDrawFontPath : mMeasureFontPath;
    if (path[0])
        return path;
    Impl& im = *mImpl;
    im.loaded.size = -1;
    if (im.fontEngine.load_font(kSystemFontPath, 0, agg::glyph_ren_outline)) {
        std::snprintf(path, kFontFolderSize, "%s", kSystemFontPath);
    } else {
        // setFontFolder keeps room for the name.
        const size_t folderLength = std::strlen(mFontFolder);
        std::memcpy(path, mFontFolder, folderLength);
        std::memcpy(path + folderLength, kFallbackFontName, std::strlen(kFallbackFontName) + 1);
        if (forDrawing)
            KT_STD::debugPrint("using VERA!");
    }
    return path;
}

bool KT_AGG_Context::loadFont(float size, bool forDrawing)
{
    Impl& im = *mImpl;
    const char* file
        = (mFont && mFont->getPathBuffer()) ? mFont->getPathBuffer() : defaultFontPath(forDrawing);
    const agg::glyph_rendering rendering
        = mTextAntialiasing ? agg::glyph_ren_outline : agg::glyph_ren_native_mono;
    const int deviceSize = int(size * mScale);
    Impl::LoadedFont& loaded = im.loaded;
    if (loaded.size == deviceSize && loaded.rendering == rendering && loaded.hinting == mHinting
        && loaded.gamma == mTextGamma && loaded.file == file)
        return true;
    loaded.size = -1;
    if (!im.fontEngine.load_font(file, 0, rendering))
        return false;
    im.fontEngine.hinting(mHinting);
    im.fontEngine.height(double(deviceSize));
    im.fontEngine.width(double(deviceSize));
    im.fontEngine.gamma(agg::gamma_power(double(mTextGamma)));
    loaded.file = file;
    loaded.rendering = rendering;
    loaded.hinting = mHinting;
    loaded.size = deviceSize;
    loaded.gamma = mTextGamma;
    return true;
}

float KT_AGG_Context::prepareGlyphs()
{
    Impl& im = *mImpl;
    float size = mFontSize;
    im.glyphTransform.reset();
    if (mTextAntialiasing) {
        // Glyphs made at four times the size and scaled down.
        size *= 4.f;
        im.glyphTransform = agg::trans_affine_scaling(0.25);
    }
    im.fontEngine.transform(im.glyphTransform);
    return size;
}

float KT_AGG_Context::getTextWidthDevice(const char* text)
{
    if (!text || !*text)
        return 0.f;
    Impl& im = *mImpl;
    const float size = prepareGlyphs();
    if (!loadFont(size, false))
        return 0.f;
    double x = 0.0;
    double y = 0.0;
    im.fontCache.reset_last_glyph();
    for (const char* p = text; *p;) {
        int bytes = 1;
        const int32_t code = KT_STD::decodeUtf8Char(p, &bytes);
        p += bytes < 1 ? 1 : bytes;
        const agg::glyph_cache* glyph = im.fontCache.glyph(unsigned(code));
        if (!glyph)
            continue;
        if (mKerning)
            im.fontCache.add_kerning(&x, &y);
        x += glyph->advance_x;
        y += glyph->advance_y;
    }
    return float(x);
}

void KT_AGG_Context::drawText(const char* text, const KT_Rect& r, int alignment, int flags)
{
    if (!mPixels || !text)
        return;
    const KT_Rect& clip = mClipRect;
    if (r.x + r.w < clip.x || r.x > clip.x + clip.w || r.y + r.h < clip.y || r.y > clip.y + clip.h)
        return;
    Impl& im = *mImpl;
    const char* line = fitText(text, r.w * mScale);
    const float tw = getTextWidthDevice(line) / mScale;
    if (!setClipBox(mClipRect))
        return;
    im.ras.gamma(agg::gamma_none());

    const float size = prepareGlyphs();
    mTextGamma = kDrawTextGamma;
    mTextWeight = kDrawTextWeight;
    mTextFactor = kDrawTextFactor;
    im.curves.approximation_scale(mTextFactor);
    im.contour.approximation_scale(mTextFactor);
    im.contour.width(double(size) * mTextWeight * 0.01);

    if (!loadFont(size, true)) {
        std::fputs("No load font, arrrgh!\n", stdout);
        im.ras.gamma(agg::gamma_none());
        return;
    }

    float x = r.x;
    if (alignment == 1)
        x = r.x + (r.w - float(int(tw))) * 0.5f;
    else if (alignment == 2)
        x = r.x + r.w - float(int(tw));
    float y = r.y + mFontSize;
    if (flags != 0)
        y = r.y + (mFontSize + r.h) * 0.5f;
    double penX = double(int(boundDevice(deviceX(x))));
    double penY = double(int(boundDevice(deviceY(y))));

    const agg::rgba8 colour = Impl::colourOf(mColour);
    im.solid.color(colour);
    im.bin.color(colour);
    im.fontCache.reset_last_glyph();
    for (const char* p = line; *p;) {
        int bytes = 1;
        const int32_t code = KT_STD::decodeUtf8Char(p, &bytes);
        p += bytes < 1 ? 1 : bytes;
        const agg::glyph_cache* glyph = im.fontCache.glyph(unsigned(code));
        if (!glyph) {
            std::fputs("no glyph...\n", stdout);
            continue;
        }
        if (mKerning)
            im.fontCache.add_kerning(&penX, &penY);
        // A glyph without pixels (a blank) keeps AGG's empty bounds, which its bitmap adaptors
        // would offset past the integer range: only its advance counts.
        const bool blank = glyph->data_type != agg::glyph_data_outline
            && (glyph->bounds.x1 > glyph->bounds.x2 || glyph->bounds.y1 > glyph->bounds.y2);
        if (blank) {
            penX += glyph->advance_x;
            penY += glyph->advance_y;
            continue;
        }
        im.fontCache.init_embedded_adaptors(glyph, penX, penY);
        switch (glyph->data_type) {
        case agg::glyph_data_mono:
            agg::render_scanlines(
                im.fontCache.mono_adaptor(), im.fontCache.mono_scanline(), im.bin);
            break;
        case agg::glyph_data_gray8:
            agg::render_scanlines(
                im.fontCache.gray8_adaptor(), im.fontCache.gray8_scanline(), im.solid);
            break;
        case agg::glyph_data_outline:
            im.ras.reset();
            if (std::fabs(mTextWeight) <= 0.01f)
                im.ras.add_path(im.curves);
            else
                im.ras.add_path(im.contour);
            agg::render_scanlines(im.ras, im.scanline, im.solid);
            break;
        default:
            break;
        }
        penX += glyph->advance_x;
        penY += glyph->advance_y;
    }
    im.ras.gamma(agg::gamma_none());
}
