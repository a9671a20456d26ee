#include "tools/pluginhost/EditorHost.h"

#include "tools/PngWriter.h"
#include "tools/pluginhost/Vst2Host.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <unordered_map>

using namespace KT_Vst3;

namespace ZarnPluginHost {

namespace {

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/** The host's X errors are counted and printed, never fatal: a plug-in's mistake on the host's
    connection must not end the host. */
int sHostErrors = 0;

int countError(Display* display, XErrorEvent* error)
{
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "zarn host: X error %d (%s), request %d\n", int(error->error_code), text,
        int(error->request_code));
    ++sHostErrors;
    return 0;
}

/** A channel of a visual's pixel as 8 bits. */
struct ChannelReader {
    int shift = 0;
    unsigned long max = 1;
    explicit ChannelReader(unsigned long mask)
    {
        if (mask != 0) {
            shift = std::countr_zero(mask);
            max = mask >> shift;
        }
    }
    uint32_t get(unsigned long pixel) const
    {
        return uint32_t((((pixel >> shift) & max) * 255 + max / 2) / max);
    }
};

} // namespace

// ---- pictures -------------------------------------------------------------------------------

PictureSpread measureSpread(const Picture& picture, int x, int y, int w, int h)
{
    PictureSpread spread;
    const int x0 = std::clamp(x, 0, picture.width);
    const int y0 = std::clamp(y, 0, picture.height);
    const int x1 = std::clamp(x + w, x0, picture.width);
    const int y1 = std::clamp(y + h, y0, picture.height);
    std::unordered_map<uint32_t, int64_t> counts;
    for (int row = y0; row < y1; ++row)
        for (int col = x0; col < x1; ++col)
            ++counts[picture.pixels[size_t(row) * size_t(picture.width) + size_t(col)]];
    int64_t most = 0;
    for (const auto& [colour, count] : counts) {
        spread.pixels += count;
        if (count > most) {
            most = count;
            spread.commonColour = colour;
        }
    }
    spread.differing = spread.pixels - most;
    spread.distinct = int64_t(counts.size());
    return spread;
}

bool writePng(const Picture& picture, const std::string& path, std::string& error)
{
    // 0x00RRGGBB words are B, G, R, 0 in memory on this little-endian target: a BGRA map whose
    // alpha the writer leaves out.
    static_assert(std::endian::native == std::endian::little);
    return ZarnPng::writeBgra(path, reinterpret_cast<const uint8_t*>(picture.pixels.data()),
        picture.width, picture.height, picture.width * 4, error);
}

// ---- display --------------------------------------------------------------------------------

struct HostDisplay::Connection {
    Display* display = nullptr;
};

std::unique_ptr<HostDisplay> HostDisplay::open(std::string& error)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        error = "cannot open the X display (is DISPLAY set?)";
        return nullptr;
    }
    XSetErrorHandler(&countError);
    std::unique_ptr<HostDisplay> result(new HostDisplay);
    result->mConnection = std::make_unique<Connection>();
    result->mConnection->display = display;
    return result;
}

HostDisplay::~HostDisplay()
{
    if (mConnection && mConnection->display != nullptr)
        XCloseDisplay(mConnection->display);
}

void* HostDisplay::nativeDisplay() const
{
    return mConnection->display;
}

int HostDisplay::fileDescriptor() const
{
    return ConnectionNumber(mConnection->display);
}

