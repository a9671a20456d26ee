// The voice circuit's render: stealing with the fast gate, starts inside a block, the Gate
// source's fades, the all-silent message, pitch and glide, the per-note sources, controller
// smoothing, the worker threads (same result with MultiCore on and off, which voices they take
// and from how many sounding voices, failures inside a worker, ending them), the voices' own
// random sequences.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Math/KT_Random.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "support/RootFrame.h"
#include "support/VoiceCircuitRig.h"
#include "tests/support/TestLog.h"
#include "tests/support/ProcessThreads.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace bdata = boost::unit_test::data;
using ZarnTest::processThreads;

namespace VoiceRenderTest {

/** One call of the probe for one voice. */
struct ProbeCall {
    uint64_t subBlock; ///< the render record's sub-block counter plus the call's first sub-block
    int32_t voice;
    int32_t first;
    int32_t count;
    int32_t key;
    float gate[16];
    int32_t gateCell;
    float keyFollow[16];
    float alternate;
    float random;
    float stack;
    float noise; ///< one draw of the random sequence the render sees
    int32_t triggersSeen; ///< trigger events of any voice so far
    bool offThread;
};

struct ProbeTrigger {
    uint64_t subBlock;
    int32_t voice;
    int32_t kind;
};

struct ProbeVoice {
    float phase;
};

/**
 * A voice module with one modulation source (so it runs for idle voices too) that records what it
 * sees of the circuit's rows, adds a sine (inexact floats, so sums depend on their order) to its
 * output row, takes part in the trigger chain and counts message 26. It throws while it renders
 * the poison key.
 */
class Probe : public KT_AudioObject {
public:
    Probe(KT_AudioMan* audioMan, const char* name)
        : KT_AudioObject(audioMan, name)
        , renderThread(std::this_thread::get_id())
    {
        configure(KT_FLAG_TriggerChain, 0, 1, 1, 1);
    }
    int32_t getVoiceMemorySize() override { return int32_t(sizeof(ProbeVoice)); }
    int32_t getSharedMemorySize() override { return 16; }
    void setup(KT_RenderIO* context) override
    {
        circuitRow = dynamic_cast<KT_AudioObject*>(getParent())->mFirstModBuffer;
        circuitSource = dynamic_cast<KT_AudioObject*>(getParent())->mFirstModSource;
    }

    void process(int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame,
        KT_RenderIO* io) override
    {
        const int32_t first = *firstSubBlock;
        const int32_t count = *numSubBlocks;
        ProbeCall call {};
        call.subBlock = io->mSubBlockCounter + uint64_t(first);
        call.voice = frame->voiceIndex;
        call.first = first;
        call.count = count;
        call.key = io->mCurrentKey;
        const float* rows = io->mModRows;
        for (int32_t q = 0; q < 16; ++q) {
            call.gate[q] = rows[16 * (circuitRow + KT_VoiceCircuit::kSrcGate) + q];
            call.keyFollow[q] = rows[16 * (circuitRow + KT_VoiceCircuit::kSrcKeyFollow) + q];
        }
        call.gateCell = io->mModValues[circuitSource + KT_VoiceCircuit::kSrcGate];
        const int32_t last = 4 * (first + count) - 1;
        call.alternate = rows[16 * (circuitRow + KT_VoiceCircuit::kSrcAlternate) + last];
        call.random = rows[16 * (circuitRow + KT_VoiceCircuit::kSrcRandom) + last];
        call.stack = rows[16 * (circuitRow + KT_VoiceCircuit::kSrcStackVoice) + last];
        call.noise = KT_RandomSequence::drawShared();
        // What a module sees that every voice's event changes (a "single" envelope).
        call.triggersSeen = triggerCount.load();
        call.offThread = std::this_thread::get_id() != renderThread;
        {
            std::lock_guard<std::mutex> lock(mutex);
            calls.push_back(call);
        }
        if (io->mCurrentKey == poisonKey)
            throw "probe failure";

        auto* state = static_cast<ProbeVoice*>(frame->myData);
        float* out = io->mAudioRows + 64 * frame->outputBus;
        const float level = float(io->mCurrentVelocity) / 127.f;
        const float step = 0.01f * float(io->mCurrentKey + 1);
        for (int32_t f = 16 * first; f < 16 * (first + count); ++f) {
            out[f] += std::sin(state->phase) * call.gate[f >> 2] * level * 0.1f;
            state->phase = std::fmod(state->phase + step, 6.2831853f);
        }
    }
    int32_t voiceEvent(
        int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io) override
    {
        triggers.push_back({ io->mSubBlockCounter, voice, kind });
        triggerCount.fetch_add(1);
        return 0;
    }
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override
    {
        if (code == 26)
            ++allSilentMessages;
        KT_AudioObject::receiveMessage(sender, code, argument, pointer);
    }

    std::vector<ProbeCall> callsOf(int32_t voice)
    {
        std::vector<ProbeCall> found;
        for (const ProbeCall& call : calls) {
            if (call.voice == voice)
                found.push_back(call);
        }
        return found;
    }

