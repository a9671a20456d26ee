#pragma once
/**
 * What a script of preset text holds when it names a module or a parameter by a dotted path.
 *
 * The keyword table (`ParamKeyWords`) turns a path such as "VCF1.Cutoff" into an accessor; the
 * expression machine writes the accessor's index values (the values of the bracket indexes of
 * the path, one slot per path part) and then asks it for a value or hands it one. Accessors and
 * method objects live in the keyword table's list until the script context is torn down.
 *
 * - `KTM_ObjectAccessor`: the fields every accessor shares (index slots, result type, list link).
 * - `KTM_ObjectProperty`: the value operations of a property (`getInt`, `getValue`, `setInt`,
 *   `setValue`); the concrete properties are in KT_ScriptProperties.h.
 * - `KT_AudioObjectMethod`: a method of a module that a script calls with arguments; a module
 *   hands one out from `KT_AudioObject::getScriptMethod` (none of this system's modules does).
 *
 * Thread contract: the thread that reads the preset text, under the instance lock.
 */
#include "KantilFrame/Scripts/KT_ScriptLimits.h"

#include <cstdint>
#include <cstring>

class KT_AudioObject;

class KTM_ObjectAccessor {
public:
    KTM_ObjectAccessor() { std::memset(mIndexRegisters, -1, sizeof(mIndexRegisters)); }
    virtual ~KTM_ObjectAccessor() = default;
    KTM_ObjectAccessor(const KTM_ObjectAccessor&) = delete;
    KTM_ObjectAccessor& operator=(const KTM_ObjectAccessor&) = delete;

    /** Index value of slot k as the script computed it (low 16 bits, read as signed). */
    int32_t indexValue(int32_t k) const { return int16_t(mIndexValues[k]); }

    /** Written by the machine before each use: the low 16 bits of each slot's index register. */
    uint16_t mIndexValues[KT_ScriptLimits::kAccessorIndexSlots] {};
    /** The int register that holds each slot's index, -1 for none (set by the compiler). */
    int8_t mIndexRegisters[KT_ScriptLimits::kAccessorIndexSlots];
    /** 0: read as float ("Load Obj f"); 1: read as int ("Load Obj I"). */
    int32_t mResultType = 0;
    uint8_t mValid = 1;
    /** Next entry of the keyword table's accessor list (the table owns the list). */
    KTM_ObjectAccessor* mNextAccessor = nullptr;
};

class KTM_ObjectProperty : public KTM_ObjectAccessor {
public:
    virtual int32_t getInt() = 0;
    virtual float getValue() = 0;
    virtual void setInt(int32_t value) = 0;
    virtual void setValue(float value) = 0;
};

/** Argument slots of a method object. */
constexpr int32_t kMethodArgumentSlots = 16;
/** Modules a method object applies to. */
constexpr int32_t kMethodModules = 8;

/**
 * A module's method as a script calls it. The machine stores the arguments (in the order of the
 * signature's letters) with `setFloatArgument` / `setIntArgument` and then calls `getValue`
 * (result 'F') or `getInt` (result 'I'). The base performs no call and answers 0.
 */
class KT_AudioObjectMethod : public KTM_ObjectAccessor {
public:
    virtual float getValue() { return 0.f; }
    virtual int32_t getInt() { return 0; }

    void setFloatArgument(int32_t slot, float value)
    {
        if (slot >= 0 && slot < kMethodArgumentSlots)
            std::memcpy(&mArguments[slot], &value, sizeof(value));
    }
    void setIntArgument(int32_t slot, int32_t value)
    {
        if (slot >= 0 && slot < kMethodArgumentSlots)
            mArguments[slot] = uint64_t(uint32_t(value));
    }
    float floatArgument(int32_t slot) const
    {
        float value = 0.f;
        if (slot >= 0 && slot < kMethodArgumentSlots)
            std::memcpy(&value, &mArguments[slot], sizeof(value));
        return value;
    }
    int32_t intArgument(int32_t slot) const
    {
        return slot >= 0 && slot < kMethodArgumentSlots ? int32_t(uint32_t(mArguments[slot])) : 0;
    }

    /** 'F' or 'I'. */
    char mResultLetter = 'F';
    /** One letter per argument ('F', 'I', 'f', 'i'), zero-terminated. */
    char mSignature[kMethodArgumentSlots + 1] {};
    int32_t mSignatureLength = 0;
    uint64_t mArguments[kMethodArgumentSlots] {};
    KT_AudioObject* mModules[kMethodModules] {};
    int32_t mNumModules = 0;
};
