#include "KT_Editor/Controls/Text/KT_View_Label.h"

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Control/KT_TextUtil.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ScriptText.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr KT_SlotName kLabelColourSlots[] = { "LabelBackground", "Text" };
constexpr KT_SlotName kLabelGraphicSlots[] = { "LabelBackground" };
/** A text parameter's type: its low byte is what ports compare. */
constexpr int32_t kLabelTextParameterTypes[] = { 0x604 & 0xFF };
constexpr KT_PortDefinition kLabelPorts[] = { { 0, "Text", 1, kLabelTextParameterTypes } };
const KT_ChoiceName kLabelTruncationChoices[] = { "none", "left", "right", "" };

bool labelIsYes(const char* value)
{
    return value != nullptr && std::strcmp(value, "yes") == 0;
}

bool labelIsMark(char c)
{
    return c == ',' || c == '-' || c == '.' || c == ':' || c == ';';
}

/** A metadata text of the parameter at `index`, at most `limit` characters. */
std::string labelMetaText(KT_View_Interface& vi, int32_t index, size_t limit)
{
    const auto* text = static_cast<const char*>(vi.getParameterValuePointer(index));
    if (text == nullptr)
        return {};
    const size_t length = strnlen(text, limit + 1);
    return std::string(text, KT_utf8CutAt(text, length, limit));
}

} // namespace

KT_DEFINE_CONTROL_TYPE(KT_View_Label, "Label", 64.f, 12.f, 0, false, "Label", true)

