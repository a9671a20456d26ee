#include "KT_Editor/Controls/Graphs/KT_View_MultiDataGraph.h"

#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Control/KT_ControlRegistry.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Controls/Graphs/KT_GraphTrails.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int32_t kDataTypes[] = { kPortComplex };
constexpr int32_t kMeterTypes[] = { kPortMeter };
constexpr int32_t kContinuousTypes[] = { kPortContinuous };
constexpr KT_PortDefinition kMultiDataGraphPorts[] = {
    { 0, "RenderData", 1, kDataTypes },
    { 1, "RenderConfig", 1, kDataTypes },
    { 2, "DoUpdate", 1, kMeterTypes },
    { 3, "Blur", 1, kContinuousTypes },
};
constexpr KT_SlotName kMultiDataGraphColourSlots[] = { "Graph Colour 0", "Graph Colour 1",
    "Graph Colour 2", "Graph Colour 3", "Graph Colour 4", "Graph Colour 5", "Graph Colour 6",
    "Graph Colour 7", "Graph Colour 8", "Graph Colour 9", "Background", "Border", "Marks", "Grid" };
constexpr KT_SlotName kMultiDataGraphGraphicSlots[]
    = { "DataGraphBackground", "DataGraphAlphaMask" };
constexpr int32_t kMultiDataGraphNumPorts
    = int32_t(sizeof(kMultiDataGraphPorts) / sizeof(kMultiDataGraphPorts[0]));
static_assert(int32_t(sizeof(kMultiDataGraphColourSlots) / sizeof(kMultiDataGraphColourSlots[0]))
    == KT_View_MultiDataGraph::kColourSlots);

constexpr KT_GraphFamily kFamily = KT_GraphFamily::kMultiDataGraph;
/** Mapped coordinates stay within this many units of the layer: far-off points still point the
 *  right way, and the rasteriser never sees huge numbers. */
constexpr double kFarUnits = 1e5;

/** One axis's mapping to a 0..1 share of its range. */
struct AxisMap {
    AxisMap(float min, float max, bool logarithmic)
        : log(logarithmic)
        , lo(double(min))
        , range(min, max)
    {
        // An empty or broken linear range maps every value to its start, not to infinity.
        const double span = double(max) - double(min);
        inv = span != 0.0 && std::isfinite(span) ? 1.0 / span : 0.0;
    }
    double share(float v) const { return log ? range.share(double(v)) : (double(v) - lo) * inv; }

    bool log;
    double lo;
    double inv = 0.0;
    Plot::LogRange range;
};

double clampFar(double v)
{
    return std::clamp(v, -kFarUnits, kFarUnits);
}

} // namespace

KT_DEFINE_CONTROL_TYPE(
    KT_View_MultiDataGraph, "MultiDataGraph", 128.f, 128.f, 23, false, "MultiDataGraph", true)

