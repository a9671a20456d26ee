#pragma once
/**
 * A bounded map of text keys to text values with a one-line text form.
 *
 * The text form joins the entries, in ascending byte order of their keys, with ':'; each entry is
 * its key, '>' and its value ("a>A:b>B"). Inside keys and values a '>' is written as "\>", a
 * ':' as "\:" and a backslash as "\\", so every key and value survives a round trip, one that
 * ends in a backslash too; when a text is read, a backslash before any other character stays as
 * it is (texts written before backslashes were escaped). The form fits into a preference or a skin
 * property; the editor's modulation wires keep per-name settings in it.
 *
 * The number of entries never exceeds the maximum given at construction. Texts handed to
 * `deserialize` come from preferences and skins, so they are outside input: each key and value
 * read from a text is bounded by kMaxTextLength, and one text logs at most kMaxLoggedProblems
 * complaints (then one summary line), so a hostile text can neither grow memory past
 * maximum x 2 x kMaxTextLength nor flood the log.
 *
 * Thread contract: a value object; any thread, one thread at a time (the editor's UI thread in
 * practice). Nothing here throws, except std::bad_alloc.
 */
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class KT_SerializableDictionary {
public:
    /** Longest key or value that `deserialize` accepts from a text (bytes, escapes included). */
    static constexpr size_t kMaxTextLength = 4096;
    /** Complaints one `deserialize` call writes to the log before it only counts them. */
    static constexpr int kMaxLoggedProblems = 16;
    /** Longest part of a rejected entry quoted in the log. */
    static constexpr size_t kMaxLoggedEntry = 200;

    /** An empty dictionary that holds at most maxEntries entries (a negative maximum holds none).
     */
    explicit KT_SerializableDictionary(int32_t maxEntries);

    /**
     * Stores the value under the key, replacing an existing value. A new key is refused, with the
     * log line "can't add new entry. max size of %d entries reached.", when the dictionary is
     * full. Returns whether the value was stored.
     */
    bool set(const std::string& key, const std::string& value);
    /** The key's value, or an empty text when the key is absent (nothing is inserted). */
    std::string get(const std::string& key) const;
    bool hasKey(const std::string& key) const;
    /** Whether some entry's value equals the text exactly; keys are not compared. */
    bool hasValue(const std::string& value) const;
    /** The first key, in key order, whose value equals the text; empty when there is none. */
    std::string getKeyForValue(const std::string& value) const;
    /** All keys in key order. */
    std::vector<std::string> getKeys() const;
    /** Erases the key's entry when there is one. */
    void remove(const std::string& key);
    int32_t size() const;
    int32_t getMaxEntries() const { return mMaxEntries; }

    /** The text form (empty for an empty dictionary). */
    std::string serialize() const;
    /**
     * Replaces all entries by those of the text form. Entries without an unescaped '>', empty
     * entries, entries whose key or value is longer than kMaxTextLength and new keys beyond the
     * maximum are logged and skipped; the other entries are kept.
     */
    void deserialize(std::string text);

    /**
     * First index i >= 1 of c in text whose preceding character is not a backslash, or -1. A
     * character in the first position is never found by this search.
     */
    static int64_t findUnescaped(std::string_view text, char c);

private:
    /** How many complaints one text may still log, and how many it suppressed. */
    struct LogBudget {
        int remaining = kMaxLoggedProblems;
        int64_t suppressed = 0;
        bool admit();
    };

    bool store(const std::string& key, const std::string& value, LogBudget* budget);
    void parseEntry(std::string_view entry, LogBudget& budget);

    std::map<std::string, std::string> mEntries;
    int32_t mMaxEntries;
};
