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
 * draws text, lines, arcs and rectangle fills through AGG; it keeps this class's polygons,
 * strokes, outlines and circles. The software rasteriser
 * (KT_ContextRaster.cpp: fillPolygon and its column twin, strokePolyline, frameRect, drawArc, the
 * circles) draws anti-aliased into the buffer by the non-zero rule. KT_ContextPixels.cpp holds
 * the blend function with its thirteen modes, the blits between contexts (`drawInto`,
 * `compositeInto`) and the pixel filters.
 *
 * Thread contract: one context is used by one thread at a time: the UI thread for window and
 * control drawing, or the worker that owns an offscreen context. Nothing here locks. Only
 * `setSize` allocates.
 */
#include "KT_Editor/Drawing/KT_Colour.h"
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
    /** Edges a polygon fill uses; further ones are dropped. */
    static constexpr int kMaxFillEdges = 4000;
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
    /** A thick line `width` logical units wide (butt ends, mitred or bevelled joins); closed
        joins the last point to the first. Longer paths than the scratch array are cut. */
    virtual void strokePolyline(const KT_Point* points, int count, float width, bool closed);
    /**
     * Fills the contours (separated by `kPathBreak`, each closed implicitly) anti-aliased by the
     * non-zero rule with the paint and the blend mode; a gradient paint runs from the shape's
     * top row to its bottom row. The shader, when given, may change each covered pixel's colour.
     * Shapes over five times taller than wide with a plain paint go to `fillPolygonByColumns`
     * (not with blend mode 11, the alpha mask, which also clears everything outside the shape:
     * only the row sweep does that). At most `kMaxFillEdges` edges are used.
     */
    virtual void fillPolygon(const KT_Point* points, int count, KT_Shader* shader = nullptr);
    /** The same fill swept column by column: plain paint (a gradient's first stop), no shader. */
    virtual void fillPolygonByColumns(const KT_Point* points, int count);
    virtual void drawLine(const KT_Point& a, const KT_Point& b, float width);
    /** The rectangle's outline; a rectangle of no height (or width) strokes one line. */
    virtual void frameRect(const KT_Rect& r, float width);
    /** Empty here: the window context fills. */
    virtual void fillRect(const KT_Rect& r) { }
    /** A filled ring sector between the radii; angles in degrees, 0 up, clockwise. No inner
        radius over 359.6 degrees or more: `fillCircle`. */
    virtual void drawArc(
        const KT_Point& centre, float innerRadius, float outerRadius, float start, float end);
    /** Circles as polygons of 4 to 256 points (one a quarter per logical unit of radius). */
    virtual void frameCircle(const KT_Point& centre, float radius, float width);
    virtual void fillCircle(const KT_Point& centre, float radius);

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
    /** Smooth text (on in a new context, as the editor's preference is by default) or one-bit
     *  text; the redraw sets it from the "Text Antialiasing" preference. */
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
    /**
     * Blits this context into the target at r (device pixels of the target, its origin added;
     * not scaled), inside the target's clip. Mode 0 takes the target's blend mode. Nothing
     * unless both contexts have pixels.
     */
    virtual void drawInto(KT_Context* target, const KT_Rect& r, int blendMode);
    /** The blit of `drawInto`: within 0.2 pixel of this context's size a copy (source-over
        for mode 1 at scale 1, else the nearest pixel blended with the mode), otherwise
        bilinear. */
    virtual void compositeInto(KT_Context* target, const KT_Rect& r, int blendMode);

    uint32_t* getPixels() const { return mPixels; }
    int getWidth() const { return mWidth; }
    /** Pixels from one row to the next. */
    int getStride() const { return mStride; }
    int getHeight() const { return mHeight; }

    void setShadowOffset(float x, float y);
    /** All pixels to transparent black. */
    void clear();

    // ---- pixel filters (KT_ContextPixels.cpp) ----------------------------------------------
    // In place on width × height pixels; a context without pixels ignores them. The one-pole
    // passes smooth a line with v += (byte - v) × c, c = 1 - strength.
    /** Every byte × opacity: 0 clears, 1 changes nothing. */
    virtual void fade(float opacity);
    /** Scales every byte by the other context's alpha (its inverse with `invert`), weighed by
        amount, over the area both share. */
    virtual void maskFromContext(const KT_Context* other, float amount, bool invert);
    /** All four bytes become the other context's alpha, over the area both share. */
    virtual void alphaFromContext(const KT_Context* other);
    virtual void filterHook() { }
    /** Colour bytes of each visible pixel become the length of its (blue, green, red). */
    virtual void toGreyscaleLength();
    /** Each visible pixel takes its blue byte as alpha. */
    virtual void alphaFromBlue();
    /** One one-pole pass for each direction above 0 (rows right then left, columns down then
        up). */
    virtual void directionalBlur(float right, float left, float down, float up);
    /** As `directionalBlur`, the strength moving from start to end along each line. */
    virtual void gradedBlur(float rightStart, float leftStart, float downStart, float upStart,
        float rightEnd, float leftEnd, float downEnd, float upEnd);
    /** Both ways for directions below 1/3, only columns from 1/3, only rows from 2/3. */
    virtual void smoothBlur(float amount, float directions);
    /** On straight colour; alpha kept. Fully transparent pixels stay as they are. */
    virtual void brightnessContrast(float brightness, float contrast);
    virtual void gamma(float gamma);
    /** Separable, 2b + 1 taps with b = round(max(radius, 1)) up to 15; rows of any width. */
    virtual void gaussianBlur(float radius);
    /** Negative-feedback passes on the colour bytes: keeps edges, darkens flat areas. */
    virtual void edgeFilter(float amount);
    /** Brightness noise scaled by each pixel's alpha; the same seed gives the same noise. */
    virtual void addSeededNoise(float amount, float seed);
    /**
     * Brightness noise from one sequence that every context shares and that goes on from call
     * to call. The sequence is an atomic word: read when a call starts and written back when it
     * ends, so contexts on two threads never race (they may then draw the same numbers).
     */
    virtual void addNoise(float amount);
    /** Sets hue and saturation of every pixel. Fully transparent pixels stay as they are. */
    virtual void colourize(float hue, float saturation);
    /** Moves hue, saturation and value of every pixel. Fully transparent pixels stay. */
    virtual void shiftHSV(float dHue, float dSaturation, float dValue);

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
    /** Blends a premultiplied source pixel word into the destination with a blend mode
        (0 to 12; others leave the destination as it is). */
    static void blendPixel(uint32_t& destination, uint32_t source, int mode);
    /** Sizes the Gaussian blur's scratch line for a width × height buffer (only `setSize` and
        subclasses that make their own buffer call it: it may allocate). */
    void sizeBlurLine(int width, int height);
    /** Grows the polygon fill's coverage rows for a width × height buffer (only `setSize` and
        subclasses that make their own buffer call it: it may allocate). */
    void reserveFillRows(int width, int height);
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
    /** strokePolyline's copy of the line and its outline: kept, so that a stroke neither
        allocates nor clears 64 KiB of stack each time. */
    std::unique_ptr<KT_Point[]> mStrokeLine;
    std::unique_ptr<KT_Point[]> mStrokeOutline;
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
    bool mTextAntialiasing = true;
    /** Whether this class allocated `mPixels` (a subclass may lend its own buffer). */
    bool mOwnsPixels = false;

private:
    /** The fill's sweep over rows (or, `byColumns`, over columns). */
    void rasterise(const KT_Point* points, int count, KT_Shader* shader, bool byColumns);

    /** The polygon fill's coverage rows, one entry a pixel of the longer side: area (partial
        coverage) and carry (coverage handed on to the right), `mFillRowLength` floats each,
        sized by `setSize` so that rows of any width fill without allocating. */
    std::unique_ptr<float[]> mFillArea;
    std::unique_ptr<float[]> mFillCarry;
    int mFillRowLength = 0;
    /** Four floats a pixel over the longer side of the buffer, for `gaussianBlur`. */
    std::unique_ptr<float[]> mBlurLine;
    int mBlurLineLength = 0;
};
