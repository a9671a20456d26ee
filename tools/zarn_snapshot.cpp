// zarn-snapshot: builds the editor of a real Zarn instance from the shipped skin, draws it
// offscreen (no X display needed) and writes it as a PNG.
//   zarn-snapshot --out FILE.png [--data FOLDER] [--edit] [--gscale N] [--ui-size TEXT]
//                 [--scale S] [--size WIDTHxHEIGHT] [--fonts FOLDER] [--wire-weight W]
// The editor is built as a plug-in builds it: the skin script of the data folder's Scripts
// folder (--data; by default the build's own Zarn.data/Data), sized by the skin and the GUI
// scale, drawn by the same view manager and drawing context a host window shows. The PNG is the
// editor's window: the union of the skin's top-level controls times the GUI scale.
//   --edit          skin editing available, as a skin designer's build has it
//   --gscale N      the instance's GUI scale parameter ("GScale", -3 to 10) before the editor
//                   opens: -3 is 70 %, 10 is 200 %, 0 leaves it to the preference
//   --ui-size TEXT  the view preference "DefaultUISize" ("70%" to "200%") before the editor opens
//   --scale S       draws at S device pixels per view unit instead (0.25 to 4)
//   --size WxH      the picture's size in view units instead of the editor's own
//   --page NAME     only the rectangle of the control NAME (a module's page, say)
//   --box NAME      shows a box over the editor: "base-latency" (the base-latency notice) or
//                   "save-preset" (the Save Preset dialog)
//   --menu NAME     right-clicks the control NAME: its menu is drawn over the editor at the
//                   control's centre, as the popup window shows it (nothing is chosen)
//   --submenu TEXT  with --menu: the menu's row TEXT is pointed at, so its sub-menu shows beside
//                   it as the popup opens it
//   --open NAME     clicks the button NAME first, as a player does (the page it opens shows)
//   --library DIR   the instrument's local preset folder starts as a copy of DIR (folders and
//                   presets), so that a picture of the preset page shows a library
//   --wire-weight W the patch cables' weight, the preference a player picks in a cable plug's
//                   menu: thick, slim, line, hair or natural
// It prints the picture's size ("... (W x H pixels; ...").

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/Controls/Panes/KT_View_Wire.h"
#include "KT_Editor/Controls/Values/KT_View_Button.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "KT_Editor/Window/KT_PopupMenu.h"
#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_String.h"
#include "KT_Files/Presets/KT_PresetManager.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "Projects/Zarn/Zarn_Version.h"
#include "tools/HeadlessView.h"
#include "tools/PngWriter.h"
#include "tools/TemporaryHome.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#ifndef ZARN_BUILD_DATA_FOLDER
#error "ZARN_BUILD_DATA_FOLDER (the build's Zarn.data/Data) is set by tools/CMakeLists.txt"
#endif

