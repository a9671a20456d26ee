// The envelope inside the voice circuit, triggered by an LFO: with MultiCore on, voices render on
// worker threads while the LFO's cycle messages reach the envelope (for its own voice from the
// worker, or for every voice from the audio thread in its "single" mode). The envelopes must
// follow the messages and end up exactly as they do with every voice on the audio thread.

#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Modules/KT_Lfo.h"
#include "Projects/Zarn/Envelopes/Zarn_ADSR.h"
#include "support/RootFrame.h"
#include "support/VoiceCircuitRig.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <memory>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

/** ENV1's trigger list of the instrument. */
constexpr char kEnv1Triggers[4][32] = { "Gate", "Loop", "LFO1", "LFO2" };

/** The voice-circuit product with an amplifier envelope and an LFO as its trigger module. */
class EnvelopeProduct : public VoiceRig::Product {
public:
    void createModules() override
    {
        circuit = new KT_VoiceCircuit(this, "VCC: VoiceCircuit", 16, 1, 8, 2);
        activityBits = circuit->getVoiceActivityBits();
        circuit->useReducedParameterSet();
        circuit->setVoiceModeNames(VoiceRig::kModeNames, 5);
        env = new Zarn_ADSR(this, "ENV1: Env1", true, nullptr);
        env->setTriggerNames(kEnv1Triggers, 4);
        circuit->addChild(env);
        lfo = new KT_Lfo(this, "LFO1: LFO1", true, false);
        circuit->addChild(lfo);
        tone = new VoiceRig::ToneModule(this, "VTone: VoiceTone");
        circuit->addChild(tone);
        addModule(circuit);
    }
    Zarn_ADSR* env = nullptr;
    KT_Lfo* lfo = nullptr;
};

struct Trace {
    std::vector<float> levels;
    std::vector<int32_t> stages;
};

/** Renders 8 held notes for `blocks` passes; every voice's level and stage after each pass. */
Trace run(bool multiCore, int32_t lfoRestart, int32_t blocks)
{
    KT_TimerService::get().setBackgroundThreadAllowed(false);
    auto product = std::make_unique<EnvelopeProduct>();
    product->engage();
    KT_RenderIO& io = *product->getIORecord();
    io.mSampleRate = 44100.f;
    io.mSampleTime = 1.f / 44100.f;
    io.mSampleRateD = 44100.0;
    io.mSampleTimeD = 1.0 / 44100.0;
    io.mTempo = 120.0;
    auto set = [&](const char* module, const char* name, float value) {
        std::lock_guard<std::recursive_mutex> lock(product->getRenderLock());
        product->setParameterValue(
            product->parameterAccess().findParameterID(module, name), value, false);
    };
    set("VCC", "MuCore", multiCore ? 1.f : 0.f);
    set("ENV1", "Trig", 2.f); // LFO1
    set("ENV1", "Model", 1.f);
    set("ENV1", "Atk", 30.f);
    set("ENV1", "Sus", 40.f);
    set("LFO1", "Trig", float(lfoRestart));
    set("LFO1", "Sync", -3.f); // ten cycles per second
    BOOST_REQUIRE(product->env->triggerModule() == product->lfo);

    KT_ProcessFrame frame {};
    ZarnTest::bindRootFrame(frame, *product, io);

    Trace trace;
    for (int32_t b = 0; b < blocks; ++b) {
        std::lock_guard<std::recursive_mutex> lock(product->getRenderLock());
        if (b < 8)
            io.mMidiChainHead->processMidiEvent(0, 0, float(60 + 2 * b), 100.f, 0);
        int32_t first = 0;
        int32_t count = 4;
        frame.callback(&first, &count, &frame, &io);
        io.mSubBlockCounter += 4;
        for (int32_t v = 0; v < 8; ++v) {
            const Zarn_ADSR::VoiceState* s = product->env->voiceState(v);
            trace.levels.push_back(s->LastValue);
            trace.stages.push_back(s->stage);
        }
    }
    product.reset();
    KT_InstanceRecs::releaseUnusedForTesting();
    return trace;
}

/** Times a voice re-entered the attack after having left it. */
int32_t restarts(const Trace& t, int32_t voice)
{
    int32_t count = 0;
    bool left = false;
    for (size_t i = size_t(voice); i < t.stages.size(); i += 8) {
        if (t.stages[i] != Zarn_ADSR::kAttack)
            left = true;
        else if (left) {
            ++count;
            left = false;
        }
    }
    return count;
}

} // namespace

BOOST_AUTO_TEST_SUITE(VoiceCircuitEnvelopeRender)

// LFO restart 1 ("gate"): each voice's LFO messages its own voice; 2 ("single"): one LFO for
// all voices messages every voice at once.
BOOST_DATA_TEST_CASE(
    LfoCyclesRestartTheEnvelopesAlikeWithAndWithoutWorkers, bdata::make({ 1, 2 }), lfoRestart)
{
    constexpr int32_t kBlocks = 400;
    const Trace single = run(false, lfoRestart, kBlocks);
    const Trace multi = run(true, lfoRestart, kBlocks);
    BOOST_TEST(single.levels == multi.levels, boost::test_tools::per_element());
    BOOST_TEST(single.stages == multi.stages, boost::test_tools::per_element());
    // 400 passes are 0.58 s: at ten cycles per second every voice restarts several times.
    for (int32_t v = 0; v < 8; ++v)
        BOOST_TEST(restarts(multi, v) >= 3);
}

BOOST_AUTO_TEST_SUITE_END()
