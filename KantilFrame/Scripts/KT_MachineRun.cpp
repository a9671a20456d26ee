// The machine's run loops: the trampoline that runs one chain, and the block loop that starts
// chain after chain within the chain and step limits.
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Scripts/KT_Machine.h"
#include "KantilFrame/Scripts/KT_MachineOps.h"
#include "KantilFrame/Scripts/KT_PScript.h"

namespace KT_Machine {

void halt(KT_PScript& context, const char* reason)
{
    if (!context.mHalted && reason)
        KT_STD::debugPrint("%s", reason);
    context.mHalted = true;
}

ChainEnd runChain(KT_PScript& c)
{
    if (!c.mFloatRegisterFile || !c.mIntRegisterFile) {
        c.mFloatRegisterFile = c.mFloatRegisters;
        c.mIntRegisterFile = c.mIntRegisters;
    }
    for (;;) {
        if (c.mHalted)
            return ChainEnd::Halted;
        if (c.InstructionPointer < 0 || c.InstructionPointer >= KT_ScriptLimits::kCodeSize) {
            halt(c, "stopped machine: instruction pointer left the code area\n");
            return ChainEnd::Halted;
        }
        const KT_MachineHandler handler = c.mCode[c.InstructionPointer].mHandler;
        if (!handler)
            return ChainEnd::MissingHandler;
        if (c.mStepsLeft <= 0) {
            halt(
                c, "stopped machine: the scripts of this preset used up their instruction steps\n");
            return ChainEnd::Halted;
        }
        --c.mStepsLeft;
        if (!handler(c))
            return c.mHalted ? ChainEnd::Halted : ChainEnd::Returned;
    }
}

} // namespace KT_Machine

namespace KT_MachineOps {

bool jumpTo(KT_PScript& c, int32_t offset)
{
    const int64_t target = int64_t(c.InstructionPointer) + offset;
    if (target < 0 || target >= KT_ScriptLimits::kCodeSize) {
        KT_Machine::halt(c, "stopped machine: branch target outside the code area\n");
        return false;
    }
    c.InstructionPointer = int32_t(target);
    return true;
}

} // namespace KT_MachineOps

void KT_PScript::runBlock(int32_t first, int32_t stop)
{
    using KT_Machine::ChainEnd;
    mFloatRegisterFile = mFloatRegisters;
    mIntRegisterFile = mIntRegisters;
    mChainCount = 0;
    mHalted = false;
    mCallDepth = 0;
    mSaveFloatTop = 0;
    mSaveIntTop = 0;
    InstructionPointer = first;
    if (mStepsLeft <= 0)
        KT_Machine::halt(
            *this, "stopped machine: the scripts of this preset used up their instruction steps\n");
    while (!mHalted && InstructionPointer < stop) {
        const ChainEnd end = KT_Machine::runChain(*this);
        if (end == ChainEnd::Halted)
            break;
        if (end == ChainEnd::MissingHandler) {
            KT_STD::debugPrint(
                "stopped machine after missing callback in %d\n", InstructionPointer);
            break;
        }
        if (++mChainCount > KT_ScriptLimits::kMaxChainsPerBlock) {
            KT_STD::debugPrint("stopped machine after 100000 instruction chains\n");
            break;
        }
        ++InstructionPointer;
    }
    InstructionPointer = stop;
}
