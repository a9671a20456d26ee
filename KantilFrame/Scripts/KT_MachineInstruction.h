#pragma once
/**
 * The instruction set of the expression machine.
 *
 * Code is threaded: every instruction record carries the handler that performs it. A handler
 * works on the instruction at the context's `InstructionPointer`. It either advances the
 * pointer and returns true (the chain goes on with the handler of the instruction now there),
 * or returns false at once, leaving the pointer on itself (the chain ends there). One loop
 * (`KT_Machine::runChain`) calls the handlers one after the other, so the native stack stays
 * flat at every optimisation level.
 *
 * Opcodes are rows of `kMachineInstructionTable`. Operator families have four rows in the
 * order float-float, int-int, float-int, int-float; the compiler names the float-float row
 * (the family base) and adds a type offset (`kTypesFloatFloat` ... `kTypesIntFloat`).
 *
 * Operand encoding the compiler emits (A = `mRegisterA`, B = `mRegisterB`, d = `mData`):
 * - branches ("Jump", "branch", "branch equal/true", "branch not equal/false"): d = offset
 *   relative to the branch itself; the conditional ones test int register A;
 * - "end of line": d = line number; "stop": no handler (null);
 * - "Load f"/"Load I"/"Store f"/"Store i": A = register, d = storage index of the variable;
 * - "Load f[i]"/"Load i[i]"/"Store f[i]"/"Store i[i]": A = register, B = int index register,
 *   d = storage index of the array;
 * - "Load #f": A, d = float bits; "Load #i": A, d = the int;
 * - "Load Obj f"/"Load Obj I"/"Store Obj f"/"Store Obj i": A, d = `KTM_ObjectProperty*`;
 * - unary operations, "++"/"--" and moves ("f<-i": A = destination, B = source): registers only;
 * - binary operations and compound assignments: A = left operand and result, B = right operand;
 * - "f()"/"i()": A = first float argument (float result), B = first int argument (int result),
 *   d = the built-in's `KT_MachineFunction` row or the `KT_Symbol`; the handler is the
 *   built-in's handler or `KT_Machine::callScriptFunction`;
 * - "f callObj()"/"i callObj()": A, B as for calls, d = `KT_AudioObjectMethod*`.
 *
 * Thread contract: the tables are constant after load; any thread may read them.
 */
#include "KantilFrame/Scripts/KT_MachineWord.h"
#include "KantilFrame/Scripts/KT_ScriptLimits.h"

#include <array>
#include <cstdint>

class KT_PScript;
class KT_Symbol;

/**
 * A handler. Returns true after advancing `InstructionPointer` (the chain continues), false
 * when the chain ends at this instruction (the pointer still designates it).
 */
using KT_MachineHandler = bool (*)(KT_PScript& context);

/** Operand-type offsets inside an operator family (plain ints, so opcode + offset is an int). */
constexpr int32_t kTypesFloatFloat = 0;
constexpr int32_t kTypesIntInt = 1;
constexpr int32_t kTypesFloatInt = 2;
constexpr int32_t kTypesIntFloat = 3;

