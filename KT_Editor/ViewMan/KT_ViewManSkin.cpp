// The live skin: the edit root and the root pane that hold the skin's controls, the GUI scale and
// the graphics gamma the editor opens with, and the rebuild of the editor from another skin of
// the script list (the skin loader reads and writes the files).

#include "KT_Editor/Control/KT_BuiltInControls.h"
#include "KT_Editor/Control/KT_RootView.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ControlWalk.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kSkinAllLayers = 0xFFFFFFFFu;

/** The GUI scales by index, and the "DefaultUISize" texts that name them. */
constexpr float kSkinGuiScales[KT_ViewMan::kGuiScaleCount]
    = { 0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2.0f };
constexpr const char* kSkinGuiScaleNames[KT_ViewMan::kGuiScaleCount] = { "70%", "80%", "90%",
    "100%", "110%", "120%", "130%", "140%", "150%", "160%", "170%", "180%", "190%", "200%" };
/** "GScale" runs from -3 (70 %) to 10 (200 %); 0 leaves the choice to the preference. */
constexpr int32_t kSkinGScaleOffset = 3;

constexpr const char* kSkinGammaNames[KT_ViewMan::kGammaCount]
    = { "brighter", "bright", "neutral", "dark", "darker" };

/** Tells the controls a skin was loaded (pointer: the count of earlier editor openings). */
constexpr int32_t kSkinMsgViewInitialized = 67;

/** Whether `control` is `ancestor` or lies inside it. */
bool skinIsInside(const KT_Tree* control, const KT_Tree* ancestor)
{
    for (const KT_Tree* node = control; node != nullptr; node = node->getParent())
        if (node == ancestor)
            return true;
    return false;
}

} // namespace

// ---- edit root and root pane --------------------------------------------------------------------

KT_ViewControl* KT_ViewMan::makeEditRoot(const KT_Rect& bounds)
{
    if (mEditRoot != nullptr)
        return mEditRoot;
    // A plain pane, made by its factory: the type registry need not be filled yet.
    KT_ViewControl* pane = nullptr;
    for (int32_t i = 0; i < KT_numBuiltInControlTypes() && pane == nullptr; ++i) {
        if (std::strcmp(KT_builtInControlType(i)->name, "Pane") == 0) {
            if (KT_ControlFactory factory = KT_builtInControlFactory(i))
                pane = factory(this, bounds);
        }
    }
    if (pane == nullptr) {
        KT_STD::debugPrint("KT_ViewMan: no pane for the edit root");
        return nullptr;
    }
    pane->setName("editRootControl");
    pane->setControlFlags(0);
    if (pane->getNumColourSlots() > 0)
        pane->setColour(nullptr, 0);
    addControl(pane, nullptr);
    mEditRoot = pane;
    return pane;
}

void KT_ViewMan::clearControls()
{
    KT_ViewControl* editRoot = makeEditRoot(mRootBounds);
    if (editRoot == nullptr)
        return;
    if (mRootPane != nullptr) {
        KT_ViewControl* old = mRootPane;
        mRootPane = nullptr;
        // Nothing may point into the controls once they are gone.
        if (mPriorityControls != nullptr) {
            KT_ViewControl** list = mPriorityControls.get();
            for (int32_t i = 0; i < kPriorityCapacity && list[i] != nullptr;) {
                if (skinIsInside(list[i], old))
                    unregisterPriorityControl(list[i]);
                else
                    ++i;
            }
        }
        forgetControls(old);
        unregisterAllPreferenceListeners();
        mTimerChain = nullptr;
        mSkinLoader->forgetControls(nullptr);
        old->unlink();
        delete old;
    }
    for (KT_InfoLine& line : mInfoLines)
        line.owner = nullptr;

    const KT_Rect& area = editRoot->getBounds();
    auto* pane = new KT_RootView(this, KT_Rect { 0.f, 0.f, area.w, area.h });
    editRoot->addChildControl(pane, kSkinAllLayers, true);
    // First among the edit root's children: the edit tools draw over the skin.
    pane->moveToFirst();
    pane->setEditFlag(mEditMode);
    mRootPane = pane;
    rebuildTimerChain();
}

