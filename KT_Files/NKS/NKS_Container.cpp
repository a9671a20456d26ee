#include "KT_Files/NKS/NKS_Container.h"

#include "KT_Files/NKS/NKS_Exceptions.h"
#include "KT_Files/NKS/NKS_RiffCheck.h"

#include <RIFF.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kNiksFormType
    = uint32_t('N') | uint32_t('I') << 8 | uint32_t('K') << 16 | uint32_t('S') << 24;

std::string systemError()
{
    return std::strerror(errno);
}

bool writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

} // namespace

NKS_Container::~NKS_Container()
{
    mFile.reset();
    if (mMemoryFile >= 0)
        ::close(mMemoryFile);
}

std::vector<uint8_t> NKS_Container::readFileBytes(const std::string& path, size_t maxBytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw FileException(
            formatString("Can't open \"%s\": %s", path.c_str(), systemError().c_str()));
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw FileException(formatString("\"%s\" is not a regular file", path.c_str()));
    }
    if (uint64_t(status.st_size) > maxBytes) {
        ::close(fd);
        throw FormatException(formatString("NKS file too large (%lld bytes, at most %zu are read)",
            static_cast<long long>(status.st_size), maxBytes));
    }
    std::vector<uint8_t> bytes(size_t(status.st_size));
    size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            throw FileException(
                formatString("Can't read \"%s\": %s", path.c_str(), systemError().c_str()));
        }
        if (got == 0)
            break; // the file shrank: what was read is checked like any other input
        filled += size_t(got);
    }
    ::close(fd);
    bytes.resize(filled);
    return bytes;
}

std::unique_ptr<NKS_Container> NKS_Container::open(const std::string& path)
{
    const std::vector<uint8_t> bytes = readFileBytes(path, NKS_RiffCheck::kMaxFileBytes);
    return fromBytes(bytes.data(), bytes.size());
}

std::unique_ptr<NKS_Container> NKS_Container::fromBytes(const uint8_t* data, size_t size)
{
    NKS_RiffCheck::check(data, size);
    std::unique_ptr<NKS_Container> container(new NKS_Container);
    container->mMemoryFile = ::memfd_create("nks", MFD_CLOEXEC);
    if (container->mMemoryFile < 0)
        throw FileException("Can't stage the NKS file in memory: " + systemError());
    if (!writeAll(container->mMemoryFile, data, size))
        throw FileException("Can't stage the NKS file in memory: " + systemError());
    const std::string staged = "/proc/self/fd/" + std::to_string(container->mMemoryFile);
    try {
        container->mFile = std::make_unique<RIFF::File>(staged);
    } catch (const RIFF::Exception& e) {
        throw ContainerException("RIFF: " + e.Message);
    }
    return container;
}

std::unique_ptr<NKS_Container> NKS_Container::createNew()
{
    std::unique_ptr<NKS_Container> container(new NKS_Container);
    container->mFile = std::make_unique<RIFF::File>(kNiksFormType);
    container->mFile->SetByteOrder(RIFF::endian_little);
    return container;
}

void NKS_Container::save(RIFF::File& file, const std::string& path)
{
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throw FileException(formatString("Can't create a temporary file beside \"%s\": %s",
            path.c_str(), systemError().c_str()));
    ::fchmod(fd, 0644);
    ::close(fd);
    try {
        file.Save(temporary);
    } catch (const RIFF::Exception& e) {
        ::unlink(temporary.c_str());
        throw ContainerException("RIFF: " + e.Message);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    const int written = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = written >= 0 && ::fsync(written) == 0;
    if (written >= 0)
        ::close(written);
    if (!synced || std::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = systemError();
        ::unlink(temporary.c_str());
        throw FileException(formatString("Can't write \"%s\": %s", path.c_str(), reason.c_str()));
    }
    // The library reopens its file by name when it is saved again.
    file.SetFileName(path);
}
