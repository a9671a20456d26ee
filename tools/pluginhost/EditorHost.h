#pragma once
/**
 * The editor side of the plug-in host: it embeds a plug-in's editor the way a Linux host does.
 *
 *   - `HostDisplay` is the host's own X connection: top-level windows that lend their id to an
 *     editor, the child windows an editor put into them, and screenshots (XGetImage of the window
 *     with what its children show).
 *   - `RunLoop` is the host's `IRunLoop`: a `poll()` loop that calls the plug-in's event handlers
 *     when their descriptor is readable and its timers at their interval; it serves any number of
 *     editors at once.
 *   - `EditorFrame` is one view's `IPlugFrame`; it hands out the run loop through
 *     `queryInterface` and resizes its window when the view asks.
 *   - `EmbeddedView` attaches a VST3 view to a window of its own as a host does (size, frame,
 *     platform type, `attached`) and takes it away again (`removed`, no frame).
 *   - `runVst2Editor` opens a VST2 effect's editor in a window and pumps `effEditIdle` every
 *     25 ms in the same kind of loop.
 *
 * Pictures are 0xRRGGBB words, top-down; `writePng` writes them as PNG files.
 *
 * Thread contract: everything runs on one thread, which plays the host's UI thread.
 */
#include "KT_VST3/common/KT_Vst3Abi.h"
#include "tools/pluginhost/Vst3HostObjects.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZarnPluginHost {

class Vst2Host;

/** A picture: `width` x `height` words 0xRRGGBB, row after row from the top. */
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

/** How much of a picture's area differs from its most common colour. */
struct PictureSpread {
    uint32_t commonColour = 0;
    int64_t pixels = 0;
    int64_t differing = 0;
    /** Distinct colours: anti-aliased text gives many, flat fills a few. */
    int64_t distinct = 0;
    double fraction() const { return pixels > 0 ? double(differing) / double(pixels) : 0.0; }
};

/** The spread in the rectangle (x, y, w, h), cut to the picture. */
PictureSpread measureSpread(const Picture& picture, int x, int y, int w, int h);

/** Writes an 8-bit RGB PNG; false with a message (a file that fails half-way is removed). */
bool writePng(const Picture& picture, const std::string& path, std::string& error);

class HostDisplay {
public:
    /** Opens the display named by DISPLAY; null with a message. */
    static std::unique_ptr<HostDisplay> open(std::string& error);
    ~HostDisplay();
    HostDisplay(const HostDisplay&) = delete;
    HostDisplay& operator=(const HostDisplay&) = delete;

    int fileDescriptor() const;
    /** A mapped top-level window of `background` colour (0xRRGGBB) at the screen's corner; it is
     *  shown when this returns. 0 when the server refuses. */
    unsigned long createWindow(int width, int height, uint32_t background);
    void resizeWindow(unsigned long window, int width, int height);
    void destroyWindow(unsigned long window);
    /** Puts the window above the others (what it covered is exposed, and must be drawn again). */
    void raiseWindow(unsigned long window);
    /** Moves a top-level window to the screen point (x, y). */
    void moveWindow(unsigned long window, int x, int y);
    /** The window's children (XQueryTree). */
    std::vector<unsigned long> children(unsigned long window);
    /** What the window shows, its children included; false when the server refuses. */
    bool capture(unsigned long window, Picture& picture);
    /** Takes and drops what the server sent (the host's windows ask nothing of it). */
    void drain();
    /** Waits until the server did everything sent. */
    void sync();
    /** X errors reported to the host's handler so far. */
    int errorCount() const;
    /** The Xlib `Display*` of the host's connection (for the XTest driver). */
    void* nativeDisplay() const;

private:
    HostDisplay() = default;
    struct Connection;
    std::unique_ptr<Connection> mConnection;
};

