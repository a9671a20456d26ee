// Numeric helpers of the oscillator core: pitch convention, fast powers, the parabolic sine, the
// refined reciprocal, the wavetable read, the wave shapes of the mipmap families and the drift
// source.

#include "KantilFrame/Math/KT_Math.h"
#include "KantilFrame/Math/KT_Random.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

/** Distance in representable floats (both values finite and of the same sign). */
int64_t ulpDistance(float a, float b)
{
    const int64_t ia = std::bit_cast<int32_t>(a);
    const int64_t ib = std::bit_cast<int32_t>(b);
    return ia > ib ? ia - ib : ib - ia;
}

struct ValueCase {
    float argument;
    float expected;
    int64_t maxUlps;
};
std::ostream& operator<<(std::ostream& out, const ValueCase& c)
{
    return out << c.argument << " -> " << c.expected;
}

// The values the pitch scale promises, including the two ties that round to the even integer and
// leave the cubic at its end point (f = 1).
const ValueCase kNoteCases[] = {
    { 69.0f, 110.0f, 0 },
    { 45.0f, 27.5f, 0 },
    { 57.0f, 55.000008f, 0 },
    { 81.0f, 220.00003f, 0 },
};

const ValueCase kExp2FastCases[] = {
    { 0.0f, 1.0f, 0 },
    { 2.0f, 4.0f, 0 },
    { 1.0f, 2.0000002f, 0 },
    { -1.0f, 0.50000006f, 0 },
};

const ValueCase kSineCases[] = {
    { 0.25f, 1.0f, 0 },
    { -0.25f, -1.0f, 0 },
    { 0.0f, 0.0f, 0 },
    { 0.5f, 0.0f, 0 },
    { -0.5f, 0.0f, 0 },
};

} // namespace

BOOST_AUTO_TEST_SUITE(OscMath)

BOOST_DATA_TEST_CASE(note_to_frequency_gives_the_pitch_scale_values, bdata::make(kNoteCases), c)
{
    BOOST_TEST(ulpDistance(noteToFrequency(c.argument), c.expected) <= c.maxUlps);
}

BOOST_AUTO_TEST_CASE(note_to_frequency_between_notes_and_across_octaves)
{
    BOOST_TEST(noteToFrequency(69.5f) == 113.2338f, boost::test_tools::tolerance(1e-5f));
    // Twelve semitones double the frequency; the cubic keeps every pitch within 1e-4 of exact.
    for (float pitch = 0.0f; pitch <= 150.0f; pitch += 0.37f) {
        const double exact = 110.0 * std::exp2((static_cast<double>(pitch) - 69.0) / 12.0);
        BOOST_TEST(noteToFrequency(pitch) == exact, boost::test_tools::tolerance(1.5e-4));
        BOOST_TEST(noteToFrequency(pitch + 12.0f) / noteToFrequency(pitch) == 2.0f,
            boost::test_tools::tolerance(1e-5f));
    }
}

namespace {

/** The exact MIDI note number of a frequency (440 Hz is 69). */
double exactMidiNote(double frequency)
{
    return 12.0 * std::log2(frequency / 440.0) + 69.0;
}

} // namespace

BOOST_AUTO_TEST_CASE(dsp_pitch_sits_two_octaves_above_the_midi_note_of_its_frequency)
{
    // The framework's frequency-to-note is the MIDI scale (440 Hz is 69); the DSP scale puts 110 Hz
    // at 69. Whole octaves from 110 Hz map back through the framework's fast logarithm exactly.
    for (const float pitch : { 45.0f, 69.0f, 93.0f, 117.0f })
        BOOST_TEST(KT_math::FrequencyToNote(noteToFrequency(pitch)) == pitch - 24.0f);
    // Elsewhere the relation holds to the accuracy of the cubic (1.5e-4, about 0.0026 semitones).
    for (float pitch = 0.0f; pitch <= 150.0f; pitch += 0.25f) {
        const double note = exactMidiNote(noteToFrequency(pitch));
        BOOST_TEST_REQUIRE(std::fabs(note - (pitch - 24.0)) <= 0.003);
    }
}

BOOST_DATA_TEST_CASE(a_played_key_sounds_an_octave_below_concert_pitch,
    bdata::make({ 21, 48, 60, 64, 69, 81, 108 }), key)
{
    // The oscillator renders add 64 times the key row ((key - 64) / 64) to their base of 76.
    const float keyRow = static_cast<float>(key - 64) / 64.0f;
    const float pitch = 76.0f + 64.0f * keyRow;
    const double concert = 440.0 * std::exp2((key - 69) / 12.0);
    BOOST_TEST(noteToFrequency(pitch) == concert / 2.0, boost::test_tools::tolerance(1e-4));
    BOOST_TEST(std::fabs(exactMidiNote(noteToFrequency(pitch)) - (key - 12)) <= 0.003);
    if (key == 69)
        BOOST_TEST(noteToFrequency(pitch) == 220.0f, boost::test_tools::tolerance(1e-6f));
}