    std::thread::id renderThread;
    int32_t circuitRow = 0;
    int32_t circuitSource = 0;
    int32_t poisonKey = -1;
    std::mutex mutex;
    std::vector<ProbeCall> calls;
    std::vector<ProbeTrigger> triggers;
    std::atomic<int32_t> triggerCount { 0 };
    int32_t allSilentMessages = 0;
};

/** The circuit with its pitch helpers reachable. */
class Circuit : public KT_VoiceCircuit {
public:
    using KT_VoiceCircuit::computePitch;
    using KT_VoiceCircuit::KT_VoiceCircuit;
};

constexpr uint32_t kProductID = KT_fourCC("KtVr");

/** The product's voice circuit (16 voices, reduced set, five mode names), probe, silence stub. */
class Product : public KT_AudioMan {
public:
    explicit Product(bool spread)
        : KT_AudioMan(nullptr, 10, 0)
        , spread(spread)
    {
        static const bool registered = [] {
            KT_addPluginDefinition(
                { 0, kProductID, 2, "VoiceRender", KT_fourCC("QVfX"), "k-vz", 0, 2, 1, 800, 600 });
            return true;
        }();
        (void)registered;
        services().setProductName("VoiceRender");
        std::strncpy(
            mPluginInfo.componentName, "VoiceRender", sizeof(mPluginInfo.componentName) - 1);
        services().setProductVersion(1 * 65536);
        setPluginID(int32_t(kProductID));
        createFilesystem();
    }
    void createModules() override
    {
        circuit = new Circuit(this, "VCC: VoiceCircuit", 16, 1, 8, 2);
        circuit->getVoiceActivityBits();
        circuit->useReducedParameterSet();
        circuit->setContinuousEnvelopeOption(true);
        circuit->setUseVoiceCountTable(true);
        circuit->setVoiceModeNames(VoiceRig::kModeNames, 5);
        if (spread)
            circuit->setVoiceSpreadTable(VoiceRig::kSpread, 8);
        probe = new Probe(this, "PRB: Probe");
        circuit->addChild(probe);
        circuit->addChild(new VoiceRig::QuietModule(this, "VQuiet: VoiceQuiet"));
        addModule(circuit);
    }
    void createMidiPrograms() override { }
    void loadDefaultPatch() override { }

