#pragma once
/**
 * A function defined by a script: where its body starts in the code area, its name, its
 * signature (result letter first: 'F' float, 'I' int, 'C' string) and its parameter
 * variables. Symbols form a list owned by the keyword table; deleting a symbol deletes the rest
 * of its list (iteratively, so a long list cannot exhaust the stack). The parameter variables
 * belong to the script context. Thread: the preset reader's.
 */
#include "KantilFrame/Scripts/KT_ScriptLimits.h"

#include <cstdint>
#include <cstring>

struct KT_ScriptVariable;

class KT_Symbol {
public:
    KT_Symbol() = default;
    /** Copies at most 63 characters of name; signature starts with the result letter. */
    KT_Symbol(const char* name, int32_t position, char resultLetter)
        : mPosition(position)
    {
        std::strncpy(mName, name ? name : "", sizeof(mName) - 1);
        mSignature[0] = resultLetter;
        mLength = resultLetter ? 1 : 0;
    }
    KT_Symbol(const KT_Symbol&) = delete;
    KT_Symbol& operator=(const KT_Symbol&) = delete;

    virtual ~KT_Symbol()
    {
        KT_Symbol* next = mNext;
        mNext = nullptr;
        while (next) {
            KT_Symbol* after = next->mNext;
            next->mNext = nullptr;
            delete next;
            next = after;
        }
    }

    /**
     * Appends a parameter: its letter to the signature and the variable to the parameters.
     * False (nothing changed) when the symbol already has kMaxSymbolParameters.
     */
    bool addParameter(KT_ScriptVariable* variable, char letter)
    {
        if (mNumParameters >= KT_ScriptLimits::kMaxSymbolParameters
            || mLength >= KT_ScriptLimits::kSignatureSize - 1)
            return false;
        mParameters[mNumParameters++] = variable;
        mSignature[mLength++] = letter;
        mSignature[mLength] = 0;
        return true;
    }

    /** Code position of the first instruction of the body. */
    int32_t mPosition = 0;
    char mName[KT_ScriptLimits::kSymbolNameSize] {};
    /** Letters of the signature, result included. */
    int32_t mLength = 0;
    char mSignature[KT_ScriptLimits::kSignatureSize] {};
    /** The parameter variables in order (owned by the context). */
    KT_ScriptVariable* mParameters[KT_ScriptLimits::kMaxSymbolParameters] {};
    int32_t mNumParameters = 0;
    KT_Symbol* mNext = nullptr;
};
