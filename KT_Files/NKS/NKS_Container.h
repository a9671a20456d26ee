#pragma once
/**
 * `NKS_Container`: a RIFF container of an NKS file, held by the RIFF library, and the ways in and
 * out of it that keep outside input and user files safe:
 *
 * - `open` reads a file of at most `NKS_RiffCheck::kMaxFileBytes`, checks its structure
 *   (`NKS_RiffCheck`) and hands exactly the checked bytes to the RIFF library through an
 *   in-memory file, so that the library never meets a damaged structure nor a file that changed
 *   after the check; `fromBytes` does the same for bytes in memory.
 * - `createNew` makes an empty container of form type "NIKS" for a file written from scratch.
 * - `save` writes a container to a temporary file beside the target and renames it over the
 *   target: a failed write leaves the old file as it was.
 *
 * Errors are `KT_Exception`s (`FormatException` for damaged input, `FileException` for the file
 * system, `ContainerException` for the RIFF library).
 *
 * Thread contract: one thread at a time per container (UI thread); never on the audio thread.
 */
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace RIFF {
class File;
}

class NKS_Container {
public:
    ~NKS_Container();
    NKS_Container(const NKS_Container&) = delete;
    NKS_Container& operator=(const NKS_Container&) = delete;

    /** The container of the file at `path`. */
    static std::unique_ptr<NKS_Container> open(const std::string& path);
    /** The container of the bytes (copied). */
    static std::unique_ptr<NKS_Container> fromBytes(const uint8_t* data, size_t size);
    /** An empty container of form type "NIKS". */
    static std::unique_ptr<NKS_Container> createNew();

    RIFF::File* riff() { return mFile.get(); }

    /** Saves `file` to `path` through a temporary file in the same folder and a rename. */
    static void save(RIFF::File& file, const std::string& path);
    /** The whole file, when it is a regular file of at most `maxBytes` bytes. */
    static std::vector<uint8_t> readFileBytes(const std::string& path, size_t maxBytes);

private:
    NKS_Container() = default;

    int mMemoryFile = -1; ///< the checked bytes, while the RIFF library reads them
    std::unique_ptr<RIFF::File> mFile;
};
