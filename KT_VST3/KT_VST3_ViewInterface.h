#pragma once
/**
 * The VST3 editor view: the host's `IPlugView` and the editor's view interface in one object.
 * `attached` builds the view manager and our X11 child window inside the host's window and
 * hooks them to the host's run loop (an event handler on our X connection, a 25 ms timer);
 * `removed` undoes all of it, so a host may open and close the editor as often as it likes.
 *
 * Thread contract: the `IPlugView` calls, the view-interface calls and everything the run loop
 * calls back run on the host's UI thread. `addRef`/`release` count atomically. Host threads
 * that change parameters or state (automation, the audio thread, state loads) only mark the
 * change through the view interface's `markParameterChanged`/`markAllParametersChanged` (atomics);
 * the editor's tick applies the marks, so no thread ever waits for the editor.
 */
#include "KT_Editor/Interface/KT_Base_View_Interface.h"
#include "KT_VST3/common/KT_Vst3Abi.h"
#include "KT_View/KT_Rect.h"

#include <atomic>
#include <cstdint>
#include <memory>

class KT_VST3_Processor;
class KT_ViewMan;
class KT_WindowsWindow;

class KT_VST3_ViewInterface : public KT_Vst3::IPlugView, public KT_Base_View_Interface {
public:
    /** The editor's size until it is attached (and when nothing else is known). */
    static constexpr int32_t kDefaultWidth = 1200;
    static constexpr int32_t kDefaultHeight = 670;
    /** The editor's tick. */
    static constexpr uint64_t kTimerMs = 25;

    explicit KT_VST3_ViewInterface(KT_VST3_Processor* processor);
    ~KT_VST3_ViewInterface() override;
    KT_VST3_ViewInterface(const KT_VST3_ViewInterface&) = delete;
    KT_VST3_ViewInterface& operator=(const KT_VST3_ViewInterface&) = delete;

    // ---- FUnknown ---------------------------------------------------------------------------
    KT_Vst3::tresult queryInterface(const KT_Vst3::TUID iid, void** object) override;
    uint32_t addRef() override;
    uint32_t release() override;

    // ---- IPlugView: UI thread ---------------------------------------------------------------
    KT_Vst3::tresult isPlatformTypeSupported(KT_Vst3::FIDString type) override;
    KT_Vst3::tresult attached(void* parent, KT_Vst3::FIDString type) override;
    KT_Vst3::tresult removed() override;
    KT_Vst3::tresult onWheel(float distance) override;
    KT_Vst3::tresult onKeyDown(char16_t key, int16_t keyCode, int16_t modifiers) override;
    KT_Vst3::tresult onKeyUp(char16_t key, int16_t keyCode, int16_t modifiers) override;
    KT_Vst3::tresult getSize(KT_Vst3::ViewRect* size) override;
    KT_Vst3::tresult onSize(KT_Vst3::ViewRect* newSize) override;
    KT_Vst3::tresult onFocus(KT_Vst3::TBool state) override;
    KT_Vst3::tresult setFrame(KT_Vst3::IPlugFrame* frame) override;
    KT_Vst3::tresult canResize() override;
    KT_Vst3::tresult checkSizeConstraint(KT_Vst3::ViewRect* rect) override;
    void setWindowSize(int32_t width, int32_t height);

    // ---- the view interface: UI thread ------------------------------------------------------
    KT_AudioMan* getAudioMan() override;
    void resizeView(int32_t width, int32_t height) override;
    /** Controls follow only while the editor is attached. */
    void setParameterFromEngine(int32_t index, const void* value, bool published) override;
    void setParameterEditState(int32_t index, bool begin) override;
    void* getWindowHandle() override;
    void nativePresetChanged(const char* name) override;
    void presentPresetChanged() override;
    void setStateInfo(const char* data, int32_t size, const char* moduleName) override;

    /** The processor is going away: the view no longer reaches it. UI thread. */
    void processorGone();

    /** The character the view manager gets for a host key code (0 for none). */
    static int32_t characterForKey(int16_t keyCode);
    /** The editor's modifier bits for the host's modifier flags. */
    static uint32_t modifiersForKey(int16_t modifiers);

    bool isAttached() const { return mAttached; }
    KT_ViewMan* ownedViewMan() const { return mOwnedViewMan.get(); }

protected:
    /** A plain value's change from the editor goes to the host as `performEdit` (through the
     *  processor, which tells only automatable parameters); data has no host parameter. */
    void tellHostFromEditor(int32_t index, const ::ParameterInfo& record, const void* value,
        uint32_t dataBytes) override;

private:
    class EventHandler;
    class TimerHandler;
    /** The run loop's calls: X events waiting on our connection, and the tick. */
    void onEvents();
    void onTick();
    KT_Vst3::tresult attachEditor(void* parent, KT_Vst3::FIDString type);
    /** Runs a call of the host's run loop; an exception is logged, never passed to the host. */
    template <class Work> void runGuarded(const char* what, Work&& work);
    /** Undoes what `attached` built, in reverse order. */
    void tearDown();

    std::atomic<uint32_t> mRefCount { 1 };
    KT_VST3_Processor* mProcessor;
    KT_Vst3::IPlugFrame* mPlugFrame = nullptr;
    KT_Rect mViewRect { 0.f, 0.f, float(kDefaultWidth), float(kDefaultHeight) };
    bool mAttached = false;
    std::unique_ptr<KT_ViewMan> mOwnedViewMan;
    std::unique_ptr<KT_WindowsWindow> mWindow;
    KT_Vst3::IRunLoop* mRunLoop = nullptr;
    std::unique_ptr<EventHandler> mEventHandler;
    std::unique_ptr<TimerHandler> mTimerHandler;
    /** Set while the run loop's handlers are registered. */
    bool mHandlersRegistered = false;
};
