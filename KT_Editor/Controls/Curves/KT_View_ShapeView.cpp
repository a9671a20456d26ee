// The shape lab: previews of one shape, its parameters edited by mouse travel, and a menu that
// creates, selects and colours shapes.

#include "KT_Editor/Controls/Curves/KT_View_ShapeView.h"

#include "KT_Editor/Control/Companions/KT_ControlLabel.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_GuiObject.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Drawing/KT_Shape.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_ObjectMessages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const int32_t kShapeViewContinuous[] = { kPortContinuous };
const KT_PortDefinition kShapeViewListeners[] = {
    { 0, "Value", 1, kShapeViewContinuous },
    { 1, "Preview Width", 1, kShapeViewContinuous },
    { 2, "Preview Height", 1, kShapeViewContinuous },
};
constexpr KT_SlotName kShapeViewColours[] = { "Background" };
constexpr KT_SlotName kShapeViewGraphics[] = { "Background" };

constexpr uint32_t kFrameColour = 0xFFFFFF40u;
constexpr uint32_t kNameColour = 0xFFFFFFC0u;

// The new-shape items in menu order, with the GRAPHIC type each command makes.
struct NewShapeItem {
    const char* text;
    int32_t kind;
};
constexpr NewShapeItem kNewShapeItems[]
    = { { "Circ Shape", 1 }, { "Ticks", 7 }, { "Rot Triangle", 2 }, { "Star Shape", 6 },
          { "Rounded Rect", 3 }, { "Lolli Rect", 4 }, { "Captioned Rect", 5 } };
constexpr const char* kShapeTypes[] = { "circ", "rotate tri", "rounded rect", "lolli rect",
    "captioned rect", "star shape", "tick ring" };

int32_t newShapeCommand(int32_t kind)
{
    return KT_MenuCommand::pack(KT_View_ShapeView::kCmdNewBase, kind);
}

// Listener values arrive as floats; a non-finite one would poison the layout.
float finiteOr(const void* value, float fallback)
{
    if (value == nullptr)
        return fallback;
    const float v = *static_cast<const float*>(value);
    return std::isfinite(v) ? v : fallback;
}

} // namespace

KT_DEFINE_CONTROL_TYPE(
    KT_View_ShapeView, "ShapeEditView", 300.f, 100.f, 23, false, "ShapeView", true)

KT_View_ShapeView::KT_View_ShapeView(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(
        0, 0, nullptr, 3, kShapeViewListeners, 1, kShapeViewColours, 1, kShapeViewGraphics, false);
    KT_adoptControlType(*this);
    boundsChanged();
}

KT_View_ShapeView::~KT_View_ShapeView() = default;

KT_Context* KT_View_ShapeView::getOffscreenContext() const
{
    return mOffscreen.get();
}

void KT_View_ShapeView::boundsChanged()
{
    const KT_Rect& b = getBounds();
    const float s = std::max(0.f, std::min(b.w, b.h - kStripHeight));
    const float c = std::floor((b.w - s) / 2.f);
    mSmall = { b.x, b.y, s, s };
    mLarge = { b.x + c, b.y, s, s };
    mMedium = { b.x + 2.f * c, b.y, s, s };
    mStrip = { b.x, b.y + b.h - kStripHeight, b.w, kStripHeight };

    KT_ViewMan* viewMan = getViewMan();
    if (viewMan == nullptr)
        return;
    // Made again at a new size, so that the window's scale is kept; a refused size leaves none
    // (drawing then goes straight to the target).
    const float scale = mOffscreen != nullptr ? mOffscreen->getScale() : 0.f;
    const bool fits = mOffscreen != nullptr && mOffscreen->getWidth() == int(std::ceil(b.w * scale))
        && mOffscreen->getHeight() == int(std::ceil(b.h * scale));
    if (!fits)
        mOffscreen = viewMan->createOffscreenContext(b);
}

void KT_View_ShapeView::setBounds(const KT_Rect& bounds)
{
    KT_ViewControl::setBounds(bounds);
    boundsChanged();
}

KT_Rect KT_View_ShapeView::getValuePreview() const
{
    const float gx = std::round(0.4f * mLarge.w * (1.f - mPreviewWidth));
    const float gy = std::round(0.4f * mLarge.h * (1.f - mPreviewHeight));
    return { mLarge.x + gx, mLarge.y + gy, mLarge.w - 2.f * gx, mLarge.h - 2.f * gy };
}

