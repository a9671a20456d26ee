#include "KT_Editor/Controls/Graphs/KT_View_Grid.h"

#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/Controls/Panes/KT_View_Rack.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"
#include "KantilFrame/Objects/KT_Tree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

using namespace KT_Grid;

namespace {

constexpr int32_t kGridBlockTypes[] = { kPortComplex };
constexpr KT_PortDefinition kGridPorts[] = { { 0, "Grid Structure", 1, kGridBlockTypes } };
constexpr KT_SlotName kGridColourSlots[]
    = { "Background", "Border", "Dot", "Line", "Text", "Moduleback", "Moduleborder", "Moduleshade",
          "ModuleSelect", "TextSelect", "TextOff", "ModulebackOff" };
constexpr KT_SlotName kGridGraphicSlots[] = { "Background", "ModuleBG", "ModuleBGSelect" };
constexpr const char* kInputTexts[] = { "Input 1", "Input 2", "Input 3", "Input 4" };
constexpr const char* kSideChainTexts[]
    = { "SideChain 1", "SideChain 2", "SideChain 3", "SideChain 4" };
/** The longest block the grid sends for a parameter that declares more than a structure. */
constexpr size_t kMaxSentBlock = 1 << 20;

int32_t commandId(int32_t n)
{
    return KT_MenuCommand::pack(KT_View_Grid::kCommandGroup, n);
}

/** A float index into 0..count - 1 (NaN gives 0). */
int32_t clampIndex(float value, int32_t count)
{
    if (!(value >= 0.f))
        return 0;
    return value >= float(count - 1) ? count - 1 : int32_t(value);
}

} // namespace

// ---- structure rules --------------------------------------------------------------------------

void KT_Grid::readName(const GridObject& cell, char (&out)[8])
{
    const size_t length = strnlen(cell.name, kNameLength);
    std::memcpy(out, cell.name, length);
    out[length] = '\0';
}

bool KT_Grid::isNamed(const GridObject& cell)
{
    return static_cast<signed char>(cell.name[0]) > 0;
}

bool KT_Grid::isOccupied(const GridObject& cell)
{
    return isNamed(cell) && (cell.flags & kGridRemoved) == 0;
}

const char* KT_Grid::checkHeader(const GridStructure& grid)
{
    if (grid.magic != kMagic)
        return "no grid magic";
    if (grid.columns < 1 || grid.columns > kMaxColumns)
        return "columns outside 1..4";
    if (grid.rows < 1 || grid.rows > kMaxRows)
        return "rows outside 1..16";
    return nullptr;
}

// ---- type record and making --------------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(KT_View_Grid, "Grid", 200.f, 100.f, 23, false, "Grid", true)

KT_View_Grid::KT_View_Grid(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 1, kGridPorts, 0, nullptr, 12, kGridColourSlots, 3, kGridGraphicSlots, false);
    KT_adoptControlType(*this);
}

// ---- receiving a structure ----------------------------------------------------------------------

