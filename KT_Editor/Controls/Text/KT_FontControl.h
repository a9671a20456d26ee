#pragma once
/**
 * `KT_FontControl`: the base of the controls that draw text (labels, value displays, text input,
 * tables). It holds a font, a horizontal alignment (0 left, 1 centre, 2 right), a vertical one
 * (0 top, 1 centre, 2 bottom), a font size and a vertical text offset; the skin carries them as
 * the descriptors "FontSize", "FontVOffset", "FontAlignment" and "FontVAlignment" and the
 * PROPERTY line "font" (the font's name, written before the control's other property lines).
 *
 * Fonts come from one list shared by every font control: the first font control made scans the
 * view manager's fonts folder (".ttf" and ".otf" files, named by their file name), the last one
 * gone deletes the list. A control without a font draws in the context's default font.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdint>
#include <string>

class KT_Context;
class KT_Font;

class KT_FontControl : public KT_ViewControl {
public:
    static constexpr float kDefaultFontSize = 9.f;
    static constexpr float kDefaultFontVOffset = -2.f;
    static constexpr int32_t kDefaultAlignment = 1;

    KT_FontControl(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_FontControl() override;

    /** "FontSize" (7..100, default 9), "FontVOffset" (-20..20, default -2), "FontAlignment"
     *  ("left", "center", "right") and "FontVAlignment" ("top", "center", "bottom"), both 0..2
     *  with default 1; answers 4. */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    /** "font" picks a font of the shared list by name (a missing one is logged and the font
     *  kept); everything else goes to the control base. */
    void setProperty(const char* name, int32_t id, const char* value) override;
    /** The "font" line when a font is set, then the control base's lines. */
    void appendPropertyLines(std::string& out) override;
    /** Gives a copy this control's font, alignments, size and offset. */
    void setupFont(KT_ViewControl* copy) override;

    void setFont(KT_Font* font) { mFont = font; }
    KT_Font* getFont() const { return mFont; }
    void setFontSize(float size) { mFontSize = size; }
    float getFontSize() const { return mFontSize; }
    void setFontAlignment(int32_t alignment) { mFontAlignment = alignment; }
    int32_t getFontAlignment() const { return mFontAlignment; }
    void setFontVAlignment(int32_t alignment) { mFontVAlignment = alignment; }
    int32_t getFontVAlignment() const { return mFontVAlignment; }
    void setFontVOffset(float offset) { mFontVOffset = offset; }
    float getFontVOffset() const { return mFontVOffset; }

    /** The shared font of that name, or null (also while no font control exists). */
    static KT_Font* findFont(const char* name);
    /** Adds a font to the shared list, which owns it from then on; refused (deleted, null
     *  answered) while no font control exists or when the name is taken. */
    static KT_Font* addFont(KT_Font* font);

protected:
    /** The smallest size `fitFontSize` sets. */
    static constexpr float kSmallestFittedFontSize = 7.f;
    /** From the control's font size down in whole steps (to `kSmallestFittedFontSize` at the
     *  least), sets the context's font size until `text` fits `room` view units: a text set
     *  smaller reads better than one cut short. */
    void fitFontSize(KT_Context& context, const char* text, float room) const;

    KT_Font* mFont = nullptr;
    int32_t mFontAlignment = kDefaultAlignment;
    int32_t mFontVAlignment = kDefaultAlignment;
    float mFontSize = kDefaultFontSize;
    float mFontVOffset = kDefaultFontVOffset;
};
