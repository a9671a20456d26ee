// The oscillator's shared band-limited tables: the eight wavetable sets, the two mipmap
// families, their build and lifetime across threads, and the level rule of the set readers.

#include "KantilFrame/Math/KT_FFT.h"
#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"
#include "ObjectLibrary/KT_MipMap.h"
#include "Projects/Zarn/Oscillator/KT_ZarnWavetables.h"
#include "tests/support/TestNumbers.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <barrier>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

using Tables = KT_ZarnWavetables;
constexpr int32_t kLength = 2048;
constexpr int32_t kHalf = 1024;
constexpr float kSpectrumTolerance = 2e-5f;

/** Holds the shared tables for one test, as an oscillator module does. */
struct TablesFixture {
    TablesFixture() { Tables::acquire(fft); }
    ~TablesFixture() { Tables::release(); }
    KT_FFT fft;
};

/** The packed spectrum of one 2048-sample level (a sine of amplitude a reads a). */
std::vector<float> spectrumOf(KT_FFT& fft, const float* level)
{
    std::vector<float> work(level, level + kLength);
    fft.forward(11, work.data());
    return work;
}

float binMagnitude(const std::vector<float>& spectrum, int32_t bin)
{
    if (bin == 0)
        return std::fabs(spectrum[0]);
    return std::hypot(spectrum[bin], spectrum[kHalf + bin]);
}

/**
 * Checks that `level` is `scale` times `source` restricted to bins 0..highest (DC included), with
 * nothing above and no Nyquist component. Returns the number of mismatching bins.
 */
int32_t countBandLimitFaults(
    KT_FFT& fft, const float* source, const float* level, int32_t highest, float scale)
{
    const std::vector<float> want = spectrumOf(fft, source);
    const std::vector<float> got = spectrumOf(fft, level);
    int32_t faults = 0;
    for (int32_t b = 0; b < kHalf; ++b) {
        const bool kept = b <= highest;
        const float wantReal = kept ? want[b] * scale : 0.0f;
        const float wantImaginary = (kept && b > 0) ? want[kHalf + b] * scale : 0.0f;
        if (std::fabs(got[b] - wantReal) > kSpectrumTolerance)
            ++faults;
        if (b > 0 && std::fabs(got[kHalf + b] - wantImaginary) > kSpectrumTolerance)
            ++faults;
    }
    if (std::fabs(got[kHalf]) > kSpectrumTolerance)
        ++faults;
    return faults;
}

float meanOf(const float* level)
{
    double sum = 0.0;
    for (int32_t j = 0; j < kLength; ++j)
        sum += level[j];
    return static_cast<float>(sum / kLength);
}

std::vector<float> snapshotOfSets()
{
    std::vector<float> all;
    for (int32_t s = 0; s < Tables::kNumSets; ++s) {
        const float* set = Tables::get(static_cast<Tables::Set>(s));
        all.insert(all.end(), set, set + Tables::kNumLevels * kLength);
    }
    for (const KT_MipMap* family : { &sawMipMap, &triangleMipMap })
        all.insert(all.end(), family->levels, family->levels + family->numLevels * kLength + 1);
    return all;
}

const Tables::Set kAllSets[]
    = { Tables::kSquareX1, Tables::kSquareX2, Tables::kSquareX4, Tables::kSquareX8,
          Tables::kSquareX2X8, Tables::kTriangle, Tables::kSkewTriangle, Tables::kCappedTriangle };

} // namespace

BOOST_AUTO_TEST_SUITE(OscWavetables)

BOOST_FIXTURE_TEST_CASE(named_pointers_are_the_sets, TablesFixture)
{
    const float* named[] = { Tables::squareTableX1, Tables::squareTableX2, Tables::squareTableX4,
        Tables::squareTableX8, Tables::squareTableX2X8, Tables::triangleTable,
        Tables::skewTriangleTable, Tables::cappedTriangleTable };
    for (int32_t s = 0; s < Tables::kNumSets; ++s) {
        BOOST_TEST_REQUIRE(named[s] != nullptr);
        BOOST_TEST(named[s] == Tables::get(kAllSets[s]));
    }
}

