#include "KT_Files/NKS/NKS_MsgPackBounds.h"

#include "KT_Files/NKS/NKS_Exceptions.h"

namespace NKS_MsgPackBounds {
namespace {

/** What one header announces: bytes of payload to skip, or elements of a container. */
struct Item {
    uint64_t skip = 0; ///< payload bytes after the header
    uint64_t elements = 0; ///< values that follow as elements (map entries count twice)
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size)
        : mData(data)
        , mSize(size)
    {
    }
    size_t position() const { return mPos; }
    uint64_t remaining() const { return mSize - mPos; }
    /** `bytes` big-endian bytes as a number; throws when the value ends early. */
    uint64_t number(int32_t bytes)
    {
        if (remaining() < uint64_t(bytes))
            throw FormatException(
                formatString("Broken NKS chunk (a msgpack header at byte %zu is cut short)", mPos));
        uint64_t value = 0;
        for (int32_t k = 0; k < bytes; ++k)
            value = (value << 8) | mData[mPos++];
        return value;
    }
    void skip(uint64_t bytes, const char* what, size_t at)
    {
        if (bytes > remaining())
            throw FormatException(formatString("Broken NKS chunk (a %s at byte %zu claims %llu "
                                               "bytes, only %llu remain)",
                what, at, static_cast<unsigned long long>(bytes),
                static_cast<unsigned long long>(remaining())));
        mPos += size_t(bytes);
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

/** Reads one header; its payload length or element count is in the result. */
Item readHeader(Reader& in, uint8_t marker)
{
    Item item;
    if (marker <= 0x7f || marker >= 0xe0 || marker == 0xc0 || marker == 0xc2 || marker == 0xc3)
        return item; // fixint, nil, bool
    if (marker >= 0x80 && marker <= 0x8f) {
        item.elements = 2u * (marker & 0x0fu);
        return item;
    }
    if (marker >= 0x90 && marker <= 0x9f) {
        item.elements = marker & 0x0fu;
        return item;
    }
    if (marker >= 0xa0 && marker <= 0xbf) {
        item.skip = marker & 0x1fu;
        return item;
    }
    switch (marker) {
    case 0xc4: // bin 8/16/32
    case 0xd9: // str 8/16/32
        item.skip = in.number(1);
        return item;
    case 0xc5:
    case 0xda:
        item.skip = in.number(2);
        return item;
    case 0xc6:
    case 0xdb:
        item.skip = in.number(4);
        return item;
    case 0xc7: // ext 8/16/32: length, then a type byte
        item.skip = in.number(1) + 1;
        return item;
    case 0xc8:
        item.skip = in.number(2) + 1;
        return item;
    case 0xc9:
        item.skip = in.number(4) + 1;
        return item;
    case 0xca: // float 32 and 64
        item.skip = 4;
        return item;
    case 0xcb:
        item.skip = 8;
        return item;
    case 0xcc: // unsigned and signed integers
    case 0xd0:
        item.skip = 1;
        return item;
    case 0xcd:
    case 0xd1:
        item.skip = 2;
        return item;
    case 0xce:
    case 0xd2:
        item.skip = 4;
        return item;
    case 0xcf:
    case 0xd3:
        item.skip = 8;
        return item;
    case 0xd4: // fixext 1/2/4/8/16: a type byte and the data
        item.skip = 2;
        return item;
    case 0xd5:
        item.skip = 3;
        return item;
    case 0xd6:
        item.skip = 5;
        return item;
    case 0xd7:
        item.skip = 9;
        return item;
    case 0xd8:
        item.skip = 17;
        return item;
    case 0xdc: // array 16/32
        item.elements = in.number(2);
        return item;
    case 0xdd:
        item.elements = in.number(4);
        return item;
    case 0xde: // map 16/32
        item.elements = 2 * in.number(2);
        return item;
    case 0xdf:
        item.elements = 2 * in.number(4);
        return item;
    default:
        break;
    }
    throw FormatException(formatString(
        "Broken NKS chunk (byte 0x%02x at %zu is no msgpack value)", marker, in.position() - 1));
}

} // namespace

size_t check(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    // Values still to read at each open nesting level; level 0 holds the one top value.
    uint64_t pending[kMaxDepth + 1] = {};
    int32_t depth = 0;
    pending[0] = 1;
    while (depth >= 0) {
        if (pending[depth] == 0) {
            --depth;
            continue;
        }
        --pending[depth];
        const size_t at = in.position();
        if (in.remaining() == 0)
            throw FormatException(
                formatString("Broken NKS chunk (it ends at byte %zu inside a msgpack value)", at));
        const uint8_t marker = uint8_t(in.number(1));
        const Item item = readHeader(in, marker);
        in.skip(item.skip, "msgpack value", at);
        if (item.elements == 0)
            continue;
        if (item.elements > in.remaining())
            throw FormatException(formatString("Broken NKS chunk (a msgpack container at byte %zu "
                                               "claims %llu values, only %llu bytes remain)",
                at, static_cast<unsigned long long>(item.elements),
                static_cast<unsigned long long>(in.remaining())));
        if (depth == kMaxDepth)
            throw FormatException(
                formatString("Broken NKS chunk (msgpack values nest deeper than %d at byte %zu)",
                    kMaxDepth, at));
        pending[++depth] = item.elements;
    }
    return in.position();
}

} // namespace NKS_MsgPackBounds
