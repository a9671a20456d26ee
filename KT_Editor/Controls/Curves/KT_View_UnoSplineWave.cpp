#include "KT_Editor/Controls/Curves/KT_View_UnoSplineWave.h"

#include "KT_Editor/Control/KT_ControlLook.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Drawing/KT_SplineDrawing.h"
#include "KT_Editor/Window/KT_MenuCommand.h"

#include "KT_Editor/Control/KT_ControlRegistry.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kUnoBlockTypes[] = { kPortComplex };
constexpr int32_t kUnoZoomTypes[] = { kPortContinuous };
constexpr KT_PortDefinition kUnoPorts[] = {
    { 0, "Spline", 1, kUnoBlockTypes },
    { 1, "ZoomX", 1, kUnoZoomTypes },
};
constexpr KT_SlotName kUnoColourSlots[] = { "Background", "Border", "Grid", "Loop", "Dot",
    "DotSelect", "Line", "LineSelect", "LineHilite", "Knots", "SelectRect" };
constexpr KT_SlotName kUnoGraphicSlots[] = { "GSwitchBackground" };
constexpr int32_t kUnoNumColours = int32_t(sizeof(kUnoColourSlots) / sizeof(kUnoColourSlots[0]));

/** Popup items after "new Point" (command 5 + n << 16). */
constexpr int32_t kItemDeleteSelected = 1;
constexpr const char* kToolItems[] = { "cut curve", "edit Vertical", "edit L", "edit S",
    "edit Quadric", "edit Cubic", "edit Handles" };

float clamp01(float v)
{
    return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}

KT_Point clamp01(const KT_Point& p)
{
    return { clamp01(p.x), clamp01(p.y) };
}

float distance(const KT_Point& a, const KT_Point& b)
{
    return KT_Point { a.x - b.x, a.y - b.y }.length();
}

int32_t command(int32_t item)
{
    return KT_MenuCommand::pack(KT_UnorderedSplineEditor::kCommandBase, item);
}

void setItem(KT_PaletteItem& item, int32_t id, const char* text, int32_t kind)
{
    item.id = id;
    std::strncpy(item.label, text, sizeof(item.label) - 1);
    std::strncpy(item.name, text, sizeof(item.name) - 1);
    item.kind = kind;
}

} // namespace

KT_DEFINE_CONTROL_TYPE(
    KT_UnorderedSplineEditor, "UnoSplineWave", 256.f, 64.f, 17, false, "SplineWave", true)

KT_UnorderedSplineEditor::KT_UnorderedSplineEditor(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(
        0, 2, kUnoPorts, 0, nullptr, kUnoNumColours, kUnoColourSlots, 1, kUnoGraphicSlots, false);
    KT_adoptControlType(*this);

    setItem(paletteEntries[0], kKeyCut, "Cut", 2);
    setItem(paletteEntries[1], kKeyL, "L", 2);
    setItem(paletteEntries[2], kKeyS, "S", 2);
    setItem(paletteEntries[3], kKeyQ, "Q", 2);
    setItem(paletteEntries[4], kKeyHandles, "HS", 1);

    previewSegment.start = { 0.f, 0.f };
    previewSegment.knot1 = { 0.f, 1.f };
    previewSegment.knot2 = { 0.f, 1.f };
    previewSegment.end = { 1.f, 0.f };
    for (const float x : { 0.f, 0.1f, 0.5f, 0.7f, 0.999f }) {
        const float t = previewSegment.solveTForX(x, -1.f);
        KT_STD::debugPrint("testT %f in %d", double(previewSegment.getPoint(t).x), 666);
    }
    float previous = 0.f;
    for (int32_t i = 0; i < 100; ++i) {
        const float x = float(i) / 99.f;
        const float t = previewSegment.solveTForX(x, previous);
        KT_STD::debugPrint("X %f -> %f in %d, from %f", double(x),
            double(previewSegment.getPoint(t).x), 666, double(previous));
        previous = t;
    }

    for (const KT_Point at :
        { KT_Point { 0.f, 0.f }, KT_Point { 0.5f, 1.f }, KT_Point { 1.f, 0.f } }) {
        SplinePoint p;
        p.x = at.x;
        p.y = at.y;
        p.leftFraction = { 0.1f, 0.7f };
        p.rightFraction = { 0.1f, 0.7f };
        addPoint(p);
    }
}

KT_UnorderedSplineEditor::~KT_UnorderedSplineEditor()
{
    if (KT_View_RangeSlider* slider = getRangeSlider())
        slider->connectClient(this, false);
    if (mPalette != nullptr) {
        mPalette->detachClient(this);
        mPalette = nullptr;
    }
}

