#pragma once
/**
 * The known keys of the three msgpack chunks of an NKS file. Each chunk class has a fixed table
 * of key definitions (name, value type, required flag), made once when the library loads; a
 * definition knows its table (`SmartEnum` members), so a chunk can tell its own keys from those
 * of another chunk and look a key text up (exact bytes, case-sensitive). The order of a table is
 * the order in which set keys are written.
 *
 * Thread contract: the tables are built by static initialisation and only read afterwards; any
 * thread.
 */
#include "ObjectLibrary/KT_SmartEnum.h"

#include <cstdint>
#include <string>
#include <vector>

/** Value types of a key. Arrays are never properties: the chunks keep them in lists. */
enum NKS_ValueType : int32_t {
    kNksInt = 0,
    kNksBool = 1,
    kNksFloat = 2,
    kNksString = 3,
    kNksArray = 4,
};

using NKS_KeyTable = std::vector<const SmartEnum*>;

class MsgPackKeyValuePairDefinition : public SmartEnum {
public:
    MsgPackKeyValuePairDefinition(const char* key, int32_t type, bool required, NKS_KeyTable& table)
        : SmartEnum(key, table)
        , mType(type)
        , mRequired(required)
    {
    }
    int32_t getType() const { return mType; }
    bool isRequired() const { return mRequired; }
    /** The definition of `key` in the table this definition belongs to, or null. */
    const MsgPackKeyValuePairDefinition* findDefinition(const std::string& key) const
    {
        return static_cast<const MsgPackKeyValuePairDefinition*>(findMember(key.c_str()));
    }

private:
    int32_t mType;
    bool mRequired;
};

/** Keys of the sound information ("NISI"). */
class SoundInfoChunkProperty : public MsgPackKeyValuePairDefinition {
public:
    static const SoundInfoChunkProperty AUTHOR;
    static const SoundInfoChunkProperty NAME;
    static const SoundInfoChunkProperty COMMENT;
    static const SoundInfoChunkProperty VENDOR;
    static const SoundInfoChunkProperty DEVICE_TYPE;
    static const SoundInfoChunkProperty UUID;
    static const SoundInfoChunkProperty UUID_LOWERCASE;
    static const SoundInfoChunkProperty BANKCHAIN;
    static const SoundInfoChunkProperty TYPES;
    static const SoundInfoChunkProperty MODES;
    static NKS_KeyTable& table();

private:
    SoundInfoChunkProperty(const char* key, int32_t type, bool required)
        : MsgPackKeyValuePairDefinition(key, type, required, table())
    {
    }
};

/** Keys of one controller slot. */
class ParameterAssignmetChunkProperty : public MsgPackKeyValuePairDefinition {
public:
    static const ParameterAssignmetChunkProperty ID;
    static const ParameterAssignmetChunkProperty NAME;
    static const ParameterAssignmetChunkProperty SECTION;
    static const ParameterAssignmetChunkProperty AUTONAME;
    static const ParameterAssignmetChunkProperty VFLAG;
    static NKS_KeyTable& table();

private:
    ParameterAssignmetChunkProperty(const char* key, int32_t type, bool required)
        : MsgPackKeyValuePairDefinition(key, type, required, table())
    {
    }
};

/** Keys of the controller assignments ("NICA"). */
class ControllerAssignmetChunkProperty : public MsgPackKeyValuePairDefinition {
public:
    static const ControllerAssignmetChunkProperty NI8;
    static NKS_KeyTable& table();

private:
    ControllerAssignmetChunkProperty(const char* key, int32_t type, bool required)
        : MsgPackKeyValuePairDefinition(key, type, required, table())
    {
    }
};

/** Keys of the plug-in identity ("PLID"). */
class PluginInfoChunkProperty : public MsgPackKeyValuePairDefinition {
public:
    static const PluginInfoChunkProperty VST_MAGIC;
    static NKS_KeyTable& table();

private:
    PluginInfoChunkProperty(const char* key, int32_t type, bool required)
        : MsgPackKeyValuePairDefinition(key, type, required, table())
    {
    }
};
