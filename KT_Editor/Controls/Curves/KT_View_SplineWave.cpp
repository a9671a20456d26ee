#include "KT_Editor/Controls/Curves/KT_View_SplineWave.h"

#include "KT_Editor/Control/KT_ControlLook.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Drawing/KT_SplineDrawing.h"

#include "KT_Editor/Control/KT_ControlRegistry.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kSplineBlockTypes[] = { kPortComplex };
constexpr int32_t kSplineZoomTypes[] = { kPortContinuous };
constexpr KT_PortDefinition kSplineWavePorts[] = {
    { 0, "Spline", 1, kSplineBlockTypes },
    { 1, "ZoomX", 1, kSplineZoomTypes },
};
constexpr KT_SlotName kSplineWaveColourSlots[]
    = { "Background", "Border", "Grid", "Loop", "Line", "Dot", "LineSelect", "DotSelect" };
constexpr KT_SlotName kSplineWaveGraphicSlots[] = { "GSwitchBackground" };

float clamp01(float v)
{
    return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}

KT_Point plus(const KT_Point& a, const KT_Point& b)
{
    return { a.x + b.x, a.y + b.y };
}

float distance(const KT_Point& a, const KT_Point& b)
{
    return KT_Point { a.x - b.x, a.y - b.y }.length();
}

/** The segment's four points through `map`. */
template <typename Map> SplineSegment mapped(const SplineSegment& seg, Map map)
{
    SplineSegment out = seg;
    out.start = map(seg.start);
    out.knot1 = map(seg.knot1);
    out.knot2 = map(seg.knot2);
    out.end = map(seg.end);
    return out;
}

} // namespace

KT_DEFINE_CONTROL_TYPE(
    KT_SplineWaveEditor, "SplineWave", 256.f, 64.f, 17, false, "SplineWave", true)

KT_SplineWaveEditor::KT_SplineWaveEditor(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 2, kSplineWavePorts, 0, nullptr, 8, kSplineWaveColourSlots, 1,
        kSplineWaveGraphicSlots, false);
    KT_adoptControlType(*this);

    previewSegment.start = { 0.f, 0.f };
    previewSegment.knot1 = { 0.f, 1.f };
    previewSegment.knot2 = { 0.f, 1.f };
    previewSegment.end = { 1.f, 0.f };

    // A check of the solver on the hump, for the log.
    for (const float x : { 0.f, 0.1f, 0.5f, 0.7f, 0.999f }) {
        const float t = previewSegment.solveTForX(x, -1.f);
        KT_STD::debugPrint("testT %f in %d", double(previewSegment.getPoint(t).x),
            SplineSegment::lastSolveEvaluations());
    }
    float previous = 0.f;
    for (int32_t i = 0; i < 100; ++i) {
        const float x = float(i) / 99.f;
        const float t = previewSegment.solveTForX(x, previous);
        KT_STD::debugPrint("X %f -> %f in %d, from %f", double(x),
            double(previewSegment.getPoint(t).x), SplineSegment::lastSolveEvaluations(),
            double(previous));
        previous = t;
    }

    previewSegment.flags = SplineSegment::kCubic;
    Splines.insertCurve(0, &previewSegment, 1);
    for (int32_t i = 0; i < 3; ++i)
        Splines.insertSegments(0, 1, &previewSegment, 1);
}

KT_SplineWaveEditor::~KT_SplineWaveEditor() = default;

// ---- geometry -----------------------------------------------------------------------------------

KT_Rect KT_SplineWaveEditor::getCurveRect() const
{
    const KT_Rect& b = getBounds();
    return { b.x + 10.f, b.y + 10.f, b.w - 20.f, b.h - 20.f - bottomMargin };
}

KT_Point KT_SplineWaveEditor::curveToView(const KT_Point& point, float length) const
{
    const float l = length == 0.f ? Splines.getLength(currentCurve) : length;
    const KT_Rect r = getCurveRect();
    return { (point.x / l - viewXMin) * r.w / (viewXMax - viewXMin) + r.x,
        (1.f - point.y) * r.h + r.y };
}