/** The host's run loop: the plug-in's event handlers and timers, served by `run`. */
class RunLoop : public HostObject<KT_Vst3::IRunLoop> {
public:
    KT_Vst3::tresult queryInterface(const KT_Vst3::TUID iid, void** object) override;
    KT_Vst3::tresult registerEventHandler(
        KT_Vst3::IEventHandler* handler, KT_Vst3::FileDescriptor fd) override;
    KT_Vst3::tresult unregisterEventHandler(KT_Vst3::IEventHandler* handler) override;
    KT_Vst3::tresult registerTimer(
        KT_Vst3::ITimerHandler* handler, KT_Vst3::TimerInterval milliseconds) override;
    KT_Vst3::tresult unregisterTimer(KT_Vst3::ITimerHandler* handler) override;

    /** Serves handlers and timers for `seconds`; `display` (optional) is drained as it speaks.
        `idle` (optional) runs after every wake-up. */
    void run(double seconds, HostDisplay* display, const std::function<void()>& idle = {});

    size_t handlerCount() const { return mHandlers.size(); }
    size_t timerCount() const { return mTimers.size(); }
    int64_t handlerCalls() const { return mHandlerCalls; }
    int64_t timerCalls() const { return mTimerCalls; }

private:
    struct Handler {
        KT_Vst3::IEventHandler* handler;
        int fd;
    };
    struct Timer {
        KT_Vst3::ITimerHandler* handler;
        int64_t intervalNs;
        int64_t dueNs;
    };
    bool hasHandler(KT_Vst3::IEventHandler* handler, int fd) const;
    bool hasTimer(KT_Vst3::ITimerHandler* handler) const;

    std::vector<Handler> mHandlers;
    std::vector<Timer> mTimers;
    int64_t mHandlerCalls = 0;
    int64_t mTimerCalls = 0;
};

/** One view's frame: answers `IRunLoop` with the shared loop and resizes its window. */
class EditorFrame : public HostObject<KT_Vst3::IPlugFrame> {
public:
    EditorFrame(RunLoop& runLoop, HostDisplay& display, unsigned long window)
        : mRunLoop(runLoop)
        , mDisplay(display)
        , mWindow(window)
    {
    }
    KT_Vst3::tresult queryInterface(const KT_Vst3::TUID iid, void** object) override;
    KT_Vst3::tresult resizeView(KT_Vst3::IPlugView* view, KT_Vst3::ViewRect* newSize) override;

    int resizeCount() const { return mResizes; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    void setSize(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }

private:
    RunLoop& mRunLoop;
    HostDisplay& mDisplay;
    unsigned long mWindow;
    int mResizes = 0;
    int mWidth = 0;
    int mHeight = 0;
};

/** A VST3 view embedded in a top-level window of its own. */
class EmbeddedView {
public:
    /** Keeps a reference to `view` (released with the object). */
    EmbeddedView(KT_Vst3::IPlugView* view, HostDisplay& display, RunLoop& runLoop);
    ~EmbeddedView();
    EmbeddedView(const EmbeddedView&) = delete;
    EmbeddedView& operator=(const EmbeddedView&) = delete;

    /** Makes the window at the view's size and attaches the view to it; false with a message. */
    bool attach(std::string& error);
    /** Takes the view away and destroys the window. */
    void remove();

    bool attached() const { return mAttached; }
    unsigned long window() const { return mWindow; }
    const EditorFrame* frame() const { return mFrame.get(); }
    /** The host window's background colour. */
    static constexpr uint32_t kBackground = 0xFF00FF;

private:
    KT_Vst3::IPlugView* mView;
    HostDisplay& mDisplay;
    RunLoop& mRunLoop;
    std::unique_ptr<EditorFrame> mFrame;
    unsigned long mWindow = 0;
    bool mAttached = false;
};

/**
 * Opens `host`'s editor in a new window (its size from `effEditGetRect`, asked again once the
 * editor is open), calls `effEditIdle`
 * every 25 ms for `seconds` while serving `display`, then closes the editor and the window.
 * `whileOpen` (optional) runs once before the editor closes, with the window's id.
 * False with a message when the effect has no editor or refuses to open it.
 */
bool runVst2Editor(Vst2Host& host, HostDisplay& display, double seconds, std::string& error,
    const std::function<void(unsigned long window)>& whileOpen = {});

} // namespace ZarnPluginHost
