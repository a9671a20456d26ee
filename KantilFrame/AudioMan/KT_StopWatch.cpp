#include "KantilFrame/AudioMan/KT_StopWatch.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "Platform/KT_Platform.h"

KT_StopWatch::KT_StopWatch()
    : KT_StopWatch(nullptr, "StopWatch", 0, nullptr)
{
    mStartNs = nowNs();
    mRunning = 1;
}

KT_StopWatch::KT_StopWatch(
    KT_Instance* audioMan, const char* name, int32_t mode, KT_StopWatch* parent)
    : KT_AudioObject(audioMan, name)
    , mMode(mode)
    , mParent(parent)
{
    configure(KT_TYPE_AudioModulator, 0, 2, 0, 0);
    mTag = 1;
}

KT_StopWatch::~KT_StopWatch()
{
    KT_STD::debugPrint("max CPU @ %s: %f", getName(), mMaxLoad);
}

KT_StopWatch& KT_StopWatch::root()
{
    KT_StopWatch* watch = this;
    // Bounded walk: a parent chain is a few watches long; a cycle must not hang the render.
    for (int i = 0; i < 64 && watch->mParent; ++i)
        watch = watch->mParent;
    return *watch;
}

int64_t KT_StopWatch::nowNs()
{
    return int64_t(KT_Platform::monotonicNs() / 1000u) * 1000;
}

void KT_StopWatch::measure(int32_t mode, int32_t frames, double sampleRate)
{
    measureAt(mode, frames, sampleRate, nowNs());
}

void KT_StopWatch::measureAt(int32_t mode, int32_t frames, double sampleRate, int64_t now)
{
    KT_StopWatch& w = root();
    if (mode == 0) {
        if (w.mRunning) {
            KT_RTLog::post("StopWatch %s started while running", w.getName());
            return;
        }
        w.mStartNs = now;
        w.mRunning = 1;
        return;
    }
    if (!w.mRunning) {
        KT_RTLog::post("StopWatch %s stopped while idle", w.getName());
        return;
    }
    w.mStopNs = now;
    w.mRunning = 0;
    if (frames > 0) {
        // A measurement of b frames takes ceil(b / 64) slots; all but the last stay cleared.
        const int32_t slots = (frames + kFramesPerSlot - 1) / kFramesPerSlot;
        for (int32_t i = 0; i < slots; ++i) {
            w.mSlot = (w.mSlot + 1) % kSlots;
            w.mTotalNs -= uint64_t(w.mDurations[w.mSlot]);
            w.mTotalFrames -= w.mFrames[w.mSlot];
            w.mDurations[w.mSlot] = 0;
            w.mFrames[w.mSlot] = 0;
        }
    }
    const int64_t duration = w.mStopNs - w.mStartNs;
    w.mDurations[w.mSlot] = duration;
    w.mFrames[w.mSlot] = uint64_t(frames > 0 ? frames : 0);
    w.mTotalNs += uint64_t(duration);
    w.mTotalFrames += w.mFrames[w.mSlot];
    if (w.mTotalFrames == 0)
        return;
    const uint64_t microsPerFrame = w.mTotalNs / (w.mTotalFrames * 1000u);
    w.mLoad = sampleRate * 100.0 * double(microsPerFrame) / 1000000.0;
    if (w.mLoad > w.mMaxLoad)
        w.mMaxLoad = w.mLoad;
}

int64_t KT_StopWatch::getElapsedNs()
{
    KT_StopWatch& w = root();
    return w.mRunning ? nowNs() - w.mStartNs : w.mStopNs - w.mStartNs;
}

void KT_StopWatch::process(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    const double rate = io ? io->mSampleRateD : 0.0;
    measure(mMode, 16 * *numSubBlocks, rate);
}
