// A control's context menus: the play-mode parameter menu (lock, MIDI learn, the wheel raster)
// and the edit menu (layers, order, lock, rename, children), and what their choices do.

#include "KT_Editor/KT_ViewControl.h"

#include "KT_Editor/KT_MenuTable.h"
#include "KT_Editor/KT_ViewMan.h"
#include "KT_Editor/KT_View_Interface.h"
#include "KT_Editor/KT_View_Pane.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kCtlMenuRasterSection = "All";
constexpr const char* kCtlMenuRasterKey = "MouseWheel Raster";
constexpr int32_t kCtlMenuCommandBits = 0xFFFF;
constexpr int32_t kCtlMenuLayers = 32;

int32_t ctlMenuCommand(int32_t argument, int32_t command)
{
    return int32_t((uint32_t(argument) << 16) | uint32_t(command));
}

const ParameterInfo* ctlMenuRecordOf(const KT_MenuItem* item)
{
    return item != nullptr ? reinterpret_cast<const ParameterInfo*>(intptr_t(item->data)) : nullptr;
}

} // namespace

bool KT_ViewControl::isLockable(const ParameterInfo& record)
{
    return (record.type & 0xFF) != KT_PARAM_METER
        && (record.flags & (KT_PF_Instance | KT_PF_NoKeyStep)) == 0;
}

void KT_ViewControl::collectLearnableParameters(std::vector<const ParameterInfo*>& list) const
{
    for (int32_t i = 0; i < getNumPorts() && i < kMenuPorts && list.size() < size_t(kMenuPorts);
         ++i) {
        const ParameterInfo* record = getParamInfo(i);
        if (record != nullptr && isMidiLearnable(*record))
            list.push_back(record);
    }
}

void KT_ViewControl::buildMidiLearnMenu(int32_t menu)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return;
    // Learn items name their port in the command's argument.
    int32_t ports[kMenuPorts] {};
    int32_t count = 0;
    for (int32_t i = 0; i < getNumPorts() && i < kMenuPorts; ++i) {
        const ParameterInfo* record = getParamInfo(i);
        if (record != nullptr && isMidiLearnable(*record))
            ports[count++] = i;
    }
    if (count == 1) {
        const ParameterInfo* record = getParamInfo(ports[0]);
        const auto data = int64_t(reinterpret_cast<intptr_t>(record));
        viewMan->addMenuItem(
            menu, ctlMenuCommand(ports[0], kMenuCmdLearn), "MidiLearn", data, 0, nullptr);
        viewMan->addMenuItem(
            menu, ctlMenuCommand(ports[0], kMenuCmdUnlearn), "MidiUnLearn", data, 0, nullptr);
        return;
    }
    if (count == 0)
        return;
    const int32_t learn = viewMan->addSubMenu(menu, "MidiLearn", 0, false);
    const int32_t unlearn = viewMan->addSubMenu(menu, "MidiUnLearn", 0, false);
    for (int32_t k = 0; k < count; ++k) {
        const ParameterInfo* record = getParamInfo(ports[k]);
        const auto data = int64_t(reinterpret_cast<intptr_t>(record));
        viewMan->addMenuItem(
            learn, ctlMenuCommand(ports[k], kMenuCmdLearn), record->longName, data, 0, nullptr);
        viewMan->addMenuItem(
            unlearn, ctlMenuCommand(ports[k], kMenuCmdUnlearn), record->longName, data, 0, nullptr);
    }
}

