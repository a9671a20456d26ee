#pragma once
/**
 * Helpers of the plug-in format tests that drive the editor's look switch inside a host's
 * window: placing one through the editor's own script reader, and reading the scale it sets.
 */
#include "KT_Editor/Window/KT_MenuPresenter.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Values/KT_View_GSwitch.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "KantilFrame/Base/KT_Types.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace ZarnLookSwitchTest {

/** Puts a look switch named `name` at (4, 4) of the editor's root pane through the editor's own
 *  script reader, in play mode; null when it is not there afterwards. */
inline KT_ViewControl* addLookSwitch(KT_ViewMan& viewMan, const char* name)
{
    KT_ViewControl* pane = viewMan.getRootPane();
    if (pane == nullptr)
        return nullptr;
    const std::string line = std::string("CONTROL type='GSwitch' name='") + name
        + "' bounds='4 4 16 16' parent='" + pane->getName() + "'\n";
    viewMan.skin().parseSetupScript(line.c_str(), int32_t(line.size()), false);
    for (KT_Tree* node = pane->getFirstChild(); node != nullptr; node = node->getNextSibling()) {
        auto* control = static_cast<KT_ViewControl*>(node);
        if (std::string(control->getName()) == name) {
            control->setEditFlag(false);
            return control;
        }
    }
    return nullptr;
}

/** Adds the look switch "LookSwitchTest" and answers the text of its menu's 150 % item. */
inline std::string addLookSwitchFor150(KT_ViewMan& viewMan)
{
    BOOST_REQUIRE(addLookSwitch(viewMan, "LookSwitchTest") != nullptr);
    const KT_Rect root = viewMan.getRootControl()->getBounds();
    const std::string item = KT_View_GSwitch::sizeItemText(9, root.w, root.h);
    BOOST_REQUIRE(item.rfind("150% - ", 0) == 0);
    return item;
}

/** A window side of `side` pixels at GUI scale `scale`, rounded up as the editor sizes it. */
inline int scaledSide(int side, double scale)
{
    return int(std::ceil(scale * side - 1e-3));
}

/** The value of "PCore" "GScale" as the editor's view interface reads it (NaN without it). */
inline float gscaleOf(KT_ViewMan& viewMan)
{
    KT_View_Interface* vi = viewMan.getViewInterface();
    const ::ParameterInfo* record = vi != nullptr ? vi->findParameter("PCore", "GScale") : nullptr;
    const void* value = record != nullptr ? vi->getParameterValuePointer(record->ParamID) : nullptr;
    return value != nullptr ? *static_cast<const float*>(value) : std::nanf("");
}

/** A press and release at (12, 12), the look switch's middle, with a script choosing the menu
 *  item `item`: the script's answers, one a menu shown. */
inline std::vector<int32_t> chooseOnLookSwitch(KT_ViewMan& viewMan, const std::string& item)
{
    KT_ScriptedMenuChoice script;
    script.chooseText(item.c_str());
    KT_MenuPresenter* popup = viewMan.menus().getPresenter();
    viewMan.menus().setPresenter(&script);
    viewMan.eventRouter().handleMouseDown({ 12.f, 12.f }, 0);
    viewMan.eventRouter().handleMouseUp({ 12.f, 12.f });
    viewMan.menus().setPresenter(popup);
    return script.answers;
}

} // namespace ZarnLookSwitchTest
