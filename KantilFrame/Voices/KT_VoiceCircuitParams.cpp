// Parameter records, value lists and parameter storage of the voice circuit.
//
// Four sets share one table: the full set (40 records and 16 x 6 step records), the reduced set
// (own 0..32 with a few changed records) and two 15-parameter sets (own 0..14). Variants that
// replace single records (Voices with the voice-count table, ContinuousEnv with its option, the
// three-value Mode, Mode with a names table) are picked by `getParameterInfo`.

#include "KantilFrame/Voices/KT_VoiceCircuit.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_ParameterTableAccess.h"
#include "KantilFrame/Objects/KT_TableBuilder.h"
#include "KantilFrame/Parameters/KT_ParaManTables.h"

#include <cstddef>
#include <cstdio>
#include <iterator>

namespace {

constexpr int32_t kFullRecords = 40;
constexpr int32_t kStepRecords = 6;
constexpr int32_t kArpSyncValues = 17;
/** The places of a step's parameters (own kFirstStepParameter + 6 step + place). */
enum StepField : int32_t {
    kStepGate,
    kStepTranspose,
    kStepVoices,
    kStepDuration,
    kStepControl,
    kStepMod
};
/** Voice1 .. Voice8: one detune value per voice of a stack. */
constexpr int32_t kDetuneVoices = KT_VoiceCircuit::kNotePriority - KT_VoiceCircuit::kVoice1;

static_assert(kFullRecords == KT_VoiceCircuit::kFirstStepParameter, "the steps follow the records");
static_assert(
    KT_VoiceCircuit::kFullParameters == kFullRecords + KT_VoiceCircuit::kSteps * kStepRecords,
    "the full set ends with the last step");
static_assert(sizeof(KT_VoiceParams::voiceDetune) == kDetuneVoices * sizeof(float),
    "a detune value per Voice parameter");

/** The full set's records before the steps, by own index (the builder checks the count). */
const KT_ParameterRow kFullRows[] = {
    { "Voices", "Voices", KT_PARAM_DISCRETE, 0, 2, 1, KT_PF_Automatable | KT_PF_Notify },
    { "Voicing", "Voice Stack", KT_PARAM_DISCRETE, 1, 8, 1, KT_PF_Automatable | KT_PF_Notify },
    { "Mode", "Mode", KT_PARAM_DISCRETE, 0, 4, 0,
        KT_PF_Automatable | KT_PF_CallbackDependent | KT_PF_Notify },
    { "PortaM", "GlideMode", KT_PARAM_DISCRETE, 0, 1, 0,
        KT_PF_Automatable | KT_PF_CallbackDependent | KT_PF_Notify },
    { "Porta", "Glide", KT_PARAM_CONTINUOUS, 0, 100, 0,
        KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable | KT_PF_Assignable },
    { "Porta2", "Glide2", KT_PARAM_CONTINUOUS, -100, 100, 0,
        KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable | KT_PF_Assignable },
    { "PRange", "PortaRange", KT_PARAM_CONTINUOUS, 0, 100, 100,
        KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable | KT_PF_Assignable },
    { "PB", "PitchBend Up", KT_PARAM_DISCRETE, 0, 26, 2, KT_PF_Notify },
    { "PBD", "PitchBend Down", KT_PARAM_DISCRETE, 0, 26, 2, KT_PF_Notify },
    { "Drft", "Drift", KT_PARAM_DISCRETE, 0, 1, 1, 0 },
    { "MTunS", "TuningMode", KT_PARAM_DISCRETE, 0, 1, 0, 0 },
    { "MTunN", "Tuning", KT_PARAM_COMPLEX_TEXT, 0, 64, 0, KT_PF_Notify | KT_PF_ByteData },
    { "MTunT", "TuningTable", KT_PARAM_COMPLEX_DATA, 0, 512, 1, KT_PF_Notify },
    { "Trsp", "Transpose", KT_PARAM_DISCRETE, -24, 24, -12, 0 },
    { "FTun", "FineTuneCents", KT_PARAM_CONTINUOUS, -100, 100, 0, 0 },
    { "Vc1", "Voice1", KT_PARAM_CONTINUOUS, -24, 24, 0, 0 },
    { "Vc2", "Voice2", KT_PARAM_CONTINUOUS, -24, 24, 0, 0 },
    { "Vc3", "Voice3", KT_PARAM_CONTINUOUS, -24, 24, 0, 0 },
    { "Vc4", "Voice4", KT_PARAM_CONTINUOUS, -24, 24, 0, 0 },
    { "Vc5", "Voice5", KT_PARAM_CONTINUOUS, -24, 24, 0, 0 },
    { "Vc6", "Voice6", KT_PARAM_CONTINUOUS, -24, 24, 0, 0 },
    { "Vc7", "Voice7", KT_PARAM_CONTINUOUS, -24, 24, 0, 0 },
    { "Vc8", "Voice8", KT_PARAM_CONTINUOUS, -24, 24, 0, 0 },
    { "Prior", "Note Priority", KT_PARAM_DISCRETE, 0, 2, 0, 0 },
    { "MuCore", "MultiCore", KT_PARAM_DISCRETE, 0, 1, 0, KT_PF_Notify | KT_PF_Instance },
    { "ContEn", "ContinuousEnv", KT_PARAM_DISCRETE, 0, 1, 0, 0 },
    { "RNote", "Internal Note", KT_PARAM_DISCRETE, 0, 127, 0, KT_PF_Hidden },
    { "RVel", "Internal Velocity", KT_PARAM_DISCRETE, 0, 127, 0, KT_PF_Notify | KT_PF_Hidden },
    { "KeyP", "KeyPressed", KT_PARAM_COMPLEX_DATA, 0, 16, 1, KT_PF_NoKeyStep },
    { "rMW", "Internal ModWheel", KT_PARAM_CONTINUOUS, 0, 100, 0, KT_PF_Notify },
    { "mMW", "ModWheel Meter", KT_PARAM_METER, 0, 100, 0, 0 },
    { "rPW", "Internal PitchWheel", KT_PARAM_CONTINUOUS, -100, 100, 0, KT_PF_Notify },
    { "mPW", "PitchWheel Meter", KT_PARAM_METER, -100, 100, 0, 0 },
    { "ArSc", "Arp Sync", KT_PARAM_DISCRETE, 0, 16, 4, 0 },
    { "ArOrd", "Arp Order", KT_PARAM_DISCRETE, 0, 1, 0, 0 },
    { "ArLp", "Arp Loop", KT_PARAM_DISCRETE, 0, 3, 0, 0 },
    { "ArOct", "Arp Octave", KT_PARAM_DISCRETE, 0, 2, 1, 0 },
    { "ArLL", "Arp Loop Length", KT_PARAM_DISCRETE, 1, 16, 16, 0 },
    { "ArTr", "Arp Glide", KT_PARAM_DISCRETE, 0, 1, 0, 0 },
    { "ArRun", "Arp Running", KT_PARAM_METER, 0, 15, 0, 0 },
};

/** A step's records, by their place in the step; `getParameterInfo` numbers them. */
const KT_ParameterRow kStepRows[] = {
    { "Agte", "Arp Gate", KT_PARAM_DISCRETE, 0, 5, 2, 0 },
    { "Atrp", "Arp Transpose", KT_PARAM_DISCRETE, -12, 12, 0, 0 },
    { "Avoc", "Arp Voices", KT_PARAM_DISCRETE, 0, 6, 1, 0 },
    { "Amul", "Arp Duration", KT_PARAM_DISCRETE, 1, 4, 1, 0 },
    { "Amod", "Arp Step Control", KT_PARAM_DISCRETE, 0, 3, 0, 0 },
    { "AMDpt", "Arp Step Mod", KT_PARAM_CONTINUOUS, -100, 100, 0,
        KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable },
};

struct VoiceCircuitTables {
    ParameterInfo full[kFullRecords];
    ParameterInfo reduced[KT_VoiceCircuit::kReducedParameters];
    ParameterInfo voicesWithTable;
    ParameterInfo continuousEnvOption;
    ParameterInfo modeThree;
    ParameterInfo step[kStepRecords];

