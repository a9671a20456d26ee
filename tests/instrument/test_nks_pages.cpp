// The instrument's NKS controller pages: the exact pages of the init patch, how the pages follow
// the oscillator and high-pass models, the effects, the modulation sources and the envelope, and
// the knob-count assertions.

#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Parameters/KT_ControllerLayoutPage.h"
#include "KantilFrame/Base/KT_Types.h"
#include "tests/instrument/EngagedZarn.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

/** "Page|Section[Knob=MODULE.param,...]|..." with the module's short name; "null" when unbound. */
std::string describe(Zarn_AudioMan& am, const KT_ControllerLayoutPage& page)
{
    std::string text = page.getName();
    for (const KT_ControllerLayoutPageSection& section : page.getSections()) {
        text += "|" + section.getName() + "[";
        bool first = true;
        for (const KT_ControllerLayoutParameter& knob : section.getParameters()) {
            if (!first)
                text += ",";
            first = false;
            text += knob.getName() + "=";
            const ParameterInfo* info = knob.getParameter();
            if (info == nullptr) {
                text += "null";
                continue;
            }
            const char* module = am.parameterAccess().getModuleName(info->moduleID);
            std::string shortName = module != nullptr ? module : "?";
            shortName = shortName.substr(0, shortName.find(':'));
            text += shortName + "." + info->shortName;
        }
        text += "]";
    }
    return text;
}

std::vector<std::string> allPages(Zarn_AudioMan& am, int32_t knobs = 8)
{
    KT_ControllerPageList pages;
    am.updateAutomappings(5, knobs, pages);
    std::vector<std::string> texts;
    for (const KT_ControllerLayoutPage& page : pages)
        texts.push_back(describe(am, page));
    return texts;
}

std::vector<std::string> pageNames(Zarn_AudioMan& am)
{
    KT_ControllerPageList pages;
    am.updateAutomappings(5, 8, pages);
    std::vector<std::string> names;
    for (const KT_ControllerLayoutPage& page : pages)
        names.push_back(page.getName());
    return names;
}

/** The page of that name from a full update; empty when there is none. */
std::string pageNamed(Zarn_AudioMan& am, const std::string& name)
{
    for (const std::string& text : allPages(am))
        if (text.substr(0, text.find('|')) == name)
            return text;
    return "";
}

using NksPage = Zarn_AudioMan::NksPage;
using ZarnTest::Assignment;

struct PageCase {
    const char* label;
    std::vector<Assignment> changes; ///< applied over the init patch
    const char* page; ///< the page to look at
    std::string expected;
};

std::ostream& operator<<(std::ostream& os, const PageCase& c)
{
    return os << c.label;
}

const std::string kFilterInit
    = "Filter[Cutoff=VCF1.Freq,Reso=VCF1.Res,Lag=VCF1.FMDpt,Adder=VCF1.FM2Dpt]";

