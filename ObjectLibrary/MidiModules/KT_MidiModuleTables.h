#pragma once
/**
 * Parameter tables and value lists of the framework's MIDI modules.
 *
 * The arpeggiator ("ARP: Arpeggiator") and its trigger clock ("CLK: ARP Clock") hand these
 * records out through `getParameterInfo` and `getValueList`; their short names are the keys under
 * which presets store the values. The hold, key-control and step-sequence tables belong to MIDI
 * modules this product does not build; they are kept so that their records stay defined.
 *
 * Every table is filled once by a static initialiser when the library loads and never changes
 * afterwards, so the look-ups below are safe from any thread and allocate nothing.
 */
#include <cstdint>

struct ParameterInfo;
struct KT_ValueText;

namespace KT_MidiModuleTables {

// ---- arpeggiator ----------------------------------------------------------------------------
inline constexpr int32_t kArpNumParameters = 9;
enum ArpParameter : int32_t {
    kArpDirection = 0,
    kArpOctaves = 1,
    kArpMultiply = 2,
    kArpRestart = 3,
    kArpOctaveMeter = 4,
    kArpBeatMeter = 5,
    kArpResetMeter = 6,
    kArpOnOff = 7,
    kArpOrder = 8,
};
/** Revision of "Order": published after every parameter of older revisions. */
inline constexpr int32_t kArpOrderRevision = 2033;

/** The record of local index, or null outside 0..8. Any thread. */
ParameterInfo* arpeggiatorParameter(int32_t index);
/** The list of index 0, 2, 3 or 8 at list, returning its count; 0 (list untouched) otherwise. */
int32_t arpeggiatorValueList(int32_t index, KT_ValueText** list);
/** The two lists the arpeggiator fills but never hands out ("Manual"..., "Offline"...). */
int32_t arpeggiatorModeList(KT_ValueText** list);
int32_t arpeggiatorRecordList(KT_ValueText** list);

// ---- trigger clock --------------------------------------------------------------------------
inline constexpr int32_t kClockNumParameters = 4;
enum ClockParameter : int32_t {
    kClockMultiply = 0,
    kClockTimeBase = 1,
    kClockSwing = 2,
    kClockStrict = 3,
};

/** The record of local index, or null outside 0..3. Any thread. */
ParameterInfo* triggerClockParameter(int32_t index);
/** The four-entry "TimeBase" list for index 1; 0 (list untouched) for every other index. */
int32_t triggerClockValueList(int32_t index, KT_ValueText** list);

// ---- tables of modules the product does not build ---------------------------------------------
inline constexpr int32_t kHoldNumParameters = 1;
inline constexpr int32_t kKeyControlNumParameters = 2;
/** Send Notes, Mode, Step, N1..N16, M1..M16, Steps, NtTrsp, Start, Stop, Pause, Mod1..Mod16. */
inline constexpr int32_t kSequenceNumParameters = 3 + 16 + 16 + 1 + 1 + 3 + 16;

ParameterInfo* holdParameter(int32_t index);
ParameterInfo* keyControlParameter(int32_t index);
/** "C-2" to "C7" for the key-control offset (index 1); 0 otherwise. */
int32_t keyControlValueList(int32_t index, KT_ValueText** list);
ParameterInfo* sequenceParameter(int32_t index);
/** The step-mode list for the sixteen "M" parameters; 0 otherwise. */
int32_t sequenceValueList(int32_t index, KT_ValueText** list);

} // namespace KT_MidiModuleTables
