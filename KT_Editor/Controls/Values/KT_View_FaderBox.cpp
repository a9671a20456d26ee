#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Controls/Values/KT_View_Slider.h"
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
#include <cstring>

namespace {

constexpr KT_SlotName kFaderColourSlots[] = { "Background", "Border", "Value", "Hilite" };
constexpr KT_SlotName kFaderGraphicSlots[] = { "SliderBackground", "SliderValue", "SliderHandle" };
constexpr int32_t kFaderStepTypes[] = { kPortMeter };
constexpr int32_t kFaderValueTypes[] = { kPortContinuous, kPortXY };
constexpr KT_PortDefinition kFaderPorts[] = {
    { 0, "Hilite Step", 1, kFaderStepTypes },
    { 1, "Value 1", 2, kFaderValueTypes },
    { 2, "Value 2", 2, kFaderValueTypes },
    { 3, "Value 3", 2, kFaderValueTypes },
    { 4, "Value 4", 2, kFaderValueTypes },
    { 5, "Value 5", 2, kFaderValueTypes },
    { 6, "Value 6", 2, kFaderValueTypes },
    { 7, "Value 7", 2, kFaderValueTypes },
    { 8, "Value 8", 2, kFaderValueTypes },
    { 9, "Value 9", 2, kFaderValueTypes },
    { 10, "Value 10", 2, kFaderValueTypes },
    { 11, "Value 11", 2, kFaderValueTypes },
    { 12, "Value 12", 2, kFaderValueTypes },
    { 13, "Value 13", 2, kFaderValueTypes },
    { 14, "Value 14", 2, kFaderValueTypes },
    { 15, "Value 15", 2, kFaderValueTypes },
    { 16, "Value 16", 2, kFaderValueTypes },
};
static_assert(sizeof(kFaderPorts) / sizeof(kFaderPorts[0]) == KT_View_FaderBox::kMaxFaders + 1);

/** The share of a fader's range its value takes (0 for an empty range). */
float faderShare(float value, float minimum, float maximum)
{
    if (!(maximum > minimum))
        return 0.f;
    const float n = (value - minimum) / (maximum - minimum);
    return std::isfinite(n) ? std::clamp(n, 0.f, 1.f) : 0.f;
}

} // namespace

// The skin type is the sixteen-fader box.
template <> struct KT_ControlMaker<KT_View_FaderBox> {
    static KT_View_FaderBox* make(KT_ViewMan* viewMan, const KT_Rect& bounds)
    {
        return new KT_View_FaderBox(viewMan, bounds, KT_View_FaderBox::kMaxFaders);
    }
};

KT_DEFINE_CONTROL_TYPE(KT_View_FaderBox, "FaderBox16", 161.f, 103.f, 23, false, "FaderBox", true)

KT_View_FaderBox::KT_View_FaderBox(KT_ViewMan* viewMan, const KT_Rect& bounds, int32_t count)
    : KT_ViewControl(viewMan, bounds)
    , mCount(std::clamp(count, 1, kMaxFaders))
{
    if (count != mCount)
        KT_STD::debugPrint("FaderBox: %d faders asked for, %d made", count, mCount);
    mMaximum.fill(1.f);
    setupSlots(
        0, mCount + 1, kFaderPorts, 0, nullptr, 4, kFaderColourSlots, 3, kFaderGraphicSlots, true);
    // Only the sixteen-fader box is a skin type: a copy of another would not be one.
    if (mCount == kMaxFaders)
        KT_adoptControlType(*this);
    else
        KT_nameNewControl(*this, kDescriptor);
}

float KT_View_FaderBox::getFaderValue(int32_t i) const
{
    return i >= 0 && i < mCount ? mValues[size_t(i)] : 0.f;
}

// ---- geometry -----------------------------------------------------------------------------------

