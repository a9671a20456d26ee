#pragma once
// A popup menu window: override-redirect, at a screen point, holding the pointer and the keyboard
// while it is open. It runs its own loop on a display connection of its own until the menu is
// answered, so the host's UI waits as it would for a native menu while our editor keeps painting
// (the client's `idle`, every 25 ms) and the audio thread never waits. What the menu shows and
// what a row means is the client's business; this file only holds the window and its input.
// Xlib stays inside KT_X11Popup.cpp. UI thread only.

#include <cstdint>
#include <string>

namespace KT_X11 {

/** What the popup asks of the menu it shows. */
class PopupClient {
public:
    virtual ~PopupClient() = default;
    /** The picture of the menu as it is now: a top-down BGRA map (`stride` pixels a row). */
    virtual void picture(const uint32_t*& pixels, int& width, int& height, int& stride) = 0;
    /** The row under a window point, -1 for none. */
    virtual int rowAt(int x, int y) = 0;
    /** The row the pointer or the arrow keys reach (-1 none); true when the picture changed. */
    virtual bool hover(int row) = 0;
    /** Moves the hover by a step of the arrow keys; true when the picture changed. */
    virtual bool step(int direction) = 0;
    /** The hover row is activated: 1 chosen (the popup closes), 0 the menu changed (a
        sub-menu was entered, the popup resizes), -1 nothing (a separator or a greyed row). */
    virtual int activate() = 0;
    /** Leaves a sub-menu; false at the top menu (the popup closes unanswered). */
    virtual bool back() = 0;
    /** Every 25 ms while the popup is open. */
    virtual void idle() = 0;
    /** The rows as lines "TOP HEIGHT ENABLED TEXT", put on the window (`kRowsProperty`) for
        tools that drive the menu as a person would. */
    virtual std::string rowsText() { return {}; }
};

/** The window property (UTF8_STRING) holding the client's `rowsText`. */
constexpr const char* kRowsProperty = "_ZARN_MENU_ROWS";

/** The window of the popup while it is open, for tests that look for it: 0 when none. */
unsigned long openPopupWindow();

/**
 * Shows the client's menu with its top left at (screenX, screenY) (moved to stay on the
 * screen) and runs until it is answered: true when a row was chosen, false when it was
 * dismissed (Escape, a click outside, the grab refused) or no display could be opened (logged).
 */
bool runPopup(PopupClient& client, int screenX, int screenY);

} // namespace KT_X11
