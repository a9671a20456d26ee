#include "KT_Files/Presets/PresetCountedFolders.h"

#include "KT_Files/Presets/KT_PresetDatabase.h"
#include "KT_Files/Presets/KT_PresetPaths.h"
#include "KT_Files/Presets/KT_Tags.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <exception>

namespace {

constexpr int32_t kLastFavouriteMark = 98;
constexpr const char* kUnknownName = "[unknown]";
constexpr const char* kSaveSearchEntry = "save Search";
constexpr const char* kDeleteEntry = "delete";

KT_Presets::Database* databaseOf(const PresetFolder& folder, ModulePresetList::TransactionType type)
{
    ModulePresetList* list = folder.getModulePresetList();
    return list ? list->getDatabase(type) : nullptr;
}

} // namespace

std::string getFavouriteFolderName(int32_t mark)
{
    if (mark == -1)
        return "None";
    if (mark == 0)
        return "Junk";
    KT_ASSERT(mark > 0 && mark <= kLastFavouriteMark, "false");
    return "Favourite " + std::to_string(mark);
}

std::string getFavouriteLabel(int32_t mark)
{
    if (mark == -1 || mark == 0)
        return {};
    KT_ASSERT(mark > 0 && mark <= kLastFavouriteMark, "false");
    return std::to_string(mark);
}

std::string getFavouriteIconName(int32_t mark)
{
    if (mark == -1)
        return "FavIcon-None";
    if (mark == 0)
        return "JunkIcon";
    if (mark > 0 && mark <= kLastFavouriteMark)
        return "FavIcon-" + std::to_string(mark);
    return {};
}

// ---- PresetFolderWithCountInName -------------------------------------------------------------

PresetFolderWithCountInName::PresetFolderWithCountInName(std::string name)
    : PresetFolder(std::move(name))
{
}

std::string PresetFolderWithCountInName::getDisplayName() const
{
    if (mNameWithCount.empty()) {
        mNameWithCount = getCountBaseName()
            + (isCountPending() ? std::string(" (*)") : " (" + std::to_string(mCount) + ")");
    }
    return mNameWithCount;
}

bool PresetFolderWithCountInName::hasContent() const
{
    return mCount != 0 || PresetFolder::hasContent();
}

void PresetFolderWithCountInName::updateCount()
{
    setCountPending(false);
    mCount = getPresetCount();
    mNameWithCount.clear();
    getDisplayName();
}

void PresetFolderWithCountInName::onAttached()
{
    PresetFolder::onAttached();
    invalidate();
}

void PresetFolderWithCountInName::invalidate()
{
    mNameWithCount.clear();
    setCountPending(true);
}

KT_Presets::Database* PresetFolderWithCountInName::readDatabase() const
{
    return databaseOf(*this, ModulePresetList::TransactionType::kRead);
}

std::string PresetFolderWithCountInName::selectedFolderPattern() const
{
    return KT_Presets::folderPattern(getModulePresetList()->getSelectedFolderPath());
}

int32_t PresetFolderWithCountInName::countBound(
    const std::string& sql, const std::vector<std::string>& params) const
{
    KT_Presets::Database* database = readDatabase();
    return database ? int32_t(database->queryCountBound(sql, params)) : 0;
}

PresetList PresetFolderWithCountInName::listBound(
    const std::string& sql, const std::vector<std::string>& params)
{
    PresetList out;
    KT_Presets::Database* database = readDatabase();
    if (!database)
        return out;
    for (PresetDescription& description : database->queryPresetsBound(sql, params))
        out.emplace_back(std::move(description), this);
    return out;
}

// ---- PresetQueryCountedFolder ----------------------------------------------------------------

void PresetQueryCountedFolder::onDatabaseReady()
{
    invalidate();
}
void PresetQueryCountedFolder::onTagsChanged()
{
    invalidate();
}
void PresetQueryCountedFolder::onFolderSelected()
{
    invalidate();
}
void PresetQueryCountedFolder::onFoldersChanged()
{
    invalidate();
}

// ---- PresetQueryBasedFolder ------------------------------------------------------------------

PresetQueryBasedFolder::PresetQueryBasedFolder(
    std::string name, std::string condition, std::vector<std::string> parameters)
    : PresetQueryCountedFolder(name.empty() ? std::string(kUnknownName) : std::move(name))
    , mCondition(std::move(condition))
    , mParameters(std::move(parameters))
{
}

