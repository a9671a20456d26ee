#include "KT_Files/KT_Serialization.h"

#include "KantilFrame/Base/KT_STD.h"

#include <bit>

// The assertion texts name this file and the lines of its original layout; logs and tests
// recognise a failing value by them, so they stay fixed whatever this file looks like.
#define KT_SERIAL_ASSERT(cond, line)                                                               \
    KT_ASSERT_AT(cond, "KT_Files/KT_Serialization", line, "s.good()")

namespace KT_Serialization {

uint32_t decodeUInt(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16)
        | (uint32_t(bytes[3]) << 24);
}

void encodeUInt(uint32_t value, uint8_t* bytes)
{
    bytes[0] = uint8_t(value);
    bytes[1] = uint8_t(value >> 8);
    bytes[2] = uint8_t(value >> 16);
    bytes[3] = uint8_t(value >> 24);
}

namespace {

// Byte order is spelled out so that the format does not depend on the machine.
void putWord(std::ostream& s, uint32_t value)
{
    uint8_t bytes[4];
    encodeUInt(value, bytes);
    s.write(reinterpret_cast<const char*>(bytes), 4);
}

// True when all four bytes arrived; `value` is then the decoded word.
bool getWord(std::istream& s, uint32_t& value)
{
    uint8_t bytes[4];
    s.read(reinterpret_cast<char*>(bytes), 4);
    if (s.gcount() != 4)
        return false;
    value = decodeUInt(bytes);
    return true;
}

} // namespace

std::ostream& writeInt(std::ostream& s, int32_t value)
{
    KT_SERIAL_ASSERT(s.good(), 39);
    putWord(s, std::bit_cast<uint32_t>(value));
    KT_SERIAL_ASSERT(s.good(), 41);
    return s;
}

std::ostream& writeUInt(std::ostream& s, uint32_t value)
{
    KT_SERIAL_ASSERT(s.good(), 47);
    putWord(s, value);
    KT_SERIAL_ASSERT(s.good(), 49);
    return s;
}

std::ostream& writeFloat(std::ostream& s, float value)
{
    KT_SERIAL_ASSERT(s.good(), 55);
    putWord(s, std::bit_cast<uint32_t>(value));
    KT_SERIAL_ASSERT(s.good(), 57);
    return s;
}

std::ostream& writeObject(std::ostream& s, const KT_Serializable& object)
{
    KT_SERIAL_ASSERT(s.good(), 63);
    object.write(s);
    KT_SERIAL_ASSERT(s.good(), 65);
    return s;
}

std::istream& readInt(std::istream& s, int32_t& value)
{
    KT_SERIAL_ASSERT(s.good(), 87);
    uint32_t word = 0;
    const bool complete = getWord(s, word);
    KT_SERIAL_ASSERT(complete && s.good(), 89);
    value = std::bit_cast<int32_t>(word);
    return s;
}

std::istream& readUInt(std::istream& s, uint32_t& value)
{
    KT_SERIAL_ASSERT(s.good(), 96);
    uint32_t word = 0;
    const bool complete = getWord(s, word);
    KT_SERIAL_ASSERT(complete && s.good(), 98);
    value = word;
    return s;
}

std::istream& readFloat(std::istream& s, float& value)
{
    KT_SERIAL_ASSERT(s.good(), 105);
    uint32_t word = 0;
    const bool complete = getWord(s, word);
    KT_SERIAL_ASSERT(complete && s.good(), 107);
    value = std::bit_cast<float>(word);
    return s;
}

std::istream& readObject(std::istream& s, KT_Serializable& object)
{
    KT_SERIAL_ASSERT(s.good(), 114);
    object.read(s);
    KT_SERIAL_ASSERT(s.good(), 116);
    return s;
}

} // namespace KT_Serialization
