#include "KT_Editor/Control/KT_PlaceholderControl.h"

#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Control/KT_BuiltInControls.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KantilFrame/Base/KT_Print.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// The stand-in palette of the editor (the view manager paints the same background).
constexpr uint32_t kBackground = 0x23272EFF;
constexpr uint32_t kPanel = 0x2D333CFF;
constexpr uint32_t kPanelFrame = 0x3D4450FF;
constexpr uint32_t kBoxFill = 0x262B32FF;
constexpr uint32_t kBoxFrame = 0x4B5463FF;
constexpr uint32_t kBarTrack = 0x3A414CFF;
constexpr uint32_t kAccent = 0xE08A2CFF;
constexpr uint32_t kLightText = 0xF2F2F2FF;
constexpr uint32_t kDimText = 0xA9B1BCFF;

constexpr float kTitleSize = 12.f;
constexpr float kValueSize = 9.f;
constexpr float kSmallValueSize = 8.f;
constexpr float kLabelSize = 9.f;
constexpr float kSmallLabelSize = 8.f;
constexpr float kTypeNameSize = 7.f;
constexpr size_t kLineSize = 128;

const std::array<KT_ControlTypeInfo, 77>& typeRecords()
{
    static const std::array<KT_ControlTypeInfo, 77> records = [] {
        std::array<KT_ControlTypeInfo, 77> made {};
        for (int32_t i = 0; i < KT_numBuiltInControlTypes() && i < int32_t(made.size()); ++i) {
            const KT_BuiltInControlType* type = KT_builtInControlType(i);
            made[size_t(i)] = KT_makeControlTypeInfo(type->name, type->width, type->height,
                type->labelCode, KT_builtInControlFactory(i));
        }
        return made;
    }();
    return records;
}

void frame(KT_Context& context, const KT_Rect& r)
{
    // Four bars rather than a stroked outline: crisp, and never a pixel outside r.
    context.fillRect({ r.x, r.y, r.w, 1.f });
    context.fillRect({ r.x, r.y + r.h - 1.f, r.w, 1.f });
    context.fillRect({ r.x, r.y + 1.f, 1.f, r.h - 2.f });
    context.fillRect({ r.x + r.w - 1.f, r.y + 1.f, 1.f, r.h - 2.f });
}

float textWidth(KT_Context& context, const char* text)
{
    const float scale = context.getScale() > 0.f ? context.getScale() : 1.f;
    return context.getTextWidthDevice(text) / scale;
}

/**
 * Copies `text` into `out` so that it is at most `width` units wide at the current font size,
 * shortened in the middle when needed; empty when not even a shortened form fits.
 */
void fitLine(KT_Context& context, const char* text, float width, char* out, size_t size)
{
    out[0] = '\0';
    if (text == nullptr || text[0] == '\0' || width <= 0.f)
        return;
    const float maxDevice = width * context.getScale();
    if (context.getTextWidthDevice(text) <= maxDevice) {
        KT_STD::sprintv(out, size, "%s", text);
        return;
    }
    // fitText allows its margin of 8 device pixels over the limit: ask for less until it fits.
    float limit = maxDevice - 8.f;
    for (int attempt = 0; attempt < 12 && limit > 0.f; ++attempt) {
        const char* fitted = context.fitText(text, limit);
        if (std::strlen(fitted) > 1 && context.getTextWidthDevice(fitted) <= maxDevice) {
            KT_STD::sprintv(out, size, "%s", fitted);
            return;
        }
        limit *= 0.85f;
    }
}

/** Restores the clip and the text rendering whatever a draw changed (the text is drawn as the
 *  preference says, like every other control's). */
class DrawScope {
public:
    DrawScope(KT_Context& context, const KT_Rect& bounds)
        : mContext(context)
        , mAntialiasing(context.getTextAntialiasing())
        , mFontSize(context.getFontSize())
    {
        context.pushClip();
        context.intersectClipRect(bounds);
    }
    ~DrawScope()
    {
        mContext.setFontSize(mFontSize);
        mContext.setTextAntialiasing(mAntialiasing);
        mContext.popClip();
    }
    DrawScope(const DrawScope&) = delete;
    DrawScope& operator=(const DrawScope&) = delete;
    bool empty() const
    {
        const KT_Rect clip = mContext.getClipRect();
        return clip.w <= 0.f || clip.h <= 0.f;
    }

private:
    KT_Context& mContext;
    bool mAntialiasing;
    float mFontSize;
};

} // namespace

