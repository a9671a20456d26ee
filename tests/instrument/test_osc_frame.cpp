// The analog render frame, driven through a small test model: a band-limited saw whose second
// row shows one of the frame's values (noise, ramped pitch, control-record shape).

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "support/AnalogOscRig.h"

#include "Projects/Zarn/Oscillator/KT_AnalogOscFrameImpl.h"
#include "ObjectLibrary/DSP/KT_BlepTable.h"
#include "Projects/Zarn/Oscillator/KT_OscEdgeEvents.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscDiagnostics.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"

#include <cmath>
#include <ostream>
#include <stdexcept>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

enum class Probe { Noise, PitchBase1, Shape0 };

template <int32_t Os, Probe probe> struct TestSawModel : KT_AnalogOscModel {
    static constexpr int32_t kOversampling = Os;
    static constexpr int32_t kPreRollSubBlocks = 8 / Os;
    static constexpr double kDcBlockerK = 0.0;
    /** Pitch-to-increment conversions so far. */
    static inline int32_t conversions = 0;

    static VF increments(VF pitch, float sampleTime, int32_t oversampling)
    {
        ++conversions;
        return KT_AnalogOscModel::increments(pitch, sampleTime, oversampling);
    }
    static void controlUpdate(
        KT_RenderIO*, const KT_ZarnOscParams&, VF shape, KT_ZarnOscWaveState& control)
    {
        shape.store(control.shape);
        control.numExtraValues = 0;
    }
    static void renderSample(KT_AnalogOscSample& s)
    {
        KT_ZarnOscVoice& v = s.voice;
        const float increment = s.control.increment[0];
        KT_OscEdgeEvents<2> events;
        float phase = v.phases[0] + increment;
        if (phase >= 1.0f) {
            phase -= 1.0f;
            events.record(phase / increment, 1.0f, v.sawRing);
        }
        v.phases[0] = phase;
        const uint8_t q = v.ringPosition;
        v.sawRing[uint8_t(q + 128)] += 2.0f * phase - 1.0f;
        // The frame hands the core the residual of its rate.
        BOOST_REQUIRE(s.step != nullptr && s.step->oversampling == Os);
        events.apply(*s.step, q, 2);
        s.mix = v.sawRing[q];
        v.sawRing[q] = 0.0f;
        v.ringPosition = uint8_t(q + 1);
        s.second = probe == Probe::Noise ? s.noise
            : probe == Probe::PitchBase1 ? v.pitchBase[1]
                                         : s.control.shape[0];
    }
};

/** A constant 1 into a DC blocker with k = 90. */
struct ConstantModel : KT_AnalogOscModel {
    static constexpr double kDcBlockerK = 90.0;
    static void controlUpdate(KT_RenderIO*, const KT_ZarnOscParams&, VF, KT_ZarnOscWaveState&) { }
    static void renderSample(KT_AnalogOscSample& s)
    {
        s.mix = 1.0f;
        s.second = 0.0f;
    }
};

/** A core that fails: by the framework's assertion or by a library exception. */
template <bool assertion> struct FailingModel : KT_AnalogOscModel {
    static void controlUpdate(KT_RenderIO*, const KT_ZarnOscParams&, VF, KT_ZarnOscWaveState&) { }
    static void renderSample(KT_AnalogOscSample& s)
    {
        if (s.voice.sampleCounter == 20) {
            if constexpr (assertion)
                KT_ASSERT(s.voice.sampleCounter != 20, "test core failed");
            else
                throw std::runtime_error("test core failed");
        }
        s.mix = 0.5f;
        s.second = 0.5f;
    }
};

template <class Model>
void renderWith(int32_t* first, int32_t* count, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    KT_AnalogOscFrame<Model>::render(&renderWith<Model>, first, count, frame, io);
}

template <int32_t Os, Probe probe> KT_ProcessCallback callback()
{
    return &renderWith<TestSawModel<Os, probe>>;
}

struct OsCase {
    int32_t os;
    KT_ProcessCallback render;
};

std::ostream& operator<<(std::ostream& os, const OsCase& c)
{
    return os << c.os << "x";
}

const OsCase kNoiseModels[] = {
    { 1, callback<1, Probe::Noise>() },
    { 2, callback<2, Probe::Noise>() },
    { 4, callback<4, Probe::Noise>() },
};

const OsCase kPitchModels[] = {
    { 1, callback<1, Probe::PitchBase1>() },
    { 2, callback<2, Probe::PitchBase1>() },
    { 4, callback<4, Probe::PitchBase1>() },
};

} // namespace

BOOST_AUTO_TEST_SUITE(OscAnalogFrame)

BOOST_DATA_TEST_CASE(SawSoundsAtItsPitchAtEveryRate, bdata::make(kNoiseModels), c)
{
    AnalogOscRig rig;
    rig.setKey(62.0f); // pitch 74
    const std::vector<float> out = rig.renderRow(c.render, 16384 + 512);
    const std::vector<float> tail(out.begin() + 512, out.end());
    const std::vector<SpectralPeak> peak = strongestPeaks(tail, 48000.0, 1);
    BOOST_TEST(std::fabs(cents(peak[0].frequency, pitchToHz(74.0))) < 3.0, peak[0].frequency);
}

