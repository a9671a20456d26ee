#include "tools/zarn_editor_host_menu.h"

#include "tools/pluginhost/EditorHost.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>

namespace ZarnInteract {

namespace {

/** The screen around `window` (its top-level's box, widened to hold a menu beside it) as a
    PNG at `path`. */
void savePicture(Display* display, Window window, const std::string& path)
{
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(display, window, &attributes))
        return;
    const Window root = DefaultRootWindow(display);
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    const int screenW = DisplayWidth(display, DefaultScreen(display));
    const int screenH = DisplayHeight(display, DefaultScreen(display));
    const int w = std::min(attributes.width + 300, screenW - std::max(x, 0));
    const int h = std::min(attributes.height, screenH - std::max(y, 0));
    XImage* image = XGetImage(display, root, std::max(x, 0), std::max(y, 0), unsigned(w),
        unsigned(h), AllPlanes, ZPixmap);
    if (image == nullptr)
        return;
    ZarnPluginHost::Picture picture;
    picture.width = w;
    picture.height = h;
    picture.pixels.resize(size_t(w) * size_t(h));
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column)
            picture.pixels[size_t(row) * size_t(w) + size_t(column)]
                = uint32_t(XGetPixel(image, column, row)) & 0xFFFFFFu;
    XDestroyImage(image);
    std::string error;
    if (!ZarnPluginHost::writePng(picture, path, error))
        std::fprintf(stderr, "%s\n", error.c_str());
}

constexpr auto kMenuWaitLimit = std::chrono::seconds(8);
constexpr auto kMenuPoll = std::chrono::milliseconds(20);

void menuPause(Display* display, int milliseconds)
{
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

/** The text of a UTF8_STRING property, empty when the window has none. */
std::string menuProperty(Display* display, Window window, const char* name)
{
    const Atom property = XInternAtom(display, name, True);
    if (property == None)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, AnyPropertyType, &type,
            &format, &count, &after, &data)
            == Success
        && data != nullptr && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr)
        XFree(data);
    return text;
}

std::vector<MenuRow> menuRows(const std::string& text)
{
    std::vector<MenuRow> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        MenuRow row;
        int enabled = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "%d %d %d %n", &row.top, &row.height, &enabled, &used) < 3)
            continue;
        row.enabled = enabled != 0;
        row.text = line.substr(size_t(used));
        rows.push_back(row);
    }
    return rows;
}

/** The root's child holding `window`. */
Window menuTopLevel(Display* display, Window window)
{
    for (int depth = 0; depth < 32 && window != 0; ++depth) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return 0;
        if (children != nullptr)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
    return 0;
}

} // namespace

void MenuPerson::start(int rootX, int rootY, std::string row, Choose how)
{
    startPath(rootX, rootY, { std::move(row) }, how);
}

void MenuPerson::startPath(int rootX, int rootY, std::vector<std::string> path, Choose how)
{
    mDone = false;
    mThread = std::thread(
        [this, rootX, rootY, path = std::move(path), how] { run(rootX, rootY, path, how); });
}

void MenuPerson::finish()
{
    if (mThread.joinable())
        mThread.join();
}

