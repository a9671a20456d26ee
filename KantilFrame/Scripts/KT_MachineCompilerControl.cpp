// Control statements of the script compiler ("if", "else", "for", "break", "return") and the
// definitions of script functions: they emit their branches directly and compile their parts
// by recursion.
#include "KantilFrame/Scripts/KT_MachineCompiler.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Scripts/KT_KeyWordMan.h"
#include "KantilFrame/Scripts/KT_PScript.h"
#include "KantilFrame/Scripts/KT_Symbol.h"

#include <cstring>

namespace {

int32_t lineOf(const KT_PScript& s)
{
    return int32_t(s.mLine);
}

} // namespace

// ---- control statements ---------------------------------------------------------------------

int32_t KT_MachineCompiler::compileIf()
{
    if (!followsDirectlyOrAfterBlank('('))
        return -56;
    consumeAfterBlank('(');
    KT_ResultDescriptor condition[2] = { { 1, -1 }, { kResultEnd, -1 } };
    int32_t r = compileNested(kModeParenthesis, condition);
    if (r < 0)
        return r;
    const int32_t c = condition[0].reg;
    if (c < 0)
        return -55;
    const int32_t skipThen = emit(kInstructionTypeControl, kOpBranchFalse, c, 0, {});
    r = compileStatement(false);
    if (r < 0)
        return r;
    // c is 1 once the then-part ran, whatever the then-part left in the registers.
    emit(kOperandIntConstant, kOpLoadConstI, c, 0, KT_MachineWord::ofInt(1));
    aim(skipThen, s.InstructionPointer);
    KT_STD::debugPrint("if not taken branches %d ByteCodes to to %d\n",
        s.InstructionPointer - skipThen, s.InstructionPointer);

    skipBlanks();
    if (isNameStart(cur())) {
        const int32_t start = s.mPosition;
        char word[kNameBuffer];
        readName(word);
        if (keywordOf(word) == kKeyElse) {
            const int32_t skipElse = emit(kInstructionTypeControl, kOpBranchTrue, c, 0, {});
            r = compileStatement(false);
            if (r < 0)
                return r;
            aim(skipElse, s.InstructionPointer);
            KT_STD::debugPrint("if taken branches else %d ByteCodes to to %d\n",
                s.InstructionPointer - skipElse, s.InstructionPointer);
            return mError ? mError : kOk;
        }
        s.mPosition = start;
    }
    return mError ? mError : kOk;
}

