// The transport step of the render paths (tempo, bar line, swing), its stand-alone variant for
// the multi-channel renderer, and the latency-compensated bypass.
//
// Swing counts pairs of notes of the swing time base: M pairs per quarter. Within a pair the
// phase ph (0..1) is warped to w = (c ph + 1 - c) ph with c = amount / 100, so the second note
// of a pair starts late; the swung clock (`mSwingStart`, in pairs) and its tempo follow w.

#include "KantilFrame/AudioMan/KT_RenderEntry.h"

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Base/KT_Relaxed.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "ObjectLibrary/KT_SampleDelay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

/** Notes per quarter of the swing time bases: 1/64 .. 1/1, dotted 1/32. .. 1/2., 1/16T .. 1/2T. */
constexpr double kSwingNotesPerQuarter[16] = { 16.0, 8.0, 4.0, 2.0, 1.0, 0.5, 0.25, 16.0 / 3.0,
    8.0 / 3.0, 4.0 / 3.0, 2.0 / 3.0, 1.0 / 3.0, 6.0, 3.0, 1.5, 0.75 };
static_assert(sizeof(kSwingNotesPerQuarter) / sizeof(double) == 16, "one value per time base");

constexpr int32_t kBypassSlots = 4096;
constexpr int32_t kBypassMask = kBypassSlots - 1;

/** The host's tempo, or 120 BPM when it is not a number. */
double hostTempo(const KT_RenderIO* io)
{
    return std::isfinite(io->mTempo) ? io->mTempo : 120.0;
}

struct SwingResult {
    double pairs; ///< k: whole swing pairs up to the end of the chunk
    double warped; ///< w: the warped phase within the pair
};

/**
 * The swing part of a transport step over `advance` quarters and `frames` frames. The full
 * variant moves the anchor back onto the position, publishes phase and warp and raises the
 * swung position to k; the reduced one (routed path) does none of that.
 */
SwingResult swingStep(KT_RenderIO* io, double advance, int32_t frames, bool full)
{
    const int32_t base = std::clamp(io->mSwingGrid, 0, 15);
    const double M = kSwingNotesPerQuarter[base] * 0.5;
    double pos = io->mQuarter;
    if (io->mSwingSync != 0) {
        if (full && io->mSwingOrigin > pos && std::isfinite(io->mSwingOrigin - pos)) {
            // Whole pairs back at once: a far anchor must not mean a long loop.
            io->mSwingOrigin -= std::ceil((io->mSwingOrigin - pos) * M) / M;
            if (io->mSwingOrigin > pos)
                io->mSwingOrigin -= 1.0 / M;
            io->mSwingStart = pos;
        }
        pos -= io->mSwingOrigin;
    }
    const double x = (pos + advance) * M;
    double k = std::floor(x);
    double ph = x - k;
    if (!std::isfinite(k)) {
        k = 0.0;
        ph = 0.0;
    }
    if (ph < 0.0)
        ph += 1.0;
    if (full)
        io->mSwingPhase = ph;
    const double amount = io->mSwingAmount;
    const double c = -4.0 * ((0.5 - amount * 0.005) * 0.5 + 0.25 - 0.5);
    const double w = (c * ph + (1.0 - c)) * ph;
    // The gate is a parameter's storage too, which the editor reads while the render writes.
    KT_Relaxed::store(io->mSwingGate, w > 0.5 ? 1.f : 0.f);
    if (full) {
        if (k > io->mSwingStart || !std::isfinite(io->mSwingStart))
            io->mSwingStart = k;
        io->mSwingShape = w;
    }
    const double span = double(frames) * io->mSampleTimeD * M;
    const double tempo = span > 0.0 ? (k + w - io->mSwingStart) * 60.0 / span : 1.0;
    io->mSwingTempo = tempo >= 1.0 ? tempo : 1.0;
    return { k, w };
}

/** Swing off: the swung clock is the song position. */
void straightStep(KT_RenderIO* io, double bpm)
{
    io->mSwingTempo = bpm;
    io->mSwingStart = io->mQuarter;
    KT_Relaxed::store(io->mSwingGate, 1.f);
    io->mSwingPhase = 0.5;
    io->mSwingShape = 0.5;
}

/** Quarters covered by frames at the host tempo; 0 when the record holds no usable rate. */
double quartersOf(const KT_RenderIO* io, int32_t frames, double bpm)
{
    const double advance = double(frames) * io->mSampleTimeD * bpm / 60.0;
    return std::isfinite(advance) ? advance : 0.0;
}

} // namespace

// ---- transport ------------------------------------------------------------------------------

