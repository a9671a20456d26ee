#pragma once
/**
 * The file URIs of a dropped "text/uri-list" (RFC 2483), and the other way round for a drag out.
 *
 * A dropped list is outside input and is read strictly: lines end in CR LF (a bare LF is taken
 * too); lines starting with "#" are comments; every other line must be a "file:" URI of a local
 * file: "file:///path" or "file://localhost/path" (letter case of the scheme and of "localhost"
 * ignored); any other host name, scheme or relative reference refuses the whole list. Percent
 * escapes must be two hexadecimal digits; an escape that decodes to a zero byte, or a path
 * segment "." or ".." after decoding, refuses the list too, so a path never means anything other
 * than what it shows. The list holds at most `kMaxUriListPaths` paths of at most
 * `kMaxUriPathBytes` bytes each.
 *
 * Plain functions, usable from any thread.
 */
#include <cstddef>
#include <string>
#include <vector>

inline constexpr size_t kMaxUriListPaths = 256;
inline constexpr size_t kMaxUriPathBytes = 4096;

/** The decoded absolute paths of `text` (`size` bytes, no terminator needed), in order; false
 *  (with `error` saying why, `paths` empty) for a list that breaks a rule above or is empty. */
bool KT_parseUriList(
    const char* text, size_t size, std::vector<std::string>& paths, std::string& error);

/** "file://" and the absolute path with every byte other than unreserved ones and "/"
 *  percent-encoded; empty for a path that is not absolute. */
std::string KT_fileUriOf(const std::string& path);