int32_t KT_MachineCompiler::compileFor()
{
    if (!followsDirectlyOrAfterBlank('('))
        return -56;
    consumeAfterBlank('(');
    KT_STD::debugPrint("Starting FOR in line %d\n", lineOf(s));
    s.openScope();
    const uint8_t wasInFor = s.mInFor;
    s.mInFor = 1;
    struct Restore {
        KT_MachineCompiler& c;
        uint8_t inFor;
        ~Restore()
        {
            c.s.mInFor = inFor;
            c.mInForHeader = false;
        }
    } restore { *this, wasInFor };

    mInForHeader = true;
    int32_t r = compileForPart(nullptr, true);
    if (r < 0)
        return r;
    const int32_t head = s.InstructionPointer;
    KT_ResultDescriptor condition[2] = { { 1, -1 }, { kResultEnd, -1 } };
    r = compileForPart(condition, false);
    if (r < 0)
        return r;
    int32_t c = condition[0].reg;
    if (c < 0) {
        // No condition: the loop runs until a break (or the machine's chain limit).
        c = 0;
        emit(kOperandIntConstant, kOpLoadConstI, c, 0, KT_MachineWord::ofInt(1));
        emitEndOfLine();
    }
    const int32_t exitBranch = emit(kInstructionTypeControl, kOpBranchFalse, c, 0, {});

    // The step is compiled after the body: remember its text up to the matching ")".
    const int32_t stepStart = s.mPosition;
    const uint32_t stepLine = s.mLine;
    int32_t depth = 0;
    for (;;) {
        const char ch = cur();
        if (ch == 0 || (ch == '?' && ahead(1) == '>'))
            return -50;
        if (ch == ')' && depth == 0)
            break;
        if (s.mPosition - stepStart >= KT_ScriptLimits::kMaxForStepCharacters)
            return -60;
        if (ch == '(')
            ++depth;
        else if (ch == ')')
            --depth;
        else if (ch == '\n' || ch == '\r') {
            const char pair = ch == '\n' ? '\r' : '\n';
            if (ahead(1) == pair)
                ++s.mPosition;
            ++s.mLine;
        }
        ++s.mPosition;
    }
    const int32_t stepLength = s.mPosition - stepStart;
    ++s.mPosition; // the ")"
    char step[KT_ScriptLimits::kMaxForStepCharacters + 2];
    std::memcpy(step, mText + stepStart, size_t(stepLength));
    step[stepLength] = ';';
    step[stepLength + 1] = 0;
    mInForHeader = false;

    r = compileStatement(false);
    if (r < 0)
        return r;

    // The step, with its ")" read as ";".
    const char* text = mText;
    const int32_t position = s.mPosition;
    const uint32_t line = s.mLine;
    mText = step;
    s.mPosition = 0;
    s.mLine = stepLine;
    mInForHeader = true;
    for (;;) {
        skipBlanks();
        if (cur() == 0)
            break;
        r = compileForPart(nullptr, false);
        if (r < 0)
            break;
    }
    mText = text;
    if (r < 0) {
        s.mPosition = stepStart;
        s.mLine = stepLine;
        return r;
    }
    s.mPosition = position;
    s.mLine = line;
    mInForHeader = false;

    const int32_t back = emit(kInstructionTypeControl, kOpBranch, 0, 0, {});
    aim(back, head);
    const int32_t end = s.InstructionPointer;
    aim(exitBranch, end);
    if (exitBranch >= 0) {
        for (int32_t k = exitBranch + 1; k < end; ++k) {
            KT_MachineInstruction& instruction = s.mCode[k];
            if (instruction.mType == kInstructionTypeUnaimedBreak) {
                instruction.mType = kInstructionTypeControl;
                aim(k, end);
            }
        }
    }
    s.closeScope();
    KT_STD::debugPrint("Finished FOR in line %d\n", lineOf(s));
    return mError ? mError : kOk;
}

int32_t KT_MachineCompiler::compileForPart(KT_ResultDescriptor* results, bool allowDeclaration)
{
    skipBlanks();
    if (isNameStart(cur())) {
        const int32_t start = s.mPosition;
        char word[kNameBuffer];
        readName(word);
        if (keywordOf(word) == kKeyReturn)
            return s.mInFunction ? -75 : -74;
        s.mPosition = start;
    }
    return compileSimple(results, false, allowDeclaration);
}

int32_t KT_MachineCompiler::compileBreak(bool topLevel)
{
    if (mInForHeader)
        return -62;
    if (!s.mInFor)
        return topLevel ? -62 : -73;
    if (!followsDirectlyOrAfterBlank(';'))
        return -61;
    consumeAfterBlank(';');
    emit(kInstructionTypeUnaimedBreak, kOpBranch, 0, 0, {});
    return mError ? mError : kOk;
}

int32_t KT_MachineCompiler::compileReturn()
{
    if (!s.mInFunction || !s.mDefining)
        return -74;
    if (mInForHeader)
        return -75;
    const char letter = s.mDefining->mSignature[0];
    KT_ResultDescriptor result[2] = { { letter == 'I'         ? 1
                                              : letter == 'F' ? 0
                                                              : kResultOfValue,
                                          -1 },
        { kResultEnd, -1 } };
    const int32_t r = compileSimple(result, false, false);
    if (r < 0)
        return r;
    // The caller takes the result from register 0 of its file; registers below the one the
    // value went to may still hold call results of the same statement.
    const int32_t reg = result[0].reg;
    if (reg > 0)
        emit(kInstructionTypeControl, result[0].type == 0 ? kOpMoveFF : kOpMoveII, 0, reg, {});
    emit(kInstructionTypeControl, kOpRTS, 0, 0, {});
    KT_STD::debugPrint("returning from Compile_Scope after RETURN(); in line %d\n", lineOf(s));
    return mError ? mError : kOk;
}

// ---- functions of the script ----------------------------------------------------------------

