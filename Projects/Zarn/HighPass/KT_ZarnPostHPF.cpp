// The post high-pass module and its render over the voice sum.

#include "Projects/Zarn/HighPass/KT_ZarnPostHPF.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "Projects/Zarn/HighPass/KT_ZarnHPF.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobalSettings.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kPostFlags = 0x10 | KT_FLAG_MayDeactivate;
constexpr int32_t kRowLength = 64;
constexpr int32_t kSubBlockFrames = 16;
constexpr int32_t kTripleVco = 0;
constexpr float kPi = 3.14159265358979f;

// The render may meet a bad value on every block; each site logs at most once per drain.
KT_RTLog::Limiter gBadFrequencyLog;
KT_RTLog::Limiter gNoSettingsLog;
KT_RTLog::Limiter gBadCallLog;

/** Zeroes the rows of the pair at bus that the record has. */
void silencePair(KT_RenderIO& io, int32_t bus, int32_t first, int32_t count)
{
    for (int32_t row = bus; row < bus + 2 && row < io.mNumBuses; ++row)
        std::memset(io.mAudioRows + kRowLength * row + kSubBlockFrames * first, 0,
            sizeof(float) * size_t(kSubBlockFrames * count));
}

void clearFilter(KT_ZarnPostHPFVoice& voice)
{
    std::memset(&voice.filter, 0, sizeof(voice.filter));
}

bool finiteLanes01(const Vec4& v)
{
    return std::isfinite(v.lane[0]) && std::isfinite(v.lane[1]);
}

} // namespace

KT_ZarnPostHPF::KT_ZarnPostHPF(
    KT_Instance* audioMan, const char* name, bool inVoiceCircuit, KT_ZarnHPF* hpf)
    : KT_AudioObject(audioMan, name)
{
    configure(kPostFlags | (inVoiceCircuit ? int32_t(KT_FLAG_TriggerChain) : 0), 0, 2, 0, 0);
    mHpf = hpf;
}

KT_ZarnPostHPF::~KT_ZarnPostHPF() = default;

int32_t KT_ZarnPostHPF::getVoiceMemorySize()
{
    return int32_t(sizeof(KT_ZarnPostHPFVoice));
}

int32_t KT_ZarnPostHPF::getSharedMemorySize()
{
    return 0;
}

KT_ProcessCallback KT_ZarnPostHPF::getProcessCallback(KT_RenderIO* /*context*/)
{
    const auto* block = static_cast<const KT_ZarnHPFParams*>(getSharedMemory());
    if (block != nullptr && block->Model == KT_HPF_Post)
        return &KT_ZarnPostHPF::processSum;
    return &KT_ZarnHPF::processNothing;
}

void KT_ZarnPostHPF::reset()
{
    for (int32_t v = 0; v < mVoiceCount; ++v) {
        for (int32_t i = 0; i < instancesPerVoice(); ++i) {
            if (KT_ZarnPostHPFVoice* state = voice(v, i))
                state->needsClear = 1;
        }
    }
}

void* KT_ZarnPostHPF::getSharedMemory()
{
    return mHpf != nullptr ? mHpf->getSharedMemory() : nullptr;
}

KT_ZarnPostHPFVoice* KT_ZarnPostHPF::voice(int32_t v, int32_t instance)
{
    if (instance < 0 || instance >= instancesPerVoice())
        return nullptr;
    uint8_t* first = voiceBytes(v);
    if (first == nullptr)
        return nullptr;
    const size_t instanceBytes = (sizeof(KT_ZarnPostHPFVoice) + 15) & ~size_t(15);
    return reinterpret_cast<KT_ZarnPostHPFVoice*>(first + size_t(instance) * instanceBytes);
}

int32_t KT_ZarnPostHPF::instancesPerVoice() const
{
    return mChannelInstances > 1 ? mChannelInstances : 1;
}

KT_ZarnPostHPF::Corner KT_ZarnPostHPF::cornerFor(int32_t pfreq)
{
    switch (pfreq) {
    case 0:
        return { 5.0f, 0.0f, true };
    case 1:
        return { 30.8719f, 0.0f, true };
    case 2:
        return { 63.6228f, 0.0f, true };
    case 3:
        return { 148.5289f, 0.0f, true };
    case -1:
        return { 30.52f, 1.38f, true };
    default:
        return { 30.52f, 1.38f, false };
    }
}

