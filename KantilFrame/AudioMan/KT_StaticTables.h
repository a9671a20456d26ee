#pragma once
/**
 * Small static tables of editor controls and of the VST3 adapter, filled when the library loads.
 *
 * Each value list is a run of 32-byte text slots ended by an empty slot, filled by copying its
 * texts; each is read only by the unit it belongs to:
 *   - `KT_FontControl`: property "FontVAlignment" ("top", "center", "bottom");
 *   - `KT_CompositeView`: a layer's property "MaskMode", written and read back by value name;
 *   - `KT_View_Slider`: the options of the preference "Iterative Mode" (iterative modes 0, 1, 2),
 *     and that preference's record, whose default is copied from the option list after the list
 *     is filled;
 *   - `KT_Layout::LineFlow`: property "line flow mode" ("none", "pairs").
 * The VST3 plug-in factory hands out the product's processor class identifier.
 *
 * No initialiser here opens a file, starts a thread or creates a window.
 *
 * Thread contract: built while the library loads; read-only afterwards, any thread.
 */
#include "KantilFrame/Base/KT_Types.h"
#include "ObjectLibrary/KT_PreferencesDescriptors.h"

#include <array>
#include <cstdint>

/** A VST3 class identifier: four 32-bit words, as the factory's FUID holds them. */
struct KT_VST3ClassId {
    uint32_t words[4];

    /** The 16 bytes of the identifier in the non-COM layout of Linux hosts: each word big-endian.
     */
    std::array<uint8_t, 16> toBytes() const;
};

struct KT_StaticTables {
    /** Named entries of each list; one empty slot follows them. */
    static constexpr int32_t kFontVAlignmentCount = 3;
    static constexpr int32_t kMaskModeCount = 6;
    static constexpr int32_t kIterativeModeCount = 3;
    static constexpr int32_t kLineFlowModeCount = 2;

    KT_ValueText fontVAlignmentNames[kFontVAlignmentCount + 1];
    KT_ValueText maskModeNames[kMaskModeCount + 1];
    KT_ValueText iterativeModeNames[kIterativeModeCount + 1];
    KT_ValueText lineFlowModeNames[kLineFlowModeCount + 1];

    /** Section "Slider", key "Iterative Mode", default "Off", fields 0 and 1, three options. */
    PreferenceDescriptor sliderIterativeModePreference;

    /** The product's VST3 processor class. */
    KT_VST3ClassId vst3ProcessorClassId;

    /** The tables, built at load. Any thread. */
    static const KT_StaticTables& get();

private:
    KT_StaticTables();
};
