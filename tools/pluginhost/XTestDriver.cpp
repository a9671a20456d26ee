#include "tools/pluginhost/XTestDriver.h"

#include "tools/pluginhost/EditorHost.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace ZarnPluginHost {

namespace {

Display* xDisplayOf(HostDisplay& display)
{
    return static_cast<Display*>(display.nativeDisplay());
}

} // namespace

std::unique_ptr<XTestDriver> XTestDriver::open(
    HostDisplay& display, std::function<void()> pump, std::string& error)
{
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(xDisplayOf(display), &eventBase, &errorBase, &major, &minor)) {
        error = "the X server has no XTest extension";
        return nullptr;
    }
    return std::unique_ptr<XTestDriver>(new XTestDriver(display, std::move(pump)));
}

void XTestDriver::settle()
{
    XSync(xDisplayOf(mDisplay), False);
    if (mPump)
        mPump();
}

bool XTestDriver::toRoot(unsigned long window, int x, int y, int& rootX, int& rootY)
{
    Display* d = xDisplayOf(mDisplay);
    Window child = 0;
    return XTranslateCoordinates(d, window, DefaultRootWindow(d), x, y, &rootX, &rootY, &child)
        != 0;
}

bool XTestDriver::moveTo(unsigned long window, int x, int y)
{
    int rootX = 0;
    int rootY = 0;
    if (!toRoot(window, x, y, rootX, rootY))
        return false;
    Display* d = xDisplayOf(mDisplay);
    XTestFakeMotionEvent(d, DefaultScreen(d), rootX, rootY, CurrentTime);
    settle();
    return true;
}

void XTestDriver::button(int number, bool down)
{
    XTestFakeButtonEvent(xDisplayOf(mDisplay), unsigned(number), down ? True : False, CurrentTime);
    settle();
}

void XTestDriver::click(int number)
{
    button(number, true);
    button(number, false);
}

bool XTestDriver::key(unsigned long keysym)
{
    Display* d = xDisplayOf(mDisplay);
    const KeyCode code = XKeysymToKeycode(d, KeySym(keysym));
    if (code == 0)
        return false;
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    settle();
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    settle();
    return true;
}

void XTestDriver::focus(unsigned long window)
{
    XSetInputFocus(xDisplayOf(mDisplay), window, RevertToParent, CurrentTime);
    settle();
}

} // namespace ZarnPluginHost
