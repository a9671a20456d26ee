// A skin with every kind of value control the info line, slider, fader box, range slider, XY
// pads and control link bring: read, written, read again and written the same, settings and
// links included.

#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Designer/KT_View_ControlLink.h"
#include "KT_Editor/Controls/Text/KT_View_InfoDisplay.h"
#include "KT_Editor/Controls/Values/KT_View_MetaXY.h"
#include "KT_Editor/Controls/Values/KT_View_RangeSlider.h"
#include "KT_Editor/Controls/Values/KT_View_Slider.h"
#include "tests/editor/SkinTestRig.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <memory>
#include <string>

namespace ValueControlsSkin {

using ViewRig::RigAudioMan;
using ViewRig::RigView;
using ViewRig::RigViewMan;

using Rig = ViewRig::SkinRig<>;

// Every setting differs from a new control's, so a setting lost on the way shows.
constexpr const char* kSkin = R"(
CONTROL type='Pane' name='VcPage' bounds='0 0 600 400' parent='root'
CONTROL type='InfoDisplay' name='VcInfo' bounds='10 10 200 24' parent='VcPage'
PROPERTY control='VcInfo' name='bigFontScale' id='0' value='3.00'
PROPERTY control='VcInfo' name='bottomOffset' id='0' value='0.40'
PROPERTY control='VcInfo' name='channel' id='0' value='YES'
CONTROL type='Slider' name='VcSlider' bounds='10 50 24 103' parent='VcPage'
PROPERTY control='VcSlider' name='direction' id='0' value='horizontal'
PROPERTY control='VcSlider' name='order' id='0' value='upsideDown'
PROPERTY control='VcSlider' name='wantRTZ' id='0' value='YES'
CONTROL type='FaderBox16' name='VcFaders' bounds='50 50 161 103' parent='VcPage'
CONTROL type='RangeSlider' name='VcRange' bounds='10 170 112 24' parent='VcPage'
PROPERTY control='VcRange' name='Glue Distance' id='0' value='8.00'
CONTROL type='MetaXY' name='VcMeta' bounds='230 10 28 28' parent='VcPage'
PROPERTY control='VcMeta' name='displayMode' id='0' value='2'
PROPERTY control='VcMeta' name='controlSensitivityX' id='0' value='2.00'
CONTROL type='MetaRange' name='VcMetaRange' bounds='230 50 167 167' parent='VcPage'
CONTROL type='XY' name='VcXY' bounds='400 50 60 60' parent='VcPage'
CONTROL type='Knob' name='VcKnobA' bounds='400 150 28 28' parent='VcPage'
CONTROL type='Knob' name='VcKnobB' bounds='440 150 28 28' parent='VcPage'
CONTROL type='ControlLink' name='VcLink' bounds='480 150 28 28' parent='VcPage'
PROPERTY control='VcLink' name='linkedControl1' id='1' value='VcKnobA'
PROPERTY control='VcLink' name='linkedControl2' id='1' value='VcKnobB'
)";

} // namespace ValueControlsSkin

using namespace ValueControlsSkin;

BOOST_AUTO_TEST_SUITE(ValueControlsSkin)

BOOST_AUTO_TEST_CASE(a_skin_of_every_value_control_writes_what_it_read_and_reads_it_again)
{
    ZarnTest::LogCountScope counts;
    std::string first;
    {
        Rig rig;
        first = rig.readAndWrite(kSkin);
        // The settings arrived, not only their lines.
        auto* info = rig.find<KT_View_InfoDisplay>("VcInfo");
        auto* link = rig.find<KT_View_ControlLink>("VcLink");
        BOOST_REQUIRE(info != nullptr);
        BOOST_REQUIRE(link != nullptr);
        BOOST_TEST(link->getLinkedControl(0) == rig.find<KT_ViewControl>("VcKnobA"));
        BOOST_TEST(link->getLinkedControl(1) == rig.find<KT_ViewControl>("VcKnobB"));
        BOOST_REQUIRE(rig.find<KT_View_MetaXY>("VcMeta") != nullptr);
        BOOST_TEST(rig.find<KT_View_MetaXY>("VcMeta")->getDisplayMode() == 2);
    }
    for (const char* line : { "CONTROL type='InfoDisplay' name='VcInfo'",
             "CONTROL type='Slider' name='VcSlider'", "CONTROL type='FaderBox16' name='VcFaders'",
             "CONTROL type='RangeSlider' name='VcRange'", "CONTROL type='MetaXY' name='VcMeta'",
             "CONTROL type='MetaRange' name='VcMetaRange'", "CONTROL type='XY' name='VcXY'",
             "CONTROL type='ControlLink' name='VcLink'",
             "PROPERTY control='VcInfo' name='bigFontScale' id='0' value='3.00'",
             "PROPERTY control='VcInfo' name='bottomOffset' id='0' value='0.40'",
             "PROPERTY control='VcRange' name='Glue Distance' id='0' value='8.00'",
             "PROPERTY control='VcLink' name='linkedControl1' id='1' value='VcKnobA'",
             "PROPERTY control='VcLink' name='linkedControl2' id='1' value='VcKnobB'" })
        BOOST_TEST(first.find(line) != std::string::npos, "written: " << line);
    std::string second;
    {
        Rig rig;
        second = rig.readAndWrite(first);
    }
    BOOST_TEST(second == first);
}

BOOST_AUTO_TEST_SUITE_END()
