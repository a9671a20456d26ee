// The line writer of the script compiler: instructions for one statement's pre-code entries,
// operator by operator in precedence order, and the placement of values into the registers
// the caller's result descriptors ask for.
#include "KantilFrame/Scripts/KT_MachineCompiler.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Scripts/KT_PScript.h"
#include "KantilFrame/Scripts/KT_ScriptVariable.h"

#include <bit>

namespace {

int32_t storageIndexOf(const ::PreCode& entry)
{
    const auto* variable = entry.mData.as<KT_ScriptVariable>();
    return variable ? variable->mIndex : 0;
}

} // namespace

// ---- code -----------------------------------------------------------------------------------

int32_t KT_MachineCompiler::emit(
    uint8_t type, int32_t opcode, int32_t a, int32_t b, KT_MachineWord data)
{
    const KT_MachineHandler handler = opcode >= 0 && opcode < kNumMachineOpcodes
        ? kMachineInstructionTable[opcode].handler
        : nullptr;
    return emitWith(type, opcode, a, b, data, handler);
}

int32_t KT_MachineCompiler::emitWith(uint8_t type, int32_t opcode, int32_t a, int32_t b,
    KT_MachineWord data, KT_MachineHandler handler)
{
    if (mError)
        return -1;
    // Two places stay free behind every block: its closing "end of line" and "stop".
    if (s.InstructionPointer < 0 || s.InstructionPointer >= KT_ScriptLimits::kCodeSize - 2) {
        KT_STD::debugPrint("ERROR: the script code area is full (%d instructions) in line %d\n",
            KT_ScriptLimits::kCodeSize, int32_t(s.mLine));
        mError = kErrCodeFull;
        return -1;
    }
    const int32_t index = s.InstructionPointer++;
    KT_MachineInstruction& instruction = s.mCode[index];
    instruction.mType = type;
    instruction.mRegisterA = uint8_t(a);
    instruction.mRegisterB = uint8_t(b);
    instruction.mOpcode = uint8_t(opcode);
    instruction.mData = data;
    instruction.mHandler = handler;
    return index;
}

void KT_MachineCompiler::aim(int32_t branch, int32_t target)
{
    if (branch >= 0 && branch < KT_ScriptLimits::kCodeSize)
        s.mCode[branch].mData = KT_MachineWord::ofInt(target - branch);
}

int32_t KT_MachineCompiler::emitEndOfLine()
{
    return emit(
        kInstructionTypeControl, kOpEndOfLine, 0, 0, KT_MachineWord::ofInt(int32_t(s.mLine)));
}

int32_t KT_MachineCompiler::takeFloat(int32_t& reg)
{
    if (s.f_ix >= KT_ScriptLimits::kMaxStatementRegisters)
        return -36;
    reg = s.f_ix++;
    return kOk;
}

int32_t KT_MachineCompiler::takeInt(int32_t& reg)
{
    if (s.i_ix >= KT_ScriptLimits::kMaxStatementRegisters)
        return -35;
    reg = s.i_ix++;
    return kOk;
}

int32_t KT_MachineCompiler::precedenceOf(int32_t opcode)
{
    return opcode >= 0 && opcode < kNumMachineOpcodes ? kMachineInstructionTable[opcode].precedence
                                                      : 0;
}

bool KT_MachineCompiler::isValueKind(uint8_t kind)
{
    return kind <= 3 || (kind >= 6 && kind <= 9) || (kind >= 12 && kind <= 15);
}

bool KT_MachineCompiler::isStorableKind(uint8_t kind)
{
    return kind <= 3 || kind == kOperandFloatProperty || kind == kOperandIntProperty;
}

// ---- loads, prefixes, stores ----------------------------------------------------------------

void KT_MachineCompiler::foldConstant(::PreCode& entry, int32_t prefixOpcode)
{
    if (entry.isInt()) {
        const auto value = uint32_t(entry.mData.asInt());
        uint32_t folded = value;
        switch (prefixOpcode) {
        case kOpPreIncF:
            folded = value + 1u;
            break;
        case kOpPreDecF:
            folded = value - 1u;
            break;
        case kOpNegF:
            folded = 0u - value;
            break;
        case kOpNotF:
            folded = value == 0u ? 1u : 0u;
            break;
        default:
            break;
        }
        entry.mData = KT_MachineWord::ofInt(int32_t(folded));
        return;
    }
    const float value = entry.mData.asFloat();
    float folded = value;
    switch (prefixOpcode) {
    case kOpPreIncF:
        folded = value + 1.f;
        break;
    case kOpPreDecF:
        folded = value - 1.f;
        break;
    case kOpNegF:
        folded = std::bit_cast<float>(std::bit_cast<uint32_t>(value) ^ 0x80000000u);
        break;
    // "!" on a float is 1 for any value but zero (NaN included), not the negation.
    case kOpNotF:
        folded = value == 0.f ? 0.f : 1.f;
        break;
    default:
        break;
    }
    entry.mData = KT_MachineWord::ofFloat(folded);
}

