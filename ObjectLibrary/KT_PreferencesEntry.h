#pragma once
/**
 * The run-time preference record (`KT_PreferenceEntry`), its option list
 * (`KT_PreferenceOptions`) and the listener interface (`KT_View_IPreferenceListener`).
 *
 * A record holds one preference of a product: section, key and value text (at most 31
 * characters each), its id (part of its identity with section and key), the kind it was made
 * with (0 or 1 view preference, 3 audio preference, 2 skin default), the next record of its
 * list, the option texts copied from its descriptor for the preferences menu, and the listeners
 * told of value changes. `KT_PreferencesView` owns the records and keeps the lists.
 *
 * Thread contract: UI thread (the records belong to the product's view preference storage).
 */
#include "ObjectLibrary/KT_PreferencesDescriptors.h"

#include <cstdint>
#include <vector>

/** Told of value changes of the preferences it is registered with. */
class KT_View_IPreferenceListener {
public:
    virtual ~KT_View_IPreferenceListener() = default;
    /** The preference of `key` took `value`. UI thread. */
    virtual void onPreferenceChanged(const char* key, const char* value) = 0;
};

/** The option texts of a record, owned (tracked allocator). */
class KT_PreferenceOptions {
public:
    /** Largest option count that is copied. */
    static constexpr int32_t kMaxOptions = 1024;

    KT_PreferenceOptions() = default;
    KT_PreferenceOptions(const KT_PreferenceOptions&) = delete;
    KT_PreferenceOptions& operator=(const KT_PreferenceOptions&) = delete;
    ~KT_PreferenceOptions();

    /** Replaces the table by a copy of `count` slots of `options` (count is clamped to 0 to
     *  kMaxOptions; a null list stores none) and sets the kind to 2. */
    void setOptions(const KT_ValueText* options, int32_t count);

    int32_t getCount() const { return mCount; }
    /** -1 until options are attached, then 2. */
    int32_t getKind() const { return mKind; }
    /** Option i, or null outside the table. */
    const char* getOption(int32_t i) const;

private:
    int32_t mCount = 0;
    int32_t mKind = -1;
    KT_ValueText* mTable = nullptr;
};

class KT_PreferenceEntry {
public:
    /** A record with the texts cut to 31 characters; no options, no listeners. */
    KT_PreferenceEntry(
        const char* section, const char* key, const char* value, int32_t id, int32_t kind);
    KT_PreferenceEntry(const KT_PreferenceEntry&) = delete;
    KT_PreferenceEntry& operator=(const KT_PreferenceEntry&) = delete;

    /** Copies at most 31 characters of `value` (null counts as empty). */
    void setValue(const char* value);
    /** True when id, section and key match; texts longer than 31 characters compare by the 31
     *  characters a record keeps. */
    bool matches(const char* section, const char* key, int32_t id) const;

    const char* getSection() const { return section; }
    const char* getKey() const { return key; }
    const char* getValue() const { return value; }
    int32_t getId() const { return id; }
    int32_t getKind() const { return kind; }
    KT_PreferenceEntry* getNext() const { return next; }
    /** -1 until an option list is attached, then 2. */
    int32_t getUIKind() const { return options.getKind(); }
    int32_t getOptionCount() const { return options.getCount(); }
    const char* getOption(int32_t i) const { return options.getOption(i); }

    char section[32] {};
    char key[32] {};
    char value[32] {};
    int32_t id = 0;
    int32_t kind = 0;
    KT_PreferenceEntry* next = nullptr;
    std::vector<KT_View_IPreferenceListener*> listeners;
    KT_PreferenceOptions options;
};

/** Copies at most 31 characters of text (null counts as empty) into a 32-byte field. */
void KT_copyPreferenceText(char (&field)[32], const char* text);