int32_t KT_UnorderedSplineEditor::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    const int32_t base = KT_ViewControl::getPropertyDescriptors(array);
    array[base] = KT_PropertyDescriptor::makeFloat("Line Width", &lineWidth, 1.f, 5.f, 3.f, 0.1f);
    array[base + 1]
        = KT_PropertyDescriptor::makeFloat("Dot Radius", &dotRadius, 2.f, 6.f, 4.f, 0.1f);
    return base + 2;
}

// ---- the point list -----------------------------------------------------------------------------

int32_t KT_UnorderedSplineEditor::count() const
{
    return std::min(std::max(points.count, 0), SplinePointList::kMaxPoints);
}

bool KT_UnorderedSplineEditor::addPoint(const SplinePoint& p)
{
    const int32_t n = count();
    if (n >= SplinePointList::kMaxPoints)
        return false;
    if (n == 0) {
        points.points[0] = p;
        points.points[0].isFirst = 1;
        points.points[0].id = 0;
        points.count = 1;
        return true;
    }
    SplinePoint& last = points.points[n - 1];
    if (p.x > last.x) {
        last.isLast = 0;
        points.points[n] = p;
        points.points[n].isLast = 1;
    } else {
        points.points[n] = last;
        points.points[n - 1] = p;
        points.points[n - 1].id = uint16_t(n - 1);
        points.points[n - 1].isLast = 0;
        points.points[n - 1].isFirst = 0;
    }
    points.points[n].id = uint16_t(n);
    points.count = n + 1;
    return true;
}

int32_t KT_UnorderedSplineEditor::leftNeighbour(int32_t i) const
{
    const int32_t n = count();
    if (i < 0 || i >= n)
        return 0;
    const float xi = points.points[i].x;
    int32_t best = 0;
    bool found = false;
    for (int32_t j = 1; j <= n - 2; ++j) {
        if (j == i)
            continue;
        const float xj = points.points[j].x;
        const bool left = xj < xi || (xj == xi && j < i);
        if (left && (!found || xj >= points.points[best].x)) {
            best = j;
            found = true;
        }
    }
    return best;
}

int32_t KT_UnorderedSplineEditor::rightNeighbour(int32_t i) const
{
    const int32_t n = count();
    if (n == 0)
        return 0;
    if (i < 0 || i >= n)
        return n - 1;
    const float xi = points.points[i].x;
    int32_t best = n - 1;
    bool found = false;
    for (int32_t j = n - 2; j >= 1; --j) {
        if (j == i)
            continue;
        const float xj = points.points[j].x;
        const bool right = xj > xi || (xj == xi && j > i);
        if (right && (!found || xj <= points.points[best].x)) {
            best = j;
            found = true;
        }
    }
    return best;
}

float KT_UnorderedSplineEditor::getLength() const
{
    const int32_t n = count();
    if (n == 0)
        return 0.f;
    float most = points.points[0].x;
    for (int32_t i = 1; i < n; ++i)
        most = std::max(most, points.points[i].x);
    return most - points.points[0].x;
}

int32_t KT_UnorderedSplineEditor::indexOfId(int32_t id) const
{
    const int32_t n = count();
    for (int32_t i = 0; i < n; ++i)
        if (points.points[i].id == id)
            return i;
    return -1;
}

void KT_UnorderedSplineEditor::sortedIndices(std::vector<int32_t>& out) const
{
    const int32_t n = count();
    out.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        out[size_t(i)] = i;
    std::stable_sort(out.begin(), out.end(),
        [this](int32_t a, int32_t b) { return points.points[a].x < points.points[b].x; });
}

void KT_UnorderedSplineEditor::clearSelection()
{
    for (SplinePoint& p : points.points)
        p.selected = 0;
}

void KT_UnorderedSplineEditor::toFractions(
    const SplineSegment& segment, KT_Point& knot1, KT_Point& knot2)
{
    const KT_Point span { segment.end.x - segment.start.x, segment.end.y - segment.start.y };
    const KT_Point k1 { segment.knot1.x - segment.start.x, segment.knot1.y - segment.start.y };
    const KT_Point k2 { segment.knot2.x - segment.start.x, segment.knot2.y - segment.start.y };
    knot1.x = span.x == 0.f ? 0.5f : clamp01(k1.x / span.x);
    knot2.x = span.x == 0.f ? 0.5f : clamp01(k2.x / span.x);
    knot1.y = span.y == 0.f ? 0.5f : clamp01(k1.y / span.y);
    knot2.y = span.y == 0.f ? 0.5f : clamp01(k2.y / span.y);
}

