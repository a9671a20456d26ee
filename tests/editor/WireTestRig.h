#pragma once
// An editor with modulation wires for the wire tests and the wire boss's fuzz target: a module
// "MOD1" with four source selectors "Src1" .. "Src4" (values 0 .. 3 named "none", "LFO1",
// "LFO2", "Env1"), optionally the boss's text parameters "WireSequence" and "WireColorMap" (the
// instrument has neither: they are this rig's own), the six wire colours, and a view interface
// that keeps text parameters as the engine would, so that undo records can read them back.

#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Panes/KT_View_Wire.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "tests/editor/ViewInterfaceRig.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace WireRig {

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
/** Room of the sequence text: more than the 10001 characters the tests send. */
constexpr float kSequenceRoom = 16384.f;
constexpr float kColourRoom = 4096.f;

/** Keeps text parameters in the audio manager's data (as the engine stores them) and hands the
 *  stored copy to the controls. */
class WireView : public ViewRig::GestureView {
public:
    using GestureView::GestureView;
    void setParameterFromEditor(
        int32_t index, const void* value, const KT_ParameterPort* sender = nullptr) override
    {
        const ParameterInfo* record = getParameterInfo(index, false);
        if (record == nullptr || value == nullptr || record->type != KT_PARAM_COMPLEX_TEXT) {
            GestureView::setParameterFromEditor(index, value, sender);
            return;
        }
        std::vector<char>& storage = audio.data[index];
        storage.resize(size_t(record->maxValue), '\0');
        const auto* text = static_cast<const char*>(value);
        // The text may be the stored copy itself.
        const std::string copy(text, strnlen(text, storage.size() - 1));
        std::fill(storage.begin(), storage.end(), '\0');
        std::memcpy(storage.data(), copy.data(), copy.size());
        ++textWrites;
        setParameterFromEngine(index, storage.data(), false);
    }
    /** A text from outside (a patch, the host). */
    void setText(int32_t index, const std::string& text) { setParameterFromEditor(index, text.c_str()); }
    std::string text(int32_t index)
    {
        const auto it = audio.data.find(index);
        return it == audio.data.end() ? std::string() : std::string(it->second.data());
    }
    int textWrites = 0;
};

