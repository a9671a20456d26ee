// One script block: compile it completely, then run it (or, after an error, nothing of it).
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Scripts/KT_KeyWordMan.h"
#include "KantilFrame/Scripts/KT_MachineCompiler.h"
#include "KantilFrame/Scripts/KT_PScript.h"
#include "KantilFrame/Scripts/KT_Symbol.h"

#include <cstring>

namespace {

void logListing(const KT_PScript& script, int32_t first, int32_t stop)
{
    for (int32_t i = first; i < stop; ++i) {
        const KT_MachineInstruction& instruction = script.mCode[i];
        const int32_t opcode = instruction.mOpcode;
        const char* name
            = opcode < kNumMachineOpcodes ? kMachineInstructionTable[opcode].name : "?";
        if (opcode == kOpEndOfLine) {
            KT_STD::debugPrint("%d:\t eol\n", i);
        } else if (opcode == kOpBranch || opcode == kOpBranchTrue || opcode == kOpBranchFalse) {
            const int32_t offset = instruction.mData.asInt();
            KT_STD::debugPrint("%d:\t %s %d (%d)\n", i, name, offset, i + offset);
        } else {
            KT_STD::debugPrint("%d:\t %d %s %d\n", i, int(instruction.mRegisterA), name,
                int(instruction.mRegisterB));
        }
    }
}

} // namespace

int32_t KT_PScript::compileAndRun(char* text, int32_t line, int32_t endPosition)
{
    if (!text)
        return 0;
    if (InstructionPointer < 0 || InstructionPointer > KT_ScriptLimits::kCodeSize - 2)
        InstructionPointer = KT_ScriptLimits::kCodeSize - 2;
    const int32_t first = InstructionPointer;
    mLine = uint32_t(line);
    mPosition = 0;
    for (int32_t i = 0; i < KT_ScriptLimits::kPreCodePerStatement; ++i)
        PreCode[i] = ::PreCode {};
    PrePointer = 0;

    // A non-zero end position ends the text there for this call.
    char* cut = nullptr;
    char cutCharacter = 0;
    if (endPosition > 0 && strnlen(text, size_t(endPosition)) == size_t(endPosition)) {
        cut = text + endPosition;
        cutCharacter = *cut;
        *cut = 0;
    }

    const int32_t scopeLevel = mScopeLevel;
    KT_Symbol* const symbolsBefore = mKeyWords ? mKeyWords->mSymbols : nullptr;
    KT_MachineCompiler compiler(*this, text);
    const int32_t result = compiler.Compile_Scope(text, KT_MachineCompiler::kModeBlock, nullptr);
    const int32_t consumed = mPosition;

    if (result < 0) {
        KT_STD::debugPrint("Error in Line %d: Code %d\n", int32_t(mLine), result);
        // Nothing of the block runs, and nothing it half-built stays usable: its open scopes
        // close, and functions it defined go (their code would never be finished).
        while (mScopeLevel > scopeLevel)
            closeScope();
        if (mKeyWords) {
            while (mKeyWords->mSymbols && mKeyWords->mSymbols != symbolsBefore) {
                KT_Symbol* dropped = mKeyWords->mSymbols;
                mKeyWords->mSymbols = dropped->mNext;
                dropped->mNext = nullptr;
                delete dropped;
            }
        }
        mDefining = nullptr;
        // Nothing refers to the block's code any more: the next block may reuse its room.
        InstructionPointer = first;
        mInFunction = 0;
        mInFor = 0;
        f_ix = 0;
        i_ix = 0;
        PrePointer = 0;
        if (cut)
            *cut = cutCharacter;
        return consumed;
    }

    // The block ends with an "end of line" and a "stop" that the next block overwrites; the
    // compiler left room for both.
    KT_MachineInstruction& endOfLine = mCode[InstructionPointer];
    endOfLine = KT_MachineInstruction {};
    endOfLine.mType = kInstructionTypeControl;
    endOfLine.mOpcode = kOpEndOfLine;
    endOfLine.mData = KT_MachineWord::ofInt(int32_t(mLine));
    endOfLine.mHandler = kMachineInstructionTable[kOpEndOfLine].handler;
    const int32_t stop = ++InstructionPointer;
    KT_MachineInstruction& stopInstruction = mCode[stop];
    stopInstruction = KT_MachineInstruction {};
    stopInstruction.mType = kInstructionTypeControl;
    stopInstruction.mOpcode = kOpStop;
    stopInstruction.mHandler = nullptr;

    logListing(*this, first, stop);
    if (cut)
        *cut = cutCharacter;
    runBlock(first, stop);
    InstructionPointer = stop;
    return consumed;
}
