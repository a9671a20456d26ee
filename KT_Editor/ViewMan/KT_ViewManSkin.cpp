// The skin: the edit root and the root pane that hold the skin's controls, the GUI scale and the
// graphics gamma the editor opens with, the theme list and the choice of the skin, loading
// scripts with "*placeholder*" splicing, reloading another skin, the default skin file, and the
// writers of the whole skin and of one container's controls.
//
// Skins are files anyone may share and the preferences and the patch travel between machines,
// so every path is built here from folders the view found itself, within a fixed room, and a
// file is written through a temporary file that replaces it only once it is complete.

#include "KT_Editor/Control/KT_BuiltInControls.h"
#include "KT_Editor/Control/KT_ControlScript.h"
#include "KT_Editor/Control/KT_RootView.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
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
#include <cmath>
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

/** The GUI scales by index, and the "DefaultUISize" texts that name them. */
constexpr float kSkinGuiScales[KT_ViewMan::kGuiScaleCount]
    = { 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2.0f };
constexpr const char* kSkinGuiScaleNames[KT_ViewMan::kGuiScaleCount] = { "70%", "80%", "90%",
    "100%", "110%", "120%", "130%", "140%", "150%", "160%", "170%", "180%", "190%", "200%" };
/** "GScale" runs from -3 (70 %) to 10 (200 %); 0 leaves the choice to the preference. */
constexpr int32_t kSkinGScaleOffset = 3;

constexpr const char* kSkinGammaNames[KT_ViewMan::kGammaCount]
    = { "brighter", "bright", "neutral", "dark", "darker" };

/** Asks the controls to bring their prototypes' followers up to date before the skin is written;
 *  tells the controls a skin was loaded (pointer: the count of earlier editor openings). */
constexpr int32_t kSkinMsgSyncPrototypes = 33;
constexpr int32_t kSkinMsgViewInitialized = 67;

constexpr const char* kSkinContactUs = "Contact us - I'll have our support team assigned to you";
constexpr const char* kSkinPlaceholderMissing
    = "'*placeholder*' not found but parent set in loadSetup!";

/** A memory text is parsed up to this size (a skin is a few hundred kilobytes; a part grows a
 *  little when its placeholders take a longer name). */
constexpr size_t kSkinMaxTextBytes = size_t(16) << 20;
/** The first line of the default skin file is read up to this many characters. */
constexpr size_t kSkinDefaultLineChars = 255;
/** Names (of themes, parents) are kept in 31 characters. */
constexpr size_t kSkinNameChars = sizeof(KT_ViewMan::ThemeScript::name) - 1;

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

/** Whether `control` is `ancestor` or lies inside it. */
bool skinIsInside(const KT_Tree* control, const KT_Tree* ancestor)
{
    for (const KT_Tree* node = control; node != nullptr; node = node->getParent())
        if (node == ancestor)
            return true;
    return false;
}

