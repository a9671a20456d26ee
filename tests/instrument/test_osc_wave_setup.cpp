// Wave preparation and voice set-up of the Dual VCO, Dual VCO Eco and Triple VCO renders.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "support/AnalogOscRig.h"

#include "KantilFrame/Math/KT_FFT.h"
#include "Projects/Zarn/Oscillator/KT_AnalogWaveSetup.h"
#include "Projects/Zarn/Oscillator/KT_ZarnWavetables.h"

#include <cmath>
#include <limits>
#include <ostream>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

/** Keeps the shared wavetable sets alive, as a living oscillator module does. */
struct WavetableUser {
    WavetableUser() { KT_ZarnWavetables::acquire(fft); }
    ~WavetableUser() { KT_ZarnWavetables::release(); }
    KT_FFT fft;
};

const float kNan = std::numeric_limits<float>::quiet_NaN();

struct MixCase {
    int32_t tri1, saw1, pwm1, noise1;
    int32_t sin2, tri2, saw2, pw2;
};

std::ostream& operator<<(std::ostream& os, const MixCase& c)
{
    return os << c.tri1 << c.saw1 << c.pwm1 << c.noise1 << "/" << c.sin2 << c.tri2 << c.saw2
              << c.pw2;
}

const MixCase kMixCases[] = {
    { 0, 1, 0, 0, 0, 0, 1, 0 },
    { 1, 1, 1, 1, 1, 1, 1, 1 },
    { 0, 0, 0, 0, 1, 0, 0, 1 },
    { 1, 0, 1, 0, 0, 0, 0, 0 },
    { 0, 0, 0, 0, 0, 0, 0, 0 },
};

} // namespace

BOOST_AUTO_TEST_SUITE(OscAnalogWaveSetup)

// Each oscillator averages the waves switched on; one with every wave off stays silent.
BOOST_DATA_TEST_CASE(DualVcoMixesTheSwitchedWavesEqually, bdata::make(kMixCases), c)
{
    WavetableUser tables;
    AnalogOscRig rig;
    KT_ZarnOscParams& p = rig.params;
    p.Tri1 = c.tri1, p.Saw1 = c.saw1, p.PWM1 = c.pwm1, p.Noise1 = c.noise1;
    p.Sin2 = c.sin2, p.Tri2 = c.tri2, p.Saw2 = c.saw2, p.PW2 = c.pw2;
    KT_ZarnOscWaveState waves {};
    const float shape[4] = { 0.5f, 0.5f, 0.5f, 0.5f };
    prepareDualVcoWaves(&rig.io, &p, shape, &waves);
    BOOST_TEST(waves.numExtraValues == 10);
    const int32_t n1 = c.tri1 + c.saw1 + c.pwm1 + c.noise1;
    const int32_t n2 = c.sin2 + c.tri2 + c.saw2 + c.pw2;
    const float w1 = n1 > 0 ? 1.0f / float(n1) : 0.0f;
    const float w2 = n2 > 0 ? 1.0f / float(n2) : 0.0f;
    const float expected[10] = { 0.0f, c.tri1 * w1, c.saw1 * w1, c.pwm1 * w1, c.noise1 * w1,
        c.sin2 * w2, c.tri2 * w2, c.saw2 * w2, c.pw2 * w2, 0.0f };
    for (int32_t i = 0; i < 10; ++i)
        BOOST_TEST(waves.extraValues[i] == expected[i], "coefficient " << i);
    float sum1 = 0.0f, sum2 = 0.0f;
    for (int32_t i = 1; i <= 4; ++i)
        sum1 += waves.extraValues[i];
    for (int32_t i = 5; i <= 8; ++i)
        sum2 += waves.extraValues[i];
    BOOST_TEST(std::fabs(sum1 - (n1 > 0 ? 1.0f : 0.0f)) < 1e-6f);
    BOOST_TEST(std::fabs(sum2 - (n2 > 0 ? 1.0f : 0.0f)) < 1e-6f);
}

struct ThresholdCase {
    float shape0;
    int32_t pwm2;
    float expected0;
    float expected1;
};

std::ostream& operator<<(std::ostream& os, const ThresholdCase& c)
{
    return os << "shape " << c.shape0 << " PWM2 " << c.pwm2;
}

const ThresholdCase kThresholdCases[] = {
    { 0.5f, 1, 0.505f, 0.505f },
    { 0.5f, 0, 0.505f, 0.504f },
    { -0.3f, 1, 0.0f, 0.0f },
    { 1.0f, 1, 1.0f, 1.0f },
    { kNan, 1, 1.0f, 1.0f },
    { 0.2f, 0, 0.205f, 0.504f },
};

