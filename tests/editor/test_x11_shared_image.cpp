// The editor window's pictures on a real X server (xvfb-run, test editor/x11-put; skipped
// without DISPLAY): what a put sends reads back from the window pixel for pixel, through shared
// memory where the server offers MIT-SHM and down the connection with ZARN_NO_SHM=1, and again
// after the window changes size (with a segment of the new size); while the server is held by
// another connection, puts beyond the segment are held back without waiting, and after a burst
// many times the segment's size, with the areas held back put again, the last picture shows whole.

#include "Platform/X11/KT_X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <boost/test/unit_test.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace SharedImageTests {

struct HasDisplay {
    boost::test_tools::assertion_result operator()(boost::unit_test::test_unit_id) const
    {
        const char* display = std::getenv("DISPLAY");
        boost::test_tools::assertion_result result(display != nullptr && display[0] != 0);
        result.message() << "no X display (DISPLAY is not set)";
        return result;
    }
};

/** ZARN_NO_SHM set (or not) while a window opens, and as it was afterwards. */
class NoShm {
public:
    explicit NoShm(bool set)
    {
        if (const char* before = std::getenv("ZARN_NO_SHM"))
            mBefore = before;
        if (set)
            setenv("ZARN_NO_SHM", "1", 1);
        else
            unsetenv("ZARN_NO_SHM");
    }
    ~NoShm()
    {
        if (mBefore.empty())
            unsetenv("ZARN_NO_SHM");
        else
            setenv("ZARN_NO_SHM", mBefore.c_str(), 1);
    }
    NoShm(const NoShm&) = delete;
    NoShm& operator=(const NoShm&) = delete;

private:
    std::string mBefore;
};

/** One connection held across the suite: an X server resets when its last client leaves, and
 *  refuses connections while it does, which the next case would meet. */
struct ServerHeld {
    ServerHeld()
        : display(XOpenDisplay(nullptr))
    {
    }
    ~ServerHeld()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    ServerHeld(const ServerHeld&) = delete;
    ServerHeld& operator=(const ServerHeld&) = delete;
    Display* display;
};

/** A top-level window on a connection of the test's own: the host's window that the editor's
 *  window lives in. */
struct Host {
    Display* d = nullptr;
    Window parent = 0;

    Host()
    {
        d = XOpenDisplay(nullptr);
        BOOST_REQUIRE(d != nullptr);
        parent = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 640, 400, 0, 0, 0);
        XMapWindow(d, parent);
        XSync(d, False);
    }
    ~Host()
    {
        XDestroyWindow(d, parent);
        XCloseDisplay(d);
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    /** The window's pixels as 0xRRGGBB, read back from the server once `window` has sent all
        it had (its pointer query waits for the server's answer). */
    std::vector<uint32_t> shown(KT_X11::ChildWindow& window, int w, int h) const
    {
        KT_X11::PointerState state;
        BOOST_REQUIRE(window.queryPointer(state));
        XImage* image = XGetImage(d, Window(window.windowId()), 0, 0, unsigned(w), unsigned(h),
            AllPlanes, ZPixmap);
        BOOST_REQUIRE(image != nullptr);
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[size_t(y) * size_t(w) + size_t(x)]
                    = uint32_t(XGetPixel(image, x, y)) & 0xffffffu;
        XDestroyImage(image);
        return pixels;
    }
};

/** A BGRA map whose every pixel depends on its place and `seed` (alpha 0: the window ignores it). */
std::vector<uint8_t> pattern(int w, int h, uint32_t seed)
{
    std::vector<uint8_t> map(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u) ^ (seed * 83492791u);
            v ^= v >> 13;
            v *= 0x5bd1e995u;
            uint8_t* p = &map[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v >> 16);
            p[3] = 0;
        }
    return map;
}

/** One part of the window, with the map it should show there. */
struct Part {
    int x, y, w, h;
    const std::vector<uint8_t>* map;
};

/** The pixels of `shown` (a window `width` wide) that differ from what the parts, later ones
 *  over earlier ones, put there (maps `width` wide). */
size_t differences(const std::vector<uint32_t>& shown, int width, const std::vector<Part>& parts)
{
    const int height = int(shown.size()) / width;
    size_t count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::vector<uint8_t>* map = nullptr;
            for (const Part& part : parts)
                if (x >= part.x && x < part.x + part.w && y >= part.y && y < part.y + part.h)
                    map = part.map;
            if (map == nullptr)
                continue;
            const uint8_t* p = &(*map)[(size_t(y) * size_t(width) + size_t(x)) * 4];
            const uint32_t want = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            count += shown[size_t(y) * size_t(width) + size_t(x)] != want ? 1 : 0;
        }
    return count;
}

void putAll(KT_X11::ChildWindow& window, const std::vector<uint8_t>& map, int w, int h, int x,
    int y, int pw, int ph)
{
    window.putImage(map.data(), w, h, w * 4, x, y, pw, ph, x, y);
}

BOOST_AUTO_TEST_SUITE(SharedImageDisplay,
    *boost::unit_test::precondition(HasDisplay()) * boost::unit_test::fixture<ServerHeld>())

