// A control's context menus: the play-mode parameter menu (lock, MIDI learn, the wheel raster)
// and the edit menu (layers, order, lock, rename, children), and what their choices do.

#include "KT_Editor/Control/Companions/KT_ControlMenus.h"

#include "KT_Editor/Control/Companions/KT_ControlEditing.h"
#include "KT_Editor/Control/Companions/KT_ControlLabel.h"
#include "KT_Editor/Control/Companions/KT_ControlLinks.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Ctl = KT_ViewControl;

constexpr const char* kCtlMenuRasterSection = "All";
constexpr const char* kCtlMenuRasterKey = "MouseWheel Raster";
constexpr int32_t kCtlMenuLayers = 32;

int32_t ctlMenuCommand(int32_t argument, int32_t command)
{
    return KT_MenuCommand::pack(command, argument);
}

const ParameterInfo* ctlMenuRecordOf(const KT_MenuItem* item)
{
    return item != nullptr ? reinterpret_cast<const ParameterInfo*>(intptr_t(item->data)) : nullptr;
}

int64_t ctlMenuData(const void* pointer)
{
    return int64_t(reinterpret_cast<intptr_t>(pointer));
}

template <typename T> T* ctlMenuDataOf(const KT_MenuItem* item)
{
    return item != nullptr ? reinterpret_cast<T*>(intptr_t(item->data)) : nullptr;
}

// The module a large "Parameters" sub-menu shows, shared by every control.
int32_t gCtlMenuModule = 0;

// The control being renamed and the name it had, for the check when the input ends.
const KT_ViewControl* gCtlMenuRenamed = nullptr;
std::string gCtlMenuOldName;

constexpr int32_t kCtlMenuMinNameLength = 3;
constexpr int32_t kCtlMenuMessageTextInputEnded = 61;

/** The module's name as the menus show it: the display name, else the short name. */
const char* ctlMenuModuleName(const KT_ObjectInfoRow* row)
{
    if (row == nullptr)
        return "";
    return row->displayName[0] != '\0' ? row->displayName : row->shortName;
}

bool ctlMenuPortAccepts(const KT_PortDefinition* definition, const ParameterInfo& record)
{
    return (definition == nullptr || definition->acceptsType(record.type))
        && (record.flags & KT_PF_Internal) == 0;
}

} // namespace

bool KT_ControlMenus::isMidiLearnable(const ParameterInfo& record)
{
    const int32_t type = record.type & 0xFF;
    const int32_t excluded = KT_PF_NoKeyStep | KT_PF_NotLearnable | KT_PF_Hidden;
    return type != kPortMeter && type != kPortComplex && type != kPortReference
        && (record.flags & excluded) == 0 && record.minValue != record.maxValue;
}

bool KT_ControlMenus::isLockable(const ParameterInfo& record)
{
    return (record.type & 0xFF) != KT_PARAM_METER
        && (record.flags & (KT_PF_Instance | KT_PF_NoKeyStep)) == 0;
}

void KT_ControlMenus::collectLearnableParameters(
    const KT_ViewControl& control, std::vector<const ParameterInfo*>& list)
{
    for (int32_t i = 0;
         i < control.getNumPorts() && i < Ctl::kMenuPorts && list.size() < size_t(Ctl::kMenuPorts);
         ++i) {
        const ParameterInfo* record = control.getParamInfo(i);
        if (record != nullptr && isMidiLearnable(*record))
            list.push_back(record);
    }
}