BOOST_DATA_TEST_CASE(DualVcoThresholds, bdata::make(kThresholdCases), c)
{
    WavetableUser tables;
    AnalogOscRig rig;
    rig.params.PWM2 = c.pwm2;
    KT_ZarnOscWaveState waves {};
    const float shape[4] = { c.shape0, 0.9f, 0.1f, 0.3f };
    prepareDualVcoWaves(&rig.io, &rig.params, shape, &waves);
    BOOST_TEST(std::fabs(waves.shape[0] - c.expected0) < 1e-6f);
    BOOST_TEST(std::fabs(waves.shape[1] - c.expected1) < 1e-6f);
}

struct TriangleCase {
    int32_t shapeModel;
    int32_t tri1, tri2;
    float increment0, increment1;
};

std::ostream& operator<<(std::ostream& os, const TriangleCase& c)
{
    return os << "ShapeModel " << c.shapeModel << " triangles " << c.tri1 << c.tri2
              << " increments " << c.increment0 << "/" << c.increment1;
}

const TriangleCase kTriangleCases[] = {
    { 0, 1, 1, 0.0001f, 0.01f },
    { 1, 1, 0, 0.002f, 0.1f },
    { 2, 0, 1, 0.05f, 0.00024f },
    { 2, 1, 1, 0.125f, 0.0f },
};

// The triangle levels follow the increments (factor 2); the skewed set serves ShapeModel 2; a
// triangle that is off reads level 0.
BOOST_DATA_TEST_CASE(DualVcoPicksTriangleLevels, bdata::make(kTriangleCases), c)
{
    WavetableUser tables;
    AnalogOscRig rig;
    rig.params.triSp = c.shapeModel;
    rig.params.Tri1 = c.tri1;
    rig.params.Tri2 = c.tri2;
    KT_ZarnOscWaveState waves {};
    waves.increment[0] = c.increment0;
    waves.increment[1] = c.increment1;
    const float shape[4] = {};
    prepareDualVcoWaves(&rig.io, &rig.params, shape, &waves);
    const auto set
        = c.shapeModel == 2 ? KT_ZarnWavetables::kSkewTriangle : KT_ZarnWavetables::kTriangle;
    const auto levelFor = [&](int32_t on, float increment) {
        return on != 0 ? KT_ZarnWavetables::levelForIncrement(increment, 2.0f) : 0;
    };
    BOOST_TEST(waves.table1 == KT_ZarnWavetables::getLevel(set, levelFor(c.tri1, c.increment0)));
    BOOST_TEST(waves.table2 == KT_ZarnWavetables::getLevel(set, levelFor(c.tri2, c.increment1)));
}

struct DualSetupCase {
    float crossfade; ///< level lane 3
    float pulse1, pulse2; ///< coefficients 3 and 8
    float threshold1, threshold2;
    float phase1, phase2;
    float dcPreset; ///< expected change of the DC blocker's output
    float state1, state2;
};

std::ostream& operator<<(std::ostream& os, const DualSetupCase& c)
{
    return os << "crossfade " << c.crossfade << " thresholds " << c.threshold1 << "/"
              << c.threshold2;
}

// Gains g1 = 1 - (0.83 z + 0.17) z, g2 = (1.83 - 0.83 z) z: z = 0.5 gives 0.7075 each.
const DualSetupCase kDualSetupCases[] = {
    { 0.0f, 1.0f, 1.0f, 0.75f, 0.25f, 0.8f, 0.1f, 1.0f, 1.0f, -1.0f },
    { 1.0f, 1.0f, 0.5f, 0.75f, 0.25f, 0.5f, 0.3f, -0.5f, -1.0f, 1.0f },
    { 0.5f, 0.5f, 0.5f, 0.25f, 0.75f, 0.25f, 0.9f, 0.0f, -1.0f, 1.0f },
    { 0.5f, 1.0f, 0.0f, 0.6f, 0.6f, 0.0f, 0.0f, 0.283f, -1.0f, -1.0f },
};

