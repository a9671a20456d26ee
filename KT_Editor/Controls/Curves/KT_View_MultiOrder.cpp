#include "KT_Editor/Controls/Curves/KT_View_MultiOrder.h"

#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/KT_ControlRegistry.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Controls/Curves/KT_View_MultiPoint.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kMoAnyTypes[] = { kPortDiscrete, kPortContinuous, kPortComplex };
constexpr KT_PortDefinition kMoPorts[] = {
    { 0, "Curve", 3, kMoAnyTypes },
    { 1, "Cluster", 3, kMoAnyTypes },
    { 2, "Select", 3, kMoAnyTypes },
    { 3, "Mode", 3, kMoAnyTypes },
};
constexpr KT_SlotName kMoColourSlots[]
    = { "Background", "Border", "Dot", "Line", "Text", "SelectBorder", "TweenBorder" };
constexpr KT_SlotName kMoGraphicSlots[] = { "Background" };
constexpr float kMoRestPosition = 8.f / 17.f;

} // namespace

KT_DEFINE_CONTROL_TYPE(KT_View_MultiOrder, "MultiOrder", 200.f, 16.f, 23, false, "MultiOrder", true)

KT_View_MultiOrder::KT_View_MultiOrder(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 4, kMoPorts, 0, nullptr, 7, kMoColourSlots, 1, kMoGraphicSlots, true);
    KT_adoptControlType(*this);
    for (int32_t i = 0; i < kNumBoxes; ++i) {
        Box& box = mBoxes[i];
        box.position = kMoRestPosition;
        box.target = float(i) / float(kNumBoxes);
        std::fill(std::begin(box.preview), std::end(box.preview), 0.5f);
    }
    // Laid out at once: boxes spanning the whole bounds would frame half a pixel outside them.
    boundsChanged();
}

KT_View_MultiOrder::~KT_View_MultiOrder()
{
    if (mClient != nullptr && mClient->getOrderView() == this)
        mClient->attachOrderView(nullptr);
}

// ---- client -----------------------------------------------------------------------------------

void KT_View_MultiOrder::setClient(KT_View_Multipoint* client)
{
    if (mClient != nullptr && mClient->getOrderView() == this)
        mClient->attachOrderView(nullptr);
    mClient = client;
    for (int32_t i = 0; i < kNumBoxes; ++i)
        markPreviewDirty(i);
    if (mClient != nullptr)
        mClient->attachOrderView(this);
    redrawSelf();
}

void KT_View_MultiOrder::setProperty(const char* name, int32_t id, const char* value)
{
    KT_ViewControl::setProperty(name, id, value);
    if (name == nullptr || value == nullptr || std::strcmp(name, "clientmultipoint") != 0)
        return;
    if (mClient != nullptr && mClient->getOrderView() == this)
        mClient->attachOrderView(nullptr);
    mClient = nullptr;
    KT_ViewMan* viewMan = editorViewMan();
    KT_Tree* root = viewMan != nullptr ? viewMan->getEditRoot() : nullptr;
    // Only a wave-set editor can serve: a control of another type by that name counts as none.
    auto* client = dynamic_cast<KT_View_Multipoint*>(
        root != nullptr ? findControlByName(root, value) : nullptr);
    if (client == nullptr) {
        std::printf(
            "WOOOPS... %s wants clientpane %s, but it doesn't exist...\n", getName(), value);
        return;
    }
    setClient(client);
}

void KT_View_MultiOrder::appendPropertyLines(std::string& out)
{
    KT_ViewControl::appendPropertyLines(out);
    if (mClient != nullptr)
        KT_appendPropertyLine(out, getName(), "clientmultipoint", 1, mClient->getName());
}

void KT_View_MultiOrder::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == kMsgLayerSelected && mClient != nullptr
        && sender == static_cast<KT_Object*>(mClient) && argument >= 0 && argument < kNumBoxes) {
        mSelected = argument;
        mShown = argument;
        redrawSelf();
    }
    KT_ViewControl::receiveMessage(sender, code, argument, pointer);
}

// ---- boxes ------------------------------------------------------------------------------------

