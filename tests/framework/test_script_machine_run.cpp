// The expression machine's run loop, its limits, calls of script functions and object access.
#include "tests/framework/ScriptMachineRig.h"
#include "tests/support/TestLog.h"

#include "KantilFrame/Scripts/KT_ScriptAccessor.h"

#include <boost/test/unit_test.hpp>

#include <string>

using ZarnTest::LogCapture;
using ZarnTest::ScriptMachineRig;
using ZarnTest::countOf;

namespace {

/** x = x + 1 as one statement, then a branch back to it: one chain per pass. */
int32_t emitEndlessIncrement(ScriptMachineRig& rig, const KT_ScriptVariable* x)
{
    const auto index = KT_MachineWord::ofInt(x->mIndex);
    const int32_t head = rig.emit(kOpLoadI, 0, 0, index);
    rig.emit(kOpPreIncI, 0);
    rig.emit(kOpStoreI, 0, 0, index);
    rig.endOfLine();
    rig.branchTo(kOpBranch, head);
    return head;
}

} // namespace

BOOST_AUTO_TEST_SUITE(ScriptMachineRun)

BOOST_AUTO_TEST_CASE(EndlessLoopStopsAfterTheChainLimitAndKeepsItsStores)
{
    ScriptMachineRig rig;
    KT_ScriptVariable* x = rig.script->declareVariable("x", kVarInt, 0, 0);
    BOOST_REQUIRE(x);
    rig.beginBlock();
    emitEndlessIncrement(rig, x);
    LogCapture log;
    rig.run();
    BOOST_TEST(log.contains("stopped machine after 100000 instruction chains\n"));
    // Each chain ran one increment; the chain over the limit had already run.
    BOOST_TEST(rig.script->mIntVariables[x->mIndex] == 100001);
    BOOST_TEST(rig.script->InstructionPointer == rig.position);
}

BOOST_AUTO_TEST_CASE(AChainThatNeverEndsIsStoppedByTheStepBudget)
{
    ScriptMachineRig rig;
    rig.script->setStepBudget(5000);
    rig.beginBlock();
    const int32_t head = rig.emit(kOpNop);
    rig.branchTo(kOpBranch, head); // no statement end inside the loop
    LogCapture log;
    rig.run();
    BOOST_TEST(log.contains(
        "stopped machine: the scripts of this preset used up their instruction steps\n"));
    BOOST_TEST(rig.script->getStepsLeft() == 0);
    BOOST_TEST(rig.script->InstructionPointer == rig.position);
}

BOOST_AUTO_TEST_CASE(TheStepBudgetSpansAllBlocksOfARead)
{
    ScriptMachineRig rig;
    KT_ScriptVariable* x = rig.script->declareVariable("x", kVarInt, 0, 0);
    BOOST_REQUIRE(x);
    // Every block alone stays under the chain limit, the read as a whole does not.
    rig.script->setStepBudget(12);
    const auto index = KT_MachineWord::ofInt(x->mIndex);
    auto block = [&] {
        rig.beginBlock();
        rig.emit(kOpLoadI, 0, 0, index);
        rig.emit(kOpPreIncI, 0);
        rig.emit(kOpStoreI, 0, 0, index);
        rig.endOfLine();
        rig.run();
    };
    LogCapture log;
    block();
    block();
    block(); // the 12 steps are spent after three blocks of four
    BOOST_TEST(!log.contains("instruction steps"));
    block();
    block();
    BOOST_TEST(rig.script->mIntVariables[x->mIndex] == 3);
    BOOST_TEST(countOf(log.text(),
                   "stopped machine: the scripts of this preset used up their instruction steps\n")
        == 2);
}

BOOST_AUTO_TEST_CASE(AMissingHandlerStopsTheBlock)
{
    ScriptMachineRig rig;
    rig.beginBlock();
    rig.loadInt(0, 1);
    rig.endOfLine();
    const int32_t hole = rig.emit(kOpNop);
    rig.script->mCode[hole].mHandler = nullptr;
    rig.loadInt(0, 2);
    rig.endOfLine();
    LogCapture log;
    rig.run();
    BOOST_TEST(
        log.contains("stopped machine after missing callback in " + std::to_string(hole) + "\n"));
    BOOST_TEST(rig.i(0) == 1);
    BOOST_TEST(rig.script->InstructionPointer == rig.position);
}

BOOST_AUTO_TEST_CASE(ABranchOutsideTheCodeAreaStopsTheBlock)
{
    ScriptMachineRig rig;
    rig.beginBlock();
    rig.emit(kOpBranch, 0, 0, KT_MachineWord::ofInt(-1000));
    rig.loadInt(0, 5);
    rig.endOfLine();
    LogCapture log;
    rig.run();
    BOOST_TEST(log.contains("stopped machine: branch target outside the code area\n"));
    BOOST_TEST(rig.i(0) == 0);
}

