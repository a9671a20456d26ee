// Parameter records, value lists and field map of the low-pass module.

#include "Projects/Zarn/LowPass/KT_ZarnLPFParameterTable.h"

#include "KantilFrame/Objects/KT_TableBuilder.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFParams.h"

namespace {

constexpr int32_t D = KT_PARAM_DISCRETE;
constexpr int32_t C = KT_PARAM_CONTINUOUS;
constexpr int32_t M = KT_PARAM_METER;

/** A modulation-source selector takes range and names from the source list: min 1, max 0. */
constexpr float kSrcMin = 1.f;
constexpr float kSrcMax = 0.f;

#define KT_LPF_FIELD(name) offsetof(KT_ZarnLPFParams, name)

// clang-format off
constexpr KT_ModuleParameterRow kRows[KT_ZarnLPFParameterTable::kNumParameters] = {
    { "Model", "Model", D, 0, 4, 0, 0x20, 0, KT_LPF_FIELD(Model) },
    { "InGain", "InputGain", C, -24, 24, 0, 0xF, 0, KT_LPF_FIELD(InGain) },
    { "Vol", "Volume", C, -24, 24, 0, 0xF, 0, KT_LPF_FIELD(Vol) },
    { "Freq", "Frequency", C, 30, 150, 100, 0xF, 0, KT_LPF_FIELD(Freq) },
    { "Res", "Resonance", C, 0, 100, 0, 0xF, 0, KT_LPF_FIELD(Res) },
    { "FMSrc", "FreqModSrc", D, kSrcMin, kSrcMax, 0, 0x14, 0, KT_LPF_FIELD(FMSrc) },
    { "FMDpt", "FreqModDepth", C, -120, 120, 0, 0xF, 0, KT_LPF_FIELD(FMDpt) },
    { "FM2Src", "FreqMod2Src", D, kSrcMin, kSrcMax, 0, 0x14, 0, KT_LPF_FIELD(FM2Src) },
    { "FM2Dpt", "FreqMod2Depth", C, -120, 120, 0, 0xF, 0, KT_LPF_FIELD(FM2Dpt) },
    { "CL", "Clipping", C, 0, 2, 0, 0xF, 0, KT_LPF_FIELD(CL) },
    { "KeySrc", "key source", D, kSrcMin, kSrcMax, 0, 0x20110, 0, KT_LPF_FIELD(KeySrc) },
    { "KeyScl", "KeyFollow", C, 0, 100, 0, 0xF, 0, KT_LPF_FIELD(KeyScl) },
    { "FFM", "FilterFM", C, -24, 24, 0, 0xF, 0, KT_LPF_FIELD(FFM) },
    { "Offset", "Offset", C, -1.5f, 1.5f, 0, 0xB, 0, KT_LPF_FIELD(Offset) },
    { "LFreq", "DONTUSE", D, -1, 3, 0, 0x20, 0, KT_LPF_FIELD(LFreq) },
    { "LMode", "LadderMode", D, 0, 1, 0, 0x20, 0, KT_LPF_FIELD(LMode) },
    { "LColor", "LadderColor", D, 0, 1, 1, 0x20, 0, KT_LPF_FIELD(LColor) },
    { "SkRev", "SlnKyRevision", D, 1, 2, 1, 0x20, 0, KT_LPF_FIELD(SkRev) },
    { "SvfMode", "SvfMode", D, 0, 3, 0, 0x20, 0, KT_LPF_FIELD(SvfMode) },
    { "Fback", "Feedback", C, 0, 100, 0, 0, 0, KT_LPF_FIELD(Fback) },
    { "inClp", "inClip", C, 0, 0, 0, 0, 0, KT_LPF_FIELD(inClp) },
    { "inOff", "inOffset", C, 0, 0, 0, 0, 0, KT_LPF_FIELD(inOff) },
    { "inBst", "inBoost", C, 1, 1, 1, 0, 0, KT_LPF_FIELD(inBst) },
    { "resClp", "resClip", C, 0, 0, 0, 0, 0, KT_LPF_FIELD(resClp) },
    { "resOff", "resOffset", C, 0, 0, 0, 0, 0, KT_LPF_FIELD(resOff) },
    { "resBst", "resBoost", C, 1, 1, 1, 0, 0, KT_LPF_FIELD(resBst) },
    { "ResSrc", "ResModSrc", D, kSrcMin, kSrcMax, 0, 0x94, 0, KT_LPF_FIELD(ResSrc) },
    { "ResDpt", "ResModDepth", C, -100, 100, 0, 0x8F, 0, KT_LPF_FIELD(ResDpt) },
    { "FfmSrc", "FmAmountModSrc", D, kSrcMin, kSrcMax, 0, 0x94, 0, KT_LPF_FIELD(FfmSrc) },
    { "FfmDpt", "FmAmountModDepth", C, -24, 24, 0, 0x8F, 0, KT_LPF_FIELD(FfmDpt) },
    { "FbSrc", "FeedbackModSrc", D, kSrcMin, kSrcMax, 0, 0x94, 0, KT_LPF_FIELD(FbSrc) },
    { "FbDpt", "FeedbackModDepth", C, -100, 100, 0, 0x8F, 0, KT_LPF_FIELD(FbDpt) },
    { "InTune", "FilterInTune", D, 1, 1, 1, 0x20, 0, KT_LPF_FIELD(InTune) },
    { "FMMod!", "invisible FMMod!", M, 0, 1, 0, 0, 0, KT_LPF_FIELD(FMMod) },
    { "RsMod!", "invisible ResMod!", M, 0, 1, 0, 0, 0, KT_LPF_FIELD(RsMod) },
    { "FbMod!", "invisible FbMod!", M, 0, 1, 0, 0, 0, KT_LPF_FIELD(FbMod) },
    { "ShpMix", "ShapeMix", C, 0, 100, 0, 0x5, 1645, KT_LPF_FIELD(ShpMix) },
    { "SMSrc", "ShapeModSrc", D, kSrcMin, kSrcMax, 0, 0x14, 1645, KT_LPF_FIELD(SMSrc) },
    { "SMDpt", "ShapeModDepth", C, -100, 100, 0, 0xF, 1645, KT_LPF_FIELD(SMDpt) },
    { "BpFenw", "FenwieBandpass", D, 0, 1, 0, 0x24, 1686, KT_LPF_FIELD(BpFenw) },
};
// clang-format on

#undef KT_LPF_FIELD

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
        KT_valueListRef(0, modelNames),
        KT_valueListRef(15, ladderModeNames),
        KT_valueListRef(16, ladderColorNames),
        KT_valueListRef(18, svfModeNames),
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