KT_Rect KT_View_FaderBox::cellRect(int32_t i) const
{
    const float x = mBounds.x + 1.f;
    const float y = mBounds.y + 1.f;
    const float w = mBounds.w - 2.f;
    const float h = mBounds.h - 2.f;
    const float n = float(mCount);
    if (mVertical)
        return { x + 0.5f + float(i) * w / n, y, w / n - 1.f, h };
    return { x, y + 0.5f + float(i) * h / n, w, h / n - 1.f };
}

int32_t KT_View_FaderBox::faderAt(const KT_Point& point) const
{
    const float c = mVertical ? point.x : point.y;
    for (int32_t i = 0; i < mCount; ++i) {
        const KT_Rect cell = cellRect(i);
        const float start = mVertical ? cell.x : cell.y;
        const float size = mVertical ? cell.w : cell.h;
        if (c >= start && c < start + size)
            return i;
    }
    return -1;
}

int32_t KT_View_FaderBox::stepOf(float value) const
{
    // Far outside the int range (or not a number) no step can be told.
    if (!std::isfinite(value) || std::fabs(value) >= 2.0e9f)
        return -1;
    return int32_t(value) % mCount;
}

// ---- values -------------------------------------------------------------------------------------

bool KT_View_FaderBox::connectParameterPort(int32_t index, const ParameterInfo* record)
{
    if (index >= 1 && index <= mCount && record != nullptr) {
        const KT_PortDefinition* definition = getPortDefinition(index);
        if (definition == nullptr || definition->acceptsType(record->type)) {
            mMinimum[size_t(index - 1)] = record->minValue;
            mMaximum[size_t(index - 1)] = record->maxValue;
            mDefault[size_t(index - 1)] = record->defaultValue;
        }
    }
    const bool bound = KT_ViewControl::connectParameterPort(index, record);
    if (index >= 1 && index <= mCount)
        mValues[size_t(index - 1)] = getValue(index);
    return bound;
}

void KT_View_FaderBox::setParameterValue(int32_t portNumber, const void* value)
{
    KT_ViewControl::setParameterValue(portNumber, value);
    if (portNumber >= 1 && portNumber <= mCount && value != nullptr)
        mValues[size_t(portNumber - 1)] = getValue(portNumber);
}

// ---- input --------------------------------------------------------------------------------------

bool KT_View_FaderBox::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    if ((modifiers & kContext) != 0)
        return false;
    mouseDrag(point, modifiers);
    return true;
}

void KT_View_FaderBox::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    const int32_t i = faderAt(point);
    if (i < 0)
        return;
    const float x = mBounds.x + 1.f;
    const float y = mBounds.y + 1.f;
    const float w = mBounds.w - 2.f;
    const float h = mBounds.h - 2.f;
    float n = 0.f;
    if (mVertical)
        n = h > 0.f ? 1.f - (point.y - y) / h : 0.f;
    else
        n = w > 0.f ? (point.x - x) / w : 0.f;
    n = std::isfinite(n) ? std::clamp(n, 0.f, 1.f) : 0.f;
    const size_t f = size_t(i);
    if (!(mMaximum[f] > mMinimum[f]))
        return;
    mSetValue = mMinimum[f] + n * (mMaximum[f] - mMinimum[f]);
    if (mSetValue != mValues[f]) {
        changeParameterValue(i + 1, &mSetValue);
        mValues[f] = getValue(i + 1);
    }
}

void KT_View_FaderBox::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    mouseDrag(point, modifiers);
}

void KT_View_FaderBox::timer()
{
    if (!isPortBound(0))
        return;
    const float* value = KT_PortValues(*this).getParameterValue(0);
    if (value == nullptr)
        return;
    const int32_t step = stepOf(*value);
    if (step != mHighlight) {
        mHighlight = step;
        const float v = *value;
        setParameterValue(0, &v);
    }
}

// ---- drawing ------------------------------------------------------------------------------------

