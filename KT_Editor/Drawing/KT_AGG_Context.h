#pragma once
/**
 * `KT_AGG_Context`: the drawing context of the editor window and of offscreen buffers. It keeps
 * the software context's state and pixel operations and draws text (FreeType through AGG's font
 * engine), lines, rectangle fills and arcs with Anti-Grain Geometry into its own pixel map:
 * top-down 32-bit BGRA, premultiplied, row 0 first in memory, the context's pixel buffer.
 * Polygons, strokes, rectangle outlines and circles are the base's software rasteriser.
 * `blitToWindow` copies a dirty rectangle of it to the X11 child window set with `setWindow`;
 * without a window nothing is copied.
 *
 * Coordinates. Every operation, here and in the base, puts a logical point p on the device
 * position scale × p + origin (origin in device pixels, `setOrigin`). `mBounds` is the window
 * context's view rectangle: x, y are the logical coordinates of pixel (0, 0) and w, h the pixel
 * map's size in pixels. It is kept equal to the origin rule: `setBounds` sets the origin to
 * −scale × (x, y), and `setOrigin` and `setScale` (which keeps the origin) set x, y back to
 * −origin / scale.
 *
 * Fonts. The context's font when one is set, else DejaVu Sans from the system's font folder,
 * else "DejaVuSans.ttf" in the context's font folder (`setFontFolder`). Font size, font folder,
 * default font paths and the glyph transform belong to each context.
 *
 * AGG and FreeType stay inside KT_AGG_Context.cpp (private implementation).
 *
 * Thread contract: one thread at a time: the UI thread for the window context, the owning
 * thread for an offscreen context.
 */
#include "KT_Editor/Drawing/KT_Context.h"

#include <memory>

namespace KT_X11 {
class ChildWindow;
}
class KT_AGG_Graphic;
struct KT_PixelMap;

class KT_AGG_Context : public KT_Context {
public:
    /** Room for the font folder, terminator and default font file name included. */
    static constexpr int kFontFolderSize = 512;

    /** A window context: no pixel map until `setBounds`. */
    KT_AGG_Context();
    /** An offscreen context of width × height pixels, cleared, opaque black paint. */
    KT_AGG_Context(int width, int height);
    ~KT_AGG_Context() override;

    bool isValid() const override { return true; }
    /** Resets the clip stack and sets the clip to the whole pixel map. */
    void beginDraw() override;
    /** `setBounds` with the current x, y and this size. */
    void setSize(int width, int height) override;
    void setOrigin(float x, float y) override;
    /** Stores the scale (the origin stays); a non-zero width and height (device pixels,
        rounded up) also resize. */
    void setScale(float scale, float width = 0.f, float height = 0.f) override;
    KT_Colour* setColourRGBA(float r, float g, float b, float a) override;

    /** The device rectangle a blit of a logical rectangle copies: the same position in the
        pixel map and in the window. */
    struct BlitArea {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        bool empty() const { return w <= 0 || h <= 0; }
    };
    /** The part of the pixel map a logical rectangle covers, cut to the map. */
    BlitArea blitArea(const KT_Rect& r) const;
    /** Copies the rectangle to the window set with `setWindow` (nothing without one).
        `fromPaint`: called for a window exposure rather than a redraw. */
    void blitToWindow(const KT_Rect& r, bool fromPaint) override;

    // As the window context always did: these two draw nothing here.
    void fillPolygonWith(const KT_Point* points, int count, KT_Colour* paint) override { }
    void strokePolylineWith(
        const KT_Point* points, int count, float width, bool closed, KT_Colour* paint) override
    {
    }
    /** Anti-aliased through AGG's stroke (butt ends). */
    void drawLine(const KT_Point& a, const KT_Point& b, float width) override;
    /** A solid bar, no anti-aliasing: whole device pixels from the truncated corners. */
    void fillRect(const KT_Rect& r) override;
    /** Angles in degrees, 0 up, clockwise. Inner radius 0 over 359.6 degrees or more: a full
        aliased disc; otherwise an anti-aliased ring sector in steps of about 2 degrees. */
    void drawArc(const KT_Point& centre, float innerRadius, float outerRadius, float start,
        float end) override;

