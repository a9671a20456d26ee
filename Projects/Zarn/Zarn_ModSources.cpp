#include "Projects/Zarn/Zarn_ModSources.h"

#include <cstring>
#include <iterator>

namespace {

using namespace Zarn_ModSources;

constexpr const char* kNames[] = {
    "none",
    "ModWhl",
    "PitchW",
    "Breath",
    "Xpress",
    "Gate",
    "Velocity",
    "Pressure",
    "KeyFollow",
    "KeyFollow2",
    "Alternate",
    "Random",
    "StackVoice",
    "VoiceMap",
    "Env1",
    "Env2",
    "LFO1",
    "LFO2",
    "Rectify",
    "Invert",
    "Quant",
    "Lag",
    "Adder",
    "Multiply",
};
static_assert(std::size(kNames) == size_t(kCount), "one name per source");

// The menu texts are the ones a player reads ("Control A" is the breath controller row,
// "StackIndex" the voice's position in a stack), so they differ from the patch names.
constexpr MenuEntry kMenu[] = {
    { -1, "default" },
    { -1, "-" },
    { kBreath, "Control A" },
    { kXpress, "Control B" },
    { kEnv1, "Env1" },
    { kEnv2, "Env2" },
    { kGate, "Gate" },
    { kKeyFollow, "KeyFollow" },
    { kKeyFollow2, "KeyFollow2" },
    { kLFO1, "LFO1" },
    { kLFO2, "LFO2" },
    { kModWhl, "ModWheel" },
    { kPitchW, "PitchWheel" },
    { kPressure, "Pressure" },
    { kVelocity, "Velocity" },
    { -1, "-" },
    { kAdder, "Add" },
    { kAlternate, "Alternate" },
    { kInvert, "Invert" },
    { kLag, "Lag" },
    { kMultiply, "Multiply" },
    { kQuant, "Quantise" },
    { kRandom, "Random" },
    { kRectify, "Rectify" },
    { kStackVoice, "StackIndex" },
    { kVoiceMap, "VoiceMap" },
    { -1, "-" },
    { kNone, "none" },
};
static_assert(std::size(kMenu) == size_t(kMenuEntries), "the menu's entry count");

} // namespace

const char* Zarn_ModSources::name(int32_t index)
{
    if (index < 0 || index >= kCount)
        return nullptr;
    return kNames[index];
}

int32_t Zarn_ModSources::indexOf(const char* sourceName)
{
    if (sourceName == nullptr)
        return -1;
    for (int32_t i = 0; i < kCount; ++i) {
        if (std::strcmp(kNames[i], sourceName) == 0)
            return i;
    }
    return -1;
}

const Zarn_ModSources::MenuEntry* Zarn_ModSources::menuEntries()
{
    return kMenu;
}
