// The services of the view manager that the view interface calls. They record what was asked:
// the tick brings the modulation display up to date; the LED, the highlighting and the
// preset-name display are acted on once their controls exist.

#include "KT_Editor/KT_ViewMan.h"

#include "KT_Editor/KT_Graphic.h"

#include "KantilFrame/Base/KT_STD.h"

void KT_ViewMan::scheduleModulatorActivityUpdate()
{
    mModulatorActivityPending = true;
}

void KT_ViewMan::setLedValue(float value)
{
    mLedValue = value;
    if (mGraphics != nullptr)
        mGraphics->setDisplayValue(value);
}

void KT_ViewMan::highlightByName(const char* name)
{
    mHighlightedName = name != nullptr ? name : "";
    KT_STD::debugPrint("highlightByName '%s'", mHighlightedName.c_str());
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