KT_Point KT_SplineWaveEditor::viewToCurve(const KT_Point& point, float length) const
{
    const float l = length == 0.f ? Splines.getLength(currentCurve) : length;
    const KT_Rect r = getCurveRect();
    return { ((point.x - r.x) / r.w * (viewXMax - viewXMin) + viewXMin) * l,
        1.f - (point.y - r.y) / r.h };
}

// ---- input --------------------------------------------------------------------------------------

bool KT_SplineWaveEditor::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    if ((modifiers & kSecondary) != 0) {
        KT_ViewMan* viewMan = editorViewMan();
        if (viewMan == nullptr)
            return true;
        viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
        if (Splines.countSelectedPoints(currentCurve) != 0)
            viewMan->addMenuItem(0, kCommandDeleteSelected, "delete selected", 0, 0, nullptr);
        viewMan->showMenu();
        return true;
    }

    draggingMode = findDraggingMode(point);
    if (draggingMode == kNone)
        return false;

    const bool shift = (modifiers & kShift) != 0;
    const int32_t i = hitSegment;
    SplineSegment* seg = Splines.segments;
    auto clearAll = [this] {
        for (SplineSegment& s : Splines.segments)
            s.selection = 0;
    };
    if (i >= 0 && i < SplineContainer::kMaxSegments) {
        if (draggingMode == kCurveStart) {
            const bool hasLeft = i > 0 && !seg[i - 1].endOfCurve();
            if ((seg[i].selection & SplineSegment::kStartSelected) == 0) {
                if (!shift)
                    clearAll();
                seg[i].selection |= SplineSegment::kStartSelected;
                if (hasLeft)
                    seg[i - 1].selection |= SplineSegment::kEndSelected;
            } else if (shift) {
                seg[i].selection &= uint8_t(~SplineSegment::kStartSelected);
                if (hasLeft)
                    seg[i - 1].selection &= uint8_t(~SplineSegment::kEndSelected);
            }
        } else if (draggingMode == kPoint) {
            const bool hasRight = !seg[i].endOfCurve() && i < SplineContainer::kMaxSegments - 1;
            if ((seg[i].selection & SplineSegment::kEndSelected) == 0) {
                if (!shift)
                    clearAll();
                seg[i].selection |= SplineSegment::kEndSelected;
                if (hasRight)
                    seg[i + 1].selection |= SplineSegment::kStartSelected;
            } else if (shift) {
                seg[i].selection &= uint8_t(~SplineSegment::kEndSelected);
                if (hasRight)
                    seg[i + 1].selection &= uint8_t(~SplineSegment::kStartSelected);
            }
        } else if (!shift) {
            clearAll();
        }
    }
    logSelection();
    dragStart = viewToCurve(point, 0.f);
    dragBackup = Splines;
    redrawSelf();
    return true;
}

void KT_SplineWaveEditor::logSelection() const
{
    const int32_t s = Splines.getCurve(currentCurve);
    if (s < 0)
        return;
    const int32_t n = Splines.getNumSegments(currentCurve);
    for (int32_t k = 0; k < n && s + k < SplineContainer::kMaxSegments; ++k) {
        if (Splines.segments[s + k].selection & SplineSegment::kStartSelected)
            KT_STD::debugPrint("Seg %d - start", k);
        if (Splines.segments[s + k].selection & SplineSegment::kEndSelected)
            KT_STD::debugPrint("Seg %d - end", k);
    }
}

