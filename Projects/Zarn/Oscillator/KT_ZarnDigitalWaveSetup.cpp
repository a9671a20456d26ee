#include "Projects/Zarn/Oscillator/KT_ZarnDigitalWaveSetup.h"

#include "KantilFrame/Objects/KT_RenderIO.h"
#include "ObjectLibrary/DSP/KT_OnePole.h"
#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobalSettings.h"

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