bool KT_ViewMan::fitToContent()
{
    if (mEditRoot == nullptr || mRootPane == nullptr)
        return false;
    KT_ViewControl* first = KT_ControlWalk::firstChildControl(mRootPane);
    if (first == nullptr)
        return false;
    KT_Rect united = first->getBounds();
    for (KT_Tree* node = first->getNextSibling(); node != nullptr; node = node->getNextSibling())
        if (auto* control = dynamic_cast<KT_ViewControl*>(node))
            united.unite(control->getBounds());
    constexpr float kLargestEditor = 16384.f;
    if (!(united.w >= 1.f && united.h >= 1.f && united.w <= kLargestEditor
            && united.h <= kLargestEditor)) {
        KT_STD::debugPrint("the skin's size %f x %f is no editor size: the editor stays %f x %f",
            double(united.w), double(united.h), double(mRootBounds.w), double(mRootBounds.h));
        return false;
    }
    const KT_Rect corner = mEditRoot->getBounds();
    first->moveBy(corner.x - united.x, corner.y - united.y, true);
    const KT_Rect fitted { corner.x, corner.y, united.w, united.h };
    mEditRoot->setBounds(fitted);
    mRootPane->setBounds(fitted);
    setEditorSize(united.w, united.h);
    // What the moves marked is drawn whole by the first tick anyway.
    for (KT_Rect& slot : mDirtyRects)
        slot = {};
    mHasDirty = false;
    return true;
}

bool KT_ViewMan::snapToGrid(const KT_Point& point, KT_Point& delta) const
{
    const auto* root = dynamic_cast<const KT_RootView*>(mRootPane);
    return root != nullptr && root->snapToGrid(point, delta);
}

// ---- scale, gamma, messages ---------------------------------------------------------------------

void KT_ViewMan::chooseGuiScale()
{
    const ParameterInfo* parameter
        = mViewInterface != nullptr ? mViewInterface->findParameter("PCore", "GScale") : nullptr;
    const void* value = parameter != nullptr && !KT_isComplexType(parameter->type)
        ? mViewInterface->getParameterValuePointer(parameter->ParamID)
        : nullptr;
    if (value == nullptr) {
        KT_STD::debugPrint("NO GUIScale on init");
        return;
    }
    const float setting = *static_cast<const float*>(value);
    if (!std::isfinite(setting)) {
        KT_STD::debugPrint("GUIScale on init: %f is no scale", double(setting));
        return;
    }
    if (setting == 0.f) {
        KT_STD::debugPrint("NO INITIAL SCALE, try to load default scale");
        const char* size = getPreferenceValue("AllViews", "DefaultUISize", 0);
        for (int32_t i = 0; size != nullptr && i < kGuiScaleCount; ++i) {
            if (std::strcmp(size, kSkinGuiScaleNames[i]) == 0) {
                setScale(kSkinGuiScales[i]);
                KT_STD::debugPrint("GUIScale on init by default ui scalse from prefs %d -> %f",
                    int(i), double(mScale));
            }
        }
        return;
    }
    // The parameter holds whole numbers from -3 to 10; anything else takes the nearest end.
    const double index = std::trunc(double(setting) + kSkinGScaleOffset);
    const int32_t clamped = int32_t(std::clamp(index, 0.0, double(kGuiScaleCount - 1)));
    if (double(clamped) != index)
        KT_STD::debugPrint("GUIScale on init: %f is outside the scales", double(setting));
    setScale(kSkinGuiScales[clamped]);
    KT_STD::debugPrint("GUIScale on init %d -> %f", int(clamped), double(mScale));
}

