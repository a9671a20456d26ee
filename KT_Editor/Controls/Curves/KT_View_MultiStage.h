#pragma once
/**
 * `KT_View_MultiStage`, skin type "MultiStage" (200 x 100): the editor of up to eight multi-stage
 * envelopes. Each envelope is a 560-byte record (`MultiStageEnvelope`) exchanged as one data
 * block with its parameter: up to 32 curved segments through up to 33 points on a time axis of 0
 * to 128 units, with a loop start and a loop end point. The control shows the current envelope
 * in a zoomable, scrollable plot with a unit grid, the other active envelopes shaded behind it.
 *
 * Ports: "MSEG1".."MSEG4" (0-3), "Phase1".."Phase4" (4-7), "MSEG5".."MSEG8" (8-11),
 * "Phase5".."Phase8" (12-15). Envelope ports take data blocks (the record; the parameter's
 * maximum declares its size), phase ports read-only values in time units.
 *
 * Input (play mode; undo records come from the control base's wrappers):
 * - the mode icons at the bottom pick the edit mode (0 move one point, 1 move the point and all
 *   after it, 2 paint levels); the strip at the top drags the loop markers point by point;
 * - a press on a point drags it (Shift: no snapping; Control swaps moving and painting), Alt
 *   removes it; Alt elsewhere inserts a point; a press on a curve bends it (left/right the
 *   S-shape, up/down the bend; Control: all segments), a plain click straightens it;
 * - a press on empty space pans (horizontal) and zooms (vertical, 1 to 128 units); a double
 *   click fits the envelope (at least 4 units);
 * - context clicks open the point menu or the envelope menu (copy, paste, snaps, spacing, and
 *   the parameter items); such a press is taken, so no second parameter menu opens on top.
 *
 * Every change hands the complete record to the current envelope's port.
 *
 * Received records are outside input: one whose segment count lies outside 1..32, whose loop
 * points lie outside 0..n, or whose points in use hold a non-finite number is refused (logged)
 * and the old record stays; no more than the record's size is ever copied from a block.
 *
 * The clipboard is one per process, shared by every editor; a small lock guards the copy in and
 * out, as hosts may drive two editors from two threads.
 *
 * Thread contract: UI thread only (apart from the clipboard, see above).
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstddef>
#include <cstdint>

struct MultiStagePoint {
    float time;
    float level;
    float sShape;
    float bend;
};

/** The envelope record, little-endian, exactly as exchanged with the envelope parameter. */
struct MultiStageEnvelope {
    int32_t reserved0;
    int32_t numSegments;
    int32_t loopStart;
    int32_t loopEnd;
    int32_t settings;
    int32_t reserved1[3];
    MultiStagePoint points[33];
};
static_assert(sizeof(MultiStagePoint) == 16, "point layout");
static_assert(sizeof(MultiStageEnvelope) == 560, "envelope record layout");
static_assert(offsetof(MultiStageEnvelope, points) == 32, "envelope record layout");

/** Operations on one envelope record, shared by the control and the record checks. */
namespace KT_MultiStage {

constexpr int32_t kMaxSegments = 32;
constexpr int32_t kNumPoints = 33;
constexpr float kMaxTime = 128.f;
constexpr size_t kRecordSize = sizeof(MultiStageEnvelope);

/** n = 16, loop 4 to 12, settings 0, points 0..31 at time = index, level 0, no S-shape, bend
 *  -0.3; point 32 and the reserved words zero. */
void initEnvelope(MultiStageEnvelope& env);
/** Null when the record can be edited; otherwise why not (a segment count outside 1..32, loop
 *  points outside 0..n, a non-finite number in a point in use). */
const char* checkEnvelope(const MultiStageEnvelope& env);
/**
 * A received block of `size` bytes over `env`: at most the record's size is copied (a shorter
 * block overlays its bytes only); the result replaces `env` only when `checkEnvelope` accepts
 * it. False (logged) when refused, `env` unchanged.
 */
bool readEnvelope(MultiStageEnvelope& env, const void* data, size_t size);
/** Edit mode (0..2), unit snap and value snap from the settings word. */
int32_t editModeOf(int32_t settings);
int32_t unitSnapOf(int32_t settings);
int32_t valueSnapOf(int32_t settings);
/** Inserts a point at time `t` (0..128) and `level` (0..1) after the points not later than
 *  it; false at 32 segments. */
bool insertPoint(MultiStageEnvelope& env, float t, float level);
/** Removes point k; false for k <= 0, k > n or a single segment. */
bool removePoint(MultiStageEnvelope& env, int32_t k);

/** A segment's cubic from (x0, y0) with shape values s, b to (x1, y1). */
struct SegmentCurve {
    float ax, bx, cx, x0;
    float ay, by, cy, y0;
    float x(float t) const { return ((ax * t + bx) * t + cx) * t + x0; }
    float y(float t) const { return ((ay * t + by) * t + cy) * t + y0; }
};
SegmentCurve computeSegmentCurve(float x0, float y0, float s, float b, float x1, float y1);

} // namespace KT_MultiStage

