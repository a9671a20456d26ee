#pragma once
/**
 * `KeyWordMan`: the keyword table a script context compiles against.
 *
 * The compiler asks it for the functions a script calls (`findSymbol`: the built-in table
 * first, then the script's own functions), for the property accessor a dotted path names
 * (`createAccessor`) and for module methods (`findObjectArray`), and hands it each new script
 * function (`addSymbol`). Everything the table creates or receives for a script (accessors,
 * method objects, script functions) stays in its two lists until `clearSymbols`, which the
 * script context's teardown calls; the compiler and the machine never delete any of it.
 *
 * The base resolves no paths; `ParamKeyWords` resolves them against a parameter manager.
 *
 * Thread contract: the thread that reads the preset text, under the instance lock.
 */
#include "KantilFrame/Scripts/KT_MachineInstruction.h"
#include "KantilFrame/Scripts/KT_ScriptLimits.h"

#include <cstdint>

class KT_Symbol;
class KTM_ObjectAccessor;
class KTM_ObjectProperty;
class KT_AudioObjectMethod;

class KeyWordMan {
public:
    /** Parts of a split path and their buffer size (at most 31 characters each). */
    static constexpr int32_t kMaxParts = 8;
    static constexpr int32_t kPartSize = 32;

    /** Creates the root symbol "main" as the first script function. */
    KeyWordMan();
    /** Deletes the accessor list and the symbol list. */
    virtual ~KeyWordMan();
    KeyWordMan(const KeyWordMan&) = delete;
    KeyWordMan& operator=(const KeyWordMan&) = delete;

    /**
     * The function row of name: a built-in row, or `mFunctionRow` filled for a script function
     * of that name (the machine's call handler, the symbol); null when none. The root symbol
     * "main" has no signature and is never handed out as callable.
     */
    virtual const KT_MachineFunction* findSymbol(const char* name);
    /** The value accessor a dotted path names, kept in the accessor list; base: null. */
    virtual KTM_ObjectProperty* createAccessor(const char* path);
    /** The method object a dotted path names, kept in the accessor list; base: null. */
    virtual KT_AudioObjectMethod* findObjectArray(const char* path);
    /** Puts accessor at the head of the accessor list (owned from now); the previous head. */
    virtual KTM_ObjectAccessor* keepAccessor(KTM_ObjectAccessor* accessor);
    /** Puts symbol at the head of the symbol list (owned from now); the previous head. */
    virtual KT_Symbol* addSymbol(KT_Symbol* symbol);
    /** Deletes both lists and leaves them empty (the root symbol goes too). */
    virtual void clearSymbols();
    virtual int32_t getReadPosition() = 0;
    virtual void setReadPosition(int32_t position) = 0;
    /** Direct text read of a path (bypassing scripts); true on success. */
    virtual bool readProperty(const char* path, float& result) = 0;
    /** Direct text write of a path (bypassing scripts); true on success. */
    virtual bool writeProperty(const char* path, float value) = 0;
    /** Calls a complex parameter's method by path; 1 when a module accepted it; base: 0. */
    virtual int32_t findMethod(const char* path, void* argument1, void* argument2, void* argument3);
    virtual void setContext(void* context) { mContext = context; }
    virtual void* getContext() { return mContext; }

    /** Symbols and accessors currently held (for tests and the teardown's checks). */
    int32_t countSymbols() const;
    int32_t countAccessors() const;

    /** The parts of the last split path, each zero-terminated. */
    char mParts[kMaxParts][kPartSize] {};
    KTM_ObjectAccessor* mAccessors = nullptr;
    void* mContext = nullptr;
    KT_Symbol* mSymbols = nullptr;
    /** The row `findSymbol` fills for a script function. */
    KT_MachineFunction mFunctionRow {};
};
