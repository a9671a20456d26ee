// The binary-state codec. The first byte picks the direction:
//  - even: the rest is codec text, decoded into a buffer of exactly the byte count the reader
//    may write (the next two bytes give it), from an unterminated copy of exactly its length;
//  - odd: the rest is a binary block, written to text in an area of exactly the size the writer
//    asks for and decoded again, which must give the same bytes.

#include "KT_Files/KT_BinaryStateCodec.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    ZarnFuzz::ByteReader in(data, size);
    const uint8_t mode = in.byte();
    if ((mode & 1) == 0) {
        // Slightly below zero too: a negative maximum counts as nothing.
        const int32_t high = in.byte();
        const int32_t maxBytes = (high << 8 | in.byte()) - 8;
        const std::string text = in.rest();
        const std::unique_ptr<char[]> exact(new char[text.size()]);
        std::memcpy(exact.get(), text.data(), text.size());
        const std::unique_ptr<uint8_t[]> output(new uint8_t[size_t(maxBytes > 0 ? maxBytes : 0)]);
        decompressBinaryState(
            (mode & 2) != 0 ? nullptr : output.get(), exact.get(), text.size(), maxBytes);
        return 0;
    }
    const std::string block = in.rest();
    const int32_t length = int32_t(block.size());
    const size_t capacity = binaryStateTextCapacity(length);
    const std::unique_ptr<char[]> text(new char[capacity]);
    // Too small an area is refused before anything is written.
    if (capacity > 0 && compressBinaryState(text.get(), capacity - 1, block.data(), length) != -1)
        __builtin_trap();
    const int32_t written = compressBinaryState(text.get(), capacity, block.data(), length);
    if (written < 0 || size_t(written) > capacity)
        __builtin_trap();
    const std::unique_ptr<uint8_t[]> decoded(new uint8_t[block.size()]);
    if (!decompressBinaryState(decoded.get(), text.get(), size_t(written), length))
        __builtin_trap();
    if (std::memcmp(decoded.get(), block.data(), block.size()) != 0)
        __builtin_trap();
    return 0;
}