void KT_ZarnPostHPF::processSum(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    if (firstSubBlock == nullptr || numSubBlocks == nullptr || frame == nullptr || io == nullptr
        || io->mAudioRows == nullptr)
        return;
    const int32_t first = *firstSubBlock;
    const int32_t count = *numSubBlocks;
    if (first < 0 || count < 1 || first + count > 4)
        return;
    const int32_t inBus = frame->inputBus;
    const int32_t outBus = frame->outputBus;
    const auto* params = static_cast<const KT_ZarnHPFParams*>(frame->myParams);
    auto* voice = static_cast<KT_ZarnPostHPFVoice*>(frame->myData);
    if (voice == nullptr || inBus + 1 >= io->mNumBuses || outBus + 1 >= io->mNumBuses) {
        KT_RTLog::postLimited(gBadCallLog,
            "KT_ZarnPostHPF: render call it cannot serve (buses %d/%d of %d)", inBus, outBus,
            io->mNumBuses);
        silencePair(*io, outBus, first, count);
        return;
    }
    if (params == nullptr || params->settings == nullptr) {
        KT_RTLog::postLimited(gNoSettingsLog, "KT_ZarnPostHPF: no settings block, output silenced");
        silencePair(*io, outBus, first, count);
        return;
    }
    if (params->settings->oscModel == kTripleVco)
        return;
    if (voice->needsClear != 0) {
        clearFilter(*voice);
        voice->needsClear = 0;
    }

    const Corner corner = cornerFor(params->PFreq);
    if (!corner.listed)
        KT_RTLog::postLimited(gBadFrequencyLog, "Bad HPF int freq");
    const float fs = io->mSampleRate;
    // Below twice the corner the prewarp leaves its range (and 0 or NaN has no corner at all).
    if (!(fs > 2.0f * corner.frequency) || !std::isfinite(fs)) {
        KT_RTLog::postLimited(gBadCallLog, "KT_ZarnPostHPF: unusable sample rate %f", double(fs));
        silencePair(*io, outBus, first, count);
        return;
    }
    const float d = 4.0f * std::tan(0.5f * kPi * corner.frequency / fs);
    KT_FilterCoeffs scalar {};
    scalar.c[0] = (d - 1.0f) / (d + 1.0f);
    scalar.c[1] = d / (d + 1.0f);
    scalar.c[2] = 1.0f - corner.emphasis;
    scalar.count = 3;
    broadcastCoefficients(&voice->coefficients, &scalar);

    const VF c0 = voice->coefficients.c[0].load();
    const VF c1 = voice->coefficients.c[1].load();
    const VF c2 = voice->coefficients.c[2].load();
    const float c2Scalar = scalar.c[2];
    const VF gain(3.1f - 2.1f * c2Scalar);
    const VF dry(1.0f - std::fabs(c2Scalar));
    VF s0 = voice->filter.s[0].load();
    VF s1 = voice->filter.s[1].load();
    VF y = voice->filter.output.load();

    const float* inLeft = io->mAudioRows + kRowLength * inBus + kSubBlockFrames * first;
    const float* inRight = inLeft + kRowLength;
    float* outLeft = io->mAudioRows + kRowLength * outBus + kSubBlockFrames * first;
    float* outRight = outLeft + kRowLength;
    const int32_t frames = kSubBlockFrames * count;
    for (int32_t n = 0; n < frames; ++n) {
        const VF v(inLeft[n], inRight[n], 0.0f, 0.0f);
        s1 = c1 * (s0 - v) - c0 * s1;
        s0 = VF() - v;
        const VF h = c2 * (v + s1);
        y = gain * (dry * v + h);
        outLeft[n] = y[0];
        outRight[n] = y[1];
    }

    voice->filter.s[0].store(s0);
    voice->filter.s[1].store(s1);
    voice->filter.output.store(y);
    voice->filter.count = 2;
    // A non-finite input must not stay in the filter for good: the next block starts clean.
    if (!finiteLanes01(voice->filter.s[0]) || !finiteLanes01(voice->filter.s[1]))
        clearFilter(*voice);
}
