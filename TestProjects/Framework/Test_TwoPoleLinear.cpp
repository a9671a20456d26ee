// The linear two-pole filter's measured response against its computed one, over random
// scenarios and one fixed band-pass. The case reports on standard output and checks nothing.

#include "KantilFrame/Math/KT_Random.h"
#include "ObjectLibrary/DSP/KT_TwoPoleMeasure.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace {

const float kSampleRates[] = { 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 19200.0f };

/** A whole number of hertz, log-spread from 10 Hz to 0.45 times the rate. */
float drawLogFrequency(float sampleRate)
{
    const float top = static_cast<float>(std::log10(sampleRate * 0.45f));
    const float r = KT_RandomSequence::drawShared();
    const float exponent = (r - 1.0f) * (top - 1.0f) + 1.0f;
    return static_cast<float>(std::floor(std::pow(10.0, double(exponent))));
}

TwoPoleScenario makeRandomScenario()
{
    TwoPoleScenario s {};
    s.type = std::rand() % 9;
    s.sampleRate = kSampleRates[std::rand() % 6];
    s.cutoff = drawLogFrequency(s.sampleRate);
    float r = KT_RandomSequence::drawShared();
    s.q = std::floor(((r - 1.0f) * 9.5f + 0.5f) * 100.0f) / 100.0f;
    r = KT_RandomSequence::drawShared();
    s.gain = std::floor((r - 1.0f) * 10.0f * 100.0f) / 100.0f;
    s.testFrequency = drawLogFrequency(s.sampleRate);
    return s;
}

template <typename T> void printScenarioFailure(const TwoPoleScenario& s, T mag, T phase)
{
    std::cout << std::endl;
    std::cout << "------------------------------------------------" << std::endl;
    std::cout << "Test_TwoPoleLinear failed with scenario:" << std::endl;
    std::cout << TwoPoleLinear<float, precise_fast>::getTypeName(s.type) << " filter tested at "
              << s.testFrequency << "Hz @ " << s.sampleRate << "Hz" << std::endl;
    std::cout << "Cutoff: " << s.cutoff << "Hz, Gain: " << s.gain << ", Q: " << s.q << std::endl;
    std::cout << "Mag (dB) diff: " << mag << std::endl;
    std::cout << "Phase diff:    " << phase << std::endl;
}

} // namespace

BOOST_AUTO_TEST_CASE(TEST_DSP_TwoPoleLinear)
{
    constexpr float kPi = 3.1415927f;
    for (int i = 0; i < 5; ++i) {
        const TwoPoleScenario s = makeRandomScenario();
        const TwoPoleDeviation<float> d = measureTwoPoleScenario<float, precise_fast>(s);
        const float m = std::fabs(d.magnitudeDb);
        const float p = foldTwoPolePhase(d.phase, kPi);
        if (m > 0.01f || p > 0.01f) {
            printScenarioFailure(s, m, p);
            std::cout << "T = float, TwoPoleQuality = precise_fast" << std::endl;
        }
    }
    for (int i = 0; i < 5; ++i) {
        const TwoPoleScenario s = makeRandomScenario();
        const TwoPoleDeviation<double> d = measureTwoPoleScenario<double, precise_delta>(s);
        const double m = std::fabs(d.magnitudeDb);
        const double p = foldTwoPolePhase(d.phase, double(kPi));
        if (m > 0.001 || p > 0.01) {
            printScenarioFailure(s, m, p);
            std::cout << "T = double, TwoPoleQuality = precise_delta" << std::endl;
        }
    }
    const TwoPoleScenario fixed { 1, 96000.0f, 1000.0f, 10.0f, 1.0f, 10.0f };
    const TwoPoleDeviation<float> d = measureTwoPoleScenario<float, precise_delta>(fixed);
    const float m = std::fabs(d.magnitudeDb);
    const float p = foldTwoPolePhase(d.phase, kPi);
    if (m > 0.001f || p > 0.001f)
        printScenarioFailure(fixed, m, p);
}
