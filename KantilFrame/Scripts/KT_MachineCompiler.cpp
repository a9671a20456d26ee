// The statement level of the script compiler: the text, blocks, declarations and expression
// statements. Control statements are in KT_MachineCompilerControl.cpp, expressions in
// KT_MachineCompilerExpr.cpp (property paths and calls in KT_MachineCompilerCalls.cpp), the line
// writer in KT_MachineCompilerWrite.cpp.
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

KT_MachineCompiler::KT_MachineCompiler(KT_PScript& script, const char* text)
    : s(script)
    , mText(text ? text : "")
{
}

// ---- text -----------------------------------------------------------------------------------

char KT_MachineCompiler::cur() const
{
    return mText[s.mPosition];
}

char KT_MachineCompiler::ahead(int32_t k) const
{
    for (int32_t i = 0; i < k; ++i) {
        if (mText[s.mPosition + i] == 0)
            return 0;
    }
    return mText[s.mPosition + k];
}

bool KT_MachineCompiler::isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

bool KT_MachineCompiler::isNameChar(char c)
{
    return isNameStart(c) || isDigit(c);
}

void KT_MachineCompiler::skipBlanks()
{
    for (;;) {
        const char c = cur();
        if (c == ' ' || c == '\t') {
            ++s.mPosition;
        } else if (c == '\n') {
            s.mPosition += ahead(1) == '\r' ? 2 : 1;
            ++s.mLine;
        } else if (c == '\r') {
            s.mPosition += ahead(1) == '\n' ? 2 : 1;
            ++s.mLine;
        } else if (c == '/' && ahead(1) == '/') {
            const int32_t start = s.mPosition;
            while (cur() != 0 && cur() != '\n' && cur() != '\r')
                ++s.mPosition;
            KT_STD::debugPrint(
                "Commented out %d chars in line %d!\n", s.mPosition - start, lineOf(s));
        } else if (c == '/' && ahead(1) == '*') {
            const int32_t start = s.mPosition;
            const int32_t line = lineOf(s);
            s.mPosition += 2;
            while (cur() != 0 && !(cur() == '*' && ahead(1) == '/')) {
                if (cur() == '\n')
                    ++s.mLine;
                ++s.mPosition;
            }
            if (cur() != 0)
                s.mPosition += 2;
            KT_STD::debugPrint("Commented out %d chars in line %d!\n", s.mPosition - start, line);
        } else {
            return;
        }
    }
}

int32_t KT_MachineCompiler::readName(char* buffer)
{
    int32_t length = 0;
    while (isNameChar(cur())) {
        if (length < kNameBuffer - 1)
            buffer[length] = cur();
        ++length;
        ++s.mPosition;
    }
    buffer[length < kNameBuffer - 1 ? length : kNameBuffer - 1] = 0;
    return length;
}

bool KT_MachineCompiler::followsDirectlyOrAfterBlank(char c) const
{
    return cur() == c || ((cur() == ' ' || cur() == '\t') && ahead(1) == c);
}

void KT_MachineCompiler::consumeAfterBlank(char c)
{
    if (cur() != c)
        ++s.mPosition;
    if (cur() == c)
        ++s.mPosition;
}

void KT_MachineCompiler::logUnknown(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 128 || (byte < 32 && c != '\t' && c != '\n' && c != '\r'))
        KT_STD::debugPrint("Ouch, read character %d on line %d\n", int(byte), lineOf(s));
    KT_STD::debugPrint("ERROR: Unknown instruction in Line %d: '%c'\n", lineOf(s), int(c));
}

int32_t KT_MachineCompiler::keywordOf(const char* word)
{
    static constexpr struct {
        const char* text;
        Keyword keyword;
    } kWords[] = { { "float", kKeyFloat }, { "int", kKeyInt }, { "const", kKeyConst },
        { "string", kKeyString }, { "if", kKeyIf }, { "else", kKeyElse }, { "for", kKeyFor },
        { "break", kKeyBreak }, { "return", kKeyReturn } };
    for (const auto& w : kWords) {
        if (std::strcmp(w.text, word) == 0)
            return w.keyword;
    }
    return kNoKeyword;
}

