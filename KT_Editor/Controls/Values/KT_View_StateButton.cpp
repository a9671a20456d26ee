#include "KT_Editor/Controls/Values/KT_View_StateButton.h"

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <cmath>

namespace KT_StateButton {

KT_DEFINE_CONTROL_TYPE(Control, "StateButton", 26.f, 12.f, 0, false, "StateButton", true)

Control::Control(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_FontControl(viewMan, bounds)
{
    KT_adoptControlType(*this);
    mText.clear();
    setNumberOfStates(1);
}

Control::~Control() = default;

void Control::setNumberOfStates(int32_t n)
{
    KT_ASSERT(n > 0, "inNumberOfStates > 0");
    mStates.resize(size_t(n));
    if (mCurrentState >= n)
        mCurrentState = 0;
}

void Control::setState(int32_t state)
{
    KT_ASSERT(state >= 0, "inValue >= 0");
    KT_ASSERT(state < int32_t(mStates.size()), "inValue < mStates.size()");
    mCurrentState = state;
}

void Control::setStateGraphic(int32_t state, int32_t index, KT_Graphic* graphic)
{
    if (state < 0 || state >= int32_t(mStates.size()) || index != 0) {
        KT_STD::debugPrint("%s: no graphic %d of state %d", getName(), index, state);
        return;
    }
    mStates[size_t(state)].graphics[0] = graphic;
}

void Control::setStateColour(int32_t state, int32_t index, KT_NamedColour* colour)
{
    if (state < 0 || state >= int32_t(mStates.size()) || index < 0 || index > kBar) {
        KT_STD::debugPrint("%s: no colour %d of state %d", getName(), index, state);
        return;
    }
    mStates[size_t(state)].colours[size_t(index)] = colour;
}

float Control::sizeToText(KT_Context& context)
{
    context.setFontSize(mFontSize);
    const float scale = context.getScale() > 0.f ? context.getScale() : 1.f;
    const float textWidth = std::floor(context.getTextWidthDevice(mText.c_str()) / scale);
    mBounds.w = 2.f * mTextMarginX + textWidth + (mIconMode == 1 ? mBounds.h : 0.f);
    return textWidth;
}

bool Control::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    if ((modifiers & 2u) != 0 && mMenuDelegate != nullptr) {
        bool handled = false;
        const bool result = mMenuDelegate->controlMenu(*this, point, modifiers, handled);
        if (handled)
            return result;
    }
    return mMouseDelegate != nullptr ? mMouseDelegate->controlMouseDown(*this, point, modifiers)
                                     : false;
}

void Control::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    if (mMouseDelegate != nullptr)
        mMouseDelegate->controlMouseDrag(*this, point);
}

void Control::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    if (mMouseDelegate != nullptr)
        mMouseDelegate->controlMouseUp(*this, point);
}

void Control::mouseDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    if (mMouseDelegate != nullptr)
        mMouseDelegate->controlDoubleClick(*this, point, modifiers);
}

void Control::draw(KT_Context& context)
{
    const KT_Rect clip = context.getClipRect();
    if (!mBounds.touches(clip))
        return;
    KT_Rect r = mBounds;
    r.intersect(clip);
    const State& s = mStates[size_t(mCurrentState)];
    KT_Graphic* graphic = s.graphics[0];
    KT_NamedColour* fill = s.colours[kFill];
    KT_NamedColour* bar = s.colours[kBar];

    if (mIconMode == 0 && graphic != nullptr)
        graphic->draw(&context, r, 1.f, 0.f, 1.f, nullptr, nullptr);
    if (mFillProvider != nullptr && bar != nullptr) {
        const float p = mFillProvider->fillFraction(*this);
        if (p < 1.f) {
            const float b = std::floor(std::max(0.f, p) * r.w);
            if (fill != nullptr) {
                context.setColourAt(fill, 0.f);
                context.fillRect({ r.x + b, r.y, r.w - b, r.h });
            }
            if (b > 0.f) {
                context.setColourAt(bar, 0.f);
                context.fillRect({ r.x, r.y, b, r.h });
            }
        } else {
            context.setColourAt(bar, 0.f);
            context.fillRect(r);
        }
    } else if (fill != nullptr) {
        context.setColourAt(fill, 0.f);
        context.fillRect(r);
    }
    if (KT_NamedColour* frame = s.colours[kFrame]) {
        context.setColourAt(frame, 0.f);
        context.frameRect({ r.x + 1.f, r.y + 1.f, r.w - 2.f, r.h - 2.f }, 1.f);
    }
    float areaX = mBounds.x;
    float areaW = mBounds.w;
    if (mIconMode == 1) {
        if (graphic != nullptr)
            graphic->draw(&context,
                { mBounds.x + 2.f, mBounds.y + 2.f, mBounds.h - 4.f, mBounds.h - 4.f }, 1.f, 0.f,
                1.f, nullptr, nullptr);
        areaX += mBounds.h;
        areaW -= mBounds.h;
    }
    if (mText.empty())
        return;
    if (KT_NamedColour* text = s.colours[kText])
        context.setColourAt(text, 0.f);
    else
        context.setColour(0x000000FFu);
    const KT_Rect textRect { areaX + mTextMarginX, mBounds.y + mTextMarginY + mFontVOffset,
        areaW - 2.f * mTextMarginX, mBounds.h - 2.f * mTextMarginY };
    KT_Font* const oldFont = context.getFont();
    const float oldSize = context.getFontSize();
    context.setFont(mFont);
    context.setFontSize(mFontSize);
    context.pushClip();
    context.intersectClipRect({ textRect.x, textRect.y, textRect.w, 1.5f * textRect.h });
    context.drawText(mText.c_str(), textRect, mFontAlignment, mFontVAlignment);
    context.popClip();
    context.setFont(oldFont);
    context.setFontSize(oldSize);
}

int32_t Control::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    const int32_t count = KT_FontControl::getPropertyDescriptors(array);
    return mResizePolicy.appendPropertyDescriptors(array, count, nullptr, 0);
}

} // namespace KT_StateButton
