#pragma once
/**
 * Lit primitives and lights: two invisible-in-themselves controls that make a small ray-traced
 * scene inside a pane.
 *
 * - "ViewPrimitive" (`KT_ViewPrimitive`, 128 x 32): a sphere, an upright cylinder or a box with
 *   bevelled edges over its own rectangle, its top domed, rippled or flat. Drawn into an
 *   offscreen context by one vertical ray per pixel, shaded with ambient, diffuse and specular
 *   light from the context's lights.
 * - "ViewLight" (`KT_ViewLight`, 128 x 32): a point or area light placed relative to its own
 *   rectangle; it answers the direction and intensity of its light at a surface point, with hard
 *   (size 1) or soft shadows cast by the context's other primitives.
 *
 * Both carry `kObjLight`, by which a pane with an offscreen context registers them with that
 * context for each frame (`KT_Context::addLight`, `addPrimitive`); the registration runs
 * `prepare`, which takes up colour and property changes. Scene units are view units; z points
 * out of the screen. Rendering allocates nothing and writes finite pixels only.
 *
 * Thread contract: UI thread only (or the one thread that owns the context they render into).
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Drawing/KT_Colour.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_View/KT_VectorMath.h"

#include <cstdint>

using KT_Vec3 = KT_VectorMath::KT_Point3D;

class KT_ViewPrimitive : public KT_ViewControl, public KT_ContextPrimitive {
public:
    KT_CONTROL_TYPE()

    enum BaseShape : int32_t { kSphere = 0, kCylinder = 1, kBox = 2 };
    enum CapStyle : int32_t { kDomed = 0, kRippled = 1, kFlat = 2 };
    enum ColourSlot : int32_t { kDiffuse = 0, kSpecular = 1, kAmbient = 2, kReflection = 3 };

    /** Named "ViewPrimitive %d"; port "Value"; colour slots "Diffuse", "Specular", "Ambient",
     *  "Reflection"; graphic slots "Shape", "ReflectionMap" (not drawn); `kObjLight`. */
    KT_ViewPrimitive(KT_ViewMan* viewMan, const KT_Rect& bounds);

    /** The base's, then "specular", "specDepth", "ambient", "diffuse", "reflection",
     *  "baseShape", "capStyle", "radius", "bevel", "extrusion", "extent1", "extent2",
     *  "parent bounds", "anisotropy_density", "anisotropy_height" (defaults = construction). */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override { return false; }
    /** The wheel does nothing here. */
    void mouseWheel(int32_t delta, uint32_t modifiers) override { }
    /** The edit menu is the base's; items of the control's own kind are swallowed. */
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    /** The parent's bounds, its own without a parent. */
    KT_Rect getEffectBounds() const override;
    /** `render`. */
    void draw(KT_Context& context) override { render(context); }

    /** The derived values: colours (slot, else "white" / the diffuse colour), the specular
     *  exponent, the centre, the box corners, the bevel width. */
    void prepare(KT_Context* context) override;

    /** Normal of the top surface at `point` for the cap style; `centre` is the cap's centre.
     *  Always a unit vector. */
    void capNormal(KT_Vec3& normal, const KT_Vec3& centre, const KT_Vec3& point) const;
    /** The shape tests: true on a hit, which writes the hit point and normal when asked for.
     *  `distance` measures how far the ray passes from the solid (below 0: through it). */
    bool intersectCylinder(const KT_Vec3& origin, const KT_Vec3& direction, KT_Vec3* normal,
        KT_Vec3* hit, float& distance) const;
    bool intersectBox(const KT_Vec3& origin, const KT_Vec3& direction, KT_Vec3* normal,
        KT_Vec3* hit, float& distance) const;
    /** Dispatches on the base shape (1 cylinder, 2 box, others sphere). */
    bool intersect(const KT_Vec3& origin, const KT_Vec3& direction, KT_Vec3* normal, KT_Vec3* hit,
        float& distance, bool flag = false) const;
    /** The unclamped colour (red, green, blue) of the surface at `point` for the context's
     *  lights; `view` is the viewing direction. */
    void shade(float colour[3], KT_Context& context, const KT_Vec3& view, const KT_Vec3& point,
        const KT_Vec3& normal) const;
    /** One vertical ray per pixel of the context; hit pixels are written opaque, the others
     *  keep their content. A context without pixels: logged, nothing drawn. */
    void render(KT_Context& context);
    /** A lit ball of `radius` pixels at (`cx`, `cy`) (pixels of the context) straight from the
     *  context's lights, laid over the pixels with a four-sample edge. */
    void renderBall(KT_Context& context, float cx, float cy, float radius);

    // Read by tests and tools.
    int32_t getBaseShape() const { return mBaseShape; }
    const KT_Vec3& getCentre() const { return mCentre; }