int32_t PresetQueryBasedFolder::getPresetDropAction(const PresetItemRefs&, bool)
{
    return kDropAssign;
}

int32_t PresetQueryBasedFolder::getPresetCount()
{
    if (!readDatabase())
        return 0;
    std::vector<std::string> params = mParameters;
    params.push_back(selectedFolderPattern());
    return countBound(KT_Presets::Database::buildFolderCountQuery(
                          mCondition, getModulePresetList()->getShowJunk()),
        params);
}

PresetList PresetQueryBasedFolder::getPresets()
{
    if (!readDatabase())
        return {};
    std::vector<std::string> params = mParameters;
    params.push_back(selectedFolderPattern());
    return listBound(KT_Presets::Database::buildFolderListQuery(
                         mCondition, getModulePresetList()->getShowJunk()),
        params);
}

// ---- PresetTagFolder -------------------------------------------------------------------------

PresetTagFolder::PresetTagFolder(std::string name, int64_t tagID)
    : PresetQueryCountedFolder(std::move(name))
    , mTagID(tagID)
{
}

int32_t PresetTagFolder::getPresetDropAction(const PresetItemRefs&, bool copy)
{
    if (mTagID == -1)
        return kDropNone;
    return copy ? kDropAssign : kDropAddTag;
}

std::string PresetTagFolder::getRemoveTagLabel() const
{
    return "remove tag '" + mName + "'";
}

std::vector<PresetFolder*> PresetTagFolder::getChildren() const
{
    std::vector<PresetFolder*> out;
    for (const auto& child : children())
        if (child->hasContent())
            out.push_back(child.get());
    return out;
}

std::optional<int64_t> PresetTagFolder::getTagID() const
{
    if (mTagID == -1)
        return std::nullopt;
    return mTagID;
}

int32_t PresetTagFolder::getPresetCount()
{
    if (!readDatabase())
        return 0;
    return countBound(KT_Presets::Database::buildTagFolderCountQuery(
                          mTagID, getModulePresetList()->getShowJunk()),
        { selectedFolderPattern() });
}

PresetList PresetTagFolder::getPresets()
{
    if (!readDatabase())
        return {};
    return listBound(
        KT_Presets::Database::buildTagFolderListQuery(mTagID, getModulePresetList()->getShowJunk()),
        { selectedFolderPattern() });
}

// ---- PresetFavouriteFolder -------------------------------------------------------------------

PresetFavouriteFolder::PresetFavouriteFolder(int32_t mark)
    : PresetQueryCountedFolder(getFavouriteFolderName(mark))
    , mMark(mark)
{
}

int32_t PresetFavouriteFolder::getPresetDropAction(const PresetItemRefs&, bool)
{
    return kDropAssign;
}

std::string PresetFavouriteFolder::getIconName() const
{
    return getFavouriteIconName(mMark);
}
std::optional<int64_t> PresetFavouriteFolder::getTagID() const
{
    return mMark;
}

std::optional<int64_t> PresetFavouriteFolder::favouriteTagID() const
{
    const KT_Tags::Description& tags = getModulePresetList()->getTagDescription();
    // "None" has no tag of its own, and a description may hold fewer marks than the tree.
    if (mMark < 0 || mMark >= tags.getFavouritesCount())
        return std::nullopt;
    return tags.getFavouriteTag(mMark).id;
}

int32_t PresetFavouriteFolder::getPresetCount()
{
    if (!readDatabase())
        return 0;
    const std::optional<int64_t> tagID = favouriteTagID();
    if (!tagID)
        return 0;
    // Junk is always shown here: the "Junk" folder lists the junk presets.
    return countBound(
        KT_Presets::Database::buildTagFolderCountQuery(*tagID, true), { selectedFolderPattern() });
}

PresetList PresetFavouriteFolder::getPresets()
{
    if (!readDatabase())
        return {};
    const std::optional<int64_t> tagID = favouriteTagID();
    if (!tagID)
        return {};
    return listBound(
        KT_Presets::Database::buildTagFolderListQuery(*tagID, true), { selectedFolderPattern() });
}

// ---- PresetUntaggedFolder --------------------------------------------------------------------

