#pragma once
/**
 * Our own text editing, of one line or of several.
 *
 * `KT_LineEditor` is the editing model alone: a UTF-8 text of at most a given number of bytes,
 * a caret and a selection, both always on character boundaries. Typed text replaces the
 * selection; a character that would not fit is refused whole, so the text never ends inside a
 * character. Control characters (31 and below) arrive as blanks, except in a multi-line editor,
 * where every line end (carriage return + line feed, line feed + carriage return, a lone
 * carriage return or a line feed, also when typed one byte at a time) becomes one line feed.
 *
 * `KT_View_TextField` is the control the view manager lays over a control being renamed or
 * typed into (and into the "Enter Text" box): it draws the text, the selection and the caret,
 * and hands its keys to the editor. Return commits (in a multi-line field it starts a new line
 * and Ctrl+Return commits), Escape aborts; both, and the loss of the keyboard focus, end the
 * input through the view manager (`KT_ViewMan::abortTextInput`). Up and Down move the caret to
 * the same character column of the line above or below (to the text's start or end from its
 * first or last line).
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class KT_LineEditor {
public:
    /** The text keeps at most `capacity` bytes (at least 0). */
    explicit KT_LineEditor(size_t capacity = 511);
    /** A multi-line editor keeps line ends as line feeds; set it before the text. */
    void setMultiLine(bool multiLine) { mMultiLine = multiLine; }
    bool isMultiLine() const { return mMultiLine; }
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
    /** To the same character column of the line above or below (clamped to that line's end);
     *  from the first line up goes to the start, from the last line down to the end. */
    void moveUp(bool extend);
    void moveDown(bool extend);
    /** The line (0 for the first) a byte offset lies on, and the byte offsets of the start and
     *  the end (its line feed or the text's end) of the line around an offset. */
    size_t lineOf(size_t offset) const;
    size_t lineStartOf(size_t offset) const;
    size_t lineEndOf(size_t offset) const;

    /** The number of bytes of the longest prefix of `text` (at most `limit` bytes) that ends on
     *  a character boundary. */
    static size_t cutOnCharacter(const char* text, size_t length, size_t limit);

private:
    void eraseSelection();
    /** The byte offset `columns` characters after `from`, at most `limit`. */
    size_t advanceCharacters(size_t from, size_t columns, size_t limit) const;

    std::string mText;
    size_t mCapacity;
    size_t mCaret = 0;
    size_t mAnchor = 0;
    bool mMultiLine = false;
    /** The line-end byte just typed ('\r' or '\n', 0 after anything else): its partner that
     *  follows at once completes the same line end. */
    char mLastBreak = 0;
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
        kKeyUp = 30,
        kKeyDown = 31,
        kKeyHome = 0x1001,
        kKeyEnd = 0x1002,
        kKeyDelete = 0x1003,
    };
    /** A field for at most `capacity` bytes of text. */
    KT_View_TextField(KT_ViewMan* viewMan, const KT_Rect& bounds, size_t capacity);
    KT_LineEditor& editor() { return mEditor; }
    /** A multi-line field: Return starts a line, the lines are drawn one below the other. */
    void setMultiLine(bool multiLine) { mEditor.setMultiLine(multiLine); }
    bool isMultiLine() const { return mEditor.isMultiLine(); }
    /** The first line drawn (the field scrolls to keep the caret's line in view) and how many
     *  lines fit; valid after `draw`. */
    size_t firstShownLine() const { return mFirstShownLine; }
    size_t shownLineCount() const { return mShownLineCount; }
    const KT_LineEditor& editor() const { return mEditor; }
    /** The modifier bits `typeKey` reads. */
    static constexpr uint32_t kModShift = 1u;
    static constexpr uint32_t kModControl = 4u;
    /** A key (`Key`; shift extends the selection) or typed UTF-8 text (`text`, may be null);
     *  true when taken. Return (Ctrl+Return in a multi-line field) and Escape end the input
     *  through the view manager. */
    bool typeKey(int32_t keyCode, uint32_t modifiers, const char* text);
    void draw(KT_Context& context) override;
    /** The field lies above the boxes and panes it is laid over: it draws in the priority pass,
     *  after them. */
    void drawAsPriority(KT_Context& context, const KT_Rect& area) override;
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
    void drawLines(KT_Context& context);

    KT_LineEditor mEditor;
    size_t mFirstShownLine = 0;
    size_t mShownLineCount = 1;
    uint32_t mBackground = 0xFFFFFFFFu;
    uint32_t mTextColour = 0x000000FFu;
    uint32_t mSelection = 0x3399FF80u;
    bool mFocused = true;
    std::function<void()> mPressHook;
};
