// The popup's look of an item's state: a check mark beside checked items, greyed text (and
// mark) for disabled ones, both together on a disabled checked item.

#include "KT_Editor/Window/KT_MenuTable.h"
#include "KT_Editor/Window/KT_PopupMenu.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "tests/editor/ViewInterfaceRig.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

/** The brightest green of the picture's pixels in columns [x0, x1) of rows [y0, y1). */
uint32_t popupEdgeBrightest(const uint32_t* pixels, int stride, int x0, int x1, int y0, int y1)
{
    uint32_t best = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            best = std::max(best, (pixels[size_t(y) * size_t(stride) + size_t(x)] >> 8) & 0xFFu);
    return best;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PopupItemLook)

BOOST_AUTO_TEST_CASE(checked_items_show_the_mark_and_disabled_ones_are_greyed)
{
    struct Case {
        const char* text;
        uint32_t flags;
        bool mark;
        bool grey;
    };
    // The same text for every row, so only the state can make rows differ.
    const std::vector<Case> cases = {
        { "Item", 0, false, false },
        { "Item", kMenuChecked, true, false },
        { "Item", kMenuDisabled, false, true },
        { "Item", kMenuChecked | kMenuDisabled, true, true },
    };
    KT_ViewMan viewMan(nullptr);
    viewMan.registerBuiltIns();
    viewMan.setEditorSize(400.f, 300.f);
    viewMan.clearControls();
    auto* owner = new ViewRig::RecordingControl(&viewMan, "owner", 0);
    owner->setBounds({ 10.f, 10.f, 50.f, 20.f });
    viewMan.getRootPane()->addChildControl(owner, 0xFFFFFFFFu, false);
    viewMan.beginMenu(owner, { 0.f, 0.f }, 0);
    for (size_t i = 0; i < cases.size(); ++i)
        viewMan.addMenuItem(0, int32_t(i) + 1, cases[i].text, 0, cases[i].flags, nullptr);

    KT_PopupMenu popup(nullptr, nullptr);
    popup.layout(viewMan, 0);
    BOOST_REQUIRE_EQUAL(popup.rowCount(), int(cases.size()));
    popup.hover(-1);
    const uint32_t* pixels = nullptr;
    int w = 0, h = 0, stride = 0;
    popup.picture(pixels, w, h, stride);
    BOOST_REQUIRE(pixels != nullptr);

    // Each row's extent from the popup's own hit test; the mark lies in columns 6..21, the text
    // from 44.
    std::vector<uint32_t> markInk, textInk;
    for (size_t i = 0; i < cases.size(); ++i) {
        int top = -1, bottom = -1;
        for (int y = 0; y < h; ++y)
            if (popup.rowAt(10, y) == int(i)) {
                top = top < 0 ? y : top;
                bottom = y + 1;
            }
        BOOST_REQUIRE_GT(bottom - top, 12);
        // (Inside the row, clear of the popup's edge above the first row.)
        markInk.push_back(popupEdgeBrightest(pixels, stride, 6, 22, top + 2, bottom - 2));
        textInk.push_back(popupEdgeBrightest(pixels, stride, 44, w - 24, top + 2, bottom - 2));
    }
    // The body (the unmarked, plain row's mark column) is the darkest any row is.
    const uint32_t body = markInk[0];
    for (size_t i = 0; i < cases.size(); ++i) {
        BOOST_TEST_CONTEXT("row " << i)
        {
            // Greyed ink is clearly darker than the plain text, and clearly lighter than the body.
            BOOST_TEST((cases[i].grey ? textInk[i] + 40u < textInk[0] : textInk[i] == textInk[0]));
            BOOST_TEST(textInk[i] > body + 40u);
            BOOST_TEST((markInk[i] > body + 40u) == cases[i].mark);
            if (cases[i].mark)
                BOOST_TEST(markInk[i] <= textInk[i] + 8u); // the mark in the row's ink
        }
    }
    BOOST_TEST(markInk[3] + 40u < markInk[1]); // a disabled mark is greyed too
    viewMan.endMenu();
    viewMan.shutdown();
}

BOOST_AUTO_TEST_SUITE_END()