const std::vector<std::string> kInitPages = {
    "Perform|" + kFilterInit
        + "|AmpEnv[Decay=ENV1.Dec,Sustain=ENV1.Sus]|Plate2[Wet=Plate2.Wet,Decay=Plate2.Decay]",
    "TriVCO|VCO1[Shape=OSC.Shape1]|VCO2[Shape=OSC.Shape2,Tune=OSC.Tune2]"
    "|VCO3[Shape=OSC.Shape3,Tune=OSC.Tune3]|FM[1>23=OSC.FM]",
    "3VCO Mix|Mod[Shape=OSC.Sh1Dpt,Tune=OSC.TM1Dpt,Vibrato=OSC.VtoD]"
    "|Mix[VCO1=OSC.Vol1,VCO2=OSC.Vol2,VCO3=OSC.Vol3,Noise=OSC.Noise,Feedback=VCF1.Fback]",
    "Filter|Lowpass[Cutoff=VCF1.Freq,Reso=VCF1.Res,Mod=VCF1.FMSrc,Depth=VCF1.FMDpt,"
    "Mod=VCF1.FM2Src,Depth=VCF1.FM2Dpt,KYBD=VCF1.KeyScl,FilterFM=VCF1.FFM]",
    "AmpEnv|AmpEnv[Attack=ENV1.Atk,Decay=ENV1.Dec,Sustain=ENV1.Sus,Release=ENV1.RelOn,"
    "Velocity=ENV1.Vel,KYBD=ENV1.KeyFlw]",
    "ModEnv|ModEnv[Attack=ENV2.Atk,Decay=ENV2.Dec,Sustain=ENV2.Sus,Release=ENV2.RelOn,"
    "Velocity=ENV2.Vel,KYBD=ENV2.KeyFlw]",
    "LFO1|LFO1[Wave=LFO1.Wave,Sync=LFO1.Sync,Rate=LFO1.Rate,RateMod=LFO1.FMS1,Depth=LFO1.FMD1,"
    "Delay=LFO1.Dly,AmpMod=LFO1.DMS1,Depth=LFO1.DMD1]",
    "LFO2|LFO2[Wave=LFO2.Wave,Sync=LFO2.Sync,Rate=LFO2.Rate,RateMod=LFO2.FMS1,Depth=LFO2.FMD1,"
    "Delay=LFO2.Dly,AmpMod=LFO2.DMS1,Depth=LFO2.DMD1]",
    "FX1|Chorus1[Active=main.#FX1,Type=Chrs1.Type,Rate=Chrs1.Rate,Depth=Chrs1.Depth,"
    "Wet=Chrs1.Wet]",
    "FX2|Plate2[Active=main.#FX2,Pre=Plate2.Pre,Diffuse=Plate2.Diff,Damp=Plate2.Damp,"
    "Decay=Plate2.Decay,Size=Plate2.Size,Dry=Plate2.Dry,Wet=Plate2.Wet]",
};

const std::string kMixBlend = "Mix HPF|Mix[1 <> 2=OSC.OscMix,Mod=OSC.NoisSrc,Depth=OSC.NoisDpt]"
                              "|Vibrato[Depth=OSC.VtoD]";