// Without the pre-roll the rings' delay would leave the first 128 render samples silent.
BOOST_DATA_TEST_CASE(PreRollFillsTheRingDelay, bdata::make(kNoiseModels), c)
{
    AnalogOscRig rig;
    rig.call(c.render, 0, 1);
    float peak = 0.0f;
    for (int32_t i = 0; i < 16; ++i)
        peak = std::fmax(peak, std::fabs(rig.audio[i]));
    BOOST_TEST(peak > 0.5f);
}

// A call with n sub-blocks ramps a block value over its 16 n os render samples and ends on the
// target; at 1x every output frame shows one step of the ramp.
BOOST_DATA_TEST_CASE(BlockValuesRampOverTheCall, bdata::make({ 1, 2, 3, 4 }), n)
{
    AnalogOscRig rig;
    const KT_ProcessCallback render = callback<1, Probe::PitchBase1>();
    rig.call(render, 0, 4);
    const float before = rig.voice().pitchBase[1];
    rig.params.Tune2 = 12.0f;
    rig.call(render, 0, n);
    for (int32_t i = 0; i < 16 * n; ++i) {
        const float expected = before + 12.0f * float(i + 1) / float(16 * n);
        BOOST_REQUIRE(std::fabs(rig.audio[64 + i] - expected) < 5e-4f);
    }
    BOOST_TEST(std::fabs(rig.voice().pitchBase[1] - (before + 12.0f)) < 1e-4f);
}

BOOST_DATA_TEST_CASE(
    OversampledRampsEndOnTheTarget, bdata::make(kPitchModels) * bdata::make({ 1, 4 }), c, n)
{
    AnalogOscRig rig;
    rig.call(c.render, 0, 4);
    const float before = rig.voice().pitchBase[1];
    rig.params.Tune2 = -7.0f;
    rig.call(c.render, 0, n);
    BOOST_TEST(std::fabs(rig.voice().pitchBase[1] - (before - 7.0f)) < 1e-4f);
    // On the way the ramp (as the decimated second row shows it) never leaves its span.
    for (int32_t i = 0; i < 16 * n; ++i) {
        BOOST_REQUIRE(rig.audio[64 + i] < before + 0.5f);
        BOOST_REQUIRE(rig.audio[64 + i] > before - 7.5f);
    }
}

// The control record ramps within each four-frame step and lands on each step's new values.
BOOST_AUTO_TEST_CASE(ControlRecordRampsWithinEachStep)
{
    AnalogOscRig rig;
    const KT_ProcessCallback render = callback<1, Probe::Shape0>();
    rig.call(render, 0, 4);
    BOOST_TEST(rig.voice().waveState.shape[0] == 0.5f);
    rig.params.PW = 90.0f;
    rig.call(render, 0, 4);
    float previous = 0.5f;
    for (int32_t k = 0; k < 16; ++k) {
        // The step's new shape is the block ramp's value at the end of the step.
        const float target = 0.5f + 0.4f * float(4 * k + 4) / 64.0f;
        for (int32_t i = 0; i < 4; ++i) {
            const float expected = previous + (target - previous) * float(i + 1) / 4.0f;
            BOOST_REQUIRE(std::fabs(rig.audio[64 + 4 * k + i] - expected) < 1e-5f);
        }
        previous = target;
    }
    BOOST_TEST(std::fabs(rig.voice().waveState.shape[0] - 0.9f) < 1e-5f);
}

// Steps whose pitch vector equals the one kept from the previous call reuse its increments.
BOOST_AUTO_TEST_CASE(UnchangedPitchReusesTheIncrements)
{
    using Model = TestSawModel<1, Probe::Noise>;
    AnalogOscRig rig;
    rig.params.TM1Src = 2;
    rig.params.TM1Dpt = 1.0f;
    const KT_ProcessCallback render = callback<1, Probe::Noise>();
    rig.call(render, 0, 4);
    Model::conversions = 0;
    rig.call(render, 0, 4);
    BOOST_TEST(Model::conversions == 0);

    rig.mod[16 * 2 + 2] = 0.5f; // one control step detuned
    rig.call(render, 0, 4);
    BOOST_TEST(Model::conversions == 1);

    rig.mod[16 * 2 + 2] = 0.0f;
    Model::conversions = 0;
    rig.call(render, 0, 4);
    BOOST_TEST(Model::conversions == 0);

    rig.voice().needsClear = 1; // a clear always converts every step of the call
    Model::conversions = 0;
    rig.call(render, 0, 4);
    BOOST_TEST(Model::conversions >= 16);
}

