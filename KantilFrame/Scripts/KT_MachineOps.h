#pragma once
/**
 * The expression machine's handlers for control, loads, stores, moves, unary and binary
 * operations. Included by the instruction table's source (and the machine's tests); every
 * handler follows the contract of `KT_MachineHandler`.
 *
 * Int arithmetic wraps (two's complement) and never divides by zero: a zero divisor gives 0.
 * A float that becomes an int is truncated toward zero; NaN gives 0 and values beyond the int
 * range saturate, so no conversion is undefined.
 *
 * Thread contract: the thread that owns the context.
 */
#include "KantilFrame/Scripts/KT_MachineInstruction.h"
#include "KantilFrame/Scripts/KT_PScript.h"
#include "KantilFrame/Scripts/KT_ScriptAccessor.h"

#include <bit>
#include <cstdint>
#include <limits>

namespace KT_MachineOps {

// ---- conversions and int arithmetic ----------------------------------------------------------

inline int32_t truncate(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value < -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

inline int32_t wrapAdd(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}
inline int32_t wrapSub(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) - uint32_t(b));
}
inline int32_t wrapMul(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) * uint32_t(b));
}

inline int32_t safeDiv(int32_t a, int32_t b)
{
    if (b == 0)
        return 0;
    if (b == -1)
        return wrapSub(0, a);
    return a / b;
}

inline int32_t safeMod(int32_t a, int32_t b)
{
    if (b == 0 || b == -1)
        return 0;
    return a % b;
}

inline int32_t shiftLeft(int32_t a, int32_t count)
{
    return int32_t(uint32_t(a) << (count & 31));
}
inline int32_t shiftRight(int32_t a, int32_t count)
{
    return a >> (count & 31);
}

// ---- access to the current instruction -------------------------------------------------------

inline KT_MachineInstruction& current(KT_PScript& c)
{
    return c.mCode[c.InstructionPointer];
}
inline float& fa(KT_PScript& c)
{
    return c.mFloatRegisterFile[current(c).mRegisterA];
}
inline float& fb(KT_PScript& c)
{
    return c.mFloatRegisterFile[current(c).mRegisterB];
}
inline int32_t& ia(KT_PScript& c)
{
    return c.mIntRegisterFile[current(c).mRegisterA];
}
inline int32_t& ib(KT_PScript& c)
{
    return c.mIntRegisterFile[current(c).mRegisterB];
}

/** Advances to the next instruction and lets the chain go on. */
inline bool next(KT_PScript& c)
{
    ++c.InstructionPointer;
    return true;
}

// ---- control ---------------------------------------------------------------------------------

/** Ends the chain at this instruction. */
inline bool returnAtOnce(KT_PScript&)
{
    return false;
}

inline bool nop(KT_PScript& c)
{
    return next(c);
}

/** Moves to the branch's target (offset relative to the branch); a target outside halts. */
bool jumpTo(KT_PScript& c, int32_t offset);

inline bool branch(KT_PScript& c)
{
    return jumpTo(c, current(c).mData.asInt());
}
inline bool branchTrue(KT_PScript& c)
{
    return ia(c) != 0 ? jumpTo(c, current(c).mData.asInt()) : next(c);
}
inline bool branchFalse(KT_PScript& c)
{
    return ia(c) == 0 ? jumpTo(c, current(c).mData.asInt()) : next(c);
}

// ---- loads and stores ------------------------------------------------------------------------

inline bool loadFloat(KT_PScript& c)
{
    const uint32_t index = uint32_t(current(c).mData.asInt());
    fa(c) = index < uint32_t(KT_ScriptLimits::kMaxFloats) ? c.mFloatVariables[index] : 0.f;
    return next(c);
}
inline bool loadInt(KT_PScript& c)
{
    const uint32_t index = uint32_t(current(c).mData.asInt());
    ia(c) = index < uint32_t(KT_ScriptLimits::kMaxInts) ? c.mIntVariables[index] : 0;
    return next(c);
}
inline bool loadFloatElement(KT_PScript& c)
{
    const int32_t array = current(c).mData.asInt();
    const int32_t i = ib(c);
    const float* data = c.floatArray(array);
    fa(c) = data && i >= 0 && i < c.floatArrayLength(array) ? data[i] : 0.f;
    return next(c);
}
inline bool loadIntElement(KT_PScript& c)
{
    const int32_t array = current(c).mData.asInt();
    const int32_t i = ib(c);
    const int32_t* data = c.intArray(array);
    ia(c) = data && i >= 0 && i < c.intArrayLength(array) ? data[i] : 0;
    return next(c);
}
inline bool loadConstFloat(KT_PScript& c)
{
    fa(c) = current(c).mData.asFloat();
    return next(c);
}
inline bool loadConstInt(KT_PScript& c)
{
    ia(c) = current(c).mData.asInt();
    return next(c);
}

