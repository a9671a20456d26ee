#pragma once
/**
 * `KT_UnorderedSplineEditor`, skin type "UnoSplineWave" (256 x 64, name label code 17): edits one
 * curve given as a list of up to 256 points kept in the order they were added. The curve runs
 * through the points sorted by x; each pair of neighbours is joined by a cubic segment whose
 * control points are stored as fractions of the pair's span (`rightFraction` of the left point,
 * `leftFraction` of the right one).
 *
 * Input: points are added from the popup menu, selected by click or rubber band (Shift keeps,
 * Shift+Control toggles, Control deselects), and dragged; with the handles shown their handles
 * are dragged too. A press on a segment applies the current tool (cut, vertical, L, S, quadric,
 * cubic), chosen from the popup or a palette (`iPaletteClient`). The wheel zooms the visible x
 * range (never narrower than `getMinimumSpan`), which a range slider (`iRangeSliderClient`)
 * shows and sets. The first and last points keep their x.
 *
 * The ports "Spline" and "ZoomX" are declared for skins; nothing here reads or writes them.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Controls/Designer/KT_PaletteClient.h"
#include "KT_Editor/Controls/Values/KT_View_RangeSlider.h"
#include "KT_View/Controls/SplineContainer.h"

#include <cstdint>
#include <vector>

/** One point of the list. */
struct SplinePoint {
    float x = 0.f;
    float y = 0.f;
    /** `knot2` of the segment ending here, as fractions of its span from its left point. */
    KT_Point leftFraction {};
    /** `knot1` of the segment starting here, as fractions of its span from this point. */
    KT_Point rightFraction {};
    uint8_t isFirst = 0;
    uint8_t isLast = 0;
    uint8_t selected = 0;
    uint8_t spare = 0;
    uint16_t id = 0;
};

struct SplinePointList {
    static constexpr int32_t kMaxPoints = 256;
    int32_t count = 0;
    SplinePoint points[kMaxPoints];
};

