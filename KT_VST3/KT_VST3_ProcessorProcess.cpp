// The process call of the VST3 plug-in object: incoming automation, events, the transport from
// the process context, the audio busses, the render in pieces on the engine's 16-frame grid, and
// what goes back to the host (output parameter changes, restart flags).
//
// Everything here runs on the host's audio thread: it allocates nothing, takes no blocking lock
// (the render entry only tries its lock), opens no file and logs only through the real-time log.
// Every count and offset the host hands over is bounded before use.

#include "KT_VST3/KT_VST3_Processor.h"

#include "KT_VST3/KT_Vst3ParamIds.h"
#include "KT_VST3/KT_Vst3Parameter.h"
#include "KantilFrame/AudioMan/KT_MidiInput.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Math/KT_DenormalGuard.h"
#include "KantilFrame/Midi/KT_MidiEventTypes.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <algorithm>
#include <bit>
#include <cmath>

using namespace KT_Vst3;

namespace {

/** Queues, points of one queue and events of one list beyond these are left out. */
constexpr int32_t kMaxQueues = 1 << 16;
constexpr int32_t kMaxPointsPerQueue = 1 << 16;
constexpr int32_t kMaxEvents = 1 << 16;
constexpr double kDefaultTempo = 120.0;
/** Restart flags a process call may hand the host at its end. */
constexpr int32_t kProcessRestartFlags = kParamValuesChanged | kParamTitlesChanged;

KT_RTLog::Limiter gDroppedPoints;
KT_RTLog::Limiter gBadParameter;

/** A host value 0..1 as a MIDI value 0..127. */
int32_t midiValue(double value)
{
    return std::clamp(int32_t(std::floor(value * 127.0 + 0.5)), 0, 127);
}

bool isMono(SpeakerArrangement arrangement)
{
    return std::popcount(arrangement) == 1;
}

} // namespace

tresult KT_VST3_Processor::process7114(ProcessData& data)
{
    // Whatever the call sets off logs through the real-time queue; denormals are flushed.
    KT_RTLog::RealTimeScope realTime;
    KT_DenormalGuard flush;
    if (mAudioMan == nullptr || mAudioMan->getIORecord() == nullptr)
        return kResultOk;
    // The automation points between the render's pieces are written at once.
    KT_AudioMan::AudioThreadScope audioThread(*mAudioMan);
    const int32_t frames = std::max(0, data.numSamples);
    takeRequestedProgram();
    drainUiMidi();
    const int32_t points = collectParameterChanges(data, frames);
    processEvents(data.inputEvents, frames);
    processContext(data.processContext, frames);

    float* outputs[kMaxChannels] {};
    float* inputs[kMaxChannels] {};
    if (data.symbolicSampleSize == kSample32
        && (frames == 0 || assignChannels(data, outputs, inputs))) {
        renderPieces(frames, points, outputs, inputs);
        flushChanges(data.outputParameterChanges);
    } else {
        // Nothing to render into: the automation still applies, the reports wait.
        for (int32_t p = 0; p < points; ++p)
            applyPoint(mPoints[p]);
    }

    IComponentHandler* handler = mComponentHandler.load();
    if (handler != nullptr && (mPendingRestartFlags.load() & kProcessRestartFlags) != 0) {
        const int32_t flags
            = mPendingRestartFlags.fetch_and(~kProcessRestartFlags) & kProcessRestartFlags;
        if (flags != 0)
            handler->restartComponent(flags);
    }
    return kResultOk;
}

// ---- incoming automation --------------------------------------------------------------------

