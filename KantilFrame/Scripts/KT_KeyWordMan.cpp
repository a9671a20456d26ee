#include "KantilFrame/Scripts/KT_KeyWordMan.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Scripts/KT_Machine.h"
#include "KantilFrame/Scripts/KT_ScriptAccessor.h"
#include "KantilFrame/Scripts/KT_Symbol.h"

#include <cstring>

KeyWordMan::KeyWordMan()
{
    mSymbols = new KT_Symbol("main", 0, 0);
}

KeyWordMan::~KeyWordMan()
{
    clearSymbols();
}

const KT_MachineFunction* KeyWordMan::findSymbol(const char* name)
{
    if (name == nullptr)
        return nullptr;
    KT_STD::debugPrint("searching function '%s'\n", name);
    for (int32_t k = 0; k < kNumMachineFunctions; ++k) {
        if (std::strcmp(kMachineFunctionTable[k].name, name) == 0)
            return &kMachineFunctionTable[k];
    }
    for (KT_Symbol* symbol = mSymbols; symbol != nullptr; symbol = symbol->mNext) {
        if (std::strncmp(symbol->mName, name, KT_ScriptLimits::kSymbolNameSize - 1) != 0)
            continue;
        // The root symbol "main" has no result letter: it names no body that a call could run.
        if (symbol->mLength < 1 || symbol->mLength >= KT_ScriptLimits::kSignatureSize)
            continue;
        KT_STD::debugPrint("found Symbol '%s'\n", name);
        mFunctionRow = KT_MachineFunction {};
        std::memcpy(mFunctionRow.name, symbol->mName, sizeof(mFunctionRow.name) - 1);
        std::memcpy(mFunctionRow.signature, symbol->mSignature, size_t(symbol->mLength));
        mFunctionRow.signatureLength = symbol->mLength;
        mFunctionRow.handler = &KT_Machine::callScriptFunction;
        mFunctionRow.symbol = symbol;
        return &mFunctionRow;
    }
    KT_STD::debugPrint("Not found... returning NULL\n");
    return nullptr;
}

KTM_ObjectProperty* KeyWordMan::createAccessor(const char*)
{
    return nullptr;
}

KT_AudioObjectMethod* KeyWordMan::findObjectArray(const char*)
{
    return nullptr;
}

KTM_ObjectAccessor* KeyWordMan::keepAccessor(KTM_ObjectAccessor* accessor)
{
    KTM_ObjectAccessor* previous = mAccessors;
    if (accessor != nullptr) {
        accessor->mNextAccessor = previous;
        mAccessors = accessor;
    }
    return previous;
}

KT_Symbol* KeyWordMan::addSymbol(KT_Symbol* symbol)
{
    KT_Symbol* previous = mSymbols;
    if (symbol != nullptr) {
        symbol->mNext = previous;
        mSymbols = symbol;
    }
    return previous;
}

void KeyWordMan::clearSymbols()
{
    while (mAccessors != nullptr) {
        KTM_ObjectAccessor* next = mAccessors->mNextAccessor;
        delete mAccessors;
        mAccessors = next;
    }
    // A symbol deletes the rest of its list itself.
    delete mSymbols;
    mSymbols = nullptr;
}

int32_t KeyWordMan::findMethod(const char*, void*, void*, void*)
{
    return 0;
}

int32_t KeyWordMan::countSymbols() const
{
    int32_t n = 0;
    for (const KT_Symbol* s = mSymbols; s != nullptr; s = s->mNext)
        ++n;
    return n;
}

int32_t KeyWordMan::countAccessors() const
{
    int32_t n = 0;
    for (const KTM_ObjectAccessor* a = mAccessors; a != nullptr; a = a->mNextAccessor)
        ++n;
    return n;
}
