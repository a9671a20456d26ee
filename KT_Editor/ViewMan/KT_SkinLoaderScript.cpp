// The layout script reader: a script is read line by line (KT_View/KT_ScriptLine) and each line
// is applied at once to the view manager's controls, colours, graphics and preferences and to the
// skin's script list. Scripts come from skins anyone may share, so every line that cannot be
// applied is skipped with at most a log line, file names are taken only inside the script folder,
// and scripts that include one another stop at a fixed depth.

#include "KT_Editor/Control/Companions/KT_ControlLinks.h"
#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Control/KT_CompositeView.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_GraphicStack.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Drawing/KT_Shape.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_View/KT_ScriptLine.h"
#include "KantilFrame/Base/KT_LogBudget.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <system_error>

namespace {

/** The attribute numbers of the attribute table, by the keyword that reads them. */
enum ScriptAttribute : int32_t {
    kControlType = 0,
    kControlName = 1,
    kControlBounds = 2,
    kControlParent = 4,
    kControlLayerMask = 5,
    kGraphicName = 7,
    kGraphicPath = 8,
    kGraphicType = 9,
    kPropertyControl = 11,
    kPropertyName = 12,
    kPropertyId = 13,
    kPropertyValue = 14,
    kGrPropertyGraphic = 15,
    kGrPropertyName = 16,
    kGrPropertyId = 17,
    kGrPropertyValue = 18,
    kColourName = 22,
    kColourRgba = 23,
    kColourLocation = 24,
    kElementName = 25,
    kElementParent = 26,
    kElementRgba = 27,
    kElementLocation = 28,
    kListenerControl = 29,
    kListenerPort = 30,
    kListenerListenTo = 31,
    kListenerExtPort = 32,
    kParameterControl = 33,
    kParameterPort = 34,
    kParameterModule = 35,
    kParameterParameter = 36,
    kParameterValueString = 37,
    kIncludeFile = 38,
    kAlternativeFile = 39,
    kAlternativeName = 40,
    kThemeName = 41,
    kDefaultType = 42,
    kDefaultProperty = 43,
    kDefaultId = 44,
    kDefaultValue = 45,
};

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
/** Log calls one script reading may make (with the scripts it includes). */
constexpr int32_t kScriptLogCalls = 1000;
/** Coordinates beyond this are no layout but damage; such bounds give the type's default. */
constexpr float kMaxCoordinate = 1e6f;
/** Controls nest a few levels in a skin; the tree walks recurse, so a deeper chain is refused. */
constexpr int32_t kMaxControlDepth = 64;
/** A skin is a few hundred kilobytes; a bigger file is not read. */
constexpr long kMaxScriptBytes = 4L << 20;
/** Preference kind of the defaults that scripts set. */
constexpr int32_t kScriptDefaultKind = 2;

/** What the line handlers of one parse share: the view, the skin, the line and the two cursors. */
struct ScriptReader {
    KT_ViewMan& view;
    KT_SkinLoader& skin;
    KT_ScriptLine& line;
    bool editable;
    KT_ViewControl*& control;
    KT_ViewControl*& container;
    /** Shared by the scripts one outermost script loads. */
    int32_t& controlsMade;
    int64_t& searchVisits;

