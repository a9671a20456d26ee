#include "KT_Editor/Window/KT_DragDrop.h"

#include "KT_Editor/Control/KT_TextUtil.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_STD.h"
#include "Platform/KT_PlatformShell.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

bool dropIsPathKind(KT_DragDropType kind)
{
    return kind == KT_DragDropType::PresetFile || kind == KT_DragDropType::PresetFolder;
}

/** The lines (or zero-separated parts) of a path list, empty ones left out. */
std::vector<std::string> dropSplitPaths(const char* text, size_t length)
{
    std::vector<std::string> paths;
    std::string current;
    for (size_t i = 0; i <= length; ++i) {
        const char c = i < length ? text[i] : '\n';
        if (c == '\n' || c == '\r' || c == '\0') {
            if (!current.empty())
                paths.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    return paths;
}

/** The path with links resolved as far as it exists, "." and ".." removed; empty on error. */
fs::path dropResolved(const std::string& text)
{
    std::error_code error;
    fs::path p(text);
    if (!p.is_absolute())
        return {};
    fs::path resolved = fs::weakly_canonical(p, error);
    if (error)
        return {};
    return resolved.lexically_normal();
}

/** A name as the log shows it: at most 300 bytes, cut on a character boundary. */
std::string dropShort(const std::string& text)
{
    return text.substr(0, KT_utf8CutAt(text.c_str(), 300));
}

} // namespace

bool KT_isPathInside(const std::string& path, const std::string& root, bool rootItself)
{
    const fs::path p = dropResolved(path);
    const fs::path r = dropResolved(root);
    if (p.empty() || r.empty())
        return false;
    auto pi = p.begin();
    for (auto ri = r.begin(); ri != r.end(); ++ri, ++pi) {
        if (ri->empty())
            continue; // a trailing separator
        if (pi == p.end() || *pi != *ri)
            return false;
    }
    const bool below = pi != p.end() && !pi->empty();
    return below || rootItself;
}

bool KT_checkDropData(KT_DragDropType kind, const void* data, int64_t size,
    const KT_DropRules& rules, std::vector<char>& out)
{
    out.clear();
    if (kind <= KT_DragDropType::Unknown || kind >= KT_DragDropType::Num) {
        KT_STD::debugPrint("drop of an unknown kind %d: ignored", int(kind));
        return false;
    }
    if (size < 0 || (size > 0 && data == nullptr)) {
        KT_STD::debugPrint("drop of kind %d with %.0f bytes and %s: ignored", int(kind),
            double(size), data != nullptr ? "data" : "no data");
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    const size_t count = size_t(size);
    if (kind == KT_DragDropType::MidiFile) {
        if (count == 0 || count > rules.maxMidiBytes) {
            KT_STD::debugPrint("dropped MIDI data of %.0f bytes refused (1 to %.0f)", double(count),
                double(rules.maxMidiBytes));
            return false;
        }
        out.assign(bytes, bytes + count);
        return true;
    }
    // Texts and paths end at the first terminator inside the byte count, never beyond it.
    const size_t length = count > 0 ? strnlen(bytes, count) : 0;
    if (length > rules.maxTextBytes) {
        KT_STD::debugPrint("dropped text of %.0f bytes refused (at most %.0f)", double(length),
            double(rules.maxTextBytes));
        return false;
    }
    if (dropIsPathKind(kind)) {
        // A path list may separate its paths by zero bytes: all of them up to the byte count.
        const std::vector<std::string> paths = dropSplitPaths(bytes, count);
        if (paths.empty()) {
            KT_STD::debugPrint("dropped preset path list is empty: ignored");
            return false;
        }
        if (kind == KT_DragDropType::PresetFolder && paths.size() != 1) {
            KT_STD::debugPrint("dropped preset folder names %d paths: ignored", int(paths.size()));
            return false;
        }
        for (const std::string& path : paths) {
            const bool inside = std::any_of(
                rules.presetRoots.begin(), rules.presetRoots.end(), [&](const std::string& root) {
                    return KT_isPathInside(path, root, kind == KT_DragDropType::PresetFolder);
                });
            if (!inside) {
                KT_STD::debugPrint(
                    "dropped preset path outside the preset folders: %s", dropShort(path).c_str());
                return false;
            }
        }
        std::string joined;
        for (const std::string& path : paths)
            joined += (joined.empty() ? "" : "\n") + path;
        out.assign(joined.begin(), joined.end());
        out.push_back('\0');
        return true;
    }
    out.assign(bytes, bytes + length);
    out.push_back('\0');
    return true;
}

bool KT_readDroppedMidiFile(const char* path, std::vector<char>& out, size_t cap)
{
    out.clear();
    if (path == nullptr)
        return false;
    const std::string shown = dropShort(path);
    KT_STD::debugPrint("GOT FILE %s", shown.c_str());
    const size_t length = std::strlen(path);
    if (length < 4 || strcasecmp(path + length - 4, ".mid") != 0)
        return false;
    // Not blocking on a pipe that carries the name; only a regular file is read.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        KT_STD::debugPrint(
            "dropped file %s cannot be opened: %s", shown.c_str(), std::strerror(errno));
        return false;
    }
    struct stat info { };
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok) {
        KT_STD::debugPrint("dropped file %s is not a regular file: ignored", shown.c_str());
    } else if (info.st_size <= 0 || uint64_t(info.st_size) > uint64_t(cap)) {
        KT_STD::debugPrint("dropped file %s has %.0f bytes (1 to %.0f read): ignored",
            shown.c_str(), double(info.st_size), double(cap));
        ok = false;
    }
    if (ok) {
        // Read at most the cap, whatever the file grew to since.
        out.resize(size_t(info.st_size));
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += size_t(n);
        }
        out.resize(done);
        ok = done > 0;
    }
    ::close(fd);
    if (!ok)
        out.clear();
    return ok;
}

