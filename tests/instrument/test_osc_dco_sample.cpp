// One sample of the DCO's waves: silence and noise, sub-oscillator rate, the 128-sample delay,
// the gate, and edges that a sample cannot hold.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "support/AnalogOscRig.h"

#include "ObjectLibrary/DSP/KT_BlepTable.h"
#include "Projects/Zarn/Oscillator/KT_DcoSample.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscDiagnostics.h"

#include <cmath>
#include <ostream>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

/** A DCO voice: cleared rings, pulse width l and gate width f, no shape tables. */
struct DcoSampleRig : AnalogOscRig {
    DcoSampleRig(float pulseWidth, float gateWidth)
    {
        params.PWShp = 0;
        params.SawShp = 0;
        params.SubShp = 0;
        KT_ZarnOscVoice& v = voice();
        v.waveState.extraValues[0] = pulseWidth;
        v.waveState.extraValues[1] = gateWidth;
        v.previousWidthA = pulseWidth;
        v.previousWidthB = gateWidth;
        v.subPolarity = 1.0f;
    }

    float step(float q, float b, float c, float x)
    {
        float out = 0.0f;
        return renderDcoSample(
            KT_BlepTable::dcoBlepTable(), voice(), params, q, b, c, &phase, &out, x);
    }

    float phase = 0.0f;
};

} // namespace

BOOST_AUTO_TEST_SUITE(OscDcoSample)

BOOST_DATA_TEST_CASE(WithEveryWaveOffOnlyNoiseRemains,
    bdata::make({ 0.0f, 0.5f, 1.0f }) * bdata::make({ -1.5f, 0.25f }), c, x)
{
    DcoSampleRig rig(0.5f, 0.5f);
    for (int32_t i = 0; i < 600; ++i) {
        const float y = rig.step(0.013f, 0.0f, c, x);
        BOOST_REQUIRE_EQUAL(y, c > 0.0f ? c * x : 0.0f);
    }
}

// SuboscShape 0..3 flip the sub at the half cycle and the wrap (a square at the master rate),
// 4 and 5 only at the wrap (half the master rate).
BOOST_DATA_TEST_CASE(SubOscillatorRate, bdata::make({ 0, 1, 2, 3, 4, 5 }), shape)
{
    DcoSampleRig rig(0.5f, 0.5f);
    rig.params.SubShp = shape;
    int32_t flips = 0;
    float polarity = rig.voice().subPolarity;
    for (int32_t i = 0; i < 1025; ++i) { // 10.25 master cycles
        rig.step(0.01f, 1.0f, 0.0f, 0.0f);
        if (rig.voice().subPolarity != polarity)
            ++flips;
        polarity = rig.voice().subPolarity;
    }
    BOOST_TEST(flips == (shape < 4 ? 20 : 10));
}

struct DelayCase {
    float sub;
    int32_t sawShape;
    int32_t pulseShape;
};

std::ostream& operator<<(std::ostream& os, const DelayCase& c)
{
    return os << "sub " << c.sub << " saw " << c.sawShape << " pulse " << c.pulseShape;
}

const DelayCase kDelayCases[] = { { 1.0f, 0, 0 }, { 0.0f, 1, 0 }, { 0.0f, 0, 2 }, { 0.5f, 2, 1 } };

// After a restart the output lags the naive waves by 128 samples: with no edge near, the first
// 128 outputs are silent and the first sample's levels come out 128 samples later.
BOOST_DATA_TEST_CASE(OutputLagsTheWavesBy128Samples, bdata::make(kDelayCases), c)
{
    DcoSampleRig rig(0.5f, 0.5f);
    rig.params.SawShp = c.sawShape;
    rig.params.PWShp = c.pulseShape;
    rig.voice().pulseStateA = 1.0f;
    rig.phase = 0.1f;
    const float q = 0.0001f;
    const float u = (0.7f - 0.0f) + 2.0f * q; // the saw's phase after the first sample
    float first = 0.0f;
    for (int32_t i = 0; i <= 128; ++i) {
        const float y = rig.step(q, c.sub, 0.0f, 0.0f);
        if (i < 128)
            BOOST_REQUIRE_EQUAL(y, 0.0f);
        else
            first = y;
    }
    float expected = 0.0f;
    if (c.sub > 0.0f)
        expected += c.sub * c.sub; // the sub enters with its level twice
    if (c.sawShape != 0)
        expected += 2.0f * u - 1.0f;
    if (c.pulseShape != 0)
        expected += 1.0f;
    BOOST_TEST(std::fabs(first - expected) < 1e-5f);
}

// SawShape 3 gates the saw at four times the master rate, open from the gate width to the end
// of each gate cycle.
BOOST_DATA_TEST_CASE(GateOpensFromItsWidth, bdata::make({ 0.2f, 0.6f, 0.9f }), gateWidth)
{
    DcoSampleRig rig(0.5f, gateWidth);
    rig.params.SawShp = 3;
    int32_t open = 0;
    const int32_t samples = 8000; // 4 master cycles, 16 gate cycles
    for (int32_t i = 0; i < samples; ++i) {
        rig.step(0.0005f, 0.0f, 0.0f, 0.0f);
        if (rig.voice().pulseStateB == 1.0f)
            ++open;
    }
    BOOST_TEST(std::fabs(double(open) / samples - (1.0 - gateWidth)) < 0.01);
}

// At increments up to the Nyquist limit a sample can hold more edges than the five expected:
// they are reported and all applied, none is dropped, nothing becomes non-finite.
BOOST_AUTO_TEST_CASE(CrowdedSamplesKeepEveryEdge)
{
    KT_ZarnOscDiagnostics::resetForTests();
    DcoSampleRig rig(0.3f, 0.2f);
    rig.params.SawShp = 3;
    rig.params.PWShp = 2;
    for (float q = 0.05f; q < 0.5f; q += 0.01f) {
        for (int32_t i = 0; i < 400; ++i) {
            const float y = rig.step(q, 1.0f, 0.5f, 0.3f);
            BOOST_REQUIRE(std::isfinite(y));
        }
    }
    for (int32_t i = 0; i < 256; ++i) {
        BOOST_REQUIRE(std::isfinite(rig.voice().sawRing[i]));
        BOOST_REQUIRE(std::isfinite(rig.voice().gateRing[i]));
    }
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kEdgeCount) > 0);
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kEdgeDropped) == 0);
}

// An edge time that divides by zero (a threshold crossing with no width change and no
// increment) is clamped before it reaches the table.
BOOST_AUTO_TEST_CASE(EdgeTimeThatIsNotANumberIsClamped)
{
    KT_ZarnOscDiagnostics::resetForTests();
    DcoSampleRig rig(0.5f, 0.5f);
    rig.params.PWShp = 1;
    rig.voice().pulseStateA = -1.0f;
    rig.phase = 0.2f; // the pulse phase frac(2 x 0.2 + 0.5) = 0.9 lies above the width
    const float y = rig.step(0.0f, 0.0f, 0.0f, 0.0f);
    BOOST_TEST(std::isfinite(y));
    for (int32_t i = 0; i < 256; ++i)
        BOOST_REQUIRE(std::isfinite(rig.voice().pulseRing[i]));
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kEdgeFraction) == 1);
}

BOOST_AUTO_TEST_SUITE_END()