KT_View_Label::KT_View_Label(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_FontControl(viewMan, bounds)
{
    mResizePolicy = KT_Layout::ResizePolicy {};
    KT_adoptControlType(*this);
    setText(getName());
    setupSlots(0, 1, kLabelPorts, 0, nullptr, 2, kLabelColourSlots, 1, kLabelGraphicSlots, false);
    if (getSlotColour(1) == nullptr && viewMan != nullptr)
        mColours[1] = viewMan->findColour("black");
}

KT_View_Label::~KT_View_Label()
{
    freeLongText();
}

// ---- text ---------------------------------------------------------------------------------

void KT_View_Label::showLockedText(const char* text)
{
    setTextLocked(true);
    if (getText() != text) {
        setText(text);
        redrawSelf();
    }
}

void KT_View_Label::setText(const char* text)
{
    mTruncatedText.clear();
    mLines.clear();
    const char* source = text != nullptr ? text : "";
    const size_t length = strnlen(source, kMaxTextLength + 1);
    mText.assign(source, KT_utf8CutAt(source, length, kMaxTextLength));
    redrawSelf();
}

void KT_View_Label::allocateLongText(int32_t size)
{
    freeLongText();
    if (size <= 0)
        return;
    mLongText = static_cast<char*>(KT_ALLOC(size_t(size)));
    if (mLongText != nullptr)
        std::memset(mLongText, 0, size_t(size));
}

void KT_View_Label::freeLongText()
{
    if (mLongText != nullptr)
        KT_FREE(mLongText);
    mLongText = nullptr;
}

void KT_View_Label::copyParameterText(const char* text, size_t sourceRoom)
{
    if (text == nullptr)
        return;
    const size_t length = strnlen(text, sourceRoom);
    if (!usesLongText()) {
        mText.assign(text, KT_utf8CutAt(text, length, kMaxTextLength));
        return;
    }
    const size_t room = size_t(mLongTextSize) - 1;
    const size_t count = KT_utf8CutAt(text, length, room);
    std::memset(mLongText, 0, size_t(mLongTextSize));
    std::memcpy(mLongText, text, count);
}

bool KT_View_Label::connectParameterPort(int32_t index, const ParameterInfo* record)
{
    if (index == 0 && record != nullptr) {
        // A text parameter's maximum is its size in bytes.
        const float max = record->maxValue;
        const int32_t size
            = std::isfinite(max) && max > 0.f && max < float(1 << 24) ? int32_t(max) : 0;
        if (size > mLongTextSize && size > kShortTextSize)
            allocateLongText(size);
        mLongTextSize = mLongText != nullptr || size <= kShortTextSize ? size : 0;
    }
    return KT_FontControl::connectParameterPort(index, record);
}

void KT_View_Label::setParameterValue(int32_t portNumber, const void* value)
{
    KT_FontControl::setParameterValue(portNumber, value);
    if (portNumber != 0 || value == nullptr)
        return;
    const auto* text = static_cast<const char*>(value);
    if (text == mText.c_str() || text == mLongText)
        return;
    // The parameter's own size bounds what is read; a port bound without one reads no further
    // than the short text could hold.
    const size_t sourceRoom = mLongTextSize > 0 ? size_t(mLongTextSize) : kMaxTextLength + 1;
    copyParameterText(text, sourceRoom);
    redrawSelf();
}

void KT_View_Label::wrapText(KT_Context& context)
{
    if (!mWordWrap || !mLines.empty())
        return;
    context.setFontSize(mFontSize);
    const float scale = context.getScale() > 0.f ? context.getScale() : 1.f;
    const float width = mBounds.w;
    auto widthOf
        = [&](const std::string& s) { return context.getTextWidthDevice(s.c_str()) / scale; };

    struct Break {
        size_t pos;
        bool mark;
    };
    for (const std::string& paragraph : splitByRegex(mText, kLineBreakPattern)) {
        if (widthOf(paragraph) < width) {
            mLines.push_back(paragraph);
            continue;
        }
        std::vector<Break> breaks;
        for (size_t i = 0; i < paragraph.size(); ++i) {
            if (paragraph[i] == ' ')
                breaks.push_back({ i, false });
            else if (labelIsMark(paragraph[i]))
                breaks.push_back({ i, true });
        }
        if (breaks.empty() || breaks.back().pos + 1 != paragraph.size())
            breaks.push_back({ paragraph.size(), false });

        size_t start = 0;
        size_t previous = 0;
        std::string current;
        auto cut = [&](const Break& b) {
            const size_t end = b.mark ? b.pos + 1 : b.pos;
            return end > start ? paragraph.substr(start, end - start) : std::string();
        };
        for (size_t k = 0; k < breaks.size(); ++k) {
            std::string candidate = cut(breaks[k]);
            if (widthOf(candidate) > width && !current.empty()) {
                mLines.push_back(current);
                start = previous + 1;
                candidate = cut(breaks[k]);
            }
            current = candidate;
            previous = breaks[k].pos;
            if (k + 1 == breaks.size())
                mLines.push_back(current);
        }
    }
}

void KT_View_Label::refreshMetaDisplay()
{
    if (mLongText == nullptr || mLongTextSize < kMetaTextSize)
        allocateLongText(kMetaTextSize);
    if (mLongText == nullptr) {
        mLongTextSize = 0;
        return;
    }
    mLongTextSize = kMetaTextSize;
    std::memset(mLongText, 0, size_t(mLongTextSize));

    KT_View_Interface* vi = viewInterface();
    const ParameterInfo* author = vi != nullptr ? vi->findParameter("PCore", "MetaA") : nullptr;
    const ParameterInfo* categories
        = vi != nullptr ? vi->findParameter("PCore", "MetaCat") : nullptr;
    if (author == nullptr || categories == nullptr)
        return;
    const int32_t a = author->ParamID;
    const int32_t c = categories->ParamID;
    // Description, usage, author, categories, features, character.
    const std::string texts[] = { labelMetaText(*vi, a + 1, 510), labelMetaText(*vi, a + 2, 510),
        labelMetaText(*vi, a, 126), labelMetaText(*vi, c, 510), labelMetaText(*vi, c + 1, 510),
        labelMetaText(*vi, c + 2, 510) };
    std::string composed;
    for (const std::string& text : texts) {
        if (text.empty())
            continue;
        if (!composed.empty())
            composed += "\n\n";
        composed += text;
    }
    if (composed.empty())
        composed = "- no information available -";
    const size_t count = KT_utf8CutAt(composed.c_str(), composed.size(), size_t(kMetaTextSize) - 2);
    std::memcpy(mLongText, composed.data(), count);
    redrawSelf();
}

// ---- control ------------------------------------------------------------------------------

void KT_View_Label::receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == kMsgTextInputEnded) {
        if (isInEditMode()) {
            redrawSelf();
        } else if (const KT_ParameterPort* port = getPort(0); port != nullptr && port->isBound()) {
            const char* text = usesLongText() ? mLongText : mText.c_str();
            changeParameterValue(0, text);
        }
        return;
    }
    if (code == kMsgPresetChanged && mMetaDisplay)
        refreshMetaDisplay();
    KT_FontControl::receiveMessage(sender, code, argument, pointer);
}

