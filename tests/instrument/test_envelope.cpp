// The envelope: parameter records and lists, traces of its models (sustain hold, linear release,
// restart from a non-zero level, quantised steps, velocity peak), the trigger modes and
// messages, the fade with the Gate row, the stuck-attack report and robustness.

#include "KantilFrame/Base/KT_RTLog.h"
#include "tests/instrument/EnvelopeRig.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobalSettings.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using EnvelopeTest::EnvelopeRig;
using ZarnTest::countOf;

namespace {

/** The amplifier envelope's "ADS" output for a level: the saturating curve. */
float amplifierOutput(float level)
{
    const double y = std::clamp(1.3 * double(level), -3.2825, 3.2825);
    return float(std::clamp(1.291 * y * (27.0 + y * y) / (27.0 + 9.0 * y * y), 0.0, 1.0));
}

/** Decay target offsets K of the three models. */
constexpr float kOffset[3] = { -0.013f, -0.013f, -0.058f };

struct SustainCase {
    int32_t model;
    bool amplifier;
    float sustain;
};

std::ostream& operator<<(std::ostream& os, const SustainCase& c)
{
    return os << "model " << c.model << (c.amplifier ? " ENV1" : " ENV2") << " Sus " << c.sustain;
}

const SustainCase kSustains[] = {
    { 1, false, 100.f }, // target u (1 - 0.013) / (1 - 0.013) = u: the level stays at the peak
    { 1, false, 60.f },
    { 1, true, 25.f },
    { 1, false, 0.f }, // target slightly below 0: output 0
    { 2, false, 100.f },
    { 2, true, 40.f },
    { 2, false, 0.f },
    { 0, true, 100.f }, // saturating output
    { 0, true, 50.f },
    { 0, true, 0.f },
};

} // namespace

BOOST_AUTO_TEST_SUITE(Envelope)

BOOST_AUTO_TEST_CASE(ParameterRecordsAndValueLists)
{
    EnvelopeRig r;
    struct Expect {
        const char* shortName;
        const char* longName;
        int32_t type;
        float min, max, def;
        int32_t flags;
    };
    const Expect expected[Zarn_ADSR::kNumParameters] = {
        { "Atk", "Attack", 1, 0, 100, 1, 0xF },
        { "Dec", "Decay", 1, 0, 100, 50, 0xF },
        { "Sus", "Sustain", 1, 0, 100, 100, 0xF },
        { "Rel", "Release", 1, 0, 100, 20, 0xF },
        { "Vel", "Velocity", 1, 0, 100, 0, 0xF },
        { "VSrc", "VelocitySource", 0, 0, 0, 0, 0x30110 },
        { "Model", "Model", 0, 0, 2, 0, 0x4 },
        { "Trig", "Trigger", 0, 0, 1, 0, 0x84 },
        { "Quant", "Quantise", 0, 0, 1, 0, 0x84 },
        { "Crve", "Curve", 0, 0, 1, 0, 0x84 },
        { "RelOn", "Release On", 0, 0, 1, 0, 0x84 },
        { "KeySrc", "key source", 0, 0, 0, 0, 0x20110 },
        { "KeyFlw", "KeyFollow", 1, 0, 100, 0, 0xF },
    };
    for (int32_t i = 0; i < Zarn_ADSR::kNumParameters; ++i) {
        BOOST_TEST_CONTEXT("parameter " << i)
        {
            const ParameterInfo* info = r.env->getParameterInfo(i);
            BOOST_TEST_REQUIRE(info != nullptr);
            BOOST_TEST(std::string(info->shortName) == expected[i].shortName);
            BOOST_TEST(std::string(info->longName) == expected[i].longName);
            BOOST_TEST(info->type == expected[i].type);
            BOOST_TEST(info->minValue == expected[i].min);
            BOOST_TEST(info->maxValue == expected[i].max);
            BOOST_TEST(info->defaultValue == expected[i].def);
            BOOST_TEST(info->flags == expected[i].flags);
            BOOST_TEST(r.env->getParameterPointer(i) != nullptr);
        }
    }
    BOOST_TEST(r.env->getParameterInfo(13) == nullptr);
    BOOST_TEST(r.env->getParameterPointer(13) == nullptr);

    KT_ValueText* list = nullptr;
    BOOST_TEST(r.env->getValueList(Zarn_ADSR::kModel, &list) == 3);
    BOOST_TEST(std::string(list[0].text) == "ADS");
    BOOST_TEST(std::string(list[2].text) == "digital");
    BOOST_TEST(r.env->getValueList(Zarn_ADSR::kTrig, &list) == 2);
    BOOST_TEST(std::string(list[1].text) == "Single");
    BOOST_TEST(r.env->getValueList(Zarn_ADSR::kRelOn, &list) == 2);
    BOOST_TEST(std::string(list[1].text) == "VCF");
    BOOST_TEST(r.env->getValueList(Zarn_ADSR::kAtk, &list) == 0);

    // A trigger list raises this envelope's Trig maximum, not the other envelope's.
    EnvelopeRig other(false);
    other.env->setTriggerNames(EnvelopeTest::kEnv2Triggers, 5);
    BOOST_TEST(other.env->getParameterInfo(Zarn_ADSR::kTrig)->maxValue == 4.f);
    BOOST_TEST(other.env->getValueList(Zarn_ADSR::kTrig, &list) == 5);
    BOOST_TEST(std::string(list[3].text) == "LFO1");
    BOOST_TEST(r.env->getParameterInfo(Zarn_ADSR::kTrig)->maxValue == 1.f);
}

