// The skin's files: the script paths, the theme list and the choice of the skin, loading scripts
// with "*placeholder*" splicing, the default skin file, and the writers of the whole skin and of
// one container's controls.
//
// Skins are files anyone may share and the preferences and the patch travel between machines,
// so every path is built here from folders the view found itself, within a fixed room, and a
// file is written through a temporary file that replaces it only once it is complete.

#include "KT_Editor/ViewMan/KT_SkinLoader.h"

#include "KT_Editor/Control/Companions/KT_ControlScript.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ControlWalk.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "KT_Editor/ViewMan/KT_ScriptText.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_File.h"
#include "KT_Files/KT_FileErrors.h"
#include "KT_Files/KT_FileObject.h"
#include "KT_Files/KT_VirtualFile.h"
#include "KT_Files/KT_VirtualFile_KTFile.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "ObjectLibrary/KT_PreferencesView.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr uint32_t kSkinAllLayers = 0xFFFFFFFFu;

/** Asks the controls to bring their prototypes' followers up to date before the skin is written. */
constexpr int32_t kSkinMsgSyncPrototypes = 33;

constexpr const char* kSkinContactUs = "Contact us - I'll have our support team assigned to you";
constexpr const char* kSkinPlaceholderMissing
    = "'*placeholder*' not found but parent set in loadSetup!";

/** A memory text is parsed up to this size (a skin is a few hundred kilobytes; a part grows a
 *  little when its placeholders take a longer name). */
constexpr size_t kSkinMaxTextBytes = size_t(16) << 20;
/** The first line of the default skin file is read up to this many characters. */
constexpr size_t kSkinDefaultLineChars = 255;
/** Names (of themes, parents) are kept in 31 characters. */
constexpr size_t kSkinNameChars = sizeof(KT_SkinLoader::ThemeScript::name) - 1;

// The banners of the written sections: block comments, which the reader skips.
constexpr const char* kSkinBannerTop
    = "\n\n/********************************************************"
      "\n*                                                       *";
constexpr const char* kSkinBannerBottom
    = "\n*                                                       *"
      "\n********************************************************/";
constexpr const char* kSkinColoursTitle = "\n*\t\t\t\t\t   Colours                           *";
constexpr const char* kSkinGraphicsTitle = "\n*\t\t\t\t\t Graphics                            *";
constexpr const char* kSkinControlsTitle = "\n*\t\t\t\t\t Controls                            *";
constexpr const char* kSkinPartControlsTitle = "\n*\t\t\t\t\t Controls                           *";
constexpr const char* kSkinPropertiesTitle = "\n*\t\t\t\t\tProperties                           *";

/** The message of a whole skin that stops before its end (a cut or half-copied file). */
constexpr const char* kGuiScriptCut = "Installation Issue: GUI Script incomplete";
/** The line a whole skin's writer ends it with. */
constexpr const char* kSkinLastLine = "V_PROPERTY name='ObjectInstance'";

/**
 * Whether a skin text that the whole-skin writer made (its section banners tell) stops before
 * the line the writer ends it with: the reader cannot tell which controls are missing, so such
 * a text is refused whole. Texts of other writers (hand-made themes, parts) pass.
 */
bool skinIsCut(const std::string& text)
{
    if (text.find(kSkinControlsTitle) == std::string::npos
        && text.find(kSkinColoursTitle) == std::string::npos)
        return false;
    const size_t end = text.find_last_not_of(" \t\r\n");
    if (end == std::string::npos)
        return true;
    const size_t lineStart = text.find_last_of("\r\n", end);
    const size_t first = lineStart == std::string::npos ? 0 : lineStart + 1;
    const std::string_view last(text.data() + first, end + 1 - first);
    // The value's closing quote: a cut inside the last line leaves it open.
    return last.rfind(kSkinLastLine, 0) != 0 || last.back() != '\''
        || std::count(last.begin(), last.end(), '\'') % 2 != 0;
}

void skinAppendBanner(std::string& out, const char* title)
{
    out += kSkinBannerTop;
    out += title;
    out += kSkinBannerBottom;
}

/** A file name that stays inside the folder it is appended to. */
bool skinIsPlainFileName(const char* name)
{
    return name != nullptr && name[0] != '\0' && std::strchr(name, '/') == nullptr
        && std::strchr(name, '\\') == nullptr && std::strstr(name, "..") == nullptr;
}

