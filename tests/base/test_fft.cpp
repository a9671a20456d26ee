// The real FFT: packed layout and scaling, round trips, the legacy transform and its correction.
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Math/KT_FFT.h"
#include "KantilFrame/Base/KT_STD.h"
#include "tests/support/TestLog.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

constexpr int kMaxPoints = 16384;
constexpr float kPi = 3.14159274f;
const int kSizeCodes[] = { 8, 9, 10, 11, 12, 13, 14 };

/** 16-byte aligned float arrays of the largest size. */
struct Buffers {
    alignas(16) float a[kMaxPoints];
    alignas(16) float b[kMaxPoints];
    alignas(16) float c[kMaxPoints];
};

/** The angle of k periods at sample i of n, in single precision as the layout examples use it. */
float angle(int k, int i, int n)
{
    return static_cast<float>(k * i) * 2.0f * kPi / static_cast<float>(n);
}

float maxAbsDiff(const float* a, const float* b, int n)
{
    float worst = 0;
    for (int i = 0; i < n; ++i)
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

void fillNoise(float* data, int n, unsigned seed)
{
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        data[i] = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    }
}

/** Largest magnitude over [first, last), skipping one index. */
float largestExcept(const float* data, int first, int last, int skip)
{
    float worst = 0;
    for (int i = first; i < last; ++i)
        if (i != skip)
            worst = std::max(worst, std::fabs(data[i]));
    return worst;
}

struct Fixture {
    KT_FFT fft;
    std::unique_ptr<Buffers> buffers = std::make_unique<Buffers>();
};

} // namespace

BOOST_FIXTURE_TEST_SUITE(KT_FFTTransforms, Fixture)

BOOST_AUTO_TEST_CASE(impulse_at_code_8)
{
    float* x = buffers->a;
    std::memset(x, 0, 256 * sizeof(float));
    x[0] = 1.0f;
    fft.forward(8, x, nullptr);
    for (int i = 0; i < 128; ++i)
        BOOST_CHECK_EQUAL(x[i], 1.0f / 128.0f);
    BOOST_CHECK_EQUAL(x[128], -1.0f / 128.0f);
    for (int i = 129; i < 256; ++i)
        BOOST_CHECK_EQUAL(x[i], 0.0f);
}

BOOST_DATA_TEST_CASE(round_trip_in_place_and_out_of_place, bdata::make(kSizeCodes), code)
{
    const int n = KT_FFT::getNumSamples(code);
    float* ref = buffers->a;
    float* work = buffers->b;
    float* spectrum = buffers->c;
    fillNoise(ref, n, 17u + static_cast<unsigned>(code));

    std::memcpy(work, ref, n * sizeof(float));
    fft.forward(code, work, work);
    fft.inverse(code, work, work);
    BOOST_CHECK_SMALL(maxAbsDiff(work, ref, n), 1e-6f);

    std::memcpy(work, ref, n * sizeof(float));
    fft.forward(code, work, spectrum);
    BOOST_CHECK_EQUAL(maxAbsDiff(work, ref, n), 0.0f); // the input is untouched
    fft.inverse(code, spectrum, work);
    BOOST_CHECK_SMALL(maxAbsDiff(work, ref, n), 1e-6f);

    // In place and out of place give identical spectra.
    std::memcpy(work, ref, n * sizeof(float));
    fft.forward(code, work);
    BOOST_CHECK_EQUAL(std::memcmp(work, spectrum, n * sizeof(float)), 0);
}