void KT_ViewControl::buildParameterMenu(int32_t menu)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return;
    bool lockable = false;
    bool locked = false;
    int32_t learnable = 0;
    for (int32_t i = 0; i < getNumPorts() && i < kMenuPorts; ++i) {
        const ParameterInfo* record = getParamInfo(i);
        if (record == nullptr)
            continue;
        if (isLockable(*record)) {
            lockable = true;
            locked = locked || (record->flags & KT_PF_Locked) != 0;
        }
        if (isMidiLearnable(*record))
            ++learnable;
    }
    if (lockable)
        viewMan->addMenuItem(menu, kMenuCmdLock, locked ? "Locked" : "Lock", 0,
            kMenuCheckable | (locked ? uint32_t(kMenuChecked) : 0u), nullptr);
    if (viewMan->hasMidiLearnPane() || learnable == 0)
        return;
    if (learnable == 1) {
        if (lockable)
            viewMan->addMenuItem(menu, 0, "-", 0, kMenuSeparator, nullptr);
        buildMidiLearnMenu(menu);
        if (lockable)
            viewMan->addMenuItem(menu, 0, "-", 0, kMenuSeparator, nullptr);
    } else {
        if (lockable)
            viewMan->addMenuItem(menu, 0, "-", 0, kMenuSeparator, nullptr);
        buildMidiLearnMenu(menu);
        viewMan->addMenuItem(menu, 0, "-", 0, kMenuSeparator, nullptr);
    }
    const char* raster = viewMan->getPreferenceValue(kCtlMenuRasterSection, kCtlMenuRasterKey, 0);
    const bool rastered = raster != nullptr && std::strcmp(raster, "YES") == 0;
    viewMan->addMenuItem(menu, ctlMenuCommand(1, kMenuCmdWheelRaster), "MouseWheel is rastered", 0,
        kMenuCheckable | (rastered ? uint32_t(kMenuChecked) : 0u), nullptr);
}

uint32_t KT_ViewControl::toggledLayerMask(uint32_t mask, int32_t layer)
{
    if (layer < 0)
        return mask;
    if (layer >= kCtlMenuLayers)
        return 0xFFFFFFFFu;
    const uint32_t bit = 1u << uint32_t(layer);
    const uint32_t toggled = mask ^ bit;
    return toggled != 0 ? toggled : bit;
}

KT_ViewMan* KT_ViewControl::beginEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan != nullptr && show) {
        viewMan->beginMenu(this, point, KT_ViewMan::kMenuEdit);
        viewMan->addMenuItem(0, 0, getName(), 0, kMenuCopiedText, nullptr);
    }
    return viewMan;
}

bool KT_ViewControl::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    if (viewMan->isEditMode()) {
        const auto* parentPane = dynamic_cast<const KT_View_Pane*>(getParentControl());
        const int32_t layers = viewMan->addSubMenu(0, "LayerMask", 0, false);
        for (int32_t n = 0; n < kCtlMenuLayers; ++n) {
            char title[KT_View_Pane::kLayerNameSize] {};
            const char* name = parentPane != nullptr && n < parentPane->getNumLayers()
                ? parentPane->getLayerName(n)
                : nullptr;
            if (name != nullptr && name[0] != '\0')
                KT_MenuTable::copyCut(title, sizeof title, name);
            else
                std::snprintf(title, sizeof title, "Layer %d", int(n + 1));
            const bool set = (mLayerMask & (1u << uint32_t(n))) != 0;
            viewMan->addMenuItem(layers, ctlMenuCommand(n, kMenuCmdLayerMask), title, 0,
                kMenuCopiedText | kMenuCheckable | (set ? uint32_t(kMenuChecked) : 0u), nullptr);
        }
        viewMan->addMenuItem(layers, 0, "-", 0, kMenuSeparator, nullptr);
        viewMan->addMenuItem(
            layers, ctlMenuCommand(kCtlMenuLayers, kMenuCmdLayerMask), "all layers", 0, 0, nullptr);
        viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
        viewMan->addMenuItem(0, kMenuCmdOrder, "bring to front", 0, 0, nullptr);
        viewMan->addMenuItem(0, ctlMenuCommand(1, kMenuCmdOrder), "send to back", 0, 0, nullptr);
        if ((mControlFlags & kCtlNoLockItem) == 0) {
            const bool locked = (mControlFlags & kCtlLocked) != 0;
            viewMan->addMenuItem(0, kMenuCmdLockControl, "locked", 0,
                kMenuCheckable | (locked ? uint32_t(kMenuChecked) : 0u), nullptr);
        }
        viewMan->addMenuItem(0, kMenuCmdRename, "Rename Control", 0, 0, nullptr);
        if (firstControlFrom(getFirstChild()) != nullptr)
            viewMan->addMenuItem(0, kMenuCmdSelectChildren, "Select Children", 0, 0, nullptr);
    }
    return show ? viewMan->showMenu(0) : true;
}

