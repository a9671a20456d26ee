// The oscillator module: parameters, voice requests, render selection and reset.

#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"

#include "KantilFrame/Base/KT_Relaxed.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Math/KT_Random.h"
#include "KantilFrame/Objects/KT_ParameterTableAccess.h"
#include "ObjectLibrary/DSP/KT_BlepTable.h"
#include "Projects/Zarn/Oscillator/KT_ZarnDigitalFactory.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscParameterTable.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscSelection.h"
#include "Projects/Zarn/Oscillator/KT_ZarnWavetables.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobalSettings.h"

namespace {

constexpr int32_t kOscFlags = 0x10 | KT_FLAG_TriggerChain | KT_FLAG_MayDeactivate;

constexpr int32_t kIndexFmSrc = 52;
constexpr int32_t kIndexFmDpt = 53;
constexpr int32_t kIndexNoisSrc = 54;
constexpr int32_t kIndexNoisDpt = 55;

constexpr int32_t kVoiceEventNoteStart = 1;

constexpr float kOnePoleSeed = 1e-10f;

/** 1 when both values are non-zero (NaN counts as non-zero), else 0. */
float bothSet(float a, float b)
{
    return (a != 0.f && b != 0.f) ? 1.f : 0.f;
}

void seedDigitalWave(KT_ZarnDigitalWave& wave)
{
    wave.dcBlocker1.state = kOnePoleSeed;
    wave.dcBlocker1.coefficients = &wave.dcBlocker1.lowpassCoefficient;
    wave.dcBlocker2.state = kOnePoleSeed;
    wave.dcBlocker2.coefficients = &wave.dcBlocker2.lowpassCoefficient;
    for (float& phase : wave.multisawPhase)
        phase = KT_RandomSequence::drawSharedUnit();
}

} // namespace

KT_ZarnOsc::KT_ZarnOsc(KT_Instance* audioMan, const char* name, KT_AudioObject* globals)
    : KT_AudioObject(audioMan, name)
{
    configure(kOscFlags, kNumParameters, 1, 0, 0);
    mGlobals = globals;
    KT_ZarnWavetables::acquire(audioMan);
    // Every table a render or a callback request reads is complete before the instance can
    // render: the renders' real-time accessors never build one.
    KT_BlepTable::prepare();
    KT_ZarnOscRenderTable::get();
}

KT_ZarnOsc::~KT_ZarnOsc()
{
    KT_ZarnWavetables::release();
}

int32_t KT_ZarnOsc::getVoiceMemorySize()
{
    return kZarnOscVoiceBytes;
}

int32_t KT_ZarnOsc::getSharedMemorySize()
{
    return kZarnOscParamsBytes;
}

ParameterInfo* KT_ZarnOsc::getParameterInfo(int32_t index)
{
    return KT_tableRecord(KT_ZarnOscParameterTable::get().records, index);
}

int32_t KT_ZarnOsc::getValueList(int32_t index, KT_ValueText** list)
{
    return KT_tableValueList(KT_ZarnOscParameterTable::get(), index, list);
}

void* KT_ZarnOsc::getParameterPointer(int32_t index)
{
    void* field
        = KT_tableField<kNumParameters>(params(), &KT_ZarnOscParameterTable::fieldOffset, index);
    if (field == nullptr)
        KT_STD::debugPrint("failed to KT_ZarnOsc::getParameterPointer( %d )", index);
    return field;
}

void KT_ZarnOsc::parameterChanged(int32_t& index, float& value, float& /*extra*/)
{
    KT_ZarnOscParams* block = params();
    if (block == nullptr)
        return;
    // The changed parameter counts with its new value, its partner with the stored one. The sums
    // are parameters' storage that a save or the editor reads beside the render: stored
    // atomically.
    switch (index) {
    case kIndexFmSrc:
        KT_Relaxed::store(block->FMMod, bothSet(value, static_cast<float>(block->FmDpt)));
        break;
    case kIndexFmDpt:
        KT_Relaxed::store(block->FMMod, bothSet(static_cast<float>(block->FmSrc), value));
        break;
    case kIndexNoisSrc:
        KT_Relaxed::store(block->NsMod, bothSet(value, block->NoisDpt));
        break;
    case kIndexNoisDpt:
        KT_Relaxed::store(block->NsMod, bothSet(static_cast<float>(block->NoisSrc), value));
        break;
    default:
        break;
    }
}