    const char* text(int32_t attribute) { return getScriptAttribute(line, attribute, nullptr); }
    /** The first number of a decimal attribute; 0 when the line does not give it. */
    int32_t integer(int32_t attribute)
    {
        return getScriptAttribute(line, attribute, nullptr) != nullptr ? line.integers[0] : 0;
    }
};

/**
 * The control of that name from `start` on; names under three characters are not searched. Each
 * search walks the tree, so a script that loads itself again and again would take quadratic time:
 * the searches of one outermost script share a budget of controls to look at.
 */
KT_ViewControl* findNamedControl(ScriptReader& r, KT_Tree* start, const char* name)
{
    if (start == nullptr || name == nullptr || std::strlen(name) < 3 || r.searchVisits < 0)
        return nullptr;
    KT_ViewControl* found = findControlByName(start, name, &r.searchVisits);
    if (r.searchVisits < 0)
        KT_STD::debugPrint("'%s' not searched: the script's lines looked at more than %lld "
                           "controls, later lines find no control by name",
            name, static_cast<long long>(KT_SkinLoader::kScriptSearchVisits));
    return found;
}

bool sameName(const KT_GuiObject* object, const char* name)
{
    return object != nullptr && name != nullptr && std::strcmp(object->getName(), name) == 0;
}

/** A file name that stays inside the folder it is appended to. */
bool isPlainFileName(const char* name)
{
    return name != nullptr && name[0] != '\0' && std::strchr(name, '/') == nullptr
        && std::strchr(name, '\\') == nullptr && std::strstr(name, "..") == nullptr;
}

/** The port of `control` bound to a parameter of that short name, or null. */
KT_ParameterPort* findPortByParameterName(const KT_ViewControl& control, const char* shortName)
{
    for (int32_t i = 0; i < control.getNumPorts(); ++i) {
        KT_ParameterPort* port = control.getPort(i);
        const ParameterInfo* record = port->isBound() ? control.getParamInfo(i) : nullptr;
        if (record != nullptr
            && std::strncmp(record->shortName, shortName, sizeof(record->shortName)) == 0)
            return port;
    }
    return nullptr;
}

/**
 * A new graphic of a GRAPHIC line's type, or null. Image graphics ("png", "multi") come from the
 * image folders, never from a line; the vector shapes, the composite views' graphics, graphic
 * stacks and the stacks' adjustment layers ("blur", "hsv", which the stack editor writes) are
 * made here.
 */
KT_Graphic* createGraphicOfType(KT_ViewMan& view, const char* type, const char* name)
{
    if (KT_Shape* shape = KT_Shape::create(type, &view, view.graphics().getCurrentTheme()))
        return shape;
    if (std::strcmp(type, "comp") == 0)
        return new KT_CompositeGraphic(&view, view.graphics().getCurrentTheme());
    if (std::strcmp(type, "stack") == 0)
        return new KT_View_StackGraphic(&view, view.graphics().getCurrentTheme());
    if (std::strcmp(type, "blur") == 0)
        return new KT_View_StackBlur(&view, view.graphics().getCurrentTheme());
    if (std::strcmp(type, "hsv") == 0)
        return new KT_View_StackHSV(&view, view.graphics().getCurrentTheme());
    return nullptr;
}

// ---- the line handlers --------------------------------------------------------------------------

void readControl(ScriptReader& r)
{
    const char* type = r.text(kControlType);
    if (type == nullptr)
        return;
    const char* name = r.text(kControlName);
    // A script that loads itself again and again would fill the tree past any skin.
    if (r.controlsMade >= KT_SkinLoader::kMaxScriptControls) {
        if (r.controlsMade++ == KT_SkinLoader::kMaxScriptControls)
            KT_STD::debugPrint("CONTROL %s refused: the script made %d controls already, later "
                               "CONTROL lines are skipped",
                name != nullptr ? name : type, KT_SkinLoader::kMaxScriptControls);
        return;
    }

    KT_Rect bounds {};
    bool hasBounds = false;
    if (r.text(kControlBounds) != nullptr) {
        const float* f = r.line.floats;
        bounds = { f[0], f[1], f[2], f[3] };
        hasBounds = true;
        // Whole pixels are what a skin should hold; the given rectangle is kept either way.
        const double x = std::floor(double(f[0]));
        const double y = std::floor(double(f[1]));
        const double w = std::ceil(double(f[0]) + f[2]) - x;
        const double h = std::ceil(double(f[1]) + f[3]) - y;
        const double off = (x - f[0]) + (y - f[1]) + (w - f[2]) + (h - f[3]);
        if (off != 0.0) {
            KT_STD::debugPrint("Crazy Bounds - %s", name);
            KT_STD::debugPrint("%s: %f %f %f %f", "Bounds", double(f[0]), double(f[1]),
                double(f[2]), double(f[3]));
        }
        for (const float v : { f[0], f[1], f[2], f[3] })
            hasBounds = hasBounds && std::isfinite(v) && std::fabs(v) <= kMaxCoordinate;
        if (!hasBounds)
            KT_STD::debugPrint(
                "CONTROL %s: bounds out of range, the type's default size is used", name);
    }

    KT_ViewControl* control = r.view.createControl(type, hasBounds ? &bounds : nullptr);
    if (control == nullptr)
        return;
    ++r.controlsMade;
    if (r.editable) {
        control->setControlFlags(control->getControlFlags() | kCtlEditMode);
    } else {
        control->setObjectFlags(false, true, false);
        control->setControlFlags(control->getControlFlags() & ~uint32_t(kCtlEditMode));
    }
    if (name != nullptr)
        control->setName(name);
    const uint32_t layerMask
        = r.text(kControlLayerMask) != nullptr ? r.line.hexValues[0] : kAllLayers;

    const char* parentName = r.text(kControlParent);
    KT_ViewControl* root = r.view.getRootControl();
    KT_ViewControl* parent = nullptr;
    if (parentName != nullptr) {
        for (KT_ViewControl* c = r.control; c != nullptr && parent == nullptr;
             c = c->getParentControl())
            if (sameName(c, parentName))
                parent = c;
        if (parent == nullptr)
            parent = findNamedControl(r, root, parentName);
    }
    if (parent == nullptr) {
        KT_STD::debugPrint("CONSISTENCY ERROR: Control %s wants parent %s, but couldn't find it",
            control->getName(), parentName);
        parent = root;
    } else if (parent->getViewMan() != &r.view) {
        KT_STD::debugPrint("NOT SAME VIEWMAN - newParent->getViewMan() != this");
    }

    int32_t depth = 0;
    for (const KT_ViewControl* c = parent; c != nullptr && depth <= kMaxControlDepth;
         c = c->getParentControl())
        ++depth;
    if (depth > kMaxControlDepth) {
        KT_STD::debugPrint("CONTROL %s refused: controls nested deeper than %d", control->getName(),
            kMaxControlDepth);
        delete control;
        return;
    }

    if (parent != nullptr) {
        parent->addChildControl(control, layerMask, true);
    } else {
        // No tree yet: the control becomes its root, its bounds absolute.
        control->setLayerMask(layerMask);
        r.view.addControl(control, nullptr);
    }
    r.control = control;
    if (parent != nullptr && parent->isContainer())
        r.container = parent;
}

void readProperty(ScriptReader& r)
{
    const char* controlName = r.text(kPropertyControl);
    if (controlName == nullptr)
        return;
    KT_ViewControl* target = sameName(r.control, controlName) ? r.control : nullptr;
    if (target == nullptr)
        target = findNamedControl(r, r.container, controlName);
    if (target == nullptr)
        target = findNamedControl(r, r.view.getRootControl(), controlName);
    if (target == nullptr)
        return;
    r.control = target;
    r.container = target;
    while (!r.container->isContainer() && r.container->getParentControl() != nullptr)
        r.container = r.container->getParentControl();

    const char* name = r.text(kPropertyName);
    const int32_t id = r.integer(kPropertyId);
    const char* value = r.text(kPropertyValue);
    target->setProperty(name, id, value);
}

void readParameter(ScriptReader& r)
{
    const char* controlName = r.text(kParameterControl);
    KT_ViewControl* target = sameName(r.control, controlName)
        ? r.control
        : findNamedControl(r, r.view.getRootControl(), controlName);
    if (target == nullptr)
        return;
    target->connectParameter(r.text(kParameterPort), r.text(kParameterModule),
        r.text(kParameterParameter), r.text(kParameterValueString));
}

void readListener(ScriptReader& r)
{
    const char* controlName = r.text(kListenerControl);
    const char* port = r.text(kListenerPort);
    const char* listenTo = r.text(kListenerListenTo);
    const char* extPort = r.text(kListenerExtPort);
    if (controlName == nullptr || port == nullptr || listenTo == nullptr || extPort == nullptr)
        return;
    KT_ViewControl* root = r.view.getRootControl();
    KT_ViewControl* listener = findNamedControl(r, root, controlName);
    KT_ViewControl* source = findNamedControl(r, root, listenTo);
    if (listener == nullptr || source == nullptr)
        return;
    const int32_t index = KT_ControlLinks(*listener).findListenerPort(port);
    KT_ParameterPort* sourcePort = findPortByParameterName(*source, extPort);
    // The control's own LISTENER lines name the source port itself: they read back too.
    if (sourcePort == nullptr)
        sourcePort = KT_PortValues(*source).findPort(extPort);
    if (index >= 0 && sourcePort != nullptr)
        KT_ControlLinks(*listener).setListener(index, sourcePort);
}

void readGrProperty(ScriptReader& r)
{
    const char* graphicName = r.text(kGrPropertyGraphic);
    if (graphicName == nullptr)
        return;
    KT_Graphic* graphic = r.view.findGraphic(graphicName);
    if (graphic == nullptr)
        return;
    const char* name = r.text(kGrPropertyName);
    const int32_t id = r.integer(kGrPropertyId);
    graphic->setProperty(name, id, r.text(kGrPropertyValue));
}

void readGraphic(ScriptReader& r)
{
    const char* type = r.text(kGraphicType);
    if (type == nullptr)
        return;
    const char* name = r.text(kGraphicName);
    const int32_t path = r.integer(kGraphicPath);
    KT_Graphic* graphic = name != nullptr ? r.view.findGraphic(name) : nullptr;
    if (graphic == nullptr) {
        graphic = createGraphicOfType(r.view, type, name);
        if (graphic == nullptr)
            return;
        if (name != nullptr)
            graphic->setName(name);
        r.view.graphics().add(graphic);
        graphic->setPathIndex(path);
    }
    graphic->setObjectFlags(r.editable, !r.editable, false);
}

void readColour(ScriptReader& r)
{
    const char* name = r.text(kColourName);
    const uint32_t rgba = r.text(kColourRgba) != nullptr ? r.line.hexValues[0] : 0;
    if (name == nullptr || rgba == 0)
        return;
    KT_NamedColour* colour = r.view.findColour(name);
    if (colour != nullptr) {
        colour->setPacked(rgba);
    } else {
        colour = new KT_NamedColour(&r.view, name, rgba);
        r.view.addColour(colour);
        if (!r.editable)
            colour->setObjectFlags(true, true, false);
    }
    if (r.text(kColourLocation) != nullptr)
        colour->setLocation(r.line.floats[0]);
}

void readColourElement(ScriptReader& r)
{
    const char* parentName = r.text(kElementParent);
    KT_NamedColour* parent = parentName != nullptr ? r.view.findColour(parentName) : nullptr;
    if (parent == nullptr)
        return;
    const char* name = r.text(kElementName);
    const uint32_t rgba = r.text(kElementRgba) != nullptr ? r.line.hexValues[0] : 0;
    if (name == nullptr || rgba == 0)
        return;
    KT_NamedColour* element = r.view.findColour(name);
    if (element != nullptr) {
        element->setPacked(rgba);
        element->setIsElement(true);
    } else {
        element = new KT_NamedColour(&r.view, name, rgba);
        parent->addElement(element);
        if (!r.editable)
            element->setObjectFlags(true, true, false);
    }
    if (r.text(kElementLocation) != nullptr)
        element->setLocation(r.line.floats[0]);
}

void readDefault(ScriptReader& r)
{
    const char* section = r.text(kDefaultType);
    const char* key = r.text(kDefaultProperty);
    const char* value = r.text(kDefaultValue);
    if (section == nullptr) {
        KT_STD::debugPrint("type NULL");
        return;
    }
    if (key == nullptr) {
        KT_STD::debugPrint("property NULL");
        return;
    }
    if (value == nullptr) {
        KT_STD::debugPrint("value NULL");
        return;
    }
    // Through the storage side: the listeners of an existing record hear of the new default.
    r.view.storePreference(section, key, value, r.integer(kDefaultId), kScriptDefaultKind, false);
}

void readViewProperty(ScriptReader& r)
{
    const char* name = r.text(KT_SCRIPT_ATTR_VPROPERTY_NAME);
    const int32_t id = r.integer(KT_SCRIPT_ATTR_VPROPERTY_ID);
    r.view.setViewManProperty(name, id, r.text(KT_SCRIPT_ATTR_VPROPERTY_VALUE));
}

void readInclude(ScriptReader& r)
{
    if (const char* fileName = r.text(kIncludeFile))
        r.skin.loadSetup(fileName);
}

void readAlternative(ScriptReader& r)
{
    const char* fileName = r.text(kAlternativeFile);
    const char* name = r.text(kAlternativeName);
    if (fileName == nullptr || name == nullptr)
        return;
    if (!isPlainFileName(fileName)) {
        KT_STD::debugPrint(
            "ALTERNATIVE %s refused: '%s' is no file name of the script folder", name, fileName);
        return;
    }
    r.skin.addThemeScript(fileName, name, 0, false);
}

void readTheme(ScriptReader& r)
{
    const char* name = r.text(kThemeName);
    if (name == nullptr)
        return;
    // The entry of that name, else the last one.
    int32_t chosen = -1;
    for (int32_t i = 0; const KT_SkinLoader::ThemeScript* entry = r.skin.getThemeScript(i); ++i) {
        chosen = i;
        if (std::strcmp(entry->name, name) == 0)
            break;
    }
    if (chosen < 0) {
        KT_STD::debugPrint("No scripts, can't load Theme");
        return;
    }
    r.skin.loadThemeEntry(chosen);
}

using LineHandler = void (*)(ScriptReader&);

struct Keyword {
    const char* word;
    LineHandler handler;
};

const Keyword kKeywords[] = {
    { "PROPERTY", &readProperty },
    { "PARAMETER", &readParameter },
    { "CONTROL", &readControl },
    { "GR_PROPERTY", &readGrProperty },
    { "GRAPHIC", &readGraphic },
    { "DEFAULT", &readDefault },
    { "V_PROPERTY", &readViewProperty },
    { "COLOUR", &readColour },
    { "COL_ELEMENT", &readColourElement },
    { "LISTENER", &readListener },
    { "INCLUDE", &readInclude },
    { "ALTERNATIVE", &readAlternative },
    { "THEME", &readTheme },
};

/** Counts a parse in and out (also when a line throws) and keeps its editable flag. */
class ParseScope {
public:
    ParseScope(int32_t& depth, bool& editable, bool parseEditable)
        : mDepth(depth)
        , mEditable(editable)
        , mOuterEditable(editable)
    {
        ++mDepth;
        mEditable = parseEditable;
    }
    ~ParseScope()
    {
        --mDepth;
        mEditable = mOuterEditable;
    }
    ParseScope(const ParseScope&) = delete;
    ParseScope& operator=(const ParseScope&) = delete;

private:
    int32_t& mDepth;
    bool& mEditable;
    bool mOuterEditable;
};

} // namespace

