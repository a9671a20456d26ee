// The effect's one chunk, 'k-vz': a 56-byte header (state size, version, manufacturer, product,
// plug-in and chunk IDs, an unwritten name) and the state text. A chunk comes from the host's
// project or settings file, so its header is checked against the bytes really given before any
// of it reaches the engine.

#include "KT_AAX/KT_AAX_Parameters.h"

#include "KantilFrame/AudioMan/KT_StateExchange.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "Platform/KT_Platform.h"
#include "Projects/Zarn/Zarn_AudioMan.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

using namespace KT_Aax;
using namespace KT_AaxCustomData;

namespace {

/** Modes of `setStateInfo`: a preset, or a state saved with a project. */
constexpr int32_t kAaxChunkPresetMode = 0;
constexpr int32_t kAaxChunkSavedStateMode = 1;

int64_t aaxChunkNowSeconds()
{
    return int64_t(KT_Platform::monotonicNs() / 1000000000ull);
}

/** The product ID of the chunk: the plug-in code of the first definition row. */
TypeId aaxChunkProductId()
{
    const KT_PluginDefinition* row = KT_pluginDefinitionAt(0);
    return row != nullptr && row->pluginID != 0 ? row->pluginID : kProductId;
}

} // namespace

Result KT_AAX_Parameters::GetChunkIDFromIndex(int32_t index, TypeId* chunkId) const
{
    if (index != 0)
        return kErrorInvalidChunkIndex;
    if (chunkId == nullptr)
        return kErrorNullObject;
    *chunkId = kChunkId;
    return kSuccess;
}

Result KT_AAX_Parameters::GetChunkSize(TypeId chunkId, uint32_t* size)
{
    takeEngineNews();
    if (chunkId != kChunkId)
        return kSuccess;
    if (size == nullptr || mAudioMan == nullptr)
        return kErrorNullObject;
    *size = uint32_t(std::max(0, mAudioMan->stateExchange().prepareStateInfo()));
    return kSuccess;
}

Result KT_AAX_Parameters::GetChunk(TypeId chunkId, uint8_t* chunk, uint32_t bytes)
{
    takeEngineNews();
    if (chunkId != kChunkId)
        return kSuccess;
    if (chunk == nullptr || mAudioMan == nullptr)
        return kErrorNullObject;
    KT_STD::debugPrint("GetChunk");
    int32_t size = 0;
    const char* state = mAudioMan->stateExchange().fetchStateInfo(&size);
    if (state == nullptr || size <= 0 || bytes < kChunkHeaderBytes
        || uint32_t(size) > bytes - kChunkHeaderBytes) {
        KT_STD::debugPrint(
            "GetChunk: %u bytes cannot hold a state of %d bytes", unsigned(bytes), int(size));
        return kErrorNullObject;
    }
    ChunkHeader header {};
    header.size = size;
    header.version = kChunkVersion;
    header.manufacturerId = kManufacturerId;
    header.productId = aaxChunkProductId();
    header.plugInId = TypeId(mAudioMan->getPluginID());
    header.chunkId = kChunkId;
    // The name stays as the host gave it.
    std::memcpy(chunk, &header, offsetof(ChunkHeader, name));
    std::memcpy(chunk + kChunkHeaderBytes, state, size_t(size));
    if (uint32_t(size) < bytes - kChunkHeaderBytes)
        chunk[kChunkHeaderBytes + uint32_t(size)] = 0;
    KT_STD::debugPrint("/ GetChunk");
    return kSuccess;
}

Result KT_AAX_Parameters::SetChunk(TypeId chunkId, const uint8_t* chunk, uint32_t bytes)
{
    takeEngineNews();
    if (chunkId != kChunkId)
        return kSuccess;
    if (mAudioMan == nullptr)
        return kErrorNullObject;
    if (chunk == nullptr || bytes < kChunkHeaderBytes) {
        KT_STD::debugPrint(
            "SetChunk: a chunk of %u bytes has no header; the state is kept", unsigned(bytes));
        return kChunkErrorInvalid;
    }
    ChunkHeader header;
    std::memcpy(&header, chunk, sizeof header);
    if (header.chunkId != kChunkId || header.version != kChunkVersion) {
        KT_STD::debugPrint("SetChunk: chunk ID %08x version %d are not ours; the state is kept",
            unsigned(header.chunkId), int(header.version));
        return kChunkErrorInvalid;
    }
    if (header.size <= 0 || uint32_t(header.size) > bytes - kChunkHeaderBytes) {
        KT_STD::debugPrint(
            "SetChunk: a state of %d bytes in a chunk of %u bytes; the state is kept",
            int(header.size), unsigned(bytes));
        return kChunkErrorInvalid;
    }
    const bool projectLoad = aaxChunkNowSeconds() - mCreationTime <= 0;
    if (projectLoad) {
        mAudioMan->getPluginInfo()->mProjectState = true;
        KT_STD::debugPrint("IN SONG!");
    }
    mAudioMan->setStateInfo(reinterpret_cast<const char*>(chunk + kChunkHeaderBytes), header.size,
        projectLoad ? kAaxChunkSavedStateMode : kAaxChunkPresetMode);
    UpdateParametersInHost();
    mChangeCount = 0;
    return kSuccess;
}

Result KT_AAX_Parameters::CompareActiveChunk(
    TypeId chunkId, const uint8_t* chunk, uint32_t bytes, bool* isEqual)
{
    (void)chunk;
    (void)bytes;
    if (chunkId != kChunkId)
        return kSuccess;
    if (isEqual == nullptr)
        return kErrorNullObject;
    *isEqual = mChangeCount == 0;
    return kSuccess;
}