KT_RenderEntry::TransportStep KT_RenderEntry::transportStep(
    int32_t frames, double& nextBar, bool writeEnd, bool routed)
{
    KT_RenderIO* io = mOwner.getIORecord();
    const double bpm = hostTempo(io);
    if (bpm < 10.0 && !routed)
        mRenderNotices.raise(KT_RenderNotices::kSlowTempo, bpm);
    const double advance = quartersOf(io, frames, bpm);
    TransportStep step;
    step.end = io->mQuarter + advance;
    if (step.end >= nextBar) {
        io->mBarCrossed = 1;
        nextBar += io->mQuartersPerBar;
    } else {
        io->mBarCrossed = 0;
    }
    if (!(io->mSwingAmount > 0.f)) {
        straightStep(io, bpm);
        if (writeEnd)
            io->mQuarterAtEnd = step.end;
        step.swungEnd = io->mSwingStart + advance;
        return step;
    }
    const SwingResult swing = swingStep(io, advance, frames, !routed);
    step.swungEnd = swing.pairs + swing.warped;
    return step;
}

void KT_RenderEntry::advanceTransport(const TransportStep& step)
{
    mOwner.getIORecord()->mQuarter = step.end;
    mOwner.getIORecord()->mSwingStart = step.swungEnd;
}

void KT_RenderEntry::updateTransport(int32_t frames)
{
    KT_RenderIO* io = mOwner.getIORecord();
    if (io == nullptr)
        return;
    const double nextBar
        = io->mPlaying != 0 ? io->mBarStart + io->mQuartersPerBar : io->mQuarter + 16.0;
    const double bpm = hostTempo(io);
    if (bpm < 10.0)
        mRenderNotices.raise(KT_RenderNotices::kSlowTempo, bpm);
    double advance = quartersOf(io, frames, bpm);
    const double end = io->mQuarter + advance;
    io->mBarCrossed = nextBar <= end ? 1 : 0;
    if (io->mSwingAmount > 0.f) {
        const SwingResult swing = swingStep(io, advance, frames, true);
        advance = swing.pairs + swing.warped - io->mSwingStart;
    } else {
        straightStep(io, bpm);
    }
    io->mQuarterAtEnd = end;
    io->mQuartersPerSubBlock = advance;
}

// ---- bypass ---------------------------------------------------------------------------------

void KT_RenderEntry::createBypassDelays()
{
    for (auto& delay : mBypassDelays) {
        if (delay == nullptr)
            delay = std::make_unique<KT_SampleDelay>(kBypassSlots);
    }
}

void KT_RenderEntry::feedBypassDelays()
{
    KT_RenderIO* io = mOwner.getIORecord();
    if (io == nullptr)
        return;
    const int32_t frames = std::max(io->mBlockLength, 0);
    const int32_t channels = std::clamp(mOwner.numChannels, 0, 16);
    for (int32_t k = 0; k < channels; ++k) {
        const float* input = io->mInputs[k];
        KT_SampleDelay* delay = mBypassDelays[k].get();
        if (input == nullptr || delay == nullptr)
            continue;
        for (int32_t i = 0; i < frames; ++i)
            delay->write(input[i]);
    }
}

void KT_RenderEntry::renderBypassed()
{
    KT_RTLog::RealTimeScope realTime;
    KT_RenderIO* io = mOwner.getIORecord();
    if (io == nullptr)
        return;
    const int32_t frames = std::max(io->mBlockLength, 0);
    int32_t latency = std::max(mReportedLatency.load(), 0);
    if (latency > kBypassMask) {
        mRenderNotices.raise(KT_RenderNotices::kBypassLatencyClamped, double(latency));
        latency = kBypassMask;
    }
    const int32_t channels = std::clamp(mOwner.numChannels, 0, 16);
    int32_t processed = 0;
    for (; processed < channels; ++processed) {
        const float* input = io->mInputs[processed];
        float* output = io->mOutputs[processed];
        KT_SampleDelay* delay = mBypassDelays[processed].get();
        if (input == nullptr || output == nullptr || delay == nullptr)
            break;
        delay->set(latency, -1); // within 0 .. mask: neither logs nor throws
        // Write first, then read `latency` writes back: the host compensates exactly that
        // many frames, so the bypassed signal lines up with the other tracks.
        for (int32_t i = 0; i < frames; ++i) {
            delay->write(input[i]);
            output[i] = delay->read_ix(latency);
        }
    }
    // Outputs of the channels not bypassed would otherwise keep whatever the host left there.
    for (int32_t k = processed; k < 16; ++k) {
        if (io->mOutputs[k] != nullptr && frames > 0)
            std::memset(io->mOutputs[k], 0, sizeof(float) * size_t(frames));
    }
    for (int32_t bank = 0; bank < 2; ++bank) {
        for (int32_t c = 0; c < 16; ++c) {
            mMeters[bank][c] = c < processed ? 0.f : -1.f;
            mMeters[bank][16 + c] = 0.f;
        }
    }
}

void KT_RenderEntry::setBypass(bool on)
{
    if (on == mBypassState)
        return;
    mBypassState = on;
    if (mBypassParameterIndex >= 0)
        mOwner.setParameterValue(
            mBypassParameterIndex, on ? 0.f : 1.f, false); // the parameter means active
    else
        mRenderSkip.store(on);
}