KT_View_MultiDataGraph::KT_View_MultiDataGraph(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_FontControl(viewMan, bounds)
{
    setupSlots(0, kMultiDataGraphNumPorts, kMultiDataGraphPorts, 0, nullptr, kColourSlots,
        kMultiDataGraphColourSlots, 2, kMultiDataGraphGraphicSlots, true);
    KT_adoptControlType(*this);
    boundsChanged();
}

// The process-wide mode and its preference record belong to KT_GraphTrails, never to a graph.
KT_View_MultiDataGraph::~KT_View_MultiDataGraph() = default;

KT_Context* KT_View_MultiDataGraph::getTrailLayer() const
{
    return mTrailLayer.get();
}

// ---- ports and records ------------------------------------------------------------------------

bool KT_View_MultiDataGraph::connectParameterPort(int32_t index, const ParameterInfo* record)
{
    if (index == kBlurPort && record != nullptr && record->maxValue != kBlurMaximum) {
        KT_STD::debugPrint(
            "KT_View_MultiDataGraph::connectParameterPort %s Param 3 / %s is wrong type", getName(),
            record->longName);
        return false;
    }
    return KT_FontControl::connectParameterPort(index, record);
}

const void* KT_View_MultiDataGraph::readBlock(int32_t port, size_t bytes) const
{
    const KT_ParameterPort* p = getPort(port);
    KT_View_Interface* vi = viewInterface();
    if (p == nullptr || !p->isBound() || vi == nullptr)
        return nullptr;
    // A block is as long as its parameter's maximum says: a shorter one is not read.
    const ParameterInfo* info = vi->getParameterInfo(*p->parameter, false);
    if (info == nullptr || !KT_isComplexType(info->type) || !(info->maxValue >= float(bytes))) {
        if (!mBlockSizeLogged) {
            KT_STD::debugPrint(
                "KT_View_MultiDataGraph %s: block of port %d holds less than %d bytes", getName(),
                int(port), int(bytes));
            mBlockSizeLogged = true;
        }
        return nullptr;
    }
    return vi->getParameterValuePointer(*p->parameter);
}

Plot::RenderConfig KT_View_MultiDataGraph::readConfig() const
{
    const void* block = readBlock(kRenderConfigPort, sizeof(Plot::RenderConfig));
    return block != nullptr ? *static_cast<const Plot::RenderConfig*>(block)
                            : Plot::RenderConfig {};
}

const Plot::GraphList* KT_View_MultiDataGraph::readCurves() const
{
    const void* block = readBlock(kRenderDataPort, sizeof(const Plot::GraphList*));
    if (block == nullptr)
        return nullptr;
    const Plot::GraphList* list = nullptr;
    std::memcpy(&list, block, sizeof list);
    return list;
}

// ---- rendering --------------------------------------------------------------------------------

int32_t KT_View_MultiDataGraph::computePoints(const Plot::Graph& graph, KT_Point* points)
{
    const auto* xy = dynamic_cast<const Plot::Graph_XY*>(&graph);
    if (xy == nullptr || points == nullptr)
        return 0;
    mConfig = readConfig();
    const AxisMap mx(mConfig.xMin, mConfig.xMax, mConfig.logX != 0);
    const AxisMap my(mConfig.yMin, mConfig.yMax, mConfig.logY != 0);
    const double w = double(mBounds.w);
    const double h = double(mBounds.h);
    const double bottom = std::trunc(h - 2.0);
    size_t count = xy->points.size();
    if (count > size_t(kMaxPoints)) {
        if (!mCurveCutLogged)
            KT_STD::debugPrint("KT_View_MultiDataGraph %s: a curve of %d points is cut to %d",
                getName(), int(std::min(count, size_t(INT32_MAX))), int(kMaxPoints));
        mCurveCutLogged = true;
        count = size_t(kMaxPoints);
    }
    int32_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        const Plot::Graph_XY::Point& p = xy->points[i];
        const double px = mx.share(p.x) * (w - 4.0) + 2.0;
        const double py = bottom - my.share(p.y) * (h - 4.0);
        // A point without a place (NaN, a logarithm of a negative value) is left out.
        if (std::isnan(px) || std::isnan(py))
            continue;
        points[n++] = { float(clampFar(px)), float(clampFar(py)) };
    }
    return n;
}

