#pragma once
// An engaged instance with one voice circuit whose configuration a test chooses (the product's
// by default: 16 voices, reduced set, continuous-envelope option, voice-count table, the five
// mode names) and one listening voice module. No block is rendered: the tests drive the note
// handling directly and put voices into the states the render would leave them in.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "KantilFrame/Voices/KT_VoiceCircuit.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace VoiceEngage {

constexpr uint32_t kProductID = KT_fourCC("KtVn");

inline constexpr char kModeNames[5][32] = { "poly", "mono", "legato", "duo", "poly2" };
/** Mode values of the product's names. */
enum ModeValue : int32_t { kPoly = 0, kMono = 1, kLegato = 2, kDuo = 3, kPoly2 = 4 };

inline void registerDefinition()
{
    static const bool done = [] {
        KT_addPluginDefinition(
            { 0, kProductID, 2, "VoiceNotes", KT_fourCC("QVfX"), "k-vz", 0, 2, 1, 800, 600 });
        return true;
    }();
    (void)done;
}

/** The circuit with the state steps of the render made reachable for the tests. */
class Circuit : public KT_VoiceCircuit {
public:
    using KT_VoiceCircuit::advance;
    using KT_VoiceCircuit::KT_VoiceCircuit;
    using KT_VoiceCircuit::sendTrigger;
};

/** A voice module in the trigger chain that records trigger events and broadcast messages. */
class Listener : public KT_AudioObject {
public:
    Listener(KT_AudioMan* audioMan, const char* name)
        : KT_AudioObject(audioMan, name)
    {
        configure(KT_FLAG_TriggerChain, 0, 1, 0, 0);
    }
    int32_t getVoiceMemorySize() override { return 16; }
    int32_t getSharedMemorySize() override { return 16; }
    int32_t voiceEvent(
        int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io) override
    {
        triggers.emplace_back(voice, kind);
        return 0;
    }
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override
    {
        if (code == 26 || code == 27 || code == 74 || code == 75)
            messages.push_back(code);
        KT_AudioObject::receiveMessage(sender, code, argument, pointer);
    }
    int32_t count(int32_t code) const
    {
        int32_t n = 0;
        for (int32_t m : messages)
            n += m == code ? 1 : 0;
        return n;
    }

    std::vector<std::pair<int32_t, int32_t>> triggers;
    std::vector<int32_t> messages;
};

/** How the circuit is configured after construction. */
struct Setup {
    int32_t numVoices = 16;
    bool reduced = true;
    bool continuousEnvOption = true;
    bool countTable = true;
    bool modeNames = true;
    bool threeModeSet = false;
    bool constantSource = false;
};

class Product : public KT_AudioMan {
public:
    explicit Product(const Setup& setup)
        : KT_AudioMan(nullptr, 10, 0)
        , setup(setup)
    {
        registerDefinition();
        services().setProductName("VoiceNotes");
        std::strncpy(
            mPluginInfo.componentName, "VoiceNotes", sizeof(mPluginInfo.componentName) - 1);
        services().setProductVersion(1 * 65536);
        setPluginID(int32_t(kProductID));
        createFilesystem();
    }

    void createModules() override
    {
        circuit = new Circuit(this, "VCC: VoiceCircuit", setup.numVoices, 1, 8, 2);
        circuit->getVoiceActivityBits();
        if (setup.reduced)
            circuit->useReducedParameterSet();
        if (setup.threeModeSet)
            circuit->useThreeModeSet();
        if (setup.constantSource)
            circuit->useConstantSource(true);
        circuit->setContinuousEnvelopeOption(setup.continuousEnvOption);
        circuit->setUseVoiceCountTable(setup.countTable);
        if (setup.modeNames)
            circuit->setVoiceModeNames(kModeNames, 5);
        addModule(circuit);
        listener = new Listener(this, "LSN: Listener");
        circuit->addChild(listener);
    }
    void createMidiPrograms() override { }
    void loadDefaultPatch() override { }

    Setup setup;
    Circuit* circuit = nullptr;
    Listener* listener = nullptr;
};

/** The engaged product and the steps a test takes on it. */
class Fixture {
public:
    explicit Fixture(const Setup& setup = Setup {})
        : product(std::make_unique<Product>(setup))
    {
        KT_TimerService::get().setBackgroundThreadAllowed(false);
        product->engage();
    }
    ~Fixture()
    {
        product.reset();
        KT_InstanceRecs::releaseUnusedForTesting();
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    Circuit& vc() { return *product->circuit; }
    Listener& listener() { return *product->listener; }
    voiceData& voice(int32_t v) { return vc().getVoice(v); }

    /** Global index of a voice-circuit parameter by short name. */
    int32_t index(const char* shortName)
    {
        return product->parameterAccess().findParameterID("VCC", shortName);
    }
    /** Sets a voice-circuit parameter as the editor would. */
    void set(const char* shortName, float value)
    {
        std::lock_guard<std::recursive_mutex> lock(product->getRenderLock());
        product->setParameterValue(index(shortName), value, false);
    }
    float get(const char* shortName) { return product->getParameterValue(index(shortName), false); }

    void event(int32_t type, int32_t channel, float field1, float field2, uint32_t time = 0)
    {
        vc().receiveMidiEvent(type, channel, field1, field2, time);
    }
    void on(int32_t channel, float key, float velocity = 100.f, uint32_t time = 0)
    {
        event(0, channel, key, velocity, time);
    }
    void off(int32_t channel, float key, uint32_t time = 0) { event(0, channel, key, 0.f, time); }

    /** What the render does when a triggered voice's start comes: the voice sounds, gated on. */
    void start(int32_t v)
    {
        voiceData& d = voice(v);
        vc().advance(v);
        d.playing.store(1);
        d.gate = 1;
        d.velocity = float(d.note.noteVelocity) / 127.f;
        d.pitch1 = d.note.note1;
        d.pitch2 = d.note.note2;
        d.chunksTillnextEvent = voiceData::kNoEvent;
    }
    /** Starts every triggered voice. */
    void startTriggered()
    {
        for (int32_t v = 0; v < vc().getNumVoices(); ++v) {
            if (voice(v).state == voiceData::triggered)
                start(v);
        }
    }
    /** What the render does at a scheduled release: the gate goes off. */
    void releaseNow(int32_t v)
    {
        vc().advance(v);
        voice(v).gate = 0;
        voice(v).chunksTillnextEvent = voiceData::kNoEvent;
    }

    /** Voices in a state, in index order. */
    std::vector<int32_t> inState(int32_t state)
    {
        std::vector<int32_t> found;
        for (int32_t v = 0; v < vc().getNumVoices(); ++v) {
            if (voice(v).state == state)
                found.push_back(v);
        }
        return found;
    }
    /** The first voice whose note record plays key in a state, or -1. */
    int32_t voiceOf(int32_t key, int32_t state)
    {
        for (int32_t v = 0; v < vc().getNumVoices(); ++v) {
            if (voice(v).note.key1 == key && voice(v).state == state)
                return v;
        }
        return -1;
    }
    /** Live held-note entries of a channel. */
    int32_t liveHeld(int32_t channel)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < KT_VoiceCircuit::kHeldNotes; ++i) {
            const KT_HeldNote& e = vc().getHeldNote(i);
            n += e.velocity != 0.f && e.channel == channel ? 1 : 0;
        }
        return n;
    }

    std::unique_ptr<Product> product;
};

} // namespace VoiceEngage