void KT_ControlMenus::buildMidiLearnMenu(int32_t menu)
{
    KT_ViewMan* viewMan = mControl.editorViewMan();
    if (viewMan == nullptr)
        return;
    // Learn items name their port in the command's argument.
    int32_t ports[Ctl::kMenuPorts] {};
    int32_t count = 0;
    for (int32_t i = 0; i < mControl.getNumPorts() && i < Ctl::kMenuPorts; ++i) {
        const ParameterInfo* record = mControl.getParamInfo(i);
        if (record != nullptr && isMidiLearnable(*record))
            ports[count++] = i;
    }
    if (count == 1) {
        const ParameterInfo* record = mControl.getParamInfo(ports[0]);
        const auto data = int64_t(reinterpret_cast<intptr_t>(record));
        viewMan->addMenuItem(
            menu, ctlMenuCommand(ports[0], Ctl::kMenuCmdLearn), "MidiLearn", data, 0, nullptr);
        viewMan->addMenuItem(
            menu, ctlMenuCommand(ports[0], Ctl::kMenuCmdUnlearn), "MidiUnLearn", data, 0, nullptr);
        return;
    }
    if (count == 0)
        return;
    const int32_t learn = viewMan->addSubMenu(menu, "MidiLearn", 0, false);
    const int32_t unlearn = viewMan->addSubMenu(menu, "MidiUnLearn", 0, false);
    for (int32_t k = 0; k < count; ++k) {
        const ParameterInfo* record = mControl.getParamInfo(ports[k]);
        const auto data = int64_t(reinterpret_cast<intptr_t>(record));
        viewMan->addMenuItem(learn, ctlMenuCommand(ports[k], Ctl::kMenuCmdLearn), record->longName,
            data, 0, nullptr);
        viewMan->addMenuItem(unlearn, ctlMenuCommand(ports[k], Ctl::kMenuCmdUnlearn),
            record->longName, data, 0, nullptr);
    }
}

void KT_ControlMenus::buildParameterMenu(int32_t menu)
{
    KT_ViewMan* viewMan = mControl.editorViewMan();
    if (viewMan == nullptr)
        return;
    bool lockable = false;
    bool locked = false;
    int32_t learnable = 0;
    for (int32_t i = 0; i < mControl.getNumPorts() && i < Ctl::kMenuPorts; ++i) {
        const ParameterInfo* record = mControl.getParamInfo(i);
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
        viewMan->addMenuItem(menu, Ctl::kMenuCmdLock, locked ? "Locked" : "Lock", 0,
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
    viewMan->addMenuItem(menu, ctlMenuCommand(1, Ctl::kMenuCmdWheelRaster),
        "MouseWheel is rastered", 0, kMenuCheckable | (rastered ? uint32_t(kMenuChecked) : 0u),
        nullptr);
}

uint32_t KT_ControlMenus::toggledLayerMask(uint32_t mask, int32_t layer)
{
    if (layer < 0)
        return mask;
    if (layer >= kCtlMenuLayers)
        return 0xFFFFFFFFu;
    const uint32_t bit = 1u << uint32_t(layer);
    const uint32_t toggled = mask ^ bit;
    return toggled != 0 ? toggled : bit;
}

KT_ViewMan* KT_ControlMenus::beginEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = mControl.editorViewMan();
    if (viewMan != nullptr && show) {
        viewMan->beginMenu(&mControl, point, KT_ViewMan::kMenuEdit);
        viewMan->addMenuItem(0, 0, mControl.getName(), 0, kMenuCopiedText, nullptr);
    }
    return viewMan;
}

bool KT_ControlMenus::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    if (viewMan->isEditMode()) {
        KT_View_Interface* vi = mControl.viewInterface();
        const int32_t modules = vi != nullptr ? vi->getNumModules() : 0;
        if (mControl.isContainer()) {
            const int32_t create = viewMan->addSubMenu(0, "create control", 0, false);
            for (KT_ControlTypeInfo* type = viewMan->getControlTypes(); type != nullptr;
                 type = type->next)
                viewMan->addMenuItem(create, Ctl::kMenuCmdCreateControl, type->typeName,
                    ctlMenuData(type), 0, nullptr);
            viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
            const int32_t module = viewMan->addSubMenu(0, "module", 0, false);
            for (int32_t m = 0; m < modules; ++m)
                viewMan->addMenuItem(module, ctlMenuCommand(m, Ctl::kMenuCmdModule),
                    ctlMenuModuleName(vi->getModuleInfo(m)), 0, 0, nullptr);
            viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
            const int32_t reassign = viewMan->addSubMenu(0, "reassign children", 0, false);
            for (int32_t m = 0; m < modules; ++m)
                viewMan->addMenuItem(reassign, ctlMenuCommand(m, Ctl::kMenuCmdReassign),
                    ctlMenuModuleName(vi->getModuleInfo(m)), 0, 0, nullptr);
        }
        buildSlotMenus(*viewMan);
        const auto* parentPane = dynamic_cast<const KT_View_Pane*>(mControl.getParentControl());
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
            const bool set = (mControl.mLayerMask & (1u << uint32_t(n))) != 0;
            viewMan->addMenuItem(layers, ctlMenuCommand(n, Ctl::kMenuCmdLayerMask), title, 0,
                kMenuCopiedText | kMenuCheckable | (set ? uint32_t(kMenuChecked) : 0u), nullptr);
        }
        viewMan->addMenuItem(layers, 0, "-", 0, kMenuSeparator, nullptr);
        viewMan->addMenuItem(layers, ctlMenuCommand(kCtlMenuLayers, Ctl::kMenuCmdLayerMask),
            "all layers", 0, 0, nullptr);
        if (auto* pane = dynamic_cast<const KT_View_Pane*>(&mControl); pane != nullptr) {
            viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
            const int32_t paneLayers = viewMan->addSubMenu(0, "Layers", 0, false);
            viewMan->addMenuItem(paneLayers, Ctl::kMenuCmdNewLayer, "Create New", 0, 0, nullptr);
            viewMan->addMenuItem(paneLayers, 0, "-", 0, kMenuSeparator, nullptr);
            for (int32_t n = 0; n < pane->getNumLayers(); ++n) {
                const char* name = pane->getLayerName(n);
                viewMan->addMenuItem(paneLayers, ctlMenuCommand(n, Ctl::kMenuCmdLayer),
                    name != nullptr ? name : "", 0, kMenuCopiedText, nullptr);
            }
        }
        int32_t fit = -1;
        for (int32_t n = 0; n < mControl.getNumGraphicSlots(); ++n) {
            KT_Graphic* graphic = mControl.getSlotGraphic(n);
            if (graphic == nullptr)
                continue;
            if (fit < 0)
                fit = viewMan->addSubMenu(0, "size to fit", 0, false);
            viewMan->addMenuItem(fit, Ctl::kMenuCmdSizeToFit, graphic->getName(),
                ctlMenuData(graphic), kMenuCopiedText, nullptr);
        }
        viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
        viewMan->addMenuItem(0, Ctl::kMenuCmdOrder, "bring to front", 0, 0, nullptr);
        viewMan->addMenuItem(
            0, ctlMenuCommand(1, Ctl::kMenuCmdOrder), "send to back", 0, 0, nullptr);
        if ((mControl.mControlFlags & kCtlNoLockItem) == 0) {
            const bool locked = (mControl.mControlFlags & kCtlLocked) != 0;
            viewMan->addMenuItem(0, Ctl::kMenuCmdLockControl, "locked", 0,
                kMenuCheckable | (locked ? uint32_t(kMenuChecked) : 0u), nullptr);
        }
        viewMan->addMenuItem(0, Ctl::kMenuCmdRename, "Rename Control", 0, 0, nullptr);
        if (firstControlFrom(mControl.getFirstChild()) != nullptr)
            viewMan->addMenuItem(0, Ctl::kMenuCmdSelectChildren, "Select Children", 0, 0, nullptr);
    }
    return show ? viewMan->showMenu(0) : true;
}

