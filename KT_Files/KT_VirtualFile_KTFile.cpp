#include "KT_Files/KT_VirtualFile_KTFile.h"

#include "KT_Files/KT_FileErrors.h"
#include "KantilFrame/Base/KT_STD.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>
#include <vector>

namespace {

/**
 * Makes the rename of a replaced file durable: until its folder is synced, a power loss can
 * lose the folder entry (and with it the new file and the old one). A failure is logged only:
 * the file itself is written and in place.
 */
void syncFolderOf(const std::string& file)
{
    const size_t slash = file.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
        : slash == 0                                      ? std::string("/")
                                                          : file.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        KT_STD::debugPrint(
            "Could not open folder %s to sync it: %s", folder.c_str(), std::strerror(errno));
        return;
    }
    if (::fsync(fd) != 0)
        KT_STD::debugPrint("Could not sync folder %s: %s", folder.c_str(), std::strerror(errno));
    ::close(fd);
}

} // namespace

KT_VirtualFile_KTFile::KT_VirtualFile_KTFile(
    const KT_File& file, int mode, bool failed, const KT_String& replaceTarget)
    : KT_File(file)
    , mMode(mode)
    , mError(failed)
    , mReplaceTarget(replaceTarget.isValid() ? replaceTarget : KT_String())
{
    if (!mError && KT_File::open(mode) != KT_FileErrors::kSuccess)
        mError = true;
    seek(0, kFromStart);
}

KT_VirtualFile_KTFile::~KT_VirtualFile_KTFile()
{
    commit();
    KT_File::close();
}

int64_t KT_VirtualFile_KTFile::getSize()
{
    if (mError)
        return 0;
    int64_t size = 0;
    if (KT_File::getSize(size) != KT_FileErrors::kSuccess) {
        mError = true;
        return 0;
    }
    return size;
}

int KT_VirtualFile_KTFile::getDateModified(int which)
{
    if (mError || which != 0)
        return 0;
    return KT_File::getDateModified();
}

bool KT_VirtualFile_KTFile::seek(int64_t offset, int origin)
{
    if (mError)
        return true;
    if (KT_File::seek(offset, origin) != KT_FileErrors::kSuccess) {
        mError = true;
        return true;
    }
    return false;
}

int64_t KT_VirtualFile_KTFile::tell()
{
    if (mError)
        return 0;
    int64_t position = 0;
    if (KT_File::tell(position) != KT_FileErrors::kSuccess) {
        mError = true;
        return 0;
    }
    return position;
}

int KT_VirtualFile_KTFile::write(const void* data, int count)
{
    if (mError)
        return 0;
    int written = 0;
    if (KT_File::write(data, count, written) != KT_FileErrors::kSuccess)
        mError = true;
    // The next getContentBuffer reads the file again.
    mContent.reset();
    mContentSize = 0;
    return written;
}

char* KT_VirtualFile_KTFile::getContentBuffer()
{
    if (mError)
        return nullptr;
    if (mContent)
        return mContent.get();
    const int64_t size = getSize();
    if (mError)
        return nullptr;
    if (size > kMaxContentBytes) {
        KT_STD::debugPrint(
            "File too large to load (%d MB): %s", int(size >> 20), getPathUtf8().c_str());
        mError = true;
        return nullptr;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size_t(size) + 1]());
    if (!buffer) {
        mError = true;
        return nullptr;
    }
    int bytesRead = 0;
    if (KT_File::read(buffer.get(), int(size), bytesRead) != KT_FileErrors::kSuccess) {
        mError = true;
        return nullptr;
    }
    mContent = std::move(buffer);
    mContentSize = size;
    return mContent.get();
}

int64_t KT_VirtualFile_KTFile::getContentSize()
{
    return mContent ? mContentSize : 0;
}

bool KT_VirtualFile_KTFile::canRead()
{
    if (mError || mMode == kModeWrite)
        return false;
    getContentBuffer();
    return !mError;
}

bool KT_VirtualFile_KTFile::canWrite()
{
    if (mError || mMode == kModeRead)
        return false;
    // The probe writes the file's own bytes back. It reads them afresh from the start, so that
    // a buffer taken from a later position can never overwrite the file's beginning.
    const int64_t position = tell();
    const int64_t size = getSize();
    if (mError)
        return false;
    if (size > kMaxContentBytes) {
        mError = true;
        return false;
    }
    std::vector<char> bytes(size_t(size) + 1);
    int bytesRead = 0;
    int bytesWritten = 0;
    bool ok = !seek(0, kFromStart)
        && KT_File::read(bytes.data(), int(size), bytesRead) == KT_FileErrors::kSuccess
        && bytesRead == int(size) && !seek(0, kFromStart)
        && KT_File::write(bytes.data(), int(size), bytesWritten) == KT_FileErrors::kSuccess
        && bytesWritten == int(size);
    ok = !seek(position, kFromStart) && ok;
    ok = ok && getSize() == size && !mError;
    if (!ok)
        mError = true;
    return ok;
}

bool KT_VirtualFile_KTFile::commit()
{
    if (mReplaceTarget.isEmpty() || mCommitted)
        return !mError;
    mCommitted = true;
    const std::string temporary = getPathUtf8();
    const std::string target = mReplaceTarget.toUtf8();
    if (!mError && KT_File::sync() != KT_FileErrors::kSuccess)
        mError = true;
    if (KT_File::close() != KT_FileErrors::kSuccess)
        mError = true;
    if (!mError && std::rename(temporary.c_str(), target.c_str()) != 0)
        mError = true;
    if (!mError)
        syncFolderOf(target);
    if (mError) {
        ::unlink(temporary.c_str());
        KT_STD::debugPrint("Failed to write file %s", target.c_str());
    }
    return !mError;
}