unsigned long HostDisplay::createWindow(int width, int height, uint32_t background)
{
    Display* d = mConnection->display;
    const int screen = DefaultScreen(d);
    XColor colour {};
    colour.red = uint16_t(((background >> 16) & 0xFF) * 257);
    colour.green = uint16_t(((background >> 8) & 0xFF) * 257);
    colour.blue = uint16_t((background & 0xFF) * 257);
    colour.flags = DoRed | DoGreen | DoBlue;
    unsigned long pixel = BlackPixel(d, screen);
    if (XAllocColor(d, DefaultColormap(d, screen), &colour) != 0)
        pixel = colour.pixel;
    const Window window = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0,
        unsigned(std::max(width, 1)), unsigned(std::max(height, 1)), 0, pixel, pixel);
    if (window == 0)
        return 0;
    XStoreName(d, window, "Zarn editor host");
    XSelectInput(d, window, StructureNotifyMask | ExposureMask);
    XMapWindow(d, window);
    // Shown before the editor comes: a capture of an unmapped window fails.
    XEvent event;
    do {
        XWindowEvent(d, window, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
    return window;
}

void HostDisplay::resizeWindow(unsigned long window, int width, int height)
{
    XResizeWindow(mConnection->display, Window(window), unsigned(std::max(width, 1)),
        unsigned(std::max(height, 1)));
    XFlush(mConnection->display);
}

void HostDisplay::destroyWindow(unsigned long window)
{
    if (window != 0) {
        XDestroyWindow(mConnection->display, Window(window));
        XSync(mConnection->display, False);
    }
}

void HostDisplay::raiseWindow(unsigned long window)
{
    XRaiseWindow(mConnection->display, Window(window));
    XSync(mConnection->display, False);
}

void HostDisplay::moveWindow(unsigned long window, int x, int y)
{
    XMoveWindow(mConnection->display, Window(window), x, y);
    XSync(mConnection->display, False);
}

std::vector<unsigned long> HostDisplay::children(unsigned long window)
{
    std::vector<unsigned long> result;
    Window root = 0;
    Window parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    if (XQueryTree(mConnection->display, Window(window), &root, &parent, &list, &count) != 0) {
        result.assign(list, list + count);
        if (list != nullptr)
            XFree(list);
    }
    return result;
}

bool HostDisplay::capture(unsigned long window, Picture& picture)
{
    Display* d = mConnection->display;
    XSync(d, False);
    XWindowAttributes attributes {};
    if (XGetWindowAttributes(d, Window(window), &attributes) == 0)
        return false;
    XImage* image = XGetImage(d, Window(window), 0, 0, unsigned(attributes.width),
        unsigned(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    const ChannelReader red(image->red_mask);
    const ChannelReader green(image->green_mask);
    const ChannelReader blue(image->blue_mask);
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.pixels.assign(size_t(picture.width) * size_t(picture.height), 0);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)]
                = red.get(p) << 16 | green.get(p) << 8 | blue.get(p);
        }
    XDestroyImage(image);
    return true;
}

void HostDisplay::drain()
{
    Display* d = mConnection->display;
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
    }
}

void HostDisplay::sync()
{
    XSync(mConnection->display, False);
}

int HostDisplay::errorCount() const
{
    return sHostErrors;
}

// ---- run loop -------------------------------------------------------------------------------

tresult RunLoop::queryInterface(const TUID iid, void** object)
{
    *object = nullptr;
    if (kIID_IRunLoop.matches(iid) || kIID_FUnknown.matches(iid)) {
        addRef();
        *object = static_cast<IRunLoop*>(this);
        return kResultOk;
    }
    return kNoInterface;
}

tresult RunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd)
{
    if (handler == nullptr || fd < 0)
        return kInvalidArgument;
    if (!hasHandler(handler, fd))
        mHandlers.push_back({ handler, fd });
    return kResultOk;
}

tresult RunLoop::unregisterEventHandler(IEventHandler* handler)
{
    const auto end = std::remove_if(mHandlers.begin(), mHandlers.end(),
        [handler](const Handler& h) { return h.handler == handler; });
    if (end == mHandlers.end())
        return kResultFalse;
    mHandlers.erase(end, mHandlers.end());
    return kResultOk;
}

tresult RunLoop::registerTimer(ITimerHandler* handler, TimerInterval milliseconds)
{
    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;
    const int64_t interval = int64_t(std::min<TimerInterval>(milliseconds, 3600000)) * 1000000;
    for (Timer& timer : mTimers)
        if (timer.handler == handler) {
            timer.intervalNs = interval;
            timer.dueNs = nowNs() + interval;
            return kResultOk;
        }
    mTimers.push_back({ handler, interval, nowNs() + interval });
    return kResultOk;
}