// ---- geometry -----------------------------------------------------------------------------------

KT_Rect KT_UnorderedSplineEditor::getCurveRect() const
{
    const KT_Rect& b = getBounds();
    return { b.x + 10.f, b.y + 10.f, b.w - 20.f, b.h - 20.f };
}

KT_Point KT_UnorderedSplineEditor::curveToView(const KT_Point& point, float length) const
{
    const float l = length == 0.f ? getLength() : length;
    const KT_Rect r = getCurveRect();
    return { (point.x / l - viewXMin) * r.w / (viewXMax - viewXMin) + r.x,
        (1.f - point.y) * r.h + r.y };
}

KT_Point KT_UnorderedSplineEditor::viewToCurve(const KT_Point& point, float length) const
{
    const float l = length == 0.f ? getLength() : length;
    const KT_Rect r = getCurveRect();
    return { ((point.x - r.x) / r.w * (viewXMax - viewXMin) + viewXMin) * l,
        1.f - (point.y - r.y) / r.h };
}

SplineSegment KT_UnorderedSplineEditor::getSegmentBetween(int32_t i, int32_t j, bool inView) const
{
    SplineSegment seg;
    seg.flags = SplineSegment::kCubic;
    const int32_t n = count();
    if (i < 0 || i >= n || j < 0 || j >= n)
        return seg;
    const SplinePoint& a = points.points[i];
    const SplinePoint& b = points.points[j];
    const KT_Point span { b.x - a.x, b.y - a.y };
    seg.start = { a.x, a.y };
    seg.end = { b.x, b.y };
    seg.knot1 = { a.x + span.x * a.rightFraction.x, a.y + span.y * a.rightFraction.y };
    seg.knot2 = { a.x + span.x * b.leftFraction.x, a.y + span.y * b.leftFraction.y };
    if (inView) {
        seg.start = curveToView(seg.start, 0.f);
        seg.knot1 = curveToView(seg.knot1, 0.f);
        seg.knot2 = curveToView(seg.knot2, 0.f);
        seg.end = curveToView(seg.end, 0.f);
    }
    return seg;
}

KT_Point KT_UnorderedSplineEditor::getHandlePosition(int32_t i, bool rightSide, bool inView) const
{
    const int32_t n = count();
    if (i < 0 || i >= n)
        return {};
    const SplineSegment seg = rightSide ? getSegmentBetween(i, rightNeighbour(i), inView)
                                        : getSegmentBetween(leftNeighbour(i), i, inView);
    const KT_Point knot = rightSide ? seg.knot1 : seg.knot2;
    if (scaledHandles == 0)
        return knot;
    const KT_Point from = rightSide ? seg.start : seg.end;
    const KT_Point fraction
        = rightSide ? points.points[i].rightFraction : points.points[i].leftFraction;
    KT_Point towards = knot;
    if (fraction.x == 0.f && fraction.y == 0.f)
        towards = rightSide ? seg.end : seg.start;
    KT_Point dir { towards.x - from.x, towards.y - from.y };
    const float len = dir.length();
    if (!(len > 0.f))
        return knot;
    const float reach = 100.f * fraction.length() + 10.f;
    return { from.x + dir.x / len * reach, from.y + dir.y / len * reach };
}

// ---- input --------------------------------------------------------------------------------------

