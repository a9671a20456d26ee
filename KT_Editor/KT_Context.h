#pragma once
/**
 * `KT_Context`: the surface every control, colour and graphic draws on.
 *
 * It owns a premultiplied 32-bit pixel buffer (bytes blue, green, red, alpha in memory; rows from
 * the top, `getStride` pixels apart) and the drawing state: scale, origin, paint and tint colours,
 * blend mode, the clip rectangle with its stack, and the font and text settings. Callers draw in
 * logical units: a logical point p lands on the device pixel position scale × p + origin, the
 * origin being a device-pixel offset added after scaling. The clip rectangle is logical too.
 *
 * This class holds the state, the clip stack, text fitting, truncation and word wrap, and the
 * light and primitive registries. The window context (`KT_AGG_Context`) derives from it and
 * draws text, lines, arcs, polygons and rectangle fills. The software rasteriser (fillPolygon,
 * strokePolyline, frameRect, drawArc, the circles), blits between contexts, blend modes and pixel
 * filters are still to come: their versions here draw nothing yet.
 *
 * Thread contract: one context is used by one thread at a time: the UI thread for window and
 * control drawing, or the worker that owns an offscreen context. Nothing here locks. Only
 * `setSize` allocates.
 */
#include "KT_Editor/KT_Colour.h"
#include "KT_View/KT_Rect.h"

#include <cstdint>
#include <memory>
#include <string>

class KT_Context;
class KT_Font;
class KT_String;

/** Where a text too wide for its room loses characters: kLeft keeps its end ("...Trigger"),
 *  kRight its start ("Swing..."). */
enum class KT_TextTruncationMode : int32_t { kNone = 0, kLeft = 1, kRight = 2 };

/** What registers with a context as a light: prepared when it is registered. */
class KT_ContextLight {
public:
    virtual void prepare(KT_Context* context) = 0;

protected:
    ~KT_ContextLight() = default;
};

/** What registers with a context as a lit primitive: prepared when it is registered. */
class KT_ContextPrimitive {
public:
    virtual void prepare(KT_Context* context) = 0;

protected:
    ~KT_ContextPrimitive() = default;
};

/** Called per covered pixel of a polygon fill; may change the colour before it is blended. */
class KT_Shader {
public:
    virtual void shade(const KT_Point& position, KT_Colour& colour) = 0;

protected:
    ~KT_Shader() = default;
};

/** The pixel word at (x, y) (0xAARRGGBB read little-endian); 0 without a buffer or outside. */
uint32_t getContextPixel(const KT_Context* context, int x, int y);

class KT_Context {
public:
    static constexpr int kScratchPoints = 4096;
    static constexpr int kExtraScratchPoints = 8196;
    static constexpr int kFitBufferSize = 256;
    static constexpr int kClipStackSize = 8;
    static constexpr int kMaxLights = 32;
    static constexpr int kMaxPrimitives = 256;
    /** Line buffer and pass limit of `drawTextInRect`. */
    static constexpr int kWrapLineSize = 160;
    static constexpr int kWrapMaxPasses = 2000;

    KT_Context();
    virtual ~KT_Context();
    KT_Context(const KT_Context&) = delete;
    KT_Context& operator=(const KT_Context&) = delete;

    virtual bool isValid() const = 0;
    /** Before each redraw; the window context resets its clip here. */
    virtual void beginDraw() { }
    virtual void endDraw() { }
    /** Sets the clip to the whole area; grows the buffer only when the area grows (contents
        kept otherwise). */
    virtual void setSize(int width, int height);
    /** The device-pixel offset added after scaling. */
    virtual void setOrigin(float x, float y);
    float getOriginX() const { return mOriginX; }
    float getOriginY() const { return mOriginY; }
    /** Copies a logical rectangle to the window: nothing here (no window). */
    virtual void blitToWindow(const KT_Rect& r, bool fromPaint) { }
    /** Device pixels a logical unit. The window context also resizes to a non-zero width and
        height (device pixels). */
    virtual void setScale(float scale, float width = 0.f, float height = 0.f);
    float getScale() const { return mScale; }
    /** 0 keeps the current mode. */
    void setBlendMode(int mode);
    int getBlendMode() const { return mBlendMode; }

    /** The paint becomes the owned plain colour with these values (0..1, not premultiplied). */
    virtual KT_Colour* setColourRGBA(float r, float g, float b, float a);
    /** 0xRRGGBBAA. */
    KT_Colour* setColour(uint32_t rgba);
    /** The colour's value at the position, as a plain paint; null gives opaque black. */
    void setColourAt(const KT_Colour* colour, float position);
    /** The caller's colour itself becomes the paint (a gradient stays one); null gives opaque
        black. The colour must outlive its use as the paint. */
    void setPaint(KT_Colour* colour);
    KT_Colour* getPaint() const { return mPaint; }
    void setTintColour(KT_Colour* colour) { mTintColour = colour; }
    /** A copy of the colour, tinted when a tint is set (owned scratch; valid until the next
        call). */
    KT_Colour* resolveColour(const KT_Colour* colour);

    virtual void fillPolygonWith(const KT_Point* points, int count, KT_Colour* paint);
    virtual void strokePolylineWith(
        const KT_Point* points, int count, float width, bool closed, KT_Colour* paint);
    // The software rasteriser comes later: these draw nothing yet in this class.
    virtual void strokePolyline(const KT_Point* points, int count, float width, bool closed) { }
    virtual void fillPolygon(const KT_Point* points, int count, KT_Shader* shader = nullptr) { }
    virtual void fillPolygonByColumns(const KT_Point* points, int count) { }
    virtual void drawLine(const KT_Point& a, const KT_Point& b, float width);
    virtual void frameRect(const KT_Rect& r, float width) { }
    /** Empty here: the window context fills. */
    virtual void fillRect(const KT_Rect& r) { }
    virtual void drawArc(
        const KT_Point& centre, float innerRadius, float outerRadius, float start, float end)
    {
    }
    virtual void frameCircle(const KT_Point& centre, float radius, float width) { }
    virtual void fillCircle(const KT_Point& centre, float radius) { }

