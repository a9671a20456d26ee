#pragma once
/**
 * `SoundInfoChunk`: the sound information of an NKS file ("NISI"): name, vendor, device type and
 * the optional author, comment and ids as string properties, and three lists: the bank chain
 * (at most 3 entries through the setters; a file may hold more), the types (one or two strings
 * each) and the modes. It must hold "name", "vendor", "deviceType" and a bank chain whose first
 * entry is not empty, both to be written and to be read.
 *
 * Thread contract: see `MsgPackChunk`.
 */
#include "KT_Files/NKS/NKS_MsgPackChunk.h"

#include <string>
#include <vector>

class SoundInfoChunk : public MsgPackChunk {
public:
    /** Bank-chain entries the setters keep. */
    static constexpr int32_t kMaxBankChainEntries = 3;

    SoundInfoChunk()
        : MsgPackChunk(SoundInfoChunkProperty::table())
    {
    }

    void pack(msgpack::sbuffer& out) const override;
    bool validate() const override;
    bool parseArray(const std::string& key, const msgpack::object& array) override;

    /** Appends while the chain holds fewer than 3 entries. */
    void addBankChainEntry(const std::string& entry);
    /** Replaces entry `index` when it exists, else appends; above 2 throws. */
    void setBankChainEntry(const std::string& entry, int32_t index);
    void addMode(const std::string& mode);
    void addType(const std::string& category);
    void addTypeWithSubType(const std::string& category, const std::string& subCategory);

    const std::vector<std::string>& getBankChain() const { return mBankChain; }
    const std::vector<std::vector<std::string>>& getTypes() const { return mTypes; }
    const std::vector<std::string>& getModes() const { return mModes; }

    /** "bankChain: %d %s\n" for the first 3 entries, "types: %s\n", "modes: %s\n". */
    std::string dumpLists() const;

private:
    std::vector<std::string> mBankChain;
    std::vector<std::vector<std::string>> mTypes;
    std::vector<std::string> mModes;
};
