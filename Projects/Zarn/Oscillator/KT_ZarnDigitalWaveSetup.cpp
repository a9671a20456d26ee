#include "Projects/Zarn/Oscillator/KT_ZarnDigitalWaveSetup.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "ObjectLibrary/DSP/KT_OnePole.h"
#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"
#include "Projects/Zarn/Oscillator/KT_DigitalFeedbackWave.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobalSettings.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

/** Transient mode "osc reset": every new start of a wave begins at phase 0. */
constexpr int32_t kOscResetMode = 3;
constexpr float kStartResonance = 0.7f;

int32_t transientModeOf(const KT_ZarnOscParams* params)
{
    return params->settings ? params->settings->transientMode : 0;
}

void setupWave(
    KT_ZarnDigitalWave& wave, int32_t type, float lowpass, float allpass, int32_t transientMode)
{
    for (KT_ZarnOnePole* blocker : { &wave.dcBlocker1, &wave.dcBlocker2 }) {
        blocker->lowpassCoefficient = lowpass;
        blocker->allpassCoefficient = allpass;
    }
    if (transientMode >= kOscResetMode) {
        for (float& phase : wave.multisawPhase)
            phase = 0.0f;
    }
    wave.svf.resonance = kStartResonance;
    wave.svf.shape = type == KT_DIGITAL_Noise ? 0 : 1;
    wave.svfStage1.coefficients = &wave.svf;
    wave.svfStage2.coefficients = &wave.svf;
}

} // namespace

void setupDigitalWavesAtRate(
    KT_ZarnOscVoice& voice, float renderRate, int32_t type1, int32_t type2, int32_t transientMode)
{
    // Written so that a NaN rate ends at the lower limit instead of spreading into the filters.
    const float fs = renderRate > kDigitalMaxRate ? kDigitalMaxRate
        : renderRate >= 1.0f                      ? renderRate
                                                  : 1.0f;
    const float nyquist = fs / 2.0f;
    const float fc = kDigitalDcBlockerCorner > nyquist ? nyquist : kDigitalDcBlockerCorner;
    float lowpass;
    float allpass;
    onePoleCoefficients(fc, fs, lowpass, allpass);
    setupWave(voice.digitalWaves[0], type1, lowpass, allpass, transientMode);
    setupWave(voice.digitalWaves[1], type2, lowpass, allpass, transientMode);
}

void setupDigitalWaves(KT_RenderIO* io, KT_ZarnOscVoice* voice, KT_ZarnOscWaveState* /*wave*/,
    KT_ZarnOscParams* params)
{
    setupDigitalWavesAtRate(
        *voice, io->mSampleRate, params->DgtlTp1, params->DgtlTp2, transientModeOf(params));
}

void setupDigitalWaves2x(KT_RenderIO* io, KT_ZarnOscVoice* voice, KT_ZarnOscWaveState* /*wave*/,
    KT_ZarnOscParams* params)
{
    setupDigitalWavesAtRate(
        *voice, io->mSampleRate * 2.0f, params->DgtlTp1, params->DgtlTp2, transientModeOf(params));
}

// ---- delay rings --------------------------------------------------------------------------------

int32_t digitalDelayRingLength(float hostRate)
{
    if (!(hostRate > 0.0f))
        return 0;
    // The same product the twice-rate renders take their cap from, so the cap always fits.
    const float longest = KT_DigitalFeedback::lengthCap(2.0f * hostRate);
    return static_cast<int32_t>(longest) + 1;
}

float digitalLengthCapWithin(const KT_ZarnOscVoice& voice, float cap)
{
    const int32_t length
        = std::min(voice.digitalWaves[0].delay.length, voice.digitalWaves[1].delay.length);
    const float limit = length > 1 ? static_cast<float>(length - 1) : 0.0f;
    return cap < limit ? cap : limit;
}

void bindDigitalDelayRings(KT_ZarnOscVoice& voice, float* samples, int32_t length)
{
    const bool bound = samples != nullptr && length > 0;
    for (int32_t w = 0; w < 2; ++w) {
        KT_ZarnDelayRing& ring = voice.digitalWaves[w].delay;
        ring.samples
            = bound ? samples + static_cast<size_t>(w) * static_cast<size_t>(length) : nullptr;
        ring.length = bound ? length : 0;
        ring.writeIndex = 0;
    }
}

void KT_ZarnDigitalDelayRings::FreeStorage::operator()(float* p) const
{
    KT_STD::freeTracked(p, __FILE__, __LINE__);
}

size_t KT_ZarnDigitalDelayRings::storageBytes() const
{
    return mStorage
        ? sizeof(float) * 2 * static_cast<size_t>(mLength) * static_cast<size_t>(mVoices)
        : 0;
}

bool KT_ZarnDigitalDelayRings::bind(KT_ZarnOsc& osc, float hostRate)
{
    const int32_t length = digitalDelayRingLength(hostRate);
    const int32_t voices = std::max(osc.mVoiceCount, int32_t(0));
    if (length <= 0 || voices == 0 || osc.voice(0) == nullptr) {
        KT_STD::debugPrint(
            "Digital delay rings: no rings for %d voices at %f Hz", int(voices), double(hostRate));
        return false;
    }
    const size_t perVoice = 2 * static_cast<size_t>(length);
    // The old storage goes only after every voice points at the new one.
    std::unique_ptr<float, FreeStorage> old;
    if (length != mLength || voices != mVoices || !mStorage) {
        // The system's zero pages: unwritten rings take no memory and read silence.
        std::unique_ptr<float, FreeStorage> storage;
        try {
            storage.reset(static_cast<float*>(KT_STD::allocTrackedZeroed(
                sizeof(float) * perVoice * static_cast<size_t>(voices), 16, __FILE__, __LINE__)));
        } catch (const char*) {
            // The allocator has logged why.
        }
        if (!storage) {
            KT_STD::debugPrint("Digital delay rings: no memory for %d voices of %d samples",
                int(voices), int(length));
            return false;
        }
        old = std::move(mStorage);
        mStorage = std::move(storage);
        mLength = length;
        mVoices = voices;
    }
    for (int32_t v = 0; v < voices; ++v) {
        KT_ZarnOscVoice* voice = osc.voice(v);
        if (voice == nullptr)
            continue;
        float* own = mStorage.get() + perVoice * static_cast<size_t>(v);
        const KT_ZarnDelayRing& first = voice->digitalWaves[0].delay;
        const KT_ZarnDelayRing& second = voice->digitalWaves[1].delay;
        if (first.samples == own && first.length == length && second.samples == own + length
            && second.length == length)
            continue;
        bindDigitalDelayRings(*voice, own, length);
        voice->needsClear = 1;
    }
    return true;
}
