#include "KT_Editor/Controls/Values/KT_View_MetaXY.h"

#include "KT_Editor/Control/Companions/KT_ControlEditing.h"
#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Control/KT_ControlRegistry.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Control/KT_ValueToString.h"
#include "KT_Editor/Drawing/KT_Colour.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kMetaXYValueTypes[] = { kPortContinuous, kPortXY };
constexpr KT_PortDefinition kMetaXYPorts[] = {
    { 0, "MetaX Value1", 2, kMetaXYValueTypes },
    { 1, "MetaX Value2", 2, kMetaXYValueTypes },
    { 2, "MetaX Value3", 2, kMetaXYValueTypes },
    { 3, "MetaX Value4", 2, kMetaXYValueTypes },
    { 4, "MetaY Value1", 2, kMetaXYValueTypes },
    { 5, "MetaY Value2", 2, kMetaXYValueTypes },
    { 6, "MetaY Value3", 2, kMetaXYValueTypes },
    { 7, "MetaY Value4", 2, kMetaXYValueTypes },
};
constexpr KT_SlotName kMetaXYColourSlots[] = { "DisplayInfoColour" };
constexpr KT_SlotName kMetaXYGraphicSlots[]
    = { "MetaXYBackground", "MetaXYActiveState", "MetaXYGrabFeedback", "MetaXYIndicator1",
          "MetaXYIndicator2", "MetaXYIndicator3", "MetaXYIndicator4" };
constexpr int32_t kMetaXYNumPorts = int32_t(sizeof(kMetaXYPorts) / sizeof(kMetaXYPorts[0]));
constexpr int32_t kMetaXYNumGraphics
    = int32_t(sizeof(kMetaXYGraphicSlots) / sizeof(kMetaXYGraphicSlots[0]));
static_assert(kMetaXYNumPorts == 2 * KT_View_MetaXY::kPortsPerAxis);

/** A drag this far from the press fades the moving grab handle out completely. */
constexpr float kMetaXYGrabFade = 50.f;
/** The resting grab handle comes back from at least this opacity, by this much a tick. */
constexpr float kMetaXYGrabReturn = 0.5f;
constexpr float kMetaXYGrabStep = 0.08f;
/** Fill opacity of the pan-width range when its colour is no gradient. */
constexpr float kMetaXYRangeAlpha = 0.4f;

/** A setting of the skin and the inspector: its range and what a new pad holds. */
struct MetaXYSetting {
    const char* name;
    float min;
    float max;
    float initial;
};

int32_t metaXYCommand(int32_t index, int32_t group)
{
    return KT_MenuCommand::pack(group, index);
}

/** The formatter `data` points at when it is one the registry keeps; else null. */
KT_ValueToStringObject* registeredFormatter(int64_t data)
{
    KT_View_ControlsRegistrar* registry = KT_View_ControlsRegistrar::getInstance();
    for (KT_Tree* node = registry->firstValueToString(); node != nullptr;
         node = node->getNextSibling())
        if (reinterpret_cast<intptr_t>(node) == intptr_t(data))
            return dynamic_cast<KT_ValueToStringObject*>(node);
    return nullptr;
}

float roundedToHundredths(float value)
{
    return std::round(value * 100.f) / 100.f;
}

} // namespace

KT_DEFINE_CONTROL_TYPE(KT_View_MetaXY, "MetaXY", 28.f, 28.f, 23, false, "MetaXY", true)

KT_View_MetaXY::KT_View_MetaXY(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, kMetaXYNumPorts, kMetaXYPorts, 0, nullptr, 1, kMetaXYColourSlots,
        kMetaXYNumGraphics, kMetaXYGraphicSlots, true);
    KT_adoptControlType(*this);
    mWantsWheelUndo = true;
}