int32_t KT_UnorderedSplineEditor::findDraggingMode(const KT_Point& point)
{
    const KT_Rect r = getCurveRect();
    const KT_Rect grown { r.x - 5.f, r.y - 5.f, r.w + 10.f, r.h + 10.f };
    if (!grown.contains(point))
        return kNone;
    const int32_t n = count();
    if (n == 0 || !(getLength() > 0.f))
        return kNone;

    if (showHandles != 0 && handleFilter != 2) {
        float best = 10.f;
        int32_t found = -1;
        bool right = false;
        for (int32_t pass = 0; pass < 2; ++pass) {
            const bool rightSide = pass == 1;
            const int32_t from = rightSide ? 0 : 1;
            const int32_t to = rightSide ? n - 2 : n - 1;
            for (int32_t i = from; i <= to; ++i) {
                if (handleFilter == 1 && points.points[i].selected == 0)
                    continue;
                const float d = distance(getHandlePosition(i, rightSide, true), point);
                if (d < best) {
                    best = d;
                    found = i;
                    right = rightSide;
                }
            }
        }
        if (found >= 0) {
            hitPoint = found;
            const KT_Point h = getHandlePosition(found, right, true);
            KT_STD::debugPrint("found knot %d - %f %f = %f %f", int(points.points[found].id),
                double(point.x), double(point.y), double(h.x), double(h.y));
            return right ? kRightHandle : kLeftHandle;
        }
        const KT_Point c = viewToCurve(point, 0.f);
        KT_STD::debugPrint("no hit at %f %f", double(c.x), double(c.y));
    }

    KT_STD::debugPrint("rectWithPoints.pointInside(inPoint)");
    {
        float best = 10.f;
        int32_t found = -1;
        for (int32_t i = 0; i < n; ++i) {
            const KT_Point v = curveToView({ points.points[i].x, points.points[i].y }, 0.f);
            const float d = distance(v, point);
            if (d < best) {
                best = d;
                found = i;
            }
        }
        if (found >= 0) {
            hitPoint = found;
            const KT_Point v = curveToView({ points.points[found].x, points.points[found].y }, 0.f);
            KT_STD::debugPrint("found point %d - %f %f = %f %f", int(points.points[found].id),
                double(point.x), double(point.y), double(v.x), double(v.y));
            return kPoint;
        }
        const KT_Point c = viewToCurve(point, 0.f);
        KT_STD::debugPrint("no hit at %f %f", double(c.x), double(c.y));
    }

    sortedIndices(mOrder);
    float best = 5.f;
    for (int32_t k = 0; k + 1 < n; ++k) {
        const int32_t ia = mOrder[size_t(k)];
        const int32_t ib = mOrder[size_t(k + 1)];
        const SplineSegment seg = getSegmentBetween(ia, ib, true);
        KT_Rect box = KT_Rect::fromPoints(seg.start, seg.end);
        box.y -= 5.f;
        box.h += 10.f;
        const int32_t idA = points.points[ia].id;
        const int32_t idB = points.points[ib].id;
        if (box.contains(point)) {
            KT_STD::debugPrint("SplineBounds.pointInside( inPoint ) %d", k);
            KT_STD::debugPrint("Indices: %d %d", idA, idB);
            const float t = seg.solveTForX(point.x, -1.f);
            const float d = distance(seg.getPoint(t), point);
            if (d < best) {
                KT_STD::debugPrint("dist < 5.f %d", k);
                best = d;
                hiliteA = idA;
                hiliteB = idB;
                hitT = t;
            }
        }
        box.x -= 3.f;
        box.w += 6.f;
        if (box.contains(point)) {
            KT_STD::debugPrint("Vertical SplineBounds.pointInside( inPoint ) %d", k);
            KT_STD::debugPrint("Indices: %d %d", idA, idB);
            for (int32_t j = 0; j < 64; ++j) {
                const float t = float(j) / 63.f;
                const float d = distance(seg.getPoint(t), point);
                if (d < best) {
                    KT_STD::debugPrint("vertical dist < 5.f %d t = %f", k, double(t));
                    best = d;
                    hiliteA = idA;
                    hiliteB = idB;
                    hitT = t;
                }
            }
        }
    }
    return best < 5.f ? kSegment : kNone;
}

bool KT_UnorderedSplineEditor::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    pressView = point;
    pressCurve = viewToCurve(point, 0.f);
    if ((modifiers & kSecondary) != 0) {
        KT_ViewMan* viewMan = editorViewMan();
        if (viewMan == nullptr)
            return true;
        viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
        viewMan->addMenuItem(0, command(0), "new Point", 0, 0, nullptr);
        viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
        bool anySelected = false;
        for (int32_t i = 0; i < count(); ++i)
            anySelected = anySelected || points.points[i].selected != 0;
        if (anySelected) {
            viewMan->addMenuItem(0, command(kItemDeleteSelected), "delete selected", 0, 0, nullptr);
            viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
        }
        for (int32_t t = kToolCut; t <= kToolHandles; ++t)
            viewMan->addMenuItem(0, command(t), kToolItems[t - kToolCut], 0, 0, nullptr);
        viewMan->showMenu();
        return true;
    }

    draggingMode = kNone;
    const bool shift = (modifiers & kShift) != 0;
    const bool control = (modifiers & kControl) != 0;
    const int32_t mode = findDraggingMode(point);
    if (mode != kNone) {
        draggingMode = mode;
        if (mode == kPoint && hitPoint >= 0 && hitPoint < count()) {
            SplinePoint& hit = points.points[hitPoint];
            if (hit.selected == 0) {
                if (!shift)
                    clearSelection();
                hit.selected = 1;
            } else if (shift) {
                hit.selected = 0;
            }
        } else if (mode == kSegment) {
            applyToolOnPress(hiliteA, hiliteB);
        }
        dragBackup = points;
        redrawSelf();
        return true;
    }
    const KT_Rect r = getCurveRect();
    const KT_Rect grown { r.x - 8.f, r.y - 8.f, r.w + 16.f, r.h + 16.f };
    if (grown.contains(point)) {
        if (shift && control) {
            rubberBandMode = kBandToggle;
        } else if (shift) {
            rubberBandMode = kBandSelect;
        } else if (control) {
            rubberBandMode = kBandDeselect;
        } else {
            rubberBandMode = kBandSelect;
            clearSelection();
        }
        dragBackup = points;
        draggingMode = kRubberBand;
        dragView = point;
        return true;
    }
    clearSelection();
    redrawSelf();
    return false;
}

