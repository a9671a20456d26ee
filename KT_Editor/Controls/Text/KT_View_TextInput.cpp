#include "KT_Editor/Controls/Text/KT_View_TextInput.h"

#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr KT_SlotName kTextInputColourSlots[] = { "Background", "Background disabled", "Text",
    "Text disabled", "Text not set", "Text not set & disabled", "Cursor Color" };
constexpr KT_SlotName kTextInputGraphicSlots[] = { "Background", "Background disabled" };
const KT_ChoiceName kTruncationChoices[] = { "none", "left", "" };

enum TextInputSlot : int32_t {
    kSlotBackground = 0,
    kSlotBackgroundDisabled = 1,
    kSlotText = 2,
    kSlotTextDisabled = 3,
    kSlotTextNotSet = 4,
    kSlotTextNotSetDisabled = 5,
};

/** The font control's size and alignments as the descriptors bound them. */
constexpr float kMinFontSize = 7.f;
constexpr float kMaxFontSize = 100.f;
constexpr float kMaxFontVOffset = 20.f;

} // namespace

KT_DEFINE_CONTROL_TYPE(KT_View_TextInput, "TextInput", 64.f, 12.f, 0, false, "TextInput", true)

KT_View_TextInput::KT_View_TextInput(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_FontControl(viewMan, bounds)
{
    KT_adoptControlType(*this);
    setupSlots(
        0, 0, nullptr, 0, nullptr, 7, kTextInputColourSlots, 2, kTextInputGraphicSlots, false);
    if (getSlotColour(kSlotText) != nullptr && viewMan != nullptr)
        mColours[kSlotText] = viewMan->findColour("black");
    mText.clear();
}

KT_View_TextInput::~KT_View_TextInput() = default;

std::string KT_View_TextInput::cutText(const char* text, size_t capacity)
{
    if (text == nullptr || capacity == 0)
        return {};
    size_t length = strnlen(text, capacity);
    if (length < capacity)
        return std::string(text, length);
    length = capacity - 1;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return std::string(text, length);
}

// ---- texts ----------------------------------------------------------------------------------

void KT_View_TextInput::setText(const char* text)
{
    mDisplayText.clear();
    mText = text != nullptr ? text : "";
    redrawSelf();
}

void KT_View_TextInput::clearText()
{
    mText.clear();
    mDisplayText.clear();
    redrawSelf();
}

void KT_View_TextInput::setPlaceholder(const std::string& text)
{
    mDisplayPlaceholder.clear();
    mPlaceholder = cutText(text.c_str(), sizeof mPlaceholderBuffer);
    std::memcpy(mPlaceholderBuffer, mPlaceholder.c_str(), mPlaceholder.size() + 1);
    redrawSelf();
}

void KT_View_TextInput::clearPlaceholder()
{
    mPlaceholder.clear();
    mDisplayPlaceholder.clear();
    mPlaceholderBuffer[0] = '\0';
    redrawSelf();
}

const std::string& KT_View_TextInput::getDisplayText(KT_Context& context, int32_t width)
{
    // Without truncation the whole text is drawn (and clipped), whatever was cut before.
    if (mTruncationMode == 0)
        return mText.empty() ? mPlaceholder : mText;
    if (mText.empty() && !mPlaceholder.empty()) {
        if (mTruncationMode != 0 && mDisplayPlaceholder.empty())
            mDisplayPlaceholder = context.truncateText(
                mPlaceholder.c_str(), float(width), KT_TextTruncationMode::kLeft);
        return mDisplayPlaceholder.empty() ? mPlaceholder : mDisplayPlaceholder;
    }
    if (mTruncationMode != 0 && mDisplayText.empty())
        mDisplayText
            = context.truncateText(mText.c_str(), float(width), KT_TextTruncationMode::kLeft);
    return mDisplayText.empty() ? mText : mDisplayText;
}

// ---- control --------------------------------------------------------------------------------

bool KT_View_TextInput::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return false;
    const std::string current = cutText(mText.c_str(), sizeof mEditBuffer);
    std::memcpy(mEditBuffer, current.c_str(), current.size() + 1);
    mEditing = viewMan->beginInlineTextEdit(this, kTextCapacity, mEditBuffer, nullptr);
    return false;
}