/** Writes each index slot's value from its int register (0 for a slot without register). */
inline void writeIndexValues(KT_PScript& c, KTM_ObjectAccessor& accessor)
{
    for (int32_t k = 0; k < KT_ScriptLimits::kAccessorIndexSlots; ++k) {
        const int32_t reg = accessor.mIndexRegisters[k];
        accessor.mIndexValues[k] = reg >= 0 ? uint16_t(c.mIntRegisterFile[reg]) : uint16_t(0);
    }
}

inline KTM_ObjectProperty* property(KT_PScript& c)
{
    return current(c).mData.as<KTM_ObjectProperty>();
}

inline bool loadObjectFloat(KT_PScript& c)
{
    KTM_ObjectProperty* p = property(c);
    if (p) {
        writeIndexValues(c, *p);
        fa(c) = p->getValue();
    } else {
        fa(c) = 0.f;
    }
    return next(c);
}
inline bool loadObjectInt(KT_PScript& c)
{
    KTM_ObjectProperty* p = property(c);
    if (p) {
        writeIndexValues(c, *p);
        ia(c) = p->getInt();
    } else {
        ia(c) = 0;
    }
    return next(c);
}

inline bool storeFloat(KT_PScript& c)
{
    const uint32_t index = uint32_t(current(c).mData.asInt());
    if (index < uint32_t(KT_ScriptLimits::kMaxFloats))
        c.mFloatVariables[index] = fa(c);
    return next(c);
}
inline bool storeInt(KT_PScript& c)
{
    const uint32_t index = uint32_t(current(c).mData.asInt());
    if (index < uint32_t(KT_ScriptLimits::kMaxInts))
        c.mIntVariables[index] = ia(c);
    return next(c);
}
inline bool storeFloatElement(KT_PScript& c)
{
    const int32_t array = current(c).mData.asInt();
    const int32_t i = ib(c);
    float* data = c.floatArray(array);
    if (data && i >= 0 && i < c.floatArrayLength(array))
        data[i] = fa(c);
    return next(c);
}
inline bool storeIntElement(KT_PScript& c)
{
    const int32_t array = current(c).mData.asInt();
    const int32_t i = ib(c);
    int32_t* data = c.intArray(array);
    if (data && i >= 0 && i < c.intArrayLength(array))
        data[i] = ia(c);
    return next(c);
}
inline bool storeObjectFloat(KT_PScript& c)
{
    if (KTM_ObjectProperty* p = property(c)) {
        writeIndexValues(c, *p);
        p->setValue(fa(c));
    }
    return next(c);
}
inline bool storeObjectInt(KT_PScript& c)
{
    if (KTM_ObjectProperty* p = property(c)) {
        writeIndexValues(c, *p);
        p->setInt(ia(c));
    }
    return next(c);
}

// ---- increments, unary operations, moves -----------------------------------------------------

inline bool incFloat(KT_PScript& c)
{
    fa(c) += 1.0f;
    return next(c);
}
inline bool incInt(KT_PScript& c)
{
    ia(c) = wrapAdd(ia(c), 1);
    return next(c);
}
inline bool decFloat(KT_PScript& c)
{
    fa(c) -= 1.0f;
    return next(c);
}
inline bool decInt(KT_PScript& c)
{
    ia(c) = wrapSub(ia(c), 1);
    return next(c);
}
inline bool negFloat(KT_PScript& c)
{
    fa(c) = std::bit_cast<float>(std::bit_cast<uint32_t>(fa(c)) ^ 0x80000000u);
    return next(c);
}
inline bool negInt(KT_PScript& c)
{
    ia(c) = wrapSub(0, ia(c));
    return next(c);
}
/** 1.0 for any non-zero value or NaN, 0.0 for zero (a truth test, not a negation). */
inline bool notFloat(KT_PScript& c)
{
    fa(c) = fa(c) != 0.f ? 1.f : 0.f;
    return next(c);
}
inline bool notInt(KT_PScript& c)
{
    ia(c) = ia(c) == 0 ? 1 : 0;
    return next(c);
}
inline bool complementFloat(KT_PScript& c)
{
    fa(c) = float(~truncate(fa(c)));
    return next(c);
}
inline bool complementInt(KT_PScript& c)
{
    ia(c) = ~ia(c);
    return next(c);
}
inline bool moveFF(KT_PScript& c)
{
    fa(c) = fb(c);
    return next(c);
}
inline bool moveII(KT_PScript& c)
{
    ia(c) = ib(c);
    return next(c);
}
inline bool moveFI(KT_PScript& c)
{
    fa(c) = float(ib(c));
    return next(c);
}
inline bool moveIF(KT_PScript& c)
{
    ia(c) = truncate(fb(c));
    return next(c);
}

