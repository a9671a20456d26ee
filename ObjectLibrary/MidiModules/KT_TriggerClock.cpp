#include "ObjectLibrary/MidiModules/KT_TriggerClock.h"

#include "KantilFrame/Base/KT_RTLog.h"

#include "KantilFrame/Math/KT_Math.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "ObjectLibrary/MidiModules/KT_MidiModuleTables.h"

#include <cmath>
#include <cstddef>

static_assert(sizeof(KT_TriggerClock::Block) == 104, "the clock's shared block is 104 bytes");
static_assert(offsetof(KT_TriggerClock::Block, position) == 16, "parameters come first");
static_assert(KT_MidiModuleTables::kClockNumParameters == KT_TriggerClock::kNumParameters);

namespace {
/** A host position that moves by more than this (quarters) between calls is a jump. */
constexpr double kJumpQuarters = 0.05;
/** The free-running position wraps here (a multiple of every pair and bar length). */
constexpr double kFreeRunWrap = 8640.0;
/** A clock event is due when the warped advance reaches this fraction of a tick. */
constexpr float kMinAdvance = 0.01f;

double frac(double x)
{
    return x - std::floor(x);
}
} // namespace

KT_TriggerClock::KT_TriggerClock(KT_Instance* audioMan, const char* name)
    : KT_AudioObject(audioMan, name)
{
    configure(
        int32_t(KT_FLAG_MidiChain) | int32_t(KT_TYPE_AudioModulator), kNumParameters, 2, 0, 0);
    mPedal.setNext(&mChord);
}

void KT_TriggerClock::clearKeys()
{
    mPedal.clear();
    mChord.allNotesOff();
}

int32_t KT_TriggerClock::getVoiceMemorySize()
{
    return 0;
}

int32_t KT_TriggerClock::getSharedMemorySize()
{
    return int32_t(sizeof(Block));
}

bool KT_TriggerClock::hasConstParameters()
{
    return false;
}

ParameterInfo* KT_TriggerClock::getParameterInfo(int32_t index)
{
    return KT_MidiModuleTables::triggerClockParameter(index);
}

int32_t KT_TriggerClock::getValueList(int32_t index, KT_ValueText** list)
{
    return KT_MidiModuleTables::triggerClockValueList(index, list);
}

void* KT_TriggerClock::getParameterPointer(int32_t index)
{
    Block* b = block();
    if (b == nullptr)
        return nullptr;
    switch (index) {
    case kMultiply:
        return &b->multiply;
    case kTimeBase:
        return &b->timeBase;
    case kSwing:
        return &b->swing;
    case kStrict:
        return &b->strict;
    default:
        return nullptr;
    }
}

KT_ProcessCallback KT_TriggerClock::getProcessCallback(KT_RenderIO* context)
{
    return &KT_TriggerClock::renderCallback;
}

void KT_TriggerClock::renderCallback(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    if (frame != nullptr && frame->module != nullptr)
        frame->module->process(firstSubBlock, numSubBlocks, frame, io);
}

void KT_TriggerClock::setup(KT_RenderIO* context)
{
    mNumRecorded = 0;
    clearKeys();
    Block* b = block();
    if (b == nullptr)
        return;
    b->synced = 1;
    b->firstKey = 1;
    b->position = 0.0;
    b->lastSent = 0.f;
    b->reference = 0.0;
    b->prevDiff = 0.0;
}

void KT_TriggerClock::reset()
{
    if (Block* b = block())
        b->synced = 1;
}

void KT_TriggerClock::processMidiEvent(
    int32_t type, int32_t id, float field1, float field2, uint32_t timestamp)
{
    // Only the held-key state is taken from the elements; every event is recorded unchanged.
    const bool wasEmpty = !keysHeld();
    MM_MidiModule::feedEvent(&mPedal, type, id, field1, field2, timestamp);
    if (wasEmpty && keysHeld()) {
        if (Block* b = block())
            b->firstKey = 1;
    }
    if (mNumRecorded >= kMaxRecordedEvents) {
        // One line per overflowing pass, not one per event: a flood must not flood the log.
        if (mDroppedEvents++ == mDroppedAtLastLog)
            KT_RTLog::post("KT_TriggerClock: more than %d events in one pass, events dropped",
                int32_t(kMaxRecordedEvents));
        return;
    }
    mRecorded[mNumRecorded++] = Recorded { type, id, field1, field2, timestamp };
}