const char* const PresetUntaggedFolder::kCondition
    = "p.presetID NOT IN (SELECT DISTINCT m.presetID FROM tagMap m WHERE m.tagID > 19999 )";

PresetUntaggedFolder::PresetUntaggedFolder()
    : PresetQueryCountedFolder("Untagged")
{
}

int32_t PresetUntaggedFolder::getPresetDropAction(const PresetItemRefs&, bool)
{
    return kDropAssign;
}

int32_t PresetUntaggedFolder::getPresetCount()
{
    if (!readDatabase())
        return 0;
    return countBound(KT_Presets::Database::buildFolderCountQuery(
                          kCondition, getModulePresetList()->getShowJunk()),
        { selectedFolderPattern() });
}

PresetList PresetUntaggedFolder::getPresets()
{
    if (!readDatabase())
        return {};
    return listBound(KT_Presets::Database::buildFolderListQuery(
                         kCondition, getModulePresetList()->getShowJunk()),
        { selectedFolderPattern() });
}

// ---- PresetDoubleNameFolder ------------------------------------------------------------------

// The count takes every preset whose name occurs twice below the selected folder, wherever it
// lies; the list takes the presets below the folder whose name occurs twice anywhere.
const char* const PresetDoubleNameFolder::kCountQuery
    = "SELECT COUNT(p.presetID) FROM presets p WHERE p.name IN (SELECT p.name FROM presets p "
      "WHERE p.path GLOB ? GROUP BY p.name HAVING COUNT(*) > 1);";
const char* const PresetDoubleNameFolder::kListQuery
    = "SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM presets p LEFT JOIN tagMap m ON "
      "m.presetID = p.presetID AND m.tagID < 10000 WHERE p.path GLOB ? AND p.name IN (SELECT "
      "name FROM presets GROUP BY name HAVING COUNT(name) > 1) ORDER BY p.name COLLATE NOCASE";

PresetDoubleNameFolder::PresetDoubleNameFolder()
    : PresetFolderWithCountInName("Duplicate Names")
{
}

int32_t PresetDoubleNameFolder::getPresetCount()
{
    if (!readDatabase())
        return 0;
    return countBound(kCountQuery, { selectedFolderPattern() });
}

PresetList PresetDoubleNameFolder::getPresets()
{
    if (!readDatabase())
        return {};
    return listBound(kListQuery, { selectedFolderPattern() });
}

void PresetDoubleNameFolder::onDatabaseReady()
{
    invalidate();
}
void PresetDoubleNameFolder::onFolderSelected()
{
    invalidate();
}
void PresetDoubleNameFolder::onFoldersChanged()
{
    invalidate();
}
void PresetDoubleNameFolder::onNamesChanged()
{
    invalidate();
}

void PresetDoubleNameFolder::onMetaChanged(int32_t kind)
{
    if (kind == 4)
        invalidate();
}

// ---- PresetAuthorParentFolder ----------------------------------------------------------------

const char* const PresetAuthorParentFolder::kAuthorQuery
    = "SELECT DISTINCT p.author FROM presets p WHERE p.path GLOB ? ORDER BY p.author COLLATE "
      "NOCASE;";

PresetAuthorParentFolder::PresetAuthorParentFolder()
    : PresetFolder("Author")
{
}

void PresetAuthorParentFolder::buildAuthorFolders()
{
    KT_Presets::Database* database = databaseOf(*this, ModulePresetList::TransactionType::kRead);
    if (!database)
        return;
    const std::vector<std::string> authors = database->queryStringsBound(kAuthorQuery,
        { KT_Presets::folderPattern(getModulePresetList()->getSelectedFolderPath()) });

    std::vector<std::unique_ptr<PresetFolder>> previous = std::move(children());
    children().clear();
    for (const std::string& author : authors) {
        const std::string name = author.empty() ? std::string(kUnknownName) : author;
        const auto kept = std::find_if(previous.begin(), previous.end(),
            [&name](const std::unique_ptr<PresetFolder>& f) { return f && f->getName() == name; });
        if (kept != previous.end()) {
            children().push_back(std::move(*kept));
            continue;
        }
        addChild(std::make_unique<PresetQueryBasedFolder>(
            author, "p.author=?", std::vector<std::string> { author }));
    }
    // The folders of authors that are gone are destroyed with `previous`.
}

