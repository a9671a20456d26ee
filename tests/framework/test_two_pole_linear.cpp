// The linear two-pole filter: its measured response against the computed one for every type and
// instance, the gain type, unknown types, the type names and the pitch offset.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "ObjectLibrary/DSP/KT_TwoPoleMeasure.h"
#include "tests/support/AllocationProbe.h"

#include <cmath>
#include <ostream>
#include <string>

namespace bdata = boost::unit_test::data;

namespace {

constexpr float kPiFloat = 3.1415927f;

enum class Instance { FloatFast, FloatDelta, DoubleDelta };

struct MeasureCase {
    Instance instance;
    TwoPoleScenario scenario;
    double magnitudeLimit; ///< dB
    double phaseLimit; ///< rad
};

std::ostream& operator<<(std::ostream& os, const MeasureCase& c)
{
    const char* names[] = { "float fast", "float delta", "double delta" };
    const TwoPoleScenario& s = c.scenario;
    return os << names[int(c.instance)] << " type " << s.type << " at " << s.sampleRate
              << " cutoff " << s.cutoff << " q " << s.q << " gain " << s.gain << " measured at "
              << s.testFrequency;
}

/** Deviation of the instance, folded as the self-test folds it. */
void measure(const MeasureCase& c, double& magnitude, double& phase)
{
    switch (c.instance) {
    case Instance::FloatFast: {
        const auto d = measureTwoPoleScenario<float, precise_fast>(c.scenario);
        magnitude = std::fabs(d.magnitudeDb);
        phase = foldTwoPolePhase(d.phase, kPiFloat);
        break;
    }
    case Instance::FloatDelta: {
        const auto d = measureTwoPoleScenario<float, precise_delta>(c.scenario);
        magnitude = std::fabs(d.magnitudeDb);
        phase = foldTwoPolePhase(d.phase, kPiFloat);
        break;
    }
    case Instance::DoubleDelta: {
        const auto d = measureTwoPoleScenario<double, precise_delta>(c.scenario);
        magnitude = std::fabs(d.magnitudeDb);
        phase = foldTwoPolePhase(d.phase, double(kPiFloat));
        break;
    }
    }
}

/** Every type for each instance the self-test measures, at its limits, and the three fixed
 * scenarios with their tighter ones. */
std::vector<MeasureCase> measureCases()
{
    std::vector<MeasureCase> cases;
    const TwoPoleScenario general[] = {
        { 0, 48000.0f, 2000.0f, 0.8f, 4.5f, 700.0f },
        { 1, 44100.0f, 500.0f, 3.0f, 2.0f, 450.0f },
        { 2, 96000.0f, 3000.0f, 1.5f, 0.0f, 12000.0f },
        { 3, 88200.0f, 1200.0f, 0.6f, 7.0f, 1000.0f },
        { 4, 48000.0f, 800.0f, 2.5f, 5.0f, 900.0f },
        { 5, 44100.0f, 300.0f, 0.9f, 9.0f, 250.0f },
        { 6, 176400.0f, 5000.0f, 0.7f, 6.5f, 7000.0f },
        { 7, 19200.0f, 1000.0f, 4.0f, 8.0f, 1100.0f },
        { 8, 48000.0f, 1000.0f, 1.0f, 3.0f, 2000.0f },
    };
    const struct {
        Instance instance;
        double magnitude;
        double phase;
    } instances[] = { { Instance::FloatFast, 0.01, 0.01 }, { Instance::FloatDelta, 0.01, 0.01 },
        { Instance::DoubleDelta, 0.001, 0.01 } };
    for (const auto& in : instances) {
        for (const TwoPoleScenario& s : general)
            cases.push_back({ in.instance, s, in.magnitude, in.phase });
    }
    // The fixed scenarios. A float measurement sums a second of single-precision terms, which
    // alone leaves about 1e-4 dB; the double-precision filter shows the response holds far
    // tighter.
    const TwoPoleScenario lowShelf { 5, 44100.0f, 1000.0f, 0.7f, 6.0f, 800.0f };
    const TwoPoleScenario lowPass { 0, 44100.0f, 1000.0f, 0.7f, 3.0f, 500.0f };
    cases.push_back({ Instance::FloatFast, lowShelf, 0.0005, 0.001 });
    cases.push_back({ Instance::FloatFast, lowPass, 0.0005, 0.001 });
    cases.push_back({ Instance::DoubleDelta, lowShelf, 0.0001, 0.0001 });
    cases.push_back({ Instance::DoubleDelta, lowPass, 0.0001, 0.0001 });
    cases.push_back(
        { Instance::FloatDelta, { 1, 96000.0f, 1000.0f, 10.0f, 1.0f, 10.0f }, 0.001, 0.001 });
    return cases;
}

} // namespace

BOOST_AUTO_TEST_SUITE(TwoPoleLinearFilter)