void KT_View_TextInput::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    // The end of another input (renaming the control in edit mode) is the base's.
    if (code != KT_ViewMan::kMsgTextInputEnded || !mEditing) {
        KT_FontControl::receiveMessage(sender, code, argument, pointer);
        return;
    }
    mEditing = false;
    const bool aborted = argument != 0;
    // An aborted edit leaves the buffer as the click filled it: the text stays.
    mEditBuffer[kTextCapacity] = '\0';
    mText.assign(mEditBuffer, strnlen(mEditBuffer, sizeof mEditBuffer));
    if (mDelegate != nullptr)
        mDelegate->textInputEnded(*this, mText, aborted);
    mDisplayText.clear();
    redrawSelf();
}

void KT_View_TextInput::draw(KT_Context& context)
{
    KT_Font* const oldFont = context.getFont();
    const float oldSize = context.getFontSize();
    context.setFont(mFont);
    context.setFontSize(mFontSize);

    KT_Graphic* graphic = getSlotGraphic(0);
    if (!mEnabled && getSlotGraphic(1) != nullptr)
        graphic = getSlotGraphic(1);
    if (graphic != nullptr)
        graphic->draw(&context, mBounds, 1.f, 0.f, 1.f, nullptr, nullptr);
    KT_NamedColour* background = getSlotColour(kSlotBackground);
    if (!mEnabled && getSlotColour(kSlotBackgroundDisabled) != nullptr)
        background = getSlotColour(kSlotBackgroundDisabled);
    if (background != nullptr) {
        context.setColourAt(background, 0.f);
        context.fillRect(mBounds);
    }

    const bool notSet = mText.empty() && !mPlaceholder.empty();
    KT_NamedColour* textColour = nullptr;
    if (!mEnabled) {
        const int32_t slot = notSet && getSlotColour(kSlotTextNotSetDisabled) != nullptr
            ? kSlotTextNotSetDisabled
            : kSlotTextDisabled;
        textColour = getSlotColour(slot);
    }
    if (textColour == nullptr) {
        const int32_t slot
            = notSet && getSlotColour(kSlotTextNotSet) != nullptr ? kSlotTextNotSet : kSlotText;
        textColour = getSlotColour(slot);
    }
    if (textColour != nullptr)
        context.setColourAt(textColour, 0.f);
    else
        context.setColour(0x000000FFu);

    const std::string text
        = getDisplayText(context, int32_t(context.getScale() * mBounds.w * 0.9f));
    context.pushClip();
    context.intersectClipRect({ mBounds.x, mBounds.y, mBounds.w, 1.5f * mBounds.h });
    KT_Rect textRect = mBounds;
    textRect.y += mFontVOffset;
    if (mFitTextToRect)
        context.drawTextInRect(
            text.c_str(), textRect, mFontAlignment, float(int32_t(mFontSize * 1.5f)));
    else
        context.drawText(text.c_str(), textRect, mFontAlignment, mFontVAlignment);
    context.popClip();

    context.setFont(oldFont);
    context.setFontSize(oldSize);
}

void KT_View_TextInput::addAlignmentItems(KT_ViewMan& viewMan, int32_t alignment)
{
    const char* const names[] = { "align left", "align center", "align right" };
    for (int32_t a = 0; a < 3; ++a)
        viewMan.addMenuItem(0, kAlignLeftCommand + (a << 16), names[a], 0,
            kMenuCheckable | (a == alignment ? uint32_t(kMenuChecked) : 0u), nullptr);
}

