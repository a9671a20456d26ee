#pragma once
// The process set-up every fuzz target shares: a home of its own, a quiet log, and a fresh log
// budget per input. The targets call these themselves, so the libFuzzer binaries and the corpus
// replay behave alike.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace ZarnFuzz {

/**
 * Once per process (later calls do nothing): ZARN_HOME points at a fresh folder under /tmp that
 * is removed at exit, assertions do not break into a debugger, and the log goes to /dev/null,
 * or to standard error when the environment variable ZARN_FUZZ_LOG is set (for reading what a
 * reproducer does).
 */
void prepareProcess();

/** The home folder of the process (empty before `prepareProcess`). */
const std::string& home();

/**
 * Starts one input: the log counts its calls anew, so that its lines are formatted for every
 * input rather than only for the first hundred thousand lines of a run.
 */
void beginInput();

/** Reads input bytes front to back; past the end every read gives zero. */
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size)
        : mData(data)
        , mSize(size)
    {
    }
    uint8_t byte() { return mPosition < mSize ? mData[mPosition++] : 0; }
    /** Four bytes, little-endian, as the bits of a float (NaN and infinities included). */
    float float32()
    {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= uint32_t(byte()) << (8 * i);
        float v = 0.f;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    bool empty() const { return mPosition >= mSize; }
    /** The bytes not read yet, as they are (no terminator). */
    std::string rest()
    {
        std::string text(reinterpret_cast<const char*>(mData) + mPosition, mSize - mPosition);
        mPosition = mSize;
        return text;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPosition = 0;
};

} // namespace ZarnFuzz
