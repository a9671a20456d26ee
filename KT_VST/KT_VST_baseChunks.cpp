// The VST2 state chunks: the state text of the audio manager, for a bank chunk behind a
// "#pgm=" line with the program name; and the recognition of a state that arrives while the
// host opens a project.

#include "KT_VST/KT_VST_base.h"

#include "KT_VST/KT_VstChunkName.h"
#include "KT_VST/KT_VstProjectLoad.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "Platform/KT_Platform.h"
#include "Projects/Zarn/Zarn_AudioMan.h"

#include <cstdio>
#include <cstring>

namespace {

/** Object message that tells the instance a state arrived, with the seconds since creation. */
constexpr int32_t kMessageStateArrived = 71;
/** Chunks this small hold no state. */
constexpr int32_t kMinChunkBytes = 9;
/** A program name that stands for none. */
constexpr const char* kNoName = "...";
/** Mode of `setStateInfo` for a state saved with a project (locked values restored too). */
constexpr int32_t kSavedStateMode = 1;
constexpr int32_t kPresetMode = 0;

} // namespace

int32_t KT_VST_base::getChunk(void** data, bool isPreset)
{
    if (mAudioMan == nullptr)
        return 0;
    int32_t size = 0;
    const char* state = nullptr;
    if (isPreset) {
        state = mAudioMan->getStateInfo(&size, true, nullptr);
    } else {
        char name[KT_Vst::kProgramNameBytes];
        getProgramName(name);
        char header[KT_VstChunkName::kPrefixLength + sizeof name];
        std::snprintf(header, sizeof header, "%s%s", KT_VstChunkName::kPrefix, name);
        state = mAudioMan->getStateInfo(&size, true, header);
    }
    if (state == nullptr || size <= 0)
        return 0;
    if (data != nullptr)
        *data = const_cast<char*>(state);
    return size;
}

int32_t KT_VST_base::setChunk(void* data, int32_t size, bool isPreset)
{
    if (mAudioMan == nullptr)
        return 0;
    if (data == nullptr || size < kMinChunkBytes)
        return 1;
    const char* text = static_cast<const char*>(data);

    const KT_VstProjectLoad::Decision decision
        = KT_VstProjectLoad::decideForProcess(KT_Platform::tickCountMs(), mCreationMs);
    if (decision.markProjectState)
        mAudioMan->getPluginInfo()->mProjectState = true;

    char name[KT_VstChunkName::kNameBytes];
    const bool named = KT_VstChunkName::read(text, size, name);
    if (named)
        setProgramName(name);

    // The load announces the state's preset file name (code 2); the chunk's name line, or for
    // a program chunk the name kept so far, is the program name instead. News from before the
    // load still reach the host.
    const bool namePending = mPresetNameDirty.exchange(false);
    mAudioMan->setStateInfo(text, size, decision.projectLoad ? kSavedStateMode : kPresetMode);
    mPresetNameDirty = namePending;
    noteAllForView();

    if (named) {
        char kept[kProgramNameRoom];
        copyProgramName(kept, sizeof kept);
        if (std::strcmp(kept, kNoName) == 0)
            KT_STD::debugPrint("Program Name is ...");
    }
    mAudioMan->sendMessage(0, kMessageStateArrived, int32_t(decision.seconds), nullptr);
    // Counted after the program name is in place: the editor's tick reads both.
    mStatesSet.fetch_add(1, std::memory_order_release);
    return 1;
}
