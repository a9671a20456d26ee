#pragma once
/**
 * `KT_StateButton::Control`, skin type "StateButton" (26 x 12): a text button whose look comes
 * from a table of states (per state a graphic and the fill, frame, text and bar colours) and
 * whose behaviour belongs to its owner: mouse events go to a mouse delegate, a right click first
 * to a menu delegate, and a fill provider may fill part of it like a bar. The owner switches the
 * state and asks for the redraw. Nothing attached is owned.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_Layout.h"
#include "KT_Editor/Controls/Text/KT_FontControl.h"
#include "KT_Editor/ViewMan/KT_ViewDelegates.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class KT_Graphic;
class KT_NamedColour;

namespace KT_StateButton {

class Control;

/** The filled fraction (0..1) of a button. */
class FillProvider {
public:
    virtual float fillFraction(const Control& button) = 0;

protected:
    ~FillProvider() = default;
};

class Control : public KT_FontControl, public KT_UserDataMixIn, public KT_Layout::ResizeSetable {
public:
    /** Colour indices of a state. */
    enum StateColour : int32_t { kFill = 0, kFrame = 1, kText = 2, kBar = 3 };
    struct State {
        std::array<KT_Graphic*, 1> graphics {};
        std::array<KT_NamedColour*, 4> colours {};
    };

    KT_CONTROL_TYPE()

    Control(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~Control() override;

    /** n above 0 (assertion); a current state beyond the table becomes 0. */
    void setNumberOfStates(int32_t n);
    int32_t getNumberOfStates() const { return int32_t(mStates.size()); }
    /** 0 <= state < count (assertions); no redraw. */
    void setState(int32_t state);
    int32_t getState() const { return mCurrentState; }
    /** Indices outside the table or the state's lists are logged and change nothing. */
    void setStateGraphic(int32_t state, int32_t index, KT_Graphic* graphic);
    void setStateColour(int32_t state, int32_t index, KT_NamedColour* colour);

    void setText(const char* text) override { mText = text != nullptr ? text : ""; }
    void setTextMargins(float x, float y)
    {
        mTextMarginX = x;
        mTextMarginY = y;
    }
    void setIconMode(int32_t mode) { mIconMode = KT_Layout::keepWithin(mode, 0, 1); }
    void setMenuDelegate(KT_View_MenuDelegate* delegate) { mMenuDelegate = delegate; }
    void setMouseDelegate(KT_View_MouseDelegate* delegate) { mMouseDelegate = delegate; }
    void setFillProvider(FillProvider* provider) { mFillProvider = provider; }
    /** The width becomes the text's (whole device units) and the margins, plus the height in
     *  icon mode; answers the text width. */
    float sizeToText(KT_Context& context);

    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    void draw(KT_Context& context) override;
    /** The font control's four, then the resize policy's four. */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

private:
    KT_View_MenuDelegate* mMenuDelegate = nullptr;
    KT_View_MouseDelegate* mMouseDelegate = nullptr;
    FillProvider* mFillProvider = nullptr;
    int32_t mCurrentState = 0;
    float mTextMarginX = 0.f;
    float mTextMarginY = 0.f;
    int32_t mIconMode = 0;
    std::vector<State> mStates;
};

} // namespace KT_StateButton
