#include "KT_Files/KT_PlatformFilesystem.h"

#include "KT_Files/KT_File.h"
#include "KT_Files/KT_FileObject.h"
#include "KT_Files/KT_VirtualFile_KTFile.h"

#include <filesystem>

namespace {

bool leavesRoot(const path& p)
{
    for (path::iterator it = p.begin(), stop = p.end(); it != stop; ++it) {
        if ((*it).text() == u"..")
            return true;
    }
    return false;
}

} // namespace

KT_PlatformFilesystem::KT_PlatformFilesystem(const char* root)
    : mRoot(root)
{
}

KT_PlatformFilesystem::KT_PlatformFilesystem(const std::string& root)
    : mRoot(root)
{
}

KT_PlatformFilesystem::KT_PlatformFilesystem(const char16_t* root)
    : mRoot(root)
{
}

KT_PlatformFilesystem::KT_PlatformFilesystem(const std::u16string& root)
    : mRoot(root)
{
}

KT_PlatformFilesystem::KT_PlatformFilesystem(const KT_String& root)
    : mRoot(root)
{
}

bool KT_PlatformFilesystem::locate(
    const path& p, std::string& folder, std::string& name, std::string& full) const
{
    if (mRoot.empty() || leavesRoot(p))
        return false;
    const path whole = mRoot / p;
    full = whole.utf8('/');
    const path last = whole.filename();
    if (last.text() == u"\\") { // the file system's root is "/" itself
        folder.assign(1, '/');
        name.clear();
        return true;
    }
    folder = whole.parent_path().utf8('/');
    name = last.utf8('/');
    return !name.empty();
}

bool KT_PlatformFilesystem::lookUp(const path& p, bool* isDirectory) const
{
    std::string folder, name, full;
    if (!locate(p, folder, name, full))
        return false;
    if (name.empty()) {
        if (isDirectory != nullptr)
            *isDirectory = true;
        return true;
    }
    KT_Directory directory(folder);
    return directory.findChild(KT_String(name), isDirectory);
}

bool KT_PlatformFilesystem::existsImpl(const path& p)
{
    return lookUp(p, nullptr);
}

bool KT_PlatformFilesystem::isDirectoryImpl(const path& p)
{
    bool isDirectory = false;
    return lookUp(p, &isDirectory) && isDirectory;
}

void KT_PlatformFilesystem::listImpl(const path& p, std::vector<path>& out)
{
    if (mRoot.empty() || leavesRoot(p))
        return;
    namespace fs = std::filesystem;
    const std::string rootText = mRoot.utf8('/');
    const std::string prefix = rootText == "/" ? rootText : rootText + "/";
    std::error_code ec;
    fs::directory_iterator it(fs::path((mRoot / p).utf8('/')), ec);
    if (ec)
        return; // a missing or unreadable folder lists nothing
    for (const fs::directory_iterator stop; it != stop; it.increment(ec)) {
        if (ec)
            break;
        const std::string entry = it->path().string();
        if (KT_isReplacementTemporaryName(it->path().filename().string()))
            continue; // a file being written is not there yet
        out.push_back(
            path(entry.compare(0, prefix.size(), prefix) == 0 ? entry.substr(prefix.size())
                                                              : it->path().filename().string()));
    }
}

void KT_PlatformFilesystem::openImpl(const path& p, std::shared_ptr<KT_VirtualFile>& out, int mode)
{
    std::string folder, name, full;
    if (!locate(p, folder, name, full) || name.empty())
        return;
    KT_Directory directory(folder);
    if (mode != kRead) {
        KT_File temporary;
        KT_String target;
        if (directory.createReplacementFile(KT_String(name), temporary, target) != 0) {
            KT_STD::debugPrint("Failed to create file %s", full.c_str());
            return;
        }
        out = std::make_shared<KT_VirtualFile_KTFile>(
            temporary, KT_VirtualFile_KTFile::kModeReadWrite, false, target);
        return;
    }
    KT_File file;
    if (directory.getFile(KT_String(name), file, false) != 0) {
        KT_STD::debugPrint("Failed to open file %s", full.c_str());
        return;
    }
    out = std::make_shared<KT_VirtualFile_KTFile>(file, KT_VirtualFile_KTFile::kModeRead, false);
}