bool skinIsRegularFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

/** The folder with a separator at its end (empty stays empty). */
std::string skinFolderPath(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + '/';
}

/** The text a writer's `fprintf` calls make, kept in memory (the preference defaults). */
class SkinTextFile : public KT_VirtualFile {
public:
    explicit SkinTextFile(std::string& text)
        : mText(text)
    {
    }
    bool canWrite() override { return true; }
    bool canRead() override { return false; }
    bool hasError() override { return false; }
    int64_t getSize() override { return int64_t(mText.size()); }
    int getDateModified(int which) override { return 0; }
    bool seek(int64_t offset, int origin) override { return true; }
    int64_t tell() override { return int64_t(mText.size()); }
    int write(const void* data, int count) override
    {
        if (data == nullptr || count <= 0)
            return 0;
        mText.append(static_cast<const char*>(data), size_t(count));
        return count;
    }
    char* getContentBuffer() override { return nullptr; }

private:
    std::string& mText;
};

/** What a broadcast of `code` to the objects of `mask` makes them write into a file. */
std::string skinCaptureBroadcast(KT_ObjectHost* host, int32_t mask, int32_t code)
{
    if (host == nullptr)
        return {};
    char* buffer = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&buffer, &size);
    if (file == nullptr) {
        KT_STD::debugPrint("writing the skin: no memory for message %d (%d)", code, errno);
        return {};
    }
    // No sender: every object of the mask is asked (the immutable ones write nothing).
    host->broadcast(nullptr, mask, code, 0, file);
    std::fclose(file);
    std::string text(buffer != nullptr ? buffer : "", size);
    std::free(buffer);
    return text;
}

/** Puts back a container's name that a writer replaced for a while. */
class SkinNameRestore {
public:
    SkinNameRestore(KT_ViewControl& control, const char* temporaryName)
        : mControl(control)
        , mName(control.getName())
    {
        mControl.setName(temporaryName);
    }
    ~SkinNameRestore() { mControl.setName(mName.c_str()); }
    SkinNameRestore(const SkinNameRestore&) = delete;
    SkinNameRestore& operator=(const SkinNameRestore&) = delete;

private:
    KT_ViewControl& mControl;
    std::string mName;
};

} // namespace

// ---- the model ----------------------------------------------------------------------------------

KT_SkinLoader::KT_SkinLoader(KT_ViewMan& owner)
    : mOwner(owner)
{
}

void KT_SkinLoader::forgetControls(const KT_ViewControl* subtree)
{
    auto inside = [subtree](const KT_ViewControl* control) {
        return subtree == nullptr || KT_ControlWalk::isInside(control, subtree);
    };
    if (mScriptControl != nullptr && inside(mScriptControl))
        mScriptControl = nullptr;
    if (mScriptContainer != nullptr && inside(mScriptContainer))
        mScriptContainer = nullptr;
}

void KT_SkinLoader::clear()
{
    forgetControls(nullptr);
    mThemeScripts.clear();
}

std::string KT_SkinLoader::entryScriptPath(const ThemeScript& entry) const
{
    // A theme's entry holds the full path the theme search built.
    if (entry.themeIndex != 0)
        return entry.path;
    const std::string folder = skinFolderPath(mOwner.getFolder(KT_ViewMan::kScripts));
    const std::string name = entry.path;
    if (folder.empty() || !skinIsPlainFileName(name.c_str()) || name.size() > kSkinPathRoom
        || folder.size() + name.size() >= size_t(kScriptPathSize)) {
        KT_STD::debugPrint("reloadSkin: '%s' does not fit the skin path: not loaded", entry.path);
        return {};
    }
    return folder + name;
}

// ---- paths and themes ---------------------------------------------------------------------------

const char* KT_SkinLoader::fileNamePart(const char* path)
{
    if (path == nullptr)
        return "";
    const char* part = path;
    for (const char* c = path; *c != '\0'; ++c)
        if (*c == '/' || *c == '\\')
            part = c + 1;
    return part;
}

