// The threaded cases (tests/support/HostThreadCases.cpp) for the VST2 plug-in: instances made by
// the plug-in host's VST2 side over the library the test host loaded, their engine reached
// through the effect record's object.

#include "tests/vst2/VstTestHost.h"

#include "KT_VST/KT_VST_base.h"
#include "KantilFrame/Base/KT_Types.h"
#include "tests/support/HostFormatCases.h"
#include "tools/pluginhost/PluginLibrary.h"
#include "tools/pluginhost/Vst2Host.h"

#include <boost/test/unit_test.hpp>

#include <memory>
#include <string>

// A namespace of its own: the unity build puts this file beside others with helpers of the same
// names, and the names it takes in stay here.
namespace Vst2ThreadCases {

using namespace ZarnTest::HostCases;

namespace {

class Vst2Format : public HostFormat {
public:
    void prepare() const override { BOOST_REQUIRE(Vst2Test::library() != nullptr); }

    std::unique_ptr<ZarnPluginHost::PluginHost> open(std::string& error) const override
    {
        std::shared_ptr<ZarnPluginHost::PluginLibrary> library
            = ZarnPluginHost::PluginLibrary::open(Vst2Test::libraryFolder() + "Zarn.so", error);
        if (library == nullptr)
            return nullptr;
        auto host = std::make_unique<ZarnPluginHost::Vst2Host>(std::move(library));
        ZarnPluginHost::Setup setup;
        setup.sampleRate = kRate;
        setup.maxBlock = kMaxBlock;
        setup.hostName = "Zarn Test Host";
        // The time requests are answered, as the VST2 test host answers them.
        setup.transport = true;
        if (!host->start(setup, error))
            return nullptr;
        return host;
    }

    KT_AudioMan& engine(ZarnPluginHost::PluginHost& host) const override
    {
        auto* effect
            = static_cast<KT_VstEffect*>(static_cast<ZarnPluginHost::Vst2Host&>(host).effect().object);
        return *static_cast<KT_VST_base*>(effect)->getAudioMan();
    }

    /** Its published index when automatable, else the internal range's. */
    uint32_t idOf(const ::ParameterInfo& info) const override
    {
        return uint32_t(info.hostIndex >= 0 && (info.flags & KT_PF_Automatable) != 0
                ? info.hostIndex
                : KT_VST_base::kInternalIndexBase + info.ParamID);
    }

    /** A parameter set by the host reaches the engine at once. */
    int64_t settleFrames() const override { return 0; }
};

const Vst2Format kVst2;

} // namespace

BOOST_AUTO_TEST_SUITE(Vst2Threads)

const HostCaseRegistration kThreadCases(kVst2, threadCases(), __FILE__, __LINE__);

BOOST_AUTO_TEST_SUITE_END()

} // namespace Vst2ThreadCases