float KT_View_MetaXY::stepForRange(float range, bool yAxis)
{
    // Wide ranges move further per pixel; the vertical axis is a little slower in the middle.
    if (range > 10000.f)
        return 200.f;
    if (range > (yAxis ? 6400.f : 5000.f))
        return 100.f;
    if (range > (yAxis ? 1500.f : 2500.f))
        return yAxis ? 20.f : 50.f;
    if (range > (yAxis ? 640.f : 500.f))
        return 10.f;
    if (range > 190.f)
        return 4.f;
    if (range > 130.f)
        return 2.f;
    if (range < 8.f)
        return 0.04f;
    if (range < 16.f)
        return 0.2f;
    if (range < 75.f)
        return 0.4f;
    return 1.f;
}

void KT_View_MetaXY::setDisplayMode(int32_t mode)
{
    mDisplayMode = mode;
    sanitizeSettings();
    redrawSelf();
}

KT_ValueToStringObject* KT_View_MetaXY::getAxisFormatter(bool yAxis) const
{
    const KT_ParameterPort* port = getPort(yAxis ? kFirstYPort : 0);
    return port != nullptr ? port->valueToString : nullptr;
}

// ---- ports ------------------------------------------------------------------------------------

bool KT_View_MetaXY::connectParameterPort(int32_t index, const ParameterInfo* record)
{
    // Ranges and steps follow only a binding the base accepted; freeing a port keeps them.
    const bool bound = KT_ViewControl::connectParameterPort(index, record);
    if (!bound || record == nullptr)
        return bound;
    if (index < 0 || index >= kMetaXYNumPorts)
        return true;
    const bool y = isYPort(index);
    const int32_t i = y ? index - kFirstYPort : index;
    (y ? mStartY : mStartX)[i] = 0.f;
    (y ? mMinY : mMinX)[i] = record->minValue;
    (y ? mMaxY : mMaxX)[i] = record->maxValue;
    (y ? mStepY : mStepX) = stepForRange(record->maxValue - record->minValue, y);
    return true;
}

float KT_View_MetaXY::padValue(int32_t index) const
{
    const float* value = KT_PortValues(*this).getParameterValue(index);
    return value != nullptr && std::isfinite(*value)
        ? KT_PortValues(*this).applyValueCurve(index, false, *value)
        : 0.f;
}

void KT_View_MetaXY::updateInfoLine(int32_t portNumber, const void* value)
{
    const KT_ParameterPort* port = getPort(portNumber);
    KT_ValueToStringObject* formatter = getAxisFormatter(isYPort(portNumber));
    KT_View_Interface* vi = viewInterface();
    if (port == nullptr || !port->isBound() || formatter == nullptr || vi == nullptr
        || value == nullptr)
        return;
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan != nullptr && viewMan->isRefreshPending())
        return;
    const ParameterInfo* record = getParamInfo(portNumber);
    if (record == nullptr || KT_isComplexType(record->type))
        return;
    char text[KT_ValueToStringObject::kTextSize] = {};
    formatter->formatValue(viewMan, record, static_cast<const float*>(value), text, sizeof(text));
    text[sizeof(text) - 1] = '\0';
    KT_PortValues::postValueInfo(*this, viewMan, vi, *record, text);
}

void KT_View_MetaXY::writePad(int32_t index, float value)
{
    if (!isPortBound(index) || !std::isfinite(value))
        return;
    // A value the parameter holds already is not sent again: a still mouse sends nothing.
    const float* current = KT_PortValues(*this).getParameterValue(index);
    if (current != nullptr && KT_PortValues(*this).applyValueCurve(index, true, value) == *current)
        return;
    changeParameterValue(index, &value);
}

void KT_View_MetaXY::setPortTo(int32_t index, float parameterValue)
{
    const float v = KT_PortValues(*this).applyValueCurve(index, false, parameterValue);
    (isYPort(index) ? mStartY[index - kFirstYPort] : mStartX[index]) = v;
    writePad(index, v);
}

// ---- input ------------------------------------------------------------------------------------