int32_t KT_ControlMenus::getMenuModule()
{
    return gCtlMenuModule;
}

void KT_ControlMenus::setMenuModule(int32_t module)
{
    gCtlMenuModule = module;
}

void KT_ControlMenus::buildParametersMenu(KT_ViewMan& viewMan, int32_t menu)
{
    KT_View_Interface* vi = mControl.viewInterface();
    if (vi == nullptr)
        return;
    const int32_t modules = vi->getNumModules();
    const int32_t count = vi->getNumAllParameters();
    const int32_t ports = mControl.getNumPorts();
    auto addParameters = [&](int32_t into, int32_t port, int32_t module) {
        const KT_PortDefinition* definition = mControl.getPortDefinition(port);
        const ParameterInfo* bound = mControl.getParamInfo(port);
        for (int32_t i = 0; i < count; ++i) {
            const ParameterInfo* record = vi->getParameterInfo(i, false);
            if (record == nullptr || record->moduleID != module
                || !ctlMenuPortAccepts(definition, *record))
                continue;
            const bool checked = bound != nullptr && bound->ParamID == record->ParamID;
            viewMan.addMenuItem(into, ctlMenuCommand(port, Ctl::kMenuCmdParameter),
                record->longName, ctlMenuData(record),
                kMenuCheckable | (checked ? uint32_t(kMenuChecked) : 0u), nullptr);
        }
    };
    auto portName = [&](int32_t port) {
        const KT_PortDefinition* definition = mControl.getPortDefinition(port);
        return definition != nullptr ? definition->name : "Port";
    };
    if (int64_t(modules) * int64_t(ports) > Ctl::kMenuFullTreeLimit) {
        if (gCtlMenuModule < 0 || gCtlMenuModule >= modules)
            gCtlMenuModule = 0;
        char title[KT_MenuTable::kTextSize] {};
        std::snprintf(title, sizeof title, "Module: %s",
            ctlMenuModuleName(vi->getModuleInfo(gCtlMenuModule)));
        viewMan.addMenuItem(menu, 0, title, 0, kMenuCopiedText, nullptr);
        for (int32_t port = 0; port < ports; ++port)
            addParameters(viewMan.addSubMenu(menu, portName(port), 0, true), port, gCtlMenuModule);
        const int32_t select = viewMan.addSubMenu(menu, "Select Module", 0, false);
        for (int32_t m = 0; m < modules; ++m)
            viewMan.addMenuItem(select, ctlMenuCommand(m, Ctl::kMenuCmdSelectModule),
                ctlMenuModuleName(vi->getModuleInfo(m)), 0,
                kMenuCheckable | (m == gCtlMenuModule ? uint32_t(kMenuChecked) : 0u), nullptr);
        return;
    }
    for (int32_t port = 0; port < ports; ++port) {
        const int32_t portMenu = viewMan.addSubMenu(menu, portName(port), 0, true);
        for (int32_t m = 0; m < modules; ++m)
            addParameters(
                viewMan.addSubMenu(portMenu, ctlMenuModuleName(vi->getModuleInfo(m)), 0, false),
                port, m);
    }
}

