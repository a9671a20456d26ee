// The low-pass module: parameter records, value lists, the parameter block, the modulation
// indicators, voice marks, reset and setup, the tuning tables it owns per sample rate, and the
// render selection's mapping.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_RTLog.h"
#include "tests/framework/ModuleRigSupport.h"
#include "ZarnLPFRig.h"
#include "tests/support/TestLog.h"

#include "Projects/Zarn/LowPass/KT_ZarnLPFParameterTable.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFSelection.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using ZarnTest::RecordCase;
using ZarnTest::ZarnLPFRig;

namespace {

// Every kind of record: switches, controls, selectors (plain, key, notified), the fixed
// single-value ranges, the read-only indicators and the revisioned late additions, and every row
// the low-pass shares with the high-pass table.
const std::vector<RecordCase> kLPFRecordCases = {
    { 0, "Model", "Model", 0, 0, 4, 0, 0x20, 0 },
    { 1, "InGain", "InputGain", 1, -24, 24, 0, 0xF, 0 },
    { 2, "Vol", "Volume", 1, -24, 24, 0, 0xF, 0 },
    { 3, "Freq", "Frequency", 1, 30, 150, 100, 0xF, 0 },
    { 4, "Res", "Resonance", 1, 0, 100, 0, 0xF, 0 },
    { 5, "FMSrc", "FreqModSrc", 0, 1, 0, 0, 0x14, 0 },
    { 6, "FMDpt", "FreqModDepth", 1, -120, 120, 0, 0xF, 0 },
    { 9, "CL", "Clipping", 1, 0, 2, 0, 0xF, 0 },
    { 10, "KeySrc", "key source", 0, 1, 0, 0, 0x20110, 0 },
    { 11, "KeyScl", "KeyFollow", 1, 0, 100, 0, 0xF, 0 },
    { 13, "Offset", "Offset", 1, -1.5f, 1.5f, 0, 0xB, 0 },
    { 14, "LFreq", "DONTUSE", 0, -1, 3, 0, 0x20, 0 },
    { 16, "LColor", "LadderColor", 0, 0, 1, 1, 0x20, 0 },
    { 17, "SkRev", "SlnKyRevision", 0, 1, 2, 1, 0x20, 0 },
    { 19, "Fback", "Feedback", 1, 0, 100, 0, 0, 0 },
    { 22, "inBst", "inBoost", 1, 1, 1, 1, 0, 0 },
    { 26, "ResSrc", "ResModSrc", 0, 1, 0, 0, 0x94, 0 },
    { 29, "FfmDpt", "FmAmountModDepth", 1, -24, 24, 0, 0x8F, 0 },
    { 32, "InTune", "FilterInTune", 0, 1, 1, 1, 0x20, 0 },
    { 33, "FMMod!", "invisible FMMod!", 3, 0, 1, 0, 0, 0 },
    { 34, "RsMod!", "invisible ResMod!", 3, 0, 1, 0, 0, 0 },
    { 36, "ShpMix", "ShapeMix", 1, 0, 100, 0, 0x5, 1645 },
    { 37, "SMSrc", "ShapeModSrc", 0, 1, 0, 0, 0x14, 1645 },
    { 38, "SMDpt", "ShapeModDepth", 1, -100, 100, 0, 0xF, 1645 },
    { 39, "BpFenw", "FenwieBandpass", 0, 0, 1, 0, 0x24, 1686 },
};

// Parameter index and the field it must address.
struct LPFFieldCase {
    int32_t index;
    size_t offset;
};
std::ostream& operator<<(std::ostream& out, const LPFFieldCase& c)
{
    return out << "index " << c.index;
}
#define F(name) offsetof(KT_ZarnLPFParams, name)
const std::vector<LPFFieldCase> kLPFFieldCases = { { 0, F(Model) }, { 1, F(InGain) }, { 2, F(Vol) },
    { 3, F(Freq) }, { 4, F(Res) }, { 5, F(FMSrc) }, { 6, F(FMDpt) }, { 7, F(FM2Src) },
    { 8, F(FM2Dpt) }, { 9, F(CL) }, { 10, F(KeySrc) }, { 11, F(KeyScl) }, { 12, F(FFM) },
    { 13, F(Offset) }, { 14, F(LFreq) }, { 15, F(LMode) }, { 16, F(LColor) }, { 17, F(SkRev) },
    { 18, F(SvfMode) }, { 19, F(Fback) }, { 20, F(inClp) }, { 21, F(inOff) }, { 22, F(inBst) },
    { 23, F(resClp) }, { 24, F(resOff) }, { 25, F(resBst) }, { 26, F(ResSrc) }, { 27, F(ResDpt) },
    { 28, F(FfmSrc) }, { 29, F(FfmDpt) }, { 30, F(FbSrc) }, { 31, F(FbDpt) }, { 32, F(InTune) },
    { 33, F(FMMod) }, { 34, F(RsMod) }, { 35, F(FbMod) }, { 36, F(ShpMix) }, { 37, F(SMSrc) },
    { 38, F(SMDpt) }, { 39, F(BpFenw) } };
#undef F

} // namespace

