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
    using KT_Relaxed::store;
    KT_StopWatch& w = root();
    if (mode == 0) {
        if (w.mRunning) {
            KT_RTLog::post("StopWatch %s started while running", w.getName());
            return;
        }
        store(w.mStartNs, now);
        store(w.mRunning, uint8_t(1));
        return;
    }
    if (!w.mRunning) {
        KT_RTLog::post("StopWatch %s stopped while idle", w.getName());
        return;
    }
    store(w.mStopNs, now);
    store(w.mRunning, uint8_t(0));
    uint64_t totalNs = w.mTotalNs;
    uint64_t totalFrames = w.mTotalFrames;
    if (frames > 0) {
        // A measurement of b frames takes ceil(b / 64) slots; all but the last stay cleared.
        const int32_t slots = (frames + kFramesPerSlot - 1) / kFramesPerSlot;
        for (int32_t i = 0; i < slots; ++i) {
            w.mSlot = (w.mSlot + 1) % kSlots;
            totalNs -= uint64_t(w.mDurations[w.mSlot]);
            totalFrames -= w.mFrames[w.mSlot];
            w.mDurations[w.mSlot] = 0;
            w.mFrames[w.mSlot] = 0;
        }
    }
    const int64_t duration = now - w.mStartNs;
    w.mDurations[w.mSlot] = duration;
    w.mFrames[w.mSlot] = uint64_t(frames > 0 ? frames : 0);
    totalNs += uint64_t(duration);
    totalFrames += w.mFrames[w.mSlot];
    store(w.mTotalNs, totalNs);
    store(w.mTotalFrames, totalFrames);
    if (totalFrames == 0)
        return;
    const uint64_t microsPerFrame = totalNs / (totalFrames * 1000u);
    const double load = sampleRate * 100.0 * double(microsPerFrame) / 1000000.0;
    store(w.mLoad, load);
    if (load > w.mMaxLoad)
        store(w.mMaxLoad, load);
}

int64_t KT_StopWatch::getElapsedNs()
{
    using KT_Relaxed::load;
    KT_StopWatch& w = root();
    const int64_t start = load(w.mStartNs);
    return load(w.mRunning) != 0 ? nowNs() - start : load(w.mStopNs) - start;
}

void KT_StopWatch::process(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    const double rate = io ? io->mSampleRateD : 0.0;
    measure(mMode, 16 * *numSubBlocks, rate);
}
