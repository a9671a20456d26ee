#pragma once
/**
 * The product version, written once: the three numbers below. The packed word (what the VST2
 * host reads and the parameter manager stores with every patch) and the text "major.minor.patch"
 * (the display name, the VST3 class information) are derived from them, and CMakeLists.txt reads
 * the numbers from this file for the project version.
 *
 * Thread contract: constants only.
 */
#include <array>
#include <cstddef>
#include <cstdint>

namespace Zarn_Version {

constexpr int32_t kMajor = 1;
constexpr int32_t kMinor = 4;
constexpr int32_t kPatch = 3;

static_assert(
    kMajor >= 0 && kMajor <= 0xff && kMinor >= 0 && kMinor <= 0xff && kPatch >= 0 && kPatch <= 0xff,
    "each number takes one byte of the packed word");

/** major << 16 | minor << 8 | patch. */
constexpr int32_t kPacked = kMajor << 16 | kMinor << 8 | kPatch;

namespace Detail {
/** Appends the decimal digits of number (0..255) at text[at]; returns the next position. */
constexpr size_t appendNumber(std::array<char, 12>& text, size_t at, int32_t number)
{
    if (number >= 100)
        text[at++] = char('0' + number / 100);
    if (number >= 10)
        text[at++] = char('0' + number / 10 % 10);
    text[at++] = char('0' + number % 10);
    return at;
}

constexpr std::array<char, 12> makeText()
{
    std::array<char, 12> text {};
    size_t at = appendNumber(text, 0, kMajor);
    text[at++] = '.';
    at = appendNumber(text, at, kMinor);
    text[at++] = '.';
    appendNumber(text, at, kPatch);
    return text;
}

inline constexpr std::array<char, 12> kTextStorage = makeText();
} // namespace Detail

/** "major.minor.patch". */
inline constexpr const char* kText = Detail::kTextStorage.data();

} // namespace Zarn_Version
