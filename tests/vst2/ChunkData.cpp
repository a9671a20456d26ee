#include "tests/vst2/ChunkData.h"

#include "KT_Files/KT_BinaryStateCodec.h"

#include <cstdlib>
#include <cstring>

namespace Vst2Test {

namespace {

constexpr size_t kHeadBytes = 16;
constexpr char kMarker[] = "$$$$";

} // namespace

ChunkData::ChunkData(const std::string& chunk)
{
    const size_t marker = chunk.find(kMarker);
    if (marker == std::string::npos)
        return;
    mText = chunk.substr(0, marker);
    const int64_t total = std::strtoll(chunk.c_str() + marker + 4, nullptr, 10);
    if (total <= 0 || total > (1 << 24))
        return;
    std::string decoded(size_t(total), '\0');
    const size_t from = marker + 4;
    if (!decompressBinaryState(decoded.data(), chunk.data() + from, chunk.size() - from,
            int32_t(total)))
        return;
    for (size_t at = 0; at + kHeadBytes <= decoded.size();) {
        uint32_t size = 0;
        std::memcpy(&size, decoded.data() + at + 4, 4);
        if (decoded.compare(at, 4, "cbTK") != 0 || size > decoded.size() - at - kHeadBytes)
            return;
        mAreas.push_back({ decoded.substr(at, kHeadBytes), decoded.substr(at + kHeadBytes, size) });
        at += kHeadBytes + size;
    }
    mValid = true;
}

int32_t ChunkData::indexOf(const std::string& key) const
{
    const std::string line = "\n" + key + "=";
    const size_t at = mText.find(line);
    return at == std::string::npos ? -1 : std::atoi(mText.c_str() + at + line.size());
}

std::string ChunkData::bytes(const std::string& key) const
{
    const int32_t index = indexOf(key);
    return index >= 0 && size_t(index) < mAreas.size() ? mAreas[size_t(index)].data
                                                       : std::string();
}

void ChunkData::setBytes(const std::string& key, const std::string& bytes)
{
    const int32_t index = indexOf(key);
    if (index < 0 || size_t(index) >= mAreas.size())
        return;
    Area& area = mAreas[size_t(index)];
    area.data = bytes;
    const auto size = uint32_t(bytes.size());
    std::memcpy(area.head.data() + 4, &size, 4);
}

std::string ChunkData::chunk() const
{
    std::string section;
    for (const Area& area : mAreas)
        section += area.head + area.data;
    std::string encoded(binaryStateTextCapacity(int32_t(section.size())), '\0');
    const int32_t length = compressBinaryState(
        encoded.data(), encoded.size(), section.data(), int32_t(section.size()));
    encoded.resize(size_t(length > 0 ? length : 0));
    // As the writer ends it: a line feed and two zero bytes.
    return mText + kMarker + std::to_string(section.size()) + "\n" + encoded
        + std::string("\n\0\0", 3);
}

} // namespace Vst2Test
