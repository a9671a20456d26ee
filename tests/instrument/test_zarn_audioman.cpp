// The instrument's audio manager: its module graph, the adjustments of its parameter table, the
// init patch it loads while engaging, the NKS preferences and the host notifications of its
// timer poll.

#include "KT_Files/KT_Filesystem.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/Modules/KT_ModuleSwitch.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Voices/KT_VoiceCircuit.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobalSettings.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobals.h"
#include "ObjectLibrary/MidiModules/KT_Arpeggiator.h"
#include "ObjectLibrary/MidiModules/KT_TriggerClock.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

/** The instrument with its host notifications recorded. */
class RecordingZarn : public Zarn_AudioMan {
public:
    explicit RecordingZarn(int32_t id = kPluginID)
        : Zarn_AudioMan(id)
    {
    }
    int32_t callHost(int32_t code, int32_t value) override
    {
        hostCalls.emplace_back(code, value);
        return Zarn_AudioMan::callHost(code, value);
    }
    /** The calls with this code. */
    std::vector<int32_t> valuesOf(int32_t code) const
    {
        std::vector<int32_t> values;
        for (const auto& call : hostCalls)
            if (call.first == code)
                values.push_back(call.second);
        return values;
    }
    std::vector<std::pair<int32_t, int32_t>> hostCalls;
};

/** No background timer ticks (the tests poll by hand); no instance records left behind. */
struct RecordingRig {
    RecordingRig()
    {
        KT_TimerService::get().setBackgroundThreadAllowed(false);
        KT_InstanceRecs::releaseUnusedForTesting();
        zarn = std::make_unique<RecordingZarn>();
        zarn->engage();
        // Both NKS preferences start "NO" in every test (the preference object is shared by the
        // instances of the product).
        zarn->setPreference("NKS Auto Map", "NO");
        zarn->setPreference("NKS Colour Fit", "NO");
        zarn->hostCalls.clear();
    }
    ~RecordingRig()
    {
        zarn.reset();
        KT_InstanceRecs::releaseUnusedForTesting();
    }

    float value(const char* module, const char* name)
    {
        const int32_t index = zarn->parameterAccess().findParameterID(module, name);
        BOOST_REQUIRE_MESSAGE(index >= 0, module << " " << name);
        return zarn->getParameterValue(index, false);
    }
    void set(const char* module, const char* name, float v)
    {
        const int32_t index = zarn->parameterAccess().findParameterID(module, name);
        BOOST_REQUIRE_MESSAGE(index >= 0, module << " " << name);
        zarn->setParameterValue(index, v, false);
    }
    ParameterInfo& info(const char* module, const char* name)
    {
        ParameterInfo* found = zarn->findParameter(module, name);
        BOOST_REQUIRE_MESSAGE(found != nullptr, module << " " << name);
        return *found;
    }

    std::unique_ptr<RecordingZarn> zarn;
};

/** Short names of the children of node, in tree (= run) order. */
std::vector<std::string> childNames(const KT_Tree* node)
{
    std::vector<std::string> names;
    for (const KT_Tree* child = node->getFirstChild(); child != nullptr;
         child = child->getNextSibling()) {
        if (const auto* module = dynamic_cast<const KT_AudioObject*>(child))
            names.emplace_back(module->getShortName());
    }
    return names;
}

/** Every module below node (depth first), by full name. */
void collectModules(const KT_Tree* node, std::vector<std::string>& names)
{
    for (const KT_Tree* child = node->getFirstChild(); child != nullptr;
         child = child->getNextSibling()) {
        if (const auto* module = dynamic_cast<const KT_AudioObject*>(child))
            names.emplace_back(module->getName());
        collectModules(child, names);
    }
}

} // namespace

BOOST_AUTO_TEST_SUITE(ZarnAudioMan)

// ---- construction and module graph -----------------------------------------------------------

BOOST_FIXTURE_TEST_CASE(ProductIdentity, RecordingRig)
{
    const KT_PluginInfo* info = zarn->getPluginInfo();
    BOOST_CHECK_EQUAL(std::string(info->className), "Zarn 1.4.3");
    BOOST_CHECK_EQUAL(std::string(info->productName), "Zarn");
    BOOST_CHECK_EQUAL(std::string(info->componentName), "Zarn");
    BOOST_CHECK_EQUAL(std::string(info->vendor), "k-vz");
    BOOST_CHECK_EQUAL(zarn->getProductVersion(), 66563);
    BOOST_CHECK_EQUAL(std::string(zarn->getProductName()), "Zarn");
    BOOST_CHECK_EQUAL(zarn->getPluginID(), int32_t(KT_fourCC("ZaRn")));
}