BOOST_DATA_TEST_CASE(exp2_fast_gives_its_documented_values, bdata::make(kExp2FastCases), c)
{
    BOOST_TEST(ulpDistance(exp2Fast(c.argument), c.expected) <= c.maxUlps);
}

BOOST_AUTO_TEST_CASE(exp2_fast_stays_within_its_error_bound)
{
    for (float x = -20.0f; x <= 20.0f; x += 0.013f)
        BOOST_TEST(
            exp2Fast(x) == std::exp2(static_cast<double>(x)), boost::test_tools::tolerance(1.6e-4));
}

BOOST_DATA_TEST_CASE(sine_from_phase_hits_the_quarter_points, bdata::make(kSineCases), c)
{
    BOOST_TEST(sineFromPhase(c.argument) == c.expected);
}

BOOST_AUTO_TEST_CASE(sine_from_phase_follows_the_sine)
{
    const double twoPi = 2.0 * std::acos(-1.0);
    for (float x = -0.5f; x <= 0.5f; x += 0.001f) {
        const double error = std::fabs(sineFromPhase(x) - std::sin(twoPi * x));
        BOOST_TEST(error <= 0.0011);
    }
}

BOOST_AUTO_TEST_CASE(exp2_poly_values_and_accuracy)
{
    BOOST_TEST(exp2Poly(0.0f) == 1.0f);
    BOOST_TEST(ulpDistance(exp2Poly(1.0f), 1.9999833f) <= 1);
    BOOST_TEST(exp2Poly(-1.0f) == 0.5000042f, boost::test_tools::tolerance(1e-6f));
    // Without range reduction the error grows with |x|: 9e-8 at 0.5, 8e-6 at 1.
    BOOST_TEST(exp2Poly(0.5f) == std::exp2(0.5), boost::test_tools::tolerance(2e-7));
    BOOST_TEST(exp2Poly(-0.5f) == std::exp2(-0.5), boost::test_tools::tolerance(1e-6));
    BOOST_TEST(std::isnan(exp2Poly(std::numeric_limits<float>::quiet_NaN())));
}

BOOST_DATA_TEST_CASE(
    reciprocal4_refines_the_estimate, bdata::make({ 1.0f, 3.0f, 0.001f, 1234.5f, -7.25f, 2.6f }), x)
{
    BOOST_TEST(reciprocal4(x).lane0() == 1.0f / x, boost::test_tools::tolerance(1e-6f));
}

BOOST_AUTO_TEST_CASE(reciprocal4_of_zero_is_not_a_number)
{
    BOOST_TEST(std::isnan(reciprocal4(0.0f).lane0()));
}

BOOST_AUTO_TEST_CASE(wavetable_read_interpolates_and_wraps)
{
    std::vector<float> table(kWavetableLength);
    for (int32_t j = 0; j < kWavetableLength; ++j)
        table[j] = static_cast<float>(j % 7) - 3.0f + static_cast<float>(j) * 0.001f;

    for (const int32_t j : { 0, 1, 1000, 2047 })
        BOOST_TEST(readWavetable2048(table.data(), static_cast<float>(j) / 2048.0f) == table[j]);
    BOOST_TEST(
        readWavetable2048(table.data(), 10.25f / 2048.0f) == 0.75f * table[10] + 0.25f * table[11]);
    // Half-way past the last sample: the mean of the last and the first.
    BOOST_TEST(
        readWavetable2048(table.data(), 0.99975586f) == 0.5f * table[2047] + 0.5f * table[0]);
    BOOST_TEST(readWavetable2048(table.data(), 1.0f) == table[0]);
}

BOOST_DATA_TEST_CASE(wavetable_read_never_leaves_the_table,
    bdata::make({ std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), 1e12f, -1e12f, -0.25f }),
    phase)
{
    // The table sits between guard values that must never be read back: a guard would drive the
    // result beyond anything the extrapolation between two table samples (0 and 1) can give.
    std::vector<float> guarded(kWavetableLength + 2 * 64, 1e36f);
    float* table = guarded.data() + 64;
    for (int32_t j = 0; j < kWavetableLength; ++j)
        table[j] = static_cast<float>(j & 1);
    const float y = readWavetable2048(table, phase);
    BOOST_TEST(!(std::fabs(y) > 1e25f));
}

BOOST_DATA_TEST_CASE(
    family_shapes, bdata::make({ 0.0f, 0.125f, 0.25f, 0.49f, 0.5f, 0.75f, 0.999f }), x)
{
    BOOST_TEST(sawFromPhase(x) == (x + x - 1.0f) + 0.000244140625f);
    const float expected = x < 0.5f ? 4.0f * x - 1.0f : 3.0f - 4.0f * x;
    BOOST_TEST(triangleFromPhase(x) == expected);
}

BOOST_AUTO_TEST_CASE(family_shapes_reach_their_corners)
{
    BOOST_TEST(triangleFromPhase(0.0f) == -1.0f);
    BOOST_TEST(triangleFromPhase(0.5f) == 1.0f);
    BOOST_TEST(sawFromPhase(0.0f) == -1.0f + 0.000244140625f);
}