int32_t KT_VST3_Processor::collectParameterChanges(ProcessData& data, int32_t frames)
{
    IParameterChanges* changes = data.inputParameterChanges;
    if (changes == nullptr)
        return 0;
    const int32_t lastFrame = std::max(0, frames - 1);
    const int32_t queues = std::clamp(changes->getParameterCount(), int32_t(0), kMaxQueues);
    int32_t count = 0;
    for (int32_t q = 0; q < queues; ++q) {
        IParamValueQueue* queue = changes->getParameterData(q);
        if (queue == nullptr)
            continue;
        const ParamID id = queue->getParameterId();
        const int32_t n = std::clamp(queue->getPointCount(), int32_t(0), kMaxPointsPerQueue);
        const bool midi = KT_Vst3Ids::isMidiId(id);
        const bool engine = id < KT_Vst3Ids::kMidiBase;
        // Without room for every point of a queue, its last point stands for it.
        int32_t first = 0;
        if (!midi && n > kMaxPoints - count) {
            first = n - 1;
            KT_RTLog::postLimited(
                gDroppedPoints, "VST3: automation points over %d in one block", int(kMaxPoints));
        }
        for (int32_t i = first; i < n; ++i) {
            int32_t offset = 0;
            ParamValue value = 0.0;
            if (queue->getPoint(i, offset, value) != kResultOk)
                continue;
            // An engine value goes to the audio manager's gate as the host gave it; the
            // adapter's own parameters (MIDI mapping, bypass, program) need one in 0..1.
            if (!engine) {
                if (!std::isfinite(value))
                    continue;
                value = std::clamp(value, 0.0, 1.0);
            }
            offset = std::clamp(offset, int32_t(0), lastFrame);
            if (midi) {
                // MIDI travels through the event queue at its exact offset, with the notes.
                sendMidiMapping(id, value, offset);
            } else if (count < kMaxPoints) {
                mPoints[count] = Point { offset, count, id, value };
                ++count;
            }
        }
    }
    std::sort(mPoints, mPoints + count, [](const Point& a, const Point& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.order < b.order;
    });
    return count;
}

void KT_VST3_Processor::applyPoint(const Point& point)
{
    const ParamID id = point.id;
    if (id < KT_Vst3Ids::kMidiBase) {
        const ::ParameterInfo* info = engineRecord(id);
        if (info == nullptr) {
            KT_RTLog::postLimited(gBadParameter, "VST3 got bad parameter %d", int(id));
            return;
        }
        mAudioMan->parameterAccess().setParameterNormalized(info->ParamID, point.value, false);
        noteForView(info->ParamID);
        return;
    }
    if (id == KT_Vst3Ids::kBypass) {
        mAudioMan->setBypass(point.value > 0.5);
        return;
    }
    if (id == KT_Vst3Ids::kProgramChange && !mHostHasOwnPrograms) {
        changeProgram(midiValue(point.value), true);
        return;
    }
    KT_RTLog::postLimited(gBadParameter, "VST3 got bad parameter %d", int(id));
}

void KT_VST3_Processor::sendMidiMapping(ParamID id, double value, int32_t offset)
{
    int32_t channel = 0;
    int32_t controller = 0;
    if (!KT_Vst3Ids::splitMidiId(id, channel, controller)) {
        KT_RTLog::postLimited(gBadParameter, "VST3 got bad parameter %d", int(id));
        return;
    }
    const int32_t v = midiValue(value);
    const int32_t kind = KT_Vst3Ids::kindOfController(controller);
    if (kind >= 0)
        mControllerValues[kind].store(v, std::memory_order_relaxed);
    const auto at = uint32_t(offset);
    if (controller < 128) {
        mAudioMan->midiInput().handleMidiLearn(channel, controller, v, offset);
        if (controller == 0)
            raiseRestart(kParamTitlesChanged);
    } else if (controller == kCtrlAfterTouch) {
        mAudioMan->receiveMidiEvent(KT_EVENT_Pressure, channel, -1.f, float(value), at);
    } else if (controller == kCtrlPitchBend) {
        mAudioMan->receiveMidiEvent(KT_EVENT_PitchBend, channel, 0.f, float(value * 2.0 - 1.0), at);
    }
}

