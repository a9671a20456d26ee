#include "KT_Files/NKS/NKS_SoundInfoChunk.h"

#include "KT_Files/NKS/NKS_Exceptions.h"
#include "KT_Files/NKS/NKS_MsgPackWriter.h"
#include "KantilFrame/Base/KT_STD.h"

#include <msgpack.hpp>

namespace {

void packStrings(msgpack::sbuffer& out, const std::vector<std::string>& strings)
{
    NKS_MsgPack::packArrayHeader(out, uint32_t(strings.size()));
    for (const std::string& text : strings)
        NKS_MsgPack::packString(out, text);
}

} // namespace

void SoundInfoChunk::pack(msgpack::sbuffer& out) const
{
    doValidateState();
    const auto lists
        = uint32_t(!mBankChain.empty()) + uint32_t(!mTypes.empty()) + uint32_t(!mModes.empty());
    NKS_MsgPack::packMapHeader(out, uint32_t(getProperties().size()) + lists);
    packProperties(out);
    if (!mBankChain.empty()) {
        NKS_MsgPack::packString(out, SoundInfoChunkProperty::BANKCHAIN.getName());
        packStrings(out, mBankChain);
    }
    if (!mTypes.empty()) {
        NKS_MsgPack::packString(out, SoundInfoChunkProperty::TYPES.getName());
        NKS_MsgPack::packArrayHeader(out, uint32_t(mTypes.size()));
        for (const std::vector<std::string>& type : mTypes)
            packStrings(out, type);
    }
    if (!mModes.empty()) {
        NKS_MsgPack::packString(out, SoundInfoChunkProperty::MODES.getName());
        packStrings(out, mModes);
    }
}

bool SoundInfoChunk::validate() const
{
    if (mBankChain.empty() || mBankChain.front().empty())
        throw ValueNotSetException("bankChain has to have at least one entry\n");
    return true;
}

bool SoundInfoChunk::parseArray(const std::string& key, const msgpack::object& array)
{
    const msgpack::object_array& items = array.via.array;
    if (key == SoundInfoChunkProperty::BANKCHAIN.getName()) {
        for (uint32_t k = 0; k < items.size; ++k)
            mBankChain.push_back(items.ptr[k].as<std::string>());
        return true;
    }
    if (key == SoundInfoChunkProperty::MODES.getName()) {
        for (uint32_t k = 0; k < items.size; ++k)
            mModes.push_back(items.ptr[k].as<std::string>());
        return true;
    }
    if (key == SoundInfoChunkProperty::TYPES.getName()) {
        for (uint32_t k = 0; k < items.size; ++k) {
            if (items.ptr[k].type != msgpack::type::ARRAY)
                throw msgpack::type_error();
            const msgpack::object_array& names = items.ptr[k].via.array;
            std::vector<std::string> type;
            for (uint32_t n = 0; n < names.size && n < 2; ++n)
                type.push_back(names.ptr[n].as<std::string>());
            mTypes.push_back(std::move(type));
        }
        return true;
    }
    KT_STD::debugPrint("Error: unexpected array, key %s", key.c_str());
    return false;
}

void SoundInfoChunk::addBankChainEntry(const std::string& entry)
{
    if (int32_t(mBankChain.size()) < kMaxBankChainEntries)
        mBankChain.push_back(entry);
}

void SoundInfoChunk::setBankChainEntry(const std::string& entry, int32_t index)
{
    if (index > kMaxBankChainEntries - 1)
        throw IndexOutOfBoundsException("max index is 2");
    if (index >= 0 && size_t(index) < mBankChain.size())
        mBankChain[size_t(index)] = entry;
    else
        mBankChain.push_back(entry);
}

void SoundInfoChunk::addMode(const std::string& mode)
{
    mModes.push_back(mode);
}

void SoundInfoChunk::addType(const std::string& category)
{
    mTypes.push_back({ category });
}

void SoundInfoChunk::addTypeWithSubType(const std::string& category, const std::string& subCategory)
{
    mTypes.push_back({ category, subCategory });
}

std::string SoundInfoChunk::dumpLists() const
{
    std::string text;
    for (size_t k = 0; k < mBankChain.size() && k < size_t(kMaxBankChainEntries); ++k)
        text += formatString("bankChain: %d %s\n", int32_t(k), mBankChain[k].c_str());
    for (const std::vector<std::string>& type : mTypes)
        for (const std::string& name : type)
            text += "types: " + name + "\n";
    for (const std::string& mode : mModes)
        text += "modes: " + mode + "\n";
    return text;
}
