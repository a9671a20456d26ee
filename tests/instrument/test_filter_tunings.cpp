// The filter tuning tables: measured curves, smoothing, the rows of every sub-table, placement,
// the readers' interpolation and limits, and the per-rate registry (sharing, separation,
// release, concurrent builds).

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "tests/support/TestLog.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "Projects/Zarn/FilterTunings/ZarnFilterTunings.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using Curve = ZarnFilterTuningCurves::Curve;
using ZarnTest::countOf;
namespace T = ZarnFilterTuning;

KT_RenderIO ioAt(float rate)
{
    KT_RenderIO io;
    std::memset(&io, 0, sizeof(io));
    io.mSampleRate = rate;
    io.mSampleTime = 1.0f / rate;
    return io;
}

// ---- an independent model of the rows, in double precision --------------------------------

double smoothRef(const Curve& c, int row)
{
    static const double kW[9]
        = { 0.0183156, 0.105399, 0.367879, 0.778801, 1.0, 0.778801, 0.367879, 0.105399, 0.0183156 };
    double sum = 0.0;
    double weights = 0.0;
    for (int j = std::max(row - 4, 0); j <= std::min(row + 4, 120); ++j) {
        sum += kW[j - row + 4] * (double(c.y[j]) - double(c.x[j]));
        weights += kW[j - row + 4];
    }
    return double(c.x[row]) + sum / weights;
}

double freqRef(double note, double b)
{
    return std::exp2((note - 69.0) / 12.0) * 110.0 * b;
}

/** Expected row of sub-table k at row i, for set, rate. */
std::vector<double> rowRef(int k, int i, int set, double rate)
{
    const double T = 1.0 / rate;
    const double b = set == 4 ? 0.25 : 0.5;
    const int family = ZarnFilterTuningCurves::familyOf(float(rate));
    auto s = [&](int curve, int row) {
        return smoothRef(ZarnFilterTuningCurves::get(set, family, curve), row);
    };
    const double pi = M_PI;
    auto pole = [](double g) { return std::vector<double> { (g - 1) / (g + 1), g / (g + 1) }; };
    switch (k) {
    case 0:
        return { freqRef(s(0, i) - 0.3, b) * 1.614 * 9 * T };
    case 1:
    case 2: {
        const double E = freqRef(s(k == 1 ? 2 : 1, i), b) * (k == 1 ? 0.68032527 : 0.20905685);
        const double G = 4 * std::tan(T * E * pi * 0.5);
        const double H = 4 * std::tan(E * 3 * T * pi * 0.5);
        const double J = rate * 8;
        std::vector<double> row
            = { (G - 1) / (G + 1), G / (G + 1), (H - 1) / (H + 1), H / (H + 1) };
        if (k == 1) {
            const double K = E * 4.5 * 2 * pi;
            row.insert(row.end(),
                { (rate - 3218.98) / (rate + 3218.98), J / (K + J), (J - K) / (K + J),
                    1 - T * 64 });
        } else {
            const double A = 50 * E * 2 * pi;
            row.insert(row.end(),
                { J / (A + J), (J - A) / (A + J), 1 - T * 64, (rate - 1023.2) / (rate + 1023.2) });
        }
        return row;
    }
    case 3: {
        const int m = rate < 64000 ? std::min(i, 110) : i;
        return { freqRef(s(3, m), b) * 1.614 * 9 * T };
    }
    case 4:
    case 5:
        return pole(std::tan(freqRef(s(k == 4 ? 5 : 4, i), b) * 4 * T * pi * 0.5));
    default:
        return pole(2 * std::tan(freqRef(s(6, i), b) * 0.868226 * T * pi));
    }
}

/**
 * Values that depend on the rate alone are exact up to float rounding; the others carry the
 * error of the fast power of two (below 1e-4 relative) through the tangents.
 */
double toleranceOf(int subTable, int j)
{
    const bool rateOnly = (subTable == 1 && (j == 4 || j == 7)) || (subTable == 2 && j >= 6);
    return rateOnly ? 1e-6 : 2e-4;
}

/** One view prepared at a rate, given back at the end of the test. */
struct PreparedView {
    explicit PreparedView(float rate)
        : io(ioAt(rate))
    {
        prepareFilterTunings(view, io);
    }
    const float* rows(int set, int subTable) const
    {
        const FilterTuningTable* t = view.table(T::slotOfSet(set));
        BOOST_REQUIRE(t != nullptr);
        return t->subTables[subTable];
    }
    KT_RenderIO io;
    KT_FilterTuning view;
};

} // namespace