/** Opcodes: rows of the instruction table. Families are named by their float-float row. */
enum KT_MachineOpcode : int32_t {
    kOpEndOfLine = 0,
    kOpStop = 1,
    kOpNop = 2,
    kOpJump = 3,
    kOpBranch = 4,
    kOpBranchTrue = 5, // "branch equal/true"
    kOpBranchFalse = 6, // "branch not equal/false"
    kOpJSR = 7,
    kOpRTS = 8,
    kOpLoadF = 9,
    kOpLoadI = 10,
    kOpLoadFArray = 11,
    kOpLoadIArray = 12,
    kOpLoadConstF = 13,
    kOpLoadConstI = 14,
    kOpLoadObjF = 15,
    kOpLoadObjI = 16,
    kOpStoreF = 17,
    kOpStoreI = 18,
    kOpStoreFArray = 19,
    kOpStoreIArray = 20,
    kOpStoreObjF = 21,
    kOpStoreObjI = 22,
    kOpResult = 23, // "ix->ix(result)": ends a value in pre-code
    kOpResultList = 24, // "ix->ix(result(ix))": ends one argument of a list in pre-code
    kOpPreIncF = 25,
    kOpPreIncI = 26,
    kOpPreDecF = 27,
    kOpPreDecI = 28,
    kOpNegF = 29,
    kOpNegI = 30,
    kOpNotF = 31,
    kOpNotI = 32,
    kOpComplF = 33,
    kOpComplI = 34,
    kOpAddrF = 35,
    kOpAddrI = 36,
    kOpMoveFF = 37, // "f<-f"
    kOpMoveII = 38, // "i<-i"
    kOpMoveFI = 39, // "f<-i"
    kOpMoveIF = 40, // "i<-f"
    // operator families (4 rows each)
    kOpMul = 41,
    kOpDiv = 45,
    kOpMod = 49,
    kOpAdd = 53,
    kOpSub = 57,
    kOpShl = 61,
    kOpShr = 65,
    kOpLess = 69,
    kOpLessEqual = 73,
    kOpGreater = 77,
    kOpGreaterEqual = 81,
    kOpEqual = 85,
    kOpNotEqual = 89,
    kOpBitAnd = 93,
    kOpBitXor = 97,
    kOpBitOr = 101,
    kOpLogicalAnd = 105,
    kOpLogicalOr = 109,
    kOpConditional = 113, // "?"
    kOpColon = 117, // ":"
    // postfix
    kOpPostIncF = 121,
    kOpPostIncI = 122,
    kOpPostDecF = 123,
    kOpPostDecI = 124,
    // assignments (4 rows each)
    kOpAssign = 125,
    kOpAddAssign = 129,
    kOpSubAssign = 133,
    kOpMulAssign = 137,
    kOpDivAssign = 141,
    kOpModAssign = 145,
    kOpAndAssign = 149,
    kOpOrAssign = 153,
    kOpXorAssign = 157,
    kOpShlAssign = 161,
    kOpShrAssign = 165,
    kOpCallF = 169, // "f()"
    kOpCallI = 170, // "i()"
    kOpCallObjF = 171, // "f callObj()"
    kOpCallObjI = 172, // "i callObj()"
    kOpDone = 173,
    kNumMachineOpcodes = 174,
};

/** `mType` of control instructions, and of the jump of a "break" not yet aimed. */
constexpr uint8_t kInstructionTypeControl = 16;
constexpr uint8_t kInstructionTypeUnaimedBreak = 25;

/** One instruction record of the code area. */
struct KT_MachineInstruction {
    /** Operand kind of the compiler, 16 control, 25 unaimed break; handlers do not read it. */
    uint8_t mType = 0;
    /** Second register: right operand, array index, first int argument. */
    uint8_t mRegisterB = 0;
    /** First register: left operand and result, first float argument. */
    uint8_t mRegisterA = 0;
    /** Row of the instruction table. */
    uint8_t mOpcode = 0;
    KT_MachineWord mData;
    /** Null: the instruction has no handler. */
    KT_MachineHandler mHandler = nullptr;
};

/** Instruction classes of the table's kind column. */
enum KT_InstructionKind : int32_t {
    kKindControl = 0, // control or move
    kKindOperation = 1, // load, unary or binary operation
    kKindStore = 2, // store or plain assignment
    kKindCompound = 3, // compound assignment
    kKindIncDec = 4, // increment or decrement
};

/** One row of `kMachineInstructionTable`. */
struct KT_MachineInstructionInfo {
    int32_t opcode;
    int32_t kind;
    /** 1 when the operator takes a right operand (assignments 125..168, families 41..120). */
    int32_t binary;
    int32_t precedence;
    KT_MachineHandler handler;
    char name[32];
};

/** 174 rows in opcode order and an end row (opcode -1, null handler, empty name). */
extern const std::array<KT_MachineInstructionInfo, kNumMachineOpcodes + 1> kMachineInstructionTable;

/**
 * One callable function: a built-in row of `kMachineFunctionTable`, or (filled in by the
 * keyword table) a script function with `KT_Machine::callScriptFunction` as handler and its
 * `KT_Symbol` in `symbol`. Built-in rows keep `symbol` null.
 */
struct KT_MachineFunction {
    char name[KT_ScriptLimits::kSymbolNameSize];
    /** The result letter, then one letter per argument: 'F' float, 'I' int. */
    char signature[KT_ScriptLimits::kSignatureSize];
    /** Letters, result included. */
    int64_t signatureLength;
    KT_MachineHandler handler;
    KT_Symbol* symbol;
};

/** 17 built-in functions and an end row named "!" with a null handler. */
constexpr int32_t kNumMachineFunctions = 17;
extern const KT_MachineFunction kMachineFunctionTable[kNumMachineFunctions + 1];
