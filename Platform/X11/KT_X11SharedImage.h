#pragma once
// Pictures put to the editor's window through memory the X server maps too (the MIT-SHM
// extension): only a short request goes down the connection, never the pixels, so a busy server
// never has megabytes of ours waiting in its socket. Only files of this folder include it (it
// needs Xlib's types). UI thread only, as the window.
//
// One segment serves a window: twice the window's pixels, used as a ring. Each put copies its
// rectangle into the next free part of the ring and asks the server for a completion event. A
// part is written again only once the server has answered the put that reads it: its completion
// event, or anything the server sent after it (an event, a reply or an error carries the number
// of the last request the server handled, and the server copies a put's pixels while it handles
// it). An XSync after each tick would say the same, but would hold the host's thread for a round
// trip every tick and for as long as the server is busy; here nothing waits. A put that finds no
// free part (the server is more than two windows of pictures behind) is refused, and the window
// reports its area so that the editor puts it again once the server has caught up.
// The segment is marked for removal (IPC_RMID) as soon as both sides hold it, so it goes with the
// process whatever happens; it is detached when the window closes or changes size.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace KT_X11 {

class SharedImage {
public:
    /** Whether MIT-SHM can serve the connection: ZARN_NO_SHM is not set (to 1), the connection
        is local (a Unix socket: a server elsewhere cannot map our memory) and the server offers
        the extension. Logs why not. */
    static bool available(Display* display);

    SharedImage(Display* display, int depth);
    ~SharedImage();
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;

    enum class Result {
        kPut, // sent through the segment
        kBusy, // no free part: the server still reads earlier pictures
        kFailed, // no segment could be made or attached (logged): put another way from now on
    };
    /** Copies the rectangle (sx, sy, w, h) of a top-down map of 32-bit pixels already in the
        visual's format (`strideBytes` a row) to (dx, dy) of `drawable`. The rectangle lies in
        the map and in the window of `windowPixels` pixels; the segment holds twice those. */
    Result put(Drawable drawable, GC gc, const uint8_t* pixels, int strideBytes, int sx, int sy,
        int w, int h, int dx, int dy, size_t windowPixels);
    /** True when `event` is the segment's completion event (noted; it means nothing else). */
    bool takeCompletion(const XEvent& event);
    /** Whether every put sent has been answered, after reading what the server sent (without
        waiting). */
    bool caughtUp();
    /** Detaches the segment (the window closes or changes size); the next put makes one anew. */
    void release();

    size_t capacityBytes() const { return mCapacity; }
    int segmentsMade() const { return mSegmentsMade; }

private:
    bool attach(size_t bytes);
    /** The number of the last request the server has answered. */
    unsigned long answered() const;
    /** Frees the parts of the puts the server has answered. */
    void retire();
    /** Reads what the server sent without waiting and notes its completion events. */
    void drain();
    /** Where a part of `bytes` is free, or -1. */
    long freePart(size_t bytes) const;

    /** A put the server may still read: its request number and its part of the ring. */
    struct InFlight {
        unsigned long request = 0;
        size_t begin = 0;
        size_t end = 0;
    };
    static constexpr size_t kMaxInFlight = 64;

    Display* mDisplay;
    int mDepth;
    int mCompletionType;
    XShmSegmentInfo mInfo {};
    size_t mCapacity = 0;
    int mSegmentsMade = 0;
    /** The ring: puts in flight, oldest first, from `mFirst`; the next put goes after `mHead`. */
    std::array<InFlight, kMaxInFlight> mInFlight {};
    size_t mFirst = 0;
    size_t mCount = 0;
    size_t mHead = 0;
    /** The highest request number a completion event has carried. */
    unsigned long mAnswered = 0;
};

} // namespace KT_X11