int32_t KT_MachineCompiler::loadAt(int32_t first, int32_t index)
{
    ::PreCode& entry = s.PreCode[index];
    const bool isInt = entry.isInt();
    int32_t reg = 0;
    int32_t r = kOk;
    switch (entry.mKind) {
    case kOperandFloatConstant:
    case kOperandIntConstant:
        // Prefixes of a constant fold at compile time, nearest first.
        for (int32_t k = index - 1; k >= first && precedenceOf(s.PreCode[k].mOpcode) == 4; --k)
            foldConstant(entry, s.PreCode[k].mOpcode);
        r = isInt ? takeInt(reg) : takeFloat(reg);
        if (r < 0)
            return r;
        entry.mRegister = uint8_t(reg);
        emit(entry.mKind, isInt ? kOpLoadConstI : kOpLoadConstF, reg, 0, entry.mData);
        return kOk;
    case kOperandFloatVariable:
    case kOperandIntVariable:
        r = isInt ? takeInt(reg) : takeFloat(reg);
        if (r < 0)
            return r;
        entry.mRegister = uint8_t(reg);
        emit(entry.mKind, isInt ? kOpLoadI : kOpLoadF, reg, 0,
            KT_MachineWord::ofInt(storageIndexOf(entry)));
        break;
    case kOperandFloatElement:
    case kOperandIntElement:
        r = isInt ? takeInt(reg) : takeFloat(reg);
        if (r < 0)
            return r;
        entry.mRegister = uint8_t(reg);
        emit(entry.mKind, isInt ? kOpLoadIArray : kOpLoadFArray, reg, entry.mIndexRegister,
            KT_MachineWord::ofInt(storageIndexOf(entry)));
        break;
    case kOperandFloatProperty:
    case kOperandIntProperty:
        r = isInt ? takeInt(reg) : takeFloat(reg);
        if (r < 0)
            return r;
        entry.mRegister = uint8_t(reg);
        emit(entry.mKind, isInt ? kOpLoadObjI : kOpLoadObjF, reg, 0, entry.mData);
        break;
    case kOperandFloatRegister:
    case kOperandIntRegister:
        break;
    default:
        KT_STD::debugPrint("BUG: Can't load specified type %d\n", int(entry.mKind));
        if (index > first && precedenceOf(s.PreCode[index - 1].mOpcode) == 4)
            KT_STD::debugPrint("WARNING: Prefixing non-Value Type in Line %d\n", int32_t(s.mLine));
        return kOk;
    }
    for (int32_t k = index - 1; k >= first && precedenceOf(s.PreCode[k].mOpcode) == 4; --k) {
        const int32_t op = s.PreCode[k].mOpcode;
        emit(kInstructionTypeControl, op + (isInt ? 1 : 0), entry.mRegister, 0, {});
        if (op == kOpPreIncF || op == kOpPreDecF)
            storeEntry(entry);
    }
    return kOk;
}

void KT_MachineCompiler::storeEntry(const ::PreCode& entry)
{
    switch (entry.mKind) {
    case kOperandFloatVariable:
    case kOperandIntVariable:
        emit(entry.mKind, entry.isInt() ? kOpStoreI : kOpStoreF, entry.mRegister, 0,
            KT_MachineWord::ofInt(storageIndexOf(entry)));
        break;
    case kOperandFloatElement:
    case kOperandIntElement:
        emit(entry.mKind, entry.isInt() ? kOpStoreIArray : kOpStoreFArray, entry.mRegister,
            entry.mIndexRegister, KT_MachineWord::ofInt(storageIndexOf(entry)));
        break;
    case kOperandFloatProperty:
    case kOperandIntProperty:
        emit(entry.mKind, entry.isInt() ? kOpStoreObjI : kOpStoreObjF, entry.mRegister, 0,
            entry.mData);
        break;
    case kOperandFloatRegister:
    case kOperandIntRegister:
        KT_STD::debugPrint("WARNING: Can't store a Result Code\n");
        break;
    default:
        break;
    }
}

// ---- the line writer ------------------------------------------------------------------------

