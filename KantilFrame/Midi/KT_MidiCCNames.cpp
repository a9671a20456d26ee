#include "KantilFrame/Midi/KT_MidiCCNames.h"

#include <algorithm>
#include <cstring>

namespace {

struct Descriptor {
    int32_t number;
    const char* text;
};

// Controllers that carry a descriptor after their number. Controller 9 has an empty one, so
// its name keeps the separating blank.
constexpr Descriptor kDescriptors[] = {
    { 1, "Mod Wheel" },
    { 2, "Breath" },
    { 4, "Foot Ctrl" },
    { 5, "Portamento" },
    { 7, "Volume" },
    { 8, "Balance" },
    { 9, "" },
    { 10, "Pan" },
    { 11, "Expression" },
    { 12, "Effects 1" },
    { 13, "Effects 2" },
    { 16, "General 1" },
    { 17, "General 2" },
    { 18, "General 3" },
    { 19, "General 4" },
    { 64, "Sustain" },
    { 65, "Portamento" },
    { 66, "Sostenuto" },
    { 67, "Soft Pedal" },
    { 68, "Legato" },
    { 69, "Hold 2" },
    { 70, "Sound 1" },
    { 71, "Sound 2" },
    { 72, "Sound 3" },
    { 73, "Sound 4" },
    { 74, "Sound 5" },
    { 75, "Sound 6" },
    { 76, "Sound 7" },
    { 77, "Sound 8" },
    { 78, "Sound 9" },
    { 79, "Sound 10" },
    { 80, "General 5" },
    { 81, "General 6" },
    { 82, "General 7" },
    { 83, "General 8" },
    { 84, "Portamento" },
    { 91, "FX1 Depth" },
    { 92, "FX2 Depth" },
    { 93, "FX3 Depth" },
    { 94, "FX4 Depth" },
    { 95, "FX5 Depth" },
};

const char* findDescriptor(int32_t number)
{
    for (const Descriptor& d : kDescriptors)
        if (d.number == number)
            return d.text;
    return nullptr;
}

std::vector<KT_MidiCCName> buildTable()
{
    std::vector<KT_MidiCCName> table;
    table.reserve(kMidiCCNameCount);
    for (int32_t number = 1; number <= kMidiCCNameCount; ++number) {
        std::string name = "CC " + std::to_string(number);
        if (const char* descriptor = findDescriptor(number))
            name += std::string(" ") + descriptor;
        table.push_back({ number, std::move(name) });
    }
    return table;
}

} // namespace

const std::vector<KT_MidiCCName>& getMidiCCNames()
{
    static const std::vector<KT_MidiCCName> table = buildTable();
    return table;
}

void getMidiCCNameList(std::vector<KT_ValueText>& list)
{
    const std::vector<KT_MidiCCName>& table = getMidiCCNames();
    list.reserve(list.size() + table.size());
    for (const KT_MidiCCName& entry : table) {
        KT_ValueText slot {};
        const size_t length = std::min(entry.name.size(), sizeof(slot.text) - 1);
        std::memcpy(slot.text, entry.name.data(), length);
        list.push_back(slot);
    }
}