int32_t KT_MachineCompiler::compileFunction(int32_t type, const char* name)
{
    if (s.mDefining || s.mInFunction)
        return -70;
    if (!s.mKeyWords)
        return -63;
    KT_STD::debugPrint("entering Function definition for '%s'", name);
    consumeAfterBlank('(');
    const int32_t over = emit(kInstructionTypeControl, kOpBranch, 0, 0, {});
    if (over < 0)
        return mError;
    const char letter = type == kVarFloat ? 'F' : type == kVarInt ? 'I' : 'C';
    auto* symbol = new KT_Symbol(name, s.InstructionPointer, letter);
    s.mDefining = symbol;
    s.openScope();
    KT_STD::debugPrint("gonna Compile_FunctionArgs\n");
    int32_t r = compileFunctionArgs(symbol);
    if (r < 0) {
        s.mDefining = nullptr;
        delete symbol;
        return r;
    }
    KT_STD::debugPrint("Okay, Symbol '%s' has %d Arguments: %s\n", symbol->mName, symbol->mLength,
        symbol->mSignature);
    // Known from here on, so that the body can call the function itself.
    s.mKeyWords->addSymbol(symbol);

    // A "break" in the body must not leave the function for a loop around the definition.
    const uint8_t wasInFor = s.mInFor;
    s.mInFor = 0;
    s.mInFunction = 1;
    s.f_ix = 0;
    s.i_ix = 0;
    r = compileStatement(false);
    s.mInFunction = 0;
    s.mInFor = wasInFor;
    if (r < 0)
        return r;
    s.closeScope();
    s.mDefining = nullptr;

    // The body's end always returns, giving 0, even when its last instruction is an "RTS": a
    // branch around an "else" that returns lands here, and must not run into the code behind.
    if (letter == 'F')
        emit(kOperandFloatConstant, kOpLoadConstF, 0, 0, KT_MachineWord::ofFloat(0.f));
    else if (letter == 'I')
        emit(kOperandIntConstant, kOpLoadConstI, 0, 0, KT_MachineWord::ofInt(0));
    emit(kInstructionTypeControl, kOpRTS, 0, 0, {});
    aim(over, s.InstructionPointer);
    return mError ? mError : kOk;
}

int32_t KT_MachineCompiler::compileFunctionArgs(KT_Symbol* symbol)
{
    for (;;) {
        skipBlanks();
        if (cur() == ')') {
            KT_STD::debugPrint(
                "parsing into Compile_FunctionArgs: '%c' '%c'\n", int(cur()), int(ahead(1)));
            return -71;
        }
        if (!isNameStart(cur())) {
            KT_STD::debugPrint(
                "ugh, strange end of FunctionArgs definition: '%c' '%c' in line %d\n", int(cur()),
                int(ahead(1)), lineOf(s));
            return -71;
        }
        char word[kNameBuffer];
        readName(word);
        const int32_t keyword = keywordOf(word);
        if (!isTypeKeyword(keyword)) {
            KT_STD::debugPrint(
                "ugh, strange end of FunctionArgs definition: '%c' '%c' in line %d\n", int(cur()),
                int(ahead(1)), lineOf(s));
            return -71;
        }
        int32_t type = -1;
        int32_t r = readTypeKeywords(keyword, type);
        if (r < 0)
            return r;
        if (type == 2)
            return -15;
        if (!isNameStart(cur()))
            return -71;
        char name[kNameBuffer];
        const int32_t length = readName(name);
        if (length >= KT_ScriptLimits::kVariableNameSize)
            return kErrNameTooLong;
        if (keywordOf(name) != kNoKeyword)
            return -71;
        if (s.findVariable(name))
            return -3;
        if (cur() == '[')
            return -71;
        KT_ScriptVariable* variable = s.declareVariable(name, type, 0, 0);
        if (!variable)
            return -15;
        if (!symbol->addParameter(variable, type == kVarInt ? 'I' : 'F'))
            return -71;
        skipBlanks();
        if (cur() == ',') {
            ++s.mPosition;
            continue;
        }
        if (cur() == ')') {
            ++s.mPosition;
            return kOk;
        }
        KT_STD::debugPrint("ugh, strange end of FunctionArgs definition: '%c' '%c' in line %d\n",
            int(cur()), int(ahead(1)), lineOf(s));
        return -71;
    }
}