BOOST_AUTO_TEST_SUITE(FilterTuningCurves)

struct TellingCase {
    int set;
    int family;
    int curve;
    float y[6];
};
std::ostream& operator<<(std::ostream& out, const TellingCase& c)
{
    return out << "set " << c.set << " family " << c.family << " curve " << c.curve;
}

const std::vector<TellingCase> kTelling = {
    { 1, 0, 0, { 30.064f, 70.069f, 110.003f, 129.715f, 145.127f, 147.040f } },
    { 1, 0, 1, { 31.245f, 75.072f, 117.738f, 143.401f, 168.859f, 169.139f } },
    { 1, 0, 2, { 30.103f, 72.837f, 117.719f, 144.918f, 168.242f, 170.770f } },
    { 1, 0, 3, { 29.948f, 69.948f, 109.928f, 129.745f, 145.480f, 150.225f } },
    { 1, 0, 4, { 30.990f, 70.440f, 111.450f, 134.380f, 154.230f, 158.400f } },
    { 1, 0, 5, { 30.040f, 70.140f, 111.450f, 134.370f, 154.320f, 157.320f } },
    { 1, 0, 6, { 30.801f, 72.302f, 113.928f, 137.307f, 162.133f, 180.647f } },
    { 4, 2, 6, { 27.626f, 71.818f, 112.402f, 132.461f, 149.568f, 152.617f } },
};

BOOST_DATA_TEST_CASE(MeasuredNotesHoldAtTheTellingRows, kTelling, c)
{
    static const int kRowsOfNotes[6] = { 0, 40, 80, 100, 117, 120 };
    const Curve& curve = ZarnFilterTuningCurves::get(c.set, c.family, c.curve);
    for (int k = 0; k < 6; ++k)
        BOOST_TEST(curve.y[kRowsOfNotes[k]] == c.y[k]);
    for (int i = 0; i < 121; ++i)
        BOOST_TEST(curve.x[i] == float(30 + i));
}

BOOST_AUTO_TEST_CASE(EveryCurveAndEveryTableRowRisesWithTheNote)
{
    // Over the whole table, not only the notes the renders reach: a curve that falls back from
    // one row to the next is noise in the measurement, never a tuning. Only rows 1..4 may
    // zigzag, absorbing the published row 0 within the smoothing span; the smoothed rows, which
    // the renders read, rise everywhere.
    constexpr int kAbsorbingRows = 4;
    for (const int set : { 1, 2, 4 })
        for (int family = 0; family < ZarnFilterTuningCurves::kFamilies; ++family)
            for (int c = 0; c < ZarnFilterTuningCurves::kCurves; ++c) {
                BOOST_TEST_CONTEXT("set " << set << " family " << family << " curve " << c)
                {
                    const Curve& curve = ZarnFilterTuningCurves::get(set, family, c);
                    int falls = 0;
                    int smoothedFalls = 0;
                    float last = smoothTuningCurve(curve, 0, 120);
                    for (int i = 1; i < 121; ++i) {
                        if (i > kAbsorbingRows)
                            falls += curve.y[i] < curve.y[i - 1] ? 1 : 0;
                        const float s = smoothTuningCurve(curve, i, 120);
                        smoothedFalls += s < last ? 1 : 0;
                        last = s;
                    }
                    BOOST_TEST(falls == 0);
                    BOOST_TEST(smoothedFalls == 0);
                }
            }
}

struct FamilyCase {
    float rate;
    int family;
};
std::ostream& operator<<(std::ostream& out, const FamilyCase& c)
{
    return out << c.rate;
}

// The family of a rate is the measured rate nearest to it by ratio: the published 44.1, 48 and
// 96 kHz, 8 kHz, 88.2, 176.4 and 192 kHz, and 22.05, 32 and 64 kHz.
BOOST_DATA_TEST_CASE(RateFamilies,
    boost::unit_test::data::make(
        std::vector<FamilyCase> { { 22050.f, 7 }, { 44100.f, 0 }, { 44100.5f, 0 }, { 48000.f, 1 },
            { 48001.f, 1 }, { 96000.f, 2 }, { 192000.f, 6 }, { 8000.f, 3 }, { 11025.f, 3 },
            { 16000.f, 7 }, { 32000.f, 8 }, { 64000.f, 9 }, { 70000.f, 9 }, { 88200.f, 4 },
            { 93000.f, 2 }, { 176400.f, 5 }, { 186000.f, 6 }, { 384000.f, 6 } }),
    c)
{
    BOOST_TEST(ZarnFilterTuningCurves::familyOf(c.rate) == c.family);
}