void KT_View_Grid::setParameterValue(int32_t portNumber, const void* value)
{
    if (portNumber != 0)
        return;
    KT_ViewControl::setParameterValue(portNumber, value);
    // The value is looked at only once it is known to be there.
    const ParameterInfo* record = getParamInfo(0);
    if (value == nullptr || record == nullptr) {
        std::printf(
            "KT_View_Grid::setParameterValue ( int inNumPort, void* inValue ) value NULL\n");
        return;
    }
    if (value != &mGrid) {
        const float declared = record->maxValue;
        const size_t size = std::isfinite(declared) && declared > 0.f
            ? (declared >= float(kStructureSize) ? kStructureSize : size_t(declared))
            : 0;
        if (size < kHeaderSize) {
            KT_STD::debugPrint("%s: grid block of %d bytes refused (no room for the header)",
                getName(), int(size));
            return;
        }
        int32_t magic = 0;
        std::memcpy(&magic, value, sizeof magic);
        if (magic != kMagic) {
            std::printf(
                "KT_View_Grid::setParameterValue encountered non-Grid parameter structure\n");
            return;
        }
        GridStructure incoming = mGrid;
        std::memcpy(&incoming, value, size);
        if (const char* why = checkHeader(incoming)) {
            KT_STD::debugPrint("%s: grid structure refused (%s: %d columns, %d rows)", getName(),
                why, int(incoming.columns), int(incoming.rows));
            return;
        }
        mGrid = incoming;
    } else if (const char* why = checkHeader(mGrid)) {
        // Only a grid that never held a structure gets here.
        std::printf("KT_View_Grid::setParameterValue encountered non-Grid parameter structure\n");
        KT_STD::debugPrint("%s: own structure not laid out (%s)", getName(), why);
        return;
    }
    mColumns = mGrid.columns;
    mRows = mGrid.rows;
    resetPick();
    mNoHideLogged = false;

    KT_View_Rack* rack = dynamic_cast<KT_View_Rack*>(getClientRack());
    KT_View_Interface* vi = viewInterface();
    for (int32_t i = 0; i < kNumCells; ++i) {
        const GridObject& cell = mGrid.cells[i];
        if (!isNamed(cell))
            continue;
        const bool on = (cell.flags & kGridActive) != 0 && i / kMaxColumns < mRows
            && i % kMaxColumns < mColumns;
        char name[8];
        readName(cell, name);
        if (rack != nullptr)
            rack->setUnitState(name, on ? KT_View_Rack::kUnitShow : KT_View_Rack::kUnitHide);
        if (vi != nullptr)
            vi->setModuleActive(name, on);
    }
    redrawSelf();
}

void KT_View_Grid::sendStructure()
{
    if (checkHeader(mGrid) != nullptr) {
        KT_STD::debugPrint("%s: no structure to send", getName());
        return;
    }
    const ParameterInfo* record = getParamInfo(0);
    const float declared = record != nullptr ? record->maxValue : 0.f;
    if (!std::isfinite(declared) || declared <= float(kStructureSize)) {
        changeParameterValue(0, &mGrid);
        return;
    }
    // The engine copies as many bytes as the parameter declares: a longer block is sent whole,
    // the structure over the bytes the engine holds past it.
    if (declared > float(kMaxSentBlock)) {
        KT_STD::debugPrint(
            "%s: parameter declares %.0f bytes, not sent", getName(), double(declared));
        return;
    }
    mSendBuffer.assign(size_t(declared), 0);
    KT_View_Interface* vi = viewInterface();
    if (const void* current
        = vi != nullptr ? vi->getParameterValuePointer(record->ParamID) : nullptr)
        std::memcpy(mSendBuffer.data(), current, mSendBuffer.size());
    std::memcpy(mSendBuffer.data(), &mGrid, kStructureSize);
    changeParameterValue(0, mSendBuffer.data());
}

void KT_View_Grid::resetPick()
{
    mSelColumn = -1;
    mSelRow = -1;
    mDropColumn = -1;
    mDropRow = -1;
    mDragging = false;
}

// ---- geometry -----------------------------------------------------------------------------------

float KT_View_Grid::cellWidth() const
{
    return mBounds.w / float(mColumns);
}

float KT_View_Grid::cellHeight() const
{
    return mBounds.h / float(mRows);
}

KT_Rect KT_View_Grid::cellBox(int32_t column, int32_t row) const
{
    const float cw = cellWidth();
    const float ch = cellHeight();
    return { mBounds.x + float(column) * cw + 4.f, mBounds.y + float(row) * ch + 3.f, cw - 8.f,
        ch - 6.f };
}

void KT_View_Grid::cellAt(const KT_Point& point, int32_t& column, int32_t& row) const
{
    // A zero-sized control has one cell at most: nothing to divide by.
    column = mBounds.w > 0.f
        ? clampIndex((point.x - mBounds.x) * float(mColumns) / mBounds.w, mColumns)
        : 0;
    row = mBounds.h > 0.f ? clampIndex((point.y - mBounds.y) * float(mRows) / mBounds.h, mRows) : 0;
}

// ---- client rack and pane -----------------------------------------------------------------------