void KT_VST3_Processor::changeProgram(int32_t program, bool fromProcess)
{
    const int32_t current = mCurrentProgram.exchange(program);
    if (program == current)
        return;
    KT_RTLog::post("Program %d -> %d", int(current), int(program));
    if (fromProcess) {
        // A point of the block comes after whatever the controller asked for before it.
        mRequestedProgram.store(-1);
        char name[128] {};
        mAudioMan->setMidiProgram(program, name);
        noteAllForView();
        raiseRestart(kParamValuesChanged | kParamTitlesChanged);
        return;
    }
    // Even while the host renders nothing the program waits: a process call reads the MIDI
    // input it uses outside the render lock, so only the audio thread may apply it.
    mRequestedProgram.store(program);
}

void KT_VST3_Processor::takeRequestedProgram()
{
    const int32_t program = mRequestedProgram.exchange(-1);
    if (program < 0)
        return;
    char name[128] {};
    mAudioMan->setMidiProgram(program, name);
    noteAllForView();
}

void KT_VST3_Processor::pushUiMidi(int32_t channel, int32_t controller, double value)
{
    const uint32_t write = mUiMidiWrite.load(std::memory_order_relaxed);
    if (write - mUiMidiRead.load(std::memory_order_acquire) >= kUiMidiSize)
        return; // no block has run for a long while: the oldest values stand
    mUiMidi[write % kUiMidiSize]
        = UiMidi { int32_t(KT_Vst3Ids::midiId(channel, controller)), value };
    mUiMidiWrite.store(write + 1, std::memory_order_release);
}

void KT_VST3_Processor::drainUiMidi()
{
    const uint32_t write = mUiMidiWrite.load(std::memory_order_acquire);
    uint32_t read = mUiMidiRead.load(std::memory_order_relaxed);
    for (; read != write; ++read) {
        const UiMidi& entry = mUiMidi[read % kUiMidiSize];
        sendMidiMapping(ParamID(entry.id), entry.value, 0);
    }
    mUiMidiRead.store(read, std::memory_order_release);
}

// ---- events ---------------------------------------------------------------------------------

void KT_VST3_Processor::processEvents(IEventList* events, int32_t frames)
{
    if (events == nullptr)
        return;
    const int32_t lastFrame = std::max(0, frames - 1);
    const int32_t count = std::clamp(events->getEventCount(), int32_t(0), kMaxEvents);
    for (int32_t i = 0; i < count; ++i) {
        Event event {};
        if (events->getEvent(i, event) != kResultOk)
            continue;
        const int32_t offset = std::clamp(event.sampleOffset, int32_t(0), lastFrame);
        const auto at = uint32_t(offset);
        switch (event.type) {
        case kNoteOnEvent: {
            const NoteOnEvent& note = event.noteOn;
            const int32_t channel = note.channel >= 0 && note.channel <= 15 ? note.channel : 0;
            if (note.pitch < 0 || note.pitch > 127 || !(note.velocity >= 0.f))
                break;
            const float tuning = std::isfinite(note.tuning) ? note.tuning : 0.f;
            const float velocity = std::min(note.velocity, 1.f);
            KT_RTLog::post("Note on: id: %d, pitch %d %f, offset: %d", int(channel),
                int(note.pitch), double(velocity), int(offset));
            mAudioMan->receiveMidiEvent(
                KT_EVENT_Note, channel, float(note.pitch) + tuning / 100.f, velocity * 127.f, at);
            break;
        }
        case kNoteOffEvent: {
            const NoteOffEvent& note = event.noteOff;
            const int32_t channel = note.channel >= 0 && note.channel <= 15 ? note.channel : 0;
            if (note.pitch < 0 || note.pitch > 127)
                break;
            const float tuning = std::isfinite(note.tuning) ? note.tuning : 0.f;
            KT_RTLog::post("Note off: id: %d, pitch: %d, offset: %d", int(channel), int(note.pitch),
                int(offset));
            mAudioMan->receiveMidiEvent(
                KT_EVENT_Note, channel, float(note.pitch) + tuning / 100.f, 0.f, at);
            break;
        }
        case kPolyPressureEvent: {
            const PolyPressureEvent& pressure = event.polyPressure;
            if (pressure.channel < 0 || pressure.channel > 15 || pressure.pitch < 0
                || pressure.pitch > 127 || !std::isfinite(pressure.pressure))
                break;
            mAudioMan->receiveMidiEvent(KT_EVENT_Pressure, pressure.channel, float(pressure.pitch),
                std::clamp(pressure.pressure, 0.f, 1.f), at);
            break;
        }
        case kNoteExpressionValueEvent:
            KT_RTLog::post(
                "case Event::kNoteExpressionValueEvent: typeId: %d, noteIdL %d, value: %f",
                int(event.noteExpressionValue.typeId), int(event.noteExpressionValue.noteId),
                event.noteExpressionValue.value);
            break;
        default:
            break;
        }
    }
}

