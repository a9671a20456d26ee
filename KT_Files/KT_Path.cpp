#include "KT_Files/KT_Path.h"

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <utility>

namespace {

constexpr bool isSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

std::u16string fromUtf8(const char* narrow)
{
    if (narrow == nullptr)
        return {};
    return KT_String(narrow).toWString();
}

std::u16string fromWchar(const wchar_t* wide)
{
    std::u16string out;
    if (wide == nullptr)
        return out;
    for (; *wide != 0; ++wide) {
        const uint32_t c = uint32_t(*wide);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            const uint32_t v = c - 0x10000;
            out.push_back(char16_t(0xD800 + (v >> 10)));
            out.push_back(char16_t(0xDC00 + (v & 0x3FF)));
        } else if (c < 0xD800 || (c >= 0xE000 && c < 0x10000)) {
            out.push_back(char16_t(c));
        }
        // Surrogate code points and values past U+10FFFF are no characters: dropped.
    }
    return out;
}

std::string toUtf8(const std::u16string& text)
{
    return KT_String(text).toUtf8();
}

/** The join rule: one '\' between two non-empty operands when neither brings a separator. */
void joinInto(std::u16string& receiver, const std::u16string& appended)
{
    if (!receiver.empty() && !isSeparator(receiver.back()) && !appended.empty()
        && !isSeparator(appended.front()))
        receiver.push_back(path::kSeparator);
    receiver += appended;
}

} // namespace

path::path()
{
    normalise();
}

path::path(const char* narrow)
    : mText(fromUtf8(narrow))
{
    normalise();
}

path::path(const char16_t* wide)
    : mText(wide != nullptr ? std::u16string(wide) : std::u16string())
{
    normalise();
}

path::path(const wchar_t* wide)
    : mText(fromWchar(wide))
{
    normalise();
}

path::path(const std::string& narrow)
    : mText(fromUtf8(narrow.c_str()))
{
    normalise();
}

path::path(const std::u16string& wide)
    : mText(wide.substr(0, wide.find(u'\0')))
{
    normalise();
}

path::path(const KT_String& text)
    : mText(text.toWString())
{
    normalise();
}

path::path(const path& other)
    : mText(other.mText)
{
}

path::path(path&& other) noexcept
    : mText(std::move(other.mText))
{
    other.mText.clear();
}

path::~path()
{
    std::free(mNarrow);
}

path& path::operator=(const path& other)
{
    if (this != &other)
        mText = other.mText;
    return *this;
}

path& path::operator=(path&& other) noexcept
{
    if (this != &other) {
        mText = std::move(other.mText);
        other.mText.clear();
    }
    return *this;
}

void path::normalise()
{
    for (char16_t& c : mText) {
        if (isSeparator(c))
            c = kSeparator;
    }
    while (mText.size() > 1 && mText.back() == kSeparator)
        mText.pop_back();
}

const char* path::c_str(char separator) const
{
    // UTF-8 needs up to three bytes per UTF-16 unit; the buffer is sized for the whole text so
    // that names outside ASCII survive the round trip to the disk layer.
    const std::string narrow = utf8(separator);
    char* buffer = static_cast<char*>(std::malloc(narrow.size() + 1));
    if (buffer == nullptr)
        return "";
    std::memcpy(buffer, narrow.c_str(), narrow.size() + 1);
    std::free(mNarrow);
    mNarrow = buffer;
    return mNarrow;
}

std::string path::utf8() const
{
    return toUtf8(mText);
}

std::string path::utf8(char separator) const
{
    std::string narrow = toUtf8(mText);
    if (separator != '\\') {
        for (char& c : narrow) {
            if (c == '/' || c == '\\')
                c = separator;
        }
    }
    return narrow;
}

void path::advance(iterator& it) const
{
    const int64_t size = int64_t(mText.size());
    int64_t pos = it.mPosition;
    if (pos < 0)
        pos = 0;
    while (pos < size && isSeparator(mText[size_t(pos)]))
        ++pos;
    if (pos >= size) {
        it.mPosition = endPosition();
        return;
    }
    int64_t stop = pos;
    while (stop < size && !isSeparator(mText[size_t(stop)]))
        ++stop;
    it.mSegment = path(mText.substr(size_t(pos), size_t(stop - pos)), Raw {});
    it.mPosition = stop;
}

path::iterator& path::iterator::operator++()
{
    if (mOwner != nullptr && mPosition < mOwner->endPosition())
        mOwner->advance(*this);
    return *this;
}

path::iterator path::begin() const
{
    iterator it(this);
    size_t leading = 0;
    while (leading < mText.size() && isSeparator(mText[leading]))
        ++leading;
    if (leading > 0) {
        it.mSegment = path(std::u16string(1, kSeparator), Raw {});
        it.mPosition = int64_t(leading);
    } else {
        advance(it);
    }
    return it;
}

path::iterator path::end() const
{
    iterator it(this);
    it.mPosition = endPosition();
    return it;
}

int path::getNumSegments() const
{
    int count = 0;
    for (iterator it = begin(), stop = end(); it != stop; ++it)
        ++count;
    return count;
}

path path::getSubSegments(int first, int count) const
{
    path result;
    iterator it = begin();
    const iterator stop = end();
    for (int skipped = 0; skipped < first && it != stop; ++skipped)
        ++it;
    for (int taken = 0; taken < count && it != stop; ++taken, ++it)
        joinInto(result.mText, (*it).mText);
    return result;
}

path path::filename() const
{
    path last;
    for (iterator it = begin(), stop = end(); it != stop; ++it)
        last = *it;
    return last;
}

path path::parent_path() const
{
    path result;
    const int count = getNumSegments();
    int index = 0;
    for (iterator it = begin(), stop = end(); it != stop && index < count - 1; ++it, ++index)
        joinInto(result.mText, (*it).mText);
    return result;
}

bool path::has_parent_path() const
{
    return mText.size() > 1 && isSeparator(mText.front());
}

bool path::hasPrefix(const path& prefix) const
{
    // Walks up the parents of a rooted path; each step removes one segment, so the walk ends.
    const path* current = this;
    path parent;
    for (;;) {
        if (prefix.mText.empty() || *current == prefix)
            return true;
        if (!current->has_parent_path())
            return false;
        parent = current->parent_path();
        current = &parent;
    }
}

path path::extension() const
{
    const size_t dot = mText.rfind(u'.');
    if (dot == std::u16string::npos || dot + 1 >= mText.size())
        return path();
    return path(mText.substr(dot + 1));
}

path& path::operator/=(const path& other)
{
    if (this == &other) {
        const std::u16string copy = other.mText;
        joinInto(mText, copy);
    } else {
        joinInto(mText, other.mText);
    }
    return *this;
}

path path::operator/(const path& other) const
{
    path result(*this);
    result /= other;
    return result;
}

std::ostream& operator<<(std::ostream& stream, const path& p)
{
    return stream << p.utf8('/');
}