// ---- reading a script ---------------------------------------------------------------------------

void KT_SkinLoader::parseSetupScript(const char* text, int32_t length, bool editable)
{
    if (text == nullptr || length <= 0)
        return;
    KT_LogBudgetScope logBudget(kScriptLogCalls, "layout script");
    if (mScriptDepth == 0) {
        mScriptsLoaded = 0;
        mScriptControlsMade = 0;
        mScriptSearchVisits = kScriptSearchVisits;
    }
    ParseScope scope(mScriptDepth, mScriptEditable, editable);
    // The skin's controls go into the root pane; a tree without one starts at its root.
    mScriptControl
        = mOwner.getRootPane() != nullptr ? mOwner.getRootPane() : mOwner.getRootControl();
    mScriptContainer = mScriptControl;

    KT_ScriptLine line;
    ScriptReader reader { mOwner, *this, line, editable, mScriptControl, mScriptContainer,
        mScriptControlsMade, mScriptSearchVisits };
    int32_t position = 0;
    while (position < length) {
        const int32_t start = position;
        readScriptLine(position, text, length, line);
        if (position <= start)
            break;
        const char first = line.text[0];
        if (first == '.') {
            // Tokens past the record's table are not indexed: receivers get those it has.
            const int32_t tokens = line.tokenCount + 1;
            handleDotLine(line, std::min(tokens, KT_ScriptLine::kMaxTokens));
        }
        if (first < 'A')
            continue;
        for (const Keyword& keyword : kKeywords) {
            if (std::strcmp(line.tokens[0], keyword.word) == 0) {
                keyword.handler(reader);
                break;
            }
        }
    }
}

