// The AAX effect's chunk and custom data are outside input: a host hands back whatever chunk its
// project file holds, and custom-data calls come with any block ID and byte count. One
// initialised effect (back to its first state before each input) takes a sequence of calls the
// input spells out:
//
//   record: [op] [arg] [length: 2 bytes, little-endian] [payload: length bytes, cut at the end]
//   op % 6: 0 SetChunk of the payload as it is ('k-vz', or another chunk ID when arg is odd);
//           1 SetChunk of a header made for the payload (arg bits spoil it: size, ID, version);
//           2 GetCustomData; 3 SetCustomData (block and byte count from arg and the payload);
//           4 the chunk round trip with a room short by arg % 3 bytes;
//           5 host automation of an ID spelled by the payload with the value arg / 255.
//
// What must hold: no call writes past the byte count it was given or reports more; a refused
// chunk or custom-data set leaves the state text as it was; the effect's own chunk is taken
// back; and nothing crashes.

#include "KT_AAX/KT_AAX_Parameters.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace KT_Aax;
using namespace KT_AaxCustomData;

/** Guard bytes behind every buffer the effect writes into. */
constexpr size_t kGuard = 32;
constexpr uint8_t kGuardByte = 0x5a;
/** Largest byte count a get asks for. */
constexpr uint32_t kMaxAsk = 1u << 20;

class FuzzAaxController : public Controller {
public:
    bool getSampleRate(float* rate) override
    {
        *rate = 48000.f;
        return true;
    }
    Result setSignalLatency(int32_t) override { return kSuccess; }
    Result postPacket(int32_t, const void*, uint32_t) override { return kSuccess; }
    Result touchParameter(const std::string&) override { return kSuccess; }
    Result releaseParameter(const std::string&) override { return kSuccess; }
};

struct FuzzAaxEffect {
    FuzzAaxController controller;
    KT_AAX_Parameters effect { 0 };
    std::string initialState;
};

FuzzAaxEffect& fuzzAaxEffect()
{
    static FuzzAaxEffect* instance = [] {
        ZarnFuzz::prepareProcess();
        KT_TimerService::get().setBackgroundThreadAllowed(false);
        auto* made = new FuzzAaxEffect();
        if (made->effect.Initialize(&made->controller) != kSuccess)
            __builtin_trap();
        made->effect.setCreationTime(-1000);
        int32_t size = 0;
        const char* text = made->effect.getAudioMan()->getStateInfo(&size, true, nullptr);
        made->initialState.assign(text, size_t(size));
        return made;
    }();
    return *instance;
}

std::string fuzzAaxState(KT_AAX_Parameters& effect)
{
    int32_t size = 0;
    const char* text = effect.getAudioMan()->getStateInfo(&size, true, nullptr);
    return text != nullptr ? std::string(text, size_t(size)) : std::string();
}

uint32_t fuzzAaxWord(const std::string& payload, size_t at)
{
    uint32_t value = 0;
    for (size_t k = 0; k < 4; ++k)
        value |= uint32_t(at + k < payload.size() ? uint8_t(payload[at + k]) : 0) << (8 * k);
    return value;
}

/** A block ID: mostly the listed blocks and parameter indices, sometimes any word. */
TypeId fuzzAaxBlock(KT_AAX_Parameters& effect, uint8_t arg, uint32_t word)
{
    const uint32_t all = uint32_t(std::max(0, effect.getAudioMan()->getNumAllParameters()));
    if (arg < 96)
        return kPropertySize - 1 + word % 9;
    if (arg < 224)
        return word % (all + 4);
    return word;
}

void fuzzAaxSetChunk(KT_AAX_Parameters& effect, TypeId id, const std::vector<uint8_t>& chunk)
{
    const std::string before = fuzzAaxState(effect);
    const Result result = effect.SetChunk(id, chunk.data(), uint32_t(chunk.size()));
    if ((result != kSuccess || id != kChunkId) && fuzzAaxState(effect) != before)
        __builtin_trap();
}

void fuzzAaxGet(KT_AAX_Parameters& effect, uint8_t arg, const std::string& payload)
{
    const uint32_t bytes = fuzzAaxWord(payload, 0) % kMaxAsk;
    const TypeId block = fuzzAaxBlock(effect, arg, fuzzAaxWord(payload, 4));
    std::vector<uint8_t> buffer(size_t(bytes) + kGuard, kGuardByte);
    // In/out blocks (the size query, a value text) read what the caller put first.
    const size_t given = std::min(size_t(bytes), payload.size() > 8 ? payload.size() - 8 : 0);
    if (given > 0)
        std::memcpy(buffer.data(), payload.data() + 8, given);
    uint32_t written = 0xffffffffu;
    const Result result = effect.GetCustomData(block, bytes, buffer.data(), &written);
    if (written > bytes || (result != kSuccess && written != 0))
        __builtin_trap();
    for (size_t k = bytes; k < buffer.size(); ++k)
        if (buffer[k] != kGuardByte)
            __builtin_trap();
}

