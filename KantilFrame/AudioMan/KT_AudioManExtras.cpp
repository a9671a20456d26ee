// Small services of the audio manager: the render mode the host reports.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Base/KT_STD.h"

void KT_AudioMan::setRenderMode(int32_t mode)
{
    // The exchange keeps two callers from announcing one change twice.
    if (mRenderMode.exchange(mode) == mode)
        return;
    KT_STD::debugPrint("KT_Message_RenderModeChanged! %d", int(mode));
    sendMessage(0, KT_MSG_RenderMode, mode, nullptr);
}
