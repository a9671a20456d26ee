// The stylised band shapes of the equaliser views, read back from curves drawn on a baseline of
// 0: where each shape starts and ends, the step of its parameter, its levels; the clamps that
// keep every shape on its array whatever the arguments; and the scaled variant at twice the size.

#include "KT_Editor/Controls/Graphs/KT_EQCurves.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace EQCurveTests {

constexpr int32_t kN = 101;

using FixedShape = void (*)(KT_Point*, int32_t, float, float, float);
using ScaledShape = void (*)(KT_Point*, int32_t, float, float, float, float, float);

/** The y offsets a fixed shape adds to a flat curve of `count` points. */
std::vector<float> offsets(FixedShape shape, float p, float g, float q, int32_t count = kN)
{
    std::vector<KT_Point> pts(static_cast<size_t>(count));
    KT_EQCurves::resetCurve(pts.data(), count, 0.f, 0.f);
    shape(pts.data(), count, p, g, q);
    std::vector<float> out;
    for (const KT_Point& pt : pts)
        out.push_back(pt.y);
    return out;
}

/** The bell step's parameter for a value of the step (its inverse). */
float bellParameter(float b)
{
    return std::sqrt(std::acos(1.f - 2.f * b) / 3.14159265f);
}

int32_t firstTouched(const std::vector<float>& y)
{
    for (size_t i = 0; i < y.size(); ++i)
        if (y[i] != 0.f)
            return int32_t(i);
    return -1;
}

int32_t lastTouched(const std::vector<float>& y)
{
    for (size_t i = y.size(); i-- > 0;)
        if (y[i] != 0.f)
            return int32_t(i);
    return -1;
}

BOOST_AUTO_TEST_SUITE(EQCurves)

BOOST_AUTO_TEST_CASE(the_steps_run_from_zero_to_one)
{
    for (auto step : { &KT_EQCurves::bellStep, &KT_EQCurves::shelfStep }) {
        BOOST_TEST(std::abs(step(0.f)) < 1e-5f);
        BOOST_TEST(std::abs(step(1.f) - 1.f) < 1e-5f);
        float last = step(0.f);
        for (int i = 1; i <= 20; ++i) {
            const float now = step(float(i) / 20.f);
            BOOST_TEST(now > last);
            last = now;
        }
    }
    // The steps ask the sine for -pi/2 ... pi/2 only, where nine powers come close.
    for (float theta : { -1.5707964f, -1.f, -0.3f, 0.f, 0.7f, 1.2f, 1.5707964f })
        BOOST_TEST(std::abs(KT_EQCurves::taylorSine(theta) - std::sin(theta)) < 1e-5f);
}

BOOST_AUTO_TEST_CASE(a_peak_spans_fifty_points_each_side_at_q_0_and_seven_at_q_100)
{
    struct Case {
        float q;
        int32_t halfWidth;
        float step;
    };
    const Case cases[] = { { 0.f, 50, 0.02f }, { 100.f, 7, 0.14f }, { 50.f, 12, 0.08f } };
    const float g = 1000.f;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("q " << c.q)
        {
            const std::vector<float> y = offsets(&KT_EQCurves::addPeak, 50.f, g, c.q);
            BOOST_TEST(firstTouched(y) == 50 - c.halfWidth);
            BOOST_TEST(lastTouched(y) == 50 + c.halfWidth - 1);
            // Full gain at the centre, and the parameter falls by the step per point.
            BOOST_TEST(std::abs(y[50] + g) < 0.01f);
            const float t1 = bellParameter(-y[51] / g);
            const float t2 = bellParameter(-y[52] / g);
            BOOST_TEST(std::abs((1.f - t1) - c.step) < 2e-3f);
            BOOST_TEST(std::abs((t1 - t2) - c.step) < 2e-3f);
            // The left flank climbs towards the centre.
            BOOST_TEST(y[49] < y[48]);
        }
    }
    // A peak near the left end starts its flank part-way: at 10 with q 0 the left flank would
    // start 40 points off the curve, so point 0 sits at t = 40 · 0.02.
    const std::vector<float> y = offsets(&KT_EQCurves::addPeak, 10.f, g, 0.f);
    BOOST_TEST(std::abs(bellParameter(-y[0] / g) - 0.8f) < 2e-3f);
}

