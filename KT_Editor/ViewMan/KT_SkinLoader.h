#pragma once
/**
 * `KT_SkinLoader`: the skin of one editor as files and text, owned by its view manager.
 *
 * It reads skin scripts and applies them line by line (the layout script reader,
 * KT_SkinLoaderScript.cpp), keeps what was read about the skin (the script list of themes and
 * named scripts, the script paths built from the script folder, the skin's name and the current
 * script path), chooses the skin from the patch and the preferences, writes the default skin
 * file, and writes the editor back as a whole skin or as the controls of one container
 * (KT_SkinLoader.cpp).
 *
 * The live controls stay with the view manager (the edit root and the root pane, the scale and
 * the gamma): the reader makes controls, colours and graphics through it, and reaches the object
 * host, the preferences, the message boxes and the graphic store only through its accessors.
 * Skins are files anyone may share: every path is built here from folders the view found
 * itself, within a fixed room; a line that cannot be applied is skipped with at most a log line,
 * and a file is written through a temporary file that replaces it only once it is complete.
 *
 * Thread contract: UI thread only.
 */
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class KT_ViewControl;
class KT_ViewMan;
struct KT_ScriptLine;

class KT_SkinLoader {
public:
    /** What a part written by `saveSetup` holds where its container's name goes. */
    static constexpr const char* kPlaceholder = "*placeholder*";
    /** The messages of a skin that is missing or cannot be read, and of an empty one. */
    static constexpr const char* kNoGuiResources = "Installation Issue: No GUI resources";
    static constexpr const char* kGuiScriptEmpty = "Installation Issue: GUI Script empty";
    /** Room beyond the script folder for the skin path, and for the other script paths. */
    static constexpr size_t kSkinPathRoom = 64;
    static constexpr size_t kScriptPathRoom = 32;
    /** Broadcast for each line that starts with '.' (argument: its token count, at most 32;
     *  pointer: the `KT_ScriptLine`). */
    static constexpr int32_t kMsgScriptDotLine = 178;
    /** Scripts loaded by INCLUDE and THEME lines nest at most this deep (a script that includes
     *  itself stops there, logged). */
    static constexpr int32_t kMaxScriptDepth = 16;
    /** Scripts that lines may load while one outermost script is read, all depths together. */
    static constexpr int32_t kMaxScriptLoads = 128;
    /** Controls one outermost script may make, all the scripts it loads together: the shipped
     *  skin makes under a thousand. */
    static constexpr int32_t kMaxScriptControls = 10000;
    /** Controls the name searches of one outermost script may look at, all lines together:
     *  some hundred times what the shipped skin needs, and a tenth of a second for one that
     *  loads itself over and over. */
    static constexpr int64_t kScriptSearchVisits = 10000000;
    /** Room of a script path, terminator included. */
    static constexpr int32_t kScriptPathSize = 1024;

    /** One entry of the script list: a theme's skin script or a script registered by name. */
    struct ThemeScript {
        /** A theme's full script path, or a file name of the script folder (theme index 0). */
        char path[kScriptPathSize];
        char name[32];
        /** 1, 2, ... for themes in the order found; 0 for scripts of the script folder. */
        int32_t themeIndex;
        bool hasEditorSetup;
    };

    explicit KT_SkinLoader(KT_ViewMan& owner);
    KT_SkinLoader(const KT_SkinLoader&) = delete;
    KT_SkinLoader& operator=(const KT_SkinLoader&) = delete;