namespace {

int usage(const char* message)
{
    if (message != nullptr)
        std::fprintf(stderr, "zarn-snapshot: %s\n", message);
    // Help that was asked for goes to standard output, a usage error to standard error.
    std::fprintf(message != nullptr ? stderr : stdout,
        "usage: zarn-snapshot --out FILE.png [--data FOLDER] [--edit] [--gscale N]\n"
        "                     [--ui-size TEXT] [--scale S] [--size WIDTHxHEIGHT] "
        "[--fonts FOLDER]\n"
        "                     [--page NAME] [--box base-latency|save-preset] [--menu NAME "
        "[--submenu TEXT]]\n"
        "                     [--open NAME] [--library DIR]\n"
        "                     [--wire-weight thick|slim|line|hair|natural]\n");
    return 2;
}

/** The cable weights in the order of the plugs' weight index, as the preference stores them. */
constexpr const char* kWireWeights[] = { "thick", "slim", "line", "hair", "natural" };
/** Where the cable plugs keep their preferences. */
constexpr const char* kWireSection = "Wire In";
constexpr const char* kWireWeightKey = "WireWeight";
constexpr int32_t kWirePreferenceScope = 1;
constexpr int32_t kWirePreferenceKind = 1;

struct Options {
    std::string out;
    std::string data = ZARN_BUILD_DATA_FOLDER;
    std::string fonts;
    std::string uiSize;
    std::string page;
    std::string box;
    std::string menu;
    std::string subMenu;
    std::string open;
    std::string library;
    int wireWeight = -1; ///< an index of kWireWeights; -1 leaves the preference alone
    bool edit = false;
    bool hasGuiScale = false;
    int guiScale = 0;
    float scale = 0.f;
    float width = 0.f;
    float height = 0.f;
};

/** Reads the options; an empty answer, or the usage message. */
std::string parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--edit") {
            o.edit = true;
            continue;
        }
        if (i + 1 >= argc)
            return "'" + arg + "' needs a value or is unknown";
        const char* value = argv[++i];
        if (arg == "--out") {
            o.out = value;
        } else if (arg == "--data") {
            o.data = value;
        } else if (arg == "--fonts") {
            o.fonts = value;
        } else if (arg == "--page") {
            o.page = value;
        } else if (arg == "--box") {
            o.box = value;
            if (o.box != "base-latency" && o.box != "save-preset")
                return "--box takes base-latency or save-preset";
        } else if (arg == "--menu") {
            o.menu = value;
        } else if (arg == "--submenu") {
            o.subMenu = value;
        } else if (arg == "--open") {
            o.open = value;
        } else if (arg == "--library") {
            o.library = value;
        } else if (arg == "--wire-weight") {
            const auto* found = std::find_if(std::begin(kWireWeights), std::end(kWireWeights),
                [value](const char* name) { return std::strcmp(name, value) == 0; });
            if (found == std::end(kWireWeights))
                return "--wire-weight takes thick, slim, line, hair or natural";
            o.wireWeight = int(found - std::begin(kWireWeights));
        } else if (arg == "--ui-size") {
            o.uiSize = value;
        } else if (arg == "--gscale") {
            char* end = nullptr;
            const long n = std::strtol(value, &end, 10);
            if (end == value || *end != 0 || n < -3 || n > 10)
                return "--gscale takes a whole number from -3 to 10";
            o.hasGuiScale = true;
            o.guiScale = int(n);
        } else if (arg == "--scale") {
            char* end = nullptr;
            o.scale = std::strtof(value, &end);
            if (end == value || *end != 0 || !(o.scale >= 0.25f && o.scale <= 4.f))
                return "--scale takes a number from 0.25 to 4";
        } else if (arg == "--size") {
            int w = 0;
            int h = 0;
            char tail = 0;
            if (std::sscanf(value, "%dx%d%c", &w, &h, &tail) != 2 || w < 16 || h < 16 || w > 4096
                || h > 4096)
                return "--size takes WIDTHxHEIGHT, each from 16 to 4096";
            o.width = float(w);
            o.height = float(h);
        } else {
            return "unknown option '" + arg + "'";
        }
    }
    if (o.out.empty())
        return "--out is missing";
    return {};
}

/** Sets the instance's parameter `module`:`name`; false when it has none of that name. */
bool setInstanceParameter(KT_AudioMan& audioMan, const char* module, const char* name, float value)
{
    const int32_t count = audioMan.getNumAllParameters();
    for (int32_t i = 0; i < count; ++i) {
        const ParameterInfo* info = audioMan.getParameterInfo(i, false);
        if (info == nullptr || std::strcmp(info->shortName, name) != 0)
            continue;
        const KT_ObjectInfoRow* row = audioMan.getModuleInfo(info->moduleID);
        if (row != nullptr && std::strcmp(row->shortName, module) == 0) {
            audioMan.setParameterValue(i, value, false);
            return true;
        }
    }
    return false;
}