int32_t KT_MachineCompiler::writeCode(int32_t first, KT_ResultDescriptor* results)
{
    const int32_t last = s.PrePointer;
    const int32_t floatStart = s.f_ix;
    const int32_t intStart = s.i_ix;
    int32_t r = kOk;

    // 1. Place holders take their operand; every value end reserves a register of each file,
    //    so that placed values never overwrite what is still to be evaluated.
    for (int32_t e = last; e >= first; --e) {
        ::PreCode& entry = s.PreCode[e];
        if (entry.mKind == kOperandPrefix && e < last) {
            const ::PreCode& operand = s.PreCode[e + 1];
            entry.mKind = operand.mKind;
            entry.mData = operand.mData;
            entry.mRegister = operand.mRegister;
            entry.mIndexRegister = operand.mIndexRegister;
        }
        if (entry.mOpcode == kOpNop)
            entry.mOpcode = kOpResult;
        if (precedenceOf(entry.mOpcode) == 13) {
            ++s.f_ix;
            ++s.i_ix;
        }
    }
    if (s.f_ix > KT_ScriptLimits::kMaxStatementRegisters)
        return -36;
    if (s.i_ix > KT_ScriptLimits::kMaxStatementRegisters)
        return -35;

    // 2. and 3. Load every operand (targets of "=" only get a register), then its prefixes.
    for (int32_t e = first; e <= last; ++e) {
        ::PreCode& entry = s.PreCode[e];
        if (precedenceOf(entry.mOpcode) == 4)
            continue;
        if (entry.mOpcode == kOpAssign) {
            int32_t reg = 0;
            switch (entry.mKind) {
            case kOperandIntVariable:
            case kOperandIntElement:
            case kOperandIntProperty:
                r = takeInt(reg);
                entry.mRegister = uint8_t(reg);
                break;
            case kOperandFloatVariable:
            case kOperandFloatElement:
            case kOperandFloatProperty:
                r = takeFloat(reg);
                entry.mRegister = uint8_t(reg);
                break;
            default:
                break;
            }
        } else {
            r = loadAt(first, e);
        }
        if (r < 0)
            return r;
    }

    // 4. Binary operators, level by level; one level associates from left to right.
    for (int32_t level = 5; level <= 12; ++level) {
        for (int32_t e = first; e <= last;) {
            ::PreCode& left = s.PreCode[e];
            if (precedenceOf(left.mOpcode) != level) {
                ++e;
                continue;
            }
            int32_t right = -1;
            for (int32_t k = e + 1; k <= last; ++k) {
                if (precedenceOf(s.PreCode[k].mOpcode) >= level) {
                    right = k;
                    break;
                }
            }
            if (right < 0 || !isValueKind(left.mKind) || !isValueKind(s.PreCode[right].mKind)) {
                ++e;
                continue;
            }
            ::PreCode& operand = s.PreCode[right];
            const int32_t offset = left.isInt()
                ? (operand.isInt() ? kTypesIntInt : kTypesIntFloat)
                : (operand.isInt() ? kTypesFloatInt : kTypesFloatFloat);
            emit(kInstructionTypeControl, left.mOpcode + offset, left.mRegister, operand.mRegister,
                {});
            if (level == 12)
                storeEntry(left);
            // The left entry now holds the result and meets the right entry's operator; it keeps
            // its own index register, which a later store into it still needs.
            left.mOpcode = operand.mOpcode;
            operand.mOpcode = kOpDone;
        }
    }

    // 5. Postfix operators: the variable changes after its old value was used.
    for (int32_t e = first; e <= last; ++e) {
        ::PreCode& entry = s.PreCode[e];
        if ((entry.mOpcode == kOpPostIncF || entry.mOpcode == kOpPostDecF)
            && isStorableKind(entry.mKind)) {
            emit(kInstructionTypeControl, entry.mOpcode + (entry.isInt() ? 1 : 0), entry.mRegister,
                0, {});
            storeEntry(entry);
        }
    }

    // 6. Place the values where the caller wants them; those registers stay taken.
    s.f_ix = floatStart;
    s.i_ix = intStart;
    int32_t count = 0;
    KT_ResultDescriptor* d = results;
    if (d && d->type == kResultOfValue)
        d->type = s.PreCode[first].isInt() ? 1 : 0;
    for (int32_t e = first; e <= last; ++e) {
        const ::PreCode& entry = s.PreCode[e];
        if (entry.mOpcode != kOpResult && entry.mOpcode != kOpResultList)
            continue;
        ++count;
        if (!d || d->type == kResultEnd)
            continue;
        const bool wantInt = d->type != 0;
        if (d->type == 2 && entry.mKind != kOperandFloatArrayDecl)
            KT_STD::debugPrint("WARNING: expected float[]\n");
        else if (d->type == 3 && entry.mKind != kOperandIntArrayDecl)
            KT_STD::debugPrint("WARNING: expected int[]\n");
        int32_t reg = 0;
        r = wantInt ? takeInt(reg) : takeFloat(reg);
        if (r < 0)
            return r;
        if (isValueKind(entry.mKind)) {
            const bool valueInt = entry.isInt();
            if (wantInt != valueInt || reg != entry.mRegister) {
                const int32_t move = wantInt ? (valueInt ? kOpMoveII : kOpMoveIF)
                                             : (valueInt ? kOpMoveFI : kOpMoveFF);
                emit(kInstructionTypeControl, move, reg, entry.mRegister, {});
            }
        }
        d->reg = reg;
        if (entry.mOpcode == kOpResultList && d[1].type != kResultEnd)
            ++d;
    }
    s.NumArguments = count;

    // 7. Every entry is consumed.
    for (int32_t e = first; e <= last; ++e)
        s.PreCode[e].mOpcode = kOpDone;
    s.PrePointer = first;
    return mError;
}
