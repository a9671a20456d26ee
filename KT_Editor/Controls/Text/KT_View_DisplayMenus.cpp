// The value display's menus (the value names, the eligible targets of a reference, the edit
// menu) and its modulation beam: the ways a display's value is picked by pointing.

#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Controls/Text/KT_View_Display.h"

#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KT_View/KT_CustomMenus.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

/** A parameter hidden from the target menus. */
constexpr int32_t kDisplayNotInMenus = 0x10000000;
/** A module record's "listed in target menus" bit; its low byte is its menu group. */
constexpr int32_t kDisplayModuleListed = 0x100;

// The beam's colours and the overlays it hides.
constexpr uint32_t kDisplayBeamColour = 0x00CCFFDDu;
constexpr uint32_t kDisplayBeamCore = 0xFFFFFFBBu;
constexpr uint32_t kDisplayBeamOver = 0xE08A2C60u;
constexpr const char* kDisplayOverlays[2] = { "PresetBrowserOVL", "GeneralLinkOVL" };
/** A beam released this close to where it began was a click: the target menu opens. */
constexpr float kDisplayClickSlop = 3.f;

int32_t displayCommand(int32_t number, int32_t group)
{
    return KT_MenuCommand::pack(group, number);
}

} // namespace

// One beam at a time, for every display of the process.
KT_ViewControl* KT_View_Display::sBeamTarget = nullptr;
KT_Rect KT_View_Display::sBeamRect {};

// ---- menus --------------------------------------------------------------------------------------

int32_t KT_View_Display::buildValueMenu(int32_t menu)
{
    KT_ViewMan* viewMan = editorViewMan();
    const ParameterInfo* record = getParamInfo(0);
    if (viewMan == nullptr || record == nullptr)
        return 0;
    const bool action = isActionParameter(*record);
    const int32_t current = roundValue(mValue);
    const int32_t minimum = roundValue(std::clamp(mMinimum, -kLargestWhole, kLargestWhole));
    int32_t checked = 0;
    auto addValue = [&](int32_t v, const char* text) {
        const bool on = !action && v == current;
        const int32_t number
            = viewMan->addMenuItem(menu, displayCommand(v - int32_t(mMinimum), kValueGroup), text,
                0, kMenuCopiedText | kMenuCheckable | (on ? uint32_t(kMenuChecked) : 0u), nullptr);
        if (on)
            checked = number;
    };
    const int32_t count = int32_t(mValueNames.size());
    for (int32_t k = 0; k < count; ++k) {
        const int32_t i = mMenuUpsideDown ? count - 1 - k : k;
        const char* name = mValueNames[size_t(i)].data();
        if (std::strcmp(name, "#hidden") != 0)
            addValue(minimum + i, name);
    }
    if (mCustomMenu != nullptr) {
        for (const KT_CustomMenuEntry& entry : mCustomMenu->entries) {
            if (entry.text == "#hidden")
                continue;
            if (entry.text == "-") {
                viewMan->addMenuItem(menu, 0, "-", 0, kMenuSeparator, nullptr);
                continue;
            }
            const int32_t v
                = entry.text == "default" ? roundValue(record->defaultValue) : entry.number;
            addValue(v, entry.text.c_str());
        }
    }
    KT_STD::debugPrint("M_Select %d", int(checked));
    return checked;
}