BOOST_FIXTURE_TEST_CASE(square_sources_and_their_first_levels, TablesFixture)
{
    const float* x1 = Tables::getLevel(Tables::kSquareX1, 0);
    for (int32_t j = 0; j < kLength; ++j)
        BOOST_TEST_REQUIRE(x1[j] == (j >= 1024 ? 1.0f : 0.0f));
    // Band-limited levels are half the source: the mean falls from 0.5 to 0.25.
    BOOST_TEST(meanOf(Tables::getLevel(Tables::kSquareX1, 1)) == 0.25f,
        boost::test_tools::tolerance(1e-6f));

    const float* x2x8 = Tables::getLevel(Tables::kSquareX2X8, 0);
    const float* x2 = Tables::getLevel(Tables::kSquareX2, 0);
    const float* x8 = Tables::getLevel(Tables::kSquareX8, 0);
    for (int32_t j = 0; j < kLength; ++j)
        BOOST_TEST_REQUIRE(x2x8[j] == x2[j] * x8[j]);
}

BOOST_FIXTURE_TEST_CASE(eight_cycle_square_keeps_nothing_below_its_fundamental, TablesFixture)
{
    for (const int32_t k : { 8, 9 }) {
        const float* level = Tables::getLevel(Tables::kSquareX8, k);
        for (int32_t j = 0; j < kLength; ++j)
            BOOST_TEST_REQUIRE(level[j] == 0.25f, boost::test_tools::tolerance(1e-5f));
    }
    // Level 7 keeps bins up to 8: the constant and one sinusoid of eight cycles.
    const std::vector<float> spectrum = spectrumOf(fft, Tables::getLevel(Tables::kSquareX8, 7));
    BOOST_TEST(spectrum[0] == 0.5f, boost::test_tools::tolerance(1e-5f)); // 2 x the mean
    BOOST_TEST(binMagnitude(spectrum, 8) > 0.3f);
    for (int32_t b = 1; b < kHalf; ++b) {
        if (b != 8)
            BOOST_TEST_REQUIRE(binMagnitude(spectrum, b) < kSpectrumTolerance);
    }
}

BOOST_FIXTURE_TEST_CASE(triangle_sources, TablesFixture)
{
    const float* triangle = Tables::getLevel(Tables::kTriangle, 0);
    BOOST_TEST(triangle[0] == -1.0f);
    BOOST_TEST(triangle[512] == 0.0f);
    BOOST_TEST(triangle[1024] == 1.0f);
    BOOST_TEST(triangle[1536] == 0.0f);

    const float* capped = Tables::getLevel(Tables::kCappedTriangle, 0);
    BOOST_TEST(capped[874] == triangle[874]);
    BOOST_TEST(capped[1174] == triangle[1174]);
    BOOST_TEST(capped[1024] == 0.853515625f);
    for (int32_t j = 875; j <= 1173; ++j)
        BOOST_TEST_REQUIRE(capped[j] <= 0.853515625f);
    // The cap meets the slopes without a jump.
    BOOST_TEST(std::fabs(capped[875] - triangle[875]) < 0.002f);
    BOOST_TEST(std::fabs(capped[1173] - triangle[1173]) < 0.002f);

    const float* skew = Tables::getLevel(Tables::kSkewTriangle, 0);
    BOOST_TEST(skew[1023] == triangle[1023]);
    BOOST_TEST(skew[1023] < 1.0f);
    BOOST_TEST(skew[1023] > 0.99f);
    BOOST_TEST(skew[1024] == 0.8f, boost::test_tools::tolerance(1e-6f));
    BOOST_TEST(
        skew[2047] == (triangle[2047] + 1.0f) * 0.9f - 1.0f, boost::test_tools::tolerance(1e-6f));
}

BOOST_DATA_TEST_CASE_F(
    TablesFixture, every_level_is_half_the_band_limited_source, bdata::make(kAllSets), set)
{
    const float* source = Tables::getLevel(set, 0);
    for (int32_t k = 1; k < Tables::kNumLevels; ++k) {
        BOOST_TEST_CONTEXT("level " << k)
        {
            BOOST_TEST(
                countBandLimitFaults(fft, source, Tables::getLevel(set, k), 1 << (10 - k), 0.5f)
                == 0);
        }
    }
}

