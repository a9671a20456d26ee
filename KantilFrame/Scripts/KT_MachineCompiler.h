#pragma once
/**
 * `KT_MachineCompiler`: turns the text of one script block into threaded code.
 *
 * The compiler reads the block statement by statement. An expression statement is first
 * collected as a short list of pre-code entries (`PreCode`: an operand and the operator that
 * follows it) in the context; at its ";" the line writer (`writeCode`) emits the machine's
 * instructions for that list by operator precedence and an "end of line" instruction. Control
 * statements ("if", "else", "for", "break", "return") and function definitions emit their
 * branches directly and compile their parts by recursion (`Compile_Scope` with a mode).
 *
 * Values of nested expressions (parentheses, array indexes, argument lists, initializers) are
 * placed by the line writer into registers that stay taken until the enclosing statement ends;
 * result descriptors tell it which register class each value goes to and report the register.
 *
 * Every growth is bounded: 128 entries and 128 registers of each file per statement, the code
 * area (a block that would not fit is refused), name lengths, the replayed "for" step and the
 * nesting of statements (each level is a native call).
 * Compilation stops at the first error with a negative code; the caller runs nothing of the
 * block then.
 *
 * Thread contract: the thread that reads the preset text (the context's thread).
 */
#include "KantilFrame/Scripts/KT_MachineInstruction.h"
#include "KantilFrame/Scripts/KT_PreCode.h"

#include <cstdint>

class KT_PScript;
class KT_Symbol;
struct KT_MachineFunction;
class KT_AudioObjectMethod;
struct KT_ScriptVariable;

/** Where the line writer places a value: the wanted type and, filled in, the register. */
struct KT_ResultDescriptor {
    /** 0 float, 1 int, 2 float array, 3 int array; kResultOfValue, kResultEnd. */
    int32_t type = 0;
    int32_t reg = -1;
};

class KT_MachineCompiler {
public:
    /** Modes of `Compile_Scope` (the numbers are fixed). */
    enum Mode : int32_t {
        kModeBlock = 0,
        kModeStatement = 1,
        kModeFunctionArgs = 2,
        kModeIndex = 3,
        kModeParenthesis = 4,
        kModeArrayInit = 6,
        kModeCallArgs = 7,
    };

    /** Descriptor types besides the register classes. */
    static constexpr int32_t kResultOfValue = -1;
    static constexpr int32_t kResultEnd = -2;

    /** Codes of this implementation beyond the language's own list. */
    static constexpr int32_t kErrMissingOperand = -80; // an operator without a right operand
    static constexpr int32_t kErrNameTooLong = -81; // a name or number over its buffer
    static constexpr int32_t kErrCodeFull = -82; // the block does not fit the code area
    static constexpr int32_t kErrNestedTooDeep = -83; // statements nested over kMaxNesting

    /** Statements inside statements ("if", "for", braces); each level is a native call. */
    static constexpr int32_t kMaxNesting = 64;

    /** text: the block's terminated text (from the character after "<?"). */
    KT_MachineCompiler(KT_PScript& script, const char* text);

    /**
     * Compiles from the context's `mPosition` in the given mode; returns the characters consumed
     * (the position reached) or a negative error code. Results: null or an array ended by a
     * descriptor of type kResultEnd.
     */
    int32_t Compile_Scope(const char* text, int32_t mode, KT_ResultDescriptor* results);

    /**
     * Emits the instructions for the entries from first to `PrePointer`, places values by the
     * descriptors, and leaves `PrePointer` at first. Returns 0 or a negative error code.
     */
    int32_t writeCode(int32_t first, KT_ResultDescriptor* results);

private:
    // ---- statements (KT_MachineCompiler.cpp) ------------------------------------------------
    enum Status : int32_t { kOk = 0, kBlockEnd = 1 };
    int32_t compileBlock();
    int32_t compileStatement(bool topLevel);
    int32_t compileStatementAt(bool topLevel);
    int32_t compileBraces();
    int32_t compileSimple(KT_ResultDescriptor* results, bool topLevel, bool allowDeclaration);
    int32_t finishStatement(KT_ResultDescriptor* results);
    int32_t compileDeclaration(int32_t type, bool topLevel);
    int32_t compileArrayInitializer(KT_ScriptVariable* variable);
    // ---- control statements and functions (KT_MachineCompilerControl.cpp) ----------------
    int32_t compileIf();
    int32_t compileFor();
    int32_t compileForPart(KT_ResultDescriptor* results, bool allowDeclaration);
    int32_t compileBreak(bool topLevel);
    int32_t compileReturn();
    int32_t compileFunction(int32_t type, const char* name);
    int32_t compileFunctionArgs(KT_Symbol* symbol);
    int32_t readTypeKeywords(int32_t keyword, int32_t& type);
    /** Forgets the open statement: its entries and whatever code its parts emitted. */
    void dropStatement();

