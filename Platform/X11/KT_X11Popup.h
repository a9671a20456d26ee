#pragma once
// A popup menu's windows: one override-redirect window per open level (the top menu and each
// sub-menu opened beside its row), on the editor window's own display connection, so that the
// editor's tick serves them with its other events and the host's loop never waits. While open it
// holds the pointer and the keyboard (the only way an override-redirect window sees a click
// outside it and gets keys); every way out releases them. What the menu shows and what the input
// means is the client's business; this file only holds the windows and turns their input into
// the client's calls, in screen pixels. Xlib stays inside KT_X11Popup.cpp. UI thread only.

#include <cstdint>
#include <memory>
#include <string>

namespace KT_X11 {

class ChildWindow;

/** The keys a popup answers. */
enum class PopupKey { kUp, kDown, kLeft, kRight, kReturn, kEscape };

/** What the popup asks of the menu it shows. */
class PopupClient {
public:
    /** One open level as the client has it now: its box on the screen and its picture (a
        top-down BGRA map, `stride` pixels a row), which changed when `version` did. */
    struct Level {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        const uint32_t* pixels = nullptr;
        int stride = 0;
        uint32_t version = 0;
    };
    virtual ~PopupClient() = default;
    virtual int levelCount() const = 0;
    virtual Level level(int index) const = 0;
    /** The rows of a level as lines "TOP HEIGHT ENABLED TEXT", put on its window
        (`kRowsProperty`) for tools that drive the menu as a person would. */
    virtual std::string rowsText(int index) const = 0;
    /** The pointer moved to a screen point (held button or not). */
    virtual void pointerMoved(int screenX, int screenY) = 0;
    /** A button released at a screen point: 1 a row was chosen, 0 the menu stays open. */
    virtual int pointerReleased(int screenX, int screenY) = 0;
    /** True when the screen point lies in an open level. */
    virtual bool contains(int screenX, int screenY) const = 0;
    /** A key: 1 a row was chosen, 0 the menu stays open, -1 it closed unanswered. */
    virtual int key(PopupKey key) = 0;
};

/** The window property (UTF8_STRING) holding a level's `rowsText`. */
constexpr const char* kRowsProperty = "_ZARN_MENU_ROWS";

/** The popup's windows while the menu is open. Destroying it closes them and lets go of the
    pointer and the keyboard. */
class Popup {
public:
    /** 0 open, 1 a row was chosen, -1 closed unanswered (Escape, a click outside). */
    enum Answer { kOpen = 0, kChosen = 1, kDismissed = -1 };

    /** Opens the client's levels on `owner`'s connection and holds the pointer and the keyboard;
        null (logged) when the screen cannot show it or the pointer cannot be held. */
    static std::unique_ptr<Popup> open(ChildWindow& owner, PopupClient& client);
    ~Popup();
    Popup(const Popup&) = delete;
    Popup& operator=(const Popup&) = delete;

    /** Brings the windows in line with the client's levels (made, moved, painted, closed). */
    void update();
    int answer() const;
    /** The window of an open level, 0 for none (for tests that look for it). */
    unsigned long windowOf(int level) const;
    /** The screen's size as `owner`'s connection sees it; false without a connection. */
    static bool screenSize(const ChildWindow& owner, int& width, int& height);

    struct State;

private:
    explicit Popup(std::unique_ptr<State> state);
    std::unique_ptr<State> mState;
    friend class ChildWindow;
};

} // namespace KT_X11
