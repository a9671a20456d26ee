#pragma once
/**
 * The graphic filters: invisible controls a skin places inside a parent control to post-process
 * what the parent has drawn. Skin types (128 x 32, no ports, no graphic slots, object flag
 * `kObjFilter`, by which a pane counts them among its compositing children):
 *
 * - "BumpFilter" (`KT_View_BumpFilter`): an emboss from the alpha channel, lit from the upper left.
 * - "PNoise" (`KT_View_PNoise`): Perlin noise over the whole context, optionally through the
 *   colour "NoiseGradient".
 * - "Shadow" (`KT_View_Shadow`): highlight and shade bevels and a soft drop shadow.
 * - "StandardFilter" (`KT_View_StandardFilter`): brightness/contrast, gamma, blur, noise, HSV, an
 *   "Overlay" colour and opacity.
 *
 * A filter does its work when the control tree is drawn: visible, outside edit mode, and with the
 * dirty rectangle touching its effect area, it processes its working context and then draws
 * itself and its children like any control. Bump and noise work on the parent's offscreen
 * context; shadow and standard filter on the target context when that has pixels and is exactly
 * the parent's size (the pane hands them its own offscreen buffer), else on the parent's
 * offscreen context. Without a working context a filter skips its work for that draw (logged).
 * All settings are properties (descriptor default = construction value).
 *
 * The Perlin noise tables are shared by the process and built on first use.
 *
 * Thread contract: UI thread only (the noise tables are built without a lock on the UI thread).
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdint>

class KT_Colour;

/** One entry of the effect name tables (31 characters and the terminator). */
using KT_EffectName = char[32];

/** Names the graphic-stack editor offers for effects; each table ends with an empty name. */
extern const KT_EffectName kEffectParameterNames[11];
extern const KT_EffectName kEffectTypeNames[11];
extern const KT_EffectName kLayoutKeyNames[9];

/** Classic two-dimensional gradient noise (256-entry tables, offset 4096). */
namespace KT_Perlin {

/** Builds the shared tables once per process (later calls do nothing). UI thread. */
void initPerlinTables();
/** One octave at (x, y); with the tables of this process it equals
 *  (s(fx) - fx + s(fy) - fy) / sqrt(2) of the fractional parts, s(r) = r²(3 - 2r). */
float noise2(float x, float y);
/** The sum over i < octaves of noise2(x·beta^i, y·beta^i) / alpha^i. Octaves whose weight would
 *  be infinite (alpha^i = 0) are left out. */
float perlinNoise2D(float x, float y, float alpha, float beta, int32_t octaves);

} // namespace KT_Perlin

/** What the four filters share: the skin-facing set-up, the draw gate and the context choice. */
class KT_GraphicFilter : public KT_ViewControl {
public:
    /**
     * When visible, not in edit mode and `clip` touches the filter's area (edges included), the
     * filter processes its working context; then, always, the control and its subtree draw as
     * any control.
     */
    void drawTree(KT_Context& context, const KT_Rect& clip, bool content, bool overlays,
        bool siblingsToo) override;
    using KT_ViewControl::drawTree;

    /** The parent's offscreen context, or null (no parent, or none). */
    KT_Context* parentOffscreenContext() const;
    /** The target itself when it has pixels and is exactly the parent's size in whole pixels;
     *  else the parent's offscreen context; null without parent. */
    KT_Context* parentSizedContext(KT_Context& target) const;

protected:
    /** Named `nameFormat` with the object id; `kObjFilter`; colour slot names (count 0 or 1). */
    KT_GraphicFilter(KT_ViewMan* viewMan, const KT_Rect& bounds, const char* nameFormat,
        int32_t numColourSlots, const KT_SlotName* colourSlots);
    /** The area the dirty rectangle must touch: the effect bounds here. */
    virtual KT_Rect gateBounds() const { return getEffectBounds(); }
    /** The filter's work on one draw; `target` is the context the tree is drawn into. */
    virtual void applyFilter(KT_Context& target) = 0;
    /** The parent's bounds (the own bounds without a parent). */
    KT_Rect parentBounds() const;
    /** Limits a setting read from a skin to [low, high] (not a number: `fallback`), logged. */
    void limitSetting(
        const char* property, float& value, float low, float high, float fallback) const;
};

