#pragma once
// A process frame aimed at an engaged product's root circuit, for rigs that drive the root's
// render callback pass by pass as the render entry would.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Circuits/KT_Circuit.h"
#include "KantilFrame/Objects/KT_ProcessFrame.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

namespace ZarnTest {

/** Points `frame` at the root circuit of `product` as a built, active stage with both channels. */
inline void bindRootFrame(KT_ProcessFrame& frame, KT_AudioMan& product, KT_RenderIO& record)
{
    auto* root = static_cast<KT_CircuitObject*>(product.getRoot());
    frame.myData = root->getChannelMemory(0);
    frame.myParams = root->getSharedMemory();
    frame.module = root;
    frame.callback = root->getProcessCallback(&record);
    frame.passThrough = 2;
    frame.built = 1;
    frame.frameFlags = KT_FRAME_Active | KT_FRAME_Built;
}

} // namespace ZarnTest
