// Band-limited step and ramp residual tables, and the edge corrections built on them.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "support/AnalogOscRig.h"

#include "ObjectLibrary/DSP/KT_BlepCorrection.h"
#include "ObjectLibrary/DSP/KT_BlepTable.h"
#include "Projects/Zarn/Oscillator/KT_OscEdgeEvents.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscDiagnostics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <thread>
#include <vector>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

constexpr int32_t kCentre = KT_BlepTable::kSize / 2;

struct FactorCase {
    int32_t factor;
    float centreValue; ///< magnitude of the two elements next to the edge
};

std::ostream& operator<<(std::ostream& os, const FactorCase& c)
{
    return os << "factor " << c.factor;
}

const FactorCase kFactors[] = { { 1, 0.9929686f }, { 2, 0.9964843f }, { 4, 0.9982422f } };

/** A ring of 256 floats, zeroed. */
std::vector<float> ring()
{
    return std::vector<float>(256, 0.0f);
}

} // namespace

BOOST_AUTO_TEST_SUITE(OscBlepTables)

BOOST_DATA_TEST_CASE(StepResidualIsAnAntisymmetricBandLimitedStep, bdata::make(kFactors), c)
{
    const KT_BlepTable& table = KT_BlepTable::stepResidual(c.factor);
    BOOST_TEST(table.oversampling == c.factor);
    BOOST_TEST(table.halfLength == 128);
    BOOST_TEST(table.resolution == 128);
    // Tap 127 at phase 127 just before the edge, tap 128 at phase 0 just after it.
    BOOST_TEST(std::fabs(table.at(127, 127) - c.centreValue) < 2e-5f);
    BOOST_TEST(std::fabs(table.at(128, 0) + c.centreValue) < 2e-5f);
    for (int32_t i = 0; i < KT_BlepTable::kSize; ++i)
        BOOST_REQUIRE_EQUAL(table.values[i], -table.values[KT_BlepTable::kSize - 1 - i]);
    // Zero at both ends, within a sample of each.
    for (int32_t i = 0; i < 128; ++i)
        BOOST_REQUIRE(std::fabs(table.values[i]) < 1e-5f);
    // The residual plus the ideal step from -1 to +1 rises from -1 to +1 with a small overshoot.
    float highest = -2.0f;
    for (int32_t i = 0; i < KT_BlepTable::kSize; ++i) {
        const float step = (i < kCentre ? -1.0f : 1.0f) + table.values[i];
        highest = std::max(highest, step);
        BOOST_REQUIRE(step > -1.2f);
    }
    BOOST_TEST(highest > 1.1f);
    BOOST_TEST(highest < 1.2f);
}

// A second construction of the same step: the running sum of a Blackman-windowed sinc sampled
// 128 times per sample, normalised to a rise from 0 to 1 (twice that, minus twice the ideal
// step). The two constructions agree closely.
BOOST_DATA_TEST_CASE(StepResidualMatchesTheWindowedSincSum,
    bdata::make({ 1, 2 }) ^ bdata::make({ 6e-5, 1.7e-4 }), factor, tolerance)
{
    constexpr double kPi = 3.14159265358979323846;
    const double cutoff = 0.45 / factor;
    std::vector<double> sinc(KT_BlepTable::kSize);
    double total = 0.0;
    for (int32_t n = 0; n < KT_BlepTable::kSize; ++n) {
        const double t = n / 128.0 - 128.0;
        const double x = 2.0 * cutoff * t;
        const double s = x == 0.0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
        const double w
            = 0.42 + 0.5 * std::cos(kPi * t / 128.0) + 0.08 * std::cos(2.0 * kPi * t / 128.0);
        sinc[size_t(n)] = 2.0 * cutoff * s * w;
        total += sinc[size_t(n)];
    }
    const float* table = factor == 1 ? blepResidualOs1() : blepResidualOs2();
    double sum = 0.0;
    double worst = 0.0;
    for (int32_t i = 0; i < KT_BlepTable::kSize; ++i) {
        sum += sinc[size_t(i)];
        const double expected = 2.0 * (sum / total - (i < kCentre ? 0.0 : 1.0));
        worst = std::max(worst, std::fabs(expected - double(table[i])));
    }
    BOOST_TEST(worst < tolerance);
}

