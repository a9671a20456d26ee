#pragma once
/**
 * `KT_VST_Editor`: the VST2 plug-in's editor. `open` builds the view interface, the view manager
 * and our X11 child window inside the window the host lends; `close` takes all of it down again,
 * so a host may open and close the editor as often as it likes.
 *
 * A VST2 plug-in has no loop of its own: the host's `kEffEditIdle` drains our window's X events
 * and, at most every 25 ms, ticks the view manager (which applies what host threads marked).
 * The editor's size comes from the view manager; when the host can resize its window
 * (`kHostCanDo` "sizeWindow") it is asked first, and our window follows when it agrees. A host's
 * own windows are never touched.
 *
 * Thread contract: UI thread only (the thread that opened the editor); no exception leaves any
 * call into the host. Host threads reach the editor only through the view interface's marks,
 * which the plug-in object publishes (`KT_VST_base::viewOpened` / `viewClosing`).
 */
#include "KT_VST/common/KT_VstAbi.h"

#include <chrono>
#include <cstdint>
#include <memory>

class KT_VST_base;
class KT_VST_View_Interface;
class KT_ViewMan;
class KT_WindowsWindow;

class KT_VST_Editor {
public:
    /** The editor's size until it is opened. */
    static constexpr int16_t kDefaultWidth = 1200;
    static constexpr int16_t kDefaultHeight = 670;
    /** The tick, and the area proposed to the view manager. */
    static constexpr std::chrono::milliseconds kTickInterval { 25 };
    static constexpr float kProposedWidth = 1300.f;
    static constexpr float kProposedHeight = 770.f;
    /** The tick count an editor starts with. */
    static constexpr int64_t kFirstTick = 100;

    explicit KT_VST_Editor(KT_VST_base* effect);
    /** Closes the editor when it is open. */
    ~KT_VST_Editor();
    KT_VST_Editor(const KT_VST_Editor&) = delete;
    KT_VST_Editor& operator=(const KT_VST_Editor&) = delete;

    /** Points `rect` at a copy of the editor's rectangle (valid until the next call). */
    bool getRect(KT_Vst::Rect** rect);
    /** Opens the editor in the host's window `parent` (an X11 window id); false, with everything
     *  undone, when it cannot. An open editor is closed first. */
    bool open(void* parent);
    void close();
    bool isOpen() const { return mOpen; }

    /** The host's idle call: our window's events, and the tick when 25 ms have passed. */
    void idle();
    /** A key from the host (`kEffEditKeyDown`): 1 when the editor took it, else 0. */
    int32_t onKeyDown(int32_t character, int32_t virtualKey, int32_t modifiers);
    int32_t onKeyUp(int32_t character, int32_t virtualKey, int32_t modifiers) { return 0; }
    /** The host's wheel, at the pointer's place in our window. */
    bool onWheel(float distance);
    /** A key code to the view manager; false without one. */
    bool handleKeyEvent(int32_t code);
    /**
     * The editor's new size: the rectangle takes it and the next tick redraws everything. A host
     * that can resize its window is asked (`kHostSizeWindow`) and our window follows when it
     * agrees; for a host that cannot, only our window is resized.
     */
    void sizeWindow(int32_t width, int32_t height);

    /** The view manager's key code of a host key (0: not one the editor uses). */
    static int32_t keyCodeFor(int32_t character, int32_t virtualKey);

    /** Our child window's X id as a handle; null while there is none. */
    void* getWindowHandle() const;
    KT_ViewMan* getViewMan() const { return mViewMan.get(); }
    KT_VST_View_Interface* getViewInterface() const { return mViewInterface.get(); }
    KT_WindowsWindow* getWindow() const { return mWindow.get(); }
    const KT_Vst::Rect& getRectangle() const { return mRect; }
    int64_t getTicks() const { return mTicks; }

private:
    bool openEditor(unsigned long parent);
    /** Undoes what `open` built, in reverse order. */
    void tearDown();
    void tick();
    /** The preset list's current preset from the program's name (and the state's file). */
    void namePresetFromProgram();
    bool hostCanSizeWindow();
    /** Runs a call from the host; an exception is logged, never passed to the host. */
    template <class Work> bool runGuarded(const char* what, Work&& work);

    KT_VST_base* mEffect;
    KT_Vst::Rect mRect { 0, 0, kDefaultHeight, kDefaultWidth };
    /** The copy the host is handed by `getRect`. */
    KT_Vst::Rect mHostRect {};
    bool mOpen = false;
    int64_t mTicks = kFirstTick;
    /** The host's state count the list's current preset was named for. */
    uint32_t mStatesNamed = 0;
    std::chrono::steady_clock::time_point mLastTick {};
    std::unique_ptr<KT_VST_View_Interface> mViewInterface;
    std::unique_ptr<KT_ViewMan> mViewMan;
    std::unique_ptr<KT_WindowsWindow> mWindow;
};
