#pragma once
/**
 * `KT_View_TextInput`, skin type "TextInput" (64 x 12): the editor's one-line text field. It
 * shows its text, or a placeholder ("empty string replace") while the text is empty, cut on the
 * left with "..." when it does not fit ("text truncation" "left"), or word-wrapped with
 * "fitTextToRect". A click opens the view manager's inline edit box over it; when the edit ends
 * (committed or aborted) the field takes the buffer's text and tells its delegate.
 *
 * The cut forms of the text and the placeholder are kept until the texts change, not on resizing.
 * An edit holds at most `kTextCapacity` bytes and the placeholder `kPlaceholderCapacity` - 1
 * (cut on a character boundary); a text set in code is kept whole.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_Layout.h"
#include "KT_Editor/Controls/Text/KT_FontControl.h"

#include <cstdint>
#include <string>

class KT_ViewMan;
class KT_View_TextInput;

/** Told after every edit of a text input that ended, committed or aborted. */
class KT_TextInputDelegate {
public:
    virtual void textInputEnded(KT_View_TextInput& input, const std::string& text, bool aborted)
        = 0;

protected:
    ~KT_TextInputDelegate() = default;
};

class KT_View_TextInput : public KT_FontControl, public KT_Layout::ResizeSetable {
public:
    /** Bytes the inline edit may fill (the buffer has one more for the terminator). */
    static constexpr int32_t kTextCapacity = 256;
    static constexpr int32_t kPlaceholderCapacity = 256;
    /** Commands of the alignment items of the edit menu: "align left", "align center", "align
     *  right" (low 16 bits 5, high 16 bits 3, 4, 5). */
    static constexpr int32_t kAlignLeftCommand = 0x30005;

    KT_CONTROL_TYPE()

    KT_View_TextInput(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_TextInput() override;

    // ---- texts ------------------------------------------------------------------------------
    void setText(const char* text) override;
    void setText(const std::string& text) { setText(text.c_str()); }
    void clearText();
    void setPlaceholder(const std::string& text);
    const std::string& getPlaceholder() const { return mPlaceholder; }
    void clearPlaceholder();
    /** The text drawn for a width limit in device pixels (cut once per text, see above). */
    const std::string& getDisplayText(KT_Context& context, int32_t width);

    void setDelegate(KT_TextInputDelegate* delegate) { mDelegate = delegate; }
    KT_TextInputDelegate* getDelegate() const { return mDelegate; }
    void setTruncationMode(int32_t mode) { mTruncationMode = KT_Layout::keepWithin(mode, 0, 1); }
    int32_t getTruncationMode() const { return mTruncationMode; }
    bool fitsTextToRect() const { return mFitTextToRect; }
    void setFitTextToRect(bool on) { mFitTextToRect = on; }

    // ---- control ----------------------------------------------------------------------------
    /** Opens the inline edit over the field; answers false (no tracking). */
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    /** Message 61 for the edit the field opened: the text from the buffer, the delegate told,
     *  redraw. Any other end of input (a rename) goes to the base. */
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    void draw(KT_Context& context) override;
    /** The base items, then "align left", "align center", "align right". */
    bool buildEditMenu(const KT_Point& point, bool show) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void propertyApplied(const char* name) override;
    /** The base lines, then "fitTextToRect" when set. */
    void appendControlLines(std::string& out) override;
    /** "labeltext", "labelTextAlignment", "labelTextVAlignment", "displayTextSize",
     *  "displayTextVOffset", "fitTextToRect" after the font control's reading. */
    void setProperty(const char* name, int32_t id, const char* value) override;
    /** The font control's four, "text truncation", "empty string replace", then the resize
     *  policy's four. */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

    // ---- shared with the header ---------------------------------------------------------------
    /** Adds the three alignment items, the current one checked. */
    static void addAlignmentItems(KT_ViewMan& viewMan, int32_t alignment);
    /** An alignment item of the edit menu: sets `alignment` and answers true. */
    static bool takeAlignmentItem(int32_t menuId, const KT_MenuItem* item, int32_t& alignment);
    /** The label-style text lines of a font control ("labeltext" aside): true when taken. */
    static bool readFontLine(KT_FontControl& control, const char* name, const char* value);
    /** A copy of `text` of at most `capacity` - 1 bytes, cut on a character boundary. */
    static std::string cutText(const char* text, size_t capacity);

private:
    std::string mDisplayText;
    std::string mPlaceholder;
    std::string mDisplayPlaceholder;
    bool mFitTextToRect = false;
    int32_t mTruncationMode = 1;
    KT_TextInputDelegate* mDelegate = nullptr;
    /** Set while the inline edit this field opened is open. */
    bool mEditing = false;
    /** What the inline edit writes into. */
    char mEditBuffer[kTextCapacity + 1] {};
    /** What the "empty string replace" property writes into. */
    char mPlaceholderBuffer[kPlaceholderCapacity] {};
};
