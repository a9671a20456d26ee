// The voice circuit's step arpeggiator (voice mode 3) in an engaged instance: step length by
// tempo, sync and duration, gate lengths, loop directions with step control, octaves, the
// held-note list (order, 16 entries), chords and notes joining them, tied steps, the retrigger
// fade of a voice that still sounds, releasing every note, the ArpModulator row, per-key
// pressure of transposed keys and the bus rows of each pass.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Circuits/KT_Circuit.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "KantilFrame/Voices/KT_VoiceCircuit.h"
#include "support/RootFrame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

constexpr uint32_t kArpProductID = KT_fourCC("KtVa");
constexpr float kSampleRate = 44100.f;

/** What the probe saw: a trigger-chain event or one render call of a voice. */
struct ArpEntry {
    bool trigger;
    /** Sub-block of the pass start (triggers) or of the render call's first sub-block. */
    int64_t subBlock;
    int32_t voice;
    int32_t kind;
    float value;
    float value2;
    int32_t count;
    int32_t key;
    /** Gate row at the call's last quarter position. */
    float gateLast;
};

/**
 * The voice module of the rig: in the trigger chain it records every event; per render it
 * records the call, adds 0.25 to every frame of its output row and reports the voice silent
 * (frame flag 0x20) when the circuit's Gate row ends the call at 0.
 */
class ArpProbe : public KT_AudioObject {
public:
    ArpProbe(KT_AudioMan* audioMan, const char* name, std::vector<ArpEntry>* log)
        : KT_AudioObject(audioMan, name)
        , log(log)
    {
        configure(KT_FLAG_TriggerChain, 0, 1, 0, 0);
    }
    int32_t getVoiceMemorySize() override { return 16; }
    int32_t getSharedMemorySize() override { return 16; }
    void setup(KT_RenderIO* context) override
    {
        auto* circuit = dynamic_cast<KT_AudioObject*>(getParent());
        gateRow = circuit != nullptr ? circuit->mFirstModBuffer + KT_VoiceCircuit::kSrcGate : -1;
    }
    int32_t voiceEvent(
        int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io) override
    {
        log->push_back({ true, int64_t(io->mSubBlockCounter), voice, kind, value, value2, 0,
            io->mCurrentKey, 0.f });
        return 0;
    }
    void process(int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame,
        KT_RenderIO* io) override
    {
        const int32_t first = *firstSubBlock;
        const int32_t count = *numSubBlocks;
        if (first < 0 || count < 1 || first + count > 4)
            return;
        outputBus = frame->outputBus;
        float* out = io->mAudioRows + 64 * frame->outputBus;
        for (int32_t f = 16 * first; f < 16 * (first + count); ++f)
            out[f] += 0.25f;
        float gateLast = -1.f;
        if (gateRow >= 0 && gateRow < io->mNumModBuffers)
            gateLast = io->mModRows[16 * gateRow + 4 * (first + count) - 1];
        log->push_back({ false, int64_t(io->mSubBlockCounter) + first, frame->voiceIndex, -1, 0.f,
            0.f, count, io->mCurrentKey, gateLast });
        if (gateLast == 0.f)
            frame->frameFlags |= KT_FRAME_VoiceSilent;
    }

    std::vector<ArpEntry>* log;
    int32_t gateRow = -1;
    int32_t outputBus = 0;
};

void registerArpProduct()
{
    static const bool done = [] {
        KT_addPluginDefinition(
            { 0, kArpProductID, 2, "VoiceArp", KT_fourCC("QVfX"), "k-vz", 0, 2, 1, 800, 600 });
        return true;
    }();
    (void)done;
}

/** An instance with a full-set voice circuit of numVoices voices and the probe as its child. */
class ArpProduct : public KT_AudioMan {
public:
    explicit ArpProduct(int32_t numVoices)
        : KT_AudioMan(nullptr, 10, 0)
        , numVoices(numVoices)
    {
        registerArpProduct();
        services().setProductName("VoiceArp");
        std::strncpy(mPluginInfo.componentName, "VoiceArp", sizeof(mPluginInfo.componentName) - 1);
        services().setProductVersion(1 * 65536);
        setPluginID(int32_t(kArpProductID));
        createFilesystem();
    }
    void createModules() override
    {
        circuit = new KT_VoiceCircuit(this, "VCC: VoiceCircuit", numVoices, 1, 8, 2);
        probe = new ArpProbe(this, "VPrb: Probe", &log);
        circuit->addChild(probe);
        addModule(circuit);
    }
    void createMidiPrograms() override { }
    void loadDefaultPatch() override { }

