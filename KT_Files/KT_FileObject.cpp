#include "KT_Files/KT_FileObject.h"

#include "KT_Files/KT_File.h"
#include "KT_Files/KT_FileErrors.h"
#include "KantilFrame/Base/KT_LogBudget.h"
#include "KantilFrame/Base/KT_STD.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool endsWithSeparator(const KT_String& text)
{
    const int n = text.isValid() ? text.length() : 0;
    return n > 0 && text.chars()[n - 1] == KT_FileObject::kSeparator;
}

KT_String joined(const KT_String& folder, const KT_String& name)
{
    KT_String full(folder);
    full.append(name);
    return full;
}

bool statEntry(const KT_String& path, struct stat& st)
{
    const std::string os = path.toUtf8();
    return !os.empty() && ::stat(os.c_str(), &st) == 0;
}

constexpr char kTemporaryMarker[] = ".zarn-tmp-";
/** Our temporaries this much older than now are left over from a write that never finished. */
constexpr time_t kStaleTemporarySeconds = 5 * 60;
/** Folder entries one clean-up looks at, and the log calls it may make. */
constexpr int kMaxEntriesScanned = 100000;
constexpr int32_t kCleanUpLogCalls = 20;

bool isDecimal(const std::string& text, size_t from, size_t to)
{
    if (to <= from || to - from > 10)
        return false;
    for (size_t i = from; i < to; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

/** Exactly the names `createReplacementFile` makes: ".<name>.zarn-tmp-<pid>-<count>". */
bool isOwnTemporaryName(const std::string& name)
{
    const size_t marker = name.rfind(kTemporaryMarker);
    if (name.size() < 2 || name[0] != '.' || marker == std::string::npos || marker < 2)
        return false;
    const size_t number = marker + sizeof(kTemporaryMarker) - 1;
    const size_t dash = name.find('-', number);
    return dash != std::string::npos && isDecimal(name, number, dash)
        && isDecimal(name, dash + 1, name.size());
}

/**
 * Removes our temporaries in the folder that a write killed half way left behind: regular files
 * of our exact naming pattern, last changed more than kStaleTemporarySeconds ago. A write under
 * way keeps changing its temporary, so it is never taken. Failures only leave the file.
 */
void removeStaleTemporaries(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const int fd = ::dirfd(dir);
    const time_t now = ::time(nullptr);
    KT_LogBudget budget(kCleanUpLogCalls, "Temporary file clean-up");
    for (int scanned = 0; scanned < kMaxEntriesScanned; ++scanned) {
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr)
            break;
        if (!isOwnTemporaryName(entry->d_name))
            continue;
        struct stat st { };
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || now - st.st_mtime <= kStaleTemporarySeconds)
            continue;
        if (::unlinkat(fd, entry->d_name, 0) == 0 && budget.allow())
            KT_STD::debugPrint("Removed the temporary file of an unfinished write: %s/%s",
                folder.c_str(), entry->d_name);
    }
    ::closedir(dir);
}

} // namespace

bool KT_isReplacementTemporaryName(const std::string& name)
{
    return name.size() > 1 && name[0] == '.' && name.find(kTemporaryMarker) != std::string::npos;
}

bool KT_isUnsafeChildName(const KT_String& name)
{
    if (!name.isValid() || name.isEmpty())
        return true;
    const std::u16string text = name.toWString();
    size_t start = 0;
    while (start <= text.size()) {
        size_t stop = text.find(u'/', start);
        if (stop == std::u16string::npos)
            stop = text.size();
        const std::u16string segment = text.substr(start, stop - start);
        if (segment == u"." || segment == u"..")
            return true;
        start = stop + 1;
    }
    return false;
}

KT_FileObject::KT_FileObject(const KT_String& path, int kind)
    : mPath(path.isValid() ? path : KT_String())
    , mKind(kind)
{
    if (kind == kKindDirectory && !mPath.isEmpty() && !endsWithSeparator(mPath))
        mPath.appendChar(kSeparator);
}

KT_FileObject::KT_FileObject(const std::u16string& path, int kind)
    : KT_FileObject(KT_String(path), kind)
{
}

KT_FileObject::KT_FileObject(int kind)
    : mKind(kind)
{
}