void KT_ControlMenus::buildSlotMenus(KT_ViewMan& viewMan)
{
    if (mControl.getNumPorts() > 0)
        buildParametersMenu(viewMan, viewMan.addSubMenu(0, "Parameters", 0, false));
    const KT_ControlLinks links(mControl);
    if (links.getNumListenerPorts() > 0) {
        const int32_t listeners = viewMan.addSubMenu(0, "Listeners", 0, false);
        for (int32_t i = 0; i < links.getNumListenerPorts(); ++i) {
            const KT_PortDefinition* definition = links.getListenerPort(i);
            int32_t sub = viewMan.addSubMenu(
                listeners, definition != nullptr ? definition->name : "Listener", 0, true);
            mControl.sendMessage(kObjControl, Ctl::kMsgMenuListenerSources, i, &sub);
        }
    }
    if (mControl.getNumGraphicSlots() > 0) {
        const int32_t graphics = viewMan.addSubMenu(0, "Graphics", 0, false);
        for (int32_t n = 0; n < mControl.getNumGraphicSlots(); ++n) {
            const int32_t slot
                = viewMan.addSubMenu(graphics, mControl.getGraphicSlotName(n), 0, true);
            viewMan.addMenuItem(
                slot, ctlMenuCommand(n, Ctl::kMenuCmdGraphic), "none", 0, 0, nullptr);
            viewMan.addGraphicsMenuItems(slot, ctlMenuCommand(n, Ctl::kMenuCmdGraphic));
        }
    }
    if (mControl.getNumColourSlots() > 0) {
        const int32_t colours = viewMan.addSubMenu(0, "Colours", 0, false);
        for (int32_t n = 0; n < mControl.getNumColourSlots(); ++n) {
            const int32_t slot
                = viewMan.addSubMenu(colours, mControl.getColourSlotName(n), 0, true);
            viewMan.addSubMenu(slot, "standard", 0, false);
            viewMan.addSubMenu(slot, "default", 0, false);
            viewMan.addMenuItem(
                slot, ctlMenuCommand(n, Ctl::kMenuCmdColour), "none", 0, 0, nullptr);
            // Every colour of the view answers as if it had been asked by broadcast.
            Ctl::ColourSlotMenu query { slot, n };
            for (KT_Tree* node = viewMan.findColour(nullptr); node != nullptr;
                 node = node->getNextSibling())
                if (auto* colour = dynamic_cast<KT_NamedColour*>(node); colour != nullptr)
                    mControl.receiveMessage(colour, Ctl::kMsgMenuColour, slot, &query);
        }
    }
}

