#include "KT_Files/KT_String.h"

#include "KantilFrame/Base/KT_STD.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <utility>

#include <utf8.h>

// Assertions name this unit by a fixed source path and line so that their texts stay stable.
#define KT_STRING_ASSERT_VALID(cond)                                                               \
    KT_ASSERT_AT(cond, "KT_Files/KT_String", 157, "string not valid")
#define KT_STRING_ASSERT_POSITION(cond)                                                            \
    KT_ASSERT_AT(cond, "KT_Files/KT_String", 182, "illegal Position")
#define KT_STRING_ASSERT_START(cond)                                                               \
    KT_ASSERT_AT(cond, "KT_Files/KT_String", 207, "length() >= StartCharacter")
#define KT_STRING_ASSERT_PARAM(cond)                                                               \
    KT_ASSERT_AT(cond, "KT_Files/KT_String", 590, "parameter error")
#define KT_STRING_ASSERT_PARAM_N(cond)                                                             \
    KT_ASSERT_AT(cond, "KT_Files/KT_String", 604, "parameter error")

namespace {

constexpr uint32_t kReplacementChar = 0xFFFD;
constexpr int32_t kUnpaired = -1;

size_t unitCount(const char16_t* text)
{
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

/** Code point at p (p < end), or kUnpaired for a lone surrogate; `used` gets 1 or 2. */
int32_t decodeUtf16(const char16_t* p, const char16_t* end, int& used)
{
    used = 1;
    const char16_t unit = p[0];
    if (isHighSurrogate(unit)) {
        if (p + 1 < end && isLowSurrogate(p[1])) {
            used = 2;
            return 0x10000 + ((int32_t(unit) - 0xD800) << 10) + (int32_t(p[1]) - 0xDC00);
        }
        return kUnpaired;
    }
    if (isLowSurrogate(unit))
        return kUnpaired;
    return unit;
}

/** UTF-8 to UTF-16; each byte that starts no well-formed sequence is dropped, the rest is kept. */
std::u16string utf8ToUtf16Skipping(const char* begin, const char* end)
{
    std::u16string out;
    out.reserve(size_t(end - begin));
    while (begin != end) {
        const char* bad = utf8::find_invalid(begin, end);
        utf8::utf8to16(begin, bad, std::back_inserter(out));
        if (bad == end)
            break;
        begin = bad + 1;
    }
    return out;
}

/**
 * Writes the UTF-8 of text (up to its NUL) into out, at most capacity bytes and only whole
 * characters; a lone surrogate is written as the replacement character. Returns bytes written.
 */
size_t encodeUtf8Bounded(const char16_t* text, char* out, size_t capacity)
{
    const char16_t* end = text + unitCount(text);
    size_t written = 0;
    for (const char16_t* p = text; p < end;) {
        int used = 1;
        const int32_t cp = decodeUtf16(p, end, used);
        char bytes[4];
        const char* bytesEnd
            = utf8::append(cp == kUnpaired ? kReplacementChar : uint32_t(cp), bytes);
        const size_t n = size_t(bytesEnd - bytes);
        if (written + n > capacity)
            break;
        std::memcpy(out + written, bytes, n);
        written += n;
        p += used;
    }
    return written;
}

/** A fresh block holding count units and a terminator, or null when memory is refused. */
char16_t* makeBlock(const char16_t* units, size_t count)
{
    auto* block = static_cast<char16_t*>(std::malloc((count + 1) * sizeof(char16_t)));
    if (block == nullptr)
        return nullptr;
    if (count > 0)
        std::memcpy(block, units, count * sizeof(char16_t));
    block[count] = 0;
    return block;
}

/** True when p points into the block of `count` units plus terminator starting at block. */
bool pointsInto(const char16_t* p, const char16_t* block, size_t count)
{
    if (block == nullptr || p == nullptr)
        return false;
    std::less_equal<const char16_t*> le;
    return le(block, p) && le(p, block + count);
}

} // namespace

KT_String::KT_String()
    : mText(makeBlock(nullptr, 0))
{
}

KT_String::KT_String(const KT_String& other)
    : mText(other.mText != nullptr ? makeBlock(other.mText, unitCount(other.mText)) : nullptr)
{
}

KT_String::KT_String(KT_String&& other) noexcept
    : mText(std::exchange(other.mText, nullptr))
{
}

KT_String::KT_String(const char* narrow)
{
    appendNarrow(narrow);
}

KT_String::KT_String(const char16_t* wide)
{
    KT_STRING_ASSERT_PARAM(wide != nullptr);
    mText = makeBlock(wide, unitCount(wide));
}

KT_String::KT_String(const std::string& utf8)
{
    // The block is NUL-terminated, so the text ends at an embedded NUL.
    const size_t nul = utf8.find('\0');
    const size_t size = nul == std::string::npos ? utf8.size() : nul;
    const std::u16string units = utf8ToUtf16Skipping(utf8.data(), utf8.data() + size);
    mText = makeBlock(units.data(), units.size());
}

KT_String::KT_String(const std::u16string& utf16)
{
    std::u16string units;
    units.reserve(utf16.size());
    const char16_t* end = utf16.data() + utf16.size();
    for (const char16_t* p = utf16.data(); p < end;) {
        int used = 1;
        if (*p == 0)
            break;
        if (decodeUtf16(p, end, used) != kUnpaired)
            units.append(p, size_t(used));
        p += used;
    }
    mText = makeBlock(units.data(), units.size());
}

KT_String::~KT_String()
{
    std::free(mText);
}

KT_String& KT_String::operator=(const KT_String& other)
{
    if (this == &other)
        return *this;
    if (other.mText == nullptr) {
        clear();
        return *this;
    }
    const size_t count = unitCount(other.mText);
    auto* block = static_cast<char16_t*>(std::realloc(mText, (count + 1) * sizeof(char16_t)));
    if (block == nullptr) {
        clear();
        return *this;
    }
    mText = block;
    std::memcpy(mText, other.mText, (count + 1) * sizeof(char16_t));
    return *this;
}

KT_String& KT_String::operator=(KT_String&& other) noexcept
{
    if (this != &other) {
        std::free(mText);
        mText = std::exchange(other.mText, nullptr);
    }
    return *this;
}

const char* KT_String::getDebugText() const
{
    static constexpr char kPrefix[] = "KT_String:";
    static constexpr size_t kPrefixSize = sizeof(kPrefix) - 1;
    static constexpr size_t kMaxTextBytes = 32;
    static char buffer[kPrefixSize + kMaxTextBytes + 1];

    std::memset(buffer, 0, sizeof(buffer));
    std::memcpy(buffer, kPrefix, kPrefixSize);
    if (mText != nullptr)
        encodeUtf8Bounded(mText, buffer + kPrefixSize, kMaxTextBytes);
    return buffer;
}

bool KT_String::operator==(const KT_String& other) const
{
    if (mText == nullptr || other.mText == nullptr)
        return mText == other.mText;
    const char16_t* a = mText;
    const char16_t* b = other.mText;
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

bool KT_String::endsWith(const KT_String& other) const
{
    KT_STRING_ASSERT_VALID(mText != nullptr && other.mText != nullptr);
    const size_t ownCount = unitCount(mText);
    const size_t tailCount = unitCount(other.mText);
    if (tailCount > ownCount)
        return false;
    return std::memcmp(mText + (ownCount - tailCount), other.mText, tailCount * sizeof(char16_t))
        == 0;
}

char16_t& KT_String::operator[](int index)
{
    KT_STRING_ASSERT_VALID(mText != nullptr);
    KT_STRING_ASSERT_POSITION(index >= 0 && size_t(index) < unitCount(mText));
    return mText[index];
}

int KT_String::length() const
{
    KT_STRING_ASSERT_VALID(mText != nullptr);
    return int(unitCount(mText));
}

bool KT_String::isEmpty() const
{
    return mText == nullptr || mText[0] == 0;
}

int KT_String::byteSize() const
{
    return mText != nullptr ? (length() + 1) * int(sizeof(char16_t)) : 0;
}

int KT_String::findLast(char16_t unit) const
{
    KT_STRING_ASSERT_VALID(mText != nullptr);
    for (int i = int(unitCount(mText)) - 1; i >= 0; --i) {
        if (mText[i] == unit)
            return i;
    }
    return -1;
}

int KT_String::findLastFrom(char16_t unit, int position) const
{
    if (mText == nullptr || position < 0)
        return -1;
    const int count = int(unitCount(mText));
    for (int i = position < count ? position : count - 1; i >= 0; --i) {
        if (mText[i] == unit)
            return i;
    }
    return -1;
}

void KT_String::appendChar(char16_t unit)
{
    KT_STRING_ASSERT_VALID(mText != nullptr);
    appendWideN(&unit, 1);
}

void KT_String::appendWide(const char16_t* text)
{
    KT_STRING_ASSERT_PARAM(text != nullptr);
    appendWideN(text, int(unitCount(text)));
}

char16_t* KT_String::appendWideN(const char16_t* text, int count)
{
    KT_STRING_ASSERT_PARAM_N(text != nullptr);
    const size_t add = count > 0 ? size_t(count) : 0;
    const size_t old = mText != nullptr ? unitCount(mText) : 0;

    // The source may lie in our own block, which realloc can move.
    const bool ownText = pointsInto(text, mText, old);
    const size_t ownOffset = ownText ? size_t(text - mText) : 0;

    auto* block = static_cast<char16_t*>(std::realloc(mText, (old + add + 1) * sizeof(char16_t)));
    if (block == nullptr) {
        clear();
        return nullptr;
    }
    mText = block;
    if (add > 0)
        std::memmove(mText + old, ownText ? mText + ownOffset : text, add * sizeof(char16_t));
    mText[old + add] = 0;
    return mText;
}

void KT_String::appendNarrow(const char* text)
{
    if (text == nullptr)
        text = "";
    const std::u16string units = utf8ToUtf16Skipping(text, text + std::strlen(text));
    appendWideN(units.data(), int(units.size()));
}

void KT_String::append(const KT_String& other)
{
    KT_STRING_ASSERT_PARAM(other.mText != nullptr);
    appendWideN(other.mText, int(unitCount(other.mText)));
}

void KT_String::appendSubstring(const KT_String& other, int start, int count)
{
    // Kept inside the other's text so that a wrong range never reads outside its block.
    KT_STRING_ASSERT_PARAM(other.mText != nullptr);
    const int available = int(unitCount(other.mText));
    const int from = start < 0 ? 0 : (start > available ? available : start);
    const int n = count < 0 ? 0 : (count > available - from ? available - from : count);
    appendWideN(other.mText + from, n);
}

void KT_String::setWide(const char16_t* text)
{
    if (pointsInto(text, mText, mText != nullptr ? unitCount(mText) : 0)) {
        KT_String copy(text);
        *this = std::move(copy);
        return;
    }
    clear();
    appendWide(text);
}

void KT_String::clear()
{
    std::free(mText);
    mText = nullptr;
}

bool KT_String::stripExtension(KT_String& target) const
{
    const int dot = findLast(u'.');
    if (dot < 1)
        return false;
    KT_String stem;
    stem.appendWideN(mText, dot);
    target = std::move(stem);
    return true;
}

bool KT_String::getExtension(KT_String& target) const
{
    const int count = length();
    const int dot = findLast(u'.');
    if (dot < 0 || count <= 1)
        return false;
    KT_String extension;
    extension.appendWideN(mText + dot + 1, count - dot - 1);
    target = std::move(extension);
    return true;
}

void KT_String::copyToBuffer(char* buffer, int size, int start) const
{
    KT_STRING_ASSERT_VALID(mText != nullptr);
    KT_STRING_ASSERT_START(start >= 0 && start <= length());
    if (buffer == nullptr || size < 0)
        return;
    std::memset(buffer, 0, size_t(size) + 1);
    encodeUtf8Bounded(mText + start, buffer, size_t(size));
}

std::u16string KT_String::toWString() const
{
    return mText != nullptr ? std::u16string(mText) : std::u16string();
}

std::string KT_String::toUtf8() const
{
    std::string out;
    if (mText == nullptr)
        return out;
    const char16_t* end = mText + unitCount(mText);
    out.reserve(size_t(end - mText));
    for (const char16_t* p = mText; p < end;) {
        int used = 1;
        const int32_t cp = decodeUtf16(p, end, used);
        if (cp != kUnpaired)
            utf8::append(uint32_t(cp), std::back_inserter(out));
        p += used;
    }
    return out;
}
