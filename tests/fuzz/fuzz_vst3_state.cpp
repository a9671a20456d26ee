// Host state is outside input: the bytes go to the VST3 plug-in object's setState as the host's
// stream (as they are, or after a byte count that matches them, so that most inputs reach the
// state text), delivered in pieces of a size the input picks. Whatever was restored, the state
// the instance then writes must read back to itself. (The binary section of data parameters is
// left out of the comparison: a data parameter may come back from its own written state changed.)

#include "KT_VST3/KT_VST3_Processor.h"
#include "KantilFrame/Base/KT_TimerService.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using namespace KT_Vst3;

class Stream : public IBStream {
public:
    explicit Stream(std::string bytes, int32_t piece = 1 << 30)
        : data(std::move(bytes))
        , mPiece(piece)
    {
    }
    tresult queryInterface(const TUID, void** object) override
    {
        *object = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    tresult read(void* buffer, int32_t bytes, int32_t* read) override
    {
        const size_t n = std::min({ size_t(std::max(bytes, 0)), data.size() - at, size_t(mPiece) });
        std::memcpy(buffer, data.data() + at, n);
        at += n;
        *read = int32_t(n);
        return kResultOk;
    }
    tresult write(void* buffer, int32_t bytes, int32_t* written) override
    {
        data.append(static_cast<const char*>(buffer), size_t(bytes));
        *written = bytes;
        return kResultOk;
    }
    tresult seek(int64_t, int32_t, int64_t*) override { return kNotImplemented; }
    tresult tell(int64_t* position) override
    {
        *position = int64_t(at);
        return kResultOk;
    }
    std::string data;

private:
    size_t at = 0;
    int32_t mPiece;
};

KT_VST3_Processor& plugin()
{
    static KT_VST3_Processor* instance = [] {
        KT_TimerService::get().setBackgroundThreadAllowed(false);
        auto* p = new KT_VST3_Processor_ZaRn();
        p->initialize(nullptr);
        return p;
    }();
    return *instance;
}

std::string stateOf(KT_VST3_Processor& p)
{
    Stream stream("");
    return p.getState(&stream) == kResultOk ? stream.data : std::string();
}

/** A state up to its binary section. */
std::string textPart(const std::string& state)
{
    return state.substr(0, state.find("$$$$"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    KT_VST3_Processor& p = plugin();
    const uint8_t mode = data[0];
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((mode & 1) != 0) {
        const auto count = uint32_t(bytes.size());
        const char head[4] = { char(count & 0xff), char((count >> 8) & 0xff),
            char((count >> 16) & 0xff), char((count >> 24) & 0xff) };
        bytes.insert(0, head, 4);
    }
    Stream input(bytes, 1 + (mode >> 1));
    p.setState(&input);

    // Whatever was loaded, the state the instance writes reads back to the same text.
    const std::string first = stateOf(p);
    Stream again(first);
    p.setState(&again);
    if (textPart(stateOf(p)) != textPart(first))
        __builtin_trap();
    return 0;
}
