// The NKS controller pages of an export: the audio manager's pages for the current patch, laid out
// by the engine's one page filler, the same for every plug-in format.
#include "KT_Editor/Interface/KT_Base_View_Interface.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_ControllerPages.h"
#include "KantilFrame/Base/KT_STD.h"

void KT_Base_View_Interface::addControllerPages(ControllerAssignmetChunk& chunk)
{
    KT_AudioMan* audioMan = getAudioMan();
    if (audioMan == nullptr) {
        KT_STD::debugPrint("addControllerPages: no audio manager, no pages");
        return;
    }
    fillControllerPages(*audioMan, chunk);
}
