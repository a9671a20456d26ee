#pragma once
// An engaged instance whose voice circuit is built as the product builds "VCC: VoiceCircuit"
// (16 voices, 1 note slot, 8 channels from row 2, reduced parameter set, continuous-envelope
// option, voice-count table, five mode names, a spread table), with two stub voice modules
// instead of the instrument's:
//   - "VTone: VoiceTone" adds a per-voice tone to its output row, made from the render
//     record's current key and velocity and the circuit's Gate row;
//   - "VQuiet: VoiceQuiet" reports the voice silent (frame flag 0x20) once the Gate row has
//     been 0 for a few sub-blocks, as the product's last voice module does.
// A driver hands scripted MIDI events to the chain at their frames and runs the root circuit
// one 64-frame pass at a time, as the render entry does.
//
// This header does not depend on Boost.Test: the benchmark tool builds the same instance.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "KantilFrame/Circuits/KT_Circuit.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Voices/KT_VoiceCircuit.h"
#include "support/RootFrame.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VoiceRig {

constexpr uint32_t kProductID = KT_fourCC("KtVc");

/** The product's mode names, in its order. */
inline constexpr char kModeNames[5][32] = { "poly", "mono", "legato", "duo", "poly2" };
/** Positions of the names in the Mode list. */
enum ModeValue : int32_t { kPoly = 0, kMono = 1, kLegato = 2, kDuo = 3, kPoly2 = 4 };

/** A spread table of the kind the product's global settings hand over (8 values). */
inline constexpr float kSpread[8] = { 0.f, 0.25f, -0.25f, 0.5f, -0.5f, 0.125f, -0.125f, 0.75f };

/** MIDI event types the circuit handles. */
enum EventType : int32_t {
    kNote = 0,
    kPitchBend = 2,
    kModWheel = 3,
    kPressure = 4,
    kAllNotesOff = 6,
    kSustain = 8,
};

inline void registerDefinition()
{
    static const bool done = [] {
        KT_addPluginDefinition(
            { 0, kProductID, 2, "VoiceRig", KT_fourCC("QVfX"), "k-vz", 0, 2, 1, 800, 600 });
        return true;
    }();
    (void)done;
}

/**
 * Counts the threads other than the rendering thread that ran a stub module: one mark per
 * thread on its first call, released when the thread ends. Once every circuit that rendered
 * on workers is gone, every marked thread must have ended.
 */
struct WorkerThreads {
    static std::atomic<int32_t>& seen()
    {
        static std::atomic<int32_t> count { 0 };
        return count;
    }
    static std::atomic<int32_t>& ended()
    {
        static std::atomic<int32_t> count { 0 };
        return count;
    }
    struct Mark {
        Mark() { seen().fetch_add(1); }
        ~Mark() { ended().fetch_add(1); }
        Mark(const Mark&) = delete;
        Mark& operator=(const Mark&) = delete;
    };
    static void touch()
    {
        thread_local Mark mark;
        (void)mark;
    }
};

/** What both stubs share: the rendering thread, the circuit's Gate row, per-voice state. */
template <typename VoiceState> class StubVoiceModule : public KT_AudioObject {
public:
    StubVoiceModule(KT_AudioMan* audioMan, const char* name)
        : KT_AudioObject(audioMan, name)
        , renderThread(std::this_thread::get_id())
    {
        configure(0, 0, 1, 0, 0);
    }

    int32_t getVoiceMemorySize() override { return int32_t(sizeof(VoiceState)); }
    int32_t getSharedMemorySize() override { return 16; }

    /** The circuit's first row is known once modulation is counted, before memory is set up. */
    void setup(KT_RenderIO* context) override
    {
        auto* circuit = dynamic_cast<KT_AudioObject*>(getParent());
        gateRow = circuit != nullptr ? circuit->mFirstModBuffer + KT_VoiceCircuit::kSrcGate : -1;
        clearVoices();
    }
    void reset() override { clearVoices(); }

    /** The state of voice v (null before set-up). */
    VoiceState* voice(int32_t v)
    {
        return reinterpret_cast<VoiceState*>(
            mVoiceStride > 0 ? voiceBytes(v) : (v == 0 ? mVoiceMemory : nullptr));
    }

    /** Gate row of the call, or null when the record has no such row. */
    const float* gateOf(const KT_RenderIO* io) const
    {
        if (gateRow < 0 || gateRow >= io->mNumModBuffers || io->mModRows == nullptr)
            return nullptr;
        return io->mModRows + 16 * gateRow;
    }
    void noteThread() const
    {
        if (std::this_thread::get_id() != renderThread)
            WorkerThreads::touch();
    }
    static bool validRange(int32_t first, int32_t count)
    {
        return first >= 0 && count >= 1 && first + count <= 4;
    }

    std::thread::id renderThread;
    int32_t gateRow = -1;

private:
    void clearVoices()
    {
        const int32_t copies = mVoiceStride > 0 ? mVoiceCount : 1;
        for (int32_t v = 0; v < copies; ++v) {
            if (VoiceState* state = voice(v))
                *state = VoiceState {};
        }
    }
};

