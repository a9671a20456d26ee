#pragma once
/**
 * The parameter IDs the VST3 plug-in shows its host, and the MIDI-mapping parameters.
 *
 *   0 .. N-1                      automatable engine parameter with that published index
 *   100000 + internal index       engine parameter that is not automatable (never announced)
 *   200000 + channel*130 + ctrl   MIDI-mapping parameter: channel 0..15, controller 0..127,
 *                                 128 channel pressure, 129 pitch bend; 7 kinds x 16 channels
 *   400000                        bypass (incoming changes only)
 *   400001                        program change
 *
 * Thread contract: constants and pure functions, any thread.
 */
#include "KT_VST3/common/KT_Vst3Abi.h"

#include <cstdint>

namespace KT_Vst3Ids {

constexpr KT_Vst3::ParamID kInternalBase = 100000;
constexpr KT_Vst3::ParamID kMidiBase = 200000;
constexpr KT_Vst3::ParamID kMidiEnd = 300000;
constexpr int32_t kControllersPerChannel = 130;
constexpr int32_t kChannels = 16;
constexpr KT_Vst3::ParamID kBypass = 400000;
constexpr KT_Vst3::ParamID kProgramChange = 400001;
/** Programs the program-change parameter and the program list offer. */
constexpr int32_t kProgramCount = 128;

/** One kind of MIDI-mapping parameter, announced for the 16 channels in a row. */
struct MidiKind {
    const char* title; // "%d" is the channel, 1..16
    const char* shortTitle;
    int32_t controller;
};
constexpr MidiKind kMidiKinds[] = {
    { "Breath (CH %d)", "BC", 2 },
    { "PitchBend (CH %d)", "PB", KT_Vst3::kCtrlPitchBend },
    { "ModWheel (CH %d)", "MW", 1 },
    { "AfterTouch (CH %d)", "AT", KT_Vst3::kCtrlAfterTouch },
    { "Expression (CH %d)", "XP", 11 },
    { "SustainPedal (CH %d)", "SP", 64 },
    { "BankSelect (CH %d)", "BK", 0 },
};
constexpr int32_t kMidiKindCount = int32_t(sizeof kMidiKinds / sizeof kMidiKinds[0]);
constexpr int32_t kMidiParameterCount = kMidiKindCount * kChannels;
static_assert(kMidiParameterCount == 112);

constexpr KT_Vst3::ParamID midiId(int32_t channel, int32_t controller)
{
    return kMidiBase + KT_Vst3::ParamID(channel * kControllersPerChannel + controller);
}
constexpr bool isMidiId(KT_Vst3::ParamID id)
{
    return id >= kMidiBase && id < kMidiEnd;
}
/** Channel and controller of a MIDI-mapping ID; false when the ID names no channel 0..15. */
constexpr bool splitMidiId(KT_Vst3::ParamID id, int32_t& channel, int32_t& controller)
{
    if (!isMidiId(id))
        return false;
    const int32_t r = int32_t(id - kMidiBase);
    channel = r / kControllersPerChannel;
    controller = r % kControllersPerChannel;
    return channel < kChannels;
}
/** The kind index of a controller, or -1 when no kind maps it. */
constexpr int32_t kindOfController(int32_t controller)
{
    for (int32_t k = 0; k < kMidiKindCount; ++k)
        if (kMidiKinds[k].controller == controller)
            return k;
    return -1;
}
static_assert(midiId(15, 1) == 201951 && midiId(0, KT_Vst3::kCtrlPitchBend) == 200129);

} // namespace KT_Vst3Ids