bool KT_View_TextInput::takeAlignmentItem(
    int32_t menuId, const KT_MenuItem* item, int32_t& alignment)
{
    if (menuId != KT_ViewMan::kMenuEdit || item == nullptr
        || KT_MenuCommand(item->command).group() != 5)
        return false;
    const int32_t which = KT_MenuCommand(item->command).code();
    if (which < 3 || which > 5)
        return false;
    alignment = which - 3;
    return true;
}

bool KT_View_TextInput::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_FontControl::buildEditMenu(point, false);
    addAlignmentItems(*viewMan, mFontAlignment);
    return show ? viewMan->showMenu(0) : true;
}

bool KT_View_TextInput::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0)
        return true;
    if (takeAlignmentItem(menuId, item, mFontAlignment)) {
        redrawSelf();
        return true;
    }
    return KT_FontControl::performMenu(point, menuId, index, item);
}

void KT_View_TextInput::propertyApplied(const char* name)
{
    if (name != nullptr && std::strcmp(name, "empty string replace") == 0) {
        mPlaceholderBuffer[sizeof mPlaceholderBuffer - 1] = '\0';
        mPlaceholder.assign(
            mPlaceholderBuffer, strnlen(mPlaceholderBuffer, sizeof mPlaceholderBuffer));
        mDisplayPlaceholder.clear();
        redrawSelf();
    }
    KT_FontControl::propertyApplied(name);
}

void KT_View_TextInput::appendControlLines(std::string& out)
{
    KT_FontControl::appendControlLines(out);
    if (getTypeName() != nullptr && mFitTextToRect)
        KT_appendPropertyLine(out, getName(), "fitTextToRect", 0, "yes");
}

bool KT_View_TextInput::readFontLine(KT_FontControl& control, const char* name, const char* value)
{
    // Alignments index the drawing's alignment tables and sizes scale the text: both are kept
    // within the font control's descriptors.
    int32_t number = 0;
    float size = 0.f;
    if (std::strcmp(name, "labelTextAlignment") == 0) {
        if (std::sscanf(value, "%d", &number) == 1)
            control.setFontAlignment(KT_Layout::keepWithin(number, 0, 2));
    } else if (std::strcmp(name, "labelTextVAlignment") == 0) {
        if (std::sscanf(value, "%d", &number) == 1)
            control.setFontVAlignment(KT_Layout::keepWithin(number, 0, 2));
    } else if (std::strcmp(name, "displayTextSize") == 0) {
        if (std::sscanf(value, "%f", &size) == 1)
            control.setFontSize(KT_Layout::keepWithin(
                size, kMinFontSize, kMaxFontSize, KT_FontControl::kDefaultFontSize));
    } else if (std::strcmp(name, "displayTextVOffset") == 0) {
        if (std::sscanf(value, "%f", &size) == 1)
            control.setFontVOffset(KT_Layout::keepWithin(
                size, -kMaxFontVOffset, kMaxFontVOffset, KT_FontControl::kDefaultFontVOffset));
    } else {
        return false;
    }
    return true;
}

void KT_View_TextInput::setProperty(const char* name, int32_t id, const char* value)
{
    KT_FontControl::setProperty(name, id, value);
    if (name == nullptr || value == nullptr)
        return;
    if (std::strcmp(name, "labeltext") == 0)
        setText(value);
    else if (std::strcmp(name, "fitTextToRect") == 0) {
        if (std::strcmp(value, "yes") == 0)
            mFitTextToRect = true;
    } else
        readFontLine(*this, name, value);
}

int32_t KT_View_TextInput::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    using D = KT_PropertyDescriptor;
    int32_t count = KT_FontControl::getPropertyDescriptors(array);
    array[count++]
        = D::makeInt("text truncation", &mTruncationMode, 0.f, 1.f, 1.f, kTruncationChoices);
    array[count++] = D::makeText(
        "empty string replace", mPlaceholderBuffer, int32_t(sizeof mPlaceholderBuffer));
    return mResizePolicy.appendPropertyDescriptors(array, count, nullptr, 0);
}
