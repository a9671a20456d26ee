#pragma once
/**
 * `KT_View_GSwitch`: the editor's look switch, skin type "GSwitch" (16 x 16, its name label just
 * below it, left edges aligned). A click in play mode opens the look menu:
 * - the skins the view manager found (its script list), the one in use ticked; choosing one has
 *   the view manager rebuild the editor with it on its next tick (`KT_ViewMan::selectSkin`), and
 *   the entry's name goes to port "File";
 * - "make default": the current skin becomes the default skin;
 * - the sizes "70%" to "200%", each with the editor's pixel size at that scale, the one in use
 *   ticked; choosing one writes the size's step to port "Scale" (-3 for 70 %, 0 for 100 %, 10 for
 *   200 %) and sets the GUI scale, which resizes the window and asks the host to follow;
 * - "Text Antialiasing" ("AllViews" preference, "YES" unless it says otherwise) and the "Gamma"
 *   sub-menu ("brighter" to "darker").
 *
 * The ports are bound to "PCore" "GFile" and "GScale" when the switch is made, so the choice of
 * skin and size travels with the instrument's state and the next editor opens with it. Without
 * those parameters the menu still works; only nothing is written.
 *
 * Look: the graphic "GSwitchBackground" over the bounds, then the colours "Background" (fill)
 * and "Border" (frame). Without that graphic the editor's own icon is drawn in vectors over the
 * colours (its own dark body and rim where they are not set): a small display showing a
 * magnifier, with the orange accent, sharp at every scale.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdint>
#include <string>

class KT_View_GSwitch : public KT_ViewControl {
public:
    /** Ports, colour slots and the graphic slot. */
    enum : int32_t { kFilePort = 0, kScalePort = 1 };
    enum : int32_t { kBackground = 0, kBorder = 1 };
    enum : int32_t { kBackgroundGraphic = 0 };
    /** Menu groups (the low 16 bits of an item's command) and the special indices. */
    static constexpr int32_t kGroupSize = 5;
    static constexpr int32_t kGroupControlItem = 16;
    static constexpr int32_t kGroupSkin = 23;
    static constexpr int32_t kGroupAntialiasing = 30;
    static constexpr int32_t kGroupGamma = 31;
    static constexpr int32_t kMakeDefaultIndex = 999;
    /** Skin entries the menu lists at most (their index must stay below "make default"). */
    static constexpr int32_t kMaxSkinItems = 256;
    /** The sizes: 14 rows, 70 % to 200 % in steps of 10 %. */
    static constexpr int32_t kSizeCount = 14;
    /** The scale step port "Scale" gets for row 1 (70 %): row − 4. */
    static constexpr int32_t kScaleStepOffset = 4;
    /** The mouse flag of a context (right) click. */
    static constexpr uint32_t kContextClick = 2;

    KT_CONTROL_TYPE()

    /** The percentage of size row `row` (1 to 14), 0 outside. */
    static int32_t sizePercent(int32_t row);
    /** The GUI scale of size row `row` (1 to 14), 0 outside. */
    static float sizeScale(int32_t row);
    /**
     * The text of size row `row` for an editor of `width` x `height` view units: "<percent>% -
     * <w> x <h>", the pixel size computed from the whole percentage (percent x size / 100, cut to
     * a whole number), so 70 % of 800 reads 560. Empty outside the rows.
     */
    static std::string sizeItemText(int32_t row, float width, float height);

    /** Named "GSwitch %d" by its id; its ports bound to "PCore" "GFile" and "GScale" when the
     *  view interface has them. */
    KT_View_GSwitch(KT_ViewMan* viewMan, const KT_Rect& bounds);

    /** Any press in play mode opens the look menu; a left press is never a drag, a context
     *  click answers true so that the parameter menu does not open after it. */
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    /** The wheel changes nothing. */
    void mouseWheel(int32_t delta, uint32_t modifiers) override { }
    /** Builds and shows the look menu at `point`; answers the menu's answer. */
    bool openLookMenu(const KT_Point& point);
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void draw(KT_Context& context) override;

private:
    void chooseSize(int32_t row);
    void chooseSkin(int32_t index);
    void toggleTextAntialiasing();
    /** The icon's strokes, with its own body and rim where the skin gives none. */
    void drawIcon(KT_Context& context, bool body, bool rim);
};
