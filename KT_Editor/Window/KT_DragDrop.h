#pragma once
/**
 * Drag and drop inside the process: the drag session, what follows the pointer, the checks of
 * dropped data and the dragged MIDI file.
 *
 * A drag runs from a control's drag handler (`KT_EventRouter::startDrag`). A `KT_DragTracker`
 * follows the pointer and reports to the `KT_DragSession`: each position (`move`: the control under
 * it answers through the event router, the answer picks the cursor), the release (`release`: inside
 * the window and with an answer of copy, move or link the data is dropped; anywhere else nothing
 * is), or Escape (`cancel`). The window's tracker follows the pointer on our own X connection
 * (KT_X11Drag.h); `KT_ScriptedDrag` plays synthetic positions, so drags run without a display.
 *
 * Dropped data is outside input: it arrives with whatever size it claims and need not end in a
 * terminator. `KT_checkDropData` copies it into a buffer of its own: a text or path ends at the
 * first terminator inside the byte count (one is added when none is there); a preset path must
 * lie inside one of the preset folders (after links are resolved); MIDI data is capped at
 * `kMaxDropMidiBytes`, the MIDI file reader's cap. A dropped ".mid" file is read only when it is
 * a regular file no larger than that cap.
 *
 * The dragged MIDI file is written into a private folder of the user's own
 * ("zarn-<uid>", mode 0700, in the temporary folder), made with mkdir and opened without
 * following a link; a folder that is a link, or is not the user's, is refused. The file is
 * written under a fresh name (O_EXCL | O_NOFOLLOW) and renamed over "kvz_midi.mid", so a link
 * planted at that name is replaced, never written through.
 *
 * Thread contract: UI thread only (the view manager's thread); the checks are plain functions
 * usable from any thread.
 */
#include "KT_View/KT_DragDropType.h"
#include "KT_View/KT_Rect.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class KT_ViewMan;

/** The most bytes of MIDI data a drop carries (a larger dropped file is refused, logged). */
inline constexpr size_t kMaxDropMidiBytes = size_t(64) * 1024 * 1024;
/** The most bytes of a dropped text or path list. */
inline constexpr size_t kMaxDropTextBytes = size_t(1) * 1024 * 1024;
/** The name of the dragged MIDI file inside the private folder. */
inline constexpr const char* kDragMidiFileName = "kvz_midi.mid";

/** What dropped data is checked against. */
struct KT_DropRules {
    /** Folders a preset path must lie in (a preset file below one, a preset folder at or below
     *  one). No folders: every preset path is refused. */
    std::vector<std::string> presetRoots;
    size_t maxMidiBytes = kMaxDropMidiBytes;
    size_t maxTextBytes = kMaxDropTextBytes;
};

/**
 * Checks dropped data of `kind` (`size` bytes at `data`) and copies what is accepted into `out`:
 * texts and path lists up to their first terminator, with one terminator (the count of `out`
 * includes it); MIDI data as it is (no terminator added). Path lists hold one path a line (or
 * separated by zero bytes before the end); every path must lie in a preset root, else the whole
 * drop is refused. False (logged) for a kind outside `PresetFile` .. `Text`, a negative size, no
 * data, MIDI data over the cap, a text over the cap, or a path outside the roots.
 */
bool KT_checkDropData(KT_DragDropType kind, const void* data, int64_t size,
    const KT_DropRules& rules, std::vector<char>& out);

/** Whether `path` (absolute) lies inside `root` (at it only with `rootItself`), comparing the
 *  paths with links resolved and "." and ".." removed. */
bool KT_isPathInside(const std::string& path, const std::string& root, bool rootItself);

/** Reads a dropped file: a name ending in ".mid" (any case) naming a regular file of at most
 *  `cap` bytes. False (logged) otherwise; other files are ignored quietly (false). */
bool KT_readDroppedMidiFile(
    const char* path, std::vector<char>& out, size_t cap = kMaxDropMidiBytes);

/** The private drag folder under `base` (empty: TMPDIR, else /tmp): "<base>/zarn-<uid>". */
std::string KT_privateDragFolder(const std::string& base);

/**
 * Writes `size` bytes into "<private folder>/kvz_midi.mid" (see the file comment). `pathOut`
 * gets the file's path. False (logged, nothing replaced) when the folder is a link, is not the
 * user's own, cannot be made, or the bytes could not all be written.
 */
bool KT_writeDragMidiFile(
    const std::string& base, const void* data, size_t size, std::string& pathOut);

/** One running drag: what the pointer found and how the drag ended. */
class KT_DragSession {
public:
    enum class End { kRunning, kDropped, kRefused, kCancelled, kLeftWindow };

    /** The data is copied; it lives until the session ends. */
    KT_DragSession(KT_ViewMan& viewMan, KT_DragDropType kind, const void* data, int32_t size);
    ~KT_DragSession();
    KT_DragSession(const KT_DragSession&) = delete;
    KT_DragSession& operator=(const KT_DragSession&) = delete;

    /** The pointer at a window point, inside our window or not: the drop answer (0 outside or
     *  over nothing; 2 copy, 3 move, 4 link). Nothing after the end. */
    int32_t move(const KT_Point& windowPoint, bool inside, uint32_t modifiers);
    /** The button was released: inside the window with an answer of copy, move or link the data
     *  is dropped (true when a control got it); elsewhere nothing is dropped. */
    bool release(const KT_Point& windowPoint, bool inside, uint32_t modifiers);
    /** Escape (or the pointer could not be followed): nothing is dropped. */
    void cancel();
    /** Every tick while the drag runs: the editor keeps painting. */
    void idle();

    bool isOver() const { return mEnd != End::kRunning; }
    End end() const { return mEnd; }
    int32_t answer() const { return mAnswer; }
    KT_DragDropType kind() const { return mKind; }
    const std::vector<char>& data() const { return mData; }
    /** The window points of the first and last position reported. */
    KT_Point firstPoint() const { return mFirst; }
    KT_Point lastPoint() const { return mLast; }
    /** More than 5 pixels between the first and last position. */
    bool movedFar() const;
    /** The cursor an answer shows: 0 none, 2 copy, 3 move, 4 link. */
    static int32_t cursorOf(int32_t answer);

private:
    void leave();
    void note(const KT_Point& windowPoint);

    KT_ViewMan& mViewMan;
    KT_DragDropType mKind;
    std::vector<char> mData;
    End mEnd = End::kRunning;
    int32_t mAnswer = 0;
    bool mHasPoint = false;
    KT_Point mFirst {};
    KT_Point mLast {};
};

/** Follows the pointer during a drag and reports to the session until it is over. */
class KT_DragTracker {
public:
    virtual ~KT_DragTracker() = default;
    /** Runs until the session is over; false when the pointer could not be followed (the
     *  session is then cancelled). */
    virtual bool trackDrag(KT_DragSession& session) = 0;
};

/** Plays scripted pointer steps (tests, tools). A script that runs out cancels the drag. */
class KT_ScriptedDrag : public KT_DragTracker {
public:
    void moveTo(float x, float y, bool inside = true, uint32_t modifiers = 0);
    void releaseAt(float x, float y, bool inside = true, uint32_t modifiers = 0);
    void pressEscape();
    bool trackDrag(KT_DragSession& session) override;

    /** The answers of the moves played, in order. */
    std::vector<int32_t> answers;

private:
    struct Step {
        int32_t kind; // 0 move, 1 release, 2 escape
        KT_Point point;
        bool inside;
        uint32_t modifiers;
    };
    std::vector<Step> mSteps;
};