BOOST_AUTO_TEST_CASE(ALongChainRunsWithoutGrowingTheStack)
{
    // One chain through almost the whole code area: the trampoline keeps it flat.
    ScriptMachineRig rig;
    rig.beginBlock();
    while (rig.position < KT_ScriptLimits::kCodeSize - 3)
        rig.emit(kOpPreIncI, 0);
    rig.endOfLine();
    rig.run();
    BOOST_TEST(rig.i(0) == KT_ScriptLimits::kCodeSize - 3);
    BOOST_TEST(rig.script->mChainCount == 1);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ScriptMachineCalls)

namespace {

/**
 * int fact(int n) { if (n < 2) return 1; return n * fact(n - 1); } assembled at the start of
 * the code area; returns the symbol (owned by the caller).
 */
KT_Symbol* assembleFactorial(ScriptMachineRig& rig)
{
    KT_ScriptVariable* n = rig.script->declareVariable("n", kVarInt, 0, 0);
    BOOST_REQUIRE(n);
    auto* symbol = new KT_Symbol("fact", rig.position, 'I');
    symbol->addParameter(n, 'I');
    const auto nIndex = KT_MachineWord::ofInt(n->mIndex);
    rig.emit(kOpLoadI, 0, 0, nIndex);
    rig.loadInt(1, 2);
    rig.emit(kOpLess + kTypesIntInt, 0, 1);
    const int32_t test = rig.position;
    rig.branchTo(kOpBranchFalse, test + 4, 0);
    rig.loadInt(0, 1);
    rig.endOfLine();
    rig.emit(kOpRTS);
    rig.emit(kOpLoadI, 0, 0, nIndex); // the caller's partial result in register 0
    rig.emit(kOpLoadI, 1, 0, nIndex);
    rig.emit(kOpPreDecI, 1);
    rig.call(kOpCallI, 0, 1, symbol, KT_Machine::callScriptFunction);
    rig.emit(kOpMul + kTypesIntInt, 0, 1);
    rig.endOfLine();
    rig.emit(kOpRTS);
    return symbol;
}

} // namespace

BOOST_AUTO_TEST_CASE(RecursionRestoresParametersAndCallerRegisters)
{
    ScriptMachineRig rig;
    std::unique_ptr<KT_Symbol> fact(assembleFactorial(rig));
    KT_ScriptVariable* result = rig.script->declareVariable("result", kVarInt, 0, 0);
    KT_ScriptVariable* keep = rig.script->declareVariable("keep", kVarInt, 0, 0);
    KT_ScriptVariable* n = rig.script->findVariable("n");
    BOOST_REQUIRE(result && keep && n);
    rig.script->mIntVariables[n->mIndex] = 11;

    rig.beginBlock();
    rig.loadInt(0, 77);
    rig.loadInt(1, 88);
    rig.loadInt(2, 99);
    rig.loadInt(3, 5);
    rig.call(kOpCallI, 0, 3, fact.get(), KT_Machine::callScriptFunction);
    rig.emit(kOpStoreI, 3, 0, KT_MachineWord::ofInt(result->mIndex));
    rig.emit(kOpStoreI, 0, 0, KT_MachineWord::ofInt(keep->mIndex));
    rig.endOfLine();
    rig.run();

    BOOST_TEST(rig.script->mIntVariables[result->mIndex] == 120);
    BOOST_TEST(rig.script->mIntVariables[keep->mIndex] == 77);
    BOOST_TEST(rig.i(1) == 88);
    BOOST_TEST(rig.i(2) == 99);
    // the parameter holds its value from before the call again
    BOOST_TEST(rig.script->mIntVariables[n->mIndex] == 11);
    BOOST_TEST(rig.script->mCallDepth == 0);
    BOOST_TEST(rig.script->mSaveIntTop == 0);
}

BOOST_AUTO_TEST_CASE(FloatFunctionTakesFloatAndIntArguments)
{
    // float scale(float x, int k) { return x * k; }
    ScriptMachineRig rig;
    KT_ScriptVariable* x = rig.script->declareVariable("x", kVarFloat, 0, 0);
    KT_ScriptVariable* k = rig.script->declareVariable("k", kVarInt, 0, 0);
    BOOST_REQUIRE(x && k);
    KT_Symbol scale("scale", rig.position, 'F');
    scale.addParameter(x, 'F');
    scale.addParameter(k, 'I');
    rig.emit(kOpLoadF, 0, 0, KT_MachineWord::ofInt(x->mIndex));
    rig.emit(kOpLoadI, 0, 0, KT_MachineWord::ofInt(k->mIndex));
    rig.emit(kOpMul + kTypesFloatInt, 0, 0);
    rig.endOfLine();
    rig.emit(kOpRTS);

    rig.beginBlock();
    rig.loadFloat(0, 10.0f); // caller's partial result below the arguments
    rig.loadFloat(1, 1.5f);
    rig.loadInt(0, 4);
    rig.call(kOpCallF, 1, 0, &scale, KT_Machine::callScriptFunction);
    rig.endOfLine();
    rig.run();
    BOOST_TEST(rig.f(1) == 6.0f);
    BOOST_TEST(rig.f(0) == 10.0f);
}

