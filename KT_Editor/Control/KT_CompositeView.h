#pragma once
/**
 * `KT_CompositeView` (skin type "CompositeView", 128 x 128): an image designer inside the editor.
 * Its child controls sit on up to 32 named layers; each layer is drawn into a working image,
 * passed through up to four effects (shadow, blur, sharpen, noise, tint, HSV shift, bump), masked
 * by the layers below it, faded by its opacity and composited into the result image with its
 * blend mode. The view shows the result and publishes it as a graphic of type "comp"
 * (`KT_CompositeGraphic`) under a name of the designer's choice, so any control can draw the
 * composed image like any other graphic.
 *
 * Drawing. Each redraw of the view recomposes: the children draw only into the layers (on the
 * window they add their edit overlays), the layers are composited into the result context and
 * the result is copied to the window. The four contexts (result, layer, scratch, mask) come from
 * the view manager (`KT_ViewMan::createOffscreenContext`; a plain offscreen context without a view
 * manager) with the view's size; their pixel (0, 0) is the view's top-left corner. A view too
 * small or too large for a context has none and draws nothing.
 *
 * Script lines. After the base lines the view writes per layer "layer", and when set
 * "BlendMode", "MaskMode", the effects ("FX_<n>_type" and "FX_<n>_param_1".."_4"), "rayDepth",
 * "oversampling" and the six "enable_..." flags; then "CompositeGraphic" with the graphic's name.
 * Opacity and the hidden flag are edit-time settings and are not written. Ids are layer numbers
 * 0 to 31 and effect numbers 0 to 3: other ids are refused and logged. An effect type without a
 * name (the second bump, 112) is written as its number, which reads back.
 *
 * Mouse presses go to the parent. The port exists for the skin format; its values are ignored.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Drawing/KT_Graphic.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KT_AGG_Context;
class KT_CompositeView;

/**
 * The published result of a composite view (GRAPHIC type "comp"). Drawing it into a rectangle
 * draws the view's result context there (scaled to the rectangle); without a view, or before the
 * view has composed anything, it draws nothing. Deleting the graphic makes its view forget it;
 * deleting the view unbinds the graphic, which then draws nothing.
 */
class KT_CompositeGraphic : public KT_Graphic {
public:
    KT_CompositeGraphic(KT_ViewMan* viewMan, int32_t themeId);
    ~KT_CompositeGraphic() override;

    const char* getTypeName() const override { return "comp"; }
    /** Binds the graphic to a view (null unbinds it). */
    void setView(KT_CompositeView* view) { mView = view; }
    KT_CompositeView* getView() const { return mView; }
    /** The view's result context stretched into `rect` (value, rotation, opacity and colours
     *  are not used). */
    void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation, float opacity,
        KT_Colour* colourA, KT_Colour* colourB) override;

private:
    KT_CompositeView* mView = nullptr;
};

class KT_CompositeView : public KT_ViewControl {
public:
    static constexpr int32_t kMaxLayers = 32;
    static constexpr int32_t kNameSize = 32;
    static constexpr int32_t kNumEffects = 4;
    static constexpr int32_t kNumEffectParams = 4;
    static constexpr int32_t kNumFlags = 6;
    /** The last blend mode of the context (the blend-mode list ends there). */
    static constexpr int32_t kMaxBlendMode = 12;

    enum MaskMode : int32_t {
        kMaskNormal = 0,
        kMaskMasked = 1,
        kMaskBehind = 2,
        kMaskOnly = 3,
        kMaskIntersect = 4,
        kMaskCutOut = 5,
    };
    enum EffectType : int32_t {
        kFxNone = 0,
        kFxShadow = 1,
        kFxBlur = 2,
        kFxSharpen = 3,
        kFxNoise = 4,
        kFxTint = 5,
        kFxHSV = 6,
        kFxBump = 7,
        /** A second bump (relief from the alpha's slope); reachable only by number. */
        kFxBump2 = 112,
    };
    /** Colour and graphic slots. */
    enum : int32_t { kBackgroundColour = 0, kTextColour = 1, kHighlightColour = 2 };
    enum : int32_t { kAlphaGraphic = 0, kShapeGraphic = 1 };

    /** Messages. */
    static constexpr int32_t kMsgLayerSelected = 41;
    static constexpr int32_t kMsgGraphicChanged = KT_Graphic::kMsgLedChanged;
    static constexpr int32_t kMsgEdited = 101;
    /** Edit-menu commands (command 5, the item number in the high half). */
    static constexpr int32_t kMenuRenameLayer = 0x40005;
    static constexpr int32_t kMenuHasShadow = 0x60005;
    static constexpr int32_t kMenuAddGraphic = 0x70005;

    /** One layer's settings. */
    struct Layer {
        char name[kNameSize] {};
        /** Index into the blend-mode list; 0 keeps the result context's mode. */
        int32_t blendMode = 0;
        int32_t maskMode = kMaskNormal;
        /** Percent; 0 hides the layer. */
        int32_t opacity = 0;
        int32_t effectType[kNumEffects] {};
        /** Four percent values per effect. */
        int32_t effectParams[kNumEffects][kNumEffectParams] {};
        /** Blend mode of a shadow's composite (0: the result context's mode). */
        int32_t effectBlend[kNumEffects] {};
        /** 0: applied before the layer is composited (the only phase any effect has). */
        int32_t effectPhase[kNumEffects] {};
        /** Set by the inspector's eye toggle: the layer is skipped. */
        int32_t hidden = 0;
        /** Carried from and to the script; no effect on the image. */
        int32_t rayDepth = 0;
        int32_t oversampling = 0;
        /** enable_baseplane_shadow, _diffuse, _specular, _opacity, _reflection,
         *  _cast_object_shadow: carried, no effect on the image. */
        uint8_t flags[kNumFlags] {};
    };

