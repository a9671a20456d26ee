#include "ObjectLibrary/MidiModules/KT_MidiModuleTables.h"

#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_ParameterTableAccess.h"

#include <cstdio>

namespace KT_MidiModuleTables {
namespace {

constexpr int32_t kAutomatable = 0x4;
constexpr int32_t kFine = 0x1;
constexpr int32_t kSmoothed = 0x2;
constexpr int32_t kAssignable = 0x8;
constexpr int32_t kNotify = 0x80;
constexpr int32_t kNoSnapshot = 0x8000;

template <int N> struct ValueList {
    KT_ValueText entries[N];
    explicit ValueList(const char* const (&texts)[N]) { KT_fillValueList(entries, texts, N); }
    int32_t handOut(KT_ValueText** list)
    {
        if (list != nullptr)
            *list = entries;
        return N;
    }
};

struct ArpTable {
    ParameterInfo records[kArpNumParameters];
    ValueList<6> direction { { "played", "up", "down", "up+dn 1", "up+dn 2", "random" } };
    ValueList<5> multiply { { "1x", "2x", "4x", "8x", "16x" } };
    ValueList<13> restart { { "none", "4", "5", "6", "7", "8", "9", "10", "12", "14", "16", "24",
        "32" } };
    ValueList<4> order { { "serial", "round", "leap", "repeat" } };
    ValueList<3> mode { { "Manual", "Gate", "Once" } };
    ValueList<3> record { { "Offline", "Record", "Play" } };

    ArpTable()
    {
        ParameterInfo("Dir", "Direction", KT_PARAM_DISCRETE, 0, 5, 1, "")
            .setFlags(kAutomatable)
            .assignChecked(records[kArpDirection]);
        ParameterInfo("Oct", "Octaves", KT_PARAM_DISCRETE, 1, 4, 1, "")
            .setFlags(kAutomatable)
            .assignChecked(records[kArpOctaves]);
        ParameterInfo("CDiv", "Multiply", KT_PARAM_DISCRETE, 0, 4, 0, "")
            .setFlags(kAutomatable)
            .assignChecked(records[kArpMultiply]);
        ParameterInfo("Rstrt", "Restart", KT_PARAM_DISCRETE, 0, 12, 0, "")
            .setFlags(kAutomatable)
            .assignChecked(records[kArpRestart]);
        ParameterInfo("MOct", "OctaveMeter", KT_PARAM_METER, 0, 4, 0, "")
            .assignChecked(records[kArpOctaveMeter]);
        ParameterInfo("MBeat", "BeatMeter", KT_PARAM_METER, 0, 1, 0, "")
            .assignChecked(records[kArpBeatMeter]);
        ParameterInfo("MReset", "ResetMeter", KT_PARAM_METER, 0, 1, 0, "")
            .assignChecked(records[kArpResetMeter]);
        ParameterInfo("OnOff", "OnOff", KT_PARAM_DISCRETE, 0, 1, 0, "")
            .setFlags(kAutomatable)
            .assignChecked(records[kArpOnOff]);
        ParameterInfo("Order", "Order", KT_PARAM_DISCRETE, 0, 3, 0, "")
            .setFlags(kAutomatable)
            .setRevision(kArpOrderRevision)
            .assignChecked(records[kArpOrder]);
    }
};

struct ClockTable {
    ParameterInfo records[kClockNumParameters];
    ValueList<4> timeBase { { "1/32", "1/16", "1/8", "1/4" } };

    ClockTable()
    {
        ParameterInfo("Mult", "Multiply", KT_PARAM_CONTINUOUS, 50, 200, 100, "")
            .setFlags(kFine | kSmoothed | kAutomatable | kAssignable)
            .assignChecked(records[kClockMultiply]);
        ParameterInfo("Base", "TimeBase", KT_PARAM_DISCRETE, 0, 3, 2, "")
            .setFlags(kAutomatable)
            .assignChecked(records[kClockTimeBase]);
        ParameterInfo("Swing", "Swing", KT_PARAM_CONTINUOUS, 0, 100, 0, "")
            .setFlags(kSmoothed | kAutomatable | kAssignable)
            .assignChecked(records[kClockSwing]);
        ParameterInfo("Strict", "Strict Host Sync", KT_PARAM_DISCRETE, 0, 1, 1, "")
            .assignChecked(records[kClockStrict]);
    }
};

struct UnusedTables {
    ParameterInfo hold[kHoldNumParameters];
    ParameterInfo keyControl[kKeyControlNumParameters];
    ParameterInfo sequence[kSequenceNumParameters];
    ValueList<10> octaves { { "C-2", "C-1", "C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7" } };
    ValueList<6> stepModes { { "-", "tie", "skip", "turn", "wait", "rnd" } };