// ---- entry ----------------------------------------------------------------------------------

int32_t KT_MachineCompiler::Compile_Scope(
    const char* text, int32_t mode, KT_ResultDescriptor* results)
{
    if (text)
        mText = text;
    int32_t r = 0;
    switch (mode) {
    case kModeBlock:
        r = compileBlock();
        break;
    case kModeStatement:
        r = compileStatement(false);
        break;
    case kModeFunctionArgs:
        r = s.mDefining ? compileFunctionArgs(s.mDefining) : -72;
        break;
    case kModeIndex:
    case kModeParenthesis:
    case kModeArrayInit:
    case kModeCallArgs:
        r = compileNested(mode, results);
        break;
    default:
        r = -1;
        break;
    }
    if (r < 0)
        return r;
    if (mError)
        return mError;
    return s.mPosition;
}

int32_t KT_MachineCompiler::compileBlock()
{
    s.f_ix = 0;
    s.i_ix = 0;
    s.mInFunction = 0;
    s.mInFor = 0;
    s.mDefining = nullptr;
    s.PrePointer = 0;
    for (;;) {
        const int32_t r = compileStatement(true);
        if (r < 0)
            return r;
        if (mError)
            return mError;
        if (r == kBlockEnd)
            break;
    }
    if (cur() == '?' && ahead(1) == '>') {
        s.mPosition += 2;
        KT_STD::debugPrint("finished compile in Line %d\n", lineOf(s));
    }
    return kOk;
}

// ---- statements -----------------------------------------------------------------------------

int32_t KT_MachineCompiler::compileStatement(bool topLevel)
{
    if (mNesting >= kMaxNesting) {
        KT_STD::debugPrint(
            "ERROR: statements nested deeper than %d levels in line %d\n", kMaxNesting, lineOf(s));
        return kErrNestedTooDeep;
    }
    ++mNesting;
    const int32_t r = compileStatementAt(topLevel);
    --mNesting;
    return r;
}

int32_t KT_MachineCompiler::compileStatementAt(bool topLevel)
{
    s.f_ix = 0;
    s.i_ix = 0;
    s.PrePointer = 0;
    s.PreCode[0] = ::PreCode {};
    skipBlanks();
    const char c = cur();
    if (c == 0 || (c == '?' && ahead(1) == '>'))
        return topLevel ? kBlockEnd : -50;
    if (c == '{') {
        if (!topLevel)
            return compileBraces();
        ++s.mPosition;
        s.openScope();
        return kOk;
    }
    if (c == '}') {
        if (!topLevel)
            return -38;
        ++s.mPosition;
        KT_STD::debugPrint("closing scope... line %d\n", lineOf(s));
        // A "}" without its "{" leaves the root level as it is.
        s.closeScope();
        return kOk;
    }
    if (isNameStart(c)) {
        const int32_t start = s.mPosition;
        char word[kNameBuffer];
        readName(word);
        switch (keywordOf(word)) {
        case kKeyIf:
            return compileIf();
        case kKeyFor:
            return compileFor();
        case kKeyElse:
            return -58;
        case kKeyBreak:
            return compileBreak(topLevel);
        case kKeyReturn:
            return compileReturn();
        default:
            s.mPosition = start;
            break;
        }
    }
    return compileSimple(nullptr, topLevel, true);
}

int32_t KT_MachineCompiler::compileBraces()
{
    ++s.mPosition;
    s.openScope();
    for (;;) {
        skipBlanks();
        if (cur() == '}') {
            ++s.mPosition;
            KT_STD::debugPrint("closing scope... line %d\n", lineOf(s));
            s.closeScope();
            return kOk;
        }
        const int32_t r = compileStatement(false);
        if (r < 0)
            return r;
        if (mError)
            return mError;
    }
}