void MenuPerson::run(int rootX, int rootY, const std::vector<std::string>& path, Choose how)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        error = "no display for the person";
        mDone = true;
        return;
    }
    const Window root = DefaultRootWindow(display);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    menuPause(display, 30);
    XTestFakeButtonEvent(display, unsigned(openButton), True, CurrentTime);
    XTestFakeButtonEvent(display, unsigned(openButton), False, CurrentTime);
    menuPause(display, 0);
    // The menu: a top-level window with our rows, stacked above the host's.
    Window menu = 0;
    const auto until = std::chrono::steady_clock::now() + kMenuWaitLimit;
    const Window host = menuTopLevel(display, Window(hostWindow));
    while (menu == 0 && std::chrono::steady_clock::now() < until) {
        Window unusedRoot = 0;
        Window unusedParent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, root, &unusedRoot, &unusedParent, &children, &count)) {
            int hostAt = -1;
            for (unsigned i = 0; i < count; ++i) {
                if (children[i] == host)
                    hostAt = int(i);
                XWindowAttributes attributes {};
                if (!XGetWindowAttributes(display, children[i], &attributes)
                    || attributes.map_state != IsViewable)
                    continue;
                const std::string text = menuProperty(display, children[i], "_ZARN_MENU_ROWS");
                if (text.empty())
                    continue;
                menu = children[i];
                overrideRedirect = attributes.override_redirect != 0;
                above = hostAt >= 0; // children come bottom first
                rows = menuRows(text);
                firstRows = rows;
            }
        }
        if (children != nullptr)
            XFree(children);
        if (menu == 0)
            std::this_thread::sleep_for(kMenuPoll);
    }
    found = menu != 0;
    if (!found) {
        error = "no menu window appeared";
        XCloseDisplay(display);
        mDone = true;
        return;
    }
    std::string shown = menuProperty(display, menu, "_ZARN_MENU_ROWS");
    for (size_t step = 0; step < path.size(); ++step) {
        const std::string& wanted = path[step];
        if (step > 0) {
            // The sub-menu replaces the rows of the same window.
            const auto changed = std::chrono::steady_clock::now() + kMenuWaitLimit;
            std::string now = menuProperty(display, menu, "_ZARN_MENU_ROWS");
            while (now == shown && std::chrono::steady_clock::now() < changed) {
                std::this_thread::sleep_for(kMenuPoll);
                now = menuProperty(display, menu, "_ZARN_MENU_ROWS");
            }
            shown = now;
            rows = menuRows(now);
        }
        int index = -1;
        int enabledBefore = 0;
        for (size_t i = 0; i < rows.size() && index < 0; ++i) {
            const bool any = wanted == "*" && rows[i].text != "<" && rows[i].text != "-";
            if ((rows[i].text == wanted || any) && rows[i].enabled)
                index = int(i);
            else if (rows[i].enabled)
                ++enabledBefore;
        }
        if (index < 0) {
            error = "the menu has no enabled row '" + wanted + "'";
            // Escape closes it, so the host goes on; in a sub-menu it first leads back.
            for (size_t level = 0; level <= step; ++level) {
                XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Escape), True, CurrentTime);
                XTestFakeKeyEvent(
                    display, XKeysymToKeycode(display, XK_Escape), False, CurrentTime);
                menuPause(display, 50);
            }
            XCloseDisplay(display);
            mDone = true;
            return;
        }
        // A person looks before choosing; the menu also ignores a release right after it opened.
        menuPause(display, 400);
        if (!picture.empty() && step + 1 == path.size())
            savePicture(display, host, picture);
        const MenuRow& row = rows[size_t(index)];
        walked.push_back(row.text);
        if (how == Choose::kClick) {
            Window child = 0;
            int x = 0;
            int y = 0;
            XTranslateCoordinates(
                display, menu, root, 30, row.top + row.height / 2, &x, &y, &child);
            XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
            menuPause(display, 30);
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            menuPause(display, 30);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
        } else {
            const KeyCode down = XKeysymToKeycode(display, XK_Down);
            const KeyCode enter = XKeysymToKeycode(display, XK_Return);
            for (int i = 0; i <= enabledBefore; ++i) {
                XTestFakeKeyEvent(display, down, True, CurrentTime);
                XTestFakeKeyEvent(display, down, False, CurrentTime);
                menuPause(display, 30);
            }
            XTestFakeKeyEvent(display, enter, True, CurrentTime);
            XTestFakeKeyEvent(display, enter, False, CurrentTime);
        }
    }
    menuPause(display, 0);
    chose = true;
    XCloseDisplay(display);
    mDone = true;
}

} // namespace ZarnInteract
