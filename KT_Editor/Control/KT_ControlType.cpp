#include "KT_Editor/Control/KT_ControlType.h"

#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdio>

KT_ControlTypeInfo KT_makeControlTypeInfo(
    const KT_ControlDescriptor& descriptor, KT_ControlFactory factory)
{
    return KT_makeControlTypeInfo(
        descriptor.name, descriptor.width, descriptor.height, descriptor.labelCode, factory);
}

void KT_nameNewControl(KT_ViewControl& control, const KT_ControlDescriptor& descriptor)
{
    if (descriptor.namePrefix == nullptr)
        return;
    if (!descriptor.numbered) {
        control.setName(descriptor.namePrefix);
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%s %d", descriptor.namePrefix, int(control.getObjectId()));
    control.setName(name);
}

void KT_adoptControlVariant(
    KT_ViewControl& control, const KT_ControlDescriptor& descriptor, KT_ControlFactory factory)
{
    control.setCreator(factory);
    KT_nameNewControl(control, descriptor);
}