BOOST_AUTO_TEST_SUITE(ZarnLPFParameters)

BOOST_DATA_TEST_CASE(RecordsMatchTheTable, kLPFRecordCases, c)
{
    ZarnLPFRig rig;
    const ParameterInfo* info = rig.lpf.getParameterInfo(c.index);
    BOOST_REQUIRE(info != nullptr);
    ZarnTest::checkRecord(*info, c);
    BOOST_TEST(std::string(info->unitText).empty());
    BOOST_TEST(info->revision == c.revision);
}

BOOST_DATA_TEST_CASE(EveryIndexAddressesItsOwnField, kLPFFieldCases, c)
{
    ZarnLPFRig rig;
    BOOST_TEST(
        rig.lpf.getParameterPointer(c.index) == reinterpret_cast<uint8_t*>(&rig.params) + c.offset);
}

BOOST_AUTO_TEST_CASE(IndicesOutsideTheTableGiveNothing)
{
    ZarnLPFRig rig;
    for (int32_t index : { -1, 40, 1000 }) {
        BOOST_TEST(rig.lpf.getParameterPointer(index) == nullptr);
        BOOST_TEST(rig.lpf.getParameterInfo(index) == nullptr);
    }
    BOOST_TEST(rig.lpf.getVoiceMemorySize() == 2064);
    BOOST_TEST(rig.lpf.getSharedMemorySize() == int32_t(sizeof(KT_ZarnLPFParams)));
}

BOOST_AUTO_TEST_CASE(ValueListsForTheFourSwitches)
{
    ZarnLPFRig rig;
    struct ListCase {
        int32_t index;
        std::vector<std::string> texts;
    };
    const std::vector<ListCase> lists = {
        { 0, { "Ladder", "Cascade", "Multimode", "BITE", "Fenwie" } },
        { 15, { "24db", "12db" } },
        { 16, { "clean", "rough" } },
        { 18, { "LP 24db", "LP 12db", "HP", "BP" } },
    };
    for (const ListCase& c : lists) {
        KT_ValueText* list = nullptr;
        BOOST_REQUIRE(rig.lpf.getValueList(c.index, &list) == int32_t(c.texts.size()));
        for (size_t i = 0; i < c.texts.size(); ++i)
            BOOST_TEST(std::string(list[i].text) == c.texts[i]);
    }
    // SkRev, BpFenw and the rest show numbers: no list, the target untouched.
    for (int32_t index : { 17, 39, 3, 40 }) {
        KT_ValueText sentinel {};
        KT_ValueText* list = &sentinel;
        BOOST_TEST(rig.lpf.getValueList(index, &list) == 0);
        BOOST_TEST(list == &sentinel);
    }
}

struct IndicatorCase {
    const char* name;
    int32_t sourceIndex;
    int32_t depthIndex;
    float KT_ZarnLPFParams::*indicator;
};
std::ostream& operator<<(std::ostream& out, const IndicatorCase& c)
{
    return out << c.name;
}

