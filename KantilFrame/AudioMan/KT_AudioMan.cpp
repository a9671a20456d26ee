#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"
#include "ObjectLibrary/KT_SampleDelay.h"

#include <cstring>

KT_AudioMan::KT_AudioMan(KT_ObjectHost* host, int32_t numBuses, int32_t numModulatedSlots)
    : mNumBuses(numBuses)
    , mNumModulatedSlots(numModulatedSlots)
{
    // The flags go into the host's table at registration, so they are set first.
    mFlags = KT_TYPE_AudioMan;
    KT_STD::debugPrint("Win64");
    mLastTickNs = KT_TimerService::nowNs();
    if (host == nullptr) {
        mOwnHost = new KT_ObjectHost(256);
        setHost(mOwnHost);
        mOwnHost->setName("AudioHost");
    } else {
        setHost(host);
    }
}

KT_AudioMan::~KT_AudioMan()
{
    // The tree and the engage block go before the object host they are registered with.
    releaseEngage();
    if (mOwnHost != nullptr) {
        setHost(nullptr);
        delete mOwnHost;
        mOwnHost = nullptr;
    }
}

const char* KT_AudioMan::getName() const
{
    return "AudioMan";
}

void KT_AudioMan::setHostCallback(KT_HostCallback callback, void* userData)
{
    mHostCallback = callback;
    mHostCallbackData = userData;
}

int32_t KT_AudioMan::callHost(int32_t code, int32_t value)
{
    if (mHostCallback == nullptr || mEngageState != 2)
        return 0;
    return mHostCallback(code, value, mHostCallbackData);
}

void KT_AudioMan::routingChanged(KT_CircuitObject* circuit, int32_t value, KT_ActivePair* pairs) { }