void KT_SkinLoader::handleDotLine(KT_ScriptLine& line, int32_t tokens)
{
    if (KT_ObjectHost* host = mOwner.getObjectHost())
        host->broadcast(&mOwner, 0, kMsgScriptDotLine, tokens, &line);
}

bool KT_SkinLoader::loadSetup(const char* fileName)
{
    KT_STD::debugPrint("filename %s", fileName);
    if (fileName == nullptr)
        return false;
    // A line's script is parsed as the script that names it; a call from outside as the skin.
    const bool editable = mScriptDepth > 0 ? mScriptEditable : mOwner.isSkinEditingAvailable();
    std::string chosen;
    const char* name = fileName;
    if (std::strcmp(fileName, "default") == 0) {
        const int32_t theme = loadSkinFromPreferences(chosen);
        mOwner.graphics().setCurrentTheme(theme);
        if (theme != 0) {
            // A theme's entry holds the full path the theme search built.
            KT_STD::debugPrint("loadSetup %s", chosen.c_str());
            return loadNestedScript(chosen.c_str(), editable);
        }
        name = chosen.c_str();
    }
    if (!isPlainFileName(name)) {
        KT_STD::debugPrint("loadSetup: '%s' refused: only file names of the script folder", name);
        return false;
    }
    const std::string& folder = mOwner.getFolder(KT_ViewMan::kScripts);
    if (folder.empty()) {
        KT_STD::debugPrint("loadSetup: no script folder for '%s'", name);
        return false;
    }
    if (folder.size() + std::strlen(name) >= size_t(kScriptPathSize)) {
        KT_STD::debugPrint("loadSetup: path too long for '%s'", name);
        return false;
    }
    const std::string path = folder + name;
    KT_STD::debugPrint("loadSetup %s", path.c_str());
    if (name != fileName) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) {
            KT_STD::debugPrint("loadSetup: 'default' loads nothing: no skin file %s", path.c_str());
            return false;
        }
    }
    return loadNestedScript(path.c_str(), editable);
}