// A pitch that moves between calls but holds over a call's steps is converted once per call,
// and every step gets the same increments.
BOOST_AUTO_TEST_CASE(PitchHeldOverTheCallIsConvertedOnce)
{
    using Model = TestSawModel<1, Probe::Noise>;
    AnalogOscRig rig;
    rig.params.TM1Src = 2;
    rig.params.TM1Dpt = 1.0f;
    const KT_ProcessCallback render = callback<1, Probe::Noise>();
    rig.call(render, 0, 4);
    for (const float detune : { 0.5f, -0.25f, 0.125f }) {
        rig.setRow(2, detune);
        Model::conversions = 0;
        rig.call(render, 0, 4);
        BOOST_TEST(Model::conversions == 1);
        const KT_ZarnOscWaveState& record = rig.voice().waveState;
        const VF expected
            = KT_AnalogOscModel::increments(VF::load(record.pitch), rig.io.mSampleTime, 1);
        BOOST_TEST(allEqual(VF::load(record.increment), expected));
    }
}

BOOST_DATA_TEST_CASE(NoiseIsUnipolarOrBipolar, bdata::make({ 0, 1 }), bipolar)
{
    AnalogOscRig rig;
    rig.params.BpNoise = bipolar;
    const std::vector<float> noise = rig.renderRow(callback<1, Probe::Noise>(), 64 * 64, 1);
    const auto [low, high] = std::minmax_element(noise.begin(), noise.end());
    const float bottom = bipolar != 0 ? -2.0f : 0.0f;
    BOOST_TEST(*low >= bottom);
    BOOST_TEST(*high < bottom + 4.0f);
    BOOST_TEST(*high - *low > 3.8f);
}

// Interpolated and decimated again, the noise keeps its mean: 2 unipolar, 0 bipolar.
BOOST_DATA_TEST_CASE(
    OversampledNoiseKeepsItsMean, bdata::make(kNoiseModels) * bdata::make({ 0, 1 }), c, bipolar)
{
    AnalogOscRig rig;
    rig.params.BpNoise = bipolar;
    const std::vector<float> noise = rig.renderRow(c.render, 64 * 256, 1);
    double sum = 0.0;
    for (float v : noise)
        sum += v;
    const double mean = sum / double(noise.size());
    BOOST_TEST(std::fabs(mean - (bipolar != 0 ? 0.0 : 2.0)) < 0.05, mean);
}

// An output bus whose second row the record does not have: the render writes row b only.
BOOST_AUTO_TEST_CASE(MissingSecondRowIsNeverWritten)
{
    AnalogOscRig rig;
    rig.frame.outputBus = AnalogOscRig::kRows - 1;
    std::fill(std::begin(rig.mod), std::end(rig.mod), 0.25f);
    rig.setKey(69.0f);
    const std::vector<float> modBefore(std::begin(rig.mod), std::end(rig.mod));
    rig.call(&KT_ZarnOsc::processFallback, 0, 4);
    BOOST_TEST(std::vector<float>(std::begin(rig.mod), std::end(rig.mod)) == modBefore);
    float peak = 0.0f;
    for (int32_t i = 0; i < 64; ++i)
        peak = std::fmax(peak, std::fabs(rig.audio[64 * (AnalogOscRig::kRows - 1) + i]));
    BOOST_TEST(peak > 0.1f);
}

const KT_ProcessCallback kFailingRenders[]
    = { &renderWith<FailingModel<true>>, &renderWith<FailingModel<false>> };

// A failure below the frame never leaves the render: the call is silent, the voice clears at
// its next call, the failure is counted.
BOOST_DATA_TEST_CASE(FailuresInsideTheRenderSilenceTheVoice, bdata::make(kFailingRenders), render)
{
    KT_ZarnOscDiagnostics::resetForTests();
    AnalogOscRig rig;
    std::fill(std::begin(rig.audio), std::end(rig.audio), 7.0f);
    BOOST_CHECK_NO_THROW(rig.call(render, 0, 4));
    for (int32_t i = 0; i < 128; ++i)
        BOOST_REQUIRE_EQUAL(rig.audio[i], 0.0f);
    BOOST_TEST(rig.voice().needsClear == 1);
    BOOST_TEST(rig.voice().lastRender == nullptr);
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kRenderFailed) == 1);
}

// The DC blocker y = x - x1 + R y1 with R = 1 - 90 / fs, cleared at a clear: a constant input
// decays as R^i from the first pre-roll sample on, 128 samples before the call's own.
BOOST_DATA_TEST_CASE(DcBlockerDecaysFromTheClear, bdata::make({ 44100.0, 96000.0 }), rate)
{
    AnalogOscRig rig(rate);
    const std::vector<float> out = rig.renderRow(&renderWith<ConstantModel>, 4096);
    const double pole = double(float(1.0 - 90.0 / rate));
    for (int32_t i = 0; i < 4096; i += 97) {
        const double expected = std::pow(pole, 128 + i);
        BOOST_REQUIRE(std::fabs(out[size_t(i)] - expected) < 1e-4 * expected + 1e-6);
    }
}

BOOST_AUTO_TEST_SUITE_END()