void KT_SkinLoader::makeScriptPaths()
{
    const std::string folder = skinFolderPath(mOwner.getFolder(KT_ViewMan::kScripts));
    if (folder.empty()) {
        KT_STD::debugPrint("KT_ViewMan: no script folder, no skin");
        return;
    }
    const auto make = [&folder](std::string& slot, const std::string& name, size_t room) {
        if (!slot.empty())
            return;
        if (!skinIsPlainFileName(name.c_str()) || name.size() > room
            || folder.size() + name.size() >= size_t(kScriptPathSize)) {
            KT_STD::debugPrint(
                "script path %s%s does not fit: not made", folder.c_str(), name.c_str());
            return;
        }
        slot = folder + name;
    };
    make(mEditorSetupPath, "EditorSetup.txt", kScriptPathRoom);
    make(mPreferencesMenuPath, "PreferencesMenu.txt", kScriptPathRoom);
    make(mInjectPath, "Inject.txt", kScriptPathRoom);
    make(mSkinPath, mOwner.getProductName() + ".txt", kSkinPathRoom);
}

void KT_SkinLoader::collectThemes()
{
    if (!skinIsPlainFileName(mOwner.getProductName().c_str())) {
        KT_STD::debugPrint(
            "collectThemes: product name '%s' names no script", mOwner.getProductName().c_str());
        return;
    }
    KT_Directory support;
    int error = 0;
    KT_DirectoryManager::getFolder(error, support, KT_DirectoryManager::kFolderSupport, 1,
        KT_DirectoryManager::kMakerName, mOwner.getProductName().c_str());
    if (error != 0) {
        KT_STD::debugPrint("collectThemes: no support folder (%d)", error);
        return;
    }
    const std::string themes = skinFolderPath(support.getPathUtf8()) + "Themes/";
    std::error_code status;
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator entry(themes, status), end; !status && entry != end;
         entry.increment(status)) {
        std::error_code kind;
        if (entry->is_directory(kind))
            names.push_back(entry->path().filename().string());
    }
    // Name order: the same numbers on every machine, whatever order the folder lists.
    std::sort(names.begin(), names.end());
    int32_t counter = 1;
    for (const std::string& name : names) {
        const std::string scripts = themes + name + "/Scripts/";
        const std::string script = scripts + mOwner.getProductName() + ".txt";
        if (!skinIsRegularFile(script))
            continue;
        if (name.size() > kSkinNameChars || !KT_isScriptSafeName(name.c_str())
            || script.size() >= size_t(kScriptPathSize)) {
            KT_STD::debugPrint("theme '%s' skipped: its name or path does not fit", name.c_str());
            continue;
        }
        const bool setup = skinIsRegularFile(scripts + "EditorSetup.txt");
        if (!addThemeScript(script.c_str(), name.c_str(), counter, setup))
            continue;
        const std::string images = themes + name + "/Images/";
        KT_STD::debugPrint("ImagePath: %s", images.c_str());
        mOwner.graphics().loadStickerFolders(images.c_str(), counter);
        ++counter;
    }
}

int32_t KT_SkinLoader::loadSkinFromPreferences(std::string& path)
{
    path.clear();
    // The patch's GUI file: the name of an entry, never a path.
    const ParameterInfo* file = mOwner.getViewInterface() != nullptr
        ? mOwner.getViewInterface()->findParameter("PCore", "GFile")
        : nullptr;
    const void* data = file != nullptr && KT_isComplexType(file->type)
        ? mOwner.getViewInterface()->getParameterValuePointer(file->ParamID)
        : nullptr;
    if (data != nullptr) {
        const size_t room = size_t(std::clamp(file->maxValue, 0.f, 64.f));
        const std::string name(
            static_cast<const char*>(data), strnlen(static_cast<const char*>(data), room));
        for (const ThemeScript& entry : mThemeScripts) {
            if (!name.empty() && name == entry.name) {
                KT_STD::debugPrint("!KT_STD::Strcmp( G_File, AScript->name ) %s", entry.name);
                path = entry.path;
                return entry.themeIndex;
            }
        }
        if (!name.empty())
            KT_STD::debugPrint("GFile '%s' names no skin of the list", name.c_str());
    }
    const char* preferred = mOwner.getPreferenceValue("AllViews", "DefaultSkin", 0);
    if (preferred != nullptr && preferred[0] != '\0') {
        for (const ThemeScript& entry : mThemeScripts) {
            if (std::strcmp(entry.name, preferred) == 0) {
                path = entry.path;
                KT_STD::debugPrint(
                    "will load %s, because it's set as user preference default skin", entry.path);
                return entry.themeIndex;
            }
        }
    }
    path = mOwner.getProductName() + "default.txt";
    return 0;
}

