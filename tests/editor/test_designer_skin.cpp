// The test skin with every skin designer's control (tests/data/skins/designer): read, written,
// read again and written the same, and each control is the real one, not a placeholder; the
// designer page the plug-in ships ("EditorSetup.txt") reads without a placeholder too.

#include "KT_Editor/Control/KT_PlaceholderControl.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Values/KT_View_Draggable.h"
#include "tests/editor/SkinTestRig.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace DesignerSkin {

using ViewRig::RigAudioMan;
using ViewRig::RigView;
using ViewRig::RigViewMan;

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using Rig = ViewRig::SkinRig<>;

/** The controls of `script` (CONTROL lines) that were made as placeholders or not at all. */
std::vector<std::string> notReal(const Rig& rig, const std::string& script)
{
    std::vector<std::string> out;
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t at = line.find("CONTROL type='");
        const size_t name = line.find(" name='");
        if (at != 0 || name == std::string::npos)
            continue;
        const std::string controlName
            = line.substr(name + 7, line.find('\'', name + 7) - (name + 7));
        KT_ViewControl* control = rig.find(controlName.c_str());
        if (control == nullptr || dynamic_cast<KT_PlaceholderControl*>(control) != nullptr)
            out.push_back(controlName);
    }
    return out;
}

} // namespace DesignerSkin

using namespace DesignerSkin;

BOOST_AUTO_TEST_SUITE(DesignerSkin)

BOOST_AUTO_TEST_CASE(the_designer_skin_writes_what_it_read_and_reads_it_again)
{
    ZarnTest::LogCountScope counts;
    const std::string skin
        = readText(std::string(ZARN_GOLDEN_FOLDER) + "/../skins/designer/Scripts/Zarn.txt");
    BOOST_TEST_REQUIRE(!skin.empty());
    std::string first;
    {
        Rig rig;
        rig.viewMan->skin().parseScriptText(skin.c_str(), 1, nullptr);
        BOOST_TEST(notReal(rig, skin).empty(), "placeholders: " << notReal(rig, skin).size());
        auto* drag = dynamic_cast<KT_View_Draggable*>(rig.find("DgDrag"));
        BOOST_REQUIRE(drag != nullptr);
        BOOST_TEST(drag->getDropType() == int(KT_DragDropType::Text));
        BOOST_TEST(drag->isClickThrough());
        first = rig.viewMan->skin().writeSetupWithResources();
    }
    std::string second;
    {
        Rig rig;
        rig.viewMan->skin().parseScriptText(first.c_str(), 1, nullptr);
        second = rig.viewMan->skin().writeSetupWithResources();
    }
    for (const char* line :
        { "CONTROL type='GraphicControl' name='DgStackEditor'",
            "CONTROL type='ShapeEditView' name='DgShapeView'",
            "CONTROL type='ViewPrimitive' name='DgBall'", "CONTROL type='ViewLight' name='DgLight'",
            "name='clientNodeView' id='1' value='DgNodeView'",
            "PROPERTY control='DgPalette' name='client' id='0' value='DgSpline'",
            "PROPERTY control='DgBall' name='bevel' id='0' value='0.25'",
            "PROPERTY control='DgDrag' name='DragDrop Type' id='0' value='text'",
            "PROPERTY control='DgDrag' name='clickThrough' id='0' value='YES'",
            "PROPERTY control='DgDrag' name='colours' id='2' value='dgLine'" })
        BOOST_TEST(first.find(line) != std::string::npos, "written: " << line);
    BOOST_TEST(second == first);
}

BOOST_AUTO_TEST_CASE(the_shipped_designer_page_is_made_of_real_controls)
{
    // The goldens lie in tests/data/goldens; the shipped data folder under the repository's.
    const std::string setup = readText(
        std::string(ZARN_GOLDEN_FOLDER) + "/../../../data/Zarn.data/Data/Scripts/EditorSetup.txt");
    BOOST_TEST_REQUIRE(!setup.empty());
    Rig rig;
    rig.viewMan->skin().parseScriptText(setup.c_str(), 0, nullptr);
    const std::vector<std::string> missing = notReal(rig, setup);
    for (const std::string& name : missing)
        BOOST_TEST_MESSAGE("not real: " << name);
    BOOST_TEST(missing.empty());
}

BOOST_AUTO_TEST_SUITE_END()
