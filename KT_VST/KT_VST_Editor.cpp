#include "KT_VST/KT_VST_Editor.h"

#include "KT_Editor/ViewMan/KT_EditorKeys.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_WindowsWindow.h"
#include "KT_VST/KT_VST_View_Interface.h"
#include "KT_VST/KT_VST_base.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "Projects/Zarn/Zarn_Version.h"

#include <cstring>
#include <exception>
#include <string>

namespace {

/** The program name that stands for none, and the one the editor shows for it. */
constexpr const char* kNoName = "...";
constexpr const char* kInitialName = "initialize";

/** The largest editor side the host's rectangle can hold. */
constexpr int32_t kMaxSide = INT16_MAX;

} // namespace

KT_VST_Editor::KT_VST_Editor(KT_VST_base* effect)
    : mEffect(effect)
{
}

KT_VST_Editor::~KT_VST_Editor()
{
    close();
}

bool KT_VST_Editor::getRect(KT_Vst::Rect** rect)
{
    KT_STD::debugPrint("KT_VST_Editor::getRect %d x %d", int(mRect.right), int(mRect.bottom));
    mHostRect = mRect;
    if (rect != nullptr)
        *rect = &mHostRect;
    return true;
}

bool KT_VST_Editor::open(void* parent)
{
    KT_STD::debugPrint("KT_VST_Editor::open");
    if (mOpen)
        close();
    bool opened = false;
    runGuarded("open", [&] { opened = openEditor(reinterpret_cast<uintptr_t>(parent)); });
    if (!opened)
        runGuarded("open", [this] { tearDown(); });
    return opened;
}

bool KT_VST_Editor::openEditor(unsigned long parent)
{
    if (parent == 0) {
        KT_STD::debugPrint("KT_VST_Editor::open: no host window to embed into");
        return false;
    }
    KT_AudioMan* audioMan = mEffect != nullptr ? mEffect->getAudioMan() : nullptr;
    if (audioMan == nullptr) {
        KT_STD::debugPrint("KT_VST_Editor::open: the instrument is not initialized");
        return false;
    }
    mViewInterface = std::make_unique<KT_VST_View_Interface>(mEffect, this);
    // Host threads may mark from now on: the marks were made with the view interface.
    mEffect->viewOpened(mViewInterface.get());
    mViewMan = std::make_unique<KT_ViewMan>(mViewInterface.get());

    const char* product = audioMan->getProductName();
    mViewMan->setProductFolders(product);
    if (const KT_PluginInfo* info = audioMan->getPluginInfo())
        mViewMan->setPluginInfo(*info);
    // The header names the version as the VST3 editor's does.
    mViewMan->setPluginInfo(product, Zarn_Version::kText);

    KT_STD::debugPrint("Before ViewMan->initialize()");
    KT_Rect area { 0.f, 0.f, kProposedWidth, kProposedHeight };
    if (!mViewMan->initialize(area)) {
        KT_STD::debugPrint("KT_VST_Editor::open: the view manager could not be initialized");
        return false;
    }
    KT_STD::debugPrint("After ViewMan->initialize()");
    // The area comes back as the window's size in pixels: the skin's size times the GUI scale.
    const float scaledWidth = area.w;
    const float scaledHeight = area.h;
    if (!(scaledWidth >= 1.f && scaledHeight >= 1.f && scaledWidth <= float(kMaxSide)
            && scaledHeight <= float(kMaxSide))) {
        KT_STD::debugPrint("KT_VST_Editor::open: no usable editor size (%f x %f)",
            double(scaledWidth), double(scaledHeight));
        return false;
    }
    const int32_t width = int32_t(scaledWidth);
    const int32_t height = int32_t(scaledHeight);
    mRect.right = int16_t(mRect.left + width);
    mRect.bottom = int16_t(mRect.top + height);

    KT_STD::debugPrint("NEW WINDOW");
    mWindow = KT_WindowsWindow::create(width, height, mViewMan.get(), parent);
    if (mWindow == nullptr) {
        KT_STD::debugPrint("KT_VST_Editor::open: no editor window");
        return false;
    }
    KT_STD::debugPrint("created.");

    // The fresh list knows no preset yet.
    namePresetFromProgram();
    sizeWindow(width, height);
    KT_STD::debugPrint("/ KT_VST_Editor::open");
    mOpen = true;
    // The first idle call ticks at once.
    mLastTick = std::chrono::steady_clock::now() - kTickInterval;
    return true;
}

void KT_VST_Editor::close()
{
    if (!mOpen)
        return;
    runGuarded("close", [this] { tearDown(); });
    KT_STD::debugPrint("closed editor.");
}

void KT_VST_Editor::tearDown()
{
    mOpen = false;
    // No host thread reaches the view interface from here on.
    if (mViewInterface != nullptr && mEffect != nullptr)
        mEffect->viewClosing(mViewInterface.get());
    if (mViewInterface != nullptr)
        mViewInterface->clearModulePresetLists();
    // The window hands the view manager's context back before either goes.
    mWindow.reset();
    if (mViewMan != nullptr) {
        // Controls deleted by the shutdown find no row of the view interface to leave.
        if (mViewInterface != nullptr)
            mViewInterface->releaseConnections();
        mViewMan->shutdown();
        mViewMan.reset();
    }
    mViewInterface.reset();
}

