#pragma once
// A script context with a small assembler, so machine tests can write programs instruction by
// instruction without the compiler.
#include "KantilFrame/Scripts/KT_Machine.h"
#include "KantilFrame/Scripts/KT_PScript.h"
#include "KantilFrame/Base/KT_STD.h"

#include <cstring>
#include <memory>

namespace ZarnTest {

class ScriptMachineRig {
public:
    ScriptMachineRig()
        : script(std::make_unique<KT_PScript>(nullptr))
    {
        // Keep the log open for the captures, however much earlier tests logged.
        KT_STD::setLogCallCount(0);
    }

    /** Appends one instruction with the table's handler for its opcode; returns its index. */
    int32_t emit(int32_t opcode, int32_t a = 0, int32_t b = 0, KT_MachineWord data = {})
    {
        KT_MachineInstruction& in = script->mCode[position];
        in.mType = kInstructionTypeControl;
        in.mOpcode = uint8_t(opcode);
        in.mRegisterA = uint8_t(a);
        in.mRegisterB = uint8_t(b);
        in.mData = data;
        in.mHandler = KT_Machine::handlerOf(opcode);
        return position++;
    }
    int32_t loadInt(int32_t reg, int32_t value)
    {
        return emit(kOpLoadConstI, reg, 0, KT_MachineWord::ofInt(value));
    }
    int32_t loadFloat(int32_t reg, float value)
    {
        return emit(kOpLoadConstF, reg, 0, KT_MachineWord::ofFloat(value));
    }
    int32_t endOfLine(int32_t line = 1)
    {
        return emit(kOpEndOfLine, 0, 0, KT_MachineWord::ofInt(line));
    }
    /** A branch-type instruction aimed at target. */
    int32_t branchTo(int32_t opcode, int32_t target, int32_t reg = 0)
    {
        const int32_t at = position;
        return emit(opcode, reg, 0, KT_MachineWord::ofInt(target - at));
    }
    /** A call instruction whose handler is the callee's. */
    int32_t call(int32_t opcode, int32_t a, int32_t b, const void* data, KT_MachineHandler handler)
    {
        const int32_t at = emit(opcode, a, b, KT_MachineWord::ofPointer(data));
        script->mCode[at].mHandler = handler;
        return at;
    }

    /** Marks the start of the block that `run` runs. */
    void beginBlock() { first = position; }
    /** Appends the handler-less "stop" and runs the block from its start. */
    void run()
    {
        KT_MachineInstruction& stop = script->mCode[position];
        stop = KT_MachineInstruction {};
        stop.mOpcode = kOpStop;
        script->runBlock(first, position);
    }

    float f(int32_t reg) const { return script->mFloatRegisters[reg]; }
    int32_t i(int32_t reg) const { return script->mIntRegisters[reg]; }

    std::unique_ptr<KT_PScript> script;
    int32_t position = 0;
    int32_t first = 0;
};

/** The built-in row of that name. */
inline const KT_MachineFunction* builtIn(const char* name)
{
    for (const KT_MachineFunction* row = kMachineFunctionTable; row->handler; ++row) {
        if (std::strcmp(row->name, name) == 0)
            return row;
    }
    return nullptr;
}

} // namespace ZarnTest