BOOST_FIXTURE_TEST_CASE(RootRunsTheProductModulesInOrder, RecordingRig)
{
    const std::vector<std::string> expected
        = { "PCore", "CLK", "ARP", "VCC", "PHPF", "Scope1", "FX1", "FX2", "Out" };
    const std::vector<std::string> actual = childNames(zarn->getRoot());
    BOOST_CHECK_EQUAL_COLLECTIONS(actual.begin(), actual.end(), expected.begin(), expected.end());
    BOOST_CHECK(zarn->getClock() == zarn->findModule("CLK"));
    BOOST_CHECK(zarn->getArpeggiator() == zarn->findModule("ARP"));
}

BOOST_FIXTURE_TEST_CASE(VoiceCircuitRunsTheMixerLast, RecordingRig)
{
    const std::vector<std::string> expected
        = { "OPT", "ENV1", "ENV2", "LFO1", "LFO2", "MOD", "OSC", "HPF", "VCF1", "VCA1" };
    KT_AudioObject* voices = zarn->findModule("VCC");
    BOOST_REQUIRE(voices != nullptr);
    const std::vector<std::string> actual = childNames(voices);
    BOOST_CHECK_EQUAL_COLLECTIONS(actual.begin(), actual.end(), expected.begin(), expected.end());
}

BOOST_DATA_TEST_CASE_F(RecordingRig, EffectSlotsHoldTheFiveEffects, bdata::make({ 1, 2 }), slot)
{
    const std::string n = std::to_string(slot);
    const std::vector<std::string> expected
        = { "Chrs" + n, "Phase" + n, "Plate" + n, "Delay" + n, "Rtary" + n };
    auto* fx = dynamic_cast<KT_ModuleSwitch*>(zarn->findModule(("FX" + n).c_str()));
    BOOST_REQUIRE(fx != nullptr);
    const std::vector<std::string> actual = childNames(fx);
    BOOST_CHECK_EQUAL_COLLECTIONS(actual.begin(), actual.end(), expected.begin(), expected.end());

    // The "Module" list offers the effects' long names in that order.
    const int32_t module = zarn->parameterAccess().findParameterID(("FX" + n).c_str(), "Module");
    BOOST_REQUIRE(module >= 0);
    KT_ValueText* list = nullptr;
    BOOST_REQUIRE_EQUAL(zarn->getValueList(module, &list, false), 5);
    const std::string longNames[5]
        = { "Chorus" + n, "Phaser" + n, "Plate" + n, "Delay" + n, "Rotary" + n };
    for (int32_t k = 0; k < 5; ++k)
        BOOST_CHECK_EQUAL(std::string(list[k].text), longNames[k]);
}

BOOST_FIXTURE_TEST_CASE(TwentyEightModulesBesidesTheParameterManager, RecordingRig)
{
    std::vector<std::string> all;
    collectModules(zarn->getRoot(), all);
    std::vector<std::string> product;
    for (const std::string& name : all)
        if (name.rfind("PCore", 0) != 0 && name.rfind("iCom", 0) != 0)
            product.push_back(name);
    const std::vector<std::string> expected = {
        "CLK: ARP Clock",
        "ARP: Arpeggiator",
        "VCC: VoiceCircuit",
        "OPT: GlobalSettings",
        "ENV1: Env1",
        "ENV2: Env2",
        "LFO1: LFO1",
        "LFO2: LFO2",
        "MOD: MOD",
        "OSC: OSC",
        "HPF: HPF",
        "VCF1: VCF1",
        "VCA1: VoiceMix1",
        "PHPF: PostHPF",
        "Scope1: Scope1",
        "FX1: Effect1",
        "Chrs1: Chorus1",
        "Phase1: Phaser1",
        "Plate1: Plate1",
        "Delay1: Delay1",
        "Rtary1: Rotary1",
        "FX2: Effect2",
        "Chrs2: Chorus2",
        "Phase2: Phaser2",
        "Plate2: Plate2",
        "Delay2: Delay2",
        "Rtary2: Rotary2",
        "Out: Out",
    };
    BOOST_CHECK_EQUAL_COLLECTIONS(product.begin(), product.end(), expected.begin(), expected.end());
}