BOOST_DATA_TEST_CASE(components_land_in_their_packed_slots, bdata::make(kSizeCodes), code)
{
    const int n = KT_FFT::getNumSamples(code);
    const int half = n / 2;
    float* x = buffers->a;
    float* ref = buffers->b;

    // A unit sine of 4 periods: 1 at half + 4, nothing elsewhere.
    for (int i = 0; i < n; ++i)
        ref[i] = x[i] = std::sin(angle(4, i, n));
    fft.forward(code, x);
    BOOST_CHECK_CLOSE(x[half + 4], 1.0f, 0.001f);
    BOOST_CHECK_SMALL(largestExcept(x, 0, n, half + 4), 0.001f);
    fft.inverse(code, x);
    BOOST_CHECK_SMALL(maxAbsDiff(x, ref, n), 1e-6f);

    // A unit cosine of 16 periods: 1 at index 16.
    for (int i = 0; i < n; ++i)
        x[i] = std::cos(angle(16, i, n));
    fft.forward(code, x);
    BOOST_CHECK_CLOSE(x[16], 1.0f, 0.0001f);
    BOOST_CHECK_SMALL(largestExcept(x, 0, n, 16), 0.001f);

    // The alternating sequence: -2 at index half (stored negated and doubled like every value).
    for (int i = 0; i < n; ++i)
        x[i] = (i & 1) ? -1.0f : 1.0f;
    fft.forward(code, x);
    BOOST_CHECK_CLOSE(x[half], -2.0f, 0.0001f);
    BOOST_CHECK_SMALL(largestExcept(x, 0, n, half), 0.001f);

    // A constant 1: 2 at index 0.
    for (int i = 0; i < n; ++i)
        x[i] = 1.0f;
    fft.forward(code, x);
    BOOST_CHECK_CLOSE(x[0], 2.0f, 0.0001f);
    BOOST_CHECK_SMALL(largestExcept(x, 0, n, 0), 0.001f);

    // A mixture: each component at its cosine or sine index.
    for (int i = 0; i < n; ++i)
        ref[i] = x[i] = static_cast<float>(0.3 + 0.2 * std::cos(angle(1, i, n))
            + 0.3 * std::sin(angle(7, i, n)) + 0.1 * std::sin(angle(13, i, n))
            + 0.05 * std::cos(angle(18, i, n)) + 0.015 * std::sin(angle(42, i, n)));
    fft.forward(code, x);
    BOOST_CHECK_CLOSE(x[0], 0.6f, 0.0001f);
    BOOST_CHECK_CLOSE(x[1], 0.2f, 0.0001f);
    BOOST_CHECK_CLOSE(x[half + 7], 0.3f, 0.0001f);
    BOOST_CHECK_CLOSE(x[half + 13], 0.1f, 0.0001f);
    BOOST_CHECK_CLOSE(x[18], 0.05f, 0.0001f);
    BOOST_CHECK_CLOSE(x[half + 42], 0.015f, 0.0001f);
    fft.inverse(code, x);
    BOOST_CHECK_SMALL(maxAbsDiff(x, ref, n), 1e-6f);
}