    virtual void setFont(KT_Font* font) { mFont = font; }
    KT_Font* getFont() const { return mFont; }
    virtual void setFontSize(float size) { mFontSize = size; }
    float getFontSize() const { return mFontSize; }
    /** floor(scale × font size). */
    float getDeviceFontSize() const;
    /** Width in device pixels; 0 here (no font engine). */
    virtual float getTextWidthDevice(const char* text) { return 0.f; }
    /** Width in logical units. */
    float getTextWidth(const KT_String& text);
    /**
     * One line shortened in the middle with "..." when it is wider than maxWidth (device
     * pixels) less a margin of 8; answers the context's own buffer (at most 255 characters).
     */
    const char* fitText(const char* text, float maxWidth);
    /** One line cut on the left behind "..."; kLeft is the only mode (assertion otherwise). */
    std::string truncateText(const char* text, float maxWidth, KT_TextTruncationMode mode);
    void setTextOffset(float x, float y);
    void setTextAntialiasing(bool on) { mTextAntialiasing = on; }
    bool getTextAntialiasing() const { return mTextAntialiasing; }
    /** `drawText` only when there is no pixel buffer. */
    void drawTextUnbuffered(const char* text, const KT_Rect& r, int alignment, int flags);
    /** One line; alignment 0 left, 1 centre, 2 right; flags non-zero centre vertically. Empty
        here: the window context draws text. */
    virtual void drawText(const char* text, const KT_Rect& r, int alignment, int flags) { }
    /** Word-wrapped text inside r; answers the height used (lineHeight × lines). */
    float drawTextInRect(const char* text, const KT_Rect& r, int alignment, float lineHeight);

    void setClipRect(const KT_Rect& r) { mClipRect = r; }
    /** Without an overlap the clip becomes empty (width and height 0). */
    void intersectClipRect(const KT_Rect& r);
    KT_Rect getClipRect() const { return mClipRect; }
    /** Saves the clip; seven nested pushes fit. */
    void pushClip();
    /** Restores the last saved clip; answers the new depth. */
    int popClip();
    int getClipDepth() const { return mClipDepth; }

    void setCompositeMode(int mode) { mCompositeMode = mode; }
    /** Blits between contexts come with the pixel operations: nothing yet. */
    virtual void drawInto(KT_Context* target, const KT_Rect& r, int blendMode) { }
    virtual void compositeInto(KT_Context* target, const KT_Rect& r, int blendMode) { }

    uint32_t* getPixels() const { return mPixels; }
    int getWidth() const { return mWidth; }
    /** Pixels from one row to the next. */
    int getStride() const { return mStride; }
    int getHeight() const { return mHeight; }

    void setShadowOffset(float x, float y);
    /** All pixels to transparent black. */
    void clear();

    int getNumLights() const { return mNumLights; }
    /** Registers and prepares the light; past 32 lights nothing happens. */
    void addLight(KT_ContextLight* light);
    KT_ContextLight* getLight(int index) const { return mLights[index]; }
    void clearLights() { mNumLights = 0; }
    int getNumPrimitives() const { return mNumPrimitives; }
    /** Registers and prepares the primitive; past 256 nothing happens. */
    void addPrimitive(KT_ContextPrimitive* primitive);
    KT_ContextPrimitive* getPrimitive(int index) const { return mPrimitives[index]; }
    void clearPrimitives() { mNumPrimitives = 0; }

protected:
    /** The current paint, or the plain colour (logged) when there is none. */
    const KT_Colour& paintOrPlain();
    /** Device x and y of a logical point. */
    float deviceX(float x) const { return mScale * x + mOriginX; }
    float deviceY(float y) const { return mScale * y + mOriginY; }

    KT_Font* mFont = nullptr;
    float mFontSize = 9.f;
    float mOriginX = 0.f;
    float mOriginY = 0.f;
    float mShadowOffsetX = 0.f;
    float mShadowOffsetY = 0.f;
    char mName[32] = "Context";
    std::unique_ptr<KT_Point[]> mPoints;
    std::unique_ptr<KT_Point[]> mExtraPoints;
    char mFitBuffer[kFitBufferSize] = {};
    KT_Colour* mPaint = nullptr;
    KT_Colour* mTintColour = nullptr;
    KT_Colour mPlainColour;
    KT_Colour mResolvedColour;
    int mCompositeMode = 0;
    int mBlendMode = 1;
    uint32_t* mPixels = nullptr;
    int mWidth = 0;
    int mStride = 0;
    int mHeight = 0;
    KT_ContextLight* mLights[kMaxLights] = {};
    int mNumLights = 0;
    KT_ContextPrimitive* mPrimitives[kMaxPrimitives] = {};
    int mNumPrimitives = 0;
    int mClipDepth = 0;
    KT_Rect mClipStack[kClipStackSize] = {};
    KT_Rect mClipRect;
    float mScale = 1.f;
    float mTextOffsetX = 0.f;
    float mTextOffsetY = 0.f;
    bool mTextAntialiasing = false;
    /** Whether this class allocated `mPixels` (a subclass may lend its own buffer). */
    bool mOwnsPixels = false;
};
