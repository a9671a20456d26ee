// The audio manager's own call into the gate of a parameter value: the table of cases that the
// VST2 and VST3 adapters pass too, what the gate answers for each, and each refusal logged once
// for the instance.

#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "tests/instrument/EngagedZarn.h"
#include "tests/support/ParameterGateCases.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

namespace {

using ParameterGate::Refusal;
using ParameterGate::Target;
using ParameterGate::Value;

/** The plain value straight into the audio manager, the gate's answer checked. */
struct DirectGatePath {
    ZarnTest::EngagedZarn& zarn;

    KT_ParameterAccess::Gate pass(const Target& t, const Value& v)
    {
        return zarn.am->parameterAccess().setParameterValue(
            zarn.id(t.module, t.parameter), v.plain, false);
    }
    void start(const Target& t, const Value& v) { pass(t, v); }
    void set(const Target& t, const Value& v, Refusal refusal)
    {
        using Gate = KT_ParameterAccess::Gate;
        const Gate expected = refusal == Refusal::NonFinite ? Gate::NonFinite
            : refusal == Refusal::Meter                     ? Gate::Meter
                                                            : Gate::Written;
        BOOST_TEST(int(pass(t, v)) == int(expected));
    }
    float stored(const Target& t) { return zarn.get(t.module, t.parameter); }
};

} // namespace

BOOST_AUTO_TEST_SUITE(ParameterGateDirect)

BOOST_AUTO_TEST_CASE(values_pass_the_gate_as_through_the_adapters)
{
    ZarnTest::EngagedZarn zarn;
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    DirectGatePath path { zarn };
    ParameterGate::runCases(path);
    KT_RTLog::drain();
    ParameterGate::checkRefusalsLoggedOnce(log.text());
}

BOOST_AUTO_TEST_SUITE_END()
