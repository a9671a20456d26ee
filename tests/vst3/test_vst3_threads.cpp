// The threaded cases (tests/support/HostThreadCases.cpp) for the VST3 plug-in: instances made by
// the plug-in host's VST3 side over the bundle the test host loaded, their engine reached through
// the component; and a case of the VST3 controller's own, which keeps a program for the render.

#include "tests/vst3/Vst3TestHost.h"

#include "KT_VST3/KT_VST3_Processor.h"
#include "KT_VST3/KT_Vst3ParamIds.h"
#include "KT_VST3/KT_Vst3Parameter.h"
#include "KantilFrame/Base/KT_Relaxed.h"
#include "KantilFrame/Objects/KT_LevelDisplay.h"
#include "tests/support/HostFormatCases.h"
#include "tools/pluginhost/Vst3Host.h"

#include <boost/test/unit_test.hpp>

#include <memory>
#include <string>
#include <vector>

// A namespace of its own: the unity build puts this file beside others with helpers of the same
// names, and the names it takes in stay here.
namespace Vst3ThreadCases {

using namespace KT_Vst3;
using namespace Vst3Test;
using namespace ZarnTest::HostCases;

namespace {

constexpr int32_t kBlock = 64;

class Vst3Format : public HostFormat {
public:
    /** The library is loaded on the test's thread. */
    void prepare() const override { BOOST_REQUIRE(factory() != nullptr); }

    std::unique_ptr<ZarnPluginHost::PluginHost> open(std::string& error) const override
    {
        auto host = std::make_unique<ZarnPluginHost::Vst3Host>(module());
        ZarnPluginHost::Setup setup;
        setup.sampleRate = kRate;
        setup.maxBlock = kMaxBlock;
        setup.hostName = "Zarn Test Host";
        if (!host->start(setup, error))
            return nullptr;
        return host;
    }

    KT_AudioMan& engine(ZarnPluginHost::PluginHost& host) const override
    {
        IComponent* component = static_cast<ZarnPluginHost::Vst3Host&>(host).component();
        return *static_cast<KT_VST3_Processor*>(component)->getAudioMan();
    }

    uint32_t idOf(const ::ParameterInfo& info) const override
    {
        return KT_Vst3Parameter(info).getId();
    }

    /** A controller's change takes effect in the render. */
    int64_t settleFrames() const override { return 2048; }
};

const Vst3Format kVst3;

} // namespace

BOOST_AUTO_TEST_SUITE(Vst3Threads)

const HostCaseRegistration kThreadCases(kVst3, threadCases(), __FILE__, __LINE__);

BOOST_AUTO_TEST_CASE(a_program_from_the_controller_waits_for_the_next_block)
{
    // While the host renders, the controller's thread only records the program: the MIDI
    // activity light, which a program change sets, stays dark until the next block applies it.
    Instance instance;
    const float& light = instance.object()->getAudioMan()->getLevelDisplay().midiActivity;
    std::vector<float> left, right;
    instance.render(int64_t(Instance::kRate * 0.5), left, right, nullptr, kBlock);
    const float dark = KT_Relaxed::load(light);
    BOOST_REQUIRE(dark < 0.1f);
    BOOST_REQUIRE(instance.controller()->setParamNormalized(KT_Vst3Ids::kProgramChange, 5.0 / 127.0)
        == kResultOk);
    BOOST_TEST(KT_Relaxed::load(light) == dark);
    instance.render(kBlock, left, right, nullptr, kBlock);
    BOOST_TEST(KT_Relaxed::load(light) > 0.5f);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace Vst3ThreadCases
