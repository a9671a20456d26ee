#pragma once
// The set-up the tests of one control share: the rig's parameters behind a view manager in play
// mode, with the control on its root pane and menus answered by a script; and a strip frame that
// keeps which frames were drawn.

#include "KT_Editor/Control/Companions/KT_ControlLabel.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/editor/ViewManTestSupport.h"

#include <boost/test/unit_test.hpp>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ViewRig {

/** The parameters, view and view manager of a control's test; the view manager shuts down at the
 *  end. The test adds its parameters, then calls `open` and `place`. */
struct ControlTestEditor {
    ControlTestEditor() = default;
    ~ControlTestEditor() { viewMan.shutdown(); }
    ControlTestEditor(const ControlTestEditor&) = delete;
    ControlTestEditor& operator=(const ControlTestEditor&) = delete;

    /** A record `name` of `module` after the others (automatable unless `flags` say otherwise),
     *  at `value`; its index. */
    int32_t add(int32_t module, const char* name, int32_t type, float minimum, float maximum,
        float value, int32_t flags = KT_PF_Automatable)
    {
        ParameterInfo info(name, name, type, minimum, maximum, value, "");
        info.flags = flags;
        return audio.addRecord(module, int32_t(audio.infos.size()), info, value);
    }
    /** Connects the view, registers the built-in types, and leaves an empty editor of `width` x
     *  `height` with every layer of the edit root shown. */
    void open(float width, float height)
    {
        view.initializeConnections(&viewMan);
        viewMan.registerBuiltIns();
        viewMan.setEditorSize(width, height);
        viewMan.clearControls();
        viewMan.getEditRoot()->setLayerVisible(true, ViewManTest::kEveryLayer, false);
    }
    /** `control` on the root pane on every layer, the editor in play mode, menus scripted. */
    void place(KT_ViewControl* control)
    {
        viewMan.getRootPane()->addChildControl(control, ViewManTest::kEveryLayer, false);
        viewMan.getEditRoot()->setEditFlag(false);
        viewMan.menus().setPresenter(&script);
    }
    /** `control`'s name label (placement 23) in play mode, its text in the grey "greyC0". */
    KT_ViewControl* addGreyLabel(KT_ViewControl& control)
    {
        auto* grey = new KT_NamedColour(&viewMan, "greyC0", 0xC0C0C0FFu);
        viewMan.addColour(grey);
        KT_ViewControl* label = KT_ControlLabel(control).createLabel(23);
        BOOST_REQUIRE(label != nullptr);
        label->setEditFlag(false);
        label->setColour(grey, 1);
        return label;
    }
    float value(int32_t index)
    {
        return *static_cast<const float*>(view.getParameterValuePointer(index));
    }
    void setValue(int32_t index, float v)
    {
        view.setParameterFromEngine(index, &v, false);
        audio.values[size_t(index)] = v;
    }
    /** The values sent since the events were cleared, as "perform <index> <value>". */
    std::vector<std::string> performed() const
    {
        std::vector<std::string> out;
        for (const std::string& event : view.events)
            if (event.rfind("perform ", 0) == 0)
                out.push_back(event);
        return out;
    }

    RigAudioMan audio;
    GestureView view { audio };
    RigViewMan viewMan { &view };
    KT_ScriptedMenuChoice script;
};

/** One frame of a strip, named `prefix` and its two-digit number: keeps the numbers of the
 *  frames drawn in `drawn`. */
class DrawnFrame : public KT_Graphic {
public:
    DrawnFrame(KT_ViewMan* viewMan, const char* prefix, int number, std::vector<int>& drawn)
        : KT_Graphic(viewMan, 0)
        , mNumber(number)
        , mDrawn(drawn)
    {
        char name[16];
        std::snprintf(name, sizeof name, "%s%02d", prefix, number);
        setName(name);
    }
    void draw(KT_Context*, const KT_Rect&, float, float, float, KT_Colour*, KT_Colour*) override
    {
        mDrawn.push_back(mNumber);
    }

private:
    int mNumber;
    std::vector<int>& mDrawn;
};

} // namespace ViewRig