BOOST_AUTO_TEST_CASE(ModuleIdentity)
{
    EnvelopeRig amp(true);
    EnvelopeRig mod(false);
    BOOST_TEST(std::string(amp.env->diagnosticLabel()) == "ADSR 1");
    BOOST_TEST(std::string(mod.env->diagnosticLabel()) == "ADSR 2");
    KT_ModSourceName record {};
    amp.env->getModSourceName(0, &record);
    BOOST_TEST(std::string(record.name) == "Env1");
    BOOST_TEST(record.flags == 0x590000);
    mod.env->getModSourceName(0, &record);
    BOOST_TEST(std::string(record.name) == "Env2");
    BOOST_TEST(record.flags == 0x90000);
    BOOST_TEST(amp.block().ownRow == EnvelopeTest::kOwnRow);
    BOOST_TEST(amp.block().modEnvelope == 0);
    BOOST_TEST(mod.block().modEnvelope == 1);
    BOOST_TEST((amp.env->getFlags() & 0x40020) == 0x40020);
}

BOOST_DATA_TEST_CASE(SustainHoldsTheDecayTarget, bdata::make(kSustains), c)
{
    EnvelopeRig r(c.amplifier);
    r.set(Zarn_ADSR::kModel, float(c.model));
    r.set(Zarn_ADSR::kAtk, 0.f);
    r.set(Zarn_ADSR::kDec, 0.f);
    r.set(Zarn_ADSR::kSus, c.sustain);
    r.event(1);
    r.passes(60);
    const std::vector<float> held = r.passes(4);
    const float level = (c.sustain * 0.01f + kOffset[c.model]) / (1.f + kOffset[c.model]);
    const float expected
        = (c.model == 0 && c.amplifier) ? amplifierOutput(level) : std::max(level, 0.f);
    for (float v : held)
        BOOST_TEST(v == expected, boost::test_tools::tolerance(1e-4f));
    BOOST_TEST(
        *std::min_element(held.begin(), held.end()) == *std::max_element(held.begin(), held.end()));
    BOOST_TEST(r.stage() == Zarn_ADSR::kDecay);
    BOOST_TEST(r.rowActivity() == 1);
}