void KT_View_Label::timer()
{
    if (!mMetaDisplay)
        return;
    float d = mTextHeight - mBounds.h;
    if (d == 0.f)
        return;
    const float clamped = std::clamp(d, -16.f, 16.f);
    if (clamped == d)
        enableTimer(false);
    d = clamped;
    KT_ViewControl* parent = getParentControl();
    if (parent != nullptr)
        parent->redrawSelf();
    resizeBy(0.f, 0.f, 0.f, d);
    if (parent != nullptr) {
        parent->resizeBy(0.f, 0.f, 0.f, d);
        parent->redrawSelf();
    }
}

KT_ViewControl* KT_View_Label::hitTest(
    const KT_Point& point, bool relative, KT_ViewControl* candidate)
{
    KT_ViewControl* hit = KT_FontControl::hitTest(point, relative, candidate);
    if (hit == this && mClickThrough && !isInEditMode())
        return nullptr;
    return hit;
}

void KT_View_Label::shortenWithDots(
    KT_Context& context, char* buffer, size_t size, float limit) const
{
    const size_t length = strnlen(buffer, size - 1);
    size_t at = length >= 3 ? length - 3 : 0;
    auto place = [&] {
        // Never inside a character: the dots go before its first byte.
        while (at > 0 && (static_cast<unsigned char>(buffer[at]) & 0xC0) == 0x80)
            --at;
        std::memcpy(buffer + at, "...", 4);
    };
    place();
    while (at > 0 && context.getTextWidthDevice(buffer) > limit) {
        --at;
        place();
    }
}

void KT_View_Label::draw(KT_Context& context)
{
    KT_Font* const oldFont = context.getFont();
    const float oldSize = context.getFontSize();
    context.setFont(mFont);
    context.setFontSize(mFontSize);

    if (KT_Graphic* graphic = getSlotGraphic(0))
        graphic->draw(&context, mBounds, 1.f, 0.f, 1.f, nullptr, nullptr);
    if (KT_NamedColour* background = getSlotColour(0)) {
        context.setColourAt(background, 0.f);
        context.fillRect(mBounds);
    }
    if (KT_NamedColour* text = getSlotColour(1))
        context.setColourAt(text, 0.f);
    else
        context.setColour(0x000000FFu);

    KT_Rect textRect = mBounds;
    KT_Rect clip = mBounds;
    clip.h *= 1.5f;
    const float limit = context.getScale() * mBounds.w * 0.9f;

    if (mWordWrap) {
        wrapText(context);
        textRect.y += mFontVOffset;
        textRect.h = mLineHeight;
        context.pushClip();
        context.intersectClipRect(clip);
        for (const std::string& line : mLines) {
            context.drawText(line.c_str(), textRect, mFontAlignment, mFontVAlignment);
            textRect.y += mLineHeight;
        }
        context.popClip();
    } else {
        char buffer[256];
        if (mTextTruncation != 0 && mTruncatedText.empty())
            mTruncatedText = context.truncateText(mText.c_str(), limit, getTextTruncation());
        const std::string& shown = mTruncatedText.empty() ? mText : mTruncatedText;
        std::snprintf(buffer, sizeof(buffer), "%s", shown.c_str());
        const KT_ParameterPort* port = getPort(0);
        if (port != nullptr && port->isBound() && context.getTextWidthDevice(mText.c_str()) > limit)
            shortenWithDots(context, buffer, sizeof(buffer), limit);

        textRect.y += mFontVOffset;
        context.pushClip();
        context.intersectClipRect(clip);
        const float lineHeight = std::floor(mFontSize * 1.5f);
        if (!usesLongText()) {
            if (!mFitTextToRect)
                context.drawText(buffer, textRect, mFontAlignment, mFontVAlignment);
            else
                mTextHeight
                    = context.drawTextInRect(buffer, textRect, mFontAlignment, lineHeight) + 10.f;
            context.popClip();
        } else {
            mTextHeight
                = context.drawTextInRect(mLongText, textRect, mFontAlignment, lineHeight) + 10.f;
            context.popClip();
            if (mTextHeight != mBounds.h)
                enableTimer(true);
        }
    }
    context.setFont(oldFont);
    context.setFontSize(oldSize);
}