bool KT_SkinLoader::readDefaultSkinFile(std::string& name)
{
    name.clear();
    const std::string folder = skinFolderPath(mOwner.getFolder(KT_ViewMan::kScripts));
    if (folder.empty() || !skinIsPlainFileName(mOwner.getProductName().c_str()))
        return false;
    const std::string path = folder + mOwner.getProductName() + "default.txt";
    if (!skinIsRegularFile(path))
        return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        KT_STD::debugPrint("readDefaultSetupNameFromDefaultSetupFilen e: %d", errno);
        return false;
    }
    char line[kSkinDefaultLineChars + 1] {};
    const size_t length = std::fread(line, 1, kSkinDefaultLineChars, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        KT_STD::debugPrint("Can't read bytes of defaultSkinFile: %d", errno);
        return false;
    }
    line[length] = '\0';
    line[std::strcspn(line, "\r\n")] = '\0';
    const bool theme = std::strncmp(line, "THEME", 5) == 0;
    const char* prefix = theme ? "THEME name='" : "INCLUDE filename='";
    const size_t prefixLength = std::strlen(prefix);
    if (std::strncmp(line, prefix, prefixLength) != 0) {
        KT_STD::debugPrint("the default skin file names nothing: '%s'", line);
        return false;
    }
    // The value ends at its closing quote.
    const char* value = line + prefixLength;
    const std::string named(value, std::strcspn(value, "'"));
    for (const ThemeScript& entry : mThemeScripts) {
        if ((theme && named == entry.name) || named == entry.path) {
            name = entry.name;
            return true;
        }
    }
    return false;
}

bool KT_SkinLoader::findThemeNameOfScript(const char* path, std::string& name) const
{
    name.clear();
    if (path == nullptr)
        return false;
    for (const ThemeScript& entry : mThemeScripts) {
        if (std::strcmp(entry.path, path) == 0) {
            name = entry.name;
            return true;
        }
    }
    return false;
}

bool KT_SkinLoader::makeDefaultSkin()
{
    const std::string folder = skinFolderPath(mOwner.getFolder(KT_ViewMan::kScripts));
    if (folder.empty() || !skinIsPlainFileName(mOwner.getProductName().c_str())) {
        KT_STD::debugPrint("makeDefaultSkin: no script folder");
        return false;
    }
    const std::string target = folder + mOwner.getProductName() + "default.txt";
    if (mOwner.graphics().getCurrentTheme() != 0) {
        if (mThemeScripts.empty()) {
            KT_STD::debugPrint("No scripts, can't make default");
            return false;
        }
        const ThemeScript* chosen = &mThemeScripts.back();
        for (const ThemeScript& entry : mThemeScripts) {
            if (entry.themeIndex == mOwner.graphics().getCurrentTheme()) {
                chosen = &entry;
                break;
            }
        }
        const std::string name = chosen->name;
        if (!writeFileReplacing(target, "THEME name='" + name + "'\n")) {
            KT_STD::debugPrint("couldn't write: '%s'", target.c_str());
            return false;
        }
        KT_STD::debugPrint("new default theme: '%s'", name.c_str());
        mOwner.setPreference("AllViews", "DefaultSkin", name.c_str(), 0, 1, true);
        return true;
    }
    if (mSkinPath.empty() || mSkinPath == folder + mOwner.getProductName() + ".txt") {
        KT_STD::debugPrint("Couldn't make default: Editor opened on default theme...");
        return false;
    }
    const std::string file = fileNamePart(mSkinPath.c_str());
    if (!KT_isScriptSafeName(file.c_str())) {
        KT_STD::debugPrint("makeDefaultSkin: '%s' would not read back", file.c_str());
        return false;
    }
    if (!writeFileReplacing(target, "INCLUDE filename='" + file + "'\n")) {
        KT_STD::debugPrint("couldn't write: '%s'", target.c_str());
        return false;
    }
    KT_STD::debugPrint("new default: '%s'", file.c_str());
    for (const ThemeScript& entry : mThemeScripts) {
        if (file == entry.path) {
            const std::string name = entry.name;
            mOwner.setPreference("AllViews", "DefaultSkin", name.c_str(), 0, 1, true);
            break;
        }
    }
    return true;
}

