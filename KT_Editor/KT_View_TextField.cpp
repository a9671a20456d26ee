// One-line text editing: the UTF-8 line editor and the field control that shows it.

#include "KT_Editor/KT_View_TextField.h"

#include "KT_Editor/KT_Context.h"
#include "KT_Editor/KT_ViewMan.h"

#include <algorithm>
#include <cstring>

namespace {

bool fieldIsContinuation(unsigned char c)
{
    return (c & 0xC0u) == 0x80u;
}

/** The length of the UTF-8 sequence that starts with `c`; 0 for a byte no sequence starts with. */
size_t fieldSequenceLength(unsigned char c)
{
    if (c < 0x80u)
        return 1;
    if (c >= 0xC2u && c <= 0xDFu)
        return 2;
    if (c >= 0xE0u && c <= 0xEFu)
        return 3;
    if (c >= 0xF0u && c <= 0xF4u)
        return 4;
    return 0;
}

} // namespace

// ---- the line editor ----------------------------------------------------------------------------

KT_LineEditor::KT_LineEditor(size_t capacity)
    : mCapacity(capacity)
{
}

size_t KT_LineEditor::cutOnCharacter(const char* text, size_t length, size_t limit)
{
    if (text == nullptr)
        return 0;
    size_t end = std::min(length, limit);
    if (end == length)
        return end;
    // Back to the start of the character the limit falls into.
    while (end > 0 && fieldIsContinuation(static_cast<unsigned char>(text[end])))
        --end;
    return end;
}

void KT_LineEditor::setText(const char* text)
{
    mText.clear();
    mCaret = mAnchor = 0;
    insert(text);
    selectAll();
}

void KT_LineEditor::selectAll()
{
    mAnchor = 0;
    mCaret = mText.size();
}

void KT_LineEditor::eraseSelection()
{
    const size_t from = std::min(mCaret, mAnchor);
    const size_t to = std::max(mCaret, mAnchor);
    mText.erase(from, to - from);
    mCaret = mAnchor = from;
}

bool KT_LineEditor::insert(const char* utf8)
{
    const bool hadSelection = hasSelection();
    eraseSelection();
    bool changed = hadSelection;
    if (utf8 == nullptr)
        return changed;
    const size_t length = std::strlen(utf8);
    for (size_t i = 0; i < length;) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t n = fieldSequenceLength(lead);
        bool whole = n > 0 && i + n <= length;
        for (size_t k = 1; whole && k < n; ++k)
            whole = fieldIsContinuation(static_cast<unsigned char>(utf8[i + k]));
        if (!whole) {
            // A broken sequence: skip its first byte.
            ++i;
            continue;
        }
        if (mText.size() + n > mCapacity)
            break;
        if (n == 1 && (lead <= 31u || lead == 127u))
            mText.insert(mCaret, 1, ' ');
        else
            mText.insert(mCaret, utf8 + i, n);
        mCaret += n;
        changed = true;
        i += n;
    }
    mAnchor = mCaret;
    return changed;
}

bool KT_LineEditor::backspace()
{
    if (hasSelection()) {
        eraseSelection();
        return true;
    }
    if (mCaret == 0)
        return false;
    moveLeft(true);
    eraseSelection();
    return true;
}

bool KT_LineEditor::deleteForward()
{
    if (hasSelection()) {
        eraseSelection();
        return true;
    }
    if (mCaret >= mText.size())
        return false;
    moveRight(true);
    eraseSelection();
    return true;
}

void KT_LineEditor::moveLeft(bool extend)
{
    if (!extend && hasSelection()) {
        mCaret = mAnchor = std::min(mCaret, mAnchor);
        return;
    }
    if (mCaret > 0) {
        --mCaret;
        while (mCaret > 0 && fieldIsContinuation(static_cast<unsigned char>(mText[mCaret])))
            --mCaret;
    }
    if (!extend)
        mAnchor = mCaret;
}

