#include "KantilFrame/Parameters/KT_ParaManTables.h"
#include "KantilFrame/Objects/KT_TableBuilder.h"

// ---- parameter tables ----------------------------------------------------------------------

ParameterInfo kParaManMetaAxes[kParaManMaxMetaAxes];
ParameterInfo kParaManXYTemplates[3];
ParameterInfo kParaManMatrixTemplates[5];
ParameterInfo kParaManUsageMeters[2];
ParameterInfo kParaManGlobals[kParaManNumGlobals];

namespace {

using Row = KT_ParameterRow;

constexpr Row kMetaAxisRows[kParaManMaxMetaAxes] = {
    { "X_1", "X1", 2, -100, 100, 0, 0x7 },
    { "Y_1", "Y1", 2, -100, 100, 0, 0x7 },
    { "X_2", "X2", 2, -100, 100, 0, 0x7 },
    { "Y_2", "Y2", 2, -100, 100, 0, 0x7 },
    { "X_3", "X3", 2, -100, 100, 0, 0x7 },
    { "Y_3", "Y3", 2, -100, 100, 0, 0x7 },
    { "X_4", "X4", 2, -100, 100, 0, 0x7 },
    { "Y_4", "Y4", 2, -100, 100, 0, 0x7 },
};

constexpr Row kXYTemplateRows[3] = {
    { "MT00", "Meta1 Target", 5, -1, 0, -1, 0x10080 },
    { "ML00", "MetaUp00", 1, -100, 100, 50, 0x1000081 },
    { "MR00", "MetaDown00", 1, -100, 100, -50, 0x1000081 },
};

constexpr Row kMatrixTemplateRows[5] = {
    { "MMT1", "Matrix1 Target", 5, -1, 0, -1, 0x10080 },
    { "MMS1", "Matrix1 Source", 0, 0, 0, 0, 0x14 },
    { "MMD1", "Matrix1 Depth", 1, -100, 100, 0, 0x7 },
    { "MMVS1", "Matrix1 Via Src", 0, 0, 0, 0, 0x14 },
    { "MMVD1", "Matrix1 Via", 1, -100, 100, 0, 0x7 },
};

constexpr Row kUsageMeterRows[2] = {
    { "ModU1", "Mod usage1", 3, 1, 2, 1, 0 },
    { "ModU2", "Mod usage2", 3, 1, 2, 1, 0 },
};

constexpr Row kGlobalRows[kParaManNumGlobals] = {
    { "SBase", "SwingBase", 0, 0, 23, 4, 0 },
    { "Swing", "Swing", 1, 0, 100, 0, 0x3 },
    { "SLite", "Swing Light", 3, 0, 1, 0, 0 },
    { "STrig", "SwingTrigger", 0, 0, 1, 1, 0x1000000 },
    { "SelMod", "SelectModule", 0, 0, 1000, 0, 0x1000100 },
    { "PForm", "PatchFormat", 0, 0, 3, 1, 0x21000100 },
    { "PComp", "PatchCompression", 0, 0, 1, 0, 0x21000100 },
    { "PName", "PatchNamed", 0, 0, 1, 1, 0x1000100 },
    { "PSong", "PatchSong", 0, 0, 1000, 0, 0x1000000 },
    { "PFold", "PatchFolder", 0x604, 0, 256, 0, 0x8000000 },
    { "PFile", "PatchFileName", 0x604, 0, 64, 0, 0x8000080 },
    { "GFile", "GUI FileName", 0x604, 0, 64, 0, 0x28008000 },
    { "GScale", "GUI Scale", 0, -3, 10, 0, 0x21008000 },
    { "MetaA", "MetaA", 0x604, 0, 128, 0, 0x100 },
    { "MetaD", "MetaD", 0x604, 0, 512, 0, 0x100 },
    { "MetaH", "MetaH", 0x604, 0, 512, 0, 0x100 },
    { "ChLay", "Channel Layout", 0, 0, 8, 0, 0x1008000 },
    { "SurrO", "Surround Options", 0, 0, 2, 1, 0x1008000 },
    { "Levels", "Levels", 0x104, 0, 16, 1, 0x400 },
    { "MidiLed", "Midi Activity", 3, 0, 1, 0, 0 },
    { "ChanMet", "ChanMet", 3, 0, 9, 0, 0 },
    { "Rev", "Revision", 0, float(kFrameworkRevision), float(kFrameworkRevision),
        float(kFrameworkRevision), 0 },
    { "LED", "LED Colour", 1, 0, 1, 0, 0x1000001 },
    { "PAGE", "PAGE", 0, 0, 128, 0, 0x1008080 },
    { "MidiL", "MIDI Learn", 0, 0, 7, 1, 0x1000100 },
    { "MidiT", "MIDI Type", 0, 0, 3, 2, 0x1000100 },
    { "MidiC", "MIDI Learn Cmd", 4, 0, 8, 1, 0x1001180 },
    { "PagesOn", "Display PAGES", 0, 0, 1, 0, 0x1008000 },
    { "CoreN", "CoreN", 4, 0, 64, 0, 0x8008000 },
    { "Slice", "Slice", 4, 0, 4, 0, 0x8008000 },
    { "UI_op", "GUI opens", 0, 0, 100, 0, 0x1009000 },
    { "inVU", "input VU", 3, -100, 6, 0, 0 },
    { "inPeak", "input Peak", 3, -100, 6, 0, 0 },
    { "outVU", "output VU", 3, -100, 6, 0, 0 },
    { "outPeak", "output Peak", 3, -100, 6, 0, 0 },
    { "MidiA", "Midi A param", 0x604, 0, 256, 0, 0 },
    { "MidiP", "Midi P param", 0x604, 0, 128, 0, 0 },
    { "updCplx", "update complex", 4, 0, 4, 0, 0x100 },
    { "CPU", "CPU Load", 3, 0, 100, 0, 0 },
    { "MetaCat", "MetaCatebories", 0x604, 0, 128, 0, 0x100 },
    { "MetaF", "MetaFeatures", 0x604, 0, 512, 0, 0x100 },
    { "MetaCha", "MetaCharacter", 0x604, 0, 512, 0, 0x100 },
    { "0Instnc", "Do Not Save Instance", 0, 0, 1, 0, 0x1000100 },
    { "outDtd", "outDated", 3, 0, 1, 0, 0 },
    { "DFold", "Display Folder", 0x604, 0, 256, 0, 0x8000000 },
    { "API", "Plugin API", 0, 0, 0, 0, 0x100 },
    { "Arch", "Architecture", 0, 0, 0, 0, 0x100 },
    { "CtrlA", "Control A", 0, 0, 128, 2, 0x1008000 },
    { "CtrlB", "Control B", 0, 0, 128, 11, 0x1008000 },
};

/** Fills the tables while the library loads, before any manager is constructed. */
struct TableBuilder {
    TableBuilder()
    {
        KT_buildParameterTable(kParaManMetaAxes, kMetaAxisRows);
        KT_buildParameterTable(kParaManXYTemplates, kXYTemplateRows);
        KT_buildParameterTable(kParaManMatrixTemplates, kMatrixTemplateRows);
        KT_buildParameterTable(kParaManUsageMeters, kUsageMeterRows);
        KT_buildParameterTable(kParaManGlobals, kGlobalRows);
    }
};
const TableBuilder gTableBuilder;

} // namespace

