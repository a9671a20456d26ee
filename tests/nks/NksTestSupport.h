#pragma once
// Fixtures of the NKS tests: byte strings written out by hand, a RIFF builder of the tests' own
// (so that container fixtures do not come from the code under test), a filled record, and files
// in the test home.

#include "KT_Files/NKS/NKS_Container.h"
#include "KT_Files/NKS/NKS_Data.h"
#include "KT_Files/NKS/NKS_Exceptions.h"
#include "KT_Files/NKS/NKS_File.h"
#include "tests/support/TestLog.h"

#include <msgpack/sbuffer.hpp>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace NksTest {

using Bytes = std::vector<uint8_t>;

inline Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

inline Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline Bytes packed(const msgpack::sbuffer& buffer)
{
    return Bytes(buffer.data(), buffer.data() + buffer.size());
}

inline Bytes le32(uint32_t value)
{
    return { uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24) };
}

inline uint32_t readLe32(const Bytes& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16
        | uint32_t(bytes[at + 3]) << 24;
}

/** One chunk: id, length, data and a pad byte when the length is odd. */
inline Bytes riffChunk(const std::string& id, const Bytes& data)
{
    Bytes chunk = concat({ bytesOf(id), le32(uint32_t(data.size())), data });
    if (data.size() % 2 != 0)
        chunk.push_back(0);
    return chunk;
}

/** "RIFF", the size of what follows, the form type and the chunks as given. */
inline Bytes riffFile(const std::string& form, std::initializer_list<Bytes> chunks)
{
    Bytes body = bytesOf(form);
    for (const Bytes& chunk : chunks)
        body.insert(body.end(), chunk.begin(), chunk.end());
    return concat({ bytesOf("RIFF"), le32(uint32_t(body.size())), body });
}

/** A chunk's data: the version word and the payload. */
inline Bytes versioned(const Bytes& payload, uint32_t version = 1)
{
    return concat({ le32(version), payload });
}

inline std::string path(const std::string& name)
{
    return ZarnTest::home() + "/" + name;
}

inline void writeBytes(const std::string& file, const Bytes& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes readBytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/** The product's plug-in code "ZaRn", first character in the most significant byte. */
constexpr int32_t kZarnMagic
    = int32_t(uint32_t('Z') << 24 | uint32_t('a') << 16 | uint32_t('R') << 8 | uint32_t('n'));

/** A record as an export fills it: sound information, two pages of knobs, identity, a state. */
inline NKS_Data filledRecord(const std::string& state = "#pgm=Init\nstate text")
{
    NKS_Data data;
    data.setSoundInfoString(&SoundInfoChunkProperty::NAME, "Init");
    data.setSoundInfoString(&SoundInfoChunkProperty::VENDOR, "k-vz");
    data.setSoundInfoString(&SoundInfoChunkProperty::DEVICE_TYPE, "INST");
    data.setSoundInfoString(&SoundInfoChunkProperty::AUTHOR, "Tester");
    data.addBankChainEntry("Zarn");
    data.addTypeWithSubType("Synth Lead", "Dirty Lead");
    data.addType("Bass");
    data.addMode("Synthetic");
    ControllerAssignmetChunk& pages = data.controllerAssignments();
    pages.addPage();
    pages.addPage();
    ParameterAssignmetChunk& cutoff = pages.getParameter(0, 0);
    cutoff.setIntProperty(&ParameterAssignmetChunkProperty::ID, 12);
    cutoff.setStringProperty(&ParameterAssignmetChunkProperty::NAME, "Cutoff");
    cutoff.setStringProperty(&ParameterAssignmetChunkProperty::SECTION, "Filter");
    cutoff.setBoolProperty(&ParameterAssignmetChunkProperty::AUTONAME, false);
    cutoff.setBoolProperty(&ParameterAssignmetChunkProperty::VFLAG, true);
    ParameterAssignmetChunk& attack = pages.getParameter(1, 3);
    attack.setIntProperty(&ParameterAssignmetChunkProperty::ID, 300);
    attack.setStringProperty(&ParameterAssignmetChunkProperty::NAME, "Attack");
    data.pluginInfo().setIntProperty(&PluginInfoChunkProperty::VST_MAGIC, kZarnMagic);
    data.setPluginState(reinterpret_cast<const uint8_t*>(state.data()), state.size());
    return data;
}

/** Writes the record into a new container at `file`. */
inline void writeNew(NKS_Data& data, const std::string& file)
{
    auto container = NKS_Container::createNew();
    NKS_File::addMissingChunks(container->riff());
    NKS_File nks(container->riff(), &data);
    nks.write(file);
}

/** Reads the bytes into a record whose magic is preset as the readers do. */
inline NKS_Data readRecord(const Bytes& bytes)
{
    NKS_Data data;
    data.pluginInfo().setIntProperty(&PluginInfoChunkProperty::VST_MAGIC, kZarnMagic);
    auto container = NKS_Container::fromBytes(bytes.data(), bytes.size());
    NKS_File nks(container->riff(), &data);
    nks.read();
    return data;
}

/** The chunk identifiers of a RIFF file, walked without the code under test. */
inline std::vector<std::string> chunkIds(const Bytes& file)
{
    std::vector<std::string> ids;
    size_t at = 12;
    while (at + 8 <= file.size()) {
        ids.emplace_back(file.begin() + long(at), file.begin() + long(at) + 4);
        const uint32_t length = readLe32(file, at + 4);
        at += 8 + length + (length % 2);
    }
    return ids;
}

/** The data of the first chunk with that id (empty when none), walked as above. */
inline Bytes chunkData(const Bytes& file, const std::string& id)
{
    size_t at = 12;
    while (at + 8 <= file.size()) {
        const uint32_t length = readLe32(file, at + 4);
        if (std::string(file.begin() + long(at), file.begin() + long(at) + 4) == id)
            return Bytes(file.begin() + long(at) + 8, file.begin() + long(at) + 8 + length);
        at += 8 + length + (length % 2);
    }
    return {};
}

/** The message of the KT_Exception a call throws ("" when it throws none). */
template <typename Call> std::string messageOf(Call&& call)
{
    try {
        call();
    } catch (const KT_Exception& e) {
        return e.what();
    }
    return "";
}

} // namespace NksTest