void KT_View_MultiOrder::layoutBox(int32_t i)
{
    if (i < 0 || i >= kNumBoxes)
        return;
    const KT_Rect& b = mBounds;
    mBoxes[i].rect = { b.x + 3.5f + (b.w - 6.f) * mBoxes[i].position, b.y + 0.5f,
        (b.w - 36.f) / float(kNumBoxes), b.h - 1.f };
}

void KT_View_MultiOrder::markPreviewDirty(int32_t i)
{
    if (i < 0 || i >= kNumBoxes || mBoxes[i].dirty)
        return;
    mBoxes[i].dirty = true;
    ++mNumDirty;
}

void KT_View_MultiOrder::setCurrentSet(int32_t i)
{
    if (i < 0 || i >= kNumBoxes)
        return;
    mSelected = i;
    mShown = i;
    redrawSelf();
}

void KT_View_MultiOrder::markRange(int32_t a, int32_t b, bool inclusive)
{
    const int32_t lo = std::min(a, b);
    const int32_t hi = std::max(a, b);
    for (int32_t i = inclusive ? lo : lo + 1; i <= (inclusive ? hi : hi - 1); ++i)
        markPreviewDirty(i);
}

int32_t KT_View_MultiOrder::boxAt(const KT_Point& point) const
{
    for (int32_t i = 0; i < kNumBoxes; ++i) {
        const KT_Rect& r = mBoxes[i].rect;
        if (point.x >= r.x && point.x <= r.x + r.w && point.y >= r.y && point.y <= r.y + r.h)
            return i;
    }
    return -1;
}

void KT_View_MultiOrder::boundsChanged()
{
    for (int32_t i = 0; i < kNumBoxes; ++i)
        layoutBox(i);
}

void KT_View_MultiOrder::setLayerVisible(bool visible, uint32_t layerMask, bool siblingsToo)
{
    for (int32_t i = 0; i < kNumBoxes; ++i) {
        mBoxes[i].position = kMoRestPosition;
        mBoxes[i].target = float(i) / float(kNumBoxes);
        markPreviewDirty(i);
    }
    KT_ViewControl::setLayerVisible(visible, layerMask, siblingsToo);
}

// ---- mouse ------------------------------------------------------------------------------------

bool KT_View_MultiOrder::mouseDown(const KT_Point& point, uint32_t flags)
{
    mContextPress = false;
    mPress = point;
    if ((flags & KT_View_Multipoint::kContext) != 0) {
        mContextTarget = boxAt(point);
        KT_ViewMan* viewMan = editorViewMan();
        if (mContextTarget >= 0 && mContextTarget != mSelected && viewMan != nullptr) {
            viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
            viewMan->addMenuItem(0, commandId(kCmdMorph), "morph", 0, 0, nullptr);
            viewMan->addMenuItem(0, commandId(kCmdDuplicate), "duplicate", 0, 0, nullptr);
            viewMan->addMenuItem(0, commandId(kCmdExchange), "exchange", 0, 0, nullptr);
            viewMan->showMenu();
            // Taken, so that the editor opens no parameter menu over this one.
            mContextPress = true;
            return true;
        }
    }
    const bool control = (flags & KT_View_Multipoint::kControl) != 0;
    const bool alt = (flags & KT_View_Multipoint::kAlt) != 0;
    if (control && alt) {
        const int32_t box = boxAt(point);
        if (box >= 0 && mClient != nullptr) {
            mClient->copyWaveSet(mSelected, box);
            markPreviewDirty(box);
        }
        return false;
    }
    mShown = mSelected;
    mDragMode = kDragSelect;
    const int32_t box = boxAt(point);
    if (box >= 0) {
        mSelected = box;
        if (mClient != nullptr)
            mClient->selectWaveSet(box);
        redrawSelf();
    }
    if (alt) {
        mDragMode = kDragMorph;
        return true;
    }
    mShown = mSelected;
    if (control) {
        mDragMode = kDragReorder;
        mBoxes[mSelected].target = mBoxes[mSelected].position;
    }
    return true;
}

