// The audio side of the VST2 plug-in object: the process entry, the host's MIDI events and the
// transport. Everything here runs on the host's audio thread: it allocates nothing, takes no
// lock (the render entry only tries its lock) and writes no log file: both entries mark their
// thread as real-time, so that whatever they reach logs through the real-time log.

#include "KT_VST/KT_VST_base.h"

#include "KT_VST/KT_VstProjectLoad.h"
#include "KT_VST/KT_VstSpeakers.h"
#include "KantilFrame/AudioMan/KT_MidiInput.h"
#include "KantilFrame/AudioMan/KT_RenderEntry.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Math/KT_DenormalGuard.h"
#include "KantilFrame/Midi/KT_MidiEventTypes.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "Projects/Zarn/Zarn_AudioMan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

using namespace KT_Vst;

/** What the transport asks of the host: play state, cycle, position, tempo, bar, metre, clock. */
constexpr int32_t kTimeWanted = kTimeTransportPlaying | kTimeTransportCycleActive | kTimePpqPosValid
    | kTimeTempoValid | kTimeBarsValid | kTimeTimeSigValid | kTimeClockValid;
static_assert(kTimeWanted == 0xAE06);

/** Events of one list beyond this many are left out (no host sends that many in one block). */
constexpr int32_t kMaxEventsPerList = 1 << 16;

constexpr double kDefaultTempo = 120.0;

bool has(const TimeInfo& time, int32_t flag)
{
    return (time.flags & flag) != 0;
}

} // namespace

void KT_VST_base::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    processReplacing7114(inputs, outputs, frames);
}

void KT_VST_base::processReplacing7114(float** inputs, float** outputs, int32_t frames)
{
    KT_VstProjectLoad::countProcessCall();
    if (mAudioMan == nullptr || frames <= 0 || outputs == nullptr)
        return;
    // Values the host sets during this call are written at once.
    KT_AudioMan::AudioThreadScope audioThread(*mAudioMan);
    // The render-mode change and the transport come before the render entry marks the thread.
    KT_RTLog::RealTimeScope realTime;
    KT_RenderIO* io = mAudioMan->getIORecord();
    if (io == nullptr)
        return;
    updateRenderMode();
    // Denormal arithmetic is slow: flush them for the whole call (the render nests its own).
    std::optional<KT_DenormalGuard> flush;
    if (io->mDenormalMode > 1)
        flush.emplace();
    copyChannels(inputs, outputs);
    fillTransport(frames);
    mAudioMan->render();
}

void KT_VST_base::updateRenderMode()
{
    if (!mRenderModeDirty.load(std::memory_order_relaxed)
        && mAudioMan->renderEntry().getRenderMode() != 1)
        return;
    const int32_t level = getCurrentProcessLevel();
    int32_t mode = -1;
    if (level == kProcessLevelOffline)
        mode = 1;
    else if (level >= kProcessLevelUser && level <= kProcessLevelPrefetch)
        mode = 0;
    // The engine announces a change only; an unchanged mode costs nothing.
    if (mode != mAudioMan->renderEntry().getRenderMode())
        mAudioMan->renderEntry().setRenderMode(mode);
    mRenderModeDirty.store(false, std::memory_order_relaxed);
}

void KT_VST_base::copyChannels(float** inputs, float** outputs)
{
    KT_RenderIO& io = *mAudioMan->getIORecord();
    // Inputs of an instrument are never read.
    const bool useInputs = !mSynth && mLayout.inputBusses > 0 && inputs != nullptr;
    const int32_t hostInputs = std::clamp(getEffect()->numInputs, int32_t(0), int32_t(16));
    const int32_t hostOutputs = std::clamp(getEffect()->numOutputs, int32_t(0), int32_t(16));

    if (mArrangementNegotiated.load(std::memory_order_relaxed)) {
        if (useInputs) {
            // Never more pointers than the host hands over with the record's input count.
            const int32_t n = std::min(mInputChannels.load(std::memory_order_relaxed), hostInputs);
            for (int32_t k = 0; k < 16; ++k)
                io.mInputs[k] = k < n ? inputs[k] : nullptr;
            if (n == 1)
                io.mInputs[1] = io.mInputs[0];
            io.mSideChains[0] = n > 2 ? inputs[2] : nullptr;
            io.mSideChains[1] = n > 3 ? inputs[3] : nullptr;
        } else {
            io.mInputs[0] = nullptr;
            io.mInputs[1] = nullptr;
        }
        const int32_t n = std::min(mOutputChannels.load(std::memory_order_relaxed), hostOutputs);
        for (int32_t k = 0; k < 16; ++k)
            io.mOutputs[k] = k < n ? outputs[k] : nullptr;
        if (n == 1)
            io.mOutputs[1] = io.mOutputs[0];
        return;
    }

    io.mSideChains[0] = nullptr;
    io.mSideChains[1] = nullptr;
    if (useInputs && hostInputs >= 2) {
        io.mInputs[0] = inputs[0];
        io.mInputs[1] = inputs[1];
        if (mLayout.inputBusses > 1 && hostInputs >= 4 && inputs[2] != nullptr) {
            io.mSideChains[0] = inputs[2];
            io.mSideChains[1] = inputs[3];
        }
    } else {
        io.mInputs[0] = nullptr;
        io.mInputs[1] = nullptr;
    }
    io.mOutputs[0] = hostOutputs > 0 ? outputs[0] : nullptr;
    io.mOutputs[1] = hostOutputs > 1 ? outputs[1] : io.mOutputs[0];
}