    KT_ValueText voicesFew[3];
    KT_ValueText voicesTable[8];
    KT_ValueText modeFull[5];
    KT_ValueText modeReduced[4];
    KT_ValueText modeThreeList[3];
    KT_ValueText glideMode[2];
    KT_ValueText bendRange[27];
    KT_ValueText priority[3];
    KT_ValueText arpOrder[2];
    KT_ValueText arpLoop[4];
    KT_ValueText stepTranspose[25];
    KT_ValueText stepControl[4];

    /** The lists that depend on the own index alone. */
    const KT_ValueListRef fixedLists[7] = {
        KT_valueListRef(KT_VoiceCircuit::kGlideMode, glideMode),
        KT_valueListRef(KT_VoiceCircuit::kPitchBendUp, bendRange),
        KT_valueListRef(KT_VoiceCircuit::kPitchBendDown, bendRange),
        KT_valueListRef(KT_VoiceCircuit::kNotePriority, priority),
        // The framework's tempo list, of which Arp Sync offers the first values.
        { KT_VoiceCircuit::kArpSync, kArpSyncValues, kTempoListB },
        KT_valueListRef(KT_VoiceCircuit::kArpOrder, arpOrder),
        KT_valueListRef(KT_VoiceCircuit::kArpLoop, arpLoop),
    };
    /** The lists of a step's parameters, by their place in the step. */
    const KT_ValueListRef stepLists[2] = {
        KT_valueListRef(kStepTranspose, stepTranspose),
        KT_valueListRef(kStepControl, stepControl),
    };