void KT_VST_Editor::idle()
{
    if (!mOpen)
        return;
    runGuarded("idle", [this] {
        if (mWindow != nullptr)
            mWindow->processEvents();
        const auto now = std::chrono::steady_clock::now();
        if (now - mLastTick >= kTickInterval) {
            mLastTick = now;
            tick();
        }
    });
}

void KT_VST_Editor::namePresetFromProgram()
{
    mStatesNamed = mEffect->statesSet();
    char name[KT_VST_base::kProgramNameRoom];
    mEffect->copyProgramName(name, sizeof name);
    if (std::strcmp(name, kNoName) == 0)
        std::strcpy(name, kInitialName);
    // The program's name (from a state chunk or the host) names the preset, the state's preset
    // file when it is that file's name.
    mViewInterface->externSetPresetName(name);
}

void KT_VST_Editor::tick()
{
    ++mTicks;
    // A state the host set while the editor is open (a project reloaded, an undo of the host's)
    // names its preset as an opening editor would.
    if (mViewInterface != nullptr && mEffect != nullptr && mEffect->statesSet() != mStatesNamed)
        namePresetFromProgram();
    if (mViewMan != nullptr)
        mViewMan->onTimer();
}

int32_t KT_VST_Editor::keyCodeFor(int32_t character, int32_t virtualKey)
{
    // Virtual key 0 (and any beyond the host's table) is a plain character key.
    if (virtualKey < 1 || virtualKey > 57)
        return character;
    // Delete is the one key the editor takes that the shared table leaves out.
    return virtualKey == 22 ? 8 : KT_editorKeyForVirtualKey(virtualKey);
}

int32_t KT_VST_Editor::onKeyDown(int32_t character, int32_t virtualKey, int32_t modifiers)
{
    const int32_t code = keyCodeFor(character, virtualKey);
    bool taken = false;
    if (code != 0)
        runGuarded("key", [&] { taken = handleKeyEvent(code); });
    if (taken) {
        KT_STD::debugPrint("key handled by k-vz plugin");
        return 1;
    }
    KT_STD::debugPrint("k-vz plugin doesn't use key, returns false (VST) or jumps to default key "
                       "handler (WindowProc)");
    return 0;
}

bool KT_VST_Editor::handleKeyEvent(int32_t code)
{
    if (mViewMan == nullptr)
        return false;
    KT_STD::debugPrint("KT_VST_Editor::handleKeyEvent %d", int(code));
    return mViewMan->eventRouter().handleKeyEvent(code, 0);
}

bool KT_VST_Editor::onWheel(float distance)
{
    if (mViewMan == nullptr)
        return false;
    runGuarded("wheel", [&] {
        int x = 0;
        int y = 0;
        if (mWindow == nullptr || !mWindow->getPointerInWindow(x, y)) {
            x = 0;
            y = 0;
        }
        // One step, whatever the distance, as a wheel event of the window is.
        const int32_t delta = distance > 0.f ? 1 : distance < 0.f ? -1 : 0;
        if (delta != 0)
            mViewMan->eventRouter().handleMouseWheel(KT_Point { float(x), float(y) }, 0, delta);
    });
    return true;
}

bool KT_VST_Editor::hostCanSizeWindow()
{
    char capability[] = "sizeWindow";
    return mEffect != nullptr && mEffect->callHost(KT_Vst::kHostCanDo, 0, 0, capability) == 1;
}

void KT_VST_Editor::sizeWindow(int32_t width, int32_t height)
{
    if (width < 1 || height < 1 || width > kMaxSide - mRect.left || height > kMaxSide - mRect.top) {
        KT_STD::debugPrint("KT_VST_Editor::sizeWindow %d x %d refused", int(width), int(height));
        return;
    }
    mRect.right = int16_t(mRect.left + width);
    mRect.bottom = int16_t(mRect.top + height);
    if (mViewMan != nullptr)
        mViewMan->requestFullRedraw();
    if (hostCanSizeWindow()) {
        // The host's window is the host's: it resizes it, and ours follows when it agreed.
        if (mEffect->callHost(KT_Vst::kHostSizeWindow, width, height) == 1 && mWindow != nullptr)
            mWindow->setSize(width, height);
    } else if (mWindow != nullptr) {
        mWindow->setSize(width, height);
    }
}

void* KT_VST_Editor::getWindowHandle() const
{
    return mWindow != nullptr ? reinterpret_cast<void*>(uintptr_t(mWindow->windowId())) : nullptr;
}

template <class Work> bool KT_VST_Editor::runGuarded(const char* what, Work&& work)
{
    // The host called in: an exception would unwind through the host.
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        KT_STD::debugPrint("KT_VST_Editor: the editor's %s call failed: %s", what, e.what());
    } catch (const char* message) {
        KT_STD::debugPrint("KT_VST_Editor: the editor's %s call failed: %s", what, message);
    } catch (...) {
        KT_STD::debugPrint("KT_VST_Editor: the editor's %s call failed", what);
    }
    return false;
}