BOOST_DATA_TEST_CASE(DualVcoSetupPresetsPulsesAndDcBlocker, bdata::make(kDualSetupCases), c)
{
    AnalogOscRig rig;
    KT_ZarnOscVoice& voice = rig.voice();
    voice.level[3] = c.crossfade;
    voice.phases[0] = c.phase1;
    voice.phases[1] = c.phase2;
    voice.dcBlockerOutput = 0.25f;
    KT_ZarnOscWaveState waves {};
    waves.shape[0] = c.threshold1;
    waves.shape[1] = c.threshold2;
    waves.extraValues[3] = c.pulse1;
    waves.extraValues[8] = c.pulse2;
    setupDualVcoVoice(&rig.io, &voice, &waves, &rig.params);
    BOOST_TEST(std::fabs(voice.dcBlockerOutput - (0.25f + c.dcPreset)) < 1e-5f);
    BOOST_TEST(voice.pulseStateA == c.state1);
    BOOST_TEST(voice.pulseStateB == c.state2);
    BOOST_TEST(voice.previousWidthA == c.threshold1);
    BOOST_TEST(voice.previousWidthB == c.threshold2);
}

struct EcoCase {
    float wave1, wave2;
    int32_t ringModPulse;
    float shape0;
    float expectedShape0, expectedShape2;
    float extra0, extra1, extra2;
};

std::ostream& operator<<(std::ostream& os, const EcoCase& c)
{
    return os << "EcoWave " << c.wave1 << "/" << c.wave2 << " RMPwm " << c.ringModPulse << " shape "
              << c.shape0;
}

const EcoCase kEcoCases[] = {
    { 1.0f, 1.0f, 0, 0.0f, 0.495f, 0.498f, 0.0f, 0.0f, 1.0f },
    { 2.4f, 3.0f, 0, 1.0f, 1.0f, 0.905f, 1.0f, 1.0f, 2.0f },
    { 3.0f, 2.6f, 1, 0.5f, 0.7475f, 0.905f, 2.0f, 2.0f, 2.0f },
    { 4.0f, 1.5f, 1, -1.0f, 0.495f, 0.498f, 3.0f, 2.0f, 1.0f },
    { 1.4f, 4.0f, 1, 0.2f, 0.596f, 0.498f, 0.0f, 2.0f, 2.0f },
};

BOOST_DATA_TEST_CASE(EcoThresholdsAndWaveIndices, bdata::make(kEcoCases), c)
{
    WavetableUser tables;
    AnalogOscRig rig;
    rig.params.Wave1 = c.wave1;
    rig.params.Wave2 = c.wave2;
    rig.params.RMPwm = c.ringModPulse;
    KT_ZarnOscWaveState waves {};
    waves.increment[0] = 0.01f;
    const float sentinel[1] = { 0.0f };
    waves.table1 = sentinel;
    waves.table2 = sentinel;
    const float shape[4] = { c.shape0, 0.3f, 0.7f, 0.9f };
    prepareEcoWaves(&rig.io, &rig.params, shape, &waves);
    BOOST_TEST(std::fabs(waves.shape[0] - c.expectedShape0) < 1e-6f);
    BOOST_TEST(std::fabs(waves.shape[1] - (0.505f * 0.3f + 0.495f)) < 1e-6f);
    BOOST_TEST(waves.shape[2] == c.expectedShape2);
    BOOST_TEST(waves.shape[3] == 0.0f);
    BOOST_TEST(waves.numExtraValues == 3);
    BOOST_TEST(waves.extraValues[0] == c.extra0);
    BOOST_TEST(waves.extraValues[1] == c.extra1);
    BOOST_TEST(waves.extraValues[2] == c.extra2);
    // Only the triangle wave (EcoWave1 1) reads the capped triangle; the others leave the
    // table pointers alone.
    const float* expectedTable = c.extra0 == 0.0f
        ? KT_ZarnWavetables::getLevel(
            KT_ZarnWavetables::kCappedTriangle, KT_ZarnWavetables::levelForIncrement(0.01f, 1.0f))
        : sentinel;
    BOOST_TEST(waves.table1 == expectedTable);
    BOOST_TEST(waves.table2 == sentinel);
}

BOOST_DATA_TEST_CASE(EcoSetupPresetsOnlyThePulse, bdata::make({ 0.0f, 1.0f, 2.0f, 3.0f }), wave)
{
    AnalogOscRig rig;
    KT_ZarnOscVoice& voice = rig.voice();
    voice.level[0] = 0.5f;
    voice.phases[0] = 0.9f;
    voice.phases[1] = 0.9f;
    voice.phases[2] = 0.2f;
    voice.dcBlockerOutput = 1.0f;
    KT_ZarnOscWaveState waves {};
    waves.shape[0] = 0.8f;
    waves.shape[1] = 0.1f;
    waves.shape[2] = 0.498f;
    waves.extraValues[0] = wave;
    setupEcoVoice(&rig.io, &voice, &waves, &rig.params);
    // Only the pulse (wave index 2) takes 4 x level x (threshold - 0.5) off the DC blocker.
    const float expected = wave == 2.0f ? 1.0f - 0.5f * 0.3f * 4.0f : 1.0f;
    BOOST_TEST(std::fabs(voice.dcBlockerOutput - expected) < 1e-6f);
    BOOST_TEST(voice.pulseStateA == 1.0f);
    BOOST_TEST(voice.pulseStateB == -1.0f); // lane 2's phase against threshold 2
}

