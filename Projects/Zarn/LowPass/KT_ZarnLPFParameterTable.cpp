// Parameter records, value lists and field map of the low-pass module.

#include "Projects/Zarn/LowPass/KT_ZarnLPFParameterTable.h"

#include "KantilFrame/Objects/KT_TableBuilder.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFParams.h"
#include "Projects/Zarn/Shared/KT_ZarnParameterRows.h"

namespace {

using namespace KT_ZarnRows;

#define FIELD(name) offsetof(KT_ZarnLPFParams, name)

// clang-format off
constexpr KT_ZarnParameterRow kRows[KT_ZarnLPFParameterTable::kNumParameters] = {
    setting("Model", "Model", 0, 4, 0).at(FIELD(Model)),
    Filter::kInputGain.at(FIELD(InGain)),
    Filter::kVolume.at(FIELD(Vol)),
    Filter::frequency(100).at(FIELD(Freq)),
    Filter::kResonance.at(FIELD(Res)),
    Filter::kFreqModSource.at(FIELD(FMSrc)),
    Filter::kFreqModDepth.at(FIELD(FMDpt)),
    sourceSelector("FM2Src", "FreqMod2Src").at(FIELD(FM2Src)),
    control("FM2Dpt", "FreqMod2Depth", -120, 120, 0).at(FIELD(FM2Dpt)),
    Filter::kClipping.at(FIELD(CL)),
    keySource(kSourceListMin, kSourceListMax).at(FIELD(KeySrc)),
    Filter::kKeyFollow.at(FIELD(KeyScl)),
    control("FFM", "FilterFM", -24, 24, 0).at(FIELD(FFM)),
    Filter::kOffset.at(FIELD(Offset)),
    setting("LFreq", "DONTUSE", -1, 3, 0).at(FIELD(LFreq)),
    setting("LMode", "LadderMode", 0, 1, 0).at(FIELD(LMode)),
    setting("LColor", "LadderColor", 0, 1, 1).at(FIELD(LColor)),
    setting("SkRev", "SlnKyRevision", 1, 2, 1).at(FIELD(SkRev)),
    setting("SvfMode", "SvfMode", 0, 3, 0).at(FIELD(SvfMode)),
    control("Fback", "Feedback", 0, 100, 0, kNoFlags).at(FIELD(Fback)),
    control("inClp", "inClip", 0, 0, 0, kNoFlags).at(FIELD(inClp)),
    control("inOff", "inOffset", 0, 0, 0, kNoFlags).at(FIELD(inOff)),
    control("inBst", "inBoost", 1, 1, 1, kNoFlags).at(FIELD(inBst)),
    control("resClp", "resClip", 0, 0, 0, kNoFlags).at(FIELD(resClp)),
    control("resOff", "resOffset", 0, 0, 0, kNoFlags).at(FIELD(resOff)),
    control("resBst", "resBoost", 1, 1, 1, kNoFlags).at(FIELD(resBst)),
    sourceSelector("ResSrc", "ResModSrc", kNotifiedSourceSelector).at(FIELD(ResSrc)),
    control("ResDpt", "ResModDepth", -100, 100, 0, kNotifiedKnob).at(FIELD(ResDpt)),
    sourceSelector("FfmSrc", "FmAmountModSrc", kNotifiedSourceSelector).at(FIELD(FfmSrc)),
    control("FfmDpt", "FmAmountModDepth", -24, 24, 0, kNotifiedKnob).at(FIELD(FfmDpt)),
    sourceSelector("FbSrc", "FeedbackModSrc", kNotifiedSourceSelector).at(FIELD(FbSrc)),
    control("FbDpt", "FeedbackModDepth", -100, 100, 0, kNotifiedKnob).at(FIELD(FbDpt)),
    setting("InTune", "FilterInTune", 1, 1, 1).at(FIELD(InTune)),
    indicator("FMMod!", "invisible FMMod!").at(FIELD(FMMod)),
    indicator("RsMod!", "invisible ResMod!").at(FIELD(RsMod)),
    indicator("FbMod!", "invisible FbMod!").at(FIELD(FbMod)),
    control("ShpMix", "ShapeMix", 0, 100, 0, KT_PF_FineStep | KT_PF_Automatable)
        .since(1645).at(FIELD(ShpMix)),
    sourceSelector("SMSrc", "ShapeModSrc").since(1645).at(FIELD(SMSrc)),
    control("SMDpt", "ShapeModDepth", -100, 100, 0).since(1645).at(FIELD(SMDpt)),
    setting("BpFenw", "FenwieBandpass", 0, 1, 0, kAutomatableRenderSetting)
        .since(1686).at(FIELD(BpFenw)),
};
// clang-format on

#undef FIELD

const char* const kModelTexts[] = { "Ladder", "Cascade", "Multimode", "BITE", "Fenwie" };
const char* const kLadderModeTexts[] = { "24db", "12db" };
const char* const kLadderColorTexts[] = { "clean", "rough" };
const char* const kSvfModeTexts[] = { "LP 24db", "LP 12db", "HP", "BP" };

} // namespace

KT_ZarnLPFParameterTable::KT_ZarnLPFParameterTable()
{
    KT_buildParameterTable(records, kRows);
    KT_fillValueTexts(modelNames, kModelTexts);
    KT_fillValueTexts(ladderModeNames, kLadderModeTexts);
    KT_fillValueTexts(ladderColorNames, kLadderColorTexts);
    KT_fillValueTexts(svfModeNames, kSvfModeTexts);
}

size_t KT_ZarnLPFParameterTable::fieldOffset(int32_t index)
{
    return kRows[index].offset;
}

const KT_ValueText* KT_ZarnLPFParameterTable::valueList(int32_t index, int32_t& count) const
{
    const KT_ValueListRef refs[] = {
        KT_valueListRef(indexOf(kRows, "Model"), modelNames),
        KT_valueListRef(indexOf(kRows, "LMode"), ladderModeNames),
        KT_valueListRef(indexOf(kRows, "LColor"), ladderColorNames),
        KT_valueListRef(indexOf(kRows, "SvfMode"), svfModeNames),
    };
    return KT_findValueList(refs, index, count);
}

const KT_ZarnLPFParameterTable& KT_ZarnLPFParameterTable::get()
{
    static const KT_ZarnLPFParameterTable table;
    return table;
}

namespace {
// Built while the library loads, so no render or UI thread ever builds it.
[[maybe_unused]] const KT_ZarnLPFParameterTable& gBuiltAtLoad = KT_ZarnLPFParameterTable::get();
} // namespace