    VoiceCircuitTables()
    {
        KT_buildParameterTable(full, kFullRows);
        buildReduced();
        put(voicesWithTable, "Voices", "Voices", KT_PARAM_DISCRETE, 0, 7, 5,
            KT_PF_Automatable | KT_PF_Notify);
        put(continuousEnvOption, "ContEn", "ContinuousEnv", KT_PARAM_DISCRETE, 0, 1, 1,
            KT_PF_Notify);
        put(modeThree, "Mode", "Mode", KT_PARAM_DISCRETE, 0, 2, 0,
            KT_PF_Automatable | KT_PF_Notify);
        KT_buildParameterTable(step, kStepRows);
        buildLists();
    }

    static void put(ParameterInfo& slot, const char* shortName, const char* longName, int32_t type,
        float minValue, float maxValue, float defaultValue, int32_t flags)
    {
        ParameterInfo(shortName, longName, type, minValue, maxValue, defaultValue, "")
            .setFlags(flags)
            .assignChecked(slot);
    }

    void buildReduced()
    {
        for (int32_t i = 0; i < KT_VoiceCircuit::kReducedParameters; ++i)
            reduced[i] = full[i];
        // The reduced set differs in flags and a few long names.
        reduced[KT_VoiceCircuit::kMode].flags = KT_PF_Automatable | KT_PF_Notify;
        reduced[KT_VoiceCircuit::kGlideRange].setNames("PRange", "GlideRange");
        reduced[KT_VoiceCircuit::kPitchBendUp].flags = KT_PF_Automatable | KT_PF_Notify;
        reduced[KT_VoiceCircuit::kPitchBendDown].flags = KT_PF_Automatable | KT_PF_Notify;
        reduced[KT_VoiceCircuit::kTranspose].flags = KT_PF_Automatable;
        reduced[KT_VoiceCircuit::kFineTuneCents].flags = KT_PF_Automatable;
        reduced[KT_VoiceCircuit::kNotePriority].flags = KT_PF_Notify;
        reduced[KT_VoiceCircuit::kInternalNote].setNames("RNote", "InternalNote");
        reduced[KT_VoiceCircuit::kInternalVelocity].setNames("RVel", "InternalVel");
    }

