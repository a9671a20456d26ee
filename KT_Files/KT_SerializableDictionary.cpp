// The bounded text dictionary and its escaped one-line text form.
#include "KT_Files/KT_SerializableDictionary.h"

#include "KantilFrame/Base/KT_STD.h"

namespace {

/** Replaces every occurrence of `from` by `to`, left to right, without rescanning the output. */
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (true) {
        const size_t found = text.find(from, start);
        if (found == std::string_view::npos)
            break;
        out.append(text.substr(start, found - start));
        out.append(to);
        start = found + from.size();
    }
    out.append(text.substr(start));
    return out;
}

// Backslashes are escaped too, so that a value ending in one cannot swallow the separator
// that follows it; a backslash before any other character stays as it is (older texts).
std::string escape(const std::string& text)
{
    return replaceAll(replaceAll(replaceAll(text, "\\", "\\\\"), ">", "\\>"), ":", "\\:");
}

std::string unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : 0;
        if (text[i] == '\\' && (next == '\\' || next == '>' || next == ':')) {
            out += next;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

/** The start of an entry, short enough for one log line. */
std::string logExcerpt(std::string_view entry)
{
    if (entry.size() <= KT_SerializableDictionary::kMaxLoggedEntry)
        return std::string(entry);
    return std::string(entry.substr(0, KT_SerializableDictionary::kMaxLoggedEntry)) + "...";
}

} // namespace

bool KT_SerializableDictionary::LogBudget::admit()
{
    if (remaining > 0) {
        --remaining;
        return true;
    }
    ++suppressed;
    return false;
}

KT_SerializableDictionary::KT_SerializableDictionary(int32_t maxEntries)
    : mMaxEntries(maxEntries < 0 ? 0 : maxEntries)
{
}

bool KT_SerializableDictionary::set(const std::string& key, const std::string& value)
{
    return store(key, value, nullptr);
}

bool KT_SerializableDictionary::store(
    const std::string& key, const std::string& value, LogBudget* budget)
{
    const auto found = mEntries.find(key);
    if (found != mEntries.end()) {
        found->second = value;
        return true;
    }
    if (int64_t(mEntries.size()) < int64_t(mMaxEntries)) {
        mEntries.emplace(key, value);
        return true;
    }
    if (!budget || budget->admit())
        KT_STD::debugPrint("can't add new entry. max size of %d entries reached.", mMaxEntries);
    return false;
}

std::string KT_SerializableDictionary::get(const std::string& key) const
{
    const auto found = mEntries.find(key);
    return found == mEntries.end() ? std::string() : found->second;
}

bool KT_SerializableDictionary::hasKey(const std::string& key) const
{
    return mEntries.find(key) != mEntries.end();
}

bool KT_SerializableDictionary::hasValue(const std::string& value) const
{
    for (const auto& entry : mEntries)
        if (entry.second == value)
            return true;
    return false;
}

std::string KT_SerializableDictionary::getKeyForValue(const std::string& value) const
{
    for (const auto& entry : mEntries)
        if (entry.second == value)
            return entry.first;
    return {};
}

std::vector<std::string> KT_SerializableDictionary::getKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(mEntries.size());
    for (const auto& entry : mEntries)
        keys.push_back(entry.first);
    return keys;
}

void KT_SerializableDictionary::remove(const std::string& key)
{
    mEntries.erase(key);
}

int32_t KT_SerializableDictionary::size() const
{
    return int32_t(mEntries.size()); // never above mMaxEntries, an int32_t
}

std::string KT_SerializableDictionary::serialize() const
{
    std::string text;
    bool first = true;
    for (const auto& entry : mEntries) {
        if (!first)
            text += ':';
        first = false;
        text += escape(entry.first);
        text += '>';
        text += escape(entry.second);
    }
    return text;
}

int64_t KT_SerializableDictionary::findUnescaped(std::string_view text, char c)
{
    // A character is escaped when an odd number of backslashes stands right before it.
    size_t backslashes = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i >= 1 && text[i] == c && backslashes % 2 == 0)
            return int64_t(i);
        backslashes = text[i] == '\\' ? backslashes + 1 : 0;
    }
    return -1;
}

void KT_SerializableDictionary::deserialize(std::string text)
{
    mEntries.clear();
    LogBudget budget;
    std::string_view rest(text);
    while (!rest.empty()) {
        // A ':' that opens the rest directly follows the previous separator: it ends an empty
        // entry (logged and skipped) instead of becoming part of the next key.
        const int64_t separator = rest.front() == ':' ? 0 : findUnescaped(rest, ':');
        if (separator < 0) {
            parseEntry(rest, budget);
            break;
        }
        parseEntry(rest.substr(0, size_t(separator)), budget);
        rest.remove_prefix(size_t(separator) + 1);
    }
    if (budget.suppressed > 0)
        KT_STD::debugPrint("dictionary text: %d further problems not logged",
            int32_t(budget.suppressed > INT32_MAX ? INT32_MAX : budget.suppressed));
}

void KT_SerializableDictionary::parseEntry(std::string_view entry, LogBudget& budget)
{
    const int64_t separator = findUnescaped(entry, '>');
    if (separator < 0) {
        if (budget.admit())
            KT_STD::debugPrint(
                "parser error: can't find '>' in string %s", logExcerpt(entry).c_str());
        return;
    }
    const std::string_view key = entry.substr(0, size_t(separator));
    const std::string_view value = entry.substr(size_t(separator) + 1);
    if (key.size() > kMaxTextLength || value.size() > kMaxTextLength) {
        if (budget.admit())
            KT_STD::debugPrint("dictionary entry too long (%d bytes), skipped: %s",
                int32_t(entry.size() > INT32_MAX ? INT32_MAX : entry.size()),
                logExcerpt(entry).c_str());
        return;
    }
    store(unescape(key), unescape(value), &budget);
}