bool KT_View_Display::showTargetMenu(const KT_Point& point, const ParameterInfo* lastPressed)
{
    KT_ViewMan* viewMan = editorViewMan();
    KT_View_Interface* vi = viewInterface();
    if (viewMan == nullptr || vi == nullptr)
        return false;
    const int32_t current = roundValue(mValue);
    int32_t checked = 0;
    const int32_t modules = vi->getNumModules();
    int32_t groups = -1;
    for (int32_t m = 0; m < modules; ++m)
        if (const KT_ObjectInfoRow* row = vi->getModuleInfo(m))
            if ((row->inheritedTag & 0xFF) > groups)
                ++groups;

    viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
    auto addTarget = [&](int32_t menu, const char* text, const ParameterInfo& record) {
        const bool on = record.ParamID == current;
        const int32_t number
            = viewMan->addMenuItem(menu, displayCommand(record.ParamID, kValueGroup), text,
                int64_t(reinterpret_cast<intptr_t>(&record)),
                kMenuCopiedText | kMenuCheckable | (on ? uint32_t(kMenuChecked) : 0u), nullptr);
        if (on)
            checked = number;
    };
    auto eligible = [](const ParameterInfo* record) {
        return record != nullptr && (record->flags & kDisplayNotInMenus) == 0
            && (record->type & 0xFF) == KT_PARAM_CONTINUOUS
            && (record->flags & KT_PF_Assignable) != 0 && record->ParamID >= 0
            && record->ParamID < 0xFFFF;
    };
    // The parameter last pressed comes first when a reference can name it.
    const ParameterInfo* last = lastPressed;
    if (eligible(last)) {
        const KT_ObjectInfoRow* module = vi->getModuleInfo(last->moduleID);
        char text[128];
        std::snprintf(text, sizeof text, "%s: %s", module != nullptr ? module->displayName : "",
            last->longName);
        addTarget(0, text, *last);
    }
    const int32_t none = viewMan->addMenuItem(0, kNoneCommand, "none", 0,
        kMenuCheckable | (current == -1 ? uint32_t(kMenuChecked) : 0u), nullptr);
    if (current == -1)
        checked = none;

    const int32_t count = vi->getNumParameters(false);
    for (int32_t group = 0; group <= groups; ++group) {
        bool firstOfGroup = true;
        int32_t module = -1;
        int32_t subMenu = -1;
        for (int32_t i = 0; i < count; ++i) {
            const ParameterInfo* record = vi->getParameterInfo(i, false);
            if (!eligible(record))
                continue;
            if (record->moduleID != module) {
                module = record->moduleID;
                subMenu = -1;
                const KT_ObjectInfoRow* row = vi->getModuleInfo(module);
                if (row == nullptr)
                    continue;
                KT_STD::debugPrint("moduleMenu '%s' - %X", row->displayName, row->inheritedTag);
                if ((row->inheritedTag & kDisplayModuleListed) != 0
                    && (row->inheritedTag & 0xFF) == group) {
                    if (firstOfGroup)
                        viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
                    firstOfGroup = false;
                    subMenu = viewMan->addSubMenu(0,
                        row->displayName[0] != '\0' ? row->displayName : row->shortName, 0, true);
                }
            }
            if (subMenu >= 0)
                addTarget(subMenu, record->longName, *record);
        }
    }
    if (mMenuSorted)
        viewMan->sortMenus();
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    buildParameterMenu(0);
    viewMan->showMenu(checked);
    return true;
}

bool KT_View_Display::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    const int32_t group = KT_MenuCommand(item->command).group();
    const uint32_t number = uint32_t(KT_MenuCommand(item->command).code());
    const ParameterInfo* record = getParamInfo(0);
    if (menuId == KT_ViewMan::kMenuOwn && group == kValueGroup) {
        if (record == nullptr)
            return false;
        float value = 0.f;
        int32_t page = -1;
        if ((record->type & 0xFF) == KT_PARAM_TARGET) {
            value = number == 0xFFFF ? -1.f : float(number);
        } else {
            page = int32_t(int16_t(uint16_t(number)));
            value = float(roundValue(float(page) + mMinimum));
            // An entry of a product's menu may lie outside the parameter's range.
            value = std::clamp(value, std::min(mMinimum, mMaximum), std::max(mMinimum, mMaximum));
        }
        if (value != mValue || isActionParameter(*record)) {
            KT_STD::debugPrint("ParameterValueSet ( 0, &inValue ); %f", double(value));
            sendValue(value);
        }
        followPage(page);
        return true;
    }
    if (menuId == KT_ViewMan::kMenuEdit && group == kEditGroup) {
        switch (number) {
        case kEditIterate:
            mIterate = !mIterate;
            return true;
        case kEditInvisibleDefault:
            mInvisibleDefault = !mInvisibleDefault;
            redrawSelf();
            return true;
        case kEditForceDrag:
            mForceDrag = !mForceDrag;
            return true;
        default:
            break;
        }
    }
    if (menuId == KT_ViewMan::kMenuEdit && group == kPaneGroup) {
        auto* control = reinterpret_cast<KT_ViewControl*>(intptr_t(item->data));
        setClientPane(dynamic_cast<KT_View_Pane*>(control));
        return true;
    }
    return KT_FontControl::performMenu(point, menuId, index, item);
}

bool KT_View_Display::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_FontControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    const int32_t panes = viewMan->addSubMenu(0, "Attach Pane", 0, false);
    sendMessage(kObjControl, kMsgMenuLayeredContainers, panes, mClientPane);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    const struct {
        int32_t number;
        const char* text;
        bool on;
    } switches[] = {
        { kEditIterate, "iterate", mIterate },
        { kEditInvisibleDefault, "invisible Default", mInvisibleDefault },
        { kEditForceDrag, "force Drag", mForceDrag },
    };
    for (const auto& s : switches)
        viewMan->addMenuItem(0, displayCommand(s.number, kEditGroup), s.text, 0,
            kMenuCheckable | (s.on ? uint32_t(kMenuChecked) : 0u), nullptr);
    return show ? viewMan->showMenu(0) : true;
}

// ---- the modulation beam ----------------------------------------------------------------------