    void buildLists()
    {
        static const char* const kFew[] = { "few", "medium", "many" };
        static const char* const kCounts[] = { "2", "3", "4", "5", "6", "8", "12", "16" };
        static const char* const kModeFull[]
            = { "poly", "retrigger", "legato", "arpeggiator", "duo" };
        static const char* const kModeReduced[] = { "poly", "mono", "legato", "duo" };
        static const char* const kModeThree[] = { "poly", "mono", "legato" };
        static const char* const kGlide[] = { "time", "rate" };
        static const char* const kPriority[] = { "last", "lowest", "highest" };
        static const char* const kOrder[] = { "by note", "as played" };
        static const char* const kLoop[] = { "F -->", "B <--", "FB <->", "BF >-<" };
        static const char* const kControl[] = { "next", "same", "first", "last" };
        KT_fillValueList(voicesFew, kFew, 3);
        KT_fillValueList(voicesTable, kCounts, 8);
        KT_fillValueList(modeFull, kModeFull, 5);
        KT_fillValueList(modeReduced, kModeReduced, 4);
        KT_fillValueList(modeThreeList, kModeThree, 3);
        KT_fillValueList(glideMode, kGlide, 2);
        KT_fillValueList(priority, kPriority, 3);
        KT_fillValueList(arpOrder, kOrder, 2);
        KT_fillValueList(arpLoop, kLoop, 4);
        KT_fillValueList(stepControl, kControl, 4);
        // Bend ranges in semitones: 0 .. 24, then two and four octaves.
        char text[8];
        for (int32_t i = 0; i <= 24; ++i) {
            std::snprintf(text, sizeof(text), "%d", int(i));
            KT_setValueText(bendRange[i], text);
        }
        KT_setValueText(bendRange[25], "36");
        KT_setValueText(bendRange[26], "48");
        for (int32_t i = 0; i < 25; ++i) {
            std::snprintf(text, sizeof(text), "%d", int(i - 12));
            KT_setValueText(stepTranspose[i], text);
        }
    }
};

/** Byte offsets in `KT_VoiceParams` of the own parameters before the steps, by own index. */
struct ParamsOffsets {
    std::size_t at[KT_VoiceCircuit::kFirstStepParameter] {};
};

constexpr ParamsOffsets paramsOffsets()
{
    using VC = KT_VoiceCircuit;
    using P = KT_VoiceParams;
    ParamsOffsets o;
    o.at[VC::kVoices] = offsetof(P, voices);
    o.at[VC::kVoicing] = offsetof(P, voicing);
    o.at[VC::kMode] = offsetof(P, mode);
    o.at[VC::kGlideMode] = offsetof(P, glideMode);
    o.at[VC::kGlide] = offsetof(P, glide);
    o.at[VC::kGlide2] = offsetof(P, glide2);
    o.at[VC::kGlideRange] = offsetof(P, glideRange);
    o.at[VC::kPitchBendUp] = offsetof(P, pitchBendUp);
    o.at[VC::kPitchBendDown] = offsetof(P, pitchBendDown);
    o.at[VC::kDrift] = offsetof(P, drift);
    o.at[VC::kTuningMode] = offsetof(P, tuningMode);
    o.at[VC::kTuning] = offsetof(P, tuningName);
    o.at[VC::kTuningTable] = offsetof(P, tuningTable);
    o.at[VC::kTranspose] = offsetof(P, transpose);
    o.at[VC::kFineTuneCents] = offsetof(P, fineTuneCents);
    for (int32_t v = 0; v < kDetuneVoices; ++v)
        o.at[VC::kVoice1 + v] = offsetof(P, voiceDetune) + std::size_t(v) * sizeof(float);
    o.at[VC::kNotePriority] = offsetof(P, notePriority);
    o.at[VC::kMultiCore] = offsetof(P, multiCore);
    o.at[VC::kContinuousEnv] = offsetof(P, continuousEnv);
    o.at[VC::kInternalNote] = offsetof(P, internalNote);
    o.at[VC::kInternalVelocity] = offsetof(P, internalVelocity);
    o.at[VC::kKeyPressed] = offsetof(P, keyPressed);
    // The wheels (kInternalModWheel .. kPitchWheelMeter) keep their values in the object.
    o.at[VC::kArpSync] = offsetof(P, arpSync);
    o.at[VC::kArpOrder] = offsetof(P, arpOrder);
    o.at[VC::kArpLoop] = offsetof(P, arpLoop);
    o.at[VC::kArpOctave] = offsetof(P, arpOctave);
    o.at[VC::kArpLoopLength] = offsetof(P, arpLoopLength);
    o.at[VC::kArpGlide] = offsetof(P, arpGlide);
    o.at[VC::kArpRunning] = offsetof(P, arpRunning);
    return o;
}

constexpr ParamsOffsets kParamsOffsets = paramsOffsets();

/** Byte offsets in `KT_ArpStep` of a step's parameters, by their place in the step. */
constexpr std::size_t kStepOffsets[kStepRecords] = {
    offsetof(KT_ArpStep, gate), // kStepGate
    offsetof(KT_ArpStep, transpose), // kStepTranspose
    offsetof(KT_ArpStep, voices), // kStepVoices
    offsetof(KT_ArpStep, duration), // kStepDuration
    offsetof(KT_ArpStep, control), // kStepControl
    offsetof(KT_ArpStep, mod), // kStepMod
};
static_assert(kStepMod + 1 == kStepRecords, "six parameters per step");

VoiceCircuitTables& tables()
{
    static VoiceCircuitTables t;
    return t;
}

// Built at load, as every module's table is.
const VoiceCircuitTables& gBuiltAtLoad = tables();

} // namespace