/** Controls bound to a parameter. */
void countControls(KT_Tree* first, int& bound)
{
    for (KT_Tree* node = first; node != nullptr; node = node->getNextSibling()) {
        if (auto* control = dynamic_cast<KT_ViewControl*>(node))
            if (control->getPort(0) != nullptr && control->getPort(0)->isBound())
                ++bound;
        countControls(node->getFirstChild(), bound);
    }
}

/** The control's rectangle in the window's view units: its bounds are its parent's. */
KT_Rect windowRect(const KT_ViewControl& control)
{
    KT_Rect r = control.getBounds();
    for (const KT_ViewControl* p = control.getParentControl(); p != nullptr;
         p = p->getParentControl()) {
        r.x += p->getBounds().x;
        r.y += p->getBounds().y;
    }
    return r;
}

/** Writes the window's picture, or with --page the page's rectangle of it (clipped to the
 *  window). */
bool writePicture(const Options& options, KT_ViewMan& viewMan, const KT_AGG_Context& context,
    int& width, int& height, std::string& error)
{
    const auto* pixels = reinterpret_cast<const uint8_t*>(context.getPixels());
    const size_t stride = size_t(context.getStride()) * 4;
    width = context.getWidth();
    height = context.getHeight();
    if (options.page.empty())
        return ZarnPng::writeBgra(options.out, pixels, width, height, stride, error);
    const KT_Rect r
        = windowRect(*findControlByName(viewMan.getRootControl(), options.page.c_str()));
    const float scale = context.getScale();
    const int x0 = std::clamp(int(std::floor(r.x * scale)), 0, context.getWidth());
    const int y0 = std::clamp(int(std::floor(r.y * scale)), 0, context.getHeight());
    const int x1 = std::clamp(int(std::ceil((r.x + r.w) * scale)), x0, context.getWidth());
    const int y1 = std::clamp(int(std::ceil((r.y + r.h) * scale)), y0, context.getHeight());
    if (x1 - x0 < 1 || y1 - y0 < 1) {
        error = "the control '" + options.page + "' lies outside the window";
        return false;
    }
    width = x1 - x0;
    height = y1 - y0;
    return ZarnPng::writeBgra(
        options.out, pixels + size_t(y0) * stride + size_t(x0) * 4, width, height, stride, error);
}

/** The mouse flag of a right click. */
constexpr uint32_t kSnapshotContextClick = 2;

/** Answers a menu with nothing, keeping the pictures the popup windows would show: the top
    menu at the point (x, y) of a screen the editor's size, and, with `subMenu` set, that row's
    sub-menu opened beside it as the pointer resting on it opens it. */
class SnapshotMenu : public KT_MenuPresenter {
public:
    struct Level {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        std::vector<uint32_t> picture;
    };
    int32_t presentMenu(KT_ViewMan& viewMan, int32_t) override
    {
        KT_PopupMenu popup(nullptr, nullptr);
        popup.open(viewMan, x, y, screenWidth, screenHeight);
        // As the pointer rests on the first row when the menu opens under it.
        popup.hover(popup.rowAt(popup.width() / 2, KT_PopupMenu::kRowHeight / 2 + 4));
        const KT_MenuTable& table = viewMan.menus().getTable();
        subMenuFound = false;
        for (int r = 0; r < popup.rowCount(0) && !subMenu.empty() && !subMenuFound; ++r) {
            const KT_MenuItem* item = table.item(popup.itemOfRow(0, r));
            if (item != nullptr && item->text != nullptr && subMenu == item->text) {
                popup.hover(r);
                subMenuFound = popup.levelCount() > 1;
            }
        }
        levels.clear();
        for (int i = 0; i < popup.levelCount(); ++i) {
            const KT_X11::PopupClient::Level box = popup.level(i);
            Level level { box.x, box.y, box.width, box.height, {} };
            for (int row = 0; row < box.height && box.pixels != nullptr; ++row)
                level.picture.insert(level.picture.end(),
                    box.pixels + size_t(row) * size_t(box.stride),
                    box.pixels + size_t(row) * size_t(box.stride) + size_t(box.width));
            levels.push_back(std::move(level));
        }
        rows = KT_ScriptedMenuChoice::describe(table);
        return 0;
    }
    int x = 0;
    int y = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    std::string subMenu;
    bool subMenuFound = false;
    std::vector<Level> levels;
    std::vector<std::string> rows;
};

