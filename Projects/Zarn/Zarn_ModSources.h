#pragma once
/**
 * The instrument's modulation sources: 24 indices in the order of the module graph, because
 * each module's outputs are numbered after those of the modules before it (root circuit, voice
 * circuit, "OPT", "ENV1", "ENV2", "LFO1", "LFO2", "MOD"). Every source selector stores such an
 * index; the default patch lists the names in index order.
 *
 * The editor and MIDI learn present the same sources through the custom menu "ModulationMenu"
 * (see Zarn_ModulationMenu.h): two alphabetical groups, performance and voice events first,
 * processors and per-voice values second, then "none".
 *
 * Thread contract: constant tables; any thread.
 */
#include <cstdint>

namespace Zarn_ModSources {

/** Source indices. */
enum Index : int32_t {
    kNone = 0,
    kModWhl,
    kPitchW,
    kBreath,
    kXpress,
    kGate,
    kVelocity,
    kPressure,
    kKeyFollow,
    kKeyFollow2,
    kAlternate,
    kRandom,
    kStackVoice,
    kVoiceMap,
    kEnv1,
    kEnv2,
    kLFO1,
    kLFO2,
    kRectify,
    kInvert,
    kQuant,
    kLag,
    kAdder,
    kMultiply,
    kCount, ///< 24
};

/** The name of source index (as the default patch lists it), or null outside 0..23. */
const char* name(int32_t index);

/** The index of the source with exactly that name; -1 for an unknown name or null. */
int32_t indexOf(const char* sourceName);

/** One entry of the "ModulationMenu": a source index, or -1 for a heading or a separator. */
struct MenuEntry {
    int32_t id;
    const char* text;
};

/** Number of entries of the menu, selectable or not. */
constexpr int32_t kMenuEntries = 28;

/** The menu's entries in order. */
const MenuEntry* menuEntries();

} // namespace Zarn_ModSources
