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
    { "X_1", "X1", KT_PARAM_XY, -100, 100, 0, KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable },
    { "Y_1", "Y1", KT_PARAM_XY, -100, 100, 0, KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable },
    { "X_2", "X2", KT_PARAM_XY, -100, 100, 0, KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable },
    { "Y_2", "Y2", KT_PARAM_XY, -100, 100, 0, KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable },
    { "X_3", "X3", KT_PARAM_XY, -100, 100, 0, KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable },
    { "Y_3", "Y3", KT_PARAM_XY, -100, 100, 0, KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable },
    { "X_4", "X4", KT_PARAM_XY, -100, 100, 0, KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable },
    { "Y_4", "Y4", KT_PARAM_XY, -100, 100, 0, KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable },
};

constexpr Row kXYTemplateRows[3] = {
    { "MT00", "Meta1 Target", KT_PARAM_TARGET, -1, 0, -1, KT_PF_Notify | KT_PF_sourceGroup(1) },
    { "ML00", "MetaUp00", KT_PARAM_CONTINUOUS, -100, 100, 50,
        KT_PF_FineStep | KT_PF_Notify | KT_PF_NotLearnable },
    { "MR00", "MetaDown00", KT_PARAM_CONTINUOUS, -100, 100, -50,
        KT_PF_FineStep | KT_PF_Notify | KT_PF_NotLearnable },
};

constexpr Row kMatrixTemplateRows[5] = {
    { "MMT1", "Matrix1 Target", KT_PARAM_TARGET, -1, 0, -1, KT_PF_Notify | KT_PF_sourceGroup(1) },
    { "MMS1", "Matrix1 Source", KT_PARAM_DISCRETE, 0, 0, 0, KT_PF_Automatable | KT_PF_ModSource },
    { "MMD1", "Matrix1 Depth", KT_PARAM_CONTINUOUS, -100, 100, 0,
        KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable },
    { "MMVS1", "Matrix1 Via Src", KT_PARAM_DISCRETE, 0, 0, 0, KT_PF_Automatable | KT_PF_ModSource },
    { "MMVD1", "Matrix1 Via", KT_PARAM_CONTINUOUS, -100, 100, 0,
        KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable },
};

constexpr Row kUsageMeterRows[2] = {
    { "ModU1", "Mod usage1", KT_PARAM_METER, 1, 2, 1, 0 },
    { "ModU2", "Mod usage2", KT_PARAM_METER, 1, 2, 1, 0 },
};

