#pragma once
/**
 * `KT_String`: the framework string for everything that meets the platform (paths, names in the
 * file system, messages of the file layer). It keeps UTF-16 code units (`char16_t`) in a
 * malloc'd, NUL-terminated block; a null block means the string is invalid, which is different
 * from empty. Narrow text is UTF-8: the platform's "ANSI code page" of the design is UTF-8 here.
 *
 * Beside it, the `KT_STD` text routines convert two legacy 8-bit code pages to UTF-8, decode
 * single UTF-8 characters, and escape/unescape backslash sequences for preset text.
 *
 * Thread contract: a KT_String is used by one thread at a time; `getDebugText` returns one
 * static buffer shared by all strings.
 */
#include <cstddef>
#include <cstdint>
#include <string>

class KT_String {
public:
    KT_String();
    KT_String(const KT_String& other);
    KT_String(KT_String&& other) noexcept;
    /** Narrow (UTF-8) text; null gives a valid empty string. */
    explicit KT_String(const char* narrow);
    /** Wide text; null fails "parameter error". */
    explicit KT_String(const char16_t* wide);
    /** UTF-8; malformed sequences are dropped. */
    explicit KT_String(const std::string& utf8);
    /** UTF-16; unpaired surrogates are dropped. */
    explicit KT_String(const std::u16string& utf16);
    virtual ~KT_String();

    KT_String& operator=(const KT_String& other);
    KT_String& operator=(KT_String&& other) noexcept;

    virtual const char* getDebugText() const;

    bool operator==(const KT_String& other) const;
    bool operator!=(const KT_String& other) const { return !(*this == other); }
    bool isEqual(const KT_String& other) const { return *this == other; }
    bool endsWith(const KT_String& other) const;
    char16_t& operator[](int index);
    int length() const;
    bool isValid() const { return mText != nullptr; }
    bool isEmpty() const;
    int byteSize() const;
    const char16_t* chars() const { return mText; }
    int findLast(char16_t unit) const;
    int findLastFrom(char16_t unit, int position) const;

    void appendChar(char16_t unit);
    void appendWide(const char16_t* text);
    char16_t* appendWideN(const char16_t* text, int count);
    void appendNarrow(const char* text);
    void append(const KT_String& other);
    void appendSubstring(const KT_String& other, int start, int count);
    void setWide(const char16_t* text);
    void clear();

    bool stripExtension(KT_String& target) const;
    bool getExtension(KT_String& target) const;

    /**
     * Zero-fills size + 1 bytes of buffer, then writes the text from `start` as UTF-8, at most
     * size bytes and cut only at whole characters.
     */
    void copyToBuffer(char* buffer, int size, int start) const;
    std::u16string toWString() const;
    std::string toUtf8() const;

private:
    char16_t* mText = nullptr;
};

namespace KT_STD {

std::string codePageToUtf8(const char* text, size_t length, int codePage);
std::string codePageToUtf8(const char* text, int codePage);
/** Decodes the UTF-8 character at text; stores the bytes used (1 to 4). Never reads past NUL. */
int32_t decodeUtf8Char(const char* text, int* byteCount);
std::string escapeString(const std::string& text);
std::string unescapeString(const char* text, size_t length);
char* unescape(char* text);

} // namespace KT_STD
