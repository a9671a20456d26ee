// zarn-skin-gen: writes the editor's shipped skin script from a real Zarn instance, headless.
//   zarn-skin-gen [--out FILE]      write the skin (default: the source tree's Zarn.txt)
//   zarn-skin-gen --check [FILE]    compare FILE (default: the same) with what it would write
// The skin is one page per module: its name, a control for every shown parameter, a meter for
// every meter and a control for every automatable parameter, as the view manager's page builder
// lays them out, written by the view manager's whole-skin writer. Its knobs and buttons show the
// pictures zarn-image-gen draws into the build's image folder, which the skin is built with. The
// text depends on nothing but the instrument and the editor's code: the same text comes out on
// every run and machine. Exit codes: 0 written (or the same), 1 a difference or a failure, 2 usage.

#include "KT_Editor/KT_Graphic.h"
#include "KT_Editor/KT_ViewControl.h"
#include "KT_Editor/KT_ViewMan.h"
#include "KT_Editor/KT_View_Button.h"
#include "KT_Editor/KT_View_Knob.h"
#include "KT_View/KT_ScriptLine.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "Projects/Zarn/Zarn_Version.h"
#include "tools/HeadlessView.h"
#include "tools/TemporaryHome.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#ifndef ZARN_SKIN_SCRIPT
#error "ZARN_SKIN_SCRIPT (the source tree's skin script) is set by tools/CMakeLists.txt"
#endif
#ifndef ZARN_SKIN_IMAGES
#error "ZARN_SKIN_IMAGES (the build's image folder) is set by tools/CMakeLists.txt"
#endif

