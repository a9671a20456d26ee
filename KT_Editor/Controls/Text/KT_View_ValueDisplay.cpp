#include "KT_Editor/Controls/Text/KT_View_ValueDisplay.h"

#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Control/KT_ControlLook.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr KT_SlotName kValueDisplayColourSlots[] = { "Background", "Border", "Text" };
constexpr KT_SlotName kValueDisplayGraphicSlots[] = { "DisplayBackground", "DisplayValue" };

// The editor's own look (the display's and the knob's palette).
constexpr uint32_t kValueDisplayFill = 0x1B1F25FFu;
constexpr uint32_t kValueDisplayFrame = 0x56606EFFu;
constexpr uint32_t kValueDisplayTextColour = 0xE6E6E6FFu;

} // namespace

KT_DEFINE_CONTROL_TYPE(KT_View_ValueDisplay, "ValueDisplay", 64.f, 12.f, 17, false, "Display", true)

KT_View_ValueDisplay::KT_View_ValueDisplay(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_FontControl(viewMan, bounds)
{
    // The one port, without a name, takes every parameter type.
    setupSlots(0, 1, nullptr, 0, nullptr, 3, kValueDisplayColourSlots, 2, kValueDisplayGraphicSlots,
        false);
    KT_adoptControlType(*this);
}

bool KT_View_ValueDisplay::connectParameterPort(int32_t index, const ParameterInfo* record)
{
    if (index == 0 && record != nullptr) {
        mMin = record->minValue;
        mMax = record->maxValue;
        mDefault = record->defaultValue;
        mValue = mDefault;
        enableTimer(true);
    }
    return KT_ViewControl::connectParameterPort(index, record);
}

void KT_View_ValueDisplay::timer()
{
    if (!isVisible() || getParamInfo(0) == nullptr)
        return;
    const float* current = KT_PortValues(*this).getParameterValue(0);
    if (current == nullptr)
        return;
    const float v = *current;
    if (v != mValue || std::isnan(v) || std::isnan(mValue)) {
        mValue = v;
        redrawSelf();
    }
}

void KT_View_ValueDisplay::setDecimalPlaces(int32_t places)
{
    mDecimalPlaces = std::clamp(places, 0, kMaxDecimalPlaces);
    redrawSelf();
}

void KT_View_ValueDisplay::formatValue(float value, int32_t places, char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return;
    // The precision is held to its range and the text to its room, whatever the skin says.
    const int precision = std::clamp(places, 0, kMaxDecimalPlaces);
    const int written = std::snprintf(text, size, "%.*f", precision, double(value));
    if (written < 0)
        text[0] = '\0';
}

void KT_View_ValueDisplay::currentText(char* text, size_t size) const
{
    if (text == nullptr || size == 0)
        return;
    text[0] = '\0';
    if (getParamInfo(0) == nullptr)
        return;
    const float* current = KT_PortValues(*this).getParameterValue(0);
    formatValue(current != nullptr ? *current : mValue, mDecimalPlaces, text, size);
}

bool KT_View_ValueDisplay::hasBody() const
{
    return KT_hasSkinBody(*this, kBackground, kBorder, kDisplayBackground, kDisplayValue);
}

void KT_View_ValueDisplay::draw(KT_Context& context)
{
    const KT_Rect& r = mBounds;
    if (r.w <= 0.f || r.h <= 0.f)
        return;
    context.pushClip();
    context.intersectClipRect(r);
    context.setFont(mFont);
    context.setFontSize(mFontSize);
    const bool own = !hasBody();
    KT_NamedColour* background = getSlotColour(kBackground);
    KT_NamedColour* border = getSlotColour(kBorder);
    if (own) {
        context.setColour(kValueDisplayFill);
        context.fillRect(r);
        context.setColour(kValueDisplayFrame);
        context.frameRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1.f, r.h - 1.f }, 1.f);
    } else {
        KT_drawSkinBody(context, r, getSlotGraphic(kDisplayBackground), background, border);
    }
    if (KT_Graphic* graphic = getSlotGraphic(kDisplayValue)) {
        float share = mMax != mMin ? (mValue - mMin) / (mMax - mMin) : 0.f;
        share = std::isfinite(share) ? std::clamp(share, 0.f, 1.f) : 0.f;
        graphic->draw(&context, r, share, 0.f, 1.f, background, border);
        context.popClip();
        return;
    }
    char text[kTextSize];
    currentText(text, sizeof text);
    if (text[0] != '\0') {
        if (KT_NamedColour* colour = getSlotColour(kText))
            context.setColourAt(colour, 0.f);
        else
            context.setColour(own ? kValueDisplayTextColour : 0x000000FFu);
        const float inset = own ? 3.f : 0.f;
        const float room = r.w - 2.f * inset;
        // A number cut short would read as another number: smaller first.
        fitFontSize(context, text, room);
        context.drawText(text, { r.x + inset, r.y + mFontVOffset, room, r.h }, mFontAlignment,
            mFontVAlignment != 0 ? 1 : 0);
    }
    context.popClip();
}

bool KT_View_ValueDisplay::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    return KT_FontControl::performMenu(point, menuId, index, item);
}

int32_t KT_View_ValueDisplay::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t count = KT_FontControl::getPropertyDescriptors(array);
    array[count++] = KT_PropertyDescriptor::makeInt(
        "Decimal Places", &mDecimalPlaces, 0.f, float(kMaxDecimalPlaces), 0.f);
    return count;
}

void KT_View_ValueDisplay::setProperty(const char* name, int32_t id, const char* value)
{
    // The places are read here alone: a skin's value outside 0..10 is held to that range, and a
    // text that is no number keeps the places as they were.
    if (name != nullptr && value != nullptr && std::strcmp(name, "Decimal Places") == 0) {
        char* end = nullptr;
        errno = 0;
        const long read = std::strtol(value, &end, 10);
        if (end == value) {
            KT_STD::debugPrint("%s: Decimal Places '%s' is no number", getName(), value);
            return;
        }
        const long held = std::clamp(read, 0L, long(kMaxDecimalPlaces));
        if (held != read || errno == ERANGE)
            KT_STD::debugPrint("%s: Decimal Places %s held to %ld", getName(), value, held);
        setDecimalPlaces(int32_t(held));
        return;
    }
    KT_FontControl::setProperty(name, id, value);
    if (name == nullptr || value == nullptr)
        return;
    if (std::strcmp(name, "displayTextAlignment") == 0) {
        mFontAlignment = std::clamp(int32_t(std::strtol(value, nullptr, 10)), 0, 2);
    } else if (std::strcmp(name, "displayTextVAlignment") == 0) {
        mFontVAlignment = std::clamp(int32_t(std::strtol(value, nullptr, 10)), 0, 2);
    } else if (std::strcmp(name, "displayTextSize") == 0) {
        const float size = std::strtof(value, nullptr);
        if (std::isfinite(size) && size > 0.f)
            mFontSize = std::clamp(size, 7.f, 100.f);
    } else if (std::strcmp(name, "displayTextVOffset") == 0) {
        const float offset = std::strtof(value, nullptr);
        if (std::isfinite(offset))
            mFontVOffset = std::clamp(offset, -20.f, 20.f);
    }
}