// ---- loading ------------------------------------------------------------------------------------

bool KT_SkinLoader::parsePlacedText(std::string& text, int32_t editable, const char* parentName)
{
    if (parentName != nullptr) {
        if (!KT_isScriptSafeName(parentName) || std::strlen(parentName) > kSkinNameChars) {
            KT_STD::debugPrint(
                "parent name '%s' refused: a skin line could not hold it", parentName);
            return false;
        }
        const std::string placeholder = kPlaceholder;
        size_t found = 0;
        for (size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + std::strlen(parentName))) {
            text.replace(at, placeholder.size(), parentName);
            ++found;
        }
        if (found == 0) {
            KT_STD::debugPrint("%s", kSkinPlaceholderMissing);
            return false;
        }
    }
    if (text.size() > kSkinMaxTextBytes) {
        KT_STD::debugPrint("script of %u bytes refused", unsigned(text.size()));
        return false;
    }
    parseSetupScript(text.data(), int32_t(text.size()), editable != 0);
    return true;
}

bool KT_SkinLoader::loadScript(const char* path, int32_t editable, const char* parentName)
{
    mOwner.resetBusyCount();
    if (path == nullptr) {
        if (editable != -1) {
            KT_STD::debugPrint("loadScript: no script named");
            return false;
        }
        path = mSkinPath.c_str();
        editable = 1;
    }
    // A copy: the path may be one of the view's own texts, which loading changes.
    const std::string file = path;
    KT_STD::debugPrint("LOADING %s", file.c_str());
    mScriptControl
        = mOwner.getRootPane() != nullptr ? mOwner.getRootPane() : mOwner.getRootControl();
    mScriptContainer = mScriptControl;
    if (parentName == nullptr)
        mCurrentScriptPath = file;

    std::string text;
    switch (readScriptFile(file.c_str(), text)) {
    case ScriptFile::kRead:
        break;
    case ScriptFile::kEmpty:
        mOwner.messageBoxes().showMessage(kGuiScriptEmpty);
        return false;
    default:
        mOwner.messageBoxes().showMessage(kNoGuiResources);
        return false;
    }
    if (parentName == nullptr && skinIsCut(text)) {
        KT_STD::debugPrint("%s: %s stops before its last line", kGuiScriptCut, file.c_str());
        mOwner.messageBoxes().showMessage(kGuiScriptCut);
        return false;
    }
    if (parentName == nullptr)
        mSkinName = file;
    if (!parsePlacedText(text, editable, parentName))
        return false;
    if (mOwner.getRootPane() != nullptr)
        mOwner.getRootPane()->setLayerVisible(true, kSkinAllLayers, false);
    return true;
}

void KT_SkinLoader::parseScriptText(const char* text, int32_t editable, const char* parentName)
{
    if (text == nullptr)
        return;
    const size_t length = strnlen(text, kSkinMaxTextBytes + 1);
    if (length > kSkinMaxTextBytes) {
        KT_STD::debugPrint("script text refused: more than %u bytes", unsigned(kSkinMaxTextBytes));
        return;
    }
    std::string copy(text, length);
    parsePlacedText(copy, editable, parentName);
}

bool KT_SkinLoader::loadInjectScript(int32_t editable, const char* parentName)
{
    if (mInjectPath.empty()) {
        KT_STD::debugPrint("loadInjectScript: no inject script");
        return false;
    }
    return loadScript(mInjectPath.c_str(), editable, parentName);
}

// ---- writing ------------------------------------------------------------------------------------