BOOST_AUTO_TEST_CASE(LinearReleaseTakesItsRateFromFullLevel)
{
    // "ADS" with RelOn off releases linearly at 66441.05 per second times the sample period.
    EnvelopeRig r(false);
    r.set(Zarn_ADSR::kAtk, 0.f);
    r.set(Zarn_ADSR::kDec, 0.f);
    r.set(Zarn_ADSR::kRelOn, 0.f);
    r.event(1);
    r.passes(60);
    const float start = r.state().LastValue;
    BOOST_TEST(start == 1.f, boost::test_tools::tolerance(1e-4f));
    r.event(0);
    const std::vector<float> release = r.passes(8);
    const auto firstZero = std::find(release.begin(), release.end(), 0.f);
    BOOST_TEST_REQUIRE((firstZero != release.end()));
    const double perStep = 66441.05 / double(EnvelopeTest::kSampleRate) * 0.013;
    const double steps = double(firstZero - release.begin());
    BOOST_TEST(std::abs(steps - std::floor(double(start) / perStep)) <= 1.0);
    const double milliseconds = steps * 4.0 / double(EnvelopeTest::kSampleRate) * 1000.0;
    BOOST_TEST(milliseconds > 4.0);
    BOOST_TEST(milliseconds < 6.0);
    // Linear: every step falls by the same amount.
    for (auto it = release.begin() + 1; it + 1 < firstZero; ++it)
        BOOST_TEST(double(*(it - 1) - *it) == perStep, boost::test_tools::tolerance(1e-3));
    BOOST_TEST(r.stage() == Zarn_ADSR::kIdle);
    r.pass();
    BOOST_TEST(r.rowActivity() == 0);
}

BOOST_DATA_TEST_CASE(
    EnvelopeRateSpreadSlowsOnlyTheModulationEnvelope, bdata::make({ false, true }), amplifier)
{
    // The release step with and without a spread of +1 for the voice (voice 9 uses slot 1).
    auto releaseStep = [amplifier](float spread) {
        EnvelopeRig r(amplifier, 10);
        KT_ZarnGlobalSettings settings {};
        settings.scaledSpreads[KT_ZarnGlobalSettings::kEnvRate * 8 + 1] = spread;
        r.block().settings = &settings;
        r.set(Zarn_ADSR::kModel, 1.f);
        r.set(Zarn_ADSR::kRel, 40.f);
        r.event(1, 9);
        r.pass(9);
        r.event(0, 9);
        r.pass(9);
        return double(r.state(9).releaseStep);
    };
    const double plain = releaseStep(0.f);
    const double spread = releaseStep(1.f);
    if (amplifier) {
        BOOST_TEST(spread == plain);
    } else {
        // The time fraction 0.4 becomes 0.46: the rate falls by 2^(0.06 x 19.5) in its range.
        BOOST_TEST(spread < plain);
        BOOST_TEST(plain / spread > 1.5);
    }
}

BOOST_AUTO_TEST_CASE(ExponentialReleaseSlowsWithTheReleaseTime)
{
    auto passesToSilence = [](float rel) {
        EnvelopeRig r(false);
        r.set(Zarn_ADSR::kModel, 1.f);
        r.set(Zarn_ADSR::kAtk, 0.f);
        r.set(Zarn_ADSR::kDec, 0.f);
        r.set(Zarn_ADSR::kRel, rel);
        r.event(1);
        r.passes(60);
        r.event(0);
        int32_t passes = 0;
        while (passes < 4000 && r.stage() != Zarn_ADSR::kIdle) {
            r.pass();
            ++passes;
        }
        return passes;
    };
    const int32_t fast = passesToSilence(0.f);
    const int32_t slow = passesToSilence(50.f);
    BOOST_TEST(fast < 4000);
    BOOST_TEST(slow < 4000);
    BOOST_TEST(slow > 2 * fast);
}

BOOST_AUTO_TEST_CASE(RestartContinuesFromTheLevelTheVoiceHad)
{
    // The amplifier envelope at level 0.5 with peak 1: the attack phase starts at 0.5 / 1.01.
    EnvelopeRig r(true);
    r.set(Zarn_ADSR::kAtk, 100.f);
    r.pass();
    r.state().LastValue = 0.5f;
    r.state().stage = Zarn_ADSR::kDecay;
    r.event(1);
    const std::vector<float> values = r.renderVoice(0, 0, 1);
    const double stepSize = 0.6 / double(EnvelopeTest::kSampleRate);
    BOOST_TEST(double(r.state().AttackPhase) == 0.5 / 1.01 + 4.0 * stepSize,
        boost::test_tools::tolerance(1e-4));
    BOOST_TEST(values.front() >= amplifierOutput(0.5f));
    for (size_t i = 1; i < values.size(); ++i)
        BOOST_TEST(values[i] >= values[i - 1]);

    // The same start from silence begins at the bottom of the curve.
    EnvelopeRig fresh(true);
    fresh.set(Zarn_ADSR::kAtk, 100.f);
    fresh.event(1);
    const std::vector<float> low = fresh.renderVoice(0, 0, 1);
    BOOST_TEST(low.front() < 0.01f);
}

