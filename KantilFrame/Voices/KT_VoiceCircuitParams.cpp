// Parameter records, value lists and parameter storage of the voice circuit.
//
// Four sets share one table: the full set (40 records and 16 x 6 step records), the reduced set
// (own 0..32 with a few changed records) and two 15-parameter sets (own 0..14). Variants that
// replace single records (Voices with the voice-count table, ContinuousEnv with its option, the
// three-value Mode, Mode with a names table) are picked by `getParameterInfo`.

#include "KantilFrame/Voices/KT_VoiceCircuit.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Parameters/KT_ParaManTables.h"

#include <cstdio>

namespace {

constexpr int32_t kFullRecords = 40;
constexpr int32_t kStepRecords = 6;
constexpr int32_t kArpSyncValues = 17;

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

    VoiceCircuitTables()
    {
        buildFull();
        buildReduced();
        put(voicesWithTable, "Voices", "Voices", KT_PARAM_DISCRETE, 0, 7, 5, 0x84);
        put(continuousEnvOption, "ContEn", "ContinuousEnv", KT_PARAM_DISCRETE, 0, 1, 1, 0x80);
        put(modeThree, "Mode", "Mode", KT_PARAM_DISCRETE, 0, 2, 0, 0x84);
        put(step[0], "Agte", "Arp Gate", KT_PARAM_DISCRETE, 0, 5, 2, 0);
        put(step[1], "Atrp", "Arp Transpose", KT_PARAM_DISCRETE, -12, 12, 0, 0);
        put(step[2], "Avoc", "Arp Voices", KT_PARAM_DISCRETE, 0, 6, 1, 0);
        put(step[3], "Amul", "Arp Duration", KT_PARAM_DISCRETE, 1, 4, 1, 0);
        put(step[4], "Amod", "Arp Step Control", KT_PARAM_DISCRETE, 0, 3, 0, 0);
        put(step[5], "AMDpt", "Arp Step Mod", KT_PARAM_CONTINUOUS, -100, 100, 0, 0x7);
        buildLists();
    }

    static void put(ParameterInfo& slot, const char* shortName, const char* longName, int32_t type,
        float minValue, float maxValue, float defaultValue, int32_t flags)
    {
        ParameterInfo(shortName, longName, type, minValue, maxValue, defaultValue, "")
            .setFlags(flags)
            .assignChecked(slot);
    }

