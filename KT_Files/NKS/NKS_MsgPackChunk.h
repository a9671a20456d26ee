#pragma once
/**
 * `MsgPackChunk`: one msgpack payload of an NKS file, as a set of typed properties checked
 * against the chunk class's key table (`NKS_KeyDefinitions.h`), plus lists of its own where the
 * payload holds arrays (the subclasses). A chunk packs itself into the byte forms hosts expect
 * (`NKS_MsgPackWriter.h`), unpacks itself from any msgpack form after a bounded walk of the bytes
 * (`NKS_MsgPackBounds.h`), and validates itself; errors are exceptions of the `KT_Exception`
 * family, or the msgpack library's own decoding errors (std::exception). Tolerated irregularities
 * of input (unknown keys, values of an unusable kind) are logged and skipped.
 *
 * Thread contract: a chunk is used by one thread at a time (UI thread); the log calls of a read
 * go through the reading thread's log budget.
 */
#include "KT_Files/NKS/NKS_KeyDefinitions.h"

#include <msgpack/object_fwd.hpp>
#include <msgpack/sbuffer.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/** One set value; only the field of the definition's type is used. */
class MsgPackProperty {
public:
    explicit MsgPackProperty(const MsgPackKeyValuePairDefinition& definition)
        : mDefinition(&definition)
    {
    }
    const MsgPackKeyValuePairDefinition& getDefinition() const { return *mDefinition; }
    /** "property: name=\"key\" value=<value> type: <type>". */
    std::string toString() const;

    float floatValue = 0.f;
    int32_t intValue = 0;
    bool boolValue = false;
    std::string stringValue;

private:
    const MsgPackKeyValuePairDefinition* mDefinition;
};

class MsgPackChunk {
public:
    /** Largest payload a chunk accepts when it unpacks (the NKS chunks are a few KB). */
    static constexpr size_t kMaxPayloadBytes = size_t(1) << 20;

    explicit MsgPackChunk(const NKS_KeyTable& table)
        : mTable(&table)
    {
    }
    virtual ~MsgPackChunk() = default;
    MsgPackChunk(const MsgPackChunk&) = default;
    MsgPackChunk& operator=(const MsgPackChunk&) = default;

    /** Appends the chunk's msgpack bytes (validating first where the chunk class does). */
    virtual void pack(msgpack::sbuffer& out) const;
    /** The chunk's own rules, after the required keys are known to be set. */
    virtual bool validate() const = 0;
    /** Whether a nested map under `key` applies to this chunk (no chunk class accepts one). */
    virtual bool acceptsSubMap(const std::string& key) const;
    /** Applies an array value; false when the key takes no array. */
    virtual bool parseArray(const std::string& key, const msgpack::object& array);

    void setIntProperty(const MsgPackKeyValuePairDefinition* definition, int32_t value);
    void setBoolProperty(const MsgPackKeyValuePairDefinition* definition, bool value);
    void setFloatProperty(const MsgPackKeyValuePairDefinition* definition, float value);
    void setStringProperty(
        const MsgPackKeyValuePairDefinition* definition, const std::string& value);
    int32_t getIntProperty(const MsgPackKeyValuePairDefinition* definition) const;
    std::string getStringProperty(const MsgPackKeyValuePairDefinition* definition) const;
    /** The property of that definition, or null when it is not set. */
    const MsgPackProperty* findProperty(const MsgPackKeyValuePairDefinition* definition) const;
    const std::vector<MsgPackProperty>& getProperties() const { return mProperties; }
    /** The definition of a key text in this chunk's table (exact bytes), or null. */
    const MsgPackKeyValuePairDefinition* findDefinition(const std::string& key) const;

    /** Every required non-array key is set (else `ValueNotSetException`), then `validate`. */
    bool doValidateState() const;
    /**
     * Decodes one msgpack map from `length` bytes (at most `kMaxPayloadBytes`), applies it and
     * returns `doValidateState()`.
     */
    bool unpack(const uint8_t* bytes, size_t length);
    /** Applies a decoded map; false when a nested map stopped it. */
    bool parseMap(const msgpack::object& object);
    /** One `MsgPackProperty::toString` line per set property, each ending in "\n". */
    std::string dump() const;

protected:
    /** The set properties in table order: key and value each. */
    void packProperties(msgpack::sbuffer& out) const;

private:
    MsgPackProperty* propertyFor(
        const MsgPackKeyValuePairDefinition* definition, int32_t type, const char* setter);

    const NKS_KeyTable* mTable;
    std::vector<MsgPackProperty> mProperties; ///< in the order of first setting
};

/** One controller slot of the controller assignments. */
class ParameterAssignmetChunk : public MsgPackChunk {
public:
    ParameterAssignmetChunk()
        : MsgPackChunk(ParameterAssignmetChunkProperty::table())
    {
    }
    bool validate() const override { return true; }
};

/** The plug-in identity ("PLID"): {"VST.magic": int}. */
class PluginInfoChunk : public MsgPackChunk {
public:
    PluginInfoChunk()
        : MsgPackChunk(PluginInfoChunkProperty::table())
    {
    }
    /** True when "VST.magic" is set. */
    bool validate() const override;
};
