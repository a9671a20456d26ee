// The latency the host is told (and when the timer tells it) and the render mode the host
// reports.

#include "KantilFrame/AudioMan/KT_RenderEntry.h"

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/Base/KT_RTLog.h"

void KT_RenderEntry::setLatencySamples(int32_t samples)
{
    mLatencySamples = samples;
    KT_PluginInfo& info = mOwner.mPluginInfo;
    info.latency = mOwner.services().getOption(1) != 0 ? samples + 16 : samples;
    mReportedLatency.store(info.latency);
    mLatencyChanged.store(true);
}

void KT_RenderEntry::reportLatencyChange()
{
    // The timer and a reset on the audio thread may both get here: one of them reports.
    if (mLatencyReportMode.load() == 4 || !mLatencyChanged.exchange(false))
        return;
    mOwner.callHost(3, mOwner.mPluginInfo.latency);
}

void KT_RenderEntry::serviceLatencyFromTimer()
{
    const int32_t mode = mLatencyReportMode.load();
    if (mode == 0)
        reportLatencyChange();
    if (--mLatencyCountdown <= 0) {
        mLatencyCountdown = 20;
        if (mode == 1)
            reportLatencyChange();
    }
    // Taken whatever the mode: a reset long ago must not report at a later switch to mode 3.
    if (mLatencyReportFlag.exchange(0) != 0 && mode == 3)
        reportLatencyChange();
}

void KT_RenderEntry::setRenderMode(int32_t mode)
{
    // The exchange keeps two callers from announcing one change twice.
    if (mRenderMode.exchange(mode) == mode)
        return;
    // Hosts report the mode from their audio thread too: the line goes through the real-time log.
    KT_RTLog::post("KT_Message_RenderModeChanged! %d", int(mode));
    mOwner.sendMessage(0, KT_MSG_RenderMode, mode, nullptr);
}
