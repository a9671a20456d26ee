#include "KantilFrame/Math/KT_PolyphaseFilter.h"

namespace {

bool isChainFactor(int32_t factor)
{
    return factor == 2 || factor == 4 || factor == 8 || factor == 16 || factor == 32;
}

/** The four corners and dampings of the low-pass cascade, for factor (a steep 8-pole low-pass). */
void tuneSections(KT_PolyphaseLowpass* sections, int32_t factor)
{
    static constexpr double kCorners[4] = { 24000.0, 28410.389, 28413.545, 31576.072 };
    static constexpr float kDampings[4] = { 0.0654697f, 0.2116417f, 0.5548743f, 0.878707f };
    const double relative = 1.6976856921625552 / double(factor);
    for (int32_t i = 0; i < 4; ++i)
        KT_PolyphaseFilter::setLowpassSection(
            sections[i], float(relative * kCorners[i]), kDampings[i]);
}

float runSections(KT_PolyphaseLowpass* sections, int32_t channel, float x)
{
    for (int32_t i = 0; i < 4; ++i)
        x = sections[i].process(channel, x);
    return x;
}

} // namespace

// ---- interpolation ----------------------------------------------------------------------------

KT_PolyphaseInterpolator::KT_PolyphaseInterpolator()
{
    resetInterpolator();
}

void KT_PolyphaseInterpolator::resetInterpolator()
{
    for (KT_PolyphaseState& state : mUpStates)
        state.clear();
    for (KT_PolyphaseLowpass& section : mUpSections)
        section.init();
    mUpFactor = 0;
}

void KT_PolyphaseInterpolator::process(
    float* out, const float* inL, const float* inR, int32_t frames, int32_t factor)
{
    if (out == nullptr || inL == nullptr || inR == nullptr || frames <= 0 || factor < 1)
        return;
    KT_PolyphaseState* s = mUpStates;
    if (!mUseBiquads && isChainFactor(factor)) {
        switch (factor) {
        case 2:
            KT_Polyphase::upsample2x(out, inL, inR, frames, &s[0], mHighRejection);
            break;
        case 4:
            KT_Polyphase::upsample4x(out, inL, inR, frames, &s[0], &s[1], mHighRejection);
            break;
        case 8:
            KT_Polyphase::upsample8x(out, inL, inR, frames, &s[0], &s[1], &s[2], mHighRejection);
            break;
        case 16:
            KT_Polyphase::upsample16x(out, inL, inR, frames, &s[0], &s[1], &s[2], &s[3]);
            break;
        default:
            KT_Polyphase::upsample32x(out, inL, inR, frames, &s[0], &s[1], &s[2], &s[3], &s[4]);
            break;
        }
        return;
    }
    if (factor == 1) {
        for (int32_t i = 0; i < frames; ++i) {
            out[2 * i] = inL[i];
            out[2 * i + 1] = inR[i];
        }
        return;
    }
    // The doubled frames go to the top of the buffer; the expansion below reads ahead of itself.
    float* doubled = out + 2 * int64_t(factor - 2) * frames;
    KT_Polyphase::upsample2x(doubled, inL, inR, frames, &s[0], mHighRejection);
    if (factor < 3)
        return;
    if (factor != mUpFactor) {
        tuneSections(mUpSections, factor);
        mUpFactor = factor;
    }
    const int32_t stretch = factor / 2;
    const float gain = float(factor) * 0.5f;
    const int32_t doubledFrames = 2 * frames;
    for (int32_t j = 0; j < doubledFrames; ++j) {
        const float left = doubled[2 * j] * gain;
        const float right = doubled[2 * j + 1] * gain;
        float* target = out + 2 * int64_t(j) * stretch;
        for (int32_t m = 0; m < stretch; ++m) {
            target[2 * m] = runSections(mUpSections, 0, m == 0 ? left : 0.f);
            target[2 * m + 1] = runSections(mUpSections, 1, m == 0 ? right : 0.f);
        }
    }
}

// ---- decimation -------------------------------------------------------------------------------

KT_PolyphaseDecimator::KT_PolyphaseDecimator()
{
    resetDecimator();
}

void KT_PolyphaseDecimator::resetDecimator()
{
    for (KT_PolyphaseState& state : mDownStates)
        state.clear();
    for (KT_PolyphaseLowpass& section : mDownSections)
        section.init();
    mDownFactor = 0;
}

void KT_PolyphaseDecimator::process(
    float* outL, float* outR, float* in, int32_t frames, int32_t factor)
{
    if (outL == nullptr || outR == nullptr || in == nullptr || frames <= 0 || factor < 1)
        return;
    KT_PolyphaseState* s = mDownStates;
    if (!mUseBiquads && isChainFactor(factor)) {
        switch (factor) {
        case 2:
            KT_Polyphase::downsample2x(outL, outR, in, frames, &s[0], mHighRejection);
            break;
        case 4:
            KT_Polyphase::downsample4x(outL, outR, in, frames, &s[0], &s[1], mHighRejection);
            break;
        case 8:
            KT_Polyphase::downsample8x(outL, outR, in, frames, &s[0], &s[1], &s[2], mHighRejection);
            break;
        case 16:
            KT_Polyphase::downsample16x(outL, outR, in, frames, &s[0], &s[1], &s[2], &s[3]);
            break;
        default:
            KT_Polyphase::downsample32x(outL, outR, in, frames, &s[0], &s[1], &s[2], &s[3], &s[4]);
            break;
        }
        return;
    }
    if (factor == 1) {
        for (int32_t i = 0; i < frames; ++i) {
            outL[i] = in[2 * i];
            outR[i] = in[2 * i + 1];
        }
        return;
    }
    if (factor > 2) {
        if (factor != mDownFactor) {
            tuneSections(mDownSections, factor);
            mDownFactor = factor;
        }
        // Low-pass and keep every (factor / 2)-th frame, in place: frame j is written after
        // frames j (factor / 2) and on have been read.
        const int32_t stretch = factor / 2;
        const int32_t doubledFrames = 2 * frames;
        for (int32_t j = 0; j < doubledFrames; ++j) {
            const float* source = in + 2 * int64_t(j) * stretch;
            float left = 0.f;
            float right = 0.f;
            for (int32_t m = 0; m < stretch; ++m) {
                left = runSections(mDownSections, 0, source[2 * m]);
                right = runSections(mDownSections, 1, source[2 * m + 1]);
            }
            in[2 * j] = left;
            in[2 * j + 1] = right;
        }
    }
    KT_Polyphase::downsample2x(outL, outR, in, frames, &s[0], mHighRejection);
}

// ---- the record of both directions --------------------------------------------------------------

KT_PolyphaseFilter::KT_PolyphaseFilter()
{
    init();
}

void KT_PolyphaseFilter::init()
{
    resetInterpolator();
    resetDecimator();
    mUseBiquads = false;
    mHighRejection = false;
}

void KT_PolyphaseFilter::setLowpassSection(
    KT_PolyphaseLowpass& section, float frequency, float damping)
{
    section.set(frequency, damping);
}