bool KT_SkinLoader::loadThemeEntry(int32_t n)
{
    const ThemeScript* entry = getThemeScript(n);
    if (entry == nullptr)
        return false;
    mOwner.graphics().setCurrentTheme(entry->themeIndex);
    if (entry->themeIndex == 0)
        return loadSetup(entry->path);
    // A theme's entry holds the full path the theme search built itself: it is no line's text.
    KT_STD::debugPrint("THEME %s: loading %s", entry->name, entry->path);
    return loadNestedScript(
        entry->path, mScriptDepth > 0 ? mScriptEditable : mOwner.isSkinEditingAvailable());
}

bool KT_SkinLoader::loadNestedScript(const char* path, bool editable)
{
    // A script that includes itself, directly or round a cycle, ends here.
    if (mScriptDepth >= kMaxScriptDepth) {
        KT_STD::debugPrint("loadSetup: '%s' refused: scripts nested deeper than %d",
            fileNamePart(path), kMaxScriptDepth);
        return false;
    }
    if (mScriptDepth > 0 && mScriptsLoaded >= kMaxScriptLoads) {
        KT_STD::debugPrint("loadSetup: '%s' refused: one script loaded %d scripts already",
            fileNamePart(path), kMaxScriptLoads);
        return false;
    }
    ++mScriptsLoaded;
    std::string text;
    if (readScriptFile(path, text) != ScriptFile::kRead)
        return false;
    parseSetupScript(text.data(), int32_t(text.size()), editable);
    return true;
}

