// The metadata edits of a preset list: favourite marks, tags, author, description and usage go
// to the database, then into the meta headers of the presets' files, and the current preset's
// tags and author into the core module's text parameters.

#include "KT_Files/Presets/ModulePresetList.h"

#include "KT_Files/Presets/KT_PresetMetaReader.h"
#include "KT_Files/Presets/KT_PresetMetaRewrite.h"
#include "KT_Files/Presets/KT_Tags.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Parameters/KT_PresetText.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace {

constexpr const char* kTagsCoreModule = "PCore";

/** What an edit needs of an item; taken before anything is written, since a notification
 *  rebuilds the list and its items. */
struct TagEditTarget {
    int64_t presetID;
    std::filesystem::path file;
};

std::vector<TagEditTarget> tagEditTargets(const std::vector<PresetListItem*>& items)
{
    std::vector<TagEditTarget> targets;
    for (const PresetListItem* item : items) {
        if (item != nullptr && item->hasDescription())
            targets.push_back({ item->getPresetID(), item->getFullPath() });
    }
    return targets;
}

bool tagsContainsID(const std::vector<int64_t>& ids, int64_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

size_t tagsUtf8Length(unsigned char lead)
{
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

/**
 * The text as a header value keeps it: up to a zero byte, and cut at a character's start so
 * that its escaped form fits a value of the library's scan (which cuts longer ones).
 */
std::string tagsFitMetaValue(const std::string& text)
{
    const std::string plain = text.substr(0, text.find('\0'));
    size_t escapedLength = 0;
    size_t keep = 0;
    while (keep < plain.size()) {
        const size_t length = std::min(
            tagsUtf8Length(static_cast<unsigned char>(plain[keep])), plain.size() - keep);
        // A '/' after a '*' takes a backslash of its own.
        const bool closesStar = keep > 0 && plain[keep - 1] == '*' && plain[keep] == '/';
        const size_t escaped = KT_PresetText::escapeMetaText(plain.data() + keep, length).size()
            + (closesStar ? 1 : 0);
        if (escapedLength + escaped > KT_PresetMetaReader::kMaxValueBytes)
            break;
        escapedLength += escaped;
        keep += length;
    }
    return plain.substr(0, keep);
}

} // namespace

// ---- favourites and tags ------------------------------------------------------------------------

void ModulePresetList::setFavourite(const std::vector<PresetListItem*>& items, int32_t mark)
{
    KT_Presets::Database* db = getDatabase(TransactionType::kReadWrite);
    if (db == nullptr)
        return;
    if (mark < -1 || mark > KT_Tags::kMaxFavouriteMark) {
        KT_STD::debugPrint("setFavourite: mark %d is out of range", int(mark));
        return;
    }
    const std::vector<TagEditTarget> targets = tagEditTargets(items);
    for (PresetListItem* item : items) {
        if (item == nullptr || !item->hasDescription())
            continue;
        db->setFavourite(item->getPresetID(), mark);
        item->setFavourite(mark);
    }
    // The header names the marks too, so that the file says what the database says.
    for (const TagEditTarget& target : targets)
        rewritePresetMetaHeader(target.file, db->getPresetMetaData(target.presetID), *db);
    db->notifyTagsChanged();
}

void ModulePresetList::addTag(int64_t presetID, int64_t tagID, int32_t level)
{
    editTag(presetID, tagID, level, true);
}

void ModulePresetList::removeTag(int64_t presetID, int64_t tagID, int32_t level)
{
    editTag(presetID, tagID, level, false);
}

void ModulePresetList::editTag(int64_t presetID, int64_t tagID, int32_t level, bool add)
{
    KT_Presets::Database* db = getDatabase(TransactionType::kReadWrite);
    KT_ASSERT(db, "getDatabase(ModulePresetList::TransactionType::kReadWrite)");
    if (add)
        db->addTag(presetID, tagID);
    else
        db->removeTag(presetID, tagID);
    if (level < kLevelFiles)
        return;
    rewritePresetHeader(presetID);
    if (level < kLevelNotify)
        return;
    if (mCurrentPresetID == presetID)
        sendTagGroupToAudioMan(tagID);
    db->notifyTagsChanged();
}

void ModulePresetList::setTag(int64_t presetID, int64_t tagID, int32_t level)
{
    KT_ASSERT(mDB, "mDB");
    KT_Presets::Database* db = getDatabase(TransactionType::kReadWrite);
    KT_ASSERT(db, "getDatabase(ModulePresetList::TransactionType::kReadWrite)");
    const KT_Tags::TagGroup* group = db->getTagDescription().findGroupByTagID(tagID);
    if (group == nullptr) {
        KT_STD::debugPrint("setTag: no tag group holds tag %lld", static_cast<long long>(tagID));
        return;
    }
    const PresetMetaData meta = db->getPresetMetaData(presetID);
    const auto held = meta.tags.find(group->id);
    const std::vector<int64_t> inGroup
        = held != meta.tags.end() ? held->second : std::vector<int64_t>();
    if (group->mode == KT_Tags::Mode::kExclusivePairs) {
        // The two tags of a pair differ in their lowest bit.
        const int64_t partner = tagID ^ 1;
        if (tagsContainsID(inGroup, partner))
            db->removeTag(presetID, partner);
    } else if (group->parent) {
        // In a sub-group the first tag stands for "none of the others".
        if (tagID == group->firstTagID) {
            for (const int64_t other : inGroup)
                db->removeTag(presetID, other);
        } else if (tagsContainsID(inGroup, group->firstTagID)) {
            db->removeTag(presetID, group->firstTagID);
        }
    }
    addTag(presetID, tagID, level);
}

void ModulePresetList::setTagOnPresets(const std::vector<PresetListItem*>& items, int64_t tagID)
{
    KT_Presets::Database* db = getDatabase(TransactionType::kReadWrite);
    KT_ASSERT(db, "getDatabase(ModulePresetList::TransactionType::kReadWrite)");
    const bool current = containsCurrentPreset(items);
    for (const TagEditTarget& target : tagEditTargets(items))
        setTag(target.presetID, tagID, kLevelFiles);
    if (current)
        sendTagGroupToAudioMan(tagID);
    db->notifyTagsChanged();
}

void ModulePresetList::removeTagFromPresets(
    const std::vector<PresetListItem*>& items, int64_t tagID, int32_t level)
{
    KT_Presets::Database* db = getDatabase(TransactionType::kReadWrite);
    KT_ASSERT(db, "getDatabase(ModulePresetList::TransactionType::kReadWrite)");
    const bool current = containsCurrentPreset(items);
    for (const TagEditTarget& target : tagEditTargets(items))
        db->removeTag(target.presetID, tagID);
    if (level < kLevelFiles)
        return;
    rewritePresetHeaders(items);
    if (level < kLevelNotify)
        return;
    if (current)
        sendTagGroupToAudioMan(tagID);
    db->notifyTagsChanged();
}

void ModulePresetList::removeTagRange(
    const std::vector<PresetListItem*>& items, int64_t firstTagID, int64_t lastTagID, int32_t level)
{
    KT_Presets::Database* db = getDatabase(TransactionType::kReadWrite);
    KT_ASSERT(db, "getDatabase(ModulePresetList::TransactionType::kReadWrite)");
    const bool current = containsCurrentPreset(items);
    for (const TagEditTarget& target : tagEditTargets(items))
        db->removeTagRange(target.presetID, firstTagID, lastTagID);
    if (level < kLevelFiles)
        return;
    rewritePresetHeaders(items);
    if (level < kLevelNotify)
        return;
    if (current) {
        sendCategoriesToAudioMan();
        sendFeaturesToAudioMan();
        sendCharacterToAudioMan();
    }
    db->notifyTagsChanged();
}

// ---- author, description and usage --------------------------------------------------------------

void ModulePresetList::setPresetsMetaValue(
    const std::vector<PresetListItem*>& items, int32_t column, const std::string& text)
{
    KT_Presets::Database* db = getDatabase(TransactionType::kReadWrite);
    KT_ASSERT(db, "getDatabase(ModulePresetList::TransactionType::kReadWrite)");
    // The name is the file's and changes only with the file (renaming).
    if (column < 1 || column > 3) {
        KT_STD::debugPrint("setPresetsMetaValue: column %d is not a meta value", int(column));
        return;
    }
    if (!KT_PresetMetaReader::isValidUtf8(text)) {
        KT_STD::debugPrint("setPresetsMetaValue: the text is not UTF-8");
        return;
    }
    const std::string value = tagsFitMetaValue(text);
    const std::vector<TagEditTarget> targets = tagEditTargets(items);
    for (const TagEditTarget& target : targets)
        db->setPresetColumn(target.presetID, column, value);
    for (const TagEditTarget& target : targets)
        rewritePresetMetaHeader(target.file, db->getPresetMetaData(target.presetID), *db);
    db->notifyMetaChanged(column);
}

// ---- headers ------------------------------------------------------------------------------------

bool ModulePresetList::rewritePresetHeader(int64_t presetID)
{
    KT_Presets::Database* db = getDatabase(TransactionType::kReadWrite);
    KT_ASSERT(db, "getDatabase(ModulePresetList::TransactionType::kReadWrite)");
    const std::optional<PresetDescription> description = db->getPresetDescription(presetID);
    if (!description) {
        KT_STD::debugPrint("Error: failed to rewrite preset data: no preset %lld",
            static_cast<long long>(presetID));
        return false;
    }
    return rewritePresetMetaHeader(
        makeDescriptionFilePath(*description), db->getPresetMetaData(presetID), *db);
}

bool ModulePresetList::rewritePresetHeaders(const std::vector<PresetListItem*>& items)
{
    KT_Presets::Database* db = getDatabase(TransactionType::kReadWrite);
    KT_ASSERT(db, "getDatabase(ModulePresetList::TransactionType::kReadWrite)");
    bool all = true;
    for (const TagEditTarget& target : tagEditTargets(items)) {
        all = rewritePresetMetaHeader(target.file, db->getPresetMetaData(target.presetID), *db)
            && all;
    }
    return all;
}

// ---- the current preset's metadata to the core module
// ---------------------------------------------

void ModulePresetList::sendAuthorToAudioMan()
{
    KT_Presets::Database* db = getDatabase(TransactionType::kRead);
    if (db == nullptr || !mCurrentPresetID || !mHost->findParameter(kTagsCoreModule, "MetaA"))
        return;
    const PresetMetaData meta = db->getPresetMetaData(*mCurrentPresetID);
    mHost->setParameterFromText(kTagsCoreModule, "MetaA", meta.author.c_str());
}

namespace {

/** The current preset's tags of a top group (of its sub-groups, when it has them), joined. */
std::string tagsOfTopGroup(KT_Presets::Database& db, int64_t presetID, const char* groupName)
{
    const KT_Tags::Description& tags = db.getTagDescription();
    const KT_Tags::TagGroup* group = tags.findGroupByName(groupName);
    if (group == nullptr)
        return {};
    const PresetMetaData meta = db.getPresetMetaData(presetID);
    std::vector<const KT_Tags::TagGroup*> holders = tags.getSubGroups(*group);
    if (holders.empty())
        holders.push_back(group);
    std::vector<int64_t> ids;
    for (const KT_Tags::TagGroup* holder : holders) {
        const auto found = meta.tags.find(holder->id);
        if (found != meta.tags.end())
            ids.insert(ids.end(), found->second.begin(), found->second.end());
    }
    return tags.joinTagNames(ids);
}

} // namespace

void ModulePresetList::sendCategoriesToAudioMan()
{
    KT_Presets::Database* db = getDatabase(TransactionType::kRead);
    if (db == nullptr || !mCurrentPresetID || !mHost->findParameter(kTagsCoreModule, "MetaCat")
        || db->getTagDescription().findGroupByName("Categories") == nullptr)
        return;
    mHost->setParameterFromText(
        kTagsCoreModule, "MetaCat", tagsOfTopGroup(*db, *mCurrentPresetID, "Categories").c_str());
}

void ModulePresetList::sendFeaturesToAudioMan()
{
    KT_Presets::Database* db = getDatabase(TransactionType::kRead);
    if (db == nullptr || !mCurrentPresetID || !mHost->findParameter(kTagsCoreModule, "MetaF")
        || db->getTagDescription().findGroupByName("Features") == nullptr)
        return;
    mHost->setParameterFromText(
        kTagsCoreModule, "MetaF", tagsOfTopGroup(*db, *mCurrentPresetID, "Features").c_str());
}

void ModulePresetList::sendCharacterToAudioMan()
{
    KT_Presets::Database* db = getDatabase(TransactionType::kRead);
    if (db == nullptr || !mCurrentPresetID || !mHost->findParameter(kTagsCoreModule, "MetaCha")
        || db->getTagDescription().findGroupByName("Character") == nullptr)
        return;
    mHost->setParameterFromText(
        kTagsCoreModule, "MetaCha", tagsOfTopGroup(*db, *mCurrentPresetID, "Character").c_str());
}

void ModulePresetList::sendTagGroupToAudioMan(int64_t tagID)
{
    KT_Presets::Database* db = getDatabase(TransactionType::kRead);
    if (db == nullptr)
        return;
    const KT_Tags::Description& tags = db->getTagDescription();
    const KT_Tags::TagGroup* group = tags.findGroupByTagID(tagID);
    KT_ASSERT(group, "group");
    if (group->parent) {
        group = tags.findGroup(*group->parent);
        KT_ASSERT(group, "group");
    }
    if (group->name == "Categories")
        sendCategoriesToAudioMan();
    else if (group->name == "Features")
        sendFeaturesToAudioMan();
    else if (group->name == "Character")
        sendCharacterToAudioMan();
}