// ---- binary operator families ----------------------------------------------------------------

/** Int rows; float rows of the bitwise families work on the truncated values. */
template <int32_t Family> int32_t applyInt(int32_t a, int32_t b)
{
    if constexpr (Family == kOpMul)
        return wrapMul(a, b);
    else if constexpr (Family == kOpDiv)
        return safeDiv(a, b);
    else if constexpr (Family == kOpMod)
        return safeMod(a, b);
    else if constexpr (Family == kOpAdd)
        return wrapAdd(a, b);
    else if constexpr (Family == kOpSub)
        return wrapSub(a, b);
    else if constexpr (Family == kOpShl)
        return shiftLeft(a, b);
    else if constexpr (Family == kOpShr)
        return shiftRight(a, b);
    else if constexpr (Family == kOpLess)
        return a < b;
    else if constexpr (Family == kOpLessEqual)
        return a <= b;
    else if constexpr (Family == kOpGreater)
        return a > b;
    else if constexpr (Family == kOpGreaterEqual)
        return a >= b;
    else if constexpr (Family == kOpEqual)
        return a == b;
    else if constexpr (Family == kOpNotEqual)
        return a != b;
    else if constexpr (Family == kOpBitAnd)
        return a & b;
    else if constexpr (Family == kOpBitXor)
        return a ^ b;
    else if constexpr (Family == kOpBitOr)
        return a | b;
    else if constexpr (Family == kOpLogicalAnd)
        return a != 0 && b != 0;
    else if constexpr (Family == kOpLogicalOr)
        return a != 0 || b != 0;
    else
        static_assert(Family == kOpMul, "not an operator family");
}

template <int32_t Family> float applyFloat(float a, float b)
{
    if constexpr (Family == kOpMul)
        return a * b;
    else if constexpr (Family == kOpDiv)
        return a / b;
    else if constexpr (Family == kOpAdd)
        return a + b;
    else if constexpr (Family == kOpSub)
        return a - b;
    else if constexpr (Family == kOpLess)
        return a < b ? 1.f : 0.f;
    else if constexpr (Family == kOpLessEqual)
        return a <= b ? 1.f : 0.f;
    else if constexpr (Family == kOpGreater)
        return a > b ? 1.f : 0.f;
    else if constexpr (Family == kOpGreaterEqual)
        return a >= b ? 1.f : 0.f;
    else if constexpr (Family == kOpEqual)
        return a == b ? 1.f : 0.f;
    else if constexpr (Family == kOpNotEqual)
        return a != b ? 1.f : 0.f;
    // NaN compares unequal to 0, so it counts as true here.
    else if constexpr (Family == kOpLogicalAnd)
        return a != 0.f && b != 0.f ? 1.f : 0.f;
    else if constexpr (Family == kOpLogicalOr)
        return a != 0.f || b != 0.f ? 1.f : 0.f;
    else
        return float(applyInt<Family>(truncate(a), truncate(b)));
}

/**
 * One row of a family: register A = A op B; in a mixed row the right operand takes the left
 * operand's type first, and the result has the left operand's type.
 */
template <int32_t Family, int32_t Types> bool binary(KT_PScript& c)
{
    if constexpr (Types == kTypesFloatFloat)
        fa(c) = applyFloat<Family>(fa(c), fb(c));
    else if constexpr (Types == kTypesIntInt)
        ia(c) = applyInt<Family>(ia(c), ib(c));
    else if constexpr (Types == kTypesFloatInt)
        fa(c) = applyFloat<Family>(fa(c), float(ib(c)));
    else
        ia(c) = applyInt<Family>(ia(c), truncate(fb(c)));
    return next(c);
}

} // namespace KT_MachineOps