BOOST_AUTO_TEST_SUITE_END()

// ---- drift source -----------------------------------------------------------------------------

namespace {

/** A scripted source of draws that counts how many were taken. */
struct ScriptedDraws {
    std::vector<float> values;
    size_t taken = 0;
    float operator()() { return values.at(taken++); }
};

const float kDriftScale[5] = { 3.4006f, 3.087f, 2.597f, 2.9694f, 3.8024f };

struct DriftCase {
    float u;
    int32_t renewed; // walkers 0 .. renewed - 1 take new values
};
std::ostream& operator<<(std::ostream& out, const DriftCase& c)
{
    return out << "u " << c.u;
}

const DriftCase kDriftCases[] = {
    { 0.95f, 0 },
    { 0.5f, 1 },
    { 0.2f, 2 },
    { 0.05f, 3 },
    { 0.01f, 4 },
    { 0.001f, 5 },
};

} // namespace

BOOST_AUTO_TEST_SUITE(OscDrift)

BOOST_DATA_TEST_CASE(one_draw_decides_which_walkers_renew, bdata::make(kDriftCases), c)
{
    float walkers[5] = { 0.01f, 0.02f, 0.03f, 0.04f, 0.05f };
    const float before[5] = { 0.01f, 0.02f, 0.03f, 0.04f, 0.05f };
    ScriptedDraws draws { { c.u, 0.9f, 0.1f, 0.75f, 0.3f, 0.6f } };

    const float sum = oscDriftNoise(walkers, draws);

    BOOST_TEST(draws.taken == static_cast<size_t>(1 + c.renewed));
    for (int32_t k = 0; k < 5; ++k) {
        if (k < c.renewed) {
            const float r = draws.values[static_cast<size_t>(1 + k)];
            BOOST_TEST(walkers[k] == ((r + r) - 1.0f) * kDriftScale[k] * 0.1f);
        } else {
            BOOST_TEST(walkers[k] == before[k]);
        }
    }
    BOOST_TEST(sum == (((walkers[1] + walkers[0]) + walkers[2]) + walkers[3]) + walkers[4]);
}

BOOST_AUTO_TEST_CASE(walkers_stay_within_their_scales)
{
    float walkers[5] = {};
    KT_RandomSequence sequence;
    for (int32_t i = 0; i < 20000; ++i) {
        oscDriftNoise(walkers, [&] { return sequence.drawUnit(); });
        for (int32_t k = 0; k < 5; ++k)
            BOOST_TEST_REQUIRE(std::fabs(walkers[k]) <= 0.1f * kDriftScale[k]);
    }
}

BOOST_AUTO_TEST_CASE(the_shared_sequence_on_one_thread_draws_in_the_written_order)
{
    const KT_RandomSequence saved = KT_RandomSequence::getSharedState();
    KT_RandomSequence start;
    start.adder = 0x12345678u;
    start.value = 0x9ABCDEF0u;
    KT_RandomSequence::setSharedState(start);

    float sharedWalkers[5] = {};
    float localWalkers[5] = {};
    KT_RandomSequence local = start;
    for (int32_t i = 0; i < 500; ++i) {
        const float shared = oscDriftNoise(sharedWalkers);
        const float reference = oscDriftNoise(localWalkers, [&] { return local.drawUnit(); });
        BOOST_TEST_REQUIRE(shared == reference);
    }
    const KT_RandomSequence end = KT_RandomSequence::getSharedState();
    BOOST_TEST(end.adder == local.adder);
    BOOST_TEST(end.value == local.value);
    KT_RandomSequence::setSharedState(saved);
}

BOOST_AUTO_TEST_CASE(voices_on_several_threads_lose_no_draws)
{
    const KT_RandomSequence saved = KT_RandomSequence::getSharedState();
    KT_RandomSequence start;
    KT_RandomSequence::setSharedState(start);

    constexpr int32_t kThreads = 4;
    constexpr int32_t kCalls = 5000;
    std::atomic<int64_t> draws { 0 };
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&draws] {
            float walkers[5] = {};
            int64_t mine = 0;
            for (int32_t i = 0; i < kCalls; ++i) {
                oscDriftNoise(walkers, [&mine] {
                    ++mine;
                    return KT_RandomSequence::drawSharedUnit();
                });
            }
            draws += mine;
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    // Every draw advanced the one sequence exactly once: the state is the one reached by as many
    // draws on a single thread.
    KT_RandomSequence reference = start;
    for (int64_t i = 0; i < draws.load(); ++i)
        reference.draw();
    const KT_RandomSequence end = KT_RandomSequence::getSharedState();
    BOOST_TEST(end.adder == reference.adder);
    BOOST_TEST(end.value == reference.value);
    KT_RandomSequence::setSharedState(saved);
}

BOOST_AUTO_TEST_SUITE_END()
