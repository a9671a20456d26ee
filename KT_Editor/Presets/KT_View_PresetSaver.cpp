// The save button: opens the "Save Preset" box for its list with the name the list proposes;
// the box saves through the list (KT_View_PresetDialogs.cpp).

#include "KT_Editor/Presets/KT_View_PresetViews.h"

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <string>

namespace {

} // namespace

KT_DEFINE_CONTROL_TYPE(
    KT_View_PresetSaver, "PresetSaver", 26.f, 12.f, 23, false, "PresetSaver", true)

KT_View_PresetSaver::KT_View_PresetSaver(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_View_PresetView(viewMan, bounds)
{
    setupSlots(0, 0, nullptr, 0, nullptr, kNumColourSlots, kColourSlotNames, 0, nullptr, false);
    KT_adoptControlType(*this);
}

bool KT_View_PresetSaver::openSaveDialog()
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return false;
    // The list proposes the current preset's name, numbered on under "Generational Save"; the
    // box shows "untitled" without one.
    std::string name;
    if (ModulePresetList* list = presetList()) {
        guarded(
            "proposing a name", [&] { name = list->makeSaveName(list->getGenerationalSave()); });
        if (name == "...")
            name.clear();
    } else {
        KT_STD::debugPrint("%s: no preset list '%s' to save into", getName(), mModule);
    }
    viewMan->openSavePresetDialog(mModule, name.c_str(), 0);
    return true;
}

bool KT_View_PresetSaver::mouseDown(const KT_Point&, uint32_t modifiers)
{
    if ((modifiers & 2u) != 0)
        return false;
    mPressed = true;
    redrawSelf();
    return true;
}

void KT_View_PresetSaver::mouseUp(const KT_Point& point, uint32_t)
{
    if (!mPressed)
        return;
    mPressed = false;
    redrawSelf();
    // Released outside: no save, as with any button.
    const KT_Rect& r = mBounds;
    if (point.x >= r.x && point.x <= r.x + r.w && point.y >= r.y && point.y <= r.y + r.h)
        openSaveDialog();
}

void KT_View_PresetSaver::draw(KT_Context& context)
{
    const KT_Rect& r = mBounds;
    if (r.w <= 0.f || r.h <= 0.f)
        return;
    context.pushClip();
    context.intersectClipRect(r);
    paint(context, mPressed ? kSelection : kBackground,
        mPressed ? KT_PresetViewPalette::kAccent : KT_PresetViewPalette::kRaised);
    context.fillRect(r);
    drawFrame(context);
    context.setFont(mFont);
    context.setFontSize(mFontSize);
    paint(context, mPressed ? kSelectedText : kText,
        mPressed ? KT_PresetViewPalette::kAccentText : KT_PresetViewPalette::kText);
    fitFontSize(context, kButtonText, r.w - 4.f);
    context.drawText(
        kButtonText, { r.x + 2.f, r.y + mFontVOffset + 2.f, r.w - 4.f, r.h }, mFontAlignment, 1);
    context.popClip();
}