BOOST_FIXTURE_TEST_CASE(OnlyTheEffectSlotsCanBeSwitchedOff, RecordingRig)
{
    BOOST_CHECK(zarn->findParameter("main", "#FX1") != nullptr);
    BOOST_CHECK(zarn->findParameter("main", "#FX2") != nullptr);
    BOOST_CHECK(zarn->parameterAccess().findParameterByName("#PHPF") == nullptr);
    // No module of the voice circuit got an "Active" switch.
    for (const char* name :
        { "#OPT", "#ENV1", "#ENV2", "#LFO1", "#LFO2", "#MOD", "#OSC", "#HPF", "#VCF1", "#VCA1" })
        BOOST_CHECK_MESSAGE(zarn->parameterAccess().findParameterByName(name) == nullptr, name);
}

// The modulation sources are numbered in graph order; presets and selectors store the numbers.
BOOST_FIXTURE_TEST_CASE(SourceNumbersFollowTheGraph, RecordingRig)
{
    const std::pair<const char*, int32_t> sources[] = {
        { "ModWhl", 1 },
        { "PitchW", 2 },
        { "Gate", 5 },
        { "StackVoice", 12 },
        { "VoiceMap", 13 },
        { "Env1", 14 },
        { "Env2", 15 },
        { "LFO1", 16 },
        { "LFO2", 17 },
        { "Rectify", 18 },
        { "Lag", 21 },
        { "Multiply", 23 },
    };
    for (const auto& source : sources)
        BOOST_CHECK_MESSAGE(zarn->findModSource(source.first) == source.second,
            source.first << " is " << zarn->findModSource(source.first));
    BOOST_CHECK_EQUAL(zarn->getNumModSources(), 24);
}

// The voice circuit reads its glide spreads from the settings block of "OPT", and "OPT" turns
// the voice circuit's activity word into the voice LEDs.
BOOST_FIXTURE_TEST_CASE(GlobalSettingsAreWiredToTheVoiceCircuit, RecordingRig)
{
    auto* voices = dynamic_cast<KT_VoiceCircuit*>(zarn->findModule("VCC"));
    auto* globals = dynamic_cast<KT_ZarnGlobals*>(zarn->findModule("OPT"));
    BOOST_REQUIRE(voices != nullptr && globals != nullptr);
    KT_ZarnGlobalSettings* settings = globals->settings();
    BOOST_REQUIRE(settings != nullptr);
    BOOST_REQUIRE(voices->getParams() != nullptr);
    BOOST_CHECK(voices->getParams()->spreadTable
        == settings->scaledSpreads + KT_ZarnGlobalSettings::kGlide * 8);
    BOOST_CHECK_EQUAL(voices->getParams()->spreadCount, 8);
    BOOST_CHECK(*globals->getVoiceSpreadTable() == voices->getParams()->spreadTable);

    uint32_t* activity = voices->getVoiceActivityBits();
    const uint32_t before = *activity;
    *activity = 0x8005u;
    globals->updateVoiceLeds();
    for (int32_t v = 0; v < 16; ++v)
        BOOST_CHECK_EQUAL(settings->voiceLeds[v], (0x8005u >> v) & 1u ? 1.f : 0.f);
    *activity = before;
    globals->updateVoiceLeds();
}

BOOST_AUTO_TEST_CASE(AnotherPluginIdBuildsNothing)
{
    constexpr uint32_t kOtherID = KT_fourCC("KtZo");
    KT_addPluginDefinition(
        { 0, kOtherID, 2, "ZarnOther", KT_fourCC("QVfX"), "k-vz", 0, 2, 1, 800, 600 });
    KT_TimerService::get().setBackgroundThreadAllowed(false);
    {
        RecordingZarn other { int32_t(kOtherID) };
        BOOST_CHECK_EQUAL(std::string(other.getPluginInfo()->className), "KT_Plugin");
        BOOST_CHECK_EQUAL(std::string(other.getPluginInfo()->componentName), "Zarn");
        BOOST_CHECK_EQUAL(std::string(other.getPluginInfo()->vendor), "k-vz");
        BOOST_CHECK_EQUAL(other.getProductVersion(), 0);
        other.engage();
        const std::vector<std::string> children = childNames(other.getRoot());
        BOOST_REQUIRE_EQUAL(children.size(), 1u);
        BOOST_CHECK_EQUAL(children[0], "PCore");
        BOOST_CHECK(other.getClock() == nullptr);
        BOOST_CHECK(other.getArpeggiator() == nullptr);
        for (int32_t entry = 0; entry < Zarn_AudioMan::kNumWatched; ++entry)
            BOOST_CHECK_EQUAL(other.getWatchedParameter(entry), 0);
    }
    KT_InstanceRecs::releaseUnusedForTesting();
}