BOOST_AUTO_TEST_CASE(band_and_low_passes_have_their_transitions_and_levels)
{
    // Read back: s = the last point of the plateau (or the zero start of the rise), m = the
    // cutoff, at its level, e = the first point back at the baseline after it.
    struct Case {
        const char* what;
        FixedShape shape;
        float q;
        int32_t rise;
        int32_t fall;
        float cutoffAbovePlateau;
    };
    const Case cases[] = {
        { "band-pass q 0", &KT_EQCurves::addBandPass, 0.f, 30, 30, 0.f },
        { "band-pass q 100", &KT_EQCurves::addBandPass, 100.f, 6, 6, 24.f },
        { "low-pass q 0", &KT_EQCurves::addLowPass, 0.f, 30, 30, -6.f },
        { "low-pass q 100", &KT_EQCurves::addLowPass, 100.f, 4, 4, 18.f },
    };
    const float g = 10.f;
    const int32_t c = 50;
    for (const Case& k : cases) {
        BOOST_TEST_CONTEXT(k.what)
        {
            const std::vector<float> y = offsets(k.shape, float(c), g, k.q);
            const bool lowPass = k.shape == &KT_EQCurves::addLowPass;
            const float plateau = -(g + 48.f);
            const float r = k.q / 100.f;
            const float peak = lowPass ? plateau + 6.f - 24.f * r * r : plateau - 24.f * r * r;
            BOOST_TEST(y[size_t(c)] == peak);
            BOOST_TEST(peak - plateau == -k.cutoffAbovePlateau);
            if (lowPass) {
                for (int32_t i = 0; i <= c - k.rise; ++i)
                    BOOST_TEST_REQUIRE(y[size_t(i)] == plateau);
                BOOST_TEST(y[size_t(c - k.rise + 1)] != plateau);
            } else {
                BOOST_TEST(firstTouched(y) == c - k.rise + 1);
            }
            BOOST_TEST(lastTouched(y) == c + k.fall - 1);
        }
    }
}

