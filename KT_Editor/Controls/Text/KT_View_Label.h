#pragma once
/**
 * `KT_View_Label`: the text label of the editor, skin type "Label" (64 x 12, no name label of
 * its own). It shows a fixed text from the skin ("labeltext"), the text of a text parameter on
 * its port "Text", the current preset's descriptive texts ("metaDisplay"), or a text other code
 * sets. It can cut the start of a text that is too wide ("text truncation" "left"), fit a text
 * into its rectangle as several lines ("fitTextToRect"), or break it into lines by words
 * (`mWordWrap`, the preset views' rows). With "clickThrough" it is invisible to the mouse outside
 * edit mode.
 *
 * Texts: the short text (`getText`) keeps at most 254 bytes. A text parameter larger than 32
 * bytes is shown from a long-text buffer of the parameter's size. Every copy into either is cut
 * to the source's length and to the room of the destination, and terminated.
 *
 * Lines it writes after the control's own: "labeltext" (unless a parameter gives the text) and
 * "parentLabel", "metaDisplay", "hasShadow", "clickThrough", "fitTextToRect" when set. It reads
 * those and "labelTextAlignment", "labelTextVAlignment", "displayTextSize", "displayTextVOffset"
 * (and "text", which skins written before the label existed carry).
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_Layout.h"
#include "KT_Editor/Controls/Text/KT_FontControl.h"
#include "KT_Editor/Drawing/KT_Context.h"

#include <cstdint>
#include <string>
#include <vector>

class KT_View_Label : public KT_FontControl, public KT_Layout::ResizeSetable {
public:
    /** The short text's limit in bytes. */
    static constexpr size_t kMaxTextLength = 254;
    /** Long texts are used for text parameters of more than this many bytes. */
    static constexpr int32_t kShortTextSize = 32;
    /** The room of the composed metadata text. */
    static constexpr int32_t kMetaTextSize = 4096;
    /** Messages the label answers: a text input ended; the current preset changed. */
    static constexpr int32_t kMsgTextInputEnded = 61;
    static constexpr int32_t kMsgPresetChanged = 64;

    /** The "Label" type record. */
    KT_CONTROL_TYPE()

    /** Named "Label %d" by its id, which is also its first text; text colour "black" when the
     *  skin has no "defaultText". */
    KT_View_Label(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_Label() override;

    // ---- text -------------------------------------------------------------------------------
    /** Empties the truncation and wrap caches, keeps at most 254 bytes (whole characters) and
     *  redraws. */
    void setText(const char* text) override;
    /** The long-text buffer (null when none) and its size in bytes. */
    const char* getLongText() const { return mLongText; }
    int32_t getLongTextSize() const { return mLongTextSize; }
    bool usesLongText() const { return mLongTextSize > kShortTextSize && mLongText != nullptr; }
    /** Fills `mLines` from the text when word wrap is on and no lines are kept yet (see the
     *  implementation for the breaking rules). */
    void wrapText(KT_Context& context);
    const std::vector<std::string>& getLines() const { return mLines; }

    bool isParentLabel() const { return mParentLabel; }
    void setParentLabel(bool on) { mParentLabel = on; }
    /** While locked, the skin's "labeltext" leaves the text alone. */
    void setTextLocked(bool on) { mTextLocked = on; }
    /** Locks the text and shows `text`, redrawn when it changes: a control's own name for it. */
    void showLockedText(const char* text);
    bool isTextLocked() const { return mTextLocked; }
    bool isMetaDisplay() const { return mMetaDisplay; }
    bool hasShadow() const { return mHasShadow; }
    bool isClickThrough() const { return mClickThrough; }
    bool fitsTextToRect() const { return mFitTextToRect; }
    KT_TextTruncationMode getTextTruncation() const
    {
        return mTextTruncation == 1 ? KT_TextTruncationMode::kLeft
            : mTextTruncation == 2  ? KT_TextTruncationMode::kRight
                                    : KT_TextTruncationMode::kNone;
    }
    float getTextHeight() const { return mTextHeight; }
    /** Composes the preset's metadata (description, usage, author, categories, features,
     *  character) into the long text and redraws. */
    void refreshMetaDisplay();

    // ---- control ----------------------------------------------------------------------------
    /** Port 0 with a text parameter: its size (the record's maximum) picks short or long text. */
    bool connectParameterPort(int32_t index, const ParameterInfo* record) override;
    using KT_ViewControl::connectParameterPort;
    /** Port 0: the parameter's text into the short or the long text. */
    void setParameterValue(int32_t portNumber, const void* value) override;
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    /** A metaDisplay label grows or shrinks towards its text's height, 16 units a tick. */
    void timer() override;
    void draw(KT_Context& context) override;
    /** A copy of a parent label made for a new parent is a parent label; it gets this text. */
    KT_ViewControl* clone(bool siblingsToo, KT_ViewControl* newParent, float dx, float dy) override;
    void appendControlLines(std::string& out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    /** The font control's four, "clickThrough", "text truncation", then the resize policy's
     *  four. */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

    /** Set by the preset views: draw `mLines` instead of one text, `mLineHeight` apart. */
    bool mWordWrap = false;
    float mLineHeight = 0.f;

protected:
    /** With "clickThrough", outside edit mode the label itself is never hit. */
    KT_ViewControl* hitTest(
        const KT_Point& point, bool relative, KT_ViewControl* candidate) override;

private:
    /** Replaces the long buffer by one of `size` bytes, zeroed. */
    void allocateLongText(int32_t size);
    void freeLongText();
    /** Copies `text` into the short text or the long buffer, cut to the source's length (at
     *  most `sourceRoom` bytes read) and the destination's room, terminated. */
    void copyParameterText(const char* text, size_t sourceRoom);
    /** Drawing step of a bound text parameter: ends the text with "..." inside the width. */
    void shortenWithDots(KT_Context& context, char* buffer, size_t size, float limit) const;

    std::string mTruncatedText;
    std::vector<std::string> mLines;
    bool mParentLabel = false;
    bool mTextLocked = false;
    bool mParentTracking = false;
    bool mMetaDisplay = false;
    bool mHasShadow = false;
    int32_t mLongTextSize = 0;
    char* mLongText = nullptr;
    float mTextHeight = 0.f;
    bool mClickThrough = false;
    bool mFitTextToRect = false;
    int32_t mTextTruncation = 0;
};