// ---- parameter set-up
// ----------------------------------------------------------------------------

BOOST_FIXTURE_TEST_CASE(WatchedParametersInPageOrder, RecordingRig)
{
    const std::pair<const char*, const char*> watched[Zarn_AudioMan::kNumWatched] = {
        { "OSC", "Model" },
        { "HPF", "Model" },
        { "VCF1", "FMSrc" },
        { "VCF1", "FM2Src" },
        { "ENV1", "Model" },
        { "ENV2", "Model" },
        { "main", "#FX1" },
        { "FX1", "Module" },
        { "main", "#FX2" },
        { "FX2", "Module" },
    };
    for (int32_t entry = 0; entry < Zarn_AudioMan::kNumWatched; ++entry) {
        const int32_t index
            = zarn->parameterAccess().findParameterID(watched[entry].first, watched[entry].second);
        BOOST_CHECK(index > 0);
        BOOST_CHECK_EQUAL(zarn->getWatchedParameter(entry), index);
    }
}

struct DefaultCase {
    const char* module;
    const char* name;
    float value;
};

std::ostream& operator<<(std::ostream& os, const DefaultCase& c)
{
    return os << c.module << " " << c.name << " " << c.value;
}

// Default modulation sources by index of the source list (15 Env2, 17 LFO2), new defaults.
const DefaultCase kDefaults[] = {
    { "HPF", "FMSrc", 15.f },
    { "VCF1", "FMSrc", 15.f },
    { "VCF1", "FM2Src", 17.f },
    { "VCF1", "SMSrc", 17.f },
    { "OSC", "TM1Src", 15.f },
    { "OSC", "TM2Src", 17.f },
    { "OSC", "PWMSrc", 17.f },
    { "OSC", "Sh1Src", 17.f },
    { "OSC", "FmSrc", 15.f },
    { "VCA1", "PanSrc", 17.f },
    { "VCC", "Drft", 0.f },
    { "main", "#FX1", 0.f },
    { "main", "#FX2", 0.f },
};

BOOST_DATA_TEST_CASE_F(RecordingRig, AdjustedDefaults, bdata::make(kDefaults), c)
{
    BOOST_CHECK_EQUAL(info(c.module, c.name).defaultValue, c.value);
}

// Every widened selector reaches the last source, 23 "Multiply".
const std::pair<const char*, const char*> kSelectors[] = {
    { "LFO1", "DMS1" },
    { "LFO1", "FMS1" },
    { "LFO2", "DMS1" },
    { "LFO2", "FMS1" },
    { "MOD", "RSrc" },
    { "MOD", "ISrc" },
    { "MOD", "QSrc" },
    { "MOD", "LSrc" },
    { "MOD", "A1Src" },
    { "MOD", "A2Src" },
    { "MOD", "M1Src" },
    { "MOD", "M2Src" },
};

BOOST_FIXTURE_TEST_CASE(SourceSelectorsOfferTheWholeList, RecordingRig)
{
    for (const auto& s : kSelectors) {
        BOOST_TEST_CONTEXT(s.first << " " << s.second)
        {
            BOOST_CHECK_EQUAL(info(s.first, s.second).maxValue, 23.f);
            const int32_t index = zarn->parameterAccess().findParameterID(s.first, s.second);
            zarn->setParameterValue(index, 23.f, false);
            BOOST_CHECK_EQUAL(zarn->getParameterValue(index, false), 23.f);
            BOOST_CHECK_EQUAL(
                std::string(zarn->parameterAccess().getValueText(index, false)), "Multiply");
            zarn->setParameterValue(index, 0.f, false);
        }
    }
}