std::string KT_SkinLoader::writeSetupWithResources()
{
    std::string out;
    if (mOwner.getRootPane() != nullptr)
        mOwner.getRootPane()->sendMessage(kObjControl, kSkinMsgSyncPrototypes, 0, nullptr);
    KT_ViewInstanceRecord* record = mOwner.getInstanceRecord();
    if (KT_PreferencesView* preferences = record != nullptr ? record->preferences : nullptr) {
        SkinTextFile defaults(out);
        preferences->writeDefaults(defaults);
    }
    KT_ObjectHost* host = mOwner.getObjectHost();
    if (mOwner.findColour(nullptr) != nullptr) {
        skinAppendBanner(out, kSkinColoursTitle);
        out += skinCaptureBroadcast(host, kObjColour, KT_NamedColour::kMsgWriteScriptLines);
    }
    if (mOwner.graphics().getHead() != nullptr) {
        skinAppendBanner(out, kSkinGraphicsTitle);
        out += skinCaptureBroadcast(host, kObjGraphic, KT_Graphic::kMsgWriteScriptLines);
        out += skinCaptureBroadcast(host, kObjGraphic, KT_Graphic::kMsgWriteExtraLines);
    }
    if (KT_ViewControl* first = KT_ControlWalk::firstChildControl(mOwner.getRootPane())) {
        skinAppendBanner(out, kSkinControlsTitle);
        KT_ControlScript(*first).appendControlLinesTree(out);
        skinAppendBanner(out, kSkinPropertiesTitle);
        KT_ControlScript(*first).appendPropertyLinesTree(out);
    }
    char last[96];
    std::snprintf(last, sizeof(last), "\n\nV_PROPERTY name='ObjectInstance' id='0' value='%d'",
        int(mOwner.peekNextObjectId()));
    out += last;
    return out;
}

bool KT_SkinLoader::saveSetupWithResources()
{
    const std::string text = writeSetupWithResources();
    KT_STD::debugPrint("saving to %s", mCurrentScriptPath.c_str());
    if (mCurrentScriptPath.empty() || !writeFileReplacing(mCurrentScriptPath, text)) {
        KT_STD::debugPrint("%s", kSkinContactUs);
        return false;
    }
    return true;
}

bool KT_SkinLoader::saveSetup(KT_ViewControl* container)
{
    if (container == nullptr)
        return false;
    const std::string name = container->getName();
    if (!skinIsPlainFileName(name.c_str())) {
        KT_STD::debugPrint("saveSetup: '%s' is no file name: not saved", name.c_str());
        return false;
    }
    const std::string& current = mCurrentScriptPath;
    constexpr size_t kSuffix = 4; // ".txt"
    if (current.size() <= kSuffix
        || current.compare(current.size() - kSuffix, kSuffix, ".txt") != 0) {
        KT_STD::debugPrint("saveSetup: no script to name the part after ('%s')", current.c_str());
        return false;
    }
    const std::string path = current.substr(0, current.size() - kSuffix) + name + ".txt";
    if (path.size() >= size_t(kScriptPathSize)) {
        KT_STD::debugPrint("saveSetup: the path for '%s' does not fit", name.c_str());
        return false;
    }
    KT_STD::debugPrint("saving to %s", path.c_str());
    std::string text;
    if (KT_ViewControl* first = KT_ControlWalk::firstChildControl(container)) {
        // The children name their parent "*placeholder*": a parent name given to the loader
        // takes its place.
        SkinNameRestore renamed(*container, kPlaceholder);
        skinAppendBanner(text, kSkinPartControlsTitle);
        KT_ControlScript(*first).appendControlLinesTree(text);
        skinAppendBanner(text, kSkinPropertiesTitle);
        KT_ControlScript(*first).appendPropertyLinesTree(text);
    }
    if (!writeFileReplacing(path, text)) {
        KT_STD::debugPrint("%s", kSkinContactUs);
        return false;
    }
    return true;
}

bool KT_SkinLoader::writeFileReplacing(const std::string& path, const std::string& text)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash + 1 >= path.size() || text.size() > size_t(INT_MAX)) {
        KT_STD::debugPrint("writing '%s' refused", path.c_str());
        return false;
    }
    KT_Directory folder(path.substr(0, slash + 1));
    KT_File temporary;
    KT_String target;
    if (folder.createReplacementFile(KT_String(path.substr(slash + 1)), temporary, target)
        != KT_FileErrors::kSuccess)
        return false;
    KT_VirtualFile_KTFile file(temporary, KT_VirtualFile_KTFile::kModeWrite, false, target);
    const int count = int(text.size());
    const int written = count > 0 ? file.write(text.data(), count) : 0;
    return written == count && file.commit();
}
