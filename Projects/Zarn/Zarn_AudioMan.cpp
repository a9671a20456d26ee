// Construction and the module graph of the instrument.
//
// The graph's order is the instrument's contract with its presets and modulation menus: the
// modulation sources are numbered in tree order (the voice circuit's eight, "VoiceMap", the
// envelopes, the LFOs, then the modifier's six), and preset sections follow the module order.

#include "Projects/Zarn/Zarn_AudioMan.h"

#include "KT_View/KT_CustomMenus.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/AudioMan/KT_RenderEntry.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Circuits/KT_MainLoopCircuit.h"
#include "KantilFrame/Modules/KT_Lfo.h"
#include "KantilFrame/Modules/KT_ModuleSwitch.h"
#include "KantilFrame/Modules/KT_Oscilloscope.h"
#include "KantilFrame/Modules/KT_OutputLimiter.h"
#include "KantilFrame/Modules/KT_Rotary.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Voices/KT_VoiceCircuit.h"
#include "ObjectLibrary/MidiModules/KT_Arpeggiator.h"
#include "ObjectLibrary/MidiModules/KT_TriggerClock.h"
#include "Projects/Zarn/Effects/Zarn_Chorus.h"
#include "Projects/Zarn/Effects/Zarn_Delay.h"
#include "Projects/Zarn/Effects/Zarn_Phaser.h"
#include "Projects/Zarn/Effects/Zarn_Plate.h"
#include "Projects/Zarn/Envelopes/Zarn_ADSR.h"
#include "Projects/Zarn/HighPass/KT_ZarnHPF.h"
#include "Projects/Zarn/HighPass/KT_ZarnPostHPF.h"
#include "Projects/Zarn/KT_ZarnVoiceMixer.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobals.h"
#include "Projects/Zarn/Zarn_Modifier.h"
#include "Projects/Zarn/Zarn_ModulationMenu.h"
#include "Projects/Zarn/Zarn_Version.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Value lists handed to modules that keep the pointer: constant, so they live for the process.
constexpr char kVoiceModeNames[5][32] = { "poly", "mono", "legato", "duo", "poly2" };
constexpr char kEnv1TriggerNames[4][32] = { "Gate", "Loop", "LFO1", "LFO2" };
constexpr char kEnv2TriggerNames[5][32] = { "Gate", "Single", "Loop", "LFO1", "LFO2" };

/** Revision the MIDI modules report to presets. */
constexpr int32_t kMidiModuleRevision = 1645;
/** One block shared by the five effects of a slot (only the selected one runs). */
constexpr int32_t kEffectSharedBytes = 0x400000;

/** No "Active" switch in the parent circuit: the module always runs. */
void alwaysOn(KT_AudioObject* module)
{
    module->mFlags &= ~int32_t(KT_FLAG_MayDeactivate);
}

void copyName(char* target, size_t size, const char* text)
{
    std::snprintf(target, size, "%s", text);
}

} // namespace

Zarn_AudioMan::Zarn_AudioMan(int32_t pluginID)
    : KT_AudioMan(nullptr, 10, 0)
{
    // Keeps the instrument's modulation menu registration in the linked library.
    (void)Zarn_ModulationMenu::get();

    setPluginID(pluginID);
    KT_STD::debugPrint("Zarn PluginID %X", unsigned(pluginID));

    copyName(mPluginInfo.componentName, sizeof(mPluginInfo.componentName), "Zarn");
    copyName(mPluginInfo.vendor, sizeof(mPluginInfo.vendor), "k-vz");
    copyName(mPluginInfo.makerName, sizeof(mPluginInfo.makerName), "k-vz");
    copyName(mPluginInfo.subProductName, sizeof(mPluginInfo.subProductName), "Zarn");
    if (pluginID == kPluginID) {
        // The display name; the class name below is what unlocks preferences and the
        // MIDI-assign file (the framework keeps both untouched while it reads "KT_Plugin").
        std::snprintf(
            mPluginInfo.className, sizeof(mPluginInfo.className), "Zarn %s", Zarn_Version::kText);
        services().setProductName("Zarn");
        services().setProductVersion(Zarn_Version::kPacked);
    }
    createFilesystem();
}

Zarn_AudioMan::~Zarn_AudioMan()
{
    // The rules read parameters through this manager: they go before the module tree does.
    featureTests.clear();
}

void Zarn_AudioMan::reset()
{
    // The rings are made off the audio thread only; a reset from the render keeps them, and the
    // oscillator holds its loops within whatever rings they have.
    KT_RenderIO* io = getIORecord();
    if (oscillator != nullptr && io != nullptr && io->mSampleRate > 0.f
        && !renderEntry().isResetFromRender()) {
        std::lock_guard<std::recursive_mutex> lock(getRenderLock());
        digitalRings.bind(*oscillator, io->mSampleRate);
    }
    KT_AudioMan::reset();
}

