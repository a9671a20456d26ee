// The audio manager's side of InterCom: its InterCom object and the messages it queues for the
// editor.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_InterCom.h"

KT_InterComObject* KT_AudioServices::createInterCom()
{
    mInterCom = new KT_InterComObject(&mOwner, "iCom", KT_InterComObject::kDefaultMaxMessages,
        KT_InterComObject::kDefaultMaxMessageLength);
    return mInterCom;
}

void KT_AudioServices::messageToInterCom(
    const char* addressees, const char* subject, const char* body)
{
    if (mInterCom == nullptr) {
        KT_STD::debugPrint("KT_AudioMan::messageToInterCom can't send InterCom is NULL");
        return;
    }
    mInterCom->queueMessage(addressees, subject, body);
}

bool KT_AudioServices::messageToInterComRealTime(
    const char* addressees, const char* subject, const char* body)
{
    if (mInterCom == nullptr) {
        KT_STD::debugPrint("KT_AudioMan::messageToInterCom can't send InterCom is NULL");
        return false;
    }
    return mInterCom->queueMessageRealTime(addressees, subject, body);
}