    bool spread;
    Circuit* circuit = nullptr;
    Probe* probe = nullptr;
};

/** The engaged product and a driver that renders 64-frame passes of the root circuit. */
class Rig {
public:
    explicit Rig(bool multiCore = false, bool spread = false)
        : product(std::make_unique<Product>(spread))
    {
        KT_TimerService::get().setBackgroundThreadAllowed(false);
        product->engage();
        KT_RenderIO& record = io();
        record.mSampleRate = 44100.f;
        record.mSampleTime = 1.f / 44100.f;
        ZarnTest::bindRootFrame(frame, *product, record);
        set("MuCore", multiCore ? 1.f : 0.f);
    }
    ~Rig()
    {
        product.reset();
        KT_InstanceRecs::releaseUnusedForTesting();
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    Circuit& vc() { return *product->circuit; }
    Probe& probe() { return *product->probe; }
    KT_RenderIO& io() { return *product->getIORecord(); }
    voiceData& voice(int32_t v) { return vc().getVoice(v); }

    void set(const char* shortName, float value)
    {
        std::lock_guard<std::recursive_mutex> lock(product->getRenderLock());
        product->setParameterValue(
            product->parameterAccess().findParameterID("VCC", shortName), value, false);
    }
    void send(int32_t type, int32_t channel, float field1, float field2, int32_t time = 0)
    {
        io().mMidiChainHead->processMidiEvent(type, channel, field1, field2, uint32_t(time));
    }
    void noteOn(int32_t key, int32_t time = 0, int32_t channel = 0)
    {
        send(0, channel, float(key), 100.f, time);
    }
    void noteOff(int32_t key, int32_t time = 0) { send(0, 0, float(key), 0.f, time); }
    void render(int32_t blocks = 1)
    {
        for (int32_t b = 0; b < blocks; ++b) {
            int32_t first = 0;
            int32_t count = 4;
            frame.callback(&first, &count, &frame, &io());
            io().mSubBlockCounter += 4;
        }
    }
    /** The voice whose note record holds key (and that is not idle), or -1. */
    int32_t voiceOf(int32_t key)
    {
        for (int32_t v = 0; v < vc().getNumVoices(); ++v) {
            if (voice(v).note.key1 == key && voice(v).state != voiceData::idle)
                return v;
        }
        return -1;
    }
    /** Row r of the render record. */
    const float* modRow(int32_t r) { return io().mModRows + 16 * r; }

    std::unique_ptr<Product> product;
    KT_ProcessFrame frame {};
};

/** Key follow of a stored pitch: (pitch - 64) / 64. */
float keyFollow(float pitch)
{
    return (pitch - 64.f) / 64.f;
}

} // namespace VoiceRenderTest

using namespace VoiceRenderTest;

BOOST_AUTO_TEST_SUITE(VoiceCircuitRender)

// ---- stealing and starts ------------------------------------------------------------------------

BOOST_DATA_TEST_CASE(
    a_stolen_voice_fades_for_28_sub_blocks_then_starts, bdata::make({ 0, 1, 2, 3 }), eventSubBlock)
{
    Rig rig;
    rig.set("Voices", 7.f); // 16 voices
    rig.set("ContEn", 0.f);
    for (int32_t k = 0; k < 16; ++k) {
        rig.noteOn(40 + k);
        rig.render();
    }
    rig.render(2);
    for (int32_t v = 0; v < 16; ++v)
        BOOST_REQUIRE_EQUAL(rig.voice(v).playing.load(), 1);

    rig.probe().calls.clear();
    rig.probe().triggers.clear();
    const uint64_t event = rig.io().mSubBlockCounter + uint64_t(eventSubBlock);
    rig.noteOn(90, 16 * eventSubBlock);
    const int32_t v = rig.voiceOf(90);
    BOOST_REQUIRE_GE(v, 0);
    // The oldest note's voice is taken.
    BOOST_CHECK_EQUAL(v, 0);
    rig.render(10);

    // The note starts where the gate comes back to 1 after the fade.
    const std::vector<ProbeCall> calls = rig.probe().callsOf(v);
    uint64_t start = 0;
    float previous = 2.f;
    bool fading = false;
    for (const ProbeCall& call : calls) {
        for (int32_t q = 4 * call.first; q < 4 * (call.first + call.count); ++q) {
            const float g = call.gate[q];
            if (start == 0 && fading && g > 0.99f) {
                start = call.subBlock + uint64_t(q / 4 - call.first);
                break;
            }
            if (call.subBlock + uint64_t(q / 4 - call.first) >= event && start == 0) {
                BOOST_CHECK_LE(g, previous); // falls while it fades
                previous = g;
                fading = true;
            }
        }
    }
    BOOST_CHECK_EQUAL(start - event, 28u);
    BOOST_CHECK_LT(previous, 0.001f);

    // The fade's last call reports the Gate source as 0.
    bool cellZero = false;
    for (const ProbeCall& call : calls) {
        const uint64_t end = call.subBlock + uint64_t(call.count);
        if (end == start)
            cellZero = call.gateCell == 0;
    }
    BOOST_CHECK(cellZero);

    // Fast gate off when the note arrives, gate on with restart when it starts.
    std::vector<ProbeTrigger> kinds;
    for (const ProbeTrigger& t : rig.probe().triggers) {
        if (t.voice == v)
            kinds.push_back(t);
    }
    BOOST_REQUIRE_EQUAL(kinds.size(), 2u);
    BOOST_CHECK_EQUAL(kinds[0].kind, 2);
    BOOST_CHECK_EQUAL(kinds[1].kind, 1);
    BOOST_CHECK_EQUAL(rig.voice(v).playing.load(), 1);
    BOOST_CHECK_CLOSE(rig.voice(v).pitch1, 90.f, 1e-4);
}

BOOST_DATA_TEST_CASE(a_start_inside_a_block_splits_the_voice_render_at_its_sub_block,
    bdata::make({ 0, 1, 2, 3 }), eventSubBlock)
{
    Rig rig;
    rig.render(2);
    rig.probe().calls.clear();
    rig.noteOn(60, 16 * eventSubBlock + 5);
    const int32_t v = rig.voiceOf(60);
    BOOST_REQUIRE_GE(v, 0);
    rig.render();

    const std::vector<ProbeCall> calls = rig.probe().callsOf(v);
    // Before the start the idle voice runs only its source modules, with the gate closed.
    const size_t expected = eventSubBlock > 0 ? 2u : 1u;
    BOOST_REQUIRE_EQUAL(calls.size(), expected);
    if (eventSubBlock > 0) {
        BOOST_CHECK_EQUAL(calls[0].first, 0);
        BOOST_CHECK_EQUAL(calls[0].count, eventSubBlock);
        BOOST_CHECK_EQUAL(calls[0].gate[4 * eventSubBlock - 1], 0.f);
    }
    const ProbeCall& started = calls.back();
    BOOST_CHECK_EQUAL(started.first, eventSubBlock);
    BOOST_CHECK_EQUAL(started.count, 4 - eventSubBlock);
    BOOST_CHECK_EQUAL(started.key, 60);
    BOOST_CHECK_EQUAL(started.gate[4 * eventSubBlock], 1.f);
    BOOST_CHECK_EQUAL(rig.voice(v).state, int32_t(voiceData::active));
    BOOST_CHECK_EQUAL(rig.io().mCurrentVoice, v);
}

// ---- gate fades and silence ---------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(a_released_voice_fades_to_a_zero_gate_then_goes_idle_with_one_message)
{
    Rig rig;
    rig.noteOn(60);
    rig.noteOn(64);
    rig.render(4);
    const int32_t a = rig.voiceOf(60);
    const int32_t b = rig.voiceOf(64);
    BOOST_REQUIRE(a >= 0 && b >= 0);
    rig.noteOff(60);
    rig.noteOff(64);
    rig.probe().calls.clear();

    // The release fade lasts 111 sub-blocks; the silence stub needs 8 more with a closed gate.
    for (int32_t block = 0; block < 40; ++block) {
        rig.render();
        if (rig.voice(a).playing.load() == 0 && rig.voice(b).playing.load() == 0)
            break;
        BOOST_CHECK_EQUAL(rig.probe().allSilentMessages, 0);
    }
    BOOST_CHECK_EQUAL(rig.voice(a).playing.load(), 0);
    BOOST_CHECK_EQUAL(rig.voice(a).state, int32_t(voiceData::idle));
    BOOST_CHECK_EQUAL(rig.voice(b).state, int32_t(voiceData::idle));
    BOOST_CHECK_EQUAL(rig.probe().allSilentMessages, 1);

    bool reachedZero = false;
    float previous = 1.f;
    for (const ProbeCall& call : rig.probe().callsOf(a)) {
        for (int32_t q = 4 * call.first; q < 4 * (call.first + call.count); ++q) {
            BOOST_CHECK_LE(call.gate[q], previous);
            previous = call.gate[q];
            reachedZero = reachedZero || call.gate[q] == 0.f;
        }
    }
    BOOST_CHECK(reachedZero);

    rig.render(20);
    BOOST_CHECK_EQUAL(rig.probe().allSilentMessages, 1);
}

// ---- pitch, glide and sources
// ---------------------------------------------------------------------

struct PitchCase {
    int32_t key;
    int32_t transpose;
    float fineCents;
    int32_t drift;
};
std::ostream& operator<<(std::ostream& s, const PitchCase& c)
{
    return s << c.key << " transpose " << c.transpose << " fine " << c.fineCents << " drift "
             << c.drift;
}

BOOST_DATA_TEST_CASE(the_key_follow_row_tracks_key_transpose_fine_tune_and_drift,
    bdata::make({ PitchCase { 64, -12, 0.f, 0 }, PitchCase { 76, -12, 0.f, 0 },
        PitchCase { 64, 0, 0.f, 0 }, PitchCase { 40, 5, 0.f, 0 }, PitchCase { 64, -12, 50.f, 0 },
        PitchCase { 64, -12, -100.f, 0 }, PitchCase { 70, -12, 0.f, 1 } }),
    c)
{
    Rig rig;
    rig.set("Trsp", float(c.transpose));
    rig.set("FTun", c.fineCents);
    rig.set("Drft", float(c.drift));
    rig.render();
    // A first note takes voice 0, a second one voice 1 (whose drift is not 0).
    rig.noteOn(30);
    rig.render();
    rig.noteOn(c.key);
    rig.render();
    const int32_t v = rig.voiceOf(c.key);
    BOOST_REQUIRE_EQUAL(v, 1);
    const float drift = c.drift != 0 ? 0.01f : 0.f;
    const float pitch = float(c.key + c.transpose + 12) + drift;
    BOOST_CHECK_CLOSE(rig.voice(v).pitch1, pitch, 1e-4);
    const float expected = keyFollow(pitch) + c.fineCents * 0.01f / 64.f;
    const ProbeCall last = rig.probe().callsOf(v).back();
    for (int32_t q = 0; q < 16; ++q)
        BOOST_CHECK_SMALL(last.keyFollow[q] - expected, 1e-6f);
    if (c.key == 64 && c.transpose == -12 && c.fineCents == 0.f && c.drift == 0)
        BOOST_CHECK_EQUAL(last.keyFollow[15], 0.f);
}

BOOST_AUTO_TEST_CASE(tuning_mode_takes_the_pitch_from_the_table_clamped_to_its_keys)
{
    Rig rig;
    KT_VoiceParams* p = rig.vc().getParams();
    for (int32_t k = 0; k < 128; ++k)
        p->tuningTable[k] = 100.f - float(k);
    p->tuningMode = 1;
    p->transpose = 0;
    BOOST_CHECK_EQUAL(rig.vc().computePitch(0, 10), 90.f + 12.f);
    BOOST_CHECK_EQUAL(rig.vc().computePitch(0, 500), 100.f - 127.f + 12.f);
    BOOST_CHECK_EQUAL(rig.vc().computePitch(0, -40), 100.f + 12.f);
    p->tuningMode = 0;
    BOOST_CHECK_EQUAL(rig.vc().computePitch(0, 10), 22.f);
}

/** Sub-blocks a glide over the interval takes, read from the KeyFollow rows of the new voice. */
int32_t glideBlocks(Rig& rig, int32_t from, int32_t to, std::vector<float>* values = nullptr)
{
    rig.noteOn(from);
    rig.render(800); // the first note's own glide (from the channel's start pitch) ends
    rig.noteOff(from);
    rig.render();
    rig.probe().calls.clear();
    rig.noteOn(to);
    const int32_t target = rig.voiceOf(to);
    int32_t blocks = 0;
    for (; blocks < 4000; ++blocks) {
        rig.render();
        const ProbeCall last = rig.probe().callsOf(target).back();
        if (values != nullptr)
            values->insert(values->end(), last.keyFollow, last.keyFollow + 16);
        if (last.keyFollow[0] == keyFollow(float(to)))
            break;
    }
    return blocks;
}

BOOST_AUTO_TEST_CASE(a_glide_starts_at_the_previous_pitch_and_moves_steadily_to_the_new_one)
{
    Rig rig;
    rig.set("Drft", 0.f);
    rig.set("Porta", 50.f);
    std::vector<float> values;
    const int32_t blocks = glideBlocks(rig, 60, 72, &values);
    BOOST_REQUIRE(!values.empty());
    BOOST_CHECK_SMALL(values.front() - keyFollow(60.f), 1e-6f);
    for (size_t i = 1; i < values.size(); ++i)
        BOOST_CHECK_GE(values[i], values[i - 1]);
    BOOST_CHECK_LE(values.back(), keyFollow(72.f));
    // Glide 50 without a spread table: time constant 0.5, progress n^2 / (rate x 0.5^3) a call.
    const float perCall = 16.f / (44100.f * 0.125f);
    BOOST_CHECK_EQUAL(blocks, int32_t(std::ceil(1.f / perCall)));
}

struct GlideCase {
    int32_t mode; ///< 0 time, 1 rate
    int32_t interval;
    float ratio; ///< its duration / that of one octave
};
std::ostream& operator<<(std::ostream& s, const GlideCase& c)
{
    return s << (c.mode == 0 ? "time " : "rate ") << c.interval;
}

BOOST_DATA_TEST_CASE(glide_time_is_per_interval_in_time_mode_and_per_octave_in_rate_mode,
    bdata::make({ GlideCase { 0, 24, 1.f }, GlideCase { 0, 6, 1.f }, GlideCase { 1, 24, 2.f },
        GlideCase { 1, 6, 0.5f } }),
    c)
{
    auto duration = [&c](int32_t interval) {
        Rig rig;
        rig.set("Drft", 0.f);
        rig.set("Porta", 30.f);
        rig.set("PortaM", float(c.mode));
        return glideBlocks(rig, 48, 48 + interval);
    };
    const float octave = float(duration(12));
    BOOST_REQUIRE_GT(octave, 10.f);
    BOOST_CHECK_CLOSE(float(duration(c.interval)) / octave, c.ratio, 2.0);
}

BOOST_DATA_TEST_CASE(
    the_spread_table_lengthens_a_voice_glide_by_its_entry, bdata::make({ false, true }), spread)
{
    Rig rig(false, spread);
    rig.set("Porta", 40.f);
    rig.noteOn(50);
    rig.render(800);
    rig.noteOff(50);
    rig.render();
    rig.noteOn(62); // voice 1: spread entry 0.25 when the table is set
    const int32_t v = rig.voiceOf(62);
    BOOST_REQUIRE_EQUAL(v, 1);
    rig.render();
    const float factor = spread ? VoiceRig::kSpread[1] * 0.9f + 1.f : 1.f;
    const float x = 0.4f * factor;
    const float expected = 16.f / (44100.f * x * x * x);
    BOOST_CHECK_CLOSE(rig.voice(v).glideProgress1, expected, 0.01);
}

BOOST_AUTO_TEST_CASE(duo_keeps_pitch_two_on_the_highest_held_note_and_glides_it_there)
{
    Rig rig;
    rig.set("Drft", 0.f);
    rig.set("Mode", float(VoiceRig::kDuo));
    rig.set("Porta", 20.f);
    rig.noteOn(48);
    rig.render(400);
    rig.noteOn(60);
    rig.render();
    int32_t v = -1;
    for (int32_t i = 0; i < 16; ++i) {
        if (rig.voice(i).playing.load() == 1)
            v = i;
    }
    BOOST_REQUIRE_GE(v, 0);
    BOOST_CHECK_EQUAL(rig.voice(v).pitch1, 48.f);
    BOOST_CHECK_EQUAL(rig.voice(v).pitch2, 60.f);
    rig.render(400);
    BOOST_CHECK_EQUAL(rig.voice(v).glideProgress2, 1.f);

    rig.noteOn(67);
    rig.render();
    BOOST_CHECK_EQUAL(rig.voice(v).playing.load(), 1);
    BOOST_CHECK_EQUAL(rig.voice(v).pitch1, 48.f);
    BOOST_CHECK_EQUAL(rig.voice(v).pitch2, 67.f);
    // Pitch 2 glides from where it stood.
    BOOST_CHECK_GT(rig.voice(v).glideProgress2, 0.f);
    BOOST_CHECK_LT(rig.voice(v).glideProgress2, 1.f);
    BOOST_CHECK_EQUAL(rig.voice(v).glideStart2, 60.f);
}

BOOST_AUTO_TEST_CASE(alternate_flips_at_every_start_and_random_follows_the_shared_sequence)
{
    Rig rig;
    std::vector<float> alternates;
    for (int32_t k = 0; k < 4; ++k) {
        const KT_RandomSequence before = KT_RandomSequence::getSharedState();
        rig.noteOn(50 + k);
        rig.render();
        const int32_t v = rig.voiceOf(50 + k);
        BOOST_REQUIRE_GE(v, 0);
        const ProbeCall last = rig.probe().callsOf(v).back();
        alternates.push_back(last.alternate);
        KT_RandomSequence sequence = before;
        const float expected = 2.f * (sequence.draw() - 1.f) - 1.f;
        BOOST_CHECK_EQUAL(last.random, expected);
        BOOST_CHECK(last.random >= -1.f && last.random < 1.f);
        BOOST_CHECK_EQUAL(last.stack, 1.f); // Voicing 1
    }
    // Reset leaves +1, so the first start plays -1.
    BOOST_CHECK_EQUAL(alternates[0], -1.f);
    for (size_t i = 1; i < alternates.size(); ++i)
        BOOST_CHECK_EQUAL(alternates[i], -alternates[i - 1]);
}

BOOST_DATA_TEST_CASE(
    stack_voices_spread_from_plus_one_to_minus_one, bdata::make({ 1, 2, 3, 4 }), voicing)
{
    Rig rig;
    rig.set("Voices", 7.f);
    rig.set("Voicing", float(voicing));
    rig.noteOn(60);
    rig.render();
    for (int32_t i = 0; i < voicing; ++i) {
        const std::vector<ProbeCall> calls = rig.probe().callsOf(i);
        BOOST_REQUIRE(!calls.empty());
        const float expected = voicing < 2 ? 1.f : 1.f - float(i) * 2.f / float(voicing - 1);
        BOOST_CHECK_CLOSE(calls.back().stack + 2.f, expected + 2.f, 1e-4);
        BOOST_CHECK_EQUAL(rig.voice(i).stackIndex, i);
    }
}

// ---- controller smoothing
// -------------------------------------------------------------------------

struct SmoothingCase {
    int32_t mode;
    int32_t type; ///< 3 mod wheel, 2 pitch bend
    float from;
    float to;
};
std::ostream& operator<<(std::ostream& s, const SmoothingCase& c)
{
    return s << "mode " << c.mode << " type " << c.type << " " << c.from << " -> " << c.to;
}

BOOST_DATA_TEST_CASE(a_voice_moves_its_controller_copy_towards_the_channel_value,
    bdata::make({ SmoothingCase { 0, 3, 0.f, 0.8f }, SmoothingCase { 1, 3, 0.f, 0.8f },
        SmoothingCase { 2, 3, 0.f, 0.5f }, SmoothingCase { 2, 3, 1.f, 0.f },
        SmoothingCase { 2, 2, -1.f, 1.f }, SmoothingCase { 2, 2, 0.f, -0.3f },
        SmoothingCase { 1, 2, 1.f, -1.f } }),
    c)
{
    Rig rig;
    rig.io().mControllerSmoothing = c.mode;
    rig.send(c.type, 0, 0.f, c.from);
    rig.noteOn(60);
    rig.render();
    rig.send(c.type, 0, 0.f, c.to);
    // The voice writes its copies into the four global rows from the root's "ModWhl".
    const int32_t row = static_cast<KT_AudioObject*>(rig.product->getRoot())->mFirstModBuffer
        + (c.type == 2 ? 1 : 0);
    const float direction = c.to > c.from ? 1.f : -1.f;
    float previous = c.from;
    bool arrived = false;
    int32_t blocks = 0;
    for (; blocks < 400 && !arrived; ++blocks) {
        rig.render();
        for (int32_t q = 0; q < 16; ++q) {
            const float value = rig.modRow(row)[q];
            BOOST_REQUIRE(std::isfinite(value));
            // Steadily towards the target, never beyond it.
            BOOST_CHECK_GE((value - previous) * direction, -1e-6f);
            BOOST_CHECK_LE((value - c.to) * direction, 1e-6f);
            previous = value;
        }
        arrived = std::fabs(previous - c.to) < 1e-6f;
    }
    BOOST_CHECK(arrived);
    if (c.mode == 0)
        BOOST_CHECK_EQUAL(blocks, 1); // within one call
    if (c.mode == 1)
        BOOST_CHECK_GT(blocks, 10); // 30 % of the distance per call
}

BOOST_AUTO_TEST_CASE(a_reversed_move_in_smooth_mode_turns_at_once)
{
    Rig rig;
    rig.io().mControllerSmoothing = 2;
    rig.noteOn(60);
    rig.render();
    rig.send(3, 0, 0.f, 0.6f);
    rig.render(3);
    const int32_t row = static_cast<KT_AudioObject*>(rig.product->getRoot())->mFirstModBuffer;
    const float reached = rig.modRow(row)[15];
    BOOST_REQUIRE(reached > 0.f && reached < 0.6f);
    rig.send(3, 0, 0.f, 0.f);
    rig.render();
    BOOST_CHECK_LT(rig.modRow(row)[0], reached);
    BOOST_CHECK_GE(rig.modRow(row)[15], 0.f);
}

// ---- worker threads
// -------------------------------------------------------------------------------

struct ThreadCase {
    const char* name;
    int32_t mode;
    int32_t voicing;
};
std::ostream& operator<<(std::ostream& s, const ThreadCase& c)
{
    return s << c.name;
}

/** A short sequence: chords, a steal, releases, controllers, a start inside each sub-block. */
void playSequence(Rig& rig, const std::function<void(int32_t)>& afterBlock)
{
    rig.set("Voices", 2.f); // 4 voices: stealing happens
    rig.set("ContEn", 0.f);
    const int32_t keys[] = { 48, 55, 60, 64, 67, 72, 50, 62 };
    for (int32_t b = 0; b < 120; ++b) {
        if (b % 10 == 0)
            rig.noteOn(keys[(b / 10) % 8], 16 * ((b / 10) % 4) + 3);
        if (b % 10 == 5)
            rig.noteOn(keys[(b / 10 + 3) % 8], 7, 1);
        if (b % 20 == 15)
            rig.noteOff(keys[(b / 10) % 8], 20);
        if (b == 30)
            rig.send(3, 0, 0.f, 0.7f);
        if (b == 50)
            rig.send(2, 1, 0.f, -0.4f);
        rig.render();
        afterBlock(b);
    }
}

BOOST_DATA_TEST_CASE(multicore_on_and_off_render_the_same_bits_and_voice_records,
    bdata::make({ ThreadCase { "poly", 0, 1 }, ThreadCase { "poly2 stack 2", 4, 2 },
        ThreadCase { "mono stack 3", 1, 3 } })
        * bdata::make({ false, true }),
    c, audioThreadHelps)
{
    Rig single(false);
    Rig multi(true);
    // Workers from the first sounding voice on; without the audio thread's help every posted
    // voice goes to a worker.
    multi.vc().setWorkerThreshold(1);
    multi.vc().setAudioThreadHelps(audioThreadHelps);
    for (Rig* rig : { &single, &multi }) {
        rig->set("Mode", float(c.mode));
        rig->set("Voicing", float(c.voicing));
        rig->io().mControllerSmoothing = 2;
    }
    std::vector<std::vector<float>> blocks;
    // Both runs draw the same Random values from the process-wide sequence.
    KT_RandomSequence::setSharedState(KT_RandomSequence {});
    playSequence(single, [&](int32_t) {
        const KT_RenderIO& io = single.io();
        blocks.emplace_back(io.mAudioRows, io.mAudioRows + 64 * io.mNumBuses);
    });
    int32_t mismatches = 0;
    KT_RandomSequence::setSharedState(KT_RandomSequence {});
    playSequence(multi, [&](int32_t b) {
        const KT_RenderIO& io = multi.io();
        mismatches += std::memcmp(blocks[size_t(b)].data(), io.mAudioRows,
                          sizeof(float) * 64 * size_t(io.mNumBuses))
                != 0
            ? 1
            : 0;
    });
    BOOST_CHECK_EQUAL(mismatches, 0);

    float energy = 0.f;
    for (const std::vector<float>& block : blocks) {
        for (float x : block)
            energy += x * x;
    }
    BOOST_CHECK_GT(energy, 0.f); // the comparison is not between silences

    for (int32_t v = 0; v < 16; ++v) {
        const voiceData& a = single.voice(v);
        const voiceData& b = multi.voice(v);
        BOOST_TEST_CONTEXT("voice " << v)
        {
            BOOST_CHECK_EQUAL(a.state, b.state);
            BOOST_CHECK_EQUAL(a.age, b.age);
            BOOST_CHECK_EQUAL(a.playing.load(), b.playing.load());
            BOOST_CHECK_EQUAL(a.chunksTillnextEvent, b.chunksTillnextEvent);
            BOOST_CHECK_EQUAL(std::memcmp(a.modSnapshot, b.modSnapshot, sizeof(a.modSnapshot)), 0);
            BOOST_CHECK_EQUAL(std::memcmp(a.controllers, b.controllers, sizeof(a.controllers)), 0);
            BOOST_CHECK_EQUAL(a.gateLevel, b.gateLevel);
        }
    }
    BOOST_CHECK_EQUAL(single.vc().getAgeCounter(), multi.vc().getAgeCounter());
    // A voice's render sees the events of the voices visited before it in its pass, never one of
    // a voice visited after it, whichever thread renders it.
    for (int32_t v = 0; v < 16; ++v) {
        const std::vector<ProbeCall> a = single.probe().callsOf(v);
        const std::vector<ProbeCall> b = multi.probe().callsOf(v);
        BOOST_REQUIRE_EQUAL(a.size(), b.size());
        int32_t differ = 0;
        for (size_t i = 0; i < a.size(); ++i)
            differ += a[i].triggersSeen != b[i].triggersSeen ? 1 : 0;
        BOOST_TEST_CONTEXT("voice " << v)
        {
            BOOST_CHECK_EQUAL(differ, 0);
        }
    }

    bool workers = false;
    for (const ProbeCall& call : multi.probe().calls)
        workers = workers || call.offThread;
    // With its help the audio thread may take every voice of the cheap probe itself.
    if (!audioThreadHelps)
        BOOST_CHECK(workers);
    for (const ProbeCall& call : single.probe().calls)
        BOOST_CHECK(!call.offThread);
}

BOOST_DATA_TEST_CASE(every_voice_draws_its_own_sequence_whatever_thread_renders_it,
    bdata::make({ false, true }), multiCore)
{
    Rig rig(multiCore);
    rig.vc().setWorkerThreshold(1);
    rig.vc().setAudioThreadHelps(false);
    rig.set("Voices", 7.f);
    rig.set("Voicing", 3.f);
    const KT_RandomSequence shared = KT_RandomSequence::getSharedState();
    playSequence(rig, [](int32_t) {});
    for (int32_t v = 0; v < 16; ++v) {
        // The probe draws once per call: a voice's draws are its sequence from the start, in
        // order, however its renders were spread over the threads.
        KT_RandomSequence expected = KT_RandomSequence::forVoice(v);
        int32_t mismatches = 0;
        const std::vector<ProbeCall> calls = rig.probe().callsOf(v);
        for (const ProbeCall& call : calls)
            mismatches += call.noise == expected.draw() ? 0 : 1;
        BOOST_TEST_CONTEXT("voice " << v)
        {
            BOOST_CHECK_EQUAL(mismatches, 0);
        }
    }
    BOOST_CHECK(!rig.probe().callsOf(0).empty());
    // Renders left the shared sequence to the note starts: one Random value per start.
    KT_RandomSequence afterStarts = shared;
    for (const ProbeTrigger& trigger : rig.probe().triggers) {
        if (trigger.kind == 1 || trigger.kind == 3)
            afterStarts.draw();
    }
    BOOST_CHECK_EQUAL(KT_RandomSequence::getSharedState().value, afterStarts.value);
}

struct PlacementCase {
    const char* name;
    int32_t mode;
    int32_t voicing;
    int32_t notes;
    int32_t threshold; ///< sounding voices from which workers are used
    bool workers; ///< whether any voice may render on a worker
};
std::ostream& operator<<(std::ostream& s, const PlacementCase& c)
{
    return s << c.name;
}

BOOST_DATA_TEST_CASE(workers_take_only_event_free_voices_other_than_the_current_one,
    bdata::make({ PlacementCase { "one current voice", 0, 1, 1, 1, false },
        PlacementCase { "poly chord", 0, 1, 3, 1, true },
        PlacementCase { "mono stack 2", 1, 2, 1, 1, false },
        PlacementCase { "mono stack 3", 1, 3, 1, 1, true },
        PlacementCase { "poly chord at the threshold", 0, 1, 3, 3, true },
        PlacementCase { "poly chord below the threshold", 0, 1, 3, 4, false },
        PlacementCase { "mono stack 3 below the threshold", 1, 3, 1, 4, false } }),
    c)
{
    Rig rig(true);
    rig.vc().setWorkerThreshold(c.threshold);
    // Every posted voice goes to a worker, so a post shows as a render off the audio thread.
    rig.vc().setAudioThreadHelps(false);
    rig.set("Voices", 7.f);
    rig.set("Mode", float(c.mode));
    rig.set("Voicing", float(c.voicing));
    for (int32_t k = 0; k < c.notes; ++k)
        rig.noteOn(60 + 4 * k);
    rig.render(2);
    rig.probe().calls.clear();
    rig.render(3); // no events in these blocks
    bool offThread = false;
    for (const ProbeCall& call : rig.probe().calls) {
        offThread = offThread || call.offThread;
        if (call.voice == rig.io().mCurrentVoice)
            BOOST_CHECK(!call.offThread);
    }
    BOOST_CHECK_EQUAL(offThread, c.workers);
}

/** Whether a pass of three held notes renders any voice on a worker. */
bool threeNotesUseWorkers(Rig& rig)
{
    rig.probe().calls.clear();
    rig.render(3);
    for (const ProbeCall& call : rig.probe().calls) {
        if (call.offThread)
            return true;
    }
    return false;
}

// The product's level (its quality) picks the threshold at every pass; a fixed threshold set
// afterwards wins again.
BOOST_AUTO_TEST_CASE(the_worker_threshold_follows_the_level_the_product_keeps)
{
    Rig rig(true);
    rig.vc().setAudioThreadHelps(false);
    rig.set("Voices", 7.f);
    for (int32_t k = 0; k < 3; ++k)
        rig.noteOn(60 + 4 * k);
    rig.render(2);

    static constexpr int32_t kThresholds[3] = { 4, 3, 0 };
    int32_t level = 0;
    rig.vc().setWorkerThresholds(&level, kThresholds, 3);
    const struct {
        int32_t level;
        int32_t threshold;
        bool workers;
    } steps[] = { { 0, 4, false }, { 1, 3, true }, { 2, 1, true }, { 7, 1, true },
        { -3, 4, false } };
    for (const auto& step : steps) {
        level = step.level;
        BOOST_TEST(rig.vc().currentWorkerThreshold() == step.threshold, "level " << step.level);
        BOOST_TEST(threeNotesUseWorkers(rig) == step.workers, "level " << step.level);
    }
    level = 1;
    rig.vc().setWorkerThreshold(4);
    BOOST_TEST(rig.vc().currentWorkerThreshold() == 4);
    BOOST_TEST(!threeNotesUseWorkers(rig));
}

BOOST_DATA_TEST_CASE(a_voice_whose_module_throws_is_silenced_and_the_others_play_on,
    bdata::make({ false, true }), multiCore)
{
    Rig rig(multiCore);
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    rig.probe().poisonKey = 61;
    rig.noteOn(60);
    rig.noteOn(61);
    rig.noteOn(62);
    BOOST_CHECK_NO_THROW(rig.render(3));
    int32_t bad = -1;
    for (int32_t v = 0; v < 16; ++v) {
        if (rig.voice(v).note.key1 == 61)
            bad = v;
    }
    BOOST_REQUIRE_GE(bad, 0);
    BOOST_CHECK_EQUAL(rig.voice(bad).playing.load(), 0);
    BOOST_CHECK_EQUAL(rig.voice(bad).state, int32_t(voiceData::idle));
    BOOST_CHECK_EQUAL(rig.voice(rig.voiceOf(60)).playing.load(), 1);
    BOOST_CHECK_EQUAL(rig.voice(rig.voiceOf(62)).playing.load(), 1);
    KT_RTLog::drain();
    const std::string text = log.text();
    const std::string line = "render of voice " + std::to_string(bad) + " failed";
    BOOST_CHECK(text.find(line) != std::string::npos);
    // Logged once, however often it fails.
    rig.noteOn(61);
    rig.render(3);
    KT_RTLog::drain();
    const std::string again = log.text();
    BOOST_CHECK_EQUAL(again.find("failed, voice silenced"), again.rfind("failed, voice silenced"));
}

BOOST_AUTO_TEST_CASE(destroying_the_circuit_ends_its_sleeping_workers)
{
    const int32_t before = processThreads();
    {
        Rig idle(true);
        BOOST_CHECK_GE(idle.vc().getWorkerCount(), 1);
        BOOST_CHECK_EQUAL(processThreads(), before + idle.vc().getWorkerCount());
    }
    BOOST_CHECK_EQUAL(processThreads(), before);
    {
        Rig used(true);
        used.vc().setAudioThreadHelps(false);
        used.noteOn(60);
        used.noteOn(64);
        used.noteOn(67);
        used.render(6);
        bool workers = false;
        for (const ProbeCall& call : used.probe().calls)
            workers = workers || call.offThread;
        BOOST_CHECK(workers);
    }
    BOOST_CHECK_EQUAL(processThreads(), before);
}

BOOST_AUTO_TEST_CASE(the_controller_rows_are_the_root_modulation_wheel_rows)
{
    Rig rig;
    rig.noteOn(60);
    rig.render();
    rig.send(3, 0, 0.f, 0.25f);
    rig.send(2, 0, 0.f, 0.5f);
    rig.io().mControllerSmoothing = 0;
    rig.render();
    const int32_t row = static_cast<KT_AudioObject*>(rig.product->getRoot())->mFirstModBuffer;
    BOOST_CHECK_EQUAL(rig.modRow(row)[15], 0.25f);
    BOOST_CHECK_EQUAL(rig.modRow(row + 1)[15], 0.5f);
    BOOST_CHECK_EQUAL(rig.io().mModSourceValues[row], 0.25f);
}

BOOST_AUTO_TEST_SUITE_END()