BOOST_AUTO_TEST_CASE(shelves_hold_full_gain_then_fall_over_their_transition)
{
    // p 20: the low shelf's transition starts at int(p − 20) = 0 at q 0 and int(12.5) = 12 at
    // q 100, and lasts 85 and 18 points.
    struct Case {
        float q;
        int32_t start;
        int32_t length;
    };
    const Case cases[] = { { 0.f, 0, 85 }, { 100.f, 12, 18 } };
    const float g = 1000.f;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("q " << c.q)
        {
            const std::vector<float> low = offsets(&KT_EQCurves::addLowShelf, 20.f, g, c.q);
            for (int32_t i = 0; i < c.start; ++i)
                BOOST_TEST_REQUIRE(low[size_t(i)] == -g);
            BOOST_TEST(low[size_t(c.start)] != -g);
            BOOST_TEST(std::abs(low[size_t(c.start)] + g) < 0.01f);
            BOOST_TEST(lastTouched(low) == c.start + c.length - 1);
            // The high shelf is its mirror: 100 − int(p + 7.5) = 12 at p 80.5.
            const std::vector<float> high = offsets(&KT_EQCurves::addHighShelf, 80.5f, g, c.q);
            for (int32_t i = 0; i < kN; ++i)
                BOOST_TEST_REQUIRE(high[size_t(kN - 1 - i)] == low[size_t(i)]);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_high_pass_mirrors_the_low_pass)
{
    for (float q : { 0.f, 60.f, 100.f }) {
        const std::vector<float> low = offsets(&KT_EQCurves::addLowPass, 30.f, 6.f, q);
        const std::vector<float> high = offsets(&KT_EQCurves::addHighPass, 70.f, 6.f, q);
        for (int32_t i = 0; i < kN; ++i)
            BOOST_TEST_REQUIRE(high[size_t(kN - 1 - i)] == low[size_t(i)]);
    }
}

BOOST_AUTO_TEST_CASE(edges_gain_zero_and_an_empty_rising_half)
{
    // With g = 0 the peak and the shelves change nothing; the filters still draw 48 pixels.
    for (FixedShape shape :
        { &KT_EQCurves::addPeak, &KT_EQCurves::addLowShelf, &KT_EQCurves::addHighShelf })
        BOOST_TEST(firstTouched(offsets(shape, 50.f, 0.f, 30.f)) == -1);
    BOOST_TEST(offsets(&KT_EQCurves::addLowPass, 50.f, 0.f, 0.f)[0] == -48.f);
    BOOST_TEST(offsets(&KT_EQCurves::addHighPass, 50.f, 0.f, 0.f)[100] == -48.f);
    BOOST_TEST(offsets(&KT_EQCurves::addBandPass, 50.f, 0.f, 0.f)[50] == -48.f);
    // A band-pass at 0: no rise, the peak at point 0, the fall over 30 points.
    const std::vector<float> y = offsets(&KT_EQCurves::addBandPass, 0.f, 0.f, 0.f);
    BOOST_TEST(y[0] == -48.f);
    BOOST_TEST(lastTouched(y) == 29);
}

BOOST_AUTO_TEST_CASE(q_outside_its_range_is_clamped_in_both_variants)
{
    // Below −16.7 the peak's width would reach zero and divide by it.
    for (FixedShape shape : { &KT_EQCurves::addPeak, &KT_EQCurves::addLowShelf,
             &KT_EQCurves::addLowPass, &KT_EQCurves::addBandPass }) {
        BOOST_TEST((offsets(shape, 40.f, 8.f, -50.f) == offsets(shape, 40.f, 8.f, 0.f)));
        BOOST_TEST((offsets(shape, 40.f, 8.f, 500.f) == offsets(shape, 40.f, 8.f, 100.f)));
    }
    std::vector<KT_Point> a(kN), b(kN);
    KT_EQCurves::resetCurve(a.data(), kN, 0.f, 0.f);
    KT_EQCurves::resetCurve(b.data(), kN, 0.f, 0.f);
    KT_EQCurves::addPeakScaled(a.data(), kN, 40.f, 8.f, -20.f, 1.f, 1.f);
    KT_EQCurves::addPeakScaled(b.data(), kN, 40.f, 8.f, 0.f, 1.f, 1.f);
    for (int32_t i = 0; i < kN; ++i)
        BOOST_TEST_REQUIRE(a[size_t(i)].y == b[size_t(i)].y);
}

BOOST_AUTO_TEST_CASE(no_shape_writes_off_its_array_or_leaves_a_number)
{
    // Guard points around the array stay as they are; every point stays finite.
    constexpr int32_t kGuard = 8;
    const std::vector<std::function<void(KT_Point*, int32_t, float, float, float)>> shapes = {
        &KT_EQCurves::addPeak,
        &KT_EQCurves::addLowShelf,
        &KT_EQCurves::addHighShelf,
        &KT_EQCurves::addLowPass,
        &KT_EQCurves::addHighPass,
        &KT_EQCurves::addBandPass,
        [](KT_Point* p, int32_t n, float a, float g, float q) {
            for (int32_t kind = -1; kind <= 6; ++kind)
                KT_EQCurves::addBandShapeScaled(p, n, a, g, q, kind, 1.7f, 0.6f);
        },
        // A point count far from 101 · sx drives the peak's parameter far out.
        [](KT_Point* p, int32_t n, float a, float g, float q) {
            for (int32_t kind = 0; kind <= 5; ++kind)
                KT_EQCurves::addBandShapeScaled(p, n, a, g, q, kind, 0.01f, 3.f);
        },
    };
    const float positions[] = { -1.0e30f, -60.f, -1.f, 0.f, 0.5f, 37.f, 99.9f, 100.f, 101.f, 160.f,
        1.0e30f, NAN, INFINITY };
    const float qs[] = { -1.0e9f, -17.f, 0.f, 33.f, 100.f, 1.0e9f, NAN };
    for (int32_t count : { 0, 1, 2, 7, 101, 203 }) {
        for (size_t s = 0; s < shapes.size(); ++s) {
            for (float p : positions) {
                for (float q : qs) {
                    std::vector<KT_Point> buffer(size_t(count + 2 * kGuard), { 7.f, 7.f });
                    KT_Point* pts = buffer.data() + kGuard;
                    KT_EQCurves::resetCurve(pts, count, 0.f, 0.f);
                    shapes[s](pts, count, p, 12.f, q);
                    bool guardsKept = true;
                    for (int32_t i = 0; i < kGuard; ++i)
                        guardsKept = guardsKept && buffer[size_t(i)].y == 7.f
                            && buffer[size_t(kGuard + count + i)].y == 7.f;
                    bool finite = true;
                    for (int32_t i = 0; i < count; ++i)
                        finite = finite && std::isfinite(pts[i].y);
                    BOOST_TEST_CONTEXT(
                        "shape " << s << " count " << count << " p " << p << " q " << q)
                    {
                        BOOST_TEST_REQUIRE(guardsKept);
                        BOOST_TEST_REQUIRE(finite);
                    }
                }
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(the_scaled_variant_at_twice_the_size_doubles_the_shapes)
{
    // 202 points, sx = sy = 2, positions doubled: every second point carries the fixed shape's
    // offset at the same parameter, doubled.
    const int32_t n2 = 2 * kN;
    struct Case {
        const char* what;
        FixedShape fixed;
        ScaledShape scaled;
        float q;
    };
    const Case cases[] = {
        { "peak q 0", &KT_EQCurves::addPeak, &KT_EQCurves::addPeakScaled, 0.f },
        { "peak q 100", &KT_EQCurves::addPeak, &KT_EQCurves::addPeakScaled, 100.f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            const std::vector<float> fixed = offsets(c.fixed, 50.f, 10.f, c.q);
            std::vector<KT_Point> pts(static_cast<size_t>(n2));
            KT_EQCurves::resetCurve(pts.data(), n2, 0.f, 0.f);
            c.scaled(pts.data(), n2, 100.f, 10.f, c.q, 2.f, 2.f);
            // The right flanks (the left ones start their parameter a step apart).
            for (int32_t j = 0; j < 20; ++j)
                BOOST_TEST_REQUIRE(
                    std::abs(pts[size_t(100 + 2 * j)].y - 2.f * fixed[size_t(50 + j)]) < 0.05f);
        }
    }
    // The filters' plateau and peak follow sy: 48 + g pixels, doubled.
    std::vector<KT_Point> pts(static_cast<size_t>(n2));
    KT_EQCurves::resetCurve(pts.data(), n2, 0.f, 0.f);
    KT_EQCurves::addLowPassScaled(pts.data(), n2, 150.f, 4.f, 0.f, 2.f, 2.f);
    BOOST_TEST(pts[0].y == -2.f * 52.f);
    // The scaled high-pass mirrors around index N, which it skips: the plateau ends at N − 1.
    KT_EQCurves::resetCurve(pts.data(), n2, 0.f, 0.f);
    KT_EQCurves::addHighPassScaled(pts.data(), n2, 20.f, 4.f, 0.f, 2.f, 2.f);
    BOOST_TEST(pts[size_t(n2 - 1)].y == -2.f * 52.f);
    BOOST_TEST(pts[0].y == 0.f);
    // A scale that is not a positive number leaves the curve alone.
    KT_EQCurves::resetCurve(pts.data(), n2, 0.f, 0.f);
    for (float bad : { 0.f, -1.f, NAN }) {
        KT_EQCurves::addPeakScaled(pts.data(), n2, 50.f, 10.f, 0.f, bad, 1.f);
        KT_EQCurves::addBandShapeScaled(pts.data(), n2, 50.f, 10.f, 0.f, 0, 1.f, bad);
    }
    for (const KT_Point& pt : pts)
        BOOST_TEST_REQUIRE(pt.y == 0.f);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace EQCurveTests
