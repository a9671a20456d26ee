// The instruction table: name, class, precedence and handler of every opcode, built at compile
// time from the opcode ranges so that the rows cannot drift from the handlers.
#include "KantilFrame/Scripts/KT_Machine.h"
#include "KantilFrame/Scripts/KT_MachineOps.h"

#include <array>
#include <utility>

namespace {

using namespace KT_MachineOps;

constexpr const char* kNames[kNumMachineOpcodes] = { "end of line", "stop", "nop", "Jump", "branch",
    "branch equal/true", "branch not equal/false", "JSR", "RTS", "Load f", "Load I", "Load f[i]",
    "Load i[i]", "Load #f", "Load #i", "Load Obj f", "Load Obj I", "Store f", "Store i",
    "Store f[i]", "Store i[i]", "Store Obj f", "Store Obj i", "ix->ix(result)",
    "ix->ix(result(ix))", "++f", "++i", "--f", "--i", "-f", "-i", "!f", "!i", "~f", "~i",
    "&f[0]->ix", "&i[0]->ix", "f<-f", "i<-i", "f<-i", "i<-f", "f*f", "i*i", "f*i", "i*f", "f/f",
    "i/i", "f/i", "i/f", "f mod f", "i mod i", "f mod i", "i mod f", "f+f", "i+i", "f+i", "i+f",
    "f-f", "i-i", "f-i", "i-f", "f << f", "i << i", "f << i", "i << f", "f >> f", "i >> i",
    "f >> i", "i >> f", "f < f", "i < i", "f < i", "i < f", "f <= f", "i <= i", "f <= i", "i <= f",
    "f > f", "i > i", "f > i", "i > f", "f >= f", "i >= i", "f >= i", "i >= f", "f == f", "i == i",
    "f == i", "i == f", "f != f", "i != i", "f != i", "i != f", "f & f", "i & i", "f & i", "i & f",
    "f ^ f", "i ^ i", "f ^ i", "i ^ f", "f | f", "i | i", "f | i", "i | f", "f && f", "i && i",
    "f && i", "i && f", "f || f", "i || i", "f || i", "i || f", "f ? f", "i ? i", "f ? i", "i ? f",
    "f : f", "i : i", "f : i", "i : f", "f ++", "i ++", "f --", "i --", "f = f", "i = i", "f = i",
    "i = f", "f += f", "i += i", "f += i", "i += f", "f -= f", "i -= i", "f -= i", "i -= f",
    "f *= f", "i *= i", "f *= i", "i *= f", "f /= f", "i /= i", "f /= i", "i /= f", "f mod= f",
    "i mod= i", "f mod= i", "i mod= f", "f &= f", "i &= i", "f &= i", "i &= f", "f |= f", "i |= i",
    "f |= i", "i |= f", "f ^= f", "i ^= i", "f ^= i", "i ^= f", "f <<= f", "i <<= i", "f <<= i",
    "i <<= f", "f >>= f", "i >>= i", "f >>= i", "i >>= f", "f()", "i()", "f callObj()",
    "i callObj()", "done" };

/** The operator family whose handler a compound assignment row uses. */
constexpr int32_t compoundFamily(int32_t base)
{
    switch (base) {
    case kOpAddAssign:
        return kOpAdd;
    case kOpSubAssign:
        return kOpSub;
    case kOpMulAssign:
        return kOpMul;
    case kOpDivAssign:
        return kOpDiv;
    case kOpModAssign:
        return kOpMod;
    case kOpAndAssign:
        return kOpBitAnd;
    case kOpOrAssign:
        return kOpBitOr;
    case kOpXorAssign:
        return kOpBitXor;
    case kOpShlAssign:
        return kOpShl;
    default:
        return kOpShr;
    }
}

/** Precedence of an operator family. */
constexpr int32_t familyPrecedence(int32_t base)
{
    if (base <= kOpMod)
        return 5;
    if (base <= kOpSub)
        return 6;
    if (base <= kOpShr)
        return 7;
    if (base <= kOpNotEqual)
        return 8;
    if (base <= kOpBitOr)
        return 9;
    if (base <= kOpLogicalOr)
        return 10;
    return 11;
}

template <int32_t Op> constexpr KT_MachineHandler handlerFor()
{
    constexpr KT_MachineHandler kSimple[] = { returnAtOnce, returnAtOnce, nop, branch, branch,
        branchTrue, branchFalse, KT_Machine::callScriptFunction, returnAtOnce, loadFloat, loadInt,
        loadFloatElement, loadIntElement, loadConstFloat, loadConstInt, loadObjectFloat,
        loadObjectInt, storeFloat, storeInt, storeFloatElement, storeIntElement, storeObjectFloat,
        storeObjectInt, returnAtOnce, returnAtOnce, incFloat, incInt, decFloat, decInt, negFloat,
        negInt, notFloat, notInt, complementFloat, complementInt, returnAtOnce, returnAtOnce,
        moveFF, moveII, moveFI, moveIF };
    static_assert(std::size(kSimple) == kOpMul);
    if constexpr (Op < kOpMul) {
        return kSimple[Op];
    } else if constexpr (Op < kOpConditional) {
        return binary<kOpMul + (Op - kOpMul) / 4 * 4, (Op - kOpMul) % 4>;
    } else if constexpr (Op < kOpPostIncF) {
        return returnAtOnce; // "?" and ":" are in the table but do nothing
    } else if constexpr (Op < kOpAssign) {
        return kSimple[kOpPreIncF + (Op - kOpPostIncF)];
    } else if constexpr (Op < kOpAddAssign) {
        return kSimple[kOpMoveFF + (Op - kOpAssign)];
    } else if constexpr (Op < kOpCallF) {
        constexpr int32_t base = kOpAddAssign + (Op - kOpAddAssign) / 4 * 4;
        return binary<compoundFamily(base), (Op - kOpAddAssign) % 4>;
    } else if constexpr (Op < kOpCallObjF) {
        return returnAtOnce; // a call instruction carries its callee's handler
    } else if constexpr (Op < kOpDone) {
        return KT_Machine::callObjectMethod;
    } else {
        return returnAtOnce;
    }
}

template <int32_t Op> constexpr KT_MachineInstructionInfo makeRow()
{
    KT_MachineInstructionInfo row {};
    row.opcode = Op;
    row.handler = handlerFor<Op>();
    if (Op <= kOpRTS) {
        row.kind = Op == kOpEndOfLine ? kKindOperation : kKindControl;
        row.precedence = 2;
    } else if (Op <= kOpLoadObjI) {
        row.kind = kKindOperation;
        row.precedence = 3;
    } else if (Op <= kOpStoreObjI) {
        row.kind = kKindStore;
        row.precedence = 3;
    } else if (Op <= kOpResultList) {
        row.kind = kKindOperation;
        row.precedence = 13;
    } else if (Op <= kOpPreDecI) {
        row.kind = kKindIncDec;
        row.precedence = 4;
    } else if (Op <= kOpComplI) {
        row.kind = kKindOperation;
        row.precedence = 4;
    } else if (Op <= kOpMoveIF) {
        row.kind = kKindControl;
        row.precedence = 2;
    } else if (Op < kOpPostIncF) {
        row.kind = kKindOperation;
        row.binary = 1;
        row.precedence = familyPrecedence(kOpMul + (Op - kOpMul) / 4 * 4);
    } else if (Op < kOpAssign) {
        row.kind = kKindIncDec;
        row.precedence = 1;
    } else if (Op < kOpAddAssign) {
        row.kind = kKindStore;
        row.binary = 1;
        row.precedence = 12;
    } else if (Op < kOpCallF) {
        row.kind = kKindCompound;
        row.binary = 1;
        row.precedence = 12;
    } else if (Op < kOpDone) {
        row.kind = kKindOperation;
        row.precedence = 3;
    } else {
        row.kind = kKindControl;
        row.precedence = 0;
    }
    const char* name = kNames[Op];
    for (int i = 0; name[i] && i < 31; ++i)
        row.name[i] = name[i];
    return row;
}

template <size_t... Op>
constexpr std::array<KT_MachineInstructionInfo, kNumMachineOpcodes + 1> makeTable(
    std::index_sequence<Op...>)
{
    return { { makeRow<int32_t(Op)>()...,
        KT_MachineInstructionInfo { -1, 0, 0, 0, nullptr, {} } } };
}

} // namespace

constinit const std::array<KT_MachineInstructionInfo, kNumMachineOpcodes + 1>
    kMachineInstructionTable = makeTable(std::make_index_sequence<kNumMachineOpcodes>());

namespace KT_Machine {

KT_MachineHandler handlerOf(int32_t opcode)
{
    if (opcode < 0 || opcode >= kNumMachineOpcodes)
        return nullptr;
    return kMachineInstructionTable[size_t(opcode)].handler;
}

} // namespace KT_Machine