float Zarn_AudioMan::mapOntoModulationMenu(float value, float maximum)
{
    // The menu lists the sources in its own order: a controller sweeps through its selectable
    // entries rather than through the raw source indices.
    const KT_CustomMenu* menu = KT_CustomMenus::findMenu("ModulationMenu", getProductName());
    return menu != nullptr ? menu->mapOntoSelectable(value, maximum) : value;
}

void Zarn_AudioMan::createModules()
{
    if (getPluginID() != kPluginID)
        return;

    clock = new KT_TriggerClock(this, "CLK: ARP Clock");
    addModule(clock);
    arpeggiator = new KT_Arpeggiator(this, "ARP: Arpeggiator");
    addModule(arpeggiator);
    clock->setRevision(kMidiModuleRevision);
    arpeggiator->setRevision(kMidiModuleRevision);

    auto* globals = new KT_ZarnGlobals(this, "OPT: GlobalSettings");
    auto* voices = new KT_VoiceCircuit(this, "VCC: VoiceCircuit", 16, 1, 8, 2);
    globals->setVoiceActivitySource(voices->getVoiceActivityBits());
    voices->useReducedParameterSet();
    voices->setContinuousEnvelopeOption(true);
    voices->setUseVoiceCountTable(true);
    voices->setVoiceModeNames(kVoiceModeNames, 5);

    addModule(voices);
    voices->addChild(globals);
    // Children added from here on inherit the voice circuit's tag.
    voices->setInheritedTag(1, false, false);
    // The glide spreads live in the settings block, which exists only once memory is assigned:
    // `setupParameters` hands them to the voice circuit before the first reset reads them.

    auto* env1 = new Zarn_ADSR(this, "ENV1: Env1", true, globals);
    voices->addChild(env1);
    env1->setTriggerNames(kEnv1TriggerNames, 4);
    auto* env2 = new Zarn_ADSR(this, "ENV2: Env2", false, globals);
    voices->addChild(env2);
    env2->setTriggerNames(kEnv2TriggerNames, 5);

    for (const char* name : { "LFO1: LFO1", "LFO2: LFO2" }) {
        auto* lfo = new KT_Lfo(this, name, true, false);
        alwaysOn(lfo);
        voices->addChild(lfo);
        lfo->setStepMode(1); // advance every 4 frames
        lfo->setDelayCurve(1); // squared fade-in
        lfo->setDelayScale(2.5f);
    }

    voices->addChild(new Zarn_Modifier(this, "MOD: MOD"));

    // The mixer renders last, but the low-pass filter needs it at construction.
    auto* mixer = new KT_ZarnVoiceMixer(this, "VCA1: VoiceMix1", 1, 0);

    auto* osc = new KT_ZarnOsc(this, "OSC: OSC", globals);
    alwaysOn(osc);
    voices->addChild(osc);
    oscillator = osc;

    auto* hpf = new KT_ZarnHPF(this, "HPF: HPF", true, globals);
    auto* postHpf = new KT_ZarnPostHPF(this, "PHPF: PostHPF", false, hpf);
    auto* lpf = new KT_ZarnLPF(this, "VCF1: VCF1", true, mixer, globals);
    alwaysOn(hpf);
    alwaysOn(postHpf);
    alwaysOn(lpf);
    voices->addChild(hpf);
    voices->addChild(lpf);
    voices->addChild(mixer);
    addModule(postHpf);
    // The oscillator's second row is heard only through a filter in a two-channel mode; in the
    // instrument's mono mode its first oscillator may rest while nobody listens.
    osc->setSecondRowRead(hpf->getChannelMode() != 0 || lpf->getChannelMode() != 0);

    addModule(new KT_Oscilloscope(this, "Scope1: Scope1"));

    // Two effect slots; each keeps the "may deactivate" flag, which gives the root circuit its
    // "#FX1" / "#FX2" switches.
    struct SlotNames {
        const char* slot;
        const char* chorus;
        const char* phaser;
        const char* plate;
        const char* delay;
        const char* rotary;
    };
    static constexpr SlotNames kSlots[2] = {
        { "FX1: Effect1", "Chrs1: Chorus1", "Phase1: Phaser1", "Plate1: Plate1", "Delay1: Delay1",
            "Rtary1: Rotary1" },
        { "FX2: Effect2", "Chrs2: Chorus2", "Phase2: Phaser2", "Plate2: Plate2", "Delay2: Delay2",
            "Rtary2: Rotary2" },
    };
    for (const SlotNames& names : kSlots) {
        auto* slot = new KT_ModuleSwitch(this, names.slot, 2, 0, kEffectSharedBytes);
        addModule(slot);
        slot->addChild(new Zarn_Chorus(this, names.chorus));
        slot->addChild(new Zarn_Phaser(this, names.phaser));
        slot->addChild(new Zarn_Plate(this, names.plate));
        slot->addChild(new Zarn_Delay(this, names.delay, false));
        slot->addChild(new KT_Rotary(this, names.rotary));
    }

    addModule(new KT_OutputLimiter(this, "Out: Out", 2));
}
