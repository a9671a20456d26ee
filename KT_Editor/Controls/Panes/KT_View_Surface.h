#pragma once
/**
 * `KT_View_Surface`, skin type "Surface" (32 x 32): a small control among a pane's children
 * that changes how the siblings after it are composited: "switch blendmode" sets its blend mode
 * on the pane's target, "offscreen buffer" gives them a buffer of its own, "live drawing" draws
 * them straight onto the window. Its effect covers its parent's bounds, and it draws its graphic
 * "SurfaceBackground" over them.
 *
 * The compositing works inside a pane that draws offscreen ("useOffscreen"); a pane that draws
 * directly draws every child, surfaces included, straight into the outer context. An "offscreen
 * buffer" surface owns a context of its parent's size, which the pane fills and copies with the
 * surface's blend mode; with "keepOffscreenCached" the pane may copy it again without drawing
 * what went into it while its own image is kept too.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdint>
#include <memory>

class KT_View_Surface : public KT_ViewControl {
public:
    /** The compositing kinds, in choice-list order. */
    enum Compositing : int32_t { kSwitchBlendMode = 0, kOffscreenBuffer = 1, kLiveDrawing = 2 };

    KT_CONTROL_TYPE()

    /** Named "Surface %d" by its id; no port, no colour slot, graphic slot "SurfaceBackground". */
    KT_View_Surface(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_Surface() override;

    /** The parent's bounds (its own without a parent). */
    KT_Rect getEffectBounds() const override;
    /** Graphic 0 over the parent's bounds. */
    void draw(KT_Context& context) override;
    /** The surface's buffer, or null. */
    KT_Context* getOffscreenContext() const override { return mOffscreenContext.get(); }
    /** An "offscreen buffer" surface fits its context to the parent's bounds, or makes it when
     *  missing and the parent draws offscreen; its cache is invalid. */
    void boundsChanged() override;
    /** Asks the view manager for the context of the parent's bounds (logged; a second one
     *  replaces the first, logged as an alert; a refused one leaves what there was). Without a
     *  parent it logs and makes nothing. */
    void addOffScreenContext();
    /** Whether the buffer holds what the siblings after the surface drew last time. */
    bool isCacheValid() const { return mCacheValid; }
    void setCacheValid(bool valid) { mCacheValid = valid; }
    /** "BlendMode", "compositing" and "keepOffscreenCached". */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

    int32_t getCompositing() const { return mCompositing; }
    int32_t getBlendMode() const { return mBlendMode; }
    bool keepsOffscreenCached() const { return mKeepOffscreenCached; }

private:
    int32_t mCompositing = kSwitchBlendMode;
    int32_t mBlendMode = 0;
    bool mCacheValid = false;
    bool mKeepOffscreenCached = true;
    std::unique_ptr<KT_Context> mOffscreenContext;
};