    KT_CONTROL_TYPE()
    /** The choice lists (32-character entries ended by an empty one). */
    static const KT_ChoiceName* blendModeNames();
    static const KT_ChoiceName* maskModeNames();
    static const KT_ChoiceName* effectNames();
    /** The parameter names of an effect type (four entries, empty where unused); null for a type
     *  without a name. */
    static const KT_ChoiceName* effectParamNames(int32_t type);

    /** Named "CompositeView %d" by its id; one layer; layers named "Layer 1".."Layer 32" with
     *  opacity 100; contexts of the view's size. */
    KT_CompositeView(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_CompositeView() override;

    /** 61: the graphic's name was typed (the graphic is made) or a layer renamed; 101: an
     *  inspector field changed a setting, the current layer is selected again. */
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    /** The port's values are ignored. */
    void setParameterValue(int32_t portNumber, const void* value) override { }
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    bool keyDown(int32_t key, uint32_t modifiers) override { return false; }
    /** After a draw: the controls using the graphic redraw (message 50, pointer the graphic). */
    void timer() override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    bool buildEditMenu(const KT_Point& point, bool show) override;
    /** Copies the result context over the view's bounds. */
    void draw(KT_Context& context) override;
    /** Recomposes, draws the result, and lets the children draw only their overlays. */
    void drawTree(KT_Context& context, const KT_Rect& clip, bool content, bool overlays,
        bool siblingsToo) override;
    using KT_ViewControl::drawTree;
    /** The result context. */
    KT_Context* getOffscreenContext() const override;
    /** A new size makes new contexts and resizes the graphic. */
    void boundsChanged() override;
    /** Layer bits ~0 stand for the current layer's bit. */
    void addChildControl(KT_ViewControl* child, uint32_t layerMask, bool relative) override;
    void updateInspector() override;
    void appendControlLines(std::string& out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;

    // ---- layers -----------------------------------------------------------------------------
    int32_t getNumLayers() const { return mNumLayers; }
    int32_t getCurrentLayer() const { return mCurrentLayer; }
    /** Layer n (0 to 31), or null outside. */
    Layer* getLayer(int32_t n);
    const Layer* getLayer(int32_t n) const;
    /** The name of layer n, or null outside 0 to 31. */
    const char* getLayerName(int32_t n) const;
    /** Makes n (below the layer count) current, tells the controls (message 41), updates the
     *  inspector and redraws; other numbers are refused and logged. */
    void selectLayer(int32_t n);
    /** One layer more (up to 32), made current. */
    void addLayer();

    // ---- composing ----------------------------------------------------------------------------
    /** Composes every shown layer below the layer count into the result context. */
    void recompose();
    /** Draws the layer's children into the layer context and composites it (see the class). */
    void renderLayer(int32_t layer, bool withChildren);
    /** The layer's effects of that phase, on the layer context. */
    void applyEffects(int32_t layer, int32_t phase);

    // ---- the graphic --------------------------------------------------------------------------
    /**
     * Publishes the result under `mGraphicName`: the view manager's graphic of that name when it
     * is a free composite graphic, else a new one added to the view manager; the graphic gets
     * the view's size. Nothing without a name (logged when the name would not read back or
     * belongs to another graphic). True when a graphic is bound.
     */
    bool ensureCompositeGraphic();
    /** The graphic is going: the view forgets it. */
    void detachGraphic(const KT_CompositeGraphic* graphic);
    KT_CompositeGraphic* getCompositeGraphic() const { return mCompositeGraphic; }
    const char* getGraphicName() const { return mGraphicName; }
    /** Sets the name (cut to 31 bytes) without making the graphic. */
    void setGraphicName(const char* name);

    bool hasShadow() const { return mHasShadow; }
    bool isChanged() const { return mChanged; }
    KT_Context* getResultContext() const;
    KT_Context* getLayerContext() const;
    KT_Context* getScratchContext() const;
    KT_Context* getMaskContext() const;

private:
    /** Makes the four contexts when they are missing or no longer fit the view's size and the
     *  window's scale; answers whether all four exist. */
    bool ensureContexts();
    /** Origin at the view's corner, the whole buffer as clip, blend mode normal, cleared. */
    void prepareContext(KT_Context& context) const;
    /** The view's bounds in the device pixels of `context` (its scale, not its origin). */
    KT_Rect deviceBounds(const KT_Context& context) const;
    void applyShadow(const Layer& layer, int32_t effect, const float* p);
    void applyBump(const float* p);
    void applySecondBump(const float* p);
    /** The layer's settings of one property line; false when refused. */
    bool setLayerProperty(const char* name, int32_t id, const char* value);
    /** The effect settings ("FX_<n>_..."); true when the name was one of them. */
    bool setEffectProperty(const char* name, int32_t id, const char* value);
    /** The inspector's per-layer panes and the current layer's fields. */
    void bindLayerPanes(KT_ViewControl* root);
    void bindEffectFields(KT_ViewControl* root);

    std::array<Layer, kMaxLayers> mLayers {};
    int32_t mNumLayers = 1;
    int32_t mCurrentLayer = 0;
    std::unique_ptr<KT_AGG_Context> mResultContext;
    std::unique_ptr<KT_AGG_Context> mLayerContext;
    std::unique_ptr<KT_AGG_Context> mScratchContext;
    std::unique_ptr<KT_AGG_Context> mMaskContext;
    /** The bump's height field, one float a pixel of the layer context. */
    std::vector<float> mBumpField;
    KT_CompositeGraphic* mCompositeGraphic = nullptr;
    char mGraphicName[kNameSize] {};
    bool mHasShadow = false;
    bool mForwardedPress = false;
    bool mChanged = false;
};