/** "BumpFilter": an emboss lit from the upper left, with the alpha channel as height. */
class KT_View_BumpFilter : public KT_GraphicFilter {
public:
    KT_CONTROL_TYPE()

    /** Named "Bump %d"; no colour slot. */
    KT_View_BumpFilter(KT_ViewMan* viewMan, const KT_Rect& bounds);

    /** "highLight" and "shade" (0 to 10, 1). */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    /**
     * In place, rows top to bottom and pixels left to right (a neighbourhood above and to the
     * left sees pixels already changed): the normal of the height field (alpha / 255, 0 outside)
     * facing the upper left lightens a pixel by highLight, facing away darkens it by shade (and
     * makes it more opaque). Zero strength leaves a pixel as it is.
     */
    void applyBump(KT_Context& context);

protected:
    void applyFilter(KT_Context& target) override;
    /** A value read from a skin outside its range is limited to it (logged). */
    void propertyApplied(const char* name) override;

    float mHighLight = 1.f;
    float mShade = 1.f;
};

/** "PNoise": Perlin noise painted over the whole working context. */
class KT_View_PNoise : public KT_GraphicFilter {
public:
    KT_CONTROL_TYPE()

    /** Named "PNoise %d"; colour slot "NoiseGradient". */
    KT_View_PNoise(KT_ViewMan* viewMan, const KT_Rect& bounds);

    /** "Octaves", "Alpha", "Beta", "zoomX", "zoomY", "ParentBounds". */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    /** With "ParentBounds" (and a parent) the parent's bounds, else its own. */
    KT_Rect getEffectBounds() const override;

    /** Where pixel (column, row) of a width × height context samples the noise:
     *  (column·e·zoomX, row·e·zoomY) with e = 1 / max(width, height). */
    static KT_Point noiseSamplePoint(
        int column, int row, int width, int height, float zoomX, float zoomY);
    /**
     * The noise over the whole context mapped to t in 0..1 between its smallest and largest
     * value (a constant field gives t = 0): the colour bytes become alpha·t, alpha stays.
     */
    void paintPerlinNoise(KT_Context& context);
    /** As above, each pixel replaced by the colour's value at t, scaled by its former alpha. */
    void paintPerlinNoiseGradient(KT_Context& context, const KT_Colour& colour);

protected:
    void applyFilter(KT_Context& target) override;
    /** A value read from a skin outside its range is limited to it (logged). */
    void propertyApplied(const char* name) override;

    int32_t mOctaves = 8;
    float mAlpha = 2.f;
    float mBeta = 2.f;
    float mZoomX = 1.f;
    float mZoomY = 1.f;
    bool mParentBounds = true;

private:
    /** The noise at pixel (column, row) with the current settings. */
    float sampleAt(int column, int row, int width, int height) const;
    /** Calls `paint(pixel, t)` for every pixel after the range pass. */
    template <typename Paint> void paintNoise(KT_Context& context, Paint paint);
};

/** "Shadow": highlight and shade bevels along the shape's edges and a soft drop shadow. */
class KT_View_Shadow : public KT_GraphicFilter {
public:
    KT_CONTROL_TYPE()

    /** Named "Shadow %d"; colour slot "Highlight". */
    KT_View_Shadow(KT_ViewMan* viewMan, const KT_Rect& bounds);
    /** Frees the masks. */
    ~KT_View_Shadow() override;
    KT_View_Shadow(const KT_View_Shadow&) = delete;
    KT_View_Shadow& operator=(const KT_View_Shadow&) = delete;

