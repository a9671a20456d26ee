// A stack's layer tree as an indented list the designer reads and clicks.

#include "KT_Editor/Controls/Panes/KT_View_NodeView.h"

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_GraphicStack.h"

#include <algorithm>
#include <cstdio>

KT_DEFINE_CONTROL_TYPE(KT_View_NodeView, "NodeView", 240.f, 240.f, 23, false, "NodeView", true)

KT_View_NodeView::KT_View_NodeView(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 0, nullptr, false);
    KT_adoptControlType(*this);
}

void KT_View_NodeView::setRoot(KT_View_StackElement* root)
{
    mRoot = root;
    mTopRow = 0;
    redrawSelf();
}

int32_t KT_View_NodeView::countRows() const
{
    int32_t rows = 0;
    for (const KT_View_StackElement* e = mRoot; e != nullptr; e = e->nextInPreOrder(nullptr))
        ++rows;
    return rows;
}

KT_View_StackElement* KT_View_NodeView::elementAt(const KT_Point& point) const
{
    const KT_Rect& b = mBounds;
    if (point.x < b.x || point.x > b.x + b.w || point.y < b.y || point.y >= b.y + b.h)
        return nullptr;
    const int32_t row = mTopRow + int32_t((point.y - b.y) / kRowHeight);
    int32_t i = 0;
    for (KT_View_StackElement* e = mRoot; e != nullptr; e = e->nextInPreOrder(nullptr), ++i)
        if (i == row)
            return e;
    return nullptr;
}

void KT_View_NodeView::draw(KT_Context& context)
{
    const KT_Rect& b = mBounds;
    context.setBlendMode(1);
    context.setColour(0x202020FFu);
    context.fillRect(b);
    context.setFontSize(10.f);
    int32_t row = 0;
    for (KT_View_StackElement* e = mRoot; e != nullptr; e = e->nextInPreOrder(nullptr), ++row) {
        const float y = b.y + float(row - mTopRow) * kRowHeight;
        if (row < mTopRow)
            continue;
        if (y + kRowHeight > b.y + b.h)
            break;
        const KT_Rect line { b.x, y, b.w, kRowHeight };
        if (e->isSelected()) {
            context.setColour(0x4060A0FFu);
            context.fillRect(line);
        }
        context.setColour(e->isHidden() ? 0x808080FFu : 0xE0E0E0FFu);
        const float indent = 4.f + kIndent * float(e->depth());
        char text[48];
        std::snprintf(text, sizeof text, "%s%s", e->isFolder() ? "+ " : "", e->getName());
        context.drawText(
            text, { line.x + indent, line.y, std::max(0.f, line.w - indent), line.h }, 0, 0);
    }
}

bool KT_View_NodeView::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    KT_View_StackElement* hit = elementAt(point);
    if (hit != nullptr) {
        if (mRoot != nullptr)
            mRoot->deselectTree();
        hit->setSelected(true);
        redrawSelf();
    }
    return true;
}

void KT_View_NodeView::mouseWheel(int32_t delta, uint32_t modifiers)
{
    const int32_t visible = std::max(1, int32_t(mBounds.h / kRowHeight));
    const int32_t last = std::max(0, countRows() - visible);
    mTopRow = std::min(std::max(mTopRow + (delta < 0 ? 1 : -1), 0), last);
    redrawSelf();
}

void KT_View_NodeView::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == KT_View_StackGraphic::kMsgStackGone && pointer != nullptr
        && static_cast<KT_View_StackGraphic*>(pointer)->getRoot() == mRoot && mRoot != nullptr) {
        mRoot = nullptr;
        mTopRow = 0;
        redrawSelf();
    }
    KT_ViewControl::receiveMessage(sender, code, argument, pointer);
}
