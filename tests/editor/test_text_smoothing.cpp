// Text as the "Text Antialiasing" preference says: with "YES" (and with nothing stored, its
// default) a label's strokes carry grey levels between the text's colour and the background's,
// with "NO" the label holds the two colours only.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

namespace {

/** A page holding one label with short texts whose strokes thin out at small sizes. */
constexpr const char* kSmoothTextSkin
    = "CONTROL type='Pane' name='SmoothPage' bounds='0 0 240 60' parent='root'\n"
      "CONTROL type='Label' name='SmoothLabel' bounds='10 10 200 30' parent='SmoothPage'\n"
      "PROPERTY control='SmoothLabel' name='FontSize' id='0' value='13'\n"
      "PROPERTY control='SmoothLabel' name='labeltext' id='0' value='Osc 1 Drift On'\n";

/** An editor opened on the skin above under a product name of the case's own (each keeps its
 *  own preference records). */
struct SmoothTextEditor {
    explicit SmoothTextEditor(const std::string& product)
    {
        static int folders = 0;
        const std::string scripts
            = ZarnTest::home() + "/smooth-text-" + std::to_string(++folders) + "/Scripts/";
        std::filesystem::create_directories(scripts);
        std::ofstream(scripts + product + ".txt") << kSmoothTextSkin;
        viewMan = std::make_unique<ViewRig::RigViewMan>(&view);
        KT_PluginInfo info;
        std::memset(info.productName, 0, sizeof info.productName);
        std::strncpy(info.productName, product.c_str(), sizeof info.productName - 1);
        viewMan->setPluginInfo(info);
        viewMan->setFolder(KT_ViewMan::kScripts, scripts.c_str());
        KT_Rect area { 0.f, 0.f, 10.f, 10.f };
        BOOST_REQUIRE(viewMan->initialize(area));
        if (viewMan->isEditMode())
            viewMan->setEditMode(false);
        label = findControlByName(viewMan->getRootControl(), "SmoothLabel");
        BOOST_REQUIRE(label != nullptr);
    }
    ~SmoothTextEditor()
    {
        viewMan->shutdown();
        view.releaseConnections();
    }
    SmoothTextEditor(const SmoothTextEditor&) = delete;
    SmoothTextEditor& operator=(const SmoothTextEditor&) = delete;

    /** The distinct colours inside the label's rectangle after a redraw of the editor. */
    std::set<uint32_t> labelColours()
    {
        viewMan->redrawAll();
        const KT_AGG_Context* context = viewMan->getContext();
        BOOST_REQUIRE(context != nullptr);
        BOOST_REQUIRE(context->getPixels() != nullptr);
        const KT_Rect r = label->getBounds();
        const float scale = context->getScale();
        const int x0 = int(std::ceil(r.x * scale));
        const int y0 = int(std::ceil(r.y * scale));
        const int x1 = std::min(context->getWidth(), int(std::floor((r.x + r.w) * scale)));
        const int y1 = std::min(context->getHeight(), int(std::floor((r.y + r.h) * scale)));
        std::set<uint32_t> colours;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                colours.insert(context->getPixels()[size_t(y) * size_t(context->getWidth())
                                   + size_t(x)]
                    | 0xFF000000u);
        return colours;
    }

    ViewRig::RigAudioMan audio;
    ViewRig::RigView view { audio };
    std::unique_ptr<ViewRig::RigViewMan> viewMan;
    KT_ViewControl* label = nullptr;
};

} // namespace

BOOST_AUTO_TEST_SUITE(TextSmoothing)

BOOST_AUTO_TEST_CASE(labels_are_smooth_unless_the_preference_says_no)
{
    struct Case {
        const char* stored; // null: nothing stored
        bool smooth;
    };
    const Case cases[] = { { nullptr, true }, { "YES", true }, { "NO", false } };
    int product = 0;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("Text Antialiasing " << (c.stored != nullptr ? c.stored : "unset"))
        {
            SmoothTextEditor e("SmoothText" + std::to_string(++product));
            if (c.stored != nullptr)
                e.viewMan->setPreference("AllViews", "Text Antialiasing", c.stored, 0, 1, false);
            BOOST_REQUIRE(e.viewMan->prefersSmoothText() == c.smooth);
            const std::set<uint32_t> colours = e.labelColours();
            // Background and text colour alone when off; smooth strokes pass through many
            // levels between them.
            if (c.smooth)
                BOOST_TEST(colours.size() > 8u, colours.size() << " colours");
            else
                BOOST_TEST(colours.size() == 2u, colours.size() << " colours");
        }
    }
}

BOOST_AUTO_TEST_CASE(switching_the_preference_redraws_the_text_the_other_way)
{
    SmoothTextEditor e("SmoothTextSwitch");
    e.viewMan->setPreference("AllViews", "Text Antialiasing", "NO", 0, 1, false);
    const size_t sharp = e.labelColours().size();
    e.viewMan->setPreference("AllViews", "Text Antialiasing", "YES", 0, 1, false);
    const size_t smooth = e.labelColours().size();
    BOOST_TEST(sharp == 2u);
    BOOST_TEST(smooth > 8u);
}

BOOST_AUTO_TEST_SUITE_END()
