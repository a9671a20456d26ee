#include "KT_Editor/KT_ViewControl.h"

#include "KT_Editor/KT_View_Interface.h"
#include "KantilFrame/Base/KT_Types.h"

KT_ViewControl::KT_ViewControl(KT_ViewMan* viewMan, int32_t numPorts)
    : KT_GuiObject(viewMan)
{
    mFlags |= kObjControl;
    const int32_t count = numPorts > 0 ? numPorts : 0;
    mPorts.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        mPorts.push_back(std::make_unique<KT_ParameterPort>(this, i));
    mPortStates.resize(size_t(count));
}

KT_ViewControl::~KT_ViewControl()
{
    // The view interface's rows must not keep a port of a deleted control.
    for (int32_t i = 0; i < getNumPorts(); ++i)
        disconnectParameterPort(i);
}

KT_ParameterPort* KT_ViewControl::getPort(int32_t index) const
{
    return index >= 0 && index < getNumPorts() ? mPorts[size_t(index)].get() : nullptr;
}

bool KT_ViewControl::connectParameterPort(
    int32_t index, int32_t parameter, KT_View_Interface& viewInterface)
{
    KT_ParameterPort* port = getPort(index);
    const ParameterInfo* record = viewInterface.getParameterInfo(parameter, false);
    if (port == nullptr || record == nullptr)
        return false;
    if (mViewInterface != nullptr && mViewInterface != &viewInterface)
        disconnectParameterPort(index);
    mViewInterface = &viewInterface;
    const bool following = viewInterface.connect(port, parameter, true);
    port->bind(parameter, record->type);
    if (const void* value = viewInterface.getParameterValuePointer(parameter))
        setParameterValue(index, value);
    return following;
}

void KT_ViewControl::disconnectParameterPort(int32_t index)
{
    KT_ParameterPort* port = getPort(index);
    if (port == nullptr || !port->isBound())
        return;
    if (mViewInterface != nullptr)
        mViewInterface->connect(port, -1, false);
    port->unbind();
}

void KT_ViewControl::setParameterValue(int32_t portNumber, const void* value)
{
    const KT_ParameterPort* port = getPort(portNumber);
    if (port == nullptr || value == nullptr)
        return;
    PortState& state = mPortStates[size_t(portNumber)];
    if (KT_isComplexType(port->parameterType()))
        state.data = value;
    else
        state.value = *static_cast<const float*>(value);
    mNeedsRedraw = true;
}

void KT_ViewControl::sendParameterValue(int32_t portNumber, const void* value)
{
    const KT_ParameterPort* port = getPort(portNumber);
    if (port == nullptr || !port->isBound() || mViewInterface == nullptr)
        return;
    mViewInterface->view_setParameter(*port->parameter, value);
    showInfoLine(portNumber, value);
}

void KT_ViewControl::showInfoLine(int32_t portNumber, const void* value)
{
    const KT_ParameterPort* port = getPort(portNumber);
    if (port == nullptr || !port->isBound() || mViewInterface == nullptr)
        return;
    const int32_t parameter = *port->parameter;
    const ParameterInfo* record = mViewInterface->getParameterInfo(parameter, false);
    if (record == nullptr)
        return;
    char text[KT_View_Interface::kParameterTextSize];
    // A data parameter has no float; its text comes from the view interface's own reading.
    const float* number
        = KT_isComplexType(record->type) ? nullptr : static_cast<const float*>(value);
    mViewInterface->getParameterText(parameter, number, text, sizeof(text));
    mInfoText = std::string(record->longName) + ": " + text;
}

float KT_ViewControl::getPortValue(int32_t portNumber) const
{
    return portNumber >= 0 && portNumber < getNumPorts() ? mPortStates[size_t(portNumber)].value
                                                         : 0.f;
}

const void* KT_ViewControl::getPortData(int32_t portNumber) const
{
    return portNumber >= 0 && portNumber < getNumPorts() ? mPortStates[size_t(portNumber)].data
                                                         : nullptr;
}

KT_ViewControl* findControlByName(KT_Tree* start, const char* inName)
{
    return dynamic_cast<KT_ViewControl*>(findGuiObjectByName(start, inName, kObjControl));
}
