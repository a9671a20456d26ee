#pragma once
/**
 * Preferences files: loading, parsing and saving the per-user preferences of a product.
 *
 * A product keeps its preferences in one text file in the maker's support folder (folder kind 9
 * of the directory manager): "com.<maker>.<product>.Preferences.txt", or, when that file is
 * missing or unreadable, the older "com.<maker>.<product>.UIprefs.txt". One statement per line:
 *
 *   V_PROPERTY name='Author' id='0' value='<author>'
 *   V_PROPERTY name='Preference' id='<id>' value='<section>:<key>:<value>'
 *
 * Lines are read up to 255 characters (longer lines are cut) and tokenized by the setup-script
 * tokenizer (`readScriptLine`); texts that the tokenizer or the ':' splitter would change are
 * written with the escapes of `KT_PreferencesText`, so every value reads back as it was saved.
 *
 * A file is written into a temporary file beside it that replaces the old file only once every
 * byte is on the disk: a failed save leaves the old file as it was and reports the failure.
 *
 * Loading and saving take one process-wide lock, so that a save by one editor and a load by
 * another instance of the product never interleave in the file. While a file is being loaded
 * the loading flag is set; the view preference storage does not save the file while it is set.
 *
 * Thread contract: UI thread (or any thread that builds an instance), never the audio thread
 * or a voice worker.
 */
#include "ObjectLibrary/KT_PreferencesDescriptors.h"

#include <cstddef>
#include <cstdint>
#include <string>

class KT_PreferenceEntry;
class KT_IPreferencesStorage;

/**
 * The names that place a product's preferences file: the vendor (maker) text and the product
 * name text of the plug-in information, at most 31 characters each.
 */
struct KT_PreferencesProduct {
    char vendor[32] {};
    char product[32] {};

    KT_PreferencesProduct() = default;
    KT_PreferencesProduct(const char* vendorName, const char* productName);
};

namespace KT_Preferences {

constexpr const char* kFileNameFormat = "com.%s.%s.Preferences.txt";
constexpr const char* kOldFileNameFormat = "com.%s.%s.UIprefs.txt";
/** Longest line that is read; the rest of a longer line is skipped. */
constexpr int32_t kMaxLineLength = 255;
/** Longest 'Preference' value text that is split. */
constexpr int32_t kMaxValueTextLength = 254;
/** Largest preferences file that is read (a real one has tens of lines). */
constexpr int64_t kMaxFileBytes = int64_t(1) << 20;

/** The file name of `format` (one of the two above) for the product. */
std::string makeFileName(const char* format, const KT_PreferencesProduct& pluginInfo);

/**
 * Reads the product's preferences file into `storage`: under the preferences lock and with the
 * loading flag set, "com.%s.%s.Preferences.txt" and, when that gives nothing, the
 * ".UIprefs.txt" file. True when a file was read. UI thread.
 */
bool loadPreferences(const KT_PreferencesProduct& pluginInfo, KT_IPreferencesStorage& storage);

/**
 * Reads one file of the support folder and hands each line to `setPreferencesFromText`. False
 * (after its log line) when the file is missing, cannot be opened, sized or read, is larger than
 * kMaxFileBytes, or is empty; nothing is stored then. UI thread.
 */
bool loadPreferenceFile(
    const char* fileName, const KT_PreferencesProduct& pluginInfo, KT_IPreferencesStorage& storage);

/**
 * Parses the statements of one line of `length` bytes (a zero byte ends it early): each
 * "V_PROPERTY" statement with a name and a value is applied ("Preference" through
 * `parsePreferenceValue`, "Author" through the storage's `setAuthor`); other first tokens log
 * "setPreferencesFromText error: expecting \"V_PROPERTY\" got \"%s\"". Any thread.
 */
void setPreferencesFromText(const char* line, int32_t length, KT_IPreferencesStorage& storage);

/**
 * Splits "section:key:value" at each ':' that does not follow a backslash (the first character
 * never separates; at most kMaxValueTextLength characters are looked at). With exactly two
 * separators the decoded texts are stored with kind 3 for section "AudioPrefs", else 0, without
 * saving, and the answer is true; otherwise "Detected strange number of strings for prefs
 * property '%s'" is logged and the answer is false. The older spelling "None" of the controller
 * options is stored as "none". Any thread.
 */
bool parsePreferenceValue(int32_t id, const char* valueText, KT_IPreferencesStorage& storage);

/**
 * Writes the file anew under the preferences lock: the author line, then one line per record
 * from `firstRecord` along the next links ("myPrefRec == NULL" is logged when there is none).
 * True when the file was replaced; false, with "Can't store UI Preferences" logged and the old
 * file left as it was, when the folder, the temporary file or any write fails. UI thread.
 */
bool savePreferenceFile(const char* fileName, const KT_PreferenceEntry* firstRecord,
    const KT_PreferencesProduct& pluginInfo, const char* author);

/** True while a preferences file is being loaded (any thread). */
bool isLoading();

/**
 * Makes every later save fail after writing `bytes` bytes of its temporary file, as a full disk
 * would; a negative value switches the fault off. For tests of the failure path only.
 */
void setWriteFaultForTesting(int64_t bytes);

} // namespace KT_Preferences
