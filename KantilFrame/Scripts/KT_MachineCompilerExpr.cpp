// Expressions of the script compiler: operands and operators into pre-code entries, nested
// values (parentheses, indexes, argument lists, initializers). Property paths and calls are in
// KT_MachineCompilerCalls.cpp.
#include "KantilFrame/Scripts/KT_MachineCompiler.h"

#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Scripts/KT_KeyWordMan.h"
#include "KantilFrame/Scripts/KT_PScript.h"

#include <cstring>

namespace {

int32_t lineOf(const KT_PScript& s)
{
    return int32_t(s.mLine);
}

} // namespace

bool KT_MachineCompiler::hasOperand(const ::PreCode& entry) const
{
    return entry.mKind != kOperandEmpty && entry.mKind != kOperandPrefix;
}

bool KT_MachineCompiler::afterPrefixIncDec() const
{
    if (s.PrePointer < 1 || hasOperand(s.PreCode[s.PrePointer]))
        return false;
    const ::PreCode& before = s.PreCode[s.PrePointer - 1];
    return before.mKind == kOperandPrefix
        && (before.mOpcode == kOpPreIncF || before.mOpcode == kOpPreDecF);
}

int32_t KT_MachineCompiler::newEntry()
{
    if (s.PrePointer + 1 >= KT_ScriptLimits::kPreCodePerStatement)
        return -34;
    ++s.PrePointer;
    s.PreCode[s.PrePointer] = ::PreCode {};
    return kOk;
}

int32_t KT_MachineCompiler::setOperator(int32_t opcode, int32_t missingLeftError)
{
    ::PreCode& entry = s.PreCode[s.PrePointer];
    if (!hasOperand(entry))
        return missingLeftError;
    entry.mOpcode = uint8_t(opcode);
    return newEntry();
}

int32_t KT_MachineCompiler::prefix(int32_t opcode)
{
    ::PreCode& entry = s.PreCode[s.PrePointer];
    entry.mKind = kOperandPrefix;
    entry.mOpcode = uint8_t(opcode);
    return newEntry();
}

int32_t KT_MachineCompiler::postfix(int32_t opcode)
{
    ::PreCode& entry = s.PreCode[s.PrePointer];
    if (!isStorableKind(entry.mKind))
        return -29;
    // The first copy is incremented after the statement; the second gives the old value.
    ::PreCode copy = entry;
    copy.mOpcode = 0;
    entry.mOpcode = uint8_t(opcode);
    const int32_t r = newEntry();
    if (r < 0)
        return r;
    s.PreCode[s.PrePointer] = copy;
    return kOk;
}

// ---- the expression loop --------------------------------------------------------------------

int32_t KT_MachineCompiler::parseExpression(int32_t mode, KT_ResultDescriptor* results)
{
    for (;;) {
        skipBlanks();
        if (mError)
            return mError;
        const char c = cur();
        ::PreCode& entry = s.PreCode[s.PrePointer];
        int32_t r = kOk;
        switch (c) {
        case 0:
            return kEndText;
        case '?':
            if (ahead(1) == '>')
                return kEndBlockMark;
            KT_STD::debugPrint("Conditional Operator not yet implemented. Line %d\n", lineOf(s));
            ++s.mPosition;
            continue;
        case ';':
            if (mode != kModeStatement)
                return -28;
            ++s.mPosition;
            return kEndStatement;
        case ')':
            if (mode != kModeParenthesis && mode != kModeCallArgs)
                return -24;
            ++s.mPosition;
            return kEndClose;
        case ']':
            if (mode != kModeIndex)
                return -17;
            ++s.mPosition;
            return kEndClose;
        case '}':
            if (mode != kModeArrayInit)
                return -38;
            ++s.mPosition;
            return kEndClose;
        case ',':
            if (mode != kModeArrayInit && mode != kModeCallArgs)
                return -39;
            if (!results)
                return -40;
            if (!hasOperand(entry))
                return -41;
            entry.mOpcode = kOpResultList;
            ++s.mPosition;
            r = newEntry();
            if (r < 0)
                return r;
            continue;
        case '{':
            if (!hasOperand(entry) && s.PrePointer > 0
                && s.PreCode[s.PrePointer - 1].mOpcode == kOpAssign)
                return -16;
            return -37;
        case '(': {
            if (hasOperand(entry)) {
                KT_STD::debugPrint("Parenthesis on ByteCodeType %d\n", int(entry.mKind));
                return -21;
            }
            if (entry.mOpcode != 0) {
                KT_STD::debugPrint("Err: PreCode[ %d ].opcode = %d - %s\n", s.PrePointer,
                    int(entry.mOpcode), kMachineInstructionTable[entry.mOpcode].name);
                return -22;
            }
            ++s.mPosition;
            skipBlanks();
            if (cur() == ')')
                return -55;
            KT_ResultDescriptor value[2] = { { kResultOfValue, -1 }, { kResultEnd, -1 } };
            r = compileNested(kModeParenthesis, value);
            if (r < 0)
                return r;
            ::PreCode& filled = s.PreCode[s.PrePointer];
            filled.mKind = value[0].type == 0 ? kOperandFloatRegister : kOperandIntRegister;
            filled.mRegister = uint8_t(value[0].reg);
            continue;
        }
        case '"':
            KT_STD::debugPrint("oh, a constant integer array\n");
            ++s.mPosition;
            continue;
        case '\'':
            KT_STD::debugPrint("oh, an integer constant\n");
            ++s.mPosition;
            continue;
        case '.':
            if (!isDigit(ahead(1)))
                return -25;
            r = parseNumber();
            if (r < 0)
                return r;
            continue;
        case '[':
            return -6;
        default:
            break;
        }
        if (isDigit(c))
            r = parseNumber();
        else if (isNameStart(c))
            r = parseName();
        else if (std::strchr("+-*/<>=!", c))
            r = parseOperator(c);
        else {
            logUnknown(c);
            ++s.mPosition;
        }
        if (r < 0)
            return r;
    }
}

