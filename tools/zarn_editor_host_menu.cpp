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

/** The screen around `window` (its top-level's box, widened to hold a menu and a sub-menu beside
   it) as a PNG at `path`. */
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
    const int w = std::min(attributes.width + 600, screenW - std::max(x, 0));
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
    // The menu: a top-level window with our rows, stacked above the host's; each sub-menu is
    // a window of its own that appears beside its row.
    std::vector<Window> seen;
    const Window host = menuTopLevel(display, Window(hostWindow));
    auto findNew = [&](Window& menu, std::vector<MenuRow>& shown) {
        menu = 0;
        const auto until = std::chrono::steady_clock::now() + kMenuWaitLimit;
        while (menu == 0 && std::chrono::steady_clock::now() < until) {
            Window unusedRoot = 0;
            Window unusedParent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display, root, &unusedRoot, &unusedParent, &children, &count)) {
                int hostAt = -1;
                for (unsigned i = 0; i < count && menu == 0; ++i) {
                    if (children[i] == host)
                        hostAt = int(i);
                    if (std::find(seen.begin(), seen.end(), children[i]) != seen.end())
                        continue;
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
                    shown = menuRows(text);
                }
            }
            if (children != nullptr)
                XFree(children);
            if (menu == 0)
                std::this_thread::sleep_for(kMenuPoll);
        }
        if (menu != 0)
            seen.push_back(menu);
        return menu != 0;
    };
    Window menu = 0;
    found = findNew(menu, rows);
    firstRows = rows;
    if (!found) {
        error = "no menu window appeared";
        XCloseDisplay(display);
        mDone = true;
        return;
    }
    auto escapeAll = [&] {
        // Escape closes a level a time, so the host goes on.
        for (size_t level = 0; level <= seen.size(); ++level) {
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Escape), True, CurrentTime);
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Escape), False, CurrentTime);
            menuPause(display, 50);
        }
    };
    for (size_t step = 0; step < path.size(); ++step) {
        const std::string& wanted = path[step];
        if (step > 0 && !findNew(menu, rows)) {
            error = "no sub-menu window appeared for '" + wanted + "'";
            escapeAll();
            XCloseDisplay(display);
            mDone = true;
            return;
        }
        int index = -1;
        int enabledBefore = 0;
        for (size_t i = 0; i < rows.size() && index < 0; ++i) {
            const bool any = wanted == "*" && rows[i].text != "-";
            if ((rows[i].text == wanted || any) && rows[i].enabled)
                index = int(i);
            else if (rows[i].enabled)
                ++enabledBefore;
        }
        if (index < 0) {
            error = "the menu has no enabled row '" + wanted + "'";
            escapeAll();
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
            // A sub-menu entered by the keys starts on its first enabled row.
            const int presses = step == 0 ? enabledBefore + 1 : enabledBefore;
            for (int i = 0; i < presses; ++i) {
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

namespace {

/** The viewable top-level windows holding menu rows. */
std::vector<Window> openMenus(Display* display)
{
    std::vector<Window> menus;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return menus;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes(display, children[i], &attributes)
            && attributes.map_state == IsViewable
            && !menuProperty(display, children[i], "_ZARN_MENU_ROWS").empty())
            menus.push_back(children[i]);
    }
    if (children != nullptr)
        XFree(children);
    return menus;
}

/** True when another client holds no grab of the pointer (ours is given at once). */
bool pointerFree(Display* display)
{
    const int result = XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask,
        GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (result == GrabSuccess)
        XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    return result == GrabSuccess;
}

} // namespace

bool checkMenuHold(const MenuHoldRig& rig)
{
    auto* display = static_cast<Display*>(rig.display);
    const Window root = DefaultRootWindow(display);
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, Window(rig.window), root, rig.x, rig.y, &rootX, &rootY, &child);
    auto openMenu = [&] {
        XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
        XTestFakeButtonEvent(display, 3, True, CurrentTime);
        XTestFakeButtonEvent(display, 3, False, CurrentTime);
        XSync(display, False);
        rig.pump(0.5);
        return openMenus(display);
    };
    bool good = true;
    auto report = [&good](bool ok, const std::string& line) {
        std::printf("menu hold: %s%s\n", ok ? "" : "FAILED: ", line.c_str());
        good = good && ok;
    };

    std::vector<Window> menus = openMenu();
    XWindowAttributes placed {};
    if (!menus.empty())
        XGetWindowAttributes(display, menus.front(), &placed);
    report(menus.size() == 1,
        "a right-click at " + std::to_string(rootX) + "," + std::to_string(rootY) + " opened "
            + std::to_string(menus.size()) + " menu(s), at " + std::to_string(placed.x) + ","
            + std::to_string(placed.y));
    if (menus.empty())
        return false;
    std::vector<uint32_t> before;
    std::vector<uint32_t> after;
    const bool shotBefore = rig.captureOther(before);
    const int64_t timerBefore = rig.hostTimerCalls();
    rig.changeOther();
    rig.pump(1.0);
    const int64_t fired = rig.hostTimerCalls() - timerBefore;
    const bool shotAfter = rig.captureOther(after);
    int64_t changed = 0;
    for (size_t i = 0; i < std::min(before.size(), after.size()); ++i)
        changed += before[i] != after[i] ? 1 : 0;
    const bool stillOpen = openMenus(display).size() == 1;
    // The timer asks for 20 ms: about 50 calls in the second; a loop held by the menu gives none.
    report(fired >= 20 && stillOpen,
        "with the menu open for 1 s the host's timer fired " + std::to_string(fired)
            + " times; the menu " + (stillOpen ? "stayed open" : "closed"));
    report(shotBefore && shotAfter && before.size() == after.size() && changed > 0,
        "the other editor redrew its changed parameter: " + std::to_string(changed)
            + " pixels changed");

    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Escape), True, CurrentTime);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Escape), False, CurrentTime);
    XSync(display, False);
    rig.pump(0.3);
    menus = openMenus(display);
    report(menus.empty() && pointerFree(display),
        std::string("Escape closed it (") + std::to_string(menus.size())
            + " menu(s) left) and let the pointer go");

    menus = openMenu();
    report(menus.size() == 1, "a right-click opened it again");
    if (!menus.empty()) {
        // A click on the screen's far corner, away from the menu.
        XWindowAttributes attributes {};
        XGetWindowAttributes(display, menus.front(), &attributes);
        const int outsideX = attributes.x > 40 ? 10 : DisplayWidth(display, 0) - 10;
        XTestFakeMotionEvent(display, -1, outsideX, DisplayHeight(display, 0) - 10, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
        rig.pump(0.3);
        menus = openMenus(display);
        report(menus.empty() && pointerFree(display),
            std::string("a click outside closed it (") + std::to_string(menus.size())
                + " menu(s) left) and let the pointer go");
    }

    menus = openMenu();
    report(menus.size() == 1, "a right-click opened it a third time");
    rig.closeEditor();
    rig.pump(0.3);
    menus = openMenus(display);
    report(menus.empty() && pointerFree(display),
        std::string("the host closing the editor closed it (") + std::to_string(menus.size())
            + " menu(s) left) and let the pointer go");
    return good;
}

} // namespace ZarnInteract
