// Host values through the VST2 adapter's setParameter reach the engine through its one gate: the
// table of cases the audio manager's own call and the VST3 adapter pass too, with each refusal
// logged once for the instance.

#include "tests/vst2/VstTestHost.h"

#include "KT_VST/KT_VST_base.h"
#include "KantilFrame/Base/KT_Types.h"
#include "tests/support/ParameterGateCases.h"

#include <boost/test/unit_test.hpp>

#include <chrono>
#include <string>
#include <thread>

using namespace Vst2Test;

namespace {

using ParameterGate::Refusal;
using ParameterGate::Target;
using ParameterGate::Value;

/** Host index of the internal parameter i. */
constexpr int32_t kGateInternalBase = 10000;

/** The host's normalised value into setParameter; the stored value read from the engine. */
struct Vst2GatePath {
    Instance& instance;
    KT_VstAudioMan& engine;

    const ::ParameterInfo& record(const Target& t)
    {
        const ::ParameterInfo* info = engine.findParameter(t.module, t.parameter);
        BOOST_REQUIRE(info != nullptr);
        return *info;
    }
    /** The published index of an automatable parameter, else its internal one. */
    int32_t hostIndex(const Target& t)
    {
        const ::ParameterInfo& r = record(t);
        return (r.flags & KT_PF_Automatable) != 0 && r.hostIndex >= 0
            ? r.hostIndex
            : kGateInternalBase + r.ParamID;
    }
    void start(const Target& t, const Value& v) { instance.set(hostIndex(t), float(v.normalized)); }
    void set(const Target& t, const Value& v, Refusal) { start(t, v); }
    float stored(const Target& t) { return engine.getParameterValue(record(t).ParamID, false); }
};

KT_VstAudioMan& engineOf(Instance& instance)
{
    auto* effect = static_cast<KT_VstEffect*>(instance.effect()->object);
    return *static_cast<KT_VST_base*>(effect)->getAudioMan();
}

} // namespace

BOOST_AUTO_TEST_SUITE(Vst2ParameterGate)

BOOST_AUTO_TEST_CASE(host_values_pass_the_engine_gate)
{
    Instance instance;
    const size_t logged = pluginLogText().size();
    Vst2GatePath path { instance, engineOf(instance) };
    ParameterGate::runCases(path);
    // The refusals reach the log when the instance's timer drains the real-time queue.
    std::string log;
    for (int k = 0; k < 150 && !ParameterGate::holdsRefusals(log); ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        instance.dispatch(KT_Vst::kEffIdle);
        log = pluginLogText().substr(logged);
    }
    ParameterGate::checkRefusalsLoggedOnce(log);
}

BOOST_AUTO_TEST_SUITE_END()