void KT_ControlMenus::buildAssignMenu(int32_t menu)
{
    KT_ViewMan* viewMan = mControl.editorViewMan();
    KT_View_Interface* vi = mControl.viewInterface();
    if (viewMan == nullptr || vi == nullptr)
        return;
    const int32_t pages = vi->getNumMetaParameters();
    const int32_t slots = vi->getNumMidiAssignSlots();
    for (int32_t i = 0; i < mControl.getNumPorts() && i < 256; ++i) {
        const ParameterInfo* record = mControl.getParamInfo(i);
        if (record == nullptr || (record->type & 0xFF) != KT_PARAM_CONTINUOUS
            || (record->flags & KT_PF_Assignable) == 0)
            continue;
        const int32_t assign = viewMan->addSubMenu(menu, "assign to", 0, false);
        vi->getNumMetaParameters();
        for (int32_t j = 0; j < pages && j < 256; ++j) {
            bool held = false;
            for (int32_t k = 0; k < slots && !held; ++k)
                held = vi->getMidiAssignTarget(j, k) == record->ParamID;
            viewMan->addMenuItem(assign, KT_MenuCommand::pack(Ctl::kMenuCmdMeta, (i << 8) | j),
                vi->getNextMetaParameterName(), ctlMenuData(record),
                kMenuCopiedText | kMenuCheckable | (held ? uint32_t(kMenuChecked) : 0u), nullptr);
        }
    }
}

void KT_ControlMenus::reconnectPorts(int32_t module)
{
    KT_View_Interface* vi = mControl.viewInterface();
    if (vi == nullptr || module < 0 || module >= vi->getNumModules())
        return;
    const KT_ObjectInfoRow* row = vi->getModuleInfo(module);
    for (KT_ViewControl* c = &mControl; c != nullptr; c = nextControlAfter(c)) {
        for (int32_t i = 0; i < c->getNumPorts(); ++i) {
            const ParameterInfo* record = c->getParamInfo(i);
            if (record == nullptr || row == nullptr)
                continue;
            const ParameterInfo* target = vi->findParameter(row->shortName, record->shortName);
            if (target != nullptr && target != record)
                c->connectParameterPort(i, target);
        }
    }
}

KT_ViewControl* KT_ControlMenus::createControlFromMenu(
    const KT_ControlTypeInfo* type, const KT_Point& point)
{
    KT_ViewMan* viewMan = mControl.editorViewMan();
    if (type == nullptr || type->factory == nullptr || viewMan == nullptr)
        return nullptr;
    const KT_Rect bounds { point.x - mControl.mBounds.x, point.y - mControl.mBounds.y,
        type->defaultWidth, type->defaultHeight };
    KT_ViewControl* control = type->factory(viewMan, bounds);
    if (control == nullptr)
        return nullptr;
    mControl.addChildControl(control, 0xFFFFFFFFu, true);
    control->setEditFlag(true);
    control->setLayerVisible(true, 0xFFFFFFFFu, false);
    if (type->labelCode() != 0)
        KT_ControlLabel(*control).createLabel(type->labelCode());
    control->redrawSelf();
    return control;
}