// ---- value lists ---------------------------------------------------------------------------

const KT_ValueText kChannelLayoutNames[9] = { { "auto/surround" }, { "multichannel" },
    { "stereo 1+2" }, { "stereo 3+4" }, { "stereo 5+6" }, { "stereo 7+8" }, { "mono" },
    { "stereo-surround" }, { "mono-surround" } };

const KT_ValueText kSurroundOptionNames[3]
    = { { "all channels" }, { "no lfe" }, { "dry c + lfe" } };

const KT_ValueText kPatchFormatNames[4]
    = { { "native" }, { "vzp" }, { "vzp extended" }, { "nksf" } };

const KT_ValueText kPatchCompressionNames[2] = { { "all modules" }, { "active only" } };

const KT_ValueText kTempoListA[27] = { { "0.1s" }, { "1s" }, { "10s" }, { "1/64" }, { "1/32" },
    { "1/16" }, { "1/8" }, { "1/4" }, { "1/2" }, { "1/1" }, { "1/32 dot" }, { "1/16 dot" },
    { "1/8 dot" }, { "1/4 dot" }, { "1/2 dot" }, { "1/16 trip" }, { "1/8 trip" }, { "1/4 trip" },
    { "1/2 trip" }, { "1/1 trip" }, { "2/1" }, { "3/1" }, { "4/1" }, { "5/1" }, { "6/1" },
    { "7/1" }, { "8/1" } };

const KT_ValueText kTempoListB[24] = { { "1/64" }, { "1/32" }, { "1/16" }, { "1/8" }, { "1/4" },
    { "1/2" }, { "1/1" }, { "1/32 dot" }, { "1/16 dot" }, { "1/8 dot" }, { "1/4 dot" },
    { "1/2 dot" }, { "1/16 trip" }, { "1/8 trip" }, { "1/4 trip" }, { "1/2 trip" }, { "1/1 trip" },
    { "2/1" }, { "3/1" }, { "4/1" }, { "5/1" }, { "6/1" }, { "7/1" }, { "8/1" } };

