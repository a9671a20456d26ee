// The expression machine's instructions, run as small hand-assembled programs.
#include "tests/framework/ScriptMachineRig.h"
#include "tests/support/TestLog.h"
#include "tests/support/TestNumbers.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using ZarnTest::ScriptMachineRig;

namespace {

using TestNumbers::kNaN;
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

/** One binary row: operands by row type, expected result in the left operand's type. */
struct BinaryCase {
    const char* name; // the row's table name
    float leftF, rightF;
    int32_t leftI, rightI;
    double expected;
};

std::ostream& operator<<(std::ostream& out, const BinaryCase& c)
{
    return out << c.name;
}

int32_t opcodeNamed(const char* name)
{
    for (const KT_MachineInstructionInfo& row : kMachineInstructionTable) {
        if (row.opcode >= 0 && std::strcmp(row.name, name) == 0)
            return row.opcode;
    }
    return -1;
}

/** Runs load, load, op on registers 3 and 4 (left in 3) and returns register 3 of the left type. */
double runBinary(const BinaryCase& c)
{
    const int32_t op = opcodeNamed(c.name);
    BOOST_REQUIRE(op >= 0);
    const int32_t types = op < kOpPostIncF ? (op - kOpMul) % 4 : (op - kOpAssign) % 4;
    const bool leftInt = types == kTypesIntInt || types == kTypesIntFloat;
    const bool rightInt = types == kTypesIntInt || types == kTypesFloatInt;
    ScriptMachineRig rig;
    rig.beginBlock();
    leftInt ? rig.loadInt(3, c.leftI) : rig.loadFloat(3, c.leftF);
    rightInt ? rig.loadInt(4, c.rightI) : rig.loadFloat(4, c.rightF);
    rig.emit(op, 3, 4);
    rig.endOfLine();
    rig.run();
    return leftInt ? double(rig.i(3)) : double(rig.f(3));
}

const std::vector<BinaryCase> kBinaryCases = {
    // arithmetic; a mixed row converts the right operand to the left operand's type
    { "f+f", 1.5f, 2.25f, 0, 0, 3.75 },
    { "i+i", 0, 0, kIntMax, 1, double(kIntMin) },
    { "f+i", 2.7f, 0, 0, 1, double(2.7f + 1.0f) },
    { "i+f", 0, 2.7f, 1, 0, 3 },
    { "f-f", 1.0f, 0.25f, 0, 0, 0.75 },
    { "i-i", 0, 0, kIntMin, 1, double(kIntMax) },
    { "i-f", 0, 0.9f, 5, 0, 5 },
    { "f*f", 1.5f, -2.0f, 0, 0, -3.0 },
    { "i*i", 0, 0, 65536, 65536, 0 },
    { "f/f", 1.0f, 4.0f, 0, 0, 0.25 },
    { "f/f", 1.0f, 0.0f, 0, 0, std::numeric_limits<double>::infinity() },
    { "i/i", 0, 0, 7, -2, -3 },
    { "i/i", 0, 0, -7, 2, -3 },
    { "i/i", 0, 0, 7, 0, 0 },
    { "i/i", 0, 0, kIntMin, -1, double(kIntMin) },
    { "i/f", 0, 0.5f, 7, 0, 0 },
    { "f/i", 7.0f, 0, 0, 2, 3.5 },
    { "i mod i", 0, 0, -7, 3, -1 },
    { "i mod i", 0, 0, 7, -3, 1 },
    { "i mod i", 0, 0, 7, 0, 0 },
    { "i mod i", 0, 0, kIntMin, -1, 0 },
    { "f mod f", 7.9f, 3.2f, 0, 0, 1.0 },
    { "f mod i", -7.9f, 0, 0, 3, -1.0 },
    { "f mod f", 5.0f, 0.5f, 0, 0, 0.0 },
    // shifts: ints, count modulo 32, ">>" keeps the sign
    { "f >> i", -8.0f, 0, 0, 1, -4.0 },
    { "i << i", 0, 0, 1, 33, 2 },
    { "i >> i", 0, 0, -8, 1, -4 },
    { "i << i", 0, 0, -1, 31, double(kIntMin) },
    { "f << f", 1.9f, 2.9f, 0, 0, 4.0 },
    // comparisons in the left operand's type
    { "i < f", 0, 1.5f, 1, 0, 0 },
    { "f < i", 1.0f, 0, 0, 2, 1.0 },
    { "f < f", kNaN, 1.0f, 0, 0, 0.0 },
    { "f == f", kNaN, kNaN, 0, 0, 0.0 },
    { "f != f", kNaN, kNaN, 0, 0, 1.0 },
    { "f == i", 2.0f, 0, 0, 2, 1.0 },
    { "i <= i", 0, 0, 3, 3, 1 },
    { "i > i", 0, 0, 3, 3, 0 },
    { "f >= f", 3.0f, 3.0f, 0, 0, 1.0 },
    { "i != i", 0, 0, 3, 4, 1 },
    // bitwise on truncated ints
    { "i & i", 0, 0, 12, 10, 8 },
    { "i ^ i", 0, 0, 12, 10, 6 },
    { "i | i", 0, 0, 12, 10, 14 },
    { "f | f", 1.9f, 2.2f, 0, 0, 3.0 },
    { "i & f", 0, 6.9f, 7, 0, 6 },
    // logic: a NaN counts as non-zero
    { "f && f", kNaN, 1.0f, 0, 0, 1.0 },
    { "f && i", 0.5f, 0, 0, 0, 0.0 },
    { "i || i", 0, 0, 0, 0, 0 },
    { "f || f", 0.0f, -0.5f, 0, 0, 1.0 },
    // compound assignments use their operator's handler
    { "f += i", 1.5f, 0, 0, 2, 3.5 },
    { "i -= i", 0, 0, 10, 3, 7 },
    { "i *= f", 0, 2.9f, 3, 0, 6 },
    { "f /= f", 9.0f, 2.0f, 0, 0, 4.5 },
    { "i mod= i", 0, 0, 10, 4, 2 },
    { "i &= i", 0, 0, 6, 3, 2 },
    { "i |= i", 0, 0, 6, 3, 7 },
    { "i ^= i", 0, 0, 6, 3, 5 },
    { "i <<= i", 0, 0, 3, 2, 12 },
    { "i >>= i", 0, 0, -12, 2, -3 },
    // plain assignments are moves with conversion to the target's type
    { "i = f", 0, -2.9f, 0, 0, -2 },
    { "f = i", 0, 0, 0, 7, 7.0 },
};

} // namespace