KT_FileObject::~KT_FileObject() = default;

const char* KT_FileObject::getTypeName()
{
    return getKind() == kKindDirectory ? "Directory" : "File";
}

int KT_FileObject::getKind()
{
    if (mKind != kKindUnknown)
        return mKind;
    struct stat st { };
    if (!statEntry(mPath, st))
        return kKindUnknown; // not cached: a later call asks again
    mKind = S_ISDIR(st.st_mode) ? kKindDirectory : kKindFile;
    return mKind;
}

void KT_FileObject::getName(KT_String& out) const
{
    const int n = mPath.isValid() ? mPath.length() : 0;
    const int separator = n >= 2 ? mPath.findLastFrom(kSeparator, n - 2) : -1;
    KT_String name;
    name.appendSubstring(mPath.isValid() ? mPath : KT_String(), separator + 1, n - separator - 1);
    if (mKind == kKindDirectory && endsWithSeparator(name)) {
        KT_String trimmed;
        trimmed.appendSubstring(name, 0, name.length() - 1);
        name = std::move(trimmed);
    }
    out = std::move(name);
}

void KT_FileObject::getPath(KT_String& out) const
{
    out = mPath;
}

std::u16string KT_FileObject::getPathWide() const
{
    return mPath.toWString();
}

std::string KT_FileObject::getPathUtf8() const
{
    return mPath.toUtf8();
}

void KT_FileObject::setPath(const KT_String& path)
{
    mPath = path.isValid() ? path : KT_String();
}

int KT_FileObject::getParentPath(KT_String& out) const
{
    const int n = mPath.isValid() ? mPath.length() : 0;
    const int separator = n >= 2 ? mPath.findLastFrom(kSeparator, n - 2) : -1;
    if (separator < 0)
        return KT_FileErrors::kSuccess;
    KT_String parent;
    parent.appendSubstring(mPath, 0, separator + 1);
    out = std::move(parent);
    return KT_FileErrors::kSuccess;
}

bool KT_FileObject::ensureTrailingSeparator()
{
    if (mPath.isEmpty())
        return false;
    if (!endsWithSeparator(mPath))
        mPath.appendChar(kSeparator);
    return true;
}

int KT_FileObject::enterParent()
{
    if (!ensureTrailingSeparator())
        return KT_FileErrors::kPathNotFound;
    const int n = mPath.length();
    if (n < 2 || mPath.findLastFrom(kSeparator, n - 2) < 0)
        return KT_FileErrors::kPathNotFound;
    KT_String parent;
    getParentPath(parent);
    mPath = std::move(parent);
    return KT_FileErrors::kSuccess;
}

bool KT_FileObject::findChild(const KT_String& name, bool* isDirectory)
{
    if (isDirectory != nullptr)
        *isDirectory = false;
    KT_FileObject folder(*this);
    if (!folder.ensureTrailingSeparator() || KT_isUnsafeChildName(name))
        return false;
    const KT_String full = joined(folder.mPath, name);
    struct stat st { };
    if (statEntry(full, st)) {
        if (isDirectory != nullptr)
            *isDirectory = S_ISDIR(st.st_mode);
        return true;
    }
    const std::u16string text = name.toWString();
    if (text.find(u'.') != std::u16string::npos)
        return false;
    KT_String shortcut(full);
    shortcut.appendNarrow(".lnk");
    return statEntry(shortcut, st); // a shortcut counts as a file
}

int KT_FileObject::createSubDirectory(const KT_String& name)
{
    if (!ensureTrailingSeparator())
        return KT_FileErrors::kPathNotFound;
    if (KT_isUnsafeChildName(name))
        return KT_FileErrors::kInvalidName;
    const std::string full = joined(mPath, name).toUtf8();
    if (::mkdir(full.c_str(), 0755) == 0)
        return KT_FileErrors::kSuccess;
    const int error = errno;
    return error == EEXIST ? KT_FileErrors::kAlreadyExists : KT_FileErrors::fromErrno(error, full);
}

