#pragma once
/**
 * One pre-code entry: an operand with the operator that follows it. The compiler collects a
 * statement's entries, then the line writer emits instructions from them by precedence.
 * Thread: the preset reader's.
 */
#include "KantilFrame/Scripts/KT_MachineWord.h"

#include <cstdint>

/** Operand kinds; bit 0 is the type (0 float, 1 int). */
enum KT_OperandKind : uint8_t {
    kOperandFloatVariable = 0,
    kOperandIntVariable = 1,
    kOperandFloatElement = 2,
    kOperandIntElement = 3,
    kOperandFloatArrayDecl = 4, // array being declared (initializer allowed)
    kOperandIntArrayDecl = 5,
    kOperandFloatConstant = 6,
    kOperandIntConstant = 7,
    kOperandFloatProperty = 8,
    kOperandIntProperty = 9,
    kOperandFloatRegister = 14, // value already in a register
    kOperandIntRegister = 15,
    kOperandPrefix = 17, // place holder of a prefix operator
    kOperandStringVariable = 18,
    kOperandStringArray = 20,
    kOperandEmpty = 25,
};

struct PreCode {
    /** `KT_OperandKind`. */
    uint8_t mKind = kOperandEmpty;
    /** Int register of an array index, or the argument register of a call. */
    uint8_t mIndexRegister = 0;
    /** Register that holds the operand once loaded (float or int by the kind's type bit). */
    uint8_t mRegister = 0;
    /** The following operator's float-float opcode, 23/24 list marks, 173 done; 0 for none. */
    uint8_t mOpcode = 0;
    /** Constant bits, the `KT_ScriptVariable*` or the property accessor. */
    KT_MachineWord mData;

    bool isInt() const { return (mKind & 1) != 0; }
};