void KT_View_ShapeView::draw(KT_Context& target)
{
    const bool offscreen = !mNativeDrawing && mOffscreen != nullptr;
    KT_Context& context = offscreen ? *mOffscreen : target;
    const KT_Rect& b = getBounds();
    const KT_Rect savedClip = context.getClipRect();
    if (offscreen) {
        const float scale = context.getScale() > 0.f ? context.getScale() : 1.f;
        context.setOrigin(-b.x * scale, -b.y * scale);
        context.clear();
    } else {
        // The small preview's frame reaches past the bounds; what is drawn outside would stay
        // behind when the control alone redraws.
        context.intersectClipRect(b);
    }

    if (KT_Graphic* background = getSlotGraphic(0))
        background->draw(&context, b, 1.f, 0.f, 1.f, nullptr, nullptr);
    if (KT_NamedColour* colour = getSlotColour(0)) {
        context.setPaint(colour);
        context.fillRect({ b.x + 1.f, b.y + 1.f, b.w - 2.f, b.h - 2.f });
    }

    if (mShape != nullptr) {
        context.setFontSize(8.f);
        context.setColour(kFrameColour);
        const KT_Rect small { mSmall.x - 0.7f, mSmall.y - 0.7f, mSmall.w + 1.4f, mSmall.h + 1.4f };
        context.frameRect(small, 1.f);
        mShape->draw(&context, small, 0.f, 0.f, 1.f, nullptr, nullptr);
        context.setColour(kFrameColour);
        context.frameRect(mMedium, 1.f);
        mShape->draw(&context, mMedium, 1.f, 0.f, 1.f, nullptr, nullptr);
        const KT_Rect preview = getValuePreview();
        context.setColour(kFrameColour);
        context.frameRect(preview, 1.f);
        mShape->draw(&context, preview, mPreviewValue, 0.f, 1.f, nullptr, nullptr);
        const int32_t n = mShape->getNumParameters();
        if (n > 0) {
            const float cellWidth = mStrip.w / float(n);
            for (int32_t i = 0; i < n; ++i) {
                const KT_Rect cell { mStrip.x + float(i) * cellWidth, mStrip.y, cellWidth,
                    mStrip.h };
                context.setColour(kFrameColour);
                context.frameRect(cell, 1.f);
                context.setColour(kNameColour);
                context.drawText(mShape->getParameterName(i), cell, 1, 1);
            }
        }
    } else {
        context.setFontSize(24.f);
        context.setColour(kFrameColour);
        context.drawText("no shape selected", b, 1, 1);
    }

    if (!offscreen)
        context.setClipRect(savedClip);
    if (offscreen) {
        const float s = target.getScale() > 0.f ? target.getScale() : 1.f;
        // The blit takes device pixels; the control's clip in the target still applies.
        mOffscreen->drawInto(&target, { b.x * s, b.y * s, b.w * s, b.h * s }, 0);
    }
}

void KT_View_ShapeView::listenerValueChanged(int32_t listenerPort, const void* value)
{
    switch (listenerPort) {
    case 0:
        mPreviewValue = finiteOr(value, mPreviewValue);
        break;
    case 1:
        mPreviewWidth = finiteOr(value, mPreviewWidth);
        if (mShape != nullptr)
            mShape->setWidth(std::round(0.8f * mLarge.w * mPreviewWidth + 0.2f * mLarge.w));
        break;
    case 2:
        mPreviewHeight = finiteOr(value, mPreviewHeight);
        if (mShape != nullptr)
            mShape->setHeight(std::round(0.8f * mLarge.h * mPreviewHeight + 0.2f * mLarge.h));
        break;
    default:
        return;
    }
    redrawSelf();
}

bool KT_View_ShapeView::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    if (mShape != nullptr && mStrip.contains(point) && mStrip.w > 0.f) {
        const int32_t n = std::max(mNumParameters, 1);
        mPickedParameter
            = std::clamp(int32_t((point.x - mStrip.x) * float(n) / mStrip.w), 0, n - 1);
        mLastX = point.x;
        mLastY = point.y;
        mShape->adjustParameter(mPickedParameter, 0.f);
        return true;
    }
    mPickedParameter = -1;
    openMenu(point);
    return true;
}

void KT_View_ShapeView::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    if (mPickedParameter == -1)
        return;
    const float delta = mLastY - point.y;
    if (delta != 0.f && mShape != nullptr) {
        mShape->adjustParameter(mPickedParameter, delta);
        redrawSelf();
    }
    mLastX = point.x;
    mLastY = point.y;
}

void KT_View_ShapeView::openMenu(const KT_Point& point)
{
    KT_ViewMan* viewMan = getViewMan();
    if (viewMan == nullptr)
        return;
    viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
    const int32_t create = viewMan->addSubMenu(0, "create new", 0, false);
    for (const NewShapeItem& item : kNewShapeItems)
        viewMan->addMenuItem(create, newShapeCommand(item.kind), item.text, 0, 0, nullptr);

    mSelectMenu = viewMan->addSubMenu(0, "select shape", 0, false);
    sendMessage(kObjGraphic, KT_MSG_ReplyRequest, kReplyGraphic, nullptr);
    mSelectMenu = -1;

    mNumColourMenus = 0;
    if (mShape != nullptr) {
        const int32_t colours = std::min(mShape->getNumColours(), KT_Shape::kMaxColours);
        if (colours > 0) {
            const int32_t shapeMenu = viewMan->addSubMenu(0, mShape->getName(), 0, true);
            for (int32_t i = 0; i < colours; ++i) {
                char text[24];
                std::snprintf(text, sizeof text, "colour %d", int(i + 1));
                mColourMenus[i] = viewMan->addSubMenu(shapeMenu, text, 0, true);
                viewMan->addMenuItem(
                    mColourMenus[i], (i << 16) + kCmdColourSlot, "no colour", 0, 0, nullptr);
            }
            mNumColourMenus = colours;
            sendMessage(kObjColour, KT_MSG_ReplyRequest, kReplyColour, nullptr);
            mNumColourMenus = 0;
        }
    }
    viewMan->addMenuItem(0, kCmdNativeDrawing, "prefer native drawing", 0,
        kMenuCheckable | (mNativeDrawing ? kMenuChecked : 0u), nullptr);
    viewMan->showMenu();
}

