// The wave-set editor's two blocks as the module side hands them over (a preset, host state):
// the first byte picks the mode, the Select value and the sizes the parameters declare (the
// block's own, less, or more); the rest is the Curve block, then the table block. Whatever the
// bytes hold, the point count stays within 4..32, previews and drawing stay inside their
// buffers, and the edit commands and set operations run on what was taken.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KT_Editor/Controls/Curves/KT_View_MultiOrder.h"
#include "KT_Editor/Controls/Curves/KT_View_MultiPoint.h"
#include "tests/editor/MultiPointRig.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    if (size > 40000)
        return 0;
    ZarnFuzz::ByteReader in(data, size);
    const uint8_t flags = in.byte();
    const uint8_t select = in.byte();
    const std::string rest = in.rest();
    static const int32_t kSizes[] = { 8196, 4000, 8200, 9000 };
    static const int32_t kTableSizes[] = { 8192, 4096, 8192, 10000 };
    const int32_t curveBytes = kSizes[flags & 3];
    const int32_t tableBytes = kTableSizes[(flags >> 2) & 3];

    MultiPointRig::Editor e(curveBytes, tableBytes);
    KT_View_MultiOrder strip(&e.viewMan, { 0.f, 150.f, 200.f, 16.f });
    strip.setClient(e.mp);

    std::string curve = rest.substr(0, std::min(rest.size(), size_t(curveBytes)));
    curve.resize(size_t(curveBytes), '\0');
    std::string tables
        = rest.size() > size_t(curveBytes) ? rest.substr(size_t(curveBytes)) : std::string();
    tables.resize(size_t(tableBytes), '\0');
    e.deliver(e.curve, curve.data(), curve.size());
    e.deliver(e.tables, tables.data(), tables.size());
    e.setMode((flags >> 4) & 3);
    e.setValue(e.select, float(int8_t(select)) * 0.37f);

    const int32_t n = e.mp->getPointCount();
    if (n < KT_View_Multipoint::kMinPoints || n > KT_View_Multipoint::kMaxPoints)
        __builtin_trap();
    const int32_t current = e.mp->getCurrentWaveSet();
    if (current < 0 || current >= KT_View_Multipoint::kNumSets)
        __builtin_trap();

    for (int32_t tick = 0; tick < 16; ++tick)
        strip.timer();
    KT_AGG_Context context(240, 140);
    context.beginDraw();
    e.mp->draw(context);
    strip.draw(context);
    context.endDraw();

    if ((flags & 0x40) != 0) {
        for (const int32_t code : { 40, 45, 46, 50, 51, 52 }) {
            KT_MenuItem item;
            item.command = KT_View_Multipoint::commandId(code);
            e.mp->performMenu({}, KT_ViewMan::kMenuOwn, 1, &item);
        }
        e.mp->insertPoint(0.37f, 0.2f);
        e.mp->removePoint(1);
        e.mp->morphWaveSets(0, 15);
        e.mp->moveWaveSet(15, 0);
        e.mp->getPreview(3, 20);
    }
    // Drags over the whole plot and beyond.
    e.viewMan.eventRouter().handleMouseDown({ 5.f + float(select % 200), 30.f }, 0);
    e.viewMan.eventRouter().handleMouseDrag({ 400.f, -100.f });
    e.viewMan.eventRouter().handleMouseDrag({ -100.f, 400.f });
    e.viewMan.eventRouter().handleMouseUp({ 60.f, 60.f });
    if (e.mp->getPointCount() < 4 || e.mp->getPointCount() > 32)
        __builtin_trap();
    return 0;
}