int32_t KT_SplineWaveEditor::findDraggingMode(const KT_Point& point)
{
    const KT_Rect r = getCurveRect();
    const KT_Rect rectWithPoints { r.x - 5.f, r.y - 5.f, r.w + 10.f, r.h + 10.f };
    if (!rectWithPoints.contains(point))
        return kNone;
    KT_STD::debugPrint("rectWithPoints.pointInside(inPoint)");

    const int32_t s = Splines.getCurve(currentCurve);
    const int32_t n = s < 0 ? 0 : Splines.getNumSegments(currentCurve);
    const float length = Splines.getLength(currentCurve);
    int32_t mode = kNone;
    if (length > 0.f) {
        float best = kHitDistance;
        for (int32_t k = 0; k < n && s + k < SplineContainer::kMaxSegments; ++k) {
            const SplineSegment& seg = Splines.segments[s + k];
            const auto test = [&](const KT_Point& p, int32_t hitMode, bool tieWins) {
                const float d = distance(curveToView(p, 0.f), point);
                if (d < best || (tieWins && d == best)) {
                    best = d;
                    mode = hitMode;
                    hitSegment = s + k;
                }
            };
            test(seg.start, kCurveStart, false);
            test(seg.end, kPoint, false);
            if (seg.type() == SplineSegment::kCubic) {
                test(seg.knot1, kKnot1, true);
                test(seg.knot2, kKnot2, true);
            }
        }
        // Inside a curve every joint is the end of its left segment.
        if (mode == kCurveStart && hitSegment != s) {
            mode = kPoint;
            --hitSegment;
        }
    }
    KT_STD::debugPrint("nextDraggingMode %d", mode);
    return mode;
}

void KT_SplineWaveEditor::mouseDrag(const KT_Point& point, uint32_t /*modifiers*/)
{
    const bool slotOk = hitSegment >= 0 && hitSegment < SplineContainer::kMaxSegments;
    switch (draggingMode) {
    case kCurveStart:
        if (slotOk) {
            SplineSegment work = dragBackup.segments[hitSegment];
            if (work.start.x != 0.f)
                KT_STD::debugPrint("dragStartPoint work.x != 0.f");
            const KT_Point inCurve = viewToCurve(point, 0.f);
            KT_STD::debugPrint("inCurve.y %f", double(inCurve.y));
            work.moveStartTo({ 0.f, clamp01(inCurve.y) });
            Splines.segments[hitSegment] = work;
        }
        break;
    case kPoint: {
        Splines = dragBackup;
        const KT_Point c = viewToCurve(point, 0.f);
        const KT_Point d { c.x - dragStart.x, c.y - dragStart.y };
        if (d.length() != 0.f)
            moveSelection(d);
        break;
    }
    case kKnot1:
    case kKnot2:
        if (slotOk) {
            SplineSegment& seg = Splines.segments[hitSegment];
            KT_Point c = viewToCurve(point, 0.f);
            c.y = clamp01(c.y);
            c.x = std::min(std::max(c.x, seg.start.x), seg.end.x);
            (draggingMode == kKnot1 ? seg.knot1 : seg.knot2) = c;
        }
        break;
    default:
        break;
    }
    const KT_Rect& b = getBounds();
    const KT_Point rel { b.w > 0.f ? clamp01((point.x - b.x) / b.w) : 0.f,
        b.h > 0.f ? clamp01(1.f - (point.y - b.y) / b.h) : 0.f };
    previewSegment.knot1 = rel;
    previewSegment.knot2 = rel;
    redrawSelf();
}

bool KT_SplineWaveEditor::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    if (menuId == KT_ViewMan::kMenuOwn && item->command == kCommandDeleteSelected) {
        deleteSelected();
        redrawSelf();
        return true;
    }
    if (menuId == KT_ViewMan::kMenuEdit && item->command == 16)
        return true;
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

// ---- edits --------------------------------------------------------------------------------------

void KT_SplineWaveEditor::deleteSelected()
{
    const int32_t s = Splines.getCurve(currentCurve);
    if (s < 0)
        return;
    const int32_t passes = Splines.getNumSegments(currentCurve) + 1;
    int32_t p = 0;
    for (int32_t pass = 0; pass < passes; ++pass) {
        const int32_t segs = Splines.getNumSegments(currentCurve);
        int32_t j = p;
        for (; j <= segs; ++j) {
            const bool selected = j == 0
                ? Splines.isPointSelected(currentCurve, 0, SplineSegment::kStartSelected)
                : Splines.isPointSelected(currentCurve, j - 1, SplineSegment::kEndSelected);
            if (selected)
                break;
        }
        if (j > segs)
            break;
        if (Splines.removePoint(currentCurve, j)) {
            // The segment that took over the removed point's place starts at the point before it:
            // its start mark follows that point's selection.
            if (j >= 1) {
                const int32_t slot = Splines.getSegment(currentCurve, j - 1);
                if (slot >= 0 && slot < SplineContainer::kMaxSegments
                    && !Splines.segments[slot].endOfData() && j - 1 < segs - 1) {
                    const bool before = j == 1
                        ? Splines.isPointSelected(currentCurve, 0, SplineSegment::kStartSelected)
                        : Splines.isPointSelected(currentCurve, j - 2, SplineSegment::kEndSelected);
                    uint8_t& sel = Splines.segments[slot].selection;
                    sel = before ? uint8_t(sel | SplineSegment::kStartSelected)
                                 : uint8_t(sel & ~SplineSegment::kStartSelected);
                }
            }
            p = j;
        } else {
            p = j + 1;
        }
    }
}