BOOST_AUTO_TEST_CASE(puts_read_back_through_shared_memory_or_the_connection)
{
    Host host;
    struct Case {
        const char* what;
        bool noShm;
    };
    const Case cases[] = { { "MIT-SHM offered", false }, { "ZARN_NO_SHM=1", true } };
    const int w = 320;
    const int h = 200;
    const std::vector<uint8_t> first = pattern(w, h, 1);
    const std::vector<uint8_t> second = pattern(w, h, 2);
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            std::unique_ptr<KT_X11::ChildWindow> window;
            {
                NoShm noShm(c.noShm);
                window = KT_X11::ChildWindow::open(host.parent, w, h);
            }
            BOOST_REQUIRE(window);
            BOOST_TEST(window->putCounts().sharing == !c.noShm);
            // The whole window, then a part of another picture at the same place, as a redraw
            // puts its dirty rectangles.
            putAll(*window, first, w, h, 0, 0, w, h);
            putAll(*window, second, w, h, 40, 30, 100, 50);
            BOOST_TEST(differences(host.shown(*window, w, h), w,
                           { { 0, 0, w, h, &first }, { 40, 30, 100, 50, &second } })
                == 0u);
            const KT_X11::ChildWindow::PutCounts counts = window->putCounts();
            BOOST_TEST(counts.shared == (c.noShm ? 0 : 2));
            BOOST_TEST(counts.plain == (c.noShm ? 2 : 0));
            BOOST_TEST(counts.withheld == 0);
            BOOST_TEST(counts.segments == (c.noShm ? 0 : 1));
            BOOST_TEST(counts.segmentBytes == (c.noShm ? 0u : size_t(w) * size_t(h) * 4 * 2));
        }
    }
}

BOOST_AUTO_TEST_CASE(a_window_that_changes_size_puts_through_a_new_segment)
{
    Host host;
    NoShm noShm(false);
    auto window = KT_X11::ChildWindow::open(host.parent, 320, 200);
    BOOST_REQUIRE(window);
    BOOST_REQUIRE(window->putCounts().sharing);
    const std::vector<uint8_t> small = pattern(320, 200, 3);
    putAll(*window, small, 320, 200, 0, 0, 320, 200);
    struct Size {
        int w, h;
    };
    // Larger, then smaller than at first: a segment of each size, each of twice its pixels.
    const Size sizes[] = { { 480, 300 }, { 200, 120 } };
    int segments = 1;
    for (const Size& size : sizes) {
        BOOST_TEST_CONTEXT(size.w << " x " << size.h)
        {
            window->resize(size.w, size.h);
            const std::vector<uint8_t> map = pattern(size.w, size.h, uint32_t(size.w));
            putAll(*window, map, size.w, size.h, 0, 0, size.w, size.h);
            BOOST_TEST(differences(host.shown(*window, size.w, size.h), size.w,
                           { { 0, 0, size.w, size.h, &map } })
                == 0u);
            const KT_X11::ChildWindow::PutCounts counts = window->putCounts();
            BOOST_TEST(counts.segments == ++segments);
            BOOST_TEST(counts.segmentBytes == size_t(size.w) * size_t(size.h) * 4 * 2);
            BOOST_TEST(counts.plain == 0);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_server_that_is_behind_holds_back_puts_without_blocking)
{
    // While the host's connection holds the server grabbed, it reads nothing of the editor's:
    // the pictures fill the segment (two windows), the rest are held back, and nothing waits.
    // Once the server is free, a burst of six pictures in ten bands each (three times the
    // segment) writes its parts again while the server may still read earlier ones. The areas
    // held back go again once the server has caught up; the last picture shows whole.
    Host host;
    NoShm noShm(false);
    const int w = 320;
    const int h = 200;
    const int bands = 10;
    auto window = KT_X11::ChildWindow::open(host.parent, w, h);
    BOOST_REQUIRE(window);
    BOOST_REQUIRE(window->putCounts().sharing);
    std::vector<std::vector<uint8_t>> pictures;
    for (uint32_t k = 0; k < 12; ++k)
        pictures.push_back(pattern(w, h, 10 + k));
    const auto putBands = [&](const std::vector<uint8_t>& picture) {
        for (int band = 0; band < bands; ++band)
            putAll(*window, picture, w, h, 0, band * h / bands, w, h / bands);
    };
    // The segment is made (a round trip) before the server is held.
    putAll(*window, pictures[0], w, h, 0, 0, w, h);
    KT_X11::PointerState state;
    BOOST_REQUIRE(window->queryPointer(state));
    XGrabServer(host.d);
    XSync(host.d, False);
    for (size_t k = 0; k < 6; ++k)
        putBands(pictures[k]);
    int x = 0;
    int y = 0;
    int pw = 0;
    int ph = 0;
    BOOST_TEST(!window->takeWithheld(x, y, pw, ph)); // not while the server is behind
    const KT_X11::ChildWindow::PutCounts held = window->putCounts();
    XUngrabServer(host.d);
    XSync(host.d, False);
    BOOST_TEST(held.shared == 1 + 2 * bands);
    BOOST_TEST(held.withheld == 4 * bands);

    for (size_t k = 6; k < pictures.size(); ++k)
        putBands(pictures[k]);
    for (int again = 0; again < 10 && window->queryPointer(state)
         && window->takeWithheld(x, y, pw, ph);
         ++again)
        putAll(*window, pictures.back(), w, h, x, y, pw, ph);
    BOOST_TEST(differences(host.shown(*window, w, h), w, { { 0, 0, w, h, &pictures.back() } })
        == 0u);
    const KT_X11::ChildWindow::PutCounts counts = window->putCounts();
    BOOST_TEST(counts.segments == 1);
    BOOST_TEST(counts.plain == 0);
    BOOST_TEST(!window->takeWithheld(x, y, pw, ph));
    BOOST_TEST_MESSAGE("burst: " << counts.shared - held.shared
                                 << " puts through the segment, "
                                 << counts.withheld - held.withheld << " held back");
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace SharedImageTests
