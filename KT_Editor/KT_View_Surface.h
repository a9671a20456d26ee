#pragma once
/**
 * `KT_View_Surface`, skin type "Surface" (32 x 32): a small control among a pane's children
 * that changes how the siblings after it are composited: "switch blendmode" sets its blend mode
 * on the pane's target, "offscreen buffer" gives them a buffer of its own, "live drawing" draws
 * them straight onto the window. Its effect covers its parent's bounds, and it draws its graphic
 * "SurfaceBackground" over them.
 *
 * Compositing through offscreen contexts needs blits between contexts, which do not exist yet:
 * until then a pane draws its children, surfaces included, directly into the window's context,
 * and `addOffScreenContext` only logs. The properties are kept and written all the same, so a
 * skin keeps its settings.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/KT_ViewControl.h"

#include <cstdint>

class KT_View_Surface : public KT_ViewControl {
public:
    /** The compositing kinds, in choice-list order. */
    enum Compositing : int32_t { kSwitchBlendMode = 0, kOffscreenBuffer = 1, kLiveDrawing = 2 };

    static KT_ViewControl* create(KT_ViewMan* viewMan, const KT_Rect& bounds);
    static const KT_ControlTypeInfo& typeInfo();

    /** Named "Surface %d" by its id; no port, no colour slot, graphic slot "SurfaceBackground". */
    KT_View_Surface(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_Surface() override;

    const KT_ControlTypeInfo* getTypeName() const override { return &typeInfo(); }
    /** The parent's bounds (its own without a parent). */
    KT_Rect getEffectBounds() const override;
    /** Graphic 0 over the parent's bounds. */
    void draw(KT_Context& context) override;
    KT_Context* getOffscreenContext() const override { return nullptr; }
    /** An "offscreen buffer" surface asks for its context again. */
    void boundsChanged() override;
    /** The context of the parent's size an "offscreen buffer" surface draws into; without a
     *  parent it logs and makes nothing (for now it always only logs). */
    void addOffScreenContext();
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
};