BOOST_AUTO_TEST_CASE(QuantiseHoldsEachValueForTwentyFiveSteps)
{
    EnvelopeRig r(false);
    r.set(Zarn_ADSR::kModel, 2.f);
    r.set(Zarn_ADSR::kQuant, 1.f);
    r.set(Zarn_ADSR::kAtk, 60.f);
    r.event(1);
    const std::vector<float> values = r.passes(10);
    for (size_t group = 0; group + 25 <= values.size(); group += 25) {
        for (size_t i = group; i < group + 25; ++i)
            BOOST_TEST(values[i] == values[group]);
        if (group >= 25)
            BOOST_TEST(values[group] > values[group - 25]);
    }
}

BOOST_DATA_TEST_CASE(VelocitySourceSetsThePeak, bdata::make({ 0.25f, 0.5f, 1.0f }), v)
{
    // With Vel 100 the peak is 2^v - 1 for the VSrc row's value v.
    EnvelopeRig r(false);
    r.set(Zarn_ADSR::kModel, 1.f);
    r.set(Zarn_ADSR::kVel, 100.f);
    r.set(Zarn_ADSR::kAtk, 0.f);
    r.set(Zarn_ADSR::kDec, 0.f);
    std::fill(
        r.rig.modRow(EnvelopeTest::kVelocityRow), r.rig.modRow(EnvelopeTest::kVelocityRow) + 16, v);
    r.event(1);
    r.passes(60);
    BOOST_TEST(r.pass().back() == std::exp2(v) - 1.f, boost::test_tools::tolerance(1e-3f));
}

BOOST_AUTO_TEST_CASE(NoteEndWhileIdleSetsNothingButAnEndAfterAnUnrenderedStartReleases)
{
    EnvelopeRig r(true);
    r.pass();
    BOOST_TEST(r.stage() == Zarn_ADSR::kIdle);
    r.event(0);
    BOOST_TEST(r.state().pending == Zarn_ADSR::kNoRequest);

    // A start and its end before the first render: the voice must not hang in its sustain.
    r.set(Zarn_ADSR::kAtk, 50.f);
    r.event(1);
    r.event(0);
    r.passes(200);
    BOOST_TEST(r.stage() == Zarn_ADSR::kIdle);
    BOOST_TEST(r.rowActivity() == 0);
}

BOOST_AUTO_TEST_CASE(SingleTriggerFollowsThePhraseOnVoiceZero)
{
    EnvelopeRig r(false, 4);
    r.env->setTriggerNames(EnvelopeTest::kEnv2Triggers, 5);
    r.set(Zarn_ADSR::kTrig, 1.f);
    BOOST_TEST_REQUIRE(r.block().triggerMode == Zarn_ADSR::kModeSingle);
    for (int32_t v = 0; v < 4; ++v)
        r.pass(v);
    // No phrase started: note starts leave every voice alone.
    r.event(1, 3);
    BOOST_TEST(r.state(0).pending == Zarn_ADSR::kNoRequest);
    BOOST_TEST(r.state(3).pending == Zarn_ADSR::kNoRequest);
    r.env->receiveMessage(nullptr, 74, 0, nullptr);
    r.event(1, 3);
    BOOST_TEST(r.state(0).pending == (Zarn_ADSR::kAttack | Zarn_ADSR::kStartRequest));
    BOOST_TEST(r.block().singleState == Zarn_ADSR::kSingleIdle);
    BOOST_TEST(r.state(3).pending == Zarn_ADSR::kNoRequest);
    r.pass(0);
    BOOST_TEST(r.stage(0) == Zarn_ADSR::kAttack);
    // A second start inside the phrase does not restart it; the end waits for message 75.
    r.event(1, 2);
    BOOST_TEST(r.state(0).pending == Zarn_ADSR::kNoRequest);
    r.event(0, 2);
    BOOST_TEST(r.state(0).pending == Zarn_ADSR::kNoRequest);
    r.env->receiveMessage(nullptr, 75, 0, nullptr);
    r.event(0, 2);
    BOOST_TEST((r.state(0).pending & Zarn_ADSR::kStageMask) == Zarn_ADSR::kRelease);
}

