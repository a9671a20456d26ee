#pragma once
// The data parameters' bytes of a state chunk, for tests that put their own texts into a state:
// the binary section behind "$$$$" decoded into its chunks, each found through the text line
// "key=N" of its parameter, and the chunk written again with the edited section.

#include <cstdint>
#include <string>
#include <vector>

namespace Vst2Test {

class ChunkData {
public:
    /** Splits `chunk`; `valid()` tells whether it had a binary section that decoded. */
    explicit ChunkData(const std::string& chunk);

    bool valid() const { return mValid; }
    /** The whole area of the parameter with text key `key` (empty when the state lacks it). */
    std::string bytes(const std::string& key) const;
    /**
     * Replaces the area of `key` by `bytes`: the chunk's size becomes their length, which may be
     * shorter than the parameter's area (as an older state's would be).
     */
    void setBytes(const std::string& key, const std::string& bytes);
    /** The chunk with the section written again from the edited areas. */
    std::string chunk() const;

private:
    struct Area {
        std::string head; ///< tag, size, minimum, default
        std::string data;
    };
    /** The number on the line "key=N" of the text, or -1. */
    int32_t indexOf(const std::string& key) const;

    std::string mText; ///< up to the "$$$$" marker
    std::vector<Area> mAreas;
    bool mValid = false;
};

} // namespace Vst2Test