namespace {

constexpr int kExitDiffers = 1;
constexpr int kExitUsage = 2;

int usage(const char* message)
{
    if (message != nullptr)
        std::fprintf(stderr, "zarn-skin-gen: %s\n", message);
    std::fprintf(stderr, "usage: zarn-skin-gen [--out FILE] | --check [FILE]\n");
    return kExitUsage;
}

// The pictures of the skin's controls (graphics of the image folder, by name).
constexpr const char* kKnobPicture = "knobarc";
constexpr const char* kButtonOnPicture = "button_on";
constexpr const char* kButtonOffPicture = "button_off";
// Button texts: light on the dark off state, dark on the lit on state.
constexpr const char* kButtonTextColour = "greyC0";
constexpr const char* kButtonLitTextColour = "grey20";

/** Gives the knobs under `first` the value-arc strip and the on/off buttons their two states;
 *  false (with a message) when the image folder lacks one of them. */
bool dressControls(KT_ViewMan& viewMan, KT_Tree* first)
{
    KT_Graphic* knob = viewMan.findGraphic(kKnobPicture);
    KT_Graphic* on = viewMan.findGraphic(kButtonOnPicture);
    KT_Graphic* off = viewMan.findGraphic(kButtonOffPicture);
    KT_NamedColour* text = viewMan.findColour(kButtonTextColour);
    KT_NamedColour* litText = viewMan.findColour(kButtonLitTextColour);
    if (knob == nullptr || on == nullptr || off == nullptr || text == nullptr
        || litText == nullptr) {
        std::fprintf(stderr,
            "zarn-skin-gen: the pictures '%s', '%s' and '%s' are not in %s (build Zarn first)\n",
            kKnobPicture, kButtonOnPicture, kButtonOffPicture, ZARN_SKIN_IMAGES);
        return false;
    }
    for (KT_Tree* node = first; node != nullptr; node = node->getNextSibling()) {
        if (auto* control = dynamic_cast<KT_View_Knob*>(node)) {
            control->setGraphic(knob, KT_View_Knob::kBackgroundGraphic);
        } else if (auto* button = dynamic_cast<KT_View_Button*>(node)) {
            button->setGraphic(on, KT_View_Button::kGraphicOn);
            button->setGraphic(off, KT_View_Button::kGraphicOff);
            button->setColour(text, KT_View_Button::kText);
            button->setColour(litText, KT_View_Button::kTextHilite);
        }
        dressControls(viewMan, node->getFirstChild());
    }
    return true;
}

/** The skin text the instrument's pages give; empty when the editor could not be built. */
std::string generate()
{
    // Nothing ticks in the background: the skin is built once.
    KT_TimerService::get().setBackgroundThreadAllowed(false);
    Zarn_AudioMan audioMan(Zarn_AudioMan::kPluginID);
    audioMan.engage();
    ZarnTool::HeadlessView view(audioMan);
    std::string text;
    {
        KT_ViewMan viewMan(&view);
        if (const KT_PluginInfo* info = audioMan.getPluginInfo())
            viewMan.setPluginInfo(*info);
        viewMan.setPluginInfo(audioMan.getProductName(), Zarn_Version::kText);
        viewMan.registerBuiltIns();
        viewMan.clearControls();
        viewMan.loadStickerFolders(ZARN_SKIN_IMAGES, 0);
        KT_ViewControl* pages = viewMan.buildModulePages(viewMan.getRootPane());
        if (pages != nullptr && dressControls(viewMan, pages))
            text = viewMan.writeSetupWithResources();
        view.releaseConnections();
        viewMan.shutdown();
    }
    return text;
}

/**
 * A quoted value that equals an attribute's name would be taken for that attribute by the reader
 * when it stands before it: the first such value, with its line number, or empty. The property
 * names of PROPERTY lines are the writer's own words, which the reader asks for by position.
 */
std::string findAttributeNameValue(const std::string& text)
{
    KT_ScriptLine line;
    int32_t position = 0;
    const int32_t length = int32_t(text.size());
    for (int32_t number = 1; position < length; ++number) {
        readScriptLine(position, text.data(), length, line);
        // Token 0 is the keyword, then name and value by turns.
        const char* keyword = line.token(0);
        const bool propertyLine = keyword != nullptr && std::strstr(keyword, "PROPERTY") != nullptr;
        for (int32_t i = 2; i <= line.tokenCount && i < KT_ScriptLine::kMaxTokens; i += 2) {
            const char* value = line.token(i);
            if (value == nullptr || (propertyLine && std::strcmp(line.token(i - 1), "name") == 0))
                continue;
            for (const KT_ScriptAttribute& attribute : kScriptAttributes)
                if (std::strcmp(value, attribute.name) == 0)
                    return "line " + std::to_string(number) + ": value '" + value + "'";
        }
    }
    return {};
}

bool readFile(const std::string& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    text = bytes.str();
    return true;
}

/** Writes a temporary file beside `path` and renames it over: never a half-written skin. */
bool writeFile(const std::string& path, const std::string& text, std::string& error)
{
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + temporary;
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool closed = std::fclose(file) == 0;
    std::error_code code;
    if (!written || !closed) {
        std::filesystem::remove(temporary, code);
        error = "cannot write " + temporary;
        return false;
    }
    std::filesystem::rename(temporary, path, code);
    if (code) {
        std::filesystem::remove(temporary, code);
        error = "cannot replace " + path;
        return false;
    }
    return true;
}

/** The first line where the two texts differ (1-based), both lines shown. */
std::string firstDifference(const std::string& committed, const std::string& generated)
{
    std::istringstream a(committed);
    std::istringstream b(generated);
    std::string lineA;
    std::string lineB;
    for (int number = 1;; ++number) {
        const bool hasA = bool(std::getline(a, lineA));
        const bool hasB = bool(std::getline(b, lineB));
        if (!hasA && !hasB)
            return "the line ends differ";
        if (hasA != hasB || lineA != lineB)
            return "line " + std::to_string(number)
                + ":\n  committed: " + (hasA ? lineA : std::string("(end of file)"))
                + "\n  generated: " + (hasB ? lineB : std::string("(end of file)"));
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string path = ZARN_SKIN_SCRIPT;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help")
            return usage(nullptr), 0;
        if (arg == "--out" && i + 1 < argc && !check) {
            path = argv[++i];
        } else if (arg == "--check") {
            check = true;
            if (i + 1 < argc && argv[i + 1][0] != '-')
                path = argv[++i];
        } else {
            return usage(("unknown option or missing value: '" + arg + "'").c_str());
        }
    }

    // The instance and the editor read and write preferences; none of the user's are touched.
    ZarnTool::TemporaryHome home("zarn-skin-gen");
    const std::string text = generate();
    if (text.empty()) {
        std::fprintf(stderr, "zarn-skin-gen: the editor could not be built\n");
        return kExitDiffers;
    }
    const std::string clash = findAttributeNameValue(text);
    if (!clash.empty()) {
        std::fprintf(
            stderr, "zarn-skin-gen: %s is an attribute's name; rename it\n", clash.c_str());
        return kExitDiffers;
    }

    if (check) {
        std::string committed;
        if (!readFile(path, committed)) {
            std::fprintf(stderr, "zarn-skin-gen: cannot read %s\n", path.c_str());
            return kExitDiffers;
        }
        if (committed != text) {
            std::fprintf(stderr,
                "zarn-skin-gen: %s differs from the generated skin at %s\n"
                "Run zarn-skin-gen to write it again.\n",
                path.c_str(), firstDifference(committed, text).c_str());
            return kExitDiffers;
        }
        std::printf("zarn-skin-gen: %s is up to date (%zu bytes)\n", path.c_str(), text.size());
        return 0;
    }
    std::string error;
    if (!writeFile(path, text, error)) {
        std::fprintf(stderr, "zarn-skin-gen: %s\n", error.c_str());
        return kExitDiffers;
    }
    std::printf("zarn-skin-gen: %s (%zu bytes)\n", path.c_str(), text.size());
    return 0;
}
