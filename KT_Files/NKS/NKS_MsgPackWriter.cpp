#include "KT_Files/NKS/NKS_MsgPackWriter.h"

#include <cstring>

namespace NKS_MsgPack {
namespace {

void put(msgpack::sbuffer& out, uint8_t marker)
{
    out.write(reinterpret_cast<const char*>(&marker), 1);
}

/** The marker and `bytes` big-endian bytes of `value`. */
void putBig(msgpack::sbuffer& out, uint8_t marker, uint32_t value, int32_t bytes)
{
    char buffer[5];
    buffer[0] = char(marker);
    for (int32_t k = 0; k < bytes; ++k)
        buffer[1 + k] = char((value >> (8 * (bytes - 1 - k))) & 0xff);
    out.write(buffer, size_t(1 + bytes));
}

/** Short form below 16 (maps, arrays) or 32 (strings), else the 16- or 32-bit count. */
void putHeader(msgpack::sbuffer& out, uint32_t count, uint32_t shortLimit, uint8_t shortBase,
    uint8_t marker16, uint8_t marker32)
{
    if (count < shortLimit)
        put(out, uint8_t(shortBase + count));
    else if (count <= 0xffff)
        putBig(out, marker16, count, 2);
    else
        putBig(out, marker32, count, 4);
}

} // namespace

void packMapHeader(msgpack::sbuffer& out, uint32_t count)
{
    putHeader(out, count, 16, 0x80, 0xde, 0xdf);
}

void packArrayHeader(msgpack::sbuffer& out, uint32_t count)
{
    putHeader(out, count, 16, 0x90, 0xdc, 0xdd);
}

void packString(msgpack::sbuffer& out, const std::string& text)
{
    putHeader(out, uint32_t(text.size()), 32, 0xa0, 0xda, 0xdb);
    out.write(text.data(), text.size());
}

void packInt(msgpack::sbuffer& out, int32_t value)
{
    const auto bits = uint32_t(value);
    if (value >= -32 && value <= 127)
        put(out, uint8_t(bits & 0xff));
    else if (value > 0)
        putBig(out,
            value <= 0xff         ? 0xcc
                : value <= 0xffff ? 0xcd
                                  : 0xce,
            bits,
            value <= 0xff         ? 1
                : value <= 0xffff ? 2
                                  : 4);
    else if (value >= -128)
        putBig(out, 0xd0, bits & 0xff, 1);
    else if (value >= -32768)
        putBig(out, 0xd1, bits & 0xffff, 2);
    else
        putBig(out, 0xd2, bits, 4);
}

void packBool(msgpack::sbuffer& out, bool value)
{
    put(out, value ? 0xc3 : 0xc2);
}

void packFloat(msgpack::sbuffer& out, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putBig(out, 0xca, bits, 4);
}

} // namespace NKS_MsgPack