void KT_UnorderedSplineEditor::mouseDrag(const KT_Point& point, uint32_t /*modifiers*/)
{
    dragView = point;
    switch (draggingMode) {
    case kPoint: {
        points = dragBackup;
        const KT_Point c = viewToCurve(point, 0.f);
        const KT_Point d { c.x - pressCurve.x, c.y - pressCurve.y };
        if (d.length() != 0.f)
            moveSelection(d);
        break;
    }
    case kLeftHandle:
    case kRightHandle:
        dragHandle(point, hitPoint, draggingMode == kRightHandle, true);
        redrawSelf();
        break;
    case kSegment: {
        points = dragBackup;
        const KT_Point d { (point.x - pressView.x) * 0.01f, (point.y - pressView.y) * 0.01f };
        if (d.length() != 0.f) {
            KT_STD::debugPrint("yay! %f %f", double(d.x), double(d.y));
            applyToolOnDrag(d, hiliteA, hiliteB);
        }
        break;
    }
    case kRubberBand: {
        points = dragBackup;
        KT_Rect band = KT_Rect::fromPoints(pressView, point);
        band.intersect(getCurveRect());
        const KT_Point c1 = viewToCurve({ band.x, band.y }, 0.f);
        const KT_Point c2 = viewToCurve({ band.x + band.w, band.y + band.h }, 0.f);
        const KT_Rect inCurve = KT_Rect::fromPoints(c1, c2);
        for (int32_t i = 0; i < count(); ++i) {
            SplinePoint& p = points.points[i];
            if (!inCurve.contains({ p.x, p.y }))
                continue;
            if (rubberBandMode == kBandToggle)
                p.selected = p.selected != 0 ? 0 : 1;
            else
                p.selected = rubberBandMode == kBandDeselect ? 0 : 1;
        }
        redrawSelf();
        break;
    }
    default:
        break;
    }
    redrawSelf();
}

void KT_UnorderedSplineEditor::mouseUp(const KT_Point& /*point*/, uint32_t /*modifiers*/)
{
    if (draggingMode == kSegment) {
        hiliteA = 0;
        hiliteB = 0;
    }
    draggingMode = kNone;
    redrawSelf();
}

void KT_UnorderedSplineEditor::mouseWheel(int32_t delta, uint32_t /*modifiers*/)
{
    const float span = viewXMax - viewXMin;
    if (delta < 0) {
        viewXMax = std::min(1.f, viewXMax + span * 0.5f);
        viewXMin = std::max(0.f, viewXMin - span * 0.5f);
    } else {
        const KT_Rect& b = getBounds();
        float h = 0.5f;
        if (KT_ViewMan* viewMan = editorViewMan())
            if (b.w > 0.f)
                h = (viewMan->eventRouter().getLastMousePoint().x - b.x) / b.w;
        if (!std::isfinite(h) || h < 0.1f)
            h = 0.f;
        else if (h > 0.9f)
            h = 1.f;
        const float e = h < 0.5f ? 2.f * h * h : 1.f - 2.f * (1.f - h) * (1.f - h);
        const float m = (h + e) * 0.5f;
        // A quarter of the window a step, but never narrower than the minimum span: the
        // sampling per pixel of a segment grows with the zoom.
        const float shrink = std::max(0.f, span - std::max(span * 0.75f, kMinimumSpan));
        viewXMin += m * shrink;
        viewXMax -= (1.f - m) * shrink;
    }
    rangeChanged(viewXMin, viewXMax);
    redrawSelf();
}