void KT_View_FaderBox::draw(KT_Context& context)
{
    const KT_Rect& b = mBounds;
    if (KT_Graphic* background = getSlotGraphic(kSliderBackground))
        background->draw(&context, b, 1.f, 0.f, 1.f, nullptr, nullptr);
    if (KT_NamedColour* colour = getSlotColour(kBackground)) {
        context.setPaint(colour);
        context.fillRect(b);
    }
    if (KT_NamedColour* colour = getSlotColour(kBorder)) {
        context.setPaint(colour);
        context.frameRect({ b.x + 0.5f, b.y + 0.5f, b.w - 1.f, b.h - 1.f }, 1.f);
    }
    KT_Graphic* valueGraphic = getSlotGraphic(kSliderValue);
    KT_Graphic* handle = getSlotGraphic(kSliderHandle);
    KT_NamedColour* valueColour = getSlotColour(kValue);
    KT_NamedColour* hiliteColour = getSlotColour(kHilite);
    for (int32_t i = 0; i < mCount; ++i) {
        const size_t f = size_t(i);
        const KT_Rect c = cellRect(i);
        const float n = faderShare(mValues[f], mMinimum[f], mMaximum[f]);
        if (valueGraphic != nullptr)
            valueGraphic->draw(&context, c, n, 0.f, 1.f, nullptr, nullptr);
        const bool lit = i == mHighlight && hiliteColour != nullptr;
        KT_NamedColour* colour = lit ? hiliteColour : valueColour;
        const float span = mMaximum[f] - mMinimum[f];
        if (colour != nullptr && span != 0.f && std::isfinite(span)) {
            KT_Rect r { c.x + 1.f, c.y + 1.f, c.w - 2.f, c.h - 2.f };
            const float v = mValues[f];
            if (mVertical) {
                r.y = r.y + r.h + r.h * mMinimum[f] / span;
                r.h = r.h * std::fabs(v / span);
                if (v > 0.f)
                    r.y -= r.h;
                // A lit step stays visible however low its bar.
                if (lit && r.h < 1.f) {
                    r.y -= (1.f - r.h) * 0.5f;
                    r.h = 1.f;
                }
            } else {
                r.x = r.x - r.w * mMinimum[f] / span;
                r.w = r.w * std::fabs(v / span);
                if (v < 0.f)
                    r.x -= r.w;
            }
            context.setPaint(colour);
            context.fillRect(r);
        }
        if (handle != nullptr && handle->getWidth() > 0.f && handle->getHeight() > 0.f) {
            const float gw = handle->getWidth();
            const float gh = handle->getHeight();
            if (mVertical) {
                const float t = gh * c.w / gw;
                handle->draw(&context, { c.x, c.y + (c.h - t) * (1.f - n), c.w, t }, n, 0.f, 1.f,
                    nullptr, nullptr);
            } else {
                const float t = gw * c.h / gh;
                handle->draw(
                    &context, { c.x + (c.w - t) * n, c.y, t, c.h }, n, 0.f, 1.f, nullptr, nullptr);
            }
        }
    }
}

// ---- menus and lines ----------------------------------------------------------------------------

bool KT_View_FaderBox::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    viewMan->addMenuItem(0, kMenuVertical * 65536 + kEditGroup, "vertical", 0,
        kMenuCheckable | (mVertical ? uint32_t(kMenuChecked) : 0u), nullptr);
    return show ? viewMan->showMenu(0) : true;
}

bool KT_View_FaderBox::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    if (menuId == KT_ViewMan::kMenuEdit && KT_MenuCommand(item->command).group() == kEditGroup) {
        if (KT_MenuCommand(item->command).code() == kMenuVertical) {
            mVertical = !mVertical;
            redrawSelf();
        }
        return true;
    }
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

void KT_View_FaderBox::appendControlLines(std::string& out)
{
    const size_t before = out.size();
    KT_ViewControl::appendControlLines(out);
    if (out.size() == before)
        return;
    KT_appendPropertyLine(out, getName(), "direction", 0, mVertical ? "vertical" : "horizontal");
}

void KT_View_FaderBox::setProperty(const char* name, int32_t id, const char* value)
{
    if (name != nullptr && value != nullptr && std::strcmp(name, "direction") == 0)
        mVertical = std::strcmp(value, "vertical") == 0;
    KT_ViewControl::setProperty(name, id, value);
}
