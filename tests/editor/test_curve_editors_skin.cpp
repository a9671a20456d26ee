// The test skin with all five curve editors (tests/data/skins/curve-editors): read, written,
// read again and written the same, and each editor is the real one, not a placeholder.

#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Curves/KT_View_MultiOrder.h"
#include "KT_Editor/Controls/Curves/KT_View_MultiPoint.h"
#include "KT_Editor/Controls/Curves/KT_View_MultiStage.h"
#include "KT_Editor/Controls/Curves/KT_View_SplineWave.h"
#include "KT_Editor/Controls/Curves/KT_View_UnoSplineWave.h"
#include "tests/editor/SkinTestRig.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace CurveEditorsSkin {

using ViewRig::RigAudioMan;
using ViewRig::RigView;
using ViewRig::RigViewMan;

/** The skin the curve editors' picture is made from (its data folder's script). */
std::string skinText()
{
    std::ifstream in(std::string(ZARN_GOLDEN_FOLDER) + "/../skins/curve-editors/Scripts/Zarn.txt");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using Rig = ViewRig::SkinRig<>;

} // namespace CurveEditorsSkin

using namespace CurveEditorsSkin;

BOOST_AUTO_TEST_SUITE(CurveEditorsSkin)

BOOST_AUTO_TEST_CASE(the_curve_editor_skin_writes_what_it_read_and_reads_it_again)
{
    ZarnTest::LogCountScope counts;
    const std::string skin = skinText();
    BOOST_TEST_REQUIRE(!skin.empty());
    std::string first;
    {
        Rig rig;
        rig.viewMan->skin().parseScriptText(skin.c_str(), 1, nullptr);
        BOOST_TEST(rig.find<KT_View_MultiStage>("CeEnvelope") != nullptr);
        BOOST_TEST(rig.find<KT_View_Multipoint>("CeWaves") != nullptr);
        BOOST_TEST(rig.find<KT_View_MultiOrder>("CeOrder") != nullptr);
        BOOST_TEST(rig.find<KT_SplineWaveEditor>("CeSpline") != nullptr);
        BOOST_TEST(rig.find<KT_UnorderedSplineEditor>("CeUno") != nullptr);
        first = rig.viewMan->skin().writeSetupWithResources();
    }
    for (const char* line : { "CONTROL type='MultiStage' name='CeEnvelope'",
             "CONTROL type='MultiPoint' name='CeWaves'", "CONTROL type='MultiOrder' name='CeOrder'",
             "name='clientmultipoint' id='1' value='CeWaves'",
             "CONTROL type='SplineWave' name='CeSpline'",
             "CONTROL type='UnoSplineWave' name='CeUno'",
             "PROPERTY control='CeZoom' name='client' id='0' value='CeUno'" })
        BOOST_TEST(first.find(line) != std::string::npos, "written: " << line);
    std::string second;
    {
        Rig rig;
        rig.viewMan->skin().parseScriptText(first.c_str(), 1, nullptr);
        second = rig.viewMan->skin().writeSetupWithResources();
    }
    BOOST_TEST(second == first);
}

BOOST_AUTO_TEST_SUITE_END()