void KT_UnorderedSplineEditor::setRange(float low, float high)
{
    if (!std::isfinite(low) || !std::isfinite(high) || high <= low) {
        KT_STD::debugPrint("SplineWave: range %f .. %f refused", double(low), double(high));
        return;
    }
    // Inside the full range and never narrower than the minimum span, as the wheel keeps it.
    low = std::max(low, 0.f);
    high = std::min(high, 1.f);
    if (high - low < kMinimumSpan) {
        high = std::min(1.f, low + kMinimumSpan);
        low = high - kMinimumSpan;
    }
    viewXMin = low;
    viewXMax = high;
    redrawSelf();
}

bool KT_UnorderedSplineEditor::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    if (menuId == KT_ViewMan::kMenuOwn && KT_MenuCommand(item->command).group() == kCommandBase) {
        const int32_t part = KT_MenuCommand(item->command).code();
        if (part == 0) {
            SplinePoint p;
            p.x = std::min(std::max(pressCurve.x, 0.f), getLength());
            p.y = clamp01(pressCurve.y);
            p.leftFraction = { 0.5f, 0.5f };
            p.rightFraction = { 0.5f, 0.5f };
            if (!std::isfinite(p.x))
                p.x = 0.f;
            if (!std::isfinite(p.y))
                p.y = 0.f;
            addPoint(p);
            redrawSelf();
            return true;
        }
        if (part == kItemDeleteSelected) {
            redrawSelf();
            return true;
        }
        if (part >= kToolCut && part <= kToolHandles) {
            currentTool = part;
            showHandles = part == kToolHandles ? 1 : 0;
            redrawSelf();
            return true;
        }
    }
    if (menuId == KT_ViewMan::kMenuEdit && item->command == 16)
        return true;
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

// ---- palette ------------------------------------------------------------------------------------

void KT_UnorderedSplineEditor::paletteKey(int32_t key, bool down)
{
    if (key == kKeyHandles) {
        showHandles = down ? 1 : 0;
        redrawSelf();
    } else if (down) {
        if (key == kKeyL)
            currentTool = kToolL;
        else if (key == kKeyS)
            currentTool = kToolS;
        else if (key == kKeyQ)
            currentTool = kToolQuadric;
        else if (key == kKeyCut)
            currentTool = kToolCut;
    }
    paletteChanged();
}

void KT_UnorderedSplineEditor::updatePaletteEntries()
{
    const bool active[kNumPaletteItems] = { currentTool == kToolCut, currentTool == kToolL,
        currentTool == kToolS, currentTool == kToolQuadric, showHandles != 0 };
    for (int32_t i = 0; i < kNumPaletteItems; ++i) {
        paletteEntries[i].visible = 1;
        paletteEntries[i].enabled = 1;
        paletteEntries[i].selected = active[i] ? 1 : 0;
    }
}

const KT_PaletteItem* KT_UnorderedSplineEditor::getPaletteItems()
{
    updatePaletteEntries();
    return paletteEntries;
}

// ---- edits --------------------------------------------------------------------------------------

void KT_UnorderedSplineEditor::moveSelection(const KT_Point& d)
{
    const int32_t n = count();
    if (n == 0)
        return;
    const float minX = points.points[0].x;
    const float maxX = points.points[n - 1].x;
    for (int32_t i = 0; i < n; ++i) {
        SplinePoint& p = points.points[i];
        if (p.selected == 0)
            continue;
        if (i != 0 && i != n - 1)
            p.x = std::min(std::max(p.x + d.x, minX), maxX);
        p.y = clamp01(p.y + d.y);
    }
}

void KT_UnorderedSplineEditor::dragHandle(
    const KT_Point& point, int32_t i, bool rightSide, bool inView)
{
    const int32_t n = count();
    if (i < 0 || i >= n)
        return;
    const int32_t other = rightSide ? rightNeighbour(i) : leftNeighbour(i);
    if (other == i)
        return;
    SplineSegment seg
        = rightSide ? getSegmentBetween(i, other, inView) : getSegmentBetween(other, i, inView);
    (rightSide ? seg.knot1 : seg.knot2) = point;
    KT_Point f1, f2;
    toFractions(seg, f1, f2);
    if (rightSide)
        points.points[i].rightFraction = f1;
    else
        points.points[i].leftFraction = f2;
}

