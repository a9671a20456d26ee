#pragma once
/**
 * Replacing a user's file whole, so that no moment leaves it missing or half written.
 *
 * The bytes go to a hidden temporary beside the file (`KT_FileObject::createReplacementFile`:
 * same folder, the old file's permissions, a symbolic link's target replaced rather than the
 * link), are written in full and checked, synced, and the temporary is renamed over the file;
 * then the folder is synced so that the rename survives a power loss. Any failure removes the
 * temporary, leaves the old file byte for byte as it was, logs the reason and answers false.
 *
 * Thread contract: any thread but the audio thread and the voice workers (it writes files).
 */
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

/** Reads a regular file whole into `out`, at most `limit` bytes (read to its end, so a file that
 *  grows while read is caught); false with errno set (EFBIG past the limit, EISDIR for anything
 *  but a regular file). */
bool KT_readFileContent(const std::filesystem::path& file, size_t limit, std::string& out);

/** Writes bytes as the new content of file (made when missing); false after a logged failure. */
bool KT_replaceFileContent(const std::filesystem::path& file, std::string_view bytes);