struct ToneVoice {
    uint32_t phase;
    int32_t renders;
    int32_t lastKey;
    int32_t lastVelocity;
};

/**
 * Adds gate x velocity x a saw at a key-dependent rate to its output row. Every sample is a
 * multiple of 2^-12 of magnitude at most 1, so sums of up to 16 voices are exact: the mix does
 * not depend on the order in which voices are added (the audio thread's voices first, then the
 * workers' buffers).
 */
class ToneModule : public StubVoiceModule<ToneVoice> {
public:
    using StubVoiceModule::StubVoiceModule;

    void process(int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame,
        KT_RenderIO* io) override
    {
        const int32_t first = *firstSubBlock;
        const int32_t count = *numSubBlocks;
        noteThread();
        auto* state = static_cast<ToneVoice*>(frame->myData);
        const float* gate = gateOf(io);
        if (!validRange(first, count) || state == nullptr || gate == nullptr
            || frame->outputBus >= io->mNumBuses)
            return;
        const int32_t key = std::clamp(io->mCurrentKey, 0, 127);
        const int32_t velocity = std::clamp(io->mCurrentVelocity, 0, 127);
        const uint32_t step = uint32_t(key + 1) << 20;
        const float level = float(velocity) / 127.f;
        float* out = io->mAudioRows + 64 * frame->outputBus;
        for (int32_t f = 16 * first; f < 16 * (first + count); ++f) {
            const float saw = float(int32_t(state->phase >> 20) - 2048) / 2048.f;
            const float sample = std::nearbyint(saw * gate[f >> 2] * level * 4096.f) / 4096.f;
            out[f] += sample;
            state->phase += step;
        }
        state->renders += 1;
        state->lastKey = io->mCurrentKey;
        state->lastVelocity = io->mCurrentVelocity;
    }
};

struct QuietVoice {
    int32_t zeroSubBlocks;
    int32_t reports;
};

/** Sets frame flag 0x20 once the Gate row has been 0 for kQuietSubBlocks sub-blocks. */
class QuietModule : public StubVoiceModule<QuietVoice> {
public:
    static constexpr int32_t kQuietSubBlocks = 8;
    using StubVoiceModule::StubVoiceModule;

    void process(int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame,
        KT_RenderIO* io) override
    {
        const int32_t first = *firstSubBlock;
        const int32_t count = *numSubBlocks;
        noteThread();
        auto* state = static_cast<QuietVoice*>(frame->myData);
        const float* gate = gateOf(io);
        if (!validRange(first, count) || state == nullptr || gate == nullptr)
            return;
        bool zero = true;
        for (int32_t q = 4 * first; q < 4 * (first + count); ++q)
            zero = zero && gate[q] == 0.f;
        state->zeroSubBlocks = zero ? state->zeroSubBlocks + count : 0;
        if (state->zeroSubBlocks >= kQuietSubBlocks) {
            frame->frameFlags |= KT_FRAME_VoiceSilent;
            state->reports += 1;
        }
    }
};

/** The product: an engaged instance with the voice circuit and the two stubs. */
class Product : public KT_AudioMan {
public:
    Product()
        : KT_AudioMan(nullptr, 10, 0)
    {
        registerDefinition();
        services().setProductName("VoiceRig");
        std::strncpy(mPluginInfo.componentName, "VoiceRig", sizeof(mPluginInfo.componentName) - 1);
        services().setProductVersion(1 * 65536);
        setPluginID(int32_t(kProductID));
        createFilesystem();
    }

    void createModules() override
    {
        circuit = new KT_VoiceCircuit(this, "VCC: VoiceCircuit", 16, 1, 8, 2);
        activityBits = circuit->getVoiceActivityBits();
        circuit->useReducedParameterSet();
        circuit->setContinuousEnvelopeOption(true);
        circuit->setUseVoiceCountTable(true);
        circuit->setVoiceModeNames(kModeNames, 5);
        circuit->setVoiceSpreadTable(kSpread, 8);
        tone = new ToneModule(this, "VTone: VoiceTone");
        circuit->addChild(tone);
        quiet = new QuietModule(this, "VQuiet: VoiceQuiet");
        circuit->addChild(quiet);
        addModule(circuit);
    }
    // Nothing of the file system is needed: no programs, no default patch over the defaults.
    void createMidiPrograms() override { }
    void loadDefaultPatch() override { }

    KT_VoiceCircuit* circuit = nullptr;
    ToneModule* tone = nullptr;
    QuietModule* quiet = nullptr;
    uint32_t* activityBits = nullptr;
};

/** One scripted event: a frame counted from the start of `play`, and the event's values. */
struct MidiStep {
    int64_t frame;
    int32_t type;
    int32_t channel;
    float field1;
    float field2;
};

/**
 * The engaged product and its driver. Parameters of the voice circuit are set by short name
 * through the audio manager, as the editor or the host would.
 */