class KT_UnorderedSplineEditor : public KT_ViewControl,
                                 public iRangeSliderClient,
                                 public iPaletteClient {
public:
    enum : int32_t {
        kBackground = 0,
        kBorder,
        kGrid,
        kLoop,
        kDot,
        kDotSelect,
        kLine,
        kLineSelect,
        kLineHilite,
        kKnots,
        kSelectRect,
    };
    enum : int32_t { kBackgroundGraphic = 0 };
    enum DraggingMode : int32_t {
        kNone = 0,
        kPoint = 1,
        kLeftHandle = 2,
        kRightHandle = 3,
        kSegment = 4,
        kRubberBand = 5,
    };
    enum Tool : int32_t {
        kToolCut = 5,
        kToolVertical = 6,
        kToolL = 7,
        kToolS = 8,
        kToolQuadric = 9,
        kToolCubic = 10,
        kToolHandles = 11,
    };
    enum RubberBand : int32_t { kBandSelect = 12, kBandToggle = 13, kBandDeselect = 14 };
    static constexpr uint32_t kShift = 1;
    static constexpr uint32_t kSecondary = 2;
    static constexpr uint32_t kControl = 4;
    /** Popup commands (group `KT_ViewMan::kMenuOwn`): 5 plus the item number << 16. */
    static constexpr int32_t kCommandBase = 5;
    /** Palette keys. */
    static constexpr int32_t kKeyCut = 0x43757420; // 'Cut '
    static constexpr int32_t kKeyL = 'L';
    static constexpr int32_t kKeyS = 'S';
    static constexpr int32_t kKeyQ = 'Q';
    static constexpr int32_t kKeyHandles = 0x48532020; // the handles switch
    static constexpr int32_t kNumPaletteItems = 5;
    static constexpr float kMinimumSpan = 0.01f;

    KT_CONTROL_TYPE()

    /** Named "SplineWave %d"; three points (0, 0), (0.5, 1), (1, 0). */
    KT_UnorderedSplineEditor(KT_ViewMan* viewMan, const KT_Rect& bounds);
    /** Detaches from the palette and the range slider before the control goes. */
    ~KT_UnorderedSplineEditor() override;

    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void draw(KT_Context& context) override;

    // ---- range slider ---------------------------------------------------------------------------
    float getRangeMin() override { return 0.f; }
    float getRangeMax() override { return 1.f; }
    float getMinimumSpan() override { return kMinimumSpan; }
    /** The slider's range, held inside [0, 1] and widened to the minimum span; one that is not
     *  finite or not ascending is refused (logged). */
    void setRange(float low, float high) override;

    // ---- palette --------------------------------------------------------------------------------
    const KT_PaletteItem* getPaletteItems() override;
    /** A click switches the tool of that item (or the handles) like `paletteKey`. */
    void paletteItemClicked(int32_t id, bool selected) override { paletteKey(id, selected); }
    void paletteKey(int32_t key, bool down);

    // ---- operations -----------------------------------------------------------------------------
    virtual void moveSelection(const KT_Point& delta);
    virtual void applyToolOnPress(int32_t idA, int32_t idB);
    virtual void applyToolOnDrag(const KT_Point& delta, int32_t idA, int32_t idB);
    virtual void updatePaletteEntries();
    virtual int32_t findDraggingMode(const KT_Point& point);
    /** The bounds inset by 10 px on every side. */
    virtual KT_Rect getCurveRect() const;
    /** The segment from point i to point j (view units when `inView`). */
    virtual SplineSegment getSegmentBetween(int32_t i, int32_t j, bool inView) const;
    virtual KT_Point getHandlePosition(int32_t i, bool rightSide, bool inView) const;
    virtual void dragHandle(const KT_Point& point, int32_t i, bool rightSide, bool inView);
    virtual KT_Point curveToView(const KT_Point& point, float length) const;
    virtual KT_Point viewToCurve(const KT_Point& point, float length) const;
    virtual void drawCurves(KT_Context& context);
    virtual void drawPoints(KT_Context& context);
    virtual void drawBody(KT_Context& context);

    /** Adds a point (nothing when the list is full): a point right of the last one becomes
     *  the last; any other goes in just before the last. */
    bool addPoint(const SplinePoint& p);
    /** The left and right neighbours of point i in x order. */
    int32_t leftNeighbour(int32_t i) const;
    int32_t rightNeighbour(int32_t i) const;
    /** The greatest x less the x of point 0. */
    float getLength() const;
    /** The list index of the point with that id, or -1. */
    int32_t indexOfId(int32_t id) const;
    /** The two knots of `segment` as fractions of its span (see `toFractions`). */
    static void toFractions(const SplineSegment& segment, KT_Point& knot1, KT_Point& knot2);

    SplineSegment previewSegment;
    SplinePointList points;
    SplinePointList dragBackup;
    int32_t drawSuppressed = 0;
    float lineWidth = 3.f;
    float dotRadius = 4.f;
    uint8_t scaledHandles = 0;
    float viewXMin = 0.f;
    float viewXMax = 1.f;
    uint8_t showHandles = 0;
    int32_t currentTool = kToolL;
    int32_t rubberBandMode = kBandSelect;
    int32_t handleFilter = 1;
    KT_Point pressView {};
    KT_Point pressCurve {};
    KT_Point dragView {};
    int32_t draggingMode = kNone;
    int32_t hitPoint = 0;
    int32_t hiliteA = 0;
    int32_t hiliteB = 0;
    float hitT = 0.f;
    KT_PaletteItem paletteEntries[kNumPaletteItems + 1];

private:
    /** The point count held inside 0 .. 256. */
    int32_t count() const;
    /** Indices of the points sorted by x. */
    void sortedIndices(std::vector<int32_t>& out) const;
    void clearSelection();
    bool setSlotOrNamedColour(KT_Context& context, int32_t slot, const char* fallback);

    std::vector<KT_Point> mPolyline;
    std::vector<int32_t> mOrder;
};
