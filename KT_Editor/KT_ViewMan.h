#pragma once
/**
 * The editor's view manager, as far as the editor window needs it today: it owns the window's
 * drawing context, is ticked every 25 ms, applies what host threads marked since the last tick,
 * and redraws the whole view (its background, the product name and version). The control tree,
 * the skin reader and the event routing to controls come with the full view manager; until then
 * the events are taken and answered as "not handled".
 *
 * Thread contract: UI thread only (the thread that opened the editor), except
 * `requestFullRedraw`, which any thread may call (an atomic mark the tick applies).
 */
#include "KT_View/KT_Rect.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class KT_AGG_Context;
class KT_GuiObject;
class KT_View_Interface;

class KT_ViewMan {
public:
    /** The folders the editor reads from, by their path kinds. */
    enum FolderKind : int32_t { kScripts = 3, kImages = 4, kFonts = 5 };

    explicit KT_ViewMan(KT_View_Interface* viewInterface);
    virtual ~KT_ViewMan();
    KT_ViewMan(const KT_ViewMan&) = delete;
    KT_ViewMan& operator=(const KT_ViewMan&) = delete;

    /** What the window shows as the product: its name and version text. */
    void setPluginInfo(const char* productName, const char* versionText);
    void setFolder(FolderKind kind, const char* path);
    const std::string& getFolder(FolderKind kind) const;

    /** The editor's size in view units, until a skin gives one (1200 x 670 by default). */
    void setEditorSize(float width, float height);
    /** Builds the editor for the proposed area; answers the editor's size in `area` (w, h). */
    virtual bool initialize(KT_Rect& area);
    /** Sets the GUI scale (1 = one view unit a pixel); resizes the window context. */
    void setScale(float scale);
    float getScale() const { return mScale; }
    /** Releases what the editor holds before the view manager is deleted. */
    virtual void shutdown();

    /** The window context (owned); null before `initialize`. */
    KT_AGG_Context* getContext() const { return mContext.get(); }
    /** The root view's bounds, in view units: what a window repaint copies. */
    KT_Rect getRootViewBounds() const { return mRootBounds; }

    /** The 25 ms tick: applies marks, runs a pending repaint countdown and redraws. */
    virtual void onTimer();
    /** Draws everything into the context now (the tick does it when something changed). */
    void redrawAll();
    /** Any thread: the next tick redraws everything. */
    void requestFullRedraw() { mFullRedraw.store(true, std::memory_order_release); }
    /** Any thread: the next tick re-reads every parameter through the view interface. */
    void requestParameterRefresh() { mParameterRefresh.store(true, std::memory_order_release); }

    /** Set to 10 by the window's expose; at 1 the tick copies the whole view to the window. */
    int32_t mRepaintCountdown = 0;

    // Events from the window, in window pixels with the editor's modifier bits. The answers say
    // whether the event was taken (mouse down: whether the pointer is to be captured).
    virtual bool handleMouseDown(const KT_Point& p, uint32_t modifiers);
    virtual void handleDoubleClick(const KT_Point& p, uint32_t modifiers);
    virtual void handleMouseDrag(const KT_Point& p);
    virtual void handleMouseUp(const KT_Point& p);
    virtual void handleMouseWheel(const KT_Point& p, uint32_t modifiers, int32_t delta);
    virtual bool handleKeyEvent(int32_t keyCode, uint32_t modifiers);
    /** The last key code `handleKeyEvent` received (0 before any). */
    int32_t lastKeyCode() const { return mLastKeyCode; }

    KT_View_Interface* getViewInterface() const { return mViewInterface; }
    /** How many full redraws the tick has drawn. */
    int64_t redrawCount() const { return mRedrawCount; }

    // ---- Services the view interface calls (KT_ViewManServices.cpp). UI thread. ----------------
    /** A running id for each new GUI object of this editor (1, 2, ...). */
    int32_t getNextObjectId() { return ++mLastObjectId; }
    /** The modulation display is brought up to date on the next tick. */
    void scheduleModulatorActivityUpdate();
    bool isModulatorActivityUpdatePending() const { return mModulatorActivityPending; }
    /** The value the LED shows. */
    void setLedValue(float value);
    float getLedValue() const { return mLedValue; }
    /** Highlights the controls named `name` (a page is shown by its "#page<n>" name). */
    void highlightByName(const char* name);
    const std::string& getHighlightedName() const { return mHighlightedName; }
    /** Ends the MIDI-learn selection of the editor. */
    void clearMidiLearnGroup();
    /** The root control of the control tree; null until the tree is built. */
    KT_GuiObject* getRootControl() const { return mRootControl; }
    void setRootControl(KT_GuiObject* root) { mRootControl = root; }
    /** The preset-name display reads the current preset name again on the next tick. */
    void refreshPresetNameDisplay();
    bool isPresetNameRefreshPending() const { return mPresetNameRefreshPending; }

protected:
    /** Draws the whole view into the context (background, name, version). */
    virtual void drawAll();

    KT_View_Interface* mViewInterface;
    std::unique_ptr<KT_AGG_Context> mContext;
    KT_Rect mRootBounds { 0.f, 0.f, 1200.f, 670.f };
    float mScale = 1.f;
    std::string mProductName = "Zarn";
    std::string mVersionText;
    std::string mFolders[3];
    std::atomic<bool> mFullRedraw { true };
    std::atomic<bool> mParameterRefresh { false };
    int32_t mLastKeyCode = 0;
    int64_t mRedrawCount = 0;
    // Services of the view interface (KT_ViewManServices.cpp).
    int32_t mLastObjectId = 0;
    bool mModulatorActivityPending = false;
    float mLedValue = 0.f;
    std::string mHighlightedName;
    KT_GuiObject* mRootControl = nullptr;
    bool mPresetNameRefreshPending = false;
};