// The response measured with a steady cosine is the computed one, within the limits the
// self-test reports against (the shelves included: the stored g is the warped one).
BOOST_DATA_TEST_CASE(MeasuredResponseIsTheComputedOne, bdata::make(measureCases()), c)
{
    double magnitude = 0.0;
    double phase = 0.0;
    measure(c, magnitude, phase);
    BOOST_TEST(magnitude <= c.magnitudeLimit, "magnitude " << magnitude << " dB");
    BOOST_TEST(phase <= c.phaseLimit, "phase " << phase << " rad");
}

// "Gain" is A x exactly whatever finite values the states hold, in both update forms.
BOOST_DATA_TEST_CASE(GainIsExactlyAx, bdata::make({ 0.5f, 1.0f, 1.4125376f, 3.0f }), a)
{
    TwoPoleLinear<float, precise_fast> fast {};
    TwoPoleLinear<float, precise_delta> delta {};
    fast.setCoefficients(fast.kLowPass, 0.3f, 2.0f, 1.0f);
    delta.setCoefficients(delta.kLowPass, 0.3f, 2.0f, 1.0f);
    for (int i = 0; i < 20; ++i) {
        fast.process(float(i % 3) - 0.7f);
        delta.process(float(i % 3) - 0.7f);
    }
    fast.setCoefficients(fast.kGain, 0.3f, 2.0f, a);
    delta.setCoefficients(delta.kGain, 0.3f, 2.0f, a);
    for (const float x : { -1.0f, 0.25f, 0.8f, 3.5f }) {
        BOOST_TEST(fast.process(x) == a * x);
        BOOST_TEST(delta.process(x) == a * x);
    }
}

// A type outside 0..8 only follows g: damping and mix stay those of the type before.
BOOST_DATA_TEST_CASE(UnknownTypeKeepsDampingAndMix, bdata::make({ 9, 12, -1, -100 }), type)
{
    TwoPoleLinear<double, precise_delta> filter {};
    filter.setCoefficients(filter.kHighShelf, 0.2, 0.9, 1.5);
    const TwoPoleLinear<double, precise_delta> before = filter;
    filter.setCoefficients(type, 0.4, 5.0, 2.0);
    BOOST_TEST(filter.k == before.k);
    BOOST_TEST(filter.m0 == before.m0);
    BOOST_TEST(filter.m1 == before.m1);
    BOOST_TEST(filter.m2 == before.m2);
    BOOST_TEST(filter.g == 0.4);
    BOOST_TEST(filter.c1 != before.c1);
}

BOOST_DATA_TEST_CASE(TypeNamesEndAtTheTable, bdata::make({ 9, -1, 1000 }), type)
{
    BOOST_TEST(std::string(TwoPoleLinear<float, precise_fast>::getTypeName(type)).empty());
    BOOST_TEST(std::string(TwoPoleLinear<double, precise_delta>::getTypeName(type)).empty());
}

BOOST_AUTO_TEST_CASE(TypeNamesOfTheFirstAndLast)
{
    BOOST_TEST(std::string(TwoPoleLinear<float, precise_fast>::getTypeName(0)) == "Low Pass");
    BOOST_TEST(std::string(TwoPoleLinear<float, precise_fast>::getTypeName(8)) == "Gain");
}

struct OffsetCase {
    float rate;
    float offset;
};
std::ostream& operator<<(std::ostream& os, const OffsetCase& c)
{
    return os << c.rate << " Hz";
}

BOOST_DATA_TEST_CASE(PitchOffsetAtTheReferenceAndAnOctaveBelow,
    bdata::make({ OffsetCase { 88200.0f, 0.0f }, OffsetCase { 44100.0f, 12.0f } }), c)
{
    TwoPoleLinear<float, precise_fast> single {};
    single.setSampleRate(c.rate);
    BOOST_TEST(std::fabs(single.pitchOffset - c.offset) < 1e-5f);
    TwoPoleLinear<double, precise_delta> twice {};
    twice.setSampleRate(double(c.rate));
    BOOST_TEST(std::fabs(twice.pitchOffset - double(c.offset)) < 1e-9);
}

// The sample step is real-time code: it allocates nothing.
BOOST_AUTO_TEST_CASE(ProcessAllocatesNothing)
{
    TwoPoleLinear<float, precise_fast> fast {};
    TwoPoleLinear<double, precise_delta> delta {};
    fast.setSampleRate(48000.0f);
    fast.setFrequency(fast.kBell, 1000.0f, 1.0f, 6.0f);
    delta.setSampleRate(48000.0);
    delta.setFrequency(delta.kLowShelf, 1000.0, 1.0, 6.0);
    float sum = 0.0f;
    const int64_t allocations = ZarnTest::allocationsDuring([&] {
        for (int i = 0; i < 256; ++i)
            sum += fast.process(float(i & 7)) + float(delta.process(double(i & 3)));
    });
    BOOST_TEST(allocations == 0);
    BOOST_TEST(std::isfinite(sum));
}

BOOST_AUTO_TEST_SUITE_END()
