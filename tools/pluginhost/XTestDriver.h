#pragma once
/**
 * Synthetic input through the XTest extension, on the host's own X connection: the pointer moved
 * to a point of a window, buttons pressed and let go (4 and 5 are the wheel), keys typed by their
 * key symbol, the input focus given to a window. The server delivers these as it would a
 * person's input, to whichever window is under the pointer or has the focus.
 *
 * After every event the driver waits until the server took it (XSync) and then runs `pump`,
 * which serves the plug-in (the host's run loop, or its idle call), so that events arrive in
 * order and each has been handled before the next.
 *
 * Thread contract: the host's UI thread, as every other use of the host's display.
 */
#include <functional>
#include <memory>
#include <string>

namespace ZarnPluginHost {

class HostDisplay;

class XTestDriver {
public:
    /** Null with a message when the server has no XTest extension. */
    static std::unique_ptr<XTestDriver> open(
        HostDisplay& display, std::function<void()> pump, std::string& error);

    /** The root-window point of (x, y) in `window`; false when the server cannot tell. */
    bool toRoot(unsigned long window, int x, int y, int& rootX, int& rootY);
    /** Moves the pointer to (x, y) of `window`; false when the point is unknown. */
    bool moveTo(unsigned long window, int x, int y);
    /** Presses (`down`) or lets go of pointer button 1..5 where the pointer is. */
    void button(int number, bool down);
    /** Press and release of a button. */
    void click(int number = 1);
    /** Press and release of the key of an X key symbol; false when the keyboard has none. */
    bool key(unsigned long keysym);
    /** Gives `window` the keyboard focus. */
    void focus(unsigned long window);

private:
    XTestDriver(HostDisplay& display, std::function<void()> pump)
        : mDisplay(display)
        , mPump(std::move(pump))
    {
    }
    void settle();

    HostDisplay& mDisplay;
    std::function<void()> mPump;
};

} // namespace ZarnPluginHost
