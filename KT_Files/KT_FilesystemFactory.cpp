#include "KT_Files/KT_FilesystemFactory.h"

#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_PlatformFilesystem.h"
#include "KantilFrame/Base/KT_STD.h"

#include <filesystem>

bool KT_isSvnPath(const path& p)
{
    return p.filename() == path(".svn");
}

KT_FilesystemFactory::~KT_FilesystemFactory() = default;

KT_String KT_FilesystemFactory::getPresetFolder(const char* product, const char* subProduct)
{
    KT_Directory folder;
    int error = 0;
    KT_DirectoryManager::getFolder(error, folder, KT_DirectoryManager::kFolderPresets, 2,
        KT_DirectoryManager::kMakerName, product, subProduct);
    return error == 0 ? folder.getPathRef() : KT_String();
}

KT_String KT_FilesystemFactory::getSupportFolder(const char* name)
{
    KT_Directory folder;
    int error = 0;
    KT_DirectoryManager::getFolder(error, folder, KT_DirectoryManager::kFolderSupport, 2,
        KT_DirectoryManager::kMakerName, name, nullptr);
    if (error != 0)
        KT_STD::debugPrint("File Error in file %s line %d", "KT_Files/KT_FilesystemFactory", 159);
    return folder.getPathRef();
}

KT_String KT_FilesystemFactory::getDataFolder(const char* name)
{
    KT_Directory folder;
    int error = 0;
    KT_DirectoryManager::getFolder(error, folder, KT_DirectoryManager::kFolderData, 2,
        KT_DirectoryManager::kMakerName, name, nullptr);
    return error == 0 ? folder.getPathRef() : KT_String();
}

std::shared_ptr<KT_Filesystem> KT_FilesystemFactory::createFilesystem(
    const char* product, const char* subProduct)
{
    std::shared_ptr<KT_Filesystem> filesystem = KT_Filesystem::create();
    filesystem->addFilter(&KT_isSvnPath);

    filesystem->mount(
        "/module-patches", std::make_shared<KT_PlatformFilesystem>(getSupportFolder(product)));

    std::shared_ptr<KT_Filesystem> presets
        = std::make_shared<KT_PlatformFilesystem>(getPresetFolder(product, subProduct));
    bool usable = presets->exists(path());
    if (usable && !presets->exists(path("MIDI Programs"))) {
        const auto& root = static_cast<KT_PlatformFilesystem&>(*presets).getRoot();
        std::error_code ec;
        std::filesystem::create_directory(
            std::filesystem::path((root / path("MIDI Programs")).utf8('/')), ec);
        usable = !ec;
    }
    filesystem->mount("/patches", usable ? presets : KT_Filesystem::create());

    filesystem->mount(
        "/support", std::make_shared<KT_PlatformFilesystem>(getSupportFolder(subProduct)));
    filesystem->mount("/data", std::make_shared<KT_PlatformFilesystem>(getDataFolder(subProduct)));
    return filesystem;
}