// Level 0's spectrum is transformed once for all levels: each level must be, bit for bit, what a
// transform of level 0 made for that level alone gives.
BOOST_DATA_TEST_CASE_F(TablesFixture, every_level_is_what_its_own_transform_of_the_source_gives,
    bdata::make(kAllSets), set)
{
    float* time = nullptr;
    float* real = nullptr;
    float* imaginary = nullptr;
    fft.getBuffers(&time, &real, &imaginary);
    const float halfScale = fft.getCorrection() ? 0.25f : 0.5f;
    for (int32_t k = 1; k < Tables::kNumLevels; ++k) {
        std::memcpy(time, Tables::getLevel(set, 0), sizeof(float) * kLength);
        fft.legacyTransform(11, false);
        for (int32_t b = (1 << (10 - k)) + 1; b < kHalf; ++b) {
            real[b] = 0.0f;
            imaginary[b] = 0.0f;
        }
        imaginary[0] = 0.0f;
        fft.legacyTransform(11, true);
        std::vector<float> alone(kLength);
        for (int32_t j = 0; j < kLength; ++j)
            alone[size_t(j)] = time[j] * halfScale * 0.00048828125f;
        BOOST_TEST(
            std::memcmp(alone.data(), Tables::getLevel(set, k), sizeof(float) * kLength) == 0,
            "level " << k);
    }
}

BOOST_AUTO_TEST_CASE(the_tables_do_not_depend_on_the_builders_fft)
{
    // A correcting legacy transform (the product's audio manager sets the flag) must yield the
    // same levels as the plain one.
    std::vector<float> plain(Tables::kSetFloats, 0.0f);
    std::vector<float> corrected(Tables::kSetFloats, 0.0f);
    KT_FFT plainFft;
    KT_FFT correctingFft;
    correctingFft.setCorrection(true);
    for (const Tables::Set set : kAllSets) {
        Tables::writeSourceShape(set, plain.data());
        Tables::writeSourceShape(set, corrected.data());
        Tables::buildBandLimitedTable(plain.data(), plainFft);
        Tables::buildBandLimitedTable(corrected.data(), correctingFft);
        BOOST_TEST(std::memcmp(plain.data(), corrected.data(), sizeof(float) * plain.size()) == 0);
    }
}

