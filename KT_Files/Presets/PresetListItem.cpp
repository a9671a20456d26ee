#include "KT_Files/Presets/PresetListItem.h"

#include "KT_Files/KT_File.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>

namespace {

/** The marker shown after the name of a preset of a foreign format; the suffix itself for an
 *  unknown one. */
std::string formatMarker(const std::string& suffix)
{
    if (suffix == ".aupreset")
        return " (AU)";
    if (suffix == ".vstpreset")
        return " (VST3)";
    if (suffix == ".fxp")
        return " (VST)";
    if (suffix == ".nksf")
        return " (NKS)";
    return suffix;
}

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

} // namespace

std::filesystem::path presetPathFromUtf8(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string presetPathToUtf8(const std::filesystem::path& file)
{
    const std::u8string text = file.u8string();
    return std::string(text.begin(), text.end());
}

bool lessAsciiNoCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(lowerAscii(x))
            < static_cast<unsigned char>(lowerAscii(y));
    });
}

void sortPresetListByDisplayName(PresetList& list)
{
    std::stable_sort(
        list.begin(), list.end(), [](const PresetListItem& a, const PresetListItem& b) {
            return lessAsciiNoCase(a.getDisplayName(), b.getDisplayName());
        });
}

PresetListItem::PresetListItem(PresetDescription description, PresetFolder* folder)
    : PresetListItem(std::make_unique<PresetDescription>(std::move(description)), folder)
{
}

PresetListItem::PresetListItem(std::unique_ptr<PresetDescription> description, PresetFolder* folder)
    : mDesc(std::move(description))
    , mFolder(folder)
{
    KT_ASSERT(mDesc, "mDesc");
    KT_ASSERT(
        static_cast<int>(mDesc->mFavourite) < 1000, "static_cast<int>(mDesc->mFavourite) < 1000");
    updateDisplayName();
}

PresetListItem::PresetListItem(
    int64_t index, const std::filesystem::path& file, const path& treePath, PresetFolder* folder)
    : mDesc(std::make_unique<PresetDescription>())
    , mFolder(folder)
{
    mDesc->mPresetID = index;
    mDesc->mName = presetPathToUtf8(file.stem());
    mDesc->mSuffix = presetPathToUtf8(file.extension());
    mDesc->mFolderPath = file.parent_path();
    mDesc->mTreePath = treePath;
    mDesc->mFavourite = -1;
    updateDisplayName();
}

PresetListItem::PresetListItem(PresetListItem&& other) noexcept
    : mDesc(std::move(other.mDesc))
    , mDisplayName(other.mDisplayName)
    , mFolder(other.mFolder)
{
    other.mFolder = nullptr;
}

PresetListItem& PresetListItem::operator=(PresetListItem&& other) noexcept
{
    if (this != &other) {
        mDesc = std::move(other.mDesc);
        mDisplayName = other.mDisplayName;
        mFolder = other.mFolder;
        other.mFolder = nullptr;
    }
    return *this;
}

PresetListItem::~PresetListItem() = default;

void PresetListItem::updateDisplayName()
{
    const PresetDescription& d = desc();
    if (d.mSuffix == ".vzp" || d.mSuffix == ".tun")
        mDisplayName.clear();
    else
        mDisplayName = d.mName + formatMarker(d.mSuffix);
}

const std::string& PresetListItem::getDisplayName() const
{
    return mDisplayName.empty() ? desc().mName : mDisplayName;
}

const std::string& PresetListItem::getName() const
{
    return desc().mName;
}
const std::string& PresetListItem::getSuffix() const
{
    return desc().mSuffix;
}
int64_t PresetListItem::getPresetID() const
{
    return desc().mPresetID;
}
const std::filesystem::path& PresetListItem::getFolderPath() const
{
    return desc().mFolderPath;
}
const path& PresetListItem::getTreePath() const
{
    return desc().mTreePath;
}
int32_t PresetListItem::getFavourite() const
{
    return desc().mFavourite;
}

void PresetListItem::setFavourite(int32_t mark)
{
    KT_ASSERT(mDesc, "mDesc");
    mDesc->mFavourite = mark;
}

std::filesystem::path PresetListItem::getFullPath() const
{
    const PresetDescription& d = desc();
    return d.mFolderPath / presetPathFromUtf8(d.mName + d.mSuffix);
}

std::unique_ptr<KT_File> PresetListItem::openFile() const
{
    return std::make_unique<KT_File>(presetPathToUtf8(getFullPath()));
}

const PresetDescription& PresetListItem::getDescription() const
{
    return desc();
}

const PresetDescription& PresetListItem::desc() const
{
    KT_ASSERT(mDesc, "mDesc");
    return *mDesc;
}
