#include "KT_Files/Presets/PresetFolder.h"

#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>

namespace {

std::vector<path> segmentsOf(const path& treePath)
{
    std::vector<path> out;
    for (auto it = treePath.begin(); it != treePath.end(); ++it)
        out.push_back(*it);
    return out;
}

} // namespace

PresetFolder::PresetFolder(std::string name)
    : mName(std::move(name))
{
}

PresetFolder::~PresetFolder() = default;

int32_t PresetFolder::getFolderDropAction(PresetFolder*, bool)
{
    return kDropNone;
}
int32_t PresetFolder::getPresetDropAction(const PresetItemRefs&, bool)
{
    return kDropNone;
}
void PresetFolder::dropPresets(const PresetItemRefs&, bool) { }
void PresetFolder::dropFolder(PresetFolder*, bool) { }
std::string PresetFolder::getRemoveTagLabel() const
{
    return {};
}
void PresetFolder::removeTagFromPresets(const PresetItemRefs&) { }

void PresetFolder::dumpTree() const
{
    printDebug();
    for (const auto& child : mChildren)
        child->dumpTree();
}

void PresetFolder::printDebug() const
{
    KT_STD::debugPrint("%d - %s\n", mLevel, mName.c_str());
}

void PresetFolder::setOpen(bool open)
{
    mOpen = open;
}

bool PresetFolder::isVisible() const
{
    for (const PresetFolder* folder = mParent; folder && !folder->isRoot();
         folder = folder->mParent)
        if (!folder->mOpen)
            return false;
    return true;
}

const std::string& PresetFolder::getName() const
{
    return mName;
}
bool PresetFolder::isRoot() const
{
    return false;
}
std::string PresetFolder::getDisplayName() const
{
    return mName;
}
std::string PresetFolder::getIconName() const
{
    return {};
}
bool PresetFolder::canRename() const
{
    return false;
}
bool PresetFolder::canMove() const
{
    return false;
}
bool PresetFolder::canDelete() const
{
    return false;
}
bool PresetFolder::canDuplicate() const
{
    return false;
}
bool PresetFolder::canCreateSubFolder() const
{
    return false;
}
const path& PresetFolder::getPath() const
{
    return mPath;
}

std::vector<PresetFolder*> PresetFolder::getChildren() const
{
    std::vector<PresetFolder*> out;
    out.reserve(mChildren.size());
    for (const auto& child : mChildren)
        out.push_back(child.get());
    return out;
}

void PresetFolder::setParent(PresetFolder* parent, bool attach)
{
    mParent = parent;
    if (attach && isBelowRoot())
        onAttached();
}

PresetFolder* PresetFolder::nextFolder(bool enter)
{
    if (!mChildren.empty() && (mOpen || enter))
        return mChildren.front().get();
    for (const PresetFolder* folder = this; folder->mParent; folder = folder->mParent) {
        const auto& siblings = folder->mParent->mChildren;
        const auto iter = std::find_if(siblings.begin(), siblings.end(),
            [folder](const std::unique_ptr<PresetFolder>& f) { return f.get() == folder; });
        if (iter != siblings.end() && std::next(iter) != siblings.end())
            return std::next(iter)->get();
    }
    return nullptr;
}

PresetFolder* PresetFolder::previousFolder(bool enter)
{
    KT_ASSERT(!isRoot(), "!isRoot()");
    if (!mParent)
        return nullptr;
    PresetFolder* before = mParent->getChildBefore(this);
    if (!before)
        return mParent->isRoot() ? nullptr : mParent;
    while (!before->mChildren.empty() && (before->mOpen || enter))
        before = before->mChildren.back().get();
    return before;
}

PresetFolder* PresetFolder::getFirstChild() const
{
    return mChildren.empty() ? nullptr : mChildren.front().get();
}

PresetFolder* PresetFolder::getLastChild() const
{
    return mChildren.empty() ? nullptr : mChildren.back().get();
}

PresetFolder* PresetFolder::getTopFolder(bool domain)
{
    KT_ASSERT(this->getParent(), "this->getParent()");
    const int32_t topLevel = domain ? 1 : 0;
    PresetFolder* folder = this;
    while (folder->mLevel > topLevel && folder->mParent)
        folder = folder->mParent;
    return folder;
}

PresetFolder* PresetFolder::findFolderByName(const std::string& name, bool fileFoldersOnly)
{
    return findFirst([&](PresetFolder* folder) {
        return folder->getName() == name && (!fileFoldersOnly || folder->asFileFolder());
    });
}

PresetFolder* PresetFolder::findFolderByPath(const path& treePath, bool fileFoldersOnly)
{
    const std::vector<path> wanted = segmentsOf(treePath);
    return findFirst([&](PresetFolder* folder) {
        return (!fileFoldersOnly || folder->asFileFolder())
            && segmentsOf(folder->getPath()) == wanted;
    });
}

int32_t PresetFolder::countFolders(bool all) const
{
    int32_t count = 0;
    for (const auto& child : mChildren)
        count += 1 + ((all || child->mOpen) ? child->countFolders(all) : 0);
    return count;
}

