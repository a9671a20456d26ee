#include "KT_Files/NKS/NKS_RiffCheck.h"

#include "KT_Files/NKS/NKS_Exceptions.h"

#include <cstring>
#include <string>

namespace NKS_RiffCheck {
namespace {

class Walker {
public:
    Walker(const uint8_t* data, bool bigEndian)
        : mData(data)
        , mBigEndian(bigEndian)
    {
    }

    /** The chunks of a list body [begin, end), as the RIFF library walks them. */
    void walk(size_t begin, size_t end, int32_t depth)
    {
        size_t at = begin;
        while (end - at >= 8) {
            if (++mChunks > kMaxChunks)
                throw FormatException(
                    formatString("Broken NKS file (more than %d chunks)", kMaxChunks));
            const std::string id(reinterpret_cast<const char*>(mData + at), 4);
            const uint32_t length = word(at + 4);
            const size_t body = at + 8;
            if (length > end - body)
                throw FormatException(formatString("Broken NKS file (chunk '%s' at byte %zu "
                                                   "claims %u bytes, only %zu remain)",
                    printable(id).c_str(), at, length, end - body));
            // The RIFF library takes a chunk header "RIFX" anywhere as the file's byte order
            // and reads every later header swapped: such a chunk is refused.
            if (id == "RIFF" || id == "RIFX")
                throw FormatException(
                    formatString("Broken NKS file (chunk '%s' at byte %zu inside the container)",
                        id.c_str(), at));
            if (id == "LIST") {
                if (length < 4)
                    throw FormatException(formatString(
                        "Broken NKS file (list at byte %zu is shorter than its type)", at));
                if (depth >= kMaxListDepth)
                    throw FormatException(
                        formatString("Broken NKS file (lists nest deeper than %d at byte %zu)",
                            kMaxListDepth, at));
                walk(body + 4, body + length, depth + 1);
            }
            at = body + length;
            if ((at - begin) % 2 != 0 && at < end)
                ++at; // pad byte
        }
    }

    uint32_t word(size_t at) const
    {
        uint32_t value = 0;
        for (int32_t k = 0; k < 4; ++k) {
            const uint32_t byte = mData[at + size_t(k)];
            value |= mBigEndian ? byte << (8 * (3 - k)) : byte << (8 * k);
        }
        return value;
    }

    static std::string printable(const std::string& id)
    {
        std::string text = id;
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
                c = '?';
        return text;
    }

private:
    const uint8_t* mData;
    bool mBigEndian;
    int32_t mChunks = 0;
};

} // namespace

void check(const uint8_t* data, size_t size)
{
    if (size > kMaxFileBytes)
        throw FormatException(formatString(
            "NKS file too large (%zu bytes, at most %zu are read)", size, kMaxFileBytes));
    if (data == nullptr || size < 12)
        throw FormatException("Not a RIFF file (shorter than its header)");
    const bool little = std::memcmp(data, "RIFF", 4) == 0;
    const bool big = std::memcmp(data, "RIFX", 4) == 0;
    if (!little && !big)
        throw FormatException("Not a RIFF file");
    Walker walker(data, big);
    const uint32_t length = walker.word(4);
    if (length < 4)
        throw FormatException("Broken NKS file (the container is shorter than its form type)");
    if (length > size - 8)
        throw FormatException(formatString(
            "Broken NKS file (the container claims %u bytes, the file holds %zu after its header)",
            length, size - 8));
    walker.walk(12, 8 + size_t(length), 0);
}

} // namespace NKS_RiffCheck
