#pragma once
/**
 * Our own one-line text editing.
 *
 * `KT_LineEditor` is the editing model alone: a UTF-8 text of at most a given number of bytes,
 * a caret and a selection, both always on character boundaries. Typed text replaces the
 * selection; a character that would not fit is refused whole, so the text never ends inside a
 * character. Control characters (31 and below) arrive as blanks.
 *
 * `KT_View_TextField` is the control the view manager lays over a control being renamed or
 * typed into (and into the "Enter Text" box): it draws the text, the selection and the caret,
 * and hands its keys to the editor. Return commits, Escape aborts; both, and the loss of the
 * keyboard focus, end the input through the view manager (`KT_ViewMan::abortTextInput`).
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/KT_ViewControl.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class KT_LineEditor {
public:
    /** The text keeps at most `capacity` bytes (at least 0). */
    explicit KT_LineEditor(size_t capacity = 511);
    /** Replaces the text (cut to the capacity on a character boundary) and selects all of it. */
    void setText(const char* text);
    const std::string& text() const { return mText; }
    size_t capacity() const { return mCapacity; }
    /** Byte offsets of the caret and of the selection's other end (equal: no selection). */
    size_t caret() const { return mCaret; }
    size_t anchor() const { return mAnchor; }
    bool hasSelection() const { return mCaret != mAnchor; }
    void selectAll();
    /** Inserts UTF-8 text at the caret in place of the selection; characters that do not fit
     *  are dropped (whole), broken sequences are skipped. True when the text changed. */
    bool insert(const char* utf8);
    /** Deletes the selection, or the character before the caret. */
    bool backspace();
    /** Deletes the selection, or the character after the caret. */
    bool deleteForward();
    /** Moves the caret one character (or to an end); with `extend` the selection grows. */
    void moveLeft(bool extend);
    void moveRight(bool extend);
    void moveHome(bool extend);
    void moveEnd(bool extend);

    /** The number of bytes of the longest prefix of `text` (at most `limit` bytes) that ends on
     *  a character boundary. */
    static size_t cutOnCharacter(const char* text, size_t length, size_t limit);

private:
    void eraseSelection();

    std::string mText;
    size_t mCapacity;
    size_t mCaret = 0;
    size_t mAnchor = 0;
};

class KT_View_TextField : public KT_ViewControl {
public:
    /** The keys the field takes besides text (the editor's key codes). */
    enum Key : int32_t {
        kKeyBackspace = 8,
        kKeyTab = 9,
        kKeyReturn = 13,
        kKeyEscape = 27,
        kKeyLeft = 28,
        kKeyRight = 29,
        kKeyHome = 0x1001,
        kKeyEnd = 0x1002,
        kKeyDelete = 0x1003,
    };
    /** A field for at most `capacity` bytes of text. */
    KT_View_TextField(KT_ViewMan* viewMan, const KT_Rect& bounds, size_t capacity);
    KT_LineEditor& editor() { return mEditor; }
    const KT_LineEditor& editor() const { return mEditor; }
    /** A key (`Key`, shift 1 extends the selection) or typed UTF-8 text (`text`, may be null);
     *  true when taken. Return and Escape end the input through the view manager. */
    bool typeKey(int32_t keyCode, uint32_t modifiers, const char* text);
    void draw(KT_Context& context) override;
    /** Taken; the press hook (when set) runs first. */
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    /** The colours: background, text, selection. */
    void setLook(uint32_t background, uint32_t text, uint32_t selection);
    /** Only a focused field shows its caret and selection (a new field is focused). */
    void setFocused(bool focused);
    bool isFocused() const { return mFocused; }
    /** Runs when the field is pressed (a dialog moves its focus there). */
    void setPressHook(std::function<void()> hook) { mPressHook = std::move(hook); }

private:
    KT_LineEditor mEditor;
    uint32_t mBackground = 0xFFFFFFFFu;
    uint32_t mTextColour = 0x000000FFu;
    uint32_t mSelection = 0x3399FF80u;
    bool mFocused = true;
    std::function<void()> mPressHook;
};