BOOST_AUTO_TEST_CASE(ADirectBranchOntoRTSReturns)
{
    // int one() { branch straight to the RTS } : the call returns instead of running on.
    ScriptMachineRig rig;
    KT_Symbol one("one", rig.position, 'I');
    rig.loadInt(0, 1);
    rig.branchTo(kOpBranch, rig.position + 2);
    rig.loadInt(0, 2);
    rig.emit(kOpRTS);
    rig.loadInt(0, 3); // must never run
    rig.endOfLine();

    rig.beginBlock();
    rig.call(kOpCallI, 0, 5, &one, KT_Machine::callScriptFunction);
    rig.endOfLine();
    rig.run();
    BOOST_TEST(rig.i(5) == 1);
}

BOOST_AUTO_TEST_CASE(EndlessRecursionIsStoppedAtTheDepthCap)
{
    // int f() { return f(); }
    ScriptMachineRig rig;
    KT_Symbol f("f", rig.position, 'I');
    rig.call(kOpCallI, 0, 0, &f, KT_Machine::callScriptFunction);
    rig.endOfLine();
    rig.emit(kOpRTS);
    KT_ScriptVariable* after = rig.script->declareVariable("after", kVarInt, 0, 0);
    BOOST_REQUIRE(after);

    rig.beginBlock();
    rig.call(kOpCallI, 0, 0, &f, KT_Machine::callScriptFunction);
    rig.endOfLine();
    rig.loadInt(0, 1);
    rig.emit(kOpStoreI, 0, 0, KT_MachineWord::ofInt(after->mIndex));
    rig.endOfLine();
    LogCapture log;
    rig.run();
    BOOST_TEST(log.contains("ERROR: script functions nested deeper than 256 levels\n"));
    BOOST_TEST(log.contains("stopped machine: function calls nested too deep\n"));
    BOOST_TEST(rig.script->mIntVariables[after->mIndex] == 0);
    BOOST_TEST(rig.script->mCallDepth == 0);
    BOOST_TEST(rig.script->mSaveFloatTop == 0);
}

BOOST_AUTO_TEST_CASE(CallsWithManyLiveRegistersStopWhenTheSaveStackIsFull)
{
    // float g(float x) { return g(x); } called with 250 live float registers below the
    // argument: every level saves all of them until the save stack has no room left.
    ScriptMachineRig rig;
    KT_ScriptVariable* x = rig.script->declareVariable("x", kVarFloat, 0, 0);
    BOOST_REQUIRE(x);
    KT_Symbol g("g", rig.position, 'F');
    g.addParameter(x, 'F');
    rig.emit(kOpLoadF, 250, 0, KT_MachineWord::ofInt(x->mIndex));
    rig.call(kOpCallF, 250, 0, &g, KT_Machine::callScriptFunction);
    rig.endOfLine();
    rig.emit(kOpRTS);

    rig.beginBlock();
    rig.loadFloat(0, 3.0f);
    rig.loadFloat(255, 1.0f);
    rig.call(kOpCallF, 255, 0, &g, KT_Machine::callScriptFunction);
    rig.endOfLine();
    LogCapture log;
    rig.run();
    BOOST_TEST(log.contains("stopped machine: no room to save the registers of a function call\n"));
    BOOST_TEST(!log.contains("nested deeper"));
    BOOST_TEST(rig.script->mSaveFloatTop == 0);
    BOOST_TEST(rig.script->mCallDepth == 0);
    BOOST_TEST(rig.f(0) == 3.0f); // the caller's registers came back
    BOOST_TEST(rig.script->mFloatVariables[x->mIndex] == 0.0f); // and the parameter's value
}

BOOST_AUTO_TEST_CASE(AFunctionThatLoopsForeverReturnsAfterTheChainLimit)
{
    ScriptMachineRig rig;
    KT_ScriptVariable* x = rig.script->declareVariable("x", kVarInt, 0, 0);
    BOOST_REQUIRE(x);
    KT_Symbol spin("spin", rig.position, 'I');
    emitEndlessIncrement(rig, x);
    rig.emit(kOpRTS);

    rig.beginBlock();
    rig.call(kOpCallI, 0, 0, &spin, KT_Machine::callScriptFunction);
    rig.endOfLine();
    LogCapture log;
    rig.run();
    BOOST_TEST(log.contains("returning from function after 100000 instruction chains\n"));
    BOOST_TEST(log.contains("stopped machine after 100000 instruction chains\n"));
    BOOST_TEST(rig.script->mIntVariables[x->mIndex] == 100001);
}