BOOST_AUTO_TEST_CASE(SmoothingWeighsNeighboursAndRenormalisesAtTheEnds)
{
    // One deviation of 1 at row 2 only, so each result is that row's weight share.
    Curve curve {};
    for (int i = 0; i < 121; ++i)
        curve.x[i] = curve.y[i] = float(30 + i);
    curve.y[2] += 1.0f;
    const double endSum = 1 + 0.778801 + 0.367879 + 0.105399 + 0.0183156;
    BOOST_TEST(smoothTuningCurve(curve, 0, 120) == 30.0 + 0.367879 / endSum,
        boost::test_tools::tolerance(1e-6));
    const double fullSum = 1 + 2 * (0.778801 + 0.367879 + 0.105399 + 0.0183156);
    BOOST_TEST(smoothTuningCurve(curve, 6, 120) == 36.0 + 0.0183156 / fullSum,
        boost::test_tools::tolerance(1e-6));
    BOOST_TEST(smoothTuningCurve(curve, 7, 120) == 37.0f);

    // At the top end only rows 116..120 count.
    curve.y[2] = 32.0f;
    curve.y[116] += 2.0f;
    BOOST_TEST(smoothTuningCurve(curve, 120, 120) == 150.0 + 2 * 0.0183156 / endSum,
        boost::test_tools::tolerance(1e-6));
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(FilterTuningRows)

struct RowCase {
    int set;
    float rate;
};
std::ostream& operator<<(std::ostream& out, const RowCase& c)
{
    return out << "set " << c.set << " at " << c.rate;
}

BOOST_DATA_TEST_CASE(EverySubTableFollowsItsFormula,
    boost::unit_test::data::make(std::vector<RowCase> {
        { 1, 44100.f }, { 2, 48000.f }, { 4, 96000.f }, { 4, 44100.f }, { 1, 88200.f } }),
    c)
{
    PreparedView prepared(c.rate);
    for (int k = 0; k < T::kSubTables; ++k) {
        const float* rows = prepared.rows(c.set, k);
        for (int i : { 0, 1, 40, 80, 100, 117, 120 }) {
            const std::vector<double> expected = rowRef(k, i, c.set, c.rate);
            BOOST_REQUIRE(int(expected.size()) == T::kStride[k]);
            for (int j = 0; j < T::kStride[k]; ++j) {
                const double got = rows[i * T::kStride[k] + j];
                BOOST_TEST_CONTEXT("sub-table " << k << " row " << i << " value " << j)
                BOOST_TEST(std::abs(got - expected[size_t(j)])
                    <= toleranceOf(k, j) * std::max(1.0, std::abs(expected[size_t(j)])));
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(MultimodeTopRowsRepeatRow110BelowSixtyFourKilohertz)
{
    PreparedView at48k(48000.f);
    PreparedView at88k(88200.f);
    for (int set : { 1, 2, 4 }) {
        const float* low = at48k.rows(set, 3);
        const float* high = at88k.rows(set, 3);
        for (int i = 111; i <= 120; ++i) {
            BOOST_TEST(low[i] == low[110]);
            BOOST_TEST(high[i] != high[110]);
        }
    }
}

BOOST_AUTO_TEST_CASE(TheMeasuredFamilyOfTheRateIsUsed)
{
    // Each measured rate carries its own Ladder curve, so a table built at 47000 Hz (whose
    // nearest measured rate is 48000) must differ from one built at 44100.
    PreparedView at44k(44100.f);
    PreparedView justAbove(47000.f);
    const float* measured = at44k.rows(1, 6);
    const float* other = justAbove.rows(1, 6);
    BOOST_TEST(std::abs(measured[2 * 120] - other[2 * 120]) > 0.01f);
}

BOOST_AUTO_TEST_CASE(SubTablesSitOnTheirOwn256ByteBoundaries)
{
    PreparedView prepared(44100.f);
    for (int set : { 1, 2, 4 }) {
        const FilterTuningTable* t = prepared.view.table(T::slotOfSet(set));
        BOOST_REQUIRE(t != nullptr);
        BOOST_TEST(t->set == set);
        auto previousEnd = reinterpret_cast<uintptr_t>(t->block);
        for (int k = 0; k < T::kSubTables; ++k) {
            const auto start = reinterpret_cast<uintptr_t>(t->subTables[k]);
            BOOST_TEST(start % 256 == 0u);
            BOOST_TEST(start > previousEnd);
            BOOST_TEST(start - previousEnd <= 256u);
            previousEnd = start + sizeof(float) * size_t(T::kStride[k] * T::kRows);
        }
        // One float past the last sub-table stays inside the block.
        BOOST_TEST(previousEnd + sizeof(float)
            <= reinterpret_cast<uintptr_t>(t->block) + size_t(T::kBlockBytes));
    }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(FilterTuningReaders)

struct ReaderFixture {
    ReaderFixture()
        : prepared(48000.f)
    {
        std::memset(&out, 0, sizeof(out));
    }
    /** Coefficient j of sub-table k in the quality's set at row i. */
    float row(int quality, int k, int i, int j) const
    {
        return prepared.rows(T::setOfQuality(quality), k)[i * T::kStride[k] + j];
    }
    PreparedView prepared;
    KT_FilterCoeffs out;
};

struct ExtraCase {
    int subTable;
    double resonance;
    double extra;
};
std::ostream& operator<<(std::ostream& out, const ExtraCase& c)
{
    return out << "sub-table " << c.subTable;
}

// Every sub-table's interpolation at whole notes, row middles and the limits.
BOOST_DATA_TEST_CASE_F(ReaderFixture, InterpolatesBetweenTheNearestRowAndTheNext,
    boost::unit_test::data::xrange(0, T::kSubTables) * boost::unit_test::data::xrange(0, 4), k,
    quality)
{
    const KT_TuningReader reader = tuningReader(quality, k);
    BOOST_REQUIRE(reader != nullptr);
    const int w = T::kStride[k];
    struct Point {
        float note;
        int e;
        double c;
    };
    const std::vector<Point> points = {
        { 30.0f, 0, 0.0 }, // row 0 exactly
        { 30.4f, 0, 0.4 }, // 0.6 row 0 + 0.4 row 1
        { 30.5f, 1, -0.5 }, // 1.5 row 1 - 0.5 row 2
        { 147.0f, 117, 0.0 }, // row 117 exactly
        { 10.0f, 0, 0.0 }, // below the table: row 0
        { std::numeric_limits<float>::quiet_NaN(), 0, 0.0 },
        { 150.0f, 119, 1.0 }, // the last row, from the last pair
        { 400.0f, 119, 1.0 },
    };
    for (const Point& p : points) {
        BOOST_TEST_CONTEXT("note " << p.note)
        {
            std::memset(&out, 0x55, sizeof(out));
            const float x1Before = out.x1;
            reader(prepared.view, out, p.note, 0.25f);
            BOOST_TEST(out.count == w + 1);
            for (int j = 0; j < w; ++j) {
                const double expected
                    = (1 - p.c) * row(quality, k, p.e, j) + p.c * row(quality, k, p.e + 1, j);
                BOOST_TEST(out.c[j] == expected, boost::test_tools::tolerance(2e-6));
                if (p.c == 0.0)
                    BOOST_TEST(out.c[j] == row(quality, k, p.e, j));
            }
            BOOST_TEST(std::memcmp(&out.x1, &x1Before, sizeof(float)) == 0);
        }
    }
}

BOOST_DATA_TEST_CASE_F(ReaderFixture, WritesTheResonanceTermIntoTheLastSlot,
    boost::unit_test::data::make(std::vector<ExtraCase> { { 0, 0.7, ((0.7 * -1.98) * 0.5081) * 2 },
        { 1, 0.7, 0.7 * 1.4025 }, { 2, 0.7, 0.7 * 5.5 }, { 3, 0.7, 2 - 1.407 }, { 4, 0.7, 5.6 },
        { 5, 0.7, 5.6 }, { 6, 0.7, 0.7 } }),
    c)
{
    tuningReader(0, c.subTable)(prepared.view, out, 80.0f, float(c.resonance));
    BOOST_TEST(out.count == T::kStride[c.subTable] + 1);
    BOOST_TEST(out.c[T::kStride[c.subTable]] == c.extra, boost::test_tools::tolerance(1e-6));
}

BOOST_AUTO_TEST_CASE(QualitiesTwoAndThreeShareSetFourAndOthersHaveNoReader)
{
    for (int k = 0; k < T::kSubTables; ++k) {
        BOOST_TEST(tuningReader(2, k) == tuningReader(3, k));
        BOOST_TEST(tuningReader(0, k) != tuningReader(1, k));
        BOOST_TEST(tuningReader(1, k) != tuningReader(2, k));
        BOOST_TEST(tuningReader(4, k) == nullptr);
        BOOST_TEST(tuningReader(-1, k) == nullptr);
    }
    BOOST_TEST(tuningReader(0, 7) == nullptr);
}

BOOST_AUTO_TEST_CASE(AMissingSetFailsTheReadersAssertion)
{
    KT_FilterTuning empty;
    KT_FilterCoeffs out {};
    BOOST_CHECK_EXCEPTION(
        tuningReader(2, 6)(empty, out, 60.0f, 0.0f), const char*, [](const char* m) {
            return std::string(m)
                == "Assert failed at FilterTunings/ZarnFilterTunings line 145: \"CALLED "
                   "getTabulatedCoefficients with NULL table!\"";
        });
    // Only set 1 built: set 4's reader still fails.
    KT_RenderIO io = ioAt(44100.f);
    buildFilterTuningSet1(empty, io);
    BOOST_CHECK_NO_THROW(tuningReader(0, 6)(empty, out, 60.0f, 0.0f));
    BOOST_CHECK_THROW(tuningReader(3, 6)(empty, out, 60.0f, 0.0f), const char*);
}

BOOST_AUTO_TEST_CASE(TheUntunedReaderOnlyZeroesTheCount)
{
    KT_FilterCoeffs out;
    std::memset(&out, 0x55, sizeof(out));
    KT_FilterCoeffs before = out;
    KT_FilterTuning empty;
    BOOST_TEST(noTuningCoefficients(empty, out, 60.0f, 0.5f) == &out);
    BOOST_TEST(out.count == 0);
    before.count = 0;
    BOOST_TEST(std::memcmp(&out, &before, sizeof(out)) == 0);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(FilterTuningRegistry)

BOOST_AUTO_TEST_CASE(ABuilderBuildsAndLogsOncePerRate)
{
    const FilterTuningStats before = getFilterTuningStats();
    ZarnTest::LogCapture log;
    KT_FilterTuning view;
    KT_RenderIO io = ioAt(32000.f);
    BOOST_TEST(buildFilterTuningSet2(view, io));
    BOOST_TEST(!buildFilterTuningSet2(view, io));
    BOOST_TEST(countOf(log.text(), "GETTING FILTER TUNING 2 32000") == 1u);
    BOOST_TEST(getFilterTuningStats().builds == before.builds + 1);
    BOOST_TEST(view.builtRate(2) == 32000.f);
    BOOST_TEST(view.builtRate(1) == 0.f);
}

BOOST_DATA_TEST_CASE(RatesThatAreNotPositiveBuildNothing,
    boost::unit_test::data::make({ 0.f, -44100.f, std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::infinity() }),
    rate)
{
    const FilterTuningStats before = getFilterTuningStats();
    ZarnTest::LogCapture log;
    KT_FilterTuning view;
    KT_RenderIO io = ioAt(rate);
    io.mSampleRate = rate;
    prepareFilterTunings(view, io);
    BOOST_TEST(!log.contains("GETTING FILTER TUNING"));
    BOOST_TEST(getFilterTuningStats().builds == before.builds);
    for (int slot = 0; slot < T::kSlots; ++slot)
        BOOST_TEST(view.table(slot) == nullptr);
}

BOOST_AUTO_TEST_CASE(InstancesAtTwoRatesKeepTheirOwnTables)
{
    PreparedView a(44100.f);
    const FilterTuningTable* tableA = a.view.table(3);
    const float ladderA = a.rows(4, 6)[2 * 60];
    PreparedView b(96000.f);
    // Building for b leaves a's table, and its rows, as they were.
    BOOST_TEST(a.view.table(3) == tableA);
    BOOST_TEST(a.rows(4, 6)[2 * 60] == ladderA);
    BOOST_TEST(b.view.table(3) != tableA);
    BOOST_TEST(b.view.builtRate(4) == 96000.f);
    BOOST_TEST(a.view.builtRate(4) == 44100.f);
    BOOST_TEST(b.rows(4, 6)[2 * 60] != ladderA);
}

BOOST_AUTO_TEST_CASE(InstancesAtOneRateShareAndTheLastUserFreesTheTable)
{
    const FilterTuningStats before = getFilterTuningStats();
    const int32_t outstanding = KT_STD::getMemoryRecordStats().outstanding;
    {
        PreparedView a(22050.f);
        {
            PreparedView b(22050.f);
            BOOST_TEST(b.view.table(0) == a.view.table(0));
            BOOST_TEST(getFilterTuningStats().builds == before.builds + 3);
            BOOST_TEST(getFilterTuningStats().liveTables == before.liveTables + 3);
        }
        // b gave its tables back; a still reads them.
        BOOST_TEST(getFilterTuningStats().liveTables == before.liveTables + 3);
        BOOST_TEST(a.rows(1, 0)[0] > 0.f);
    }
    BOOST_TEST(getFilterTuningStats().liveTables == before.liveTables);
    BOOST_TEST(KT_STD::getMemoryRecordStats().outstanding == outstanding);
}

BOOST_AUTO_TEST_CASE(ARateChangeSwapsTheTableAndGivesTheOldOneBack)
{
    const FilterTuningStats before = getFilterTuningStats();
    KT_FilterTuning view;
    KT_RenderIO io = ioAt(11025.f);
    prepareFilterTunings(view, io);
    const FilterTuningTable* old = view.table(0);
    io = ioAt(12000.f);
    prepareFilterTunings(view, io);
    BOOST_TEST(view.table(0) != old);
    BOOST_TEST(view.builtRate(1) == 12000.f);
    BOOST_TEST(getFilterTuningStats().liveTables == before.liveTables + 3);
    view.release();
    BOOST_TEST(view.table(0) == nullptr);
    BOOST_TEST(getFilterTuningStats().liveTables == before.liveTables);
}

BOOST_AUTO_TEST_CASE(TwoThreadsBuildingOneSetBuildItOnce)
{
    const FilterTuningStats before = getFilterTuningStats();
    KT_FilterTuning views[2];
    const KT_RenderIO io = ioAt(24000.f);
    std::atomic<int> ready { 0 };
    auto run = [&](int i) {
        ready.fetch_add(1);
        while (ready.load() < 2) { }
        buildFilterTuningSet4(views[i], io);
    };
    std::thread first(run, 0);
    std::thread second(run, 1);
    first.join();
    second.join();
    BOOST_TEST(getFilterTuningStats().builds == before.builds + 1);
    BOOST_TEST(views[0].table(3) != nullptr);
    BOOST_TEST(views[0].table(3) == views[1].table(3));
}

BOOST_AUTO_TEST_CASE(TheRealTimeCheckReportsAMissingSetThroughTheQueue)
{
    PreparedView prepared(44100.f);
    BOOST_TEST(refreshFilterTuningRealTime(prepared.view, 0, prepared.io));
    BOOST_TEST(refreshFilterTuningRealTime(prepared.view, 3, prepared.io));
    BOOST_TEST(!refreshFilterTuningRealTime(prepared.view, 5, prepared.io));

    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    const KT_RenderIO other = ioAt(48000.f);
    BOOST_TEST(!refreshFilterTuningRealTime(prepared.view, 1, other));
    BOOST_TEST(!refreshFilterTuningRealTime(prepared.view, 1, other));
    // Nothing reaches the log until the queue is drained, then one line per drain period.
    BOOST_TEST(!log.contains("NOT PREPARED"));
    KT_RTLog::drain();
    BOOST_TEST(countOf(log.text(), "FILTER TUNING 2 NOT PREPARED FOR 48000") == 1u);
    // The view was not touched.
    BOOST_TEST(prepared.view.builtRate(2) == 44100.f);
}

BOOST_AUTO_TEST_CASE(TheUseCountFollowsAllocateAndFree)
{
    const int32_t before = getFilterTuningStats().useCount;
    allocateFilterTuningTables();
    BOOST_TEST(getFilterTuningStats().useCount == before + 1);
    freeFilterTuningTables();
    BOOST_TEST(getFilterTuningStats().useCount == before);
}

BOOST_AUTO_TEST_SUITE_END()