int32_t KT_VoiceCircuit::ownIndex(int32_t index) const
{
    const int32_t own = index - getNumCircuitParameters();
    return own >= 0 && own < mNumOwnParameters ? own : -1;
}

ParameterInfo* KT_VoiceCircuit::getParameterInfo(int32_t index)
{
    (void)gBuiltAtLoad;
    if (index < 0)
        return nullptr;
    if (index < getNumCircuitParameters())
        return KT_CircuitObject::getParameterInfo(index);
    const int32_t own = ownIndex(index);
    if (own < 0)
        return nullptr;
    VoiceCircuitTables& t = tables();
    if (own == kVoices && mUseVoiceCountTable)
        return &t.voicesWithTable;
    if (own == kMode && mNumModeNames > 0) {
        // Each circuit keeps its own copy: another circuit may have another names table.
        mModeRecord = mReducedSet ? t.reduced[kMode] : t.full[kMode];
        mModeRecord.maxValue = float(mNumModeNames - 1);
        return &mModeRecord;
    }
    if (own == kMode && mThreeModeSet)
        return &t.modeThree;
    if (own == kContinuousEnv && mContinuousEnvOption)
        return &t.continuousEnvOption;
    if (mReducedSet)
        return &t.reduced[own];
    if (own < kFullRecords)
        return &t.full[own];
    // Step records are formatted on demand into one scratch record.
    const int32_t stepIndex = (own - kFirstStepParameter) / kStepRecords;
    const int32_t k = (own - kFirstStepParameter) % kStepRecords;
    const ParameterInfo& source = t.step[k];
    mStepScratch = source;
    char shortName[16];
    char longName[64];
    std::snprintf(shortName, sizeof(shortName), "%s%d", source.shortName, int(stepIndex + 1));
    std::snprintf(longName, sizeof(longName), "%s%d", source.longName, int(stepIndex + 1));
    mStepScratch.setNames(shortName, longName);
    mStepScratch.ParamID = own;
    return &mStepScratch;
}

int32_t KT_VoiceCircuit::getValueList(int32_t index, KT_ValueText** list)
{
    if (index >= 0 && index < getNumCircuitParameters())
        return KT_CircuitObject::getValueList(index, list);
    const int32_t own = ownIndex(index);
    const VoiceCircuitTables& t = tables();
    int32_t count = 0;
    const KT_ValueText* values = KT_findValueList(t.fixedLists, own, count);
    const auto take = [&count](const auto& names) -> const KT_ValueText* {
        count = int32_t(std::size(names));
        return names;
    };
    if (own == kVoices) {
        values = mUseVoiceCountTable ? take(t.voicesTable) : take(t.voicesFew);
    } else if (own == kMode && mNumModeNames > 0) {
        values = mModeNameList;
        count = mNumModeNames;
    } else if (own == kMode) {
        values = mThreeModeSet ? take(t.modeThreeList)
            : mReducedSet      ? take(t.modeReduced)
                               : take(t.modeFull);
    } else if (own >= kFirstStepParameter) {
        values = KT_findValueList(t.stepLists, (own - kFirstStepParameter) % kStepRecords, count);
    }
    // A parameter without a list hands out a null list.
    if (list != nullptr)
        *list = const_cast<KT_ValueText*>(values);
    return count;
}

void* KT_VoiceCircuit::getParameterPointer(int32_t index)
{
    if (index >= 0 && index < getNumCircuitParameters())
        return KT_CircuitObject::getParameterPointer(index);
    const int32_t own = ownIndex(index);
    if (own < 0)
        return nullptr;
    // The wheels and the step table live in the object and exist before set-up.
    if (own >= kInternalModWheel && own <= kPitchWheelMeter)
        return &mWheels[own - kInternalModWheel];
    if (own >= kFirstStepParameter) {
        const int32_t k = own - kFirstStepParameter;
        return KT_tableField(&mSteps[k / kStepRecords], kStepOffsets, k % kStepRecords);
    }
    return KT_tableField(getParams(), kParamsOffsets.at, own);
}

bool KT_VoiceCircuit::resetComplexParameter(int32_t index)
{
    KT_VoiceParams* p = getParams();
    const int32_t own = ownIndex(index);
    if (p == nullptr || (own != kTuningTable && own != kTuning))
        return false;
    if (own == kTuningTable) {
        for (int32_t key = 0; key < kKeys; ++key)
            p->tuningTable[key] = float(key);
    } else {
        p->tuningName[0] = 0;
    }
    return true;
}
