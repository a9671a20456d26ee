#include "KT_Editor/Controls/Text/KT_View_Header.h"

#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewLayout.h"
#include "KT_Editor/Controls/Text/KT_View_TextInput.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <cstring>

namespace {

constexpr KT_SlotName kHeaderColourSlots[]
    = { "Background", "Background disabled", "Text", "Text disabled", "Triangle", "Line" };
constexpr KT_SlotName kHeaderGraphicSlots[]
    = { "Background", "Background disabled", "Triangle enflated", "Triangle deflated" };
const KT_ChoiceName kHeaderTruncationChoices[] = { "none", "left", "" };
const KT_ChoiceName kHeaderRenderStyles[] = { "none", "undeline", "" };
const KT_ChoiceName kHeaderTrianglePositions[] = { "none", "left", "right", "" };

enum HeaderSlot : int32_t {
    kBackground = 0,
    kBackgroundDisabled = 1,
    kText = 2,
    kTextDisabled = 3,
    kLine = 5,
    kTriangleEnflated = 2,
    kTriangleDeflated = 3,
};

} // namespace

KT_DEFINE_CONTROL_TYPE(KT_View_Header, "Header", 64.f, 12.f, 0, false, "Header", true)

KT_View_Header::KT_View_Header(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_FontControl(viewMan, bounds)
{
    KT_adoptControlType(*this);
    setupSlots(0, 0, nullptr, 0, nullptr, 6, kHeaderColourSlots, 4, kHeaderGraphicSlots, false);
    if (getSlotColour(kText) != nullptr && viewMan != nullptr)
        mColours[kText] = viewMan->findColour("black");
    mText.clear();
}

KT_View_Header::~KT_View_Header() = default;

// ---- text and state ---------------------------------------------------------------------------

void KT_View_Header::setText(const char* text)
{
    mText = text != nullptr ? text : "";
    mDisplayText.clear();
    redrawSelf();
}

void KT_View_Header::clearText()
{
    mText.clear();
    mDisplayText.clear();
    redrawSelf();
}

void KT_View_Header::invalidateParentLayout()
{
    if (auto* parent = dynamic_cast<KT_Layout::Base*>(getParentControl())) {
        parent->invalidateLayout();
        parent->redrawSelf();
    }
}

void KT_View_Header::setCollapsed(bool collapsed)
{
    if (collapsed == mCollapsed)
        return;
    mCollapsed = collapsed;
    invalidateParentLayout();
    if (mEnflateListener != nullptr)
        mEnflateListener->headerCollapseChanged(*this);
}

const std::string& KT_View_Header::getDisplayText(KT_Context& context, int32_t width)
{
    if (mTextTruncation == 0)
        return mText;
    if (mDisplayText.empty())
        mDisplayText
            = context.truncateText(mText.c_str(), float(width), KT_TextTruncationMode::kLeft);
    return mDisplayText.empty() ? mText : mDisplayText;
}

KT_ViewControl* KT_View_Header::content() const
{
    return firstControlFrom(getFirstChild());
}

void KT_View_Header::updateHeight()
{
    const float bar = KT_Layout::keepWithin(mBarHeight, 0.f, 999.f, 16.f);
    if (mCollapsed) {
        mBounds.h = bar;
        return;
    }
    KT_ViewControl* child = content();
    if (child == nullptr) {
        mBounds.h = bar;
        return;
    }
    const KT_Rect& now = child->getBounds();
    if (now.x != mBounds.x || now.w != mBounds.w || now.y != mBounds.y + bar) {
        // The content moves with its own children; only its width follows the header.
        child->moveTo({ mBounds.x, mBounds.y + bar });
        child->setBounds({ mBounds.x, mBounds.y + bar, mBounds.w, child->getBounds().h });
        if (auto* layout = dynamic_cast<KT_Layout::Base*>(child))
            layout->invalidateLayout();
    }
    mBounds.h = child->getBounds().h + bar;
}

// ---- layouter -------------------------------------------------------------------------------

bool KT_View_Header::layout(KT_Context* context, const KT_Rect& clip)
{
    if (auto* layouter = dynamic_cast<KT_Layout::ILayouter*>(content()))
        layouter->layout(context, clip);
    updateHeight();
    return true;
}

void KT_View_Header::reposition()
{
    KT_ViewControl* child = content();
    if (child == nullptr)
        return;
    child->moveTo({ mBounds.x, mBounds.y + mBarHeight });
    if (auto* layouter = dynamic_cast<KT_Layout::ILayouter*>(child))
        layouter->reposition();
}

// ---- control --------------------------------------------------------------------------------

bool KT_View_Header::hitsTriangle(const KT_Point& p) const
{
    if (mTrianglePosition == kTriangleNone)
        return false;
    const float x
        = mTrianglePosition == kTriangleLeft ? mBounds.x : mBounds.x + mBounds.w - mBarHeight;
    return p.x >= x && p.x <= x + mBarHeight && p.y >= mBounds.y && p.y <= mBounds.y + mBarHeight;
}

bool KT_View_Header::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    if ((modifiers & 2u) != 0 && mMenuDelegate != nullptr) {
        bool handled = false;
        const bool result = mMenuDelegate->controlMenu(*this, point, modifiers, handled);
        if (handled)
            return result;
    }
    if (!hitsTriangle(point))
        return false;
    setCollapsed(!mCollapsed);
    redrawSelf();
    invalidateParentLayout();
    return false;
}