BOOST_AUTO_TEST_CASE(modules_on_several_threads_build_once_and_free_after_the_last)
{
    BOOST_TEST_REQUIRE(Tables::getInstanceCount() == 0);
    const int32_t buildsBefore = Tables::getBuildCount();

    constexpr int32_t kThreads = 6;
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&start] {
            KT_FFT fft;
            start.arrive_and_wait();
            Tables::acquire(fft);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();

    BOOST_TEST(Tables::getInstanceCount() == kThreads);
    BOOST_TEST(Tables::getBuildCount() == buildsBefore + 1);
    const std::vector<float> first = snapshotOfSets();

    std::barrier stop(kThreads);
    for (int32_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&stop] {
            stop.arrive_and_wait();
            Tables::release();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    BOOST_TEST(Tables::getInstanceCount() == 0);
    for (const Tables::Set set : kAllSets)
        BOOST_TEST(Tables::get(set) == nullptr);

    // A later first module builds them again, with identical contents.
    KT_FFT fft;
    Tables::acquire(fft);
    BOOST_TEST(Tables::getBuildCount() == buildsBefore + 2);
    const std::vector<float> second = snapshotOfSets();
    BOOST_TEST_REQUIRE(first.size() == second.size());
    BOOST_TEST(std::memcmp(first.data(), second.data(), sizeof(float) * first.size()) == 0);
    // A second module does not rebuild.
    Tables::acquire(fft);
    BOOST_TEST(Tables::getBuildCount() == buildsBefore + 2);
    Tables::release();
    Tables::release();
    BOOST_TEST(Tables::getInstanceCount() == 0);
}

BOOST_AUTO_TEST_CASE(a_release_without_a_module_changes_nothing)
{
    BOOST_TEST_REQUIRE(Tables::getInstanceCount() == 0);
    Tables::release();
    BOOST_TEST(Tables::getInstanceCount() == 0);
    KT_FFT fft;
    Tables::acquire(fft);
    BOOST_TEST(Tables::getInstanceCount() == 1);
    BOOST_TEST(Tables::squareTableX1 != nullptr);
    Tables::release();
}

struct LevelCase {
    float increment;
    float factor;
    int32_t level;
};
std::ostream& operator<<(std::ostream& out, const LevelCase& c)
{
    return out << c.increment << " x " << c.factor << " -> " << c.level;
}

const LevelCase kLevelCases[] = {
    { 0.0f, 2.0f, 0 },
    { 0.000244140625f, 2.0f, 0 }, // m q = 2^-11 exactly: still the source
    { 0.00025f, 2.0f, 1 },
    { 0.00048828125f, 1.0f, 0 },
    { 0.0005f, 1.0f, 1 },
    { 0.01f, 2.0f, 6 }, // m q = 0.02 lies in (2^-6, 2^-5]
    { 0.25f, 2.0f, 9 },
    { 0.49f, 1.0f, 9 },
    { 3.0f, 2.0f, 9 }, // capped
    { std::numeric_limits<float>::quiet_NaN(), 2.0f, 0 },
};

BOOST_DATA_TEST_CASE(level_rule_of_the_set_readers, bdata::make(kLevelCases), c)
{
    BOOST_TEST(Tables::levelForIncrement(c.increment, c.factor) == c.level);
}

BOOST_DATA_TEST_CASE(the_chosen_level_keeps_its_harmonics_below_the_readers_limit,
    bdata::make({ 1.0f, 2.0f }), factor)
{
    for (float q = 1e-5f; q < 0.5f; q *= 1.01f) {
        const int32_t level = Tables::levelForIncrement(q, factor);
        if (level == 0) {
            BOOST_TEST_REQUIRE(factor * q <= 0.00048828125f);
        } else if (level < Tables::kNumLevels - 1) {
            const float highest = static_cast<float>(1 << (10 - level));
            BOOST_TEST_REQUIRE(highest * q <= 0.5f / factor);
            // ... and the level below would not.
            BOOST_TEST_REQUIRE(2.0f * highest * q > 0.5f / factor);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()

// ---- mipmap families -----------------------------------------------------------------------

BOOST_AUTO_TEST_SUITE(OscMipMap)

BOOST_AUTO_TEST_CASE(families_are_declared_as_thirty_levels)
{
    for (const KT_MipMap* family : { &sawMipMap, &triangleMipMap }) {
        BOOST_TEST(family->numLevels == 30);
        BOOST_TEST(family->levelRatio == 0.78740209f, boost::test_tools::tolerance(1e-7f));
        BOOST_TEST(family->removeDC == false);
        BOOST_TEST(family->spectrumFunction == nullptr);
        BOOST_TEST(family->levels != nullptr);
    }
    BOOST_TEST(getMipMapForDigitalType(0) == &sawMipMap);
    BOOST_TEST(getMipMapForDigitalType(1) == &triangleMipMap);
    BOOST_TEST(getMipMapForDigitalType(2) == nullptr);
    BOOST_TEST(getMipMapForDigitalType(3) == &sawMipMap);
    BOOST_TEST(getMipMapForDigitalType(4) == &sawMipMap);
    BOOST_TEST(getMipMapForDigitalType(5) == &sawMipMap);
    BOOST_TEST(getMipMapForDigitalType(6) == &triangleMipMap);
    BOOST_TEST(getMipMapForDigitalType(7) == nullptr);
}

BOOST_AUTO_TEST_CASE(harmonic_counts_grow_geometrically_to_1023)
{
    const int32_t expected[30] = { 1, 1, 1, 2, 2, 3, 4, 5, 6, 8, 10, 13, 17, 22, 28, 36, 45, 58, 73,
        93, 119, 151, 192, 244, 309, 393, 499, 634, 806, 1023 };
    for (const KT_MipMap* family : { &sawMipMap, &triangleMipMap }) {
        for (int32_t i = 0; i < 30; ++i)
            BOOST_TEST(family->getNumHarmonics(i) == expected[i], "level " << i);
    }
}

BOOST_FIXTURE_TEST_CASE(every_level_is_its_source_restricted_to_its_harmonics, TablesFixture)
{
    for (const KT_MipMap* family : { &sawMipMap, &triangleMipMap }) {
        std::vector<float> source(kLength);
        for (int32_t j = 0; j < kLength; ++j)
            source[j] = family->shapeFunction(static_cast<float>(j) * 0.00048828125f);
        for (int32_t i = 0; i < family->numLevels; ++i) {
            BOOST_TEST(countBandLimitFaults(fft, source.data(), family->getLevel(i),
                           family->getNumHarmonics(i), 1.0f)
                    == 0,
                (family == &sawMipMap ? "saw" : "triangle") << " level " << i);
        }
        // The float after the last level repeats its first sample.
        const int32_t last = family->numLevels - 1;
        BOOST_TEST(family->levels[kLength * family->numLevels] == family->getLevel(last)[0]);
    }
}

// The shape is transformed once for all levels: each level must be, bit for bit, what the
// shape's own transform for that level gives.
BOOST_FIXTURE_TEST_CASE(every_level_is_what_its_own_transform_of_the_shape_gives, TablesFixture)
{
    for (const KT_MipMap* family : { &sawMipMap, &triangleMipMap }) {
        for (int32_t i = 0; i < family->numLevels; ++i) {
            std::vector<float> work(kLength);
            for (int32_t j = 0; j < kLength; ++j)
                work[size_t(j)] = family->shapeFunction(static_cast<float>(j) * 0.00048828125f);
            fft.forward(11, work.data());
            if (family->spectrumFunction) {
                for (int32_t h = 1; h < kHalf; ++h)
                    family->spectrumFunction(h, &work[size_t(h)], &work[size_t(kHalf + h)]);
            }
            if (family->removeDC)
                work[0] = 0.0f;
            work[kHalf] = 0.0f;
            for (int32_t b = family->getNumHarmonics(i) + 1; b < kHalf; ++b) {
                work[size_t(b)] = 0.0f;
                work[size_t(kHalf + b)] = 0.0f;
            }
            fft.inverse(11, work.data());
            BOOST_TEST(std::memcmp(work.data(), family->getLevel(i), sizeof(float) * kLength) == 0,
                (family == &sawMipMap ? "saw" : "triangle") << " level " << i);
        }
    }
}

BOOST_FIXTURE_TEST_CASE(the_lowest_levels_are_one_sine, TablesFixture)
{
    const double pi = std::acos(-1.0);
    const struct {
        const KT_MipMap* family;
        double amplitude;
    } cases[] = { { &sawMipMap, 2.0 / pi }, { &triangleMipMap, 8.0 / (pi * pi) } };
    for (const auto& c : cases) {
        BOOST_TEST(std::memcmp(c.family->getLevel(0), c.family->getLevel(1), kLength * 4) == 0);
        BOOST_TEST(std::memcmp(c.family->getLevel(0), c.family->getLevel(2), kLength * 4) == 0);
        const std::vector<float> spectrum = spectrumOf(fft, c.family->getLevel(0));
        BOOST_TEST(binMagnitude(spectrum, 1) == c.amplitude, boost::test_tools::tolerance(2e-3));
    }
}

// ---- level pick ----------------------------------------------------------------------------

namespace {

struct PickCase {
    float increment;
    int32_t oversampling;
    int32_t level;
};
std::ostream& operator<<(std::ostream& out, const PickCase& c)
{
    return out << c.increment << " at " << c.oversampling << "x -> " << c.level;
}

const float kStart1 = 0.5f * 0.78740209f;

const PickCase kPickCases[] = {
    { kStart1, 1, 0 }, { std::nextafter(kStart1, 0.0f), 1, 1 }, { 0.5f, 1, 0 }, { 1.0f, 1, 0 },
    { 0.25f, 2, 0 }, { std::nextafter(0.25f, 0.0f), 2, 1 }, { 0.0f, 1, 29 }, { 0.0f, 2, 29 },
    { 0.0099773f, 1, 16 }, // 440 Hz at 44.1 kHz
    { 0.0049887f, 2, 17 }, // the same at twice the rate
};

KT_ZarnOscWaveState makeWaveState(float increment0, float increment1)
{
    KT_ZarnOscWaveState wave {};
    wave.increment[0] = increment0;
    wave.increment[1] = increment1;
    wave.numExtraValues = 7;
    return wave;
}

const float kPlainShapes[4] = { 0.5f, 0.5f, 0.5f, 0.5f };

bool isIncrementAssert(const char* m)
{
    return std::string(m)
        == "Assert failed at ObjectLibrary/KT_MipMap.h line 116: \"phaseIncrement <= 1.f\"";
}

} // namespace

BOOST_DATA_TEST_CASE(pick_by_increment, bdata::make(kPickCases), c)
{
    KT_ZarnOscWaveState wave = makeWaveState(c.increment, c.increment);
    KT_MipMap::getPickLevels(5, 6, c.oversampling)(nullptr, nullptr, kPlainShapes, &wave);
    BOOST_TEST(wave.table1 == sawMipMap.getLevel(c.level));
    BOOST_TEST(wave.table2 == triangleMipMap.getLevel(c.level));
}

BOOST_DATA_TEST_CASE(
    the_picked_level_keeps_its_harmonics_below_the_limit, bdata::make({ 1, 2 }), oversampling)
{
    // Highest harmonic below half the rate at 1x; at 2x below 0.25 / levelRatio of it for every
    // level but 0, which takes every increment from 0.25 up.
    const float limit = oversampling == 1 ? 0.5f : 0.25f / sawMipMap.levelRatio;
    KT_MipMapPickFunction* pick = KT_MipMap::getPickLevels(0, 0, oversampling);
    for (float q = 1e-5f; q <= 0.5f; q *= 1.003f) {
        KT_ZarnOscWaveState wave = makeWaveState(q, q);
        pick(nullptr, nullptr, kPlainShapes, &wave);
        const int32_t level = static_cast<int32_t>((wave.table1 - sawMipMap.levels) / kLength);
        if (oversampling == 2 && level == 0) {
            BOOST_TEST_REQUIRE(q >= 0.25f);
            continue;
        }
        BOOST_TEST_REQUIRE(static_cast<float>(sawMipMap.getNumHarmonics(level)) * q < limit);
    }
}

BOOST_DATA_TEST_CASE(every_instance_picks_by_its_wave_types,
    bdata::make({ 0, 1, 2, 3, 4, 5, 6 }) * bdata::make({ 0, 1, 2, 3, 4, 5, 6 })
        * bdata::make({ 1, 2 }),
    type1, type2, oversampling)
{
    KT_MipMapPickFunction* pick = KT_MipMap::getPickLevels(type1, type2, oversampling);
    BOOST_TEST_REQUIRE(pick != nullptr);
    const float untouched[2] = { 0.0f, 0.0f };
    KT_ZarnOscWaveState wave = makeWaveState(0.0099773f, 0.02f);
    wave.table1 = &untouched[0];
    wave.table2 = &untouched[1];
    const float shapes[4] = { 1.2f, -0.5f, 0.3f, 1.0f };
    pick(nullptr, nullptr, shapes, &wave);

    const int32_t types[2] = { type1, type2 };
    const float increments[2] = { 0.0099773f, 0.02f };
    const float* tables[2] = { wave.table1, wave.table2 };
    for (int32_t w = 0; w < 2; ++w) {
        const KT_MipMap* family = getMipMapForDigitalType(types[w]);
        if (!family) {
            BOOST_TEST(tables[w] == &untouched[w]);
            continue;
        }
        int32_t level = 0;
        float threshold = oversampling == 1 ? 0.5f * family->levelRatio : 0.25f;
        while (level < 29 && threshold > increments[w]) {
            ++level;
            threshold *= family->levelRatio;
        }
        BOOST_TEST(tables[w] == family->getLevel(level));
    }
    BOOST_TEST(wave.shape[0] == 1.0f);
    BOOST_TEST(wave.shape[1] == 0.00005f, boost::test_tools::tolerance(1e-6f));
    BOOST_TEST(wave.shape[2] == 0.3f);
    BOOST_TEST(wave.shape[3] == 0.99995f, boost::test_tools::tolerance(1e-7f));
    BOOST_TEST(wave.numExtraValues == 0);
}

BOOST_AUTO_TEST_CASE(pick_table_rejects_configurations_without_an_instance)
{
    BOOST_TEST(KT_MipMap::getPickLevels(7, 0, 1) == nullptr);
    BOOST_TEST(KT_MipMap::getPickLevels(0, -1, 1) == nullptr);
    BOOST_TEST(KT_MipMap::getPickLevels(0, 0, 3) == nullptr);
    BOOST_TEST(KT_MipMap::getPickLevels(0, 0, 0) == nullptr);
}

BOOST_DATA_TEST_CASE(increments_above_one_or_not_a_number_fail_the_assertion,
    bdata::make(
        { 1.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() }),
    increment)
{
    KT_ZarnOscWaveState wave = makeWaveState(increment, 0.01f);
    KT_MipMapPickFunction* sawAndSaw = &KT_MipMap::pickLevels<5, 5, 1>;
    BOOST_CHECK_EXCEPTION(
        sawAndSaw(nullptr, nullptr, kPlainShapes, &wave), const char*, isIncrementAssert);
    // A Noise wave is never tested.
    KT_ZarnOscWaveState noise = makeWaveState(increment, 0.01f);
    KT_MipMapPickFunction* noiseAndSaw = &KT_MipMap::pickLevels<2, 5, 2>;
    BOOST_CHECK_NO_THROW(noiseAndSaw(nullptr, nullptr, kPlainShapes, &noise));
}

BOOST_AUTO_TEST_CASE(noise_and_noise_changes_only_the_shapes)
{
    KT_ZarnOscWaveState wave = makeWaveState(0.1f, 0.2f);
    const float a = 0.0f;
    const float b = 0.0f;
    wave.table1 = &a;
    wave.table2 = &b;
    KT_MipMap::pickLevels<2, 2, 1>(nullptr, nullptr, kPlainShapes, &wave);
    BOOST_TEST(wave.table1 == &a);
    BOOST_TEST(wave.table2 == &b);
    BOOST_TEST(wave.increment[0] == 0.1f);
    BOOST_TEST(wave.increment[1] == 0.2f);
    BOOST_TEST(wave.shape[0] == 0.5f);
    BOOST_TEST(wave.numExtraValues == 0);
}

struct ClampCase {
    float in[4];
    float out[4];
};
std::ostream& operator<<(std::ostream& out, const ClampCase& c)
{
    return out << c.in[0] << " " << c.in[1] << " " << c.in[2] << " " << c.in[3];
}

using TestNumbers::kNaN;
const ClampCase kClampCases[] = {
    { { 1.2f, -0.5f, 0.3f, 1.0f }, { 1.0f, 0.00005f, 0.3f, 0.99995f } },
    { { kNaN, kNaN, kNaN, kNaN }, { 1.0f, 0.99995f, 1.0f, 0.99995f } },
    { { 0.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, 0.00005f, 0.0f, 0.00005f } },
    { { -1e30f, 1e30f, 0.75f, 0.5f }, { 0.0f, 0.99995f, 0.75f, 0.5f * 0.9999f + 0.00005f } },
};

BOOST_DATA_TEST_CASE(shape_clamp, bdata::make(kClampCases), c)
{
    for (KT_MipMapPickFunction* clamp : { &clampDigitalShapes, &KT_MipMap::clampShapes }) {
        KT_ZarnOscWaveState wave = makeWaveState(5.0f, kNaN);
        const float marker = 0.0f;
        wave.table1 = &marker;
        clamp(nullptr, nullptr, c.in, &wave);
        for (int32_t lane = 0; lane < 4; ++lane)
            BOOST_TEST(wave.shape[lane] == c.out[lane], boost::test_tools::tolerance(1e-7f));
        BOOST_TEST(wave.numExtraValues == 0);
        BOOST_TEST(wave.table1 == &marker);
        BOOST_TEST(wave.increment[0] == 5.0f);
    }
}

BOOST_AUTO_TEST_SUITE_END()