const PageCase kPageCases[] = {
    // ---- perform page ----
    { "both effect slots off", { { "main", "#FX2", 0.f } }, "Perform",
        "Perform|Filter[Cutoff=VCF1.Freq,Reso=VCF1.Res,Lag=VCF1.FMDpt,Adder=VCF1.FM2Dpt]"
        "|AmpEnv[Attack=ENV1.Atk,Decay=ENV1.Dec,Sustain=ENV1.Sus,Release=ENV1.RelOn]" },
    { "both slots off, release model", { { "main", "#FX2", 0.f }, { "ENV1", "Model", 1.f } },
        "Perform",
        "Perform|Filter[Cutoff=VCF1.Freq,Reso=VCF1.Res,Lag=VCF1.FMDpt,Adder=VCF1.FM2Dpt]"
        "|AmpEnv[Attack=ENV1.Atk,Decay=ENV1.Dec,Sustain=ENV1.Sus,Release=ENV1.Rel]" },
    { "both effect slots on", { { "main", "#FX1", 1.f } }, "Perform",
        "Perform|Filter[Cutoff=VCF1.Freq,Reso=VCF1.Res,Lag=VCF1.FMDpt,Adder=VCF1.FM2Dpt]"
        "|AmpEnv[Decay=ENV1.Dec,Sustain=ENV1.Sus]|Chorus1[Wet=Chrs1.Wet]|Plate2[Wet=Plate2.Wet]" },
    { "slot 1 phaser alone",
        { { "main", "#FX1", 1.f }, { "main", "#FX2", 0.f }, { "FX1", "Module", 1.f } }, "Perform",
        "Perform|Filter[Cutoff=VCF1.Freq,Reso=VCF1.Res,Lag=VCF1.FMDpt,Adder=VCF1.FM2Dpt]"
        "|AmpEnv[Decay=ENV1.Dec,Sustain=ENV1.Sus]|Phaser1[Wet=Phase1.Wet,Feedback=Phase1.FB]" },
    { "slot 1 chorus alone", { { "main", "#FX1", 1.f }, { "main", "#FX2", 0.f } }, "Perform",
        "Perform|Filter[Cutoff=VCF1.Freq,Reso=VCF1.Res,Lag=VCF1.FMDpt,Adder=VCF1.FM2Dpt]"
        "|AmpEnv[Decay=ENV1.Dec,Sustain=ENV1.Sus]|Chorus1[Wet=Chrs1.Wet,Depth=Chrs1.Depth]" },
    { "slot 2 delay alone", { { "FX2", "Module", 3.f } }, "Perform",
        "Perform|Filter[Cutoff=VCF1.Freq,Reso=VCF1.Res,Lag=VCF1.FMDpt,Adder=VCF1.FM2Dpt]"
        "|AmpEnv[Decay=ENV1.Dec,Sustain=ENV1.Sus]|Delay2[SideTaps=Delay2.SVol,Feedback=Delay2."
        "FeedB]" },
    { "slot 2 rotary alone", { { "FX2", "Module", 4.f } }, "Perform",
        "Perform|Filter[Cutoff=VCF1.Freq,Reso=VCF1.Res,Lag=VCF1.FMDpt,Adder=VCF1.FM2Dpt]"
        "|AmpEnv[Decay=ENV1.Dec,Sustain=ENV1.Sus]|Rotary2[Mix=Rtary2.Mix,Drive=Rtary2.Drive]" },
    { "no filter modulation", { { "VCF1", "FMSrc", 0.f }, { "VCF1", "FM2Src", 0.f } }, "Perform",
        "Perform|Filter[Cutoff=VCF1.Freq,Reso=VCF1.Res,KYBD=VCF1.KeyScl,FilterFM=VCF1.FFM]"
        "|AmpEnv[Decay=ENV1.Dec,Sustain=ENV1.Sus]|Plate2[Wet=Plate2.Wet,Decay=Plate2.Decay]" },
    { "one filter modulation", { { "VCF1", "FM2Src", 0.f } }, "Perform",
        "Perform|Filter[Cutoff=VCF1.Freq,Reso=VCF1.Res,Lag=VCF1.FMDpt,KYBD=VCF1.KeyScl]"
        "|AmpEnv[Decay=ENV1.Dec,Sustain=ENV1.Sus]|Plate2[Wet=Plate2.Wet,Decay=Plate2.Decay]" },
    { "Env2 on the filter shows the mod envelope", { { "VCF1", "FM2Src", 15.f } }, "Perform",
        "Perform|Filter[Cutoff=VCF1.Freq,Reso=VCF1.Res,Lag=VCF1.FMDpt,Env2=VCF1.FM2Dpt]"
        "|ModEnv[Decay=ENV2.Dec,Sustain=ENV2.Sus]|Plate2[Wet=Plate2.Wet,Decay=Plate2.Decay]" },
    { "gate VCA shows the mod envelope", { { "VCA1", "VCA", 0.f } }, "Perform",
        "Perform|" + kFilterInit
            + "|ModEnv[Decay=ENV2.Dec,Sustain=ENV2.Sus]|Plate2[Wet=Plate2.Wet,Decay=Plate2."
              "Decay]" },
    { "slow attack, high sustain", { { "ENV1", "Atk", 30.f }, { "ENV1", "Sus", 80.f } }, "Perform",
        "Perform|" + kFilterInit
            + "|AmpEnv[Attack=ENV1.Atk,Sustain=ENV1.Sus]|Plate2[Wet=Plate2.Wet,Decay=Plate2."
              "Decay]" },
    { "slow attack, low sustain", { { "ENV1", "Atk", 25.f }, { "ENV1", "Sus", 74.f } }, "Perform",
        "Perform|" + kFilterInit
            + "|AmpEnv[Attack=ENV1.Atk,Decay=ENV1.Dec]|Plate2[Wet=Plate2.Wet,Decay=Plate2.Decay]" },
    // ---- oscillator pages ----
    { "Dual VCO", { { "OSC", "Model", 1.f } }, "DualVCO",
        "DualVCO|VCO[Detune=OSC.Tune2]|TuneMod[Env2=OSC.TM1Dpt,LFO2=OSC.TM2Dpt]"
        "|PulsWdth[Width=OSC.PW,LFO2=OSC.PWMDpt]|Sync[1 > 2=OSC.Sync2]|CrossMod[1 > 2=OSC.FM]" },
    { "Dual VCO cross modulation source", { { "OSC", "Model", 1.f }, { "OSC", "FmSrc", 16.f } },
        "DualVCO",
        "DualVCO|VCO[Detune=OSC.Tune2]|TuneMod[Env2=OSC.TM1Dpt,LFO2=OSC.TM2Dpt]"
        "|PulsWdth[Width=OSC.PW,LFO2=OSC.PWMDpt]|Sync[1 > 2=OSC.Sync2]"
        "|CrossMod[1 > 2=OSC.FM,LFO1=OSC.FmDpt]" },
    { "Dual VCO, HPF model 0", { { "OSC", "Model", 1.f } }, "Mix HPF",
        kMixBlend + "|Feedback[Feedback=VCF1.Fback]" },
    { "Dual VCO, HPF model 1", { { "OSC", "Model", 1.f }, { "HPF", "Model", 1.f } }, "Mix HPF",
        kMixBlend + "|Post HP[Cutoff=HPF.PFreq]" },
    { "Dual VCO, HPF model 2", { { "OSC", "Model", 1.f }, { "HPF", "Model", 2.f } }, "Mix HPF",
        kMixBlend + "|Pre HP[Cutoff=HPF.Freq]" },
    { "Dual VCO, HPF model 3", { { "OSC", "Model", 1.f }, { "HPF", "Model", 3.f } }, "Mix HPF",
        kMixBlend + "|Highpass[Cutoff=HPF.Freq,Reso=HPF.Res,Mod=HPF.FMSrc,Depth=HPF.FMDpt]" },
    { "DCO without tune modulation",
        { { "OSC", "Model", 2.f }, { "OSC", "TM1Src", 0.f }, { "OSC", "TM2Src", 0.f } }, "DCO",
        "DCO|Wave[Pulse=OSC.PWShp,Saw=OSC.SawShp,Sub=OSC.SubShp]|TuneMod[Vibrato=OSC.VtoD]"
        "|PW[Width=OSC.PW,LFO2=OSC.PWMDpt]" },
    { "DCO mix", { { "OSC", "Model", 2.f } }, "Mix HPF",
        "Mix HPF|Mix[Sub=OSC.Vol3,Noise=OSC.Noise,Mod=OSC.NoisSrc,Depth=OSC.NoisDpt]"
        "|Feedback[Feedback=VCF1.Fback]" },
    { "Dual VCO Eco", { { "OSC", "Model", 3.f } }, "VCO Eco",
        "VCO Eco|VCO1[Waveform=OSC.Wave1,PulsWdth=OSC.PW]|VCO2[Waveform=OSC.Wave2,Tune=OSC.Tune2]"
        "|TuneMod[Env2=OSC.TM1Dpt,LFO2=OSC.TM2Dpt,Vibrato=OSC.VtoD]" },
    { "Dual VCO Eco mix", { { "OSC", "Model", 3.f } }, "Mix HPF",
        "Mix HPF|Mix[VCO1=OSC.Vol1,VCO2=OSC.Vol2]|Feedback[Feedback=VCF1.Fback]" },
    { "Digital, pulse modulation on", { { "OSC", "Model", 4.f } }, "Digi Osc",
        "Digi Osc|VCO1[Waveform=OSC.DgtlTp1,Control1=OSC.PW,Control2=OSC.DgtlSp2]"
        "|VCO2[Waveform=OSC.DgtlTp2,Tune=OSC.Tune2,Control1=OSC.DgtlSp3,Control2=OSC.DgtlSp4]"
        "|Ctrl1Mod[LFO2=OSC.PWMDpt]" },
    { "Digital, tune modulation first", { { "OSC", "Model", 4.f }, { "OSC", "TM2On", 1.f } },
        "Digi Osc",
        "Digi Osc|VCO1[Waveform=OSC.DgtlTp1,Control1=OSC.PW,Control2=OSC.DgtlSp2]"
        "|VCO2[Waveform=OSC.DgtlTp2,Tune=OSC.Tune2,Control1=OSC.DgtlSp3,Control2=OSC.DgtlSp4]"
        "|TuneMod[LFO2=OSC.TM2Dpt]" },
    { "Digital, shape modulation",
        { { "OSC", "Model", 4.f }, { "OSC", "PWM2", 0.f }, { "OSC", "SM1On", 1.f } }, "Digi Osc",
        "Digi Osc|VCO1[Waveform=OSC.DgtlTp1,Control1=OSC.PW,Control2=OSC.DgtlSp2]"
        "|VCO2[Waveform=OSC.DgtlTp2,Tune=OSC.Tune2,Control1=OSC.DgtlSp3,Control2=OSC.DgtlSp4]"
        "|Ctrl2Mod[LFO2=OSC.Sh1Dpt]" },
    { "Digital, strong cross modulation",
        { { "OSC", "Model", 4.f }, { "OSC", "PWM2", 0.f }, { "OSC", "FM", 20.f } }, "Digi Osc",
        "Digi Osc|VCO1[Waveform=OSC.DgtlTp1,Control1=OSC.PW,Control2=OSC.DgtlSp2]"
        "|VCO2[Waveform=OSC.DgtlTp2,Tune=OSC.Tune2,Control1=OSC.DgtlSp3,Control2=OSC.DgtlSp4]"
        "|CrossMod[1 > 2=OSC.FM]" },
    { "Digital, no tune source",
        { { "OSC", "Model", 4.f }, { "OSC", "PWM2", 0.f }, { "OSC", "TM1Src", 0.f } }, "Digi Osc",
        "Digi Osc|VCO1[Waveform=OSC.DgtlTp1,Control1=OSC.PW,Control2=OSC.DgtlSp2]"
        "|VCO2[Waveform=OSC.DgtlTp2,Tune=OSC.Tune2,Control1=OSC.DgtlSp3,Control2=OSC.DgtlSp4]"
        "|CrossMod[1 > 2=OSC.FM]" },
    { "Digital, tune source otherwise", { { "OSC", "Model", 4.f }, { "OSC", "PWM2", 0.f } },
        "Digi Osc",
        "Digi Osc|VCO1[Waveform=OSC.DgtlTp1,Control1=OSC.PW,Control2=OSC.DgtlSp2]"
        "|VCO2[Waveform=OSC.DgtlTp2,Tune=OSC.Tune2,Control1=OSC.DgtlSp3,Control2=OSC.DgtlSp4]"
        "|TuneMod[Env2=OSC.TM1Dpt]" },
    { "Digital mix", { { "OSC", "Model", 4.f }, { "HPF", "Model", 2.f } }, "Mix HPF",
        kMixBlend + "|Pre HP[Cutoff=HPF.Freq]" },
    // ---- envelope and effect pages ----
    { "mod envelope with the release model", { { "ENV2", "Model", 1.f } }, "ModEnv",
        "ModEnv|ModEnv[Attack=ENV2.Atk,Decay=ENV2.Dec,Sustain=ENV2.Sus,Release=ENV2.Rel,"
        "Velocity=ENV2.Vel,KYBD=ENV2.KeyFlw]" },
    { "phaser page", { { "FX1", "Module", 1.f } }, "FX1",
        "FX1|Phaser1[Active=main.#FX1,Type=Phase1.Type,Rate=Phase1.Rate,Stereo=Phase1.Stereo,"
        "Depth=Phase1.Depth,Center=Phase1.Center,Feedback=Phase1.FB,Wet=Phase1.Wet]" },
    { "plate page", { { "FX1", "Module", 2.f } }, "FX1",
        "FX1|Plate1[Active=main.#FX1,Pre=Plate1.Pre,Diffuse=Plate1.Diff,Damp=Plate1.Damp,"
        "Decay=Plate1.Decay,Size=Plate1.Size,Dry=Plate1.Dry,Wet=Plate1.Wet]" },
    { "delay page", { { "FX2", "Module", 3.f } }, "FX2",
        "FX2|Delay2[Active=main.#FX2,Feedback=Delay2.FeedB,HP=Delay2.HP,LP=Delay2.LP,"
        "Dry=Delay2.Dry,SideTaps=Delay2.SVol,CentrTap=Delay2.CVol,Wow=Delay2.Wow]" },
    { "rotary page", { { "FX2", "Module", 4.f } }, "FX2",
        "FX2|Rotary2[Active=main.#FX2,Bal=Rtary2.Bal,Drive=Rtary2.Drive,Stereo=Rtary2.Stereo,"
        "Slow=Rtary2.Slow,Fast=Rtary2.Fast,Out=Rtary2.Out,Mix=Rtary2.Mix]" },
    { "chorus page in slot 2", { { "FX2", "Module", 0.f } }, "FX2",
        "FX2|Chorus2[Active=main.#FX2,Type=Chrs2.Type,Rate=Chrs2.Rate,Depth=Chrs2.Depth,"
        "Wet=Chrs2.Wet]" },
};

