#pragma once
/**
 * `KT_ControlEvents`: what a control answers when the view manager routes the mouse, the wheel
 * and the keys to it. A control that takes input derives from `KT_ViewControl` and from this
 * class; the view manager finds it by a cast, and a control without it takes nothing.
 *
 * Points are in view units. The `handle...` operations are the wrappers the view manager calls
 * for a gesture (the control base will open the edit gesture and its undo record there before
 * the control's own handler runs); `keyDown` is the control's own key handler, which the wrapper
 * and the keyboard focus reach. Every default takes nothing.
 *
 * Thread contract: UI thread only.
 */
#include "KT_View/KT_Rect.h"

#include <cstdint>

class KT_ControlEvents {
public:
    virtual ~KT_ControlEvents() = default;

    /** A button went down on the control; true when it wants the drags and the release. */
    virtual bool handleMouseDown(const KT_Point& point, uint32_t modifiers) { return false; }
    virtual void handleMouseDrag(const KT_Point& point, uint32_t modifiers) { }
    virtual void handleMouseUp(const KT_Point& point, uint32_t modifiers) { }
    virtual void handleDoubleClick(const KT_Point& point, uint32_t modifiers) { }
    /** The key wrapper for the tracked control; true when the key was taken. */
    virtual bool handleKeyDown(int32_t key, uint32_t modifiers) { return keyDown(key, modifiers); }
    /** The control's own key handler; true when the key was taken. */
    virtual bool keyDown(int32_t key, uint32_t modifiers) { return false; }

    /** One wheel step (delta ±1 and more) while the pointer is over the control. */
    virtual void mouseWheel(int32_t delta, uint32_t modifiers) { }
    /** A wheel gesture begins on the control, and ends (pointer gone, button, hover, timeout). */
    virtual void beginWheel() { }
    virtual void endWheel() { }
    /** Whether a run of wheel steps forms one gesture with one undo record. */
    virtual bool wantsWheelUndo() const { return false; }

    /** The pointer entered the control without a button; true when it follows the hover. */
    virtual bool mouseEnter(const KT_Point& point) { return false; }
    virtual void mouseHover(const KT_Point& point) { }
    virtual void mouseLeave() { }

    /** The control became the tracked control (mouse down or keyboard navigation). */
    virtual void becameTracked() { }
    /** The control was selected in edit mode. */
    virtual void becameSelected() { }

protected:
    KT_ControlEvents() = default;
    KT_ControlEvents(const KT_ControlEvents&) = default;
    KT_ControlEvents& operator=(const KT_ControlEvents&) = default;
};