bool KT_View_MultiDataGraph::drawGraphs(KT_Context& layer)
{
    if (!isPortBound(kRenderDataPort))
        return false;
    const Plot::GraphList* list = readCurves();
    if (list == nullptr)
        return false;
    if (mPoints.size() < size_t(kMaxPoints) + 1)
        mPoints.resize(size_t(kMaxPoints) + 1);
    // Each update starts from a known paint: the last one may name a colour that is gone.
    layer.setColour(0x000000FFu);
    const float h = mBounds.h;
    for (size_t i = 0; i < list->size(); ++i) {
        const auto* xy = dynamic_cast<const Plot::Graph_XY*>((*list)[i].get());
        if (xy == nullptr)
            continue;
        const int32_t n = computePoints(*xy, mPoints.data());
        if (n <= 0)
            return false;
        if (i < size_t(kColourSlots) && getSlotColour(int32_t(i)) != nullptr) {
            const int32_t c = xy->colour;
            // An index past the slots is an empty slot: opaque black.
            layer.setPaint(c >= 0 && c < kColourSlots ? getSlotColour(c) : nullptr);
        }
        const KT_Point* pts = mPoints.data();
        switch (xy->style) {
        case Plot::Graph_XY::kOpen:
            layer.strokePolyline(pts, n, 1.f, false);
            break;
        case Plot::Graph_XY::kClosed:
            layer.strokePolyline(pts, n, 1.f, true);
            break;
        case Plot::Graph_XY::kFilled:
            layer.fillPolygon(pts, n);
            layer.strokePolyline(pts, n, 1.f, false);
            break;
        case Plot::Graph_XY::kStems:
            for (int32_t k = 0; k < n; ++k)
                layer.drawLine({ pts[k].x, h + 2.f }, pts[k], 1.f);
            break;
        case Plot::Graph_XY::kBars:
            for (int32_t k = 0; k < n; ++k)
                layer.drawLine({ 0.f, pts[k].y }, pts[k], 1.f);
            break;
        default:
            break;
        }
    }
    return true;
}

float KT_View_MultiDataGraph::guiScale() const
{
    KT_ViewMan* viewMan = editorViewMan();
    const float s = viewMan != nullptr ? viewMan->getGuiScale() : 1.f;
    return s > 0.f && std::isfinite(s) ? s : 1.f;
}

void KT_View_MultiDataGraph::renderTrail()
{
    if (!isPortBound(kRenderDataPort))
        return;
    KT_ViewMan* viewMan = editorViewMan();
    if (mTrailLayer == nullptr) {
        if (viewMan == nullptr)
            return;
        mTrailLayer = viewMan->createOffscreenContext({ 0.f, 0.f, mBounds.w, mBounds.h });
        if (mTrailLayer == nullptr)
            return;
        mTrailLayer->clear();
    }
    const int32_t mode = KT_GraphTrails::readModePreference(viewMan, kFamily);
    KT_GraphTrails::ageTrail(*mTrailLayer, mode, true);
    mTrailLayer->setOrigin(0.f, 0.f);
    drawGraphs(*mTrailLayer);

    const KT_Graphic* mask = getSlotGraphic(kAlphaMaskGraphic);
    if (mask == nullptr)
        return;
    const int w = mTrailLayer->getWidth();
    const int h = mTrailLayer->getHeight();
    // The mask is drawn again only when its graphic or the layer's size changed.
    if (mMaskLayer == nullptr || mMaskSource != mask || mMaskLayer->getWidth() != w
        || mMaskLayer->getHeight() != h) {
        mMaskLayer = std::make_unique<KT_AGG_Context>(w, h);
        mMaskLayer->clear();
        const_cast<KT_Graphic*>(mask)->draw(
            mMaskLayer.get(), { 0.f, 0.f, float(w), float(h) }, 0.f, 0.f, 1.f, nullptr, nullptr);
        mMaskSource = mask;
    }
    mTrailLayer->maskFromContext(mMaskLayer.get(), 1.f, false);
}

