#pragma once
/**
 * `KT_MessageBoxes`: what one editor tells the user inside its window, owned by its view
 * manager.
 *
 * Modal boxes wait in a queue; the tick shows the first (`init`, then `show`; a box whose
 * controls cannot be bound is deleted unshown) and deletes it once closed, then takes the next
 * one. The text input's "Enter Text" box is shown at once, ahead of the queue (`showAtOnce`).
 * The boxes' buttons answer through `answer`. An editor that cannot be built shows the message
 * pane instead; the last message is also kept (the stand-in of an editor without pages draws it)
 * and logged.
 *
 * It reaches the control tree, the colours, the preferences and the script reader only through
 * the view manager that owns it.
 *
 * Thread contract: UI thread only.
 */
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class KT_View_IModalMessageBox;
class KT_ViewControl;
class KT_ViewMan;

class KT_MessageBoxes {
public:
    explicit KT_MessageBoxes(KT_ViewMan& owner);
    ~KT_MessageBoxes();
    KT_MessageBoxes(const KT_MessageBoxes&) = delete;
    KT_MessageBoxes& operator=(const KT_MessageBoxes&) = delete;

    // ---- the queue ----
    /** Appends a box to the queue (null is ignored). */
    void showModal(std::unique_ptr<KT_View_IModalMessageBox> box);
    /** A one-button box with the title and text (also kept as the last message and logged). */
    void showBox(const char* title, const char* text);
    /** The audio side reset the base latency: the notice is queued and the preference
     *  "AudioPrefs"/"BaseLatencyBuffer16" becomes "YES". */
    void reportBaseLatencyEmergency();
    /** Shows `box` now when no box is up and it can bind its controls (`init`); true when it was
     *  shown (and kept as the current box), false when it was not (the box is left to the
     *  caller). */
    bool showAtOnce(std::unique_ptr<KT_View_IModalMessageBox>& box);
    /** The box shown now, or null. */
    KT_View_IModalMessageBox* getCurrent() const { return mCurrent.get(); }
    size_t getQueuedCount() const { return mQueue.size(); }
    /** The boxes' button commands: 'mmCC' confirms, 'mmAC' aborts, 'mmDC' disagrees, each
     *  followed by the box's `close`; false (nothing done) without a box or for another code. */
    bool answer(uint32_t code);
    /** One tick of the queue (the timer runs it). */
    void tick();
    /** At shutdown: every box goes, unshown and unanswered, and the message pane is forgotten. */
    void clear();

    // ---- the panes ----
    /** The blocker pane "ModalMessageBlockerPane": found, or made hidden over the editor (a
     *  "Pane" of the root pane's bounds in "trans black", priority 40, not written with the
     *  skin). Null without a tree. */
    KT_ViewControl* createOverlayPane();
    /** Takes the last box's controls out of the blocker pane (deleted). */
    void removeModalBoxPane();
    /** Adds "defaultBackground", "defaultBorder" and "defaultText" when the skin has not. */
    void ensureDefaultColours();
    /** Tells the user that the skin cannot be read: logged and kept; the stand-in of an editor
     *  without pages draws it under the product's name (`showMessage` with a centre flag shows
     *  the message pane instead). */
    void showMessage(const char* text);
    /** The pane "MsgPane" with `text` ("unspecified error" for null), a support line and the
     *  product name, for an editor that cannot be built; with `centre` moved to the middle of
     *  the editor. Beside the skin's controls, never written with them. Also kept and logged. */
    void showMessage(const char* text, bool centre);
    /** The pane's product line ("Message3") once a message pane was shown, else null. */
    KT_ViewControl* getMessagePane() const { return mMessagePane; }
    const std::string& getLastMessage() const { return mLastMessage; }

private:
    KT_ViewMan& mOwner;
    std::deque<std::unique_ptr<KT_View_IModalMessageBox>> mQueue;
    std::unique_ptr<KT_View_IModalMessageBox> mCurrent;
    KT_ViewControl* mMessagePane = nullptr;
    std::string mLastMessage;
};
