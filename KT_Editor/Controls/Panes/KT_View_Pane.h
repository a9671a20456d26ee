#pragma once
/**
 * `KT_View_Pane`: the container control of the editor pages, skin types "Pane", "CollPane" (a
 * pane made collapsible) and "RoundedPane" (200 x 200, no name label). A pane holds child controls
 * on up to 32 named layers and shows one of them at a time: the number of the shown layer is the
 * value of its port "LayerMem", so a parameter can switch it. It fills a background per layer
 * ("Background", "Border", the layer's graphic), can highlight itself by layer name
 * ("BackHighlight"), be moved by the mouse, reorder itself inside a rack, collapse when its shown
 * layer is named "-", stay hidden until a button shows it ("hideOnInit"), be drawn above the others
 * ("Z Layer"), and let clicks through to what lies below ("clickThrough").
 *
 * Layers: ids 0 to 31 and names of at most 31 bytes (cut whole characters); a "layer" line with
 * a larger id is refused and logged. Graphic slot 0 ("PaneBackground") is the background of
 * layer 0 and of every layer without a graphic of its own; the graphics of layers 1 to 31 are
 * kept by the pane and written as "graphics" lines with their layer's id.
 *
 * A pane without background colour or graphic paints the editor's own panel look (the root
 * pane paints the editor's background), so pages of a skin without pane colours stay framed.
 *
 * Offscreen drawing ("useOffscreen"): outside edit mode the pane draws its background (with
 * "filtersOnBackground", else straight onto the outer context) and its children into a context
 * of its own (made by the view manager, on the outer context's pixel grid) and copies that onto
 * the outer context with the pane's blend mode. Children flagged as filters (`kObjFilter`) or
 * lights (`kObjLight`) work on that context (`getOffscreenContext`); for each frame the context
 * holds the outer context's lights and the pane's shown "ViewLight" and "ViewPrimitive"
 * children (registered in child order, before any child draws). After the last of them the
 * image is copied and the children that follow draw live onto the outer context. Surfaces
 * (`KT_View_Surface`) among the children switch the blend mode, give the siblings after them a
 * buffer of their own, or start live drawing early. With "keepOffscreenCached" the image is kept:
 * later redraws copy it again without drawing the children that went into it, until the pane
 * redraws itself, changes size or scale, or one of those children changes what the pane can see
 * of it (position, size, visibility, flags, port values and data, text, colour and graphic
 * slots, a pane's layer). A change a control keeps to itself (a hover look, data behind the same
 * pointer) does not reach the pane: such children belong after the last filter, or the pane
 * keeps no cache. A pane without "useOffscreen" has no offscreen context and draws as before.
 *
 * A "RoundedPane" draws its background with the shared rounded-rectangle shape
 * "defaultRoundRect" in graphic slot 0: the skin's GRAPHIC of that name when there is one (its
 * "radius" and "border" set the corners and the outline), else one the editor makes with the
 * colours "defaultBackground" and "defaultBorder" (not written to skins). The pane's "Background"
 * and "Border" colours fill and outline it; without any colour it takes the panel look. The
 * highlight outline ("BackHighlight", "Radius" above 0) is rounded too.
 *
 * Descriptor defaults equal what the constructor sets, so a property set to anything else is
 * written and reads back ("Radius" 12, "isAboveOverlays" false).
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <array>
#include <cstdint>
#include <memory>

class KT_View_Surface;

class KT_View_Pane : public KT_ViewControl {
public:
    static constexpr int32_t kMaxLayers = 32;
    /** A layer name's room, terminator included. */
    static constexpr int32_t kLayerNameSize = 32;
    /** `mHighlightLayer` when no highlight is shown. */
    static constexpr int32_t kNoHighlight = 32;
    /** Messages a pane answers. */
    static constexpr int32_t kMsgLayerChanged = 41;
    static constexpr int32_t kMsgSkinLoaded = 67;
    static constexpr int32_t kMsgHighlightByName = 70;
    static constexpr int32_t kMsgChildLayerChanged = 92;
    /** The mouse flag of a context click. */
    static constexpr uint32_t kContextClick = 2;
    /** The rounded panes' shared background shape. */
    static constexpr const char* kRoundRectName = "defaultRoundRect";
    /** Colour slots. */
    enum : int32_t { kBackground = 0, kBorder = 1, kBackHighlight = 2, kTint = 3 };

    static KT_ViewControl* createRounded(KT_ViewMan* viewMan, const KT_Rect& bounds);
    /** A pane made collapsible ("CollPane"). */
    static KT_ViewControl* createCollapsible(KT_ViewMan* viewMan, const KT_Rect& bounds);
    KT_CONTROL_TYPE_MEMBERS()
    /** The variants "RoundedPane" and "CollPane", made by their own factories. */
    static const KT_ControlDescriptor kRoundedDescriptor;
    static const KT_ControlDescriptor kCollapsibleDescriptor;
    static const KT_ControlTypeInfo& roundedTypeInfo();
    static const KT_ControlTypeInfo& collapsibleTypeInfo();

    /** Named "Pane %d" by its id; one layer ("Layer 1"), layer 0 shown. */
    KT_View_Pane(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_Pane() override;

    const KT_ControlTypeInfo* getTypeName() const override;

    // ---- layers -------------------------------------------------------------------------
    int32_t getNumLayers() const { return mNumLayers; }
    int32_t getCurrentLayer() const { return mCurrentLayer; }
    /** The name of layer n (0 to 31), or null outside. */
    const char* getLayerName(int32_t n) const;
    /** Stores the name (cut to 31 bytes); selects n again when it is the shown layer. Ids
     *  outside 0 to 31 are refused and logged. Answers whether the name was stored. */
    bool setLayerName(int32_t n, const char* name);
    /** One layer more (up to 32), and it is shown. */
    void addLayer();
    /** Sends n to the parameter on "LayerMem" (when bound) and shows layer n. */
    void selectLayer(int32_t n);
    /** A button with this pane as client: shows or hides the pane on those layers (a
     *  "hideOnInit" pane becomes visible only this way). */
    void selectVisibleLayer(bool shown, uint32_t layerBits);
    /** The graphic of layer n (slot 0 for layer 0), or null. */
    KT_Graphic* getLayerGraphic(int32_t n) const;
    void makeCollapsible();
    /** Asks the view manager for the offscreen context of the pane's bounds (logged; a second
     *  one replaces the first, logged as an alert). A refused context leaves the one there was
     *  (or none: the pane then draws directly until its bounds change). The cache is invalid. */
    void createOffscreenContext();
    /** "useOffscreen", and whether the offscreen image is kept as it is for the next redraw. */
    bool usesOffscreen() const { return mUseOffscreen; }
    bool isCacheValid() const { return mCacheValid; }

    /** Items of the pane's own group in the edit menu (command `kMenuGroup`, item number in the
     *  high 16 bits). */
    static constexpr int32_t kMenuGroup = 5;
    enum : int32_t {
        kMenuKeepCached = 10,
        kMenuFiltersOnBackground = 12,
        kMenuResize = 13,
        kMenuUncache = 14,
    };

    /** Where an offscreen image of `bounds` lies in device pixels at `scale`: from the pixel
     *  holding the top-left corner to the one holding the bottom-right, so that the image shares
     *  the pixel grid of the context it is copied into. */
    struct DeviceBox {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        /** At least one pixel and at most 16384 a side. */
        bool usable() const { return w >= 1 && h >= 1 && w <= 16384 && h <= 16384; }
    };
    static DeviceBox deviceBox(const KT_Rect& bounds, float scale);
    /** Gives `context` the scale, the size of `deviceBox` and the origin that puts the box's
     *  corner on pixel (0, 0). Answers -1 when the box is not usable (nothing changes), 1 when
     *  the scale or size changed (the pixels are cleared), else 0. */
    static int fitOffscreenContext(KT_Context& context, const KT_Rect& bounds, float scale);

    bool isCollapsible() const { return mCollapsible; }
    bool isCollapsed() const { return mCollapsed; }
    bool isMovable() const { return mMovable; }
    bool isHideOnInit() const { return mHideOnInit; }
    bool isRackMember() const { return mRackMember; }
    bool isClickThrough() const { return mClickThrough; }
    bool isAboveOverlays() const { return mAboveOverlays; }
    float getRadius() const { return mRadius; }
    int32_t getHighlightLayer() const { return mHighlightLayer; }
    bool isHighlighted() const { return mHighlightLayer < kNoHighlight; }

    // ---- control ----------------------------------------------------------------------------
    /** Port 0: the shown layer (0 when out of range); collapses or expands a collapsible pane. */
    void setParameterValue(int32_t portNumber, const void* value) override;
    /** Layer graphics: slot 0 in the base, 1 to 31 kept here. */
    void setGraphic(KT_Graphic* graphic, int32_t n) override;
    /** Layer bits ~0 stand for the shown layer; a child off the shown layer starts hidden. */
    void addChildControl(KT_ViewControl* child, uint32_t layerMask, bool relative) override;
    /** Shows or hides the pane; its children show only on the shown layer. */
    void setLayerVisible(bool visible, uint32_t layerMask, bool siblingsToo) override;
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    void draw(KT_Context& context) override;
    /** Offscreen drawing as described above; edit mode and panes without "useOffscreen" draw
     *  directly. */
    void drawTree(KT_Context& context, const KT_Rect& clip, bool content, bool overlays,
        bool siblingsToo) override;
    using KT_ViewControl::drawTree;
    /** The pane's offscreen context, or null. */
    KT_Context* getOffscreenContext() const override { return mOffscreenContext.get(); }
    /** With "useOffscreen": makes the offscreen context when missing, else fits it to the new
     *  bounds; the cache is invalid. */
    void boundsChanged() override;
    /** Its own redraws invalidate the cached image. */
    void redrawSelf() override;
    /** The base edit menu, then "keepOffscreenCached" and "filtersOnBackground" (ticked),
     *  "resize" and "un-cache". */
    bool buildEditMenu(const KT_Point& point, bool show) override;
    /** The items above: the ticked ones toggle; "resize" fits the offscreen context again (logs
     *  "getOffScreenContext() == NULL" when there is none); "un-cache" drops the cached image. */
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void drawAsPriority(KT_Context& context, const KT_Rect& area) override;
    bool coversRect(const KT_Rect& area) const override;
    KT_ViewControl* clone(bool siblingsToo, KT_ViewControl* newParent, float dx, float dy) override;
    void appendControlLines(std::string& out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

    // ---- mouse ------------------------------------------------------------------------------
    /** A movable pane comes to the top and follows drags; a rack member pressed near its top or
     *  bottom edge swaps with its visible neighbour; other presses go to the parent. */
    bool mouseDown(const KT_Point& point, uint32_t flags) override;
    void mouseDrag(const KT_Point& point, uint32_t flags) override;
    void mouseUp(const KT_Point& point, uint32_t flags) override;

protected:
    /** A click-through pane is never hit itself outside edit mode (its children are). */
    KT_ViewControl* hitTest(
        const KT_Point& point, bool relative, KT_ViewControl* candidate) override;

private:
    /** Collapses (layer named "-") or expands a collapsible pane by its layer d. */
    void applyCollapse(int32_t d);
    /** Layer 70 / 92 reactions. */
    void highlightByName(const char* name, int32_t argument);
    void showLayerOf(KT_ViewControl* sender);
    /** The panel look of a pane without colours or graphics. */
    void drawStandIn(KT_Context& context, const KT_Rect& r);
    /** The background graphic with the pane's colours (the panel look for a shape without any). */
    void drawGraphic(KT_Context& context, KT_Graphic& graphic, const KT_Rect& r,
        KT_NamedColour* background, KT_NamedColour* border);
    /** The rounded panes' shared shape: the view's "defaultRoundRect", made when missing. */
    static KT_Graphic* sharedRoundRect(KT_ViewMan* viewMan);
    /** The offscreen part of `drawTree` for a shown pane meeting the clip. */
    void drawOffscreen(KT_Context& context, const KT_Rect& clip, bool overlays, int compositeMode);
    /** A pending "offscreen buffer" surface copies its buffer into `target` (none: nothing);
     *  a buffer `drawn` in this pass becomes its cache when the surface keeps one. */
    void completeSurface(
        KT_View_Surface* surface, bool drawn, KT_Context* target, const DeviceBox& box);
    /** A fingerprint of what the children that go into the cached image show. */
    uint64_t cachedChildrenStamp() const;

    /** Which of the three skin types made the pane. */
    enum class Kind : uint8_t { kPlain, kRounded, kCollapsible };
    Kind mKind = Kind::kPlain;
    int32_t mNumLayers = 1;
    int32_t mCurrentLayer = 0;
    std::array<std::array<char, kLayerNameSize>, kMaxLayers> mLayerNames {};
    std::array<KT_Graphic*, kMaxLayers> mLayerGraphics {};
    int32_t mHighlightLayer = kNoHighlight;
    bool mShownByOwner = false;
    float mRadius = 12.f;
    float mInset = 0.f;
    int32_t mBlendMode = 1;
    bool mMovable = false;
    bool mHideOnInit = false;
    bool mAboveOverlays = false;
    bool mRackMember = false;
    bool mCollapsible = false;
    bool mCollapsed = false;
    bool mForwardedPress = false;
    bool mClickThrough = false;
    bool mUseOffscreen = false;
    bool mCacheValid = false;
    bool mKeepOffscreenCached = true;
    bool mFiltersOnBackground = true;
    int32_t mRegisteredZLayer = 0;
    bool mDrawingAsPriority = false;
    bool mDisableStandardMenu = false;
    std::unique_ptr<KT_Context> mOffscreenContext;
    /** The view manager refused the context for these bounds: not asked again on each redraw. */
    bool mOffscreenRefused = false;
    /** `cachedChildrenStamp` when the cached image was drawn. */
    uint64_t mCacheStamp = 0;
    /** Set while `selectVisibleLayer` shows the pane: the one way a hideOnInit pane shows. */
    bool mDirectShow = false;
    KT_Point mPressPoint {};
    KT_Rect mPressBounds {};
};
