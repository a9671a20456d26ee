#include "ObjectLibrary/KT_Preferences.h"

#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_File.h"
#include "KT_Files/KT_FileErrors.h"
#include "KT_Files/KT_VirtualFile_KTFile.h"
#include "KT_View/KT_ScriptLine.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "ObjectLibrary/KT_IPreferencesStorage.h"
#include "ObjectLibrary/KT_PreferencesEntry.h"
#include "ObjectLibrary/KT_PreferencesText.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// The origin the tracked allocator records for the file buffer.
constexpr const char* kSource = "ObjectLibrary/KT_Preferences";

// Recursive, so that a consumer that loads or saves again from inside a load cannot lock
// itself out; the loading flag keeps such saves from happening in the first place.
std::recursive_mutex& preferencesLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// A counter rather than a flag, so that a nested load does not clear it for the outer one.
std::atomic<int32_t> gLoadingDepth { 0 };
std::atomic<int64_t> gWriteFault { -1 };

struct LoadingScope {
    LoadingScope() { ++gLoadingDepth; }
    ~LoadingScope() { --gLoadingDepth; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;
};

/** The maker's support folder of the product, created when missing. */
bool resolveSupportFolder(const KT_PreferencesProduct& pluginInfo, KT_Directory& folder)
{
    int error = 0;
    KT_DirectoryManager::getFolder(error, folder, KT_DirectoryManager::kFolderSupport, 1,
        pluginInfo.vendor, pluginInfo.product);
    return error == KT_FileErrors::kSuccess;
}

/** Reads the whole file into a zero-terminated tracked buffer (freed by the caller). */
char* readWholeFile(KT_File& file)
{
    int error = file.openForReading();
    if (error != KT_FileErrors::kSuccess) {
        KT_STD::debugPrint("Can't open UIprefsFile for reading: %d", error);
        return nullptr;
    }
    int64_t size = 0;
    error = file.getSize(size);
    if (error != KT_FileErrors::kSuccess) {
        KT_STD::debugPrint("Can't get size of UIprefsFile: %d", error);
        file.close();
        return nullptr;
    }
    if (size <= 0) {
        file.close();
        return nullptr;
    }
    if (size > KT_Preferences::kMaxFileBytes) {
        KT_STD::debugPrint("UIprefsFile too large: %d bytes", int32_t(size));
        file.close();
        return nullptr;
    }
    char* text = static_cast<char*>(KT_STD::allocTracked(size_t(size) + 1, 16, kSource, __LINE__));
    if (text == nullptr) {
        file.close();
        return nullptr;
    }
    std::memset(text, 0, size_t(size) + 1);
    int bytesRead = 0;
    error = file.read(text, int(size), bytesRead);
    file.close();
    if (error != KT_FileErrors::kSuccess) {
        KT_STD::debugPrint("Can't read bytes of UIprefsFile: %d", error);
        KT_STD::freeTracked(text, kSource, __LINE__);
        return nullptr;
    }
    return text;
}

/** Writes the text through a temporary file that replaces the target when all went well. */
bool writeReplacing(KT_Directory& folder, const char* fileName, const std::string& text)
{
    KT_File temporary;
    KT_String target;
    if (folder.createReplacementFile(KT_String(fileName), temporary, target)
        != KT_FileErrors::kSuccess)
        return false;
    KT_VirtualFile_KTFile file(temporary, KT_VirtualFile_KTFile::kModeWrite, false, target);
    const int64_t fault = gWriteFault.load();
    const bool injectFault = fault >= 0 && fault < int64_t(text.size());
    const int count = injectFault ? int(fault) : int(text.size());
    const int written = file.write(text.data(), count);
    if (injectFault) {
        // A seek before the start puts the file into its error state, as a failed write does.
        file.seek(-1, KT_VirtualFile::kFromStart);
    }
    const bool ok = written == count && file.commit();
    return ok && !injectFault;
}

/** The controller lists take "none"; files written before that may hold "None". */
const char* canonicalValue(const char* section, const char* key, const char* value)
{
    if (std::strcmp(section, "AudioPrefs") == 0
        && (std::strcmp(key, "Control A Default") == 0
            || std::strcmp(key, "Control B Default") == 0)
        && std::strcmp(value, "None") == 0)
        return KT_getControllerOptions()[0].text;
    return value;
}

} // namespace

KT_PreferencesProduct::KT_PreferencesProduct(const char* vendorName, const char* productName)
{
    KT_copyPreferenceText(vendor, vendorName);
    KT_copyPreferenceText(product, productName);
}