bool KT_View_Header::keyDown(int32_t key, uint32_t modifiers)
{
    if (!isInEditMode())
        return false;
    if (key == '+') {
        mFontSize += 1.f;
    } else if (key == '-') {
        if (mFontSize > 3.f)
            mFontSize -= 1.f;
    } else {
        return false;
    }
    redrawSelf();
    return true;
}

void KT_View_Header::draw(KT_Context& context)
{
    updateHeight();
    KT_Font* const oldFont = context.getFont();
    const float oldSize = context.getFontSize();
    context.setFont(mFont);
    context.setFontSize(mFontSize);

    KT_Graphic* graphic = getSlotGraphic(kBackground);
    KT_NamedColour* background = getSlotColour(kBackground);
    if (!mEnabled) {
        if (getSlotGraphic(kBackgroundDisabled) != nullptr)
            graphic = getSlotGraphic(kBackgroundDisabled);
        if (getSlotColour(kBackgroundDisabled) != nullptr)
            background = getSlotColour(kBackgroundDisabled);
    }
    if (graphic != nullptr)
        graphic->draw(&context, mBounds, 1.f, 0.f, 1.f, nullptr, nullptr);
    if (background != nullptr) {
        context.setColourAt(background, 0.f);
        context.fillRect(mBounds);
    }
    KT_NamedColour* text = !mEnabled && getSlotColour(kTextDisabled) != nullptr
        ? getSlotColour(kTextDisabled)
        : getSlotColour(kText);
    if (text != nullptr)
        context.setColourAt(text, 0.f);
    else
        context.setColour(0x000000FFu);

    if (KT_ViewControl* child = content()) {
        const KT_Rect& now = child->getBounds();
        if (now.x != mBounds.x || now.y != mBounds.y + mBarHeight) {
            child->moveTo({ mBounds.x, mBounds.y + mBarHeight });
            if (auto* layout = dynamic_cast<KT_Layout::Base*>(child))
                layout->invalidateLayout();
        }
    }

    float x = mBounds.x;
    float w = mBounds.w;
    if (mTrianglePosition == kTriangleLeft) {
        x += mBarHeight;
        w -= mBarHeight;
    } else if (mTrianglePosition == kTriangleRight) {
        w -= mBarHeight;
    }
    const std::string shown = getDisplayText(context, int32_t(context.getScale() * w * 0.9f));
    context.pushClip();
    context.intersectClipRect({ x, mBounds.y, w, 1.5f * mBarHeight });
    context.drawText(shown.c_str(), { x, mBounds.y + mFontVOffset, w, mBarHeight }, mFontAlignment,
        mFontVAlignment);
    context.popClip();

    if (mTrianglePosition != kTriangleNone) {
        KT_Graphic* triangle = getSlotGraphic(mCollapsed ? kTriangleDeflated : kTriangleEnflated);
        const float tx
            = mTrianglePosition == kTriangleLeft ? mBounds.x : mBounds.x + mBounds.w - mBarHeight;
        if (triangle != nullptr)
            triangle->draw(&context, { tx, mBounds.y, mBarHeight, mBarHeight }, 1.f, 0.f, 1.f,
                nullptr, nullptr);
    }
    if (KT_NamedColour* line = getSlotColour(kLine)) {
        context.setColourAt(line, 0.f);
        const float y = mBounds.y + mBarHeight - 3.f;
        context.drawLine({ mBounds.x, y }, { mBounds.x + mBounds.w, y }, 1.f);
    }
    context.setFont(oldFont);
    context.setFontSize(oldSize);
}

bool KT_View_Header::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_FontControl::buildEditMenu(point, false);
    KT_View_TextInput::addAlignmentItems(*viewMan, mFontAlignment);
    return show ? viewMan->showMenu(0) : true;
}

bool KT_View_Header::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0)
        return true;
    if (KT_View_TextInput::takeAlignmentItem(menuId, item, mFontAlignment)) {
        redrawSelf();
        return true;
    }
    return KT_FontControl::performMenu(point, menuId, index, item);
}

void KT_View_Header::setProperty(const char* name, int32_t id, const char* value)
{
    KT_FontControl::setProperty(name, id, value);
    if (name == nullptr || value == nullptr)
        return;
    if (std::strcmp(name, "labeltext") == 0)
        setText(value);
    else
        KT_View_TextInput::readFontLine(*this, name, value);
}

int32_t KT_View_Header::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    using D = KT_PropertyDescriptor;
    const D own[] = {
        D::makeInt("text truncation", &mTextTruncation, 0.f, 1.f, 1.f, kHeaderTruncationChoices),
        D::makeInt("render style", &mRenderStyle, 0.f, 1.f, 0.f, kHeaderRenderStyles),
        D::makeInt(
            "triangle position", &mTrianglePosition, 0.f, 2.f, 0.f, kHeaderTrianglePositions),
    };
    return mResizePolicy.appendPropertyDescriptors(array, 0, own, int32_t(std::size(own)));
}