bool KT_View_Grid::isInOwnTree(const KT_ViewControl* control) const
{
    return isInSameTree(this, control);
}

KT_ViewControl* KT_View_Grid::linkedControl(ClientLink& link) const
{
    if (link.control == nullptr)
        return nullptr;
    const uint64_t generation = KT_Tree::structureGeneration();
    if (link.checkedAt != generation) {
        // A tree changed shape: only a control still found in it is touched.
        if (!isInOwnTree(link.control) || link.control->getObjectId() != link.objectId) {
            link = ClientLink {};
            return nullptr;
        }
        link.checkedAt = generation;
    }
    return link.control->isDisposed() ? nullptr : link.control;
}

void KT_View_Grid::setLink(ClientLink& link, KT_ViewControl* control)
{
    link = ClientLink {};
    if (control == nullptr || !isInOwnTree(control))
        return;
    link.control = control;
    link.objectId = control->getObjectId();
    link.checkedAt = KT_Tree::structureGeneration();
}

KT_ViewControl* KT_View_Grid::getClientRack() const
{
    return linkedControl(mClientRack);
}

KT_ViewControl* KT_View_Grid::getClientPane() const
{
    return linkedControl(mClientPane);
}

void KT_View_Grid::setProperty(const char* name, int32_t id, const char* value)
{
    KT_ViewControl::setProperty(name, id, value);
    if (name == nullptr || value == nullptr)
        return;
    const bool rack = std::strcmp(name, "clientRack") == 0;
    if (!rack && std::strcmp(name, "clientPane") != 0)
        return;
    KT_ViewMan* viewMan = editorViewMan();
    KT_Tree* root = viewMan != nullptr
        ? (viewMan->getEditRoot() != nullptr ? viewMan->getEditRoot() : viewMan->getRootControl())
        : nullptr;
    KT_ViewControl* found
        = root != nullptr && std::strlen(value) >= 3 ? findControlByName(root, value) : nullptr;
    // Only a rack can show layers and only a pane is a pane: another control counts as none.
    KT_ViewControl* client = rack
        ? static_cast<KT_ViewControl*>(dynamic_cast<KT_View_Rack*>(found))
        : static_cast<KT_ViewControl*>(dynamic_cast<KT_View_Pane*>(found));
    if (client == nullptr) {
        std::printf(
            "WOOOPS... %s wants clientpane %s, but it doesn't exist...\n", getName(), value);
        return;
    }
    if (rack) {
        setLink(mClientRack, client);
        sendStructure();
    } else {
        setLink(mClientPane, client);
    }
}

void KT_View_Grid::appendPropertyLines(std::string& out)
{
    KT_ViewControl::appendPropertyLines(out);
    if (const KT_ViewControl* rack = getClientRack())
        KT_appendPropertyLine(out, getName(), "clientRack", 1, rack->getName());
    if (const KT_ViewControl* pane = getClientPane())
        KT_appendPropertyLine(out, getName(), "clientPane", 1, pane->getName());
}

// ---- selection and switching --------------------------------------------------------------------

void KT_View_Grid::selectName(const char* name)
{
    // Receivers get copies: one of them may change what the pointer shows.
    if (mSelectedName[0] != '\0') {
        char old[8];
        std::memcpy(old, mSelectedName, sizeof old);
        sendMessage(kObjControl, kMsgModuleSelected, 0, old);
    }
    mSelectedName[0] = '\0';
    if (name == nullptr)
        return;
    const size_t length = strnlen(name, kNameLength);
    std::memcpy(mSelectedName, name, length);
    mSelectedName[length] = '\0';
    char current[8];
    std::memcpy(current, mSelectedName, sizeof current);
    sendMessage(kObjControl, kMsgModuleSelected, 1, current);
}

void KT_View_Grid::selectObject(int32_t cell)
{
    if (cell < 0 || cell >= kNumCells) {
        selectName(nullptr);
        return;
    }
    char name[8];
    readName(mGrid.cells[cell], name);
    selectName(name);
}

