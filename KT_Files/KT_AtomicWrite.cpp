#include "KT_Files/KT_AtomicWrite.h"

#include "KT_Files/KT_File.h"
#include "KT_Files/KT_FileErrors.h"
#include "KT_Files/KT_FileObject.h"
#include "KT_Files/KT_String.h"
#include "KT_Files/KT_VirtualFile_KTFile.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

bool KT_readFileContent(const std::filesystem::path& file, size_t limit, std::string& out)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st { };
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        errno = EISDIR;
        ok = false;
    }
    out.clear();
    // The size can change while reading: read to the end, never past the limit.
    char buffer[1 << 16];
    while (ok) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
        } else if (got == 0) {
            break;
        } else if (out.size() + size_t(got) > limit) {
            errno = EFBIG;
            ok = false;
        } else {
            out.append(buffer, size_t(got));
        }
    }
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return ok;
}

bool KT_replaceFileContent(const std::filesystem::path& file, std::string_view bytes)
{
    const std::string full = file.string();
    const std::filesystem::path parent = file.parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    const std::string name = file.filename().string();
    if (name.empty() || name == "." || name == "..") {
        KT_STD::debugPrint("Error: can't write %s: not a file name", full.c_str());
        return false;
    }
    KT_Directory directory(folder);
    KT_File temporary;
    KT_String target;
    if (directory.createReplacementFile(KT_String(name), temporary, target)
        != KT_FileErrors::kSuccess) {
        KT_STD::debugPrint("Error: can't write %s: no temporary file beside it", full.c_str());
        return false;
    }
    // The project's replacing file: commit syncs, renames over the target and syncs the folder,
    // or removes the temporary when anything failed.
    KT_VirtualFile_KTFile out(temporary, KT_VirtualFile_KTFile::kModeReadWrite, false, target);
    bool ok = !out.hasError();
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const int chunk = int(std::min<size_t>(bytes.size() - done, size_t(1) << 30));
        ok = out.write(bytes.data() + done, chunk) == chunk && !out.hasError();
        done += size_t(chunk);
    }
    if (!ok)
        out.markFailed();
    const bool committed = out.commit();
    if (!ok || !committed) {
        KT_STD::debugPrint("Error: can't write %s", full.c_str());
        return false;
    }
    return true;
}