int32_t KT_ZarnOsc::voiceEvent(
    int32_t& voiceIndex, int32_t& kind, float& /*value*/, float& /*value2*/, KT_RenderIO* /*io*/)
{
    if (kind == kVoiceEventNoteStart) {
        if (KT_ZarnOscVoice* state = voice(voiceIndex))
            state->needsClear = 1;
    }
    return 0;
}

KT_ZarnOscRenderKey KT_ZarnOsc::selectRender()
{
    for (int32_t v = 0; v < mVoiceCount; ++v) {
        if (KT_ZarnOscVoice* state = voice(v)) {
            state->needsClear = 1;
            state->shortcuts = shortcuts();
        }
    }
    KT_ZarnOscParams* block = params();
    if (block == nullptr)
        return KT_ZarnOscRenderKey {};
    int32_t quality = KT_ZarnOscSelection::kQualityWithoutSettings;
    if (block->settings != nullptr) {
        block->settings->oscModel = block->Model;
        quality = block->settings->quality;
    }
    return KT_ZarnOscSelection::select(*block, quality);
}

KT_ProcessCallback KT_ZarnOsc::getProcessCallback(KT_RenderIO* /*context*/)
{
    const KT_ZarnOscRenderKey key = selectRender();
    if (key.family != KT_ZarnOscFamily::Digital)
        return KT_ZarnOscRenderTable::callbackFor(key);
    try {
        return KT_ZarnDigitalFactory::create(
            key.digitalType1, key.digitalType2, key.oversampling, key.antiAlias);
    } catch (const char*) {
        // The circuit may ask for callbacks from the audio thread (quality change); a throw
        // must not reach the host. The factory has logged why; the fallback plays instead.
        return KT_ZarnOscRenderTable::get().fallback;
    }
}

void KT_ZarnOsc::reset()
{
    KT_ZarnOscParams* block = params();
    if (block != nullptr && mGlobals != nullptr)
        block->settings = static_cast<KT_ZarnGlobalSettings*>(mGlobals->getSharedMemory());
    for (int32_t v = 0; v < mVoiceCount; ++v) {
        KT_ZarnOscVoice* state = voice(v);
        if (state == nullptr)
            continue;
        for (float& drift : state->driftValues)
            drift = 0.f;
        state->needsClear = 1;
        state->shortcuts = shortcuts();
        for (KT_ZarnDigitalWave& wave : state->digitalWaves)
            seedDigitalWave(wave);
        const float r1 = KT_RandomSequence::drawSharedUnit();
        const float r2 = KT_RandomSequence::drawSharedUnit();
        const float r3 = KT_RandomSequence::drawSharedUnit();
        const float r4 = KT_RandomSequence::drawSharedUnit();
        state->phases[0] = r4;
        state->phases[1] = r3;
        state->phases[2] = r2;
        state->phases[3] = r1;
    }
}

void KT_ZarnOsc::setSecondRowRead(bool read)
{
    mSecondRowRead = read;
    for (int32_t v = 0; v < mVoiceCount; ++v) {
        if (KT_ZarnOscVoice* state = voice(v))
            state->shortcuts = shortcuts();
    }
}

uint8_t KT_ZarnOsc::shortcuts() const
{
    return static_cast<uint8_t>(
        KT_OSCSKIP_Unheard | (mSecondRowRead ? 0 : KT_OSCSKIP_SecondRowUnread));
}

KT_ZarnOscParams* KT_ZarnOsc::params()
{
    return static_cast<KT_ZarnOscParams*>(getSharedMemory());
}

KT_ZarnOscVoice* KT_ZarnOsc::voice(int32_t v)
{
    return reinterpret_cast<KT_ZarnOscVoice*>(voiceBytes(v));
}
