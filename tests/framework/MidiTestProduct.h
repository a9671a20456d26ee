#pragma once
// A product for the audio manager's state, MIDI and program tests: its own plug-in definitions
// (so that its preset folder and MIDI-assign file belong to these tests alone), three modules
// of plain parameters and a MIDI chain link that records what reaches it. It keeps the
// framework's own loadPreset, loadDefaultPatch and createMidiPrograms.

#include "KT_Files/KT_Filesystem.h"
#include "KT_Files/KT_FilesystemFactory.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/AudioMan/KT_MidiInput.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "ObjectLibrary/KT_PreferencesAudio.h"
#include "tests/framework/FrameworkTestModules.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace MidiTest {

constexpr uint32_t kStateID = KT_fourCC("KtSt");
constexpr uint32_t kLearnID = KT_fourCC("KtMl");
constexpr uint32_t kProgramID = KT_fourCC("KtMp");

inline void registerDefinitions()
{
    static const bool done = [] {
        KT_addPluginDefinition(
            { 0, kStateID, 2, "StateTest", KT_fourCC("QVfX"), "k-vz", 0, 2, 1, 800, 600 });
        KT_addPluginDefinition(
            { 0, kLearnID, 2, "LearnTest", KT_fourCC("QVfX"), "k-vz", 0, 2, 1, 800, 600 });
        KT_addPluginDefinition(
            { 0, kProgramID, 2, "ProgramTest", KT_fourCC("QVfX"), "k-vz", 0, 2, 1, 800, 600 });
        return true;
    }();
    (void)done;
}

/** A module whose reset can be made to fail. */
class FailingModule : public ZarnTest::TestModule {
public:
    using ZarnTest::TestModule::TestModule;
    void reset() override
    {
        if (failReset)
            throw "module reset failed";
    }
    void parameterChanged(int32_t& index, float& value, float& extra) override
    {
        if (failNextChange) {
            failNextChange = false; // once: the restore after the failure must go through
            throw "module change failed";
        }
        ZarnTest::TestModule::parameterChanged(index, value, extra);
    }
    bool failReset = false;
    bool failNextChange = false;
};

class Product : public KT_AudioMan {
public:
    Product(uint32_t id, const char* name)
        : KT_AudioMan(nullptr, 10, 0)
    {
        registerDefinitions();
        services().setProductName(name);
        std::strncpy(mPluginInfo.componentName, name, sizeof(mPluginInfo.componentName) - 1);
        services().setProductVersion(1 * 65536 + 4 * 256 + 3);
        setPluginID(int32_t(id));
        createFilesystem();
        setHostCallback(&Product::hostCallback, this);
    }

    void createModules() override
    {
        osc = new FailingModule(this, "OSC1: Oscillator", 16, 40);
        osc->addParameter(ParameterInfo("Vol", "Volume", KT_PARAM_CONTINUOUS, 0, 100, 50, ""), 50);
        osc->addParameter(ParameterInfo("Trsp", "Transpose", KT_PARAM_DISCRETE, -24, 24, 0, ""), 0);
        osc->addParameter(
            ParameterInfo("Shp", "Shape", KT_PARAM_DISCRETE, 0, 4, 0, "").setFlags(KT_PF_Notify), 0);
        addModule(osc);
        vcf = new ZarnTest::TestModule(this, "VCF1: Filter", 8, 24);
        vcf->addParameter(ParameterInfo("Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0, 127, 64, ""), 64);
        vcf->mFlags |= KT_FLAG_MidiChain;
        addModule(vcf);
    }

    static int32_t hostCallback(int32_t code, int32_t value, void* self)
    {
        static_cast<Product*>(self)->hostCalls.emplace_back(code, value);
        return 0;
    }

    /** Global index of a parameter of OSC1 or VCF1. */
    int32_t index(const char* module, const char* name)
    {
        const ParameterInfo* info = findParameter(module, name);
        return info != nullptr ? info->ParamID : -1;
    }
    float value(const char* module, const char* name)
    {
        return getParameterValue(index(module, name), false);
    }
    void set(const char* module, const char* name, float v)
    {
        setParameterValue(index(module, name), v, false);
    }
    /** A copy of the current state text with its binary section. */
    std::vector<char> state()
    {
        int32_t size = 0;
        const char* text = getStateInfo(&size, true, nullptr);
        return text != nullptr ? std::vector<char>(text, text + size) : std::vector<char>();
    }
    /** Writes bytes into a file of the instance's file system. */
    bool writeFile(const char* name, const std::vector<char>& bytes)
    {
        auto file = getFilesystem()->open(name, KT_Filesystem::kWrite);
        if (!file->canWrite())
            return false;
        if (!bytes.empty() && file->write(bytes.data(), int(bytes.size())) != int(bytes.size()))
            return false;
        return file->commit();
    }
    /** The disk folder behind "/patches" (for making sub-folders). */
    std::filesystem::path presetFolder()
    {
        KT_FilesystemFactory factory;
        return std::filesystem::path(
            path(factory.getPresetFolder(mPluginInfo.componentName, mPluginInfo.productName))
                .utf8('/'));
    }
    MidiAssignMap* map() { return services().getAudioPreferences()->getMidiAssign(); }
    /** What the render entry does at every block: the next `reset` does its work again. */
    void openRenderWindow() { resetCount = 0; }

    FailingModule* osc = nullptr;
    ZarnTest::TestModule* vcf = nullptr;
    std::vector<std::pair<int32_t, int32_t>> hostCalls;
};

/** No background ticks and no records of earlier tests. */
struct Fixture {
    Fixture()
    {
        KT_TimerService::get().setBackgroundThreadAllowed(false);
        KT_InstanceRecs::releaseUnusedForTesting();
    }
    ~Fixture() { KT_InstanceRecs::releaseUnusedForTesting(); }
};

/** The queued events, taken from the queue. */
inline std::vector<KT_MidiEvent> takeEvents(KT_AudioMan& manager)
{
    KT_MidiEvent* events = nullptr;
    int32_t count = 0;
    std::vector<KT_MidiEvent> result;
    if (manager.midiInput().swapEventBuffers(&events, &count))
        result.assign(events, events + count);
    return result;
}

} // namespace MidiTest
