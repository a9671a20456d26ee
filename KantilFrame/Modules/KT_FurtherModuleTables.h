#pragma once
/**
 * Static parameter records and value lists of the rotary speaker, the module switch and further
 * framework modules, built in table order through the `ParameterInfo` builder when the library
 * loads and never changed afterwards.
 *
 * The rotary speaker (`KT_Rotary`) hands out its ten records and its two lists through
 * `getParameterInfo` and `getValueList`; the module switch (`KT_ModuleSwitch`) hands out its one
 * record. The other tables belong to modules this product does not build; they are kept so that
 * the vocabulary of those modules stays in one place.
 *
 * Unit texts are empty and revisions 0 throughout. Value lists hold exactly their named entries.
 *
 * Thread contract: built while the library loads; read-only afterwards, any thread.
 */
#include "KantilFrame/Base/KT_Types.h"

#include <cstdint>

struct KT_FurtherModuleTables {
    /** Rotary speaker parameter indices. */
    enum RotaryParam : int32_t {
        kRotaryMode,
        kRotaryMix,
        kRotaryBalance,
        kRotaryDrive,
        kRotaryStereo,
        kRotaryOut,
        kRotarySlow,
        kRotaryFast,
        kRotaryRiseTime,
        kRotaryController,
        kRotaryCount
    };

    /** Steps offered by the step modulation's "Num" list ("1" .. "16"). */
    static constexpr int32_t kStepCountChoices = 16;

    // ---- read by the product --------------------------------------------------------------
    ParameterInfo rotary[kRotaryCount];
    /** "Mode": "Normal", "SyncBass", "NoBass". */
    KT_ValueText rotaryModeNames[3];
    /** "Cont", in the order of its values: "ModWheel", "Control A", "Control B", "Pressure". */
    KT_ValueText rotaryControllerNames[4];

    /** "Module": chosen module, stored by name in presets, every change notified. */
    ParameterInfo moduleSwitch[1];

    // ---- kept, not read by the product ----------------------------------------------------
    ParameterInfo panMixStage[5];
    KT_ValueText panModeNames[5];
    ParameterInfo ampStage[6];
    ParameterInfo ampModule[9];
    /** "AttS": "off", "on". */
    KT_ValueText offOnNames[2];
    ParameterInfo modulationSlot[8];
    ParameterInfo groups[11];
    /** "None", "Group 1" .. "Group 10". */
    KT_ValueText groupNames[11];
    ParameterInfo gates[2];
    KT_ValueText gateNames[3];
    ParameterInfo auxValues[4];
    ParameterInfo grid[2];
    KT_ValueText gridBypassNames[2];
    ParameterInfo stepModulation[5];
    KT_ValueText stepModeNames[4];
    KT_ValueText stepCountNames[kStepCountChoices];
    ParameterInfo startSwitch[1];

    /** The tables, built at load. Any thread. */
    static const KT_FurtherModuleTables& get();

private:
    KT_FurtherModuleTables();
};