BOOST_AUTO_TEST_CASE(DcoTableIsTheFactorTwoStepResidual)
{
    const KT_BlepTable& dco = KT_BlepTable::dcoBlepTable();
    BOOST_TEST(dco.oversampling == 2);
    BOOST_TEST(dco.values == KT_BlepTable::stepResidual(2).values);
    BOOST_TEST(std::fabs(dco.values[16383] - 0.996484f) < 2e-5f);
    BOOST_TEST(std::fabs(dco.values[16384] + 0.996484f) < 2e-5f);
    // The first overshoot after the edge: 0.1787614 about 2.22 samples after it.
    const float* after = dco.values + kCentre;
    const auto peak = std::max_element(after, after + 128 * 4);
    BOOST_TEST(std::fabs(*peak - 0.1787614f) < 2e-5f);
    const double time = (double(peak - dco.values) + 0.5) / 128.0 - 128.0;
    BOOST_TEST(std::fabs(time - 2.22) < 0.01);
}

BOOST_DATA_TEST_CASE(RampResidualIsSymmetricAboutTheCorner, bdata::make({ 1, 2, 4 }), factor)
{
    const KT_BlepTable& ramp = KT_BlepTable::rampResidual(factor);
    BOOST_TEST(ramp.oversampling == factor);
    for (int32_t i = 0; i < kCentre; ++i)
        BOOST_REQUIRE(std::fabs(ramp.values[i] - ramp.values[KT_BlepTable::kSize - 1 - i]) < 1e-6f);
    BOOST_TEST(std::fabs(ramp.values[0]) < 1e-6f);
    BOOST_TEST(std::fabs(ramp.values[KT_BlepTable::kSize - 1]) < 1e-6f);
    // The peak of the correction sits at the corner and grows as the band narrows.
    const auto peak = std::max_element(ramp.values, ramp.values + KT_BlepTable::kSize);
    BOOST_TEST(std::abs(int32_t(peak - ramp.values) - kCentre) <= 1);
    BOOST_TEST(std::fabs(*peak - 0.13005f * float(factor)) < 0.01f * float(factor));
}

BOOST_AUTO_TEST_CASE(RampResidualOfFactorOneMatchesItsCornerValue)
{
    const KT_BlepTable& ramp = KT_BlepTable::rampResidual(1);
    BOOST_TEST(std::fabs(ramp.values[16383] - 0.13005f) < 1e-4f);
    BOOST_TEST(std::fabs(ramp.values[16384] - 0.13005f) < 1e-4f);
}