    void buildFull()
    {
        ParameterInfo* r = full;
        put(r[0], "Voices", "Voices", KT_PARAM_DISCRETE, 0, 2, 1, 0x84);
        put(r[1], "Voicing", "Voice Stack", KT_PARAM_DISCRETE, 1, 8, 1, 0x84);
        put(r[2], "Mode", "Mode", KT_PARAM_DISCRETE, 0, 4, 0, 0xA4);
        put(r[3], "PortaM", "GlideMode", KT_PARAM_DISCRETE, 0, 1, 0, 0xA4);
        put(r[4], "Porta", "Glide", KT_PARAM_CONTINUOUS, 0, 100, 0, 0xF);
        put(r[5], "Porta2", "Glide2", KT_PARAM_CONTINUOUS, -100, 100, 0, 0xF);
        put(r[6], "PRange", "PortaRange", KT_PARAM_CONTINUOUS, 0, 100, 100, 0xF);
        put(r[7], "PB", "PitchBend Up", KT_PARAM_DISCRETE, 0, 26, 2, 0x80);
        put(r[8], "PBD", "PitchBend Down", KT_PARAM_DISCRETE, 0, 26, 2, 0x80);
        put(r[9], "Drft", "Drift", KT_PARAM_DISCRETE, 0, 1, 1, 0);
        put(r[10], "MTunS", "TuningMode", KT_PARAM_DISCRETE, 0, 1, 0, 0);
        put(r[11], "MTunN", "Tuning", KT_PARAM_COMPLEX_TEXT, 0, 64, 0, 0x8000080);
        put(r[12], "MTunT", "TuningTable", KT_PARAM_COMPLEX_DATA, 0, 512, 1, 0x80);
        put(r[13], "Trsp", "Transpose", KT_PARAM_DISCRETE, -24, 24, -12, 0);
        put(r[14], "FTun", "FineTuneCents", KT_PARAM_CONTINUOUS, -100, 100, 0, 0);
        for (int32_t i = 0; i < 8; ++i) {
            char shortName[8];
            char longName[16];
            std::snprintf(shortName, sizeof(shortName), "Vc%d", int(i + 1));
            std::snprintf(longName, sizeof(longName), "Voice%d", int(i + 1));
            put(r[KT_VoiceCircuit::kVoice1 + i], shortName, longName, KT_PARAM_CONTINUOUS, -24, 24,
                0, 0);
        }
        put(r[23], "Prior", "Note Priority", KT_PARAM_DISCRETE, 0, 2, 0, 0);
        put(r[24], "MuCore", "MultiCore", KT_PARAM_DISCRETE, 0, 1, 0, 0x8080);
        put(r[25], "ContEn", "ContinuousEnv", KT_PARAM_DISCRETE, 0, 1, 0, 0);
        put(r[26], "RNote", "Internal Note", KT_PARAM_DISCRETE, 0, 127, 0, 0x100);
        put(r[27], "RVel", "Internal Velocity", KT_PARAM_DISCRETE, 0, 127, 0, 0x180);
        put(r[28], "KeyP", "KeyPressed", KT_PARAM_COMPLEX_DATA, 0, 16, 1, 0x400);
        put(r[29], "rMW", "Internal ModWheel", KT_PARAM_CONTINUOUS, 0, 100, 0, 0x80);
        put(r[30], "mMW", "ModWheel Meter", KT_PARAM_METER, 0, 100, 0, 0);
        put(r[31], "rPW", "Internal PitchWheel", KT_PARAM_CONTINUOUS, -100, 100, 0, 0x80);
        put(r[32], "mPW", "PitchWheel Meter", KT_PARAM_METER, -100, 100, 0, 0);
        put(r[33], "ArSc", "Arp Sync", KT_PARAM_DISCRETE, 0, 16, 4, 0);
        put(r[34], "ArOrd", "Arp Order", KT_PARAM_DISCRETE, 0, 1, 0, 0);
        put(r[35], "ArLp", "Arp Loop", KT_PARAM_DISCRETE, 0, 3, 0, 0);
        put(r[36], "ArOct", "Arp Octave", KT_PARAM_DISCRETE, 0, 2, 1, 0);
        put(r[37], "ArLL", "Arp Loop Length", KT_PARAM_DISCRETE, 1, 16, 16, 0);
        put(r[38], "ArTr", "Arp Glide", KT_PARAM_DISCRETE, 0, 1, 0, 0);
        put(r[39], "ArRun", "Arp Running", KT_PARAM_METER, 0, 15, 0, 0);
    }

