#include <boost/test/unit_test.hpp>

#include "KT_View/KT_CustomMenus.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"

BOOST_AUTO_TEST_SUITE(ModulationMenuMapping)

// A learned controller on a modulation-source selector sweeps through the menu's selectable
// entries in menu order, not through the raw source indices.
BOOST_AUTO_TEST_CASE(ControllerValuesMapOntoSelectableEntries)
{
    KT_AudioMan audioMan(nullptr, 2, 0);
    BOOST_CHECK_EQUAL(audioMan.mapOntoModulationMenu(4.f, 10.f), 4.f); // no menu: unchanged

    const KT_CustomMenu& menu = KT_CustomMenus::registerMenu("ModulationMenu",
        { { -1, "default" }, { 0, "none" }, { 5, "LFO1" }, { -1, "-" }, { 2, "Env1" } });
    struct Case {
        float value;
        float maximum;
        float expected;
    };
    const Case cases[] = {
        { 0.f, 10.f, 0.f },
        { 2.4f, 10.f, 0.f }, // k = floor(2 / 10 x 2.4 + 0.5) = 0
        { 5.f, 10.f, 5.f },
        { 7.6f, 10.f, 2.f },
        { 10.f, 10.f, 2.f },
        { 3.f, 0.f, 0.f }, // a range of 0 takes the first entry instead of dividing by zero
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("value " << c.value << " of " << c.maximum)
        {
            BOOST_CHECK_EQUAL(menu.mapOntoSelectable(c.value, c.maximum), c.expected);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