bool KT_ControlMenus::answerMenuMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    KT_ViewMan* viewMan = mControl.editorViewMan();
    const bool alive = !mControl.isDisposed();
    auto addSelf = [&](bool checked) {
        viewMan->addMenuItem(argument, Ctl::kMenuCmdControlItem, mControl.getName(),
            ctlMenuData(&mControl),
            kMenuCopiedText | kMenuCheckable | (checked ? uint32_t(kMenuChecked) : 0u), nullptr);
    };
    switch (code) {
    case Ctl::kMsgMenuLayeredContainers: {
        const auto* pane = dynamic_cast<const KT_View_Pane*>(&mControl);
        if (viewMan == nullptr || !alive || !mControl.isContainer() || pane == nullptr
            || pane->getNumLayers() < 2)
            return false;
        addSelf(pointer == &mControl);
        return true;
    }
    case Ctl::kMsgMenuContainers:
        if (viewMan == nullptr || !alive || !mControl.isContainer())
            return false;
        addSelf(pointer == &mControl);
        return true;
    case Ctl::kMsgMenuControlsOfType: {
        const auto* query = static_cast<const Ctl::TypeQuery*>(pointer);
        const KT_ControlTypeInfo* type = mControl.getTypeName();
        if (viewMan == nullptr || !alive || query == nullptr || query->typeName == nullptr
            || type == nullptr || std::strcmp(type->typeName, query->typeName) != 0)
            return false;
        addSelf(query->current == &mControl);
        return true;
    }
    case Ctl::kMsgMenuColour: {
        const auto* query = static_cast<const Ctl::ColourSlotMenu*>(pointer);
        auto* colour = dynamic_cast<KT_NamedColour*>(sender);
        if (viewMan == nullptr || query == nullptr || colour == nullptr)
            return false;
        int32_t into = query->menu;
        if (!colour->isMutable())
            into = query->menu + 1;
        else if (std::strncmp(colour->getName(), "default", 7) == 0)
            into = query->menu + 2;
        const bool checked = mControl.getSlotColour(query->slot) == colour;
        viewMan->addMenuItem(into, ctlMenuCommand(query->slot, Ctl::kMenuCmdColour),
            colour->getName(), ctlMenuData(colour),
            kMenuCopiedText | kMenuCheckable | (checked ? uint32_t(kMenuChecked) : 0u), nullptr);
        return true;
    }
    case Ctl::kMsgMenuListenerSources: {
        auto* listener = dynamic_cast<KT_ViewControl*>(sender);
        const auto* menu = static_cast<const int32_t*>(pointer);
        if (viewMan == nullptr || listener == nullptr || menu == nullptr || !alive
            || mControl.getName()[0] != '_')
            return false;
        const KT_PortDefinition* wanted = KT_ControlLinks(*listener).getListenerPort(argument);
        KT_STD::debugPrint("potential PortProvider: %s", mControl.getName());
        int32_t sub = -1;
        for (int32_t p = 0; p < mControl.getNumPorts(); ++p) {
            KT_STD::debugPrint("testing for Port %d", int(p));
            const KT_PortDefinition* own = mControl.getPortDefinition(p);
            bool found = false;
            const int32_t listenerTypes = wanted != nullptr ? wanted->numTypes : 0;
            for (int32_t a = 0; a < listenerTypes; ++a) {
                KT_STD::debugPrint(
                    "testing for ListenerParamType %d, being %d", int(a), int(wanted->types[a]));
                const int32_t ownTypes = own != nullptr ? own->numTypes : 0;
                for (int32_t b = 0; b < ownTypes; ++b) {
                    KT_STD::debugPrint(
                        "testing for ProviderParamType %d which is %d", int(b), int(own->types[b]));
                    if (own->types[b] == wanted->types[a]) {
                        KT_STD::debugPrint("found...");
                        found = true;
                    } else {
                        KT_STD::debugPrint("fail");
                    }
                }
            }
            if (!found)
                continue;
            if (sub < 0)
                sub = viewMan->addSubMenu(*menu, mControl.getName(), 0, true);
            viewMan->addMenuItem(sub, ctlMenuCommand(argument, Ctl::kMenuCmdListener), own->name,
                ctlMenuData(mControl.getPort(p)), kMenuCopiedText, nullptr);
        }
        return true;
    }
    case kCtlMenuMessageTextInputEnded: {
        if (gCtlMenuRenamed != &mControl || !mControl.isInEditMode())
            return false;
        gCtlMenuRenamed = nullptr;
        const std::string typed = mControl.getName();
        if (typed == gCtlMenuOldName)
            return true;
        if (typed.size() < size_t(kCtlMenuMinNameLength)) {
            mControl.setName(gCtlMenuOldName.c_str());
        } else {
            mControl.setName("###");
            KT_Tree* root = viewMan != nullptr ? viewMan->getRootControl() : nullptr;
            if (root != nullptr && findGuiObjectByName(root, typed.c_str()) != nullptr) {
                KT_STD::debugPrint("A Control called %s already exists!\n", typed.c_str());
                mControl.setName(gCtlMenuOldName.c_str());
            } else {
                mControl.setName(typed.c_str());
            }
        }
        mControl.redrawSelf();
        return true;
    }
    default:
        return false;
    }
}

