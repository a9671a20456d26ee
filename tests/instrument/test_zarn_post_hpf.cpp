// The post high-pass module: its selection, its response at each corner setting (measured on
// sines and steady levels), the emphasis setting, the unlisted-value fallback and its log, the
// clear on reset, and the guards of its render.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "ZarnHPFRig.h"
#include "tests/support/TestLog.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "tests/support/TestNumbers.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using ZarnTest::ZarnPostHPFRig;

namespace {

constexpr double kTwoPi = 6.283185307179586;
using TestNumbers::kFloatRate;

std::vector<float> sineSamples(double frequency, size_t n, double amplitude = 0.5)
{
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = float(amplitude * std::sin(kTwoPi * frequency * double(i) / double(kFloatRate)));
    return s;
}

/**
 * Amplitude of the component at frequency over x[begin, begin + length): a least-squares fit of
 * a sine and a cosine, exact for a pure tone over any window (no whole number of periods needed).
 */
double amplitudeAt(const std::vector<float>& x, size_t begin, size_t length, double frequency)
{
    double ss = 0.0, cc = 0.0, sc = 0.0, xs = 0.0, xc = 0.0;
    for (size_t i = begin; i < begin + length; ++i) {
        const double phase = kTwoPi * frequency * double(i) / double(kFloatRate);
        const double s = std::sin(phase);
        const double c = std::cos(phase);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        xs += double(x[i]) * s;
        xc += double(x[i]) * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det;
    const double b = (xc * ss - xs * sc) / det;
    return std::sqrt(a * a + b * b);
}

/** Gain of the left channel at frequency after one second of settling. */
double gainAt(int32_t pfreq, double frequency)
{
    ZarnPostHPFRig rig;
    rig.hpfRig.params.PFreq = pfreq;
    // At least four periods, and never fewer than 9600 samples.
    const size_t measure = std::max<size_t>(size_t(4.0 * double(kFloatRate) / frequency), 9600);
    const size_t settle = 48000;
    size_t n = settle + measure;
    n = (n + 63) / 64 * 64;
    const std::vector<float> in = sineSamples(frequency, n);
    const std::vector<float> out = rig.run(in, std::vector<float>(n, 0.f));
    const double inAmplitude = amplitudeAt(in, settle, measure, frequency);
    return amplitudeAt(out, settle, measure, frequency) / inAmplitude;
}

/** Left output after a long constant input (the DC gain times level). */
float settledDcOutput(int32_t pfreq, float level)
{
    ZarnPostHPFRig rig;
    rig.hpfRig.params.PFreq = pfreq;
    const size_t n = 96000;
    const std::vector<float> out
        = rig.run(std::vector<float>(n, level), std::vector<float>(n, 0.f));
    return out[n - 1];
}

struct CornerCase {
    int32_t pfreq;
    double minus3dB; ///< Hz, where the first-order high-pass is 3 dB down
};

std::ostream& operator<<(std::ostream& out, const CornerCase& c)
{
    return out << "PFreq " << c.pfreq << " at " << c.minus3dB << " Hz";
}

// The corners sit about an octave above the nominal frequencies 5, 30.87, 63.62 and 148.53 Hz.
const std::vector<CornerCase> kCornerCases = {
    { 0, 10.0 },
    { 1, 61.7 },
    { 2, 127.2 },
    { 3, 297.0 },
};

using TestNumbers::kNaN;

} // namespace

BOOST_AUTO_TEST_SUITE(ZarnPostHPF)

BOOST_AUTO_TEST_CASE(construction_and_memory)
{
    ZarnTest::TestAudioMan audioMan;
    KT_ZarnPostHPF post(&audioMan, "PHPF: PostHPF", false, nullptr);
    BOOST_TEST(post.mNumParameters == 0);
    BOOST_TEST(post.mNumChannels == 2);
    BOOST_TEST((post.getFlags() & 0x1000010) == 0x1000010);
    BOOST_TEST((post.getFlags() & 0x40000) == 0);
    BOOST_TEST(post.getSharedMemorySize() == 0);
    BOOST_TEST(post.getSharedMemory() == nullptr);
    BOOST_TEST((post.getProcessCallback(nullptr) == &KT_ZarnHPF::processNothing));
    KT_ZarnPostHPF inVoices(&audioMan, "PHPF: PostHPF", true, nullptr);
    BOOST_TEST((inVoices.getFlags() & 0x40000) == 0x40000);
}

BOOST_AUTO_TEST_CASE(the_parameter_block_is_the_high_pass_modules)
{
    ZarnPostHPFRig rig;
    BOOST_TEST(rig.post.getSharedMemory() == static_cast<void*>(&rig.hpfRig.params));
}

BOOST_DATA_TEST_CASE(the_render_runs_only_for_the_post_model,
    boost::unit_test::data::make({ 0, 1, 2, 3, 4, -1 }), model)
{
    ZarnPostHPFRig rig;
    rig.hpfRig.params.Model = model;
    const KT_ProcessCallback expected
        = model == 1 ? &KT_ZarnPostHPF::processSum : &KT_ZarnHPF::processNothing;
    BOOST_TEST((rig.post.getProcessCallback(nullptr) == expected));
}

BOOST_DATA_TEST_CASE(each_corner_is_3_dB_down_where_expected, kCornerCases, c)
{
    BOOST_TEST(gainAt(c.pfreq, c.minus3dB) == std::sqrt(0.5), boost::test_tools::tolerance(0.006));
    // An octave above the corner the first-order slope has come most of the way back up, and
    // far above it nothing is lost.
    BOOST_TEST(gainAt(c.pfreq, 2.0 * c.minus3dB) == 2.0 / std::sqrt(5.0),
        boost::test_tools::tolerance(0.01));
    BOOST_TEST(gainAt(c.pfreq, 8000.0) == 1.0, boost::test_tools::tolerance(0.002));
}

BOOST_DATA_TEST_CASE(plain_settings_remove_dc, boost::unit_test::data::make({ 0, 1, 2, 3 }), pfreq)
{
    BOOST_TEST(std::fabs(settledDcOutput(pfreq, 0.5f)) < 1e-4f);
}

BOOST_AUTO_TEST_CASE(emphasis_boosts_dc_and_trims_the_top)
{
    // a = 1.38: DC gains 3.898 x 0.62, the highest frequencies 3.898 x (0.62 - 0.38).
    BOOST_TEST(settledDcOutput(-1, 0.25f) / 0.25f == 2.4168f, boost::test_tools::tolerance(1e-3f));

    ZarnPostHPFRig rig;
    rig.hpfRig.params.PFreq = -1;
    const size_t n = 9600;
    std::vector<float> nyquist(n);
    for (size_t i = 0; i < n; ++i)
        nyquist[i] = (i % 2 == 0) ? 0.5f : -0.5f;
    const std::vector<float> out = rig.run(nyquist, std::vector<float>(n, 0.f));
    BOOST_TEST(std::fabs(out[n - 1]) / 0.5f == 0.9355f, boost::test_tools::tolerance(1e-3f));
    BOOST_TEST(std::fabs(out[n - 2]) / 0.5f == 0.9355f, boost::test_tools::tolerance(1e-3f));
}

BOOST_AUTO_TEST_CASE(an_unlisted_value_filters_as_minus_one_and_logs_once_per_drain)
{
    KT_RTLog::drain();
    const size_t n = 64 * 40;
    const std::vector<float> in = sineSamples(73.0, n);
    const std::vector<float> inRight = sineSamples(311.0, n);

    ZarnPostHPFRig reference;
    reference.hpfRig.params.PFreq = -1;
    const std::vector<float> expected = reference.run(in, inRight);
    KT_RTLog::drain();

    ZarnTest::LogCapture log;
    ZarnPostHPFRig rig;
    rig.hpfRig.params.PFreq = 7;
    const std::vector<float> out = rig.run(in, inRight);
    BOOST_TEST(out == expected, boost::test_tools::per_element());
    KT_RTLog::drain();
    // Forty blocks met the value; the log got one line for them.
    const std::string text = log.text();
    size_t lines = 0;
    for (size_t at = text.find("Bad HPF int freq"); at != std::string::npos;
         at = text.find("Bad HPF int freq", at + 1))
        ++lines;
    BOOST_TEST(lines == 1u);

    ZarnTest::LogCapture next;
    rig.call();
    KT_RTLog::drain();
    BOOST_TEST(next.contains("Bad HPF int freq"));
}

BOOST_AUTO_TEST_CASE(listed_values_do_not_log)
{
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    for (int32_t pfreq : { -1, 0, 1, 2, 3 }) {
        ZarnPostHPFRig rig;
        rig.hpfRig.params.PFreq = pfreq;
        rig.call();
    }
    KT_RTLog::drain();
    BOOST_TEST(!log.contains("Bad HPF int freq"));
}

BOOST_AUTO_TEST_CASE(channels_are_filtered_independently)
{
    const size_t n = 64 * 20;
    const std::vector<float> a = sineSamples(200.0, n);
    const std::vector<float> b = sineSamples(1234.0, n, 0.3);
    const std::vector<float> zero(n, 0.f);

    ZarnPostHPFRig both;
    both.hpfRig.params.PFreq = 2;
    const std::vector<float> together = both.run(a, b);
    ZarnPostHPFRig leftOnly;
    leftOnly.hpfRig.params.PFreq = 2;
    const std::vector<float> left = leftOnly.run(a, zero);
    ZarnPostHPFRig rightOnly;
    rightOnly.hpfRig.params.PFreq = 2;
    const std::vector<float> right = rightOnly.run(zero, b);

    for (size_t i = 0; i < n; ++i) {
        BOOST_TEST_CONTEXT("frame " << i)
        {
            BOOST_TEST(together[i] == left[i]);
            BOOST_TEST(together[n + i] == right[n + i]);
            BOOST_TEST(left[n + i] == 0.f);
            BOOST_TEST(right[i] == 0.f);
        }
    }
}

BOOST_AUTO_TEST_CASE(reset_makes_the_next_block_start_from_zero_state)
{
    std::vector<float> impulse(64, 0.f);
    impulse[0] = 1.f;
    const std::vector<float> zero(64, 0.f);

    ZarnPostHPFRig fresh;
    fresh.hpfRig.params.PFreq = 1;
    const std::vector<float> expected = fresh.run(impulse, zero);

    ZarnPostHPFRig used;
    used.hpfRig.params.PFreq = 1;
    used.run(sineSamples(50.0, 64 * 8, 0.9), sineSamples(80.0, 64 * 8, 0.7));
    // Without the reset the state of the sines would ring into the impulse's block.
    const std::vector<float> dirty = [&] {
        ZarnPostHPFRig copy;
        copy.hpfRig.params.PFreq = 1;
        copy.run(sineSamples(50.0, 64 * 8, 0.9), sineSamples(80.0, 64 * 8, 0.7));
        return copy.run(impulse, zero);
    }();
    BOOST_TEST(dirty != expected);

    used.post.reset();
    BOOST_TEST(used.voice().needsClear == 1);
    const std::vector<float> after = used.run(impulse, zero);
    BOOST_TEST(after == expected, boost::test_tools::per_element());
    BOOST_TEST(used.voice().needsClear == 0);
}

BOOST_AUTO_TEST_CASE(a_call_covers_only_its_sub_blocks)
{
    // Sub-blocks 1 and 2 of a call starting at 1 must give what a fresh filter gives for the
    // same 32 samples, and the other sub-blocks of the output rows stay as they were.
    const std::vector<float> in = sineSamples(440.0, 64);
    ZarnPostHPFRig rig;
    rig.hpfRig.params.PFreq = 3;
    for (int32_t i = 0; i < 64; ++i) {
        rig.row(2)[i] = in[size_t(i)];
        rig.row(3)[i] = -in[size_t(i)];
        rig.row(0)[i] = ZarnPostHPFRig::kSentinel;
        rig.row(1)[i] = ZarnPostHPFRig::kSentinel;
    }
    rig.call(1, 2);

    ZarnPostHPFRig fresh;
    fresh.hpfRig.params.PFreq = 3;
    for (int32_t i = 0; i < 32; ++i) {
        fresh.row(2)[i] = in[size_t(16 + i)];
        fresh.row(3)[i] = -in[size_t(16 + i)];
    }
    fresh.call(0, 2);

    for (int32_t i = 0; i < 64; ++i) {
        BOOST_TEST_CONTEXT("frame " << i)
        {
            if (i < 16 || i >= 48) {
                BOOST_TEST(rig.row(0)[i] == ZarnPostHPFRig::kSentinel);
                BOOST_TEST(rig.row(1)[i] == ZarnPostHPFRig::kSentinel);
            } else {
                BOOST_TEST(rig.row(0)[i] == fresh.row(0)[i - 16]);
                BOOST_TEST(rig.row(1)[i] == fresh.row(1)[i - 16]);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(in_place_filtering_matches_separate_buses)
{
    const std::vector<float> in = sineSamples(90.0, 64 * 6);
    ZarnPostHPFRig separate;
    separate.hpfRig.params.PFreq = 1;
    const std::vector<float> expected = separate.run(in, in);
    ZarnPostHPFRig inPlace;
    inPlace.hpfRig.params.PFreq = 1;
    inPlace.frame.inputBus = 0;
    const std::vector<float> out = inPlace.run(in, in);
    BOOST_TEST(out == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(with_the_triple_vco_the_output_is_left_untouched)
{
    ZarnPostHPFRig rig;
    rig.hpfRig.settings.oscModel = 0;
    for (int32_t i = 0; i < 64; ++i) {
        rig.row(2)[i] = 0.25f;
        rig.row(0)[i] = ZarnPostHPFRig::kSentinel;
        rig.row(1)[i] = -ZarnPostHPFRig::kSentinel;
    }
    rig.call();
    for (int32_t i = 0; i < 64; ++i) {
        BOOST_TEST(rig.row(0)[i] == ZarnPostHPFRig::kSentinel);
        BOOST_TEST(rig.row(1)[i] == -ZarnPostHPFRig::kSentinel);
    }
}

BOOST_AUTO_TEST_CASE(without_a_settings_block_the_output_is_silent)
{
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    ZarnPostHPFRig rig;
    rig.hpfRig.params.settings = nullptr;
    for (int32_t i = 0; i < 64; ++i) {
        rig.row(2)[i] = 0.5f;
        rig.row(3)[i] = 0.5f;
        rig.row(0)[i] = ZarnPostHPFRig::kSentinel;
        rig.row(1)[i] = ZarnPostHPFRig::kSentinel;
    }
    BOOST_CHECK_NO_THROW(rig.call());
    for (int32_t i = 0; i < 64; ++i) {
        BOOST_TEST(rig.row(0)[i] == 0.f);
        BOOST_TEST(rig.row(1)[i] == 0.f);
    }
    KT_RTLog::drain();
    BOOST_TEST(log.contains("KT_ZarnPostHPF: no settings block, output silenced"));
}

BOOST_AUTO_TEST_CASE(a_pair_beyond_the_rows_is_never_written_past_them)
{
    ZarnPostHPFRig rig;
    rig.frame.outputBus = ZarnPostHPFRig::kBuses - 1;
    for (int32_t i = 0; i < 64; ++i)
        rig.row(ZarnPostHPFRig::kBuses - 1)[i] = 0.75f;
    rig.call();
    BOOST_TEST(rig.guardIntact());
    for (int32_t i = 0; i < 64; ++i)
        BOOST_TEST(rig.row(ZarnPostHPFRig::kBuses - 1)[i] == 0.f);
}

BOOST_AUTO_TEST_CASE(a_non_finite_input_does_not_stay_in_the_filter)
{
    ZarnPostHPFRig rig;
    rig.hpfRig.params.PFreq = 0;
    std::vector<float> bad(64, 0.1f);
    bad[5] = kNaN;
    std::vector<float> inf(64, 0.1f);
    inf[9] = std::numeric_limits<float>::infinity();
    rig.run(bad, inf);
    const size_t n = 64 * 4;
    const std::vector<float> out = rig.run(sineSamples(300.0, n), sineSamples(300.0, n));
    for (float x : out)
        BOOST_TEST(std::isfinite(x));
}

BOOST_AUTO_TEST_CASE(an_unusable_sample_rate_gives_silence_not_garbage)
{
    // 8 Hz lies below twice the lowest corner: no prewarped corner exists there.
    for (float rate : { 0.f, -48000.f, kNaN, 8.f }) {
        ZarnPostHPFRig rig;
        rig.io.mSampleRate = rate;
        for (int32_t i = 0; i < 64; ++i) {
            rig.row(2)[i] = 0.5f;
            rig.row(3)[i] = 0.5f;
        }
        rig.call();
        for (int32_t i = 0; i < 64; ++i)
            BOOST_TEST(rig.row(0)[i] == 0.f);
    }
}

BOOST_AUTO_TEST_SUITE_END()
