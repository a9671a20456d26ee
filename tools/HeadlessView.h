#pragma once
// The editor's link to a real instance without a window or host, for the tools (and tests) that
// build the editor headless: zarn-snapshot, zarn-skin-gen.

#include "KT_Editor/Interface/KT_Base_View_Interface.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"

#include <cstdint>

namespace ZarnTool {

/** A view interface that talks to the instance directly and has no window. */
class HeadlessView : public KT_Base_View_Interface {
public:
    explicit HeadlessView(KT_AudioMan& audioMan)
        : mAudioMan(audioMan)
    {
        prepareParameterMarks(audioMan.getNumAllParameters());
    }
    KT_AudioMan* getAudioMan() override { return &mAudioMan; }
    void* getWindowHandle() override { return nullptr; }
    void setStateInfo(const char* state, int32_t size, const char* module) override
    {
        if (state != nullptr && size > 0)
            mAudioMan.setStateInfo(state, size, 0);
    }

private:
    KT_AudioMan& mAudioMan;
};

} // namespace ZarnTool
