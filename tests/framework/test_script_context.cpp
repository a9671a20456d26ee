// The script context's storage: declarations and their caps, scopes, the variable dump and the
// instruction table the compiler reads.
#include "tests/framework/ScriptMachineRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <string>

using ZarnTest::LogCapture;
using ZarnTest::ScriptMachineRig;

BOOST_AUTO_TEST_SUITE(ScriptContext)

BOOST_AUTO_TEST_CASE(DeclarationsGetStorageZeroedAndAreFoundByName)
{
    ScriptMachineRig rig;
    KT_PScript& s = *rig.script;
    s.mFloatVariables[0] = 9.0f;
    KT_ScriptVariable* x = s.declareVariable("x", kVarFloat, 0, 0);
    KT_ScriptVariable* y = s.declareVariable("y", kVarFloat, 0, 0);
    KT_ScriptVariable* n = s.declareVariable("n", kVarInt, 0, 0);
    KT_ScriptVariable* arr = s.declareVariable("arr", kVarInt, 4, 0);
    BOOST_REQUIRE(x && y && n && arr);
    BOOST_TEST(x->mIndex == 0);
    BOOST_TEST(y->mIndex == 1);
    BOOST_TEST(n->mIndex == 0);
    BOOST_TEST(arr->mIndex == 0);
    BOOST_TEST(arr->mType == int32_t(kVarIntArray));
    BOOST_TEST(arr->mLength == 4);
    BOOST_TEST(s.mFloatVariables[0] == 0.0f);
    BOOST_TEST(s.intArrayLength(0) == 4);
    BOOST_TEST(s.mArrayLengths[KT_ScriptLimits::kMaxFloatArrays] == 4);
    for (int32_t k = 0; k < 4; ++k)
        BOOST_TEST(s.intArray(0)[k] == 0);
    BOOST_TEST(s.findVariable("x") == x);
    BOOST_TEST(s.findVariable("arr") == arr);
    BOOST_TEST(s.findVariable("z") == nullptr);
    BOOST_TEST(s.mNumFloats == 2);
    BOOST_TEST(s.mNumIntArrays == 1);
}

BOOST_AUTO_TEST_CASE(RedeclarationsAndBadTypes)
{
    ScriptMachineRig rig;
    KT_PScript& s = *rig.script;
    KT_ScriptVariable* x = s.declareVariable("x", kVarFloat, 0, 0);
    BOOST_REQUIRE(x);
    BOOST_TEST(s.declareVariable("x", kVarFloat, 0, 0) == x); // identical: the same variable
    LogCapture log;
    BOOST_TEST(s.declareVariable("x", kVarInt, 0, 0) == nullptr);
    BOOST_TEST(s.declareVariable("x", kVarFloat, 0, 1) == nullptr);
    BOOST_TEST(log.contains("ERROR can't redeclare variable x\n"));
    BOOST_TEST(s.declareVariable("s", 5, 0, 0) == nullptr);
    BOOST_TEST(log.contains("ERROR can't create variable s of type 5\n"));
    BOOST_TEST(s.mNumFloats == 1);
    BOOST_TEST(s.mNumInts == 0);
}

BOOST_AUTO_TEST_CASE(ScalarAndArrayCountsAreCapped)
{
    ScriptMachineRig rig;
    KT_PScript& s = *rig.script;
    for (int32_t k = 0; k < KT_ScriptLimits::kMaxFloats; ++k)
        BOOST_REQUIRE(s.declareVariable(("f" + std::to_string(k)).c_str(), kVarFloat, 0, 0));
    for (int32_t k = 0; k < KT_ScriptLimits::kMaxIntArrays; ++k)
        BOOST_REQUIRE(s.declareVariable(("a" + std::to_string(k)).c_str(), kVarInt, 1, 0));
    LogCapture log;
    BOOST_TEST(s.declareVariable("oneTooMany", kVarFloat, 0, 0) == nullptr);
    BOOST_TEST(log.contains("OUT OF MEMORY ERROR: can't create float oneTooMany\n"));
    BOOST_TEST(s.declareVariable("arrayTooMany", kVarInt, 2, 0) == nullptr);
    BOOST_TEST(log.contains("OUT OF MEMORY ERROR: can't create int array arrayTooMany\n"));
    BOOST_TEST(s.mNumFloats == KT_ScriptLimits::kMaxFloats);
    BOOST_TEST(s.mNumIntArrays == KT_ScriptLimits::kMaxIntArrays);
    // the other type still has room
    BOOST_TEST(s.declareVariable("stillFine", kVarInt, 0, 0) != nullptr);
    BOOST_TEST(s.declareVariable("floatsFine", kVarFloat, 8, 0) != nullptr);
}