KT_ViewControl* KT_View_Label::clone(
    bool siblingsToo, KT_ViewControl* newParent, float dx, float dy)
{
    KT_ViewControl* copy = KT_FontControl::clone(siblingsToo, newParent, dx, dy);
    if (auto* label = dynamic_cast<KT_View_Label*>(copy)) {
        if (mParentLabel && newParent != nullptr)
            label->setParentLabel(true);
        label->setText(mText.c_str());
    }
    return copy;
}

// ---- skin lines ---------------------------------------------------------------------------

void KT_View_Label::appendControlLines(std::string& out)
{
    KT_FontControl::appendControlLines(out);
    if (getTypeName() == nullptr)
        return;
    const KT_ParameterPort* port = getPort(0);
    if (port == nullptr || !port->isBound()) {
        if (KT_isScriptSafeText(mText.c_str()))
            KT_appendPropertyLine(out, getName(), "labeltext", 0, mText.c_str());
        else
            KT_STD::debugPrint(
                "KT_View_Label: the text of %s would not read back: not written", getName());
    }
    const struct {
        bool on;
        const char* name;
    } flags[] = { { mParentLabel, "parentLabel" }, { mMetaDisplay, "metaDisplay" },
        { mHasShadow, "hasShadow" }, { mClickThrough, "clickThrough" },
        { mFitTextToRect, "fitTextToRect" } };
    for (const auto& flag : flags)
        if (flag.on)
            KT_appendPropertyLine(out, getName(), flag.name, 0, "yes");
}

void KT_View_Label::setProperty(const char* name, int32_t id, const char* value)
{
    KT_FontControl::setProperty(name, id, value);
    if (name == nullptr || value == nullptr)
        return;
    if (std::strcmp(name, "labeltext") == 0 || std::strcmp(name, "text") == 0) {
        if (!mTextLocked) {
            const size_t length = strnlen(value, kMaxTextLength + 1);
            mText.assign(value, KT_utf8CutAt(value, length, kMaxTextLength));
            redrawSelf();
        }
    } else if (std::strcmp(name, "labelTextAlignment") == 0) {
        mFontAlignment = std::atoi(value);
    } else if (std::strcmp(name, "labelTextVAlignment") == 0) {
        mFontVAlignment = std::atoi(value);
    } else if (std::strcmp(name, "displayTextSize") == 0) {
        std::sscanf(value, "%f", &mFontSize);
    } else if (std::strcmp(name, "displayTextVOffset") == 0) {
        std::sscanf(value, "%f", &mFontVOffset);
    } else if (labelIsYes(value)) {
        if (std::strcmp(name, "fitTextToRect") == 0) {
            mFitTextToRect = true;
        } else if (std::strcmp(name, "parentLabel") == 0) {
            mParentLabel = true;
        } else if (std::strcmp(name, "metaDisplay") == 0) {
            mMetaDisplay = true;
            refreshMetaDisplay();
        } else if (std::strcmp(name, "hasShadow") == 0) {
            mHasShadow = true;
        } else if (std::strcmp(name, "clickThrough") == 0) {
            mClickThrough = true;
        }
    }
}

int32_t KT_View_Label::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t count = KT_FontControl::getPropertyDescriptors(array);
    array[count++] = KT_PropertyDescriptor::makeBool("clickThrough", &mClickThrough, 0.f);
    array[count++] = KT_PropertyDescriptor::makeInt(
        "text truncation", &mTextTruncation, 0.f, 2.f, 0.f, kLabelTruncationChoices);
    count += mResizePolicy.getPropertyDescriptors(array + count);
    return count;
}