bool KT_ViewControl::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    KT_ViewMan* viewMan = editorViewMan();
    const int32_t command = item->command & kCtlMenuCommandBits;
    const int32_t argument = int32_t(uint32_t(item->command) >> 16);
    if (menuId == KT_ViewMan::kMenuOwn) {
        switch (command) {
        case kMenuCmdLearn:
        case kMenuCmdUnlearn: {
            const ParameterInfo* record = ctlMenuRecordOf(item);
            if (record == nullptr || viewMan == nullptr)
                return false;
            if (command == kMenuCmdLearn)
                viewMan->startMidiLearn(record->ParamID);
            else
                viewMan->stopMidiLearn(record->ParamID);
            redrawSelf();
            return true;
        }
        case kMenuCmdLock: {
            KT_View_Interface* vi = viewInterface();
            const bool unlock = (item->flags & kMenuChecked) != 0;
            for (int32_t i = 0; i < getNumPorts() && i < kMenuPorts; ++i) {
                const ParameterInfo* record = getParamInfo(i);
                if (record == nullptr) {
                    KT_STD::debugPrint("Port %d empty", int(i));
                } else if (!isLockable(*record)) {
                    KT_STD::debugPrint("CAN NOT LOCK %s", record->shortName);
                } else if (vi != nullptr) {
                    KT_STD::debugPrint("LOCKING %s", record->shortName);
                    vi->lockParameter(vi->getParameterInfo(record->ParamID, false), unlock ? 0 : 1);
                }
            }
            redrawSelf();
            return true;
        }
        case kMenuCmdWheelRaster:
            if (argument == 1 && viewMan != nullptr) {
                const char* raster
                    = viewMan->getPreferenceValue(kCtlMenuRasterSection, kCtlMenuRasterKey, 0);
                const bool on = raster != nullptr && std::strcmp(raster, "YES") == 0;
                viewMan->storePreference(
                    kCtlMenuRasterSection, kCtlMenuRasterKey, on ? "NO" : "YES", 0, 0, true);
            }
            return false;
        default:
            return false;
        }
    }
    if (menuId != KT_ViewMan::kMenuEdit)
        return false;
    switch (command) {
    case kMenuCmdRename:
        KT_STD::debugPrint("KT_EditMenuCmd_RenameControl, ok\n");
        if (viewMan != nullptr)
            viewMan->renameControl(this);
        return true;
    case kMenuCmdSelectChildren:
        if (viewMan != nullptr)
            for (KT_ViewControl* child = firstControlFrom(getFirstChild()); child != nullptr;
                 child = nextControlAfter(child))
                if (child->isVisible(true))
                    viewMan->selectControl(child, true);
        return true;
    case kMenuCmdLockControl:
        mControlFlags ^= kCtlLocked;
        redrawSelf();
        return true;
    case kMenuCmdOrder:
        if (argument == 1)
            moveToFirst();
        else
            moveToLast();
        redrawSelf();
        return true;
    case kMenuCmdLayerMask: {
        const uint32_t mask = toggledLayerMask(mLayerMask, argument);
        if (mask != mLayerMask) {
            redrawSelf();
            setLayerMask(mask);
            redrawSelf();
        }
        return true;
    }
    default:
        return false;
    }
}
