#pragma once
// Drag and drop with other programs over the XDND protocol (version 5): the editor's window as a
// drop target, and a drag that leaves the window handed to the window under the pointer.
// The data types are ours ("KVZ_CLIPBOARD_PresetFile", "KVZ_CLIPBOARD_PresetFolder",
// "KVZ_CLIPBOARD_MidiFile", "KVZ_CLIPBOARD_Text", kinds 1 to 4 in that order) and, for files,
// "text/uri-list". What the data means is the client's business; Xlib stays inside
// KT_X11Dnd.cpp. UI thread only.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace KT_X11 {

/** The kinds' type names, indexed by kind (0: none). */
inline constexpr const char* kDndTypeNames[5] = { "", "KVZ_CLIPBOARD_PresetFile",
    "KVZ_CLIPBOARD_PresetFolder", "KVZ_CLIPBOARD_MidiFile", "KVZ_CLIPBOARD_Text" };
inline constexpr const char* kDndUriListType = "text/uri-list";
/** The most bytes taken from a drop (larger answers are refused, logged). */
inline constexpr size_t kDndMaxBytes = size_t(1) << 20;

/** What a drop over the editor's window reports to. Points are window pixels. */
class DropClient {
public:
    virtual ~DropClient() = default;
    /** The pointer is over the window with data of these kinds (bit k: kind k, 1 to 4) and
     *  possibly a file list; the answer: 0 refused, anything else taken (as a copy). */
    virtual int over(int x, int y, unsigned kinds, bool files, unsigned modifiers) = 0;
    /** The drag left the window (or ended elsewhere). */
    virtual void leave() = 0;
    /** Data of one of our kinds was dropped; true when it was taken. */
    virtual bool drop(int x, int y, int kind, const std::string& data, unsigned modifiers) = 0;
    /** A "text/uri-list" was dropped (the raw list: outside input); true when taken. */
    virtual bool dropUriList(int x, int y, const std::string& list, unsigned modifiers) = 0;
};

/** The editor's window as an XDND target on its own connection (made by the window). */
class DropTarget {
public:
    /** Marks `window` XdndAware. `display` is the window's Display. */
    DropTarget(void* display, unsigned long window, DropClient& client);
    ~DropTarget();
    DropTarget(const DropTarget&) = delete;
    DropTarget& operator=(const DropTarget&) = delete;
    /** An event of the window's connection (an XEvent): true when it was an XDND one. */
    bool handle(void* event);

private:
    struct State;
    std::unique_ptr<State> mState;
};

/** What a drag that leaves the editor's window offers to other programs. */
struct DragOffer {
    /** 1 to 4. */
    int kind = 0;
    /** The kind's own data. */
    std::string data;
    /** The file URIs ("text/uri-list" lines with CR LF), empty when the drag carries no file. */
    std::string uriList;
};

/**
 * The source side of one drag on the drag loop's connection (KT_X11Drag.cpp): a hidden window of
 * its own owns the XdndSelection and receives the target's answers.
 */
class DragSource {
public:
    DragSource(void* display, unsigned long editorWindow, DragOffer offer);
    ~DragSource();
    DragSource(const DragSource&) = delete;
    DragSource& operator=(const DragSource&) = delete;
    /** The pointer at root point (x, y), outside the editor's window: finds the XDND-aware
     *  window under it and tells it (enter, position, leave as the window changes). */
    void moveOutside(int rootX, int rootY, unsigned long time);
    /** The pointer went back into the editor's window: any outside target is left. */
    void leaveOutside();
    /** The button went up outside: true when a target took the drop; the data is served until
     *  it says it finished (or a bounded wait ends). */
    bool dropOutside(unsigned long time);
    /** True when the last target answered that it would take the drop. */
    bool accepted() const;
    /** An event of the drag loop's connection: true when it was one of ours. */
    bool handle(void* event);

private:
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace KT_X11
