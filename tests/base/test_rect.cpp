// The editor's rectangle: its set operations, rounding, point bounds, alignment and edit handles.

#include "KT_View/KT_Rect.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <ostream>

namespace {

bool sameRect(const KT_Rect& a, const KT_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

std::string rectText(const KT_Rect& r)
{
    return "{" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w)
        + ", " + std::to_string(r.h) + "}";
}

struct HandleCase {
    KT_Rect rect;
    KT_Point point;
    int32_t handle;
};

std::ostream& operator<<(std::ostream& out, const HandleCase& c)
{
    return out << rectText(c.rect) << " at (" << c.point.x << ", " << c.point.y << ")";
}

// {0, 0, 100, 50} has handles of 7 (half 3); {0, 0, 10, 10} of 5 (half 2).
const HandleCase kHandleCases[] = {
    { { 0, 0, 100, 50 }, { 50, 48 }, KT_Rect::kBottom },
    { { 0, 0, 100, 50 }, { 50, 25 }, KT_Rect::kNoHandle },
    { { 0, 0, 100, 50 }, { 0, 0 }, KT_Rect::kTopLeft },
    { { 0, 0, 100, 50 }, { 50, 0 }, KT_Rect::kTop },
    { { 0, 0, 100, 50 }, { 100, 7 }, KT_Rect::kTopRight },
    { { 0, 0, 100, 50 }, { 97, 25 }, KT_Rect::kRight },
    { { 0, 0, 100, 50 }, { 100, 50 }, KT_Rect::kBottomRight },
    { { 0, 0, 100, 50 }, { 3, 47 }, KT_Rect::kBottomLeft },
    { { 0, 0, 100, 50 }, { 0, 22 }, KT_Rect::kLeft },
    // Just past the middle handle's range on the top edge, and outside the rectangle.
    { { 0, 0, 100, 50 }, { 55, 2 }, KT_Rect::kNoHandle },
    { { 0, 0, 100, 50 }, { 150, 25 }, KT_Rect::kNoHandle },
    { { 0, 0, 10, 10 }, { 0, 0 }, KT_Rect::kTopLeft },
    // On a small rectangle the handles overlap: the bottom-middle test runs first.
    { { 0, 0, 10, 10 }, { 5, 10 }, KT_Rect::kBottom },
    { { 0, 0, 10, 10 }, { 10, 5 }, KT_Rect::kRight },
};

struct AlignCase {
    int32_t code;
    KT_Rect expected;
};

std::ostream& operator<<(std::ostream& out, const AlignCase& c)
{
    return out << "code " << c.code;
}

// A 10 x 4 rectangle at (1, 2) against {100, 200, 50, 30}.
const AlignCase kAlignCases[] = {
    { 0, { 1, 2, 10, 4 } },
    { 15, { 100, 213, 10, 4 } },
    { 1 * 6 + 1, { 90, 196, 10, 4 } },
    { 3 * 6 + 0, { 120, 2, 10, 4 } },
    { 4 * 6 + 4, { 140, 226, 10, 4 } },
    { 5 * 6 + 5, { 150, 230, 10, 4 } },
    // Choices past 5 keep the coordinate; a negative code keeps both.
    { 6 * 6 + 2, { 1, 200, 10, 4 } },
    { -1, { 1, 2, 10, 4 } },
};

} // namespace

BOOST_AUTO_TEST_SUITE(EditorRect)

BOOST_DATA_TEST_CASE(a_point_hits_the_handle_its_position_names, kHandleCases, c)
{
    BOOST_TEST(c.rect.handleAt(c.point) == c.handle);
}

BOOST_DATA_TEST_CASE(alignment_moves_without_resizing, kAlignCases, c)
{
    KT_Rect r { 1, 2, 10, 4 };
    r.alignTo(KT_Rect { 100, 200, 50, 30 }, c.code);
    BOOST_TEST(sameRect(r, c.expected), rectText(r) << " expected " << rectText(c.expected));
}