// Threads that ask for the tables at once all see them complete and at the same place.
BOOST_AUTO_TEST_CASE(TablesAreBuiltOnceForAllThreads)
{
    std::vector<const float*> seen(8, nullptr);
    std::vector<float> centre(8, 0.0f);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t) {
        threads.emplace_back([&, t] {
            const KT_BlepTable& table = KT_BlepTable::stepResidual(4);
            seen[t] = table.values;
            centre[t] = table.values[kCentre];
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (size_t t = 0; t < seen.size(); ++t) {
        BOOST_TEST(seen[t] == seen[0]);
        BOOST_TEST(std::fabs(centre[t] + 0.9982422f) < 2e-5f);
    }
}

// The phase-major copy holds the tap-major elements: row k of tap a is element a * 128 + k,
// running on into the next tap past phase 127, and 0 past the table.
BOOST_DATA_TEST_CASE(PhaseRowsHoldTheTapMajorElements,
    bdata::make({ 1, 2, 4 }) * bdata::make({ false, true }), factor, ramp)
{
    const KT_BlepTable& table
        = ramp ? KT_BlepTable::rampResidual(factor) : KT_BlepTable::stepResidual(factor);
    for (int32_t k = 0; k < KT_BlepTable::kPhaseRows; ++k) {
        for (int32_t a = 0; a < KT_BlepTable::kTaps; ++a) {
            const int32_t i = a * KT_BlepTable::kResolution + k;
            const float expected = i < KT_BlepTable::kSize ? table.values[i] : 0.0f;
            BOOST_REQUIRE_EQUAL(table.byPhase[k * KT_BlepTable::kTaps + a], expected);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(OscEdgeCorrections)

namespace {

/** The correction one tap at a time, straight from the tap-major table. */
void tapByTap(const KT_BlepTable& table, bool interpolate, int32_t k, float r, uint8_t position,
    float* const* rings, const float* gains, int32_t count)
{
    for (int32_t a = 0; a < KT_BlepTable::kUsedTaps; ++a) {
        const float* cell = table.values + a * KT_BlepTable::kResolution + k;
        float c = cell[0];
        if (interpolate)
            c = c + (cell[1] - c) * r;
        for (int32_t e = 0; e < count; ++e)
            rings[e][uint8_t(position + a)] += gains[e] * c;
    }
}

struct PhaseCase {
    int32_t k;
    float r;
    bool interpolate;
};

std::ostream& operator<<(std::ostream& os, const PhaseCase& c)
{
    return os << "phase " << c.k << " + " << c.r << (c.interpolate ? "" : " (no interpolation)");
}

// The last phase without interpolation (a step at the sample's end) and the ramp's phase 128.
const PhaseCase kPhases[] = {
    { 0, 0.0f, true },
    { 37, 0.625f, true },
    { 126, 0.999f, true },
    { 127, 0.5f, false },
    { 127, 0.75f, true },
    { 128, 0.25f, true },
};

} // namespace

// Four taps at a time, split at the ring's wrap, give every slot exactly what one tap at a time
// gives, at every ring position; rings sharing a lookup (one of them twice) take their gains in
// order.
BOOST_DATA_TEST_CASE(CorrectionsMatchTheTapByTapSumAtEveryPosition, bdata::make(kPhases), c)
{
    const KT_BlepTable& table = KT_BlepTable::rampResidual(1);
    const float gains[3] = { 0.8125f, -1.3f, 0.37f };
    for (int32_t position = 0; position < 256; ++position) {
        std::vector<float> a(256), b(256), refA(256), refB(256);
        for (int32_t i = 0; i < 256; ++i)
            a[size_t(i)] = b[size_t(i)] = refA[size_t(i)] = refB[size_t(i)] = 0.01f * float(i % 7);
        float* rings[3] = { a.data(), b.data(), a.data() };
        float* reference[3] = { refA.data(), refB.data(), refA.data() };
        if (c.interpolate)
            addBlepResidual<true>(table, c.k, c.r, uint8_t(position), rings, gains, 3);
        else
            addBlepResidual<false>(table, c.k, c.r, uint8_t(position), rings, gains, 3);
        tapByTap(table, c.interpolate, c.k, c.r, uint8_t(position), reference, gains, 3);
        for (size_t i = 0; i < 256; ++i) {
            BOOST_REQUIRE_EQUAL(a[i], refA[i]);
            BOOST_REQUIRE_EQUAL(b[i], refB[i]);
        }
    }
}

// A saw drawn naively and corrected at every wrap has (almost) no aliases; the naive saw has
// strong ones. Aliases are measured below 0.35 of the rate, where no harmonic of the correct
// saw below 0.45 lies between the harmonics.
BOOST_AUTO_TEST_CASE(CorrectedSawHasNoAliases)
{
    const KT_BlepTable& table = KT_BlepTable::stepResidual(1);
    const double increment = 0.0731;
    const auto render = [&](bool corrected) {
        std::vector<float> r = ring();
        std::vector<float> out;
        float phase = 0.3f;
        uint8_t q = 0;
        for (int32_t i = 0; i < 16384 + 256; ++i) {
            KT_OscEdgeEvents<2> events;
            phase += float(increment);
            if (phase >= 1.0f) {
                phase -= 1.0f;
                events.record(phase / float(increment), 1.0f, r.data());
            }
            r[uint8_t(q + 128)] += 2.0f * phase - 1.0f;
            if (corrected)
                events.apply(table, q, 2);
            out.push_back(r[q]);
            r[q] = 0.0f;
            ++q;
        }
        return std::vector<float>(out.begin() + 256, out.end());
    };
    const auto worstAlias = [&](const std::vector<float>& signal) {
        const std::vector<SpectralPeak> peaks = strongestPeaks(signal, 1.0, 400);
        double fundamental = 0.0;
        double alias = 0.0;
        for (const SpectralPeak& p : peaks) {
            const double harmonic = p.frequency / increment;
            const bool isHarmonic = std::fabs(harmonic - std::round(harmonic)) < 0.01;
            if (std::fabs(p.frequency - increment) < 0.001)
                fundamental = std::max(fundamental, p.magnitude);
            else if (!isHarmonic && p.frequency < 0.35)
                alias = std::max(alias, p.magnitude);
        }
        return 20.0 * std::log10(alias / fundamental);
    };
    const double naive = worstAlias(render(false));
    const double corrected = worstAlias(render(true));
    BOOST_TEST_MESSAGE("aliases naive " << naive << " dB, corrected " << corrected << " dB");
    BOOST_TEST(naive > -40.0);
    BOOST_TEST(corrected < -70.0);
}

// Edges closer than 0.7/128 of a sample share the lookup of the later one; farther ones are
// applied each at its own fraction.
BOOST_DATA_TEST_CASE(CloseEdgesShareOneLookup,
    bdata::make({ 0.3f / 128.0f, 0.69f / 128.0f, 0.71f / 128.0f, 2.0f / 128.0f }), gap)
{
    const KT_BlepTable& table = KT_BlepTable::stepResidual(2);
    const float early = 0.4f;
    const float late = early - gap; // recorded second: less of the sample has passed
    std::vector<float> a = ring(), b = ring();
    KT_OscEdgeEvents<4> events;
    events.record(early, 0.5f, a.data());
    events.record(late, -1.0f, b.data());
    events.apply(table, 200, 4);

    std::vector<float> alone = ring();
    KT_OscEdgeEvents<4> single;
    const bool shared = gap < 0.7f / 128.0f;
    single.record(shared ? late : early, 0.5f, alone.data());
    single.apply(table, 200, 4);
    for (int32_t i = 0; i < 256; ++i)
        BOOST_REQUIRE_EQUAL(a[size_t(i)], alone[size_t(i)]);
    BOOST_TEST(b[uint8_t(200 + 128)] != 0.0f);
}

struct FractionCase {
    float fraction;
    float applied;
};

std::ostream& operator<<(std::ostream& os, const FractionCase& c)
{
    return os << "fraction " << c.fraction;
}

const FractionCase kFractions[] = {
    { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    { -0.25f, 0.0f },
    { 1.75f, 1.0f },
    { std::numeric_limits<float>::infinity(), 1.0f },
    { -std::numeric_limits<float>::infinity(), 0.0f },
};

BOOST_DATA_TEST_CASE(FractionsOutsideTheSampleAreClampedAndReported, bdata::make(kFractions), c)
{
    KT_ZarnOscDiagnostics::resetForTests();
    const KT_BlepTable& table = KT_BlepTable::stepResidual(1);
    std::vector<float> r = ring(), expected = ring();
    KT_OscEdgeEvents<2> events;
    events.record(c.fraction, 1.0f, r.data());
    events.apply(table, 10, 2);
    KT_OscEdgeEvents<2> reference;
    reference.record(c.applied, 1.0f, expected.data());
    reference.apply(table, 10, 2);
    for (size_t i = 0; i < r.size(); ++i) {
        BOOST_REQUIRE(std::isfinite(r[i]));
        BOOST_REQUIRE_EQUAL(r[i], expected[i]);
    }
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kEdgeFraction) == 1);
}

BOOST_AUTO_TEST_CASE(EdgesBeyondTheListAreDroppedAndReported)
{
    KT_ZarnOscDiagnostics::resetForTests();
    const KT_BlepTable& table = KT_BlepTable::stepResidual(1);
    std::vector<float> r = ring(), expected = ring();
    KT_OscEdgeEvents<2> events;
    events.record(0.1f, 1.0f, r.data());
    events.record(0.5f, 1.0f, r.data());
    events.record(0.9f, 1.0f, r.data());
    BOOST_TEST(events.size() == 2);
    events.apply(table, 0, 1);
    KT_OscEdgeEvents<2> reference;
    reference.record(0.1f, 1.0f, expected.data());
    reference.record(0.5f, 1.0f, expected.data());
    reference.apply(table, 0, 2);
    for (size_t i = 0; i < r.size(); ++i)
        BOOST_REQUIRE_EQUAL(r[i], expected[i]);
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kEdgeDropped) == 1);
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kEdgeCount) == 1);
}

BOOST_AUTO_TEST_SUITE_END()
