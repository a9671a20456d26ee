#include "Platform/X11/KT_X11SharedImage.h"

#include "KantilFrame/Base/KT_STD.h"
#include "Platform/X11/KT_X11ErrorTrap.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>

namespace KT_X11 {

bool SharedImage::available(Display* display)
{
    const char* off = std::getenv("ZARN_NO_SHM");
    if (off != nullptr && off[0] != '\0' && std::strcmp(off, "0") != 0) {
        KT_STD::debugPrint("KT_X11: ZARN_NO_SHM is set: pictures go down the connection");
        return false;
    }
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    if (getsockname(ConnectionNumber(display), reinterpret_cast<sockaddr*>(&address), &length) != 0
        || address.ss_family != AF_UNIX) {
        KT_STD::debugPrint("KT_X11: the X server is not local: pictures go down the connection");
        return false;
    }
    if (!XShmQueryExtension(display)) {
        KT_STD::debugPrint("KT_X11: the X server has no MIT-SHM: pictures go down the connection");
        return false;
    }
    return true;
}

SharedImage::SharedImage(Display* display, int depth)
    : mDisplay(display)
    , mDepth(depth)
    , mCompletionType(XShmGetEventBase(display) + ShmCompletion)
{
}

SharedImage::~SharedImage()
{
    release();
}

bool SharedImage::attach(size_t bytes)
{
    release();
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) {
        KT_STD::debugPrint(
            "KT_X11: no shared memory of %zu bytes (%s)", bytes, std::strerror(errno));
        return false;
    }
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        KT_STD::debugPrint("KT_X11: cannot map shared memory (%s)", std::strerror(errno));
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    XShmSegmentInfo info {};
    info.shmid = id;
    info.shmaddr = static_cast<char*>(address);
    info.readOnly = True;
    Status attached = False;
    int error = 0;
    {
        // A server that cannot reach the segment (another machine or namespace) answers an
        // error, which would otherwise go to the host's handler.
        ErrorTrap trap(mDisplay);
        attached = XShmAttach(mDisplay, &info);
        error = trap.errorAfterSync();
    }
    // Both sides hold it now (or the server never will): removed at once, it goes with the last
    // detach, also when the process dies.
    shmctl(id, IPC_RMID, nullptr);
    if (attached == False || error != 0) {
        KT_STD::debugPrint("KT_X11: the X server cannot attach shared memory (error %d)", error);
        shmdt(address);
        return false;
    }
    mInfo = info;
    mCapacity = bytes;
    ++mSegmentsMade;
    mFirst = 0;
    mCount = 0;
    mHead = 0;
    return true;
}

void SharedImage::release()
{
    if (mInfo.shmaddr == nullptr)
        return;
    // The server handles the detach after the puts it still has to make; its own mapping keeps
    // the memory until then, whatever we do with ours.
    XShmDetach(mDisplay, &mInfo);
    shmdt(mInfo.shmaddr);
    mInfo = {};
    mCapacity = 0;
    mFirst = 0;
    mCount = 0;
    mHead = 0;
}

unsigned long SharedImage::answered() const
{
    return std::max(mAnswered, LastKnownRequestProcessed(mDisplay));
}

void SharedImage::retire()
{
    const unsigned long done = answered();
    while (mCount > 0 && mInFlight[mFirst].request <= done) {
        mFirst = (mFirst + 1) % kMaxInFlight;
        --mCount;
    }
    if (mCount == 0) {
        mFirst = 0;
        mHead = 0;
    }
}

void SharedImage::drain()
{
    // Looks through the queue, reads the socket without waiting, and flushes what we buffered.
    XEvent event;
    while (XCheckTypedEvent(mDisplay, mCompletionType, &event))
        takeCompletion(event);
}

bool SharedImage::takeCompletion(const XEvent& event)
{
    if (event.type != mCompletionType)
        return false;
    mAnswered = std::max(mAnswered, event.xany.serial);
    return true;
}

bool SharedImage::caughtUp()
{
    retire();
    if (mCount > 0) {
        drain();
        retire();
    }
    return mCount == 0;
}

long SharedImage::freePart(size_t bytes) const
{
    if (bytes > mCapacity || mCount == kMaxInFlight)
        return -1;
    if (mCount == 0)
        return 0;
    const size_t oldest = mInFlight[mFirst].begin;
    if (mHead > oldest) {
        // In use: [oldest, head). After it, or else from the start.
        if (mCapacity - mHead >= bytes)
            return long(mHead);
        return oldest >= bytes ? 0 : -1;
    }
    // Wrapped: in use [oldest, capacity) and [0, head); free between.
    return oldest - mHead >= bytes ? long(mHead) : -1;
}

SharedImage::Result SharedImage::put(Drawable drawable, GC gc, const uint8_t* pixels,
    int strideBytes, int sx, int sy, int w, int h, int dx, int dy, size_t windowPixels)
{
    const size_t rowBytes = size_t(w) * 4;
    const size_t bytes = rowBytes * size_t(h);
    if (mInfo.shmaddr == nullptr || mCapacity < bytes) {
        // Made once for the window's size; a window that grows gets a new one (`release`).
        if (!attach(std::max(bytes, windowPixels * 4 * 2)))
            return Result::kFailed;
    }
    retire();
    long at = freePart(bytes);
    if (at < 0) {
        drain();
        retire();
        at = freePart(bytes);
    }
    if (at < 0)
        return Result::kBusy;
    char* to = mInfo.shmaddr + at;
    for (int y = 0; y < h; ++y)
        std::memcpy(to + size_t(y) * rowBytes,
            pixels + size_t(sy + y) * size_t(strideBytes) + size_t(sx) * 4, rowBytes);
    XImage image {};
    image.width = w;
    image.height = h;
    image.format = ZPixmap;
    image.data = to;
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = mDepth;
    image.bytes_per_line = int(rowBytes);
    image.bits_per_pixel = 32;
    image.red_mask = 0xff0000;
    image.green_mask = 0xff00;
    image.blue_mask = 0xff;
    // XShmPutImage finds the segment here, and the part as the data's distance from its start.
    image.obdata = reinterpret_cast<char*>(&mInfo);
    if (XInitImage(&image) == 0)
        return Result::kFailed;
    const unsigned long request = NextRequest(mDisplay);
    XShmPutImage(mDisplay, drawable, gc, &image, 0, 0, dx, dy, unsigned(w), unsigned(h), True);
    mInFlight[(mFirst + mCount) % kMaxInFlight] = { request, size_t(at), size_t(at) + bytes };
    ++mCount;
    mHead = size_t(at) + bytes;
    return Result::kPut;
}

} // namespace KT_X11
