#pragma once
/**
 * `KT_VstConsole`: what the plug-in library lets through to a host's terminal.
 *
 * The framework's log writes into "Zarn.log" on the desktop when the user placed one there, and
 * otherwise to the debugger output, which goes nowhere unless a debugger is attached or the
 * environment asks for it (`KT_Platform::debuggerOutputMode`): ZARN_LOG=stderr gives every line,
 * ZARN_LOG=errors only the warnings and errors, which `isDiagnostic` tells apart from the progress
 * chatter of engage and teardown ("TRYING TO RETRIEVE", "adding Chrs1: Chorus1", "found" notes).
 * The plug-in's entries set it as the platform's diagnostic filter.
 *
 * Standard output is the host's: a host may keep it as its protocol channel. The library's own
 * calls of the C library's standard-output functions are sent to `toLog` instead (the linker's
 * symbol wrapping, KT_VST/plugin/KT_VstStdout.cpp), so that what they print lands in the log.
 *
 * Thread contract: any thread. `isDiagnostic` runs wherever the framework logs without a log
 * file (never on the audio thread: real-time lines go through the real-time log's queue);
 * `toLog` wherever the library prints, also on the audio thread, where the log queues the line.
 */
#include <cstddef>

namespace KT_VstConsole {

/**
 * Whether a piece of console text reads as a diagnostic: it names an alert, an error, a warning,
 * a failure or something that cannot be done, found or read (case does not matter). Blank text
 * is not one.
 */
bool isDiagnostic(const char* text);

/** Text meant for standard output (`length` bytes, not terminated) goes to the log. */
void toLog(const char* text, size_t length);

} // namespace KT_VstConsole