bool KT_View_MetaXY::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    if (mDisplayMode == kModeGrab) {
        const KT_Graphic* grab = getSlotGraphic(kGrabGraphic);
        const float diameter = grab != nullptr ? grab->getWidth() : kDefaultGrabDiameter;
        const float dx = point.x - (mBounds.x + mBounds.w * 0.5f);
        const float dy = point.y - (mBounds.y + mBounds.h * 0.5f);
        // Off the handle the press is taken but moves nothing.
        if (std::sqrt(dx * dx + dy * dy) > diameter * 0.5f)
            return true;
    }
    mDragging = true;
    mDownPoint = point;
    mDragPoint = point;
    for (int32_t index = 0; index < kMetaXYNumPorts; ++index) {
        const ParameterInfo* record = isPortBound(index) ? getParamInfo(index) : nullptr;
        if (record == nullptr)
            continue;
        const bool y = isYPort(index);
        const int32_t i = y ? index - kFirstYPort : index;
        // The range of the moment: a meta depth takes its target's span after it was bound.
        (y ? mMinY : mMinX)[i] = record->minValue;
        (y ? mMaxY : mMaxX)[i] = record->maxValue;
        (y ? mStartY : mStartX)[i] = padValue(index);
    }
    if (mDisplayMode == kModeNone)
        mInvertOdd = (modifiers & kInvertModifier) != 0;
    mFineDrag = (modifiers & kFineModifier) != 0;
    redrawSelf();
    return true;
}

void KT_View_MetaXY::applyDrag(const KT_Point& point)
{
    if (mDisplayMode == kModeGrab && !mDragging)
        return;
    mDragPoint = point;
    const float dx = point.x - mDownPoint.x;
    const float dy = mDownPoint.y - point.y;
    const float offsetX
        = (mFineDrag ? dx * std::max(0.01f, mStepX * 0.01f) : dx * 0.5f * mStepX) * mSensitivityX;
    const float offsetY
        = (mFineDrag ? dy * std::max(0.01f, mStepY * 0.01f) : dy * 0.5f * mStepY) * mSensitivityY;
    for (int32_t i = 0; i < kPortsPerAxis; ++i) {
        const float sign = mInvertOdd && (i % 2) == 1 ? -1.f : 1.f;
        if (isPortBound(i))
            writePad(i, std::max(std::min(mStartX[i] + sign * offsetX, mMaxX[i]), mMinX[i]));
        const int32_t y = kFirstYPort + i;
        if (isPortBound(y))
            writePad(y, std::max(std::min(mStartY[i] + sign * offsetY, mMaxY[i]), mMinY[i]));
    }
    redrawSelf();
}

void KT_View_MetaXY::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    applyDrag(point);
}

void KT_View_MetaXY::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    applyDrag(point);
    mDragging = false;
    redrawSelf();
}

void KT_View_MetaXY::mouseDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    if (mDisplayMode == kModeNoneToo) {
        redrawSelf();
        return;
    }
    // Pan and width: the width toggles between none and full, decided by the values of now.
    bool widthAtMaximum = false;
    for (int32_t i = 0; i < kPortsPerAxis && mDisplayMode == kModePanWidth; ++i) {
        const ParameterInfo* record
            = isPortBound(kFirstYPort + i) ? getParamInfo(kFirstYPort + i) : nullptr;
        const float* value = KT_PortValues(*this).getParameterValue(kFirstYPort + i);
        if (record != nullptr && value != nullptr && *value >= record->maxValue)
            widthAtMaximum = true;
    }
    for (int32_t i = 0; i < kPortsPerAxis; ++i) {
        if (const ParameterInfo* record = isPortBound(i) ? getParamInfo(i) : nullptr)
            setPortTo(i, record->defaultValue);
        const int32_t y = kFirstYPort + i;
        if (const ParameterInfo* record = isPortBound(y) ? getParamInfo(y) : nullptr) {
            if (mDisplayMode == kModePanWidth)
                setPortTo(y, widthAtMaximum ? record->minValue : record->maxValue);
            else
                setPortTo(y, record->defaultValue);
        }
    }
    redrawSelf();
}

