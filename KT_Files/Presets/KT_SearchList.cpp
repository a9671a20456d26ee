#include "KT_Files/Presets/KT_SearchList.h"

#include "KT_Files/Presets/KT_Tags.h"

#include <algorithm>

namespace KT_Presets {

namespace {

std::string trimmedSearchText(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

/**
 * The conditions every search query shares, each followed by " AND ", with their bound values;
 * the folder's GLOB closes the WHERE clause, so the pattern is always the last value.
 */
std::string searchConditions(const SearchList::Search& search, std::optional<int64_t> tagID,
    bool showJunk, std::vector<std::string>& params)
{
    std::string sql;
    const std::string text = trimmedSearchText(search.text);
    if (!text.empty()) {
        sql += "(p.name LIKE ? ESCAPE '\\' OR p.author LIKE ? ESCAPE '\\') AND ";
        const std::string pattern = SearchList::likePattern(text);
        params.push_back(pattern);
        params.push_back(pattern);
    }
    if (tagID && *tagID >= 0) {
        sql += "p.presetID IN (SELECT t.presetID FROM main.tagMap t WHERE t.tagID="
            + std::to_string(*tagID) + ") AND ";
    }
    if (!showJunk)
        sql += "p.presetID NOT IN (SELECT j.presetID FROM main.tagMap j WHERE j.tagID=0) AND ";
    sql += "p.path GLOB ?";
    return sql;
}

} // namespace

SearchList::SearchList(std::string title, bool isHistory)
    : mTitle(std::move(title))
    , mIsHistory(isHistory)
{
}

std::shared_ptr<SearchList::Entry> SearchList::add(std::string name, Search search)
{
    auto entry
        = std::make_shared<Entry>(Entry { nextFreeID(), std::move(name), std::move(search) });
    if (mIsHistory) {
        // The same search again moves to the front instead of filling the history.
        mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(),
                           [&](const std::shared_ptr<Entry>& old) {
                               return old->search.text == entry->search.text;
                           }),
            mEntries.end());
        mEntries.insert(mEntries.begin(), entry);
        if (mEntries.size() > kMaxHistoryEntries)
            mEntries.resize(kMaxHistoryEntries);
    } else {
        mEntries.push_back(entry);
    }
    changed();
    return entry;
}

std::shared_ptr<SearchList::Entry> SearchList::insertLoaded(
    int64_t id, std::string name, Search search)
{
    if (id <= 0 || findEntry(id))
        return nullptr;
    auto entry = std::make_shared<Entry>(Entry { id, std::move(name), std::move(search) });
    mEntries.push_back(entry);
    return entry;
}

int64_t SearchList::nextFreeID() const
{
    int64_t highest = 0;
    for (const auto& entry : mEntries)
        highest = std::max(highest, entry->id);
    return highest + 1;
}

std::shared_ptr<SearchList::Entry> SearchList::findEntry(int64_t id) const
{
    for (const auto& entry : mEntries) {
        if (entry->id == id)
            return entry;
    }
    return nullptr;
}

bool SearchList::removeItem(const std::shared_ptr<Entry>& entry)
{
    const auto found = std::find(mEntries.begin(), mEntries.end(), entry);
    if (found == mEntries.end())
        return false;
    mEntries.erase(found);
    changed();
    return true;
}

bool SearchList::renameItem(const std::shared_ptr<Entry>& entry, std::string name)
{
    if (name.empty() || std::find(mEntries.begin(), mEntries.end(), entry) == mEntries.end()
        || entry->name == name)
        return false;
    entry->name = std::move(name);
    changed();
    return true;
}

void SearchList::clear()
{
    if (mEntries.empty())
        return;
    mEntries.clear();
    changed();
}

std::vector<std::string> SearchList::getMenuEntries() const
{
    if (mIsHistory)
        return { kClearMenuEntry };
    return {};
}

bool SearchList::handleMenu(const std::string& entry)
{
    if (!mIsHistory || entry != kClearMenuEntry || mEntries.empty())
        return false;
    clear();
    return true;
}

void SearchList::setChangedCallback(std::function<void(SearchList&)> callback)
{
    mChanged = std::move(callback);
}

void SearchList::changed()
{
    if (mChanged)
        mChanged(*this);
}

std::string SearchList::displayText(const Search& search, const KT_Tags::Description&)
{
    return search.text;
}

std::string SearchList::likePattern(const std::string& text)
{
    std::string pattern = "%";
    for (char c : text) {
        if (c == '\\' || c == '%' || c == '_')
            pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}

std::string SearchList::buildCountQuery(const Search& search, const KT_Tags::Description&,
    std::optional<int64_t> tagID, bool showJunk, std::vector<std::string>& params)
{
    return "SELECT COUNT(*) FROM main.presets p WHERE "
        + searchConditions(search, tagID, showJunk, params) + ";";
}

std::string SearchList::buildListQuery(const Search& search, const KT_Tags::Description&,
    std::optional<int64_t> tagID, bool showJunk, std::vector<std::string>& params)
{
    return "SELECT p.presetID, p.name, p.path, p.format, m.tagID FROM main.presets p LEFT JOIN "
           "main.tagMap m ON m.presetID = p.presetID AND m.tagID < "
        + std::to_string(KT_Tags::kFavouriteIDLimit) + " WHERE "
        + searchConditions(search, tagID, showJunk, params) + " ORDER BY p.name COLLATE NOCASE;";
}

} // namespace KT_Presets