int32_t KT_MachineCompiler::compileNested(int32_t mode, KT_ResultDescriptor* results)
{
    const int32_t outer = s.PrePointer;
    const int32_t first = outer + 1;
    if (first >= KT_ScriptLimits::kPreCodePerStatement)
        return -34;
    s.PrePointer = first;
    s.PreCode[first] = ::PreCode {};
    int32_t r = parseExpression(mode, results);
    if (r < 0)
        return r;
    if (r == kEndText || r == kEndBlockMark)
        return -50;
    r = closeList(mode, first, results);
    s.PrePointer = outer;
    return r;
}

int32_t KT_MachineCompiler::closeList(int32_t mode, int32_t first, KT_ResultDescriptor* results)
{
    const bool list = mode == kModeCallArgs || mode == kModeArrayInit;
    ::PreCode& last = s.PreCode[s.PrePointer];
    if (!hasOperand(last)) {
        if (s.PrePointer == first && last.mKind == kOperandEmpty) {
            if (list) {
                s.NumArguments = 0;
                return kOk;
            }
            return mode == kModeIndex ? -23 : -55;
        }
        const ::PreCode& before = s.PreCode[s.PrePointer - 1];
        return list && before.mOpcode == kOpResultList ? -41 : kErrMissingOperand;
    }
    last.mOpcode = list ? kOpResultList : kOpResult;
    return writeCode(first, results);
}

// ---- operands -------------------------------------------------------------------------------

int32_t KT_MachineCompiler::parseNumber()
{
    ::PreCode& entry = s.PreCode[s.PrePointer];
    if (hasOperand(entry))
        return -10;
    char text[kNameBuffer];
    int32_t length = 0;
    bool point = false;
    if (cur() == '.')
        text[length++] = '0';
    for (;;) {
        const char c = cur();
        if (c == '.') {
            if (point)
                return -7;
            point = true;
        } else if (!isDigit(c)) {
            break;
        }
        if (length >= kNameBuffer - 1)
            return kErrNameTooLong;
        text[length++] = c;
        ++s.mPosition;
    }
    text[length] = 0;
    if (cur() == 'f') {
        if (!point)
            return -8;
        ++s.mPosition;
    }
    if (point) {
        float value = 0.f;
        KT_STD::sscanv(text, "%f", &value);
        entry.mKind = kOperandFloatConstant;
        entry.mData = KT_MachineWord::ofFloat(value);
    } else {
        int32_t value = 0;
        KT_STD::sscanv(text, "%d", &value);
        entry.mKind = kOperandIntConstant;
        entry.mData = KT_MachineWord::ofInt(value);
    }
    return kOk;
}

