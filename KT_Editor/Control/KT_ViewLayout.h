#pragma once
/**
 * The layout containers: they place their children themselves instead of keeping the positions
 * of the skin.
 *
 * `KT_Layout::Base` re-lays out before it draws while it is dirty (a child added, an edit, its
 * parent placed it) and on every draw while any control flag is set (edit mode). A disabled
 * layout (`setLayoutEnabled`) takes no room in its parent, is not drawn and is not hit.
 *
 * `KT_Layout::Stack` ("Layout-Stack") puts its shown children in a column or a row with margins
 * and a spacing, shares the free length among its Flexible children by weight and aligns them
 * across. `KT_Layout::LineFlow` ("Layout-LineFlow") flows them like words onto lines of a fixed
 * height (single items or pairs) and takes the height of its lines; an item wider than the flow
 * takes a line of its own. `KT_Layout::Spacer` ("Layout-Spacer") takes room and may draw a line.
 *
 * Children are moved with their own children (`moveTo`) and sized alone (`setBounds`); nested
 * layouts are marked dirty and follow on the next pass. Settings from skins are kept within
 * their descriptors' ranges before they are used.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_Layout.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KT_Layout {

/** Alignments across a line or band. */
enum Align : int32_t { kAlignMin = 0, kAlignCenter = 1, kAlignMax = 2 };

/** The child's resize policy, or null (then it counts as Fixed both ways). */
const ResizePolicy* policyOf(const KT_ViewControl* control);
/** Shown to a layout: visible (hide flag checked) and, when a layout, enabled. */
bool isShownInLayout(const KT_ViewControl* control);
/** Nearest whole number, halves away from zero. */
float roundHalfAway(float value);

class Base : public KT_ViewControl, public ILayouter {
public:
    Base(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~Base() override;

    /** Marks the layout and its layout descendants dirty. */
    void addChild(KT_Tree* node) override;
    /** "create control" marks the layout dirty first. */
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    /** Lays out first when shown and dirty or any control flag is set; a disabled layout draws
     *  nothing of its own subtree (later siblings still draw). */
    void drawTree(KT_Context& context, const KT_Rect& clip, bool content, bool overlays,
        bool siblingsToo) override;
    using KT_ViewControl::drawTree;

    /** Children that are layouters first, then `doLayout`; clears the dirty flag. */
    bool layout(KT_Context* context, const KT_Rect& clip) override;
    /** Lays out without drawing. */
    void layoutNow() { layout(nullptr, mBounds); }
    /** Arranges the children. */
    virtual void doLayout() = 0;
    /** The direct child controls, in order. */
    std::vector<KT_ViewControl*> collectChildren() const;
    int32_t countVisibleChildren() const;
    /** Dirty, and so are the direct children that are layouts (through chains of layouts). */
    void invalidateLayout();

    bool isLayoutEnabled() const { return mLayoutEnabled; }
    void setLayoutEnabled(bool on);
    bool isLayoutDirty() const { return mLayoutDirty; }
    bool isFitToContent() const { return mFitToContent; }
    void setFitToContent(bool on) { mFitToContent = on; }

    /** The background graphic, fill and border (graphic slot 0, colour slots 0 and 1). */
    void draw(KT_Context& context) override;
    /** Keeps the settings within their ranges and lays out again. */
    void propertyApplied(const char* name) override;

protected:
    /** A disabled layout is never hit; outside edit mode the layout itself is never hit either
     *  (its children are). */
    KT_ViewControl* hitTest(
        const KT_Point& point, bool relative, KT_ViewControl* candidate) override;
    /** Moves (with its subtree) and sizes a child when its bounds change. */
    static void placeChild(KT_ViewControl& child, const KT_Rect& bounds);
    /** Brings every setting read from a skin within its descriptor's range. */
    virtual void keepSettingsWithin() = 0;

    bool mLayoutEnabled = true;
    bool mLayoutDirty = true;
    bool mFitToContent = false;
};

class Stack : public Base, public ResizeSetable {
public:
    KT_CONTROL_TYPE()