void PresetAuthorParentFolder::onAttached()
{
    PresetFolder::onAttached();
    buildAuthorFolders();
}

void PresetAuthorParentFolder::onDatabaseReady()
{
    buildAuthorFolders();
}
void PresetAuthorParentFolder::onFoldersChanged()
{
    buildAuthorFolders();
}
void PresetAuthorParentFolder::onNamesChanged()
{
    buildAuthorFolders();
}

void PresetAuthorParentFolder::onFolderSelected()
{
    setCountPending(true);
    buildAuthorFolders();
}

void PresetAuthorParentFolder::onMetaChanged(int32_t kind)
{
    if (kind == 1)
        buildAuthorFolders();
}

// ---- PresetSearchFolder ----------------------------------------------------------------------

PresetSearchFolder::PresetSearchFolder(std::shared_ptr<KT_Presets::SearchList> searchList)
    : PresetFolder(searchList ? searchList->getTitle() : std::string())
    , mSearchList(std::move(searchList))
    , mIsHistory(mSearchList && mSearchList->isHistory())
{
    KT_ASSERT(mSearchList, "mSearchList");
}

int32_t PresetSearchFolder::getPresetCount()
{
    return int32_t(mSearchList->getEntries().size());
}
bool PresetSearchFolder::hasContent() const
{
    return !mSearchList->getEntries().empty();
}

std::vector<std::string> PresetSearchFolder::getContextMenu() const
{
    return mSearchList->getMenuEntries();
}

void PresetSearchFolder::performMenu(const std::string& entry)
{
    if (!mSearchList->handleMenu(entry))
        return;
    rebuildItems();
    if (KT_Presets::Database* database
        = databaseOf(*this, ModulePresetList::TransactionType::kReadWrite))
        database->notifySearchesChanged(!mIsHistory);
}

void PresetSearchFolder::onAttached()
{
    PresetFolder::onAttached();
    rebuildItems();
}

void PresetSearchFolder::onDatabaseReady()
{
    rebuildItems();
}
void PresetSearchFolder::onSearchesChanged()
{
    rebuildItems();
}

void PresetSearchFolder::rebuildItems()
{
    KT_ASSERT(mSearchList, "mSearchList");
    removeAllChildren();
    for (const std::shared_ptr<KT_Presets::Entry>& entry : mSearchList->getEntries())
        addChild(std::make_unique<PresetSearchItemFolder>(entry));
}

// ---- PresetSearchItemFolder ------------------------------------------------------------------

PresetSearchItemFolder::PresetSearchItemFolder(std::shared_ptr<KT_Presets::Entry> entry)
    : PresetFolderWithCountInName(entry ? std::to_string(entry->id) : std::string())
    , mEntry(std::move(entry))
{
    KT_ASSERT(mEntry, "mEntry");
}

PresetSearchFolder* PresetSearchItemFolder::searchParent() const
{
    auto* parent = dynamic_cast<PresetSearchFolder*>(getParent());
    KT_ASSERT(parent, "dynamic_cast<PresetSearchFolder*>(getParent())");
    return parent;
}

bool PresetSearchItemFolder::canRename() const
{
    const auto* parent = dynamic_cast<const PresetSearchFolder*>(getParent());
    return parent && !parent->isHistory();
}

void PresetSearchItemFolder::rename(const std::string& newName)
{
    if (!canRename())
        return;
    KT_Presets::Database* database
        = databaseOf(*this, ModulePresetList::TransactionType::kReadWrite);
    if (!database)
        return;
    if (searchParent()->getSearchList()->renameItem(mEntry, newName))
        database->notifySearchesChanged(true);
}

std::vector<std::string> PresetSearchItemFolder::getContextMenu() const
{
    return { searchParent()->isHistory() ? kSaveSearchEntry : kDeleteEntry };
}