void KT_ViewMan::setGraphicsGamma(int32_t gamma)
{
    if (gamma < 0 || gamma >= kGammaCount) {
        KT_STD::debugPrint("inGamma %d", int(gamma));
        gamma = kNeutralGamma;
    }
    const char* stored = getPreferenceValue("AllViews", "Graphics Gamma", 0);
    if (stored != nullptr && std::strcmp(stored, kSkinGammaNames[gamma]) == 0) {
        KT_STD::debugPrint("inGamma == graphicsGamma - %d", int(gamma));
        mGraphicsGamma = gamma;
        return;
    }
    setPreference("AllViews", "Graphics Gamma", kSkinGammaNames[gamma], 0, 1, true);
    KT_STD::debugPrint("graphics Gamma %s", kSkinGammaNames[gamma]);
    mGraphicsGamma = gamma;
    // Loaded images are decoded again for the new screen gamma; the others load with it.
    if (mGraphicStore->getHead() != nullptr) {
        KT_STD::debugPrint("RELOAD INITIATED");
        mGraphicStore->reloadImages();
        requestFullRedraw();
    }
}

int32_t KT_ViewMan::readGraphicsGamma()
{
    const char* stored = getPreferenceValue("AllViews", "Graphics Gamma", 0);
    if (stored == nullptr) {
        KT_STD::debugPrint("ALERT! int\tKT_ViewMan::getGraphicsGamma() value undefined");
        return kNeutralGamma;
    }
    for (int32_t i = 0; i < kGammaCount; ++i)
        if (std::strcmp(stored, kSkinGammaNames[i]) == 0)
            return i;
    KT_STD::debugPrint("ALERT! int\tKT_ViewMan::getGraphicsGamma() undefined value");
    return kNeutralGamma;
}

void KT_ViewMan::chooseGraphicsGamma()
{
    // Read without storing the default: opening an editor writes no preferences file.
    // A stored value that is none of the options leaves the gamma as it is.
    const char* stored = getPreferenceValue("AllViews", "Graphics Gamma", 0);
    const char* gamma = stored != nullptr ? stored : kSkinGammaNames[kNeutralGamma];
    for (int32_t i = 0; i < kGammaCount; ++i) {
        if (std::strcmp(gamma, kSkinGammaNames[i]) != 0 || i == mGraphicsGamma)
            continue;
        mGraphicsGamma = i;
        if (mGraphicStore->getHead() != nullptr) {
            mGraphicStore->reloadImages();
            requestFullRedraw();
        }
    }
}

// ---- reloading ----------------------------------------------------------------------------------

bool KT_ViewMan::reloadSkin(int32_t n)
{
    mAbsolutelyNoDrawing = true;
    const KT_SkinLoader::ThemeScript* entry = mSkinLoader->getThemeScript(n);
    if (entry == nullptr) {
        mAbsolutelyNoDrawing = false;
        return false;
    }
    // Copied now: the script's own lines may add to the list.
    const int32_t theme = entry->themeIndex;
    const std::string path = mSkinLoader->entryScriptPath(*entry);
    if (path.empty()) {
        mAbsolutelyNoDrawing = false;
        return false;
    }
    clearControls();
    mGraphicStore->setCurrentTheme(theme);
    if (theme == 0)
        mSkinLoader->setSkinPath(path);
    mSkinLoader->loadScript(path.c_str(), mSkinEditingAvailable ? 1 : 0, nullptr);
    if (!mSkinEditingAvailable) {
        fitToContent();
        if (mEditRoot != nullptr)
            mEditRoot->setLayerVisible(true, kSkinAllLayers, false);
    }
    int32_t openings = mUiOpCount;
    if (mEditRoot != nullptr)
        mEditRoot->sendMessage(kObjControl, kSkinMsgViewInitialized, 0, &openings);
    std::printf("done loading '%s'\n", path.c_str());
    rebuildTimerChain();
    mAbsolutelyNoDrawing = false;
    setScale(mScale);
    scheduleModulatorActivityUpdate();
    if (mContext != nullptr)
        redrawAll();
    return true;
}
