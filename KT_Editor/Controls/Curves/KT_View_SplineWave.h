#pragma once
/**
 * `KT_SplineWaveEditor`, skin type "SplineWave" (256 x 64, name label code 17): shows curve 0 of
 * its own `SplineContainer` and lets the user select, drag and delete its points and drag the
 * handles of its cubic segments.
 *
 * The curve lives in the control only: the ports "Spline" and "ZoomX" are declared for skins but
 * nothing here reads or writes them, so an edit never reaches the audio side, a preset or a file.
 *
 * Input: a press hits the nearest point or handle within 10 px (a joint inside the curve counts as
 * the end of its left segment), selects it (Shift toggles) and takes a copy of the curve; every
 * drag step applies the whole movement since the press to that copy, so a drag back to the press
 * restores the curve exactly. A point dragged past a neighbour takes its place in x order; past
 * either end of the curve it is deleted. The curve's start moves only vertically. The secondary
 * button offers "delete selected" while a point is selected.
 *
 * Look: "GSwitchBackground", "Background", "Border", the curve in "Line" (black when empty), the
 * points in "Dot" / "DotSelect". "Grid", "Loop" and "LineSelect" are not drawn. The curve is
 * sampled per pixel only inside the curve rectangle, whatever the control's width.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_View/Controls/SplineContainer.h"

#include <cstdint>
#include <vector>

class KT_SplineWaveEditor : public KT_ViewControl {
public:
    /** Colour slots. */
    enum : int32_t {
        kBackground = 0,
        kBorder,
        kGrid,
        kLoop,
        kLine,
        kDot,
        kLineSelect,
        kDotSelect,
    };
    enum : int32_t { kBackgroundGraphic = 0 };
    /** Results of the hit test. */
    enum DraggingMode : int32_t { kNone = 0, kCurveStart = 1, kPoint = 2, kKnot1 = 3, kKnot2 = 4 };
    /** Press modifiers. */
    static constexpr uint32_t kShift = 1;
    static constexpr uint32_t kSecondary = 2;
    /** The popup's "delete selected" (group `KT_ViewMan::kMenuOwn`). */
    static constexpr int32_t kCommandDeleteSelected = 5;
    /** The largest distance, in pixels, at which a press hits a point. */
    static constexpr float kHitDistance = 10.f;

    KT_CONTROL_TYPE()

    /** Named "SplineWave %d"; curve 0 holds four cubic humps over x 0 .. 4. */
    KT_SplineWaveEditor(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_SplineWaveEditor() override;

    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void draw(KT_Context& context) override;

    /** Moves every selected point of the current curve by `delta` (curve units). */
    virtual void moveSelection(const KT_Point& delta);
    /** The hit test: a `DraggingMode`; records the segment hit in `hitSegment`. */
    virtual int32_t findDraggingMode(const KT_Point& point);
    /** The bounds less 10 px left, top and right, and 10 px plus `bottomMargin` at the bottom. */
    virtual KT_Rect getCurveRect() const;
    /** Curve units to view units and back; a length of 0 means the current curve's length. */
    virtual KT_Point curveToView(const KT_Point& point, float length) const;
    virtual KT_Point viewToCurve(const KT_Point& point, float length) const;
    virtual void drawCurve(int32_t curve, KT_Context& context);
    /** The four points of `segment` mapped into `rect` (ends as dots, knots as rings). */
    virtual void drawSegmentInRect(
        const SplineSegment& segment, const KT_Rect& rect, KT_Context& context);
    virtual void drawPoints(int32_t curve, KT_Context& context);
    /** `segment` mapped into `rect` as a polyline with one point per whole pixel of x. */
    virtual void drawSegmentPolyline(
        const SplineSegment& segment, const KT_Rect& rect, KT_Context& context);

    /** Deletes the selected points the container allows to go (refused ones stay selected). */
    void deleteSelected();

    SplineSegment previewSegment;
    SplineContainer Splines;
    SplineContainer dragBackup;
    float lineWidth = 3.f;
    float dotRadius = 4.f;
    float bottomMargin = 20.f;
    float viewXMin = 0.f;
    float viewXMax = 1.f;
    int32_t currentCurve = 0;
    KT_Point dragStart {};
    int32_t draggingMode = kNone;
    int32_t hitSegment = 0;

private:
    /** Removes one slot: the slots above move down, the top one becomes free. */
    void removeSlot(int32_t slot);
    /** Strokes `mPolyline` (view units) when it holds at least two points. */
    void strokePolyline(KT_Context& context);
    /** The colour of slot n, else the view manager's colour `fallback`, set on the context;
     *  false when neither exists. */
    bool setSlotOrNamedColour(KT_Context& context, int32_t slot, const char* fallback);
    /** Logs the selected marks of the current curve. */
    void logSelection() const;

    /** Reused between draws: grows to the widest segment drawn, never beyond the rectangle. */
    std::vector<KT_Point> mPolyline;
};
