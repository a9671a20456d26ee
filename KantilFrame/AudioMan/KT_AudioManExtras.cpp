// Small services of the audio manager: the render mode the host reports.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Base/KT_RTLog.h"

void KT_AudioMan::setRenderMode(int32_t mode)
{
    // The exchange keeps two callers from announcing one change twice.
    if (mRenderMode.exchange(mode) == mode)
        return;
    // Hosts report the mode from their audio thread too: the line goes through the real-time log.
    KT_RTLog::post("KT_Message_RenderModeChanged! %d", int(mode));
    sendMessage(0, KT_MSG_RenderMode, mode, nullptr);
}
