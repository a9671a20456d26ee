#include "KT_VST/KT_VST_View_Interface.h"

#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_VST/KT_VST_Editor.h"
#include "KT_VST/KT_VST_base.h"
#include "KantilFrame/Base/KT_ParameterRange.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

namespace {

bool isAutomatable(const ::ParameterInfo* record)
{
    return record != nullptr && !KT_isComplexType(record->type)
        && (record->flags & KT_PF_Automatable) != 0 && record->hostIndex >= 0;
}

} // namespace

KT_VST_View_Interface::KT_VST_View_Interface(KT_VST_base* effect, KT_VST_Editor* editor)
    : mEffect(effect)
    , mEditor(editor)
{
    // The marks exist before the plug-in object hands this view to its host threads.
    if (KT_AudioMan* audioMan = getAudioMan())
        prepareParameterMarks(audioMan->getNumAllParameters());
}

KT_VST_View_Interface::~KT_VST_View_Interface()
{
    KT_STD::debugPrint("KT_VST_View_Interface::~KT_VST_View_Interface()");
    mReady = false;
    mEditor = nullptr;
    KT_STD::debugPrint("Complete: KT_VST_View_Interface::~KT_VST_View_Interface");
}

void KT_VST_View_Interface::initializeConnections(KT_ViewMan* viewMan)
{
    mReady = false;
    KT_Base_View_Interface::initializeConnections(viewMan);
    mReady = true;
}

KT_AudioMan* KT_VST_View_Interface::getAudioMan()
{
    return mEffect != nullptr ? mEffect->getAudioMan() : nullptr;
}

float KT_VST_View_Interface::normalizedValue(int32_t index)
{
    KT_AudioMan* audioMan = getAudioMan();
    const ::ParameterInfo* record
        = audioMan != nullptr ? audioMan->getParameterInfo(index, false) : nullptr;
    if (record == nullptr)
        return 0.f;
    const KT_ParameterRange range = KT_ParameterRange::of(*record);
    // As the plug-in's getParameter answers: a one-value range reads as its value.
    if (range.isSingleValue())
        return range.minimum;
    return float(range.toNormalized(audioMan->getParameterValue(index, false)));
}

void KT_VST_View_Interface::tellHostFromEditor(
    int32_t index, const ::ParameterInfo& record, const void* value, uint32_t dataBytes)
{
    if (!mReady || mApplyingState || mEffect == nullptr || !isAutomatable(&record))
        return;
    mEffect->callHost(KT_Vst::kHostAutomate, record.hostIndex, 0, nullptr, normalizedValue(index));
}

void KT_VST_View_Interface::setParameterEditState(int32_t index, bool begin)
{
    const ::ParameterInfo* record = getParameterInfo(index, false);
    if (!mReady || mEffect == nullptr || !isAutomatable(record))
        return;
    mEffect->callHost(begin ? KT_Vst::kHostBeginEdit : KT_Vst::kHostEndEdit, record->hostIndex);
}

void KT_VST_View_Interface::nativePresetChanged(const char* name)
{
    KT_Base_View_Interface::nativePresetChanged(name);
    if (mEffect != nullptr && name != nullptr)
        mEffect->setProgramName(name);
}

void KT_VST_View_Interface::setStateInfo(const char* data, int32_t size, const char* moduleName)
{
    KT_STD::debugPrint(
        "KT_VST_View_Interface::setStateInfo %s", moduleName != nullptr ? moduleName : "");
    KT_AudioMan* audioMan = getAudioMan();
    if (audioMan == nullptr || data == nullptr || size <= 0)
        return;
    mApplyingState = true;
    audioMan->setStateInfo(data, size, 0);
    if (mEffect != nullptr)
        mEffect->updateDisplay();
    markAllParametersChanged();
    mApplyingState = false;
}

void KT_VST_View_Interface::resizeView(int32_t width, int32_t height)
{
    if (mEditor != nullptr)
        mEditor->sizeWindow(width, height);
}

void* KT_VST_View_Interface::getWindowHandle()
{
    return mEditor != nullptr ? mEditor->getWindowHandle() : nullptr;
}