std::string KT_privateDragFolder(const std::string& base)
{
    std::string folder = base;
    if (folder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        folder = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder + "/zarn-" + std::to_string(unsigned(::getuid()));
}

bool KT_writeDragMidiFile(
    const std::string& base, const void* data, size_t size, std::string& pathOut)
{
    pathOut.clear();
    if (data == nullptr && size > 0)
        return false;
    const std::string folder = KT_privateDragFolder(base);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        KT_STD::debugPrint(
            "drag folder %s cannot be made: %s", folder.c_str(), std::strerror(errno));
        return false;
    }
    // Opened without following a link: someone else's link in its place is refused.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) {
        KT_STD::debugPrint("drag folder %s refused (a link, or not a folder): %s", folder.c_str(),
            std::strerror(errno));
        return false;
    }
    struct stat info { };
    if (::fstat(dir, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        KT_STD::debugPrint("drag folder %s is not this user's own: refused", folder.c_str());
        ::close(dir);
        return false;
    }
    if ((info.st_mode & 077) != 0) {
        // Our own folder, but others could reach it: closed to them before anything is written.
        if (::fchmod(dir, 0700) != 0) {
            KT_STD::debugPrint(
                "drag folder %s cannot be closed to others: refused", folder.c_str());
            ::close(dir);
            return false;
        }
        KT_STD::debugPrint("drag folder %s was open to others: now 0700", folder.c_str());
    }
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        char name[64];
        std::snprintf(
            name, sizeof name, "%s.tmp%ld_%d", kDragMidiFileName, long(::getpid()), attempt);
        temp = name;
        fd = ::openat(
            dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
        if (fd < 0)
            ::unlinkat(dir, temp.c_str(), 0); // a stale one of ours (or a link): gone, retried
    }
    if (fd < 0) {
        KT_STD::debugPrint(
            "drag file cannot be made in %s: %s", folder.c_str(), std::strerror(errno));
        ::close(dir);
        return false;
    }
    const bool written = KT_Platform::writeAll(fd, static_cast<const char*>(data), size);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        KT_STD::debugPrint("drag file: %.0f bytes could not all be written", double(size));
        ::unlinkat(dir, temp.c_str(), 0);
        ::close(dir);
        return false;
    }
    // The rename replaces whatever lies at the name (a planted link included) without following it.
    if (::renameat(dir, temp.c_str(), dir, kDragMidiFileName) != 0) {
        KT_STD::debugPrint("drag file cannot be put in place: %s", std::strerror(errno));
        ::unlinkat(dir, temp.c_str(), 0);
        ::close(dir);
        return false;
    }
    ::close(dir);
    pathOut = folder + "/" + kDragMidiFileName;
    return true;
}

