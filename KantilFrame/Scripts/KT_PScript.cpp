#include "KantilFrame/Scripts/KT_PScript.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Scripts/KT_KeyWordMan.h"

#include <cstdio>
#include <cstring>

namespace {

/** Source name under which array storage is tracked. */
constexpr const char* kTrackedSource = "KantilFrame/KT_PScript";

int32_t nameLength(const char* name)
{
    return int32_t(strnlen(name, KT_ScriptLimits::kVariableNameSize + 1));
}

} // namespace

KT_PScript::KT_PScript(KeyWordMan* keyWords)
    : mKeyWords(keyWords)
{
    // Every member is value-initialised: lists, counts, variables, arrays, registers, the
    // pre-code and the whole code area (an instruction past the written code has no handler,
    // so a stray jump cannot reach stale handlers).
    mFloatRegisterFile = mFloatRegisters;
    mIntRegisterFile = mIntRegisters;
    mScope = new ExpScope(nullptr, this);
    mScope->enter();
}

KT_PScript::~KT_PScript()
{
    if (!mDumped && mKeyWords) {
        // Script functions hold pointers to this context's parameter variables.
        mKeyWords->clearSymbols();
    }
    freeVariables(false);
    freeScopes();
}

int32_t KT_PScript::bucketOf(int32_t length)
{
    if (length < 1)
        return 0;
    return length > KT_ScriptLimits::kNumBuckets ? KT_ScriptLimits::kNumBuckets - 1 : length - 1;
}

KT_ScriptVariable* KT_PScript::findVariable(const char* name) const
{
    if (!name || !*name)
        return nullptr;
    const int32_t length = nameLength(name);
    if (length >= KT_ScriptLimits::kVariableNameSize)
        return nullptr;
    for (KT_ScriptVariable* v = mVariables[bucketOf(length)]; v; v = v->mNext) {
        if (std::strncmp(v->mName, name, KT_ScriptLimits::kVariableNameSize) == 0)
            return v;
    }
    return nullptr;
}

KT_ScriptVariable* KT_PScript::declareVariable(
    const char* name, int32_t type, int32_t length, int32_t reserved)
{
    if (!name || !*name)
        return nullptr;
    const int32_t nameChars = nameLength(name);
    if (nameChars >= KT_ScriptLimits::kVariableNameSize) {
        KT_STD::debugPrint("ERROR: variable name longer than %d characters\n",
            KT_ScriptLimits::kVariableNameSize - 1);
        return nullptr;
    }
    if (length > 0 && (type == kVarFloat || type == kVarInt))
        type += 2;

    if (KT_ScriptVariable* existing = findVariable(name)) {
        if (existing->mType == type && existing->mLength == length
            && existing->mReserved == reserved)
            return existing;
        KT_STD::debugPrint("ERROR can't redeclare variable %s\n", name);
        return nullptr;
    }
    if (type < 0 || type > kVarIntArray) {
        KT_STD::debugPrint("ERROR can't create variable %s of type %d\n", name, type);
        return nullptr;
    }

    int32_t index = 0;
    switch (type) {
    case kVarFloat:
        if (mNumFloats >= KT_ScriptLimits::kMaxFloats) {
            KT_STD::debugPrint("OUT OF MEMORY ERROR: can't create float %s\n", name);
            return nullptr;
        }
        index = mNumFloats;
        mFloatVariables[index] = 0.f;
        break;
    case kVarInt:
        if (mNumInts >= KT_ScriptLimits::kMaxInts) {
            KT_STD::debugPrint("OUT OF MEMORY ERROR: can't create int %s\n", name);
            return nullptr;
        }
        index = mNumInts;
        mIntVariables[index] = 0;
        break;
    default: {
        const bool isFloat = type == kVarFloatArray;
        const int32_t used = isFloat ? mNumFloatArrays : mNumIntArrays;
        const int32_t slots
            = isFloat ? KT_ScriptLimits::kMaxFloatArrays : KT_ScriptLimits::kMaxIntArrays;
        if (used >= slots) {
            KT_STD::debugPrint(isFloat ? "OUT OF MEMORY ERROR: can't create float array %s\n"
                                       : "OUT OF MEMORY ERROR: can't create int array %s\n",
                name);
            return nullptr;
        }
        const char* failure = isFloat ? "OUT OF MEMORY ERROR: can't create float array %s[ %d ]\n"
                                      : "OUT OF MEMORY ERROR: can't create int array %s[ %d ]\n";
        if (length < 1) {
            KT_STD::debugPrint(failure, name, length);
            return nullptr;
        }
        const int64_t bytes = int64_t(length) * 4;
        if (length > KT_ScriptLimits::kMaxArrayElements
            || mArrayBytes + bytes > KT_ScriptLimits::kMaxArrayBytes) {
            KT_STD::debugPrint(
                "ERROR: array %s[ %d ] is over the script memory limit\n", name, length);
            KT_STD::debugPrint(failure, name, length);
            return nullptr;
        }
        void* storage = KT_STD::allocTracked(size_t(bytes), 16, kTrackedSource, __LINE__);
        if (!storage) {
            KT_STD::debugPrint(failure, name, length);
            return nullptr;
        }
        std::memset(storage, 0, size_t(bytes));
        index = used;
        if (isFloat) {
            mFloatArrays[index] = static_cast<float*>(storage);
            mArrayLengths[index] = length;
        } else {
            mIntArrays[index] = static_cast<int32_t*>(storage);
            mArrayLengths[KT_ScriptLimits::kMaxFloatArrays + index] = length;
        }
        mArrayBytes += bytes;
        break;
    }
    }

    auto* variable = new KT_ScriptVariable;
    std::memcpy(variable->mName, name, size_t(nameChars));
    variable->mIndex = index;
    variable->mType = type;
    variable->mLength = type >= kVarFloatArray ? length : 0;
    variable->mReserved = reserved;
    variable->mLevel = mScopeLevel;
    KT_ScriptVariable*& head = mVariables[bucketOf(nameChars)];
    variable->mNext = head;
    head = variable;
    switch (type) {
    case kVarFloat:
        ++mNumFloats;
        break;
    case kVarInt:
        ++mNumInts;
        break;
    case kVarFloatArray:
        ++mNumFloatArrays;
        break;
    default:
        ++mNumIntArrays;
        break;
    }
    return variable;
}

