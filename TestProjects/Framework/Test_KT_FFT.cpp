// Cases of the real FFT: the packed spectrum of sines, cosines, the alternating sequence, a
// constant and a mixture at every size, the inverse, and in place against out of place.

#include "KantilFrame/Math/KT_FFT.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <memory>

namespace {

constexpr float kPi = 3.14159274f;

void checkMinMax(const float* data, int count, float MIN, float MAX)
{
    float min = data[0];
    float max = data[0];
    for (int i = 1; i < count; ++i) {
        if (data[i] < min)
            min = data[i];
        if (data[i] > max)
            max = data[i];
    }
    BOOST_CHECK_SMALL(min - MIN, 0.001f);
    BOOST_CHECK_SMALL(max - MAX, 0.001f);
}

float maxAbsDiff(const float* a, const float* b, int count)
{
    float result = 0.0f;
    for (int i = 0; i < count; ++i) {
        const float d = std::fabs(a[i] - b[i]);
        if (d > result)
            result = d;
    }
    return result;
}

void checkMaxDiff(const float* a, const float* b, int count)
{
    const float maxDiff = maxAbsDiff(a, b, count);
    BOOST_CHECK_SMALL(maxDiff, 0.000001f);
}

float angle(int k, int i, int n)
{
    return float(k * i) * 2.0f * kPi / float(n);
}

struct alignas(16) SignalPair {
    float testSignal[16384];
    float refSignal[16384];
};

struct Range {
    float min, max;
};

/** Forward in place, the scenario's checks, the ranges of both halves, inverse, the round trip. */
template <typename Fill, typename Check>
void runScenario(KT_FFT& fft, SignalPair& s, int code, Fill fill, Check check, Range cosines,
    Range sines, const Range* restored)
{
    const int N = 2 * (1 << (code - 1));
    const int numReals = N / 2 + 1;
    float* testSignal = s.testSignal;
    for (int i = 0; i < N; ++i)
        testSignal[i] = fill(i, N);
    for (int i = 0; i < N; ++i)
        s.refSignal[i] = testSignal[i];
    fft.forward(code, testSignal, testSignal);
    check(testSignal, numReals);
    checkMinMax(testSignal, numReals, cosines.min, cosines.max);
    checkMinMax(testSignal + numReals, N - numReals, sines.min, sines.max);
    fft.inverse(code, testSignal, testSignal);
    if (restored)
        checkMinMax(testSignal, N, restored->min, restored->max);
    checkMaxDiff(testSignal, s.refSignal, N);
}

} // namespace

BOOST_AUTO_TEST_CASE(fft_vs_sincos)
{
    auto fft = std::make_unique<KT_FFT>();
    auto s = std::make_unique<SignalPair>();
    const Range unit { -1.0f, 1.0f };
    for (int c = 8; c <= 14; ++c) {
        runScenario(
            *fft, *s, c, [](int i, int n) { return std::sin(angle(4, i, n)); },
            [](const float* testSignal, int numReals) {
                BOOST_CHECK_CLOSE(testSignal[numReals + 3], 1, 0.001);
            },
            { 0, 0 }, { 0, 1 }, &unit);
        runScenario(
            *fft, *s, c, [](int i, int n) { return std::cos(angle(16, i, n)); },
            [](const float* testSignal, int) { BOOST_CHECK_CLOSE(testSignal[16], 1, 0.0001); },
            { 0, 1 }, { 0, 0 }, &unit);
        runScenario(
            *fft, *s, c, [](int i, int) { return i % 2 == 0 ? 1.0f : -1.0f; },
            [](const float* testSignal, int numReals) {
                BOOST_CHECK_CLOSE(testSignal[numReals - 1], -2, 0.0001);
            },
            { -2, 0 }, { 0, 0 }, &unit);
        const Range ones { 1.0f, 1.0f };
        runScenario(
            *fft, *s, c, [](int, int) { return 1.0f; },
            [](const float* testSignal, int) { BOOST_CHECK_CLOSE(testSignal[0], 2, 0.0001); },
            { 0, 2 }, { 0, 0 }, &ones);
        runScenario(
            *fft, *s, c,
            [](int i, int n) {
                const double sum = 0.3 + 0.2 * double(std::cos(angle(1, i, n)))
                    + 0.3 * double(std::sin(angle(7, i, n)))
                    + 0.1 * double(std::sin(angle(13, i, n)))
                    + 0.05 * double(std::cos(angle(18, i, n)))
                    + 0.015 * double(std::sin(angle(42, i, n)));
                return static_cast<float>(sum);
            },
            [](const float* testSignal, int numReals) {
                BOOST_CHECK_CLOSE(testSignal[0], 0.6, 0.0001);
                BOOST_CHECK_CLOSE(testSignal[1], 0.2, 0.0001);
                BOOST_CHECK_CLOSE(testSignal[numReals + 6], 0.3, 0.0001);
                BOOST_CHECK_CLOSE(testSignal[numReals + 12], 0.1, 0.0001);
                BOOST_CHECK_CLOSE(testSignal[18], 0.05, 0.0001);
                BOOST_CHECK_CLOSE(testSignal[numReals + 41], 0.015, 0.0001);
            },
            { 0, 0.6f }, { 0, 0.3f }, nullptr);
    }
}

BOOST_AUTO_TEST_CASE(fft_inPlace_outofPlace)
{
    struct alignas(16) Signals {
        float refSignal[1024] = {};
        float testSignalInPlace[1024] = {};
        float testSignalOutOfPlace[1024] = {};
    };
    auto fft = std::make_unique<KT_FFT>();
    auto s = std::make_unique<Signals>();
    float* refSignal = s->refSignal;
    float* testSignalInPlace = s->testSignalInPlace;
    float* testSignalOutOfPlace = s->testSignalOutOfPlace;
    for (int i = 0; i < 1024; ++i)
        refSignal[i] = testSignalInPlace[i] = std::sin(float(8 * i) * kPi / 1024.0f);
    fft->forward(10, testSignalInPlace, testSignalOutOfPlace);
    // The check texts keep the spacing the log reports.
    // clang-format off
    for (int i = 0; i < 1024; ++i)
        BOOST_CHECK_EQUAL(testSignalInPlace[ i ], refSignal[ i ]);
    fft->forward(10, testSignalInPlace, testSignalInPlace);
    for (int i = 0; i < 1024; ++i)
        BOOST_CHECK_EQUAL(testSignalInPlace[ i ], testSignalOutOfPlace[ i ]);
    // clang-format on
}

BOOST_AUTO_TEST_CASE(fft_helper_funcs)
{
    auto fft = std::make_unique<KT_FFT>();
    const int numSamples = KT_FFT::getNumSamples(10);
    BOOST_CHECK_EQUAL(1024, numSamples);
}