class VoiceCircuitRig {
public:
    static constexpr int32_t kBlockFrames = 64;
    static constexpr float kSampleRate = 44100.f;

    explicit VoiceCircuitRig(bool multiCore = false)
        : product(std::make_unique<Product>())
    {
        // No background timer ticks between the blocks of a test.
        KT_TimerService::get().setBackgroundThreadAllowed(false);
        product->engage();
        KT_RenderIO& record = io();
        record.mSampleRate = kSampleRate;
        record.mSampleTime = 1.f / kSampleRate;
        record.mSampleRateD = double(kSampleRate);
        record.mSampleTimeD = 1.0 / double(kSampleRate);
        record.mSampleRateInt = int32_t(kSampleRate);
        record.mBlockLength = kBlockFrames;
        ZarnTest::bindRootFrame(frame, *product, record);
        set("MuCore", multiCore ? 1.f : 0.f);
    }
    ~VoiceCircuitRig() { product.reset(); }
    VoiceCircuitRig(const VoiceCircuitRig&) = delete;
    VoiceCircuitRig& operator=(const VoiceCircuitRig&) = delete;

    KT_VoiceCircuit& circuit() { return *product->circuit; }
    KT_RenderIO& io() { return *product->getIORecord(); }
    ToneModule& tone() { return *product->tone; }
    QuietModule& quiet() { return *product->quiet; }

    /** Global index of a voice-circuit parameter by short name (-1 when unknown). */
    int32_t index(const char* shortName)
    {
        return product->parameterAccess().findParameterID("VCC", shortName);
    }
    /** Sets a voice-circuit parameter as the editor would (under the render lock). */
    void set(const char* shortName, float value)
    {
        std::lock_guard<std::recursive_mutex> lock(product->getRenderLock());
        product->setParameterValue(index(shortName), value, false);
    }
    float get(const char* shortName) { return product->getParameterValue(index(shortName), false); }

    /** Hands one event to the MIDI chain now, at frame time of the coming pass. */
    void send(int32_t type, int32_t channel, float field1, float field2, int32_t time = 0)
    {
        std::lock_guard<std::recursive_mutex> lock(product->getRenderLock());
        if (KT_MidiEventChain* head = io().mMidiChainHead)
            head->processMidiEvent(type, channel, field1, field2, uint32_t(time));
    }
    void noteOn(int32_t channel, int32_t key, int32_t velocity, int32_t time = 0)
    {
        send(kNote, channel, float(key), float(velocity), time);
    }
    void noteOff(int32_t channel, int32_t key, int32_t time = 0)
    {
        send(kNote, channel, float(key), 0.f, time);
    }

    /** One pass of the root circuit over 64 frames, as the render entry runs it. */
    void renderBlock()
    {
        std::lock_guard<std::recursive_mutex> lock(product->getRenderLock());
        int32_t first = 0;
        int32_t count = 4;
        frame.callback(&first, &count, &frame, &io());
        io().mSubBlockCounter += 4;
        ++blocksRendered;
    }
    void renderBlocks(int64_t blocks)
    {
        for (int64_t b = 0; b < blocks; ++b)
            renderBlock();
    }

    /**
     * Renders `blocks` passes; before each pass the script's events of its 64 frames go to the
     * chain in script order with their frame inside the pass. afterBlock (may be empty) runs
     * after each pass with the pass number.
     */
    void play(const std::vector<MidiStep>& script, int64_t blocks,
        const std::function<void(int64_t)>& afterBlock = {})
    {
        std::vector<MidiStep> sorted = script;
        std::stable_sort(sorted.begin(), sorted.end(),
            [](const MidiStep& a, const MidiStep& b) { return a.frame < b.frame; });
        size_t next = 0;
        for (int64_t b = 0; b < blocks; ++b) {
            const int64_t start = b * kBlockFrames;
            for (; next < sorted.size() && sorted[next].frame < start + kBlockFrames; ++next) {
                const MidiStep& step = sorted[next];
                const int64_t time = std::max<int64_t>(step.frame - start, 0);
                send(step.type, step.channel, step.field1, step.field2, int32_t(time));
            }
            renderBlock();
            if (afterBlock)
                afterBlock(b);
        }
    }

    /** The bus rows after the last pass (every frame of every bus). */
    std::vector<float> buses()
    {
        const KT_RenderIO& record = io();
        return std::vector<float>(
            record.mAudioRows, record.mAudioRows + size_t(record.mNumBuses) * kBlockFrames);
    }
    /** The row the voice modules write into. */
    const float* voiceRow()
    {
        return io().mAudioRows + kBlockFrames * circuit().getChannelOffset();
    }

    /** Voices whose `playing` is not 0. */
    int32_t soundingVoices()
    {
        int32_t n = 0;
        for (int32_t v = 0; v < circuit().getNumVoices(); ++v)
            n += circuit().getVoice(v).playing.load() != 0 ? 1 : 0;
        return n;
    }

    std::unique_ptr<Product> product;
    KT_ProcessFrame frame {};
    int64_t blocksRendered = 0;
};

} // namespace VoiceRig