// ---- transport ------------------------------------------------------------------------------

void KT_VST3_Processor::processContext(const ProcessContext* context, int32_t frames)
{
    KT_RenderIO& io = *mAudioMan->getIORecord();
    io.mBlockLength = frames;
    double tempo = kDefaultTempo;
    double position = 0.0;
    double bar = 0.0;
    bool playing = false;
    int32_t numerator = 4;
    int32_t denominator = 4;
    if (context != nullptr) {
        tempo = context->tempo == 0.0 ? kDefaultTempo : context->tempo;
        position = context->projectTimeMusic;
        bar = context->barPositionMusic;
        playing = (context->state & kContextPlaying) != 0;
        numerator = context->timeSigNumerator;
        denominator = context->timeSigDenominator;
        io.mCycleActive = (context->state & kContextCycleActive) != 0 ? 1 : 0;
        if ((context->state & kContextCycleValid) != 0 && std::isfinite(context->cycleStartMusic)
            && std::isfinite(context->cycleEndMusic)) {
            io.mCycleStart = context->cycleStartMusic;
            io.mCycleEnd = context->cycleEndMusic;
        }
    }
    // What the host gives as not finite or out of range reads as the default.
    if (!std::isfinite(tempo) || tempo <= 0.0)
        tempo = kDefaultTempo;
    if (numerator <= 0 || denominator <= 0) {
        numerator = 4;
        denominator = 4;
    }
    io.mTempo = tempo;
    io.mQuartersPerBar = float(numerator) * 4.f / float(denominator);
    io.setCurrentQuarter(position, bar, playing ? 1 : 0);
    if (std::isfinite(bar))
        io.mBarStart = bar;
}

// ---- audio ----------------------------------------------------------------------------------

bool KT_VST3_Processor::assignChannels(ProcessData& data, float** outputs, float** inputs)
{
    if (data.numOutputs < 1 || data.outputs == nullptr)
        return false;
    const AudioBusBuffers& out = data.outputs[0];
    if (out.numChannels < 1 || out.channelBuffers32 == nullptr
        || out.channelBuffers32[0] == nullptr)
        return false;
    const int32_t outCount = std::min(out.numChannels, kMaxChannels);
    for (int32_t k = 0; k < outCount; ++k)
        outputs[k] = out.channelBuffers32[k];
    if (outCount == 1 || outputs[1] == nullptr || isMono(mOutputArrangement))
        outputs[1] = outputs[0];

    // Inputs: only for a definition that has them; side-chain pointers go in the record below.
    const KT_PluginInfo* info = mAudioMan->getPluginInfo();
    KT_RenderIO& io = *mAudioMan->getIORecord();
    io.mSideChains[0] = io.mSideChains[1] = nullptr;
    if (info->numInputs <= 0 || data.numInputs < 1 || data.inputs == nullptr)
        return true;
    const AudioBusBuffers& in = data.inputs[0];
    if (in.numChannels >= 1 && in.channelBuffers32 != nullptr) {
        const int32_t inCount = std::min(in.numChannels, kMaxChannels);
        for (int32_t k = 0; k < inCount; ++k)
            inputs[k] = in.channelBuffers32[k];
        if (inCount == 1 || inputs[1] == nullptr || isMono(mInputArrangement[0]))
            inputs[1] = inputs[0];
    }
    if (info->numInputs > 1 && data.numInputs > 1 && in.numChannels < 4) {
        const AudioBusBuffers& side = data.inputs[1];
        if (side.numChannels >= 1 && side.channelBuffers32 != nullptr) {
            io.mSideChains[0] = side.channelBuffers32[0];
            io.mSideChains[1] = side.numChannels > 1 && !isMono(mInputArrangement[1])
                ? side.channelBuffers32[1]
                : side.channelBuffers32[0];
        }
    }
    return true;
}

