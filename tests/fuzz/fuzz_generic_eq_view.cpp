// The configurable EQ view fed what reaches it from outside: port values as the module side, a
// preset or the host hand them (any float: not a number, infinities and huge values included),
// mode names as parameter texts give them, skin property texts and sizes, with pointer events
// and a draw after each step. Whatever the input, the view keeps at most eight bands of known
// kinds, its curves within their cap, and its edits inside their ranges.
//
// Each step is one byte of operation and the bytes its arguments take.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Controls/Graphs/KT_GenericEQ_View.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using View = KT_View_GenericEQ_View;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "generic_eq_view: %s\n", what);
    __builtin_trap();
}

std::string textFrom(ZarnFuzz::ByteReader& in, size_t limit)
{
    std::string text;
    const size_t length = in.byte() % limit;
    for (size_t i = 0; i < length; ++i) {
        const char c = char(in.byte());
        text.push_back(c == '\0' ? ' ' : c);
    }
    return text;
}

const char* const kPropertyNames[] = { "MeterLineWidth", "NeutralLineWidth", "HandleSize",
    "BandOutlineWidth", "HandleInactiveAlpha", "BandOutlineAlpha", "HandleHighlightAlpha",
    "BandOutlineCompleteEQ", "FontSize", "FontVOffset" };

void check(const View& eq)
{
    if (eq.getBandCount() < 0 || eq.getBandCount() > View::kMaxBands)
        fail("band count");
    for (int32_t k = 0; k < eq.getBandCount(); ++k)
        if (eq.getBandKind(k) < 0 || eq.getBandKind(k) > 5)
            fail("band kind");
    if (eq.pointCount() < 0 || eq.pointCount() > View::kMaxPoints)
        fail("point count");
    if (eq.getValueCurve().size() > size_t(View::kMaxPoints))
        fail("curve size");
    if (!std::isfinite(eq.scaleX()) || !(eq.scaleX() > 0.f) || !std::isfinite(eq.scaleY())
        || !(eq.scaleY() > 0.f))
        fail("scale");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    ZarnFuzz::ByteReader in(data, size);

    View eq(nullptr, { 4.f, 6.f, 221.f, 117.f });
    KT_AGG_Context context(500, 300);
    uint32_t pressModifiers = 0;
    int32_t steps = 0;
    while (!in.empty() && steps++ < 400) {
        switch (in.byte() % 8) {
        case 0: {
            const int32_t port = int32_t(in.byte() % View::kNumPorts);
            const float v = in.float32();
            eq.setParameterValue(port, &v);
            break;
        }
        case 1: {
            const int32_t id = int32_t(in.byte()) - 8;
            eq.addFilterConfigurationForName(id, textFrom(in, 40).c_str());
            break;
        }
        case 2:
            eq.selectEqMode(int32_t(in.byte()) - 8);
            break;
        case 3: {
            const char* name = kPropertyNames[in.byte() % 10];
            eq.setProperty(name, 0, textFrom(in, 24).c_str());
            break;
        }
        case 4: {
            // Sizes a skin could give, now and then far too wide.
            const uint8_t w = in.byte();
            const uint8_t h = in.byte();
            const float width = w == 255 ? 1e7f : float(w) * 4.f;
            eq.setBounds({ 4.f, 6.f, width, float(h) * 2.f });
            break;
        }
        case 5: {
            const KT_Point p { float(in.byte()) * 2.f - 20.f, float(in.byte()) - 10.f };
            const uint32_t modifiers = in.byte() & 0x0F;
            const int32_t band = eq.getSelected();
            if (band < 0) {
                pressModifiers = modifiers;
                eq.mouseDown(p, modifiers);
                break;
            }
            if ((modifiers & 1) != 0)
                eq.mouseUp(p, modifiers);
            else
                eq.mouseDrag(p, modifiers);
            // A primary-button drag of a band sets both of its values, inside their ranges,
            // whatever they were before.
            if (band < eq.getBandCount()
                && (pressModifiers & (View::kSecondary | View::kAlt)) == 0) {
                const float f = *eq.getStoredValue(View::kFreqPort + band);
                const float g = *eq.getStoredValue(View::kGainPort + band);
                if (!(f >= 0.f && f <= 100.f && g >= -24.f && g <= 24.f))
                    fail("dragged band out of range");
            }
            break;
        }
        case 6:
            eq.mouseDoubleClick({ float(in.byte()) * 2.f, float(in.byte()) }, 0);
            break;
        default:
            context.clear();
            eq.draw(context);
            break;
        }
        check(eq);
    }
    context.clear();
    eq.draw(context);
    check(eq);
    return 0;
}
