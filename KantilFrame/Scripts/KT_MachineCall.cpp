// Calls out of the machine: script functions (which run the callee's chains and then restore
// the caller's registers and the parameters' previous values, so a function may call itself)
// and object methods of modules.
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Scripts/KT_Machine.h"
#include "KantilFrame/Scripts/KT_MachineOps.h"
#include "KantilFrame/Scripts/KT_PScript.h"
#include "KantilFrame/Scripts/KT_ScriptAccessor.h"

#include <cstring>

namespace {

using KT_Machine::ChainEnd;

constexpr const char* kUnknownAttribute = "ERROR: unknown ObjFunc Attribute '%c' on execution\n";

/** Runs the callee's chains until the instruction after a chain's end is "RTS". */
void runFunctionBody(KT_PScript& c)
{
    auto atReturn = [&c] {
        return c.InstructionPointer >= 0 && c.InstructionPointer < KT_ScriptLimits::kCodeSize
            && c.mCode[c.InstructionPointer].mOpcode == kOpRTS;
    };
    if (atReturn())
        return;
    for (;;) {
        const ChainEnd end = KT_Machine::runChain(c);
        if (end == ChainEnd::Halted)
            return;
        if (end == ChainEnd::MissingHandler) {
            KT_STD::debugPrint(
                "returning from function after missing callback in %d\n", c.InstructionPointer);
            return;
        }
        if (++c.mChainCount > KT_ScriptLimits::kMaxChainsPerBlock) {
            KT_STD::debugPrint("returning from function after 100000 instruction chains\n");
            return;
        }
        // A chain that a branch ended right on the "RTS" returns as well.
        if (atReturn())
            return;
        ++c.InstructionPointer;
        if (atReturn())
            return;
    }
}

} // namespace

