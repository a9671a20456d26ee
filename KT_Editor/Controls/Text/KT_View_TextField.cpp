// Text editing of one line or several: the UTF-8 line editor and the field control that shows it.

#include "KT_Editor/Controls/Text/KT_View_TextField.h"

#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"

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
    mLastBreak = 0;
    insert(text);
    selectAll();
}

void KT_LineEditor::selectAll()
{
    mLastBreak = 0;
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
        if (mMultiLine && (lead == '\r' || lead == '\n')) {
            // The second byte of a two-byte line end adds nothing.
            const char partner = lead == '\r' ? '\n' : '\r';
            if (mLastBreak == partner) {
                mLastBreak = 0;
                ++i;
                continue;
            }
            if (mText.size() + 1 > mCapacity)
                break;
            mText.insert(mCaret, 1, '\n');
            ++mCaret;
            mLastBreak = char(lead);
            changed = true;
            ++i;
            continue;
        }
        mLastBreak = 0;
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
    mLastBreak = 0;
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
    mLastBreak = 0;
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
    mLastBreak = 0;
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
    mLastBreak = 0;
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
    mLastBreak = 0;
    mCaret = lineStartOf(mCaret);
    if (!extend)
        mAnchor = mCaret;
}

void KT_LineEditor::moveEnd(bool extend)
{
    mLastBreak = 0;
    mCaret = lineEndOf(mCaret);
    if (!extend)
        mAnchor = mCaret;
}

size_t KT_LineEditor::lineOf(size_t offset) const
{
    const size_t end = std::min(offset, mText.size());
    return size_t(std::count(mText.begin(), mText.begin() + std::ptrdiff_t(end), '\n'));
}

size_t KT_LineEditor::lineStartOf(size_t offset) const
{
    const size_t at = std::min(offset, mText.size());
    if (at == 0)
        return 0;
    const size_t feed = mText.rfind('\n', at - 1);
    return feed == std::string::npos ? 0 : feed + 1;
}

size_t KT_LineEditor::lineEndOf(size_t offset) const
{
    const size_t feed = mText.find('\n', std::min(offset, mText.size()));
    return feed == std::string::npos ? mText.size() : feed;
}

size_t KT_LineEditor::advanceCharacters(size_t from, size_t columns, size_t limit) const
{
    size_t at = from;
    for (size_t k = 0; k < columns && at < limit; ++k) {
        ++at;
        while (at < limit && fieldIsContinuation(static_cast<unsigned char>(mText[at])))
            ++at;
    }
    return at;
}

void KT_LineEditor::moveUp(bool extend)
{
    mLastBreak = 0;
    const size_t start = lineStartOf(mCaret);
    if (start == 0) {
        mCaret = 0;
    } else {
        const size_t columns = size_t(std::count_if(mText.begin() + std::ptrdiff_t(start),
            mText.begin() + std::ptrdiff_t(mCaret),
            [](char c) { return !fieldIsContinuation(static_cast<unsigned char>(c)); }));
        mCaret = advanceCharacters(lineStartOf(start - 1), columns, start - 1);
    }
    if (!extend)
        mAnchor = mCaret;
}

void KT_LineEditor::moveDown(bool extend)
{
    mLastBreak = 0;
    const size_t start = lineStartOf(mCaret);
    const size_t end = lineEndOf(mCaret);
    if (end >= mText.size()) {
        mCaret = mText.size();
    } else {
        const size_t columns = size_t(std::count_if(mText.begin() + std::ptrdiff_t(start),
            mText.begin() + std::ptrdiff_t(mCaret),
            [](char c) { return !fieldIsContinuation(static_cast<unsigned char>(c)); }));
        mCaret = advanceCharacters(end + 1, columns, lineEndOf(end + 1));
    }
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
    const bool extend = (modifiers & kModShift) != 0;
    KT_ViewMan* viewMan = editorViewMan();
    switch (keyCode) {
    case kKeyReturn:
        if (mEditor.isMultiLine() && (modifiers & kModControl) == 0) {
            mEditor.insert("\n");
            break;
        }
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
    case kKeyUp:
        mEditor.moveUp(extend);
        break;
    case kKeyDown:
        mEditor.moveDown(extend);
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

void KT_View_TextField::drawAsPriority(KT_Context& context, const KT_Rect& area)
{
    if (isVisible() && getBounds().touches(area))
        draw(context);
}

void KT_View_TextField::draw(KT_Context& context)
{
    if (mEditor.isMultiLine()) {
        drawLines(context);
        return;
    }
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

void KT_View_TextField::drawLines(KT_Context& context)
{
    const KT_Rect& r = getBounds();
    context.setColour(mBackground);
    context.fillRect(r);
    context.setColour(0x000000FFu);
    context.frameRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1.f, r.h - 1.f }, 1.f);
    const float fontSize = std::max(7.f, std::min(r.h - 4.f, 13.f));
    context.setFontSize(fontSize);
    const float lineHeight = fontSize + 3.f;
    const float scale = context.getScale() > 0.f ? context.getScale() : 1.f;
    const std::string& text = mEditor.text();
    // The span of bytes [from, to) of one line, measured from the line's start.
    auto widthOf = [&](size_t lineStart, size_t to) {
        return context.getTextWidthDevice(text.substr(lineStart, to - lineStart).c_str()) / scale;
    };
    const float left = r.x + 3.f;
    mShownLineCount = std::max<size_t>(1, size_t((r.h - 4.f) / lineHeight));
    const size_t caretLine = mEditor.lineOf(mEditor.caret());
    // Scroll no further than needed to keep the caret's line in view.
    if (caretLine < mFirstShownLine)
        mFirstShownLine = caretLine;
    else if (caretLine >= mFirstShownLine + mShownLineCount)
        mFirstShownLine = caretLine + 1 - mShownLineCount;
    const size_t from = std::min(mEditor.caret(), mEditor.anchor());
    const size_t to = std::max(mEditor.caret(), mEditor.anchor());
    size_t start = 0;
    for (size_t line = 0; start <= text.size() && line < mFirstShownLine + mShownLineCount;
         ++line) {
        const size_t end = mEditor.lineEndOf(start);
        if (line >= mFirstShownLine) {
            const float y = r.y + 2.f + float(line - mFirstShownLine) * lineHeight;
            if (mFocused && to > from && from <= end && to > start) {
                const size_t a = std::max(from, start);
                const size_t b = std::min(to, end);
                // A selected line end shows as a little blank after the line's text.
                const float tail = to > end && end < text.size() ? 4.f : 0.f;
                context.setColour(mSelection);
                context.fillRect({ left + widthOf(start, a), y,
                    widthOf(start, b) - widthOf(start, a) + tail, lineHeight });
            }
            context.setColour(mTextColour);
            context.drawText(
                text.substr(start, end - start).c_str(), { left, y, r.w - 6.f, lineHeight }, 0, 1);
            if (mFocused && line == caretLine)
                context.fillRect(
                    { left + widthOf(start, mEditor.caret()), y + 1.f, 1.f, lineHeight - 2.f });
        }
        if (end >= text.size())
            break;
        start = end + 1;
    }
}