void KT_SplineWaveEditor::removeSlot(int32_t slot)
{
    if (slot < 0 || slot >= SplineContainer::kMaxSegments)
        return;
    const bool wasFull = Splines.segmentsUsed() >= SplineContainer::kMaxSegments;
    for (int32_t i = slot; i < SplineContainer::kMaxSegments - 1; ++i)
        Splines.segments[i] = Splines.segments[i + 1];
    Splines.segments[SplineContainer::kMaxSegments - 1] = SplineSegment();
    if (wasFull)
        Splines.segments[SplineContainer::kMaxSegments - 1].flags = SplineSegment::kEndOfData;
}

void KT_SplineWaveEditor::moveSelection(const KT_Point& d)
{
    constexpr uint8_t kStartSel = SplineSegment::kStartSelected;
    constexpr uint8_t kEndSel = SplineSegment::kEndSelected;
    const int32_t s = Splines.getCurve(currentCurve);
    if (s < 0)
        return;
    int32_t n = Splines.getNumSegments(currentCurve);
    n = std::min(n, SplineContainer::kMaxSegments - s);
    if (n <= 0)
        return;
    const float length = Splines.getLength(currentCurve);
    SplineSegment* seg = Splines.segments;

    if (seg[s].selection & kStartSel) {
        seg[s].start.x = 0.f;
        seg[s].start.y = clamp01(seg[s].start.y + d.y);
    }

    if (d.x > 0.f) {
        for (int32_t k = n - 1; k >= 1; --k) {
            const int32_t b = s + k;
            const int32_t a = b - 1;
            if (b >= s + n || (seg[b].selection & kStartSel) == 0)
                continue;
            const float x = seg[b].start.x + d.x;
            if (x <= seg[b].end.x) {
                seg[b].start = plus(seg[b].start, d);
                seg[b].knot1 = plus(seg[b].knot1, d);
                seg[b].clampY();
                seg[b].applyType();
                seg[a].end = seg[b].start;
                seg[a].knot2 = plus(seg[a].knot2, d);
                seg[a].clampY();
                seg[a].applyType();
            } else if (x <= length) {
                // The joint passes the points to its right: A reaches to B's end, and the
                // segment the joint lands in is split there.
                const KT_Point joint = plus(seg[b].start, d);
                const KT_Point jointKnot1 = plus(seg[b].knot1, d);
                const KT_Point leftKnot2 = plus(seg[a].knot2, d);
                seg[a].knot2 = seg[b].knot2;
                seg[a].end = seg[b].end;
                seg[a].selection
                    = uint8_t((seg[a].selection & kStartSel) | (seg[b].selection & kEndSel));
                seg[a].applyType();
                int32_t c = b + 1;
                while (c < s + n - 1 && seg[c].end.x < x) {
                    seg[c - 1] = seg[c];
                    ++c;
                }
                const SplineSegment target = seg[c];
                SplineSegment left, right;
                target.split(target.solveTForX(x, -1.f), left, right);
                left.end = joint;
                left.knot2 = leftKnot2;
                left.flags &= uint8_t(~(SplineSegment::kEndOfCurve | SplineSegment::kEndOfData));
                left.selection = uint8_t((target.selection & kStartSel) | kEndSel);
                right.start = joint;
                right.knot1 = jointKnot1;
                right.selection = uint8_t(kStartSel | (target.selection & kEndSel));
                left.applyType();
                right.applyType();
                seg[c - 1] = left;
                seg[c] = right;
            } else {
                // Past the curve's end: the joint goes.
                seg[a].knot2 = seg[b].knot2;
                seg[a].end = seg[b].end;
                seg[a].selection
                    = uint8_t((seg[a].selection & kStartSel) | (seg[b].selection & kEndSel));
                if (seg[b].endOfCurve())
                    seg[a].flags |= SplineSegment::kEndOfCurve;
                seg[a].applyType();
                removeSlot(b);
                --n;
            }
        }
    } else {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t g = s + i;
            if ((seg[g].selection & kEndSel) == 0)
                continue;
            const float x = seg[g].end.x + d.x;
            if (seg[g].endOfCurve() || g + 1 >= SplineContainer::kMaxSegments) {
                // The curve's end keeps its x, so the curve keeps its length.
                seg[g].end.y += d.y;
                seg[g].knot2.y += d.y;
                seg[g].applyType();
            } else if (x >= seg[g].start.x) {
                seg[g].end = plus(seg[g].end, d);
                seg[g].knot2 = plus(seg[g].knot2, d);
                seg[g].clampY();
                seg[g].applyType();
                seg[g + 1].start = seg[g].end;
                seg[g + 1].knot1 = plus(seg[g + 1].knot1, d);
                seg[g + 1].clampY();
                seg[g + 1].applyType();
            } else if (x >= 0.f) {
                // The point passes the points to its left: the next segment reaches back to this
                // one's start, and the segment the point lands in is split there.
                const KT_Point point = plus(seg[g].end, d);
                const KT_Point pointKnot2 = plus(seg[g].knot2, d);
                const KT_Point nextKnot1 = plus(seg[g + 1].knot1, d);
                seg[g + 1].start = seg[g].start;
                seg[g + 1].knot1 = seg[g].knot1;
                seg[g + 1].selection
                    = uint8_t((seg[g + 1].selection & kEndSel) | (seg[g].selection & kStartSel));
                seg[g + 1].applyType();
                int32_t c = g - 1;
                while (c > s && seg[c].start.x > x) {
                    seg[c + 1] = seg[c];
                    --c;
                }
                const SplineSegment target = seg[c];
                SplineSegment left, right;
                target.split(target.solveTForX(x, -1.f), left, right);
                left.end = point;
                left.knot2 = pointKnot2;
                left.flags &= uint8_t(~(SplineSegment::kEndOfCurve | SplineSegment::kEndOfData));
                left.selection = uint8_t((target.selection & kStartSel) | kEndSel);
                right.start = point;
                right.knot1 = nextKnot1;
                right.flags &= uint8_t(~(SplineSegment::kEndOfCurve | SplineSegment::kEndOfData));
                right.selection = uint8_t(kStartSel | (target.selection & kEndSel));
                left.applyType();
                right.applyType();
                seg[c] = left;
                seg[c + 1] = right;
            } else {
                KT_STD::debugPrint("newX < 0.f %f", double(x));
                seg[g + 1].start = seg[g].start;
                seg[g + 1].knot1 = seg[g].knot1;
                seg[g + 1].selection
                    = uint8_t((seg[g + 1].selection & kEndSel) | (seg[g].selection & kStartSel));
                seg[g + 1].applyType();
                removeSlot(g);
                --n;
                --i; // slot g now holds the next segment
            }
        }
    }
}

