#pragma once
/**
 * Static parameter tables and value lists of the parameter manager's unit.
 *
 * The records are built once by static initialisers when the library loads (constructor,
 * `setFlags`, `assignChecked`); the parameter manager copies them into its own scratch record or
 * global table and never changes these originals. The value lists are constant data.
 *
 * The unit also holds the first copy of two shared vocabularies that other units use: the
 * tempo-sync lists (A to D, bars, gates) and the feature-tag vocabularies.
 *
 * Thread contract: read-only after library load, any thread.
 */
#include "KantilFrame/Base/KT_Types.h"

#include <cstdint>

/** Meta axes "X_1" .. "Y_4" (type 2, -100 .. 100, default 0, flags 0x7). */
constexpr int32_t kParaManMaxMetaAxes = 8;
extern ParameterInfo kParaManMetaAxes[kParaManMaxMetaAxes];

/** XY assignment templates: kind 0 target, 1 positive-side depth, 2 negative-side depth. */
extern ParameterInfo kParaManXYTemplates[3];

/** Modulation-matrix templates: Target, Source, Depth, Via Src, Via. */
extern ParameterInfo kParaManMatrixTemplates[5];

/** The modulation-usage meters "ModU1" and "ModU2". */
extern ParameterInfo kParaManUsageMeters[2];

/** The global parameters "SBase" .. "CtrlB". */
constexpr int32_t kParaManNumGlobals = 49;
extern ParameterInfo kParaManGlobals[kParaManNumGlobals];

/** Positions of the global parameters in their table that the manager treats specially. */
enum KT_ParaManGlobal : int32_t {
    kPM_SBase = 0,
    kPM_Swing = 1,
    kPM_SLite = 2,
    kPM_STrig = 3,
    kPM_SelMod = 4,
    kPM_PForm = 5,
    kPM_PComp = 6,
    kPM_PName = 7,
    kPM_PSong = 8,
    kPM_PFold = 9,
    kPM_PFile = 10,
    kPM_GFile = 11,
    kPM_GScale = 12,
    kPM_MetaA = 13,
    kPM_MetaD = 14,
    kPM_MetaH = 15,
    kPM_ChLay = 16,
    kPM_SurrO = 17,
    kPM_Levels = 18,
    kPM_MidiLed = 19,
    kPM_ChanMet = 20,
    kPM_Rev = 21,
    kPM_LED = 22,
    kPM_PAGE = 23,
    kPM_MidiL = 24,
    kPM_MidiT = 25,
    kPM_MidiC = 26,
    kPM_PagesOn = 27,
    kPM_CoreN = 28,
    kPM_Slice = 29,
    kPM_UIop = 30,
    kPM_inVU = 31,
    kPM_inPeak = 32,
    kPM_outVU = 33,
    kPM_outPeak = 34,
    kPM_MidiA = 35,
    kPM_MidiP = 36,
    kPM_updCplx = 37,
    kPM_CPU = 38,
    kPM_MetaCat = 39,
    kPM_MetaF = 40,
    kPM_MetaCha = 41,
    kPM_0Instnc = 42,
    kPM_outDtd = 43,
    kPM_DFold = 44,
    kPM_API = 45,
    kPM_Arch = 46,
    kPM_CtrlA = 47,
    kPM_CtrlB = 48,
};

/** The framework's revision: the range of "Revision" and the revision of a new preset. */
constexpr int32_t kFrameworkRevision = 7114;

// ---- value lists of the manager ------------------------------------------------------------

/** Nine layouts; the manager reports the first eight. */
extern const KT_ValueText kChannelLayoutNames[9];
constexpr int32_t kReportedChannelLayouts = 8;
extern const KT_ValueText kSurroundOptionNames[3];
extern const KT_ValueText kPatchFormatNames[4];
extern const KT_ValueText kPatchCompressionNames[2];

// ---- shared vocabularies -------------------------------------------------------------------

/** "0.1s", "1s", "10s", then list B. */
extern const KT_ValueText kTempoListA[27];
/** "1/64" .. "8/1" in the order of the swing grid. */
extern const KT_ValueText kTempoListB[24];
/** The values of list B ordered by duration. */
extern const KT_ValueText kTempoListC[24];
/** List C in reverse order. */
extern const KT_ValueText kTempoListD[24];
/** "off", "each bar", "2 bars" .. "32 bars". */
extern const KT_ValueText kBarList[33];
/** "gate", "free", "each bar", "2 bars" .. "32 bars". */
extern const KT_ValueText kGateList[34];

extern const KT_ValueText kFeatureTags[25];
extern const KT_ValueText kCharacterNames[19];
/** For each character name, its feature tag or "n/a". */
extern const KT_ValueText kCharacterToFeature[19];