    void buildReduced()
    {
        for (int32_t i = 0; i < KT_VoiceCircuit::kReducedParameters; ++i)
            reduced[i] = full[i];
        // The reduced set differs in flags and a few long names.
        reduced[KT_VoiceCircuit::kMode].flags = 0x84;
        reduced[KT_VoiceCircuit::kGlideRange].setNames("PRange", "GlideRange");
        reduced[KT_VoiceCircuit::kPitchBendUp].flags = 0x84;
        reduced[KT_VoiceCircuit::kPitchBendDown].flags = 0x84;
        reduced[KT_VoiceCircuit::kTranspose].flags = 0x4;
        reduced[KT_VoiceCircuit::kFineTuneCents].flags = 0x4;
        reduced[KT_VoiceCircuit::kNotePriority].flags = 0x80;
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
    VoiceCircuitTables& t = tables();
    KT_ValueText* values = nullptr;
    int32_t count = 0;
    switch (own) {
    case kVoices:
        values = mUseVoiceCountTable ? t.voicesTable : t.voicesFew;
        count = mUseVoiceCountTable ? 8 : 3;
        break;
    case kMode:
        if (mNumModeNames > 0) {
            values = mModeNameList;
            count = mNumModeNames;
        } else if (mThreeModeSet) {
            values = t.modeThreeList;
            count = 3;
        } else if (mReducedSet) {
            values = t.modeReduced;
            count = 4;
        } else {
            values = t.modeFull;
            count = 5;
        }
        break;
    case kGlideMode:
        values = t.glideMode;
        count = 2;
        break;
    case kPitchBendUp:
    case kPitchBendDown:
        values = t.bendRange;
        count = 27;
        break;
    case kNotePriority:
        values = t.priority;
        count = 3;
        break;
    case kArpSync:
        // The framework's tempo list; read only.
        values = const_cast<KT_ValueText*>(kTempoListB);
        count = kArpSyncValues;
        break;
    case kArpOrder:
        values = t.arpOrder;
        count = 2;
        break;
    case kArpLoop:
        values = t.arpLoop;
        count = 4;
        break;
    default:
        if (own >= kFirstStepParameter) {
            const int32_t k = (own - kFirstStepParameter) % kStepRecords;
            if (k == 1) {
                values = t.stepTranspose;
                count = 25;
            } else if (k == 4) {
                values = t.stepControl;
                count = 4;
            }
        }
        break;
    }
    if (list != nullptr)
        *list = values;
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
        KT_ArpStep& step = mSteps[(own - kFirstStepParameter) / kStepRecords];
        switch ((own - kFirstStepParameter) % kStepRecords) {
        case 0:
            return &step.gate;
        case 1:
            return &step.transpose;
        case 2:
            return &step.voices;
        case 3:
            return &step.duration;
        case 4:
            return &step.control;
        default:
            return &step.mod;
        }
    }
    KT_VoiceParams* p = getParams();
    if (p == nullptr)
        return nullptr;
    if (own >= kVoice1 && own < kVoice1 + 8)
        return &p->voiceDetune[own - kVoice1];
    switch (own) {
    case kVoices:
        return &p->voices;
    case kVoicing:
        return &p->voicing;
    case kMode:
        return &p->mode;
    case kGlideMode:
        return &p->glideMode;
    case kGlide:
        return &p->glide;
    case kGlide2:
        return &p->glide2;
    case kGlideRange:
        return &p->glideRange;
    case kPitchBendUp:
        return &p->pitchBendUp;
    case kPitchBendDown:
        return &p->pitchBendDown;
    case kDrift:
        return &p->drift;
    case kTuningMode:
        return &p->tuningMode;
    case kTuning:
        return p->tuningName;
    case kTuningTable:
        return p->tuningTable;
    case kTranspose:
        return &p->transpose;
    case kFineTuneCents:
        return &p->fineTuneCents;
    case kNotePriority:
        return &p->notePriority;
    case kMultiCore:
        return &p->multiCore;
    case kContinuousEnv:
        return &p->continuousEnv;
    case kInternalNote:
        return &p->internalNote;
    case kInternalVelocity:
        return &p->internalVelocity;
    case kKeyPressed:
        return p->keyPressed;
    case kArpSync:
        return &p->arpSync;
    case kArpOrder:
        return &p->arpOrder;
    case kArpLoop:
        return &p->arpLoop;
    case kArpOctave:
        return &p->arpOctave;
    case kArpLoopLength:
        return &p->arpLoopLength;
    case kArpGlide:
        return &p->arpGlide;
    case kArpRunning:
        return &p->arpRunning;
    default:
        return nullptr;
    }
}

bool KT_VoiceCircuit::resetComplexParameter(int32_t index)
{
    KT_VoiceParams* p = getParams();
    const int32_t own = ownIndex(index);
    if (p == nullptr || (own != kTuningTable && own != kTuning))
        return false;
    if (own == kTuningTable) {
        for (int32_t key = 0; key < 128; ++key)
            p->tuningTable[key] = float(key);
    } else {
        p->tuningName[0] = 0;
    }
    return true;
}