class KT_View_MultiStage : public KT_ViewControl {
public:
    static constexpr int32_t kNumEnvelopes = 8;
    static constexpr int32_t kNumPorts = 16;
    /** Mouse flags. */
    static constexpr uint32_t kShift = 1;
    static constexpr uint32_t kContext = 2;
    static constexpr uint32_t kControl = 4;
    static constexpr uint32_t kAlt = 8;
    /** Own menu commands: (c << 16) + 5. */
    static constexpr int32_t kCommandGroup = 5;
    enum Command : int32_t {
        kCmdCopy = 1,
        kCmdPaste = 2,
        kCmdHalfSize = 10,
        kCmdDoubleSize = 11,
        kCmdUpsideDown = 12,
        kCmdUnitSnap = 20,
        kCmdValueSnap = 21,
        kCmdQuantise = 22,
        kCmdUnitSpacing = 23,
        kCmdEvenSpacing = 24,
        kCmdPointer = 25,
        kCmdRemovePoint = 30,
        kCmdLoopStart = 31,
        kCmdLoopEnd = 32,
    };
    enum DragType : int32_t {
        kDragNone = -1,
        kDragMovePoint = 0,
        kDragPanZoom = 1,
        kDragShapeSegment = 2,
        kDragPaintLevels = 3,
        kDragErasePoints = 4,
        kDragLoopStart = 10,
        kDragLoopEnd = 11,
    };
    enum ColourSlot : int32_t {
        kBackground,
        kBorder,
        kDot,
        kLine,
        kText,
        kSelectDot,
        kGrid,
        kSelectLoop,
        kLoopRegion,
        kShadeEnv,
        kLoopPoint,
        kPhaseLine,
        kOffLine,
        kFill,
    };
    enum GraphicSlot : int32_t { kBackgroundGraphic, kEnvDrag0, kEnvDrag1, kEnvDrag2, kMultiEnv };

    KT_CONTROL_TYPE()

    /** Named "MultiStage %d" by its id; eight default envelopes, envelope 0 current. */
    KT_View_MultiStage(KT_ViewMan* viewMan, const KT_Rect& bounds);

    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

    // ---- ports and records --------------------------------------------------------------------
    /** The envelope / phase port of envelope e (0..7); -1 outside. */
    static int32_t envelopePort(int32_t e);
    static int32_t phasePort(int32_t e);
    /** The envelope of an envelope port; -1 for other ports. */
    static int32_t envelopeOfPort(int32_t port);
    bool isConnected(int32_t e) const;
    const MultiStageEnvelope& getEnvelope(int32_t e) const;
    int32_t getCurrentEnvelope() const { return mCurrent; }
    bool isActive(int32_t e) const;

    bool connectParameterPort(int32_t index, const ParameterInfo* record) override;
    /** Envelope ports only: a block from outside replaces the record when it passes the checks. */
    void setParameterValue(int32_t portNumber, const void* value) override;
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    void setLayerVisible(bool visible, uint32_t layerMask, bool siblingsToo) override;
    void timer() override;

