// The services of the view manager that the view interface calls. They record what was asked:
// the tick brings the modulation display up to date; the LED, the highlighting and the
// preset-name display are acted on once their controls exist.

#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"

#include "KT_Editor/Control/KT_GuiObject.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Drawing/KT_Graphic.h"

#include "KantilFrame/Base/KT_STD.h"

void KT_ViewMan::scheduleModulatorActivityUpdate()
{
    mModulatorActivityPending = true;
}

void KT_ViewMan::setLedValue(float value)
{
    mLedValue = value;
    if (KT_Graphic* graphics = mGraphicStore->getHead())
        graphics->setDisplayValue(value);
}

void KT_ViewMan::highlightByName(const char* name)
{
    // A name keeps 31 bytes, cut before a character that would not fit whole.
    std::string next = name != nullptr ? name : "";
    if (next.size() > kHighlightNameBytes) {
        size_t end = kHighlightNameBytes;
        while (end > 0 && (static_cast<unsigned char>(next[end]) & 0xC0u) == 0x80u)
            --end;
        next.resize(end);
    }
    // The panes answer message 70 with the layer of that name: 1 lights it, 0 puts it out.
    constexpr int32_t kHighlightMessage = 70;
    if (mRootControl != nullptr && next != mHighlightedName && !mHighlightedName.empty()) {
        std::string old = mHighlightedName;
        mRootControl->sendMessage(kObjControl, kHighlightMessage, 0, old.data());
    }
    mHighlightedName = next;
    if (mRootControl != nullptr) {
        std::string shown = next;
        mRootControl->sendMessage(kObjControl, kHighlightMessage, 1, shown.data());
    }
}

void KT_ViewMan::clearMidiLearnGroup()
{
    // No control can be in a MIDI-learn group before the control tree exists.
    KT_STD::debugPrint("clearMidiLearnGroup");
}

void KT_ViewMan::refreshPresetNameDisplay()
{
    mPresetNameRefreshPending = true;
}

void KT_ViewMan::receiveCom(const char* subject, const char* body)
{
    KT_STD::debugPrint("KT_ViewMan::receiveCom %s %s", subject != nullptr ? subject : "",
        body != nullptr ? body : "");
}
