#pragma once
// A small product for the engage tests: its own plug-in definitions, a constructor that does
// what a product's constructor does (names, version, plug-in ID, file system) and a module
// graph of two stub modules.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "tests/framework/FrameworkTestModules.h"

#include <atomic>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace EngageTest {

constexpr uint32_t kProductID = KT_fourCC("KtEg");
/** A second product whose definition row has flags (no Control A and B). */
constexpr uint32_t kEffectID = KT_fourCC("KtEf");

/** Registers the two test rows once per process. */
inline void registerDefinitions()
{
    static const bool done = [] {
        KT_addPluginDefinition(
            { 0, kProductID, 2, "EngageTest", KT_fourCC("QVfX"), "k-vz", 0, 2, 1, 800, 600 });
        KT_addPluginDefinition(
            { 1, kEffectID, 2, "EngageFx", KT_fourCC("QVfX"), "k-vz", 2, 8, 0, 400, 300 });
        return true;
    }();
    (void)done;
}

class TestProduct : public KT_AudioMan {
public:
    explicit TestProduct(uint32_t id = kProductID, const char* name = "EngageTest")
        : KT_AudioMan(nullptr, 10, 0)
    {
        registerDefinitions();
        services().setProductName(name);
        std::strncpy(mPluginInfo.componentName, name, sizeof(mPluginInfo.componentName) - 1);
        services().setProductVersion(1 * 65536 + 4 * 256 + 3);
        setPluginID(int32_t(id));
        createFilesystem();
    }

    void createModules() override
    {
        steps.push_back("createModules");
        osc = new ZarnTest::TestModule(this, "OSC1: Oscillator", 16, 40);
        osc->addParameter(ParameterInfo("Vol", "Volume", KT_PARAM_CONTINUOUS, 0, 100, 50, ""), 50);
        osc->addParameter(ParameterInfo("Trsp", "Transpose", KT_PARAM_DISCRETE, -24, 24, 0, ""), 0);
        addModule(osc);
        vcf = new ZarnTest::TestModule(this, "VCF1: Filter", 8, 24);
        vcf->addParameter(ParameterInfo("Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0, 127, 64, ""), 64);
        vcf->mFlags |= KT_FLAG_MidiChain | KT_FLAG_TriggerChain;
        addModule(vcf);
    }
    void setupAutoTagging() override { steps.push_back("setupAutoTagging"); }
    void loadPreferences() override
    {
        steps.push_back("loadPreferences");
        KT_AudioMan::loadPreferences();
    }
    void createMidiPrograms() override { steps.push_back("createMidiPrograms"); }
    void loadDefaultPatch() override { steps.push_back("loadDefaultPatch"); }
    bool loadPreset(const char* path) override
    {
        steps.push_back(std::string("loadPreset ") + path);
        return true;
    }
    void timerHook(float milliseconds) override
    {
        ticks.fetch_add(1);
        lastTickMs = milliseconds;
    }
    int32_t callHost(int32_t code, int32_t value) override
    {
        hostCalls.emplace_back(code, value);
        return KT_AudioMan::callHost(code, value);
    }

    ZarnTest::TestModule* osc = nullptr;
    ZarnTest::TestModule* vcf = nullptr;
    std::vector<std::string> steps;
    /** Counted on the timer's thread, which may be the background one. */
    std::atomic<int> ticks { 0 };
    float lastTickMs = -1.f;
    std::vector<std::pair<int32_t, int32_t>> hostCalls;
};

} // namespace EngageTest