    Stack(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~Stack() override;

    void doLayout() override;
    void reposition() override;
    /** "orientation", "align (non orientation)", "spacing", "margin H", "margin V", then the
     *  resize policy's four. */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

    enum Orientation : int32_t { kVertical = 0, kHorizontal = 1 };
    void setOrientation(int32_t orientation) { mOrientation = keepWithin(orientation, 0, 1); }
    int32_t getOrientation() const { return mOrientation; }
    void setAlign(int32_t align) { mAlign = keepWithin(align, 0, 2); }
    int32_t getAlign() const { return mAlign; }
    void setSpacing(float spacing) { mSpacing = keepWithin(spacing, 0.f, 99.f, 0.f); }
    float getSpacing() const { return mSpacing; }
    void setMargins(float h, float v)
    {
        mMarginH = keepWithin(h, 0.f, 99.f, 0.f);
        mMarginV = keepWithin(v, 0.f, 99.f, 0.f);
    }
    float getMarginH() const { return mMarginH; }
    float getMarginV() const { return mMarginV; }

private:
    /** Shares the free length out among the Flexible children. */
    void distribute(const std::vector<KT_ViewControl*>& shown, bool horizontal);
    /** Places the shown children; answers the end coordinate + the margin. */
    float position(const std::vector<KT_ViewControl*>& shown, bool horizontal);
    std::vector<KT_ViewControl*> shownChildren() const;
    void keepSettingsWithin() override;

    int32_t mOrientation = kVertical;
    float mMarginH = 0.f;
    float mMarginV = 0.f;
    float mSpacing = 0.f;
    int32_t mAlign = kAlignCenter;
};

class LineFlow : public Base, public ResizeSetable {
public:
    KT_CONTROL_TYPE()

    LineFlow(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~LineFlow() override;

    void doLayout() override;
    void reposition() override;
    /** "line height", "align line", "align item (V)", "item spacing", "margin H", "margin V",
     *  "line flow mode", then the resize policy's four. */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

    enum FlowMode : int32_t { kSingle = 0, kPairs = 1 };
    void setLineHeight(float height) { mLineHeight = keepWithin(height, 0.f, 999.f, 16.f); }
    float getLineHeight() const { return mLineHeight; }
    void setItemSpacing(float spacing) { mItemSpacing = keepWithin(spacing, 0.f, 99.f, 0.f); }
    void setMargins(float h, float v)
    {
        mMarginH = keepWithin(h, 0.f, 99.f, 0.f);
        mMarginV = keepWithin(v, 0.f, 99.f, 0.f);
    }
    void setFlowMode(int32_t mode) { mFlowMode = keepWithin(mode, 0, 1); }
    int32_t getFlowMode() const { return mFlowMode; }
    void setAlignLine(int32_t align) { mAlignLine = keepWithin(align, 0, 2); }
    int32_t getAlignLine() const { return mAlignLine; }
    void setAlignItemV(int32_t align) { mAlignItemV = keepWithin(align, 0, 2); }
    int32_t getAlignItemV() const { return mAlignItemV; }

    /** Lays out one line from child `first` (an index of `children`) at `lineTop`; answers the
     *  index that begins the next line, or the count when the children are used up. */
    size_t layoutLine(const std::vector<KT_ViewControl*>& children, size_t first, float lineTop);
    /** The same for units of two children (an item and the one after it). */
    size_t layoutLinePairs(
        const std::vector<KT_ViewControl*>& children, size_t first, float lineTop);

private:
    float lineStart(float lineWidth) const;
    float itemTop(float lineTop, float height) const;
    void keepSettingsWithin() override;

    float mLineHeight = 16.f;
    float mMarginH = 0.f;
    float mMarginV = 0.f;
    float mItemSpacing = 0.f;
    int32_t mFlowMode = kSingle;
    int32_t mAlignLine = kAlignCenter;
    int32_t mAlignItemV = kAlignCenter;
};

class Spacer : public KT_ViewControl, public ResizeSetable {
public:
    KT_CONTROL_TYPE()

    Spacer(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~Spacer() override;

    /** Fill with "Background"; with "Line" a line through the middle or along an edge: vertical
     *  when not wider than high. */
    void draw(KT_Context& context) override;
    /** "Line Size", "Line Align", then the resize policy's four. */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    void propertyApplied(const char* name) override;

    void setLineSize(float size) { mLineSize = keepWithin(size, 0.f, 999.f, 1.f); }
    float getLineSize() const { return mLineSize; }
    void setLineAlign(int32_t align) { mLineAlign = keepWithin(align, 0, 2); }
    int32_t getLineAlign() const { return mLineAlign; }

protected:
    KT_ViewControl* hitTest(
        const KT_Point& point, bool relative, KT_ViewControl* candidate) override;

private:
    float mLineSize = 1.f;
    int32_t mLineAlign = kAlignCenter;
};

} // namespace KT_Layout
