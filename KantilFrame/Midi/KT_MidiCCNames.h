#pragma once
/**
 * Display names of the MIDI continuous controllers 1 to 119 ("CC 1 Mod Wheel", "CC 2 Breath",
 * ..., "CC 119"), from which the controller parameters and the audio preferences build their
 * value lists after a leading "none" entry.
 *
 * Thread contract: any thread. The table is built once, on the first request (a function-local
 * static, so concurrent first requests wait for one build), and never changes afterwards.
 */
#include "KantilFrame/Base/KT_Types.h"

#include <cstdint>
#include <string>
#include <vector>

struct KT_MidiCCName {
    int32_t number;
    std::string name;
};

/** Entries in the table: controllers 1 to 119 (0 and 120..127 have no entry). */
constexpr int32_t kMidiCCNameCount = 119;

/** The process-wide table, in controller order. */
const std::vector<KT_MidiCCName>& getMidiCCNames();

/** Appends every name, in table order, as a 32-byte slot (at most 31 characters). */
void getMidiCCNameList(std::vector<KT_ValueText>& list);