void KT_View_MultiOrder::mouseDrag(const KT_Point& point, uint32_t flags)
{
    if (mContextPress)
        return;
    int32_t under = mSelected;
    for (int32_t i = 0; i < kNumBoxes; ++i) {
        const KT_Rect& r = mBoxes[i].rect;
        if (point.x > r.x && point.x - r.x < r.w) {
            under = i;
            break;
        }
    }
    const KT_Rect& b = mBounds;
    if (mDragMode == kDragReorder) {
        KT_Rect& r = mBoxes[mSelected].rect;
        const float right = std::max(b.x, b.x + b.w - r.w);
        r.x = std::clamp(r.x + (point.x - mPress.x), b.x, right);
        const float slot = b.w > 0.f ? (r.x + r.w * 0.5f - b.x) * float(kNumBoxes) / b.w : 0.f;
        mInsertSlot = std::isfinite(slot) ? std::clamp(int32_t(slot), 0, kNumBoxes - 1) : 0;
        float t = 0.f;
        const float gap = 1.f / float(kNumBoxes);
        for (int32_t k = 0; k < kNumBoxes; ++k) {
            if (k > mSelected) {
                mBoxes[k].target = t;
                t += gap;
            }
            if (k == mInsertSlot)
                t += gap;
            if (k < mSelected) {
                mBoxes[k].target = t;
                t += gap;
            }
        }
        redrawSelf();
    } else if (mDragMode == kDragMorph) {
        if (under != mSelected) {
            mSelected = under;
            if (mClient != nullptr)
                mClient->selectWaveSet(under);
        }
        redrawSelf();
    } else if (under != mSelected) {
        mSelected = under;
        mShown = under;
        redrawSelf();
        if (mClient != nullptr)
            mClient->selectWaveSet(under);
    }
    mPress = point;
}

void KT_View_MultiOrder::mouseUp(const KT_Point& point, uint32_t flags)
{
    if (mContextPress) {
        mContextPress = false;
        return;
    }
    const KT_Rect& b = mBounds;
    if (mDragMode == kDragReorder) {
        const int32_t from = mSelected;
        const int32_t to = mInsertSlot;
        const Box saved = mBoxes[from];
        const int32_t step = to > from ? 1 : -1;
        for (int32_t k = from; k != to; k += step) {
            mBoxes[k].position = mBoxes[k + step].position;
            mBoxes[k].target = mBoxes[k + step].target;
            std::copy(std::begin(mBoxes[k + step].preview), std::end(mBoxes[k + step].preview),
                mBoxes[k].preview);
        }
        if (mClient != nullptr) {
            mClient->moveWaveSet(from, to);
            mClient->selectWaveSet(to);
        }
        mSelected = to;
        mShown = to;
        std::copy(std::begin(saved.preview), std::end(saved.preview), mBoxes[to].preview);
        mBoxes[to].position = b.w > 0.f ? (saved.rect.x - b.x) / b.w : mBoxes[to].position;
        for (int32_t i = 0; i < kNumBoxes; ++i) {
            mBoxes[i].target = float(i) / float(kNumBoxes);
            layoutBox(i);
        }
        redrawSelf();
    } else if (mDragMode == kDragMorph) {
        mCountdown = 2;
        if (mClient != nullptr)
            mClient->morphWaveSets(mShown, mSelected);
        markRange(mShown, mSelected, false);
    }
    mDragMode = kDragSelect;
}

void KT_View_MultiOrder::timer()
{
    bool moved = false;
    for (int32_t i = 0; i < kNumBoxes; ++i) {
        Box& box = mBoxes[i];
        if (box.position == box.target)
            continue;
        const float d = box.target - box.position;
        const float step = std::fabs(d) > 0.01f ? 0.4f * d : std::clamp(d, -0.005f, 0.005f);
        box.position += step;
        layoutBox(i);
        moved = true;
    }
    if (mDragMode == kDragSelect && mShown != mSelected) {
        --mCountdown;
        if (mCountdown <= 0) {
            const int32_t distance = std::abs(mSelected - mShown);
            mCountdown = (1 - (-3 / distance)) / 2;
            mShown += mSelected > mShown ? 1 : -1;
            redrawSelf();
        }
    }
    if (mNumDirty > 0 && mClient != nullptr) {
        for (int32_t i = 0; i < kNumBoxes; ++i) {
            if (!mBoxes[i].dirty)
                continue;
            const float* values = mClient->getPreview(i, kPreviewPoints);
            for (int32_t j = 0; j < kPreviewPoints; ++j)
                mBoxes[i].preview[j] = 0.5f - 0.4f * values[j];
            mBoxes[i].dirty = false;
            --mNumDirty;
            redrawSelf();
            return;
        }
    }
    if (moved)
        redrawSelf();
}

