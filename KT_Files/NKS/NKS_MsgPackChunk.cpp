#include "KT_Files/NKS/NKS_MsgPackChunk.h"

#include "KT_Files/NKS/NKS_Exceptions.h"
#include "KT_Files/NKS/NKS_MsgPackBounds.h"
#include "KT_Files/NKS/NKS_MsgPackWriter.h"
#include "KantilFrame/Base/KT_STD.h"

#include <msgpack.hpp>

#include <cstdio>
#include <map>

namespace {

/** The library's own limits as a second guard behind the bounded walk. */
const msgpack::unpack_limit kLimits(MsgPackChunk::kMaxPayloadBytes, MsgPackChunk::kMaxPayloadBytes,
    MsgPackChunk::kMaxPayloadBytes, MsgPackChunk::kMaxPayloadBytes, MsgPackChunk::kMaxPayloadBytes,
    NKS_MsgPackBounds::kMaxDepth + 1);

const char* typeWord(int32_t type)
{
    switch (type) {
    case kNksInt:
        return "int";
    case kNksBool:
        return "bool";
    case kNksFloat:
        return "float";
    case kNksString:
        return "string";
    default:
        return "unknown";
    }
}

} // namespace

std::string MsgPackProperty::toString() const
{
    std::string text = "property: name=\"" + mDefinition->getName() + "\" value=";
    switch (mDefinition->getType()) {
    case kNksInt:
        return text + std::to_string(intValue) + " type: int";
    case kNksBool:
        return text + (boolValue ? "true" : "false") + " type: bool";
    case kNksFloat: {
        char number[64];
        std::snprintf(number, sizeof number, "%f", double(floatValue));
        return text + number + " type: float";
    }
    case kNksString:
        return text + "\"" + stringValue + "\" type: string";
    default:
        return text + "unknown type: unknown";
    }
}

bool MsgPackChunk::acceptsSubMap(const std::string&) const
{
    return false;
}

bool MsgPackChunk::parseArray(const std::string&, const msgpack::object&)
{
    return true;
}

MsgPackProperty* MsgPackChunk::propertyFor(
    const MsgPackKeyValuePairDefinition* definition, int32_t type, const char* setter)
{
    if (definition == nullptr)
        throw ValueTypeException("def = NULL");
    if (&definition->getMembers() != mTable)
        throw ValueTypeException(
            formatString("def key \"%s\" not known", definition->getNameText()));
    if (definition->getType() != type)
        throw ValueTypeException(formatString("Error: %s \"%s\" is not a %s property ", setter,
            definition->getNameText(), typeWord(type)));
    for (MsgPackProperty& property : mProperties)
        if (&property.getDefinition() == definition)
            return &property;
    mProperties.emplace_back(*definition);
    return &mProperties.back();
}

void MsgPackChunk::setIntProperty(const MsgPackKeyValuePairDefinition* definition, int32_t value)
{
    propertyFor(definition, kNksInt, "setIntValue")->intValue = value;
}

void MsgPackChunk::setBoolProperty(const MsgPackKeyValuePairDefinition* definition, bool value)
{
    propertyFor(definition, kNksBool, "setBoolValue")->boolValue = value;
}

void MsgPackChunk::setFloatProperty(const MsgPackKeyValuePairDefinition* definition, float value)
{
    propertyFor(definition, kNksFloat, "setFloatValue")->floatValue = value;
}

void MsgPackChunk::setStringProperty(
    const MsgPackKeyValuePairDefinition* definition, const std::string& value)
{
    propertyFor(definition, kNksString, "setStringValue")->stringValue = value;
}

const MsgPackKeyValuePairDefinition* MsgPackChunk::findDefinition(const std::string& key) const
{
    for (const SmartEnum* member : *mTable)
        if (member->getName() == key)
            return static_cast<const MsgPackKeyValuePairDefinition*>(member);
    return nullptr;
}

const MsgPackProperty* MsgPackChunk::findProperty(
    const MsgPackKeyValuePairDefinition* definition) const
{
    for (const MsgPackProperty& property : mProperties)
        if (&property.getDefinition() == definition)
            return &property;
    return nullptr;
}

int32_t MsgPackChunk::getIntProperty(const MsgPackKeyValuePairDefinition* definition) const
{
    if (definition == nullptr)
        throw ValueTypeException("def = NULL");
    const MsgPackProperty* property = findProperty(definition);
    if (property == nullptr)
        throw ValueNotSetException(
            formatString("Error! getIntProperty key \"%s\" not set\n", definition->getNameText()));
    if (definition->getType() != kNksInt)
        throw ValueTypeException(formatString(
            "Error: getIntValue \"%s\" is not a int property ", definition->getNameText()));
    return property->intValue;
}

