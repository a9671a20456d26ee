// Parameter records and value lists of the LFO's four parameter sets.

#include "KantilFrame/Modules/KT_LfoTables.h"

#include "KantilFrame/Modules/KT_Lfo.h"

#include <cstdio>

namespace {

constexpr int32_t kRevision = 3500;

ParameterInfo syncRecord(float defaultValue)
{
    return ParameterInfo("Sync", "Sync", KT_PARAM_DISCRETE, -3.f, 23.f, defaultValue, "")
        .setFlags(KT_PF_Automatable);
}

ParameterInfo revised(ParameterInfo record, bool withRevision)
{
    return withRevision ? record.setRevision(kRevision) : record;
}

/** Fills one set; nameVariant picks the defaults of an LFO with '1' in its name. */
void buildSet(ParameterInfo* records, bool extended, bool three, bool nameVariant)
{
    const bool oneOut = !three;
    const bool extOne = extended && oneOut;
    const float syncDefault = extended ? (nameVariant ? 2.f : 6.f) : 2.f;
    syncRecord(syncDefault).assignChecked(records[KT_Lfo::kSync]);
    if (!extended && oneOut) {
        ParameterInfo("Trig", "Restart", KT_PARAM_DISCRETE, 0.f, 32.f, 0.f, "")
            .assignChecked(records[KT_Lfo::kRestart]);
    } else {
        revised(ParameterInfo("Trig", "Restart", KT_PARAM_DISCRETE, 0.f, 3.f, 1.f, "")
                    .setFlags(KT_PF_Automatable),
            extOne)
            .assignChecked(records[KT_Lfo::kRestart]);
    }
    if (oneOut) {
        ParameterInfo("Wave", "Waveform", KT_PARAM_DISCRETE, 0.f, 7.f, 1.f, "")
            .setFlags(KT_PF_Automatable | KT_PF_CallbackDependent)
            .setRevision(kRevision)
            .assignChecked(records[KT_Lfo::kWaveform]);
    } else {
        ParameterInfo("Sym", "Symmetry", KT_PARAM_CONTINUOUS, 0.f, 100.f, 50.f, "")
            .setFlags(KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable | KT_PF_Assignable)
            .assignChecked(records[KT_Lfo::kWaveform]);
    }
    revised(ParameterInfo("Phse", "Phase", KT_PARAM_CONTINUOUS, 0.f, 100.f, 0.f, "")
                .setFlags(KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable | KT_PF_Assignable),
        extOne)
        .assignChecked(records[KT_Lfo::kPhase]);
    ParameterInfo("VMet", "ValueMeter", KT_PARAM_METER, -1.f, 1.f, 0.f, "")
        .assignChecked(records[KT_Lfo::kValueMeter]);
    revised(ParameterInfo("Polar", "Polarity", KT_PARAM_DISCRETE, 0.f, 1.f, 0.f, "")
                .setFlags(oneOut ? 0x4 : 0),
        oneOut)
        .assignChecked(records[KT_Lfo::kPolarity]);
    if (!extended)
        return;
    ParameterInfo("Dly", "Delay", KT_PARAM_CONTINUOUS, 0.f, 100.f, 0.f, "")
        .setFlags(KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable | KT_PF_Assignable)
        .assignChecked(records[KT_Lfo::kDelay]);
    const int32_t depthSourceFlags = KT_PF_ModSource | KT_PF_sourceGroup(6)
        | ((oneOut || nameVariant) ? 0 : KT_PF_Automatable);
    ParameterInfo("DMS1", "DepthMod Src1", KT_PARAM_DISCRETE, 0.f, 0.f, 0.f, "")
        .setFlags(depthSourceFlags)
        .assignChecked(records[KT_Lfo::kDepthModSrc1]);
    revised(ParameterInfo("DMD1", "DepthMod Dpt1", KT_PARAM_CONTINUOUS, 0.f, 100.f,
                nameVariant ? 100.f : 0.f, "")
                .setFlags(KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable | KT_PF_Assignable),
        oneOut)
        .assignChecked(records[KT_Lfo::kDepthModDpt1]);
    revised(ParameterInfo("Rate", "Rate", KT_PARAM_CONTINUOUS, -5.f, 5.f, 0.f, "")
                .setFlags(KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable | KT_PF_Assignable),
        oneOut)
        .assignChecked(records[KT_Lfo::kRate]);
    ParameterInfo("FMS1", "FreqMod Src1", KT_PARAM_DISCRETE, 0.f, 0.f, 0.f, "")
        .setFlags(oneOut ? 0x10 : 0x14)
        .assignChecked(records[KT_Lfo::kFreqModSrc1]);
    revised(ParameterInfo("FMD1", "FreqMod Dpt", KT_PARAM_CONTINUOUS, -5.f, 5.f, 0.f, "")
                .setFlags(KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable | KT_PF_Assignable),
        oneOut)
        .assignChecked(records[KT_Lfo::kFreqModDpt]);
}

const char* const kSyncTexts[27] = { "0.1s", "1s", "10s", "1/64", "1/32", "1/16", "1/8", "1/4",
    "1/2", "1/1", "1/32 dot", "1/16 dot", "1/8 dot", "1/4 dot", "1/2 dot", "1/16 trip", "1/8 trip",
    "1/4 trip", "1/2 trip", "1/1 trip", "2/1", "3/1", "4/1", "5/1", "6/1", "7/1", "8/1" };
const char* const kExtendedRestartTexts[4] = { "sync", "gate", "single", "random" };
const char* const kWaveformTexts[8] = { "sine", "triangle", "saw up", "saw down", "sqr hi-lo",
    "sqr lo-hi", "rand hold", "rand glide" };
const char* const kPolarityTexts[2] = { "bipolar", "positive" };

} // namespace

KT_LfoTables::KT_LfoTables()
{
    for (int32_t extended = 0; extended < 2; ++extended) {
        for (int32_t three = 0; three < 2; ++three) {
            buildSet(sets[extended][three][0], extended != 0, three != 0, false);
            buildSet(sets[extended][three][1], extended != 0, three != 0, true);
        }
    }
    KT_fillValueList(syncNames, kSyncTexts, 27);
    KT_fillValueList(extendedRestartNames, kExtendedRestartTexts, 4);
    KT_setValueText(basicRestartNames[0], "off");
    KT_setValueText(basicRestartNames[1], "each bar");
    for (int32_t n = 2; n <= 32; ++n) {
        char text[32];
        std::snprintf(text, sizeof(text), "%d bars", int(n));
        KT_setValueText(basicRestartNames[n], text);
    }
    KT_fillValueList(waveformNames, kWaveformTexts, 8);
    KT_fillValueList(polarityNames, kPolarityTexts, 2);
}

KT_LfoTables& KT_LfoTables::get()
{
    static KT_LfoTables tables;
    return tables;
}

namespace {
// Built at load, as every module's table is.
const KT_LfoTables& gBuiltAtLoad = KT_LfoTables::get();
} // namespace

const KT_LfoTables& KT_LfoTables::builtAtLoad()
{
    return gBuiltAtLoad;
}