void KT_UnorderedSplineEditor::applyToolOnPress(int32_t idA, int32_t idB)
{
    const int32_t a = indexOfId(idA);
    const int32_t b = indexOfId(idB);
    if (a < 0 || b < 0 || a == b)
        return;
    SplinePoint& A = points.points[a];
    SplinePoint& B = points.points[b];
    const float a1x = A.rightFraction.x, a1y = A.rightFraction.y;
    const float b2x = B.leftFraction.x, b2y = B.leftFraction.y;
    switch (currentTool) {
    case kToolCut: {
        // The new point would be dropped by a full list after both neighbours had changed,
        // bending the curve: refuse the cut instead.
        if (count() >= SplinePointList::kMaxPoints) {
            KT_STD::debugPrint("SplineWave: cut refused, the curve holds %d points", count());
            break;
        }
        const SplineSegment seg = getSegmentBetween(a, b, true);
        SplineSegment left, right;
        seg.split(hitT, left, right);
        KT_Point l1, l2, r1, r2;
        toFractions(left, l1, l2);
        toFractions(right, r1, r2);
        SplinePoint p;
        const KT_Point at = viewToCurve(left.end, 0.f);
        p.x = at.x;
        p.y = clamp01(at.y);
        p.leftFraction = l2;
        p.rightFraction = r1;
        A.rightFraction = l1;
        B.leftFraction = r2;
        addPoint(p);
        break;
    }
    case kToolL: {
        const float v = ((b2x + a1x) * 0.5f + 1.f - (b2y + a1y) * 0.5f) * 0.5f;
        A.rightFraction = { v, 1.f - v };
        B.leftFraction = { v, 1.f - v };
        break;
    }
    case kToolS: {
        const float c = (a1x + b2y) * 0.5f;
        const float v = (a1y + b2x) * 0.5f;
        A.rightFraction = { c, v };
        B.leftFraction = { v, c };
        break;
    }
    case kToolQuadric: {
        const KT_Point q { (b2x + a1x) * 0.5f, (b2y + a1y) * 0.5f };
        A.rightFraction = q;
        B.leftFraction = q;
        break;
    }
    default:
        break;
    }
    redrawSelf();
}

void KT_UnorderedSplineEditor::applyToolOnDrag(const KT_Point& d, int32_t idA, int32_t idB)
{
    const int32_t a = indexOfId(idA);
    const int32_t b = indexOfId(idB);
    if (a < 0 || b < 0 || a == b)
        return;
    SplinePoint& A = points.points[a];
    SplinePoint& B = points.points[b];
    switch (currentTool) {
    case kToolVertical: {
        const KT_Point c = viewToCurve(dragView, 0.f);
        const float dy = c.y - pressCurve.y;
        A.y = clamp01(A.y + dy);
        B.y = clamp01(B.y + dy);
        break;
    }
    case kToolL: {
        const float f = clamp01(A.y > B.y ? A.rightFraction.x - d.y : A.rightFraction.x + d.y);
        KT_STD::debugPrint("curve_Tool_Simple_L %f -> %d %d", double(f), idA, idB);
        A.rightFraction = { f, 1.f - f };
        B.leftFraction = { f, 1.f - f };
        break;
    }
    case kToolS: {
        const float h = clamp01(A.rightFraction.x + d.y);
        A.rightFraction = { h, 1.f - h };
        B.leftFraction = { 1.f - h, h };
        break;
    }
    case kToolQuadric: {
        SplineSegment seg = getSegmentBetween(a, b, true);
        const KT_Point mid { (seg.knot1.x + seg.knot2.x) * 0.5f + dragView.x - pressView.x,
            (seg.knot1.y + seg.knot2.y) * 0.5f + dragView.y - pressView.y };
        seg.knot1 = mid;
        seg.knot2 = mid;
        KT_Point f1, f2;
        toFractions(seg, f1, f2);
        A.rightFraction = clamp01(f1);
        B.leftFraction = clamp01(f2);
        break;
    }
    case kToolCubic: {
        // Everything in view units: the pointer's movement from the press is the target's.
        SplineSegment seg = getSegmentBetween(a, b, true);
        const KT_Point target { pressView.x + d.x * 100.f, pressView.y + d.y * 100.f };
        seg.knot1 = target;
        seg.knot2 = target;
        KT_Point o, t;
        toFractions(seg, o, t);
        const float w = hitT;
        A.rightFraction
            = clamp01(KT_Point { A.rightFraction.x + (o.x - A.rightFraction.x) * (1.f - w),
                A.rightFraction.y + (o.y - A.rightFraction.y) * (1.f - w) });
        B.leftFraction = clamp01(KT_Point { B.leftFraction.x + (t.x - B.leftFraction.x) * w,
            B.leftFraction.y + (t.y - B.leftFraction.y) * w });
        break;
    }
    case kToolHandles:
        KT_STD::debugPrint("handles not implemented yet");
        break;
    default:
        break;
    }
}