    UnusedTables()
    {
        ParameterInfo("Hold", "Hold", KT_PARAM_DISCRETE, 0, 1, 0, "")
            .setFlags(kAutomatable)
            .assignChecked(hold[0]);
        ParameterInfo("MidOn", "Key Control", KT_PARAM_DISCRETE, 0, 1, 0, "")
            .setFlags(kNoSnapshot)
            .assignChecked(keyControl[0]);
        ParameterInfo("Offst", "Offset", KT_PARAM_DISCRETE, 0, 9, 3, "")
            .setFlags(kNoSnapshot)
            .assignChecked(keyControl[1]);

        int32_t i = 0;
        ParameterInfo("Notes", "Send Notes", KT_PARAM_DISCRETE, 0, 1, 0, "")
            .assignChecked(sequence[i++]);
        ParameterInfo("Mode", "Mode", KT_PARAM_DISCRETE, 0, 0, 0, "").assignChecked(sequence[i++]);
        ParameterInfo("Step", "StepLED", KT_PARAM_METER, 0, 99, 0, "").assignChecked(sequence[i++]);
        char shortName[8];
        char longName[32];
        for (int32_t n = 1; n <= 16; ++n) {
            std::snprintf(shortName, sizeof shortName, "N%d", int(n));
            std::snprintf(longName, sizeof longName, "Note %2d", int(n));
            ParameterInfo(shortName, longName, KT_PARAM_DISCRETE, -24, 24, 0, "")
                .assignChecked(sequence[i++]);
        }
        for (int32_t n = 1; n <= 16; ++n) {
            std::snprintf(shortName, sizeof shortName, "M%d", int(n));
            std::snprintf(longName, sizeof longName, "Mode %2d", int(n));
            ParameterInfo(shortName, longName, KT_PARAM_DISCRETE, 0, 5, 0, "")
                .assignChecked(sequence[i++]);
        }
        ParameterInfo("Steps", "NumSteps", KT_PARAM_DISCRETE, 1, 16, 8, "")
            .setFlags(kNotify)
            .assignChecked(sequence[i++]);
        ParameterInfo("NtTrsp", "NoteTransport", KT_PARAM_DISCRETE, 0, 1, 0, "")
            .assignChecked(sequence[i++]);
        static const char* const kTransport[] = { "Start", "Stop", "Pause" };
        for (const char* name : kTransport)
            ParameterInfo(name, name, KT_PARAM_DISCRETE, 0, 1, 0, "")
                .setFlags(kNotify)
                .assignChecked(sequence[i++]);
        for (int32_t n = 1; n <= 16; ++n) {
            std::snprintf(shortName, sizeof shortName, "Mod%d", int(n));
            std::snprintf(longName, sizeof longName, "Modulation %2d", int(n));
            ParameterInfo(shortName, longName, KT_PARAM_CONTINUOUS, -100, 100, 0, "")
                .assignChecked(sequence[i++]);
        }
    }
};

ArpTable& arpTable()
{
    static ArpTable t;
    return t;
}
ClockTable& clockTable()
{
    static ClockTable t;
    return t;
}
UnusedTables& unusedTables()
{
    static UnusedTables t;
    return t;
}

// Filled when the library loads, before any module asks.
[[maybe_unused]] const ArpTable& gArpAtLoad = arpTable();
[[maybe_unused]] const ClockTable& gClockAtLoad = clockTable();
[[maybe_unused]] const UnusedTables& gUnusedAtLoad = unusedTables();

} // namespace

ParameterInfo* arpeggiatorParameter(int32_t index)
{
    return KT_tableRecord(arpTable().records, index);
}

int32_t arpeggiatorValueList(int32_t index, KT_ValueText** list)
{
    ArpTable& t = arpTable();
    switch (index) {
    case kArpDirection:
        return t.direction.handOut(list);
    case kArpMultiply:
        return t.multiply.handOut(list);
    case kArpRestart:
        return t.restart.handOut(list);
    case kArpOrder:
        return t.order.handOut(list);
    default:
        return 0;
    }
}

int32_t arpeggiatorModeList(KT_ValueText** list)
{
    return arpTable().mode.handOut(list);
}
int32_t arpeggiatorRecordList(KT_ValueText** list)
{
    return arpTable().record.handOut(list);
}

ParameterInfo* triggerClockParameter(int32_t index)
{
    return KT_tableRecord(clockTable().records, index);
}

int32_t triggerClockValueList(int32_t index, KT_ValueText** list)
{
    return index == kClockTimeBase ? clockTable().timeBase.handOut(list) : 0;
}

ParameterInfo* holdParameter(int32_t index)
{
    return KT_tableRecord(unusedTables().hold, index);
}
ParameterInfo* keyControlParameter(int32_t index)
{
    return KT_tableRecord(unusedTables().keyControl, index);
}

int32_t keyControlValueList(int32_t index, KT_ValueText** list)
{
    return index == 1 ? unusedTables().octaves.handOut(list) : 0;
}

ParameterInfo* sequenceParameter(int32_t index)
{
    return KT_tableRecord(unusedTables().sequence, index);
}

int32_t sequenceValueList(int32_t index, KT_ValueText** list)
{
    // The sixteen step modes follow Send Notes, Mode, Step and the sixteen notes.
    return index >= 19 && index < 35 ? unusedTables().stepModes.handOut(list) : 0;
}

} // namespace KT_MidiModuleTables