void KT_LineEditor::moveRight(bool extend)
{
    if (!extend && hasSelection()) {
        mCaret = mAnchor = std::max(mCaret, mAnchor);
        return;
    }
    if (mCaret < mText.size()) {
        ++mCaret;
        while (
            mCaret < mText.size() && fieldIsContinuation(static_cast<unsigned char>(mText[mCaret])))
            ++mCaret;
    }
    if (!extend)
        mAnchor = mCaret;
}

void KT_LineEditor::moveHome(bool extend)
{
    mCaret = 0;
    if (!extend)
        mAnchor = mCaret;
}

void KT_LineEditor::moveEnd(bool extend)
{
    mCaret = mText.size();
    if (!extend)
        mAnchor = mCaret;
}

// ---- the field ----------------------------------------------------------------------------------

KT_View_TextField::KT_View_TextField(KT_ViewMan* viewMan, const KT_Rect& bounds, size_t capacity)
    : KT_ViewControl(viewMan, bounds)
    , mEditor(capacity)
{
    setName("TextInputField");
    setEditFlag(false);
}

void KT_View_TextField::setLook(uint32_t background, uint32_t text, uint32_t selection)
{
    mBackground = background;
    mTextColour = text;
    mSelection = selection;
    redrawSelf();
}

void KT_View_TextField::setFocused(bool focused)
{
    if (mFocused == focused)
        return;
    mFocused = focused;
    redrawSelf();
}

bool KT_View_TextField::mouseDown(const KT_Point&, uint32_t)
{
    if (mPressHook)
        mPressHook();
    return true;
}

bool KT_View_TextField::typeKey(int32_t keyCode, uint32_t modifiers, const char* text)
{
    const bool extend = (modifiers & 1u) != 0;
    KT_ViewMan* viewMan = editorViewMan();
    switch (keyCode) {
    case kKeyReturn:
        if (viewMan != nullptr)
            viewMan->commitTextInput();
        return true;
    case kKeyEscape:
        if (viewMan != nullptr)
            viewMan->cancelTextInput();
        return true;
    case kKeyBackspace:
        mEditor.backspace();
        break;
    case kKeyDelete:
        mEditor.deleteForward();
        break;
    case kKeyLeft:
        mEditor.moveLeft(extend);
        break;
    case kKeyRight:
        mEditor.moveRight(extend);
        break;
    case kKeyHome:
        mEditor.moveHome(extend);
        break;
    case kKeyEnd:
        mEditor.moveEnd(extend);
        break;
    default:
        if (text == nullptr || text[0] == '\0')
            return false;
        mEditor.insert(text);
        break;
    }
    redrawSelf();
    return true;
}

void KT_View_TextField::draw(KT_Context& context)
{
    const KT_Rect& r = getBounds();
    context.setColour(mBackground);
    context.fillRect(r);
    context.setColour(0x000000FFu);
    context.frameRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1.f, r.h - 1.f }, 1.f);
    context.setFontSize(std::max(7.f, std::min(r.h - 4.f, 13.f)));
    const float scale = context.getScale() > 0.f ? context.getScale() : 1.f;
    const std::string& text = mEditor.text();
    auto widthOf = [&](size_t bytes) {
        return context.getTextWidthDevice(text.substr(0, bytes).c_str()) / scale;
    };
    const float left = r.x + 3.f;
    const size_t from = std::min(mEditor.caret(), mEditor.anchor());
    const size_t to = std::max(mEditor.caret(), mEditor.anchor());
    if (mFocused && to > from) {
        context.setColour(mSelection);
        context.fillRect(
            { left + widthOf(from), r.y + 2.f, widthOf(to) - widthOf(from), r.h - 4.f });
    }
    context.setColour(mTextColour);
    context.drawText(text.c_str(), { left, r.y, r.w - 6.f, r.h }, 0, 1);
    if (mFocused) {
        const float caretX = left + widthOf(mEditor.caret());
        context.fillRect({ caretX, r.y + 2.f, 1.f, r.h - 4.f });
    }
}