namespace KT_Machine {

bool callScriptFunction(KT_PScript& c)
{
    const int32_t callIndex = c.InstructionPointer;
    const KT_MachineInstruction& call = c.mCode[callIndex];
    const KT_Symbol* symbol = call.mData.as<KT_Symbol>();
    const int32_t a = call.mRegisterA;
    const int32_t b = call.mRegisterB;
    if (!symbol) {
        halt(c, "stopped machine: call without a function\n");
        return false;
    }
    if (c.mCallDepth >= KT_ScriptLimits::kMaxCallDepth) {
        KT_STD::debugPrint("ERROR: script functions nested deeper than %d levels\n",
            KT_ScriptLimits::kMaxCallDepth);
        halt(c, "stopped machine: function calls nested too deep\n");
        return false;
    }
    const int32_t letters = symbol->mLength < KT_ScriptLimits::kSignatureSize
        ? symbol->mLength
        : KT_ScriptLimits::kSignatureSize - 1;
    int32_t numFloatParameters = 0;
    int32_t numIntParameters = 0;
    for (int32_t k = 1; k < letters; ++k) {
        const char letter = symbol->mSignature[k];
        if (letter == 'F')
            ++numFloatParameters;
        else if (letter == 'I')
            ++numIntParameters;
        else
            KT_STD::debugPrint(kUnknownAttribute, letter);
    }
    // Every caller register below the argument registers is saved, whatever their number.
    const int32_t floatSaves = a + numFloatParameters;
    const int32_t intSaves = b + numIntParameters;
    if (c.mSaveFloatTop + floatSaves > KT_ScriptLimits::kSaveStackSize
        || c.mSaveIntTop + intSaves > KT_ScriptLimits::kSaveStackSize) {
        halt(c, "stopped machine: no room to save the registers of a function call\n");
        return false;
    }
    float* savedFloats = c.mSaveFloats + c.mSaveFloatTop;
    int32_t* savedInts = c.mSaveInts + c.mSaveIntTop;
    c.mSaveFloatTop += floatSaves;
    c.mSaveIntTop += intSaves;
    std::memcpy(savedFloats, c.mFloatRegisterFile, sizeof(float) * size_t(a));
    std::memcpy(savedInts, c.mIntRegisterFile, sizeof(int32_t) * size_t(b));

    // Parameters take the arguments; their previous values go to the save stacks.
    float* savedFloatParameters = savedFloats + a;
    int32_t* savedIntParameters = savedInts + b;
    int32_t f = 0;
    int32_t i = 0;
    for (int32_t k = 1; k < letters; ++k) {
        const char letter = symbol->mSignature[k];
        const KT_ScriptVariable* parameter
            = k - 1 < KT_ScriptLimits::kMaxSymbolParameters ? symbol->mParameters[k - 1] : nullptr;
        if (letter == 'F') {
            const uint32_t index = parameter ? uint32_t(parameter->mIndex) : ~0u;
            const bool valid = index < uint32_t(KT_ScriptLimits::kMaxFloats);
            savedFloatParameters[f] = valid ? c.mFloatVariables[index] : 0.f;
            if (valid)
                c.mFloatVariables[index] = c.mFloatRegisterFile[a + f];
            ++f;
        } else if (letter == 'I') {
            const uint32_t index = parameter ? uint32_t(parameter->mIndex) : ~0u;
            const bool valid = index < uint32_t(KT_ScriptLimits::kMaxInts);
            savedIntParameters[i] = valid ? c.mIntVariables[index] : 0;
            if (valid)
                c.mIntVariables[index] = c.mIntRegisterFile[b + i];
            ++i;
        } else {
            KT_STD::debugPrint(kUnknownAttribute, letter);
        }
    }

    ++c.mCallDepth;
    c.InstructionPointer = symbol->mPosition;
    runFunctionBody(c);
    --c.mCallDepth;

    const char result = symbol->mSignature[0];
    if (result == 'F')
        c.mFloatRegisterFile[a] = c.mFloatRegisterFile[0];
    else if (result == 'I')
        c.mIntRegisterFile[b] = c.mIntRegisterFile[0];
    else
        KT_STD::debugPrint(kUnknownAttribute, result);

    std::memcpy(c.mFloatRegisterFile, savedFloats, sizeof(float) * size_t(a));
    std::memcpy(c.mIntRegisterFile, savedInts, sizeof(int32_t) * size_t(b));
    f = 0;
    i = 0;
    for (int32_t k = 1; k < letters; ++k) {
        const char letter = symbol->mSignature[k];
        const KT_ScriptVariable* parameter
            = k - 1 < KT_ScriptLimits::kMaxSymbolParameters ? symbol->mParameters[k - 1] : nullptr;
        if (letter == 'F') {
            const uint32_t index = parameter ? uint32_t(parameter->mIndex) : ~0u;
            if (index < uint32_t(KT_ScriptLimits::kMaxFloats))
                c.mFloatVariables[index] = savedFloatParameters[f];
            ++f;
        } else if (letter == 'I') {
            const uint32_t index = parameter ? uint32_t(parameter->mIndex) : ~0u;
            if (index < uint32_t(KT_ScriptLimits::kMaxInts))
                c.mIntVariables[index] = savedIntParameters[i];
            ++i;
        }
    }
    c.mSaveFloatTop -= floatSaves;
    c.mSaveIntTop -= intSaves;

    c.InstructionPointer = callIndex;
    if (c.mHalted)
        return false;
    return KT_MachineOps::next(c);
}

bool callObjectMethod(KT_PScript& c)
{
    const KT_MachineInstruction& call = c.mCode[c.InstructionPointer];
    KT_AudioObjectMethod* method = call.mData.as<KT_AudioObjectMethod>();
    const int32_t a = call.mRegisterA;
    const int32_t b = call.mRegisterB;
    if (!method)
        return KT_MachineOps::next(c);
    KT_MachineOps::writeIndexValues(c, *method);
    int32_t f = 0;
    int32_t i = 0;
    const int32_t letters = method->mSignatureLength < kMethodArgumentSlots
        ? (method->mSignatureLength > 0 ? method->mSignatureLength : 0)
        : kMethodArgumentSlots;
    for (int32_t slot = 0; slot < letters; ++slot) {
        const char letter = method->mSignature[slot];
        if (letter == 'F')
            method->setFloatArgument(slot, c.mFloatRegisterFile[a + f++]);
        else if (letter == 'I' || letter == 'f' || letter == 'i')
            method->setIntArgument(slot, c.mIntRegisterFile[b + i++]);
        else
            KT_STD::debugPrint(kUnknownAttribute, letter);
    }
    KT_STD::debugPrint(
        "exectuting inst_objectFunc f: %d, i: %d, mode = '%c'\n", a, b, int(method->mResultLetter));
    if (method->mResultLetter == 'F')
        c.mFloatRegisterFile[a] = method->getValue();
    else if (method->mResultLetter == 'I')
        c.mIntRegisterFile[b] = method->getInt();
    return KT_MachineOps::next(c);
}

} // namespace KT_Machine
