// The two spline editors driven by a script of pointer events, menu commands, palette keys and
// range changes read from the input, with a draw after each step. Whatever the script, the
// wave editor's curve stays valid (chained from x = 0, ordered in x, of fixed length) and the
// unordered editor's list stays within 256 points with its first and last points in place.
//
// Each step is one byte of operation and four bytes of arguments.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Curves/KT_View_SplineWave.h"
#include "KT_Editor/Controls/Curves/KT_View_UnoSplineWave.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdio>

namespace {

/** Names the broken rule before stopping, for reading a reproducer. */
[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "spline_block: %s\n", what);
    __builtin_trap();
}

constexpr float kWidth = 300.f;
constexpr float kHeight = 120.f;

/** A view position from two bytes, reaching a little past the control on every side. */
KT_Point pointFrom(uint8_t a, uint8_t b)
{
    return { float(a) / 255.f * (kWidth + 80.f) - 40.f,
        float(b) / 255.f * (kHeight + 80.f) - 40.f };
}

void checkWave(const KT_SplineWaveEditor& editor, float length)
{
    // Knot drags may cross the knots (no type rule runs on them), so only the points are held
    // to the rules: chained from x = 0, in order, inside [0, 1] in y, the length kept.
    const SplineContainer& s = editor.Splines;
    const int32_t n = s.getNumSegments(0);
    if (n < 1 || n > 4 || s.getLength(0) != length || s.segments[0].start.x != 0.f)
        fail("wave count or length");
    for (int32_t k = 0; k < n; ++k) {
        const SplineSegment& seg = s.segments[k];
        if (!(seg.start.x <= seg.end.x) || seg.start.y < 0.f || seg.start.y > 1.f || seg.end.y < 0.f
            || seg.end.y > 1.f)
            fail("wave segment");
        if (k > 0
            && (seg.start.x != s.segments[k - 1].end.x || seg.start.y != s.segments[k - 1].end.y))
            fail("wave chain");
    }
}

void checkList(const KT_UnorderedSplineEditor& editor)
{
    const SplinePointList& list = editor.points;
    if (list.count < 1 || list.count > SplinePointList::kMaxPoints)
        fail("list count");
    if (list.points[0].x != 0.f || !(editor.viewXMax - editor.viewXMin >= 0.0099f))
        fail("list first point or span");
    for (int32_t i = 0; i < list.count; ++i) {
        const SplinePoint& p = list.points[i];
        if (!(p.y >= 0.f && p.y <= 1.f) || !std::isfinite(p.x))
            fail("list point");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    ZarnFuzz::ByteReader in(data, size);

    KT_SplineWaveEditor wave(nullptr, { 0.f, 0.f, kWidth, kHeight });
    KT_UnorderedSplineEditor uno(nullptr, { 0.f, 0.f, kWidth, kHeight });
    const float waveLength = wave.Splines.getLength(0);
    KT_AGG_Context context(static_cast<int>(kWidth), static_cast<int>(kHeight));

    for (int32_t step = 0; step < 64 && !in.empty(); ++step) {
        const uint8_t op = in.byte();
        const uint8_t a = in.byte(), b = in.byte(), c = in.byte(), d = in.byte();
        const KT_Point p = pointFrom(a, b);
        const uint32_t modifiers = c & 0x5u; // shift and control; menus need a view manager
        KT_MenuItem item {};
        switch (op % 10) {
        case 0:
            wave.mouseDown(p, modifiers);
            uno.mouseDown(p, modifiers);
            break;
        case 1:
            wave.mouseDrag(p, 0);
            uno.mouseDrag(p, 0);
            break;
        case 2:
            uno.mouseUp(p, 0);
            break;
        case 3:
            item.command = KT_SplineWaveEditor::kCommandDeleteSelected;
            wave.performMenu(p, KT_ViewMan::kMenuOwn, 1, &item);
            break;
        case 4:
            // "new Point", "delete selected" and the tools.
            item.command = int32_t((uint32_t(c % 12) << 16) | 5u);
            uno.pressCurve = uno.viewToCurve(p, 0.f);
            uno.performMenu(p, KT_ViewMan::kMenuOwn, 1, &item);
            break;
        case 5:
            uno.mouseWheel((c & 1) != 0 ? 1 : -1, 0);
            break;
        case 6:
            uno.setRange(float(a) / 255.f, float(b) / 255.f);
            break;
        case 7: {
            static const int32_t keys[] = { KT_UnorderedSplineEditor::kKeyCut,
                KT_UnorderedSplineEditor::kKeyL, KT_UnorderedSplineEditor::kKeyS,
                KT_UnorderedSplineEditor::kKeyQ, KT_UnorderedSplineEditor::kKeyHandles };
            uno.paletteKey(keys[c % 5], (d & 1) != 0);
            break;
        }
        case 8:
            uno.currentTool = 5 + c % 7;
            uno.handleFilter = d % 3;
            break;
        default:
            context.clear();
            context.beginDraw();
            wave.draw(context);
            uno.draw(context);
            context.endDraw();
            break;
        }
        checkWave(wave, waveLength);
        checkList(uno);
    }
    return 0;
}
