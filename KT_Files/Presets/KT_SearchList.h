#pragma once
/**
 * `KT_Presets::SearchList`: the searches the preset browser keeps, the recent ones ("Search
 * History") and the ones the user keeps ("Saved Searches"). The database loads and saves the
 * entries; this class holds them in memory and builds each search's count and list queries.
 *
 * A search matches a preset whose name or author contains the search text (ASCII
 * case-insensitive, '%', '_' and '\' in the text match themselves); an empty text matches every
 * preset. The queries are prepared statements: the text goes in as a bound value, never into the
 * SQL text, and the folder pattern is the last bound value (the caller appends it).
 *
 * History: a new entry goes to the front; an older entry with the same text is dropped, and the
 * list keeps at most kMaxHistoryEntries. Saved searches: a new entry goes to the end.
 *
 * Thread contract: UI thread.
 */
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace KT_Tags {
class Description;
}

namespace KT_Presets {

class SearchList {
public:
    struct Search {
        /** Matched against name and author; empty: every preset. */
        std::string text;
    };
    struct Entry {
        int64_t id = 0;
        std::string name;
        Search search;
    };

    static constexpr size_t kMaxHistoryEntries = 32;
    static constexpr const char* kClearMenuEntry = "clear";

    SearchList(std::string title, bool isHistory);

    const std::string& getTitle() const { return mTitle; }
    bool isHistory() const { return mIsHistory; }
    const std::vector<std::shared_ptr<Entry>>& getEntries() const { return mEntries; }

    /** A new entry with the next free id (see the class comment for where it goes). */
    std::shared_ptr<Entry> add(std::string name, Search search);
    /**
     * An entry the database read back, with its stored id, appended at the end. Null (nothing
     * added) when the id is not positive or already used.
     */
    std::shared_ptr<Entry> insertLoaded(int64_t id, std::string name, Search search);
    /** One above the highest id (1 for an empty list). */
    int64_t nextFreeID() const;
    /** The entry with that id, or null. */
    std::shared_ptr<Entry> findEntry(int64_t id) const;

    /** False when the entry is not in this list. */
    bool removeItem(const std::shared_ptr<Entry>& entry);
    /** False when the entry is not in this list, or the name is empty or unchanged. */
    bool renameItem(const std::shared_ptr<Entry>& entry, std::string name);
    void clear();

    /** {"clear"} for the history, none for the saved searches. */
    std::vector<std::string> getMenuEntries() const;
    /** Runs a menu entry; true when the list changed. */
    bool handleMenu(const std::string& entry);

    /** Called after every change made through this object (the database saves then). */
    void setChangedCallback(std::function<void(SearchList&)> callback);

    /** The text a search item shows: the search text (empty for "all presets"). */
    static std::string displayText(const Search& search, const KT_Tags::Description& tags);

    /**
     * "SELECT COUNT(*) FROM main.presets p WHERE ..." with the search's values appended to
     * `params` in order; the statement's last '?' is the folder pattern, which the caller
     * appends. A tag id restricts to presets with that tag; without `showJunk` presets marked
     * junk are left out.
     */
    static std::string buildCountQuery(const Search& search, const KT_Tags::Description& tags,
        std::optional<int64_t> tagID, bool showJunk, std::vector<std::string>& params);
    /** As buildCountQuery; rows presetID, name, path, format, tagID (favourite mark or null). */
    static std::string buildListQuery(const Search& search, const KT_Tags::Description& tags,
        std::optional<int64_t> tagID, bool showJunk, std::vector<std::string>& params);

    /** The LIKE pattern of a search text: '\', '%' and '_' escaped, wrapped in '%'. */
    static std::string likePattern(const std::string& text);

private:
    void changed();

    std::string mTitle;
    bool mIsHistory;
    std::vector<std::shared_ptr<Entry>> mEntries;
    std::function<void(SearchList&)> mChanged;
};

/** The entry types under the namespace as well, for brevity at the call sites. */
using Search = SearchList::Search;
using Entry = SearchList::Entry;

} // namespace KT_Presets