BOOST_DATA_TEST_CASE(IndicatorsFollowTheirSourceAndDepthPair,
    boost::unit_test::data::make(
        std::vector<IndicatorCase> { { "RsMod!", 26, 27, &KT_ZarnLPFParams::RsMod },
            { "FMMod!", 28, 29, &KT_ZarnLPFParams::FMMod },
            { "FbMod!", 30, 31, &KT_ZarnLPFParams::FbMod } }),
    c)
{
    ZarnLPFRig rig;
    rig.setParameter(c.sourceIndex, 3);
    BOOST_TEST((rig.params.*c.indicator) == 0.f); // depth still 0
    rig.setParameter(c.depthIndex, 5);
    BOOST_TEST((rig.params.*c.indicator) == 1.f);
    rig.setParameter(c.depthIndex, 0);
    BOOST_TEST((rig.params.*c.indicator) == 0.f); // source still set
    rig.setParameter(c.depthIndex, -2);
    BOOST_TEST((rig.params.*c.indicator) == 1.f);
    rig.setParameter(c.sourceIndex, 0);
    BOOST_TEST((rig.params.*c.indicator) == 0.f); // depth still set
    // A NaN depth counts as non-zero.
    rig.setParameter(c.sourceIndex, 2);
    float nan = std::numeric_limits<float>::quiet_NaN();
    int32_t index = c.depthIndex;
    float extra = 0.f;
    rig.lpf.parameterChanged(index, nan, extra);
    BOOST_TEST((rig.params.*c.indicator) == 1.f);
}

BOOST_AUTO_TEST_CASE(OtherParametersLeaveTheIndicatorsAlone)
{
    ZarnLPFRig rig;
    rig.params.FMMod = 1.f;
    rig.params.RsMod = 0.f;
    rig.params.FbMod = 1.f;
    // The cutoff modulation pairs do not drive FMMod!.
    for (int32_t index : { 5, 6, 7, 8, 0, 3, 37, 38, 39 })
        rig.setParameter(index, 1);
    BOOST_TEST(rig.params.FMMod == 1.f);
    BOOST_TEST(rig.params.RsMod == 0.f);
    BOOST_TEST(rig.params.FbMod == 1.f);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ZarnLPFModule)

BOOST_AUTO_TEST_CASE(ResetLinksTheBlocksAndMarksEveryVoice)
{
    for (bool withMixer : { true, false }) {
        ZarnLPFRig rig(withMixer);
        rig.params.voiceMixerParams = nullptr;
        rig.lpf.tuningRebuildPending = false;
        rig.lpf.reset();
        BOOST_TEST(rig.params.settings == &rig.settings);
        BOOST_TEST((rig.params.voiceMixerParams == &rig.mixerParams) == withMixer);
        BOOST_TEST(rig.lpf.tuningRebuildPending.load());
        for (int32_t v = 0; v < ZarnLPFRig::kVoices; ++v) {
            BOOST_TEST(rig.voice(v).mNeedsClear == 1);
            BOOST_TEST(rig.voice(v).mVcaFlagReset == 1);
            BOOST_TEST(rig.voice(v).mNoteStarted == 0);
        }
    }
}

BOOST_AUTO_TEST_CASE(OnlyVoiceEventOneMarksTheVoice)
{
    ZarnLPFRig rig;
    float value = 0.f;
    float value2 = 0.f;
    for (int32_t kind : { 0, 2, 3 }) {
        int32_t voice = 1;
        rig.lpf.voiceEvent(voice, kind, value, value2, nullptr);
    }
    BOOST_TEST(rig.voice(1).mNoteStarted == 0);
    BOOST_TEST(rig.voice(1).mVcaFlagReset == 0);
    int32_t voice = 2;
    int32_t kind = 1;
    rig.lpf.voiceEvent(voice, kind, value, value2, nullptr);
    BOOST_TEST(rig.voice(2).mNoteStarted == 1);
    BOOST_TEST(rig.voice(2).mVcaFlagReset == 1);
    BOOST_TEST(rig.voice(1).mNoteStarted == 0);
    // A voice outside the layout is ignored.
    voice = 99;
    BOOST_CHECK_NO_THROW(rig.lpf.voiceEvent(voice, kind, value, value2, nullptr));
}

BOOST_AUTO_TEST_CASE(SetupCopiesTheChannelModeAndMarksEveryVoice)
{
    ZarnLPFRig rig;
    rig.lpf.setChannelMode(1);
    BOOST_TEST(rig.params.channelMode == 0); // only at the next setup
    rig.lpf.setup(nullptr);
    BOOST_TEST(rig.params.channelMode == 1);
    for (int32_t v = 0; v < ZarnLPFRig::kVoices; ++v)
        BOOST_TEST(rig.voice(v).mNeedsClear == 1);
}