// ---- drawing ------------------------------------------------------------------------------------

bool KT_UnorderedSplineEditor::setSlotOrNamedColour(
    KT_Context& context, int32_t slot, const char* fallback)
{
    return KT_setSlotOrNamedColour(context, *this, slot, editorViewMan(), fallback);
}

void KT_UnorderedSplineEditor::draw(KT_Context& context)
{
    if (drawSuppressed == 0)
        drawBody(context);
}

void KT_UnorderedSplineEditor::drawBody(KT_Context& context)
{
    const KT_Rect& b = getBounds();
    if (KT_Graphic* picture = getSlotGraphic(kBackgroundGraphic))
        picture->draw(&context, b, 1.f, 0.f, 1.f, nullptr, nullptr);
    if (KT_NamedColour* background = getSlotColour(kBackground)) {
        context.setColourAt(background, 0.f);
        context.fillRect(b);
    }
    if (KT_NamedColour* border = getSlotColour(kBorder)) {
        context.setColourAt(border, 0.f);
        context.frameRect({ b.x + 0.5f, b.y + 0.5f, b.w - 1.f, b.h - 1.f }, 1.f);
    }
    drawCurves(context);
    drawPoints(context);
    if (draggingMode == kRubberBand) {
        KT_Rect band = KT_Rect::fromPoints(pressView, dragView);
        band.intersect(b);
        if (!setSlotOrNamedColour(context, kSelectRect, nullptr))
            context.setColourRGBA(0.f, 0.7f, 0.3f, 0.2f);
        context.fillRect(band);
    }
}

void KT_UnorderedSplineEditor::drawCurves(KT_Context& context)
{
    const int32_t n = count();
    if (n < 2 || !(getLength() > 0.f))
        return;
    const KT_Rect r = getCurveRect();
    sortedIndices(mOrder);
    for (int32_t k = 0; k + 1 < n; ++k) {
        const int32_t ia = mOrder[size_t(k)];
        const int32_t ib = mOrder[size_t(k + 1)];
        const SplineSegment v = getSegmentBetween(ia, ib, true);
        if (v.end.x < r.x || v.start.x > r.x + r.w)
            continue;
        const SplinePoint& a = points.points[ia];
        const SplinePoint& b = points.points[ib];
        if (a.id == hiliteA && b.id == hiliteB && (hiliteA != 0 || hiliteB != 0))
            setSlotOrNamedColour(context, kLineHilite, "white");
        else if (a.selected != 0 && b.selected != 0)
            setSlotOrNamedColour(context, kLineSelect, "orange");
        else
            setSlotOrNamedColour(context, kLine, "green");
        if (std::trunc(v.end.x - v.start.x) > 1.f) {
            KT_sampleSplineAcross(v, r.x, r.x + r.w, mPolyline);
            if (mPolyline.size() >= 2)
                context.strokePolyline(mPolyline.data(), int(mPolyline.size()), lineWidth, false);
        } else {
            context.drawLine(v.start, v.end, lineWidth);
        }
    }
}

void KT_UnorderedSplineEditor::drawPoints(KT_Context& context)
{
    const int32_t n = count();
    if (n == 0 || !(getLength() > 0.f))
        return;
    const KT_Rect r = getCurveRect();
    sortedIndices(mOrder);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t i = mOrder[size_t(k)];
        const SplinePoint& p = points.points[i];
        const KT_Point v = curveToView({ p.x, p.y }, 0.f);
        if (v.x < r.x - dotRadius || v.x > r.x + r.w + dotRadius)
            continue;
        const bool qualifies = handleFilter == 0 || (handleFilter == 1 && p.selected != 0);
        if (showHandles != 0 && qualifies) {
            setSlotOrNamedColour(context, kKnots, "trans white");
            for (int32_t side = 0; side < 2; ++side) {
                const bool rightSide = side == 1;
                if ((!rightSide && k == 0) || (rightSide && k == n - 1))
                    continue;
                const int32_t other = mOrder[size_t(rightSide ? k + 1 : k - 1)];
                const SplinePoint& o = points.points[other];
                if (o.x == p.x || o.y == p.y)
                    continue;
                const KT_Point h = getHandlePosition(i, rightSide, true);
                context.drawLine(v, h, lineWidth * 0.5f);
                context.frameCircle(h, dotRadius, 1.f);
            }
        }
        if (p.selected != 0 ? setSlotOrNamedColour(context, kDotSelect, "orange")
                            : setSlotOrNamedColour(context, kDot, "green"))
            context.fillCircle(v, dotRadius);
    }
}