BOOST_AUTO_TEST_CASE(TriggerNamesChooseTheModeOrTheTriggerModule)
{
    EnvelopeRig r(false);
    // Without a list the Trig parameter changes nothing.
    r.set(Zarn_ADSR::kTrig, 1.f);
    BOOST_TEST(r.block().triggerMode == Zarn_ADSR::kModeGate);

    r.env->setTriggerNames(EnvelopeTest::kEnv2Triggers, 5);
    struct Step {
        float value;
        int32_t mode;
        const char* module;
    };
    const Step steps[] = { { 1.f, 1, nullptr }, { 2.f, 2, nullptr }, { 3.f, 3, "LFO1" },
        { 0.f, 0, nullptr }, { 4.f, 3, "LFO2" } };
    for (const Step& step : steps) {
        r.set(Zarn_ADSR::kTrig, step.value);
        BOOST_TEST(r.block().triggerMode == step.mode);
        KT_AudioObject* module = r.env->triggerModule();
        BOOST_TEST((module != nullptr) == (step.module != nullptr));
        if (module != nullptr && step.module != nullptr)
            BOOST_TEST(std::string(module->getShortName()) == step.module);
    }
    // A name no module has: the mode stays, the trigger module is cleared.
    static const char unknown[2][32] = { "Loop", "LFO9" };
    r.env->setTriggerNames(unknown, 2);
    r.set(Zarn_ADSR::kTrig, 1.f);
    BOOST_TEST(r.block().triggerMode == Zarn_ADSR::kModeModule);
    BOOST_TEST(r.env->triggerModule() == nullptr);
}

BOOST_AUTO_TEST_CASE(TriggerModuleMessagesStartAndReleaseVoices)
{
    EnvelopeRig r(true, 4);
    r.env->setTriggerNames(EnvelopeTest::kEnv2Triggers, 5);
    r.set(Zarn_ADSR::kTrig, 3.f);
    r.set(Zarn_ADSR::kModel, 1.f);
    r.set(Zarn_ADSR::kSus, 50.f);
    r.set(Zarn_ADSR::kAtk, 0.f);
    KT_AudioObject* lfo1 = r.env->triggerModule();
    KT_AudioObject* lfo2 = r.audioMan.modules[1].get();
    BOOST_TEST_REQUIRE(lfo1 != nullptr);
    for (int32_t v = 0; v < 4; ++v)
        r.pass(v);
    r.event(1, 1);
    r.event(1, 2);
    r.passes(30, 1);
    r.pass(2);
    r.event(0, 2); // voice 2's gate is off again
    r.pass(2);
    BOOST_TEST_REQUIRE(r.stage(1) == Zarn_ADSR::kDecay);
    // A slow attack, so that the restarted attack is still running after a pass.
    r.set(Zarn_ADSR::kAtk, 50.f);

    // Another sender is ignored.
    r.env->receiveMessage(lfo2, 73, -1, nullptr);
    BOOST_TEST(r.state(1).messageStage == Zarn_ADSR::kNoRequest);
    // The amplifier envelope restarts only voices whose gate is on.
    r.env->receiveMessage(lfo1, 72, -1, nullptr);
    BOOST_TEST(r.state(1).messageStage == Zarn_ADSR::kAttack);
    BOOST_TEST(r.state(2).messageStage == Zarn_ADSR::kNoRequest);
    BOOST_TEST(r.state(0).messageStage == Zarn_ADSR::kNoRequest);
    r.pass(1);
    BOOST_TEST(r.stage(1) == Zarn_ADSR::kAttack);
    // 73 for one voice puts it into release at its next render.
    r.env->receiveMessage(lfo1, 73, 1, nullptr);
    r.pass(1);
    BOOST_TEST(r.stage(1) == Zarn_ADSR::kRelease);
    BOOST_TEST(r.stage(3) == Zarn_ADSR::kIdle);
}