BOOST_AUTO_TEST_CASE(TheFirstModuleCountsTheTablesAndTheLastEndsTheCount)
{
    const int32_t modulesBefore = KT_ZarnLPF::getInstanceCount();
    const int32_t usesBefore = getFilterTuningStats().useCount;
    {
        auto first = std::make_unique<ZarnLPFRig>();
        BOOST_TEST(
            getFilterTuningStats().useCount == (modulesBefore == 0 ? usesBefore + 1 : usesBefore));
        const int32_t uses = getFilterTuningStats().useCount;
        auto second = std::make_unique<ZarnLPFRig>();
        BOOST_TEST(KT_ZarnLPF::getInstanceCount() == modulesBefore + 2);
        BOOST_TEST(getFilterTuningStats().useCount == uses);
        first.reset();
        BOOST_TEST(getFilterTuningStats().useCount == uses);
    }
    BOOST_TEST(KT_ZarnLPF::getInstanceCount() == modulesBefore);
    BOOST_TEST(getFilterTuningStats().useCount == usesBefore);
}

BOOST_AUTO_TEST_CASE(EachModuleTunesForItsOwnRate)
{
    const FilterTuningStats before = getFilterTuningStats();
    {
        ZarnLPFRig low(true, 44100.f);
        ZarnLPFRig high(true, 96000.f);
        low.lpf.setup(&low.audioMan.record);
        high.lpf.reset();
        BOOST_TEST(low.lpf.tuning().builtRate(1) == 44100.f);
        BOOST_TEST(high.lpf.tuning().builtRate(4) == 96000.f);
        const FilterTuningTable* lowSet4 = low.lpf.tuning().table(3);
        BOOST_REQUIRE(lowSet4 != nullptr);

        KT_FilterCoeffs a {};
        KT_FilterCoeffs b {};
        tuningReader(3, 6)(low.lpf.tuning(), a, 100.f, 0.f);
        tuningReader(3, 6)(high.lpf.tuning(), b, 100.f, 0.f);
        BOOST_TEST(a.c[1] != b.c[1]);

        // A reset at an unchanged rate builds nothing; a new rate swaps this module's sets only.
        const int32_t builds = getFilterTuningStats().builds;
        low.lpf.reset();
        BOOST_TEST(getFilterTuningStats().builds == builds);
        BOOST_TEST(low.lpf.tuning().table(3) == lowSet4);
        high.setSampleRate(48000.f);
        high.lpf.reset();
        BOOST_TEST(high.lpf.tuning().builtRate(2) == 48000.f);
        BOOST_TEST(low.lpf.tuning().table(3) == lowSet4);
        BOOST_TEST(low.lpf.tuning().builtRate(4) == 44100.f);
    }
    // Both modules gone: their tables left the registry.
    BOOST_TEST(getFilterTuningStats().liveTables == before.liveTables);
}

BOOST_AUTO_TEST_CASE(SelectionResetsLogsOnceAndAlwaysGivesACallback)
{
    ZarnLPFRig rig;
    rig.params.Model = 3;
    rig.settings.quality = 1;
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    const KT_ProcessCallback callback = rig.lpf.getProcessCallback(&rig.audioMan.record);
    BOOST_TEST(callback != nullptr);
    BOOST_TEST(rig.params.settings == &rig.settings);
    BOOST_TEST(rig.voice(0).mNeedsClear == 1);
    KT_RTLog::drain(); // a program change asks on the audio thread: the line takes the queue
    const std::string text = log.text();
    const std::string line = "GETING CALLBACK FOR FILTER 3";
    BOOST_TEST(text.find(line) != std::string::npos);
    BOOST_TEST(text.find(line) == text.rfind(line));
    // Model "Fenwie" at a quality outside 0..3 still hands the circuit a callback.
    rig.params.Model = 4;
    rig.settings.quality = 7;
    BOOST_TEST(rig.lpf.getProcessCallback(&rig.audioMan.record) != nullptr);
}

