// The hotspot's help page: a click writes the head, then every hotspot of the editor adds its
// position rule, anchor and tooltip block; numbers are truncated, positions are relative to the
// parent, names and the image folder are escaped for HTML, and the optional page file is written
// whole or not at all.

#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Values/KT_View_Hotspot.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "tests/editor/ControlTestRig.h"
#include "tests/editor/ViewManTestSupport.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace HotspotTest {

/** A picture that only has a name. */
class NamedPicture : public KT_Graphic {
public:
    NamedPicture(KT_ViewMan* viewMan, const char* name)
        : KT_Graphic(viewMan, 0)
    {
        setName(name);
    }
    void draw(KT_Context*, const KT_Rect&, float, float, float, KT_Colour*, KT_Colour*) override { }
};

/** An editor in play mode with a pane (the picture's holder) on its root. */
struct HotspotEditor {
    explicit HotspotEditor(const KT_Rect& paneBounds)
    {
        editor.open(800.f, 600.f);
        pane = KT_View_Pane::create(&editor.viewMan, paneBounds);
    }
    ~HotspotEditor()
    {
        KT_View_Hotspot::setImageBaseAddress("");
        KT_View_Hotspot::setPageFile("");
    }
    KT_View_Hotspot* addHotspot(const char* name, const KT_Rect& bounds, KT_ViewControl* parent)
    {
        auto* hotspot = new KT_View_Hotspot(&editor.viewMan, bounds);
        hotspot->setName(name);
        parent->addChildControl(hotspot, ViewManTest::kEveryLayer, false);
        return hotspot;
    }
    void givePicture(const char* name)
    {
        picture = new NamedPicture(&editor.viewMan, name);
        editor.viewMan.graphics().add(picture);
        pane->setGraphic(picture, 0);
    }
    void open() { editor.place(pane); }
    /** Clicks `hotspot` the way the view manager does; the page's lines from its first line. */
    std::vector<std::string> click(KT_View_Hotspot& hotspot, bool* taken = nullptr)
    {
        ZarnTest::LogCountScope count;
        ZarnTest::LogCapture log;
        const KT_Rect& b = hotspot.getBounds();
        const bool answer = hotspot.handleMouseDown({ b.x + 1.f, b.y + 1.f }, 0);
        hotspot.handleMouseUp({ b.x + 1.f, b.y + 1.f }, 0);
        if (taken != nullptr)
            *taken = answer;
        const std::vector<std::string> lines = ZarnTest::linesOf(log.text());
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == "<HTML><HEAD></HEAD><BODY>")
                return std::vector<std::string>(lines.begin() + long(i), lines.end());
        return {};
    }

    ViewRig::ControlTestEditor editor;
    KT_ViewControl* pane = nullptr;
    NamedPicture* picture = nullptr;
};

std::string pictureRule(int width, int height, const std::string& image)
{
    return "DIV.image_map {display:block; width:" + std::to_string(width)
        + "px; height:" + std::to_string(height) + "px; background:url(" + image
        + ".jpg); position:relative; margin:2px auto 2px auto;}";
}

const std::string kAnchorRule = "a.HotSpot { display:block;width: 24px; height: 24px; "
                                "background:url(HotSpot.png); padding-top:2px; overflow:visible; }";

std::string positionRule(const std::string& name, int left, int top, int width, int height)
{
    return "#hotspot_" + name + " { display:block; left: " + std::to_string(left)
        + "px; top: " + std::to_string(top) + "px; width: " + std::to_string(width) + "px; height: "
        + std::to_string(height) + "px; padding-top:2px; overflow:hidden; position:absolute;}";
}

std::string anchorLine(const std::string& name)
{
    return "\t<DIV id=\"hotspot_" + name + "\"><a class=\"HotSpot\" rel=\"{content:'tipContainer_"
        + name + "',position:-1}\"></a></DIV>";
}

std::vector<std::string> tipLines(const std::string& name)
{
    return { "\t<DIV id=\"tipContainer_" + name + "\" class=\"tipContainer\">",
        "\t\t<H3>" + name + "</H3>", "\t\tsome text about " + name, "\t</DIV>" };
}

BOOST_AUTO_TEST_SUITE(Hotspot)

