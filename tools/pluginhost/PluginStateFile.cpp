#include "tools/pluginhost/PluginStateFile.h"

#include <boost/crc.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ZarnPluginHost::StateFile {

namespace {

constexpr char kMarker[8] = { 'Z', 'a', 'r', 'n', 'S', 't', 'a', 't' };
constexpr uint32_t kVersion = 1;

uint32_t crcOf(const std::string& bytes)
{
    boost::crc_32_type crc;
    crc.process_bytes(bytes.data(), bytes.size());
    return crc.checksum();
}

void put(std::string& out, uint64_t value, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        out.push_back(char((value >> (8 * k)) & 0xff));
}

uint64_t get(const std::string& in, size_t at, int bytes)
{
    uint64_t value = 0;
    for (int k = bytes - 1; k >= 0; --k)
        value = (value << 8) | uint8_t(in[at + size_t(k)]);
    return value;
}

} // namespace

std::string encode(const std::string& format, const std::string& state)
{
    std::string out(kMarker, sizeof kMarker);
    put(out, kVersion, 4);
    std::string name = format.substr(0, 4);
    name.resize(4, ' ');
    out += name;
    put(out, state.size(), 8);
    put(out, crcOf(state), 4);
    return out + state;
}

bool decode(const std::string& bytes, const std::string& format, size_t maxState,
    std::string& state, std::string& error)
{
    if (bytes.size() < sizeof kMarker || std::memcmp(bytes.data(), kMarker, sizeof kMarker) != 0) {
        error = "is no zarn-render state file";
        return false;
    }
    if (bytes.size() < kHeaderBytes) {
        error = "is cut short in its header";
        return false;
    }
    const uint64_t version = get(bytes, 8, 4);
    if (version != kVersion) {
        error = "has version " + std::to_string(version) + ", this build reads version 1";
        return false;
    }
    const std::string saved = bytes.substr(12, 4);
    if (saved != format) {
        error = "holds a state of a " + saved + " plug-in, not of a " + format + " one";
        return false;
    }
    const uint64_t count = get(bytes, 16, 8);
    if (count > maxState) {
        error = "says its state has " + std::to_string(count) + " bytes (more than "
            + std::to_string(maxState) + ")";
        return false;
    }
    if (count != bytes.size() - kHeaderBytes) {
        error = "holds " + std::to_string(bytes.size() - kHeaderBytes) + " state bytes but says "
            + std::to_string(count) + " (cut short or extended)";
        return false;
    }
    std::string body = bytes.substr(kHeaderBytes);
    if (crcOf(body) != uint32_t(get(bytes, 24, 4))) {
        error = "is damaged (its checksum does not match)";
        return false;
    }
    state = std::move(body);
    return true;
}

bool read(const std::string& path, const std::string& format, size_t maxState, std::string& state,
    std::string& error)
{
    const std::string name = "state file '" + path + "'";
    struct stat info { };
    if (stat(path.c_str(), &info) != 0) {
        error = "cannot open " + name;
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = name + " is not a regular file";
        return false;
    }
    if (uint64_t(info.st_size) > maxState + kHeaderBytes) {
        error = name + " is too large (" + std::to_string(info.st_size) + " bytes)";
        return false;
    }
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        error = "cannot open " + name;
        return false;
    }
    // One byte more than the size found: a file that grew meanwhile shows as too long.
    std::string bytes(size_t(info.st_size) + 1, '\0');
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) {
        error = "cannot read " + name;
        return false;
    }
    bytes.resize(got);
    if (!decode(bytes, format, maxState, state, error)) {
        error = name + " " + error;
        return false;
    }
    return true;
}

bool writeReplacing(const std::string& path, const std::string& bytes, std::string& error)
{
    std::string temporary = path + ".tmp-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    const bool written = done == bytes.size() && fsync(fd) == 0;
    const int savedErrno = errno;
    const bool closed = ::close(fd) == 0;
    // mkstemp makes the file private; a state file gets the modes of any new document.
    const mode_t mask = umask(0);
    umask(mask);
    if (!written || !closed || chmod(temporary.c_str(), 0666 & ~mask) != 0
        || std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write '" + path + "': " + std::strerror(written ? errno : savedErrno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace ZarnPluginHost::StateFile