void KT_View_MetaXY::mouseWheel(int32_t delta, uint32_t modifiers)
{
    const float step = (modifiers & kFineModifier) != 0 ? std::max(0.01f, mStepY * 0.01f) : mStepY;
    const bool invert = (modifiers & kInvertModifier) != 0;
    for (int32_t i = 0; i < kPortsPerAxis; ++i) {
        const int32_t y = kFirstYPort + i;
        if (!isPortBound(y))
            continue;
        const float sign = invert && (i % 2) == 1 ? -1.f : 1.f;
        mStartY[i] = padValue(y);
        const float v = mStartY[i] + float(delta) * step * sign;
        writePad(y, std::max(std::min(v, mMaxY[i]), mMinY[i]));
    }
    redrawSelf();
}

void KT_View_MetaXY::timer()
{
    if (mDisplayMode != kModeGrab || mGrabAlpha >= 1.f || mDragging)
        return;
    mGrabAlpha = std::min(1.f, std::max(mGrabAlpha, kMetaXYGrabReturn) + kMetaXYGrabStep);
    redrawSelf();
}

// ---- menus ------------------------------------------------------------------------------------

bool KT_View_MetaXY::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    const int32_t modes = viewMan->addSubMenu(0, "Display Mode", 0, false);
    const char* const modeNames[] = { "no display", "pan width", "grab feedback" };
    for (int32_t m = 0; m < 3; ++m)
        viewMan->addMenuItem(modes, metaXYCommand(kIndexFirstMode + m, kGroupItems), modeNames[m],
            0, kMenuCheckable | (m == mDisplayMode ? uint32_t(kMenuChecked) : 0u), nullptr);
    viewMan->addMenuItem(
        0, metaXYCommand(kIndexSelectionX, kGroupOwn), "Selection 2 X", 0, 0, nullptr);
    viewMan->addMenuItem(
        0, metaXYCommand(kIndexSelectionY, kGroupOwn), "Selection 2 Y", 0, 0, nullptr);
    KT_View_ControlsRegistrar* registry = KT_View_ControlsRegistrar::getInstance();
    for (const bool y : { false, true }) {
        viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
        const int32_t menu
            = viewMan->addSubMenu(0, y ? "Value To String Y" : "Value To String X", 0, false);
        const KT_ValueToStringObject* current = getAxisFormatter(y);
        for (KT_Tree* node = registry->firstValueToString(); node != nullptr;
             node = node->getNextSibling()) {
            const bool checked
                = current != nullptr && std::strcmp(current->getName(), node->getName()) == 0;
            viewMan->addMenuItem(menu,
                metaXYCommand(y ? kIndexFormatterY : kIndexFormatterX, kGroupItems),
                node->getName(), int64_t(reinterpret_cast<intptr_t>(node)),
                kMenuCopiedText | kMenuCheckable | (checked ? uint32_t(kMenuChecked) : 0u),
                nullptr);
        }
    }
    return show ? viewMan->showMenu(0) : true;
}

bool KT_View_MetaXY::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    const int32_t group = KT_MenuCommand(item->command).group();
    const int32_t argument = KT_MenuCommand(item->command).code();
    if (menuId == KT_ViewMan::kMenuEdit) {
        if (group == kGroupOwn && (argument == kIndexSelectionX || argument == kIndexSelectionY)) {
            assignFromSelection(argument == kIndexSelectionY);
            return true;
        }
        if (group == kGroupItems && argument >= kIndexFirstMode && argument < kIndexFirstMode + 3) {
            setDisplayMode(argument - kIndexFirstMode);
            KT_ViewControl::performMenu(point, menuId, index, item);
            return true;
        }
        if (group == kGroupItems && argument >= kIndexFormatterX - 1) {
            if (KT_ValueToStringObject* formatter = registeredFormatter(item->data)) {
                const bool y = argument >= kIndexFormatterY - 1;
                getPort(y ? kFirstYPort : 0)->valueToString = formatter;
                redrawSelf();
                return true;
            }
        }
    }
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