/** The editor of the wire tests (400 units wide, 300 high, play mode after `load`). */
struct WireEditor {
    explicit WireEditor(bool withBossTexts, int32_t widerRange = 0)
    {
        module = audio.addModule("MOD1", "Mod");
        for (int i = 0; i < 4; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "Src%d", i + 1);
            src[i] = audio.add(
                module, name, name, KT_PARAM_DISCRETE, 0.f, 3.f, 0.f, KT_PF_Automatable);
            audio.setValueList(src[i], { "none", "LFO1", "LFO2", "Env1" });
        }
        if (widerRange > 0) {
            wide = audio.add(module, "Wide", "Wide", KT_PARAM_DISCRETE, 0.f, float(widerRange - 1),
                0.f, KT_PF_Automatable);
            std::vector<std::string> texts;
            for (int32_t i = 0; i < widerRange; ++i)
                texts.push_back(i == 0 ? "none" : "S" + std::to_string(i));
            audio.setValueList(wide, texts);
        }
        if (withBossTexts) {
            sequence = audio.add(
                module, "WSeq", "WireSequence", KT_PARAM_COMPLEX_TEXT, 0.f, kSequenceRoom, 0.f, 0);
            colours = audio.add(
                module, "WCol", "WireColorMap", KT_PARAM_COMPLEX_TEXT, 0.f, kColourRoom, 0.f, 0);
            audio.data[sequence].assign(size_t(kSequenceRoom), '\0');
            audio.data[colours].assign(size_t(kColourRoom), '\0');
        }
        view.initializeConnections(&viewMan);
        viewMan.registerBuiltIns();
        viewMan.setEditorSize(400.f, 300.f);
        viewMan.clearControls();
        const uint32_t rgba[6]
            = { 0xE04040FFu, 0x40E040FFu, 0x4040E0FFu, 0xE0E040FFu, 0xE040E0FFu, 0x40E0E0FFu };
        for (int i = 0; i < 6; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "WireC%d", i + 1);
            viewMan.addColour(new KT_NamedColour(&viewMan, name, rgba[i]));
        }
        viewMan.menus().setPresenter(&script);
        KT_View_WireIn::setWireWeight(kWireSlim);
        KT_View_WireIn::setWireTransparency(kWireSeeThru);
    }
    ~WireEditor()
    {
        viewMan.shutdown();
        KT_View_WireIn::setClock(nullptr);
    }
    WireEditor(const WireEditor&) = delete;
    WireEditor& operator=(const WireEditor&) = delete;

    /** Reads the skin lines, shows everything in play mode and sends the skin-loaded message. */
    void load(const std::string& skin)
    {
        viewMan.skin().parseScriptText(skin.c_str(), 1, nullptr);
        viewMan.getEditRoot()->setLayerVisible(true, kAllLayers, false);
        viewMan.getEditRoot()->setEditFlag(false);
        int32_t openings = 1;
        viewMan.getEditRoot()->sendMessage(
            kObjControl, KT_View_WireIn::kMsgSkinLoaded, 0, &openings);
    }
    KT_View_WireIn* in(const char* name)
    {
        return dynamic_cast<KT_View_WireIn*>(findControlByName(viewMan.getRootControl(), name));
    }
    KT_View_WireOut* out(const char* name)
    {
        return dynamic_cast<KT_View_WireOut*>(findControlByName(viewMan.getRootControl(), name));
    }
    static KT_Point centre(const KT_ViewControl* control)
    {
        const KT_Rect& r = control->getBounds();
        return { r.x + r.w * 0.5f, r.y + r.h * 0.5f };
    }
    /** A press at `from`, a drag in two steps and the release at `to`. */
    void dragFromTo(const KT_Point& from, const KT_Point& to, uint32_t modifiers = 0)
    {
        viewMan.eventRouter().handleMouseDown(from, modifiers);
        viewMan.eventRouter().handleMouseDrag({ (from.x + to.x) * 0.5f, (from.y + to.y) * 0.5f });
        viewMan.eventRouter().handleMouseDrag(to);
        viewMan.eventRouter().handleMouseUp(to);
    }
    float value(int32_t index)
    {
        return *static_cast<const float*>(view.getParameterValuePointer(index));
    }
    /** A selector's value from outside (a preset). */
    void setValue(int32_t index, float v)
    {
        audio.values[size_t(index)] = v;
        view.setParameterFromEngine(index, &v, false);
    }

    ViewRig::RigAudioMan audio;
    WireView view { audio };
    ViewRig::RigViewMan viewMan { &view };
    KT_ScriptedMenuChoice script;
    int32_t module = 0;
    int32_t src[4] {};
    int32_t wide = -1;
    int32_t sequence = -1;
    int32_t colours = -1;
};

/** A skin line making a control of `type` named `name` at (x, y), 24 x 24. */
inline std::string controlLine(const char* type, const char* name, int x, int y)
{
    return std::string("CONTROL type='") + type + "' name='" + name + "' bounds='"
        + std::to_string(x) + " " + std::to_string(y)
        + " 24 24' parent='root' layerMask='ffffffff'\n";
}

/** A skin line binding port `port` of `control` to MOD1's `parameter`. */
inline std::string parameterLine(const char* control, const char* port, const char* parameter)
{
    return std::string("PARAMETER control='") + control + "' port='" + port
        + "' module='MOD1' parameter='" + parameter + "'\n";
}

/**
 * The rig's usual skin: target plugs "InA" (Src1), "InB" (Src2), "InC" (Src3) in a row at
 * y = 200, the boss "Boss" (Src4, with the two texts when `boss`), then the sources "Wire@LFO1",
 * "Wire@LFO2" and "Wire@Env1" at y = 40 (after the targets: the targets wait for them).
 */
inline std::string standardSkin(bool boss)
{
    std::string skin;
    skin += controlLine("Wire In", "InA", 40, 200) + parameterLine("InA", "Wire Param", "Src1");
    skin += controlLine("Wire In", "InB", 120, 200) + parameterLine("InB", "Wire Param", "Src2");
    skin += controlLine("Wire In", "InC", 200, 200) + parameterLine("InC", "Wire Param", "Src3");
    skin += controlLine("Wire In", "Boss", 280, 200) + parameterLine("Boss", "Wire Param", "Src4");
    if (boss) {
        skin += parameterLine("Boss", "WireSeqText", "WSeq");
        skin += parameterLine("Boss", "WireColourText", "WCol");
    }
    skin += controlLine("Wire Out", "Wire@LFO1", 40, 40);
    skin += controlLine("Wire Out", "Wire@LFO2", 160, 40);
    skin += controlLine("Wire Out", "Wire@Env1", 280, 40);
    return skin;
}

} // namespace WireRig