    int32_t numVoices;
    KT_VoiceCircuit* circuit = nullptr;
    ArpProbe* probe = nullptr;
    std::vector<ArpEntry> log;
};

/**
 * The engaged instance in arpeggiator mode at 120 BPM, drift off, rendered pass by pass as the
 * render entry runs its root circuit (passes of `passLength` sub-blocks).
 */
class VoiceArpRig {
public:
    explicit VoiceArpRig(int32_t numVoices = 16, int32_t passLength = 4)
        : product(std::make_unique<ArpProduct>(numVoices))
        , passLength(passLength)
    {
        KT_TimerService::get().setBackgroundThreadAllowed(false);
        product->engage();
        KT_RenderIO& record = io();
        record.mSampleRate = kSampleRate;
        record.mSampleTime = 1.f / kSampleRate;
        record.mSampleRateD = double(kSampleRate);
        record.mSampleTimeD = 1.0 / double(kSampleRate);
        record.mSampleRateInt = int32_t(kSampleRate);
        record.mBlockLength = 16 * passLength;
        record.mTempo = 120.0;
        ZarnTest::bindRootFrame(frame, *product, record);
        set("Drft", 0.f);
        set("Mode", float(KT_VoiceCircuit::kArpeggiator));
    }
    ~VoiceArpRig() { product.reset(); }
    VoiceArpRig(const VoiceArpRig&) = delete;
    VoiceArpRig& operator=(const VoiceArpRig&) = delete;

    KT_VoiceCircuit& circuit() { return *product->circuit; }
    KT_RenderIO& io() { return *product->getIORecord(); }
    KT_StepArpState& arp() { return circuit().getSharedState().arp; }
    std::vector<ArpEntry>& log() { return product->log; }

    void set(const std::string& shortName, float value)
    {
        const int32_t index = product->parameterAccess().findParameterID("VCC", shortName.c_str());
        BOOST_TEST_REQUIRE(index >= 0, "no parameter VCC:" << shortName);
        std::lock_guard<std::recursive_mutex> lock(product->getRenderLock());
        product->setParameterValue(index, value, false);
    }
    /** Sets step parameter `shortName` (without its number) of every step. */
    void setSteps(const std::string& shortName, float value)
    {
        for (int32_t s = 1; s <= KT_VoiceCircuit::kSteps; ++s)
            set(shortName + std::to_string(s), value);
    }
    /** Renders until the ramps of controller-smoothed parameters (Glide, Arp Step Mod) end. */
    void settle() { passes(60); }
    void send(int32_t type, float field1, float field2, int32_t time = 0)
    {
        std::lock_guard<std::recursive_mutex> lock(product->getRenderLock());
        if (KT_MidiEventChain* head = io().mMidiChainHead)
            head->processMidiEvent(type, 0, field1, field2, uint32_t(time));
    }
    void noteOn(int32_t key, int32_t velocity = 100, int32_t time = 0)
    {
        send(0, float(key), float(velocity), time);
    }
    void noteOff(int32_t key, int32_t time = 0) { send(0, float(key), 0.f, time); }

    /** One pass of the root circuit. */
    void pass()
    {
        std::lock_guard<std::recursive_mutex> lock(product->getRenderLock());
        int32_t first = 0;
        int32_t count = passLength;
        frame.callback(&first, &count, &frame, &io());
        io().mSubBlockCounter += uint64_t(passLength);
    }
    void passes(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            pass();
    }
    /** The pass that began at sub-block s. */
    int64_t passOf(int64_t subBlock) const { return subBlock / passLength; }
    int64_t passesDone() { return int64_t(io().mSubBlockCounter) / passLength; }

    /** Trigger-chain events of one kind (all voices), in order. */
    std::vector<ArpEntry> triggers(int32_t kind)
    {
        std::vector<ArpEntry> result;
        for (const ArpEntry& e : log())
            if (e.trigger && e.kind == kind)
                result.push_back(e);
        return result;
    }

    std::unique_ptr<ArpProduct> product;
    int32_t passLength;
    KT_ProcessFrame frame {};
};

/** Step length in seconds for a sync value, a tempo and a duration. */
struct StepLengthCase {
    int32_t sync;
    double tempo;
    int32_t duration;
    double seconds;
};
std::ostream& operator<<(std::ostream& os, const StepLengthCase& c)
{
    return os << "sync " << c.sync << " at " << c.tempo << " BPM, duration " << c.duration;
}

struct GateCase {
    int32_t gate;
    float length;
};
std::ostream& operator<<(std::ostream& os, const GateCase& c)
{
    return os << "gate " << c.gate;
}