namespace KT_Preferences {

std::string makeFileName(const char* format, const KT_PreferencesProduct& pluginInfo)
{
    char name[128];
    KT_STD::sprintv(name, format, pluginInfo.vendor, pluginInfo.product);
    return name;
}

bool loadPreferences(const KT_PreferencesProduct& pluginInfo, KT_IPreferencesStorage& storage)
{
    std::lock_guard<std::recursive_mutex> lock(preferencesLock());
    LoadingScope loading;
    if (loadPreferenceFile(makeFileName(kFileNameFormat, pluginInfo).c_str(), pluginInfo, storage))
        return true;
    return loadPreferenceFile(
        makeFileName(kOldFileNameFormat, pluginInfo).c_str(), pluginInfo, storage);
}

bool loadPreferenceFile(
    const char* fileName, const KT_PreferencesProduct& pluginInfo, KT_IPreferencesStorage& storage)
{
    if (fileName == nullptr || *fileName == 0)
        return false;
    std::lock_guard<std::recursive_mutex> lock(preferencesLock());
    KT_Directory folder;
    if (!resolveSupportFolder(pluginInfo, folder) || !folder.findChild(fileName))
        return false;
    KT_File file;
    const int error = folder.getFile(fileName, file, false);
    if (error != KT_FileErrors::kSuccess) {
        KT_STD::debugPrint("loadDefaults e: %d", error);
        return false;
    }
    KT_STD::debugPrint("DEFAULT FILE %d %X", int(file.existsOnDisk()), file.getDateModified());
    char* text = readWholeFile(file);
    if (text == nullptr)
        return false;

    KT_TextReader reader;
    reader.text = text;
    char line[kMaxLineLength + 1];
    int length = 0;
    while ((length = reader.readLine(line, kMaxLineLength)) > 0)
        setPreferencesFromText(line, length, storage);
    KT_STD::freeTracked(text, kSource, __LINE__);
    return true;
}

void setPreferencesFromText(const char* line, int32_t length, KT_IPreferencesStorage& storage)
{
    if (line == nullptr)
        return;
    int32_t position = 0;
    KT_ScriptLine statement;
    while (position < length) {
        const int32_t before = position;
        readScriptLine(position, line, length, statement);
        if (position <= before)
            break;
        const char* first = statement.token(0);
        if (first == nullptr || *first == 0)
            continue; // a blank or comment-only statement
        if (std::strcmp(first, "V_PROPERTY") != 0) {
            KT_STD::debugPrint(
                "setPreferencesFromText error: expecting \"V_PROPERTY\" got \"%s\"", first);
            continue;
        }
        int32_t count = 0;
        int32_t id = 0;
        if (getScriptAttribute(statement, KT_SCRIPT_ATTR_VPROPERTY_ID, &count) && count > 0)
            id = statement.integers[0];
        const char* value = getScriptAttribute(statement, KT_SCRIPT_ATTR_VPROPERTY_VALUE, &count);
        const char* name = getScriptAttribute(statement, KT_SCRIPT_ATTR_VPROPERTY_NAME, &count);
        if (value == nullptr || name == nullptr)
            return;
        if (std::strcmp(name, "Preference") == 0) {
            parsePreferenceValue(id, value, storage);
        } else if (std::strcmp(name, "Author") == 0) {
            char author[KT_ScriptLine::kTextBytes];
            KT_STD::sprintv(author, "%s", value);
            KT_PreferencesText::unescapeInPlace(author);
            storage.setAuthor(author);
        }
    }
}

bool parsePreferenceValue(int32_t id, const char* valueText, KT_IPreferencesStorage& storage)
{
    if (valueText == nullptr)
        valueText = "";
    char text[kMaxValueTextLength + 1] {};
    for (int32_t i = 0; i < kMaxValueTextLength && valueText[i] != 0; ++i)
        text[i] = valueText[i];

    char* parts[3] = { text, nullptr, nullptr };
    int32_t separators = 0;
    char previous = text[0];
    for (int32_t i = 1; text[i] != 0; ++i) {
        const char c = text[i];
        if (c == ':' && previous != '\\') {
            if (separators < 2) {
                text[i] = 0;
                parts[separators + 1] = text + i + 1;
            }
            ++separators;
        }
        previous = c;
    }
    if (separators != 2) {
        KT_STD::debugPrint("Detected strange number of strings for prefs property '%s'", valueText);
        return false;
    }
    for (char* part : parts)
        KT_PreferencesText::unescapeInPlace(part);
    const int32_t kind = std::strcmp(parts[0], "AudioPrefs") == 0 ? 3 : 0;
    storage.setPreference(
        parts[0], parts[1], canonicalValue(parts[0], parts[1], parts[2]), id, kind, false);
    return true;
}

bool savePreferenceFile(const char* fileName, const KT_PreferenceEntry* firstRecord,
    const KT_PreferencesProduct& pluginInfo, const char* author)
{
    std::lock_guard<std::recursive_mutex> lock(preferencesLock());
    KT_Directory folder;
    if (fileName == nullptr || *fileName == 0 || !resolveSupportFolder(pluginInfo, folder)) {
        KT_STD::debugPrint("Can't store UI Preferences");
        return false;
    }

    // Every line stays within what the reader takes: the author line's prefix and quote leave
    // this much room, and a record's three escaped texts (31 characters each) always fit.
    constexpr size_t kAuthorRoom = size_t(kMaxLineLength) - 40;
    char line[512];
    std::string text;
    std::string escaped;
    KT_PreferencesText::appendEscaped(escaped, author, kAuthorRoom);
    KT_STD::sprintv(line, "V_PROPERTY name='Author' id='0' value='%s'\n", escaped.c_str());
    text += line;
    if (firstRecord == nullptr)
        KT_STD::debugPrint("myPrefRec == NULL");
    for (const KT_PreferenceEntry* r = firstRecord; r != nullptr; r = r->next) {
        std::string section, key, value;
        KT_PreferencesText::appendEscaped(section, r->section);
        KT_PreferencesText::appendEscaped(key, r->key);
        KT_PreferencesText::appendEscaped(value, r->value);
        KT_STD::sprintv(line, "V_PROPERTY name='Preference' id='%d' value='%s:%s:%s'\n", r->id,
            section.c_str(), key.c_str(), value.c_str());
        text += line;
    }

    if (!writeReplacing(folder, fileName, text)) {
        KT_STD::debugPrint("Can't store UI Preferences");
        return false;
    }
    return true;
}

bool isLoading()
{
    return gLoadingDepth.load() > 0;
}

void setWriteFaultForTesting(int64_t bytes)
{
    gWriteFault.store(bytes);
}

} // namespace KT_Preferences