// The set-up names two parameters this instrument's modules do not have (the mixer's attack
// smoothing, the oscillator's two trims): each is logged and skipped, the other steps still run.
BOOST_AUTO_TEST_CASE(MissingParametersAreLoggedAndSkipped)
{
    KT_TimerService::get().setBackgroundThreadAllowed(false);
    KT_InstanceRecs::releaseUnusedForTesting();
    {
        ZarnTest::LogCapture log;
        RecordingZarn zarn;
        zarn.engage();
        BOOST_CHECK(log.contains("ALERT! KT_AudioMan::findParameter can't find VCA1:AttS"));
        BOOST_CHECK(log.contains("Couldn't find param object"));
        BOOST_CHECK(log.contains("ALERT! KT_AudioMan::hideParameter couldn't hide OSC HpSp1"));
        BOOST_CHECK(log.contains("ALERT! KT_AudioMan::hideParameter couldn't hide OSC HpSp2"));
        // Steps after the missing ones took effect.
        ParameterInfo* fx2 = zarn.findParameter("main", "#FX2");
        BOOST_REQUIRE(fx2 != nullptr);
        BOOST_CHECK_EQUAL(fx2->defaultValue, 0.f);
        ParameterInfo* voicing = zarn.findParameter("VCC", "Voicing");
        BOOST_REQUIRE(voicing != nullptr);
        BOOST_CHECK_EQUAL(voicing->maxValue, 6.f);
    }
    KT_InstanceRecs::releaseUnusedForTesting();
}

BOOST_FIXTURE_TEST_CASE(VoicingReachesSix, RecordingRig)
{
    BOOST_CHECK_EQUAL(info("VCC", "Voicing").maxValue, 6.f);
}

BOOST_FIXTURE_TEST_CASE(InternalTrimsAreHidden, RecordingRig)
{
    const std::pair<const char*, const char*> hidden[] = {
        { "HPF", "InGain" },
        { "HPF", "Vol" },
        { "HPF", "CL" },
        { "HPF", "Offset" },
        { "VCF1", "InGain" },
        { "VCF1", "Vol" },
        { "VCF1", "CL" },
        { "VCF1", "Offset" },
        { "VCF1", "inClp" },
        { "VCF1", "inOff" },
        { "VCF1", "inBst" },
        { "VCF1", "resClp" },
        { "VCF1", "resOff" },
        { "VCF1", "resBst" },
        { "VCF1", "LFreq" },
        { "Delay1", "Difus" },
        { "Delay2", "Difus" },
    };
    for (const auto& h : hidden) {
        BOOST_TEST_CONTEXT(h.first << " " << h.second)
        {
            const ParameterInfo& p = info(h.first, h.second);
            BOOST_CHECK_EQUAL(p.flags & (KT_PF_Automatable | 0x8), 0);
            BOOST_CHECK_EQUAL(p.flags & 0x1000100, 0x1000100);
        }
    }
}

BOOST_FIXTURE_TEST_CASE(HostAutomationList, RecordingRig)
{
    const std::pair<const char*, const char*> automatable[] = {
        { "PCore", "LED" },
        { "VCC", "MTunS" },
        { "OPT", "Acc" },
        { "OPT", "V8Mod" },
        { "LFO1", "FMD1" },
        { "LFO2", "Trig" },
        { "MOD", "M2Src" },
        { "OSC", "Model" },
        { "OSC", "Drift" },
        { "HPF", "PFreq" },
        { "VCF1", "Fback" },
        { "VCA1", "Mode" },
        { "Scope1", "scl" },
        { "FX1", "Module" },
        { "Rtary1", "Mode" },
        { "FX2", "Module" },
        { "Rtary2", "Mode" },
    };
    for (const auto& a : automatable) {
        BOOST_TEST_CONTEXT(a.first << " " << a.second)
        {
            const ParameterInfo& p = info(a.first, a.second);
            BOOST_CHECK_EQUAL(p.flags & KT_PF_Automatable, KT_PF_Automatable);
            BOOST_CHECK_EQUAL(p.revision, 0);
        }
    }
}

// ---- init patch ------------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(InitPatchTextIsTheBuiltInPreset)
{
    const std::string text(Zarn_AudioMan::getDefaultPatchText());
    BOOST_CHECK_EQUAL(int32_t(text.size()) + 2, Zarn_AudioMan::kDefaultPatchLength);
    BOOST_CHECK_EQUAL(text.rfind("/*@meta\n\nAuthor:\n'k-vz'\n\n*/\n\n#KT=Zarn\n#Vers=10001\n"
                                 "#Endian=little\n#nm=24\n#ms=none\n",
                          0),
        0u);
    BOOST_CHECK(text.find("#nv=2\n#mv=Gate\n#mv=Env1\n#cm=main\nCcOp=74.00\n#FX1=0\n#FX2=1\n")
        != std::string::npos);
    BOOST_CHECK(text.find("#cm=FX2\nModule='Plate2'\n") != std::string::npos);
    BOOST_CHECK(text.size() > 30
        && text.compare(text.size() - 30, 30, "Fast=85.00\nRTime=50.00\nCont=0\n") == 0);
    size_t lines = 0;
    size_t sections = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        lines += text[at] == '\n' ? 1 : 0;
        sections += text.compare(at, 4, "#cm=") == 0 ? 1 : 0;
    }
    BOOST_CHECK_EQUAL(lines, 416u);
    BOOST_CHECK_EQUAL(sections, 28u);
    const char* raw = Zarn_AudioMan::getDefaultPatchText();
    BOOST_CHECK_EQUAL(raw[text.size() + 1], '\0');
}