    // ---- loading (KT_SkinLoader.cpp) ----
    /**
     * Reads a script file and parses it (`editable` -1 with no path: the skin path, editable).
     * With `parentName` every "*placeholder*" of the text becomes that name first; a text
     * without one is not parsed (logged). Without a parent name the path becomes the current
     * script path and the skin name. A file that is missing or cannot be read shows
     * `kNoGuiResources`, an empty one `kGuiScriptEmpty`; a whole skin cut before its last line
     * shows that it is incomplete. The view's busy count starts again at 0. True when the text
     * was parsed.
     */
    bool loadScript(const char* path, int32_t editable, const char* parentName);
    /** As `loadScript` for a text in memory (it changes neither the current script path nor the
     *  skin name). */
    void parseScriptText(const char* text, int32_t editable, const char* parentName);
    /** `loadScript` of the inject script ("Inject.txt" of the script folder). */
    bool loadInjectScript(int32_t editable, const char* parentName);
    /** Makes the script paths still empty from the script folder, each within its room. */
    void makeScriptPaths();
    /**
     * Adds the themes to the script list: the folders of "Themes" in the product's support
     * folder, in name order, numbered 1, 2, ... Only a folder holding "Scripts/<product>.txt"
     * is a theme (the others take no number); a name that does not fit or would not read back
     * from a script line is skipped (logged). Each theme's images join the graphic store.
     */
    void collectThemes();
    /**
     * Chooses the skin: the script-list entry that "PCore"/"GFile" names, else the one the
     * "AllViews"/"DefaultSkin" preference names, else "<product>default.txt". `path` gets the
     * entry's path (a theme's full path, or a file name of the script folder); the answer is
     * its theme index (0 for a plain script). "GFile" is taken as an entry name only.
     */
    int32_t loadSkinFromPreferences(std::string& path);
    /** The name of the entry the default skin file ("<product>default.txt" of the script
     *  folder) names in its first line: THEME name='...' (a theme's name or path) or INCLUDE
     *  filename='...' (an entry's path). False, `name` empty, without such a file or entry. */
    bool readDefaultSkinFile(std::string& name);
    /** The name of the first script-list entry of that path; false and empty without one. */
    bool findThemeNameOfScript(const char* path, std::string& name) const;
    /**
     * Writes the default skin file for the current skin: THEME name='<theme>' for a theme,
     * INCLUDE filename='<file>' for another plain script (nothing for the product's own skin,
     * logged), and keeps the choice as the "DefaultSkin" preference. True when written.
     */
    bool makeDefaultSkin();
    /** The part of `path` after its last '/' or '\' (the whole path without one). */
    static const char* fileNamePart(const char* path);

    // ---- writing (KT_SkinLoader.cpp) ----
    /**
     * The whole skin as script text: the skin's preference defaults, the colours, the graphics,
     * the CONTROL lines of the root pane's controls and their properties, each section under its
     * banner, and the next object id. Only what is editable (mutable) writes itself.
     */
    std::string writeSetupWithResources();
    /** Writes `writeSetupWithResources` to the current script path through a temporary file
     *  that replaces it; on failure (logged) the old file stays as it was. */
    bool saveSetupWithResources();
    /**
     * Writes the controls inside `container` (not the container itself) to the current script
     * path with its ".txt" replaced by the container's name + ".txt"; the direct children name
     * "*placeholder*" as their parent, so that `loadScript` with a parent name puts them into
     * any container. Refused (logged) for a container name that is no plain file name.
     */
    bool saveSetup(KT_ViewControl* container);

    // ---- the parsed model ----
    /** The last script loaded without a parent name: where `saveSetupWithResources` writes. */
    const std::string& getCurrentScriptPath() const { return mCurrentScriptPath; }
    void setCurrentScriptPath(const char* path)
    {
        mCurrentScriptPath = path != nullptr ? path : "";
    }
    const std::string& getSkinName() const { return mSkinName; }
    /** "<script folder><product>.txt" (a reload of a plain script changes it); empty until
     *  `makeScriptPaths` made it. */
    const std::string& getSkinPath() const { return mSkinPath; }
    void setSkinPath(const std::string& path) { mSkinPath = path; }
    const std::string& getEditorSetupPath() const { return mEditorSetupPath; }
    const std::string& getPreferencesMenuPath() const { return mPreferencesMenuPath; }
    const std::string& getInjectPath() const { return mInjectPath; }
    /** Appends an entry to the script list; nothing when an entry has the same path, and nothing
     *  (logged) when the path or the name does not fit. True when added. */
    bool addThemeScript(
        const char* path, const char* name, int32_t themeIndex, bool hasEditorSetup);
    /** Entry n of the script list, in the order added; null past the end. */
    const ThemeScript* getThemeScript(int32_t n) const;
    /** Where an entry's script is read from: a theme's full path, or the entry's file in the
     *  script folder; empty (logged) when that does not fit the skin path. */
    std::string entryScriptPath(const ThemeScript& entry) const;
    /** Before controls are deleted: the reader's cursors let go of every one inside `subtree`
     *  (null: of all). */
    void forgetControls(const KT_ViewControl* subtree);
    /** At the view's shutdown: the cursors and the script list go. */
    void clear();

