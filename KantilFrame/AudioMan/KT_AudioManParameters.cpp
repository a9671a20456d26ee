// The audio manager's parameter manager, the set-up values it is made from, the modulation
// counts and the module records. The parameter services over its table are the parameter
// access part's (KT_ParameterAccess.cpp).

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"

// ---- parameter manager and set-up -----------------------------------------------------------

void KT_AudioMan::setParaManConfig(int32_t a, int32_t b)
{
    mParaManConfigA = a;
    mParaManConfigB = b;
}

KT_ParaMan* KT_AudioMan::createParaMan()
{
    mParaMan = new KT_ParaMan(this, mParaManConfigA, mParaManConfigB, mNumModulatedSlots);
    mParaManLoader = mParaMan;
    return mParaMan;
}

void KT_AudioMan::setParaMan(KT_ParaMan* paraMan)
{
    mParaManLoader = paraMan;
}

KT_ParaMan* KT_AudioMan::getParaMan()
{
    return mParaMan;
}

void KT_AudioMan::countModulation()
{
    int32_t buffers = 1;
    sendMessage(0, KT_MSG_NumberModBuffers, 0, &buffers);
    mNumModBuffers = buffers;
    int32_t sources = 1;
    sendMessage(0, KT_MSG_NumberModSources, 0, &sources);
    mNumModSources = sources;
    int32_t circuits = 0;
    sendMessage(0, KT_MSG_NumberCircuits, 0, &circuits);
    mNumCircuits = circuits;
}

int32_t KT_AudioMan::getNumModSources()
{
    return mNumModSources;
}

void KT_AudioMan::collectModuleRecords()
{
    mNumModules = 0;
    sendMessage(KT_TYPE_AudioObject, KT_MSG_ReplyRequest, KT_MSG_CountReply, nullptr);
    mModuleRecords
        = std::make_unique<KT_ObjectInfoRow[]>(size_t(mNumModules > 0 ? mNumModules : 1));
    sendMessage(KT_TYPE_AudioObject, KT_MSG_WriteObjectInfo, 0, mModuleRecords.get());
}

// receiveMessage: KT_AudioManReset.cpp.
