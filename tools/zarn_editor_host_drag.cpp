#include "tools/zarn_editor_host_drag.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>

namespace ZarnInteract {

namespace {

/** Each event is in the server before the pause; the pauses are a hand's pace, several of the
    editor's 25 ms ticks, so that the press, the drag's start and each move are seen apart. */
void dragPause(Display* display, int milliseconds)
{
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

constexpr int kDragSteps = 12;
constexpr int kStepMs = 60;
constexpr int kRestMs = 500;

} // namespace

void DragPerson::start(int fromX, int fromY, int toX, int toY, bool control)
{
    mDone = false;
    mThread = std::thread(
        [this, fromX, fromY, toX, toY, control] { run(fromX, fromY, toX, toY, control); });
}

void DragPerson::finish()
{
    if (mThread.joinable())
        mThread.join();
}

void DragPerson::run(int fromX, int fromY, int toX, int toY, bool control)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        error = "no display for the person";
        mDone = true;
        return;
    }
    const KeyCode controlKey = control ? XKeysymToKeycode(display, XK_Control_L) : 0;
    if (control && controlKey == 0) {
        error = "the keyboard has no Control key";
        XCloseDisplay(display);
        mDone = true;
        return;
    }
    XTestFakeMotionEvent(display, -1, fromX, fromY, CurrentTime);
    dragPause(display, kStepMs);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    dragPause(display, 2 * kStepMs);
    for (int step = 1; step <= kDragSteps; ++step) {
        XTestFakeMotionEvent(display, -1, fromX + (toX - fromX) * step / kDragSteps,
            fromY + (toY - fromY) * step / kDragSteps, CurrentTime);
        // The drag has started after the first steps (past the distance a click may wander):
        // Control then asks for a copy, as a person changes their mind on the way.
        if (step == 2 && controlKey != 0)
            XTestFakeKeyEvent(display, controlKey, True, CurrentTime);
        dragPause(display, kStepMs);
    }
    // A wiggle over the target: the drag answers each position (its cursor, the row marked).
    XTestFakeMotionEvent(display, -1, toX + 2, toY, CurrentTime);
    dragPause(display, kStepMs);
    XTestFakeMotionEvent(display, -1, toX, toY, CurrentTime);
    dragPause(display, kRestMs);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    dragPause(display, kStepMs);
    if (controlKey != 0)
        XTestFakeKeyEvent(display, controlKey, False, CurrentTime);
    dragPause(display, 0);
    XCloseDisplay(display);
    mDone = true;
}

} // namespace ZarnInteract
