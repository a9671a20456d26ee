// The audio manager's engine reset and the object messages that reach the audio manager itself
// (InterCom deliveries, module counting, product hooks, swing restart, MIDI-assignment news).

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/AudioMan/KT_RenderEntry.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <mutex>

void KT_AudioMan::reset()
{
    // Host adapters reset from their own threads: the lock keeps the reset out of a block under
    // way. The render entry and `setStateInfo` hold it already (recursive).
    std::unique_lock<std::recursive_mutex> lock(mRenderLock, std::defer_lock);
    if (!mRenderEntry->isResetFromRender())
        lock.lock(); // the render entry holds it already and must not call a lock that can wait
    mRenderEntry->noteReset();
    // The render entry resets on the audio thread: its line goes through the real-time queue,
    // which the timer drains into the log.
    if (mRenderEntry->isResetFromRender())
        KT_RTLog::post("KT_AudioMan::reset()");
    else
        KT_STD::debugPrint("KT_AudioMan::reset()");
    if (resetCount != 0) {
        // One reset per render window does the work; the others are only counted.
        ++resetCount;
        return;
    }
    resetCount = 1;
    // Buffers first: should a module's reset fail, no stale audio is left waiting for output.
    mRenderEntry->resetRenderBuffers();
    if (mRoot != nullptr)
        mRoot->resetAll();
    if (mRenderEntry->getLatencyReportMode() == 2)
        mRenderEntry->reportLatencyChange();
}

void KT_AudioMan::receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    switch (code) {
    case KT_MSG_InterCom:
        mServices->receiveInterComMessage(sender);
        break;
    case KT_MSG_CountReply:
        // A module answering the set-up count: engage sizes the module records by it. Once the
        // records exist a late reply must not count past them.
        if (mEngageState != 2)
            ++mNumModules;
        break;
    case KT_MSG_PrintDiagnostics:
    case KT_MSG_ProductHook:
        messageHook(code, argument, pointer);
        break;
    case KT_MSG_FirstKeyDown:
        // First key down: swing pairs count again from the current song position.
        if (mIORecord != nullptr && mIORecord->mSwingSync != 0) {
            mIORecord->mSwingOrigin = mIORecord->mQuarter;
            mIORecord->mSwingStart = 0.0;
        }
        break;
    case KT_MSG_MidiAssignChanged:
        callHost(8, 0);
        break;
    default:
        break;
    }
    KT_Object::receiveMessage(sender, code, argument, pointer);
}
