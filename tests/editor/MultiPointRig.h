#pragma once
// A wave-set editor over data parameters that keep what they are handed: a module "OSC" with the
// Curve and table blocks (their declared sizes chosen by the test), "Select" 0..15 and "Mode"
// 0..2; the editor at (0, 0), 210 x 110 (its plot: (5, 5), 200 x 100) in play mode.

#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Curves/KT_View_MultiPoint.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "tests/editor/ViewInterfaceRig.h"

#include <cstring>
#include <string>
#include <vector>

namespace MultiPointRig {

/** Keeps a copy of every data block it is sent (its declared size, as the module side reads it)
 *  and writes "block <index>" for it; plain values as "perform <index> <value>". */
class BlockView : public ViewRig::RigView {
public:
    using RigView::RigView;
    void setParameterFromEditor(
        int32_t index, const void* value, const KT_ParameterPort* sender = nullptr) override
    {
        const ParameterInfo* record = getParameterInfo(index, false);
        if (record != nullptr && KT_isComplexType(record->type) && value != nullptr) {
            std::vector<char>& stored = audio.data[index];
            stored.assign(size_t(record->maxValue), 0);
            std::memcpy(stored.data(), value, stored.size());
            events.push_back("block " + std::to_string(index));
            setParameterFromEngine(index, value, false);
            return;
        }
        if (value != nullptr)
            events.push_back("perform " + std::to_string(index) + " "
                + std::to_string(*static_cast<const float*>(value)));
        RigView::setParameterFromEditor(index, value, sender);
    }
    std::vector<std::string> events;
};

struct Editor {
    explicit Editor(int32_t curveBytes = KT_View_Multipoint::kCurveBytes,
        int32_t tableBytes = KT_View_Multipoint::kTableBytes)
    {
        module = audio.addModule("OSC", "Oscillator");
        curve = add("Curve", KT_PARAM_COMPLEX_DATA, 0.f, float(curveBytes), 0.f, 0);
        tables = add("Tbls", KT_PARAM_COMPLEX_DATA, 0.f, float(tableBytes), 0.f, 0);
        select = add("Select", KT_PARAM_CONTINUOUS, 0.f, 15.f, 0.f, KT_PF_Automatable);
        mode = add("Mode", KT_PARAM_DISCRETE, 0.f, 2.f, 0.f, KT_PF_Automatable);
        audio.data[curve].assign(size_t(curveBytes), 0);
        audio.data[tables].assign(size_t(tableBytes), 0);
        view.initializeConnections(&viewMan);
        viewMan.registerBuiltIns();
        viewMan.setEditorSize(400.f, 300.f);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, 0xFFFFFFFFu, false);
        mp = new KT_View_Multipoint(&viewMan, { 0.f, 0.f, 210.f, 110.f });
        viewMan.getRootPane()->addChildControl(mp, 0xFFFFFFFFu, false);
        viewMan.getEditRoot()->setEditFlag(false);
        viewMan.menus().setPresenter(&script);
        const int32_t ports[] = { curve, tables, select, mode };
        for (int32_t p = 0; p < 4; ++p)
            mp->connectParameterPort(p, view.getParameterInfo(ports[p], false));
        view.events.clear();
    }
    ~Editor() { viewMan.shutdown(); }
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    int32_t add(
        const char* name, int32_t type, float minimum, float maximum, float value, int32_t flags)
    {
        ParameterInfo info(name, name, type, minimum, maximum, value, "");
        info.flags = flags;
        return audio.addRecord(module, int32_t(audio.infos.size()), info, value);
    }
    /** Hands `bytes` to the editor as the module side does: stored, then announced. */
    void deliver(int32_t index, const void* bytes, size_t size)
    {
        std::vector<char>& stored = audio.data[index];
        stored.assign(static_cast<const char*>(bytes), static_cast<const char*>(bytes) + size);
        view.setParameterFromEngine(index, stored.data(), false);
    }
    void deliverCurve(const KT_View_Multipoint::CurveBlock& block)
    {
        deliver(curve, &block, sizeof block);
    }
    void deliverTables(const KT_View_Multipoint::TableBlock& block)
    {
        deliver(tables, &block, sizeof block);
    }
    void setValue(int32_t index, float v) { view.setParameterFromEngine(index, &v, false); }
    void setMode(int32_t m) { setValue(mode, float(m)); }
    int32_t count(const std::string& event) const
    {
        int32_t n = 0;
        for (const std::string& e : view.events)
            n += e == event ? 1 : 0;
        return n;
    }
    std::string blockEvent(int32_t index) const { return "block " + std::to_string(index); }
    /** Screen position of point (x, v) of the plot. */
    static KT_Point at(float x, float v) { return { 5.f + 200.f * x, 5.f + 50.f * (v + 1.f) }; }

    ViewRig::RigAudioMan audio;
    BlockView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_ScriptedMenuChoice script;
    int32_t module = -1;
    int32_t curve = -1, tables = -1, select = -1, mode = -1;
    KT_View_Multipoint* mp = nullptr;
};

} // namespace MultiPointRig