BOOST_AUTO_TEST_CASE(intersection_union_and_inclusion)
{
    KT_Rect a { 0, 0, 10, 10 };
    a.intersect(KT_Rect { 5, -5, 10, 10 });
    BOOST_TEST(sameRect(a, KT_Rect { 5, 0, 5, 5 }), rectText(a));

    // Apart along one axis only: no overlap, so no area at all.
    KT_Rect apart { 0, 0, 10, 10 };
    apart.intersect(KT_Rect { 20, 0, 10, 10 });
    BOOST_TEST(apart.w == 0.f);
    BOOST_TEST(apart.h == 0.f);

    KT_Rect u { 0, 0, 10, 10 };
    u.unite(KT_Rect { -5, 20, 10, 5 });
    BOOST_TEST(sameRect(u, KT_Rect { -5, 0, 15, 25 }), rectText(u));

    KT_Rect grown { 0, 0, 10, 10 };
    grown.include(KT_Point { 15, -3 });
    BOOST_TEST(sameRect(grown, KT_Rect { 0, -3, 15, 13 }), rectText(grown));

    const KT_Rect edges { 0, 0, 10, 10 };
    BOOST_TEST(edges.contains(KT_Point { 10, 10 }));
    BOOST_TEST(edges.contains(KT_Point { 0, 0 }));
    BOOST_TEST(!edges.contains(KT_Point { 10.01f, 5 }));
}

BOOST_AUTO_TEST_CASE(corners_points_and_rounding)
{
    const KT_Rect r { 1, 2, 3, 4 };
    const KT_RectCorners c = r.toCorners();
    BOOST_TEST((c.x1 == 1 && c.y1 == 2 && c.x2 == 4 && c.y2 == 6));
    BOOST_TEST(sameRect(KT_Rect::fromCorners(1, 2, 4, 6), r));
    BOOST_TEST(sameRect(KT_Rect::fromPoints({ 4, 2 }, { 1, 6 }), r));

    KT_Rect out { -1.5f, 0.25f, 2.0f, 1.5f };
    out.roundOut(); // far edges 0.5 and 1.75 round up
    BOOST_TEST(sameRect(out, KT_Rect { -2, 0, 3, 2 }), rectText(out));

    KT_Rect whole { 2.5f, -0.5f, 0.49f, -2.5f };
    whole.roundToWhole(); // halves upwards
    BOOST_TEST(sameRect(whole, KT_Rect { 3, 0, 0, -2 }), rectText(whole));
}

BOOST_AUTO_TEST_CASE(point_bounds_skip_the_contour_break)
{
    const KT_Point points[] = { { 0, 0 }, { 10, 5 }, kPathBreak, { 4, 20 } };
    KT_Rect r;
    r.boundsOfPoints(points, 4);
    BOOST_TEST(sameRect(r, KT_Rect { 0, 0, 10, 20 }), rectText(r));

    // The first two points are ordered whichever comes first.
    const KT_Point reversed[] = { { 10, 5 }, { 0, 0 } };
    r.boundsOfPoints(reversed, 2);
    BOOST_TEST(sameRect(r, KT_Rect { 0, 0, 10, 5 }), rectText(r));

    KT_Rect kept { 1, 2, 3, 4 };
    kept.boundsOfPoints(points, 1);
    kept.boundsOfPoints(nullptr, 4);
    BOOST_TEST(sameRect(kept, KT_Rect { 1, 2, 3, 4 }), rectText(kept));
}

BOOST_AUTO_TEST_CASE(a_rectangle_logs_its_label_and_values)
{
    ZarnTest::LogCapture log;
    KT_Rect { 1.0f, 2.5f, 3.0f, 4.0f }.log("bounds");
    // The log prints %f with two decimals.
    BOOST_TEST(log.text() == "bounds: 1.00 2.50 3.00 4.00\n");
}

BOOST_AUTO_TEST_SUITE_END()
