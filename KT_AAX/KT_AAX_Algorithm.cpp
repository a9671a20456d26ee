// The AAX render callbacks: for each algorithm instance of the host's batch, MIDI in (and thru),
// the channel pointers, the transport and the render or the latency-compensated bypass, all
// through the instance's audio manager.
//
// Everything here runs on the host's audio thread: it allocates nothing, opens no file, logs only
// through the real-time log and takes no lock of its own (the render entry only tries its lock).
// Every count and index the host hands over is bounded before use.

#include "KT_AAX/KT_AAX_Algorithm.h"

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_RenderEntry.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Math/KT_DenormalGuard.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <algorithm>
#include <cmath>

namespace {

/** Packets of one node buffer beyond this many are left out (no host sends that many). */
constexpr uint32_t kAaxAlgMaxPackets = 1u << 16;

KT_RTLog::Limiter gAaxAlgRenderFault;

/**
 * Posts every packet of the input node to the output node (MIDI thru) and hands it to the
 * audio manager's event queue at its sample offset.
 */
void aaxAlgPassMidi(const KT_AAX_AlgorithmContext& context, KT_AudioMan& audioMan, int32_t frames)
{
    KT_Aax::MidiStream* stream
        = context.mMidiIn != nullptr ? context.mMidiIn->nodeBuffer() : nullptr;
    if (stream == nullptr || stream->buffer == nullptr)
        return;
    const uint32_t count = std::min(stream->bufferSize, kAaxAlgMaxPackets);
    const int32_t lastFrame = std::max(0, frames - 1);
    for (uint32_t i = 0; i < count; ++i) {
        const KT_Aax::MidiPacket& packet = stream->buffer[i];
        if (context.mMidiOut != nullptr)
            context.mMidiOut->postMidiPacket(packet);
        const uint32_t length = std::min(packet.length, uint32_t(sizeof packet.data));
        if (length == 0)
            continue;
        // The engine reads a status and two data bytes: what the packet lacks reads as zero, and
        // a data byte keeps its 7 bits.
        uint8_t bytes[sizeof packet.data] {};
        for (uint32_t b = 0; b < length; ++b)
            bytes[b] = b == 0 ? packet.data[0] : uint8_t(packet.data[b] & 0x7F);
        const int32_t offset = int32_t(std::min(packet.timestamp, uint32_t(lastFrame)));
        audioMan.putMidiEvent(bytes, offset);
    }
}

/** The host's channel pointers into the render record; false when there is no output. */
bool aaxAlgAssignChannels(
    const KT_AAX_AlgorithmContext& context, KT_AudioMan& audioMan, KT_RenderIO& io, bool stereo)
{
    for (int32_t k = 0; k < kAaxMaxChannels; ++k) {
        io.mOutputs[k] = nullptr;
        io.mInputs[k] = nullptr;
        io.mSideChains[k] = nullptr;
    }
    if (context.mInputs != nullptr) {
        io.mInputs[0] = context.mInputs[0];
        io.mInputs[1]
            = stereo && context.mInputs[1] != nullptr ? context.mInputs[1] : context.mInputs[0];
        const KT_PluginInfo* info = audioMan.getPluginInfo();
        if (info != nullptr && info->numInputs > 1 && context.mSideChain != nullptr) {
            const int32_t channel = *context.mSideChain;
            if (channel > 0 && channel < kAaxMaxChannels && context.mInputs[channel] != nullptr) {
                io.mSideChains[0] = context.mInputs[channel];
                io.mSideChains[1] = context.mInputs[channel];
            }
        }
    }
    if (context.mOutputs == nullptr || context.mOutputs[0] == nullptr)
        return false;
    io.mOutputs[0] = context.mOutputs[0];
    io.mOutputs[1]
        = stereo && context.mOutputs[1] != nullptr ? context.mOutputs[1] : context.mOutputs[0];
    return true;
}

/** The host's transport into the render record, then the song position update. */
void aaxAlgFillTransport(const KT_AAX_AlgorithmContext& context, KT_RenderIO& io, int32_t frames)
{
    const KT_Aax::Transport* transport
        = context.mMidiTransport != nullptr ? context.mMidiTransport->transport() : nullptr;
    double tempo = kAaxDefaultTempo;
    double position = 0.0;
    double barStart = 0.0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool playing = false;
    bool looping = false;
    if (transport != nullptr) {
        playing = transport->isPlaying();
        tempo = transport->currentTempo();
        int32_t ticksPerQuarter = transport->ticksPerQuarter();
        if (ticksPerQuarter <= 0)
            ticksPerQuarter = kAaxDefaultTicksPerQuarter;
        const double ticks = double(ticksPerQuarter);
        position = double(transport->currentTickPosition()) / ticks;
        int32_t bar = 1;
        int32_t beat = 1;
        int64_t ticksIntoBeat = 0;
        transport->barBeatPosition(&bar, &beat, &ticksIntoBeat);
        // The host counts bars and beats from 1.
        --bar;
        --beat;
        transport->meter(&numerator, &denominator);
        if (denominator <= 0)
            denominator = 1;
        barStart = position - (double(ticksIntoBeat) / ticks + double(beat) * 4.0 / denominator);
        int64_t loopStart = 0;
        int64_t loopEnd = 0;
        transport->loop(&looping, &loopStart, &loopEnd);
        // The loop points are in the same ticks as the song position.
        io.mCycleStart = double(loopStart) / ticks;
        io.mCycleEnd = double(loopEnd) / ticks;
    }
    if (!(tempo >= kAaxMinimumTempo) || !std::isfinite(tempo))
        tempo = kAaxDefaultTempo;
    io.mCycleActive = looping ? 1 : 0;
    io.mBlockLength = frames;
    io.mTempo = tempo;
    io.mQuartersPerBar = float(numerator) * 4.f / float(denominator);
    io.setCurrentQuarter(position, barStart, playing ? 1 : 0);
}

void aaxAlgRenderInstance(const KT_AAX_AlgorithmContext& context, bool stereo)
{
    KT_AudioMan* audioMan = context.mAudioMan != nullptr ? *context.mAudioMan : nullptr;
    if (audioMan == nullptr)
        return;
    KT_RenderIO* io = audioMan->getIORecord();
    if (io == nullptr)
        return;
    const int32_t frames = context.mBufferSize != nullptr ? std::max(0, *context.mBufferSize) : 0;
    const bool bypassed = context.mBypass != nullptr && *context.mBypass != 0;

    aaxAlgPassMidi(context, *audioMan, frames);
    const bool hasOutput = aaxAlgAssignChannels(context, *audioMan, *io, stereo);
    aaxAlgFillTransport(context, *io, frames);
    if (!hasOutput)
        return;
    if (!bypassed) {
        audioMan->renderEntry().feedBypassDelays();
        audioMan->render();
    } else {
        // The input comes out late by the reported latency, in step with the rendered signal.
        audioMan->renderEntry().renderBypassed();
    }
}

void aaxAlgRenderAll(void* const begin[], const void* end, bool stereo)
{
    if (begin == nullptr || end == nullptr)
        return;
    KT_RTLog::RealTimeScope realTime;
    KT_DenormalGuard flush;
    for (void* const* instance = begin; instance < static_cast<void* const*>(end); ++instance) {
        const auto* context = static_cast<const KT_AAX_AlgorithmContext*>(*instance);
        if (context == nullptr)
            continue;
        // An exception must never reach the host: the instance's block is lost, nothing more.
        try {
            aaxAlgRenderInstance(*context, stereo);
        } catch (...) {
            KT_RTLog::postLimited(gAaxAlgRenderFault, "AAX: render of an instance failed");
        }
    }
}

} // namespace

void aaxRenderCallback(void* const begin[], const void* end)
{
    aaxAlgRenderAll(begin, end, false);
}

void aaxRenderCallback2(void* const begin[], const void* end)
{
    aaxAlgRenderAll(begin, end, true);
}
