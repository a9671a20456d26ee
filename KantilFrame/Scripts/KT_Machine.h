#pragma once
/**
 * The expression machine: runs the threaded code of a script context.
 *
 * A chain is a run of instructions whose handlers pass on to the next one; it ends at a handler
 * that returns at once ("end of line", "RTS", "stop", ...). `runChain` is the one trampoline
 * loop that calls the handlers, so the native stack stays flat; it also charges every
 * instruction to the context's step budget. `KT_PScript::runBlock` starts chain after chain;
 * `callScriptFunction` (the handler of calls of script functions) runs the callee's chains
 * the same way, one native level per nested call, with the depth capped.
 *
 * Thread contract: the thread that owns the context (the preset reader's).
 */
#include "KantilFrame/Scripts/KT_MachineInstruction.h"

#include <cstdint>

class KT_PScript;

namespace KT_Machine {

/** How a chain ended. */
enum class ChainEnd {
    Returned, // a handler returned at once; InstructionPointer is on it
    MissingHandler, // the instruction at InstructionPointer has no handler
    Halted, // the context was halted (step budget, refused call, bad branch)
};

/** Runs handlers from the instruction at InstructionPointer until the chain ends. */
ChainEnd runChain(KT_PScript& context);

/** Handler of "f()"/"i()" instructions that call a script function (data: `KT_Symbol*`). */
bool callScriptFunction(KT_PScript& context);
/** Handler of "f callObj()"/"i callObj()" (data: `KT_AudioObjectMethod*`). */
bool callObjectMethod(KT_PScript& context);

/** The handler of an opcode's table row (null for opcodes outside the table). */
KT_MachineHandler handlerOf(int32_t opcode);

/** Stops the running block: logs the text once and sets the context's halt flag. */
void halt(KT_PScript& context, const char* reason);

} // namespace KT_Machine
