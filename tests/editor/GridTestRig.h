#pragma once
// A routing grid for the grid tests and the grid structure's fuzz target: modules "Osc1",
// "Osc2", "Filt1", "Dly1", "Rev1", "Chor1" (module numbers 0 to 5) and their grid-structure
// parameter "GridS" (the instrument publishes no grid: the parameter is this rig's own), a grid
// bound to it, optionally a rack with one unit per module, and a view interface that keeps every
// block the grid sends (and hands it back, as the engine would) and every module switch.

#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Graphs/KT_View_Grid.h"
#include "KT_Editor/Controls/Panes/KT_View_Rack.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "tests/editor/ViewInterfaceRig.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace GridRig {

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline const char* const kModules[] = { "Osc1", "Osc2", "Filt1", "Dly1", "Rev1", "Chor1" };
constexpr int32_t kNumModules = 6;

/** Keeps the blocks sent to the grid parameter and the module switches. */
class GridView : public ViewRig::RigView {
public:
    using RigView::RigView;
    void setParameterFromEditor(
        int32_t index, const void* value, const KT_ParameterPort* sender = nullptr) override
    {
        const ParameterInfo* record = getParameterInfo(index, false);
        if (record != nullptr && value != nullptr && KT_isComplexType(record->type)) {
            GridStructure block;
            std::memcpy(&block, value, sizeof block);
            sent.push_back(block);
            // As the engine does: as many bytes as the parameter declares.
            std::vector<char>& storage = audio.data[index];
            const float declared = record->maxValue;
            const size_t size = std::isfinite(declared) && declared > 0.f
                ? std::min(storage.size(), size_t(declared))
                : 0;
            std::memcpy(storage.data(), value, size);
            setParameterFromEngine(index, value, false);
            return;
        }
        RigView::setParameterFromEditor(index, value, sender);
    }
    void setModuleActive(const char* name, bool on) override
    {
        switches.emplace_back(name != nullptr ? name : "<null>", on);
        RigView::setModuleActive(name, on);
    }
    std::vector<GridStructure> sent;
    std::vector<std::pair<std::string, bool>> switches;
};

/** A grid structure of `columns` x `rows` without cells. */
inline GridStructure emptyGrid(int32_t columns, int32_t rows)
{
    GridStructure grid {};
    grid.magic = KT_Grid::kMagic;
    grid.columns = columns;
    grid.rows = rows;
    return grid;
}

/** Names cell (c, r) (at most 8 bytes are taken) with `flags`. */
inline void putCell(GridStructure& grid, int32_t c, int32_t r, const char* name, int32_t flags)
{
    GridObject& cell = grid.cells[KT_Grid::cellIndex(c, r)];
    std::memset(cell.name, 0, sizeof cell.name);
    std::memcpy(cell.name, name, std::min(std::strlen(name), sizeof cell.name));
    cell.flags = flags;
}

inline std::string nameOf(const GridStructure& grid, int32_t c, int32_t r)
{
    char name[8];
    KT_Grid::readName(grid.cells[KT_Grid::cellIndex(c, r)], name);
    return name;
}

/** The editor: a grid at `bounds` bound to a block parameter declaring `declaredSize` bytes
 *  (the engine's block is at least a structure long), the editor in play mode. */
struct GridEditor {
    explicit GridEditor(float declaredSize = float(sizeof(GridStructure)),
        const KT_Rect& bounds = { 0.f, 0.f, 200.f, 160.f })
    {
        for (const char* name : kModules)
            audio.addModule(name, name);
        parameter = audio.add(0, "GridS", "GridS", KT_PARAM_COMPLEX_GRID, 0, declaredSize, 0);
        const bool sized = std::isfinite(declaredSize) && declaredSize > 0.f;
        const size_t room = std::max(sizeof(GridStructure), sized ? size_t(declaredSize) : 0u);
        // The engine starts with an empty 4 x 16 grid.
        audio.data[parameter].assign(room, 0);
        const GridStructure initial = emptyGrid(4, 16);
        std::memcpy(audio.data[parameter].data(), &initial, sizeof initial);
        view.initializeConnections(&viewMan);
        viewMan.registerBuiltIns();
        viewMan.setEditorSize(400.f, 400.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, kAllLayers, false);
        grid = new KT_View_Grid(&viewMan, bounds);
        viewMan.getRootPane()->addChildControl(grid, kAllLayers, false);
        viewMan.getEditRoot()->setEditFlag(false);
        viewMan.menus().setPresenter(&script);
        grid->connectParameterPort(0, view.getParameterInfo(parameter, false));
    }
    ~GridEditor() { viewMan.shutdown(); }
    GridEditor(const GridEditor&) = delete;
    GridEditor& operator=(const GridEditor&) = delete;

    /** A rack below the grid with one unit per module, attached through the skin property. */
    KT_View_Rack* attachRack()
    {
        const KT_Rect bounds { 0.f, 200.f, 200.f, 150.f };
        rack = dynamic_cast<KT_View_Rack*>(viewMan.createControl("Rack", &bounds));
        if (rack == nullptr)
            return nullptr;
        viewMan.getRootPane()->addChildControl(rack, kAllLayers, false);
        rack->setEditFlag(false);
        for (int32_t i = 0; i < kNumModules; ++i)
            rack->setProperty("layer", i, kModules[i]);
        grid->setProperty("clientRack", 1, rack->getName());
        return rack;
    }
    /** Whether the rack shows the unit named `name`. */
    bool rackShows(const char* name) const
    {
        const int32_t unit = rack != nullptr ? rack->findUnit(name) : -1;
        return unit >= 0 && (rack->getShownUnits() & (1u << uint32_t(unit))) != 0;
    }
    /** A block from the module side: `bytes` of it land in the engine's storage first. */
    void receive(const void* bytes, size_t size)
    {
        std::vector<char>& storage = audio.data[parameter];
        std::fill(storage.begin(), storage.end(), 0);
        std::memcpy(storage.data(), bytes, std::min(size, storage.size()));
        view.setParameterFromEngine(parameter, storage.data(), false);
    }
    void receive(const GridStructure& grid) { receive(&grid, sizeof grid); }
    /** The centre of cell (c, r). */
    KT_Point centre(int32_t c, int32_t r) const
    {
        const KT_Rect& b = grid->getBounds();
        return { b.x + (float(c) + 0.5f) * grid->cellWidth(),
            b.y + (float(r) + 0.5f) * grid->cellHeight() };
    }
    void click(const KT_Point& p, uint32_t modifiers = 0)
    {
        viewMan.eventRouter().handleMouseDown(p, modifiers);
        viewMan.eventRouter().handleMouseUp(p);
    }
    void drag(const KT_Point& from, const KT_Point& to, uint32_t modifiers = 0)
    {
        viewMan.eventRouter().handleMouseDown(from, modifiers);
        viewMan.eventRouter().handleMouseDrag(to);
        viewMan.eventRouter().handleMouseUp(to);
    }
    const GridStructure& structure() const { return grid->getStructure(); }

    ViewRig::RigAudioMan audio;
    GridView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_ScriptedMenuChoice script;
    KT_View_Grid* grid = nullptr;
    KT_View_Rack* rack = nullptr;
    int32_t parameter = 0;
};

} // namespace GridRig
