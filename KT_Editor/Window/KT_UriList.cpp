#include "KT_Editor/Window/KT_UriList.h"

#include <cstring>

namespace {

int uriHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool uriStartsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

/** The decoded path of one URI line; false with the reason. */
bool uriDecodeLine(const std::string& line, std::string& path, std::string& error)
{
    if (!uriStartsWithNoCase(line, "file://")) {
        error = "not a file URI";
        return false;
    }
    const std::string rest = line.substr(7);
    size_t start = 0;
    if (rest.empty() || rest[0] != '/') {
        // Only this machine: an empty host or "localhost".
        if (!uriStartsWithNoCase(rest, "localhost/")) {
            error = "a file on another host";
            return false;
        }
        start = 9;
    }
    path.clear();
    for (size_t i = start; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '%') {
            const int high = i + 2 < rest.size() ? uriHexValue(rest[i + 1]) : -1;
            const int low = high >= 0 ? uriHexValue(rest[i + 2]) : -1;
            if (high < 0 || low < 0) {
                error = "a broken percent escape";
                return false;
            }
            const char decoded = char(high * 16 + low);
            if (decoded == '\0') {
                error = "an escaped zero byte";
                return false;
            }
            path.push_back(decoded);
            i += 2;
        } else if (c == '?' || c == '#') {
            error = "a query or fragment in a file URI";
            return false;
        } else if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) {
            error = "a blank or control character";
            return false;
        } else {
            path.push_back(c);
        }
        if (path.size() > kMaxUriPathBytes) {
            error = "a path too long";
            return false;
        }
    }
    if (path.empty() || path[0] != '/') {
        error = "no absolute path";
        return false;
    }
    // Segments "." and ".." (escaped or not) are refused rather than resolved.
    size_t segment = 1;
    while (segment <= path.size()) {
        size_t end = path.find('/', segment);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(segment, end - segment);
        if (part == "." || part == "..") {
            error = "a '.' or '..' segment";
            return false;
        }
        segment = end + 1;
    }
    return true;
}

} // namespace

bool KT_parseUriList(
    const char* text, size_t size, std::vector<std::string>& paths, std::string& error)
{
    paths.clear();
    error.clear();
    if (text == nullptr && size > 0) {
        error = "no data";
        return false;
    }
    size_t begin = 0;
    while (begin < size) {
        size_t end = begin;
        while (end < size && text[end] != '\n')
            ++end;
        std::string line(text + begin, end - begin);
        begin = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line.find('\0') != std::string::npos) {
            error = "a zero byte in the list";
            paths.clear();
            return false;
        }
        std::string path;
        if (!uriDecodeLine(line, path, error)) {
            paths.clear();
            return false;
        }
        if (paths.size() == kMaxUriListPaths) {
            error = "too many files";
            paths.clear();
            return false;
        }
        paths.push_back(std::move(path));
    }
    if (paths.empty()) {
        error = "no file in the list";
        return false;
    }
    return true;
}

std::string KT_fileUriOf(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return {};
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : path) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
            || (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_'
            || byte == '~' || byte == '/';
        if (plain) {
            uri.push_back(c);
        } else {
            uri.push_back('%');
            uri.push_back(kHex[byte >> 4]);
            uri.push_back(kHex[byte & 15]);
        }
    }
    return uri;
}
