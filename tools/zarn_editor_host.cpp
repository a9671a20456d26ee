// zarn-editor-host: embeds a VST3 plug-in's editor as a Linux host does and checks what shows.
//
// It loads the bundle, makes an instance, asks its controller for the "editor" view, opens a
// top-level window of the view's size, gives the view a frame that also lends the host's run loop
// (IRunLoop), and attaches the view to the window as an X11EmbedWindowID. A poll() loop then
// serves the view's descriptor handlers and timers for --seconds after its first attach (a
// quarter second after later ones); resize requests resize the window. First one view is attached
// and removed --cycles times; then --instances instances each attach one view at the same time,
// served by the one loop, and remove it.
//
// --screenshot writes what the window shows (with the editor's child window) after the last
// cycle, as a PNG. --check fails unless, each time the view is attached, the host's window has a
// child window and the top half of the window (where the editor writes its name and version)
// holds pixels of more than one colour, not the host's own background; and unless every handler
// and timer is unregistered once the views are gone.
//
// --interact (with --expect-skin, VST3 or VST2) drives the editor the first time it is open as a
// person does, through XTest, and checks what reaches the host and the engine: two clicks on the
// filter's on-off button "VCF1_BpFenw" switch its parameter 0 -> 1 -> 0, each reported as one
// begin, perform (VST2: automate) and end edit, and the instrument's state text (the component's
// state stream, the VST2 bank chunk) holds the new value; a drag of 10 pixels up on the knob
// "VCF1_Freq" raises its parameter and redraws the knob; four quick wheel notches over it form one
// gesture (one begin, several performs, one end); and a click on the knob "VCF1_ShpMix" (0..100)
// followed by the keys "1", "2", ".", "5" and Return sets it to 12.5. Where to point comes from
// the skin's control lines (their bounds moved by their parents'). One line per check.
//
// --expect-skin SKIN.txt also fails unless the host's window is the size of the skin's top-level
// controls (their union), as a fresh instance opens its editor at GUI scale 1.
//
// --xdnd (VST2, with --expect-skin) drops preset files on the preset page's list from a small
// XDND peer of the tool's own (a second X connection): a good preset file from a folder outside
// the library is copied into the user folder (the original stays) and loads; a damaged one is
// refused (the drop reported as not taken), its message logged, and nothing is written.
//
// --fake-view embeds a small view of this tool's own (an X11 child window that draws a pattern)
// in place of a plug-in, to check the host side alone.
//
// --vst2 LIBRARY opens a VST2 plug-in's editor instead, --cycles times, in a window of the
// editor's size, and calls effEditIdle every 25 ms as a host's idle loop does. While it is open a
// second thread sets a parameter through setParameter, as host automation does; after the next
// ticks --check fails unless the host's window has our child window and shows the editor (many
// colours, not the host's background) and the parameter reads back changed. --instances is
// VST3 only.
//
// --designer PREFIX (VST2 only) opens the editor twice with skin editing on, on a staged copy
// whose script folder is its own (its skin moved right by a strip where the root shows): the first
// time it builds a graphic stack on the designer page through XTest and saves the skin from the
// root's edit menu; the second time (the saved skin read again) it fails unless the stack editor's
// area looks the same, per channel within a small tolerance. The pictures go to PREFIX-built.png
// and PREFIX-reloaded.png.
//
// --busy S (with --expect-skin, VST3 or VST2) keeps the editor open for S more seconds the first
// time while the host's threads all work at once: an audio thread renders in real time with notes
// and automation points, a parameter thread sets the published parameters at 2,000 a second, and
// the UI thread saves and loads the state every 50 ms and clicks the filter's on-off button. It
// fails when the output goes non-finite or a save or load fails; built with ThreadSanitizer it
// shows the races between those threads and the editor's (scripts/tsan.sh).
//
// The plug-in runs with ZARN_HOME in a fresh temporary folder; on failure the end of its log is
// printed. With --interact the plug-in is loaded from a copy made of links in that folder, whose
// data folder has a preset library of its own (a few presets in two folders), so that the checks'
// presets and saves stay out of the build's. Exit codes: 0 good, 1 a check failed, 2 usage, 3 the
// plug-in made no editor view, 77 no X display (a test skips).
//
// --save-preset NAME (with --expect-skin, VST3 or VST2) types 12.5 into the filter's shape mix
// knob "VCF1_ShpMix" the first time the editor is open, as --interact does, and saves the patch
// under NAME (letters, digits and blanks) through the preset page's Save Preset box; it fails
// unless the file NAME.vzp is written into the plug-in's data folder (its links resolved) with
// that value and the patch is that preset now. --expect-preset NAME fails unless the preset page
// lists the preset NAME (the folder tree's first rows chosen in turn from "All", their first
// presets clicked) and it loads: the engine holds the shape mix of 12.5, which the fresh instance
// did not, and the file is in the plug-in's data folder. Unlike --interact, both work on the
// plug-in as given, with the data folder it finds through its own path (ZARN_HOME still the
// temporary folder): one run saves through one format, a second run finds the preset through
// the other (tests/tools/test_shared_presets.sh, on an install).
//
// --stress S (VST2 only) times the open editor's idle calls (every 20 ms) with the host's own
// clock: at rest, then for S seconds while an audio thread renders and a host thread moves four
// parameters --rate times a second (1000 unless given), with --flood also under a flood of XTest
// pointer motion over the window (10,000 motions a second), then after state loads. It prints the
// figures; with --check it fails beyond generous bounds (tools/zarn_editor_host_stress.h), which
// --bound-scale F (1 to 100) multiplies for an instrumented build.
//
// --idle-cost S (VST2 only) measures what the open editor costs a host with nothing changing:
// an audio thread renders silence, and the idle calls (every 20 ms) are timed with the host's
// clock in --runs N runs (5 unless given) of S seconds each; it prints each run's share of a
// core (by the wall clock and in the thread's own time) and their minimum and median. Then 2N
// state loads, each of two states that differ in four parameters, and the longest of the next
// three idle calls after each. Under callgrind, toggle the collection on `KT_VST_base::editIdle`:
// the runs and the loads are dumped apart (parts 1 and 2); divide by the calls printed.
//
// Usage: zarn-editor-host (--vst3 BUNDLE | --vst2 LIBRARY | --fake-view) [--seconds S]
//                         [--cycles N] [--instances M] [--screenshot OUT.png] [--check]
//                         [--expect-skin SKIN.txt] [--interact] [--xdnd] [--designer PREFIX]
//                         [--stress S [--rate N] [--flood] [--bound-scale F]] [--busy S]
//                         [--idle-cost S [--runs N]]
//                         [--save-preset NAME] [--expect-preset NAME]

