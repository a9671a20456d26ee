#pragma once
/**
 * The small Linux layer beneath the framework's base library.
 *
 * The framework was designed against a desktop platform with known folders, a debugger
 * output channel and a millisecond tick counter. These functions give the same services on
 * Linux. Every user folder is re-rooted by the environment variable ZARN_HOME when it is set,
 * so tests (and anyone who wants a private sandbox) never touch the real home folder.
 *
 * Thread contract: every function here may be called from any thread.
 */
#include <cstdint>
#include <string>

namespace KT_Platform {

/** The user's home: $ZARN_HOME when set and not empty, else $HOME, else the password entry. */
std::string userHome();

/** True when ZARN_HOME re-roots the user folders. */
bool isHomeOverridden();

/**
 * The desktop folder: $ZARN_HOME/Desktop when ZARN_HOME is set; otherwise XDG_DESKTOP_DIR or
 * ~/Desktop. Created when missing and `create` is set. Empty on failure. No trailing '/'.
 */
std::string desktopFolder(bool create);

/**
 * The documents folder: $ZARN_HOME/Documents when ZARN_HOME is set; otherwise
 * XDG_DOCUMENTS_DIR or ~/Documents. Created when missing and `create` is set. Empty on failure.
 * No trailing '/'.
 */
std::string documentsFolder(bool create);

/**
 * The folder for application data: $ZARN_HOME/.local/share when ZARN_HOME is set; otherwise
 * XDG_DATA_HOME (when absolute) or ~/.local/share. Created when missing and `create` is set.
 * Empty on failure. No trailing '/'.
 */
std::string dataHomeFolder(bool create);

/**
 * The file path of the binary that holds this code: the shared library when the framework is
 * linked into one, the executable otherwise (found with dladdr; /proc/self/exe for the main
 * program). An override set with `setLibraryPathOverride` wins. Empty when unknown.
 */
std::string libraryPath();

/**
 * Replaces the path that `libraryPath` reports (tools and tests place the library "beside" a
 * folder of their choosing); an empty text restores the real path.
 */
void setLibraryPathOverride(const std::string& path);

/** True when a tracer (a debugger) is attached to this process (TracerPid in /proc/self/status). */
bool isTracerAttached();

/** Stops in an attached debugger (SIGTRAP); does nothing when none is attached. */
void debugBreak();

/** Where the debugger output goes (see `debuggerOutput`). */
enum class DebuggerOutputMode { Off, Diagnostics, Everything };

/**
 * The debugger output's destination now: ZARN_LOG=stderr gives `Everything`, ZARN_LOG=errors
 * `Diagnostics`; otherwise `Everything` while a debugger is attached (looked up at most once a
 * second), else `Off`. Hosts show a plug-in's standard error to the user or keep it in their
 * session logs, so nobody's terminal gets the log unless somebody asked for it.
 */
DebuggerOutputMode debuggerOutputMode();

/**
 * The debugger-output channel: written to standard error as the mode says (a diagnostic is what
 * the filter set with `setDiagnosticFilter` passes; without a filter every text is one), else
 * dropped. Programs' console sinks do not apply: whoever sets ZARN_LOG wants the lines.
 */
void debuggerOutput(const char* text);

/** Tells which debugger-output texts count as warnings or errors (ZARN_LOG=errors). */
using DiagnosticFilter = bool (*)(const char* text);
void setDiagnosticFilter(DiagnosticFilter filter);

/** Takes the framework's console text in place of standard error. */
using ConsoleSink = void (*)(const char* text);

/**
 * Sends the framework's console text (the log's notes about its log file, reports of faults the
 * user must hear of) to `sink` instead of standard error; nullptr restores standard error. A
 * program that keeps standard error for its own messages sets this before the framework first logs.
 */
void setConsoleSink(ConsoleSink sink);

/** Writes the framework's console text: to the sink when one is set, else to standard error. */
void consoleOutput(const char* text);

/** Milliseconds since an arbitrary fixed point (CLOCK_MONOTONIC), wrapping at 32 bits. */
uint32_t tickCountMs();

/** Nanoseconds of CLOCK_MONOTONIC. */
uint64_t monotonicNs();

/** True when the folder exists (a directory, links followed). */
bool isDirectory(const std::string& path);

/** Creates the folder and its missing parents; true when it exists afterwards. */
bool makeDirectories(const std::string& path);

} // namespace KT_Platform