// ---- drawing ------------------------------------------------------------------------------------

bool KT_SplineWaveEditor::setSlotOrNamedColour(
    KT_Context& context, int32_t slot, const char* fallback)
{
    return KT_setSlotOrNamedColour(context, *this, slot, editorViewMan(), fallback);
}

void KT_SplineWaveEditor::draw(KT_Context& context)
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
    if (!setSlotOrNamedColour(context, kLine, nullptr))
        context.setColourRGBA(0.f, 0.f, 0.f, 1.f);
    drawCurve(0, context);
    if (!setSlotOrNamedColour(context, kDot, nullptr))
        context.setColourRGBA(0.f, 1.f, 0.f, 1.f);
    drawPoints(0, context);
}

void KT_SplineWaveEditor::strokePolyline(KT_Context& context)
{
    if (mPolyline.size() >= 2)
        context.strokePolyline(mPolyline.data(), int(mPolyline.size()), lineWidth, false);
}

void KT_SplineWaveEditor::drawCurve(int32_t curve, KT_Context& context)
{
    const int32_t s = Splines.getCurve(curve);
    if (s < 0)
        return;
    const int32_t n = Splines.getNumSegments(curve);
    const float length = Splines.getLength(curve);
    if (!(length > 0.f))
        return;
    const KT_Rect r = getCurveRect();
    const auto map = [&](const KT_Point& p) { return curveToView(p, length); };
    for (int32_t k = 0; k < n && s + k < SplineContainer::kMaxSegments; ++k) {
        const SplineSegment v = mapped(Splines.segments[s + k], map);
        if (v.end.x < r.x || v.start.x > r.x + r.w)
            continue;
        const float w = std::trunc(v.end.x - v.start.x);
        if (w > 1.f) {
            KT_sampleSplineAcross(v, r.x, r.x + r.w, mPolyline);
            strokePolyline(context);
        } else {
            context.drawLine(v.start, v.end, lineWidth);
        }
    }
}

