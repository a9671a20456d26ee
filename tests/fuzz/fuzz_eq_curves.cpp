// The equaliser band shapes and the four- and six-band views fed with values as a host's state
// may bring them: any float for position, gain, Q and scale, any point count up to a few
// hundred. No shape writes outside its array, and within sane magnitudes every point stays a
// number; the views take any value on any port and draw, drag and copy without harm.
//
// The input is read as steps of one operation byte and five 32-bit floats.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Controls/Graphs/KT_EQCurves.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Graphs/KT_View_EQ6_View.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "eq_curves: %s\n", what);
    __builtin_trap();
}

bool sane(float v, float limit)
{
    return std::isfinite(v) && std::abs(v) <= limit;
}

void runShape(int32_t op, ZarnFuzz::ByteReader& in)
{
    constexpr int32_t kGuard = 4;
    constexpr float kGuardValue = 12345.f;
    const int32_t count = int32_t(in.byte()) + int32_t(in.byte() & 1) * 256;
    const float p = in.float32(), g = in.float32(), q = in.float32();
    const float sx = in.float32(), sy = in.float32();
    std::vector<KT_Point> buffer(size_t(count + 2 * kGuard), { kGuardValue, kGuardValue });
    KT_Point* pts = buffer.data() + kGuard;
    KT_EQCurves::resetCurve(pts, count, 0.f, 0.f);
    switch (op % 7) {
    case 0:
        KT_EQCurves::addPeak(pts, count, p, g, q);
        break;
    case 1:
        KT_EQCurves::addLowShelf(pts, count, p, g, q);
        break;
    case 2:
        KT_EQCurves::addHighShelf(pts, count, p, g, q);
        break;
    case 3:
        KT_EQCurves::addLowPass(pts, count, p, g, q);
        break;
    case 4:
        KT_EQCurves::addHighPass(pts, count, p, g, q);
        break;
    case 5:
        KT_EQCurves::addBandPass(pts, count, p, g, q);
        break;
    default:
        KT_EQCurves::addBandShapeScaled(pts, count, p, g, q, int32_t(op / 7) % 8 - 1, sx, sy);
        break;
    }
    for (int32_t i = 0; i < kGuard; ++i)
        if (buffer[size_t(i)].y != kGuardValue
            || buffer[size_t(kGuard + count + i)].y != kGuardValue)
            fail("a shape wrote outside its array");
    const bool saneScale = op % 7 != 6 || (sx >= 1.0e-2f && sx <= 100.f && sane(sy, 100.f));
    if (sane(g, 1.0e6f) && saneScale)
        for (int32_t i = 0; i < count; ++i)
            if (!std::isfinite(pts[i].y))
                fail("a shape left a point that is not a number");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    ZarnFuzz::ByteReader in(data, size);

    KT_View_EQView four(nullptr, { 0.f, 0.f, 221.f, 117.f });
    KT_View_EQ6_View six(nullptr, { 0.f, 0.f, 221.f, 117.f });
    KT_AGG_Context context(240, 140);

    for (int32_t step = 0; step < 64 && !in.empty(); ++step) {
        const uint8_t op = in.byte();
        if (op < 128) {
            runShape(op, in);
            continue;
        }
        KT_View_EQBands& view = (op & 1) != 0 ? static_cast<KT_View_EQBands&>(six) : four;
        const int32_t port = int32_t(in.byte()) - 8;
        const float value = in.float32();
        const KT_Point point { in.float32(), in.float32() };
        switch ((op >> 1) % 6) {
        case 0:
            view.setParameterValue(port, &value);
            break;
        case 1:
            view.mouseDown(point, uint32_t(port) & 0xFu);
            break;
        case 2:
            view.mouseDrag(point, 0);
            break;
        case 3:
            view.mouseUp(point, 0);
            break;
        case 4: {
            KT_MenuItem item {};
            item.command = KT_View_EQBands::menuCommand(port & 0xF);
            view.performMenu(point, KT_ViewMan::kMenuOwn, 1, &item);
            break;
        }
        default:
            context.clear();
            context.beginDraw();
            view.draw(context);
            context.endDraw();
            view.timer();
            break;
        }
    }
    return 0;
}