BOOST_AUTO_TEST_CASE(size_codes_and_their_limits)
{
    BOOST_CHECK_EQUAL(KT_FFT::getNumSamples(8), 256);
    BOOST_CHECK_EQUAL(KT_FFT::getNumSamples(10), 1024);
    BOOST_CHECK_EQUAL(KT_FFT::getNumSamples(14), 16384);
    const auto isSizeAssert = [](const char* m) {
        const std::string text(m);
        return text.rfind("Assert failed at ", 0) == 0
            && text.find("KantilFrame/KT_FFT.cpp line ") != std::string::npos
            && text.find("\"sizeCode >= kMinSizeCode && sizeCode <= kMaxSizeCode\"")
            != std::string::npos;
    };
    float* x = buffers->a;
    std::memset(x, 0, kMaxPoints * sizeof(float));
    x[0] = 1.0f;
    for (int code : { -1, 0, 7, 15, 31 }) {
        BOOST_CHECK_EXCEPTION(fft.forward(code, x), const char*, isSizeAssert);
        BOOST_CHECK_EXCEPTION(fft.inverse(code, x), const char*, isSizeAssert);
    }
    BOOST_CHECK_EQUAL(x[0], 1.0f); // nothing was transformed
    BOOST_CHECK_EQUAL(x[1], 0.0f);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_FIXTURE_TEST_SUITE(KT_FFTLegacy, Fixture)

BOOST_AUTO_TEST_CASE(buffers_are_two_views_of_one_spectrum)
{
    float *time = nullptr, *re = nullptr, *im = nullptr;
    fft.getBuffers(&time, &re, &im);
    BOOST_REQUIRE(time && re && im);
    BOOST_CHECK_EQUAL(im - re, 1024);
    BOOST_CHECK(time + 2048 <= re || re + 2048 <= time);
    BOOST_CHECK_EQUAL(reinterpret_cast<uintptr_t>(time) % 16, 0u);
    BOOST_CHECK_EQUAL(reinterpret_cast<uintptr_t>(re) % 16, 0u);
}

BOOST_AUTO_TEST_CASE(work_buffers_are_two_tracked_blocks_released_with_the_object)
{
    const int32_t before = KT_STD::getMemoryRecordStats().outstanding;
    {
        KT_FFT local;
        BOOST_CHECK_EQUAL(KT_STD::getMemoryRecordStats().outstanding, before + 2);
        float *time, *re, *im;
        local.getBuffers(&time, &re, &im);
        BOOST_CHECK_EQUAL(std::string(KT_STD::getTrackedOrigin(time)), "KT_FFT-22");
        BOOST_CHECK_EQUAL(std::string(KT_STD::getTrackedOrigin(re)), "KT_FFT-23");
        for (int i = 0; i < 2048; ++i)
            BOOST_CHECK(time[i] == 0.0f && re[i] == 0.0f);
        BOOST_CHECK(!local.getCorrection());
    }
    BOOST_CHECK_EQUAL(KT_STD::getMemoryRecordStats().outstanding, before);
}

BOOST_AUTO_TEST_CASE(uncorrected_forward_is_the_unscaled_packed_transform_and_warns_once)
{
    ZarnTest::LogCapture log;
    float *time, *re, *im;
    fft.getBuffers(&time, &re, &im);
    for (int i = 0; i < 2048; ++i)
        time[i] = 0.5f * std::cos(angle(3, i, 2048)) + 0.25f * std::sin(angle(5, i, 2048));
    fft.legacyTransform(11, false);
    BOOST_CHECK_CLOSE(re[3], 0.5f * 1024.0f, 0.001f); // N/2 times the amplitude
    BOOST_CHECK_CLOSE(im[5], 0.25f * 1024.0f, 0.001f); // imaginary parts stored negated
    BOOST_CHECK_SMALL(re[0], 0.01f);
    for (int i = 0; i < 5; ++i)
        fft.legacyTransform(11, i & 1);
    const std::string text = log.text();
    const std::string warning = "using Legacy FFT w/o correction";
    BOOST_CHECK(text.find(warning) != std::string::npos);
    BOOST_CHECK_EQUAL(text.find(warning), text.rfind(warning)); // once per object

    // A second object warns again, once.
    ZarnTest::LogCapture second;
    KT_FFT other;
    other.legacyTransform(11, true);
    other.legacyTransform(11, false);
    BOOST_CHECK_EQUAL(second.text(), warning + "\n");
}

BOOST_AUTO_TEST_CASE(uncorrected_inverse_gives_2048_times_the_signal)
{
    float *time, *re, *im;
    fft.getBuffers(&time, &re, &im);
    fillNoise(buffers->a, 2048, 5u);
    std::memcpy(time, buffers->a, 2048 * sizeof(float));
    fft.legacyTransform(11, false);
    std::memcpy(buffers->b, re, 2048 * sizeof(float));
    fft.legacyTransform(11, true);
    for (int i = 0; i < 2048; ++i)
        BOOST_CHECK_SMALL(time[i] / 2048.0f - buffers->a[i], 2e-6f);
    BOOST_CHECK_EQUAL(
        std::memcmp(re, buffers->b, 2048 * sizeof(float)), 0); // spectrum left as it was
}

BOOST_AUTO_TEST_CASE(correction_doubles_and_flips_and_never_warns)
{
    ZarnTest::LogCapture log;
    KT_FFT plain;
    fft.setCorrection(true);
    BOOST_CHECK(fft.getCorrection());
    BOOST_CHECK(!plain.getCorrection());

    float *time, *re, *im, *plainTime, *plainRe, *plainIm;
    fft.getBuffers(&time, &re, &im);
    plain.getBuffers(&plainTime, &plainRe, &plainIm);
    fillNoise(time, 2048, 9u);
    std::memcpy(plainTime, time, 2048 * sizeof(float));

    plain.legacyTransform(11, false);
    ZarnTest::LogCapture corrected;
    fft.legacyTransform(11, false);
    // Real parts of bins 0..1022 doubled; element 1023 and the Nyquist value unchanged;
    // imaginary parts of bins 1..1023 doubled with their sign restored.
    for (int i = 0; i <= 1022; ++i)
        BOOST_CHECK_EQUAL(re[i], 2.0f * plainRe[i]);
    BOOST_CHECK_EQUAL(re[1023], plainRe[1023]);
    BOOST_CHECK_EQUAL(re[1024], plainRe[1024]);
    for (int i = 1025; i < 2048; ++i)
        BOOST_CHECK_EQUAL(re[i], -2.0f * plainRe[i]);

    std::vector<float> spectrum(re, re + 2048);
    fft.legacyTransform(11, true);
    BOOST_CHECK_EQUAL(std::memcmp(re, spectrum.data(), 2048 * sizeof(float)), 0);
    BOOST_CHECK(corrected.text().find("using Legacy FFT w/o correction") == std::string::npos);
    BOOST_CHECK(
        log.text().find("using Legacy FFT w/o correction") != std::string::npos); // the plain one
}

BOOST_AUTO_TEST_SUITE_END()
