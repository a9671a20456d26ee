#pragma once
/**
 * The declared preferences: one static `PreferenceDescriptor` per preference, with its section,
 * key, default value text, id, kind and list of allowed values, and the controller option list
 * of the "Control A Default" and "Control B Default" audio preferences.
 *
 * Sections and consumers: "AudioPrefs" (kind 3, also handed to the audio side), "AllViews" and
 * "All" (registered by the view manager), "Wire In" (the wire view, id 1) and "PresetBrowser"
 * (the module preset list). The option lists are the shared value lists of `KT_SharedTables.h`
 * unless a list is given here.
 *
 * The controller options are "none", then one slot per entry of the MIDI controller-name table
 * (`getMidiCCNames`), in that table's order, each name cut to 31 characters. "none" is the
 * spelling the audio side uses for the same list; older files may hold "None", and
 * `KT_findControllerOption` accepts both.
 *
 * Thread contract: any thread except the audio thread and voice workers. The controller options
 * are built once, on the first request (concurrent first requests wait for that one build), and
 * never change afterwards; the descriptor table is constant.
 */
#include "KantilFrame/Base/KT_Types.h"

#include <cstdint>
#include <span>
#include <vector>

/** The static declaration of one preference. */
struct PreferenceDescriptor {
    char section[32];
    char key[32];
    char defaultValue[32];
    /** Part of the preference's identity with section and key (0; 1 for the wire preferences). */
    int32_t id;
    /** 3 audio preference, 1 view preference. */
    int32_t kind;
    /** Allowed values in menu order. */
    const KT_ValueText* options;
    int32_t optionCount;

    const char* getSection() const { return section; }
    const char* getKey() const { return key; }
    const char* getDefaultValue() const { return defaultValue; }
    int32_t getId() const { return id; }
    int32_t getKind() const { return kind; }
    int32_t getNumberOfOptions() const { return optionCount; }
    /** Option i, or null outside 0 to optionCount - 1. */
    const char* getOption(int32_t i) const
    {
        return options != nullptr && i >= 0 && i < optionCount ? options[i].text : nullptr;
    }
    /** Index of the option whose text equals `text` exactly, or -1. */
    int32_t findOption(const char* text) const;
};

/** The name the editor side uses for the same record. */
using KT_PreferenceRecord = PreferenceDescriptor;

/** Slots of the controller option list: "none" and the 119 controller names. */
constexpr int32_t kControllerOptionCount = 120;

/** Options of the "WireTransparency" and "WireWeight" preferences. */
extern const KT_ValueText kWireTransparencyOptions[4];
extern const KT_ValueText kWireWeightOptions[5];

/** Every declared preference, in table order (28 records). */
std::span<const PreferenceDescriptor> KT_getPreferenceDescriptors();

/** The declared preference of section and key, or null. */
const PreferenceDescriptor* KT_findPreferenceDescriptor(const char* section, const char* key);

/**
 * Fills `list` with the controller options: the list is emptied, then "none" and one slot per
 * controller name (at most 31 characters each) are appended.
 */
void makeControllerOptionList(std::vector<KT_ValueText>& list);

/** The process-wide controller options (kControllerOptionCount slots), built on first use. */
const KT_ValueText* KT_getControllerOptions();

/**
 * Index of a controller option by its text: exact match, except that "none" and the older
 * spelling "None" both name slot 0. -1 when the text names no option.
 */
int32_t KT_findControllerOption(const char* text);