BOOST_AUTO_TEST_SUITE(ScriptMachineOps)

BOOST_DATA_TEST_CASE(BinaryRowsFollowTheirFormulas, boost::unit_test::data::make(kBinaryCases), c)
{
    const double result = runBinary(c);
    if (std::isinf(c.expected))
        BOOST_TEST(result == c.expected);
    else
        BOOST_TEST(result == c.expected, boost::test_tools::tolerance(1e-6));
}

BOOST_AUTO_TEST_CASE(UnaryOperationsAndMoves)
{
    ScriptMachineRig rig;
    rig.beginBlock();
    rig.loadFloat(0, 0.0f);
    rig.emit(kOpNegF, 0); // -0.0
    rig.loadFloat(1, 0.5f);
    rig.emit(kOpNotF, 1); // truth test: 1.0
    rig.loadFloat(2, kNaN);
    rig.emit(kOpNotF, 2); // NaN counts as non-zero: 1.0
    rig.loadFloat(3, 0.0f);
    rig.emit(kOpNotF, 3); // 0.0
    rig.loadFloat(4, 5.7f);
    rig.emit(kOpComplF, 4); // ~5 = -6
    rig.loadInt(0, 0);
    rig.emit(kOpNotI, 0); // 1
    rig.loadInt(1, 9);
    rig.emit(kOpNotI, 1); // 0
    rig.loadInt(2, kIntMin);
    rig.emit(kOpNegI, 2); // wraps to itself
    rig.loadInt(3, 5);
    rig.emit(kOpComplI, 3); // -6
    rig.loadFloat(5, 2.5f);
    rig.emit(kOpPreIncF, 5); // 3.5
    rig.emit(kOpPostDecF, 5); // 2.5
    rig.loadInt(4, kIntMax);
    rig.emit(kOpPostIncI, 4); // wraps
    rig.loadInt(5, 3);
    rig.emit(kOpPreDecI, 5); // 2
    rig.loadFloat(6, -2.9f);
    rig.emit(kOpMoveIF, 6, 6); // int 6 = -2
    rig.loadFloat(7, 3e10f);
    rig.emit(kOpMoveIF, 7, 7); // saturates
    rig.loadFloat(8, kNaN);
    rig.emit(kOpMoveIF, 8, 8); // 0
    rig.loadInt(9, -7);
    rig.emit(kOpMoveFI, 9, 9); // float 9 = -7
    rig.emit(kOpMoveFF, 10, 5);
    rig.emit(kOpMoveII, 10, 3);
    rig.endOfLine();
    rig.run();

    BOOST_TEST(rig.f(0) == 0.0f);
    BOOST_TEST(std::signbit(rig.f(0)));
    BOOST_TEST(rig.f(1) == 1.0f);
    BOOST_TEST(rig.f(2) == 1.0f);
    BOOST_TEST(rig.f(3) == 0.0f);
    BOOST_TEST(rig.f(4) == -6.0f);
    BOOST_TEST(rig.i(0) == 1);
    BOOST_TEST(rig.i(1) == 0);
    BOOST_TEST(rig.i(2) == kIntMin);
    BOOST_TEST(rig.i(3) == -6);
    BOOST_TEST(rig.f(5) == 2.5f);
    BOOST_TEST(rig.i(4) == kIntMin);
    BOOST_TEST(rig.i(5) == 2);
    BOOST_TEST(rig.i(6) == -2);
    BOOST_TEST(rig.i(7) == kIntMax);
    BOOST_TEST(rig.i(8) == 0);
    BOOST_TEST(rig.f(9) == -7.0f);
    BOOST_TEST(rig.f(10) == 2.5f);
    BOOST_TEST(rig.i(10) == -6);
}