struct PatchValue {
    const char* module;
    const char* name;
    float value;
};

std::ostream& operator<<(std::ostream& os, const PatchValue& c)
{
    return os << c.module << " " << c.name << " " << c.value;
}

const PatchValue kInitPatch[] = {
    { "main", "CcOp", 74.f },
    { "main", "#FX1", 0.f },
    { "main", "#FX2", 1.f },
    { "FX1", "Module", 0.f },
    { "FX2", "Module", 2.f },
    { "Chrs1", "Type", 1.f },
    { "Chrs1", "Wet", 72.5f },
    { "Plate2", "Wet", 10.f },
    { "Plate2", "Size", 154.f },
    { "VCC", "Voices", 4.f },
    { "VCC", "Trsp", -12.f },
    { "VCC", "Porta", 8.f },
    { "OPT", "Acc", 2.f },
    { "OPT", "V2T1", -8.57f },
    { "ENV1", "Dec", 33.5f },
    { "LFO1", "Rate", 1.6f },
    { "MOD", "LSrc", 15.f },
    { "OSC", "Vol2", 100.f },
    { "OSC", "Drift", 42.f },
    { "VCF1", "Freq", 41.f },
    { "VCF1", "FMSrc", 21.f },
    { "VCF1", "FM2Src", 22.f },
    { "VCA1", "Vol", 48.5f },
    { "VCA1", "ModSrc", 16.f },
    { "VCA1", "ModDpt", -14.f },
};

BOOST_DATA_TEST_CASE_F(RecordingRig, InitPatchAfterEngage, bdata::make(kInitPatch), c)
{
    BOOST_CHECK_CLOSE(value(c.module, c.name), c.value, 0.001);
}

BOOST_FIXTURE_TEST_CASE(EffectSlotSelectionsReachTheSwitches, RecordingRig)
{
    auto* fx1 = dynamic_cast<KT_ModuleSwitch*>(zarn->findModule("FX1"));
    auto* fx2 = dynamic_cast<KT_ModuleSwitch*>(zarn->findModule("FX2"));
    BOOST_REQUIRE(fx1 != nullptr && fx2 != nullptr);
    BOOST_CHECK(fx1->getSelectedModule() == zarn->findModule("Chrs1"));
    BOOST_CHECK(fx2->getSelectedModule() == zarn->findModule("Plate2"));
    BOOST_CHECK_EQUAL(std::string(zarn->parameterAccess().getValueText(
                          zarn->parameterAccess().findParameterID("FX2", "Module"), false)),
        "Plate2");
}

BOOST_FIXTURE_TEST_CASE(LoadingTheDefaultPatchAgainRestoresIt, RecordingRig)
{
    set("main", "#FX1", 1.f);
    set("VCF1", "Freq", 90.f);
    set("FX2", "Module", 4.f);
    zarn->loadDefaultPatch();
    BOOST_CHECK_EQUAL(value("main", "#FX1"), 0.f);
    BOOST_CHECK_EQUAL(value("main", "#FX2"), 1.f);
    BOOST_CHECK_CLOSE(value("VCF1", "Freq"), 41.f, 0.001);
    BOOST_CHECK_EQUAL(value("FX2", "Module"), 2.f);
}

