// Host values through the VST3 adapter, by the controller's setParamNormalized and as parameter
// changes of a process call, reach the engine through its one gate: the table of cases the audio
// manager's own call and the VST2 adapter pass too, with each refusal logged once for the
// instance.

#include "tests/vst3/Vst3TestHost.h"

#include "KT_VST3/KT_VST3_Processor.h"
#include "KT_VST3/KT_Vst3Parameter.h"
#include "KantilFrame/Base/KT_Types.h"
#include "tests/support/ParameterGateCases.h"

#include <boost/test/unit_test.hpp>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace KT_Vst3;
using namespace Vst3Test;

namespace {

using ParameterGate::Refusal;
using ParameterGate::Target;
using ParameterGate::Value;

/** What both VST3 paths share: the host's ID of a parameter and the engine's stored value. */
struct Vst3GateEngine {
    Instance& instance;

    KT_Vst3AudioMan& engine() { return *instance.object()->getAudioMan(); }
    const ::ParameterInfo& record(const Target& t)
    {
        const ::ParameterInfo* info = engine().findParameter(t.module, t.parameter);
        BOOST_REQUIRE(info != nullptr);
        return *info;
    }
    /** The ID the host knows the parameter by (published index, else 100000 + internal). */
    ParamID id(const Target& t) { return KT_Vst3Parameter(record(t)).getId(); }
    float stored(const Target& t) { return engine().getParameterValue(record(t).ParamID, false); }
};

/** The controller's setParamNormalized, with its result code checked. */
struct Vst3ControllerPath : Vst3GateEngine {
    void start(const Target& t, const Value& v)
    {
        BOOST_TEST(instance.controller()->setParamNormalized(id(t), v.normalized) == kResultOk);
    }
    void set(const Target& t, const Value& v, Refusal refusal)
    {
        const tresult expected = refusal == Refusal::NonFinite ? kInvalidArgument : kResultOk;
        BOOST_TEST(instance.controller()->setParamNormalized(id(t), v.normalized) == expected);
    }
};

/** One point at the start of a process call's block. */
struct Vst3ProcessPath : Vst3GateEngine {
    void start(const Target& t, const Value& v)
    {
        ParameterChanges changes;
        BOOST_REQUIRE(changes.add(id(t), 0, v.normalized));
        std::vector<float> left(64), right(64);
        BOOST_TEST(instance.process(64, left.data(), right.data(), nullptr, &changes) == kResultOk);
    }
    void set(const Target& t, const Value& v, Refusal) { start(t, v); }
};

/** The instance's log from `logged` on, once the timer has drained the refusals into it. */
std::string refusalLog(size_t logged)
{
    std::string log;
    for (int k = 0; k < 150 && !ParameterGate::holdsRefusals(log); ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        log = pluginLogText().substr(logged);
    }
    return log;
}

} // namespace

BOOST_AUTO_TEST_SUITE(Vst3ParameterGate)

BOOST_AUTO_TEST_CASE(controller_values_pass_the_engine_gate)
{
    Instance instance;
    const size_t logged = pluginLogText().size();
    Vst3ControllerPath path { { instance } };
    ParameterGate::runCases(path);
    ParameterGate::checkRefusalsLoggedOnce(refusalLog(logged));
}

BOOST_AUTO_TEST_CASE(automation_points_pass_the_engine_gate)
{
    Instance instance;
    const size_t logged = pluginLogText().size();
    Vst3ProcessPath path { { instance } };
    ParameterGate::runCases(path);
    ParameterGate::checkRefusalsLoggedOnce(refusalLog(logged));
}

BOOST_AUTO_TEST_SUITE_END()