/** The window's picture with the menu's levels over it, where the popup placed them. */
bool writeWithMenu(const Options& options, const KT_AGG_Context& context, const SnapshotMenu& menu,
    std::string& error)
{
    const int width = context.getWidth();
    const int height = context.getHeight();
    std::vector<uint32_t> composed(size_t(width) * size_t(height));
    for (int row = 0; row < height; ++row)
        std::copy_n(context.getPixels() + size_t(row) * size_t(context.getStride()), width,
            composed.begin() + ptrdiff_t(row) * width);
    for (const SnapshotMenu::Level& level : menu.levels)
        for (int row = 0; row < level.height && level.y + row < height; ++row)
            for (int column = 0; column < level.width && level.x + column < width; ++column)
                composed[size_t(level.y + row) * size_t(width) + size_t(level.x + column)]
                    = level.picture[size_t(row) * size_t(level.width) + size_t(column)];
    return ZarnPng::writeBgra(options.out, reinterpret_cast<const uint8_t*>(composed.data()), width,
        height, size_t(width) * 4, error);
}

/** Copies a preset library into the folder the instrument's local presets live in (the
 *  temporary home's), before the instance lists it. */
bool copyLibrary(const std::string& library)
{
    const std::string local
        = KT_String(KT_DirectoryManager::makeFolderPath(KT_PresetManager::kFolderIndexPresets,
                        KT_PresetManager::kDomainLocal, u"k-vz", u"Zarn", u"Zarn"))
              .toUtf8();
    std::error_code code;
    if (!local.empty())
        std::filesystem::copy(library, local,
            std::filesystem::copy_options::recursive
                | std::filesystem::copy_options::overwrite_existing,
            code);
    if (local.empty() || code) {
        std::fprintf(stderr, "zarn-snapshot: cannot copy %s into the preset folder %s\n",
            library.c_str(), local.c_str());
        return false;
    }
    return true;
}

/** The editor's product, folders and preferences, before it loads the skin. */
void prepareEditor(
    KT_ViewMan& viewMan, Zarn_AudioMan& audioMan, const Options& options, const std::string& data)
{
    KT_PluginInfo info;
    if (const KT_PluginInfo* own = audioMan.getPluginInfo())
        info = *own;
    info.mSkinEditing = options.edit;
    viewMan.setPluginInfo(info);
    viewMan.setPluginInfo(audioMan.getProductName(), Zarn_Version::kText);
    viewMan.setFolder(KT_ViewMan::kScripts, (data + "Scripts/").c_str());
    viewMan.setFolder(KT_ViewMan::kImages, (data + "Images/").c_str());
    viewMan.setFolder(KT_ViewMan::kFonts,
        options.fonts.empty() ? (data + "Fonts/").c_str() : options.fonts.c_str());
    if (!options.uiSize.empty())
        viewMan.setPreference("AllViews", "DefaultUISize", options.uiSize.c_str(), 0, 0, false);
    // The plugs read their weight when the skin has loaded, as they do in a player's editor.
    if (options.wireWeight >= 0)
        viewMan.setPreference(kWireSection, kWireWeightKey, kWireWeights[options.wireWeight],
            kWirePreferenceScope, kWirePreferenceKind, false);
}

/** A left click on the button, as the window delivers it (device pixels); the parameter it
 *  switches comes back to the editor, as a host echoes it. False when the page it opens stays
 *  hidden (a picture of something else). */
