#include "KT_Editor/Control/Companions/KT_ControlLinks.h"

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cstring>

int32_t KT_ControlLinks::getNumListenerPorts() const
{
    return int32_t(mControl.mListenerLinks.size());
}

const KT_PortDefinition* KT_ControlLinks::getListenerPort(int32_t i) const
{
    return i >= 0 && i < getNumListenerPorts() ? &mControl.mListenerPorts[i] : nullptr;
}

int32_t KT_ControlLinks::findListenerPort(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (int32_t i = 0; i < getNumListenerPorts(); ++i) {
        const KT_PortDefinition& port = mControl.mListenerPorts[i];
        if (std::strncmp(port.name, name, sizeof(port.name)) == 0)
            return i;
    }
    return -1;
}

KT_ParameterPort* KT_ControlLinks::getListenerLink(int32_t i) const
{
    return i >= 0 && i < getNumListenerPorts() ? mControl.mListenerLinks[size_t(i)] : nullptr;
}

void KT_ControlLinks::setListener(int32_t i, KT_ParameterPort* link)
{
    if (i < 0 || i >= getNumListenerPorts())
        return;
    KT_ParameterPort*& slot = mControl.mListenerLinks[size_t(i)];
    if (slot != nullptr && slot->control != nullptr)
        slot->listenerCount = std::max(slot->listenerCount - 1, 0);
    slot = link;
    if (slot != nullptr && slot->control != nullptr)
        ++slot->listenerCount;
}

KT_ViewControl* KT_ControlLinks::getPrototype() const
{
    return mControl.mPrototype;
}

void KT_ControlLinks::setPrototype(KT_ViewControl* prototype)
{
    if (prototype == &mControl) {
        KT_STD::debugPrint(
            "KT_ViewControl::setPrototype: %s cannot follow itself", mControl.getName());
        prototype = nullptr;
    }
    if (mControl.mPrototype != nullptr)
        --mControl.mPrototype->mFollowerCount;
    mControl.mPrototype = prototype;
    if (prototype != nullptr)
        ++prototype->mFollowerCount;
}

void KT_ControlLinks::release()
{
    bool listened = false;
    for (const auto& port : mControl.mPorts)
        listened = listened || port->listenerCount > 0;
    if (listened || mControl.mFollowerCount > 0)
        mControl.sendMessage(kObjControl, kMsgControlGone, 0, nullptr);
    for (int32_t i = 0; i < getNumListenerPorts(); ++i)
        setListener(i, nullptr);
    setPrototype(nullptr);
}

void KT_ControlLinks::letGoOf(const KT_ViewControl& gone)
{
    if (&gone == &mControl)
        return;
    if (mControl.mPrototype == &gone)
        setPrototype(gone.mPrototype);
    for (int32_t i = 0; i < getNumListenerPorts(); ++i) {
        const KT_ParameterPort* link = mControl.mListenerLinks[size_t(i)];
        if (link != nullptr && link->control == &gone)
            setListener(i, nullptr);
    }
}