void KT_SplineWaveEditor::drawPoints(int32_t curve, KT_Context& context)
{
    const int32_t s = Splines.getCurve(curve);
    if (s < 0)
        return;
    const int32_t n = Splines.getNumSegments(curve);
    const float length = Splines.getLength(curve);
    if (!(length > 0.f))
        return;
    const KT_Rect r = getCurveRect();
    const auto map = [&](const KT_Point& p) { return curveToView(p, length); };
    for (int32_t k = 0; k < n && s + k < SplineContainer::kMaxSegments; ++k) {
        const SplineSegment& raw = Splines.segments[s + k];
        const SplineSegment v = mapped(raw, map);
        if (v.end.x < r.x || v.start.x > r.x + r.w)
            continue;
        if (raw.type() == SplineSegment::kCubic) {
            if (!setSlotOrNamedColour(context, kDot, nullptr))
                context.setColourRGBA(0.f, 1.f, 0.f, 1.f);
            context.drawLine(v.start, v.knot1, lineWidth * 0.5f);
            context.drawLine(v.end, v.knot2, lineWidth * 0.5f);
            context.frameCircle(v.knot1, dotRadius, 1.f);
            context.frameCircle(v.knot2, dotRadius, 1.f);
        }
        const bool startSel = (raw.selection & SplineSegment::kStartSelected) != 0;
        if (startSel ? setSlotOrNamedColour(context, kDotSelect, "orange")
                     : setSlotOrNamedColour(context, kDot, "green"))
            context.fillCircle(v.start, dotRadius);
        if (k == n - 1) {
            const bool endSel = (raw.selection & SplineSegment::kEndSelected) != 0;
            if (endSel ? setSlotOrNamedColour(context, kDotSelect, "orange")
                       : setSlotOrNamedColour(context, kDot, "green"))
                context.fillCircle(v.end, dotRadius);
        }
    }
}

void KT_SplineWaveEditor::drawSegmentInRect(
    const SplineSegment& segment, const KT_Rect& rect, KT_Context& context)
{
    const auto map = [&](const KT_Point& p) {
        return KT_Point { rect.x + p.x * rect.w, rect.y + (1.f - p.y) * rect.h };
    };
    const SplineSegment v = mapped(segment, map);
    context.fillCircle(v.start, dotRadius);
    context.fillCircle(v.end, dotRadius);
    context.frameCircle(v.knot1, dotRadius, 1.f);
    context.frameCircle(v.knot2, dotRadius, 1.f);
}

void KT_SplineWaveEditor::drawSegmentPolyline(
    const SplineSegment& segment, const KT_Rect& rect, KT_Context& context)
{
    const auto map = [&](const KT_Point& p) {
        return KT_Point { rect.x + p.x * rect.w, rect.y + (1.f - p.y) * rect.h };
    };
    const SplineSegment v = mapped(segment, map);
    KT_sampleSplineAcross(v, rect.x, rect.x + rect.w, mPolyline);
    strokePolyline(context);
}