void KT_PScript::openScope()
{
    ++mScopeLevel;
    if (!mScope)
        mScope = new ExpScope(nullptr, this);
    mScope->enter();
}

void KT_PScript::closeScope()
{
    // The root level is never closed.
    if (mScopeLevel <= 0)
        return;
    if (mScope && !mScope->leave()) {
        ExpScope* closed = mScope;
        mScope = closed->mOuter;
        delete closed;
    }
    for (int32_t b = 0; b < KT_ScriptLimits::kNumBuckets; ++b) {
        KT_ScriptVariable*& head = mVariables[b];
        while (head && head->mLevel == mScopeLevel) {
            KT_ScriptVariable* retired = head;
            head = retired->mNext;
            retired->mNext = mVariables[KT_ScriptLimits::kRetiredList];
            mVariables[KT_ScriptLimits::kRetiredList] = retired;
        }
    }
    --mScopeLevel;
}

float* KT_PScript::floatArray(int32_t index) const
{
    return index >= 0 && index < KT_ScriptLimits::kMaxFloatArrays ? mFloatArrays[index] : nullptr;
}

int32_t* KT_PScript::intArray(int32_t index) const
{
    return index >= 0 && index < KT_ScriptLimits::kMaxIntArrays ? mIntArrays[index] : nullptr;
}

int32_t KT_PScript::floatArrayLength(int32_t index) const
{
    return index >= 0 && index < KT_ScriptLimits::kMaxFloatArrays && mFloatArrays[index]
        ? mArrayLengths[index]
        : 0;
}

int32_t KT_PScript::intArrayLength(int32_t index) const
{
    return index >= 0 && index < KT_ScriptLimits::kMaxIntArrays && mIntArrays[index]
        ? mArrayLengths[KT_ScriptLimits::kMaxFloatArrays + index]
        : 0;
}

namespace {

/** " 3" / "-1": the index as C's "% d" writes it (the log's own format set has no flags). */
const char* spacedIndex(char* buffer, size_t size, int32_t index)
{
    std::snprintf(buffer, size, "% d", index);
    return buffer;
}

void logVariable(const KT_PScript& script, const KT_ScriptVariable& v)
{
    char index[16];
    switch (v.mType) {
    case kVarFloat:
        if (v.mIndex >= 0 && v.mIndex < KT_ScriptLimits::kMaxFloats)
            KT_STD::debugPrint("%s = %.2f\n", v.mName, double(script.mFloatVariables[v.mIndex]));
        break;
    case kVarInt:
        if (v.mIndex >= 0 && v.mIndex < KT_ScriptLimits::kMaxInts)
            KT_STD::debugPrint("%s = %d\n", v.mName, script.mIntVariables[v.mIndex]);
        break;
    case kVarFloatArray: {
        const float* data = script.floatArray(v.mIndex);
        if (!data) {
            KT_STD::debugPrint("Aaargh! %s is NULL\n", v.mName);
            break;
        }
        const int32_t length = script.floatArrayLength(v.mIndex);
        for (int32_t i = 0; i < length; ++i)
            KT_STD::debugPrint(
                "%s[ %s ] = %f\n", v.mName, spacedIndex(index, sizeof(index), i), double(data[i]));
        break;
    }
    case kVarIntArray: {
        const int32_t* data = script.intArray(v.mIndex);
        if (!data) {
            KT_STD::debugPrint("Aaargh! %s is NULL\n", v.mName);
            break;
        }
        const int32_t length = script.intArrayLength(v.mIndex);
        for (int32_t i = 0; i < length; ++i)
            KT_STD::debugPrint(
                "%s[ %s ] = %d\n", v.mName, spacedIndex(index, sizeof(index), i), data[i]);
        break;
    }
    default:
        break;
    }
}

} // namespace

void KT_PScript::freeVariables(bool log)
{
    for (KT_ScriptVariable*& head : mVariables) {
        while (head) {
            KT_ScriptVariable* v = head;
            head = v->mNext;
            if (log)
                logVariable(*this, *v);
            delete v;
        }
    }
    for (int32_t i = 0; i < KT_ScriptLimits::kMaxFloatArrays; ++i) {
        if (mFloatArrays[i])
            KT_STD::freeTracked(mFloatArrays[i], kTrackedSource, __LINE__);
        mFloatArrays[i] = nullptr;
    }
    for (int32_t i = 0; i < KT_ScriptLimits::kMaxIntArrays; ++i) {
        if (mIntArrays[i])
            KT_STD::freeTracked(mIntArrays[i], kTrackedSource, __LINE__);
        mIntArrays[i] = nullptr;
    }
    for (int32_t& length : mArrayLengths)
        length = 0;
    mArrayBytes = 0;
}

void KT_PScript::freeScopes()
{
    while (mScope) {
        ExpScope* outer = mScope->mOuter;
        delete mScope;
        mScope = outer;
    }
}

void KT_PScript::dumpVariables()
{
    freeVariables(true);
    freeScopes();
    if (mKeyWords)
        mKeyWords->clearSymbols();
    mDumped = true;
}
