#include "KT_Files/KT_DirectoryIterator.h"

#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_File.h"

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

KT_DirectoryIterator::KT_DirectoryIterator(KT_FileObject* folder, Filter filter)
    : mFilter(std::move(filter))
    , mFolder(folder)
{
}

KT_DirectoryIterator::~KT_DirectoryIterator()
{
    if (mSearch != nullptr)
        ::closedir(static_cast<DIR*>(mSearch));
}

std::unique_ptr<KT_FileObject> KT_DirectoryIterator::next()
{
    if (mFolder == nullptr)
        return nullptr;
    std::string folder = mFolder->getPathUtf8();
    if (folder.empty())
        return nullptr;
    if (folder.back() != '/')
        folder.push_back('/');
    if (!mStarted) {
        mStarted = true;
        mSearch = ::opendir(folder.c_str());
    }
    if (mSearch == nullptr)
        return nullptr;

    static constexpr char kShortcutSuffix[] = ".lnk";
    static constexpr size_t kSuffixLength = sizeof(kShortcutSuffix) - 1;
    while (const dirent* entry = ::readdir(static_cast<DIR*>(mSearch))) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string full = folder + name;
        struct stat st { };
        const bool isDirectory = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);

        std::unique_ptr<KT_FileObject> object;
        if (!isDirectory && name.size() > kSuffixLength
            && name.compare(name.size() - kSuffixLength, kSuffixLength, kShortcutSuffix) == 0) {
            std::string target;
            if (full.size() <= KT_DirectoryManager::kMaxLinkPathBytes
                && KT_DirectoryManager::resolveLink(full, target))
                object = std::make_unique<KT_Directory>(target);
        }
        if (!object) {
            if (isDirectory)
                object = std::make_unique<KT_Directory>(full);
            else
                object = std::make_unique<KT_File>(full);
        }
        if (!mFilter || mFilter(object.get()))
            return object;
    }
    return nullptr;
}