/** A segment record: breakpoints, values, slopes, count. */
void writeRecord(
    float* record, const float (&b)[3], const float (&v)[3], const float (&s)[3], float count)
{
    for (int32_t k = 0; k < 3; ++k) {
        record[k] = b[k];
        record[3 + k] = v[k];
        record[6 + k] = s[k];
    }
    record[9] = count;
}

BOOST_AUTO_TEST_CASE(TripleVcoSetupFindsSegmentsAndRemovesTheMean)
{
    AnalogOscRig rig;
    KT_ZarnOscVoice& voice = rig.voice();
    KT_ZarnOscWaveState waves {};
    // Oscillator 1: a triangle (mean 0); 2: a falling ramp from 1 over the cycle plus a flat
    // segment beyond the cycle; 3: a constant 0.5 (mean 0.5).
    writeRecord(waves.extraValues, { 0.0f, 0.5f, 1.0f }, { -1.0f, 1.0f, -1.0f },
        { 4.0f, -4.0f, 4.0f }, 2.0f);
    writeRecord(waves.extraValues + 10, { 0.0f, 1.0f, 1.0f }, { 1.0f, -1.0f, 1.0f },
        { -2.0f, 0.0f, -2.0f }, 1.0f);
    writeRecord(waves.extraValues + 20, { 0.2f, 0.8f, 1.2f }, { 0.5f, 0.5f, 0.5f },
        { 0.0f, 0.0f, 0.0f }, 1.0f);
    waves.numExtraValues = 30;
    voice.phases[0] = 0.75f;
    voice.phases[1] = 0.25f;
    voice.phases[2] = 0.9f; // beyond oscillator 3's only segment
    voice.level[0] = 1.0f;
    voice.level[1] = 1.0f;
    voice.level[2] = 0.4f;
    voice.dcBlockerOutput = 0.0f;
    setupTripleVcoVoice(&rig.io, &voice, &waves, &rig.params);
    BOOST_TEST(voice.oscValue[0] == 0.0f);
    BOOST_TEST(voice.oscSlope[0] == -4.0f);
    BOOST_TEST(voice.oscValue[1] == 0.5f);
    BOOST_TEST(voice.oscSlope[1] == -2.0f);
    BOOST_TEST(voice.oscValue[2] == -1.0f);
    BOOST_TEST(voice.oscSlope[2] == -1.0f);
    // Means: 0, 0 and 0.5 x 0.6 (segment width), weighted by the levels.
    BOOST_TEST(std::fabs(voice.dcBlockerOutput - (-0.5f * 0.6f * 0.4f)) < 1e-6f);
}

// A count that the record cannot hold is limited to its two segments; nothing beyond is read.
BOOST_DATA_TEST_CASE(
    TripleVcoSegmentCountStaysInsideTheRecord, bdata::make({ 7.0f, 1e30f, kNan, -3.0f }), count)
{
    AnalogOscRig rig;
    KT_ZarnOscVoice& voice = rig.voice();
    KT_ZarnOscWaveState waves {};
    for (int32_t i = 0; i < 3; ++i)
        writeRecord(waves.extraValues + 10 * i, { 0.0f, 0.5f, 1.0f }, { -1.0f, 1.0f, -1.0f },
            { 4.0f, -4.0f, 4.0f }, count);
    voice.level[0] = voice.level[1] = voice.level[2] = 1.0f;
    voice.phases[0] = 0.25f;
    voice.dcBlockerOutput = 0.0f;
    setupTripleVcoVoice(&rig.io, &voice, &waves, &rig.params);
    BOOST_TEST(std::isfinite(voice.dcBlockerOutput));
    BOOST_TEST(std::fabs(voice.dcBlockerOutput) < 1e-6f);
    const bool usable = count >= 1.0f;
    BOOST_TEST(voice.oscValue[0] == (usable ? 0.0f : -1.0f));
}

BOOST_AUTO_TEST_SUITE_END()
