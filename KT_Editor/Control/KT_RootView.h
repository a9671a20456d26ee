#pragma once
/**
 * `KT_RootView`: the control at the root of the skin's control tree, made by the view manager
 * itself (never by a type name: it has no type record). It is named "root", is the parent of the
 * skin's top-level controls, and keeps the settings of the editor's edit mode: the snapping grid
 * and its drawing, the grid spacing, the cloning mode and array count the clone commands use,
 * and the four values of the transform tool.
 *
 * Six listener ports ("Gamma", "FontGamma", "FontWeight", "FontRenderer", "FontFace" for
 * continuous parameters, "GridSize" for discrete ones) redraw the root when what they follow
 * changes. The root is locked and cannot be resized; in edit mode it draws a light background
 * with a blue frame, and over its children the grid when the grid is shown.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdint>

class KT_RootView : public KT_ViewControl {
public:
    /** Message: flip the grid (info line 0 says "Grid ON"/"Grid OFF" and the spacing). */
    static constexpr int32_t kMsgToggleGrid = 58;
    /** A control flag of the root besides `kCtlLocked` and `kCtlNoResize`. */
    static constexpr uint32_t kCtlRootMark = 0x400000;
    /** A remainder smaller than this (in units) snaps to the grid line. */
    static constexpr int32_t kSnapDistance = 8;

    /** One choice of the grid-spacing list. */
    struct GridChoice {
        int32_t value;
        const char* label;
    };
    /** The cloning modes, by index: "empty instance", "Param +1" ... "Param +16", "next
     *  Module". The index is what the view manager's clone command reads. */
    static constexpr int32_t kNumCloneModes = 18;
    static const KT_SlotName kCloneModeNames[kNumCloneModes];
    /** Grid spacings 8 to 32 ("8px" ... "32px"); a negative value ends the table. */
    static const GridChoice kGridChoices[];

    static constexpr int32_t kDefaultGridSpacing = 20;
    static constexpr int32_t kMinGridSpacing = 8;
    static constexpr int32_t kMaxGridSpacing = 32;
    static constexpr int32_t kDefaultCloneArray = 8;
    static constexpr int32_t kMinCloneArray = 2;
    static constexpr int32_t kMaxCloneArray = 16;
    static constexpr int32_t kTransformOffsetLimit = 100;
    static constexpr int32_t kMinTransformSize = 25;
    static constexpr int32_t kMaxTransformSize = 400;

    /** Named "root", locked, not resizable, a container; grid 20 and hidden. */
    KT_RootView(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_RootView() override;

    /** No type record: the root is never made by name nor written as a CONTROL line. */
    const KT_ControlTypeInfo* getTypeName() const override { return nullptr; }
    /** 36 outside edit mode writes the property lines anyway (logged); 58 flips the grid;
     *  every message then goes on to the base. */
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    /** A followed value changed: the root redraws. */
    void listenerValueChanged(int32_t listenerPort, const void* value) override;
    /**
     * The edit menu: after the base items (and the title "root" when shown) the grid switch and
     * spacing, the view manager's construction-history, live-scale and first-click switches,
     * the cloning modes, "save changes" and "check out" (or "back to edit" outside edit mode),
     * the tool keys and the undo, redo, delete and order keys.
     */
    bool buildEditMenu(const KT_Point& point, bool show) override;
    /** The root's own items of the edit menu (the rest go to the base). */
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;

    /** The edit-menu commands of the root, apart from the base's (which stay below 0x100). */
    enum RootMenuCommand : int32_t {
        kRootMenuShowGrid = 0x7001,
        kRootMenuGridSpacing = 0x7002,
        kRootMenuSaveChanges = 0x7003,
        kRootMenuCheckOut = 0x7005,
        kRootMenuCloneMode = 0x7006,
        kRootMenuHistory = 0x7007,
        kRootMenuLiveScale = 0x7008,
        kRootMenuFirstClick = 0x7009,
        kRootMenuKey = 0x700A,
    };
    /** Message the key items send to every object, with the key's text as pointer: as if that
     *  key had been pressed. */
    static constexpr int32_t kMsgFakeKey = 69;

    /** Edit mode: the background (224, 224, 224) and a translucent blue frame. */
    void drawEditOverlay(KT_Context& context) override;
    /** Edit mode with the grid shown: the grid lines, over the children (no lock mark). */
    void drawLockMark(KT_Context& context) override;

    /**
     * While the grid is shown: for each axis whose remainder r = v - trunc(v / spacing) *
     * spacing has |r| < 8, `delta` on that axis becomes -r. True when either axis snapped;
     * `delta` keeps the other axis. False, `delta` untouched, while the grid is hidden.
     */
    bool snapToGrid(const KT_Point& point, KT_Point& delta) const;

    int32_t getGridSpacing() const { return mGridSpacing; }
    /** Clamped to 8 to 32; redraws only while the grid is shown. */
    void setGridSpacing(int32_t spacing);
    bool isGridShown() const { return mShowGrid != 0; }
    /** Redraws when it changes. */
    void setGridShown(bool shown);

    /** The cloning-mode index (0 to 17). */
    int32_t getCloneMode() const { return mCloneMode; }
    /** Clamped to 0 to 17; the view manager's clone mode follows; logged "cloning mode %s". */
    void setCloneMode(int32_t mode);
    int32_t getCloneArray() const { return mCloneArray; }
    /** Clamped to 2 to 16. */
    void setCloneArray(int32_t count);

    /** Transform offsets (-100 to 100) and sizes in percent (25 to 400); setters clamp. */
    int32_t getTransformX() const { return mTransformX; }
    int32_t getTransformY() const { return mTransformY; }
    int32_t getTransformW() const { return mTransformW; }
    int32_t getTransformH() const { return mTransformH; }
    void setTransform(int32_t x, int32_t y, int32_t w, int32_t h);

private:
    int32_t mGridSpacing = kDefaultGridSpacing;
    int32_t mShowGrid = 0;
    int32_t mCloneMode = 0;
    int32_t mCloneArray = kDefaultCloneArray;
    int32_t mTransformX = 0;
    int32_t mTransformY = 0;
    int32_t mTransformW = 100;
    int32_t mTransformH = 100;
};
