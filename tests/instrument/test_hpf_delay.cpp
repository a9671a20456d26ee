// The high-pass module's interpolated-delay render (Model value 4): dry pass-through, the static
// comb at zero sweep against a reference read of the input, the silent low-rate case, restarts,
// and selectors outside the rows.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "HPFRenderRig.h"

#include "KantilFrame/Math/KT_Math.h"
#include "Projects/Zarn/HighPass/KT_ZarnHPF.h"
#include "tests/support/TestNumbers.h"

#include <cmath>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;
using TestNumbers::kRate;

namespace {

const KT_ProcessCallback kDelayRender = &KT_ZarnHPF::processDelay;
const float kTaps[6]
    = { -0.019523559f, 0.019912209f, -0.06288439f, 0.06216538f, -0.11002313f, 0.10745242f };
constexpr int32_t kRateRow = 2;

std::function<float(int32_t)> delayTone()
{
    return [](int32_t i) {
        return float(0.6 * std::sin(2.0 * M_PI * 190.0 * i / kRate)
            + 0.3 * std::sin(2.0 * M_PI * 47.0 * i / kRate));
    };
}

HPFRenderRig delayRig(float fmDepth, float res, float rate)
{
    HPFRenderRig rig(kRate);
    rig.params.Model = 4;
    rig.params.Freq = 77.0f;
    rig.params.FMDpt = fmDepth;
    rig.params.Res = res;
    rig.params.delayModSource[0] = kRateRow;
    rig.setRow(kRateRow, rate);
    return rig;
}

/** The input delayed by a fractional number of samples (zero before the first sample). */
double delayedInput(const std::function<float(int32_t)>& input, int32_t j, double distance)
{
    const double whole = std::floor(distance);
    const double fraction = distance - whole;
    const auto at = [&](int32_t k) { return k < 0 ? 0.0 : double(input(k)); };
    const int32_t k = j - int32_t(whole);
    return at(k) + (at(k - 1) - at(k)) * fraction;
}

} // namespace

BOOST_AUTO_TEST_SUITE(HPFDelayRender)

// Fewer than one tap (|FMDpt| below 20) leaves the newest sample alone: the output is the input.
BOOST_DATA_TEST_CASE(NoTapsPassesInput, bdata::make({ 0.0f, 19.9f, -19.9f }), depth)
{
    auto rig = delayRig(depth, 50.0f, 0.0f);
    const auto input = delayTone();
    const auto out = rig.run(kDelayRender, 2048, input, input);
    for (int32_t j = 0; j < 2048; ++j)
        BOOST_TEST_REQUIRE(out[size_t(j)] == input(j));
}

// Without sweep (Res 0) the taps stay where the restart put them: a static comb whose output is
// the mean of the input and n fractional reads of it, n = |FMDpt| 6 / 120.
BOOST_DATA_TEST_CASE(StaticCombMatchesReference,
    bdata::make({ 20.0f, 60.0f, -100.0f, 120.0f }) * bdata::make({ 0.0f, 0.2f }), depth, rate)
{
    auto rig = delayRig(depth, 0.0f, rate);
    const auto input = delayTone();
    const auto out = rig.run(kDelayRender, 4096, input, input);
    const int32_t n = int32_t(std::fabs(depth) * 6.0f / 120.0f);
    const double w = KT_math::NoteToFrequency(64.0f * rate + 76.0f) / kRate;
    double distance[6];
    for (int32_t k = 0; k < n; ++k) {
        const double start = double(77.0f - 30.0f) * kTaps[k] * 0.05 + (kTaps[k] < 0 ? 1.0 : 0.0);
        distance[k] = (start - std::floor(start)) / w;
    }
    for (int32_t j = 0; j < 4096; ++j) {
        double sum = input(j);
        for (int32_t k = 0; k < n; ++k)
            sum += delayedInput(input, j, distance[k]);
        BOOST_TEST_REQUIRE(std::fabs(out[size_t(j)] - sum / (n + 1)) < 2e-5);
    }
}

// A rate at or below 40 Hz (and a rate that is not a number) writes nothing to the output row.
BOOST_DATA_TEST_CASE(LowRateLeavesOutputUntouched, bdata::make({ -1.0f, -0.45f, NAN }), rate)
{
    auto rig = delayRig(120.0f, 50.0f, rate);
    std::fill(rig.row(0), rig.row(0) + 64, 0.25f);
    for (int32_t j = 0; j < 64; ++j)
        rig.row(HPFRenderRig::kInputBus)[j] = 0.5f;
    rig.call(kDelayRender);
    for (int32_t j = 0; j < 64; ++j)
        BOOST_TEST(rig.row(0)[j] == 0.25f);
}

// A sweeping comb keeps its taps inside [0, 1] and its output within the input's range.
BOOST_DATA_TEST_CASE(SweepStaysInRange, bdata::make({ -0.3f, 0.0f, 0.9f }), rate)
{
    auto rig = delayRig(120.0f, 100.0f, rate);
    const auto input = delayTone();
    const auto out = rig.run(kDelayRender, 64 * 400, input, input);
    for (const float v : out)
        BOOST_TEST_REQUIRE(std::fabs(v) <= 0.9f + 1e-5f);
    for (int32_t k = 0; k < 6; ++k) {
        BOOST_TEST(rig.voice().delay.tapPosition[k] >= 0.0f);
        BOOST_TEST(rig.voice().delay.tapPosition[k] <= 1.0f);
    }
}

// A gate-on restarts the line: after the note start the output no longer carries the old input.
BOOST_AUTO_TEST_CASE(NoteStartRestartsLine)
{
    auto rig = delayRig(120.0f, 0.0f, 0.0f);
    const auto one = [](int32_t) { return 1.0f; };
    rig.run(kDelayRender, 1024, one, one);
    rig.voice().noteStarted = 1;
    const auto out = rig.run(
        kDelayRender, 64, [](int32_t) { return 0.0f; }, [](int32_t) { return 0.0f; });
    for (const float v : out)
        BOOST_TEST(v == 0.0f);
    BOOST_TEST(rig.voice().noteStarted == 0);
}

// A selector outside the rows reads 0 (the rate of note 76) instead of memory past the rows.
BOOST_DATA_TEST_CASE(SelectorOutsideRowsReadsZero, bdata::make({ -4, 8, 70000 }), selector)
{
    auto inRange = delayRig(120.0f, 0.0f, 0.0f);
    auto outside = delayRig(120.0f, 0.0f, 0.0f);
    outside.params.delayModSource[0] = selector;
    for (int32_t r = 0; r < HPFRenderRig::kModRows; ++r)
        outside.setRow(r, 0.5f);
    const auto input = delayTone();
    const auto expected = inRange.run(kDelayRender, 1024, input, input);
    const auto got = outside.run(kDelayRender, 1024, input, input);
    BOOST_TEST(got == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_SUITE_END()