void KT_View_MetaXY::assignFromSelection(bool yAxis)
{
    KT_STD::debugPrint(yAxis ? "assign Y from selection\n" : "assign X from selection\n");
    const int32_t first = yAxis ? kFirstYPort : 0;
    for (int32_t i = 0; i < kPortsPerAxis; ++i)
        connectParameterPort(first + i, nullptr);
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return;
    // The selection chain is the view manager's own list; a bound on the walk keeps a broken
    // chain from looping.
    int32_t visits = 0;
    for (KT_ViewControl* c = viewMan->getSelectionHead(); c != nullptr && visits < 100000;
         c = KT_ControlEditing(*c).getNextSelected(), ++visits) {
        if (c == this || c->getNumPorts() == 0)
            continue;
        const ParameterInfo* record = c->getParamInfo(0);
        if (record == nullptr)
            continue;
        int32_t free = -1;
        for (int32_t i = 0; i < kPortsPerAxis && free < 0; ++i)
            if (!isPortBound(first + i))
                free = first + i;
        if (free < 0)
            break;
        connectParameterPort(free, record);
    }
}

// ---- drawing ----------------------------------------------------------------------------------

void KT_View_MetaXY::draw(KT_Context& context)
{
    if (KT_Graphic* background = getSlotGraphic(kBackgroundGraphic))
        background->draw(&context, mBounds, 1.f, 0.f, 1.f, nullptr, nullptr);
    if (KT_Graphic* active = getSlotGraphic(kActiveGraphic); active != nullptr && mDragging)
        active->draw(&context, mBounds, 1.f, 0.f, 1.f, nullptr, nullptr);
    if (mDisplayMode == kModePanWidth)
        drawPanWidth(context);
    else if (mDisplayMode == kModeGrab)
        drawGrab(context);
}

float KT_View_MetaXY::panWidthShare(int32_t index, bool widthAxis) const
{
    const ParameterInfo* record = getParamInfo(index);
    if (record == nullptr)
        return 0.f;
    const float v = padValue(index);
    const float mn = record->minValue;
    const float r = record->maxValue - mn;
    if (!(r != 0.f) || !std::isfinite(r))
        return 0.f;
    if (mn < 0.f)
        return widthAxis ? v / r * 0.5f : v / (r * 0.5f);
    return (v - mn) / r;
}

void KT_View_MetaXY::drawPanWidth(KT_Context& context)
{
    const KT_Rect& b = mBounds;
    float pan = 0.f;
    float width = 0.f;
    for (int32_t i = 0; i < kPortsPerAxis; ++i) {
        if (isPortBound(i))
            pan = panWidthShare(i, false);
        if (isPortBound(kFirstYPort + i))
            width = panWidthShare(kFirstYPort + i, true);
    }
    const float d = std::min(1.f - std::fabs(pan), width);
    const float lo = std::max(-1.f, pan - d) * 0.5f + 0.5f;
    const float hi = std::min(1.f, pan + d) * 0.5f + 0.5f;
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return;
    KT_NamedColour* colour = getSlotColour(kDisplayInfoColour);
    if (colour != nullptr)
        context.setColourAt(colour, 0.f);
    const float top = b.y + mPaddingHigh;
    const float bottom = b.y + b.h - mPaddingHigh;
    auto lineX = [&](float share) {
        const float x = b.x + mPaddingSides + (b.w - 2.f * mPaddingSides) * share;
        return std::max(std::min(x, b.x + b.w - mPaddingSides - mLineWidth * 0.5f),
            b.x + mPaddingSides + mLineWidth * 0.5f);
    };
    const float x1 = lineX(lo);
    const float x2 = lineX(hi);
    context.drawLine({ x1, top }, { x1, bottom }, mLineWidth);
    if (!(std::fabs(x2 - x1) > mLineWidth))
        return;
    context.drawLine({ x2, top }, { x2, bottom }, mLineWidth);
    if (colour == nullptr)
        return;
    KT_Colour fill;
    if (colour->isGradient() && colour->getNumElements() >= 2) {
        fill.blend(colour, hi - lo);
    } else {
        fill.copyColour(*colour);
        fill.setRGBA(fill.getRed(), fill.getGreen(), fill.getBlue(), kMetaXYRangeAlpha);
    }
    context.setColourRGBA(fill.getRed(), fill.getGreen(), fill.getBlue(), fill.getAlpha());
    context.fillRect({ std::min(x1, x2), top, std::fabs(x2 - x1), b.h - 2.f * mPaddingHigh });
}