void KT_View_Grid::showLayer(int32_t cell, int32_t mode)
{
    auto* rack = dynamic_cast<KT_View_Rack*>(getClientRack());
    if (rack == nullptr || cell < 0 || cell >= kNumCells)
        return;
    char name[8];
    readName(mGrid.cells[cell], name);
    rack->setUnitState(name, mode);
}

void KT_View_Grid::toggle(int32_t cell, bool fromMenu)
{
    if (cell < 0 || cell >= kNumCells)
        return;
    GridObject& object = mGrid.cells[cell];
    if ((object.flags & kGridActive) != 0) {
        showLayer(cell, KT_View_Rack::kUnitHide);
        selectName(fromMenu ? "" : nullptr);
        object.flags &= ~kGridActive;
    } else {
        showLayer(cell, KT_View_Rack::kUnitShow);
        object.flags |= kGridActive;
        selectObject(cell);
    }
}

// ---- mouse --------------------------------------------------------------------------------------

bool KT_View_Grid::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    KT_STD::debugPrint("Grid %d x %d - %s", int(mGrid.columns), int(mGrid.rows), "mouseDown");
    for (int32_t i = 0; i < kNumCells; ++i) {
        if (!isNamed(mGrid.cells[i]))
            continue;
        char name[8];
        readName(mGrid.cells[i], name);
        KT_STD::debugPrint("Row %d Slot %d: %s - %X", int(i / kMaxColumns), int(i % kMaxColumns),
            name, unsigned(mGrid.cells[i].flags));
    }
    mDragging = false;
    int32_t c = 0;
    int32_t r = 0;
    cellAt(point, c, r);
    const KT_Point centre { mBounds.x + float(c) * cellWidth() + cellWidth() / 2.f,
        mBounds.y + float(r) * cellHeight() + cellHeight() / 2.f };
    mGrabOffset = { centre.x - point.x, centre.y - point.y };
    mMouse = centre;
    const int32_t cell = cellIndex(c, r);
    GridObject& object = mGrid.cells[cell];
    if (!isOccupied(object))
        return openInsertMenu(point, c, r);

    mSelColumn = c;
    mSelRow = r;
    if ((modifiers & kContextClick) != 0 && mColumns >= 2)
        return openCellMenu(point, cell);
    redrawSelf();
    if ((modifiers & ~kContextClick) != 0) {
        if ((modifiers & kAlt) != 0) {
            toggle(cell, false);
            sendStructure();
        }
        resetPick();
        return false;
    }
    if ((object.flags & kGridActive) != 0) {
        showLayer(cell, KT_View_Rack::kUnitSelect);
        selectObject(cell);
    }
    KT_STD::debugPrint("no modifiers %d %d", int(mSelColumn), int(mSelRow));
    mDragging = true;
    return true;
}

void KT_View_Grid::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    if (!mDragging)
        return;
    mMouse = { point.x + mGrabOffset.x, point.y + mGrabOffset.y };
    cellAt(mMouse, mDropColumn, mDropRow);
    redrawSelf();
}

void KT_View_Grid::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    // Only a press that picked a module up drops one; an incoming structure cancels the drag.
    if (!mDragging || mSelColumn < 0 || mSelRow < 0) {
        resetPick();
        redrawSelf();
        return;
    }
    mMouse = { point.x + mGrabOffset.x, point.y + mGrabOffset.y };
    int32_t c = 0;
    int32_t r = 0;
    cellAt(mMouse, c, r);
    dropPicked(c, r);
    resetPick();
    sendStructure();
    redrawSelf();
}