int32_t KT_MachineCompiler::parseName()
{
    char name[kNameBuffer];
    const int32_t length = readName(name);
    if (length >= kNameBuffer)
        return kErrNameTooLong;
    const int32_t keyword = keywordOf(name);
    if (isTypeKeyword(keyword))
        return afterPrefixIncDec() ? -44 : -2;
    if (isStatementKeyword(keyword)) {
        if (afterPrefixIncDec())
            return -45;
        return keyword == kKeyBreak ? -62 : -46;
    }
    if (hasOperand(s.PreCode[s.PrePointer]))
        return -10;
    if (cur() == '.')
        return parsePath(name);
    KT_ScriptVariable* variable
        = length < KT_ScriptLimits::kVariableNameSize ? s.findVariable(name) : nullptr;
    if (cur() == '[') {
        if (!variable)
            return parsePath(name);
        if (!variable->isArray())
            return -6;
        ++s.mPosition;
        KT_ResultDescriptor index[2] = { { 1, -1 }, { kResultEnd, -1 } };
        const int32_t r = compileNested(kModeIndex, index);
        if (r < 0)
            return r;
        ::PreCode& entry = s.PreCode[s.PrePointer];
        entry.mKind = variable->isInt() ? kOperandIntElement : kOperandFloatElement;
        entry.mData.setPointer(variable);
        entry.mIndexRegister = uint8_t(index[0].reg);
        return kOk;
    }
    if (variable) {
        if (variable->isArray())
            return -23;
        ::PreCode& entry = s.PreCode[s.PrePointer];
        entry.mKind = variable->isInt() ? kOperandIntVariable : kOperandFloatVariable;
        entry.mData.setPointer(variable);
        return kOk;
    }
    const KT_MachineFunction* row = s.mKeyWords ? s.mKeyWords->findSymbol(name) : nullptr;
    if (row) {
        if (!followsDirectlyOrAfterBlank('('))
            return -66;
        consumeAfterBlank('(');
        return parseCall(row, nullptr);
    }
    if (followsDirectlyOrAfterBlank('('))
        return -63;
    KT_STD::debugPrint("ERROR: unknown name '%s' in line %d\n", name, lineOf(s));
    return -68;
}

// ---- operators ------------------------------------------------------------------------------

int32_t KT_MachineCompiler::parseOperator(char c)
{
    const ::PreCode& entry = s.PreCode[s.PrePointer];
    const bool operand = hasOperand(entry);
    const char next = ahead(1);
    switch (c) {
    case '+':
        if (next == '+') {
            s.mPosition += 2;
            if (operand)
                return postfix(kOpPostIncF);
            KT_STD::debugPrint("PreInc!\n");
            return prefix(kOpPreIncF);
        }
        if (next == '=') {
            if (!operand)
                return -30;
            if (!isStorableKind(entry.mKind))
                return -31;
            s.mPosition += 2;
            return setOperator(kOpAddAssign, -30);
        }
        ++s.mPosition;
        return setOperator(kOpAdd, -30);
    case '-':
        if (next == '-') {
            s.mPosition += 2;
            if (operand)
                return postfix(kOpPostDecF);
            KT_STD::debugPrint("PreDec!\n");
            return prefix(kOpPreDecF);
        }
        if (!operand) {
            ++s.mPosition;
            KT_STD::debugPrint("Negative!\n");
            return prefix(kOpNegF);
        }
        if (next == '=') {
            if (!isStorableKind(entry.mKind))
                return -31;
            s.mPosition += 2;
            return setOperator(kOpSubAssign, -30);
        }
        ++s.mPosition;
        return setOperator(kOpSub, -30);
    case '*':
    case '/': {
        const int32_t missing = c == '*' ? -32 : -33;
        if (!operand)
            return missing;
        if (next == '=') {
            if (!isStorableKind(entry.mKind))
                return -31;
            s.mPosition += 2;
            return setOperator(c == '*' ? kOpMulAssign : kOpDivAssign, missing);
        }
        ++s.mPosition;
        return setOperator(c == '*' ? kOpMul : kOpDiv, missing);
    }
    case '<':
    case '>': {
        const bool less = c == '<';
        if (next == c) {
            s.mPosition += 2;
            return setOperator(less ? kOpShl : kOpShr, -42);
        }
        if (next == '=') {
            s.mPosition += 2;
            return setOperator(less ? kOpLessEqual : kOpGreaterEqual, -42);
        }
        ++s.mPosition;
        return setOperator(less ? kOpLess : kOpGreater, -42);
    }
    case '=':
        if (next == '=') {
            s.mPosition += 2;
            return setOperator(kOpEqual, -42);
        }
        if (!operand)
            return -42;
        if (!isStorableKind(entry.mKind))
            return -31;
        ++s.mPosition;
        return setOperator(kOpAssign, -42);
    case '!':
        if (next == '=') {
            s.mPosition += 2;
            return setOperator(kOpNotEqual, -42);
        }
        if (operand)
            return -59;
        ++s.mPosition;
        KT_STD::debugPrint("Not!\n");
        return prefix(kOpNotF);
    default:
        break;
    }
    logUnknown(c);
    ++s.mPosition;
    return kOk;
}