    /** "angle", "distance", "blur", "alpha", "inside", "ParentBounds", "highLight", "shade",
     *  "depth", "softness". */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    /** With "ParentBounds" (and a parent) the parent's bounds, else its own. */
    KT_Rect getEffectBounds() const override;

    /**
     * The shading mask: the alpha of every pixel, smeared along rows and columns away from the
     * light at `angleTurns` (0 = up, clockwise, in turns) by depth and softness; a value 0 ends
     * a smear. The masks must have the context's size (`paintShadow` sees to that).
     */
    void buildShadingMask(KT_Context& context, float angleTurns);
    /** Rows both ways, then columns both ways: one-pole with `coefficient`, each value times
     *  `scale`. */
    void blurMask(float coefficient, float scale);
    /** Empty hooks around `paintShadow` for subclasses. */
    virtual void willPaintShadow(KT_Context& context) { }
    virtual void didPaintShadow(KT_Context& context) { }
    /** Highlight, shade and drop shadow over the whole context (`area`: the parent's bounds). */
    void paintShadow(KT_Context& context, const KT_Rect& area);

    int32_t getMaskWidth() const { return mMaskWidth; }
    int32_t getMaskHeight() const { return mMaskHeight; }
    const uint8_t* getMask() const { return mMask; }
    const uint8_t* getExcludeMask() const { return mExcludeMask; }

protected:
    KT_Rect gateBounds() const override { return parentBounds(); }
    void applyFilter(KT_Context& target) override;
    /** A value read from a skin outside its range is limited to it (logged). */
    void propertyApplied(const char* name) override;

    float mAngle = 45.f;
    float mDistance = 3.f;
    float mBlur = 0.5f;
    float mAlphaAmount = 0.8f;
    /** Stored and written; no step uses it yet. */
    bool mInside = false;
    bool mParentBounds = true;
    float mHighLight = 0.f;
    float mShade = 0.f;
    float mDepth = 0.f;
    float mSoftness = 0.f;

private:
    /** Both masks at width × height (cleared) when their size differs; false without room. */
    bool sizeMasks(int width, int height);
    void freeMasks();
    void paintHighlight(KT_Context& context);
    void paintShade(KT_Context& context);
    void paintDropShadow(KT_Context& context);

    /** Width × height bytes each, 16-byte aligned, tracked. Nothing fills the exclude mask: it
     *  stays cleared, so the drop shadow skips no pixel. */
    uint8_t* mMask = nullptr;
    uint8_t* mExcludeMask = nullptr;
    int32_t mMaskWidth = 0;
    int32_t mMaskHeight = 0;
};

/** "StandardFilter": the usual adjustments of a picture in a fixed order. */
class KT_View_StandardFilter : public KT_GraphicFilter {
public:
    KT_CONTROL_TYPE()

    /** Named "Standard Filter %d"; colour slot "Overlay". */
    KT_View_StandardFilter(KT_ViewMan* viewMan, const KT_Rect& bounds);

    /** "alpha", "brightness", "contrast", "gamma", "noise", "gauss", "hue", "saturation",
     *  "value", "Colour BlendMode". */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    /**
     * Brightness/contrast, gamma, Gaussian blur, seeded noise (seed from the control's
     * position), HSV shift, the "Overlay" colour over `area` in "Colour BlendMode", and last the
     * opacity; each step only when its setting differs from the construction value.
     */
    void applyChain(KT_Context& context, const KT_Rect& area);

protected:
    void applyFilter(KT_Context& target) override;
    /** A value read from a skin outside its range is limited to it (logged). */
    void propertyApplied(const char* name) override;

    float mBrightness = 0.f;
    float mContrast = 0.f;
    float mGamma = 1.f;
    float mNoise = 0.f;
    float mGauss = 1.f;
    float mHue = 0.f;
    float mSaturation = 0.f;
    float mValue = 0.f;
    float mAlphaAmount = 1.f;
    /** Index into the blend-mode names; 4 "overlay". */
    int32_t mBlendMode = 4;
};