    /** Also makes the font's path buffer. */
    void setFont(KT_Font* font) override;
    void setFontSize(float size) override;
    float getTextWidthDevice(const char* text) override;
    void drawText(const char* text, const KT_Rect& r, int alignment, int flags) override;

    /** Makes the pixel map (or keeps it when the size is the same) and clears it: x, y the
        logical position of pixel (0, 0), w, h its size in pixels. */
    void setBounds(const KT_Rect& r);
    const KT_Rect* getBounds() const { return &mBounds; }
    /** A one-pixel outline, not anti-aliased; answers the bottom device row. */
    float drawRectOutline(const KT_Rect& r);
    /** The renderer's clip box from a logical rectangle; false when nothing is left. */
    bool setClipBox(const KT_Rect& r);
    void setWindow(KT_X11::ChildWindow* window) { mWindow = window; }
    KT_X11::ChildWindow* getWindow() const { return mWindow; }
    /** Where the fallback font is looked for (ends with '/'). A folder that leaves no room for
        the font's file name is refused with a log line and the folder kept. */
    void setFontFolder(const char* folder);
    const char* getFontFolder() const { return mFontFolder; }
    void setTextRendering(float gamma, float weight, float factor, int value);
    /** Logical to device pixels, whole numbers (the shadow offset added). */
    void toDeviceRect(const KT_Rect& in, KT_Rect& out) const;

    // ---- images (KT_AGG_ContextImages.cpp) ----
    // Pixel maps are straight BGRA (`KT_PixelMap`); this context's pixels are premultiplied.
    // Everything stays inside the clip rectangle and the pixel map.
    /**
     * The graphic's image into r: when the device rectangle is within a pixel of the image's
     * size, a 1:1 transfer (blended when the graphic has transparent pixels, else copied);
     * otherwise stretched with a bilinear filter. "Graphic is NULL" (logged) without pixels.
     */
    void drawGraphicStretched(KT_AGG_Graphic* graphic, const KT_Rect& r);
    /** The image stretched into r, turned clockwise by `degrees` about r's centre, its alpha
     *  times `opacity` (0..1), blended; cut to r. */
    void drawGraphicRotated(
        KT_AGG_Graphic* graphic, const KT_Rect& r, float degrees, float opacity);
    /** `drawGraphicStretched` for a pixel map; `transparent` chooses blending on the 1:1 path. */
    void drawPixelMapStretched(const KT_PixelMap& map, const KT_Rect& r, bool transparent);
    /** `drawGraphicRotated` for a pixel map. */
    void drawPixelMapRotated(
        const KT_PixelMap& map, const KT_Rect& r, float degrees, float opacity);

private:
    struct Impl;
    void attachMap(int width, int height);
    /** The default font's path, worked out once (drawText logs when it falls back). */
    const char* defaultFontPath(bool forDrawing);
    /** Loads the font for a text at logical size s (4 × when anti-aliased): false on failure. */
    bool loadFont(float size, bool forDrawing);
    /** Sets the glyph transform for the text anti-aliasing flag; answers the size to load. */
    float prepareGlyphs();

    std::unique_ptr<Impl> mImpl;
    KT_Rect mBounds;
    KT_X11::ChildWindow* mWindow = nullptr;
    double mColour[4] = { 0.0, 0.0, 0.0, 1.0 };
    bool mKerning = true;
    bool mHinting = true;
    float mTextGamma = 1.3f;
    float mTextWeight = 0.9f;
    float mTextFactor = 0.1f;
    int mTextRenderingValue = 0;
    char mFontFolder[kFontFolderSize] = {};
    char mDrawFontPath[kFontFolderSize] = {};
    char mMeasureFontPath[kFontFolderSize] = {};
};