BOOST_AUTO_TEST_CASE(TheStandInRenderWritesSilenceIntoItsOutputPair)
{
    ZarnLPFRig rig;
    float rows[4 * 64];
    std::fill(std::begin(rows), std::end(rows), 1.f);
    KT_RenderIO io {};
    io.mAudioRows = rows;
    io.mNumBuses = 4;
    KT_ProcessFrame frame {};
    frame.outputBus = 2;
    int32_t first = 1;
    int32_t count = 2;
    KT_ZarnLPF::processSilence(&first, &count, &frame, &io);
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t i = 0; i < 64; ++i) {
            const bool cleared = row >= 2 && i >= 16 && i < 48;
            BOOST_TEST(rows[64 * row + i] == (cleared ? 0.f : 1.f));
        }
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ZarnLPFSelectionKeys)

using Family = KT_ZarnLPFFamily;

struct SelectCase {
    const char* what;
    int32_t model;
    int32_t quality;
    int32_t inTune;
    int32_t lMode;
    int32_t lColor;
    int32_t svfMode;
    int32_t skRev;
    int32_t bpFenw;
    Family family;
    int32_t keyQuality;
    bool tuned;
    int32_t mode;
    int32_t colour;
};
std::ostream& operator<<(std::ostream& out, const SelectCase& c)
{
    return out << c.what;
}

const std::vector<SelectCase> kSelectCases = {
    { "ladder 12db q3 tuned", 0, 3, 1, 1, 0, 0, 1, 0, Family::Ladder, 3, true, 1, 0 },
    { "ladder untuned", 0, 3, 0, 1, 0, 0, 1, 0, Family::Ladder, 3, false, 1, 0 },
    { "ladder ignores colour", 0, 0, 1, 0, 1, 2, 2, 1, Family::Ladder, 0, true, 0, 0 },
    { "cascade 24db rough q0", 1, 0, 1, 0, 1, 0, 1, 0, Family::Cascade, 0, true, 0, 1 },
    { "cascade colour 7 is rough", 1, 2, 1, 3, 7, 0, 1, 0, Family::Cascade, 2, true, 1, 1 },
    { "svf 0 is LP 24db", 2, 1, 1, 0, 0, 0, 1, 0, Family::Multimode, 1, true, 0, 0 },
    { "svf 4 is LP 24db", 2, 1, 1, 0, 0, 4, 1, 0, Family::Multimode, 1, true, 0, 0 },
    { "svf -1 is LP 24db", 2, 1, 1, 0, 0, -1, 1, 0, Family::Multimode, 1, true, 0, 0 },
    { "svf 3 is BP", 2, 2, 0, 0, 0, 3, 1, 0, Family::Multimode, 2, false, 3, 0 },
    { "bite rev 1", 3, 1, 1, 0, 0, 0, 1, 0, Family::Bite, 1, true, 1, 0 },
    { "bite rev 2", 3, 1, 1, 0, 0, 0, 2, 0, Family::Bite, 1, true, 2, 0 },
    { "bite rev 0 is 2", 3, 1, 1, 0, 0, 0, 0, 0, Family::Bite, 1, true, 2, 0 },
    { "bite rev 7 is 2", 3, 1, 1, 0, 0, 0, 7, 0, Family::Bite, 1, true, 2, 0 },
    { "fenwie bp q2 untuned", 4, 2, 0, 0, 0, 0, 1, 1, Family::Fenwie, 2, false, 1, 0 },
    { "fenwie bad quality", 4, 5, 1, 0, 0, 0, 1, 0, Family::None, 5, true, 0, 0 },
    { "model 7 at q0", 7, 0, 1, 0, 0, 0, 1, 0, Family::Internal, 0, false, 7, 0 },
    { "model 7 at q3", 7, 3, 1, 0, 0, 0, 1, 0, Family::Internal, 0, false, 7, 0 },
    { "model 7 at bad quality", 7, 9, 1, 0, 0, 0, 1, 0, Family::Internal, 0, false, 7, 0 },
    { "model 11 ignores InTune", 11, 2, 1, 0, 0, 0, 1, 0, Family::Model11, 2, false, 1, 0 },
    { "model 11 rev 2", 11, 2, 0, 0, 0, 0, 2, 0, Family::Model11, 2, false, 2, 0 },
    { "model 12 falls back", 12, 2, 1, 0, 0, 0, 1, 0, Family::Bite, 0, false, 2, 0 },
    { "model -1 falls back", -1, 2, 1, 0, 0, 0, 1, 0, Family::Bite, 0, false, 2, 0 },
    { "quality 5 falls back", 0, 5, 1, 0, 0, 0, 1, 0, Family::Bite, 0, false, 2, 0 },
};

