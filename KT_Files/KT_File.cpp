#include "KT_Files/KT_File.h"

#include "KT_Files/KT_FileErrors.h"
#include "KantilFrame/Base/KT_STD.h"
#include "Platform/KT_PlatformShell.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int duplicate(int handle)
{
    return handle >= 0 ? ::fcntl(handle, F_DUPFD_CLOEXEC, 0) : -1;
}

} // namespace

KT_File::KT_File()
    : KT_FileObject(kKindFile)
{
}

KT_File::KT_File(const KT_String& path)
    : KT_FileObject(path, kKindFile)
{
}

KT_File::KT_File(const std::u16string& path)
    : KT_FileObject(path, kKindFile)
{
}

KT_File::KT_File(const std::string& path)
    : KT_FileObject(KT_String(path), kKindFile)
{
}

KT_File::KT_File(const KT_File& other)
    : KT_FileObject(other)
    , mHandle(duplicate(other.mHandle))
{
}

KT_File& KT_File::operator=(const KT_File& other)
{
    if (this != &other) {
        close();
        KT_FileObject::operator=(other);
        mHandle = duplicate(other.mHandle);
    }
    return *this;
}

KT_File::~KT_File()
{
    close();
}

int KT_File::open(int mode)
{
    close();
    const int access = mode == kModeRead ? 1 : (mode == kModeWrite ? 2 : 3);
    mStatus = access;
    const int accessFlags = access == 1 ? O_RDONLY : (access == 2 ? O_WRONLY : O_RDWR);
    const std::string os = osPath();
    // O_NONBLOCK keeps a pipe or device of that name from blocking; it is cleared below.
    const int fd = os.empty() ? -1 : ::open(os.c_str(), accessFlags | O_CLOEXEC | O_NONBLOCK);
    int error = KT_FileErrors::kSuccess;
    if (fd < 0) {
        error = os.empty() ? KT_FileErrors::kFileNotFound : KT_FileErrors::fromErrno(errno, os);
    } else {
        struct stat st { };
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            error = KT_FileErrors::kAccessDenied;
        } else {
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags >= 0)
                ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            mHandle = fd;
        }
    }
    if (error != KT_FileErrors::kSuccess)
        KT_FileErrors::showOpenErrorOnce(os, mode);
    return error;
}

int KT_File::close()
{
    if (mHandle < 0)
        return KT_FileErrors::kInvalidHandle;
    const int result = ::close(mHandle);
    mHandle = -1;
    return result == 0 ? KT_FileErrors::kSuccess : KT_FileErrors::fromErrno(errno);
}

int KT_File::read(void* buffer, int count, int& bytesRead)
{
    bytesRead = 0;
    if (mHandle < 0)
        return KT_FileErrors::kInvalidHandle;
    if (count < 0 || (buffer == nullptr && count > 0))
        return KT_FileErrors::kInvalidParameter;
    auto* target = static_cast<char*>(buffer);
    while (bytesRead < count) {
        const ssize_t n = ::read(mHandle, target + bytesRead, size_t(count - bytesRead));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return KT_FileErrors::fromErrno(errno);
        }
        if (n == 0)
            break; // end of file
        bytesRead += int(n);
    }
    return KT_FileErrors::kSuccess;
}

int KT_File::write(const void* data, int count, int& bytesWritten)
{
    bytesWritten = 0;
    if (mHandle < 0)
        return KT_FileErrors::kInvalidHandle;
    if (count < 0 || (data == nullptr && count > 0))
        return KT_FileErrors::kInvalidParameter;
    const auto* source = static_cast<const char*>(data);
    while (bytesWritten < count) {
        const ssize_t n = ::write(mHandle, source + bytesWritten, size_t(count - bytesWritten));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return KT_FileErrors::fromErrno(errno);
        }
        if (n == 0)
            return KT_FileErrors::kDiskFull;
        bytesWritten += int(n);
    }
    return KT_FileErrors::kSuccess;
}

int KT_File::seek(int64_t offset, int origin)
{
    if (mHandle < 0)
        return KT_FileErrors::kInvalidHandle;
    const int whence
        = origin == kFromEnd ? SEEK_END : (origin == kFromCurrent ? SEEK_CUR : SEEK_SET);
    if (::lseek(mHandle, off_t(offset), whence) < 0)
        return errno == EINVAL ? KT_FileErrors::kNegativeSeek : KT_FileErrors::fromErrno(errno);
    return KT_FileErrors::kSuccess;
}

int KT_File::tell(int64_t& position)
{
    position = 0;
    if (mHandle < 0)
        return KT_FileErrors::kInvalidHandle;
    const off_t at = ::lseek(mHandle, 0, SEEK_CUR);
    if (at < 0)
        return KT_FileErrors::fromErrno(errno);
    position = int64_t(at);
    return KT_FileErrors::kSuccess;
}

int KT_File::getSize(int64_t& size)
{
    size = 0;
    if (mHandle < 0)
        return KT_FileErrors::kInvalidHandle;
    struct stat st { };
    if (::fstat(mHandle, &st) != 0)
        return KT_FileErrors::fromErrno(errno);
    size = int64_t(st.st_size);
    return KT_FileErrors::kSuccess;
}

int KT_File::sync()
{
    if (mHandle < 0)
        return KT_FileErrors::kInvalidHandle;
    return ::fsync(mHandle) == 0 ? KT_FileErrors::kSuccess : KT_FileErrors::fromErrno(errno);
}

int KT_File::getDateModified()
{
    if (mDateModified != 0)
        return mDateModified;
    const std::string os = osPath();
    // Read access works for folders too; O_NONBLOCK keeps a pipe from blocking.
    const int fd = os.empty() ? -1 : ::open(os.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st { };
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        const int error
            = os.empty() ? KT_FileErrors::kFileNotFound : KT_FileErrors::fromErrno(errno, os);
        if (fd >= 0)
            ::close(fd);
        KT_STD::debugPrint("INVALID_HANDLE_VALUE: %d", error);
        mStatus = 0;
        mDateModified = 1;
        return mDateModified;
    }
    mStatus = 1;
    const std::time_t seconds = st.st_mtim.tv_sec;
    std::tm utc {};
    ::gmtime_r(&seconds, &utc);
    const int year = utc.tm_year + 1900;
    const int month = utc.tm_mon + 1;
    const int day = utc.tm_mday;
    mDateModified = year * 65536 + month * 256 + day;
    KT_STD::debugPrint("YMD %d %d %d \nmDateModified = [%d]", year, month, day, mDateModified);
    ::close(fd);
    return mDateModified;
}

bool KT_File::existsOnDisk()
{
    if (mDateModified == 0)
        getDateModified();
    return mStatus != 0;
}

bool KT_File::moveToRecycleBin()
{
    return KT_Platform::moveToTrash(osPath()) == 0;
}

bool KT_File::revealInExplorer()
{
    const std::string os = osPath();
    const KT_Platform::RevealResult result = KT_Platform::revealInFileBrowser(os);
    if (result == KT_Platform::RevealResult::ok)
        return true;
    // 666: no folder could be named for the path (missing or not a local absolute path).
    const int code = result == KT_Platform::RevealResult::notLocalOrMissing ? 666 : 1;
    KT_STD::debugPrint("Error %d revealing file %s", code, os.c_str());
    return false;
}
