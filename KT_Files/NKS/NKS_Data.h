#pragma once
/**
 * `NKS_Data`: the content of one NKS sound file in memory: its sound information, controller
 * assignments and plug-in identity (the three msgpack chunks) and the plug-in state bytes. It
 * lives for one export or one load; `NKS_File` moves it into and out of a RIFF container.
 *
 * The state of an export begins with a program-name line ("#pgm=" and the preset name, then a
 * line feed); `makeProgramState` builds it. The name has 58 bytes of room (the line and its
 * terminator fit 64 bytes): a longer name is cut at the last whole UTF-8 character that fits,
 * and line breaks and other control characters in it become blanks, so that the line always ends
 * where the reader expects it.
 *
 * Thread contract: used by one thread at a time (UI thread).
 */
#include "KT_Files/NKS/NKS_ControllerAssignmetChunk.h"
#include "KT_Files/NKS/NKS_SoundInfoChunk.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class NKS_Data {
public:
    /** Room of the program-name line, terminator included. */
    static constexpr size_t kProgramLineRoom = 64;

    NKS_Data() = default;
    virtual ~NKS_Data() = default;
    NKS_Data(const NKS_Data&) = default;
    NKS_Data& operator=(const NKS_Data&) = default;

    virtual void setSoundInfoString(
        const MsgPackKeyValuePairDefinition* definition, const std::string& text);
    virtual void addBankChainEntry(const std::string& entry);
    virtual void setBankChainEntry(const std::string& entry, int32_t index);
    virtual void addMode(const std::string& mode);
    virtual void addType(const std::string& category);
    virtual void addTypeWithSubType(const std::string& category, const std::string& subCategory);
    /** Keeps a copy of the bytes (none when `length` is 0). */
    virtual void setPluginState(const uint8_t* bytes, size_t length);

    SoundInfoChunk& soundInfo() { return mSoundInfo; }
    const SoundInfoChunk& soundInfo() const { return mSoundInfo; }
    ControllerAssignmetChunk& controllerAssignments() { return mControllers; }
    const ControllerAssignmetChunk& controllerAssignments() const { return mControllers; }
    PluginInfoChunk& pluginInfo() { return mPluginInfo; }
    const PluginInfoChunk& pluginInfo() const { return mPluginInfo; }
    const std::vector<uint8_t>& getPluginState() const { return mPluginState; }

    /** The debug texts of the sound information, the pages and the plug-in identity. */
    std::string toString() const;

    /** "#pgm=" and the name, made safe and cut to fit the line's room (no line feed). */
    static std::string programLine(const std::string& presetName);
    /** The state an export stores: the program line, a line feed, then the state bytes. */
    static std::vector<uint8_t> makeProgramState(
        const std::string& presetName, const uint8_t* state, size_t length);

private:
    SoundInfoChunk mSoundInfo;
    ControllerAssignmetChunk mControllers;
    PluginInfoChunk mPluginInfo;
    std::vector<uint8_t> mPluginState;
};