bool KT_ControlMenus::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    if (menuId == KT_ViewMan::kMenuOwn)
        return performOwnMenu(*item);
    if (menuId != KT_ViewMan::kMenuEdit)
        return false;
    return performEditMenu(point, *item);
}

void KT_ControlMenus::lockPortsFromMenu(bool unlock)
{
    KT_ViewMan* viewMan = mControl.editorViewMan();
    KT_View_Interface* vi = mControl.viewInterface();
    // One undo step: alt+u takes a lock back like any other change.
    if (viewMan != nullptr && vi != nullptr)
        viewMan->addUndoObject(
            std::make_unique<KT_ViewControl_LockUndo>("lock", vi, &mControl, Ctl::kMenuPorts));
    for (int32_t i = 0; i < mControl.getNumPorts() && i < Ctl::kMenuPorts; ++i) {
        const ParameterInfo* record = mControl.getParamInfo(i);
        if (record == nullptr) {
            KT_STD::debugPrint("Port %d empty", int(i));
        } else if (!isLockable(*record)) {
            KT_STD::debugPrint("CAN NOT LOCK %s", record->shortName);
        } else if (vi != nullptr) {
            KT_STD::debugPrint("LOCKING %s", record->shortName);
            vi->lockParameter(vi->getParameterInfo(record->ParamID, false), unlock ? 0 : 1);
        }
    }
    if (viewMan != nullptr && vi != nullptr)
        viewMan->commitUndo();
}

