#pragma once
/**
 * "GraphicsScene" (`KT_View_GraphicsPlotter`, 100 x 103): a scene of small graphics placed,
 * sized and faded by the audio side. Its port "Scene" is bound to a data parameter whose value is
 * a `KT_GraphicsPlotterList` (begin and end of an array of `KT_GraphicsPlotterItem`); each item
 * draws one of the twenty graphic slots ("Graphic 1" .. "Graphic 20") centred at its fraction of
 * the bounds, scaled by its factor, with its opacity. The colour slot "Background" fills the
 * bounds first.
 *
 * The list comes from outside the editor: an item whose graphic id is outside 0..19 is skipped
 * (logged once per control), the others still draw; a list whose end lies before its begin is
 * empty, and at most `kMaxItems` items are read.
 *
 * Thread contract: UI thread only; the producer must not change the list during a draw.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdint>

/** One scene item as the audio side delivers it (20 bytes). */
struct KT_GraphicsPlotterItem {
    /** Centre as fractions of the control's width and height. */
    float x;
    float y;
    /** Graphic slot 0..19. */
    int32_t graphicId;
    float opacity;
    /** Factor on the graphic's own width and height. */
    float scale;
};
static_assert(sizeof(KT_GraphicsPlotterItem) == 20, "a scene item is 20 bytes");

/** The value of the bound data parameter. */
struct KT_GraphicsPlotterList {
    const KT_GraphicsPlotterItem* begin;
    const KT_GraphicsPlotterItem* end;
};

class KT_View_GraphicsPlotter : public KT_ViewControl {
public:
    KT_CONTROL_TYPE()

    static constexpr int32_t kMaxNumGraphics = 20;
    /** Items read from one list at most. */
    static constexpr int64_t kMaxItems = 4096;
    enum : int32_t { kPortScene = 0 };
    enum : int32_t { kBackground = 0 };

    /** Named "Button %d" (the type's historical instance name); port "Scene". */
    KT_View_GraphicsPlotter(KT_ViewMan* viewMan, const KT_Rect& bounds);

    /** Background, then the items of the bound list in order. */
    void draw(KT_Context& context) override;

    /** Where item `item` draws a graphic of gw × gh inside `bounds`. */
    static KT_Rect itemRect(
        const KT_Rect& bounds, const KT_GraphicsPlotterItem& item, float gw, float gh);
    /** The items of the list that are read (0 for a null or reversed list, at most
     *  `kMaxItems`). */
    static int64_t readableItems(const KT_GraphicsPlotterList* list);
    /** Items drawn and skipped by the last draw. */
    int32_t getDrawnItems() const { return mDrawnItems; }
    int32_t getSkippedItems() const { return mSkippedItems; }

private:
    int32_t mDrawnItems = 0;
    int32_t mSkippedItems = 0;
    bool mBadIdLogged = false;
};
