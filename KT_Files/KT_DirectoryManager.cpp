#include "KT_Files/KT_DirectoryManager.h"

#include "KT_Files/KT_FileErrors.h"
#include "KT_Files/KT_MessageBox.h"
#include "KantilFrame/Base/KT_STD.h"
#include "Platform/KT_Platform.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace KT_DirectoryManager {

namespace {

// Process-wide folder state; every public entry takes the lock (entries call each other).
std::recursive_mutex& stateMutex()
{
    static std::recursive_mutex m;
    return m;
}
bool gUseAlternateDir = false;
KT_String& dataFolderText()
{
    static KT_String text;
    return text;
}
KT_String& cachedApplicationFolder()
{
    static KT_String text;
    return text;
}

bool entryExists(const std::string& path, bool followLinks)
{
    struct stat st { };
    return followLinks ? ::stat(path.c_str(), &st) == 0 : ::lstat(path.c_str(), &st) == 0;
}

std::string trimmedFirstLine(const std::string& text)
{
    size_t start = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        start = 3;
    size_t stop = text.find_first_of("\r\n", start);
    if (stop == std::string::npos)
        stop = text.size();
    while (start < stop && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    while (stop > start && (text[stop - 1] == ' ' || text[stop - 1] == '\t'))
        --stop;
    return text.substr(start, stop - start);
}

bool readBounded(const std::string& path, std::string& content)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0
        || size_t(st.st_size) > kMaxShortcutFileBytes) {
        ::close(fd);
        return false;
    }
    char buffer[kMaxShortcutFileBytes + 1];
    size_t total = 0;
    while (total < sizeof buffer) {
        const ssize_t n = ::read(fd, buffer + total, sizeof buffer - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += size_t(n);
    }
    ::close(fd);
    if (total > kMaxShortcutFileBytes) // grew while we read
        return false;
    content.assign(buffer, total);
    return true;
}

const char* orNull(const std::string& text)
{
    return text.empty() ? nullptr : text.c_str();
}

int enterLevel(KT_FileObject& folder, const char* name)
{
    if (name == nullptr || *name == 0)
        return KT_FileErrors::kInvalidParameter;
    return folder.enterSubDirectory(KT_String(name), true);
}

/** The fault of a data-folder link, once per link and fault in this process. */
void reportLinkFault(const std::string& link, const std::string& text)
{
    static std::set<std::string> reported; // under stateMutex()
    if (!reported.insert(link + '\n' + text).second)
        return;
    const std::string line = "Zarn: " + text + "\n";
    // The user must hear of it also without a log file: standard error, the log, the editor.
    KT_Platform::consoleOutput(line.c_str());
    KT_MessageBox::showError("Zarn data folder", text);
}

/**
 * Checks a "Zarn.data" link beside the library: true when it leads to a folder (reported when
 * that folder cannot be written: it is used all the same, and saving into it will fail); false
 * with a report when the link leads nowhere (the search then goes on as without it).
 */
bool checkDataFolderLink(const std::string& link)
{
    struct stat st { };
    if (::lstat(link.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return entryExists(link, true);
    std::string target;
    char buffer[kMaxShortcutFileBytes];
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    target.assign(buffer, n > 0 ? size_t(n) : 0);
    // "Contents/x86_64-linux/../Resources" reads better as "Contents/Resources".
    const std::string shown = std::filesystem::path(link).lexically_normal().string();
    const std::string fallback
        = KT_Platform::dataHomeFolder(false) + "/" + kMakerName + " (the instrument's own folders)";
    if (::stat(link.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        reportLinkFault(shown,
            "the data folder link " + shown + " leads to " + target
                + ", which is not a folder: presets, settings and the skin are looked for in "
                + fallback + " instead. Install again (scripts/install.sh) to mend the link.");
        return false;
    }
    if (::access(link.c_str(), W_OK | X_OK) != 0)
        reportLinkFault(shown,
            "the data folder " + target + " (linked from " + shown
                + ") cannot be written: presets, preferences and MIDI assignments cannot be "
                  "saved. Give your user write access to it, or install again "
                  "(scripts/install.sh).");
    return true;
}

void logGoingBack()
{
    KT_STD::debugPrint("going back from ProductApp Support");
}

// Kinds 1, 3, 4, 5 and 6: A [/maker/product]/<name>.
int productLevelFolder(
    KT_FileObject& folder, const char* maker, const char* product, const char* name)
{
    int error = SApplicationDir(folder);
    if (error != 0)
        return error;
    if (!gUseAlternateDir) {
        if ((error = enterLevel(folder, maker)) != 0)
            return error;
        if ((error = enterLevel(folder, product)) != 0)
            return error;
    } else {
        logGoingBack();
    }
    return enterLevel(folder, name);
}

// Kinds 7, 9 and 13: A [/maker]/<name>.
int makerLevelFolder(KT_FileObject& folder, const char* maker, const char* name)
{
    int error = SApplicationDir(folder);
    if (error != 0)
        return error;
    if (!gUseAlternateDir && (error = enterLevel(folder, maker)) != 0)
        return error;
    return enterLevel(folder, name);
}

} // namespace

bool resolveLink(const std::string& linkPath, std::string& target)
{
    if (linkPath.empty() || linkPath.size() > kMaxLinkPathBytes)
        return false;
    struct stat st { };
    if (::lstat(linkPath.c_str(), &st) != 0)
        return false;
    std::string raw;
    if (S_ISLNK(st.st_mode)) {
        char buffer[kMaxShortcutFileBytes];
        const ssize_t n = ::readlink(linkPath.c_str(), buffer, sizeof buffer);
        if (n <= 0 || size_t(n) >= sizeof buffer)
            return false;
        raw.assign(buffer, size_t(n));
    } else if (S_ISREG(st.st_mode)) {
        std::string content;
        if (!readBounded(linkPath, content) || content.find('\0') != std::string::npos)
            return false;
        raw = trimmedFirstLine(content);
    } else {
        return false;
    }
    if (raw.empty() || KT_String(raw).toUtf8() != raw) // malformed UTF-8 names no folder
        return false;
    if (raw[0] != '/') {
        const size_t slash = linkPath.find_last_of('/');
        raw = (slash == std::string::npos ? std::string() : linkPath.substr(0, slash + 1)) + raw;
    }
    while (raw.size() > 1 && raw.back() == '/')
        raw.pop_back();
    if (raw.size() > kMaxLinkPathBytes)
        return false;
    target = raw;
    return true;
}

bool resolveLink(char* pathBuffer, size_t capacity)
{
    if (pathBuffer == nullptr || capacity == 0)
        return false;
    const size_t length = strnlen(pathBuffer, capacity);
    if (length == capacity)
        return false; // not terminated inside the buffer
    std::string target;
    if (!resolveLink(std::string(pathBuffer, length), target) || target.size() + 1 > capacity)
        return false;
    std::memcpy(pathBuffer, target.c_str(), target.size() + 1);
    return true;
}

KT_String getAltDirString()
{
    std::lock_guard<std::recursive_mutex> lock(stateMutex());
    KT_STD::debugPrint("TRYING TO RETRIEVE");
    gUseAlternateDir = false;

    const std::string library = KT_Platform::libraryPath();
    const size_t slash = library.find_last_of('/');
    if (library.empty() || library.size() > kMaxLinkPathBytes || slash == std::string::npos)
        return dataFolderText();
    const std::string folder = library.substr(0, slash + 1);

    const std::string shortcut = folder + kDataFolderName + kShortcutSuffix;
    if (entryExists(shortcut, false)) {
        KT_STD::debugPrint("Link found, HERE WE GO: %s", shortcut.c_str());
        std::string target;
        if (resolveLink(shortcut, target)) {
            dataFolderText() = KT_String(target == "/" ? target : target + "/");
            KT_STD::debugPrint("%S", &dataFolderText());
            gUseAlternateDir = true;
        } else {
            KT_STD::debugPrint("WRONG Link %s", shortcut.c_str());
        }
    }
    std::string beside = folder + kDataFolderName;
    // A library inside a VST3 bundle (Contents/<architecture>/) keeps its data folder in the
    // bundle's Contents/Resources/. Either may be a link to the user's shared data folder.
    const std::string resources = folder + "../Resources/" + kDataFolderName;
    bool found = !gUseAlternateDir && checkDataFolderLink(beside);
    if (!gUseAlternateDir && !found && checkDataFolderLink(resources)) {
        beside = resources;
        found = true;
    }
    if (!gUseAlternateDir && found) {
        dataFolderText() = KT_String(beside + "/");
        const std::string shown = beside.substr(0, 255);
        KT_STD::debugPrint("ALTERNATE_DIRECTORY, HERE WE GO: %s", shown.c_str());
        gUseAlternateDir = true;
        KT_STD::debugPrint("using ALTERNATE_DIRECTORY");
    } else if (!gUseAlternateDir) {
        KT_STD::debugPrint("DOESN'T USE ALT LINK");
    }
    return dataFolderText();
}

bool isUsingAlternateDir()
{
    std::lock_guard<std::recursive_mutex> lock(stateMutex());
    return gUseAlternateDir;
}

int getShellFolder(KT_FileObject& folder, int folderId)
{
    std::string text;
    switch (folderId) {
    case kShellProgramFiles:
        text = KT_Platform::dataHomeFolder(true);
        break;
    case kShellPersonal:
    case kShellCommonDocuments:
        text = KT_Platform::documentsFolder(true);
        break;
    case kShellDesktopDirectory:
        text = KT_Platform::desktopFolder(true);
        break;
    default:
        return KT_FileErrors::kInvalidParameter;
    }
    if (text.empty())
        return KT_FileErrors::kPathNotFound;
    if (text.back() != '/')
        text.push_back('/');
    folder.setPath(KT_String(text));
    return KT_FileErrors::kSuccess;
}

int SApplicationDir(KT_FileObject& folder)
{
    std::lock_guard<std::recursive_mutex> lock(stateMutex());
    const KT_String found = getAltDirString();
    KT_STD::debugPrint("SApplicationDir(%s) KT_UseAlternateDir %d getAltDirString() %S",
        kDataFolderName, int(gUseAlternateDir), &found);
    if (gUseAlternateDir) {
        KT_String& cached = cachedApplicationFolder();
        if (!cached.isValid() || cached.length() < 5)
            cached = getAltDirString();
        folder.setPath(cached);
        return KT_FileErrors::kSuccess;
    }
    return getShellFolder(folder, kShellProgramFiles);
}

int getMakerFolder(KT_FileObject& folder, const char* maker, const char* product)
{
    std::lock_guard<std::recursive_mutex> lock(stateMutex());
    int error = SApplicationDir(folder);
    if (error != 0)
        return error;
    if (!gUseAlternateDir && (error = enterLevel(folder, maker)) != 0)
        return error;
    if (gUseAlternateDir)
        logGoingBack();
    else
        error = enterLevel(folder, product);
    return error;
}

void getFolder(int& outError, KT_FileObject& folder, int kind, int variant, const char* maker,
    const char* product, const char* subProduct)
{
    std::lock_guard<std::recursive_mutex> lock(stateMutex());
    const bool hasSubProduct = subProduct != nullptr && *subProduct != 0;
    outError = KT_FileErrors::kSuccess;
    switch (kind) {
    case kFolderData:
        outError = productLevelFolder(folder, maker, product, "Data");
        break;
    case kFolderModules:
        outError = productLevelFolder(folder, maker, product, "Modules");
        break;
    case kFolderNKS:
        if (!hasSubProduct) {
            KT_STD::debugPrint("NKS needs pSubProduct to be passed");
            KT_ASSERT_AT(false, "KT_Files/KT_DirectoryManager_Win", 492, "false");
        }
        outError = productLevelFolder(folder, maker, product, "NKS");
        if (outError == 0)
            outError = enterLevel(folder, subProduct);
        break;
    case kFolderMetaAssignment:
        outError = productLevelFolder(folder, maker, product, "MetaAssignment");
        break;
    case kFolderTuningFiles:
        outError = productLevelFolder(folder, maker, product, "Tunefiles");
        break;
    case kFolderPresets: {
        outError = SApplicationDir(folder);
        if (outError == 0 && !gUseAlternateDir)
            outError = enterLevel(folder, maker);
        if (outError == 0)
            outError = enterLevel(folder, variant == 1 ? "UserPresets" : "Presets");
        if (outError == 0)
            outError = enterLevel(folder, hasSubProduct ? subProduct : product);
        break;
    }
    case kFolderControllerMaps:
        outError = makerLevelFolder(folder, maker, "CCMaps");
        break;
    case kFolderDocuments:
        outError = getShellFolder(folder, variant == 1 ? kShellPersonal : kShellCommonDocuments);
        break;
    case kFolderSupport:
    case kFolderSupportMenu:
        outError = makerLevelFolder(folder, maker, "Support");
        break;
    case kFolderVST:
        outError = SApplicationDir(folder);
        if (outError == 0)
            outError = enterLevel(folder, "VST");
        break;
    case kFolderDesktop:
        outError = getShellFolder(folder, kShellDesktopDirectory);
        break;
    case kFolderPresetDatabase:
        outError = SApplicationDir(folder);
        if (outError == 0) {
            if (!gUseAlternateDir)
                enterLevel(folder, maker); // a failure here leaves the database in A
            outError = enterLevel(folder, "PresetDatabase");
        }
        break;
    default:
        break; // kinds 11, 14 and unknown kinds name no folder
    }
}

std::u16string makeFolderPath(int kindIndex, int variantIndex, const std::u16string& maker,
    const std::u16string& product, const std::u16string& subProduct)
{
    const int kind = kindIndex >= 0 && kindIndex <= 12 ? kindIndex + 1 : kFolderPresetDatabase;
    const int variant = variantIndex + 1;
    const std::string makerText = KT_String(maker).toUtf8();
    const std::string productText = KT_String(product).toUtf8();
    const std::string subText = KT_String(subProduct).toUtf8();
    KT_Directory folder;
    int error = 0;
    getFolder(
        error, folder, kind, variant, orNull(makerText), orNull(productText), orNull(subText));
    return error == 0 ? folder.getPathWide() : std::u16string();
}

std::u16string SFindModuleDirectory(int variantIndex, const std::u16string& maker,
    const std::u16string& product, const std::u16string& subProduct,
    const std::u16string& moduleName)
{
    const std::string name = KT_String(moduleName).toUtf8();
    const std::u16string base
        = makeFolderPath(kFolderModules - 1, variantIndex, maker, product, subProduct);
    if (base.empty())
        return {};
    const bool unsafeName = name.find('/') != std::string::npos || name == "." || name == "..";
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path folder(KT_String(base).toUtf8());
    if (!unsafeName && !name.empty()) {
        folder /= name;
        const fs::file_status status = fs::status(folder, ec);
        if (ec || !fs::exists(status)) {
            ec.clear();
            fs::create_directories(folder, ec);
        }
    }
    if (unsafeName || ec) {
        KT_STD::debugPrint("SFindModuleDirectory failed for module :%s", name.c_str());
        return {};
    }
    return KT_String(folder.string()).toWString();
}

void resetForTesting()
{
    std::lock_guard<std::recursive_mutex> lock(stateMutex());
    gUseAlternateDir = false;
    dataFolderText() = KT_String();
    cachedApplicationFolder() = KT_String();
}

} // namespace KT_DirectoryManager

extern "C" {

void Function1()
{
    KT_STD::debugPrint("HELLO WORLD!");
}

void Function2(const char16_t* text)
{
    const KT_String wide(text != nullptr ? text : u"");
    KT_STD::debugPrint("Log: %S", &wide);
}

const char* resolveShortcut(const char16_t* shortcutPath)
{
    static constexpr size_t kResultBytes = 260;
    // A string, not a 260-byte array: the library's thread storage must stay small (see
    // KT_RTLog.cpp).
    thread_local std::string narrow;
    const KT_String given(shortcutPath != nullptr ? shortcutPath : u"");
    KT_STD::debugPrint("Trying to resolve link called %S", &given);
    std::string target;
    KT_String wide;
    narrow.clear();
    if (KT_DirectoryManager::resolveLink(given.toUtf8(), target) && target.size() < kResultBytes) {
        wide = KT_String(target);
        narrow = target;
    }
    KT_STD::debugPrint("What we found was: %S", &wide);
    KT_STD::debugPrint("(equally): %s", narrow.c_str());
    return narrow.c_str();
}
}