#include "KT_VST3/KT_Vst3ParamIds.h"
#include "Platform/X11/KT_X11Window.h"
#include "tools/TemporaryHome.h"
#include "tools/pluginhost/EditorHost.h"
#include "tools/pluginhost/PluginLibrary.h"
#include "tools/pluginhost/Vst2Host.h"
#include "tools/pluginhost/Vst3Host.h"
#include "tools/zarn_editor_host_busy.h"
#include "tools/zarn_editor_host_interact.h"
#include "tools/zarn_editor_host_menu.h"
#include "tools/zarn_editor_host_stress.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

using namespace KT_Vst3;
using namespace ZarnPluginHost;

namespace {

constexpr int kExitCheck = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNoView = 3;
constexpr int kExitNoDisplay = 77;
/** How long the loop runs after an attach other than the first: a few ticks of the editor. */
constexpr double kRepeatSeconds = 0.25;
/** How long an editor has to draw again what a raised window exposed. */
constexpr double kExposeSeconds = 0.2;

struct Options {
    std::string bundle;
    std::string vst2Library;
    bool fakeView = false;
    double seconds = 1.0;
    int cycles = 1;
    int instances = 0;
    std::string screenshot;
    bool check = false;
    std::string expectSkin;
    bool interact = false;
    /** --xdnd: preset files dropped from a small XDND peer of the tool's own (VST2). */
    bool xdnd = false;
    /** With --interact or --xdnd: the staged plug-in's own preset folder (see `stagePlugin`). */
    std::string presetFolder;
    /** --designer: where its pictures go. */
    std::string designer;
    /** --busy: seconds of the busy run (0: none). */
    double busy = 0.0;
    /** The designer check's state, carried from the first opening to the second. */
    mutable ZarnInteract::DesignerState designerState;
    /** --stress (VST2): the editor timed under automation instead of the other checks. */
    bool stress = false;
    ZarnStress::StressOptions stressOptions;
    /** --idle-cost (VST2): the idle editor's cost instead of the other checks. */
    bool idleCost = false;
    ZarnStress::IdleCostOptions idleCostOptions;
    /** --save-preset, --expect-preset: the names and the plug-in's data folder. */
    ZarnInteract::SharedPreset sharedPreset;
};

/** A name the checks can type (letters, digits, inner blanks) and a file name can hold. */
bool isTypableName(const std::string& name)
{
    if (name.empty() || name.size() > 64 || name.front() == ' ' || name.back() == ' ')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == ' ';
    });
}

bool hasSharedPreset(const Options& options)
{
    return !options.sharedPreset.save.empty() || !options.sharedPreset.expect.empty();
}

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--vst3" && hasValue)
            options.bundle = argv[++i];
        else if (arg == "--vst2" && hasValue)
            options.vst2Library = argv[++i];
        else if (arg == "--fake-view")
            options.fakeView = true;
        else if (arg == "--seconds" && hasValue)
            options.seconds = std::atof(argv[++i]);
        else if (arg == "--cycles" && hasValue)
            options.cycles = std::atoi(argv[++i]);
        else if (arg == "--instances" && hasValue)
            options.instances = std::atoi(argv[++i]);
        else if (arg == "--screenshot" && hasValue)
            options.screenshot = argv[++i];
        else if (arg == "--check")
            options.check = true;
        else if (arg == "--expect-skin" && hasValue)
            options.expectSkin = argv[++i];
        else if (arg == "--interact")
            options.interact = true;
        else if (arg == "--xdnd")
            options.xdnd = true;
        else if (arg == "--designer" && hasValue)
            options.designer = argv[++i];
        else if (arg == "--stress" && hasValue) {
            options.stress = true;
            options.stressOptions.seconds = std::atof(argv[++i]);
        } else if (arg == "--rate" && hasValue)
            options.stressOptions.rate = std::atoi(argv[++i]);
        else if (arg == "--flood")
            options.stressOptions.flood = true;
        else if (arg == "--bound-scale" && hasValue) {
            // An instrumented build runs the editor several times slower: its bounds stay those
            // of a stuck editor, not of a slow one.
            const double scale = std::atof(argv[++i]);
            if (!(scale >= 1.0 && scale <= 100.0))
                return false;
            options.stressOptions.medianBoundMs *= scale;
            options.stressOptions.p99BoundMs *= scale;
            options.stressOptions.longestBoundMs *= scale;
            options.stressOptions.stateLoadBoundMs *= scale;
        } else if (arg == "--idle-cost" && hasValue) {
            options.idleCost = true;
            options.idleCostOptions.seconds = std::atof(argv[++i]);
        } else if (arg == "--runs" && hasValue)
            options.idleCostOptions.runs = std::atoi(argv[++i]);
        else if (arg == "--busy" && hasValue)
            options.busy = std::atof(argv[++i]);
        else if (arg == "--save-preset" && hasValue && isTypableName(argv[i + 1]))
            options.sharedPreset.save = argv[++i];
        else if (arg == "--expect-preset" && hasValue && isTypableName(argv[i + 1]))
            options.sharedPreset.expect = argv[++i];
        else
            return false;
    }
    // The shared-preset checks run on the plug-in as given, alone.
    if (hasSharedPreset(options)
        && (options.fakeView || options.expectSkin.empty() || options.interact || options.xdnd
            || !options.designer.empty() || options.stress || options.busy != 0.0))
        return false;
    const int views
        = int(options.fakeView) + int(!options.bundle.empty()) + int(!options.vst2Library.empty());
    if (options.interact && (options.fakeView || options.expectSkin.empty()))
        return false;
    if (options.xdnd && (options.vst2Library.empty() || options.expectSkin.empty()))
        return false;
    if (options.busy != 0.0
        && (options.fakeView || options.expectSkin.empty() || !(options.busy > 0.0)
            || options.busy > 600.0))
        return false;
    if (!options.designer.empty() && (options.vst2Library.empty() || options.interact))
        return false;
    if (options.stress
        && (options.vst2Library.empty() || options.interact || !options.designer.empty()
            || !(options.stressOptions.seconds > 0.0 && options.stressOptions.seconds <= 600.0)
            || options.stressOptions.rate < 1 || options.stressOptions.rate > 100000))
        return false;
    if (options.idleCost
        && (options.vst2Library.empty() || options.interact || options.stress
            || !options.designer.empty()
            || !(options.idleCostOptions.seconds > 0.0 && options.idleCostOptions.seconds <= 600.0)
            || options.idleCostOptions.runs < 1 || options.idleCostOptions.runs > 100))
        return false;
    return views == 1 && options.seconds > 0.0 && options.seconds <= 600.0 && options.cycles >= 1
        && options.cycles <= 100 && options.instances >= 0 && options.instances <= 32;
}