KT_PlaceholderControl::KT_PlaceholderControl(
    KT_ViewMan* viewMan, const KT_Rect& bounds, int32_t typeIndex)
    : KT_ViewControl(viewMan, bounds)
    , mTypeIndex(KT_builtInControlType(typeIndex) != nullptr ? typeIndex : 0)
{
    const KT_BuiltInControlType* type = KT_builtInControlType(mTypeIndex);
    setupSlots(0, 1, nullptr, false);
    mIsContainer = type->container;
    char name[32];
    KT_STD::sprintv(name, "%s %d", type->name, getObjectId());
    setName(name);
    // A label nobody has given a text yet shows its name rather than nothing.
    if (isLabel())
        setText(name);
}

const KT_ControlTypeInfo* KT_PlaceholderControl::typeInfo(int32_t typeIndex)
{
    return typeIndex >= 0 && typeIndex < KT_numBuiltInControlTypes()
        ? &typeRecords()[size_t(typeIndex)]
        : nullptr;
}

const KT_ControlTypeInfo* KT_PlaceholderControl::getTypeName() const
{
    return typeInfo(mTypeIndex);
}

bool KT_PlaceholderControl::isLabel() const
{
    return std::strcmp(KT_builtInControlType(mTypeIndex)->name, "Label") == 0;
}

void KT_PlaceholderControl::setText(const char* text)
{
    KT_ViewControl::setText(text);
    if (isLabel())
        KT_STD::sprintv(mTextProperty, sizeof(mTextProperty), "%s", mText.c_str());
    redrawSelf();
}

int32_t KT_PlaceholderControl::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t count = KT_ViewControl::getPropertyDescriptors(array);
    if (isLabel() && count < kMaxPropertyDescriptors)
        array[count++] = KT_PropertyDescriptor::makeText(
            "text", mTextProperty, int32_t(sizeof(mTextProperty)));
    return count;
}

void KT_PlaceholderControl::propertyApplied(const char* name)
{
    if (isLabel() && name != nullptr && std::strcmp(name, "text") == 0)
        setText(mTextProperty);
}

void KT_PlaceholderControl::draw(KT_Context& context)
{
    if (mBounds.w <= 0.f || mBounds.h <= 0.f)
        return;
    DrawScope scope(context, mBounds);
    if (scope.empty())
        return;
    if (isContainer())
        drawContainer(context);
    else if (isLabel())
        drawLabel(context);
    else
        drawBox(context);
}

void KT_PlaceholderControl::drawContainer(KT_Context& context)
{
    const KT_Rect& r = mBounds;
    // The root pane is the editor's background; the others are panels on it.
    if (getParentControl() == nullptr) {
        context.setColour(kBackground);
        context.fillRect(r);
    } else {
        context.setColour(kPanel);
        context.fillRect(r);
        context.setColour(kPanelFrame);
        frame(context, r);
    }
    if (mText.empty() || r.w <= 16.f || r.h <= 18.f)
        return;
    context.setFontSize(kTitleSize);
    char title[kLineSize];
    fitLine(context, mText.c_str(), r.w - 16.f, title, sizeof(title));
    if (title[0] == '\0')
        return;
    context.setColour(kLightText);
    context.drawText(title, { r.x + 8.f, r.y + 4.f, r.w - 16.f, 14.f }, 0, 1);
    // A short accent rule under the title marks the page.
    const float rule = std::min(textWidth(context, title), r.w - 16.f);
    context.setColour(kAccent);
    context.fillRect({ r.x + 8.f, r.y + 19.f, std::max(rule, 12.f), 1.f });
}

