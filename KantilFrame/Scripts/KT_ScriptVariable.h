#pragma once
/**
 * One declared script variable. The record lives in one of the context's variable lists (a
 * bucket by name length, or the retired list once its scope has closed) until
 * `KT_PScript::dumpVariables`; the context frees the lists. Thread: the preset reader's.
 */
#include "KantilFrame/Scripts/KT_ScriptLimits.h"

#include <cstdint>

/** Variable types (a length above 0 turns a scalar type into its array type). */
enum KT_ScriptVariableType : int32_t {
    kVarFloat = 0,
    kVarInt = 1,
    kVarFloatArray = 2,
    kVarIntArray = 3,
};

struct KT_ScriptVariable {
    /** Zero-padded; at most 31 characters. */
    char mName[KT_ScriptLimits::kVariableNameSize] {};
    /** Storage index in the machine's table of its type (scalars or arrays). */
    int32_t mIndex = 0;
    /** `KT_ScriptVariableType`. */
    int32_t mType = 0;
    /** Element count of an array, 0 for a scalar. */
    int32_t mLength = 0;
    /** Always 0; a redeclaration must match it. */
    int32_t mReserved = 0;
    /** Scope level at which the variable was declared. */
    int32_t mLevel = 0;
    /** Next record of the same list; the list's owner frees the chain. */
    KT_ScriptVariable* mNext = nullptr;

    bool isArray() const { return mType == kVarFloatArray || mType == kVarIntArray; }
    bool isInt() const { return mType == kVarInt || mType == kVarIntArray; }
};
