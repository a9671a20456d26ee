#include "KT_Files/NKS/NKS_File.h"

#include "KT_Files/NKS/NKS_Container.h"
#include "KT_Files/NKS/NKS_Data.h"
#include "KT_Files/NKS/NKS_Exceptions.h"

#include <RIFF.h>

#include <cstring>
#include <limits>

namespace {

constexpr uint32_t fourCC(const char (&id)[5])
{
    return uint32_t(uint8_t(id[0])) | uint32_t(uint8_t(id[1])) << 8 | uint32_t(uint8_t(id[2])) << 16
        | uint32_t(uint8_t(id[3])) << 24;
}

constexpr uint32_t kFormType = fourCC("NIKS");
constexpr const char* kChunkNames[NKS_File::kChunkCount] = { "NISI", "NICA", "PLID", "PCHK" };
constexpr uint32_t kChunkIds[NKS_File::kChunkCount]
    = { fourCC("NISI"), fourCC("NICA"), fourCC("PLID"), fourCC("PCHK") };

/** Runs a call into the RIFF library; its exceptions, which are no std::exception, become ours. */
template <typename Call> auto riff(Call&& call) -> decltype(call())
{
    try {
        return call();
    } catch (const RIFF::Exception& e) {
        throw ContainerException("RIFF: " + e.Message);
    }
}

/** The first chunk of the list with that identifier (the library's own look-up may pick another).
 */
RIFF::Chunk* firstChunk(RIFF::File& file, uint32_t id)
{
    for (RIFF::Chunk* chunk = file.GetFirstSubChunk(); chunk != nullptr;
         chunk = file.GetNextSubChunk())
        if (chunk->GetChunkID() == id)
            return chunk;
    return nullptr;
}

void checkForm(RIFF::File* file)
{
    if (riff([&] { return file->GetListType(); }) != kFormType)
        throw FormatException("Not a NKS file");
}

} // namespace

const char* NKS_File::chunkName(int32_t chunk)
{
    return kChunkNames[chunk];
}

NKS_File::NKS_File(RIFF::File* file, NKS_Data* data)
    : mFile(file)
    , mData(data)
{
    if (data == nullptr)
        throw NullPointerException("NULL pointer reference to NKS_Data object");
    if (file == nullptr)
        throw NullPointerException("NULL pointer reference to RIFF::File object");
    checkForm(file);
}

void NKS_File::addMissingChunks(RIFF::File* file)
{
    if (file == nullptr)
        throw NullPointerException("NULL pointer reference to RIFF::File object");
    checkForm(file);
    for (uint32_t id : kChunkIds)
        riff([&] {
            if (firstChunk(*file, id) == nullptr)
                file->AddSubChunk(id, 1);
        });
}

RIFF::Chunk* NKS_File::findChunk(int32_t chunk) const
{
    return riff([&] { return firstChunk(*mFile, kChunkIds[chunk]); });
}

RIFF::Chunk* NKS_File::requireChunk(int32_t chunk) const
{
    RIFF::Chunk* found = findChunk(chunk);
    if (found == nullptr)
        throw FormatException(
            formatString("Broken NKS file (missing %s chunk)", kChunkNames[chunk]));
    return found;
}

std::string NKS_File::loadPayload(int32_t chunk, size_t maxPayload)
{
    RIFF::Chunk* found = requireChunk(chunk);
    const auto size = uint64_t(found->GetSize());
    if (size < 4)
        throw FormatException(
            formatString("Broken NKS file (%s chunk of %u bytes has no version word)",
                kChunkNames[chunk], uint32_t(size)));
    if (size - 4 > maxPayload)
        throw FormatException(formatString("Broken NKS file (%s chunk of %llu bytes, at most "
                                           "%zu are read)",
            kChunkNames[chunk], static_cast<unsigned long long>(size), maxPayload + 4));
    const auto* bytes = static_cast<const uint8_t*>(riff([&] { return found->LoadChunkData(); }));
    if (bytes == nullptr)
        throw FormatException(
            formatString("Broken NKS file (%s chunk ends early)", kChunkNames[chunk]));
    mVersions[chunk] = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16
        | uint32_t(bytes[3]) << 24;
    std::string payload(reinterpret_cast<const char*>(bytes) + 4, size_t(size - 4));
    found->ReleaseChunkData();
    return payload;
}

void NKS_File::read()
{
    MsgPackChunk* chunks[3]
        = { &mData->soundInfo(), &mData->controllerAssignments(), &mData->pluginInfo() };
    for (int32_t k = kNisi; k <= kPlid; ++k) {
        const std::string payload = loadPayload(k, MsgPackChunk::kMaxPayloadBytes);
        chunks[k]->unpack(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
    }
    const std::string state = loadPayload(kPchk, kMaxChunkBytes - 4);
    mData->setPluginState(reinterpret_cast<const uint8_t*>(state.data()), state.size());
}

void NKS_File::storePayload(int32_t chunk, const uint8_t* bytes, size_t length)
{
    RIFF::Chunk* found = requireChunk(chunk);
    if (length > std::numeric_limits<uint32_t>::max() - 4)
        throw FormatException(
            formatString("%s chunk too large (%zu bytes)", kChunkNames[chunk], length));
    riff([&] {
        found->Resize(4 + length);
        auto* data = static_cast<uint8_t*>(found->LoadChunkData());
        if (data == nullptr)
            throw ContainerException(
                formatString("RIFF: no room for the %s chunk", kChunkNames[chunk]));
        const uint32_t version = mVersions[chunk];
        for (int32_t k = 0; k < 4; ++k)
            data[k] = uint8_t((version >> (8 * k)) & 0xff);
        if (length > 0)
            std::memcpy(data + 4, bytes, length);
    });
}

void NKS_File::write(const std::string& path)
{
    const MsgPackChunk* chunks[3]
        = { &mData->soundInfo(), &mData->controllerAssignments(), &mData->pluginInfo() };
    for (int32_t k = kNisi; k <= kPlid; ++k) {
        requireChunk(k);
        msgpack::sbuffer packed;
        chunks[k]->pack(packed);
        storePayload(k, reinterpret_cast<const uint8_t*>(packed.data()), packed.size());
    }
    const std::vector<uint8_t>& state = mData->getPluginState();
    storePayload(kPchk, state.data(), state.size());
    NKS_Container::save(*mFile, path);
}
