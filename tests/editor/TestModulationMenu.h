#pragma once
// The process's "ModulationMenu" for editor tests (the test binary holds no product that
// registers one): "off" 0, a separator, "LFO1" 3, "LFO2" 5, a hidden entry, "ModWheel" 9. The
// first caller registers it; every test file sees the same entries.

#include "KT_View/KT_CustomMenus.h"

namespace ViewManTest {

inline const KT_CustomMenu& testModulationMenu()
{
    static const KT_CustomMenu& menu = []() -> const KT_CustomMenu& {
        if (const KT_CustomMenu* found = KT_CustomMenus::findMenu("ModulationMenu", ""))
            return *found;
        return KT_CustomMenus::registerMenu("ModulationMenu",
            { { 0, "off" }, { -1, "-" }, { 3, "LFO1" }, { 5, "LFO2" }, { -1, "#hidden" },
                { 9, "ModWheel" } });
    }();
    return menu;
}

} // namespace ViewManTest
