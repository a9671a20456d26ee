// The graphics scene: graphic slots placed by a list of items from the audio side.

#include "KT_Editor/Controls/Graphs/KT_View_GraphicsScene.h"

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t kSceneTypes[] = { kPortComplex };
constexpr KT_PortDefinition kScenePorts[] = { { 0, "Scene", 1, kSceneTypes } };
constexpr KT_SlotName kSceneColourSlots[] = { "Background" };
constexpr KT_SlotName kSceneGraphicSlots[] = { "Graphic 1", "Graphic 2", "Graphic 3", "Graphic 4",
    "Graphic 5", "Graphic 6", "Graphic 7", "Graphic 8", "Graphic 9", "Graphic 10", "Graphic 11",
    "Graphic 12", "Graphic 13", "Graphic 14", "Graphic 15", "Graphic 16", "Graphic 17",
    "Graphic 18", "Graphic 19", "Graphic 20" };
static_assert(sizeof(kSceneGraphicSlots) / sizeof(kSceneGraphicSlots[0])
        == size_t(KT_View_GraphicsPlotter::kMaxNumGraphics),
    "one slot per graphic id");

/** View units beyond which an item's place or size is taken as garbage. */
constexpr float kMaxExtent = 1e6f;

} // namespace

KT_DEFINE_CONTROL_TYPE(
    KT_View_GraphicsPlotter, "GraphicsScene", 100.f, 103.f, 23, false, "Button", true)

KT_View_GraphicsPlotter::KT_View_GraphicsPlotter(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 1, kScenePorts, 0, nullptr, 1, kSceneColourSlots, kMaxNumGraphics,
        kSceneGraphicSlots, false);
    KT_adoptControlType(*this);
}

KT_Rect KT_View_GraphicsPlotter::itemRect(
    const KT_Rect& bounds, const KT_GraphicsPlotterItem& item, float gw, float gh)
{
    const float w = gw * item.scale;
    const float h = gh * item.scale;
    return { bounds.x + bounds.w * item.x - w * 0.5f, bounds.y + bounds.h * item.y - h * 0.5f, w,
        h };
}

int64_t KT_View_GraphicsPlotter::readableItems(const KT_GraphicsPlotterList* list)
{
    if (list == nullptr || list->begin == nullptr || list->end == nullptr
        || list->end < list->begin)
        return 0;
    const int64_t count = int64_t(list->end - list->begin);
    return count < kMaxItems ? count : kMaxItems;
}

void KT_View_GraphicsPlotter::draw(KT_Context& context)
{
    mDrawnItems = 0;
    mSkippedItems = 0;
    if (KT_NamedColour* background = getSlotColour(kBackground)) {
        context.setPaint(background);
        context.fillRect(mBounds);
    }
    const ParameterInfo* record = getParamInfo(kPortScene);
    KT_View_Interface* vi = viewInterface();
    // Only a data parameter's value is a list (any other answers a float).
    if (record == nullptr || vi == nullptr || !KT_isComplexType(record->type))
        return;
    const auto* list
        = static_cast<const KT_GraphicsPlotterList*>(vi->getParameterValuePointer(record->ParamID));
    const int64_t count = readableItems(list);
    for (int64_t i = 0; i < count; ++i) {
        const KT_GraphicsPlotterItem& item = list->begin[i];
        if (item.graphicId < 0 || item.graphicId >= kMaxNumGraphics) {
            // A producer's fault: the other items still draw.
            if (!mBadIdLogged)
                KT_STD::debugPrint("%s: scene item %d has graphic id %d, not 0..%d", getName(),
                    int(i), int(item.graphicId), int(kMaxNumGraphics - 1));
            mBadIdLogged = true;
            ++mSkippedItems;
            continue;
        }
        KT_Graphic* graphic = getSlotGraphic(item.graphicId);
        if (graphic == nullptr)
            continue;
        const KT_Rect r = itemRect(mBounds, item, graphic->getWidth(), graphic->getHeight());
        // Values no producer means (not finite, absurdly far or large) are skipped.
        const auto sane = [](float v) { return std::fabs(v) <= kMaxExtent; };
        if (!sane(r.x) || !sane(r.y) || !sane(r.w) || !sane(r.h) || std::isnan(item.opacity)) {
            ++mSkippedItems;
            continue;
        }
        graphic->draw(&context, r, 1.f, 0.f, std::clamp(item.opacity, 0.f, 1.f), nullptr, nullptr);
        ++mDrawnItems;
    }
}