void fuzzAaxSet(KT_AAX_Parameters& effect, uint8_t arg, const std::string& payload)
{
    const TypeId block = fuzzAaxBlock(effect, arg, fuzzAaxWord(payload, 4));
    std::vector<uint8_t> data(payload.begin() + std::min<size_t>(8, payload.size()), payload.end());
    // The count never claims more than the data holds (the host's side of the contract).
    const uint32_t bytes = (arg & 1) != 0 ? uint32_t(data.size())
                                          : fuzzAaxWord(payload, 0) % uint32_t(data.size() + 1);
    // A view interface must be a real one: only null is registered here.
    if (block == kViewInterface)
        std::fill(data.begin(), data.end(), 0);
    const std::string before = fuzzAaxState(effect);
    const Result result = effect.SetCustomData(block, bytes, data.empty() ? nullptr : data.data());
    if (result != kSuccess && fuzzAaxState(effect) != before)
        __builtin_trap();
}

void fuzzAaxRoundTrip(KT_AAX_Parameters& effect, uint8_t arg)
{
    uint32_t size = 0;
    if (effect.GetChunkSize(kChunkId, &size) != kSuccess || size > (64u << 20))
        __builtin_trap();
    const uint32_t room = kChunkHeaderBytes + size - std::min<uint32_t>(arg % 3, size);
    std::vector<uint8_t> chunk(size_t(room) + kGuard, kGuardByte);
    const Result result = effect.GetChunk(kChunkId, chunk.data(), room);
    for (size_t k = room; k < chunk.size(); ++k)
        if (chunk[k] != kGuardByte)
            __builtin_trap();
    if (result != kSuccess)
        return;
    chunk.resize(room);
    if (effect.SetChunk(kChunkId, chunk.data(), room) != kSuccess)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    FuzzAaxEffect& fixture = fuzzAaxEffect();
    ZarnFuzz::beginInput();
    KT_AAX_Parameters& effect = fixture.effect;
    // Every input starts from the same state, so that a reproducer fails alone.
    KT_View_Interface* none = nullptr;
    effect.SetCustomData(kViewInterface, sizeof none, &none);
    effect.getAudioMan()->setStateInfo(
        fixture.initialState.data(), int32_t(fixture.initialState.size()), 1);
    effect.getPropertySize(kState);

    ZarnFuzz::ByteReader in(data, size);
    for (int32_t calls = 0; !in.empty() && calls < 64; ++calls) {
        const uint8_t op = in.byte();
        const uint8_t arg = in.byte();
        const size_t length = size_t(in.byte()) | (size_t(in.byte()) << 8);
        std::string payload;
        for (size_t k = 0; k < length && !in.empty(); ++k)
            payload.push_back(char(in.byte()));
        switch (op % 6) {
        case 0:
            fuzzAaxSetChunk(effect, (arg & 1) != 0 ? fourCharacters('k', '-', 'v', 'Z') : kChunkId,
                std::vector<uint8_t>(payload.begin(), payload.end()));
            break;
        case 1: {
            ChunkHeader header {};
            header.size = int32_t(payload.size()) + ((arg & 2) != 0 ? 1 : 0);
            header.version = (arg & 4) != 0 ? 2 : 1;
            header.manufacturerId = kManufacturerId;
            header.productId = kProductId;
            header.plugInId = kProductId;
            header.chunkId = (arg & 8) != 0 ? fourCharacters('k', '-', 'v', 'Z') : kChunkId;
            std::vector<uint8_t> chunk(kChunkHeaderBytes + payload.size());
            std::memcpy(chunk.data(), &header, sizeof header);
            std::memcpy(chunk.data() + kChunkHeaderBytes, payload.data(), payload.size());
            fuzzAaxSetChunk(effect, kChunkId, chunk);
            break;
        }
        case 2:
            fuzzAaxGet(effect, arg, payload);
            break;
        case 3:
            fuzzAaxSet(effect, arg, payload);
            break;
        case 4:
            fuzzAaxRoundTrip(effect, arg);
            break;
        default:
            effect.UpdateParameterNormalizedValue(payload.substr(0, 12), double(arg) / 255.0);
            break;
        }
        effect.GenerateCoefficients();
    }
    return 0;
}