void KT_PlaceholderControl::drawLabel(KT_Context& context)
{
    if (mText.empty())
        return;
    const KT_Rect& r = mBounds;
    const KT_ViewControl* owner = getParentControl();
    const bool underControl = owner != nullptr && !owner->isContainer();
    // Under a control the text keeps to the control's width and a little more, so the labels of
    // neighbours never run into each other.
    float width = r.w;
    bool centred = false;
    if (underControl) {
        const KT_Rect& o = owner->getBounds();
        width = std::min(r.w, o.w + 12.f);
        centred = std::fabs((r.x + r.w * 0.5f) - (o.x + o.w * 0.5f)) < 0.5f;
    }
    // A label of its own line in a panel (a page title) is set larger.
    const bool title = !underControl && r.h >= 14.f;
    // Two units kept free at each end, so labels side by side do not run together.
    const float room = underControl ? width - 4.f : width;
    // A name one size smaller reads better than a name cut short (V1Tune1, V1Tune2).
    context.setFontSize(title ? kTitleSize : kLabelSize);
    if (!title && textWidth(context, mText.c_str()) > room)
        context.setFontSize(kSmallLabelSize);
    char line[kLineSize];
    fitLine(context, mText.c_str(), room, line, sizeof(line));
    if (line[0] == '\0')
        return;
    const KT_Rect area = centred ? KT_Rect { r.x + (r.w - width) * 0.5f, r.y, width, r.h }
                                 : KT_Rect { r.x, r.y, width, r.h };
    context.setColour(underControl ? kDimText : kLightText);
    context.drawText(line, area, centred ? 1 : 0, 1);
}

void KT_PlaceholderControl::drawBox(KT_Context& context)
{
    const KT_Rect& r = mBounds;
    context.setColour(kBoxFill);
    context.fillRect(r);
    context.setColour(kBoxFrame);
    frame(context, r);

    const float innerW = r.w - 4.f;
    if (innerW <= 0.f || r.h <= 4.f)
        return;
    float top = r.y + 1.f;
    float bottom = r.y + r.h - 1.f;

    // The type name, tiny, at the top when there is room for it whole.
    const char* typeName = KT_builtInControlType(mTypeIndex)->name;
    if (r.h >= 26.f) {
        context.setFontSize(kTypeNameSize);
        if (textWidth(context, typeName) <= innerW) {
            context.setColour(kDimText);
            context.drawText(typeName, { r.x + 2.f, r.y + 2.f, innerW, kTypeNameSize + 1.f }, 1, 0);
            top = r.y + 10.f;
        }
    }

    const KT_ParameterPort* port = getPort(0);
    const bool bound = port != nullptr && port->isBound();
    if (bound) {
        // Where the value sits in its range, at a glance.
        const bool thin = r.h < 20.f;
        const float barHeight = thin ? 1.f : 2.f;
        const KT_Rect track { r.x + 2.f, r.y + r.h - (thin ? 2.f : 4.f), innerW, barHeight };
        const KT_PortValues values(*this);
        const float lo = values.getMinValue(0);
        const float hi = values.getMaxValue(0);
        float share = hi != lo ? (getValue(0) - lo) / (hi - lo) : 0.f;
        share = std::isfinite(share) ? std::clamp(share, 0.f, 1.f) : 0.f;
        context.setColour(kBarTrack);
        context.fillRect(track);
        if (share > 0.f) {
            context.setColour(kAccent);
            context.fillRect({ track.x, track.y, std::max(1.f, track.w * share), track.h });
        }
        if (!thin)
            bottom = track.y - 1.f;
    }

    const KT_Rect area { r.x + 2.f, top, innerW, bottom - top };
    if (area.h < 6.f)
        return;
    char text[kLineSize];
    if (bound) {
        char value[kLineSize];
        KT_PortValues(*this).formatPortValue(0, value, sizeof(value));
        // A number cut short would show a different number: a smaller size comes first.
        float size = area.h >= 11.f ? kValueSize : kSmallValueSize;
        context.setFontSize(size);
        while (size > kTypeNameSize && textWidth(context, value) > innerW) {
            size -= 1.f;
            context.setFontSize(size);
        }
        fitLine(context, value, innerW, text, sizeof(text));
        context.setColour(kLightText);
    } else {
        // Said only where it fits whole: a cut "no par..." would say less than nothing.
        context.setFontSize(kTypeNameSize);
        const char* free = "no parameter";
        text[0] = '\0';
        if (area.h >= 8.f && textWidth(context, free) <= innerW)
            KT_STD::sprintv(text, sizeof(text), "%s", free);
        context.setColour(kDimText);
    }
    if (text[0] != '\0')
        context.drawText(text, area, 1, 1);
}