// ---- menus ------------------------------------------------------------------------------------

bool KT_View_MultiOrder::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    const int32_t menu = viewMan->addSubMenu(0, "Attach MultiPoint", 0, false);
    TypeQuery query { "MultiPoint", mClient };
    sendMessage(kObjControl, kMsgMenuControlsOfType, menu, &query);
    return show ? viewMan->showMenu(0) : true;
}

bool KT_View_MultiOrder::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    const int32_t group = KT_MenuCommand(item->command).group();
    if (menuId == KT_ViewMan::kMenuEdit && group == kMenuCmdControlItem) {
        // The item data is the listed control; only a wave-set editor is taken.
        auto* control = reinterpret_cast<KT_ViewControl*>(intptr_t(item->data));
        if (auto* client = dynamic_cast<KT_View_Multipoint*>(control)) {
            setClient(client);
            return true;
        }
    }
    if (menuId == KT_ViewMan::kMenuOwn && group == 5) {
        const int32_t code = KT_MenuCommand(item->command).code();
        const int32_t target = mContextTarget;
        if (target >= 0 && target < kNumBoxes
            && (code == kCmdMorph || code == kCmdDuplicate || code == kCmdExchange)) {
            if (code == kCmdMorph) {
                mCountdown = 2;
                mShown = target;
                if (mClient != nullptr)
                    mClient->morphWaveSets(target, mSelected);
                markRange(target, mSelected, false);
            } else if (code == kCmdDuplicate) {
                if (mClient != nullptr)
                    mClient->copyWaveSet(mSelected, target);
                markPreviewDirty(target);
            } else {
                if (mClient != nullptr)
                    mClient->moveWaveSet(mSelected, target);
                markRange(mSelected, target, true);
            }
            redrawSelf();
            return true;
        }
    }
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

// ---- drawing ----------------------------------------------------------------------------------

KT_NamedColour* KT_View_MultiOrder::colourOr(int32_t slot, const char* fallback) const
{
    if (KT_NamedColour* colour = getSlotColour(slot))
        return colour;
    KT_ViewMan* viewMan = editorViewMan();
    return viewMan != nullptr ? viewMan->findColour(fallback) : nullptr;
}

void KT_View_MultiOrder::draw(KT_Context& context)
{
    if (KT_Graphic* graphic = getSlotGraphic(0))
        graphic->draw(&context, mBounds, 1.f, 0.f, 1.f, nullptr, nullptr);
    const int32_t lo = std::min(mSelected, mShown);
    const int32_t hi = std::max(mSelected, mShown);
    for (int32_t n = 0; n <= kNumBoxes; ++n) {
        const int32_t i = n < kNumBoxes ? n : mSelected;
        if (n < kNumBoxes && i == mSelected)
            continue;
        const Box& box = mBoxes[i];
        if (KT_NamedColour* fill = colourOr(kBackground, "trans black")) {
            context.setPaint(fill);
            context.fillRect(box.rect);
        }
        KT_NamedColour* frame = i == mSelected ? colourOr(kSelectBorder, "orange")
            : i >= lo && i <= hi               ? colourOr(kTweenBorder, "yellow")
                                               : colourOr(kBorder, "grey");
        if (frame != nullptr)
            context.setPaint(frame);
        context.frameRect(box.rect, 1.f);
        const KT_Rect& r = box.rect;
        KT_Point last { r.x + 1.f, r.y + 1.f + (r.h - 2.f) * box.preview[0] };
        for (int32_t j = 1; j < kPreviewPoints; ++j) {
            const KT_Point p { r.x + 1.f + float(j) * (r.w - 2.f) / 19.f,
                r.y + 1.f + (r.h - 2.f) * box.preview[j] };
            context.drawLine(last, p, 0.5f);
            last = p;
        }
    }
}