void KT_VST_base::fillTransport(int32_t frames)
{
    KT_RenderIO& io = *mAudioMan->getIORecord();
    const TimeInfo* time = getTimeInfo(kTimeWanted);

    double tempo = kDefaultTempo;
    double quartersPerBar = 4.0;
    double ppq = 0.0;
    double barStart = 0.0;
    bool playing = false;
    if (time != nullptr) {
        // A field the host marks invalid, or gives as not finite, keeps the last good value.
        tempo = has(*time, kTimeTempoValid) && std::isfinite(time->tempo) && time->tempo > 0.0
            ? time->tempo
            : io.mTempo;
        const bool metre = has(*time, kTimeTimeSigValid) && time->timeSigNumerator > 0
            && time->timeSigDenominator > 0;
        quartersPerBar = metre
            ? double(time->timeSigNumerator) * 4.0 / double(time->timeSigDenominator)
            : double(io.mQuartersPerBar);
        ppq = has(*time, kTimePpqPosValid) && std::isfinite(time->ppqPos) ? time->ppqPos
                                                                          : io.mLastHostQuarter;
        barStart = has(*time, kTimeBarsValid) && std::isfinite(time->barStartPos)
            ? time->barStartPos
            : io.mBarStart;
        if (std::isfinite(time->cycleStartPos) && std::isfinite(time->cycleEndPos)) {
            io.mCycleStart = time->cycleStartPos;
            io.mCycleEnd = time->cycleEndPos;
        }
        io.mCycleActive = has(*time, kTimeTransportCycleActive) ? 1 : 0;
        playing = has(*time, kTimeTransportPlaying);
    }
    if (!std::isfinite(tempo) || tempo <= 0.0)
        tempo = kDefaultTempo;
    io.mTempo = tempo;
    io.mBlockLength = frames;
    io.mQuartersPerBar = float(quartersPerBar);
    io.setCurrentQuarter(ppq, barStart, playing ? 1 : 0);
    if (std::isfinite(barStart))
        io.mBarStart = barStart;
}

int32_t KT_VST_base::processEvents(Events* events)
{
    if (mAudioMan == nullptr || events == nullptr)
        return 1;
    // A program change applies its values from here.
    KT_RTLog::RealTimeScope realTime;
    const int32_t count = std::clamp(events->numEvents, int32_t(0), kMaxEventsPerList);
    const int32_t lastFrame = std::max(0, getBlockSize() - 1);
    for (int32_t e = 0; e < count; ++e) {
        const Event* event = eventAt(events, e);
        if (event == nullptr || event->type != kEventMidi)
            continue;
        const auto* midi = reinterpret_cast<const MidiEvent*>(event);
        const int32_t status = midi->midiData[0] & 0xF0;
        const int32_t channel = midi->midiData[0] & 0x0F;
        const int32_t d1 = midi->midiData[1] & 0x7F;
        const int32_t d2 = midi->midiData[2] & 0x7F;
        const int32_t offset = std::clamp(midi->deltaFrames, int32_t(0), lastFrame);
        const auto at = uint32_t(offset);
        switch (status) {
        case 0x80:
            mAudioMan->receiveMidiEvent(KT_EVENT_Note, channel, float(d1), 0.f, at);
            break;
        case 0x90:
            mAudioMan->receiveMidiEvent(KT_EVENT_Note, channel, float(d1), float(d2), at);
            break;
        case 0xA0:
            mAudioMan->receiveMidiEvent(
                KT_EVENT_Pressure, channel, float(d1), float(d2) / 127.f, at);
            break;
        case 0xB0:
            mAudioMan->midiInput().handleMidiLearn(channel, d1, d2, offset);
            break;
        case 0xC0: {
            char name[64] {};
            if (mAudioMan->setMidiProgram(d1, name)) {
                noteAllForView();
                // The host threads keep the program name; they take it at their next call.
                int32_t state = mPendingNameState.load();
                if (state != 1 && mPendingNameState.compare_exchange_strong(state, 1)) {
                    std::memcpy(mPendingProgramName, name, sizeof name);
                    mPendingProgramName[sizeof name - 1] = 0;
                    mPendingNameState.store(2);
                }
            }
            break;
        }
        case 0xD0:
            mAudioMan->receiveMidiEvent(KT_EVENT_Pressure, channel, -1.f, float(d1) / 127.f, at);
            break;
        case 0xE0:
            mAudioMan->receiveMidiEvent(
                KT_EVENT_PitchBend, channel, 0.f, float(((d2 << 7) | d1) - 8192) / 8192.f, at);
            break;
        default:
            break;
        }
    }
    return 1;
}