int32_t PresetFolder::getPresetCount()
{
    return 0;
}
PresetList PresetFolder::getPresets()
{
    return {};
}

void PresetFolder::onAttached()
{
    setPath(getFullName());
    mLevel = mParent ? mParent->mLevel + 1 : 0;
    for (const auto& child : mChildren)
        child->onAttached();
}

void PresetFolder::onDatabaseReady() { }
void PresetFolder::onTagsChanged() { }
void PresetFolder::onMetaChanged(int32_t) { }
void PresetFolder::onFolderSelected() { }
void PresetFolder::onFoldersChanged() { }
void PresetFolder::onNamesChanged() { }
void PresetFolder::onSearchesChanged() { }
void PresetFolder::onSearchTextsChanged() { }

ModulePresetList* PresetFolder::getModulePresetList() const
{
    KT_ASSERT(mParent, "mParent");
    return mParent->getModulePresetList();
}

bool PresetFolder::hasContent() const
{
    return std::any_of(mChildren.begin(), mChildren.end(),
        [](const std::unique_ptr<PresetFolder>& child) { return child->hasContent(); });
}

void PresetFolder::rename(const std::string&) { }
std::vector<std::string> PresetFolder::getContextMenu() const
{
    return {};
}
void PresetFolder::performMenu(const std::string&) { }
bool PresetFolder::holdsFileFolders() const
{
    return false;
}
std::string PresetFolder::getLabel() const
{
    return mName;
}
std::optional<int64_t> PresetFolder::getTagID() const
{
    return std::nullopt;
}
void PresetFolder::updateCount()
{
    mCountPending = false;
}

path PresetFolder::getFullName() const
{
    if (!mParent)
        return path(mName);
    return mParent->getFullName() / path(mName);
}

std::string PresetFolder::getCountBaseName() const
{
    return mName;
}
void PresetFolder::setPath(const path& treePath)
{
    mPath = treePath;
}

PresetFolder* PresetFolder::addChild(std::unique_ptr<PresetFolder> child)
{
    PresetFolder* added = child.get();
    mChildren.push_back(std::move(child));
    added->setParent(this, true);
    return added;
}

std::unique_ptr<PresetFolder> PresetFolder::removeChild(PresetFolder* child)
{
    const auto iter = std::find_if(mChildren.begin(), mChildren.end(),
        [child](const std::unique_ptr<PresetFolder>& f) { return f.get() == child; });
    KT_ASSERT(iter != std::end(mChildren), "iter != std::end(mChildren)");
    std::unique_ptr<PresetFolder> removed = std::move(*iter);
    mChildren.erase(iter);
    removed->mParent = nullptr;
    return removed;
}

void PresetFolder::removeAllChildren()
{
    mChildren.clear();
}

PresetFolder* PresetFolder::getChildBefore(PresetFolder* child) const
{
    KT_ASSERT(child && child->getParent() == this, "inPresetFolder->getParent() == this");
    PresetFolder* before = nullptr;
    for (const auto& f : mChildren) {
        if (f.get() == child)
            return before;
        before = f.get();
    }
    return nullptr;
}

void PresetFolder::openAncestors()
{
    for (PresetFolder* folder = mParent; folder; folder = folder->mParent)
        if (!folder->mOpen)
            folder->setOpen(true);
}

void PresetFolder::visitAll(const std::function<void(PresetFolder*)>& visit)
{
    // A copy: the visit may rebuild a folder's children (author and search folders do).
    for (PresetFolder* child : PresetFolder::getChildren())
        child->visitAll(visit);
    visit(this);
}

PresetFolder* PresetFolder::findFirst(const std::function<bool(PresetFolder*)>& predicate)
{
    for (const auto& child : mChildren)
        if (predicate(child.get()))
            return child.get();
    for (const auto& child : mChildren)
        if (PresetFolder* found = child->findFirst(predicate))
            return found;
    return nullptr;
}

bool PresetFolder::isInSubtree(const PresetFolder* folder, const PresetFolder* ancestor)
{
    for (; folder; folder = folder->mParent)
        if (folder == ancestor)
            return true;
    return false;
}

void PresetFolder::sortChildren()
{
    std::stable_sort(mChildren.begin(), mChildren.end(),
        [](const std::unique_ptr<PresetFolder>& a, const std::unique_ptr<PresetFolder>& b) {
            return lessAsciiNoCase(a->getName(), b->getName());
        });
}

bool PresetFolder::isBelowRoot() const
{
    for (const PresetFolder* folder = this; folder; folder = folder->mParent)
        if (folder->isRoot())
            return true;
    return false;
}

PresetVirtualFolder::PresetVirtualFolder(std::string name)
    : PresetFolder(std::move(name))
{
}

PresetRootFolder::PresetRootFolder(ModulePresetList* list)
    : PresetFolder("\\")
    , mList(list)
{
    mOpen = true;
    mPath = path("\\");
}

bool PresetRootFolder::isRoot() const
{
    return true;
}
ModulePresetList* PresetRootFolder::getModulePresetList() const
{
    return mList;
}
bool PresetRootFolder::holdsFileFolders() const
{
    return true;
}
void PresetRootFolder::onAttached() { }