void KT_MachineCompiler::dropStatement()
{
    s.InstructionPointer = mStatementStart;
    s.PrePointer = 0;
    s.PreCode[0] = ::PreCode {};
    s.f_ix = 0;
    s.i_ix = 0;
}

int32_t KT_MachineCompiler::readTypeKeywords(int32_t keyword, int32_t& type)
{
    type = -1;
    for (;;) {
        if (keyword != kKeyConst) {
            if (type >= 0)
                return -2;
            type = keyword == kKeyFloat ? kVarFloat : keyword == kKeyInt ? kVarInt : 2;
        }
        if (cur() != ' ' && cur() != '\t')
            return -4;
        skipBlanks();
        if (!isNameStart(cur()))
            break;
        const int32_t start = s.mPosition;
        char word[kNameBuffer];
        readName(word);
        const int32_t next = keywordOf(word);
        if (!isTypeKeyword(next)) {
            s.mPosition = start;
            break;
        }
        keyword = next;
    }
    return type < 0 ? -14 : 0;
}

int32_t KT_MachineCompiler::compileSimple(
    KT_ResultDescriptor* results, bool topLevel, bool allowDeclaration)
{
    mStatementStart = s.InstructionPointer;
    s.f_ix = 0;
    s.i_ix = 0;
    s.PrePointer = 0;
    s.PreCode[0] = ::PreCode {};
    skipBlanks();
    if (isNameStart(cur())) {
        const int32_t start = s.mPosition;
        char word[kNameBuffer];
        readName(word);
        const int32_t keyword = keywordOf(word);
        if (isTypeKeyword(keyword)) {
            if (!allowDeclaration)
                return -2;
            int32_t type = -1;
            const int32_t r = readTypeKeywords(keyword, type);
            if (r < 0)
                return r;
            return compileDeclaration(type, topLevel);
        }
        s.mPosition = start;
    }
    const int32_t end = parseExpression(kModeStatement, results);
    if (end < 0)
        return end;
    if (end == kEndText || end == kEndBlockMark) {
        if (!topLevel)
            return -50;
        dropStatement();
        return kBlockEnd;
    }
    return finishStatement(results);
}

int32_t KT_MachineCompiler::finishStatement(KT_ResultDescriptor* results)
{
    ::PreCode& last = s.PreCode[s.PrePointer];
    if (!hasOperand(last)) {
        if (s.PrePointer != 0)
            return kErrMissingOperand;
        KT_STD::debugPrint("nothing to write in Line %d\n", lineOf(s));
        s.NumArguments = 0;
        return kOk;
    }
    last.mOpcode = kOpNop;
    const int32_t r = writeCode(0, results);
    if (r < 0)
        return r;
    emitEndOfLine();
    s.f_ix = 0;
    s.i_ix = 0;
    s.PrePointer = 0;
    return mError ? mError : kOk;
}