    // ---- the layout script reader (KT_SkinLoaderScript.cpp) ----
    // Each line of a script is applied at once to the controls, colours, graphics, preferences
    // and script list; a line that cannot be applied is skipped. File names are taken only
    // inside the script folder.
    /**
     * Applies every line of the `length` bytes of `text`. What the lines make belongs to the
     * skin being edited with `editable` (the skin writer saves it), else to the system
     * (immutable). Both reader cursors start at the root pane (the root control without one).
     * CONTROL lines past `kMaxScriptControls` controls are refused (logged once). Lines that
     * name a control the cursors do not hold search the tree; past `kScriptSearchVisits`
     * controls looked at within one outermost script, those lines find nothing (logged once).
     */
    void parseSetupScript(const char* text, int32_t length, bool editable);
    /** A line that starts with '.': broadcasts `kMsgScriptDotLine` to the view's objects. */
    void handleDotLine(KT_ScriptLine& line, int32_t tokens);
    /**
     * Reads a script of the script folder and parses it as the script running is parsed (a
     * call from outside a parse: editable while skin editing is available); true when it was
     * parsed. Only a plain file name is taken (no '/', '\', ".."); "default" loads the skin
     * `loadSkinFromPreferences` chooses and makes its theme the current one. Refused, with a
     * log line: paths that do not fit, scripts nested deeper than `kMaxScriptDepth`, more than
     * `kMaxScriptLoads` loads within one script.
     */
    bool loadSetup(const char* fileName);
    /** Loads entry n of the script list as a THEME line does: its theme becomes the current
     *  one; a plain script as `loadSetup`, a theme's script from its full path. */
    bool loadThemeEntry(int32_t n);

private:
    enum class ScriptFile : int32_t { kRead, kMissing, kEmpty, kTooLarge };
    /** The whole file as text: a regular file of 1 byte to 4 MiB (logged otherwise). */
    static ScriptFile readScriptFile(const char* path, std::string& text);
    /** Reads and parses a script a line or `loadSetup` asked for, within the nesting limits. */
    bool loadNestedScript(const char* path, bool editable);
    /** Replaces "*placeholder*" by `parentName` (when given) and parses the text; false when a
     *  parent name was given but the text holds no placeholder. */
    bool parsePlacedText(std::string& text, int32_t editable, const char* parentName);
    /** Writes `text` to `path` through a temporary file beside it; false (nothing replaced)
     *  when any step fails. */
    static bool writeFileReplacing(const std::string& path, const std::string& text);

    KT_ViewMan& mOwner;
    std::string mSkinPath;
    std::string mEditorSetupPath;
    std::string mPreferencesMenuPath;
    std::string mInjectPath;
    std::string mCurrentScriptPath;
    std::string mSkinName;
    /** The reader's cursors: the control the last line reached and the container around it. */
    KT_ViewControl* mScriptControl = nullptr;
    KT_ViewControl* mScriptContainer = nullptr;
    /** Scripts being parsed, nested; scripts loaded by lines since the outermost one began. */
    int32_t mScriptDepth = 0;
    int32_t mScriptsLoaded = 0;
    /** Controls the outermost script's lines made (one more once the limit was logged). */
    int32_t mScriptControlsMade = 0;
    /** Controls the name searches of the outermost script's lines may still look at. */
    int64_t mScriptSearchVisits = 0;
    /** The editable flag of the innermost parse running. */
    bool mScriptEditable = false;
    std::vector<ThemeScript> mThemeScripts;
};