void KT_View_Display::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    if (!mBeamActive)
        return;
    hideOverlays(false);
    updateBeamRect(true);
    mBeamActive = false;
    if (KT_ViewMan* viewMan = editorViewMan())
        viewMan->unregisterPriorityControl(this);
    invalidateBeam();
    KT_ViewControl* target = sBeamTarget;
    sBeamTarget = nullptr;
    const ParameterInfo* picked = target != nullptr ? beamParameterOf(target) : nullptr;
    if (picked != nullptr) {
        if (float(picked->ParamID) != mValue)
            sendValue(float(picked->ParamID));
        return;
    }
    // No drag at all: a click, which offers the targets as a menu.
    if (std::fabs(point.x - mPressPointInView.x) <= kDisplayClickSlop
        && std::fabs(point.y - mPressPointInView.y) <= kDisplayClickSlop)
        showTargetMenu(point, mPressedBefore);
}

KT_ViewControl* KT_View_Display::getBeamTarget()
{
    return sBeamTarget;
}

KT_Rect KT_View_Display::getBeamRect()
{
    return sBeamRect;
}

const ParameterInfo* KT_View_Display::beamParameterOf(const KT_ViewControl* control)
{
    if (control == nullptr)
        return nullptr;
    const bool display = dynamic_cast<const KT_View_Display*>(control) != nullptr;
    const ParameterInfo* record = control->getParamInfo(display ? 2 : 0);
    if (record == nullptr || (record->type & 0xFF) != KT_PARAM_CONTINUOUS
        || (record->flags & KT_PF_Assignable) == 0 || (record->flags & kDisplayNotInMenus) != 0
        || record->ParamID < 0)
        return nullptr;
    return record;
}

void KT_View_Display::updateBeamRect(bool reset)
{
    KT_Rect r = KT_Rect::fromPoints(mLastMouse, mBeamOrigin);
    r = { r.x - 3.f, r.y - 3.f, r.w + 6.f, r.h + 6.f };
    if (reset)
        r.unite(mBounds);
    r.unite({ mLastMouse.x - 16.f, mLastMouse.y - 16.f, 32.f, 32.f });
    if (sBeamTarget != nullptr) {
        const KT_Rect& t = sBeamTarget->getBounds();
        r.unite({ t.x - 3.f, t.y - 3.f, t.w + 6.f, t.h + 6.f });
    }
    if (reset)
        sBeamRect = r;
    else
        sBeamRect.unite(r);
}

void KT_View_Display::invalidateBeam()
{
    if (KT_ViewMan* viewMan = editorViewMan())
        viewMan->invalidateRect(&sBeamRect);
}

void KT_View_Display::hideOverlays(bool hide)
{
    KT_ViewMan* viewMan = editorViewMan();
    KT_ViewControl* root = viewMan != nullptr ? viewMan->getRootControl() : nullptr;
    if (root == nullptr)
        return;
    for (int32_t i = 0; i < 2; ++i) {
        KT_ViewControl* overlay = findControlByName(root, kDisplayOverlays[i]);
        if (overlay == nullptr)
            continue;
        if (hide && overlay->isVisible()) {
            overlay->setLayerVisible(false, 0xFFFFFFFFu, false);
            mOverlayHidden[i] = true;
        } else if (!hide && mOverlayHidden[i]) {
            overlay->setLayerVisible(true, 0xFFFFFFFFu, false);
            mOverlayHidden[i] = false;
        }
    }
}

void KT_View_Display::drawAsPriority(KT_Context& context, const KT_Rect& area)
{
    if (!mBeamActive)
        return;
    KT_ViewMan* viewMan = editorViewMan();
    const KT_NamedColour* named
        = viewMan != nullptr ? viewMan->findColour("ModMatrixBeamOut") : nullptr;
    const uint32_t beam = named != nullptr ? named->colour().getPacked() : kDisplayBeamColour;
    if (sBeamTarget != nullptr) {
        const KT_NamedColour* over
            = viewMan != nullptr ? viewMan->findColour("ModMatrixBeamOver") : nullptr;
        const KT_Colour mark(over != nullptr ? over->colour().getPacked() : kDisplayBeamOver);
        sBeamTarget->drawMarkShape(context, true, &mark, &mark);
    }
    const KT_Point end = mLastMouse;
    for (const auto& [colour, width] :
        { std::pair { beam, 3.f }, std::pair { kDisplayBeamCore, 1.f } }) {
        context.setColour(colour);
        context.drawLine(end, mBeamOrigin, width);
        // The end: a ring of radius 10 with four ticks from 5 to 15.
        for (const KT_Point d : { KT_Point { 1.f, 0.f }, KT_Point { 0.f, -1.f },
                 KT_Point { -1.f, 0.f }, KT_Point { 0.f, 1.f } })
            context.drawLine({ end.x + d.x * 5.f, end.y + d.y * 5.f },
                { end.x + d.x * 15.f, end.y + d.y * 15.f }, width);
        context.frameCircle(end, 10.f, width);
    }
}
