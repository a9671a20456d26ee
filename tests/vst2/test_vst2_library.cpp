// The plug-in library as a host finds it: its exports, its entry and the effect record.

#include "tests/vst2/VstTestHost.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <chrono>
#include <dlfcn.h>
#include <string>
#include <thread>

namespace bdata = boost::unit_test::data;
using namespace Vst2Test;

namespace {

intptr_t noVst2Host(KT_Vst::Effect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return 0; // answers 0 to the version query too
}

struct Export {
    const char* name;
    bool present;
};
std::ostream& operator<<(std::ostream& os, const Export& e)
{
    return os << e.name;
}
const Export kExports[] = {
    { "VSTPluginMain", true },
    { "InitDll", true },
    { "ExitDll", true },
    { "getBuildNo", true },
    { "getPlugName", true },
    { "_ZN11KT_VST_base20processReplacing7114EPPfS1_i", true },
    // Linux hosts take an exported main for the legacy entry.
    { "main", false },
    // The library's own machinery stays inside.
    { "_ZN13KT_AudioMan6renderEv", false },
    { "_ZN6KT_STD10debugPrintEPKcz", false },
};

} // namespace

BOOST_AUTO_TEST_SUITE(Vst2Library)

BOOST_DATA_TEST_CASE(exports_only_the_entries, bdata::make(kExports), e)
{
    BOOST_TEST((::dlsym(library(), e.name) != nullptr) == e.present);
}

BOOST_AUTO_TEST_CASE(build_number_and_module_hooks)
{
    auto getBuildNo = reinterpret_cast<int32_t (*)()>(::dlsym(library(), "getBuildNo"));
    auto initDll = reinterpret_cast<bool (*)()>(::dlsym(library(), "InitDll"));
    auto exitDll = reinterpret_cast<bool (*)()>(::dlsym(library(), "ExitDll"));
    BOOST_REQUIRE(getBuildNo && initDll && exitDll);
    BOOST_TEST(getBuildNo() == 7114);
    BOOST_TEST(initDll());
    BOOST_TEST(exitDll());
}

BOOST_AUTO_TEST_CASE(no_instance_for_a_host_that_is_not_vst2)
{
    resetHost();
    BOOST_TEST(entry()(&noVst2Host) == nullptr);
    BOOST_TEST(entry()(nullptr) == nullptr);
}

BOOST_AUTO_TEST_CASE(effect_record)
{
    Instance instance;
    const KT_Vst::Effect& e = *instance.effect();
    BOOST_TEST(e.magic == KT_Vst::kEffectMagic);
    BOOST_TEST(e.uniqueId == KT_Vst::fourCharacters('Z', 'a', 'R', 'n'));
    BOOST_TEST(e.flags
        == (KT_Vst::kFlagHasEditor | KT_Vst::kFlagCanReplacing | KT_Vst::kFlagProgramChunks
            | KT_Vst::kFlagIsSynth));
    BOOST_TEST(e.numInputs == 0);
    BOOST_TEST(e.numOutputs == 2);
    BOOST_TEST(e.numPrograms == 1);
    BOOST_TEST(e.numParams > 0);
    // The render entry's 16-frame base-latency buffer.
    BOOST_TEST(e.initialDelay == 16);
    BOOST_TEST(e.version == 0x10403);
    BOOST_TEST(e.processReplacing != nullptr);
    BOOST_TEST(e.dispatcher != nullptr);
}

BOOST_AUTO_TEST_CASE(two_instances_share_no_state)
{
    Instance a;
    Instance b;
    BOOST_TEST(a.effect() != b.effect());
    BOOST_TEST(a.effect()->object != b.effect()->object);
    // A value set in one instance stays there.
    const float before = b.get(0);
    a.set(0, before > 0.5f ? 0.f : 1.f);
    BOOST_TEST(a.get(0) != before);
    BOOST_TEST(b.get(0) == before);
}

BOOST_AUTO_TEST_CASE(data_folder_beside_the_library)
{
    Instance instance;
    const std::string log = pluginLogText();
    BOOST_TEST(log.find("HERE WE GO: " + libraryFolder() + "Zarn.data") != std::string::npos);
}

BOOST_AUTO_TEST_CASE(the_host_is_called_only_from_its_own_threads)
{
    Instance instance;
    std::vector<float> left, right;
    instance.send({ { 0x90, 60, 100, 0 } });
    // The instance's 50 ms timer runs on a thread of its own meanwhile.
    for (int k = 0; k < 10; ++k) {
        instance.render(2400, left, right);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        instance.dispatch(KT_Vst::kEffEditIdle);
    }
    BOOST_TEST(host().foreignThreadCalls.load() == 0);
}

BOOST_AUTO_TEST_SUITE_END()
