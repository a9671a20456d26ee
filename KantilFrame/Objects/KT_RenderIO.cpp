#include "KantilFrame/Objects/KT_RenderIO.h"

#include "KantilFrame/Base/KT_RTLog.h"

#include <cmath>

void KT_RenderIO::setCurrentQuarter(double inQuarter, double barStart, int32_t playing)
{
    // Non-finite host values never enter the transport state: they count as "no movement".
    if (!std::isfinite(inQuarter))
        inQuarter = mLastHostQuarter;
    mBarStart = std::isfinite(barStart) ? barStart : mBarStart;

    // A time signature the host reports as 0, negative or not finite means 4 quarters per bar,
    // in both branches below (the division there must not see 0).
    if (!(mQuartersPerBar > 0.f) || !std::isfinite(mQuartersPerBar))
        mQuartersPerBar = 4.f;

    bool jump = false;
    if (playing != 0 && mPlaying == 0) {
        // The audio thread calls this: its lines go through the real-time log.
        KT_RTLog::post(
            "HostPlaying changed: inQuarter: %.6f, lastQuarter %.6f currentQuarter %.6f \n",
            inQuarter, mLastHostQuarter, mQuarter);
        jump = true;
    }
    mPlaying = playing;

    const double quartersPerBar = mQuartersPerBar;
    if (!jump && inQuarter == mLastHostQuarter) {
        mBarStart = std::floor(mQuarter / quartersPerBar) * quartersPerBar;
        return;
    }

    mQuarter = inQuarter;
    mLastHostQuarter = inQuarter;
    for (int32_t steps = 0; inQuarter < mBarStart; ++steps) {
        if (steps == 100000) {
            static KT_RTLog::Limiter limiter;
            if (limiter.allow()) {
                KT_RTLog::post("setCurrentQuarter - this must be endless");
                KT_RTLog::post("UpBeatQuarter %f", mBarStart);
                KT_RTLog::post("inQuarter %f", inQuarter);
                KT_RTLog::post("QuartersPerBar %f", quartersPerBar);
            }
            break;
        }
        mBarStart -= quartersPerBar;
    }
}
