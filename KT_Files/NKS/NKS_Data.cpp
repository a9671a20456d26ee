#include "KT_Files/NKS/NKS_Data.h"

void NKS_Data::setSoundInfoString(
    const MsgPackKeyValuePairDefinition* definition, const std::string& text)
{
    mSoundInfo.setStringProperty(definition, text);
}

void NKS_Data::addBankChainEntry(const std::string& entry)
{
    mSoundInfo.addBankChainEntry(entry);
}

void NKS_Data::setBankChainEntry(const std::string& entry, int32_t index)
{
    mSoundInfo.setBankChainEntry(entry, index);
}

void NKS_Data::addMode(const std::string& mode)
{
    mSoundInfo.addMode(mode);
}

void NKS_Data::addType(const std::string& category)
{
    mSoundInfo.addType(category);
}

void NKS_Data::addTypeWithSubType(const std::string& category, const std::string& subCategory)
{
    mSoundInfo.addTypeWithSubType(category, subCategory);
}

void NKS_Data::setPluginState(const uint8_t* bytes, size_t length)
{
    if (bytes == nullptr || length == 0)
        mPluginState.clear();
    else
        mPluginState.assign(bytes, bytes + length);
}

std::string NKS_Data::toString() const
{
    return mSoundInfo.dumpLists() + mControllers.dumpPages() + mPluginInfo.dump();
}

std::string NKS_Data::programLine(const std::string& presetName)
{
    static const char kPrefix[] = "#pgm=";
    const size_t room = kProgramLineRoom - 1 - (sizeof kPrefix - 1);
    std::string name = presetName.substr(0, presetName.find('\0'));
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    if (name.size() > room) {
        // Cut before a continuation byte never splits a character.
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return kPrefix + name;
}

std::vector<uint8_t> NKS_Data::makeProgramState(
    const std::string& presetName, const uint8_t* state, size_t length)
{
    const std::string line = programLine(presetName) + "\n";
    std::vector<uint8_t> bytes(line.begin(), line.end());
    if (state != nullptr)
        bytes.insert(bytes.end(), state, state + length);
    return bytes;
}