BOOST_DATA_TEST_CASE(SettingsToRenderKey, kSelectCases, c)
{
    KT_ZarnGlobalSettings settings {};
    settings.quality = c.quality;
    KT_ZarnLPFParams p {};
    p.settings = &settings;
    p.Model = c.model;
    p.InTune = c.inTune;
    p.LMode = c.lMode;
    p.LColor = c.lColor;
    p.SvfMode = c.svfMode;
    p.SkRev = c.skRev;
    p.BpFenw = c.bpFenw;
    const KT_ZarnLPFRenderKey key = KT_ZarnLPFSelection::select(p);
    BOOST_TEST(int(key.family) == int(c.family));
    BOOST_TEST(key.quality == c.keyQuality);
    BOOST_TEST(key.tuned == c.tuned);
    BOOST_TEST(key.mode == c.mode);
    BOOST_TEST(key.colour == c.colour);
}

BOOST_AUTO_TEST_CASE(WithoutSettingsEveryModelGetsTheLadderFallback)
{
    KT_ZarnLPFParams p {};
    p.InTune = 1;
    for (int32_t model : { 0, 3, 4, 9, 11, 40 }) {
        p.Model = model;
        const KT_ZarnLPFRenderKey key = KT_ZarnLPFSelection::select(p);
        BOOST_TEST(int(key.family) == int(KT_ZarnLPFFamily::Ladder));
        BOOST_TEST(key.quality == 2);
        BOOST_TEST(!key.tuned);
        BOOST_TEST(key.mode == 0);
    }
}

BOOST_AUTO_TEST_CASE(EveryMemberHasItsOwnSlot)
{
    // Distinct keys must never share a table slot, or one family would overwrite another.
    KT_ZarnLPFRenderTable table;
    std::vector<KT_ProcessCallback*> seen;
    auto add = [&](KT_ZarnLPFRenderKey key) {
        KT_ProcessCallback* slot = table.slot(key);
        BOOST_REQUIRE(slot != nullptr);
        BOOST_TEST((std::find(seen.begin(), seen.end(), slot) == seen.end()));
        seen.push_back(slot);
    };
    for (int q = 0; q < 4; ++q)
        for (bool tuned : { false, true }) {
            for (int m = 0; m < 2; ++m) {
                add({ Family::Ladder, q, tuned, m, 0 });
                add({ Family::Cascade, q, tuned, m, 0 });
                add({ Family::Cascade, q, tuned, m, 1 });
                add({ Family::Fenwie, q, tuned, m, 0 });
                add({ Family::Bite, q, tuned, m + 1, 0 });
            }
            for (int svf = 0; svf < 4; ++svf)
                add({ Family::Multimode, q, tuned, svf, 0 });
        }
    for (int q = 0; q < 4; ++q)
        for (int rev = 1; rev <= 2; ++rev)
            add({ Family::Model11, q, false, rev, 0 });
    for (int model = 5; model <= 10; ++model)
        add({ Family::Internal, 0, false, model, 0 });
    BOOST_TEST(seen.size() == size_t(16 + 32 + 32 + 16 + 16 + 6 + 8));
    BOOST_TEST(table.slot({ Family::Ladder, 4, false, 0, 0 }) == nullptr);
    BOOST_TEST(table.slot({ Family::Internal, 0, false, 11, 0 }) == nullptr);
    BOOST_TEST(table.slot({ Family::None, 0, false, 0, 0 }) == nullptr);
}

BOOST_AUTO_TEST_CASE(FenwieSelectionHasNoRenderOutsideTheQualities)
{
    BOOST_TEST(selectFenwieRender(4, true, false) == nullptr);
    BOOST_TEST(selectFenwieRender(-1, false, true) == nullptr);
    for (int q = 0; q < 4; ++q)
        BOOST_TEST(selectFenwieRender(q, true, true) != nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
