#pragma once
/**
 * `NKS_Reader`: the one call that turns an NKS sound file (outside input) into a record. It opens
 * the container through its structure check, reads it into a fresh record whose "VST.magic" is
 * preset to the plug-in's own id (the file's value replaces it), and hands the record over only
 * when everything was read: on any failure it logs one clear line ("ERROR: can't read NKS file
 * ...: <reason>"), answers false and leaves the caller's record as it was. Its log lines go
 * through a log budget of their own, so a damaged file cannot spend the process's log.
 *
 * Thread contract: UI thread or engaging thread (it reads a file); never on the audio thread.
 */
#include <cstddef>
#include <cstdint>
#include <string>

class NKS_Data;

namespace NKS_Reader {

/** Reads the file at `path` into `data`; false (logged) when it cannot. */
bool readFile(const std::string& path, int32_t pluginMagic, NKS_Data& data);
/** The same for the bytes of a file in memory; `label` names them in the log. */
bool readBytes(const uint8_t* bytes, size_t size, int32_t pluginMagic, NKS_Data& data,
    const std::string& label);

} // namespace NKS_Reader
