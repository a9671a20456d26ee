// Strict reader of the MIDI bank cache text: every bound checked, every name a plain folder name.

#include "KantilFrame/Midi/KT_MidiBankCache.h"

#include <cstring>
#include <string_view>

namespace {

/** Reads 1 to maxDigits decimal digits at text[pos]; false on none, too many or overflow. */
bool readNumber(std::string_view text, size_t& pos, int32_t maxDigits, int64_t& value)
{
    value = 0;
    int32_t digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        if (++digits > maxDigits)
            return false;
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return digits > 0;
}

/** One "Bank %d: %s (%d)" line; the name is what lies between ": " and the last " (". */
bool parseBankLine(
    std::string_view line, int32_t expected, KT_MidiBankCacheEntry& entry, std::string& error)
{
    const std::string_view prefix = "Bank ";
    size_t pos = prefix.size();
    int64_t number = 0;
    if (line.substr(0, prefix.size()) != prefix || !readNumber(line, pos, 9, number)
        || line.substr(pos, 2) != ": ") {
        error = "bank line " + std::to_string(expected) + " is not \"Bank %d: %s (%d)\"";
        return false;
    }
    if (number != expected) {
        error = "bank line " + std::to_string(expected) + " is numbered " + std::to_string(number);
        return false;
    }
    const size_t nameStart = pos + 2;
    const size_t open = line.rfind(" (");
    if (open == std::string_view::npos || open < nameStart || line.back() != ')') {
        error = "bank line " + std::to_string(expected) + " has no entry count";
        return false;
    }
    size_t countPos = open + 2;
    int64_t entries = 0;
    if (!readNumber(line, countPos, 7, entries) || countPos != line.size() - 1
        || entries > KT_MidiBankCache::kMaxEntries) {
        error = "bank line " + std::to_string(expected) + " has a bad entry count";
        return false;
    }
    entry.name = std::string(line.substr(nameStart, open - nameStart));
    entry.entries = int32_t(entries);
    if (!KT_MidiBankCache::isPlainFolderName(entry.name)) {
        error = "bank line " + std::to_string(expected)
            + " names a path outside the MIDI Programs folder";
        return false;
    }
    return true;
}

} // namespace

bool KT_MidiBankCache::isPlainFolderName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    }
    // "C:" and the like would be absolute on other systems.
    return !(name.size() >= 2 && name[1] == ':');
}

bool KT_MidiBankCache::parse(
    const char* data, int64_t size, std::vector<KT_MidiBankCacheEntry>& banks, std::string& error)
{
    banks.clear();
    error.clear();
    if (data == nullptr || size <= 0) {
        error = "it is empty";
        return false;
    }
    if (size > kMaxBytes) {
        error = "it is larger than " + std::to_string(kMaxBytes) + " bytes";
        return false;
    }
    const std::string_view text(data, size_t(size));
    if (text.find('\0') != std::string_view::npos) {
        error = "it holds a zero byte";
        return false;
    }
    if (text.back() != '\n') {
        error = "its last line is cut off";
        return false;
    }
    const std::string_view fixed[] = { kHeader, "", "", kUpToDate };
    size_t start = 0;
    int32_t lineNumber = 0;
    std::vector<KT_MidiBankCacheEntry> parsed;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.size() > size_t(kMaxLineBytes)) {
            error = "line " + std::to_string(lineNumber + 1) + " is longer than "
                + std::to_string(kMaxLineBytes) + " bytes";
            return false;
        }
        if (lineNumber < 4) {
            if (line != fixed[lineNumber]) {
                error = "line " + std::to_string(lineNumber + 1) + " is not the cache header";
                return false;
            }
        } else {
            if (int32_t(parsed.size()) >= kMaxBanks) {
                error = "it lists more than " + std::to_string(kMaxBanks) + " banks";
                return false;
            }
            KT_MidiBankCacheEntry entry;
            if (!parseBankLine(line, int32_t(parsed.size()), entry, error))
                return false;
            parsed.push_back(std::move(entry));
        }
        ++lineNumber;
    }
    if (lineNumber < 4) {
        error = "the cache header is incomplete";
        return false;
    }
    banks = std::move(parsed);
    return true;
}