/** Pitches of the first steps of one held note, as offsets from the note. */
struct OctaveCase {
    int32_t loop;
    int32_t octaves;
    std::vector<float> offsets;
};
std::ostream& operator<<(std::ostream& os, const OctaveCase& c)
{
    return os << "loop " << c.loop << ", octaves " << c.octaves;
}

/** Keys of the first steps for three notes pressed together. */
struct PatternCase {
    int32_t loop;
    int32_t control;
    int32_t octaves;
    std::vector<int32_t> keys;
};
std::ostream& operator<<(std::ostream& os, const PatternCase& c)
{
    return os << "loop " << c.loop << ", step control " << c.control << ", octaves " << c.octaves;
}

struct OrderCase {
    int32_t order;
    /** Keys of the held list after the 17 notes 70, 69, ..., 54 were pressed. */
    std::vector<int32_t> held;
};
std::ostream& operator<<(std::ostream& os, const OrderCase& c)
{
    return os << "order " << c.order;
}

struct GlideCase {
    int32_t gate;
    int32_t arpGlide;
    bool glides;
};
std::ostream& operator<<(std::ostream& os, const GlideCase& c)
{
    return os << "gate " << c.gate << ", Arp Glide " << c.arpGlide;
}

struct PressureCase {
    int32_t key;
    int32_t transpose;
    /** The key whose pressure the arpeggiated (out-of-range) key must take. */
    int32_t pressureKey;
};
std::ostream& operator<<(std::ostream& os, const PressureCase& c)
{
    return os << "key " << c.key << " transposed " << c.transpose;
}

/** Pitches (value2) of the note starts in the log, in order. */
std::vector<float> startPitches(VoiceArpRig& rig)
{
    std::vector<float> result;
    for (const ArpEntry& e : rig.triggers(1))
        result.push_back(e.value2);
    return result;
}

/** Renders until `count` note starts have been seen (bounded). */
void renderUntilStarts(VoiceArpRig& rig, size_t count, int32_t maxPasses = 20000)
{
    for (int32_t i = 0; i < maxPasses && rig.triggers(1).size() < count; ++i)
        rig.pass();
    BOOST_TEST_REQUIRE(rig.triggers(1).size() >= count);
}

} // namespace

BOOST_AUTO_TEST_SUITE(VoiceCircuitArp)

BOOST_DATA_TEST_CASE(StepLengthFollowsTempoSyncAndDuration,
    bdata::make({
        StepLengthCase { 2, 120.0, 1, 0.125 }, // "1/16": four steps per quarter
        StepLengthCase { 4, 120.0, 1, 0.5 }, // "1/4"
        StepLengthCase { 0, 100.0, 1, 0.0375 }, // "1/64"
        StepLengthCase { 8, 120.0, 1, 0.1875 }, // "1/16 dot": 8/3 steps per quarter
        StepLengthCase { 13, 90.0, 1, 60.0 / 90.0 / 3.0 }, // "1/8 trip": 3 per quarter
        StepLengthCase { 16, 120.0, 1, 0.5 / 0.375 }, // "1/1 trip"
        StepLengthCase { 2, 120.0, 2, 0.25 }, // duration 2 halves the speed
        StepLengthCase { 2, 120.0, 4, 0.5 },
    }),
    c)
{
    VoiceArpRig rig;
    rig.io().mTempo = c.tempo;
    rig.set("ArSc", float(c.sync));
    rig.setSteps("Amul", float(c.duration));
    rig.noteOn(60);
    constexpr size_t kSteps = 6;
    renderUntilStarts(rig, kSteps + 1);

    // Each step starts a note on the voice after the previous one; a step falls due in the first
    // pass whose phase reaches it, so every start lies within one pass of its exact time.
    const double passSeconds = 16.0 * rig.passLength / double(kSampleRate);
    const std::vector<ArpEntry> starts = rig.triggers(1);
    for (size_t k = 1; k <= kSteps; ++k) {
        const double at = double(starts[k].subBlock - starts[0].subBlock) * 16.0 / kSampleRate;
        BOOST_TEST(
            std::abs(at - double(k) * c.seconds) <= passSeconds, "step " << k << " at " << at);
        BOOST_TEST(starts[k].voice == (starts[k - 1].voice + 1) % 16);
    }
}

