// The item list a module hands to a graphics scene: the input's bytes are the items (20 bytes
// each: x, y, graphic id, opacity, scale as the audio side writes them), the first byte picks the
// scene's size and whether the list runs backwards (a producer's broken end pointer). The scene
// draws the list twice into a context of its size with graphics in a few slots.
//
// Whatever the items say: nothing is read outside the list, every drawn rectangle is finite, and
// drawn plus skipped items never exceed the list.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Controls/Graphs/KT_View_GraphicsScene.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

/** A graphic that checks where it is asked to draw. */
class CheckedGraphic : public KT_Graphic {
public:
    CheckedGraphic(float width, float height)
        : KT_Graphic(nullptr, 0)
    {
        setWidth(width);
        setHeight(height);
    }
    void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation, float opacity,
        KT_Colour* colourA, KT_Colour* colourB) override
    {
        if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.w)
            || !std::isfinite(rect.h) || !(opacity >= 0.f && opacity <= 1.f))
            __builtin_trap();
        ++draws;
    }
    int draws = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    if (size > 40000)
        return 0;
    ZarnFuzz::ByteReader in(data, size);
    const uint8_t mode = in.byte();
    const float width = 1.f + float(mode & 0x3F) * 4.f;
    const bool reversed = (mode & 0x40) != 0;

    // The items exactly as the bytes lay them out; a partial item at the end is not part of
    // the list.
    const size_t count = size > 1 ? (size - 1) / sizeof(KT_GraphicsPlotterItem) : 0;
    std::vector<KT_GraphicsPlotterItem> items(count);
    if (count > 0)
        std::memcpy(items.data(), data + 1, count * sizeof(KT_GraphicsPlotterItem));
    KT_GraphicsPlotterList list { items.data(), items.data() + items.size() };
    if (reversed)
        list = { list.end, list.begin };

    ViewRig::RigAudioMan audio;
    ViewRig::RigView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_PluginInfo info;
    std::memset(info.productName, 0, sizeof info.productName);
    std::strncpy(info.productName, "FuzzScene", sizeof info.productName - 1);
    viewMan.setPluginInfo(info);
    const int32_t module = audio.addModule("Scene", "Scene");
    const int32_t parameter
        = audio.add(module, "Items", "Items", KT_PARAM_COMPLEX_DATA, 0.f, 16.f, 0.f);
    audio.records[parameter] = &list;
    view.initializeConnections(&viewMan);

    CheckedGraphic small(8.f, 8.f), large(300.f, 40.f), empty(0.f, 0.f);
    {
        KT_View_GraphicsPlotter scene(&viewMan, { 0.f, 0.f, width, 103.f });
        scene.connectParameterPort(0, view.getParameterInfo(parameter, false));
        scene.setGraphic(&small, 0);
        scene.setGraphic(&large, 7);
        scene.setGraphic(&empty, 19);
        KT_AGG_Context context(int(width), 103);
        for (int pass = 0; pass < 2; ++pass) {
            scene.draw(context);
            const int64_t seen = int64_t(scene.getDrawnItems()) + scene.getSkippedItems();
            if (seen > KT_View_GraphicsPlotter::readableItems(&list)
                || (reversed && count > 0 && seen != 0))
                __builtin_trap();
        }
        if (small.draws + large.draws + empty.draws > 2 * int(count))
            __builtin_trap();
    }
    viewMan.shutdown();
    return 0;
}
