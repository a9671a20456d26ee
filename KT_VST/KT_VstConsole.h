#pragma once
/**
 * `KT_VstConsole`: what the plug-in library lets through to a host's terminal.
 *
 * The framework's log writes into "Zarn.log" on the desktop when the user placed one there, and
 * otherwise hands its lines to the console (`KT_Platform::consoleOutput`), standard error by
 * default. Inside a host most of those lines are progress chatter of engage and teardown ("TRYING
 * TO RETRIEVE", "adding Chrs1: Chorus1", "found" notes): a scan of the plug-in would print a
 * hundred of them into the host's terminal. The library sets `sink` as the console sink: it
 * passes warnings and errors on to standard error and drops the chatter. The log file, when
 * there is one, still gets every line.
 *
 * Standard output is the host's: a host may keep it as its protocol channel. The library's own
 * calls of the C library's standard-output functions are sent to `toLog` instead (the linker's
 * symbol wrapping, KT_VST/plugin/KT_VstStdout.cpp), so that what they print lands in the log.
 *
 * Thread contract: any thread. `sink` runs wherever the framework logs without a log file (never
 * on the audio thread: real-time lines go through the real-time log's queue); `toLog` wherever
 * the library prints, also on the audio thread, where the log queues the line.
 */
#include <cstddef>

namespace KT_VstConsole {

/**
 * Whether a piece of console text reads as a diagnostic: it names an alert, an error, a warning,
 * a failure or something that cannot be done, found or read (case does not matter). Blank text
 * is not one.
 */
bool isDiagnostic(const char* text);

/** The plug-in's console sink: a diagnostic goes to standard error as a line, the rest nowhere. */
void sink(const char* text);

/** Text meant for standard output (`length` bytes, not terminated) goes to the log. */
void toLog(const char* text, size_t length);

} // namespace KT_VstConsole
