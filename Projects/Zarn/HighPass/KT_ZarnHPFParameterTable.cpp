// Parameter records, Model value list and field map of the high-pass module.

#include "Projects/Zarn/HighPass/KT_ZarnHPFParameterTable.h"

#include "KantilFrame/Objects/KT_TableBuilder.h"
#include "Projects/Zarn/HighPass/KT_ZarnHPFVoice.h"

namespace {

constexpr int32_t D = KT_PARAM_DISCRETE;
constexpr int32_t C = KT_PARAM_CONTINUOUS;

// clang-format off
constexpr KT_ParameterRow kRows[KT_ZarnHPFParameterTable::kNumParameters] = {
    { "Model", "Model", D, 0, 3, 0, 0x60 },
    { "InGain", "InputGain", C, -24, 24, 0, 0xF },
    { "Vol", "Volume", C, -24, 24, 0, 0xF },
    { "Freq", "Frequency", C, 30, 150, 30, 0xF },
    { "CL", "Clipping", C, 0, 2, 0, 0xF },
    { "Offset", "Offset", C, -1.5f, 1.5f, 0, 0xB },
    { "Res", "Resonance", C, 0, 100, 0, 0xF },
    { "Rev", "Revision", D, 1, 2, 1, 0x20 },
    { "KeySrc", "key source", D, 0, 0, 0, 0x20110 },
    { "KeyScl", "KeyFollow", C, 0, 100, 0, 0xF },
    // A modulation-source selector takes its range and names from the source list: min 1, max 0.
    { "FMSrc", "FreqModSrc", D, 1, 0, 0, 0x14 },
    { "FMDpt", "FreqModDepth", C, -120, 120, 0, 0xF },
    { "PFreq", "Post-HPF Freq", D, -1, 3, 0, 0x8 },
};
// clang-format on

#define KT_HPF_FIELD(name) offsetof(KT_ZarnHPFParams, name)

constexpr size_t kOffsets[KT_ZarnHPFParameterTable::kNumFields] = {
    KT_HPF_FIELD(Model),
    KT_HPF_FIELD(InGain),
    KT_HPF_FIELD(Vol),
    KT_HPF_FIELD(Freq),
    KT_HPF_FIELD(CL),
    KT_HPF_FIELD(Offset),
    KT_HPF_FIELD(Res),
    KT_HPF_FIELD(Rev),
    KT_HPF_FIELD(KeySrc),
    KT_HPF_FIELD(KeyScl),
    KT_HPF_FIELD(FMSrc),
    KT_HPF_FIELD(FMDpt),
    KT_HPF_FIELD(PFreq),
    KT_HPF_FIELD(delayModSource[0]),
    KT_HPF_FIELD(delayModSource[1]),
};

#undef KT_HPF_FIELD

const char* const kModelTexts[KT_ZarnHPFParameterTable::kNumModels]
    = { "Feedback", "HPF post", "HPF pre", "HPF BITE" };

} // namespace

KT_ZarnHPFParameterTable::KT_ZarnHPFParameterTable()
{
    KT_buildParameterTable(records, kRows);
    KT_fillValueTexts(modelNames, kModelTexts);
}

size_t KT_ZarnHPFParameterTable::fieldOffset(int32_t index)
{
    return kOffsets[index];
}

const KT_ZarnHPFParameterTable& KT_ZarnHPFParameterTable::get()
{
    static const KT_ZarnHPFParameterTable table;
    return table;
}

namespace {
// Built while the library loads, so no render or UI thread ever builds it.
[[maybe_unused]] const KT_ZarnHPFParameterTable& gBuiltAtLoad = KT_ZarnHPFParameterTable::get();
} // namespace