BOOST_AUTO_TEST_CASE(DefaultPresetFileReplacesTheInitPatch)
{
    KT_TimerService::get().setBackgroundThreadAllowed(false);
    KT_InstanceRecs::releaseUnusedForTesting();
    std::string text(Zarn_AudioMan::getDefaultPatchText());
    const auto replace = [&text](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        BOOST_REQUIRE(at != std::string::npos);
        text.replace(at, from.size(), to);
    };
    replace("#FX1=0\n", "#FX1=1\n");
    replace("Module='Plate2'", "Module='Delay2'");
    replace("Freq=41.00", "Freq=77.00");
    const std::string file = ZarnTest::home() + "/.local/share/k-vz/Presets/Zarn/default.vzp";
    // The other tests of this run see the init patch alone, whatever happens here.
    struct RemoveAtExit {
        std::string path;
        ~RemoveAtExit()
        {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    } removeAtExit { file };
    {
        RecordingZarn zarn;
        {
            auto preset = zarn.getFilesystem()->open("/patches/default.vzp", KT_Filesystem::kWrite);
            BOOST_REQUIRE(preset->write(text.data(), int(text.size())) == int(text.size()));
            BOOST_REQUIRE(preset->commit());
        }
        BOOST_REQUIRE(std::filesystem::exists(file));
        zarn.engage();
        const auto value = [&zarn](const char* module, const char* name) {
            return zarn.getParameterValue(
                zarn.parameterAccess().findParameterID(module, name), false);
        };
        BOOST_CHECK_EQUAL(value("main", "#FX1"), 1.f);
        BOOST_CHECK_EQUAL(value("FX2", "Module"), 3.f);
        BOOST_CHECK_CLOSE(value("VCF1", "Freq"), 77.f, 0.001);
    }
    KT_InstanceRecs::releaseUnusedForTesting();
}

// ---- preferences -----------------------------------------------------------------------------

BOOST_FIXTURE_TEST_CASE(NksPreferencesSetTheirFlags, RecordingRig)
{
    zarn->setPreference("NKS Auto Map", "YES");
    BOOST_CHECK(zarn->isNksAutoMap());
    BOOST_CHECK(!zarn->isNksColourFit());
    zarn->setPreference("NKS Colour Fit", "YES");
    BOOST_CHECK(zarn->isNksColourFit());
    zarn->setPreference("NKS Auto Map", "NO");
    BOOST_CHECK(!zarn->isNksAutoMap());
    BOOST_CHECK(zarn->isNksColourFit());
    // A value the preference does not have leaves it (and the flag) as it was.
    zarn->setPreference("NKS Colour Fit", "maybe");
    BOOST_CHECK(zarn->isNksColourFit());
    // Other preferences leave both flags alone.
    zarn->setPreference("SmoothMidiCtrls", "LIGHT");
    BOOST_CHECK(zarn->isNksColourFit());
    BOOST_CHECK(!zarn->isNksAutoMap());
    zarn->setPreference("NKS Colour Fit", "NO");
}

BOOST_AUTO_TEST_CASE(PreferencesReadAtEngageSetTheFlags)
{
    KT_TimerService::get().setBackgroundThreadAllowed(false);
    KT_InstanceRecs::releaseUnusedForTesting();
    {
        RecordingZarn first;
        first.engage();
        first.setPreference("NKS Auto Map", "YES");
        // A second instance shares the preferences and reads them while engaging.
        RecordingZarn second;
        second.engage();
        BOOST_CHECK(second.isNksAutoMap());
        BOOST_CHECK(!second.isNksColourFit());
        first.setPreference("NKS Auto Map", "NO");
    }
    KT_InstanceRecs::releaseUnusedForTesting();
}

// ---- timer poll and host notifications ----------------------------------------------------------

BOOST_FIXTURE_TEST_CASE(WithoutNksPreferencesOnlyTheTickIsSent, RecordingRig)
{
    zarn->updatePerformanceIndicator();
    set("FX1", "Module", 3.f);
    set("OSC", "Model", 1.f);
    zarn->updatePerformanceIndicator();
    using Calls = std::vector<std::pair<int32_t, int32_t>>;
    const Calls expected = { { 7, 0 }, { 7, 0 } };
    BOOST_CHECK(zarn->hostCalls == expected);
    BOOST_CHECK_EQUAL(zarn->getLedParameter(), 0);
}

BOOST_FIXTURE_TEST_CASE(ColourFitLooksUpTheLedAndReportsItsColour, RecordingRig)
{
    zarn->setPreference("NKS Colour Fit", "YES");
    zarn->setPreference("NKS Auto Map", "YES");
    zarn->hostCalls.clear();
    zarn->updatePerformanceIndicator();
    BOOST_CHECK_EQUAL(
        zarn->getLedParameter(), zarn->parameterAccess().findParameterID("PCore", "LED"));
    // The look-up counts as a change: the pages are announced once.
    BOOST_CHECK_EQUAL(zarn->valuesOf(5).size(), 1u);
    BOOST_CHECK(zarn->valuesOf(4).empty());
    BOOST_CHECK_EQUAL(zarn->valuesOf(7).size(), 1u);

    zarn->hostCalls.clear();
    zarn->updatePerformanceIndicator();
    using Calls = std::vector<std::pair<int32_t, int32_t>>;
    BOOST_CHECK(zarn->hostCalls == (Calls { { 7, 0 } }));

    zarn->hostCalls.clear();
    set("PCore", "LED", 0.377f);
    zarn->updatePerformanceIndicator();
    BOOST_CHECK(zarn->valuesOf(4) == std::vector<int32_t> { 37 });
    BOOST_CHECK(zarn->valuesOf(5).empty());
    BOOST_CHECK_CLOSE(zarn->getLedValue(), 0.377f, 0.001);

    zarn->setPreference("NKS Colour Fit", "NO");
    zarn->setPreference("NKS Auto Map", "NO");
}

struct PageChange {
    const char* module;
    const char* name;
    float value;
    bool announced;
};

std::ostream& operator<<(std::ostream& os, const PageChange& c)
{
    return os << c.module << " " << c.name << " " << c.value << (c.announced ? " yes" : " no");
}

// From the init patch (oscillator model 0, effect slots 1 off and 2 plate on).
const PageChange kPageChanges[] = {
    { "main", "#FX1", 1.f, false },
    { "main", "#FX2", 0.f, false },
    { "FX1", "Module", 4.f, true },
    { "FX2", "Module", 0.f, true },
    { "OSC", "Model", 2.f, true },
    { "ENV1", "Model", 1.f, true },
    { "ENV2", "Model", 1.f, true },
    // Model 0 has no page that shows the high-pass model.
    { "HPF", "Model", 2.f, false },
    // The filter's sources are refreshed only when the pages are built.
    { "VCF1", "FMSrc", 3.f, false },
    { "VCF1", "Freq", 80.f, false },
};

BOOST_DATA_TEST_CASE_F(RecordingRig, PageChangesAnnouncedWithAutoMap, bdata::make(kPageChanges), c)
{
    zarn->setPreference("NKS Auto Map", "YES");
    // The first poll takes over the init patch's values.
    zarn->updatePerformanceIndicator();
    zarn->hostCalls.clear();
    set(c.module, c.name, c.value);
    zarn->updatePerformanceIndicator();
    BOOST_CHECK_EQUAL(zarn->valuesOf(5).size(), c.announced ? 1u : 0u);
    BOOST_CHECK_EQUAL(zarn->valuesOf(7).size(), 1u);
    // Announced once: the next poll finds nothing new.
    zarn->hostCalls.clear();
    zarn->updatePerformanceIndicator();
    BOOST_CHECK(zarn->valuesOf(5).empty());
    zarn->setPreference("NKS Auto Map", "NO");
}

BOOST_FIXTURE_TEST_CASE(HighPassModelCountsOnceTheOscillatorHasAMixPage, RecordingRig)
{
    zarn->setPreference("NKS Auto Map", "YES");
    set("OSC", "Model", 1.f);
    zarn->updatePerformanceIndicator();
    zarn->hostCalls.clear();
    set("HPF", "Model", 3.f);
    zarn->updatePerformanceIndicator();
    BOOST_CHECK_EQUAL(zarn->valuesOf(5).size(), 1u);
    BOOST_CHECK_EQUAL(zarn->getWatchedValue(Zarn_AudioMan::kWatchHpfModel), 3.f);
    zarn->setPreference("NKS Auto Map", "NO");
}

BOOST_FIXTURE_TEST_CASE(SlotSwitchesAreStoredWithoutAnnouncing, RecordingRig)
{
    zarn->setPreference("NKS Auto Map", "YES");
    zarn->updatePerformanceIndicator();
    BOOST_CHECK_EQUAL(zarn->getWatchedValue(Zarn_AudioMan::kWatchFx2On), 1.f);
    BOOST_CHECK_EQUAL(zarn->getWatchedValue(Zarn_AudioMan::kWatchFx2Module), 2.f);
    set("main", "#FX2", 0.f);
    zarn->hostCalls.clear();
    zarn->updatePerformanceIndicator();
    BOOST_CHECK(zarn->valuesOf(5).empty());
    BOOST_CHECK_EQUAL(zarn->getWatchedValue(Zarn_AudioMan::kWatchFx2On), 0.f);
    zarn->setPreference("NKS Auto Map", "NO");
}

BOOST_FIXTURE_TEST_CASE(TimerTicksRunThePoll, RecordingRig)
{
    BOOST_REQUIRE(KT_TimerService::get().tick(zarn->getTimerID()));
    BOOST_CHECK_EQUAL(zarn->valuesOf(7).size(), 1u);
}

BOOST_AUTO_TEST_SUITE_END()