void KT_View_MetaXY::drawGrab(KT_Context& context)
{
    const KT_Rect& b = mBounds;
    if (KT_Graphic* grab = getSlotGraphic(kGrabGraphic)) {
        const float s = grab->getWidth();
        if (mDragging) {
            const float dx = mDragPoint.x - mDownPoint.x;
            const float dy = mDragPoint.y - mDownPoint.y;
            const float distance = std::sqrt(dx * dx + dy * dy);
            const float opacity = 1.f - std::min(kMetaXYGrabFade, distance) / kMetaXYGrabFade;
            if (opacity > 0.f)
                grab->draw(&context, { mDragPoint.x - s * 0.5f, mDragPoint.y - s * 0.5f, s, s },
                    1.f, 0.f, opacity, nullptr, nullptr);
            mGrabAlpha = 0.f;
        } else if (mGrabAlpha > 0.f) {
            grab->draw(&context, { b.x + (b.w - s) * 0.5f, b.y + (b.h - s) * 0.5f, s, s }, 1.f, 0.f,
                mGrabAlpha, nullptr, nullptr);
        }
    }
    // Each axis shows the parameter furthest from its middle (the earlier port keeps a tie).
    float axis[2] = { 0.f, 0.f };
    for (int32_t a = 0; a < 2; ++a) {
        for (int32_t i = 0; i < kPortsPerAxis; ++i) {
            const int32_t index = a * kFirstYPort + i;
            const ParameterInfo* record = isPortBound(index) ? getParamInfo(index) : nullptr;
            const float r = record != nullptr ? record->maxValue - record->minValue : 0.f;
            if (!(r != 0.f) || !std::isfinite(r))
                continue;
            const float n = ((padValue(index) - record->minValue) / r - 0.5f) * 2.f;
            if (std::fabs(n) > std::fabs(axis[a]))
                axis[a] = n;
        }
    }
    const float x = axis[0];
    const float y = axis[1];
    const float hw = b.w * 0.5f;
    const float hh = b.h * 0.5f;
    const KT_Rect quarters[4] = { { b.x, b.y, hw, hh }, { b.x + hw, b.y, hw, hh },
        { b.x, b.y + hh, hw, hh }, { b.x + hw, b.y + hh, hw, hh } };
    const float opacities[4] = { y - x, x + y, -x - y, x - y };
    for (int32_t q = 0; q < 4; ++q) {
        KT_Graphic* indicator = getSlotGraphic(kIndicatorGraphic1 + q);
        const float opacity = std::min(1.f, opacities[q]);
        if (indicator != nullptr && opacity > 0.f)
            indicator->draw(&context, quarters[q], 0.f, 0.f, opacity, nullptr, nullptr);
    }
}

// ---- settings and script lines ----------------------------------------------------------------

namespace {

const MetaXYSetting* metaXYSettings(int32_t& count)
{
    static const MetaXYSetting settings[] = {
        { "displayLineWidth", 0.1f, 5.f, 1.5f },
        { "displayPaddingSides", 0.f, 50.f, 0.f },
        { "displayPaddingHigh", 0.f, 50.f, 0.f },
        { "sensitivityX", 0.1f, 10.f, 1.f },
        { "sensitivityY", 0.1f, 10.f, 1.f },
    };
    count = int32_t(sizeof(settings) / sizeof(settings[0]));
    return settings;
}

} // namespace

