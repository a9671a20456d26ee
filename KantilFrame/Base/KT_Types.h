#pragma once
/**
 * Parameter definitions and value lists.
 *
 * Every module declares its parameters as a static table of `ParameterInfo` records, filled once
 * by static initialisers when the library loads, and names the values of discrete parameters
 * through value lists (arrays of 32-byte text slots). The parameter manager copies every record
 * into one global table; presets, the editor and the host adapters work from those copies.
 *
 * A table entry is one expression:
 *   ParameterInfo("Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0, 127, 64,
 * "").setFlags(KT_PF_Automatable).assignChecked(table[i]);
 *
 * Thread contract: tables are written only while the library loads; afterwards any thread reads.
 */
#include <cstddef>
#include <cstdint>

enum KT_ParameterType : int32_t {
    KT_PARAM_DISCRETE = 0,
    KT_PARAM_CONTINUOUS = 1,
    KT_PARAM_XY = 2,
    KT_PARAM_METER = 3,
    KT_PARAM_COMPLEX = 4,
    KT_PARAM_TARGET = 5,
    KT_PARAM_COMPLEX_DATA = 0x104,
    KT_PARAM_COMPLEX_GRID = 0x504,
    KT_PARAM_COMPLEX_TEXT = 0x604,
};

/** True for every complex type (low byte 4). */
constexpr bool KT_isComplexType(int32_t type)
{
    return (type & 0xff) == 4;
}

enum KT_ParameterFlag : int32_t {
    KT_PF_FineStep = 0x1,
    KT_PF_Smoothed = 0x2,
    KT_PF_Automatable = 0x4,
    KT_PF_Assignable = 0x8,
    KT_PF_ModSource = 0x10,
    KT_PF_CallbackDependent = 0x20,
    /** Bearing on modulation: the editor refreshes after a change. */
    KT_PF_ModRelevant = 0x40,
    KT_PF_Notify = 0x80,
    KT_PF_Hidden = 0x100,
    KT_PF_Cyclic = 0x200,
    KT_PF_NoKeyStep = 0x400,
    KT_PF_Locked = 0x800,
    /** Carried by some tables; nothing in the product reads it (kept so records stay alike). */
    KT_PF_TableMark = 0x1000,
    /** A change requires a parameter refresh (the editor's and the host's). */
    KT_PF_RefreshAll = 0x2000,
    KT_PF_ByName = 0x4000,
    KT_PF_Instance = 0x8000,
    KT_PF_DefaultSourceA = 0x100000,
    KT_PF_ReducedSources = 0x400000,
    KT_PF_DefaultSourceB = 0x800000,
    KT_PF_NotLearnable = 0x1000000,
    KT_PF_FromPreset = 0x4000000,
    KT_PF_ByteData = 0x8000000,
    KT_PF_Internal = 0x10000000,
    /** A change makes no undo record. */
    KT_PF_NoUndo = 0x20000000,
    /** A gesture records the whole state. */
    KT_PF_StateGesture = 0x40000000,
};

/** Bits 16-19 of the flags: a modulation-source selector's source group (0: none). */
constexpr int32_t KT_PF_SourceGroupShift = 16;
constexpr int32_t KT_PF_SourceGroupMask = 0xF << KT_PF_SourceGroupShift;

/** The flag bits of source group `group` (1 to 15). */
constexpr int32_t KT_PF_sourceGroup(int32_t group)
{
    return (group & 0xF) << KT_PF_SourceGroupShift;
}

/** The source group the flags name (0: none). */
constexpr int32_t KT_sourceGroupOf(int32_t flags)
{
    return (flags & KT_PF_SourceGroupMask) >> KT_PF_SourceGroupShift;
}

struct ParameterInfo {
    int32_t ParamID = 0;
    char shortName[32] {};
    char longName[60] {};
    char partnerName[8] {};
    char unitText[16] {};
    int32_t type = 0;
    float minValue = 0.f;
    float maxValue = 0.f;
    float defaultValue = 0.f;
    float reserved0 = 0.5f;
    int32_t flags = 0;
    int32_t moduleID = -1;
    int32_t moduleParamIndex = 0;
    int32_t hostIndex = 0;
    int32_t revision = 0;
    int32_t reserved1 = 0;
    uint8_t reserved2 = 0;

    ParameterInfo() = default;
    ParameterInfo(const char* shortName, const char* longName, int32_t type, float minValue,
        float maxValue, float defaultValue, const char* unitText);

    /** Checked copies: short name below 8, long name at most 59, unit at most 15 characters. */
    void setNames(const char* shortName, const char* longName);
    void setUnitText(const char* unitText);

    /** ORs bits into `flags` and returns a copy, so that calls chain. */
    ParameterInfo setFlags(int32_t bits);
    /** Sets `revision` and returns a copy. */
    ParameterInfo setRevision(int32_t number);
    /** Stores the record into its table slot; flag 0x10 on a non-discrete type fails. */
    void assignChecked(ParameterInfo& slot) const;
};

/** One value-list entry: at most 31 characters and a terminator. */
struct KT_ValueText {
    char text[32];
};

/** Fills a value-list slot from a literal, copying at most 31 characters. */
void KT_setValueText(KT_ValueText& slot, const char* text);

/** Fills count slots from literals. */
void KT_fillValueList(KT_ValueText* list, const char* const* texts, int count);
