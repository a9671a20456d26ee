#include "KantilFrame/Objects/KT_RenderIO.h"

#include "KantilFrame/Base/KT_RTLog.h"

#include <cmath>

namespace {

/** Bars the bar start may step back in one update before the host's values count as broken. */
constexpr int32_t kMaxBarSteps = 100000;

// A host that keeps sending a far bar start would otherwise post four lines every block.
constinit KT_RTLog::Limiter gEndlessLimiter;

} // namespace

void KT_RenderIO::setCurrentQuarter(double inQuarter, double barStart, int32_t playing)
{
    // A time signature the host reports as 0, negative or not finite means 4 quarters per bar,
    // in every branch below (none of them may divide by it otherwise).
    if (!(mQuartersPerBar > 0.f) || !std::isfinite(mQuartersPerBar))
        mQuartersPerBar = 4.f;

    // Without a usable position nothing of the transport changes, not even the play state: a
    // start of playback stays pending until the host gives a position to start from.
    if (!std::isfinite(inQuarter))
        return;
    if (std::isfinite(barStart))
        mBarStart = barStart;

    bool restart = false;
    if (playing != 0 && mPlaying == 0) {
        KT_RTLog::post(
            "HostPlaying changed: inQuarter: %.6f, lastQuarter %.6f currentQuarter %.6f \n",
            inQuarter, mLastHostQuarter, mQuarter);
        restart = true;
    }
    mPlaying = playing;

    const double quartersPerBar = mQuartersPerBar;
    if (!restart && inQuarter == mLastHostQuarter) {
        // A very short bar can still overflow the quotient; keep the last bar start then.
        const double aligned = std::floor(mQuarter / quartersPerBar) * quartersPerBar;
        if (std::isfinite(aligned))
            mBarStart = aligned;
        return;
    }

    mQuarter = inQuarter;
    mLastHostQuarter = inQuarter;
    for (int32_t steps = 0; inQuarter < mBarStart; ++steps) {
        if (steps == kMaxBarSteps) {
            if (gEndlessLimiter.allow()) {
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
