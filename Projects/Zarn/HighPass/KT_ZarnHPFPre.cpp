// "HPF pre": a one-pole high-pass per voice at the engine rate, with smoothed cutoff and gains.

#include "Projects/Zarn/HighPass/KT_ZarnHPF.h"
#include "Projects/Zarn/HighPass/KT_ZarnHPFRender.h"

#include <cmath>

namespace {

constexpr float kHalfPi = 1.5707964f;

/** The coefficient pair for a cutoff note at the sample period t: d = 4 tan(pi f t / 2). */
KT_ZarnHPFRender::OnePole preCoefficients(float note, float sampleTime)
{
    const float f = KT_math::NoteToFrequency(note);
    const float d = 4.0f * std::tan(kHalfPi * f * sampleTime);
    return KT_ZarnHPFRender::onePole(d);
}

} // namespace

void KT_ZarnHPF::processPre(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    using namespace KT_ZarnHPFRender;
    Call call;
    if (!open(call, firstSubBlock, numSubBlocks, frame, io, true))
        return;
    if (call.settings->oscModel == 0)
        return;
    const KT_ZarnHPFParams& p = *call.params;
    KT_ZarnHPFVoice& v = *call.voice;
    const float sampleTime = io->mSampleTime;

    const float inTarget = inGainTarget(p);
    const float outTarget = outGainTarget(p);
    const float cutoffTarget = p.Freq;
    // A quarter of the way to the targets per block: 1/(16 B) per sample, times 0.25.
    const float ramp = (1.0f / static_cast<float>(kSubBlockFrames * call.count)) * 0.25f;

    float* s = v.filter.s;
    float* c = v.coefficients.c;
    if (settle(call, &KT_ZarnHPF::processPre)) {
        clearResamplers(v);
        v.smoothedCutoff = cutoffTarget;
        v.smoothedInGain = inTarget;
        v.smoothedOutGain = outTarget;
        const OnePole pair = preCoefficients(v.smoothedCutoff, sampleTime);
        c[0] = pair.c0;
        c[1] = pair.c1;
        s[0] = 0.0f;
        s[1] = 0.0f;
        v.filter.feedback = 0.0f;
        v.filter.output = 0.0f;
    }

    const float dCutoff = (cutoffTarget - v.smoothedCutoff) * ramp;
    const float dIn = (inTarget - v.smoothedInGain) * ramp;
    const float dOut = (outTarget - v.smoothedOutGain) * ramp;

    for (int32_t j = 0; j < call.frames; ++j) {
        v.work[j][0] = call.inLeft[j];
        v.work[j][1] = call.inRight[j];
    }

    const int32_t mode = p.channelMode;
    alignas(16) float draws[kZarnHPFWorkFrames];
    KT_RandomSequence::drawSharedUnitBlock(draws, call.frames);
    float step0 = 0.0f;
    float step1 = 0.0f;
    for (int32_t j = 0; j < call.frames; ++j) {
        if ((j & 3) == 0) {
            const float note = clampCutoffNote(v.smoothedCutoff);
            const OnePole target = preCoefficients(note, sampleTime);
            step0 = (target.c0 - c[0]) * 0.0625f;
            step1 = (target.c1 - c[1]) * 0.0625f;
        }
        c[0] += step0;
        c[1] += step1;
        v.smoothedOutGain += dOut;
        v.smoothedInGain += dIn;
        v.smoothedCutoff += dCutoff;

        const float x = noisyInput(mode, v.work[j][0], v.work[j][1], draws[j]) * v.smoothedInGain;
        s[1] = c[1] * (s[0] - x) - c[0] * s[1];
        s[0] = -x;
        const float y = x + s[1];
        v.filter.output = y;
        checkOutput(y);
        const float out = y * v.smoothedOutGain * 16.0f;
        v.work[j][0] = out;
        if (mode == 1)
            v.work[j][1] = out;
    }

    for (int32_t j = 0; j < call.frames; ++j)
        call.outLeft[j] = v.work[j][0];
    if (mode == 1 && call.outRight != nullptr) {
        for (int32_t j = 0; j < call.frames; ++j)
            call.outRight[j] = v.work[j][0];
    }
    v.needsClear = 0;

    const float scalars[5] = { c[0], c[1], v.smoothedCutoff, v.smoothedInGain, v.smoothedOutGain };
    guardState(call, allFinite(s, 2) && allFinite(scalars, 5));
}