int32_t KT_TriggerClock::ticksPerWholeNote(int32_t timeBase)
{
    static constexpr int32_t kTicks[4] = { 32, 16, 8, 4 };
    return timeBase >= 0 && timeBase <= 3 ? kTicks[timeBase] : 0;
}

float KT_TriggerClock::warp(double position, float swing)
{
    const float p = float((position - 2.0 * std::floor(position / 2.0)) / 2.0);
    const float k = -std::log(2.0f) / std::log(0.5f + swing / 4.0f);
    return 2.0f * std::pow(p, k);
}

void KT_TriggerClock::advance(
    Block& b, double rate, int32_t ticks, double tempo, double sampleRate, bool reset)
{
    const double scale = rate * double(ticks) * 0.25;
    double step;
    if (b.synced) {
        step = frac(scale * b.diff) - frac(b.position);
        if (step < 0.0)
            step += 1.0;
    } else {
        // Ticks in the 64 frames that lie between two calls at sub-block 0.
        step = sampleRate > 0.0 ? 16.0 * ticks * rate * tempo / (60.0 * sampleRate) : 0.0;
    }
    b.position += step;
    if (!b.synced && b.position > kFreeRunWrap)
        b.position -= kFreeRunWrap;
    if (reset)
        b.position = scale * b.diff;
    // A host tempo or position that is not a number must not stick in the state: the clock
    // starts again from tick 0 and follows the host once its values are sound.
    if (!std::isfinite(b.position)) {
        b.position = 0.0;
        b.synced = 1;
    }
}

void KT_TriggerClock::process(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    Block* b = frame != nullptr && frame->myParams != nullptr ? static_cast<Block*>(frame->myParams)
                                                              : block();
    if (b == nullptr || io == nullptr)
        return;
    const bool playing = io->mPlaying != 0;
    const double song = io->mQuarter;

    // Host sync update.
    b->keyRestart = 0;
    if (playing && b->strict == 1) {
        b->reference = 0.0;
    } else if (b->firstKey) {
        b->reference = song;
        b->keyRestart = 1;
    }
    b->diff = song - b->reference;
    b->transportFlag = b->firstKey && !playing ? 1 : 0;
    if (std::fabs(b->prevDiff - b->diff) > kJumpQuarters) {
        b->transportFlag = 1;
        b->firstKey = 0;
    }
    if (b->synced && b->multiply != b->prevMultiply)
        b->synced = 0;
    if (b->transportFlag)
        b->synced = 1;

    const int32_t ticks = ticksPerWholeNote(b->timeBase);
    // The parameter range keeps TimeBase in 0..3; a value outside skips the clock rather than
    // guessing a rate, but the recorded events still go on.
    if (ticks == 0)
        ++mTimeBaseFaults;

    const float rate = KT_math::smart_round(b->multiply, 0.01f);
    const float swing = KT_math::smart_round(b->swing, 0.01f);
    const double tempo = io->mTempo;
    const double sampleRate = double(io->mSampleRate);

    if (b->transportFlag && ticks != 0) {
        advance(*b, rate, ticks, tempo, sampleRate, true);
        const float e = warp(b->position, swing);
        sendToNext(kTransportEventType, getID(), float(std::floor(b->position) + e - std::floor(e)),
            float(b->keyRestart), 0);
        b->lastSent = e;
    }

    for (int32_t i = 0; i < mNumRecorded; ++i) {
        const Recorded& r = mRecorded[i];
        sendToNext(r.type, r.id, r.field1, r.field2, r.timestamp);
    }
    mNumRecorded = 0;
    mDroppedAtLastLog = mDroppedEvents;

    if (firstSubBlock != nullptr && *firstSubBlock == 0 && ticks != 0) {
        advance(*b, rate, ticks, tempo, sampleRate, false);
        const float m = warp(b->position, swing);
        const float t = m - b->lastSent;
        const float u = t - std::floor(t);
        if (std::floor(b->lastSent) != std::floor(m) || u >= kMinAdvance) {
            sendToNext(
                kClockEventType, getID(), float(std::floor(b->position) + m - std::floor(m)), u, 0);
            b->lastSent = m;
        }
    }

    b->prevDiff = b->diff;
    b->prevMultiply = b->multiply;
    b->firstKey = 0;
}
