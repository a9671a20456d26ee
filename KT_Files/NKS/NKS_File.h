#pragma once
/**
 * `NKS_File`: binds one `NKS_Data` record to one RIFF container of form type "NIKS" and moves the
 * record into and out of the container's four chunks:
 *
 *     "NISI" sound information, "NICA" controller pages, "PLID" plug-in identity (msgpack maps)
 *     "PCHK" the plug-in state, as it is
 *
 * Every chunk's data begins with a 32-bit little-endian version word (1 in a new file; a file
 * read and written again keeps its words). A file written from scratch holds exactly these four
 * chunks in this order; a file read may hold them in any order, and further chunks, which are
 * skipped when read and kept when the same container is written again.
 *
 * Reading a file: `NKS_Container::open` (which checks the structure), an `NKS_Data` whose
 * "VST.magic" is set to the plug-in's own id, `NKS_File(container->riff(), &data)`, `read`.
 * Writing a new one: `NKS_Container::createNew`, `addMissingChunks`, fill the record,
 * `NKS_File`, `write`.
 *
 * Every failure is a `KT_Exception` (the RIFF library's errors arrive as `ContainerException`),
 * or a std::exception of the msgpack library for a value it cannot decode or convert; nothing
 * is logged here. A failed `read` leaves the record with the chunks read before the failure; a
 * failed `write` leaves the target file as it was.
 *
 * Thread contract: one thread at a time (UI thread); never on the audio thread.
 */
#include <cstddef>
#include <cstdint>
#include <string>

namespace RIFF {
class File;
class Chunk;
} // namespace RIFF
class NKS_Data;

class NKS_File {
public:
    /** The chunks, in the order they are read and written. */
    enum ChunkIndex : int32_t { kNisi = 0, kNica = 1, kPlid = 2, kPchk = 3, kChunkCount = 4 };
    /** Largest chunk data read (the file itself is capped lower when read through a container). */
    static constexpr size_t kMaxChunkBytes = size_t(64) << 20;

    /** Throws `NullPointerException` for a null record or container, `FormatException` when the
     *  container's form type is not "NIKS". */
    NKS_File(RIFF::File* file, NKS_Data* data);
    virtual ~NKS_File() = default;

    /** Appends each of NISI, NICA, PLID, PCHK the container lacks, with a 1-byte body. */
    static void addMissingChunks(RIFF::File* file);

    /** Fills the record from the container. */
    void read();
    /** Packs the record into the four chunks and saves the container to `path`. */
    void write(const std::string& path);

    uint32_t getVersion(int32_t chunk) const { return mVersions[chunk]; }
    /** The four-character identifier of a chunk ("NISI", ...). */
    static const char* chunkName(int32_t chunk);

private:
    RIFF::Chunk* findChunk(int32_t chunk) const;
    RIFF::Chunk* requireChunk(int32_t chunk) const;
    /** The chunk's data after its version word, which goes into `mVersions`. */
    std::string loadPayload(int32_t chunk, size_t maxPayload);
    void storePayload(int32_t chunk, const uint8_t* bytes, size_t length);

    RIFF::File* mFile;
    NKS_Data* mData;
    uint32_t mVersions[kChunkCount] = { 1, 1, 1, 1 };
};