void KT_View_Grid::dropPicked(int32_t c, int32_t r)
{
    const int32_t picked = cellIndex(mSelColumn, mSelRow);
    GridObject& object = mGrid.cells[picked];
    if ((object.flags & kGridPermanent) != 0 && c == mSelColumn && r == mSelRow) {
        KT_STD::debugPrint("selX == x && selY == y");
        char name[8];
        readName(object, name);
        KT_STD::debugPrint((object.flags & kGridActive) != 0 ? "%s is on, wills witch off"
                                                             : "%s is off, wills witch on",
            name);
        toggle(picked, false);
    }
    if (mColumns == 1) {
        const GridObject taken = mGrid.cells[picked];
        const int32_t step = r > mSelRow ? 1 : -1;
        for (int32_t row = mSelRow; row != r; row += step)
            mGrid.cells[cellIndex(0, row)] = mGrid.cells[cellIndex(0, row + step)];
        mGrid.cells[cellIndex(0, r)] = taken;
    } else {
        std::swap(mGrid.cells[cellIndex(c, r)], mGrid.cells[picked]);
    }
    GridObject& target = mGrid.cells[cellIndex(c, r)];
    if ((target.flags & kGridInputSame) != 0)
        target.flags = (target.flags & ~kGridInputBits) | (kGridInputColumn << c);
}

void KT_View_Grid::mouseDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    int32_t c = 0;
    int32_t r = 0;
    cellAt(point, c, r);
    const int32_t cell = cellIndex(c, r);
    if (!isOccupied(mGrid.cells[cell]))
        return;
    toggle(cell, false);
    sendStructure();
}

// ---- menus --------------------------------------------------------------------------------------

bool KT_View_Grid::openCellMenu(const KT_Point& point, int32_t cell)
{
    KT_ViewMan* vm = editorViewMan();
    if (vm == nullptr)
        return false;
    const int32_t flags = mGrid.cells[cell].flags;
    auto check = [](bool on) { return kMenuCheckable | (on ? uint32_t(kMenuChecked) : 0u); };
    auto separator = [&]() { vm->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr); };
    vm->beginMenu(this, point, KT_ViewMan::kMenuOwn);
    const bool same = (flags & kGridInputSame) != 0;
    for (int32_t i = 0; i < mColumns; ++i)
        vm->addMenuItem(0, commandId(i), kInputTexts[i], cell,
            check((flags & (kGridInputColumn << i)) != 0 && !same), nullptr);
    vm->addMenuItem(0, commandId(mColumns), "same", cell, check(same), nullptr);
    if ((flags & kGridSideChainAllowed) != 0) {
        separator();
        for (int32_t i = 0; i < mColumns; ++i)
            vm->addMenuItem(0, commandId(kCmdSideChain + i), kSideChainTexts[i], cell,
                check((flags & (kGridSideChainColumn << i)) != 0), nullptr);
    }
    separator();
    vm->addMenuItem(
        0, commandId(kCmdActive), "active", cell, check((flags & kGridActive) != 0), nullptr);
    if ((flags & kGridPermanent) == 0) {
        separator();
        vm->addMenuItem(0, commandId(kCmdRemove), "remove", cell, 0, nullptr);
    }
    return vm->showMenu();
}

bool KT_View_Grid::openInsertMenu(const KT_Point& point, int32_t column, int32_t row)
{
    KT_ViewMan* vm = editorViewMan();
    if (vm == nullptr)
        return false;
    KT_STD::debugPrint("KT_View_Grid::mouseDown 1");
    KT_View_Interface* vi = viewInterface();
    // The first removed cell of each module number, in the order of the numbers.
    std::map<int32_t, int32_t> byModule;
    int32_t collected = 0;
    for (int32_t i = 0; i < kNumCells; ++i) {
        const GridObject& cell = mGrid.cells[i];
        if (!isNamed(cell) || (cell.flags & kGridRemoved) == 0 || vi == nullptr)
            continue;
        char name[8];
        readName(cell, name);
        if (const KT_ObjectInfoRow* module = vi->findModuleInfo(name)) {
            byModule.emplace(module->moduleID, i);
            ++collected;
        }
    }
    KT_STD::debugPrint("KT_View_Grid::mouseDown 2 %d", int(collected));
    vm->beginMenu(this, point, KT_ViewMan::kMenuOwn);
    const int32_t n = row * mColumns + column + kCmdInsert;
    for (const auto& entry : byModule) {
        char name[8];
        readName(mGrid.cells[entry.second], name);
        vm->addMenuItem(0, commandId(n), name, entry.second, kMenuCopiedText, nullptr);
    }
    KT_STD::debugPrint("KT_View_Grid::mouseDown 3");
    return vm->showMenu();
}

