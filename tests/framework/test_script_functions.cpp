// The built-in functions of scripts against their formulas, called as the compiler calls them.
#include "tests/framework/ScriptMachineRig.h"
#include "tests/support/TestLog.h"

#include "KantilFrame/Math/KT_Random.h"
#include "tests/support/TestNumbers.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using ZarnTest::builtIn;
using ZarnTest::LogCapture;
using ZarnTest::ScriptMachineRig;

namespace {

struct FunctionCase {
    const char* name;
    std::vector<float> arguments;
    double expected;
};

std::ostream& operator<<(std::ostream& out, const FunctionCase& c)
{
    out << c.name << "(";
    for (float a : c.arguments)
        out << a << " ";
    return out << ")";
}

/** Loads the float arguments into registers A, A+1, ... and calls the built-in there. */
float callBuiltIn(const char* name, const std::vector<float>& arguments, int32_t a = 6)
{
    const KT_MachineFunction* row = builtIn(name);
    BOOST_REQUIRE(row);
    ScriptMachineRig rig;
    rig.beginBlock();
    for (size_t k = 0; k < arguments.size(); ++k)
        rig.loadFloat(a + int32_t(k), arguments[k]);
    rig.call(kOpCallF, a, 0, row, row->handler);
    rig.endOfLine();
    rig.run();
    return rig.f(a);
}

using TestNumbers::kPi;

const std::vector<FunctionCase> kFunctionCases = {
    { "abs", { -2.5f }, 2.5 },
    { "atan", { 1.0f }, kPi / 4 },
    { "cos", { 0.0f }, 1.0 },
    { "cos", { float(kPi) }, -1.0 },
    { "clamp", { 5.0f, 2.0f }, 2.0 },
    { "clamp", { -5.0f, 2.0f }, -2.0 },
    { "clamp", { 1.5f, 2.0f }, 1.5 },
    { "clamp", { 7.0f, -1.0f }, 1.0 },
    { "clamp", { -7.0f, -1.0f }, 1.0 },
    { "clamp", { 0.0f, -1.0f }, 1.0 },
    { "ln", { float(std::exp(1.0)) }, 1.0 },
    { "log2", { 8.0f }, 3.0 },
    { "log10", { 1000.0f }, 3.0 },
    { "max", { 2.0f, -3.0f }, 2.0 },
    { "min", { 2.0f, -3.0f }, -3.0 },
    { "pow", { 2.0f, 10.0f }, 1024.0 },
    { "pow", { 9.0f, 0.5f }, 3.0 },
    { "pow2", { 3.0f }, 8.0 },
    { "pow2", { -1.0f }, 0.5 },
    { "sin", { float(kPi / 2) }, 1.0 },
    { "sqrt", { 9.0f }, 3.0 },
    { "sqrt", { -4.0f }, 0.0 },
    { "tan", { float(kPi / 4) }, 1.0 },
    { "tanh", { 0.5f }, std::tanh(0.5) },
};

} // namespace

BOOST_AUTO_TEST_SUITE(ScriptBuiltInFunctions)

BOOST_AUTO_TEST_CASE(TheTableHoldsSeventeenFunctionsAndAnEndRow)
{
    const char* names[] = { "abs", "atan", "cos", "clamp", "ln", "log2", "log10", "max", "min",
        "pow", "pow2", "rand", "sin", "sqrt", "tan", "tanh", "paramTest" };
    for (int32_t k = 0; k < kNumMachineFunctions; ++k) {
        const KT_MachineFunction& row = kMachineFunctionTable[k];
        BOOST_TEST(std::string(row.name) == names[k]);
        BOOST_TEST(row.handler != nullptr);
        BOOST_TEST(row.symbol == nullptr);
        BOOST_TEST(row.signatureLength == int64_t(std::string(row.signature).size()));
        BOOST_TEST(row.signature[0] == 'F');
    }
    BOOST_TEST(std::string(kMachineFunctionTable[3].signature) == "FFF");
    BOOST_TEST(std::string(kMachineFunctionTable[16].signature) == "FFIFIIF");
    BOOST_TEST(std::string(kMachineFunctionTable[kNumMachineFunctions].name) == "!");
    BOOST_TEST(kMachineFunctionTable[kNumMachineFunctions].handler == nullptr);
}

BOOST_DATA_TEST_CASE(BuiltInsFollowTheirFormulas, boost::unit_test::data::make(kFunctionCases), c)
{
    const float result = callBuiltIn(c.name, c.arguments);
    BOOST_TEST(double(result) == c.expected, boost::test_tools::tolerance(2e-6));
    if (c.expected == 0.0)
        BOOST_TEST(result == 0.0f);
}

BOOST_AUTO_TEST_CASE(BuiltInsLeaveOtherRegistersAlone)
{
    const KT_MachineFunction* max = builtIn("max");
    BOOST_REQUIRE(max);
    ScriptMachineRig rig;
    rig.beginBlock();
    rig.loadFloat(0, 11.0f);
    rig.loadFloat(1, 1.0f);
    rig.loadFloat(2, 4.0f);
    rig.loadFloat(3, 12.0f);
    rig.call(kOpCallF, 1, 0, max, max->handler);
    rig.endOfLine();
    rig.run();
    BOOST_TEST(rig.f(0) == 11.0f);
    BOOST_TEST(rig.f(1) == 4.0f);
    BOOST_TEST(rig.f(2) == 4.0f);
    BOOST_TEST(rig.f(3) == 12.0f);
}

BOOST_AUTO_TEST_CASE(RandDrawsFromTheProcessWideSequenceAcrossContexts)
{
    const KT_RandomSequence saved = KT_RandomSequence::getSharedState();
    KT_RandomSequence::setSharedState(KT_RandomSequence {});
    KT_RandomSequence expected;
    const float first = 2.0f + expected.drawUnit() * (4.0f - 2.0f);
    const float second = 2.0f + expected.drawUnit() * (4.0f - 2.0f);

    // Two contexts, one sequence: the second context gets the next draw.
    const float a = callBuiltIn("rand", { 2.0f, 4.0f });
    const float b = callBuiltIn("rand", { 2.0f, 4.0f });
    BOOST_TEST(a == first);
    BOOST_TEST(b == second);
    BOOST_TEST(a != b);
    for (int k = 0; k < 200; ++k) {
        const float r = callBuiltIn("rand", { 2.0f, 4.0f });
        BOOST_TEST((r >= 2.0f && r < 4.0f));
    }
    KT_RandomSequence::setSharedState(saved);
}

BOOST_AUTO_TEST_CASE(ParamTestLogsItsArgumentsInSignatureOrder)
{
    const KT_MachineFunction* row = builtIn("paramTest");
    BOOST_REQUIRE(row);
    ScriptMachineRig rig;
    rig.beginBlock();
    rig.loadFloat(2, 1.5f);
    rig.loadFloat(3, 3.5f);
    rig.loadFloat(4, 6.5f);
    rig.loadInt(5, 2);
    rig.loadInt(6, 4);
    rig.loadInt(7, 5);
    rig.call(kOpCallF, 2, 5, row, row->handler);
    rig.endOfLine();
    LogCapture log;
    rig.run();
    BOOST_TEST(log.contains("paramTest( 1.50, 2, 3.50, 4, 5, 6.50 )\n"));
    BOOST_TEST(rig.f(2) == 1.5f);
}

BOOST_AUTO_TEST_SUITE_END()