protected:
    /** Settings read from a skin are kept inside their ranges (logged). */
    void propertyApplied(const char* name) override;

    float mSpecular = 5.f;
    float mSpecDepth = 0.3f;
    float mAmbient = 0.1f;
    float mDiffuse = 0.6f;
    /** Stored and written; the picture does not use it. */
    float mReflection = 0.1f;
    int32_t mBaseShape = kCylinder;
    int32_t mCapStyle = kFlat;
    float mRadius = 0.5f;
    float mBevel = 0.f;
    float mExtrusion = 10.f;
    float mExtent1 = 0.5f;
    float mExtent2 = 0.4f;
    /** Stored and written; the picture does not use it. */
    bool mParentBounds = false;
    float mAnisotropyDensity = 0.01f;
    float mAnisotropyHeight = 2.f;

    // Derived by `prepare`.
    KT_Colour mDiffuseColour { 1.f, 1.f, 1.f, 1.f };
    KT_Colour mSpecularColour { 1.f, 1.f, 1.f, 1.f };
    KT_Colour mAmbientColour { 1.f, 1.f, 1.f, 1.f };
    KT_Colour mReflectionColour { 1.f, 1.f, 1.f, 1.f };
    float mSpecularExponent = 4.f;
    KT_Vec3 mCentre {};
    KT_Vec3 mBoxMin {};
    KT_Vec3 mBoxMax {};
    float mBevelWidth = 0.f;
    float mWidth = 0.f;

private:
    bool intersectSphere(const KT_Vec3& origin, const KT_Vec3& direction, KT_Vec3* normal,
        KT_Vec3* hit, float& distance) const;
};

class KT_ViewLight : public KT_ViewControl, public KT_ContextLight {
public:
    KT_CONTROL_TYPE()

    enum ColourSlot : int32_t { kLight = 0 };

    /** Named "ViewLight %d"; no port; colour slot "Light"; `kObjLight`. */
    KT_ViewLight(KT_ViewMan* viewMan, const KT_Rect& bounds);

    /** The base's, then "x", "y", "z", "brightness", "fallOff", "specularity", "softness",
     *  "size". */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override { return false; }
    /** The edit menu is the base's; items of the control's own kind are swallowed. */
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    KT_Rect getEffectBounds() const override;
    /** A light draws nothing. */
    void draw(KT_Context& context) override { }

    /** The light colour (slot, else "white") and the sharpness 2^-softness. */
    void prepare(KT_Context* context) override;

    /** Direction (unit, from the light towards `point`) and intensity of the light at `point`
     *  of `shaded`; false when it contributes nothing. Size 1: hard shadows, else soft. */
    bool illuminate(KT_Context& context, const KT_ViewPrimitive* shaded, const KT_Vec3& point,
        KT_Vec3& direction, float& intensity) const;
    bool illuminateHard(KT_Context& context, const KT_ViewPrimitive* shaded, const KT_Vec3& point,
        KT_Vec3& direction, float& intensity) const;
    /** Four samples around the light, size² apart. */
    bool illuminateSampled(KT_Context& context, const KT_ViewPrimitive* shaded,
        const KT_Vec3& point, KT_Vec3& direction, float& intensity) const;
    float getSharpness() const { return mSharpness; }
    float getSpecularity() const { return mSpecularity; }
    const KT_Colour& getLightColour() const { return mLightColour; }
    /** Centre of the bounds plus the properties squared (signs kept); z is the z property
     *  squared. */
    KT_Vec3 getPosition() const;
    float getX() const { return mLightX; }
    float getY() const { return mLightY; }
    float getZ() const { return mLightZ; }
    float getBrightness() const { return mBrightness; }

protected:
    /** Settings read from a skin are kept inside their ranges (logged). */
    void propertyApplied(const char* name) override;

    float mLightX = 0.f;
    float mLightY = 0.f;
    float mLightZ = 0.f;
    float mBrightness = 1.f;
    /** Stored and written; the light does not use it. */
    float mFallOff = 1.f;
    float mSpecularity = 1.f;
    float mSoftness = 1.f;
    float mSize = 1.f;
    float mSharpness = 0.5f;
    KT_Colour mLightColour { 1.f, 1.f, 1.f, 1.f };
};
