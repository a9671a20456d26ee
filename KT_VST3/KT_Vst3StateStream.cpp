#include "KT_VST3/KT_Vst3StateStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

/** Reads up to `bytes` into `buffer`, asking again while the stream delivers; bytes read. */
int32_t readSome(KT_Vst3::IBStream& stream, char* buffer, int32_t bytes)
{
    int32_t have = 0;
    while (have < bytes) {
        int32_t got = 0;
        const KT_Vst3::tresult result = stream.read(buffer + have, bytes - have, &got);
        if (result != KT_Vst3::kResultOk || got <= 0)
            break;
        have += std::min(got, bytes - have);
    }
    return have;
}

} // namespace

namespace KT_Vst3State {

ReadResult read(KT_Vst3::IBStream& stream, std::vector<char>& text, int32_t& count)
{
    text.clear();
    count = 0;
    unsigned char head[4] {};
    if (readSome(stream, reinterpret_cast<char*>(head), 4) != 4)
        return ReadResult::kNoCount;
    count = int32_t(uint32_t(head[0]) | (uint32_t(head[1]) << 8) | (uint32_t(head[2]) << 16)
        | (uint32_t(head[3]) << 24));
    if (count < 0 || count > kMaxStateBytes)
        return ReadResult::kBadCount;
    if (count < kMinStateBytes)
        return ReadResult::kEmpty;
    try {
        // The buffer grows with what arrives: a count the stream does not back costs nothing.
        size_t have = 0;
        while (have < size_t(count)) {
            const size_t chunk = std::min(size_t(kReadChunk), size_t(count) - have);
            text.resize(have + chunk);
            const int32_t got = readSome(stream, text.data() + have, int32_t(chunk));
            have += size_t(got);
            if (size_t(got) < chunk)
                break;
        }
        text.resize(have);
    } catch (const std::bad_alloc&) {
        text.clear();
        text.shrink_to_fit();
        return ReadResult::kNoMemory;
    }
    if (text.size() < size_t(count)) {
        text.clear();
        text.shrink_to_fit();
        return ReadResult::kShort;
    }
    return ReadResult::kText;
}

bool write(KT_Vst3::IBStream& stream, const char* text, int32_t size)
{
    if (size < 0 || (size > 0 && text == nullptr))
        return false;
    unsigned char head[4]
        = { static_cast<unsigned char>(size & 0xff), static_cast<unsigned char>((size >> 8) & 0xff),
              static_cast<unsigned char>((size >> 16) & 0xff),
              static_cast<unsigned char>((size >> 24) & 0xff) };
    int32_t written = 0;
    if (stream.write(head, 4, &written) != KT_Vst3::kResultOk || written != 4)
        return false;
    int32_t done = 0;
    while (done < size) {
        written = 0;
        const KT_Vst3::tresult result
            = stream.write(const_cast<char*>(text) + done, size - done, &written);
        if (result != KT_Vst3::kResultOk || written <= 0)
            return false;
        done += std::min(written, size - done);
    }
    return true;
}

bool programName(const char* text, size_t size, char* name, size_t room)
{
    static constexpr char kPrefix[] = "#pgm=";
    constexpr size_t kPrefixLength = sizeof kPrefix - 1;
    if (name == nullptr || room == 0)
        return false;
    name[0] = 0;
    if (text == nullptr || size < kPrefixLength || std::memcmp(text, kPrefix, kPrefixLength) != 0)
        return false;
    size_t length = 0;
    while (kPrefixLength + length < size && length + 1 < room) {
        const char c = text[kPrefixLength + length];
        if (c == '\n' || c == 0)
            break;
        name[length++] = c;
    }
    name[length] = 0;
    return true;
}

void presetNameFromPath(const char* path, char* name, size_t room)
{
    if (name == nullptr || room == 0)
        return;
    name[0] = 0;
    if (path == nullptr)
        return;
    size_t length = strnlen(path, 4096);
    static constexpr const char* kExtensions[] = { "vstpreset", "fxp", "fxb", "vzp" };
    for (const char* extension : kExtensions) {
        const size_t e = std::strlen(extension);
        if (length > e && path[length - e - 1] == '.'
            && std::memcmp(path + length - e, extension, e) == 0) {
            length -= e + 1;
            break;
        }
    }
    size_t start = 0;
    for (size_t k = 0; k < length; ++k)
        if (path[k] == '/' || path[k] == '\\')
            start = k + 1;
    const size_t n = std::min(length - start, room - 1);
    std::memcpy(name, path + start, n);
    name[n] = 0;
}

} // namespace KT_Vst3State