const KT_ValueText kTempoListC[24] = { { "1/64" }, { "1/32" }, { "1/16 trip" }, { "1/32 dot" },
    { "1/16" }, { "1/8 trip" }, { "1/16 dot" }, { "1/8" }, { "1/4 trip" }, { "1/8 dot" }, { "1/4" },
    { "1/2 trip" }, { "1/4 dot" }, { "1/2" }, { "1/1 trip" }, { "1/2 dot" }, { "1/1" }, { "2/1" },
    { "3/1" }, { "4/1" }, { "5/1" }, { "6/1" }, { "7/1" }, { "8/1" } };

const KT_ValueText kTempoListD[24] = { { "8/1" }, { "7/1" }, { "6/1" }, { "5/1" }, { "4/1" },
    { "3/1" }, { "2/1" }, { "1/1" }, { "1/2 dot" }, { "1/1 trip" }, { "1/2" }, { "1/4 dot" },
    { "1/2 trip" }, { "1/4" }, { "1/8 dot" }, { "1/4 trip" }, { "1/8" }, { "1/16 dot" },
    { "1/8 trip" }, { "1/16" }, { "1/32 dot" }, { "1/16 trip" }, { "1/32" }, { "1/64" } };

const KT_ValueText kBarList[33] = { { "off" }, { "each bar" }, { "2 bars" }, { "3 bars" },
    { "4 bars" }, { "5 bars" }, { "6 bars" }, { "7 bars" }, { "8 bars" }, { "9 bars" },
    { "10 bars" }, { "11 bars" }, { "12 bars" }, { "13 bars" }, { "14 bars" }, { "15 bars" },
    { "16 bars" }, { "17 bars" }, { "18 bars" }, { "19 bars" }, { "20 bars" }, { "21 bars" },
    { "22 bars" }, { "23 bars" }, { "24 bars" }, { "25 bars" }, { "26 bars" }, { "27 bars" },
    { "28 bars" }, { "29 bars" }, { "30 bars" }, { "31 bars" }, { "32 bars" } };

const KT_ValueText kGateList[34] = { { "gate" }, { "free" }, { "each bar" }, { "2 bars" },
    { "3 bars" }, { "4 bars" }, { "5 bars" }, { "6 bars" }, { "7 bars" }, { "8 bars" },
    { "9 bars" }, { "10 bars" }, { "11 bars" }, { "12 bars" }, { "13 bars" }, { "14 bars" },
    { "15 bars" }, { "16 bars" }, { "17 bars" }, { "18 bars" }, { "19 bars" }, { "20 bars" },
    { "21 bars" }, { "22 bars" }, { "23 bars" }, { "24 bars" }, { "25 bars" }, { "26 bars" },
    { "27 bars" }, { "28 bars" }, { "29 bars" }, { "30 bars" }, { "31 bars" }, { "32 bars" } };

const KT_ValueText kFeatureTags[25] = { { "Mono" }, { "Poly" }, { "Duo" }, { "Chord" },
    { "Unison" }, { "Arpeggiated" }, { "Sequenced" }, { "Host Synced" }, { "Dry" }, { "Effects" },
    { "Glide" }, { "Legato" }, { "Retrigger" }, { "Soft Attack" }, { "Fast Attack" },
    { "Slow Release" }, { "Fast Release" }, { "Slow Decay" }, { "Fast Decay" }, { "Percussive" },
    { "Sustained" }, { "Evolving" }, { "Static" }, { "Harmonic" }, { "Inharmonic" } };

const KT_ValueText kCharacterNames[19] = { { "Additive" }, { "Arpeggiated" }, { "Chord" },
    { "Dry" }, { "FM" }, { "Glide/Pitch Mod" }, { "Granular" }, { "Long Release" },
    { "Long/Evolving" }, { "Monophonic" }, { "Percussive" }, { "Physical Model" }, { "Processed" },
    { "Sample-based" }, { "Sequence/Loop" }, { "Slow Attack" }, { "Surround" }, { "Synthetic" },
    { "Tempo-synced" } };

const KT_ValueText kCharacterToFeature[19] = { { "n/a" }, { "Arpeggiated" }, { "Chord" }, { "Dry" },
    { "n/a" }, { "Glide" }, { "n/a" }, { "Slow Release" }, { "Evolving" }, { "Mono" },
    { "Percussive" }, { "n/a" }, { "Effects" }, { "n/a" }, { "Sequenced" }, { "Soft Attack" },
    { "n/a" }, { "n/a" }, { "Host Synced" } };