/** The first child of `parent` that is a control, or null. */
KT_ViewControl* skinFirstChildControl(const KT_ViewControl* parent)
{
    if (parent == nullptr)
        return nullptr;
    for (KT_Tree* node = parent->getFirstChild(); node != nullptr; node = node->getNextSibling())
        if (auto* control = dynamic_cast<KT_ViewControl*>(node))
            return control;
    return nullptr;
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

// ---- edit root and root pane --------------------------------------------------------------------

KT_ViewControl* KT_ViewMan::makeEditRoot(const KT_Rect& bounds)
{
    if (mEditRoot != nullptr)
        return mEditRoot;
    // A plain pane, made by its factory: the type registry need not be filled yet.
    KT_ViewControl* pane = nullptr;
    for (int32_t i = 0; i < KT_numBuiltInControlTypes() && pane == nullptr; ++i) {
        if (std::strcmp(KT_builtInControlType(i)->name, "Pane") == 0) {
            if (KT_ControlFactory factory = KT_builtInControlFactory(i))
                pane = factory(this, bounds);
        }
    }
    if (pane == nullptr) {
        KT_STD::debugPrint("KT_ViewMan: no pane for the edit root");
        return nullptr;
    }
    pane->setName("editRootControl");
    pane->setControlFlags(0);
    if (pane->getNumColourSlots() > 0)
        pane->setColour(nullptr, 0);
    addControl(pane, nullptr);
    mEditRoot = pane;
    return pane;
}

void KT_ViewMan::clearControls()
{
    KT_ViewControl* editRoot = makeEditRoot(mRootBounds);
    if (editRoot == nullptr)
        return;
    if (mRootPane != nullptr) {
        KT_ViewControl* old = mRootPane;
        mRootPane = nullptr;
        // Nothing may point into the controls once they are gone.
        if (mPriorityControls != nullptr) {
            KT_ViewControl** list = mPriorityControls.get();
            for (int32_t i = 0; i < kPriorityCapacity && list[i] != nullptr;) {
                if (skinIsInside(list[i], old))
                    unregisterPriorityControl(list[i]);
                else
                    ++i;
            }
        }
        forgetControls(old);
        unregisterAllPreferenceListeners();
        mTimerChain = nullptr;
        mScriptControl = nullptr;
        mScriptContainer = nullptr;
        old->unlink();
        delete old;
    }
    for (KT_InfoLine& line : mInfoLines)
        line.owner = nullptr;

    const KT_Rect& area = editRoot->getBounds();
    auto* pane = new KT_RootView(this, KT_Rect { 0.f, 0.f, area.w, area.h });
    editRoot->addChildControl(pane, kSkinAllLayers, true);
    // First among the edit root's children: the edit tools draw over the skin.
    pane->moveToFirst();
    pane->setEditFlag(mEditMode);
    mRootPane = pane;
    rebuildTimerChain();
}

bool KT_ViewMan::fitToContent()
{
    if (mEditRoot == nullptr || mRootPane == nullptr)
        return false;
    KT_ViewControl* first = skinFirstChildControl(mRootPane);
    if (first == nullptr)
        return false;
    KT_Rect united = first->getBounds();
    for (KT_Tree* node = first->getNextSibling(); node != nullptr; node = node->getNextSibling())
        if (auto* control = dynamic_cast<KT_ViewControl*>(node))
            united.unite(control->getBounds());
    constexpr float kLargestEditor = 16384.f;
    if (!(united.w >= 1.f && united.h >= 1.f && united.w <= kLargestEditor
            && united.h <= kLargestEditor)) {
        KT_STD::debugPrint("the skin's size %f x %f is no editor size: the editor stays %f x %f",
            double(united.w), double(united.h), double(mRootBounds.w), double(mRootBounds.h));
        return false;
    }
    const KT_Rect corner = mEditRoot->getBounds();
    first->moveBy(corner.x - united.x, corner.y - united.y, true);
    const KT_Rect fitted { corner.x, corner.y, united.w, united.h };
    mEditRoot->setBounds(fitted);
    mRootPane->setBounds(fitted);
    setEditorSize(united.w, united.h);
    // What the moves marked is drawn whole by the first tick anyway.
    for (KT_Rect& slot : mDirtyRects)
        slot = {};
    mHasDirty = false;
    return true;
}

bool KT_ViewMan::snapToGrid(const KT_Point& point, KT_Point& delta) const
{
    const auto* root = dynamic_cast<const KT_RootView*>(mRootPane);
    return root != nullptr && root->snapToGrid(point, delta);
}

// ---- scale, gamma, messages ---------------------------------------------------------------------

void KT_ViewMan::chooseGuiScale()
{
    const ParameterInfo* parameter
        = mViewInterface != nullptr ? mViewInterface->findParameter("PCore", "GScale") : nullptr;
    const void* value = parameter != nullptr && !KT_isComplexType(parameter->type)
        ? mViewInterface->getParameterValuePointer(parameter->ParamID)
        : nullptr;
    if (value == nullptr) {
        KT_STD::debugPrint("NO GUIScale on init");
        return;
    }
    const float setting = *static_cast<const float*>(value);
    if (!std::isfinite(setting)) {
        KT_STD::debugPrint("GUIScale on init: %f is no scale", double(setting));
        return;
    }
    if (setting == 0.f) {
        KT_STD::debugPrint("NO INITIAL SCALE, try to load default scale");
        const char* size = getPreferenceValue("AllViews", "DefaultUISize", 0);
        for (int32_t i = 0; size != nullptr && i < kGuiScaleCount; ++i) {
            if (std::strcmp(size, kSkinGuiScaleNames[i]) == 0) {
                setScale(kSkinGuiScales[i]);
                KT_STD::debugPrint("GUIScale on init by default ui scalse from prefs %d -> %f",
                    int(i), double(mScale));
            }
        }
        return;
    }
    // The parameter holds whole numbers from -3 to 10; anything else takes the nearest end.
    const double index = std::trunc(double(setting) + kSkinGScaleOffset);
    const int32_t clamped = int32_t(std::clamp(index, 0.0, double(kGuiScaleCount - 1)));
    if (double(clamped) != index)
        KT_STD::debugPrint("GUIScale on init: %f is outside the scales", double(setting));
    setScale(kSkinGuiScales[clamped]);
    KT_STD::debugPrint("GUIScale on init %d -> %f", int(clamped), double(mScale));
}

void KT_ViewMan::setGraphicsGamma(int32_t gamma)
{
    if (gamma < 0 || gamma >= kGammaCount) {
        KT_STD::debugPrint("inGamma %d", int(gamma));
        gamma = kNeutralGamma;
    }
    const char* stored = getPreferenceValue("AllViews", "Graphics Gamma", 0);
    if (stored != nullptr && std::strcmp(stored, kSkinGammaNames[gamma]) == 0) {
        KT_STD::debugPrint("inGamma == graphicsGamma - %d", int(gamma));
        mGraphicsGamma = gamma;
        return;
    }
    setPreference("AllViews", "Graphics Gamma", kSkinGammaNames[gamma], 0, 1, true);
    KT_STD::debugPrint("graphics Gamma %s", kSkinGammaNames[gamma]);
    mGraphicsGamma = gamma;
    // Loaded images are decoded again for the new screen gamma; the others load with it.
    if (mGraphicStore->getHead() != nullptr) {
        KT_STD::debugPrint("RELOAD INITIATED");
        mGraphicStore->reloadImages();
        requestFullRedraw();
    }
}

int32_t KT_ViewMan::readGraphicsGamma()
{
    const char* stored = getPreferenceValue("AllViews", "Graphics Gamma", 0);
    if (stored == nullptr) {
        KT_STD::debugPrint("ALERT! int\tKT_ViewMan::getGraphicsGamma() value undefined");
        return kNeutralGamma;
    }
    for (int32_t i = 0; i < kGammaCount; ++i)
        if (std::strcmp(stored, kSkinGammaNames[i]) == 0)
            return i;
    KT_STD::debugPrint("ALERT! int\tKT_ViewMan::getGraphicsGamma() undefined value");
    return kNeutralGamma;
}

void KT_ViewMan::chooseGraphicsGamma()
{
    // Read without storing the default: opening an editor writes no preferences file.
    // A stored value that is none of the options leaves the gamma as it is.
    const char* stored = getPreferenceValue("AllViews", "Graphics Gamma", 0);
    const char* gamma = stored != nullptr ? stored : kSkinGammaNames[kNeutralGamma];
    for (int32_t i = 0; i < kGammaCount; ++i) {
        if (std::strcmp(gamma, kSkinGammaNames[i]) != 0 || i == mGraphicsGamma)
            continue;
        mGraphicsGamma = i;
        if (mGraphicStore->getHead() != nullptr) {
            mGraphicStore->reloadImages();
            requestFullRedraw();
        }
    }
}

// ---- paths and themes ---------------------------------------------------------------------------

const char* KT_ViewMan::fileNamePart(const char* path)
{
    if (path == nullptr)
        return "";
    const char* part = path;
    for (const char* c = path; *c != '\0'; ++c)
        if (*c == '/' || *c == '\\')
            part = c + 1;
    return part;
}

void KT_ViewMan::makeScriptPaths()
{
    const std::string folder = skinFolderPath(getFolder(kScripts));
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
    make(mSkinPath, mProductName + ".txt", kSkinPathRoom);
}

void KT_ViewMan::collectThemes()
{
    if (!skinIsPlainFileName(mProductName.c_str())) {
        KT_STD::debugPrint(
            "collectThemes: product name '%s' names no script", mProductName.c_str());
        return;
    }
    KT_Directory support;
    int error = 0;
    KT_DirectoryManager::getFolder(error, support, KT_DirectoryManager::kFolderSupport, 1,
        KT_DirectoryManager::kMakerName, mProductName.c_str());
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
        const std::string script = scripts + mProductName + ".txt";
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
        mGraphicStore->loadStickerFolders(images.c_str(), counter);
        ++counter;
    }
}