// ---- the session --------------------------------------------------------------------------

KT_DragSession::KT_DragSession(
    KT_ViewMan& viewMan, KT_DragDropType kind, const void* data, int32_t size)
    : mViewMan(viewMan)
    , mKind(kind)
{
    if (data != nullptr && size > 0)
        mData.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
}

KT_DragSession::~KT_DragSession()
{
    if (!isOver())
        cancel();
}

void KT_DragSession::note(const KT_Point& windowPoint)
{
    if (!mHasPoint) {
        mFirst = windowPoint;
        mHasPoint = true;
    }
    mLast = windowPoint;
}

int32_t KT_DragSession::cursorOf(int32_t answer)
{
    return answer >= 2 && answer <= 4 ? answer : 0;
}

bool KT_DragSession::movedFar() const
{
    const float dx = mLast.x - mFirst.x;
    const float dy = mLast.y - mFirst.y;
    return dx * dx + dy * dy > 25.f;
}

void KT_DragSession::leave()
{
    mViewMan.eventRouter().handleDragOver(
        { -1.f, -1.f }, mViewMan.eventRouter().getModifiers(), KT_DragDropType::Unknown);
    mAnswer = 0;
}

int32_t KT_DragSession::move(const KT_Point& windowPoint, bool inside, uint32_t modifiers)
{
    if (isOver())
        return 0;
    note(windowPoint);
    if (!inside) {
        leave();
        return 0;
    }
    mAnswer = mViewMan.eventRouter().handleDragOver(windowPoint, modifiers, mKind);
    return cursorOf(mAnswer);
}

bool KT_DragSession::release(const KT_Point& windowPoint, bool inside, uint32_t modifiers)
{
    if (isOver())
        return false;
    note(windowPoint);
    if (!inside) {
        leave();
        mEnd = End::kLeftWindow;
        return false;
    }
    // The answer where the button went up decides, not one from an earlier position.
    mAnswer = mViewMan.eventRouter().handleDragOver(windowPoint, modifiers, mKind);
    if (cursorOf(mAnswer) == 0) {
        leave();
        mEnd = End::kRefused;
        return false;
    }
    const bool taken = mViewMan.eventRouter().handleDrop(windowPoint, modifiers, mKind,
        int32_t(mData.size()), mData.empty() ? nullptr : mData.data());
    mEnd = taken ? End::kDropped : End::kRefused;
    return taken;
}

void KT_DragSession::cancel()
{
    if (isOver())
        return;
    leave();
    mEnd = End::kCancelled;
}

void KT_DragSession::idle()
{
    if (!isOver())
        mViewMan.onTimer();
}

// ---- the scripted tracker -----------------------------------------------------------------

void KT_ScriptedDrag::moveTo(float x, float y, bool inside, uint32_t modifiers)
{
    mSteps.push_back({ 0, { x, y }, inside, modifiers });
}

void KT_ScriptedDrag::releaseAt(float x, float y, bool inside, uint32_t modifiers)
{
    mSteps.push_back({ 1, { x, y }, inside, modifiers });
}

void KT_ScriptedDrag::pressEscape()
{
    mSteps.push_back({ 2, {}, false, 0 });
}

bool KT_ScriptedDrag::trackDrag(KT_DragSession& session)
{
    for (const Step& step : mSteps) {
        if (session.isOver())
            break;
        if (step.kind == 0)
            answers.push_back(session.move(step.point, step.inside, step.modifiers));
        else if (step.kind == 1)
            session.release(step.point, step.inside, step.modifiers);
        else
            session.cancel();
    }
    mSteps.clear();
    if (!session.isOver())
        session.cancel();
    return true;
}