BOOST_AUTO_TEST_CASE(LoadsAndStoresOfVariablesAndElements)
{
    ScriptMachineRig rig;
    KT_PScript& s = *rig.script;
    KT_ScriptVariable* x = s.declareVariable("x", kVarFloat, 0, 0);
    KT_ScriptVariable* n = s.declareVariable("n", kVarInt, 0, 0);
    KT_ScriptVariable* fa = s.declareVariable("fa", kVarFloat, 3, 0);
    KT_ScriptVariable* ia = s.declareVariable("ia", kVarInt, 2, 0);
    BOOST_REQUIRE(x && n && fa && ia);
    BOOST_TEST(fa->mType == int32_t(kVarFloatArray));
    s.floatArray(fa->mIndex)[2] = 4.5f;
    s.intArray(ia->mIndex)[1] = 42;

    const auto index = [](const KT_ScriptVariable* v) { return KT_MachineWord::ofInt(v->mIndex); };
    rig.beginBlock();
    rig.loadFloat(0, 1.25f);
    rig.emit(kOpStoreF, 0, 0, index(x));
    rig.loadInt(0, -3);
    rig.emit(kOpStoreI, 0, 0, index(n));
    rig.emit(kOpLoadF, 1, 0, index(x));
    rig.emit(kOpLoadI, 1, 0, index(n));
    // element 2 in, element -1 and element 3 (the length) out of range
    rig.loadInt(2, 2);
    rig.loadInt(3, -1);
    rig.loadInt(4, 3);
    rig.emit(kOpLoadFArray, 2, 2, index(fa));
    rig.loadFloat(3, 9.0f);
    rig.emit(kOpLoadFArray, 3, 3, index(fa));
    rig.loadFloat(4, 9.0f);
    rig.emit(kOpLoadFArray, 4, 4, index(fa));
    rig.loadFloat(5, 7.5f);
    rig.emit(kOpStoreFArray, 5, 3, index(fa)); // nothing stored
    rig.emit(kOpStoreFArray, 5, 4, index(fa)); // nothing stored
    rig.loadInt(5, 0);
    rig.emit(kOpStoreFArray, 5, 5, index(fa)); // element 0 = 7.5
    rig.loadInt(6, 1);
    rig.emit(kOpLoadIArray, 7, 6, index(ia));
    rig.emit(kOpLoadIArray, 8, 4, index(ia)); // out: 0
    rig.loadInt(9, 99);
    rig.emit(kOpStoreIArray, 9, 3, index(ia)); // nothing stored
    rig.emit(kOpStoreIArray, 9, 5, index(ia)); // element 0 = 99
    // a storage index that names no array loads 0 and stores nothing
    rig.loadFloat(10, 3.0f);
    rig.emit(kOpLoadFArray, 10, 5, KT_MachineWord::ofInt(15));
    rig.emit(kOpStoreF, 10, 0, KT_MachineWord::ofInt(-1));
    rig.endOfLine();
    rig.run();

    BOOST_TEST(s.mFloatVariables[x->mIndex] == 1.25f);
    BOOST_TEST(s.mIntVariables[n->mIndex] == -3);
    BOOST_TEST(rig.f(1) == 1.25f);
    BOOST_TEST(rig.i(1) == -3);
    BOOST_TEST(rig.f(2) == 4.5f);
    BOOST_TEST(rig.f(3) == 0.0f);
    BOOST_TEST(rig.f(4) == 0.0f);
    const float* fdata = s.floatArray(fa->mIndex);
    BOOST_TEST(fdata[0] == 7.5f);
    BOOST_TEST(fdata[1] == 0.0f);
    BOOST_TEST(fdata[2] == 4.5f);
    BOOST_TEST(rig.i(7) == 42);
    BOOST_TEST(rig.i(8) == 0);
    const int32_t* idata = s.intArray(ia->mIndex);
    BOOST_TEST(idata[0] == 99);
    BOOST_TEST(idata[1] == 42);
    BOOST_TEST(rig.f(10) == 0.0f);
}