KT_SkinLoader::ScriptFile KT_SkinLoader::readScriptFile(const char* path, std::string& text)
{
    text.clear();
    // Only a regular file: a folder reads as nothing and a pipe would wait for ever.
    std::error_code error;
    if (path == nullptr || path[0] == '\0' || !std::filesystem::is_regular_file(path, error)) {
        KT_STD::debugPrint("script %s is no file", path != nullptr ? path : "(none)");
        return ScriptFile::kMissing;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        KT_STD::debugPrint("script %s cannot be opened", path);
        return ScriptFile::kMissing;
    }
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    ScriptFile result = ScriptFile::kRead;
    if (size < 0)
        result = ScriptFile::kMissing;
    else if (size == 0)
        result = ScriptFile::kEmpty;
    else if (size > kMaxScriptBytes)
        result = ScriptFile::kTooLarge;
    if (result == ScriptFile::kRead) {
        text.resize(size_t(size));
        if (std::fseek(file, 0, SEEK_SET) != 0
            || std::fread(text.data(), 1, size_t(size), file) != size_t(size)) {
            text.clear();
            result = ScriptFile::kMissing;
        }
    }
    std::fclose(file);
    if (result != ScriptFile::kRead)
        KT_STD::debugPrint("script %s not read (size %d)", path, int32_t(size));
    return result;
}

// ---- the script list ----------------------------------------------------------------------------

bool KT_SkinLoader::addThemeScript(
    const char* path, const char* name, int32_t themeIndex, bool hasEditorSetup)
{
    if (path == nullptr || name == nullptr)
        return false;
    const size_t pathLength = std::strlen(path);
    const size_t nameLength = std::strlen(name);
    if (pathLength >= sizeof(ThemeScript::path) || nameLength >= sizeof(ThemeScript::name)) {
        KT_STD::debugPrint("addThemeScript: '%s' (%s) does not fit, not added", name, path);
        return false;
    }
    for (const ThemeScript& entry : mThemeScripts)
        if (std::strcmp(entry.path, path) == 0)
            return false;
    ThemeScript entry {};
    std::memcpy(entry.path, path, pathLength + 1);
    std::memcpy(entry.name, name, nameLength + 1);
    entry.themeIndex = themeIndex;
    entry.hasEditorSetup = hasEditorSetup;
    mThemeScripts.push_back(entry);
    return true;
}

const KT_SkinLoader::ThemeScript* KT_SkinLoader::getThemeScript(int32_t n) const
{
    return n >= 0 && size_t(n) < mThemeScripts.size() ? &mThemeScripts[size_t(n)] : nullptr;
}