int32_t KT_ViewMan::loadSkinFromPreferences(std::string& path)
{
    path.clear();
    // The patch's GUI file: the name of an entry, never a path.
    const ParameterInfo* file
        = mViewInterface != nullptr ? mViewInterface->findParameter("PCore", "GFile") : nullptr;
    const void* data = file != nullptr && KT_isComplexType(file->type)
        ? mViewInterface->getParameterValuePointer(file->ParamID)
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
    const char* preferred = getPreferenceValue("AllViews", "DefaultSkin", 0);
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
    path = mProductName + "default.txt";
    return 0;
}

bool KT_ViewMan::readDefaultSkinFile(std::string& name)
{
    name.clear();
    const std::string folder = skinFolderPath(getFolder(kScripts));
    if (folder.empty() || !skinIsPlainFileName(mProductName.c_str()))
        return false;
    const std::string path = folder + mProductName + "default.txt";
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

bool KT_ViewMan::findThemeNameOfScript(const char* path, std::string& name) const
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

bool KT_ViewMan::makeDefaultSkin()
{
    const std::string folder = skinFolderPath(getFolder(kScripts));
    if (folder.empty() || !skinIsPlainFileName(mProductName.c_str())) {
        KT_STD::debugPrint("makeDefaultSkin: no script folder");
        return false;
    }
    const std::string target = folder + mProductName + "default.txt";
    if (mGraphicStore->getCurrentTheme() != 0) {
        if (mThemeScripts.empty()) {
            KT_STD::debugPrint("No scripts, can't make default");
            return false;
        }
        const ThemeScript* chosen = &mThemeScripts.back();
        for (const ThemeScript& entry : mThemeScripts) {
            if (entry.themeIndex == mGraphicStore->getCurrentTheme()) {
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
        setPreference("AllViews", "DefaultSkin", name.c_str(), 0, 1, true);
        return true;
    }
    if (mSkinPath.empty() || mSkinPath == folder + mProductName + ".txt") {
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
            setPreference("AllViews", "DefaultSkin", name.c_str(), 0, 1, true);
            break;
        }
    }
    return true;
}

// ---- loading ------------------------------------------------------------------------------------

bool KT_ViewMan::parsePlacedText(std::string& text, int32_t editable, const char* parentName)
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

bool KT_ViewMan::loadScript(const char* path, int32_t editable, const char* parentName)
{
    mBusyCount = 0;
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
    mScriptControl = mRootPane != nullptr ? mRootPane : mRootControl;
    mScriptContainer = mScriptControl;
    if (parentName == nullptr)
        mCurrentScriptPath = file;

    std::string text;
    switch (readScriptFile(file.c_str(), text)) {
    case ScriptFile::kRead:
        break;
    case ScriptFile::kEmpty:
        mMessageBoxes->showMessage(kGuiScriptEmpty);
        return false;
    default:
        mMessageBoxes->showMessage(kNoGuiResources);
        return false;
    }
    if (parentName == nullptr && skinIsCut(text)) {
        KT_STD::debugPrint("%s: %s stops before its last line", kGuiScriptCut, file.c_str());
        mMessageBoxes->showMessage(kGuiScriptCut);
        return false;
    }
    if (parentName == nullptr)
        mSkinName = file;
    if (!parsePlacedText(text, editable, parentName))
        return false;
    if (mRootPane != nullptr)
        mRootPane->setLayerVisible(true, kSkinAllLayers, false);
    return true;
}

void KT_ViewMan::parseScriptText(const char* text, int32_t editable, const char* parentName)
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

bool KT_ViewMan::loadInjectScript(int32_t editable, const char* parentName)
{
    if (mInjectPath.empty()) {
        KT_STD::debugPrint("loadInjectScript: no inject script");
        return false;
    }
    return loadScript(mInjectPath.c_str(), editable, parentName);
}

bool KT_ViewMan::reloadSkin(int32_t n)
{
    mAbsolutelyNoDrawing = true;
    const ThemeScript* entry = getThemeScript(n);
    if (entry == nullptr) {
        mAbsolutelyNoDrawing = false;
        return false;
    }
    // Copied now: the script's own lines may add to the list.
    const int32_t theme = entry->themeIndex;
    std::string path = entry->path;
    if (theme == 0) {
        const std::string folder = skinFolderPath(getFolder(kScripts));
        if (folder.empty() || !skinIsPlainFileName(path.c_str()) || path.size() > kSkinPathRoom
            || folder.size() + path.size() >= size_t(kScriptPathSize)) {
            KT_STD::debugPrint(
                "reloadSkin: '%s' does not fit the skin path: not loaded", entry->path);
            mAbsolutelyNoDrawing = false;
            return false;
        }
        path = folder + path;
    }
    clearControls();
    mGraphicStore->setCurrentTheme(theme);
    if (theme == 0)
        mSkinPath = path;
    loadScript(path.c_str(), mSkinEditingAvailable ? 1 : 0, nullptr);
    if (!mSkinEditingAvailable) {
        fitToContent();
        if (mEditRoot != nullptr)
            mEditRoot->setLayerVisible(true, kSkinAllLayers, false);
    }
    int32_t openings = mUiOpCount;
    if (mEditRoot != nullptr)
        mEditRoot->sendMessage(kObjControl, kSkinMsgViewInitialized, 0, &openings);
    std::printf("done loading '%s'\n", path.c_str());
    rebuildTimerChain();
    mAbsolutelyNoDrawing = false;
    setScale(mScale);
    scheduleModulatorActivityUpdate();
    if (mContext != nullptr)
        redrawAll();
    return true;
}

// ---- writing ------------------------------------------------------------------------------------

std::string KT_ViewMan::writeSetupWithResources()
{
    std::string out;
    if (mRootPane != nullptr)
        mRootPane->sendMessage(kObjControl, kSkinMsgSyncPrototypes, 0, nullptr);
    if (KT_PreferencesView* preferences = viewPreferences()) {
        SkinTextFile defaults(out);
        preferences->writeDefaults(defaults);
    }
    KT_ObjectHost* host = mObjectHost.get();
    if (mColours != nullptr) {
        skinAppendBanner(out, kSkinColoursTitle);
        out += skinCaptureBroadcast(host, kObjColour, KT_NamedColour::kMsgWriteScriptLines);
    }
    if (mGraphicStore->getHead() != nullptr) {
        skinAppendBanner(out, kSkinGraphicsTitle);
        out += skinCaptureBroadcast(host, kObjGraphic, KT_Graphic::kMsgWriteScriptLines);
        out += skinCaptureBroadcast(host, kObjGraphic, KT_Graphic::kMsgWriteExtraLines);
    }
    if (KT_ViewControl* first = skinFirstChildControl(mRootPane)) {
        skinAppendBanner(out, kSkinControlsTitle);
        KT_ControlScript(*first).appendControlLinesTree(out);
        skinAppendBanner(out, kSkinPropertiesTitle);
        KT_ControlScript(*first).appendPropertyLinesTree(out);
    }
    char last[96];
    std::snprintf(last, sizeof(last), "\n\nV_PROPERTY name='ObjectInstance' id='0' value='%d'",
        int(peekNextObjectId()));
    out += last;
    return out;
}

bool KT_ViewMan::saveSetupWithResources()
{
    const std::string text = writeSetupWithResources();
    KT_STD::debugPrint("saving to %s", mCurrentScriptPath.c_str());
    if (mCurrentScriptPath.empty() || !writeFileReplacing(mCurrentScriptPath, text)) {
        KT_STD::debugPrint("%s", kSkinContactUs);
        return false;
    }
    return true;
}

bool KT_ViewMan::saveSetup(KT_ViewControl* container)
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
    if (KT_ViewControl* first = skinFirstChildControl(container)) {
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

bool KT_ViewMan::writeFileReplacing(const std::string& path, const std::string& text)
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