// ---- the window's size from the skin --------------------------------------------------------

/** The window size the skin asks for at scale 1 (0 x 0: no expectation). */
struct WindowSize {
    int width = 0;
    int height = 0;
};
WindowSize gExpectedSize;

/**
 * The union of the skin's top-level controls (the CONTROL lines whose parent is the root view,
 * "root"), in whole pixels; false when the file cannot be read or has no such line.
 */
bool readSkinSize(const std::string& path, WindowSize& size)
{
    std::ifstream file(path);
    bool any = false;
    float left = 0.f;
    float top = 0.f;
    float right = 0.f;
    float bottom = 0.f;
    for (std::string line; std::getline(file, line);) {
        const size_t bounds = line.find(" bounds='");
        if (line.rfind("CONTROL ", 0) != 0 || line.find(" parent='root'") == std::string::npos
            || bounds == std::string::npos)
            continue;
        float x = 0.f;
        float y = 0.f;
        float w = 0.f;
        float h = 0.f;
        if (std::sscanf(line.c_str() + bounds + 9, "%f %f %f %f", &x, &y, &w, &h) != 4)
            continue;
        left = any ? std::min(left, x) : x;
        top = any ? std::min(top, y) : y;
        right = any ? std::max(right, x + w) : x + w;
        bottom = any ? std::max(bottom, y + h) : y + h;
        any = true;
    }
    size = { int(std::ceil(right - left)), int(std::ceil(bottom - top)) };
    return any && size.width > 0 && size.height > 0;
}

/** False (said on stderr) when a size is expected and the window has another. */
bool checkWindowSize(const Picture& picture, const char* label)
{
    if (gExpectedSize.width == 0)
        return true;
    if (picture.width == gExpectedSize.width && picture.height == gExpectedSize.height)
        return true;
    std::fprintf(stderr, "%s: the window is %d x %d, the skin asks for %d x %d\n", label,
        picture.width, picture.height, gExpectedSize.width, gExpectedSize.height);
    return false;
}

// ---- a view of our own ----------------------------------------------------------------------

/** A view that draws a background and a block pattern near its top-left corner, served through
    the frame's run loop as a plug-in's editor is. It asks for a larger size once attached. */
class FakeView final : public HostObject<IPlugView> {
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 240;

    tresult queryInterface(const TUID iid, void** object) override
    {
        *object = nullptr;
        if (kIID_IPlugView.matches(iid) || kIID_FUnknown.matches(iid)) {
            addRef();
            *object = static_cast<IPlugView*>(this);
            return kResultOk;
        }
        return kNoInterface;
    }
    uint32_t release() override
    {
        const int32_t left = --mRefs;
        if (left == 0)
            delete this;
        return uint32_t(left);
    }
    tresult isPlatformTypeSupported(FIDString type) override
    {
        return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0
            ? kResultTrue
            : kResultFalse;
    }
    tresult attached(void* parent, FIDString) override
    {
        mWindow = KT_X11::ChildWindow::open(
            reinterpret_cast<unsigned long>(parent), mSize.right, mSize.bottom);
        if (!mWindow)
            return kResultFalse;
        void* loop = nullptr;
        if (mFrame != nullptr && mFrame->queryInterface(kIID_IRunLoop.data(), &loop) == kResultOk)
            mRunLoop = static_cast<IRunLoop*>(loop);
        if (mRunLoop != nullptr) {
            mRunLoop->registerEventHandler(&mEvents, mWindow->fileDescriptor());
            mRunLoop->registerTimer(&mTimer, 25);
        }
        paint();
        ViewRect larger { 0, 0, kWidth + 40, kHeight + 20 };
        if (mFrame != nullptr)
            mFrame->resizeView(this, &larger);
        return kResultOk;
    }
    tresult removed() override
    {
        if (mRunLoop != nullptr) {
            mRunLoop->unregisterEventHandler(&mEvents);
            mRunLoop->unregisterTimer(&mTimer);
            mRunLoop->release();
            mRunLoop = nullptr;
        }
        mWindow.reset();
        return kResultOk;
    }
    tresult onWheel(float) override { return kResultOk; }
    tresult onKeyDown(char16_t, int16_t, int16_t) override { return kResultFalse; }
    tresult onKeyUp(char16_t, int16_t, int16_t) override { return kResultFalse; }
    tresult getSize(ViewRect* size) override
    {
        *size = mSize;
        return kResultOk;
    }
    tresult onSize(ViewRect* size) override
    {
        mSize = *size;
        if (mWindow) {
            mWindow->resize(size->right - size->left, size->bottom - size->top);
            paint();
        }
        return kResultOk;
    }
    tresult onFocus(TBool) override { return kResultOk; }
    tresult setFrame(IPlugFrame* frame) override
    {
        mFrame = frame;
        return kResultOk;
    }
    tresult canResize() override { return kResultFalse; }
    tresult checkSizeConstraint(ViewRect*) override { return kResultOk; }

    virtual ~FakeView() { removed(); }

private:
    void drain()
    {
        KT_X11::Event event;
        bool expose = false;
        while (mWindow && mWindow->nextEvent(event))
            expose = expose || event.type == KT_X11::Event::Type::kExpose;
        // A picture the window held back (the server was behind) goes again once it can.
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        if (mWindow && mWindow->takeWithheld(x, y, w, h))
            expose = true;
        if (expose)
            paint();
    }
    void paint()
    {
        const int w = mSize.right - mSize.left;
        const int h = mSize.bottom - mSize.top;
        std::vector<uint8_t> map(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &map[(size_t(y) * size_t(w) + size_t(x)) * 4];
                // Blocks like letters in the top-left quarter on a dark grey background; the
                // alpha byte is 0 on purpose: the window must stay opaque.
                const bool ink = x >= 20 && x < 200 && y >= 20 && y < 60 && (x / 6) % 3 != 0
                    && (y / 8) % 2 == 0;
                p[0] = ink ? 0xF0 : 0x30;
                p[1] = ink ? 0xE0 : 0x30;
                p[2] = ink ? 0x20 : 0x38;
                p[3] = 0;
            }
        mWindow->putImage(map.data(), w, h, w * 4, 0, 0, w, h, 0, 0);
        mWindow->flush();
    }

    class Events : public HostObject<IEventHandler> {
    public:
        explicit Events(FakeView& view)
            : mView(view)
        {
        }
        void onFDIsSet(FileDescriptor) override { mView.drain(); }