constexpr Row kGlobalRows[kParaManNumGlobals] = {
    { "SBase", "SwingBase", KT_PARAM_DISCRETE, 0, 23, 4, 0 },
    { "Swing", "Swing", KT_PARAM_CONTINUOUS, 0, 100, 0, KT_PF_FineStep | KT_PF_Smoothed },
    { "SLite", "Swing Light", KT_PARAM_METER, 0, 1, 0, 0 },
    { "STrig", "SwingTrigger", KT_PARAM_DISCRETE, 0, 1, 1, KT_PF_NotLearnable },
    { "SelMod", "SelectModule", KT_PARAM_DISCRETE, 0, 1000, 0, KT_PF_Hidden | KT_PF_NotLearnable },
    { "PForm", "PatchFormat", KT_PARAM_DISCRETE, 0, 3, 1,
        KT_PF_Hidden | KT_PF_NotLearnable | KT_PF_NoUndo },
    { "PComp", "PatchCompression", KT_PARAM_DISCRETE, 0, 1, 0,
        KT_PF_Hidden | KT_PF_NotLearnable | KT_PF_NoUndo },
    { "PName", "PatchNamed", KT_PARAM_DISCRETE, 0, 1, 1, KT_PF_Hidden | KT_PF_NotLearnable },
    { "PSong", "PatchSong", KT_PARAM_DISCRETE, 0, 1000, 0, KT_PF_NotLearnable },
    { "PFold", "PatchFolder", KT_PARAM_COMPLEX_TEXT, 0, 256, 0, KT_PF_ByteData },
    { "PFile", "PatchFileName", KT_PARAM_COMPLEX_TEXT, 0, 64, 0, KT_PF_Notify | KT_PF_ByteData },
    { "GFile", "GUI FileName", KT_PARAM_COMPLEX_TEXT, 0, 64, 0,
        KT_PF_Instance | KT_PF_ByteData | KT_PF_NoUndo },
    { "GScale", "GUI Scale", KT_PARAM_DISCRETE, -3, 10, 0,
        KT_PF_Instance | KT_PF_NotLearnable | KT_PF_NoUndo },
    { "MetaA", "MetaA", KT_PARAM_COMPLEX_TEXT, 0, 128, 0, KT_PF_Hidden },
    { "MetaD", "MetaD", KT_PARAM_COMPLEX_TEXT, 0, 512, 0, KT_PF_Hidden },
    { "MetaH", "MetaH", KT_PARAM_COMPLEX_TEXT, 0, 512, 0, KT_PF_Hidden },
    { "ChLay", "Channel Layout", KT_PARAM_DISCRETE, 0, 8, 0, KT_PF_Instance | KT_PF_NotLearnable },
    { "SurrO", "Surround Options", KT_PARAM_DISCRETE, 0, 2, 1,
        KT_PF_Instance | KT_PF_NotLearnable },
    { "Levels", "Levels", KT_PARAM_COMPLEX_DATA, 0, 16, 1, KT_PF_NoKeyStep },
    { "MidiLed", "Midi Activity", KT_PARAM_METER, 0, 1, 0, 0 },
    { "ChanMet", "ChanMet", KT_PARAM_METER, 0, 9, 0, 0 },
    { "Rev", "Revision", 0, float(kFrameworkRevision), float(kFrameworkRevision),
        float(kFrameworkRevision), 0 },
    { "LED", "LED Colour", KT_PARAM_CONTINUOUS, 0, 1, 0, KT_PF_FineStep | KT_PF_NotLearnable },
    { "PAGE", "PAGE", KT_PARAM_DISCRETE, 0, 128, 0,
        KT_PF_Notify | KT_PF_Instance | KT_PF_NotLearnable },
    { "MidiL", "MIDI Learn", KT_PARAM_DISCRETE, 0, 7, 1, KT_PF_Hidden | KT_PF_NotLearnable },
    { "MidiT", "MIDI Type", KT_PARAM_DISCRETE, 0, 3, 2, KT_PF_Hidden | KT_PF_NotLearnable },
    { "MidiC", "MIDI Learn Cmd", KT_PARAM_COMPLEX, 0, 8, 1,
        KT_PF_Notify | KT_PF_Hidden | KT_PF_TableMark | KT_PF_NotLearnable },
    { "PagesOn", "Display PAGES", KT_PARAM_DISCRETE, 0, 1, 0, KT_PF_Instance | KT_PF_NotLearnable },
    { "CoreN", "CoreN", KT_PARAM_COMPLEX, 0, 64, 0, KT_PF_Instance | KT_PF_ByteData },
    { "Slice", "Slice", KT_PARAM_COMPLEX, 0, 4, 0, KT_PF_Instance | KT_PF_ByteData },
    { "UI_op", "GUI opens", KT_PARAM_DISCRETE, 0, 100, 0,
        KT_PF_TableMark | KT_PF_Instance | KT_PF_NotLearnable },
    { "inVU", "input VU", KT_PARAM_METER, -100, 6, 0, 0 },
    { "inPeak", "input Peak", KT_PARAM_METER, -100, 6, 0, 0 },
    { "outVU", "output VU", KT_PARAM_METER, -100, 6, 0, 0 },
    { "outPeak", "output Peak", KT_PARAM_METER, -100, 6, 0, 0 },
    { "MidiA", "Midi A param", KT_PARAM_COMPLEX_TEXT, 0, 256, 0, 0 },
    { "MidiP", "Midi P param", KT_PARAM_COMPLEX_TEXT, 0, 128, 0, 0 },
    { "updCplx", "update complex", KT_PARAM_COMPLEX, 0, 4, 0, KT_PF_Hidden },
    { "CPU", "CPU Load", KT_PARAM_METER, 0, 100, 0, 0 },
    { "MetaCat", "MetaCatebories", KT_PARAM_COMPLEX_TEXT, 0, 128, 0, KT_PF_Hidden },
    { "MetaF", "MetaFeatures", KT_PARAM_COMPLEX_TEXT, 0, 512, 0, KT_PF_Hidden },
    { "MetaCha", "MetaCharacter", KT_PARAM_COMPLEX_TEXT, 0, 512, 0, KT_PF_Hidden },
    { "0Instnc", "Do Not Save Instance", KT_PARAM_DISCRETE, 0, 1, 0,
        KT_PF_Hidden | KT_PF_NotLearnable },
    { "outDtd", "outDated", KT_PARAM_METER, 0, 1, 0, 0 },
    { "DFold", "Display Folder", KT_PARAM_COMPLEX_TEXT, 0, 256, 0, KT_PF_ByteData },
    { "API", "Plugin API", KT_PARAM_DISCRETE, 0, 0, 0, KT_PF_Hidden },
    { "Arch", "Architecture", KT_PARAM_DISCRETE, 0, 0, 0, KT_PF_Hidden },
    { "CtrlA", "Control A", KT_PARAM_DISCRETE, 0, 128, 2, KT_PF_Instance | KT_PF_NotLearnable },
    { "CtrlB", "Control B", KT_PARAM_DISCRETE, 0, 128, 11, KT_PF_Instance | KT_PF_NotLearnable },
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