BOOST_AUTO_TEST_CASE(ReleaseMessagesLeaveAnIdleVoiceAtRest)
{
    // The linear release has no floor: were every half cycle to restart it on an idle voice,
    // the level would sink further below zero with each LFO cycle.
    EnvelopeRig r(false);
    r.env->setTriggerNames(EnvelopeTest::kEnv2Triggers, 5);
    r.set(Zarn_ADSR::kTrig, 3.f);
    r.set(Zarn_ADSR::kAtk, 0.f);
    KT_AudioObject* lfo = r.env->triggerModule();
    r.env->receiveMessage(lfo, 72, -1, nullptr);
    r.passes(20);
    r.env->receiveMessage(lfo, 73, -1, nullptr);
    r.passes(20);
    BOOST_TEST_REQUIRE(r.stage() == Zarn_ADSR::kIdle);
    const float rest = r.state().LastValue;
    for (int32_t cycle = 0; cycle < 50; ++cycle) {
        r.env->receiveMessage(lfo, 73, -1, nullptr);
        for (float v : r.pass())
            BOOST_TEST(v == 0.f);
    }
    BOOST_TEST(r.state().LastValue == rest);
    BOOST_TEST(r.stage() == Zarn_ADSR::kIdle);
    BOOST_TEST(r.rowActivity() == 0);
    // A start message still starts it.
    r.env->receiveMessage(lfo, 72, -1, nullptr);
    r.pass();
    BOOST_TEST(r.stage() != Zarn_ADSR::kIdle);
}

BOOST_AUTO_TEST_CASE(ModuleTriggeredModulationEnvelopeOnlyRecordsTheGate)
{
    EnvelopeRig r(false);
    r.env->setTriggerNames(EnvelopeTest::kEnv2Triggers, 5);
    r.set(Zarn_ADSR::kTrig, 3.f);
    r.pass();
    r.event(1);
    BOOST_TEST(r.state().gate == 1);
    BOOST_TEST(r.state().pending == Zarn_ADSR::kNoRequest);
    r.env->receiveMessage(r.env->triggerModule(), 72, 0, nullptr);
    r.pass();
    BOOST_TEST(r.stage() == Zarn_ADSR::kAttack);
    r.event(0);
    BOOST_TEST(r.state().gate == 0);
    BOOST_TEST(r.state().pending == Zarn_ADSR::kNoRequest);
}

BOOST_AUTO_TEST_CASE(StolenVoiceFadesWithTheGateRowAndGoesIdle)
{
    EnvelopeRig r(false);
    r.set(Zarn_ADSR::kModel, 1.f);
    r.set(Zarn_ADSR::kAtk, 0.f);
    r.set(Zarn_ADSR::kDec, 0.f);
    r.event(1);
    r.passes(60);
    r.event(2);
    float* gate = r.rig.modRow(EnvelopeTest::kGateRow);
    for (int32_t k = 0; k < 16; ++k)
        gate[k] = float(15 - k) / 16.f;
    const std::vector<float> faded = r.pass();
    const float level = r.state().LastValue;
    BOOST_TEST(faded.back() == 0.f);
    BOOST_TEST(level == 0.f);
    BOOST_TEST(r.stage() == Zarn_ADSR::kIdle);
    BOOST_TEST(r.rowActivity() == 0);
    BOOST_TEST(faded.front() > 0.5f);
    BOOST_TEST(faded[8] < faded[0]);
}