void KT_View_ShapeView::takeShape(KT_Shape* shape)
{
    mShape = shape;
    mNumParameters = shape != nullptr ? shape->getNumParameters() : 0;
    mPickedParameter = -1;
    KT_ControlLabel(*this).setLabelText(shape != nullptr ? shape->getName() : "shape lab");
}

void KT_View_ShapeView::selectShape(KT_Shape* shape)
{
    takeShape(shape);
    updateColourViews();
    redrawSelf();
}

bool KT_View_ShapeView::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (menuId != KT_ViewMan::kMenuOwn || item == nullptr)
        return KT_ViewControl::performMenu(point, menuId, index, item);
    const int32_t command = item->command;
    const int32_t kind = KT_MenuCommand(command).code();
    if (KT_MenuCommand(command).group() == kCmdNewBase && kind >= 1 && kind <= 7) {
        KT_ViewMan* viewMan = getViewMan();
        if (viewMan == nullptr)
            return true;
        KT_Shape* shape = KT_Shape::create(
            kShapeTypes[kind - 1], viewMan, viewMan->graphics().getCurrentTheme());
        if (shape == nullptr)
            return true;
        shape->setPathIndex(1);
        shape->setObjectFlags(true, false, false);
        viewMan->graphics().add(shape);
        takeShape(shape);
        redrawSelf();
        return true;
    }
    if (command == kCmdNativeDrawing) {
        mNativeDrawing = !mNativeDrawing;
        redrawSelf();
        return true;
    }
    if (KT_MenuCommand(command).group() == kCmdSelectShape) {
        // Only what a graphic reply put there: an object that is a shape.
        auto* object = static_cast<KT_Object*>(const_cast<void*>(item->object));
        selectShape(dynamic_cast<KT_Shape*>(object));
        return true;
    }
    if (KT_MenuCommand(command).group() == kCmdColourSlot) {
        if (mShape != nullptr && kind < mShape->getNumColours()) {
            auto* object = static_cast<KT_Object*>(const_cast<void*>(item->object));
            mShape->setColour(kind, dynamic_cast<KT_NamedColour*>(object));
        }
        updateColourViews();
        return true;
    }
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

void KT_View_ShapeView::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    KT_ViewMan* viewMan = getViewMan();
    if (code == KT_Shape::kMsgShapeChanged && pointer != nullptr && pointer == mShape) {
        redrawSelf();
    } else if (code == kReplyGraphic && argument == KT_MSG_ReplyRequest && mSelectMenu >= 0
        && viewMan != nullptr) {
        auto* graphic = dynamic_cast<KT_Graphic*>(sender);
        if (graphic != nullptr && graphic->getSourceType() == KT_Shape::kShapeSourceType)
            viewMan->addMenuItem(mSelectMenu, kCmdSelectShape, graphic->getName(), 0,
                kMenuCopiedText, static_cast<KT_Object*>(graphic));
    } else if (code == kReplyColour && argument == KT_MSG_ReplyRequest && mNumColourMenus > 0
        && viewMan != nullptr) {
        if (auto* colour = dynamic_cast<KT_NamedColour*>(sender))
            for (int32_t i = 0; i < mNumColourMenus; ++i)
                viewMan->addMenuItem(mColourMenus[i], (i << 16) + kCmdColourSlot, colour->getName(),
                    0, kMenuCopiedText, static_cast<KT_Object*>(colour));
    } else if (code == kMsgSetShapeColour && mShape != nullptr && argument >= 0
        && argument < mShape->getNumColours()) {
        mShape->setColour(
            argument, dynamic_cast<KT_NamedColour*>(static_cast<KT_Object*>(pointer)));
    }
    KT_ViewControl::receiveMessage(sender, code, argument, pointer);
}

void KT_View_ShapeView::updateColourViews()
{
    KT_ViewMan* viewMan = getViewMan();
    KT_ViewControl* root = viewMan != nullptr ? viewMan->getRootControl() : nullptr;
    for (int32_t i = 0; i < kColourViews; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "*i*Col_Co%d", int(i + 1));
        KT_ViewControl* view = root != nullptr ? findControlByName(root, name) : nullptr;
        if (view == nullptr) {
            KT_STD::debugPrint("no colour view %s", name);
            continue;
        }
        KT_NamedColour* colour = nullptr;
        if (mShape != nullptr && i < mShape->getNumColours()) {
            KT_STD::debugPrint("setting colour for shape c #%d", int(i));
            colour = mShape->getColour(i);
        }
        ColourViewShow show { this, i, colour };
        view->receiveMessage(this, kMsgColourViewShow, i, &show);
    }
}