BOOST_AUTO_TEST_CASE(ConstantLoadsKeepTheirBits)
{
    ScriptMachineRig rig;
    rig.beginBlock();
    rig.loadFloat(0, -0.0f);
    rig.loadFloat(1, 1e-40f); // a denormal stays as it is
    rig.loadInt(0, kIntMin);
    rig.endOfLine();
    rig.run();
    BOOST_TEST(std::signbit(rig.f(0)));
    BOOST_TEST(rig.f(1) == 1e-40f);
    BOOST_TEST(rig.i(0) == kIntMin);
}

BOOST_AUTO_TEST_CASE(ConditionalBranches)
{
    // c = 0: "branch not equal/false" is taken, "branch equal/true" is not; the instruction
    // after a branch that is not taken runs exactly once.
    ScriptMachineRig rig;
    rig.beginBlock();
    rig.loadInt(0, 0); // c
    rig.loadInt(1, 0); // counter
    rig.loadInt(2, 1); // step
    rig.branchTo(kOpBranchTrue, 100, 0); // not taken
    rig.emit(kOpAdd + kTypesIntInt, 1, 2);
    const int32_t skip = rig.position;
    rig.branchTo(kOpBranchFalse, skip + 2, 0); // taken: over the next add
    rig.emit(kOpAdd + kTypesIntInt, 1, 2);
    rig.loadInt(0, 5);
    const int32_t take = rig.position;
    rig.branchTo(kOpBranchTrue, take + 2, 0); // taken
    rig.emit(kOpAdd + kTypesIntInt, 1, 2);
    rig.branchTo(kOpBranchFalse, 100, 0); // not taken
    rig.emit(kOpAdd + kTypesIntInt, 1, 2);
    rig.emit(kOpNop);
    rig.branchTo(kOpJump, rig.position + 2);
    rig.emit(kOpAdd + kTypesIntInt, 1, 2);
    rig.endOfLine();
    rig.run();
    BOOST_TEST(rig.i(1) == 2);
    BOOST_TEST(rig.script->mChainCount == 1);
}

BOOST_AUTO_TEST_CASE(ReturnAtOnceRowsEndTheChain)
{
    // "?" ends a chain like "end of line"; the run loop goes on behind it.
    ScriptMachineRig rig;
    rig.beginBlock();
    rig.loadInt(0, 1);
    rig.emit(kOpConditional + kTypesIntInt, 0, 0);
    rig.loadInt(0, 2);
    rig.emit(kOpDone);
    rig.loadInt(1, 3);
    rig.endOfLine();
    rig.run();
    BOOST_TEST(rig.i(0) == 2);
    BOOST_TEST(rig.i(1) == 3);
    BOOST_TEST(rig.script->mChainCount == 3);
    BOOST_TEST(rig.script->InstructionPointer == rig.position);
}

BOOST_AUTO_TEST_SUITE_END()