bool KT_View_Grid::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr) {
        if (menuId == KT_ViewMan::kMenuOwn)
            resetPick();
        return true;
    }
    if (menuId == KT_ViewMan::kMenuEdit && KT_MenuCommand(item->command).group() == kCmdAttach
        && (item->flags & kMenuSubMenu) == 0) {
        auto* control = reinterpret_cast<KT_ViewControl*>(intptr_t(item->data));
        // Only a control that stands in this editor is looked at.
        if (control != nullptr && !isInOwnTree(control))
            return true;
        if (auto* rack = dynamic_cast<KT_View_Rack*>(control)) {
            setLink(mClientRack, rack);
        } else if (auto* pane = dynamic_cast<KT_View_Pane*>(control)) {
            setLink(mClientPane, pane);
        } else if (control == nullptr) {
            setLink(mClientRack, nullptr);
            setLink(mClientPane, nullptr);
        }
        redrawSelf();
        return true;
    }
    if (menuId != KT_ViewMan::kMenuOwn)
        return KT_ViewControl::performMenu(point, menuId, index, item);
    if (KT_MenuCommand(item->command).group() == kCommandGroup
        && (item->flags & kMenuSubMenu) == 0) {
        const int32_t n = KT_MenuCommand(item->command).code();
        const int64_t cell = item->data;
        if (cell >= 0 && cell < kNumCells)
            runCommand(n, int32_t(cell));
    } else {
        KT_ViewControl::performMenu(point, menuId, index, item);
    }
    resetPick();
    redrawSelf();
    return true;
}

bool KT_View_Grid::runCommand(int32_t n, int32_t cell)
{
    int32_t& flags = mGrid.cells[cell].flags;
    const int32_t column = cell % kMaxColumns;
    if (n >= 0 && n < mColumns) {
        flags = (flags & ~(kGridInputBits | kGridInputSame)) | (kGridInputColumn << n);
    } else if (n == mColumns) {
        flags = (flags & ~kGridInputBits) | kGridInputSame | (kGridInputColumn << column);
    } else if (n >= kCmdSideChain && n < kCmdSideChain + kMaxColumns) {
        // Only the four side-chain bits: a larger n would shift into unrelated flags.
        flags = (flags & ~kGridSideChainBits) | (kGridSideChainColumn << (n - kCmdSideChain));
    } else if (n >= kCmdInsert) {
        insertModule(cell, n);
        return true;
    } else if (n == kCmdRemove) {
        flags = (flags & ~kGridActive) | kGridRemoved;
    } else if (n == kCmdActive) {
        toggle(cell, true);
    } else {
        return false;
    }
    sendStructure();
    return true;
}

void KT_View_Grid::insertModule(int32_t removedCell, int32_t n)
{
    const int32_t index = n - kCmdInsert;
    const int32_t column = std::clamp(index % mColumns, 0, mColumns - 1);
    const int32_t row = std::clamp(index / mColumns, 0, mRows - 1);
    KT_STD::debugPrint("inserting GridObject at %d - %d\n", int(column), int(row));
    GridObject& chosen = mGrid.cells[removedCell];
    if (!isNamed(chosen) || (chosen.flags & kGridRemoved) == 0)
        return;
    chosen.flags = (chosen.flags & ~(kGridRemoved | kGridInputBits)) | (kGridInputColumn << column)
        | kGridActive;
    const int32_t target = cellIndex(column, row);
    std::swap(mGrid.cells[target], mGrid.cells[removedCell]);
    sendStructure();
    selectObject(target);
    KT_STD::debugPrint("done that");
}

bool KT_View_Grid::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    const int32_t racks = viewMan->addSubMenu(0, "Attach Rack", 0, false);
    TypeQuery query { "Rack", getClientRack() };
    sendMessage(kObjControl, kMsgMenuControlsOfType, racks, &query);
    const int32_t panes = viewMan->addSubMenu(0, "Attach Pane", 0, false);
    sendMessage(kObjControl, kMsgMenuLayeredContainers, panes, getClientPane());
    return show ? viewMan->showMenu(0) : true;
}