BOOST_AUTO_TEST_CASE(StuckAttackIsReportedOnceAndStaysBounded)
{
    // A huge peak and the slowest attack: the restart from a small level needs thousands of
    // curve steps.
    EnvelopeRig r(true);
    r.set(Zarn_ADSR::kAtk, 100.f);
    r.set(Zarn_ADSR::kVel, 100.f);
    std::fill(r.rig.modRow(EnvelopeTest::kVelocityRow),
        r.rig.modRow(EnvelopeTest::kVelocityRow) + 16, std::log2(31.f));
    r.pass();
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    for (int32_t restart = 0; restart < 3; ++restart) {
        r.state().LastValue = 0.001f;
        r.state().stage = Zarn_ADSR::kDecay;
        r.event(1);
        const std::vector<float> values = r.pass();
        for (float v : values)
            BOOST_TEST(std::isfinite(v));
        BOOST_TEST(r.state().LastValue >= 0.001f);
    }
    KT_RTLog::drain(); // renders report through the real-time log
    const std::string text = log.text();
    BOOST_TEST(countOf(text, "envelope stuck in its attack curve") == 1u);
    BOOST_TEST(countOf(text, " myData->LastValue ") == 1u);
    BOOST_TEST(countOf(text, " linearSlope ") == 1u);
}

struct ExtremeCase {
    int32_t model;
    bool amplifier;
    float value;
};

std::ostream& operator<<(std::ostream& os, const ExtremeCase& c)
{
    return os << "model " << c.model << (c.amplifier ? " ENV1 " : " ENV2 ") << c.value;
}

BOOST_DATA_TEST_CASE(ExtremeAndNonFiniteInputsKeepTheOutputFinite,
    bdata::make({ ExtremeCase { 0, true, 1e5f }, ExtremeCase { 0, false, -1e5f },
        ExtremeCase { 1, false, 1e5f }, ExtremeCase { 2, true, -1e5f },
        ExtremeCase { 2, false, std::numeric_limits<float>::quiet_NaN() },
        ExtremeCase { 1, true, std::numeric_limits<float>::infinity() } }),
    c)
{
    EnvelopeRig r(c.amplifier);
    r.set(Zarn_ADSR::kModel, float(c.model));
    for (int32_t i : { Zarn_ADSR::kAtk, Zarn_ADSR::kDec, Zarn_ADSR::kSus, Zarn_ADSR::kRel,
             Zarn_ADSR::kVel, Zarn_ADSR::kKeyFlw })
        r.set(i, c.value);
    r.set(Zarn_ADSR::kCrve, 1.f);
    r.set(Zarn_ADSR::kQuant, 1.f);
    for (int32_t row : { EnvelopeTest::kVelocityRow, EnvelopeTest::kKeyRow })
        std::fill(r.rig.modRow(row), r.rig.modRow(row) + 16, c.value);
    for (int32_t round = 0; round < 20; ++round) {
        r.event(round % 3 == 2 ? 0 : 1);
        for (float v : r.passes(10))
            BOOST_TEST_REQUIRE(std::isfinite(v));
    }
    BOOST_TEST(std::isfinite(r.state().LastValue));
}

BOOST_AUTO_TEST_CASE(ACatchUpAfterAGapDecaysTheLevelTowardsTheReleaseTarget)
{
    EnvelopeRig r(false);
    r.set(Zarn_ADSR::kModel, 1.f);
    r.set(Zarn_ADSR::kAtk, 0.f);
    r.set(Zarn_ADSR::kDec, 0.f);
    r.set(Zarn_ADSR::kRel, 20.f);
    r.event(1);
    r.passes(60);
    r.event(0);
    r.pass();
    const float before = r.state().LastValue;
    const double e = 1.0 - double(r.state().releaseStep);
    // 40 sub-blocks since the last render of this voice (`pass` adds the last 4).
    r.rig.io.mSubBlockCounter += 36;
    const double f = (16.0 * 40.0 - 256.0) * 0.25;
    const double caughtUp = std::pow(e, f - 1.0) * before - (std::pow(e, f) - 1.0) * -0.013;
    const double o = double(r.state().releaseStep);
    const std::vector<float> after = r.pass();
    BOOST_TEST(double(after.front()) == caughtUp + (-0.013 - caughtUp) * o,
        boost::test_tools::tolerance(1e-5));
    BOOST_TEST(double(after.front()) < 0.7 * double(before));
}

BOOST_AUTO_TEST_SUITE_END()
