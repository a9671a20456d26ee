// Parameter records, Model value list and field map of the high-pass module.

#include "Projects/Zarn/HighPass/KT_ZarnHPFParameterTable.h"

#include "KantilFrame/Objects/KT_TableBuilder.h"
#include "Projects/Zarn/HighPass/KT_ZarnHPFVoice.h"
#include "Projects/Zarn/Shared/KT_ZarnParameterRows.h"

namespace {

using namespace KT_ZarnRows;

#define FIELD(name) offsetof(KT_ZarnHPFParams, name)

// clang-format off
constexpr KT_ZarnParameterRow kRows[KT_ZarnHPFParameterTable::kNumParameters] = {
    // Bit 0x40 has no name among the parameter flags.
    setting("Model", "Model", 0, 3, 0, kRenderSetting | 0x40).at(FIELD(Model)),
    Filter::kInputGain.at(FIELD(InGain)),
    Filter::kVolume.at(FIELD(Vol)),
    Filter::frequency(30).at(FIELD(Freq)),
    Filter::kClipping.at(FIELD(CL)),
    Filter::kOffset.at(FIELD(Offset)),
    Filter::kResonance.at(FIELD(Res)),
    setting("Rev", "Revision", 1, 2, 1).at(FIELD(Rev)),
    keySource(0, 0).at(FIELD(KeySrc)),
    Filter::kKeyFollow.at(FIELD(KeyScl)),
    Filter::kFreqModSource.at(FIELD(FMSrc)),
    Filter::kFreqModDepth.at(FIELD(FMDpt)),
    setting("PFreq", "Post-HPF Freq", -1, 3, 0, KT_PF_Assignable).at(FIELD(PFreq)),
};
// clang-format on

/** Fields 13 and 14: the two undeclared selector words after the records' fields. */
constexpr size_t kSelectorWordOffsets[KT_ZarnHPFParameterTable::kNumFields
    - KT_ZarnHPFParameterTable::kNumParameters]
    = { FIELD(delayModSource[0]), FIELD(delayModSource[1]) };

#undef FIELD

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
    return index < kNumParameters ? kRows[index].offset
                                  : kSelectorWordOffsets[index - kNumParameters];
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
