#include "KT_Files/KT_FileErrors.h"

#include "KT_Files/KT_MessageBox.h"
#include "KT_Files/KT_String.h"
#include "KantilFrame/Base/KT_Print.h"

#include <atomic>
#include <cerrno>
#include <sys/stat.h>

namespace KT_FileErrors {

const char* const kFaqAddress = "https://www.k-vz.com/faq";

namespace {

// Set at load; the first box of each kind clears its flag for good.
std::atomic<bool> gMayShowCreateBox { true };
std::atomic<bool> gMayShowOpenBox { true };

bool folderOfExists(const std::string& fullPath)
{
    const size_t slash = fullPath.find_last_of('/');
    if (slash == std::string::npos)
        return true; // relative to the working folder, which exists
    const std::string folder = slash == 0 ? std::string("/") : fullPath.substr(0, slash);
    struct stat st { };
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

int fromErrno(int errnoValue, const std::string& contextPath)
{
    switch (errnoValue) {
    case 0:
        return kSuccess;
    case ENOENT:
        return contextPath.empty() || folderOfExists(contextPath) ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
        return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
        return kAccessDenied;
    case EROFS:
        return kWriteProtect;
    case EEXIST:
        return kFileExists;
    case ENOTEMPTY:
        return kDirNotEmpty;
    case ENAMETOOLONG:
        return kFileNameTooLong;
    case EMFILE:
    case ENFILE:
        return kTooManyOpenFiles;
    case ENOMEM:
        return kNotEnoughMemory;
    case EBADF:
        return kInvalidHandle;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
        return kSharingViolation;
    case ENOSPC:
    case EDQUOT:
        return kDiskFull;
    case EFBIG:
        return kFileTooLarge;
    case EXDEV:
        return kNotSameDevice;
    case ELOOP:
        return kCantResolveFileName;
    case EINVAL:
    case EOVERFLOW:
    case ESPIPE:
        return kInvalidParameter;
    case ENOTSUP:
        return kNotSupported;
    case EIO:
        return kReadFault;
    default:
        return kGeneralFailure;
    }
}

bool showCreateErrorOnce(const std::string& fullPath)
{
    if (!gMayShowCreateBox.exchange(false))
        return false;
    const KT_String pathText(fullPath);
    char text[512];
    KT_STD::sprintv(text,
        "file couldn't be created to %S - this is most likely a problem with file "
        "permissions.Check out the FAQ section on %s to solve file permisson issues.",
        &pathText, kFaqAddress);
    KT_MessageBox::showError("k-vz Error 1", text);
    return true;
}

bool showOpenErrorOnce(const std::string& fullPath, int mode)
{
    if (!gMayShowOpenBox.exchange(false))
        return false;
    const KT_String pathText(fullPath);
    char text[512];
    if (mode != 0)
        KT_STD::sprintv(text,
            "file couldn't be written to %S - this is a problem with file permissions. Check "
            "out the FAQ section on %s to solve file permisson issues.",
            &pathText, kFaqAddress);
    else
        KT_STD::sprintv(text,
            "file couldn't be opened %S - this is a problem with file permissions. Check out "
            "the FAQ section on %s to solve file permisson issues.",
            &pathText, kFaqAddress);
    KT_MessageBox::showError("k-vz Error 3", text);
    return true;
}

void resetMessageBoxFlagsForTesting()
{
    gMayShowCreateBox = true;
    gMayShowOpenBox = true;
}

} // namespace KT_FileErrors
