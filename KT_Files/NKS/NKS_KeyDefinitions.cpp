#include "KT_Files/NKS/NKS_KeyDefinitions.h"

// Each table is a function-local list, so it exists before the first definition adds itself;
// the definitions of one class are made in the order written here, which is the write order.

NKS_KeyTable& SoundInfoChunkProperty::table()
{
    static NKS_KeyTable members;
    return members;
}
const SoundInfoChunkProperty SoundInfoChunkProperty::AUTHOR("author", kNksString, false);
const SoundInfoChunkProperty SoundInfoChunkProperty::NAME("name", kNksString, true);
const SoundInfoChunkProperty SoundInfoChunkProperty::COMMENT("comment", kNksString, false);
const SoundInfoChunkProperty SoundInfoChunkProperty::VENDOR("vendor", kNksString, true);
const SoundInfoChunkProperty SoundInfoChunkProperty::DEVICE_TYPE("deviceType", kNksString, true);
const SoundInfoChunkProperty SoundInfoChunkProperty::UUID("UUID", kNksString, false);
const SoundInfoChunkProperty SoundInfoChunkProperty::UUID_LOWERCASE("uuid", kNksString, false);
const SoundInfoChunkProperty SoundInfoChunkProperty::BANKCHAIN("bankchain", kNksArray, true);
const SoundInfoChunkProperty SoundInfoChunkProperty::TYPES("types", kNksArray, false);
const SoundInfoChunkProperty SoundInfoChunkProperty::MODES("modes", kNksArray, false);

NKS_KeyTable& ParameterAssignmetChunkProperty::table()
{
    static NKS_KeyTable members;
    return members;
}
const ParameterAssignmetChunkProperty ParameterAssignmetChunkProperty::ID("id", kNksInt, false);
const ParameterAssignmetChunkProperty ParameterAssignmetChunkProperty::NAME(
    "name", kNksString, true);
const ParameterAssignmetChunkProperty ParameterAssignmetChunkProperty::SECTION(
    "section", kNksString, false);
const ParameterAssignmetChunkProperty ParameterAssignmetChunkProperty::AUTONAME(
    "autoname", kNksBool, false);
const ParameterAssignmetChunkProperty ParameterAssignmetChunkProperty::VFLAG(
    "vflag", kNksBool, false);

NKS_KeyTable& ControllerAssignmetChunkProperty::table()
{
    static NKS_KeyTable members;
    return members;
}
const ControllerAssignmetChunkProperty ControllerAssignmetChunkProperty::NI8(
    "ni8", kNksArray, true);

NKS_KeyTable& PluginInfoChunkProperty::table()
{
    static NKS_KeyTable members;
    return members;
}
const PluginInfoChunkProperty PluginInfoChunkProperty::VST_MAGIC("VST.magic", kNksInt, false);
