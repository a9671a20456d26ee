#pragma once
/**
 * `path`: the value type that names files and folders inside the mountable file systems
 * (mount points such as "/patches", files such as "/patches/default.vzp", listing entries).
 *
 * A path accepts '/' and '\' as separators and stores '\'. Every constructor that takes text
 * brings it into normal form: each separator becomes '\' and trailing separators are removed
 * while the text is longer than one character. Nothing else changes: doubled inner separators,
 * "." and ".." stay as they are, and letter case counts. A rooted path ("/a/b") has a root
 * segment (a single '\', printed "/") that counts like any other segment.
 *
 * Joining (`/=`, `/`, sub-segments, parents) puts one '\' between two non-empty operands when
 * neither brings one and never normalises the result again, so "/test/foo.ext" joined with "/"
 * twice reads "/test/foo.ext//".
 *
 * A path does no disk access; the disk layer converts it to the platform's '/' form.
 *
 * Thread contract: a path is a plain value, used by one thread at a time (`c_str` writes the
 * path's own narrow cache).
 */
#include "KT_Files/KT_String.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>

class path {
public:
    /** The stored separator. */
    static constexpr char16_t kSeparator = u'\\';

    class iterator;

    path();
    /** Narrow UTF-8 text; null gives the empty path. */
    path(const char* narrow);
    /** Wide UTF-16 text; null gives the empty path. */
    path(const char16_t* wide);
    /** Wide text of the platform's wchar_t (UTF-32 on Linux). */
    path(const wchar_t* wide);
    path(const std::string& narrow);
    path(const std::u16string& wide);
    explicit path(const KT_String& text);
    path(const path& other);
    path(path&& other) noexcept;
    ~path();

    /** Replaces the text; the narrow cache stays valid until the next `c_str`. */
    path& operator=(const path& other);
    path& operator=(path&& other) noexcept;

    /**
     * Narrow (UTF-8) copy of the text with every separator shown as `separator`. The buffer
     * replaces the previous one and stays valid until the next `c_str` call on this path or its
     * destruction.
     */
    const char* c_str(char separator = '\\') const;
    /** The text as UTF-8, separators stored as '\'. */
    std::string utf8() const;
    /** The text as UTF-8 with every separator shown as `separator` (no cache involved). */
    std::string utf8(char separator) const;
    /** The wide text, NUL-terminated. */
    const char16_t* wc_str() const { return mText.c_str(); }
    const std::u16string& text() const { return mText; }

    bool operator==(const path& other) const { return mText == other.mText; }
    bool operator!=(const path& other) const { return !(*this == other); }

    iterator begin() const;
    iterator end() const;

    int getNumSegments() const;
    /** The segments from index `first` on, at most `count` of them, joined. */
    path getSubSegments(int first, int count) const;
    /** The last segment; the root segment for "/", the empty path for the empty path. */
    path filename() const;
    /** Every segment but the last, joined. */
    path parent_path() const;
    /** True when the text is longer than one character and starts with a separator. */
    bool has_parent_path() const;
    /** True for the empty path, the path itself and (for rooted paths) every ancestor. */
    bool hasPrefix(const path& prefix) const;
    /** The text after the last '.', or the empty path. */
    path extension() const;

    bool empty() const { return mText.empty(); }

    path& operator/=(const path& other);
    path operator/(const path& other) const;

private:
    struct Raw { };
    path(std::u16string text, Raw)
        : mText(std::move(text))
    {
    }
    void normalise();
    /** Skips separators from `position`; stores the next segment into `it`. */
    void advance(iterator& it) const;
    int64_t endPosition() const { return int64_t(mText.size()) + 1; }

    std::u16string mText;
    mutable char* mNarrow = nullptr;
};

/**
 * Walks the segments of one path. Two iterators are equal when they belong to the same path
 * object (by address) and stand at the same position; the end position is the text length
 * plus one. An iterator is valid while its path lives and is not assigned to.
 */
class path::iterator {
public:
    iterator& operator++();
    /** A copy of the current segment; at the end, the last segment seen. */
    path operator*() const { return mSegment; }
    bool operator==(const iterator& other) const
    {
        return mOwner == other.mOwner && mPosition == other.mPosition;
    }
    bool operator!=(const iterator& other) const { return !(*this == other); }

private:
    friend class path;
    explicit iterator(const path* owner)
        : mOwner(owner)
    {
    }

    int64_t mPosition = 0;
    path mSegment;
    const path* mOwner;
};

/** Writes the path with '/' separators (used by test tools for failed checks). */
std::ostream& operator<<(std::ostream& stream, const path& p);