tresult RunLoop::unregisterTimer(ITimerHandler* handler)
{
    const auto end = std::remove_if(
        mTimers.begin(), mTimers.end(), [handler](const Timer& t) { return t.handler == handler; });
    if (end == mTimers.end())
        return kResultFalse;
    mTimers.erase(end, mTimers.end());
    return kResultOk;
}

bool RunLoop::hasHandler(IEventHandler* handler, int fd) const
{
    return std::any_of(mHandlers.begin(), mHandlers.end(),
        [&](const Handler& h) { return h.handler == handler && h.fd == fd; });
}

bool RunLoop::hasTimer(ITimerHandler* handler) const
{
    return std::any_of(
        mTimers.begin(), mTimers.end(), [&](const Timer& t) { return t.handler == handler; });
}

void RunLoop::run(double seconds, HostDisplay* display, const std::function<void()>& idle)
{
    const int64_t end = nowNs() + int64_t(seconds * 1e9);
    std::vector<pollfd> fds;
    std::vector<Handler> ready;
    std::vector<ITimerHandler*> due;
    for (int64_t now = nowNs(); now < end; now = nowNs()) {
        int64_t wake = end;
        for (const Timer& timer : mTimers)
            wake = std::min(wake, timer.dueNs);
        fds.clear();
        for (const Handler& h : mHandlers)
            fds.push_back({ h.fd, POLLIN, 0 });
        if (display != nullptr)
            fds.push_back({ display->fileDescriptor(), POLLIN, 0 });
        const int64_t waitNs = std::max<int64_t>(wake - now, 0);
        const int timeoutMs = int((waitNs + 999999) / 1000000);
        if (::poll(fds.data(), nfds_t(fds.size()), timeoutMs) > 0) {
            // Handlers may unregister themselves or others while called: each call is checked
            // against what is registered at that moment.
            ready.clear();
            for (size_t i = 0; i < mHandlers.size() && i < fds.size(); ++i)
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                    ready.push_back(mHandlers[i]);
            for (const Handler& h : ready)
                if (hasHandler(h.handler, h.fd)) {
                    ++mHandlerCalls;
                    h.handler->onFDIsSet(h.fd);
                }
        }
        if (display != nullptr)
            display->drain();
        now = nowNs();
        due.clear();
        for (Timer& timer : mTimers)
            if (timer.dueNs <= now) {
                // A late timer fires once and keeps its rhythm from now on.
                timer.dueNs = std::max(timer.dueNs + timer.intervalNs, now + timer.intervalNs / 2);
                due.push_back(timer.handler);
            }
        for (ITimerHandler* handler : due)
            if (hasTimer(handler)) {
                ++mTimerCalls;
                handler->onTimer();
            }
        if (idle)
            idle();
    }
}

// ---- frame ----------------------------------------------------------------------------------

tresult EditorFrame::queryInterface(const TUID iid, void** object)
{
    *object = nullptr;
    if (kIID_IPlugFrame.matches(iid) || kIID_FUnknown.matches(iid)) {
        addRef();
        *object = static_cast<IPlugFrame*>(this);
        return kResultOk;
    }
    if (kIID_IRunLoop.matches(iid))
        return mRunLoop.queryInterface(iid, object);
    return kNoInterface;
}

tresult EditorFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr)
        return kInvalidArgument;
    const int width = newSize->right - newSize->left;
    const int height = newSize->bottom - newSize->top;
    if (width <= 0 || height <= 0)
        return kInvalidArgument;
    ++mResizes;
    mWidth = width;
    mHeight = height;
    mDisplay.resizeWindow(mWindow, width, height);
    // As hosts do: the view learns its new size once the window has it.
    ViewRect rect { 0, 0, width, height };
    view->onSize(&rect);
    return kResultOk;
}

// ---- embedded view --------------------------------------------------------------------------

EmbeddedView::EmbeddedView(IPlugView* view, HostDisplay& display, RunLoop& runLoop)
    : mView(view)
    , mDisplay(display)
    , mRunLoop(runLoop)
{
    mView->addRef();
}

