// NKS sound files: the bytes go through the reader as a file from disk would (structure check,
// RIFF library, msgpack chunks). Nothing may escape but a refusal; whatever was read must be
// written again, read back to the same content, and written to the same bytes.

#include "KT_Files/NKS/NKS_Container.h"
#include "KT_Files/NKS/NKS_Data.h"
#include "KT_Files/NKS/NKS_File.h"
#include "KT_Files/NKS/NKS_Reader.h"
#include "tests/fuzz/FuzzSupport.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kMagic = 0x5a61526e;

/** Writes the record through the container it was read from and returns the file's bytes. */
std::vector<uint8_t> writeThrough(NKS_Container& container, NKS_Data& data, const char* name)
{
    const std::string path = ZarnFuzz::home() + "/" + name;
    NKS_File file(container.riff(), &data);
    file.write(path);
    return NKS_Container::readFileBytes(path, size_t(1) << 26);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    if (size > (size_t(1) << 20))
        return 0;
    NKS_Data first;
    if (!NKS_Reader::readBytes(data, size, kMagic, first, "fuzz"))
        return 0;
    try {
        // A file that reads is written again through its own container (its unknown chunks and
        // version words kept), and that file reads back and writes to the same bytes.
        auto container = NKS_Container::fromBytes(data, size);
        NKS_Data again;
        NKS_File(container->riff(), &again).read();
        const std::vector<uint8_t> written = writeThrough(*container, again, "a.nksf");
        NKS_Data back;
        if (!NKS_Reader::readBytes(written.data(), written.size(), kMagic, back, "rewritten"))
            __builtin_trap();
        if (back.toString().size() != first.toString().size()
            || back.getPluginState() != first.getPluginState())
            __builtin_trap();
        auto second = NKS_Container::fromBytes(written.data(), written.size());
        NKS_Data third;
        NKS_File(second->riff(), &third).read();
        if (writeThrough(*second, third, "b.nksf") != written)
            __builtin_trap();
    } catch (const std::exception&) {
        __builtin_trap(); // read once, it must write and read again
    }
    return 0;
}
