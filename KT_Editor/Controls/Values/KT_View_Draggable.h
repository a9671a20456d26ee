#pragma once
/**
 * `KT_View_Draggable`, skin type "Dragable" (26 x 12, name label below, placement code 23): a
 * drag source and drop target for the raw data of a data parameter, with a numbered command
 * menu.
 *
 * - A press starts an in-process drag (`KT_EventRouter::startDrag`) of the "DragData" parameter's
 *   block (its maximum is the block's size) with the "DragDrop Type" kind.
 * - A drop of that kind, from a drag running inside this process and not started here or from
 *   another program (XDND, KT_XdndDrop.h), fills a
 *   zeroed block of the parameter's size with the start of the dropped data and sends the whole
 *   block; the module checks it as it checks any block it reads.
 * - With "Commands" bound, a context click opens items 1 .. maximum (at most 63); the chosen
 *   number is sent to "Commands" and set back to 0 at the first timer tick 100 ms later.
 * - With "clickThrough", presses that start no drag reach the nearest earlier sibling under
 *   the point as a whole click.
 *
 * `sDragSource` (which draggable's data is being dragged) is shared by every editor of the
 * process and guarded by one mutex; it is compared, never followed.
 *
 * Thread contract: UI thread only (apart from the guarded `sDragSource`).
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KantilFrame/Base/KT_FunctorQueue.h"

#include <cstdint>
#include <functional>

class KT_View_Draggable : public KT_ViewControl {
public:
    enum : int32_t { kDragDataPort = 0, kCommandsPort = 1 };
    enum : int32_t { kHoverOutlineColour = 2 };
    enum : int32_t { kBackgroundGraphic = 0 };
    /** Mouse modifier bit of the secondary button. */
    static constexpr uint32_t kContext = 2;
    /** Command items are (100 + n) << 16 | this group. */
    static constexpr int32_t kCommandGroup = 5;
    static constexpr int32_t kCommandBase = 100;
    static constexpr int32_t kMaxCommands = 63;
    /** The delay before "Commands" goes back to 0. */
    static constexpr uint32_t kCommandResetMs = 100;
    /** The largest block a drop fills; a larger declared size is refused (logged). */
    static constexpr int32_t kMaxBlockBytes = 64 * 1024 * 1024;

    /** The control beneath for clicks and drags. */
    struct PassThrough {
        KT_ViewControl* target = nullptr;
        bool tracking = false;
        bool enabled = true;
    };

    KT_CONTROL_TYPE()
    /** The draggable whose data is being dragged, or null. */
    static const KT_View_Draggable* dragSource();

    /** Named "Dragable %d" by its id; on the timer. */
    KT_View_Draggable(KT_ViewMan* viewMan, const KT_Rect& bounds);
    /** Pending resets are dropped; a drag source that goes away is forgotten. */
    ~KT_View_Draggable() override;

    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    /** A "clickThrough" line turns the switch on whatever its value (skins write "YES"). */
    void setProperty(const char* name, int32_t id, const char* value) override;

    int32_t getDropType() const { return mDropType; }
    bool isClickThrough() const { return mClickThrough; }
    bool isDropHover() const { return mDropHover; }
    const PassThrough& getPassThrough() const { return mPassThrough; }
    size_t pendingResets() const { return mQueue.size(); }
    /** The clock the timer runs the queue with (milliseconds); the tick count by default. */
    void setClock(std::function<uint32_t()> clock);

    /** The "DragData" block's size: the parameter's maximum cut to a whole number; 0 without a
     *  parameter or for a maximum that is no usable size (logged). */
    int32_t dragDataSize() const;

    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    /** Lights the outline for a drag of the control's kind. Answers copy when the control would
     *  take the drop, else the click-through target's answer, else none. */
    int32_t dragOver(const KT_Point& point, uint32_t modifiers, KT_DragDropType kind) override;
    void dragLeave() override;
    void dropData(const KT_Point& point, uint32_t modifiers, KT_DragDropType kind, int32_t size,
        const void* data) override;
    bool getDragData(KT_DragDropType kind, const void*& data, int32_t& size) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    /** Runs the due resets. */
    void timer() override;
    void draw(KT_Context& context) override;

private:
    /** Sets a parameter back to 0 through the view interface. */
    struct UnsetFunctor {
        KT_View_Interface* viewInterface;
        int32_t parameter;
        void operator()() const;
    };

    bool openCommandMenu(const KT_Point& point);
    /** The pass-through target, when it is still an earlier sibling. */
    KT_ViewControl* liveTarget() const;
    /** Whether a drop of `kind` would be taken now. */
    bool takesDrop(KT_DragDropType kind) const;

    PassThrough mPassThrough;
    int32_t mDropType = 0;
    bool mClickThrough = false;
    bool mDropHover = false;
    char mCommandTexts[64][16] {};
    KT_FunctorQueue mQueue;
    std::function<uint32_t()> mClock;
};