int KT_FileObject::enterSubDirectory(const KT_String& name, bool create)
{
    if (!ensureTrailingSeparator())
        return KT_FileErrors::kPathNotFound;
    if (KT_isUnsafeChildName(name))
        return KT_FileErrors::kInvalidName;
    bool isDirectory = false;
    if (findChild(name, &isDirectory)) {
        if (!isDirectory)
            return KT_FileErrors::kFileExists;
        mPath.append(name);
        if (!endsWithSeparator(mPath))
            mPath.appendChar(kSeparator);
        return KT_FileErrors::kSuccess;
    }
    return create ? createAndEnterSubDirectory(name) : KT_FileErrors::kFileNotFound;
}

int KT_FileObject::createAndEnterSubDirectory(const KT_String& name)
{
    const int error = createSubDirectory(name);
    // Another instance may have made the folder at the same moment: entering it is still right.
    if (error != KT_FileErrors::kSuccess && error != KT_FileErrors::kAlreadyExists)
        return error;
    return enterSubDirectory(name, false);
}

int KT_FileObject::createFile(const KT_String& name, KT_File& out, bool always)
{
    if (!ensureTrailingSeparator())
        return KT_FileErrors::kPathNotFound;
    if (KT_isUnsafeChildName(name))
        return KT_FileErrors::kInvalidName;
    const KT_String full = joined(mPath, name);
    const std::string os = full.toUtf8();
    // O_NONBLOCK: a pipe of that name must fail instead of waiting for a reader.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (always ? O_TRUNC : O_EXCL);
    const int fd = ::open(os.c_str(), flags, 0644);
    if (fd < 0) {
        KT_FileErrors::showCreateErrorOnce(os);
        return KT_FileErrors::kAccessDenied;
    }
    ::close(fd);
    out.setPath(full);
    return KT_FileErrors::kSuccess;
}

int KT_FileObject::createReplacementFile(
    const KT_String& name, KT_File& temporary, KT_String& target)
{
    if (!ensureTrailingSeparator())
        return KT_FileErrors::kPathNotFound;
    if (KT_isUnsafeChildName(name))
        return KT_FileErrors::kInvalidName;
    const std::string full = joined(mPath, name).toUtf8();
    std::string finalTarget = full;
    struct stat st { };
    if (::lstat(full.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(full.c_str(), resolved) != nullptr)
            finalTarget = resolved;
    }
    mode_t mode = 0644;
    bool refused = false;
    if (::stat(finalTarget.c_str(), &st) == 0) {
        refused = S_ISDIR(st.st_mode);
        mode = st.st_mode & 07777;
    }
    const size_t slash = finalTarget.find_last_of('/');
    const std::string folder
        = slash == std::string::npos ? std::string(".") : finalTarget.substr(0, slash);
    const std::string base = finalTarget.substr(slash == std::string::npos ? 0 : slash + 1);
    if (!refused)
        removeStaleTemporaries(folder);
    static std::atomic<unsigned> counter { 0 };
    for (int attempt = 0; attempt < 100 && !refused; ++attempt) {
        const std::string candidate = folder + "/." + base + kTemporaryMarker
            + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        ::fchmod(fd, mode);
        ::close(fd);
        temporary.setPath(KT_String(candidate));
        target = KT_String(finalTarget);
        return KT_FileErrors::kSuccess;
    }
    KT_FileErrors::showCreateErrorOnce(full);
    return KT_FileErrors::kAccessDenied;
}

int KT_FileObject::getFile(const KT_String& name, KT_File& out, bool create)
{
    if (!ensureTrailingSeparator())
        return KT_FileErrors::kPathNotFound;
    bool isDirectory = false;
    if (findChild(name, &isDirectory)) {
        if (isDirectory)
            return KT_FileErrors::kFileNotFound;
        out.setPath(joined(mPath, name));
        return KT_FileErrors::kSuccess;
    }
    return create ? createFile(name, out, false) : KT_FileErrors::kFileNotFound;
}

KT_Directory::KT_Directory()
    : KT_FileObject(kKindDirectory)
{
}

KT_Directory::KT_Directory(const KT_String& path)
    : KT_FileObject(path, kKindDirectory)
{
}

KT_Directory::KT_Directory(const std::u16string& path)
    : KT_FileObject(path, kKindDirectory)
{
}

KT_Directory::KT_Directory(const std::string& path)
    : KT_FileObject(KT_String(path), kKindDirectory)
{
}