int32_t KT_MachineCompiler::compileDeclaration(int32_t type, bool topLevel)
{
    for (;;) {
        if (!isNameStart(cur()))
            return -52;
        char name[kNameBuffer];
        const int32_t length = readName(name);
        if (length >= kNameBuffer)
            return kErrNameTooLong;
        if (cur() == '.')
            return -1;
        if (keywordOf(name) != kNoKeyword)
            return -2;
        if (length < KT_ScriptLimits::kVariableNameSize && s.findVariable(name))
            return -3;
        if (followsDirectlyOrAfterBlank('(')) {
            if (s.mKeyWords && s.mKeyWords->findSymbol(name))
                return -3;
            return compileFunction(type, name);
        }
        if (type == 2) {
            KT_STD::debugPrint("ERROR can't create variable %s of type %d\n", name, type);
            return -15;
        }
        if (length >= KT_ScriptLimits::kVariableNameSize)
            return kErrNameTooLong;
        int32_t elements = 0;
        if (cur() == '[') {
            const int32_t open = ++s.mPosition;
            while (cur() == ' ' || cur() == '\t')
                ++s.mPosition;
            if (cur() == ']' && s.mPosition == open)
                return -15;
            int32_t digits = 0;
            while (isDigit(cur()) && digits < 8) {
                elements = elements * 10 + (cur() - '0');
                ++digits;
                ++s.mPosition;
            }
            while (cur() == ' ' || cur() == '\t')
                ++s.mPosition;
            if (cur() != ']')
                return -51;
            ++s.mPosition;
            if (digits == 0 || elements < 1)
                return -13;
        }
        KT_ScriptVariable* variable = s.declareVariable(name, type, elements, 0);
        if (!variable)
            return -15;
        skipBlanks();
        const char c = cur();
        if (c == ',') {
            ++s.mPosition;
            skipBlanks();
            continue;
        }
        if (c == ';') {
            ++s.mPosition;
            return kOk;
        }
        if (c == '=' && ahead(1) != '=') {
            ++s.mPosition;
            if (variable->isArray()) {
                skipBlanks();
                if (cur() != '{')
                    return -31;
                const int32_t r = compileArrayInitializer(variable);
                if (r < 0)
                    return r;
                skipBlanks();
                if (cur() == ',') {
                    ++s.mPosition;
                    skipBlanks();
                    continue;
                }
                if (cur() == ';') {
                    ++s.mPosition;
                    return kOk;
                }
                if (cur() == 0 || (cur() == '?' && ahead(1) == '>')) {
                    if (!topLevel)
                        return -50;
                    dropStatement();
                    return kBlockEnd;
                }
                return -52;
            }
            // The rest of the statement assigns the new variable.
            ::PreCode& target = s.PreCode[0];
            target = ::PreCode {};
            target.mKind = variable->isInt() ? kOperandIntVariable : kOperandFloatVariable;
            target.mData.setPointer(variable);
            target.mOpcode = kOpAssign;
            s.PrePointer = 0;
            int32_t r = newEntry();
            if (r < 0)
                return r;
            r = parseExpression(kModeStatement, nullptr);
            if (r < 0)
                return r;
            if (r == kEndText || r == kEndBlockMark) {
                if (!topLevel)
                    return -50;
                dropStatement();
                return kBlockEnd;
            }
            return finishStatement(nullptr);
        }
        if (c == 0 || (c == '?' && ahead(1) == '>')) {
            if (!topLevel)
                return -50;
            dropStatement();
            return kBlockEnd;
        }
        return -52;
    }
}

int32_t KT_MachineCompiler::compileArrayInitializer(KT_ScriptVariable* variable)
{
    ++s.mPosition; // the "{"
    const bool isInt = variable->isInt();
    KT_ResultDescriptor values[2] = { { isInt ? 1 : 0, -1 }, { kResultEnd, -1 } };
    s.PrePointer = 0;
    s.PreCode[0] = ::PreCode {};
    const int32_t r = compileNested(kModeArrayInit, values);
    if (r < 0)
        return r;
    const int32_t count = s.NumArguments;
    KT_STD::debugPrint(
        "Array init with %d arguments.... '%c' '%c'\n", count, int(cur()), int(ahead(1)));
    if (count > variable->mLength) {
        KT_STD::debugPrint(
            "NumArguments %d -> %s length %d\n", count, variable->mName, variable->mLength);
        return -53;
    }
    if (count > 0) {
        // The values sit in consecutive registers; the descriptor names the last one.
        const int32_t firstRegister = values[0].reg - count + 1;
        int32_t index = 0;
        const int32_t taken = takeInt(index);
        if (taken < 0)
            return taken;
        for (int32_t k = 0; k < count; ++k) {
            emit(kOperandIntConstant, kOpLoadConstI, index, 0, KT_MachineWord::ofInt(k));
            emit(isInt ? kOperandIntElement : kOperandFloatElement,
                isInt ? kOpStoreIArray : kOpStoreFArray, firstRegister + k, index,
                KT_MachineWord::ofInt(variable->mIndex));
        }
        emitEndOfLine();
    }
    s.f_ix = 0;
    s.i_ix = 0;
    s.PrePointer = 0;
    return mError ? mError : kOk;
}
