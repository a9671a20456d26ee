// Names of a script expression that lead out of the script: object property paths (an accessor,
// or an object method when a call follows) and calls of built-in functions and object methods,
// with their arguments checked against the signature.
#include "KantilFrame/Scripts/KT_MachineCompiler.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Scripts/KT_KeyWordMan.h"
#include "KantilFrame/Scripts/KT_Machine.h"
#include "KantilFrame/Scripts/KT_PScript.h"
#include "KantilFrame/Scripts/KT_ScriptAccessor.h"

#include <cstring>

// ---- property paths -------------------------------------------------------------------------

int32_t KT_MachineCompiler::parsePath(const char* firstName)
{
    KT_STD::debugPrint("Object detected\n");
    constexpr int32_t kSlots = KT_ScriptLimits::kAccessorIndexSlots;
    char path[KeyWordMan::kMaxParts * (KeyWordMan::kPartSize + 2) + 8];
    int32_t length = 0;
    int32_t parts = 0;
    int8_t indexRegisters[kSlots];
    std::memset(indexRegisters, -1, sizeof(indexRegisters));
    char part[kNameBuffer];
    std::strncpy(part, firstName, sizeof(part) - 1);
    part[sizeof(part) - 1] = 0;
    for (;;) {
        const int32_t partLength = int32_t(std::strlen(part));
        if (partLength >= KeyWordMan::kPartSize || length + partLength + 3 >= int32_t(sizeof(path)))
            return kErrNameTooLong;
        std::memcpy(path + length, part, size_t(partLength));
        length += partLength;
        if (cur() == '[') {
            ++s.mPosition;
            KT_ResultDescriptor index[2] = { { 1, -1 }, { kResultEnd, -1 } };
            const int32_t r = compileNested(kModeIndex, index);
            if (r < 0)
                return r;
            path[length++] = '@';
            if (parts < kSlots)
                indexRegisters[parts] = int8_t(index[0].reg);
        }
        ++parts;
        if (cur() != '.')
            break;
        ++s.mPosition;
        path[length] = 0;
        const char c = cur();
        if (isDigit(c)) {
            KT_STD::debugPrint("UGH! in '%s' read '%c' next '%c'\n", path, int(c), int(ahead(1)));
            return -9;
        }
        if (c == '(')
            return -19;
        if (!isNameStart(c))
            return -25;
        if (readName(part) >= kNameBuffer)
            return kErrNameTooLong;
        path[length++] = '.';
    }
    path[length] = 0;
    if (parts == 1) {
        if (followsDirectlyOrAfterBlank('('))
            return -27;
        KT_STD::debugPrint("Huh? We should have a point here\n");
        return -26;
    }
    if (!s.mKeyWords)
        return -68;
    if (followsDirectlyOrAfterBlank('(')) {
        KT_STD::debugPrint("find '%s' for function\n", path);
        KT_AudioObjectMethod* method = s.mKeyWords->findObjectArray(path);
        if (!method)
            return -68;
        std::memcpy(method->mIndexRegisters, indexRegisters, sizeof(indexRegisters));
        consumeAfterBlank('(');
        return parseCall(nullptr, method);
    }
    KTM_ObjectProperty* accessor = s.mKeyWords->createAccessor(path);
    if (!accessor)
        return -68;
    std::memcpy(accessor->mIndexRegisters, indexRegisters, sizeof(indexRegisters));
    ::PreCode& entry = s.PreCode[s.PrePointer];
    entry.mKind = accessor->mResultType == 1 ? kOperandIntProperty : kOperandFloatProperty;
    entry.mData.setPointer(accessor);
    return kOk;
}

// ---- calls ----------------------------------------------------------------------------------

int32_t KT_MachineCompiler::parseCall(const KT_MachineFunction* row, KT_AudioObjectMethod* method)
{
    // The keyword table reuses its row for every lookup, and the arguments may look up other
    // functions: take what the call needs first.
    constexpr int32_t kMaxArguments = kMethodArgumentSlots;
    char letters[kMaxArguments + 1] {};
    int32_t count = 0;
    char result = 0;
    KT_MachineHandler handler = nullptr;
    const void* data = nullptr;
    if (method) {
        result = method->mResultLetter;
        count = method->mSignatureLength;
        if (count > kMaxArguments)
            count = kMaxArguments;
        std::memcpy(letters, method->mSignature, size_t(count > 0 ? count : 0));
        handler = KT_Machine::callObjectMethod;
        data = method;
    } else {
        result = row->signature[0];
        count = int32_t(row->signatureLength) - 1;
        if (count > kMaxArguments || count >= KT_ScriptLimits::kSignatureSize - 1)
            return -64;
        std::memcpy(letters, row->signature + 1, size_t(count > 0 ? count : 0));
        handler = row->handler;
        data = row->symbol ? static_cast<const void*>(row->symbol) : static_cast<const void*>(row);
    }
    if (count < 0)
        count = 0;
    if (result != 'F' && result != 'I')
        return -64;
    if (!handler)
        return -63;
    KT_ResultDescriptor arguments[kMaxArguments + 1];
    for (int32_t k = 0; k < count; ++k) {
        const char letter = letters[k];
        if (letter == 'F')
            arguments[k] = { 0, -1 };
        else if (letter == 'I')
            arguments[k] = { 1, -1 };
        else if (method && letter == 'f')
            arguments[k] = { 2, -1 };
        else if (method && letter == 'i')
            arguments[k] = { 3, -1 };
        else
            return -64;
    }
    arguments[count] = { kResultEnd, -1 };
    if (count == 0) {
        while (cur() == ' ' || cur() == '\t')
            ++s.mPosition;
        if (cur() != ')')
            return -66;
        ++s.mPosition;
        s.NumArguments = 0;
    } else {
        const int32_t r = compileNested(kModeCallArgs, arguments);
        if (r < 0)
            return r;
    }
    KT_STD::debugPrint("NumArguments: %d - f_ix: %d, i_ix:%d\n", s.NumArguments, s.f_ix, s.i_ix);
    if (s.NumArguments != count)
        return -67;
    int32_t a = -1;
    int32_t b = -1;
    for (int32_t k = 0; k < count; ++k) {
        if (arguments[k].type == 0 && a < 0)
            a = arguments[k].reg;
        else if (arguments[k].type != 0 && b < 0)
            b = arguments[k].reg;
    }
    if (a < 0)
        a = s.f_ix;
    if (b < 0)
        b = s.i_ix;
    if (a >= KT_ScriptLimits::kMaxStatementRegisters)
        return -36;
    if (b >= KT_ScriptLimits::kMaxStatementRegisters)
        return -35;
    const int32_t opcode = method ? (result == 'F' ? kOpCallObjF : kOpCallObjI)
                                  : (result == 'F' ? kOpCallF : kOpCallI);
    KT_STD::debugPrint("Creating %s f:%d, i:%d at code pos %d\n",
        kMachineInstructionTable[opcode].name, a, b, s.InstructionPointer);
    emitWith(kInstructionTypeControl, opcode, a, b, KT_MachineWord::ofPointer(data), handler);
    ::PreCode& entry = s.PreCode[s.PrePointer];
    if (result == 'F') {
        entry.mKind = kOperandFloatRegister;
        entry.mRegister = uint8_t(a);
        if (s.f_ix <= a)
            s.f_ix = a + 1;
    } else {
        entry.mKind = kOperandIntRegister;
        entry.mRegister = uint8_t(b);
        if (s.i_ix <= b)
            s.i_ix = b + 1;
    }
    KT_STD::debugPrint("result register: %d\n", int(entry.mRegister));
    return mError ? mError : kOk;
}
