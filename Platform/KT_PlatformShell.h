#pragma once
/**
 * The desktop shell services on Linux: the freedesktop Trash in place of the recycle bin, and
 * `xdg-open` for revealing a file's folder and opening web pages.
 *
 * Programs are started with an argument vector (fork and exec, never through a shell), fully
 * detached, so that the host never waits for them and never inherits a zombie. Only existing,
 * absolute local paths and http/https addresses are handed on. The launcher can be replaced
 * (tests install one that records the argument vector instead of starting anything).
 *
 * Thread contract: any thread except the audio thread and voice workers.
 */
#include <functional>
#include <string>
#include <vector>

namespace KT_Platform {

/** Starts argv[0] with the arguments; true when it was started. */
using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

/**
 * The real launcher: finds argv[0] in PATH (or takes it as given when it holds a '/'), then
 * forks twice and execs it with the vector, standard streams shared, other descriptors closed.
 * True when the program could be found and the detached child was started.
 */
bool launchDetached(const std::vector<std::string>& argv);

/** Installs the launcher used by the services below; an empty one restores `launchDetached`. */
void setLauncher(Launcher launcher);

/** The result of `revealInFileBrowser`. */
enum class RevealResult { ok, notLocalOrMissing, launchFailed };

/**
 * Opens the folder that holds the entry at `path` (an absolute path of an existing file or
 * folder; a trailing '/' is ignored) with "xdg-open <folder>".
 */
RevealResult revealInFileBrowser(const std::string& path);

/** True for an address "http://..." or "https://..." (scheme in any letter case) without
 *  blanks or control characters, at most 2048 bytes. */
bool isWebAddress(const std::string& url);

/** Runs "xdg-open <url>" for a web address; false (nothing started) for anything else. */
bool openWebPage(const std::string& url);

/**
 * Moves the file or folder at `path` into the freedesktop Trash of the data folder
 * (`dataHomeFolder`/Trash: the entry goes to "files", its record to "info/<name>.trashinfo").
 * A name that is taken there gets a number (".2", ".3", ...). Returns 0 or the errno value of
 * the failure (EXDEV when the entry lies on another file system than the Trash).
 * `trashedPath` receives the entry's new path.
 */
int moveToTrash(const std::string& path, std::string* trashedPath = nullptr);

/** Writes all `size` bytes to the descriptor, again after an interruption; false on an error
 *  or a write that takes nothing. */
bool writeAll(int fd, const char* data, size_t size);

} // namespace KT_Platform