int32_t KT_View_MetaXY::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t n = KT_ViewControl::getPropertyDescriptors(array);
    // The inspector defaults are what a new pad holds, so that an unchanged pad writes no line.
    array[n++] = KT_PropertyDescriptor::makeInt("displayMode", &mDisplayMode, 0.f, 3.f, 0.f);
    float* members[]
        = { &mLineWidth, &mPaddingSides, &mPaddingHigh, &mSensitivityX, &mSensitivityY };
    const float steps[] = { 0.01f, 0.1f, 0.1f, 0.1f, 0.1f };
    int32_t count = 0;
    const MetaXYSetting* settings = metaXYSettings(count);
    for (int32_t i = 0; i < count; ++i)
        array[n++] = KT_PropertyDescriptor::makeFloat(settings[i].name, members[i], settings[i].min,
            settings[i].max, settings[i].initial, steps[i]);
    return n;
}

void KT_View_MetaXY::sanitizeSettings()
{
    if (mDisplayMode < kModeNone || mDisplayMode > kModeNoneToo) {
        KT_STD::debugPrint(
            "%s: display mode %d is not one of 0 to 3, 0 is used", getName(), int(mDisplayMode));
        mDisplayMode = kModeNone;
    }
    float* members[]
        = { &mLineWidth, &mPaddingSides, &mPaddingHigh, &mSensitivityX, &mSensitivityY };
    int32_t count = 0;
    const MetaXYSetting* settings = metaXYSettings(count);
    for (int32_t i = 0; i < count; ++i) {
        float& v = *members[i];
        const MetaXYSetting& s = settings[i];
        if (!std::isfinite(v)) {
            KT_STD::debugPrint(
                "%s: %s is no number, %g is used", getName(), s.name, double(s.initial));
            v = s.initial;
        } else if (v < s.min || v > s.max) {
            KT_STD::debugPrint("%s: %s %g lies outside %g to %g", getName(), s.name, double(v),
                double(s.min), double(s.max));
            v = std::clamp(v, s.min, s.max);
        }
        // The inspector lines carry hundredths: a value read keeps to them, so the skin's two
        // spellings of a setting agree when it is written again.
        v = roundedToHundredths(v);
    }
}

void KT_View_MetaXY::setProperty(const char* name, int32_t id, const char* value)
{
    if (name != nullptr && value != nullptr) {
        // The script spellings of the two sensitivities; the other settings go by their
        // inspector names through the base.
        // A text that is no number leaves the setting as it was.
        char* end = nullptr;
        const float scanned = std::strtof(value, &end);
        const bool number = end != value;
        if (number && std::strcmp(name, "controlSensitivityX") == 0)
            mSensitivityX = scanned;
        else if (number && std::strcmp(name, "controlSensitivityY") == 0)
            mSensitivityY = scanned;
    }
    KT_ViewControl::setProperty(name, id, value);
    sanitizeSettings();
    redrawSelf();
}

void KT_View_MetaXY::appendControlLines(std::string& out)
{
    KT_ViewControl::appendControlLines(out);
    if (mDisplayMode == kModeNone || getTypeName() == nullptr)
        return;
    struct Line {
        const char* name;
        float value;
    };
    const Line lines[] = {
        { "displayLineWidth", mLineWidth },
        { "displayPaddingHigh", mPaddingHigh },
        { "displayPaddingSides", mPaddingSides },
        { "controlSensitivityX", mSensitivityX },
        { "controlSensitivityY", mSensitivityY },
    };
    char text[48];
    KT_STD::sprintv(text, "%d", int(mDisplayMode));
    KT_appendPropertyLine(out, getName(), "displayMode", 0, text);
    for (const Line& line : lines) {
        KT_STD::sprintv(text, "%f", double(line.value));
        KT_appendPropertyLine(out, getName(), line.name, 0, text);
    }
}
