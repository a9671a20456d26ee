#pragma once
// An editor over a test view interface, ready to read a skin: the built-in control types
// registered, no controls yet; torn down in the order the view interface needs.

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "tests/editor/ViewInterfaceRig.h"

#include <memory>
#include <string>

namespace ViewRig {

/** `Audio` is the test audio side whose parameters the skin binds. */
template <typename Audio = RigAudioMan> struct SkinRig {
    SkinRig()
    {
        viewMan = std::make_unique<RigViewMan>(&view);
        view.initializeConnections(viewMan.get());
        viewMan->registerBuiltIns();
        viewMan->clearControls();
    }
    ~SkinRig()
    {
        viewMan->shutdown();
        view.releaseConnections();
    }
    SkinRig(const SkinRig&) = delete;
    SkinRig& operator=(const SkinRig&) = delete;

    /** The control of that name as a `T`, or null. */
    template <typename T = KT_ViewControl> T* find(const char* name) const
    {
        return dynamic_cast<T*>(findControlByName(viewMan->getRootControl(), name));
    }
    /** Reads `skin` and answers the whole skin written back. */
    std::string readAndWrite(const std::string& skin)
    {
        viewMan->skin().parseScriptText(skin.c_str(), 1, nullptr);
        return viewMan->skin().writeSetupWithResources();
    }

    Audio audio;
    RigView view { audio };
    std::unique_ptr<RigViewMan> viewMan;
};

} // namespace ViewRig