void KT_View_MultiDataGraph::drawBackground(KT_Context& context)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (mBackgroundLayer == nullptr) {
        if (viewMan == nullptr)
            return;
        mBackgroundLayer = viewMan->createOffscreenContext({ 0.f, 0.f, mBounds.w, mBounds.h });
        if (mBackgroundLayer == nullptr)
            return;
    }
    KT_Context& layer = *mBackgroundLayer;
    layer.clear();
    if (KT_NamedColour* colour = getSlotColour(kBackground)) {
        layer.setPaint(colour);
        layer.fillRect({ 0.f, 0.f, mBounds.w, mBounds.h });
    }
    if (KT_Graphic* graphic = getSlotGraphic(kBackgroundGraphic)) {
        float blur = 0.f;
        if (isPortBound(kDoUpdatePort) && isPortBound(kBlurPort)) {
            const float* value = KT_PortValues(*this).getParameterValue(kBlurPort);
            blur = value != nullptr && std::isfinite(*value) ? *value * 0.1f : 0.f;
        }
        const float s = layer.getScale();
        const float gw = graphic->getWidth();
        const float gh = graphic->getHeight();
        const int pw = int(gw * s);
        const int ph = int(gh * s);
        if (pw >= 1 && ph >= 1 && pw <= 16384 && ph <= 16384) {
            if (mGraphicLayer == nullptr || mGraphicLayer->getWidth() != pw
                || mGraphicLayer->getHeight() != ph) {
                mGraphicLayer = std::make_unique<KT_AGG_Context>(pw, ph);
                mGraphicLayer->setScale(s, 0.f, 0.f);
            }
            mGraphicLayer->clear();
            graphic->draw(
                mGraphicLayer.get(), { 0.f, 0.f, gw, gh }, 0.f, 0.f, 1.f, nullptr, nullptr);
            if (blur > 0.f)
                mGraphicLayer->gaussianBlur(blur);
            mGraphicLayer->drawInto(
                &layer, { 0.f, 0.f, float(layer.getWidth()), float(layer.getHeight()) }, 0);
        }
    }
    const float s = context.getScale();
    layer.drawInto(&context, { mBounds.x * s, mBounds.y * s, mBounds.w * s, mBounds.h * s }, 0);
}

void KT_View_MultiDataGraph::drawMarks(KT_Context& context)
{
    const KT_NamedColour* colour = getSlotColour(kMarks);
    if (colour == nullptr)
        return;
    mConfig = readConfig();
    const float bx = mBounds.x;
    const float by = mBounds.y;
    const float w = mBounds.w;
    const float h = mBounds.h;
    auto markLines = [&](Plot::MarkSource* source, float min, float max, bool log, bool vertical) {
        if (source == nullptr)
            return;
        const AxisMap axis(min, max, log);
        source->begin(min, max);
        float value = 0.f;
        float weight = 0.f;
        for (int32_t i = 0; i < kMaxMarks && source->next(value, weight); ++i) {
            const double share = axis.share(value);
            // A mark outside the range would land on the controls around the graph.
            if (!(share >= 0.0 && share <= 1.0))
                continue;
            const float wgt = std::isfinite(weight) ? std::clamp(weight, 0.f, 1.f) : 0.f;
            context.setColourRGBA(
                colour->getRed(), colour->getGreen(), colour->getBlue(), colour->getAlpha() * wgt);
            if (vertical) {
                const float xv = bx + float(share) * w;
                context.drawLine({ xv, by }, { xv, by + h }, 1.f);
            } else {
                const float yv = by + float(share) * h;
                context.drawLine({ bx, yv }, { bx + w, yv }, 1.f);
            }
        }
    };
    const Plot::RenderConfig config = mConfig;
    markLines(config.xMarks.get(), config.xMin, config.xMax, config.logX != 0, true);
    markLines(config.yMarks.get(), config.yMin, config.yMax, config.logY != 0, false);
}