BOOST_AUTO_TEST_CASE(one_click_exports_every_hotspot_under_the_parents_picture)
{
    HotspotEditor h({ 0.f, 0.f, 300.f, 200.f });
    h.givePicture("panelshot");
    KT_View_Hotspot* first = h.addHotspot("Cutoff", { 10.f, 20.f, 24.f, 24.f }, h.pane);
    h.addHotspot("Reso", { 50.f, 60.f, 30.f, 16.f }, h.pane);
    h.open();

    // Clicking the second would give the same page: every hotspot answers the broadcast, the
    // clicked one included.
    bool taken = false;
    const std::vector<std::string> page = h.click(*first, &taken);
    BOOST_TEST(taken);
    std::vector<std::string> expected = { "<HTML><HEAD></HEAD><BODY>", "<style type=\"text/css\">",
        pictureRule(300, 200, "panelshot"), kAnchorRule, positionRule("Cutoff", 10, 20, 24, 24),
        positionRule("Reso", 50, 60, 30, 16), "</style>", "<DIV class=\"image_map\">",
        anchorLine("Cutoff"), anchorLine("Reso"), "</DIV>" };
    for (const char* name : { "Cutoff", "Reso" })
        for (const std::string& line : tipLines(name))
            expected.push_back(line);
    BOOST_REQUIRE(page.size() >= expected.size());
    const std::vector<std::string> head(page.begin(), page.begin() + long(expected.size()));
    BOOST_TEST(head == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(positions_are_truncated_and_relative_to_the_parent)
{
    struct Case {
        float paneX, paneY, x, y, w, h;
        int left, top, width, height;
    };
    const Case cases[] = {
        { 0.f, 0.f, 12.7f, 30.2f, 24.f, 24.f, 12, 30, 24, 24 },
        { 100.f, 40.f, 112.7f, 45.9f, 24.5f, 10.9f, 12, 5, 24, 10 },
        { 0.f, 0.f, 0.f, 0.f, 6.f, 6.f, 0, 0, 6, 6 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("hotspot at " << c.x << ", " << c.y << " in pane at " << c.paneX)
        {
            HotspotEditor h({ c.paneX, c.paneY, 300.f, 200.f });
            KT_View_Hotspot* spot = h.addHotspot("Spot", { c.x, c.y, c.w, c.h }, h.pane);
            h.open();
            const std::vector<std::string> page = h.click(*spot);
            BOOST_TEST(ViewManTest::anyLineHas(
                page, positionRule("Spot", c.left, c.top, c.width, c.height)));
        }
    }
}

BOOST_AUTO_TEST_CASE(the_picture_is_named_after_the_parents_graphic_else_the_hotspot)
{
    // A parent without a picture: the parent's size, the hotspot's own name.
    HotspotEditor bare({ 0.f, 0.f, 300.f, 200.f });
    KT_View_Hotspot* spot = bare.addHotspot("Filter", { 10.f, 20.f, 24.f, 24.f }, bare.pane);
    bare.open();
    std::vector<std::string> page = bare.click(*spot);
    BOOST_REQUIRE(page.size() >= 3);
    BOOST_TEST(page[2] == pictureRule(300, 200, "Filter"));

    // Without a parent: its own size and name, and the head alone (no broadcast answers).
    HotspotEditor lone({ 0.f, 0.f, 300.f, 200.f });
    lone.open(); // the editor owns its pane (an empty one here)
    KT_View_Hotspot orphan(&lone.editor.viewMan, { 5.f, 6.f, 40.5f, 20.f });
    orphan.setName("Orphan");
    orphan.setEditFlag(false);
    page = lone.click(orphan);
    const std::vector<std::string> expected
        = { "<HTML><HEAD></HEAD><BODY>", "<style type=\"text/css\">", pictureRule(40, 20, "Orphan"),
              kAnchorRule, "</style>", "<DIV class=\"image_map\">", "</DIV>" };
    BOOST_TEST(page == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(in_edit_mode_a_click_is_the_editors_and_writes_no_page)
{
    HotspotEditor h({ 0.f, 0.f, 300.f, 200.f });
    KT_View_Hotspot* spot = h.addHotspot("Spot", { 10.f, 20.f, 24.f, 24.f }, h.pane);
    h.open();
    h.editor.viewMan.getEditRoot()->setEditFlag(true);
    BOOST_REQUIRE(spot->isInEditMode());
    BOOST_TEST(h.click(*spot).empty());
    // The page comes back once edit mode is left.
    h.editor.viewMan.getEditRoot()->setEditFlag(false);
    BOOST_TEST(!h.click(*spot).empty());
}

BOOST_AUTO_TEST_CASE(names_and_the_image_folder_cannot_inject_markup)
{
    HotspotEditor h({ 0.f, 0.f, 300.f, 200.f });
    KT_View_Hotspot* spot = h.addHotspot("a<b>\"c\"&d", { 10.f, 20.f, 24.f, 24.f }, h.pane);
    h.open();
    KT_View_Hotspot::setImageBaseAddress("https://help.example/img/<x>/");
    const std::vector<std::string> page = h.click(*spot);
    const std::string name = "a&lt;b&gt;&quot;c&quot;&amp;d";
    BOOST_TEST(
        ViewManTest::anyLineHas(page, "url(https://help.example/img/&lt;x&gt;/" + name + ".jpg)"));
    BOOST_TEST(ViewManTest::anyLineHas(
        page, "background:url(https://help.example/img/&lt;x&gt;/HotSpot.png);"));
    BOOST_TEST(ViewManTest::anyLineHas(page, anchorLine(name)));
    BOOST_TEST(ViewManTest::anyLineHas(page, "\t\t<H3>" + name + "</H3>"));
    for (const std::string& line : page)
        BOOST_TEST(line.find("<b>") == std::string::npos, line);
}

BOOST_AUTO_TEST_CASE(the_page_file_holds_the_logged_page_or_is_left_alone)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(ZarnTest::home()) / "hotspot_pages";
    fs::create_directories(folder);
    const fs::path file = folder / "help.html";
    {
        std::ofstream old(file);
        old << "old page\n";
    }
    HotspotEditor h({ 0.f, 0.f, 300.f, 200.f });
    KT_View_Hotspot* spot = h.addHotspot("Spot", { 10.f, 20.f, 24.f, 24.f }, h.pane);
    h.open();

    KT_View_Hotspot::setPageFile(file.string());
    const std::vector<std::string> page = h.click(*spot);
    BOOST_REQUIRE(!page.empty());
    const std::vector<std::string> written = ZarnTest::linesOf(ZarnTest::readFile(file.string()));
    BOOST_TEST(written == page, boost::test_tools::per_element());
    BOOST_TEST(!fs::exists(file.string() + ".tmp"));

    // A folder that is not there: the click still logs the page, reports the failure and leaves
    // nothing behind.
    const fs::path missing = folder / "nowhere" / "help.html";
    KT_View_Hotspot::setPageFile(missing.string());
    ZarnTest::LogCapture log;
    BOOST_TEST(!spot->writePage());
    BOOST_TEST(log.contains("Hotspot page not written"));
    BOOST_TEST(!fs::exists(missing.parent_path()));
    BOOST_TEST(ZarnTest::linesOf(ZarnTest::readFile(file.string())) == page,
        boost::test_tools::per_element());
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace HotspotTest
