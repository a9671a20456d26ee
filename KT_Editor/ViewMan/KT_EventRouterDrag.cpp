// The event router's part of drag and drop inside the process: the pointer's answers, drops,
// dropped files and the drag itself (see KT_DragDrop.h).

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_DragDrop.h"
#include "KT_Editor/Window/KT_UriList.h"
#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_String.h"
#include "KT_Files/Presets/KT_PresetManager.h"
#include "KantilFrame/Base/KT_STD.h"
#include "Platform/X11/KT_X11Drag.h"
#include "Platform/X11/KT_X11Window.h"

#include <cmath>

namespace {

/** The window's side: the session driven by the X11 drag loop. */
class X11DragClient : public KT_X11::DragClient {
public:
    X11DragClient(KT_DragSession& session, const std::string& midiFile)
        : mSession(session)
        , mMidiFile(midiFile)
    {
    }
    /** Outside the window the kind's own data and, for files, their URIs: the MIDI file
     *  written for the drag, or the preset paths (one a line) the data names. */
    bool outsideOffer(KT_X11::DragOffer& offer) override
    {
        const KT_DragDropType kind = mSession.kind();
        if (kind <= KT_DragDropType::Unknown || kind >= KT_DragDropType::Num)
            return false;
        offer.kind = int(kind);
        const std::vector<char>& data = mSession.data();
        offer.data.assign(data.begin(), data.end());
        if (kind == KT_DragDropType::MidiFile) {
            if (!mMidiFile.empty())
                offer.uriList = KT_fileUriOf(mMidiFile) + "\r\n";
        } else if (kind == KT_DragDropType::PresetFile || kind == KT_DragDropType::PresetFolder) {
            // The paths end at the first terminator; each line is one.
            const std::string text(offer.data.c_str());
            size_t begin = 0;
            while (begin < text.size()) {
                size_t end = text.find('\n', begin);
                if (end == std::string::npos)
                    end = text.size();
                const std::string uri = KT_fileUriOf(text.substr(begin, end - begin));
                if (!uri.empty())
                    offer.uriList += uri + "\r\n";
                begin = end + 1;
            }
        }
        return true;
    }
    void droppedOutside(bool taken) override
    {
        KT_STD::debugPrint("drag of kind %d dropped on another program: %s", int(mSession.kind()),
            taken ? "taken" : "refused");
    }
    KT_X11::DragCursor move(int x, int y, bool inside, unsigned modifiers) override
    {
        switch (KT_DragSession::cursorOf(
            mSession.move({ float(x), float(y) }, inside, uint32_t(modifiers)))) {
        case KT_ViewControl::kDropCopy:
            return KT_X11::DragCursor::kCopy;
        case KT_ViewControl::kDropMove:
            return KT_X11::DragCursor::kMove;
        case KT_ViewControl::kDropLink:
            return KT_X11::DragCursor::kLink;
        default:
            return KT_X11::DragCursor::kNone;
        }
    }
    void release(int x, int y, bool inside, unsigned modifiers) override
    {
        mSession.release({ float(x), float(y) }, inside, uint32_t(modifiers));
    }
    void cancel() override { mSession.cancel(); }
    void idle() override { mSession.idle(); }

private:
    KT_DragSession& mSession;
    std::string mMidiFile;
};

/** Follows the pointer over the editor's X11 window. */
class X11DragTracker : public KT_DragTracker {
public:
    X11DragTracker(KT_X11::ChildWindow& window, std::string midiFile)
        : mWindow(window)
        , mMidiFile(std::move(midiFile))
    {
    }
    bool trackDrag(KT_DragSession& session) override
    {
        // The press that started the drag holds the pointer on the window's connection; the
        // drag loop holds it on its own.
        mWindow.releasePointer();
        mWindow.flush();
        X11DragClient client(session, mMidiFile);
        return KT_X11::runDrag(client, mWindow.windowId());
    }

private:
    KT_X11::ChildWindow& mWindow;
    std::string mMidiFile;
};

} // namespace

int32_t KT_EventRouter::handleDragOver(
    const KT_Point& windowPoint, uint32_t modifiers, KT_DragDropType kind)
{
    mModifiers = modifiers;
    const bool left
        = kind == KT_DragDropType::Unknown || (windowPoint.x == -1.f && windowPoint.y == -1.f);
    KT_ViewControl* hit = left ? nullptr : findControlAt(windowPoint);
    if (mHoverControl != nullptr && mHoverControl != hit) {
        KT_ViewControl* previous = mHoverControl;
        mHoverControl = nullptr;
        mHoverAccepted = false;
        previous->dragLeave();
    }
    mHoverControl = hit;
    const int32_t answer
        = hit != nullptr ? hit->dragOver(toViewPoint(windowPoint), modifiers, kind) : 0;
    setDropEffect(answer);
    return answer;
}

