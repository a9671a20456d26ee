// The graphic store's image folders: every PNG file of the skin's image folders becomes an image
// graphic of the graphic list; the "Animations" and "Stickers" folders give film strips.
//
// Which files are taken depends on the folder they lie in, never on what was listed before: each
// folder is accepted or not on its own, and its entries are taken in name order.

#include "KT_Editor/ViewMan/KT_GraphicStore.h"

#include "KT_Editor/Drawing/KT_AGG_Graphic.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

/** The graphic categories of the film-strip folders. */
constexpr int32_t kImagesAnimationsCategory = 4;
constexpr int32_t kImagesStickersCategory = 6;

struct ImageFolderEntry {
    std::string name;
    bool folder;
};

bool imageFileName(const std::string& name)
{
    return name.size() >= 5 && name.compare(name.size() - 4, 4, ".png") == 0;
}

} // namespace

std::string KT_GraphicStore::getSkinFolderName() const
{
    const std::string& skinName = mOwner.skin().getSkinName();
    if (skinName.empty())
        return mOwner.getProductName();
    std::string name = KT_SkinLoader::fileNamePart(skinName.c_str());
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
        name.resize(name.size() - 4);
    return name;
}

KT_AGG_Graphic* KT_GraphicStore::createFromFile(
    const char* path, const char* fileName, int32_t themeId)
{
    if (path == nullptr || std::strlen(path) >= KT_AGG_Graphic::kPathBytes) {
        KT_STD::debugPrint("KT_GraphicStore::createFromFile: path refused (at most %d bytes)",
            int(KT_AGG_Graphic::kPathBytes - 1));
        return nullptr;
    }
    if (!KT_PngGraphic::fileNameFits(fileName))
        return nullptr;
    return new KT_AGG_Graphic(&mOwner, path, fileName, themeId);
}

void KT_GraphicStore::loadStickerFolders(const char* folder, int32_t themeId)
{
    std::string root = folder != nullptr ? folder : mOwner.getFolder(KT_ViewMan::kImages);
    if (root.empty())
        return;
    if (root.back() != '/')
        root += '/';
    std::error_code error;
    if (!std::filesystem::is_directory(root, error))
        return;
    int32_t filesLeft = kImageScanFiles;
    scanImageFolder(root, "root", 1, true, nullptr, themeId, filesLeft);
}

void KT_GraphicStore::scanImageFolder(const std::string& folder, const std::string& name,
    int32_t depth, bool accept, KT_MultiFrameGraphic* strip, int32_t themeId, int32_t& filesLeft)
{
    if (depth > kImageScanDepth) {
        KT_STD::debugPrint(
            "image folder %s skipped: deeper than %d", folder.c_str(), int(kImageScanDepth));
        return;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    if (error)
        return;
    std::vector<ImageFolderEntry> entries;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        if (entries.size() >= size_t(kImageScanEntries)) {
            KT_STD::debugPrint("image folder %s: only its first %d entries are read",
                folder.c_str(), int(kImageScanEntries));
            break;
        }
        std::error_code statusError;
        const fs::file_status status = it->symlink_status(statusError);
        std::string entryName = it->path().filename().string();
        // Two characters or fewer: "." and ".." and nothing an image or a skin is named.
        if (statusError || entryName.size() <= 2 || fs::is_symlink(status))
            continue;
        if (fs::is_directory(status) || fs::is_regular_file(status))
            entries.push_back({ std::move(entryName), fs::is_directory(status) });
    }
    std::sort(entries.begin(), entries.end(),
        [](const ImageFolderEntry& a, const ImageFolderEntry& b) { return a.name < b.name; });

    const bool stripFolder = depth == 2 && (name == "Animations" || name == "Stickers");
    const std::string skin = depth == 2 && !stripFolder ? getSkinFolderName() : std::string();
    for (const ImageFolderEntry& entry : entries) {
        const std::string path = folder + entry.name;
        if (path.size() + 1 >= KT_AGG_Graphic::kPathBytes) {
            KT_STD::debugPrint("image path %s skipped: too long", path.c_str());
            continue;
        }
        if (entry.folder) {
            KT_MultiFrameGraphic* childStrip = nullptr;
            bool childAccept = true;
            if (stripFolder) {
                childStrip = new KT_MultiFrameGraphic(&mOwner, themeId);
                add(childStrip);
                childStrip->setName(entry.name.c_str());
                childStrip->setPathIndex(
                    name == "Animations" ? kImagesAnimationsCategory : kImagesStickersCategory);
            } else if (depth == 2 && entry.name != skin) {
                childAccept = false; // another skin's images
            }
            scanImageFolder(
                path + '/', entry.name, depth + 1, childAccept, childStrip, themeId, filesLeft);
            continue;
        }
        if (!accept || !imageFileName(entry.name))
            continue;
        if (filesLeft <= 0) {
            if (filesLeft == 0)
                KT_STD::debugPrint(
                    "image folders: only the first %d images are taken", int(kImageScanFiles));
            filesLeft = -1;
            return;
        }
        --filesLeft;
        KT_AGG_Graphic* graphic = createFromFile(path.c_str(), entry.name.c_str(), themeId);
        if (graphic == nullptr)
            continue;
        if (depth == 3 && strip != nullptr)
            strip->addChild(graphic);
        else
            add(graphic);
    }
}