BOOST_DATA_TEST_CASE(NotesAreReleasedInTheFirstPassPastTheGate,
    bdata::make({ GateCase { 0, 0.1f }, GateCase { 1, 0.25f }, GateCase { 2, 0.5f },
        GateCase { 3, 0.75f }, GateCase { 4, 0.99f } }),
    c)
{
    VoiceArpRig rig;
    rig.set("ArSc", 2.f); // "1/16" at 120 BPM: a step of 0.125 s
    rig.setSteps("Agte", float(c.gate));
    rig.noteOn(60);
    rig.pass();
    const std::vector<ArpEntry> first = rig.triggers(1);
    BOOST_TEST_REQUIRE(first.size() == 1u);
    const int32_t voice = first[0].voice;
    BOOST_TEST(rig.arp().phase == 0.f); // the first step falls due at once

    // The gate closes in the first pass whose phase passes the gate length (or reaches the next
    // step, for a gate that ends in the step's last pass).
    int64_t expected = -1;
    for (int32_t i = 0; i < 200 && expected < 0; ++i) {
        const float before = rig.arp().phase;
        const size_t offs = rig.triggers(0).size();
        rig.pass();
        const float after = rig.arp().phase;
        if (after > c.length || after < before)
            expected = rig.passesDone() - 1;
        else
            BOOST_TEST(rig.triggers(0).size() == offs, "released early, phase " << after);
    }
    BOOST_TEST_REQUIRE(expected >= 0);
    const std::vector<ArpEntry> offs = rig.triggers(0);
    BOOST_TEST_REQUIRE(offs.size() >= 1u);
    BOOST_TEST(offs[0].voice == voice);
    BOOST_TEST(rig.passOf(offs[0].subBlock) == expected);
    BOOST_TEST(rig.circuit().getVoice(voice).note.noteVelocity == 0);
}

BOOST_DATA_TEST_CASE(OneHeldNoteClimbsTheOctaves,
    bdata::make({
        OctaveCase { 2, 1, { 0, 12, 0, 12, 0, 12 } }, // "FB <->": every step wraps
        OctaveCase { 2, 2, { 0, 12, 24, 0, 12, 24 } },
        OctaveCase { 2, 0, { 0, 0, 0, 0, 0, 0 } },
        OctaveCase { 0, 1, { 0, 12, 0, 12, 0, 12 } }, // "F -->" wraps at one note too
        OctaveCase { 1, 2, { 0, 12, 24, 0, 12, 24 } },
    }),
    c)
{
    VoiceArpRig rig;
    rig.set("ArSc", 0.f); // "1/64": short steps
    rig.set("ArLp", float(c.loop));
    rig.set("ArOct", float(c.octaves));
    rig.noteOn(57);
    renderUntilStarts(rig, c.offsets.size());
    const std::vector<float> pitches = startPitches(rig);
    for (size_t k = 0; k < c.offsets.size(); ++k)
        BOOST_TEST(pitches[k] == 57.f + c.offsets[k], "step " << k);
}

BOOST_DATA_TEST_CASE(StepControlAndLoopPickTheNotes,
    bdata::make({
        // The note position starts at 0 and "next" moves it before the first step.
        PatternCase { 0, 0, 0, { 64, 67, 60, 64, 67, 60, 64 } }, // "F -->"
        PatternCase { 1, 0, 0, { 64, 60, 67, 64, 60, 67, 64 } }, // "B <--"
        PatternCase { 2, 0, 0, { 64, 67, 64, 60, 64, 67, 64 } }, // "FB <->"
        PatternCase { 3, 0, 0, { 64, 67, 64, 60, 64, 67, 64 } }, // "BF >-<" mirrors like "FB <->"
        PatternCase { 0, 1, 0, { 60, 60, 60, 60 } }, // "same"
        PatternCase { 0, 2, 0, { 60, 60, 60, 60 } }, // "first"
        PatternCase { 0, 3, 0, { 67, 67, 67, 67 } }, // "last"
        PatternCase { 2, 3, 0, { 67, 67, 67, 67 } },
        // Before the first wrap the octave counter adds nothing; each wrap climbs an octave.
        PatternCase { 0, 0, 1, { 64, 67, 60, 64, 67, 72, 76, 79, 60 } },
        PatternCase { 1, 0, 2, { 64, 60, 67, 64, 60, 79, 76, 72, 91 } },
    }),
    c)
{
    VoiceArpRig rig;
    rig.set("ArSc", 0.f);
    rig.set("ArLp", float(c.loop));
    rig.set("ArOct", float(c.octaves));
    rig.setSteps("Amod", float(c.control));
    rig.noteOn(67, 100, 0);
    rig.noteOn(60, 100, 1);
    rig.noteOn(64, 100, 2);
    renderUntilStarts(rig, c.keys.size());
    const std::vector<float> pitches = startPitches(rig);
    for (size_t k = 0; k < c.keys.size(); ++k)
        BOOST_TEST(pitches[k] == float(c.keys[k]), "step " << k);
}

