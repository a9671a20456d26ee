#pragma once
/**
 * Small extensions of the standard library: file paths for preset files, the first free
 * numbered name for a copy, and checks and clean-ups of names that file systems refuse.
 *
 * Paths are std::filesystem paths; on Linux a narrow UTF-8 name becomes a path unchanged.
 *
 * Thread contract: any thread except the audio thread and voice workers (they allocate, touch
 * the file system and may throw).
 */
#include <cstdint>
#include <filesystem>
#include <string>

/** The path of the file `inName` + suffix in the folder; "." is put before a suffix without one. */
std::filesystem::path makeFilePath(
    const std::filesystem::path& inPath, const std::string& inName, const std::string& inSuffix);

/** Most names makeUniqueFilePath tries before it gives up. */
constexpr int32_t kMaxUniqueFilePathTries = 100000;

/**
 * The first path in the folder at which nothing exists yet (no file, folder or link), numbering
 * the start name: "Bass" with separator ' ' and first number 2 tries "Bass 2", "Bass 3", ...;
 * "Bass 007" tries "Bass 007", "Bass 008", ... (zero-padded to the width it had).
 * The suffix is empty or begins with '.'.
 *
 * Throws std::out_of_range ("stoi argument out of range") when the start name's number does not
 * fit an int32. Returns an empty path, and logs why, when no free name is found within
 * `inMaxTries` names or before the number passes the int32 range.
 */
std::filesystem::path makeUniqueFilePath(const std::filesystem::path& inPath,
    const std::string& inStartName, const std::string& inSuffix, char inSeparator,
    int32_t inFirstNumber, int32_t inMaxTries = kMaxUniqueFilePathTries);

/** The value in decimal, right-aligned in at least `width` characters padded with `fill`. */
std::string toPaddedString(uint32_t value, int32_t width, char fill);

/** A copy with each character that file names refuse (" % * / : < = > ? \ |) made a blank. */
std::string sanitizeFileName(const std::string& text);

/** Same as sanitizeFileName (the name the preset code uses). */
std::string replaceInvalidFileNameCharacters(const std::string& text);

/** True when the text holds none of the refused characters (also for an empty text). */
bool isValidFileName(const std::string& text);

/** True for an empty text and a text of blanks only (a tab is not a blank). */
bool isBlankString(const std::string& text);