BOOST_AUTO_TEST_CASE(UnknownSignatureLettersAreLoggedAndSkipped)
{
    ScriptMachineRig rig;
    KT_Symbol odd("odd", rig.position, 'I');
    odd.addParameter(nullptr, 'C');
    rig.loadInt(0, 6);
    rig.endOfLine();
    rig.emit(kOpRTS);
    rig.beginBlock();
    rig.call(kOpCallI, 0, 2, &odd, KT_Machine::callScriptFunction);
    rig.endOfLine();
    LogCapture log;
    rig.run();
    BOOST_TEST(log.contains("ERROR: unknown ObjFunc Attribute 'C' on execution\n"));
    BOOST_TEST(rig.i(2) == 6);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ScriptMachineObjects)

namespace {

class RecordingProperty : public KTM_ObjectProperty {
public:
    int32_t getInt() override { return mStored + 1000; }
    float getValue() override { return float(mIndexValues[0]) + 0.5f; }
    void setInt(int32_t value) override { mStored = value; }
    void setValue(float value) override { mStoredFloat = value; }
    int32_t mStored = 0;
    float mStoredFloat = 0.f;
};

class RecordingMethod : public KT_AudioObjectMethod {
public:
    float getValue() override { return floatArgument(0) * float(intArgument(1)); }
    int32_t getInt() override { return intArgument(0) + 1; }
};

} // namespace

BOOST_AUTO_TEST_CASE(PropertiesReceiveIndexValuesAndValues)
{
    ScriptMachineRig rig;
    RecordingProperty property;
    property.mIndexRegisters[0] = 4;
    property.mIndexRegisters[2] = 5;
    property.mIndexValues[1] = 77; // a slot without register gets 0
    const auto data = KT_MachineWord::ofPointer(static_cast<KTM_ObjectProperty*>(&property));

    rig.beginBlock();
    rig.loadInt(4, 0x12345);
    rig.loadInt(5, -1);
    rig.emit(kOpLoadObjF, 0, 0, data);
    rig.loadInt(1, 7);
    rig.emit(kOpStoreObjI, 1, 0, data);
    rig.emit(kOpLoadObjI, 2, 0, data);
    rig.loadFloat(3, 2.25f);
    rig.emit(kOpStoreObjF, 3, 0, data);
    rig.emit(kOpLoadObjF, 4, 0, KT_MachineWord {}); // no accessor: 0
    rig.endOfLine();
    rig.run();

    BOOST_TEST(property.mIndexValues[0] == 0x2345); // low 16 bits
    BOOST_TEST(property.mIndexValues[1] == 0);
    BOOST_TEST(property.mIndexValues[2] == 0xFFFF);
    BOOST_TEST(property.indexValue(2) == -1);
    BOOST_TEST(rig.f(0) == float(0x2345) + 0.5f);
    BOOST_TEST(property.mStored == 7);
    BOOST_TEST(rig.i(2) == 1007);
    BOOST_TEST(property.mStoredFloat == 2.25f);
    BOOST_TEST(rig.f(4) == 0.0f);
}

BOOST_AUTO_TEST_CASE(ObjectMethodsTakeArgumentsBySignature)
{
    ScriptMachineRig rig;
    RecordingMethod method;
    method.mResultLetter = 'F';
    std::strcpy(method.mSignature, "FIx");
    method.mSignatureLength = 3;

    rig.beginBlock();
    rig.loadFloat(2, 1.5f);
    rig.loadInt(3, 4);
    rig.call(kOpCallObjF, 2, 3, static_cast<KT_AudioObjectMethod*>(&method),
        KT_Machine::handlerOf(kOpCallObjF));
    rig.endOfLine();
    LogCapture log;
    rig.run();
    BOOST_TEST(rig.f(2) == 6.0f);
    BOOST_TEST(method.floatArgument(0) == 1.5f);
    BOOST_TEST(method.intArgument(1) == 4);
    BOOST_TEST(log.contains("ERROR: unknown ObjFunc Attribute 'x' on execution\n"));
    BOOST_TEST(log.contains("exectuting inst_objectFunc f: 2, i: 3, mode = 'F'\n"));

    method.mResultLetter = 'I';
    std::strcpy(method.mSignature, "i");
    method.mSignatureLength = 1;
    ScriptMachineRig rig2;
    rig2.beginBlock();
    rig2.loadInt(6, 41);
    rig2.call(kOpCallObjI, 0, 6, static_cast<KT_AudioObjectMethod*>(&method),
        KT_Machine::handlerOf(kOpCallObjI));
    rig2.endOfLine();
    rig2.run();
    BOOST_TEST(rig2.i(6) == 42);
}

BOOST_AUTO_TEST_SUITE_END()