    private:
        FakeView& mView;
    };
    class Timer : public HostObject<ITimerHandler> {
    public:
        explicit Timer(FakeView& view)
            : mView(view)
        {
        }
        void onTimer() override { mView.drain(); }

    private:
        FakeView& mView;
    };

    ViewRect mSize { 0, 0, kWidth, kHeight };
    IPlugFrame* mFrame = nullptr;
    IRunLoop* mRunLoop = nullptr;
    std::unique_ptr<KT_X11::ChildWindow> mWindow;
    Events mEvents { *this };
    Timer mTimer { *this };
};

/** Writes the picture when a path is given; false (said on stderr) when it cannot. */
bool saveScreenshot(const Picture& picture, const std::string& path)
{
    if (path.empty())
        return true;
    std::string error;
    if (!writePng(picture, path, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    std::printf("screenshot: %s\n", path.c_str());
    return true;
}

/** Where two pictures of one window differ: how many pixels, and the box around them. */
struct PictureChange {
    int64_t pixels = 0;
    int x0 = 0;
    int y0 = 0;
    int x1 = -1;
    int y1 = -1;
    int64_t boxArea() const { return pixels == 0 ? 0 : int64_t(x1 - x0 + 1) * (y1 - y0 + 1); }
};

/** Areas of the window that change by themselves (the scope's live trace), left out when a
    change is looked for; in window pixels. */
struct LiveArea {
    int x0 = 0;
    int y0 = 0;
    int x1 = -1;
    int y1 = -1;
    bool contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
std::vector<LiveArea> gLiveAreas;

/** The live areas of the skin at `skinPath` (its scope), with a margin for its glow. */
void readLiveAreas(const std::string& skinPath)
{
    gLiveAreas.clear();
    float x = 0.f;
    float y = 0.f;
    float w = 0.f;
    float h = 0.f;
    if (!skinPath.empty() && ZarnInteract::skinControlBox(skinPath, "ScopeTrace", x, y, w, h))
        gLiveAreas.push_back({ int(x) - 2, int(y) - 2, int(x + w) + 2, int(y + h) + 2 });
}

PictureChange comparePictures(const Picture& before, const Picture& after)
{
    PictureChange change;
    if (before.width != after.width || before.height != after.height)
        return change;
    for (int y = 0; y < after.height; ++y) {
        for (int x = 0; x < after.width; ++x) {
            const size_t at = size_t(y) * size_t(after.width) + size_t(x);
            if (before.pixels[at] == after.pixels[at])
                continue;
            if (std::any_of(gLiveAreas.begin(), gLiveAreas.end(),
                    [x, y](const LiveArea& area) { return area.contains(x, y); }))
                continue;
            change.x0 = change.pixels == 0 ? x : std::min(change.x0, x);
            change.y0 = change.pixels == 0 ? y : std::min(change.y0, y);
            change.x1 = std::max(change.x1, x);
            change.y1 = std::max(change.y1, y);
            ++change.pixels;
        }
    }
    return change;
}

/** A parameter change from the host shows, and only around one control: at least one pixel
    changed and the changes fit in a box of at most 1 % of the window. */
bool checkOneControlChanged(const PictureChange& change, const Picture& picture, const char* label)
{
    const int64_t window = int64_t(picture.width) * picture.height;
    std::printf("%s: %lld pixels changed inside %d,%d - %d,%d\n", label,
        static_cast<long long>(change.pixels), change.x0, change.y0, change.x1, change.y1);
    if (change.pixels == 0) {
        std::fprintf(stderr, "%s: the parameter's new value does not show\n", label);
        return false;
    }
    if (change.boxArea() * 100 > window) {
        std::fprintf(stderr, "%s: more than one control's area was redrawn\n", label);
        return false;
    }
    return true;
}

/** Automation from a thread of the host's through the VST3 controller: the plug-in only marks;
    its next ticks show the new value of parameter 0, and nothing else changes. */
bool checkVst3Automation(Vst3Host& host, HostDisplay& display, RunLoop& runLoop,
    const EmbeddedView& view, const char* label)
{
    Picture before;
    Picture after;
    if (!display.capture(view.window(), before)) {
        std::fprintf(stderr, "%s: the window could not be captured\n", label);
        return false;
    }
    KT_Vst3::IEditController* controller = host.controller();
    const double old = controller->getParamNormalized(0);
    const double value = old < 0.5 ? 0.9 : 0.1;
    std::thread automation([&] { controller->setParamNormalized(0, value); });
    automation.join();
    runLoop.run(kExposeSeconds, &display);
    if (!display.capture(view.window(), after)) {
        std::fprintf(stderr, "%s: the window could not be captured\n", label);
        return false;
    }
    std::printf("%s: parameter 0 %.3f -> %.3f from another thread\n", label, old,
        controller->getParamNormalized(0));
    return checkOneControlChanged(comparePictures(before, after), after, label);
}

// ---- a menu inside the host's loop ----------------------------------------------------------

/** Where the last editor goes for the menu check (the screen is 2560 x 1600). */
constexpr int kMenuHoldOtherX = 936;
constexpr int kMenuHoldOtherY = 673;

/** A timer of the host's own, as a host's meters or transport display have. */
class CountingTimer final : public HostObject<ITimerHandler> {
public:
    void onTimer() override { ++calls; }
    int64_t calls = 0;
};

/** A menu open in the first editor while the host's timer and the last editor go on; at the
    end the first editor is closed with its menu open. */
bool checkMenuHold(HostDisplay& display, RunLoop& runLoop, EmbeddedView& menuView,
    const EmbeddedView& otherView, Vst3Host& otherHost, const std::string& skinPath)
{
    float x = 0.f;
    float y = 0.f;
    float w = 0.f;
    float h = 0.f;
    if (!ZarnInteract::skinControlBox(skinPath, "VCF1_Freq", x, y, w, h)) {
        std::fprintf(stderr, "menu hold: the skin has no VCF1_Freq\n");
        return false;
    }
    // Apart, so that the right-click reaches the first editor (above the ones between) and the
    // last one stays in view (below and right of the first, over its part away from the knob).
    display.raiseWindow(menuView.window());
    display.raiseWindow(otherView.window());
    display.moveWindow(otherView.window(), kMenuHoldOtherX, kMenuHoldOtherY);
    runLoop.run(kExposeSeconds, &display);
    CountingTimer timer;
    runLoop.registerTimer(&timer, 20);
    ZarnInteract::MenuHoldRig rig;
    rig.display = display.nativeDisplay();
    rig.pump = [&](double seconds) { runLoop.run(seconds, &display); };
    rig.hostTimerCalls = [&timer] { return timer.calls; };
    rig.captureOther = [&](std::vector<uint32_t>& pixels) {
        Picture picture;
        if (!display.capture(otherView.window(), picture))
            return false;
        pixels = std::move(picture.pixels);
        return true;
    };
    rig.changeOther = [&otherHost] {
        IEditController* controller = otherHost.controller();
        controller->setParamNormalized(0, controller->getParamNormalized(0) < 0.5 ? 0.8 : 0.2);
    };
    rig.closeEditor = [&menuView] { menuView.remove(); };
    rig.window = menuView.window();
    rig.x = int(std::lround(x + w * 0.5f));
    rig.y = int(std::lround(y + h * 0.5f));
    const bool good = ZarnInteract::checkMenuHold(rig);
    runLoop.unregisterTimer(&timer);
    return good;
}

// ---- interaction through XTest ---------------------------------------------------------------

/** The VST3 instance as the interaction checks see it: the controller's parameters and units,
    the component handler's records and the component's state. */
class Vst3Interact final : public ZarnInteract::InteractHost {
public:
    Vst3Interact(Vst3Host& host, HostDisplay& display, RunLoop& runLoop)
        : mHost(host)
        , mDisplay(display)
        , mRunLoop(runLoop)
    {
    }
    const char* label() const override { return "vst3"; }
    void pump(double seconds) override { mRunLoop.run(seconds, &mDisplay); }
    bool findParameter(const std::string& module, const std::string& shortName,
        const std::string& longName, uint32_t& id) override
    {
        IEditController* controller = mHost.controller();
        void* units = nullptr;
        if (controller->queryInterface(kIID_IUnitInfo.data(), &units) != kResultOk)
            units = nullptr;
        auto* unitInfo = static_cast<IUnitInfo*>(units);
        bool found = false;
        std::string others;
        const int32_t count = controller->getParameterCount();
        for (int32_t i = 0; i < count && !found; ++i) {
            ParameterInfo info {};
            if (controller->getParameterInfo(i, info) != kResultOk
                || utf8(info.shortTitle, 128) != shortName || utf8(info.title, 128) != longName)
                continue;
            // Both filters have the parameter: the unit (the module) tells them apart.
            UnitInfo unit {};
            const bool named = unitInfo != nullptr
                && unitInfo->getUnitInfo(int32_t(info.unitId), unit) == kResultOk
                && unit.id == info.unitId;
            const std::string unitName = named ? utf8(unit.name, 128) : std::string();
            if (unitName == module) {
                id = info.id;
                found = true;
            } else {
                others += " '" + unitName + "'";
            }
        }
        if (unitInfo != nullptr)
            unitInfo->release();
        if (!found && !others.empty())
            std::printf("vst3 interact: %s %s is only in the unit(s)%s\n", module.c_str(),
                shortName.c_str(), others.c_str());
        return found;
    }
    double normalized(uint32_t id) override { return mHost.controller()->getParamNormalized(id); }
    bool plain(uint32_t id, double& value) override
    {
        value = mHost.controller()->normalizedParamToPlain(id, normalized(id));
        return true;
    }
    std::vector<EditRecord> takeEdits() override { return mHost.componentHandler().edits.take(); }
    bool state(std::string& bytes) override
    {
        std::string error;
        return mHost.saveState(bytes, error);
    }
    void renderMidi(const std::vector<MidiMessage>& messages) override
    {
        mHost.renderBlock(64, messages.data(), int32_t(messages.size()));
    }
    ZarnPluginHost::PluginHost& plugin() override { return mHost; }

private:
    Vst3Host& mHost;
    HostDisplay& mDisplay;
    RunLoop& mRunLoop;
};

void idleVst2(Vst2Host& host, HostDisplay& display, double seconds);

/** The VST2 instance as the interaction checks see it: parameter names and texts, the edits the
    host's callback recorded, and the bank chunk. */
class Vst2Interact final : public ZarnInteract::InteractHost {
public:
    Vst2Interact(Vst2Host& host, HostDisplay& display)
        : mHost(host)
        , mDisplay(display)
    {
    }
    const char* label() const override { return "vst2"; }
    void pump(double seconds) override { idleVst2(mHost, mDisplay, seconds); }
    bool findParameter(const std::string& module, const std::string& shortName,
        const std::string& longName, uint32_t& id) override
    {
        // The name is "MODULE: long name", or the short name where the long one is too long.
        for (int32_t i = 0; i < mHost.effect().numParams; ++i) {
            const std::string name = mHost.text(KT_Vst::kEffGetParamName, i);
            if (name == module + ": " + longName || name == module + ": " + shortName) {
                id = uint32_t(i);
                return true;
            }
        }
        return false;
    }
    double normalized(uint32_t id) override { return mHost.parameter(int32_t(id)); }
    bool plain(uint32_t id, double& value) override
    {
        const std::string text = mHost.text(KT_Vst::kEffGetParamDisplay, int32_t(id));
        char* end = nullptr;
        value = std::strtod(text.c_str(), &end);
        return end != text.c_str();
    }
    std::vector<EditRecord> takeEdits() override { return mHost.edits().take(); }
    bool state(std::string& bytes) override
    {
        std::string error;
        return mHost.saveState(bytes, error);
    }
    void renderMidi(const std::vector<MidiMessage>& messages) override
    {
        mHost.renderBlock(64, messages.data(), int32_t(messages.size()));
    }
    ZarnPluginHost::PluginHost& plugin() override { return mHost; }

private:
    Vst2Host& mHost;
    HostDisplay& mDisplay;
};

// ---- views from a plug-in -------------------------------------------------------------------

/** Makes views: each from a fresh plug-in instance, or a fake view. */
class ViewSource {
public:
    explicit ViewSource(const Options& options)
        : mOptions(options)
    {
    }
    bool open(std::string& error)
    {
        if (mOptions.fakeView)
            return true;
        mModule = Vst3Module::open(mOptions.bundle, error);
        return mModule != nullptr;
    }
    /** A new view (one reference, ours); null with a message, `noView` set when the plug-in
        answered createView with null. */
    IPlugView* make(std::string& error, bool& noView)
    {
        noView = false;
        if (mOptions.fakeView)
            return new FakeView;
        auto host = std::make_unique<Vst3Host>(mModule);
        Setup setup;
        setup.hostName = "zarn-editor-host";
        if (!host->start(setup, error))
            return nullptr;
        if (host->controller() == nullptr) {
            error = "the plug-in has no edit controller";
            return nullptr;
        }
        IPlugView* view = host->controller()->createView("editor");
        mHosts.push_back(std::move(host));
        if (view == nullptr) {
            noView = true;
            error = "the plug-in made no editor view: createView(\"editor\") answered null";
        }
        return view;
    }
    /** The instance of the last view made (null for a fake view). */
    Vst3Host* lastHost() const { return mHosts.empty() ? nullptr : mHosts.back().get(); }
    /** The instances go after every view made from them. */
    void closeInstances() { mHosts.clear(); }

private:
    const Options& mOptions;
    std::shared_ptr<Vst3Module> mModule;
    std::vector<std::unique_ptr<Vst3Host>> mHosts;
};

std::string logTail(size_t lines)
{
    const char* home = std::getenv("ZARN_HOME");
    if (home == nullptr)
        return {};
    std::ifstream file(std::string(home) + "/Desktop/Zarn.log");
    std::vector<std::string> all;
    for (std::string line; std::getline(file, line);)
        all.push_back(line);
    std::string text;
    for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i)
        text += "  | " + all[i] + "\n";
    return text;
}

/** What one attached view shows; false (with the reason printed) when the check fails. */
bool checkShown(HostDisplay& display, RunLoop& runLoop, double seconds, const EmbeddedView& view,
    const char* label, const std::string& screenshot, bool expectText)
{
    // The windows lie on top of each other: the one to look at comes to the top, and its editor
    // draws what was covered on the expose that follows.
    display.raiseWindow(view.window());
    runLoop.run(seconds, &display);
    bool good = true;
    const size_t children = display.children(view.window()).size();
    if (children == 0) {
        std::fprintf(stderr, "%s: the host's window has no child window\n", label);
        good = false;
    }
    Picture picture;
    if (!display.capture(view.window(), picture)) {
        std::fprintf(stderr, "%s: the window could not be captured\n", label);
        return false;
    }
    if (!checkWindowSize(picture, label))
        good = false;
    const PictureSpread spread
        = measureSpread(picture, 0, 0, picture.width, std::max(picture.height / 2, 1));
    std::printf("%s: %zu child window(s), %d x %d, top half: %.3f %% of %lld pixels differ from "
                "#%06X\n",
        label, children, picture.width, picture.height, spread.fraction() * 100.0,
        static_cast<long long>(spread.pixels), unsigned(spread.commonColour));
    // The name and version: a few hundred pixels of text at least.
    if (spread.fraction() < 0.001 || spread.differing < 100) {
        std::fprintf(stderr, "%s: the editor shows (nearly) one colour\n", label);
        good = false;
    }
    // The plug-in's editor writes the first pages and their controls at its top left:
    // anti-aliased glyphs give many shades there, an empty panel one or two.
    if (expectText) {
        const PictureSpread title = measureSpread(picture, 40, 30, 300, 110);
        std::printf(
            "%s: title area: %lld colours\n", label, static_cast<long long>(title.distinct));
        if (title.distinct < 16) {
            std::fprintf(stderr, "%s: no text where the editor shows its first page\n", label);
            good = false;
        }
    }
    if (spread.commonColour == EmbeddedView::kBackground) {
        std::fprintf(stderr, "%s: the host's background shows, not the editor\n", label);
        good = false;
    }
    return saveScreenshot(picture, screenshot) && good;
}

/** The busy run on a VST3 editor: the parameter thread through the controller, the audio
    thread's automation as points of its blocks. */
bool runVst3Busy(Vst3Host& host, HostDisplay& display, RunLoop& runLoop, unsigned long window,
    const Options& options)
{
    Vst3Interact interact(host, display, runLoop);
    IEditController* controller = host.controller();
    ZarnBusy::BusyTarget target { interact, {},
        [controller](uint32_t id, double value) { controller->setParamNormalized(id, value); },
        [&host](uint32_t id, double value) { host.automate(id, value); } };
    for (int32_t i = 0; i < controller->getParameterCount(); ++i) {
        ParameterInfo info {};
        if (controller->getParameterInfo(i, info) == kResultOk
            && (info.flags & (kParamIsReadOnly | kParamIsProgramChange)) == 0
            && info.id < KT_Vst3Ids::kInternalBase)
            target.parameters.push_back(info.id);
    }
    return ZarnBusy::runBusy(target, display, window, options.expectSkin, options.busy);
}

// ---- a VST2 editor ---------------------------------------------------------------------------

/** The host's idle loop for `seconds`: its own connection drained, effEditIdle every 25 ms. */
void idleVst2(Vst2Host& host, HostDisplay& display, double seconds)
{
    const auto end
        = std::chrono::steady_clock::now() + std::chrono::microseconds(int64_t(seconds * 1e6));
    while (std::chrono::steady_clock::now() < end) {
        pollfd fd { display.fileDescriptor(), POLLIN, 0 };
        ::poll(&fd, 1, 25);
        display.drain();
        host.dispatch(KT_Vst::kEffEditIdle);
    }
}

/** What the open VST2 editor shows after a parameter changed from another thread; false (with
    the reason printed) when a check fails. */
bool checkVst2Shown(Vst2Host& host, HostDisplay& display, unsigned long window,
    const std::string& label, const std::string& screenshot, bool check)
{
    bool good = true;
    const size_t children = display.children(window).size();
    if (check && children == 0) {
        std::fprintf(stderr, "%s: the host's window has no child window\n", label.c_str());
        good = false;
    }
    Picture before;
    const bool captured = display.capture(window, before);
    // Automation from a thread of the host's: the plug-in only marks; its next ticks show it.
    const int32_t parameter = 0;
    const float old = host.parameter(parameter);
    const float value = old < 0.5f ? 0.9f : 0.1f;
    std::thread automation([&] { host.setParameter(parameter, value); });
    automation.join();
    idleVst2(host, display, kExposeSeconds);
    const float now = host.parameter(parameter);
    if (check && std::fabs(now - old) < 1e-6f) {
        std::fprintf(stderr, "%s: parameter %d did not change (%f)\n", label.c_str(),
            int(parameter), double(now));
        good = false;
    }
    Picture picture;
    if (!captured || !display.capture(window, picture)) {
        std::fprintf(stderr, "%s: the window could not be captured\n", label.c_str());
        return false;
    }
    if (check && !checkWindowSize(picture, label.c_str()))
        good = false;
    const PictureSpread spread = measureSpread(picture, 0, 0, picture.width, picture.height);
    std::printf("%s: %zu child window(s), %d x %d, %.3f %% of %lld pixels differ from #%06X, "
                "%lld colours; parameter %d %.3f -> %.3f\n",
        label.c_str(), children, picture.width, picture.height, spread.fraction() * 100.0,
        static_cast<long long>(spread.pixels), unsigned(spread.commonColour),
        static_cast<long long>(spread.distinct), int(parameter), double(old), double(now));
    if (!checkOneControlChanged(comparePictures(before, picture), picture, label.c_str()) && check)
        good = false;
    if (check && (spread.fraction() < 0.001 || spread.distinct < 16)) {
        std::fprintf(stderr, "%s: the editor shows (nearly) one colour\n", label.c_str());
        good = false;
    }
    if (check && spread.commonColour == EmbeddedView::kBackground) {
        std::fprintf(stderr, "%s: the host's background shows, not the editor\n", label.c_str());
        good = false;
    }
    return saveScreenshot(picture, screenshot) && good;
}

int runVst2(const Options& options, HostDisplay& display)
{
    std::string error;
    std::shared_ptr<PluginLibrary> library = PluginLibrary::open(options.vst2Library, error);
    if (!library || !Vst2Host::hasEntry(*library)) {
        std::fprintf(stderr, "zarn-editor-host: %s\n",
            library ? "the library has no VST2 entry" : error.c_str());
        return kExitCheck;
    }
    Vst2Host host(library);
    Setup setup;
    setup.hostName = "zarn-editor-host";
    if (!host.start(setup, error)) {
        std::fprintf(stderr, "zarn-editor-host: %s\n", error.c_str());
        return kExitCheck;
    }
    if ((host.effect().flags & KT_Vst::kFlagHasEditor) == 0) {
        std::fprintf(stderr, "zarn-editor-host: the plug-in has no editor\n");
        return kExitNoView;
    }
    bool good = true;
    for (int cycle = 1; cycle <= options.cycles && good; ++cycle) {
        const std::string label = "vst2 cycle " + std::to_string(cycle);
        const std::string shot = cycle == options.cycles ? options.screenshot : std::string();
        // The first open idles for --seconds; later ones only until the editor has drawn.
        const double seconds
            = cycle == 1 ? options.seconds : std::min(options.seconds, kRepeatSeconds);
        const bool ran = runVst2Editor(host, display, seconds, error, [&](unsigned long window) {
            if (options.stress) {
                if (cycle == 1) {
                    ZarnStress::StressOptions stress = options.stressOptions;
                    stress.check = options.check;
                    good = ZarnStress::runVst2Stress(host, display, window, stress);
                }
                return;
            }
            if (options.idleCost) {
                if (cycle == 1)
                    good = ZarnStress::runVst2IdleCost(host, display, options.idleCostOptions);
                return;
            }
            if (!checkVst2Shown(host, display, window, label, shot, options.check))
                good = false;
            Vst2Interact interact(host, display);
            if (good && !options.designer.empty()) {
                ZarnInteract::DesignerState& state = options.designerState;
                good = cycle == 1
                    ? ZarnInteract::runDesignerBuild(interact, display, window, state)
                    : ZarnInteract::runDesignerCompare(interact, display, window, state);
            }
            if (good && cycle == 1 && options.interact
                && !ZarnInteract::runInteractChecks(
                    interact, display, window, options.expectSkin, options.presetFolder))
                good = false;
            if (good && cycle == 1 && options.xdnd
                && !ZarnInteract::runXdndChecks(
                    interact, display, window, options.expectSkin, options.presetFolder))
                good = false;
            if (good && cycle == 1 && hasSharedPreset(options)
                && !ZarnInteract::runSharedPresetChecks(
                    interact, display, window, options.expectSkin, options.sharedPreset))
                good = false;
            if (good && cycle == 1 && options.busy > 0.0) {
                // Host automation: the same setParameter on the parameter and the audio thread.
                const auto set = [&host](uint32_t index, double value) {
                    host.setParameter(int32_t(index), float(value));
                };
                ZarnBusy::BusyTarget target { interact, {}, set, set };
                for (int32_t i = 0; i < host.effect().numParams; ++i)
                    target.parameters.push_back(uint32_t(i));
                good = ZarnBusy::runBusy(target, display, window, options.expectSkin, options.busy);
            }
        });
        if (!ran) {
            std::fprintf(stderr, "zarn-editor-host: %s: %s\n", label.c_str(), error.c_str());
            good = false;
        }
    }
    display.drain();
    if (display.errorCount() != 0) {
        std::fprintf(stderr, "zarn-editor-host: %d X error(s) on the host's connection\n",
            display.errorCount());
        good = false;
    }
    if (!good)
        std::fprintf(stderr, "end of the plug-in's log:\n%s", logTail(40).c_str());
    return good ? 0 : kExitCheck;
}

int run(const Options& options)
{
    std::string error;
    if (!options.expectSkin.empty() && !readSkinSize(options.expectSkin, gExpectedSize)) {
        std::fprintf(
            stderr, "zarn-editor-host: no top-level control in %s\n", options.expectSkin.c_str());
        return kExitCheck;
    }
    std::unique_ptr<HostDisplay> display = HostDisplay::open(error);
    if (!display) {
        std::fprintf(stderr, "zarn-editor-host: %s\n", error.c_str());
        return kExitNoDisplay;
    }
    if (!options.vst2Library.empty())
        return runVst2(options, *display);
    ViewSource source(options);
    if (!source.open(error)) {
        std::fprintf(stderr, "zarn-editor-host: %s\n", error.c_str());
        return kExitCheck;
    }
    RunLoop runLoop;
    bool good = true;
    bool noView = false;
    const auto fail = [&](const std::string& what) {
        std::fprintf(stderr, "zarn-editor-host: %s\n", what.c_str());
        good = false;
    };

    // One view, attached and removed again and again.
    if (IPlugView* view = source.make(error, noView)) {
        EmbeddedView embedded(view, *display, runLoop);
        view->release(); // the embedded view holds its own reference
        for (int cycle = 1; cycle <= options.cycles && good; ++cycle) {
            if (!embedded.attach(error)) {
                fail("cycle " + std::to_string(cycle) + ": " + error);
                break;
            }
            // The first attach runs the loop for --seconds; later ones only until the editor
            // has drawn.
            runLoop.run(cycle == 1 ? options.seconds : std::min(options.seconds, kRepeatSeconds),
                display.get());
            const std::string label = "cycle " + std::to_string(cycle);
            std::printf("%s: %lld timer and %lld descriptor calls so far, %d resize(s)\n",
                label.c_str(), static_cast<long long>(runLoop.timerCalls()),
                static_cast<long long>(runLoop.handlerCalls()), embedded.frame()->resizeCount());
            const std::string shot = cycle == options.cycles ? options.screenshot : std::string();
            if (options.check) {
                if (!checkShown(*display, runLoop, kExposeSeconds, embedded, label.c_str(), shot,
                        !options.fakeView))
                    good = false;
                if (good && cycle == 1 && source.lastHost() != nullptr
                    && !checkVst3Automation(
                        *source.lastHost(), *display, runLoop, embedded, label.c_str()))
                    good = false;
                if (good && cycle == 1 && options.interact && source.lastHost() != nullptr) {
                    Vst3Interact interact(*source.lastHost(), *display, runLoop);
                    if (!ZarnInteract::runInteractChecks(interact, *display, embedded.window(),
                            options.expectSkin, options.presetFolder))
                        good = false;
                }
                if (good && cycle == 1 && options.busy > 0.0 && source.lastHost() != nullptr
                    && !runVst3Busy(
                        *source.lastHost(), *display, runLoop, embedded.window(), options))
                    good = false;
            } else if (!shot.empty()) {
                Picture picture;
                if (!display->capture(embedded.window(), picture)
                    || !writePng(picture, shot, error))
                    fail("no screenshot: " + error);
            }
            if (good && cycle == 1 && hasSharedPreset(options) && source.lastHost() != nullptr) {
                Vst3Interact interact(*source.lastHost(), *display, runLoop);
                if (!ZarnInteract::runSharedPresetChecks(interact, *display, embedded.window(),
                        options.expectSkin, options.sharedPreset))
                    good = false;
            }
            embedded.remove();
        }
    } else {
        fail(error);
    }

    // Several instances with their editors open at once.
    if (good && options.instances > 0) {
        std::vector<std::unique_ptr<EmbeddedView>> views;
        for (int i = 0; i < options.instances && good; ++i) {
            IPlugView* view = source.make(error, noView);
            if (view == nullptr) {
                fail("instance " + std::to_string(i + 1) + ": " + error);
                break;
            }
            views.push_back(std::make_unique<EmbeddedView>(view, *display, runLoop));
            view->release();
            if (!views.back()->attach(error))
                fail("instance " + std::to_string(i + 1) + ": " + error);
        }
        if (good) {
            runLoop.run(std::min(options.seconds, kRepeatSeconds), display.get());
            for (size_t i = 0; i < views.size() && options.check; ++i) {
                const std::string label = "instance " + std::to_string(i + 1);
                if (!checkShown(*display, runLoop, kExposeSeconds, *views[i], label.c_str(), {},
                        !options.fakeView))
                    good = false;
            }
        }
        if (good && options.check && options.interact && views.size() >= 2
            && source.lastHost() != nullptr
            && !checkMenuHold(*display, runLoop, *views.front(), *views.back(), *source.lastHost(),
                options.expectSkin))
            good = false;
        for (auto& view : views)
            view->remove();
        views.clear();
    }
    source.closeInstances();
    display->drain();

    // Whatever the views registered, they must have taken back: the host would call into
    // objects that are gone.
    if (options.check && (runLoop.handlerCount() != 0 || runLoop.timerCount() != 0)) {
        fail("after the views went, " + std::to_string(runLoop.handlerCount())
            + " descriptor handler(s) and " + std::to_string(runLoop.timerCount())
            + " timer(s) are still registered");
    }
    if (options.check && runLoop.timerCalls() == 0)
        fail("the views registered no timer with the host's run loop");
    if (display->errorCount() != 0)
        fail(std::to_string(display->errorCount()) + " X error(s) on the host's connection");
    if (!good && !options.fakeView)
        std::fprintf(stderr, "end of the plug-in's log:\n%s", logTail(40).c_str());
    if (noView)
        return kExitNoView;
    return good ? 0 : kExitCheck;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    const bool help
        = argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0);
    if (help || !parse(argc, argv, options)) {
        std::fprintf(help ? stdout : stderr,
            "usage: zarn-editor-host (--vst3 BUNDLE | --vst2 LIBRARY | --fake-view) [--seconds S]\n"
            "                        [--cycles N] [--instances M] [--screenshot OUT.png] "
            "[--check]\n"
            "                        [--expect-skin SKIN.txt] [--interact] [--xdnd] [--designer "
            "PREFIX]\n"
            "                        [--stress S [--rate N] [--flood] [--bound-scale F]]\n"
            "                        [--idle-cost S [--runs N]]\n"
            "                        [--busy S] [--save-preset NAME] [--expect-preset NAME]\n");
        return help ? 0 : kExitUsage;
    }
    readLiveAreas(options.expectSkin);
    // The host owns the process: it makes Xlib thread-safe before any X call, as toolkits do.
    XInitThreads();
    ZarnTool::TemporaryHome home("zarn-editor-host");
    // The checks load and save presets: the plug-in they drive has a library of its own, in the
    // temporary home.
    if ((options.interact || options.xdnd) && std::getenv("ZARN_HOME") != nullptr) {
        const bool bundle = !options.bundle.empty();
        std::string error;
        const std::string staged
            = ZarnInteract::stagePlugin(bundle ? options.bundle : options.vst2Library, bundle,
                std::getenv("ZARN_HOME"), options.presetFolder, error);
        if (staged.empty()) {
            std::fprintf(stderr, "zarn-editor-host: %s\n", error.c_str());
            return kExitCheck;
        }
        (bundle ? options.bundle : options.vst2Library) = staged;
    }
    if (hasSharedPreset(options)) {
        const bool bundle = !options.bundle.empty();
        const std::string& plugin = bundle ? options.bundle : options.vst2Library;
        options.sharedPreset.dataFolder = ZarnInteract::pluginDataFolder(plugin, bundle);
        if (options.sharedPreset.dataFolder.empty()) {
            std::fprintf(stderr, "zarn-editor-host: %s has no data folder\n", plugin.c_str());
            return kExitCheck;
        }
    }
    if (!options.designer.empty()) {
        const char* home = std::getenv("ZARN_HOME");
        std::string error;
        std::string presets;
        std::string staged = home != nullptr
            ? ZarnInteract::stagePlugin(options.vst2Library, false, home, presets, error)
            : std::string();
        const std::string scripts
            = staged.empty() ? std::string() : ZarnInteract::stageOwnScripts(presets, error);
        if (scripts.empty()) {
            std::fprintf(stderr, "zarn-editor-host: %s\n",
                home == nullptr ? "no temporary home" : error.c_str());
            return kExitCheck;
        }
        options.vst2Library = staged;
        options.designerState.scripts = scripts;
        options.designerState.picturePrefix = options.designer;
        // The editor opens editable: what a skin designer opts into.
        setenv("ZARN_SKIN_EDITING", "1", 1);
        options.cycles = std::max(options.cycles, 2);
    }
    return run(options);
}