void KT_View_MultiDataGraph::draw(KT_Context& context)
{
    if (mFont != nullptr)
        context.setFont(mFont);
    context.setFontSize(mFontSize);
    KT_Context* target = mTrailLayer.get();
    KT_Rect rect { 0.f, 0.f, mBounds.w, mBounds.h };
    if (target == nullptr) {
        target = &context;
        rect = mBounds;
        renderTrail();
    }
    KT_NamedColour* background = getSlotColour(kBackground);
    KT_Graphic* graphic = getSlotGraphic(kBackgroundGraphic);
    if (background != nullptr || graphic != nullptr) {
        if (mTrailLayer != nullptr) {
            drawBackground(context);
        } else {
            if (background != nullptr) {
                context.setPaint(background);
                context.fillRect(mBounds);
            }
            if (graphic != nullptr)
                graphic->draw(&context, mBounds, 0.f, 0.f, 1.f, nullptr, nullptr);
        }
    }
    if (KT_NamedColour* border = getSlotColour(kBorder)) {
        target->setPaint(border);
        target->frameRect({ rect.x + 0.5f, rect.y + 0.5f, rect.w - 1.f, rect.h - 1.f }, 1.f);
    }
    drawMarks(context);
    if (mTrailLayer != nullptr) {
        const float s = context.getScale();
        mTrailLayer->drawInto(
            &context, { mBounds.x * s, mBounds.y * s, mBounds.w * s, mBounds.h * s }, 0);
    }
}

void KT_View_MultiDataGraph::boundsChanged()
{
    // Layers follow the new size; a trail layer that existed is rendered again at once.
    const bool hadTrail = mTrailLayer != nullptr;
    mTrailLayer.reset();
    mBackgroundLayer.reset();
    mGraphicLayer.reset();
    mMaskLayer.reset();
    mMaskSource = nullptr;
    if (hadTrail)
        renderTrail();
    redrawSelf();
}

// ---- input and timer --------------------------------------------------------------------------

int32_t KT_View_MultiDataGraph::offeredModes() const
{
    return isPortBound(kRenderDataPort) ? KT_GraphTrails::kModeCount
                                        : KT_GraphTrails::kPlainModeCount;
}

bool KT_View_MultiDataGraph::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    if ((modifiers & kContext) == 0) {
        redrawSelf();
        return false;
    }
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return false;
    KT_GraphTrails::showModeMenu(*viewMan, this, point, kFamily, offeredModes());
    // The mode menu answers the press: a declined context click would open the parameter menu
    // as a second menu. The graph does nothing with the drag that follows.
    return true;
}

bool KT_View_MultiDataGraph::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (KT_GraphTrails::performModeMenu(editorViewMan(), kFamily, menuId, index, item)
        == KT_GraphTrails::MenuChoice::kHandled)
        return true;
    return KT_FontControl::performMenu(point, menuId, index, item);
}

void KT_View_MultiDataGraph::timer()
{
    // A plain redraw every third tick keeps marks and background current between updates.
    const int32_t before = mTickCounter--;
    const bool tickRedraw = before < 0;
    if (tickRedraw)
        mTickCounter = 1;
    if (!isVisible())
        return;
    if (!mPreferenceRegistered) {
        // By the first tick the skin has bound the ports: the record offers what this graph can.
        KT_GraphTrails::registerPreference(editorViewMan(), kFamily, offeredModes());
        mPreferenceRegistered = true;
    }
    bool update = false;
    if (isPortBound(kDoUpdatePort)) {
        const float* value = KT_PortValues(*this).getParameterValue(kDoUpdatePort);
        update = value != nullptr && *value != 0.f;
    } else if (--mUpdateCounter < 0) {
        mUpdateCounter = KT_GraphTrails::currentMode(kFamily) == KT_GraphTrails::kEco ? 2 : 1;
        update = true;
    }
    if (update)
        renderTrail();
    if (update || tickRedraw)
        redrawSelf();
}

int32_t KT_View_MultiDataGraph::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t n = KT_FontControl::getPropertyDescriptors(array);
    array[n++] = KT_PropertyDescriptor::makeFloat(
        "Line Width Normal", &mLineWidthNormal, 0.5f, 5.f, 1.f, 0.1f);
    array[n++] = KT_PropertyDescriptor::makeFloat(
        "Line Width Thick", &mLineWidthThick, 0.5f, 5.f, 1.f, 0.1f);
    return n;
}
