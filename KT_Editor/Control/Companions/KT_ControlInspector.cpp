// The edit-mode inspector: rows of edit fields in the skin ("*i*..." controls) bound to the
// selected control's colour and graphic slots, ports, name and properties. A skin lays out the
// first row of each list; the rows a control needs beyond those are cloned from the row before.

#include "KT_Editor/Control/Companions/KT_ControlInspector.h"

#include "KT_Editor/Control/Companions/KT_ControlLinks.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/Controls/Text/KT_View_EditField.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"

#include "KantilFrame/Base/KT_STD.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr uint32_t kInspShownMask = 1u;
constexpr uint32_t kInspHiddenMask = 4u;
constexpr int32_t kInspColourRows = 32;
constexpr int32_t kInspGraphicRows = 32;
constexpr int32_t kInspPortRows = 64;
constexpr int32_t kInspNameCapacity = 32;

KT_ViewControl* inspFind(KT_ViewControl* root, const char* format, int32_t n)
{
    char name[32] {};
    std::snprintf(name, sizeof name, format, int(n));
    return findControlByName(root, name);
}

KT_ViewControl* inspFind(KT_ViewControl* root, const char* name)
{
    return findControlByName(root, name);
}

void inspShow(KT_ViewControl* row, bool shown)
{
    if (row == nullptr)
        return;
    row->setLayerMask(shown ? kInspShownMask : kInspHiddenMask);
    row->setLayerVisible(shown, 0xFFFFFFFFu, false);
}

/** A copy of `from` named by `format` and `n`, `dy` units below it (null when it cannot be
 *  copied). */
KT_ViewControl* inspClone(KT_ViewControl* from, const char* format, int32_t n, float dy)
{
    if (from == nullptr || from->getCreator() == nullptr)
        return nullptr;
    KT_ViewControl* copy = from->clone(false, nullptr, 0.f, dy);
    if (copy == nullptr)
        return nullptr;
    char name[32] {};
    std::snprintf(name, sizeof name, format, int(n));
    copy->setName(name);
    KT_ControlLinks(*copy).setPrototype(nullptr);
    return copy;
}

enum class InspSlotKind { kColour, kGraphic, kPort };

/** One list of slot rows: bound to slot n when the control has it, the first row kept shown
 *  either way; answers the rows shown. */
int32_t inspFillRows(KT_ViewControl& control, KT_ViewControl* root, InspSlotKind kind,
    const char* format, int32_t rows, int32_t have, const char* cloneLog)
{
    int32_t shown = 0;
    KT_ViewControl* previous = nullptr;
    KT_ViewControl* previousCompanion = nullptr;
    for (int32_t n = 0; n < rows; ++n) {
        KT_ViewControl* row = inspFind(root, format, n);
        const bool needed = n < have;
        if (row == nullptr && needed && previous != nullptr) {
            KT_STD::debugPrint("%s", cloneLog);
            row = inspClone(previous, format, n, KT_ControlInspector::kRowHeight);
        }
        if (auto* field = dynamic_cast<KT_View_EditMenus*>(row); field != nullptr) {
            KT_ViewControl* target = needed ? &control : nullptr;
            switch (kind) {
            case InspSlotKind::kColour:
                field->bindColourSlot(target, n);
                break;
            case InspSlotKind::kGraphic:
                field->bindGraphicSlot(target, n);
                break;
            case InspSlotKind::kPort:
                field->bindPort(target, n);
                break;
            }
        }
        if (row != nullptr) {
            inspShow(row, needed || n == 0);
            if (needed || n == 0)
                ++shown;
        }
        previous = row != nullptr ? row : previous;
        if (kind != InspSlotKind::kColour)
            continue;
        // The colour views beside the rows are numbered from 1.
        KT_ViewControl* companion = inspFind(root, "*i*Ctrl_Co%d", n + 1);
        if (companion == nullptr && needed && previousCompanion != nullptr) {
            KT_STD::debugPrint("creating clone!");
            companion = inspClone(
                previousCompanion, "*i*Ctrl_Co%d", n + 1, KT_ControlInspector::kRowHeight);
        }
        if (companion != nullptr) {
            if (needed)
                KT_STD::debugPrint("UpdateInspector Colour on existing View");
            KT_ViewControl::ColourViewShow show { &control, n,
                needed ? control.getSlotColour(n) : nullptr };
            companion->receiveMessage(&control, KT_ViewControl::kMsgColourViewShow, n, &show);
            inspShow(companion, needed);
            previousCompanion = companion;
        }
    }
    return shown;
}

} // namespace