void KT_VST3_Processor::renderPieces(
    int32_t frames, int32_t points, float** outputs, float** inputs)
{
    KT_RenderIO& io = *mAudioMan->getIORecord();
    auto grid = [](int32_t offset) { return offset - offset % kSubBlock; };
    int32_t start = 0;
    int32_t p = 0;
    for (;;) {
        while (p < points && grid(mPoints[p].offset) <= start)
            applyPoint(mPoints[p++]);
        const int32_t end = p < points ? grid(mPoints[p].offset) : frames;
        for (int32_t k = 0; k < kMaxChannels; ++k) {
            io.mOutputs[k] = outputs[k] != nullptr ? outputs[k] + start : nullptr;
            io.mInputs[k] = inputs[k] != nullptr ? inputs[k] + start : nullptr;
        }
        // Later pieces continue the engine's own transport from where the last one ended.
        io.mBlockLength = end - start;
        mInRender = true;
        mAudioMan->render();
        mInRender = false;
        start = end;
        if (start >= frames)
            break;
    }
    // An offset is at most the last frame, so every point is on the grid inside the block.
    while (p < points)
        applyPoint(mPoints[p++]);
}

// ---- reports to the host --------------------------------------------------------------------

void KT_VST3_Processor::onParameterChange(int32_t index, float value)
{
    noteForView(index);
    if (mInRender) {
        if (mChangeCount < kChangeQueueSize)
            mChangeQueue[mChangeCount++] = Change { index, value };
        return;
    }
    // Outside the render this is not the queue's producer: the change waits as a mark.
    if (mAudioMan == nullptr)
        return;
    const ::ParameterInfo* info = mAudioMan->getParameterInfo(index, false);
    if (info != nullptr && (info->flags & KT_PF_Automatable) != 0)
        markChanged(info->hostIndex);
}

void KT_VST3_Processor::flushChanges(IParameterChanges* output)
{
    for (int32_t i = 0; i < mChangeCount; ++i) {
        const ::ParameterInfo* info = mAudioMan->getParameterInfo(mChangeQueue[i].index, false);
        if (output == nullptr || info == nullptr || (info->flags & KT_PF_Automatable) == 0)
            continue;
        const KT_Vst3Parameter parameter(*info);
        int32_t queueIndex = 0;
        IParamValueQueue* queue = output->addParameterData(parameter.getId(), queueIndex);
        int32_t pointIndex = 0;
        if (queue != nullptr)
            queue->addPoint(0, parameter.toNormalized(mChangeQueue[i].value), pointIndex);
    }
    mChangeCount = 0;
    if (output == nullptr)
        return;
    for (int32_t w = 0; w < mChangedWords; ++w) {
        uint32_t bits = mChanged[w].exchange(0);
        while (bits != 0) {
            const int32_t bit = std::countr_zero(bits);
            bits &= bits - 1;
            addOutputPoint(output, w * 32 + bit);
        }
    }
}

void KT_VST3_Processor::addOutputPoint(IParameterChanges* output, int32_t publishedIndex)
{
    const ::ParameterInfo* info = mAudioMan->getParameterInfo(publishedIndex, true);
    if (info == nullptr)
        return;
    const KT_Vst3Parameter parameter(*info);
    const double value = parameter.toNormalized(mAudioMan->getParameterValue(publishedIndex, true));
    int32_t queueIndex = 0;
    IParamValueQueue* queue = output->addParameterData(parameter.getId(), queueIndex);
    int32_t pointIndex = 0;
    if (queue != nullptr)
        queue->addPoint(0, value, pointIndex);
}
