#include "KT_VST3/KT_VST3_ViewInterface.h"

#include "KT_Editor/ViewMan/KT_EditorKeys.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_WindowsWindow.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_VST3/KT_VST3_Processor.h"
#include "KT_VST3/KT_Vst3Parameter.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "Projects/Zarn/Zarn_Version.h"

#include <cstring>
#include <exception>
#include <string>

using namespace KT_Vst3;

namespace {

// The host's key modifier flags.
constexpr int16_t kShiftKey = 1 << 0;
constexpr int16_t kAlternateKey = 1 << 1;
constexpr int16_t kCommandKey = 1 << 2;
constexpr int16_t kControlKey = 1 << 3;
} // namespace

// The run loop calls back through objects of its own kind; they only forward to the view.
class KT_VST3_ViewInterface::EventHandler : public IEventHandler {
public:
    explicit EventHandler(KT_VST3_ViewInterface& view)
        : mView(view)
    {
    }
    tresult queryInterface(const TUID iid, void** object) override
    {
        if (object == nullptr)
            return kInvalidArgument;
        if (kIID_FUnknown.matches(iid) || kIID_IEventHandler.matches(iid)) {
            *object = this;
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    // Owned by the view, which outlives its registration: the count is not what frees it.
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    void onFDIsSet(FileDescriptor) override { mView.onEvents(); }

private:
    KT_VST3_ViewInterface& mView;
};

class KT_VST3_ViewInterface::TimerHandler : public ITimerHandler {
public:
    explicit TimerHandler(KT_VST3_ViewInterface& view)
        : mView(view)
    {
    }
    tresult queryInterface(const TUID iid, void** object) override
    {
        if (object == nullptr)
            return kInvalidArgument;
        if (kIID_FUnknown.matches(iid) || kIID_ITimerHandler.matches(iid)) {
            *object = this;
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    void onTimer() override { mView.onTick(); }

private:
    KT_VST3_ViewInterface& mView;
};

KT_VST3_ViewInterface::KT_VST3_ViewInterface(KT_VST3_Processor* processor)
    : mProcessor(processor)
{
    // The marks live as long as the view, so host threads may mark at any time it exists.
    if (KT_AudioMan* audioMan = getAudioMan())
        prepareParameterMarks(audioMan->getNumAllParameters());
}

KT_VST3_ViewInterface::~KT_VST3_ViewInterface()
{
    removed();
    if (mProcessor != nullptr)
        mProcessor->viewGone(this);
    if (mPlugFrame != nullptr)
        mPlugFrame->release();
    mPlugFrame = nullptr;
}

tresult KT_VST3_ViewInterface::queryInterface(const TUID iid, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;
    if (kIID_FUnknown.matches(iid) || kIID_IPlugView.matches(iid)) {
        *object = static_cast<IPlugView*>(this);
        addRef();
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

uint32_t KT_VST3_ViewInterface::addRef()
{
    return ++mRefCount;
}

uint32_t KT_VST3_ViewInterface::release()
{
    uint32_t count = mRefCount.load();
    // A release past zero is the caller's fault; it must not free the view twice.
    while (count > 0 && !mRefCount.compare_exchange_weak(count, count - 1)) { }
    if (count == 0) {
        KT_STD::debugPrint("Assert failed: __funknownRefCount > 0");
        return 0;
    }
    if (count == 1)
        delete this;
    return count - 1;
}

tresult KT_VST3_ViewInterface::isPlatformTypeSupported(FIDString type)
{
    return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue
                                                                                    : kResultFalse;
}

tresult KT_VST3_ViewInterface::attached(void* parent, FIDString type)
{
    // Nothing may escape into the host: a failure while building the editor leaves no editor.
    try {
        return attachEditor(parent, type);
    } catch (const std::exception& e) {
        KT_STD::debugPrint("KT_VST3_ViewInterface::attached failed: %s", e.what());
    } catch (const char* message) {
        KT_STD::debugPrint("KT_VST3_ViewInterface::attached failed: %s", message);
    } catch (...) {
        KT_STD::debugPrint("KT_VST3_ViewInterface::attached failed");
    }
    tearDown();
    return kResultFalse;
}

tresult KT_VST3_ViewInterface::attachEditor(void* parent, FIDString type)
{
    if (mAttached) {
        KT_STD::debugPrint("KT_VST3_ViewInterface::attached: already attached");
        return kResultFalse;
    }
    if (parent == nullptr || (type != nullptr && isPlatformTypeSupported(type) != kResultTrue)) {
        KT_STD::debugPrint("KT_VST3_ViewInterface::attached: no X11 window to embed into");
        return kResultFalse;
    }
    KT_AudioMan* audioMan = getAudioMan();
    if (audioMan == nullptr) {
        KT_STD::debugPrint("KT_VST3_ViewInterface::attached: the instrument is not initialized");
        return kResultFalse;
    }
    // The editor has no loop of its own: without the host's run loop it could never draw.
    IRunLoop* runLoop = nullptr;
    if (mPlugFrame == nullptr
        || mPlugFrame->queryInterface(kIID_IRunLoop.data(), reinterpret_cast<void**>(&runLoop))
            != kResultOk
        || runLoop == nullptr) {
        KT_STD::debugPrint(
            "KT_VST3_ViewInterface::attached: the host's frame offers no run loop; no editor");
        return kResultFalse;
    }
    mRunLoop = runLoop;
    mAttached = true;

    mOwnedViewMan = std::make_unique<KT_ViewMan>(this);
    const char* product = audioMan->getProductName();
    if (const KT_PluginInfo* info = audioMan->getPluginInfo())
        mOwnedViewMan->setPluginInfo(*info);
    mOwnedViewMan->setPluginInfo(product, Zarn_Version::kText);
    mOwnedViewMan->setProductFolders(product);
    KT_Rect area { 0.f, 0.f, 1300.f, 770.f };
    // The area comes back as the window's size in pixels: the skin's size times the GUI scale.
    mOwnedViewMan->initialize(area);
    const int32_t width = int32_t(area.w);
    const int32_t height = int32_t(area.h);

    mWindow = KT_WindowsWindow::create(
        width, height, mOwnedViewMan.get(), reinterpret_cast<uintptr_t>(parent));
    if (mWindow == nullptr) {
        KT_STD::debugPrint("KT_VST3_ViewInterface::attached: no editor window");
        tearDown();
        return kResultFalse;
    }
    // The editor's size is that of its skin; a failed attach keeps the size it had.
    mViewRect = { 0.f, 0.f, float(width), float(height) };
    mEventHandler = std::make_unique<EventHandler>(*this);
    mTimerHandler = std::make_unique<TimerHandler>(*this);
    const bool events
        = mRunLoop->registerEventHandler(mEventHandler.get(), mWindow->fileDescriptor())
        == kResultOk;
    const bool timer = mRunLoop->registerTimer(mTimerHandler.get(), kTimerMs) == kResultOk;
    mHandlersRegistered = true;
    if (!events || !timer) {
        KT_STD::debugPrint("KT_VST3_ViewInterface::attached: the run loop refused a handler");
        tearDown();
        return kResultFalse;
    }
    presentPresetChanged();
    // The editor's size is its own: the host hears of it.
    resizeView(width, height);
    mOwnedViewMan->redrawAll();
    return kResultOk;
}

tresult KT_VST3_ViewInterface::removed()
{
    if (!mAttached && mOwnedViewMan == nullptr && mWindow == nullptr)
        return kResultOk;
    KT_STD::debugPrint("KT_VST3_ViewInterface::removed (win)");
    tearDown();
    return kResultOk;
}

void KT_VST3_ViewInterface::tearDown()
{
    mAttached = false;
    if (mRunLoop != nullptr) {
        if (mHandlersRegistered) {
            mRunLoop->unregisterEventHandler(mEventHandler.get());
            mRunLoop->unregisterTimer(mTimerHandler.get());
        }
        mRunLoop->release();
    }
    mRunLoop = nullptr;
    mHandlersRegistered = false;
    mWindow.reset();
    mEventHandler.reset();
    mTimerHandler.reset();
    if (mOwnedViewMan != nullptr) {
        releaseConnections();
        mOwnedViewMan->shutdown();
        mOwnedViewMan.reset();
    }
}

tresult KT_VST3_ViewInterface::onWheel(float)
{
    return kResultOk;
}

int32_t KT_VST3_ViewInterface::characterForKey(int16_t keyCode)
{
    // The host's ASCII key codes start at 128 for '0'.
    if (keyCode >= 128)
        return keyCode - 80;
    return keyCode == 7 ? 32 : KT_editorKeyForVirtualKey(keyCode); // 7: space
}

uint32_t KT_VST3_ViewInterface::modifiersForKey(int16_t modifiers)
{
    uint32_t bits = 0;
    if ((modifiers & kShiftKey) != 0)
        bits |= 1;
    if ((modifiers & kControlKey) != 0)
        bits |= 2;
    if ((modifiers & kAlternateKey) != 0)
        bits |= 4;
    if ((modifiers & kCommandKey) != 0)
        bits |= 8;
    return bits;
}

tresult KT_VST3_ViewInterface::onKeyDown(char16_t, int16_t keyCode, int16_t modifiers)
{
    bool taken = false;
    runGuarded("key", [&] {
        if (mOwnedViewMan != nullptr)
            taken = mOwnedViewMan->eventRouter().handleKeyEvent(
                characterForKey(keyCode), modifiersForKey(modifiers));
    });
    return taken ? kResultTrue : kResultFalse;
}

tresult KT_VST3_ViewInterface::onKeyUp(char16_t, int16_t, int16_t)
{
    return kResultOk;
}

tresult KT_VST3_ViewInterface::getSize(ViewRect* size)
{
    KT_STD::debugPrint("tresult PLUGIN_API KT_VST3_ViewInterface::getSize(ViewRect* Rect)");
    if (size == nullptr)
        return kInvalidArgument;
    size->left = int32_t(mViewRect.x);
    size->top = int32_t(mViewRect.y);
    size->right = int32_t(mViewRect.x + mViewRect.w);
    size->bottom = int32_t(mViewRect.y + mViewRect.h);
    return kResultOk;
}

tresult KT_VST3_ViewInterface::onSize(ViewRect* newSize)
{
    if (newSize == nullptr)
        return kInvalidArgument;
    KT_STD::debugPrint("onSize. %d %d %d %d", int(newSize->left), int(newSize->right),
        int(newSize->top), int(newSize->bottom));
    mViewRect = { float(newSize->left), float(newSize->top), float(newSize->right - newSize->left),
        float(newSize->bottom - newSize->top) };
    setWindowSize(int32_t(mViewRect.w), int32_t(mViewRect.h));
    return kResultOk;
}

tresult KT_VST3_ViewInterface::onFocus(TBool)
{
    return kResultOk;
}

tresult KT_VST3_ViewInterface::setFrame(IPlugFrame* frame)
{
    if (frame == mPlugFrame)
        return kResultOk;
    if (frame != nullptr)
        frame->addRef();
    if (mPlugFrame != nullptr)
        mPlugFrame->release();
    mPlugFrame = frame;
    return kResultOk;
}

tresult KT_VST3_ViewInterface::canResize()
{
    return kResultFalse;
}

tresult KT_VST3_ViewInterface::checkSizeConstraint(ViewRect*)
{
    return kResultOk;
}

void KT_VST3_ViewInterface::setWindowSize(int32_t width, int32_t height)
{
    if (mWindow != nullptr && width > 0 && height > 0)
        mWindow->setSize(width, height);
}

KT_AudioMan* KT_VST3_ViewInterface::getAudioMan()
{
    return mProcessor != nullptr ? mProcessor->getAudioMan() : nullptr;
}

void KT_VST3_ViewInterface::resizeView(int32_t width, int32_t height)
{
    if (mPlugFrame != nullptr) {
        ViewRect rect { 0, 0, width, height };
        mPlugFrame->resizeView(this, &rect);
    }
    setWindowSize(width, height);
}

void KT_VST3_ViewInterface::tellHostFromEditor(
    int32_t index, const ::ParameterInfo& record, const void* value, uint32_t dataBytes)
{
    if (mProcessor != nullptr && !KT_isComplexType(record.type))
        mProcessor->editFromView(index, KT_VST3_Processor::EditStep::kPerform);
}

void KT_VST3_ViewInterface::setParameterFromEngine(int32_t index, const void* value, bool published)
{
    // Controls follow only while the editor is open.
    if (mAttached)
        KT_Base_View_Interface::setParameterFromEngine(index, value, published);
}

void KT_VST3_ViewInterface::setParameterEditState(int32_t index, bool begin)
{
    if (mProcessor != nullptr)
        mProcessor->editFromView(
            index, begin ? KT_VST3_Processor::EditStep::kBegin : KT_VST3_Processor::EditStep::kEnd);
}

void* KT_VST3_ViewInterface::getWindowHandle()
{
    return mWindow != nullptr ? reinterpret_cast<void*>(uintptr_t(mWindow->windowId())) : nullptr;
}

void KT_VST3_ViewInterface::nativePresetChanged(const char*)
{
    KT_STD::debugPrint("KT_VST3_ViewInterface::nativePresetChanged");
    presentPresetChanged();
}

void KT_VST3_ViewInterface::presentPresetChanged()
{
    // The file name the state carries makes the preset list's current preset: a project brings
    // back the preset it was saved with, and the list its folders from the same state.
    ModulePresetList* list = findModulePresetList(kDefaultPresetsModuleName);
    const std::string stored = getStoredPresetFile();
    if (list != nullptr && stored.size() >= 5) {
        // The name ends at the first dot after its first character; the suffix runs to the next
        // dot.
        std::string name;
        std::string suffix;
        splitPresetFileName(stored, 1, name, suffix);
        KT_STD::debugPrint(
            "KT_VST3_ViewInterface::presentPresetChanged %s %s", name.c_str(), suffix.c_str());
        list->setCurrentPreset(name, suffix);
    }
    if (mOwnedViewMan != nullptr) {
        // The controls whose values the preset changed are drawn again, not the whole editor.
        mOwnedViewMan->requestChangedParameterRefresh();
        mOwnedViewMan->refreshPresetNameDisplay();
    }
}

void KT_VST3_ViewInterface::setStateInfo(const char* data, int32_t size, const char* moduleName)
{
    KT_STD::debugPrint("KT_VST3_ViewInterface::setStateInfo called! inModuleName %s",
        moduleName != nullptr ? moduleName : "");
    KT_AudioMan* audioMan = getAudioMan();
    if (audioMan == nullptr || data == nullptr || size <= 0)
        return;
    setIgnorePresetNotification(true);
    audioMan->setStateInfo(data, size, 0);
    markAllParametersChanged();
}

void KT_VST3_ViewInterface::processorGone()
{
    tearDown();
    mProcessor = nullptr;
}

void KT_VST3_ViewInterface::onEvents()
{
    runGuarded("event", [this] {
        if (mWindow != nullptr)
            mWindow->processEvents();
    });
}

void KT_VST3_ViewInterface::onTick()
{
    runGuarded("timer", [this] {
        if (mWindow != nullptr)
            mWindow->processEvents();
        if (mOwnedViewMan != nullptr)
            mOwnedViewMan->onTimer();
    });
}

template <class Work> void KT_VST3_ViewInterface::runGuarded(const char* what, Work&& work)
{
    // The host's run loop calls here: an exception would unwind through the host.
    try {
        work();
    } catch (const std::exception& e) {
        KT_STD::debugPrint(
            "KT_VST3_ViewInterface: the editor's %s call failed: %s", what, e.what());
    } catch (const char* message) {
        KT_STD::debugPrint("KT_VST3_ViewInterface: the editor's %s call failed: %s", what, message);
    } catch (...) {
        KT_STD::debugPrint("KT_VST3_ViewInterface: the editor's %s call failed", what);
    }
}