bool KT_ControlMenus::performOwnMenu(const KT_MenuItem& item)
{
    KT_ViewMan* viewMan = mControl.editorViewMan();
    const int32_t command = KT_MenuCommand(item.command).group();
    const int32_t argument = KT_MenuCommand(item.command).code();
    switch (command) {
    case Ctl::kMenuCmdLearn:
    case Ctl::kMenuCmdUnlearn: {
        const ParameterInfo* record = ctlMenuRecordOf(&item);
        if (record == nullptr || viewMan == nullptr)
            return false;
        if (command == Ctl::kMenuCmdLearn)
            viewMan->startMidiLearn(record->ParamID);
        else
            viewMan->stopMidiLearn(record->ParamID);
        mControl.redrawSelf();
        return true;
    }
    case Ctl::kMenuCmdLock:
        lockPortsFromMenu((item.flags & kMenuChecked) != 0);
        mControl.redrawSelf();
        return true;
    case Ctl::kMenuCmdMeta: {
        // The code holds the port (high byte) and the page (low byte).
        const int32_t port = argument >> 8;
        const int32_t page = argument & 0xFF;
        if (port >= mControl.getNumPorts()) {
            KT_STD::debugPrint("AssignMeta Parameter Port exceeded");
            return false;
        }
        const ParameterInfo* record = mControl.getParamInfo(port);
        if (record == nullptr) {
            KT_STD::debugPrint("AssignMeta Parameter Port empty");
            return false;
        }
        KT_View_Interface* vi = mControl.viewInterface();
        if (vi == nullptr)
            return false;
        // The first free slot of the page; a page without one keeps its assignments.
        for (int32_t slot = 0; slot < vi->getNumMidiAssignSlots(); ++slot)
            if (vi->getMidiAssignTarget(page, slot) == -1) {
                vi->getMidiAssignText(page, record->ParamID, slot);
                return true;
            }
        KT_STD::debugPrint("AssignMeta no free slot on page %d", int(page));
        return true;
    }
    case Ctl::kMenuCmdSetValue: {
        const ParameterInfo* record = ctlMenuRecordOf(&item);
        KT_View_Interface* vi = mControl.viewInterface();
        if (record != nullptr && vi != nullptr) {
            KT_STD::debugPrint("setting Param %d to %d", int(record->ParamID), int(argument));
            const float value = float(KT_MenuCommand(item.command).signedCode());
            vi->setParameterFromEditor(record->ParamID, &value);
        }
        return false;
    }
    case Ctl::kMenuCmdWheelRaster:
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

bool KT_ControlMenus::performEditMenu(const KT_Point& point, const KT_MenuItem& item)
{
    KT_ViewMan* viewMan = mControl.editorViewMan();
    const int32_t command = KT_MenuCommand(item.command).group();
    const int32_t argument = KT_MenuCommand(item.command).code();
    switch (command) {
    case Ctl::kMenuCmdCreateControl:
        return createControlFromMenu(ctlMenuDataOf<const KT_ControlTypeInfo>(&item), point)
            != nullptr;
    case Ctl::kMenuCmdRename:
        KT_STD::debugPrint("KT_EditMenuCmd_RenameControl, ok\n");
        gCtlMenuRenamed = &mControl;
        gCtlMenuOldName = mControl.getName();
        if (viewMan != nullptr)
            viewMan->renameControl(&mControl);
        return true;
    case Ctl::kMenuCmdModule:
        if (viewMan != nullptr)
            viewMan->createControlsForModule(&mControl, argument);
        return true;
    case Ctl::kMenuCmdGraphic:
        mControl.setGraphic(ctlMenuDataOf<KT_Graphic>(&item), argument);
        return true;
    case Ctl::kMenuCmdParameter:
        mControl.connectParameterPort(argument, ctlMenuRecordOf(&item));
        return true;
    case Ctl::kMenuCmdSelectModule:
        gCtlMenuModule = argument;
        return true;
    case Ctl::kMenuCmdLayer:
        if (auto* pane = dynamic_cast<KT_View_Pane*>(&mControl); pane != nullptr)
            pane->selectLayer(argument);
        return true;
    case Ctl::kMenuCmdNewLayer:
        if (auto* pane = dynamic_cast<KT_View_Pane*>(&mControl); pane != nullptr)
            pane->addLayer();
        return true;
    case Ctl::kMenuCmdColour:
        mControl.setColour(ctlMenuDataOf<KT_NamedColour>(&item), argument);
        mControl.updateInspector();
        return true;
    case Ctl::kMenuCmdListener:
        KT_ControlLinks(mControl).setListener(argument, ctlMenuDataOf<KT_ParameterPort>(&item));
        return true;
    case Ctl::kMenuCmdSizeToFit: {
        const auto* graphic = ctlMenuDataOf<const KT_Graphic>(&item);
        if (graphic == nullptr || viewMan == nullptr)
            return false;
        KT_ControlEditing(mControl).pushEditUndo(
            "size to fit", KT_ControlEditing::kEditUndoBounds, false, false);
        mControl.resizeBy(0.f, 0.f, graphic->getWidth() - mControl.mBounds.w,
            graphic->getHeight() - mControl.mBounds.h, true);
        viewMan->commitUndo();
        return false;
    }
    case Ctl::kMenuCmdReassign:
        if (KT_ViewControl* first = firstControlFrom(mControl.getFirstChild()); first != nullptr)
            KT_ControlMenus(*first).reconnectPorts(argument);
        return true;
    case Ctl::kMenuCmdSelectChildren:
        if (viewMan != nullptr)
            for (KT_ViewControl* child = firstControlFrom(mControl.getFirstChild());
                 child != nullptr; child = nextControlAfter(child))
                if (child->isVisible(true))
                    viewMan->selectControl(child, true);
        return true;
    case Ctl::kMenuCmdLockControl:
        mControl.mControlFlags ^= kCtlLocked;
        mControl.redrawSelf();
        return true;
    case Ctl::kMenuCmdOrder:
        if (argument == 1)
            mControl.moveToFirst();
        else
            mControl.moveToLast();
        mControl.redrawSelf();
        return true;
    case Ctl::kMenuCmdLayerMask: {
        const uint32_t mask = toggledLayerMask(mControl.mLayerMask, argument);
        if (mask != mControl.mLayerMask) {
            mControl.redrawSelf();
            mControl.setLayerMask(mask);
            mControl.redrawSelf();
        }
        return true;
    }
    default:
        return false;
    }
}

// The control's menu hooks: the base answers of the control types that build no menus of their
// own.

void KT_ViewControl::collectLearnableParameters(std::vector<const ParameterInfo*>& list) const
{
    KT_ControlMenus::collectLearnableParameters(*this, list);
}

void KT_ViewControl::buildParameterMenu(int32_t menu)
{
    KT_ControlMenus(*this).buildParameterMenu(menu);
}

bool KT_ViewControl::buildEditMenu(const KT_Point& point, bool show)
{
    return KT_ControlMenus(*this).buildEditMenu(point, show);
}

bool KT_ViewControl::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    return KT_ControlMenus(*this).performMenu(point, menuId, index, item);
}