BOOST_AUTO_TEST_CASE(ArrayMemoryIsCapped)
{
    ScriptMachineRig rig;
    KT_PScript& s = *rig.script;
    LogCapture log;
    // one array beyond the element cap (a declaration may ask for up to 8 digits)
    BOOST_TEST(s.declareVariable("huge", kVarFloat, 99999999, 0) == nullptr);
    BOOST_TEST(log.contains("ERROR: array huge[ 99999999 ] is over the script memory limit\n"));
    BOOST_TEST(log.contains("OUT OF MEMORY ERROR: can't create float array huge[ 99999999 ]\n"));
    BOOST_TEST(s.mNumFloatArrays == 0);
    BOOST_TEST(s.mArrayBytes == 0);

    // arrays within the element cap until the context's array memory is spent
    const int32_t perArray = KT_ScriptLimits::kMaxArrayElements;
    const int32_t fit = int32_t(KT_ScriptLimits::kMaxArrayBytes / (int64_t(perArray) * 4));
    for (int32_t k = 0; k < fit; ++k)
        BOOST_REQUIRE(s.declareVariable(("big" + std::to_string(k)).c_str(), kVarInt, perArray, 0));
    BOOST_TEST(s.mArrayBytes == KT_ScriptLimits::kMaxArrayBytes);
    BOOST_TEST(s.declareVariable("more", kVarFloat, 1, 0) == nullptr);
    BOOST_TEST(log.contains("OUT OF MEMORY ERROR: can't create float array more[ 1 ]\n"));

    // the variables free their storage at the dump; the accounting goes back to 0
    s.dumpVariables();
    BOOST_TEST(s.mArrayBytes == 0);
    BOOST_TEST(s.intArray(0) == nullptr);
}

BOOST_AUTO_TEST_CASE(NamesLongerThan31CharactersAreRefused)
{
    ScriptMachineRig rig;
    KT_PScript& s = *rig.script;
    const std::string longest(31, 'a');
    const std::string tooLong(32, 'b');
    LogCapture log;
    KT_ScriptVariable* v = s.declareVariable(longest.c_str(), kVarInt, 0, 0);
    BOOST_REQUIRE(v);
    BOOST_TEST(std::string(v->mName) == longest);
    BOOST_TEST(s.findVariable(longest.c_str()) == v);
    BOOST_TEST(s.declareVariable(tooLong.c_str(), kVarInt, 0, 0) == nullptr);
    BOOST_TEST(log.contains("ERROR: variable name longer than 31 characters\n"));
    BOOST_TEST(s.findVariable(tooLong.c_str()) == nullptr);
}

BOOST_AUTO_TEST_CASE(ClosingAScopeRetiresItsVariables)
{
    ScriptMachineRig rig;
    KT_PScript& s = *rig.script;
    KT_ScriptVariable* outer = s.declareVariable("v", kVarFloat, 0, 0);
    BOOST_REQUIRE(outer);
    s.openScope();
    BOOST_TEST(s.mScopeLevel == 1);
    KT_ScriptVariable* inner = s.declareVariable("w", kVarFloat, 0, 0);
    KT_ScriptVariable* inner2 = s.declareVariable("q", kVarFloat, 0, 0);
    BOOST_REQUIRE(inner && inner2);
    BOOST_TEST(inner->mLevel == 1);
    s.closeScope();
    BOOST_TEST(s.mScopeLevel == 0);
    BOOST_TEST(s.findVariable("w") == nullptr);
    BOOST_TEST(s.findVariable("v") == outer);
    BOOST_TEST(s.mVariables[KT_ScriptLimits::kRetiredList] != nullptr);
    // the name declares a new variable with fresh storage
    KT_ScriptVariable* again = s.declareVariable("w", kVarFloat, 0, 0);
    BOOST_REQUIRE(again);
    BOOST_TEST(again != inner);
    BOOST_TEST(again->mIndex == 3);
    // a stray close at the root level changes nothing
    s.closeScope();
    BOOST_TEST(s.mScopeLevel == 0);
    BOOST_TEST(s.findVariable("w") == again);
    BOOST_TEST(s.mScope != nullptr);
}

BOOST_AUTO_TEST_CASE(DumpLogsEveryVariableAndFreesStorage)
{
    const KT_STD::MemoryRecordStats before = KT_STD::getMemoryRecordStats();
    {
        ScriptMachineRig rig;
        KT_PScript& s = *rig.script;
        KT_ScriptVariable* x = s.declareVariable("x", kVarFloat, 0, 0);
        KT_ScriptVariable* n = s.declareVariable("n", kVarInt, 0, 0);
        KT_ScriptVariable* fa = s.declareVariable("fa", kVarFloat, 2, 0);
        KT_ScriptVariable* ia = s.declareVariable("ia", kVarInt, 2, 0);
        BOOST_REQUIRE(x && n && fa && ia);
        s.openScope();
        KT_ScriptVariable* gone = s.declareVariable("gone", kVarInt, 0, 0);
        BOOST_REQUIRE(gone);
        s.mIntVariables[gone->mIndex] = 5;
        s.closeScope();
        s.mFloatVariables[x->mIndex] = 2.5f;
        s.mIntVariables[n->mIndex] = -3;
        s.floatArray(fa->mIndex)[1] = 1.5f;
        s.intArray(ia->mIndex)[0] = 7;
        BOOST_TEST(KT_STD::getMemoryRecordStats().outstanding == before.outstanding + 2);

        LogCapture log;
        s.dumpVariables();
        BOOST_TEST(log.contains("x = 2.50\n"));
        BOOST_TEST(log.contains("n = -3\n"));
        BOOST_TEST(log.contains("fa[  0 ] = 0.00\n"));
        BOOST_TEST(log.contains("fa[  1 ] = 1.50\n"));
        BOOST_TEST(log.contains("ia[  0 ] = 7\n"));
        BOOST_TEST(log.contains("ia[  1 ] = 0\n"));
        BOOST_TEST(log.contains("gone = 5\n")); // retired variables are dumped too
        BOOST_TEST(KT_STD::getMemoryRecordStats().outstanding == before.outstanding);
        for (KT_ScriptVariable* head : s.mVariables)
            BOOST_TEST(head == nullptr);
        BOOST_TEST(s.mScope == nullptr);
    }
    BOOST_TEST(KT_STD::getMemoryRecordStats().outstanding == before.outstanding);
}

