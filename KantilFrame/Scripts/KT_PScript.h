#pragma once
/**
 * `KT_PScript`: the script context of one preset read.
 *
 * The preset reader hands each "<?" block of a preset text to `compileAndRun`. The compiler
 * (`KT_MachineCompiler`) turns the block statement by statement into pre-code entries and
 * then into threaded code in `mCode`; the expression machine (`KT_Machine`) runs the block at
 * once. Variables, arrays and script functions of earlier blocks stay visible to later blocks
 * of the same text; `dumpVariables` logs them at the end of the read and frees them.
 *
 * The record is plain (no virtual operations): compiler state first, then the machine state,
 * then the compiler's per-statement state. It is about 1 MB and lives on the heap; it is never
 * copied. Everything a script can grow is capped (KT_ScriptLimits.h): storage counts, array
 * sizes and array memory, code area, registers, call depth, and the instructions one read may
 * execute (`mStepsLeft`).
 *
 * Where things are defined: KT_PScript.cpp (construction, variables, scopes, dump),
 * KT_MachineRun.cpp (`runBlock`), KT_PScriptCompile.cpp (`compileAndRun`), KT_Machine*.cpp (running
 * code).
 *
 * Thread contract: one context is used by the thread that reads the preset text, under the
 * instance lock; contexts share nothing but the process-wide random sequence.
 */
#include "KantilFrame/Scripts/KT_ExpScope.h"
#include "KantilFrame/Scripts/KT_MachineInstruction.h"
#include "KantilFrame/Scripts/KT_PreCode.h"
#include "KantilFrame/Scripts/KT_ScriptLimits.h"
#include "KantilFrame/Scripts/KT_ScriptVariable.h"
#include "KantilFrame/Scripts/KT_Symbol.h"

#include <cstdint>

class KeyWordMan;

class KT_PScript {
public:
    /**
     * Clears every list, count, variable, array and the whole code area (every instruction
     * without handler), stores the keyword table (not owned), creates the root scope and
     * enters it once.
     */
    explicit KT_PScript(KeyWordMan* keyWords);
    /** Frees what `dumpVariables` has not freed yet (variables, arrays, scopes), without logging.
     */
    ~KT_PScript();
    KT_PScript(const KT_PScript&) = delete;
    KT_PScript& operator=(const KT_PScript&) = delete;

    /**
     * Compiles the block that starts at text (the character after "<?") and runs it. A non-zero
     * endPosition ends the text there for this call (the character is set to 0 and restored).
     * Returns the characters consumed; `mLine` then holds the line reached.
     */
    int32_t compileAndRun(char* text, int32_t line, int32_t endPosition);

    /**
     * Logs every variable ("%s = %.2f\n", "%s = %d\n", arrays element by element), frees the
     * variables, their arrays and the scopes, and clears the keyword table's accessors and
     * script functions.
     */
    void dumpVariables();

    /**
     * Declares a variable with value 0 (every element 0) at the current scope level; returns it,
     * the existing variable for an identical redeclaration, or null with a logged error (a
     * different redeclaration, a bad type, a name over 31 characters, storage or memory caps).
     */
    KT_ScriptVariable* declareVariable(
        const char* name, int32_t type, int32_t length, int32_t reserved);
    /** The visible variable of that name (retired ones are not visible), or null. */
    KT_ScriptVariable* findVariable(const char* name) const;

    /** Opens a scope level (the level counter, and the innermost scope object is entered). */
    void openScope();
    /** Closes the current level: retires its variables, drops an emptied scope object. */
    void closeScope();

    /**
     * Runs the code from first up to the "stop" instruction at stop and leaves
     * `InstructionPointer` at stop. Stops after kMaxChainsPerBlock chains, at a missing
     * handler, or when the read's step budget is spent.
     */
    void runBlock(int32_t first, int32_t stop);

    /** Steps this context may still execute (all blocks of the read together). */
    void setStepBudget(int64_t steps) { mStepsLeft = steps; }
    int64_t getStepsLeft() const { return mStepsLeft; }

    /** Storage of float or int array slot index (0..15), or null for a slot not in use. */
    float* floatArray(int32_t index) const;
    int32_t* intArray(int32_t index) const;
    /** Length of float or int array slot index (0..15); 0 for a slot not in use or outside. */
    int32_t floatArrayLength(int32_t index) const;
    int32_t intArrayLength(int32_t index) const;

    /** The list a name of that length hashes to. */
    static int32_t bucketOf(int32_t nameLength);

    // ---- compiler state -------------------------------------------------------------------
    KeyWordMan* mKeyWords = nullptr;
    /** Innermost scope; the chain outwards is owned. */
    ExpScope* mScope = nullptr;
    int32_t mScopeLevel = 0;
    /** Heads 0..31: buckets by name length; head 32: retired variables. Owned. */
    KT_ScriptVariable* mVariables[KT_ScriptLimits::kNumVariableLists] {};

    // ---- machine state --------------------------------------------------------------------
    float mFloatVariables[KT_ScriptLimits::kMaxFloats] {};
    int32_t mIntVariables[KT_ScriptLimits::kMaxInts] {};
    float* mFloatArrays[KT_ScriptLimits::kMaxFloatArrays] {};
    int32_t* mIntArrays[KT_ScriptLimits::kMaxIntArrays] {};
    /** 16 float array lengths, then 16 int array lengths. */
    int32_t mArrayLengths[KT_ScriptLimits::kMaxFloatArrays + KT_ScriptLimits::kMaxIntArrays] {};
    int32_t mNumFloats = 0;
    int32_t mNumInts = 0;
    int32_t mNumFloatArrays = 0;
    int32_t mNumIntArrays = 0;
    int32_t InstructionPointer = 0;
    int32_t mChainCount = 0;
    KT_MachineInstruction mCode[KT_ScriptLimits::kCodeSize] {};
    float mFloatRegisters[KT_ScriptLimits::kRegisterFileSize] {};
    int32_t mIntRegisters[KT_ScriptLimits::kRegisterFileSize] {};
    float* mFloatRegisterFile = nullptr;
    int32_t* mIntRegisterFile = nullptr;

    // ---- limits of the machine ------------------------------------------------------------
    /** Instructions this context may still execute. */
    int64_t mStepsLeft = KT_ScriptLimits::kMaxStepsPerRead;
    /** Bytes of array storage held. */
    int64_t mArrayBytes = 0;
    /** Nesting of script-function calls in progress. */
    int32_t mCallDepth = 0;
    /** Set when the running block must stop (budget spent, call refused); cleared per block. */
    bool mHalted = false;
    /** Save stacks of the call handler: caller registers, then parameter values. */
    int32_t mSaveFloatTop = 0;
    int32_t mSaveIntTop = 0;
    float mSaveFloats[KT_ScriptLimits::kSaveStackSize] {};
    int32_t mSaveInts[KT_ScriptLimits::kSaveStackSize] {};

    // ---- per-statement compiler state -----------------------------------------------------
    int32_t f_ix = 0;
    int32_t i_ix = 0;
    ::PreCode PreCode[KT_ScriptLimits::kPreCodeSize] {};
    int32_t PrePointer = 0;
    int32_t mPosition = 0;
    uint32_t mLine = 0;
    uint8_t mInFunction = 0;
    uint8_t mInFor = 0;
    int32_t NumArguments = 0;
    KT_Symbol* mDefining = nullptr;

private:
    void freeVariables(bool log);
    void freeScopes();

    /** Set once the variables have been dumped (the teardown then leaves the keyword table). */
    bool mDumped = false;
};
