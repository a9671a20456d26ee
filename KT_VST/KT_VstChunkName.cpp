#include "KT_VST/KT_VstChunkName.h"

#include <cstring>

bool KT_VstChunkName::read(const char* data, int32_t size, char (&name)[kNameBytes])
{
    name[0] = 0;
    if (data == nullptr || size < kPrefixLength || std::memcmp(data, kPrefix, kPrefixLength) != 0)
        return false;
    const char* text = data + kPrefixLength;
    const size_t available = size_t(size - kPrefixLength);
    const size_t limit = available < kNameBytes - 1 ? available : kNameBytes - 1;
    const void* lineFeed = std::memchr(text, '\n', limit);
    const size_t length
        = lineFeed != nullptr ? size_t(static_cast<const char*>(lineFeed) - text) : limit;
    std::memcpy(name, text, length);
    name[length] = 0;
    return true;
}