BOOST_AUTO_TEST_CASE(InstructionTableRows)
{
    for (int32_t op = 0; op < kNumMachineOpcodes; ++op) {
        const KT_MachineInstructionInfo& row = kMachineInstructionTable[size_t(op)];
        BOOST_TEST(row.opcode == op);
        BOOST_TEST(row.handler != nullptr);
        BOOST_TEST(row.name[0] != 0);
        BOOST_TEST(row.binary
            == ((op >= kOpMul && op < kOpPostIncF) || (op >= kOpAssign && op < kOpCallF) ? 1 : 0));
    }
    const KT_MachineInstructionInfo& end = kMachineInstructionTable[kNumMachineOpcodes];
    BOOST_TEST(end.opcode == -1);
    BOOST_TEST(end.handler == nullptr);
    BOOST_TEST(end.name[0] == 0);

    struct Row {
        int32_t op;
        const char* name;
        int32_t kind;
        int32_t precedence;
    };
    const Row rows[] = {
        { kOpEndOfLine, "end of line", kKindOperation, 2 },
        { kOpBranchFalse, "branch not equal/false", kKindControl, 2 },
        { kOpLoadObjI, "Load Obj I", kKindOperation, 3 },
        { kOpStoreIArray, "Store i[i]", kKindStore, 3 },
        { kOpResultList, "ix->ix(result(ix))", kKindOperation, 13 },
        { kOpPreDecI, "--i", kKindIncDec, 4 },
        { kOpComplF, "~f", kKindOperation, 4 },
        { kOpMoveIF, "i<-f", kKindControl, 2 },
        { kOpMod + 2, "f mod i", kKindOperation, 5 },
        { kOpSub + 3, "i-f", kKindOperation, 6 },
        { kOpShr, "f >> f", kKindOperation, 7 },
        { kOpNotEqual + 1, "i != i", kKindOperation, 8 },
        { kOpBitXor, "f ^ f", kKindOperation, 9 },
        { kOpLogicalOr + 3, "i || f", kKindOperation, 10 },
        { kOpColon, "f : f", kKindOperation, 11 },
        { kOpPostDecF, "f --", kKindIncDec, 1 },
        { kOpAssign + 3, "i = f", kKindStore, 12 },
        { kOpOrAssign, "f |= f", kKindCompound, 12 },
        { kOpShrAssign + 3, "i >>= f", kKindCompound, 12 },
        { kOpCallObjI, "i callObj()", kKindOperation, 3 },
        { kOpDone, "done", kKindControl, 0 },
    };
    for (const Row& r : rows) {
        const KT_MachineInstructionInfo& row = kMachineInstructionTable[size_t(r.op)];
        BOOST_TEST(std::string(row.name) == r.name);
        BOOST_TEST(row.kind == r.kind);
        BOOST_TEST(row.precedence == r.precedence);
    }
    // shared handlers: compound rows use their operator's, postfix the prefix ones, "=" moves
    const auto handler = [](int32_t op) { return kMachineInstructionTable[size_t(op)].handler; };
    BOOST_TEST(handler(kOpAddAssign + 2) == handler(kOpAdd + 2));
    BOOST_TEST(handler(kOpOrAssign) == handler(kOpBitOr));
    BOOST_TEST(handler(kOpXorAssign + 1) == handler(kOpBitXor + 1));
    BOOST_TEST(handler(kOpPostIncI) == handler(kOpPreIncI));
    BOOST_TEST(handler(kOpAssign + 3) == handler(kOpMoveIF));
    BOOST_TEST(handler(kOpJSR) == &KT_Machine::callScriptFunction);
    BOOST_TEST(handler(kOpCallObjF) == &KT_Machine::callObjectMethod);
    BOOST_TEST(KT_Machine::handlerOf(kNumMachineOpcodes) == nullptr);
    BOOST_TEST(KT_Machine::handlerOf(-1) == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
