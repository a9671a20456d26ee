#pragma once
/**
 * `KT_View_Rack` (skin type "Rack"): a scrolling column of panes. Its children belong to units,
 * the rack's 32 named layers; the children of the shown units are stacked from top to bottom in
 * child order, eased to their places on every tick, hidden when they leave the visible area and
 * scrolled with the scroll bar, the wheel or a drag of the bar. A unit is shown, hidden or
 * selected by name (message 31); a selected unit is scrolled into view (auto scroll) or its
 * children moved to the top (selected on top).
 *
 * Layout: on each tick while the rack is shown, a child whose place is more than 10 units away
 * moves by `easing` of the distance (0.75 after a selection, 1 while the user scrolls, 0.35 once
 * nothing moved), nearer ones jump. While the stack fits the rack, the children are indented by
 * 6 and no thumb is drawn; when it stops fitting they move left by 6.
 *
 * Unit names are at most 31 bytes (cut on a character boundary); "layer" lines with an id
 * outside 0 to 31 are refused and logged.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <array>
#include <cstdint>
#include <string>

class KT_View_Rack : public KT_ViewControl {
public:
    static constexpr int32_t kMaxUnits = 32;
    /** A unit name's room, terminator included. */
    static constexpr int32_t kUnitNameSize = 32;
    /** Width of the scroll track at the right edge. */
    static constexpr float kScrollWidth = 12.f;
    /** Indent of the children while the stack fits. */
    static constexpr float kFitIndent = 6.f;
    /** Units a wheel notch scrolls. */
    static constexpr float kWheelStep = 30.f;

    /** Messages the rack answers and sends. */
    static constexpr int32_t kMsgUnitState = 31;
    static constexpr int32_t kMsgLayerChanged = 41;
    static constexpr int32_t kMsgEmbedToUnit = 55;
    static constexpr int32_t kMsgTextInputEnded = 61;
    static constexpr int32_t kMsgSkinLoaded = 67;
    static constexpr int32_t kMsgUnitSelected = 70;
    static constexpr int32_t kMsgMemberModule = 91;

    /** Scroll modes. */
    enum ScrollMode : int32_t { kScrollNone = 0, kScrollAuto = 1, kScrollSelectedOnTop = 2 };
    /** Modes of `setUnitState`. */
    enum UnitMode : int32_t { kUnitHide = 0, kUnitShow = 1, kUnitSelect = 2 };
    /** Edit menu items (command item << 16 | `kMenuGroup`). */
    static constexpr int32_t kMenuGroup = 5;
    enum : int32_t { kMenuMovable = 1, kMenuEmbed = 2, kMenuHideOnInit = 3, kMenuRename = 4 };
    /** The mouse flag of a context click. */
    static constexpr uint32_t kContextClick = 2;

    KT_CONTROL_TYPE()

    /** Named "Rack %d"; one unit, all units shown, auto scroll, on the timer. */
    KT_View_Rack(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_Rack() override;

    // ---- units ------------------------------------------------------------------------------
    int32_t getNumLayers() const { return mNumLayers; }
    int32_t getCurrentLayer() const { return mCurrentLayer; }
    /** The name of unit n (0 to 31), or null outside. */
    const char* getLayerName(int32_t n) const;
    /** The first unit of that name, or -1. */
    int32_t findUnit(const char* name) const;
    /** One unit more (up to 32), and it becomes the current one. */
    void addLayer();
    /** The current unit becomes n (0 to 31); message 41 goes out with n; redraw. */
    void selectLayer(int32_t n);
    /** Shows (1), hides (0) or selects (2) the first unit named `name`; nothing without one. */
    void setUnitState(const char* name, int32_t mode);
    /** Stacks the children of the shown units (see the class comment). */
    void layoutUnits();

    uint32_t getShownUnits() const { return mShownUnits; }
    float getScrollOffset() const { return mScrollOffset; }
    float getContentHeight() const { return mContentHeight; }
    float getEasing() const { return mEasing; }
    int32_t getScrollMode() const { return mScrollMode; }
    void setScrollMode(int32_t mode) { mScrollMode = mode; }
    bool contentFits() const { return mContentFits; }
    const std::string& getSelectedUnit() const { return mSelectedUnit; }
    bool isMovable() const { return mMovable; }
    bool isHideOnInit() const { return mHideOnInit; }
    bool allowsSwapping() const { return mAllowSwapping; }
    /** Whether the content is taller than the rack (a thumb is drawn). */
    bool scrolls() const { return mContentHeight > mBounds.h; }
    /** The thumb's rectangle (empty when the content fits). */
    KT_Rect thumbRect() const;

    // ---- control ----------------------------------------------------------------------------
    /** A mask of ~0 (`-1`) adds a unit first and uses its bit. */
    void addChildControl(KT_ViewControl* child, uint32_t layerMask, bool relative) override;
    void setLayerVisible(bool visible, uint32_t layerMask, bool siblingsToo) override;
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    void timer() override;
    void draw(KT_Context& context) override;
    /** The children are drawn clipped to the rack. */
    void drawTree(KT_Context& context, const KT_Rect& clip, bool content, bool overlays,
        bool siblingsToo) override;
    using KT_ViewControl::drawTree;
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool buildEditMenu(const KT_Point& point, bool show) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void appendControlLines(std::string& out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    KT_ViewControl* clone(bool siblingsToo, KT_ViewControl* newParent, float dx, float dy) override;

private:
    /** The bit of unit n, 0 outside. */
    static uint32_t unitBit(int32_t n);
    /** Stores a unit name cut to 31 bytes on a character boundary. */
    void storeUnitName(int32_t n, const char* name);
    /** After a selection of unit n: auto scroll or selected on top, by the scroll mode. */
    void bringUnitIntoView(int32_t n);
    /** Keeps the scroll offset within [height - content, 0]. */
    float clampScroll(float offset) const;
    /** Moves or shows a child while invalidation is limited to the rack's bounds. */
    void moveChildClipped(KT_ViewControl& child, float dx, float dy);
    void showChildClipped(KT_ViewControl& child, bool visible);

    int32_t mNumLayers = 1;
    int32_t mCurrentLayer = 0;
    std::array<std::array<char, kUnitNameSize>, kMaxUnits> mUnitNames {};
    uint32_t mShownUnits = 0xFFFFFFFFu;
    bool mMovable = false;
    bool mAllowSwapping = true;
    bool mHideOnInit = false;
    bool mContentFits = false;
    float mContentHeight = 0.f;
    float mScrollOffset = 0.f;
    float mEasing = 0.75f;
    KT_Point mLastMouse {};
    int32_t mScrollMode = kScrollAuto;
    std::string mSelectedUnit;
};