std::string MsgPackChunk::getStringProperty(const MsgPackKeyValuePairDefinition* definition) const
{
    if (definition == nullptr)
        throw ValueTypeException("def = NULL");
    const MsgPackProperty* property = findProperty(definition);
    if (property == nullptr)
        throw ValueNotSetException(formatString(
            "Error! getStringProperty key \"%s\" not set\n", definition->getNameText()));
    if (definition->getType() != kNksString)
        throw ValueTypeException(formatString(
            "Error: getStringValue \"%s\" is not a string property ", definition->getNameText()));
    return property->stringValue;
}

bool MsgPackChunk::doValidateState() const
{
    for (const SmartEnum* member : *mTable) {
        const auto* definition = static_cast<const MsgPackKeyValuePairDefinition*>(member);
        if (definition->isRequired() && definition->getType() != kNksArray
            && findProperty(definition) == nullptr)
            throw ValueNotSetException(
                formatString("Error! doValidateState missing required property \"%s\"\n\n",
                    definition->getNameText()));
    }
    return validate();
}

void MsgPackChunk::packProperties(msgpack::sbuffer& out) const
{
    for (const SmartEnum* member : *mTable) {
        const auto* definition = static_cast<const MsgPackKeyValuePairDefinition*>(member);
        const MsgPackProperty* property = findProperty(definition);
        if (property == nullptr)
            continue;
        NKS_MsgPack::packString(out, definition->getName());
        switch (definition->getType()) {
        case kNksInt:
            NKS_MsgPack::packInt(out, property->intValue);
            break;
        case kNksBool:
            NKS_MsgPack::packBool(out, property->boolValue);
            break;
        case kNksFloat:
            NKS_MsgPack::packFloat(out, property->floatValue);
            break;
        default:
            NKS_MsgPack::packString(out, property->stringValue);
            break;
        }
    }
}

void MsgPackChunk::pack(msgpack::sbuffer& out) const
{
    NKS_MsgPack::packMapHeader(out, uint32_t(mProperties.size()));
    packProperties(out);
}

bool MsgPackChunk::unpack(const uint8_t* bytes, size_t length)
{
    if (bytes == nullptr && length != 0)
        throw NullPointerException("NULL pointer reference to chunk data");
    if (length > kMaxPayloadBytes)
        throw FormatException(
            formatString("Broken NKS chunk (%zu bytes of msgpack data, at most %zu are read)",
                length, kMaxPayloadBytes));
    NKS_MsgPackBounds::check(bytes, length);
    const msgpack::object_handle handle
        = msgpack::unpack(reinterpret_cast<const char*>(bytes), length, nullptr, nullptr, kLimits);
    parseMap(handle.get());
    return doValidateState();
}

bool MsgPackChunk::parseMap(const msgpack::object& object)
{
    // Keys in ascending byte order, whatever their order in the payload.
    const auto entries = object.as<std::map<std::string, msgpack::object>>();
    for (const auto& [key, value] : entries) {
        const MsgPackKeyValuePairDefinition* definition = findDefinition(key);
        if (definition == nullptr) {
            KT_STD::debugPrint(
                "Error! MsgPackChunk::parseMap couldn't find definition for key \"%s\"\n",
                key.c_str());
            continue;
        }
        const int32_t type = definition->getType();
        switch (value.type) {
        case msgpack::type::BOOLEAN:
            if (type == kNksBool)
                setBoolProperty(definition, value.via.boolean);
            break;
        case msgpack::type::POSITIVE_INTEGER:
        case msgpack::type::NEGATIVE_INTEGER: {
            const auto number = value.as<int32_t>();
            if (type == kNksInt)
                setIntProperty(definition, number);
            break;
        }
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64:
            if (type == kNksFloat)
                setFloatProperty(definition, value.as<float>());
            break;
        case msgpack::type::STR:
            if (type == kNksString)
                setStringProperty(definition, value.as<std::string>());
            break;
        case msgpack::type::ARRAY:
            parseArray(key, value);
            break;
        case msgpack::type::MAP:
            if (!acceptsSubMap(key)) {
                KT_STD::debugPrint("Error! no subchunk defined for key %s", key.c_str());
                return false;
            }
            parseMap(value);
            break;
        default:
            KT_STD::debugPrint("can't find property with matching type for name %s\n", key.c_str());
            break;
        }
    }
    return true;
}

std::string MsgPackChunk::dump() const
{
    std::string text;
    for (const MsgPackProperty& property : mProperties)
        text += property.toString() + "\n";
    return text;
}

bool PluginInfoChunk::validate() const
{
    return findProperty(&PluginInfoChunkProperty::VST_MAGIC) != nullptr;
}