void PresetSearchItemFolder::performMenu(const std::string& entry)
{
    KT_Presets::Database* database
        = databaseOf(*this, ModulePresetList::TransactionType::kReadWrite);
    if (!database)
        return;
    // The notifications below rebuild the search folders, which destroys this folder: nothing
    // of it is used after them.
    PresetSearchFolder* parent = searchParent();
    ModulePresetList* list = getModulePresetList();
    const std::shared_ptr<KT_Presets::Entry> own = mEntry;

    if (entry == kSaveSearchEntry && parent->isHistory()) {
        const std::shared_ptr<KT_Presets::SearchList> saved = database->getSavedSearches();
        if (!saved)
            return;
        parent->getSearchList()->removeItem(own);
        const std::shared_ptr<KT_Presets::Entry> added = saved->add(own->name, own->search);
        database->notifySearchesChanged(true);
        auto isItemOf = [&added](PresetFolder* folder) {
            const auto* item = dynamic_cast<PresetSearchItemFolder*>(folder);
            return item && item->getEntry() == added;
        };
        PresetRootFolder* root = list->getRootFolder();
        PresetFolder* found = root ? root->findFirst(isItemOf) : nullptr;
        if (!found && root) {
            // The notification may come later; the saved searches' folder is brought up to date
            // here so the new entry can be selected now.
            auto* savedFolder
                = dynamic_cast<PresetSearchFolder*>(root->findFirst([&](PresetFolder* f) {
                      const auto* search = dynamic_cast<PresetSearchFolder*>(f);
                      return search && search->getSearchList() == saved;
                  }));
            if (savedFolder) {
                savedFolder->rebuildItems();
                found = savedFolder->findFirst(isItemOf);
            }
        }
        if (found)
            list->updatePresetList(found, false);
    } else if (entry == kDeleteEntry && !parent->isHistory()) {
        parent->getSearchList()->removeItem(own);
        database->notifySearchesChanged(true);
        parent->rebuildItems();
        if (parent->getNumChildren() > 0)
            list->updatePresetList(parent, false);
    }
}

std::string PresetSearchItemFolder::getLabel() const
{
    return mText.empty() ? std::string("all presets") : mText;
}

std::string PresetSearchItemFolder::getCountBaseName() const
{
    return getLabel();
}

bool PresetSearchItemFolder::buildQuery(
    bool count, std::string& sql, std::vector<std::string>& params) const
{
    ModulePresetList* list = getModulePresetList();
    if (!readDatabase())
        return false;
    std::optional<int64_t> tagID;
    if (const PresetFolder* selected = list->getSelectedFolder())
        tagID = selected->getTagID();
    const KT_Tags::Description& tags = list->getTagDescription();
    sql = count ? KT_Presets::SearchList::buildCountQuery(
              mEntry->search, tags, tagID, list->getShowJunk(), params)
                : KT_Presets::SearchList::buildListQuery(
                    mEntry->search, tags, tagID, list->getShowJunk(), params);
    params.push_back(selectedFolderPattern());
    return true;
}

int32_t PresetSearchItemFolder::getPresetCount()
{
    try {
        std::string sql;
        std::vector<std::string> params;
        if (!buildQuery(true, sql, params))
            return 0;
        return countBound(sql, params);
    } catch (const std::exception& error) {
        KT_STD::debugPrint("PresetSearch getPresetCount error:%s\n", error.what());
        return 0;
    }
}

PresetList PresetSearchItemFolder::getPresets()
{
    try {
        std::string sql;
        std::vector<std::string> params;
        if (!buildQuery(false, sql, params))
            return {};
        return listBound(sql, params);
    } catch (const std::exception& error) {
        KT_STD::debugPrint("PresetSearch getPresets error:%s\n", error.what());
        return {};
    }
}

void PresetSearchItemFolder::refresh()
{
    if (mEntry->name.empty()) {
        // Without a database the texts are shown without tag names.
        static const KT_Tags::Description kNoTags;
        const ModulePresetList* list = getModulePresetList();
        mText = KT_Presets::SearchList::displayText(mEntry->search,
            list && list->getAttachedDatabase() ? list->getTagDescription() : kNoTags);
    } else {
        mText = mEntry->name;
    }
    invalidate();
}

void PresetSearchItemFolder::onAttached()
{
    PresetFolderWithCountInName::onAttached();
    refresh();
}

void PresetSearchItemFolder::onDatabaseReady()
{
    refresh();
}
void PresetSearchItemFolder::onTagsChanged()
{
    refresh();
}
void PresetSearchItemFolder::onMetaChanged(int32_t)
{
    refresh();
}
void PresetSearchItemFolder::onFolderSelected()
{
    refresh();
}
void PresetSearchItemFolder::onFoldersChanged()
{
    refresh();
}
void PresetSearchItemFolder::onSearchTextsChanged()
{
    refresh();
}
