// The audio manager as its instance's parameter provider: the value setters the editor, the
// host adapters and MIDI learn use, the complex-value forwarder and the refresh request.
//
// Host values arrive from outside: a non-finite one is refused here, before it can reach a
// parameter block that the renders read.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Parameters/KT_ParaManDetail.h"

#include <cmath>

using KT_ParaManDetail::load;

void KT_AudioMan::setParameterValue(int32_t index, float value, bool published)
{
    if (mParaMan == nullptr)
        return;
    if (!std::isfinite(value)) {
        // Called from the audio thread too (host automation): one line per instance is enough.
        if (!mNonFiniteValueReported.exchange(true))
            KT_RTLog::post(
                "ALERT! KT_AudioMan::setParameterValue refused a non-finite value for %d",
                int(index));
        return;
    }
    if (published)
        index = mapParameterIndex(index);
    const ParameterInfo* info = getParameterInfo(index, false);
    if (info == nullptr)
        return;
    const int32_t kind = load(info->type) & 0xff;
    if (kind == KT_PARAM_METER) {
        if (!mMeterValueReported.exchange(true))
            KT_RTLog::post("type = k_meter!");
        return;
    }
    if (kind == KT_PARAM_DISCRETE || kind == KT_PARAM_TARGET)
        value = std::floor(value + 0.5f);
    lastParameterSet.store(index);
    if (value == mParaMan->getParameterValue(index, false))
        return;
    const float sampleRate
        = mIORecord != nullptr && mIORecord->mSampleRate > 0.f ? mIORecord->mSampleRate : 44100.f;
    mParaMan->setParam(index, value, sampleRate, false);
}

void KT_AudioMan::setParameterNormalized(int32_t index, float value, bool published)
{
    const ParameterInfo* info = getParameterInfo(index, published);
    if (info == nullptr)
        return;
    const float minimum = load(info->minValue);
    const float maximum = load(info->maxValue);
    // A one-value range answers its value whatever x is.
    const float scaled = minimum != maximum ? (maximum - minimum) * value + minimum : minimum;
    setParameterValue(index, scaled, published);
}

void KT_AudioMan::setParameterValueComplex(int32_t index, const void* data, int32_t size)
{
    if (mParaMan != nullptr)
        mParaMan->setParameterValueComplex(index, data, size);
}

void KT_AudioMan::requestParameterRefresh()
{
    mParameterRefreshRequested.store(true);
}