bool clickOpener(KT_ViewMan& viewMan, ZarnTool::HeadlessView& view, KT_ViewControl& opener)
{
    const KT_Rect r = opener.getBounds();
    const float scale = viewMan.getContext()->getScale();
    const KT_Point device { std::round((r.x + r.w * 0.5f) * scale),
        std::round((r.y + r.h * 0.5f) * scale) };
    viewMan.eventRouter().handleMouseDown(device, 0);
    viewMan.eventRouter().handleMouseUp(device);
    view.refreshAllParameters();
    auto* button = dynamic_cast<KT_View_Button*>(&opener);
    return !(button != nullptr && button->getClientPane() != nullptr
        && !button->getClientPane()->isVisible());
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0)
            return usage(nullptr), 0;
    Options options;
    const std::string problem = parse(argc, argv, options);
    if (!problem.empty())
        return usage(problem.c_str());
    std::string data = options.data;
    if (!data.empty() && data.back() != '/')
        data += '/';

    // The instance reads and writes its preferences; none of the user's are touched.
    ZarnTool::TemporaryHome home("zarn-snapshot");
    // Nothing ticks in the background: the picture is drawn once.
    KT_TimerService::get().setBackgroundThreadAllowed(false);
    if (!options.library.empty() && !copyLibrary(options.library))
        return 1;
    Zarn_AudioMan audioMan(Zarn_AudioMan::kPluginID);
    audioMan.engage();
    if (options.hasGuiScale
        && !setInstanceParameter(audioMan, "PCore", "GScale", float(options.guiScale))) {
        std::fprintf(stderr, "zarn-snapshot: the instance has no GUI scale parameter\n");
        return 1;
    }
    ZarnTool::HeadlessView view(audioMan);

    int status = 0;
    {
        KT_ViewMan viewMan(&view);
        prepareEditor(viewMan, audioMan, options, data);
        KT_Rect area { 0.f, 0.f, 0.f, 0.f };
        const bool built = viewMan.initialize(area);
        // Another size or scale than the skin's: the window context follows the scale's setter.
        if (options.width > 0.f)
            viewMan.setEditorSize(options.width, options.height);
        if (options.scale > 0.f || options.width > 0.f)
            viewMan.setScale(options.scale > 0.f ? options.scale : viewMan.getScale());
        if (built && options.box == "base-latency")
            viewMan.messageBoxes().reportBaseLatencyEmergency();
        else if (built && options.box == "save-preset")
            viewMan.openSavePresetDialog("Presets", "Warm Pad", 0);
        // A click on the button that opens the page to show.
        bool openFailed = false;
        KT_ViewControl* opener = options.open.empty()
            ? nullptr
            : findControlByName(viewMan.getRootControl(), options.open.c_str());
        if (built && opener != nullptr && viewMan.getContext() != nullptr)
            openFailed = !clickOpener(viewMan, view, *opener);
        // An editor shown for a moment: the controls' start-up countdowns (the info line shows
        // the preset's name after its first ticks) have run.
        for (int tick = 0; tick < 12; ++tick)
            viewMan.onTimer();
        // A queued box shows on the editor's next tick.
        viewMan.messageBoxes().tick();
        viewMan.redrawAll();
        SnapshotMenu menu;
        int menuX = 0;
        int menuY = 0;
        KT_ViewControl* menuControl = options.menu.empty()
            ? nullptr
            : findControlByName(viewMan.getRootControl(), options.menu.c_str());
        if (built && menuControl != nullptr && viewMan.getContext() != nullptr) {
            // Bounds are the window's once the skin is built (the script's are the parent's).
            const KT_Rect r = menuControl->getBounds();
            const KT_Point centre { r.x + r.w * 0.5f, r.y + r.h * 0.5f };
            const float scale = viewMan.getContext()->getScale();
            menuX = int(std::lround(centre.x * scale));
            menuY = int(std::lround(centre.y * scale));
            menu.x = menuX;
            menu.y = menuY;
            menu.screenWidth = viewMan.getContext()->getWidth();
            menu.screenHeight = viewMan.getContext()->getHeight();
            menu.subMenu = options.subMenu;
            viewMan.menus().setPresenter(&menu);
            // A right click as the window delivers it (device pixels): a control with a menu of
            // its own (the look switch) shows that one, the others their parameter menu.
            const KT_Point device { float(menuX), float(menuY) };
            viewMan.eventRouter().handleMouseDown(device, kSnapshotContextClick);
            viewMan.eventRouter().handleMouseUp(device);
            viewMan.menus().setPresenter(nullptr);
            std::printf("menu of %s at %d, %d (view %g, %g)\n", options.menu.c_str(), menuX, menuY,
                double(centre.x), double(centre.y));
            for (const std::string& row : menu.rows)
                std::printf("menu: %s\n", row.c_str());
        }

        int bound = 0;
        countControls(viewMan.getRootControl(), bound);
        const KT_AGG_Context* context = viewMan.getContext();
        std::string error;
        int width = 0;
        int height = 0;
        if (!built || context == nullptr) {
            std::fprintf(stderr, "zarn-snapshot: the editor could not be built\n");
            status = 1;
        } else if (!viewMan.messageBoxes().getLastMessage().empty()) {
            // The editor tells what went wrong (no skin, an empty one): no picture of it.
            std::fprintf(stderr, "zarn-snapshot: %s (data folder %s)\n",
                viewMan.messageBoxes().getLastMessage().c_str(), data.c_str());
            status = 1;
        } else if (options.wireWeight >= 0
            && KT_View_WireIn::getWireWeight() != options.wireWeight) {
            // A picture of another weight than asked for would mislead whoever shows it.
            std::fprintf(stderr, "zarn-snapshot: the cables took weight %d, not '%s'\n",
                int(KT_View_WireIn::getWireWeight()), kWireWeights[options.wireWeight]);
            status = 1;
        } else if (!options.page.empty()
            && findControlByName(viewMan.getRootControl(), options.page.c_str()) == nullptr) {
            std::fprintf(
                stderr, "zarn-snapshot: the skin has no control '%s'\n", options.page.c_str());
            status = 1;
        } else if (!options.open.empty() && opener == nullptr) {
            std::fprintf(
                stderr, "zarn-snapshot: the skin has no control '%s'\n", options.open.c_str());
            status = 1;
        } else if (openFailed) {
            std::fprintf(
                stderr, "zarn-snapshot: the click on '%s' showed nothing\n", options.open.c_str());
            status = 1;
        } else if (!options.menu.empty() && menu.levels.empty()) {
            std::fprintf(
                stderr, "zarn-snapshot: the control '%s' has no menu\n", options.menu.c_str());
            status = 1;
        } else if (!options.subMenu.empty() && !menu.subMenuFound) {
            std::fprintf(stderr, "zarn-snapshot: the menu of '%s' has no sub-menu '%s'\n",
                options.menu.c_str(), options.subMenu.c_str());
            status = 1;
        } else if (!options.menu.empty()) {
            width = context->getWidth();
            height = context->getHeight();
            if (!writeWithMenu(options, *context, menu, error)) {
                std::fprintf(stderr, "zarn-snapshot: %s\n", error.c_str());
                status = 1;
            }
        } else if (!writePicture(options, viewMan, *context, width, height, error)) {
            std::fprintf(stderr, "zarn-snapshot: %s\n", error.c_str());
            status = 1;
        } else {
            std::printf("zarn-snapshot: %s (%d x %d pixels; window %g x %g; GUI scale %g; %d "
                        "controls)\n",
                options.out.c_str(), width, height, double(area.w), double(area.h),
                double(viewMan.getGuiScale()), bound);
        }
        // The view interface forgets the controls before they go, as a host's view does.
        view.releaseConnections();
        viewMan.shutdown();
    }
    return status;
}