bool KT_EventRouter::handleDrop(const KT_Point& windowPoint, uint32_t modifiers,
    KT_DragDropType kind, int32_t size, const void* data)
{
    KT_STD::debugPrint("handleDrop( %d )", int(kind));
    mModifiers = modifiers;
    KT_DropRules rules;
    rules.presetRoots = getPresetRoots();
    std::vector<char> checked;
    const bool accepted = KT_checkDropData(kind, data, size, rules, checked);
    KT_ViewControl* hit = accepted ? findControlAt(windowPoint) : nullptr;
    if (mHoverControl != nullptr && mHoverControl != hit) {
        KT_ViewControl* previous = mHoverControl;
        mHoverControl = nullptr;
        previous->dragLeave();
    }
    if (hit == nullptr) {
        mHoverControl = nullptr;
        return false;
    }
    // Kept as the hover control, so that a control deleted by its own drop is forgotten.
    mHoverControl = hit;
    hit->dropData(
        toViewPoint(windowPoint), modifiers, kind, int32_t(checked.size()), checked.data());
    if (mHoverControl == hit) {
        mHoverControl = nullptr;
        hit->dragLeave();
    }
    return true;
}

bool KT_EventRouter::handleDroppedFile(
    const KT_Point& windowPoint, uint32_t modifiers, const char* path)
{
    std::vector<char> bytes;
    if (!KT_readDroppedMidiFile(path, bytes))
        return false;
    return handleDrop(
        windowPoint, modifiers, KT_DragDropType::MidiFile, int32_t(bytes.size()), bytes.data());
}

bool KT_EventRouter::handleDroppedPresetFiles(
    const KT_Point& windowPoint, uint32_t modifiers, const std::vector<std::string>& paths)
{
    mModifiers = modifiers;
    KT_ViewControl* hit = paths.empty() ? nullptr : findControlAt(windowPoint);
    if (mHoverControl != nullptr && mHoverControl != hit) {
        KT_ViewControl* previous = mHoverControl;
        mHoverControl = nullptr;
        previous->dragLeave();
    }
    if (hit == nullptr)
        return false;
    mHoverControl = hit;
    const bool taken = hit->dropFiles(toViewPoint(windowPoint), modifiers, paths);
    if (mHoverControl == hit) {
        mHoverControl = nullptr;
        hit->dragLeave();
    }
    return taken;
}

std::vector<std::string> KT_EventRouter::getPresetRoots() const
{
    std::vector<std::string> roots;
    for (int32_t domain : { KT_PresetManager::kDomainLocal, KT_PresetManager::kDomainUser }) {
        const std::u16string folder
            = KT_DirectoryManager::makeFolderPath(KT_PresetManager::kFolderIndexPresets, domain,
                KT_String(mOwner.getPluginInfo().makerName).toWString(),
                KT_String(mOwner.getPluginInfo().productName).toWString(),
                KT_String(mOwner.getPluginInfo().subProductName).toWString());
        if (!folder.empty())
            roots.push_back(KT_String(folder).toUtf8());
    }
    return roots;
}

bool KT_EventRouter::startDrag(
    KT_ViewControl* control, KT_DragDropType kind, int32_t size, const void* data)
{
    KT_STD::debugPrint("init DragDrop Win");
    if (mDragging) {
        KT_STD::debugPrint("a drag is running already: the new one is ignored");
        return false;
    }
    if (control != nullptr) {
        const void* own = nullptr;
        int32_t ownSize = 0;
        if (control->getDragData(kind, own, ownSize)) {
            data = own;
            size = ownSize;
        }
    }
    if (size < 0 || (size > 0 && data == nullptr)) {
        KT_STD::debugPrint("drag of %d bytes without data: ignored", size);
        return false;
    }
    if (kind == KT_DragDropType::MidiFile
        && !KT_writeDragMidiFile(mDragFileBase, data, size_t(size), mDragFilePath))
        KT_STD::debugPrint("the dragged MIDI file could not be written: the drag goes on");

    KT_DragTracker* tracker = mDragTracker;
    std::unique_ptr<X11DragTracker> windowTracker;
    if (tracker == nullptr && mOwner.getContext() != nullptr
        && mOwner.getContext()->getWindow() != nullptr) {
        windowTracker = std::make_unique<X11DragTracker>(*mOwner.getContext()->getWindow(),
            kind == KT_DragDropType::MidiFile ? mDragFilePath : std::string());
        tracker = windowTracker.get();
    }
    if (tracker == nullptr) {
        KT_STD::debugPrint("NO DRAG AND DROP HANDLER! (vst3?)");
        return false;
    }
    mHoverControl = control;
    mHoverAccepted = false;
    KT_DragSession session(mOwner, kind, data, size);
    mDragging = true;
    tracker->trackDrag(session);
    if (!session.isOver())
        session.cancel();
    mDragging = false;
    // The release went to the drag, not to the window: the press that started it ends here.
    if (mMouseDown)
        handleMouseUp(session.lastPoint());
    return session.movedFar();
}
