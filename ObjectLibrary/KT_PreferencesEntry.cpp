#include "ObjectLibrary/KT_PreferencesEntry.h"

#include "KantilFrame/Base/KT_STD.h"

#include <cstring>

namespace {
// The origin the tracked allocator records for option copies.
constexpr const char* kSource = "ObjectLibrary/KT_Preferences";

/** Compares a stored field with a text as the field would have stored it. */
bool sameField(const char (&field)[32], const char* text)
{
    // Equal up to a terminator within the first 31 characters, or in all 31 of a full field.
    return text != nullptr && std::strncmp(field, text, sizeof field - 1) == 0;
}
} // namespace

void KT_copyPreferenceText(char (&field)[32], const char* text)
{
    std::memset(field, 0, sizeof field);
    if (text == nullptr)
        return;
    size_t length = 0;
    while (length < sizeof field - 1 && text[length] != 0)
        ++length;
    std::memcpy(field, text, length);
}

KT_PreferenceOptions::~KT_PreferenceOptions()
{
    if (mTable != nullptr)
        KT_STD::freeTracked(mTable, kSource, __LINE__);
}

void KT_PreferenceOptions::setOptions(const KT_ValueText* options, int32_t count)
{
    if (mTable != nullptr) {
        KT_STD::freeTracked(mTable, kSource, __LINE__);
        mTable = nullptr;
    }
    if (options == nullptr || count < 0)
        count = 0;
    if (count > kMaxOptions)
        count = kMaxOptions;
    mCount = 0;
    if (count > 0) {
        mTable = static_cast<KT_ValueText*>(
            KT_STD::allocTracked(sizeof(KT_ValueText) * size_t(count), 16, kSource, __LINE__));
        if (mTable != nullptr) {
            for (int32_t i = 0; i < count; ++i) {
                std::memcpy(mTable[i].text, options[i].text, sizeof mTable[i].text);
                mTable[i].text[sizeof mTable[i].text - 1] = 0;
            }
            mCount = count;
        }
    }
    mKind = 2;
}

const char* KT_PreferenceOptions::getOption(int32_t i) const
{
    return mTable != nullptr && i >= 0 && i < mCount ? mTable[i].text : nullptr;
}

KT_PreferenceEntry::KT_PreferenceEntry(const char* sectionText, const char* keyText,
    const char* valueText, int32_t idValue, int32_t kindValue)
    : id(idValue)
    , kind(kindValue)
{
    KT_copyPreferenceText(section, sectionText);
    KT_copyPreferenceText(key, keyText);
    KT_copyPreferenceText(value, valueText);
}

void KT_PreferenceEntry::setValue(const char* valueText)
{
    // A listener may hand the record's own value back; copy through a scratch field.
    char copy[32];
    KT_copyPreferenceText(copy, valueText);
    std::memcpy(value, copy, sizeof value);
}

bool KT_PreferenceEntry::matches(
    const char* sectionText, const char* keyText, int32_t idValue) const
{
    return id == idValue && sameField(section, sectionText) && sameField(key, keyText);
}
