#pragma once
/**
 * `KT_View_ValueDisplay`: the read-out of one parameter's value, skin type "ValueDisplay"
 * (64 x 12, its name label below it with its left edge aligned, placement code 17). Named
 * "Display %d" by its id.
 *
 * Port 0 takes the parameter. The display shows its value as a number with "Decimal Places"
 * digits after the point (0 to 10; a skin's value outside is held to that range), or, when the
 * skin gives the graphic "DisplayValue", that graphic's frame for the value's share of the
 * range. It polls the value on the view manager's timer while shown and redraws only when the
 * value changed (a value that is not a number redraws on every tick).
 *
 * Look: colour slots "Background", "Border", "Text"; graphic slots "DisplayBackground" and
 * "DisplayValue". A display the skin gives neither a body colour nor a graphic draws the
 * editor's own look: a dark cell with a frame and light text (or the skin's text colour); a
 * number too wide for the cell is set smaller before anything is cut.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Controls/Text/KT_FontControl.h"

#include <cstddef>
#include <cstdint>

class KT_View_ValueDisplay : public KT_FontControl {
public:
    /** Colour slots. */
    enum : int32_t { kBackground = 0, kBorder, kText };
    /** Graphic slots. */
    enum : int32_t { kDisplayBackground = 0, kDisplayValue };
    static constexpr int32_t kMaxDecimalPlaces = 10;
    /** Room of the value's text (the widest float with ten decimal places fits). */
    static constexpr size_t kTextSize = 64;

    KT_CONTROL_TYPE()

    KT_View_ValueDisplay(KT_ViewMan* viewMan, const KT_Rect& bounds);

    /** Port 0: range and default, the default as the value seen, and the timer polls. */
    bool connectParameterPort(int32_t index, const ParameterInfo* record) override;
    using KT_ViewControl::connectParameterPort;
    /** While shown: a changed value (or a value that is not a number) is kept and redrawn. */
    void timer() override;
    void draw(KT_Context& context) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;

    /** The font control's four, then "Decimal Places" (0..10). */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    void setProperty(const char* name, int32_t id, const char* value) override;

    /** `value` in fixed-point notation with `places` digits after the point (held to 0..10),
     *  cut to `size`. */
    static void formatValue(float value, int32_t places, char* text, size_t size);
    /** The text the display shows now: empty without a parameter. */
    void currentText(char* text, size_t size) const;
    int32_t getDecimalPlaces() const { return mDecimalPlaces; }
    void setDecimalPlaces(int32_t places);
    float getSeenValue() const { return mValue; }

private:
    bool hasBody() const;

    float mMin = 0.f;
    float mMax = 0.f;
    float mDefault = 0.f;
    float mValue = 0.f;
    int32_t mDecimalPlaces = 0;
};
