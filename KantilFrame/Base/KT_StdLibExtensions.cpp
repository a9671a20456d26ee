#include "KantilFrame/Base/KT_StdLibExtensions.h"

#include "KantilFrame/Base/KT_STD.h"

#include <charconv>
#include <limits>
#include <stdexcept>
#include <system_error>

// The assertion texts keep the source name and lines by which logs and tests know them.
#define KT_EXT_ASSERT(cond, line, text)                                                            \
    KT_ASSERT_AT(cond, "KantilFrame/KT_StdLibExtensions", line, text)

namespace {

constexpr char kRefusedCharacters[] = "\"%*/:<=>?\\|";

bool isRefused(char c)
{
    for (const char* r = kRefusedCharacters; *r; ++r)
        if (*r == c)
            return true;
    return false;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number of a numbered name; too large a number is the same error std::stoi reports.
int32_t parseNumber(const std::string& digits)
{
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc::result_out_of_range)
        throw std::out_of_range("stoi argument out of range");
    if (ec != std::errc() || end != digits.data() + digits.size())
        throw std::invalid_argument("invalid stoi argument");
    return value;
}

// A dangling symbolic link counts as taken too: writing through it would land elsewhere.
bool somethingExistsAt(const std::filesystem::path& path)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
    return std::filesystem::exists(status);
}

} // namespace

std::filesystem::path makeFilePath(
    const std::filesystem::path& inPath, const std::string& inName, const std::string& inSuffix)
{
    KT_EXT_ASSERT(!inPath.empty(), 93, "!inPath.empty()");
    KT_EXT_ASSERT(!inName.empty(), 94, "!inName.empty()");
    std::string fileName = inName;
    if (inSuffix.empty() || inSuffix[0] != '.')
        fileName += '.';
    fileName += inSuffix;
    return inPath / std::filesystem::path(fileName);
}

std::filesystem::path makeUniqueFilePath(const std::filesystem::path& inPath,
    const std::string& inStartName, const std::string& inSuffix, char inSeparator,
    int32_t inFirstNumber, int32_t inMaxTries)
{
    KT_EXT_ASSERT(
        inSuffix.empty() || inSuffix[0] == '.', 26, "inSuffix.empty() || inSuffix[0] == '.'");
    KT_EXT_ASSERT(!inPath.empty(), 27, "!inPath.empty()");
    KT_EXT_ASSERT(!inStartName.empty(), 28, "!inStartName.empty()");

    std::string base = inStartName + inSeparator;
    int64_t number = inFirstNumber;
    int32_t width = 0;

    const size_t separator = inStartName.rfind(inSeparator);
    if (separator != std::string::npos) {
        const std::string digits = inStartName.substr(separator + 1);
        bool allDigits = true;
        for (char c : digits)
            allDigits = allDigits && isDigit(c);
        if (allDigits) {
            base = inStartName.substr(0, separator + 1);
            if (!digits.empty()) {
                number = parseNumber(digits);
                if (digits[0] == '0')
                    width = int32_t(digits.size());
            }
        }
    }

    // Bounded: a folder full of copies, or a number at the end of the int32 range, must not keep
    // the caller (the editor's thread) busy for ever.
    constexpr int64_t kLastNumber = std::numeric_limits<int32_t>::max();
    for (int32_t tries = 0; tries < inMaxTries; ++tries, ++number) {
        if (number > kLastNumber) {
            KT_STD::debugPrint("makeUniqueFilePath: no free name for \"%s\" below number %d",
                inStartName.c_str(), int32_t(kLastNumber));
            return {};
        }
        const std::string numberText
            = width != 0 ? toPaddedString(uint32_t(number), width, '0') : std::to_string(number);
        const std::filesystem::path candidate
            = inPath / std::filesystem::path(base + numberText + inSuffix);
        if (!somethingExistsAt(candidate))
            return candidate;
    }
    KT_STD::debugPrint("makeUniqueFilePath: no free name for \"%s\" after %d tries",
        inStartName.c_str(), inMaxTries);
    return {};
}

std::string toPaddedString(uint32_t value, int32_t width, char fill)
{
    std::string text = std::to_string(value);
    if (width > 0 && text.size() < size_t(width))
        text.insert(0, size_t(width) - text.size(), fill);
    return text;
}

std::string sanitizeFileName(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (isRefused(c))
            c = ' ';
    return result;
}

std::string replaceInvalidFileNameCharacters(const std::string& text)
{
    return sanitizeFileName(text);
}

bool isValidFileName(const std::string& text)
{
    for (char c : text)
        if (isRefused(c))
            return false;
    return true;
}

bool isBlankString(const std::string& text)
{
    for (char c : text)
        if (c != ' ')
            return false;
    return true;
}