BOOST_DATA_TEST_CASE(TheHeldListKeepsSixteenNotes,
    bdata::make({
        OrderCase { 0, { 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70 } },
        OrderCase { 1, { 70, 69, 68, 67, 66, 65, 64, 63, 62, 61, 60, 59, 58, 57, 56, 55 } },
    }),
    c)
{
    VoiceArpRig rig;
    rig.set("ArOrd", float(c.order));
    for (int32_t i = 0; i < 17; ++i)
        rig.noteOn(70 - i, 100, i); // the 17th note is 54
    rig.pass();
    const KT_StepArpState& arp = rig.arp();
    BOOST_TEST_REQUIRE(arp.heldCount == 16);
    std::vector<int32_t> held;
    for (int32_t i = 0; i < arp.heldCount; ++i)
        held.push_back(arp.held[i].key);
    BOOST_TEST(held == c.held, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(ReleasedNotesLeaveTheList)
{
    VoiceArpRig rig;
    rig.set("ArOrd", 1.f);
    for (int32_t key : { 64, 60, 67, 62 })
        rig.noteOn(key, 100, 0);
    rig.pass();
    rig.noteOff(60);
    rig.pass();
    const KT_StepArpState& arp = rig.arp();
    BOOST_TEST_REQUIRE(arp.heldCount == 3);
    BOOST_TEST(arp.held[0].key == 64);
    BOOST_TEST(arp.held[1].key == 67);
    BOOST_TEST(arp.held[2].key == 62);
    rig.noteOff(62);
    rig.noteOff(64);
    rig.pass();
    BOOST_TEST_REQUIRE(arp.heldCount == 1);
    BOOST_TEST(arp.held[0].key == 67);
}

BOOST_AUTO_TEST_CASE(ChordsTakeTheVoicesAfterTheCurrentOne)
{
    VoiceArpRig rig;
    rig.set("ArSc", 0.f);
    rig.set("ArOct", 0.f);
    rig.setSteps("Avoc", 3.f);
    rig.setSteps("Agte", 4.f);
    for (int32_t i = 0; i < 4; ++i)
        rig.noteOn(60 + 2 * i, 90 + i, i); // 60, 62, 64, 66
    renderUntilStarts(rig, 6);
    const std::vector<ArpEntry> starts = rig.triggers(1);
    // Step 1: position 1, entries 1..3 on voices 1..3; step 2: entries 2, 3, 0 on voices 4..6.
    const int32_t voices[6] = { 1, 2, 3, 4, 5, 6 };
    const float pitches[6] = { 62, 64, 66, 64, 66, 60 };
    const float velocities[6] = { 91, 92, 93, 92, 93, 90 };
    for (size_t k = 0; k < 6; ++k) {
        BOOST_TEST(starts[k].voice == voices[k], "start " << k);
        BOOST_TEST(starts[k].value2 == pitches[k], "start " << k);
        BOOST_TEST(starts[k].value == velocities[k] / 127.f, "start " << k);
    }
    BOOST_TEST(rig.passOf(starts[0].subBlock) == rig.passOf(starts[2].subBlock));
    BOOST_TEST(rig.passOf(starts[3].subBlock) == rig.passOf(starts[5].subBlock));
    BOOST_TEST(rig.arp().sounding == 3);
}

BOOST_AUTO_TEST_CASE(AStepWithoutVoicesCutsTheVoicesBeyondTheChord)
{
    VoiceArpRig rig(7);
    rig.set("ArSc", 0.f);
    rig.set("ArOct", 0.f);
    rig.set("ArLL", 3.f);
    rig.setSteps("Agte", 4.f);
    rig.set("Avoc1", 6.f);
    rig.set("Avoc2", 6.f);
    rig.set("Avoc3", 0.f);
    for (int32_t i = 0; i < 6; ++i)
        rig.noteOn(60 + i, 100, i);
    // Step 1 plays voices 1..6, step 2 voices 0..5 and releases voice 6, whose release still
    // runs when step 3, without voices, falls due.
    int32_t guard = 0;
    while (rig.arp().step != 1 && ++guard < 400)
        rig.pass();
    const size_t mark = rig.log().size();
    while (rig.arp().step != 2 && ++guard < 400)
        rig.pass();
    BOOST_TEST_REQUIRE(guard < 400);
    BOOST_TEST(rig.io().mCurrentVoice == 5);
    BOOST_TEST(rig.circuit().getVoice(6).playing.load() == 1);
    std::vector<int32_t> cut;
    int32_t started = 0;
    for (size_t i = mark; i < rig.log().size(); ++i) {
        const ArpEntry& e = rig.log()[i];
        if (!e.trigger || rig.passOf(e.subBlock) != rig.passesDone() - 1)
            continue;
        if (e.kind == 2)
            cut.push_back(e.voice);
        else if (e.kind == 1)
            ++started;
    }
    // One voice (7 - 6) after the current voice: voice 6, still sounding.
    BOOST_TEST(cut == std::vector<int32_t>({ 6 }), boost::test_tools::per_element());
    BOOST_TEST(started == 0);
    for (int32_t v = 0; v < 6; ++v)
        BOOST_TEST(rig.circuit().getVoice(v).note.noteVelocity == 0, "voice " << v);
    BOOST_TEST(rig.arp().sounding == 0);
}

BOOST_AUTO_TEST_CASE(ANoteInsideTheGateJoinsTheChord)
{
    VoiceArpRig rig;
    rig.set("ArSc", 4.f); // "1/4": long steps
    rig.setSteps("Avoc", 2.f);
    rig.setSteps("Agte", 4.f);
    rig.noteOn(60);
    rig.passes(3);
    BOOST_TEST_REQUIRE(rig.triggers(1).size() == 1u);
    BOOST_TEST(rig.arp().sounding == 1);
    rig.noteOn(64);
    rig.pass();
    const std::vector<ArpEntry> starts = rig.triggers(1);
    BOOST_TEST_REQUIRE(starts.size() == 2u);
    BOOST_TEST(starts[1].value2 == 64.f);
    BOOST_TEST(starts[1].voice == starts[0].voice + 1); // the first silent voice from the current
    BOOST_TEST(rig.arp().sounding == 2);
    BOOST_TEST(rig.io().mCurrentVoice == starts[1].voice);

    // The chord is full now: a third note waits for the next step.
    rig.noteOn(67);
    rig.pass();
    BOOST_TEST(rig.triggers(1).size() == 2u);
    BOOST_TEST(rig.arp().heldCount == 3);
}

BOOST_AUTO_TEST_CASE(TiedStepsKeepTheirVoiceAndGlide)
{
    VoiceArpRig rig;
    rig.set("ArSc", 2.f);
    rig.set("ArOct", 1.f);
    rig.set("Porta", 50.f);
    rig.setSteps("Agte", 5.f);
    rig.settle();
    rig.noteOn(60);
    rig.pass();
    BOOST_TEST_REQUIRE(rig.triggers(1).size() == 1u);
    const int32_t voice = rig.triggers(1)[0].voice;
    const float expectedKeys[4] = { 72, 60, 72, 60 };
    for (int32_t step = 0; step < 4; ++step) {
        // Render up to the pass in which the next step falls due.
        const int32_t stepBefore = rig.arp().step;
        int32_t guard = 0;
        for (;;) {
            const voiceData& before = rig.circuit().getVoice(rig.io().mCurrentVoice);
            const float glided
                = before.glideStart1 + (before.pitch1 - before.glideStart1) * before.glideProgress1;
            rig.pass();
            if (rig.arp().step != stepBefore || ++guard > 200) {
                const voiceData& vd = rig.circuit().getVoice(voice);
                BOOST_TEST(vd.pitch1 == expectedKeys[step]);
                BOOST_TEST(vd.glideStart1 == glided); // GlideRange 100: from where it stood
                BOOST_TEST(vd.playing.load() == 1);
                break;
            }
        }
        BOOST_TEST_REQUIRE(guard <= 200);
        BOOST_TEST(rig.io().mCurrentVoice == voice);
    }
    // One start, no gate off and no fast gate: the voice sounds through every tied step.
    BOOST_TEST(rig.triggers(1).size() == 1u);
    BOOST_TEST(rig.triggers(0).empty());
    BOOST_TEST(rig.triggers(2).empty());
}

BOOST_DATA_TEST_CASE(ArpGlideLimitsGlidingToTiedSteps,
    bdata::make({ GlideCase { 5, 0, true }, GlideCase { 5, 1, true }, GlideCase { 2, 0, true },
        GlideCase { 2, 1, false } }),
    c)
{
    VoiceArpRig rig;
    rig.set("ArSc", 2.f);
    rig.set("Porta", 40.f);
    rig.set("PRange", 50.f);
    rig.set("ArTr", float(c.arpGlide));
    rig.set("ArOct", 1.f);
    rig.setSteps("Agte", float(c.gate));
    rig.settle();
    rig.noteOn(60);
    rig.pass();
    const int32_t stepBefore = rig.arp().step;
    float glided = 0.f;
    for (int32_t i = 0; i < 200 && rig.arp().step == stepBefore; ++i) {
        const voiceData& cur = rig.circuit().getVoice(rig.io().mCurrentVoice);
        glided = cur.glideStart1 + (cur.pitch1 - cur.glideStart1) * cur.glideProgress1;
        rig.pass();
    }
    BOOST_TEST_REQUIRE(rig.arp().step != stepBefore);
    const voiceData& vd = rig.circuit().getVoice(rig.io().mCurrentVoice);
    BOOST_TEST(vd.pitch1 == 72.f);
    if (c.glides) {
        BOOST_TEST(std::abs(vd.glideStart1 - (glided + (72.f - glided) * 0.5f)) < 1e-4f);
        BOOST_TEST(vd.glideStart2 == vd.glideStart1);
        BOOST_TEST(vd.glideProgress1 < 1.f);
    } else {
        BOOST_TEST(vd.glideProgress1 == 1.f);
        BOOST_TEST(vd.glideProgress2 == 1.f);
    }
}

BOOST_DATA_TEST_CASE(AVoiceThatStillSoundsFadesBeforeItsNextNote, bdata::make({ 4, 1, 2 }), n)
{
    VoiceArpRig rig(1, n); // one voice: every step lands on the voice that sounds
    // "1/64" at this tempo advances the phase by n/64 per pass, exactly: the gate (0.99) ends in
    // the pass in which the next step falls due.
    rig.io().mTempo = 2646000.0 / 16384.0;
    rig.set("ArSc", 0.f);
    rig.set("ArOct", 1.f);
    rig.setSteps("Agte", 4.f);
    rig.noteOn(60);
    renderUntilStarts(rig, 2);

    const std::vector<ArpEntry>& log = rig.log();
    const std::vector<ArpEntry> fades = rig.triggers(2);
    const std::vector<ArpEntry> starts = rig.triggers(1);
    BOOST_TEST_REQUIRE(fades.size() == 1u);
    BOOST_TEST(fades[0].value2 == 72.f); // carries the coming note
    BOOST_TEST(starts[1].value2 == 72.f);
    // The fade begins at the step's first sub-block; the note starts n + 31 sub-blocks later,
    // after the fade of 32 sub-blocks has silenced the voice.
    const int64_t fadeAt = fades[0].subBlock;
    int64_t startAt = -1;
    float lastGate = -1.f;
    int64_t lastRenderEnd = -1;
    bool afterStart = false;
    for (const ArpEntry& e : log) {
        if (e.trigger && e.kind == 1 && e.value2 == 72.f)
            afterStart = true;
        else if (!e.trigger && !afterStart && e.subBlock >= fadeAt) {
            lastGate = e.gateLast;
            lastRenderEnd = e.subBlock + e.count;
        } else if (!e.trigger && afterStart && startAt < 0)
            startAt = e.subBlock;
    }
    BOOST_TEST(startAt == fadeAt + n + 31);
    BOOST_TEST(lastGate >= 0.f);
    BOOST_TEST(lastGate < 1e-6f);
    BOOST_TEST(lastRenderEnd == fadeAt + 32);
}

BOOST_AUTO_TEST_CASE(ReleasingEveryNoteEndsTiedNotes)
{
    VoiceArpRig rig;
    rig.set("ArSc", 2.f);
    rig.setSteps("Agte", 5.f);
    rig.noteOn(60);
    rig.passes(30);
    BOOST_TEST_REQUIRE(rig.triggers(1).size() == 1u);
    const int32_t first = rig.triggers(1)[0].voice;

    // Released and pressed again in one pass: the tie no longer holds the old note.
    rig.noteOff(60, 0);
    rig.noteOn(64, 100, 10);
    rig.pass();
    const int64_t now = rig.passesDone() - 1;
    const std::vector<ArpEntry> offs = rig.triggers(0);
    BOOST_TEST_REQUIRE(offs.size() == 1u);
    BOOST_TEST(offs[0].voice == first);
    BOOST_TEST(rig.passOf(offs[0].subBlock) == now);
    const std::vector<ArpEntry> starts = rig.triggers(1);
    BOOST_TEST_REQUIRE(starts.size() == 2u);
    BOOST_TEST(starts[1].value2 == 64.f);
    BOOST_TEST(starts[1].voice != first);

    // Released alone: the held voice is let go in the same pass, and every voice falls silent.
    rig.passes(5);
    rig.noteOff(64);
    rig.pass();
    BOOST_TEST(rig.triggers(0).size() == 2u);
    BOOST_TEST(rig.triggers(0).back().voice == starts[1].voice);
    BOOST_TEST(rig.arp().heldCount == 0);
    rig.passes(60);
    for (int32_t v = 0; v < rig.circuit().getNumVoices(); ++v)
        BOOST_TEST(rig.circuit().getVoice(v).playing.load() == 0, "voice " << v);
    BOOST_TEST(rig.triggers(1).size() == 2u);
}

BOOST_AUTO_TEST_CASE(StepsSetTheModulatorRowTransposeAndLoopLength)
{
    VoiceArpRig rig;
    rig.set("ArSc", 0.f);
    rig.set("ArOct", 0.f);
    rig.set("ArLL", 3.f);
    const float mods[3] = { 50.f, -25.f, 100.f };
    const int32_t transposes[3] = { 0, 7, -5 };
    for (int32_t s = 0; s < 3; ++s) {
        rig.set("AMDpt" + std::to_string(s + 1), mods[s]);
        rig.set("Atrp" + std::to_string(s + 1), float(transposes[s]));
    }
    const int32_t row = rig.circuit().mFirstModBuffer + KT_VoiceCircuit::kSrcArpModulator;
    BOOST_TEST_REQUIRE(row < rig.io().mNumModBuffers);
    rig.settle();
    rig.noteOn(60);
    for (size_t k = 0; k < 7; ++k) {
        renderUntilStarts(rig, k + 1);
        const int32_t step = int32_t(k % 3);
        BOOST_TEST(rig.arp().step == step);
        BOOST_TEST(rig.circuit().getParams()->arpRunning == step);
        BOOST_TEST(rig.triggers(1)[k].value2 == float(60 + transposes[step]), "start " << k);
        const float* values = rig.io().mModRows + 16 * row;
        for (int32_t q = 0; q < 16; ++q)
            BOOST_TEST(values[q] == mods[step] * 0.01f, "step " << step << " position " << q);
    }
}

BOOST_DATA_TEST_CASE(TransposedKeysTakeThePressureOfTheNearestKey,
    bdata::make({ PressureCase { 127, 12, 127 }, PressureCase { 5, -12, 0 } }), c)
{
    VoiceArpRig rig;
    rig.setSteps("Atrp", float(c.transpose));
    rig.set("ArOct", 0.f);
    rig.send(4, float(c.pressureKey), 0.5f);
    rig.noteOn(c.key);
    rig.pass();
    const std::vector<ArpEntry> starts = rig.triggers(1);
    BOOST_TEST_REQUIRE(starts.size() == 1u);
    const voiceData& vd = rig.circuit().getVoice(starts[0].voice);
    BOOST_TEST(vd.note.key1 == c.key + c.transpose);
    BOOST_TEST(vd.pressure == 0.5f);
}

struct TempoCase {
    double tempo;
    /** Whether every pass makes a step (steps shorter than a pass) or none after the first. */
    bool stepEveryPass;
};
std::ostream& operator<<(std::ostream& os, const TempoCase& c)
{
    return os << "tempo " << c.tempo;
}

BOOST_DATA_TEST_CASE(OutlandishTemposKeepThePhaseInRange,
    bdata::make({ TempoCase { 1e7, true }, TempoCase { 0.0, false }, TempoCase { -120.0, false },
        TempoCase { std::nan(""), false }, TempoCase { INFINITY, false } }),
    c)
{
    VoiceArpRig rig;
    rig.set("ArLL", 4.f);
    rig.io().mTempo = c.tempo;
    rig.noteOn(60);
    rig.pass();
    BOOST_TEST_REQUIRE(rig.triggers(1).size() == 1u);
    for (int32_t i = 1; i <= 12; ++i) {
        rig.pass();
        const float phase = rig.arp().phase;
        BOOST_TEST((std::isfinite(phase) && phase >= 0.f && phase < 1.f), "phase " << phase);
        BOOST_TEST(rig.arp().step == (c.stepEveryPass ? i % 4 : 0));
    }
}

BOOST_AUTO_TEST_CASE(EachPassStartsFromClearedBusRows)
{
    VoiceArpRig rig;
    rig.set("ArSc", 4.f);
    rig.setSteps("Agte", 4.f);
    rig.noteOn(60);
    rig.passes(10);
    BOOST_TEST_REQUIRE(rig.triggers(1).size() == 1u);
    const float* out = rig.io().mAudioRows + 64 * rig.product->probe->outputBus;
    for (int32_t f = 0; f < 64; ++f)
        BOOST_TEST(out[f] == 0.25f, "frame " << f); // one sounding voice, this pass only
}

BOOST_AUTO_TEST_SUITE_END()