    // ---- editor state ---------------------------------------------------------------------------
    int32_t getEditMode() const { return mEditMode; }
    int32_t getUnitSnap() const { return mUnitSnap; }
    int32_t getValueSnap() const { return mValueSnap; }
    int32_t getPointerMode() const { return mPointerMode; }
    int32_t getDragType() const { return mDragType; }
    int32_t getSelectedPoint() const { return mSelectedPoint; }
    int32_t getSelectedSegment() const { return mSelectedSegment; }
    float getPhase() const { return mPhase; }
    float getViewLength() const { return mViewLength; }
    float getViewStart() const { return mViewStart; }
    float getRequestedLength() const { return mRequestedLength; }
    float getRequestedStart() const { return mRequestedStart; }
    const KT_Rect& getPlotRect() const { return mPlot; }
    /** Screen position of a time and a level, and back, in the last plot drawn. */
    float screenX(float time) const;
    float screenY(float level) const;
    float timeAt(float x) const;
    float levelAt(float y) const;
    /** The view of `length` units from `start`, one unit covering a whole number of pixels (at
     *  least one: on a narrow plot the length shrinks to fit). */
    void setView(float length, float start);
    /** The longest view the plot can show (128 units, less on a plot under 128 pixels). */
    float maxViewLength() const;

    /** Whether the process-wide clipboard holds a record. */
    static bool isClipboardFilled();

    // ---- input, menus, drawing
    // --------------------------------------------------------------------
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void draw(KT_Context& context) override;
    void boundsChanged() override { updatePlotRect(); }

    /** One drag step; `send` hands a changed record to its port and redraws. */
    virtual void dragTo(const KT_Point& point, bool send);

    /** The point of the current envelope within reach of `point` (grab offset kept), or -1. */
    int32_t findPointAt(const KT_Point& point);
    /** The segment whose curve passes `point`, or -1. */
    int32_t findSegmentAt(const KT_Point& point) const;
    /** Screen polyline of segment k of `env` into `out` (room points); its count. */
    int32_t segmentPolyline(
        const MultiStageEnvelope& env, int32_t k, KT_Point* out, int32_t room) const;

private:
    MultiStageEnvelope& current() { return mEnvelopes[mCurrent]; }
    const MultiStageEnvelope& current() const { return mEnvelopes[mCurrent]; }
    void updatePlotRect();
    void send();
    void storeSettings();
    void readSettings();
    void loopMarkerX(float& l1, float& l2) const;
    void showPointMenu(const KT_Point& point, int32_t k);
    void showEnvelopeMenu(const KT_Point& point);
    bool runCommand(int32_t command, const KT_MenuItem& item);
    void drawBackdrop(KT_Context& context, bool loopDragged);
    void drawGrid(KT_Context& context);
    void drawCurve(KT_Context& context, const MultiStageEnvelope& env, float width);
    void drawPoint(KT_Context& context, const MultiStagePoint& p);
    void drawIcon(KT_Context& context, int32_t mode, bool faded);

    MultiStageEnvelope mEnvelopes[kNumEnvelopes] {};
    bool mActive[kNumEnvelopes] {};
    int32_t mCurrent = 0;
    int32_t mEditMode = 1;
    int32_t mUnitSnap = 0;
    int32_t mValueSnap = 0;
    int32_t mPointerMode = 1;
    float mPhase = -1.f;
    float mRequestedLength = 16.f;
    float mRequestedStart = 0.f;
    float mViewLength = 16.f;
    float mViewStart = 0.f;
    KT_Rect mPlot {};
    KT_Rect mIconRects[3] {};
    int32_t mSelectedPoint = -1;
    int32_t mSelectedSegment = -1;
    int32_t mDragType = kDragNone;
    KT_Point mGrabOffset {};
    bool mNoSnap = false;
    bool mAllSegments = false;
    float mShapeAcc1 = 0.f;
    float mShapeAcc2 = 0.f;
    bool mChanged = false;
    KT_Point mLastMouse {};
    KT_Point mLastDrag {};
    int32_t mLayerOffset = 0;
    float mAlphaIconOff = 100.f;
    float mLineWidth = 1.f;
    float mDotSize = 5.f;
    int32_t mDotShape = 0;
};
