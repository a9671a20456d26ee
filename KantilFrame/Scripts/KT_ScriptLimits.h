#pragma once
/**
 * Sizes and caps of the script context.
 *
 * Scripts arrive inside preset text from anywhere, so everything a script can grow is bounded
 * here: storage counts, array sizes and the array memory of one context, the code area, name
 * lengths, registers, call depth and the work one preset read may do. A script that hits a cap
 * is refused or stopped with a log line; the rest of the preset still loads.
 */
#include <cstdint>

namespace KT_ScriptLimits {

/** Scalar storage of one context, by type. */
constexpr int32_t kMaxFloats = 256;
constexpr int32_t kMaxInts = 256;
/** Array storage slots of one context, by type. */
constexpr int32_t kMaxFloatArrays = 16;
constexpr int32_t kMaxIntArrays = 16;

/** Largest element count of one array (a declaration may name up to 8 digits). */
constexpr int32_t kMaxArrayElements = 65536;
/** Bytes of array storage one context may hold in all (4 bytes per element). */
constexpr int64_t kMaxArrayBytes = 1 << 20;

/** Instructions of the code area; the compiler refuses a block that would not fit. */
constexpr int32_t kCodeSize = 32768;

/**
 * Entries of each register file. Register numbers are bytes; the file holds every number an
 * instruction can carry plus 16 argument registers behind it, so no register access of the
 * machine can leave the file. The compiler itself uses at most kMaxStatementRegisters of each
 * file per statement.
 */
constexpr int32_t kRegisterFileSize = 256 + 16;
constexpr int32_t kMaxStatementRegisters = 128;

/** Pre-code entries of the context and of one statement. */
constexpr int32_t kPreCodeSize = 2048;
constexpr int32_t kPreCodePerStatement = 128;

/** Name buffers (terminator included): variables and path parts, functions. */
constexpr int32_t kVariableNameSize = 32;
constexpr int32_t kSymbolNameSize = 64;
/** Parameters of one script function, and its signature buffer (result letter, parameters, 0). */
constexpr int32_t kMaxSymbolParameters = 15;
constexpr int32_t kSignatureSize = kMaxSymbolParameters + 2;

/** Variable list heads: 32 buckets by name length, then the retired list. */
constexpr int32_t kNumBuckets = 32;
constexpr int32_t kRetiredList = 32;
constexpr int32_t kNumVariableLists = 33;

/** Chains one block may start before it is stopped (an endless loop). */
constexpr int32_t kMaxChainsPerBlock = 100000;
/**
 * Instructions one context (one preset read) may execute across all its blocks. It also stops
 * a loop whose chain never ends (a loop without a statement end inside).
 */
constexpr int64_t kMaxStepsPerRead = 10000000;

/** Nesting of script-function calls (each level uses native stack). */
constexpr int32_t kMaxCallDepth = 256;
/**
 * Entries of each save stack of the call handler (caller registers and parameter values of all
 * active calls); a call that would not fit is refused and stops the block.
 */
constexpr int32_t kSaveStackSize = 16384;

/** Characters of a "for" step that the compiler replays after the body. */
constexpr int32_t kMaxForStepCharacters = 64;

/** Index slots of a property accessor (one per path part). */
constexpr int32_t kAccessorIndexSlots = 8;

} // namespace KT_ScriptLimits