    /** Words the language reserves. */
    enum Keyword : int32_t {
        kNoKeyword,
        kKeyFloat,
        kKeyInt,
        kKeyConst,
        kKeyString,
        kKeyIf,
        kKeyElse,
        kKeyFor,
        kKeyBreak,
        kKeyReturn,
    };
    static int32_t keywordOf(const char* word);
    static bool isTypeKeyword(int32_t keyword)
    {
        return keyword >= kKeyFloat && keyword <= kKeyString;
    }
    static bool isStatementKeyword(int32_t keyword) { return keyword >= kKeyIf; }

    // ---- expressions (KT_MachineCompilerExpr.cpp) -------------------------------------------
    /** How an expression ended. */
    enum End : int32_t { kEndStatement = 1, kEndClose, kEndText, kEndBlockMark };
    int32_t parseExpression(int32_t mode, KT_ResultDescriptor* results);
    int32_t closeList(int32_t mode, int32_t first, KT_ResultDescriptor* results);
    int32_t prefix(int32_t opcode);
    int32_t postfix(int32_t opcode);
    int32_t compileNested(int32_t mode, KT_ResultDescriptor* results);
    int32_t parseName();
    int32_t parseNumber();
    int32_t parseOperator(char c);
    int32_t setOperator(int32_t opcode, int32_t missingLeftError);
    int32_t newEntry();
    bool hasOperand(const ::PreCode& entry) const;
    bool afterPrefixIncDec() const;

    // ---- property paths and calls (KT_MachineCompilerCalls.cpp) -----------------------------
    int32_t parsePath(const char* firstName);
    int32_t parseCall(const KT_MachineFunction* row, KT_AudioObjectMethod* method);

    // ---- text ---------------------------------------------------------------------------
    char cur() const;
    /** The character k places ahead, or 0 when the text ends before it. */
    char ahead(int32_t k) const;
    void skipBlanks();
    /** Reads a name into buffer (kNameBuffer bytes); returns its full length. */
    int32_t readName(char* buffer);
    /** True when the next characters are c, or one blank and then c. */
    bool followsDirectlyOrAfterBlank(char c) const;
    /** Advances past one blank (if any) and the character c. */
    void consumeAfterBlank(char c);
    static bool isNameStart(char c);
    static bool isNameChar(char c);
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    void logUnknown(char c);

    // ---- code (KT_MachineCompilerWrite.cpp) ------------------------------------------------
    int32_t emit(uint8_t type, int32_t opcode, int32_t a, int32_t b, KT_MachineWord data);
    int32_t emitWith(uint8_t type, int32_t opcode, int32_t a, int32_t b, KT_MachineWord data,
        KT_MachineHandler handler);
    void aim(int32_t branch, int32_t target);
    int32_t emitEndOfLine();
    int32_t takeFloat(int32_t& reg);
    int32_t takeInt(int32_t& reg);
    int32_t loadAt(int32_t first, int32_t index);
    void foldConstant(::PreCode& entry, int32_t prefixOpcode);
    void storeEntry(const ::PreCode& entry);
    static int32_t precedenceOf(int32_t opcode);
    static bool isValueKind(uint8_t kind);
    static bool isStorableKind(uint8_t kind);

    /** Bytes of a name buffer: functions have at most 63 characters. */
    static constexpr int32_t kNameBuffer = 64;

    KT_PScript& s;
    const char* mText;
    /** Set while the init or step of a "for" compiles (no result can be passed on there). */
    bool mInForHeader = false;
    /** Statements open around the one being compiled. */
    int32_t mNesting = 0;
    /** Code position where the open statement began. */
    int32_t mStatementStart = 0;
    /** Set once the code area is full; every later emit is refused. */
    int32_t mError = 0;
};