void KT_ControlInspector::sizeSection(KT_ViewControl* header, KT_ViewControl* pane, int32_t rows)
{
    if (pane == nullptr) {
        KT_STD::debugPrint("sizeInsopector inPane NULL");
        return;
    }
    KT_STD::debugPrint("sizeInsopector inPane %s", pane->getName());
    bool expanded = true;
    if (const auto* layered = dynamic_cast<const KT_View_Pane*>(pane); layered != nullptr) {
        const char* layer = layered->getLayerName(layered->getCurrentLayer());
        expanded = layer == nullptr || std::strcmp(layer, "-") != 0;
    }
    const int32_t count = rows > 0 ? rows : 0;
    KT_Rect paneBounds = pane->getBounds();
    paneBounds.h = float(count) * kRowHeight;
    pane->setBounds(paneBounds);
    if (header == nullptr) {
        KT_STD::debugPrint("Rider NULL");
        return;
    }
    KT_Rect headerBounds = header->getBounds();
    const auto* headerPane = dynamic_cast<const KT_View_Pane*>(header);
    if (headerPane != nullptr && headerPane->getCurrentLayer() == 1) {
        headerBounds.h = kRowHeight;
    } else {
        headerBounds.h = expanded ? kRowHeight + float(count) * kRowHeight : kRowHeight;
        if (header->isVisible(true))
            pane->setLayerVisible(true, 0xFFFFFFFFu, false);
    }
    header->setBounds(headerBounds);
    pane->moveBy(0.f, headerBounds.y + kRowHeight - pane->getBounds().y, false);
}

void KT_ControlInspector::update()
{
    KT_ViewMan* viewMan = mControl.editorViewMan();
    KT_ViewControl* root = viewMan != nullptr ? viewMan->getRootControl() : nullptr;
    if (root == nullptr)
        return;
    KT_STD::debugPrint("COLOURS");
    int32_t shown = inspFillRows(mControl, root, InspSlotKind::kColour, "*i*CtrlColour%d",
        kInspColourRows, mControl.getNumColourSlots(), "creating clone!");
    KT_STD::debugPrint("/COLOURS");
    sizeSection(inspFind(root, "*i*ColoursRider"), inspFind(root, "*i*CtrlColours"), shown);

    shown = inspFillRows(mControl, root, InspSlotKind::kGraphic, "*i*CtrlGraphic%d",
        kInspGraphicRows, mControl.getNumGraphicSlots(), "creating clone for graphics!");
    sizeSection(inspFind(root, "*i*GraphicsRider"), inspFind(root, "*i*CtrlGraphics"), shown);

    shown = inspFillRows(mControl, root, InspSlotKind::kPort, "*i*CtrlParam%d", kInspPortRows,
        mControl.getNumPorts(), "creating clone!");
    sizeSection(inspFind(root, "*i*ParamsRider"), inspFind(root, "*i*CtrlParams"), shown);

    KT_ViewControl* header = inspFind(root, "*i*CtrlRider");
    KT_ViewControl* pane = inspFind(root, "*i*CtrlProps");
    KT_ViewControl* nameRow = inspFind(root, "*i*CtrlName");
    if (nameRow == nullptr) {
        sizeSection(header, pane, 0);
        return;
    }
    if (auto* field = dynamic_cast<KT_View_EditMenus*>(nameRow); field != nullptr)
        field->bindText(&mControl, mControl.mName, kInspNameCapacity, "Control");
    inspShow(nameRow, true);
    auto descriptors = std::make_unique<KT_PropertyDescriptor[]>(kMaxPropertyDescriptors);
    int32_t count = mControl.getPropertyDescriptors(descriptors.get());
    count = count < 0 ? 0 : (count > kMaxPropertyDescriptors ? kMaxPropertyDescriptors : count);
    for (int32_t n = 0; n < kMaxPropertyDescriptors; ++n) {
        KT_ViewControl* row = inspFind(root, "*i*CtrlProperty%d", n);
        if (n >= count) {
            inspShow(row, false);
            continue;
        }
        if (row == nullptr) {
            KT_STD::debugPrint("creating clone for props!");
            row = inspClone(nameRow, "*i*CtrlProperty%d", n, float(n + 1) * kRowHeight);
        }
        if (auto* field = dynamic_cast<KT_View_EditMenus*>(row); field != nullptr)
            field->bindProperty(&mControl, descriptors[size_t(n)]);
        inspShow(row, true);
    }
    sizeSection(header, pane, count + 1);
}

void KT_ViewControl::updateInspector()
{
    KT_ControlInspector(*this).update();
}