bool assertionNamed(const char* message, const std::string& expression)
{
    const std::string text = message;
    const std::string tail = "\"" + expression + "\"";
    return text.rfind("Assert failed at", 0) == 0 && text.size() >= tail.size()
        && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

BOOST_AUTO_TEST_SUITE(NksPages)

BOOST_AUTO_TEST_CASE(InitPatchPagesExactly)
{
    ZarnTest::EngagedZarn zarn;
    const std::vector<std::string> pages = allPages(*zarn.am);
    BOOST_REQUIRE_EQUAL(pages.size(), kInitPages.size());
    for (size_t k = 0; k < pages.size(); ++k)
        BOOST_CHECK_EQUAL(pages[k], kInitPages[k]);
}

BOOST_DATA_TEST_CASE(PagesFollowThePatch, bdata::make(kPageCases), c)
{
    ZarnTest::EngagedZarn zarn;
    for (const Assignment& a : c.changes)
        zarn.set(a.module, a.parameter, a.value);
    BOOST_CHECK_EQUAL(pageNamed(*zarn.am, c.page), c.expected);
}

BOOST_AUTO_TEST_CASE(OscillatorModelChoosesThePages)
{
    ZarnTest::EngagedZarn zarn;
    using Names = std::vector<std::string>;
    const Names tail = { "Filter", "AmpEnv", "ModEnv", "LFO1", "LFO2", "FX1", "FX2" };
    const auto with = [&](Names head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    BOOST_CHECK(pageNames(*zarn.am) == with({ "Perform", "TriVCO", "3VCO Mix" }));
    zarn.set("OSC", "Model", 1.f);
    BOOST_CHECK(pageNames(*zarn.am) == with({ "Perform", "DualVCO", "Mix HPF" }));
    zarn.set("OSC", "Model", 2.f);
    BOOST_CHECK(pageNames(*zarn.am) == with({ "Perform", "DCO", "Mix HPF" }));
    zarn.set("OSC", "Model", 3.f);
    BOOST_CHECK(pageNames(*zarn.am) == with({ "Perform", "VCO Eco", "Mix HPF" }));
    zarn.set("OSC", "Model", 4.f);
    BOOST_CHECK(pageNames(*zarn.am) == with({ "Perform", "Digi Osc", "Mix HPF" }));
}

BOOST_AUTO_TEST_CASE(UpdateRefreshesTheWatchedValues)
{
    ZarnTest::EngagedZarn zarn;
    // Changed without a timer tick: the page update itself reads the switches and selections.
    zarn.set("main", "#FX1", 1.f);
    zarn.set("FX2", "Module", 3.f);
    KT_ControllerPageList pages;
    zarn.am->updateAutomappings(5, 8, pages);
    BOOST_CHECK_EQUAL(zarn.am->getWatchedValue(Zarn_AudioMan::kWatchFx1On), 1.f);
    BOOST_CHECK_EQUAL(zarn.am->getWatchedValue(Zarn_AudioMan::kWatchFx2Module), 3.f);
    BOOST_CHECK_EQUAL(describe(*zarn.am, pages.back()).substr(0, 11), "FX2|Delay2[");
}

BOOST_AUTO_TEST_CASE(FewerKnobsThanAPageHoldsFailTheAssertions)
{
    ZarnTest::EngagedZarn zarn;
    Zarn_AudioMan& am = *zarn.am;
    KT_ControllerPageList pages;
    am.updateAutomappings(5, 8, pages); // the watched values of the init patch
    const auto inPage = [](const char* m) {
        return assertionNamed(m, "numParamsInPage <= numberOfParamsPerPage");
    };
    BOOST_CHECK_EXCEPTION(am.mapPage(NksPage::kFilter, 0, 7, pages), const char*, inPage);
    BOOST_CHECK_EXCEPTION(am.mapPage(NksPage::kLfo, 0, 7, pages), const char*, inPage);
    BOOST_CHECK_EXCEPTION(
        am.mapPage(NksPage::kEffect, 1, 7, pages), const char*, inPage); // plate: 8
    BOOST_CHECK_EXCEPTION(am.mapPage(NksPage::kEnvelope, 0, 5, pages), const char*, inPage);
    BOOST_CHECK_EXCEPTION(
        am.mapPage(NksPage::kPerform, 0, 7, pages), const char*, [](const char* m) {
            return assertionNamed(m, "numParamsPerform <= numberOfParamsPerPage");
        });
    // Pages that fit do not fail: the chorus page holds 5 knobs, an envelope page 6.
    BOOST_CHECK_NO_THROW(am.mapPage(NksPage::kEffect, 0, 5, pages));
    BOOST_CHECK_NO_THROW(am.mapPage(NksPage::kEnvelope, 1, 6, pages));
    // The oscillator pages only warn.
    ZarnTest::LogCapture log;
    const size_t before = pages.size();
    BOOST_CHECK_NO_THROW(am.mapPage(NksPage::kOscillator, 0, 4, pages));
    BOOST_CHECK_EQUAL(pages.size(), before + 2);
    BOOST_CHECK(log.contains(
        "Warning!!! KT_ControllerLayoutPage::addSection: More parameters set than expected!"));
}

BOOST_AUTO_TEST_CASE(PerformPageLogsTheEffectSwitches)
{
    ZarnTest::EngagedZarn zarn;
    ZarnTest::LogCapture log;
    KT_ControllerPageList pages;
    zarn.am->updateAutomappings(5, 8, pages);
    BOOST_CHECK(log.contains("FXon 0 FXaltOn 1"));
}

BOOST_AUTO_TEST_CASE(IndexOutsideTheTwoSlotsBuildsNoPage)
{
    ZarnTest::EngagedZarn zarn;
    KT_ControllerPageList pages;
    for (NksPage kind :
        { NksPage::kPerform, NksPage::kEnvelope, NksPage::kLfo, NksPage::kEffect }) {
        zarn.am->mapPage(kind, -1, 8, pages);
        zarn.am->mapPage(kind, 2, 8, pages);
    }
    BOOST_CHECK(pages.empty());
    zarn.am->mapPage(NksPage::kLfo, 1, 8, pages);
    BOOST_REQUIRE_EQUAL(pages.size(), 1u);
    BOOST_CHECK_EQUAL(pages[0].getName(), "LFO2");
}

BOOST_AUTO_TEST_CASE(OtherPluginIdBuildsNoPages)
{
    ZarnTest::EngagedZarn other(ZarnTest::otherPluginID());
    KT_ControllerPageList pages;
    other.am->updateAutomappings(5, 8, pages);
    other.am->mapPage(NksPage::kFilter, 0, 8, pages);
    other.am->mapPage(NksPage::kEffect, 0, 8, pages);
    BOOST_CHECK(pages.empty());
}

BOOST_AUTO_TEST_SUITE_END()