EmbeddedView::~EmbeddedView()
{
    remove();
    mView->release();
}

bool EmbeddedView::attach(std::string& error)
{
    if (mAttached) {
        error = "the view is attached already";
        return false;
    }
    if (mView->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue) {
        error = "the view does not take an X11EmbedWindowID parent";
        return false;
    }
    ViewRect size {};
    if (mView->getSize(&size) != kResultOk || size.right - size.left <= 0
        || size.bottom - size.top <= 0) {
        error = "the view reports no size";
        return false;
    }
    const int width = size.right - size.left;
    const int height = size.bottom - size.top;
    mWindow = mDisplay.createWindow(width, height, kBackground);
    if (mWindow == 0) {
        error = "the X server made no window";
        return false;
    }
    mFrame = std::make_unique<EditorFrame>(mRunLoop, mDisplay, mWindow);
    mFrame->setSize(width, height);
    mView->setFrame(mFrame.get());
    if (mView->attached(reinterpret_cast<void*>(mWindow), kPlatformTypeX11EmbedWindowID)
        != kResultOk) {
        error = "the view refused attached()";
        mView->setFrame(nullptr);
        mDisplay.destroyWindow(mWindow);
        mWindow = 0;
        mFrame.reset();
        return false;
    }
    mAttached = true;
    return true;
}

void EmbeddedView::remove()
{
    if (mAttached)
        mView->removed();
    if (mFrame)
        mView->setFrame(nullptr);
    mAttached = false;
    if (mWindow != 0)
        mDisplay.destroyWindow(mWindow);
    mWindow = 0;
    mFrame.reset();
}

// ---- VST2 -----------------------------------------------------------------------------------

bool runVst2Editor(Vst2Host& host, HostDisplay& display, double seconds, std::string& error,
    const std::function<void(unsigned long window)>& whileOpen)
{
    if ((host.effect().flags & KT_Vst::kFlagHasEditor) == 0) {
        error = "the effect has no editor";
        return false;
    }
    KT_Vst::Rect* rect = nullptr;
    host.dispatch(KT_Vst::kEffEditGetRect, 0, 0, &rect);
    const int width = rect != nullptr ? rect->right - rect->left : 0;
    const int height = rect != nullptr ? rect->bottom - rect->top : 0;
    if (width <= 0 || height <= 0) {
        error = "the effect reports no editor size";
        return false;
    }
    const unsigned long window = display.createWindow(width, height, EmbeddedView::kBackground);
    if (window == 0) {
        error = "the X server made no window";
        return false;
    }
    if (host.dispatch(KT_Vst::kEffEditOpen, 0, 0, reinterpret_cast<void*>(window)) == 0) {
        error = "the effect refused to open its editor";
        display.destroyWindow(window);
        return false;
    }
    // As hosts do: the open editor may have found a size of its own, which the window takes.
    rect = nullptr;
    host.dispatch(KT_Vst::kEffEditGetRect, 0, 0, &rect);
    if (rect != nullptr && rect->right - rect->left > 0 && rect->bottom - rect->top > 0
        && (rect->right - rect->left != width || rect->bottom - rect->top != height))
        display.resizeWindow(window, rect->right - rect->left, rect->bottom - rect->top);
    // The effect has no loop of its own: the idle call every 25 ms is its tick.
    const auto pump = [&](double span) {
        const int64_t end = nowNs() + int64_t(span * 1e9);
        for (int64_t now = nowNs(); now < end; now = nowNs()) {
            pollfd fd { display.fileDescriptor(), POLLIN, 0 };
            const int64_t waitMs = std::min<int64_t>(25, (end - now + 999999) / 1000000);
            ::poll(&fd, 1, int(waitMs));
            display.drain();
            host.dispatch(KT_Vst::kEffEditIdle);
        }
    };
    pump(seconds);
    if (whileOpen)
        whileOpen(window);
    host.dispatch(KT_Vst::kEffEditClose);
    display.destroyWindow(window);
    return true;
}

} // namespace ZarnPluginHost
