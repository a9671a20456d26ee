// The instrument's NKS controller pages: a performance page, then pages for the oscillator model
// in use, the low-pass filter, both envelopes, both LFOs and both effect slots. The pages follow
// the patch: which parameters appear, and under which names, depends on the oscillator and
// high-pass models, the chosen effects, the modulation sources in use and some envelope values.

#include "Projects/Zarn/Zarn_AudioMan.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Parameters/KT_ControllerLayoutPage.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using Section = KT_ControllerLayoutPageSection;

/** A stored selection or switch as an integer (truncated); `fallback` for non-finite values. */
int32_t truncated(float value, int32_t fallback)
{
    return std::isfinite(value) && std::fabs(value) < 1.0e6f ? int32_t(value) : fallback;
}

/** Builds sections over one instance's parameter table. */
class PageTools {
public:
    explicit PageTools(Zarn_AudioMan& am)
        : mAm(am)
    {
    }

    /** Current value of module:parameter (0 when it is missing, after the look-up's log). */
    float value(const char* module, const char* parameter)
    {
        return mAm.getParameterValue(mAm.findParameterID(module, parameter), false);
    }
    bool isOn(const char* module, const char* parameter) { return value(module, parameter) != 0.f; }

    /** Value-list text of the current value ("n/a" when there is none). */
    std::string valueText(const char* module, const char* parameter)
    {
        return mAm.getValueText(mAm.findParameterID(module, parameter), false);
    }

    /** Appends a knob named `name` bound to module:parameter (null record when missing). */
    void knob(Section& section, const char* name, const char* module, const char* parameter)
    {
        section.addParameter(
            KT_ControllerLayoutParameter(name, mAm.findParameter(module, parameter)));
    }

    /**
     * When the source selector module:source is not 0: appends a knob named after the selected
     * source, bound to module:depth. Returns whether it did.
     */
    bool sourceKnob(Section& section, const char* module, const char* source, const char* depth)
    {
        if (!isOn(module, source))
            return false;
        section.addParameter(KT_ControllerLayoutParameter(
            valueText(module, source), mAm.findParameter(module, depth)));
        return true;
    }

    /** The envelope's release knob: its release time, or model 0's release switch. */
    void releaseKnob(Section& section, const char* envelope)
    {
        knob(section, "Release", envelope, isOn(envelope, "Model") ? "Rel" : "RelOn");
    }

private:
    Zarn_AudioMan& mAm;
};

/** "Chrs1", "Chorus1", ... for effect slot n (1 or 2) and a name pattern. */
std::string slotName(const char* pattern, int32_t slot)
{
    char text[32];
    std::snprintf(text, sizeof(text), pattern, int(slot));
    return text;
}

/** The five effects of a slot, in the order of the switch's "Module" selection. */
struct EffectNames {
    const char* module; ///< module short name pattern
    const char* section; ///< section name pattern
};
constexpr EffectNames kEffects[5] = {
    { "Chrs%d", "Chorus%d" },
    { "Phase%d", "Phaser%d" },
    { "Plate%d", "Plate%d" },
    { "Delay%d", "Delay%d" },
    { "Rtary%d", "Rotary%d" },
};

/** A knob of an effect page: display name and parameter short name. */
struct EffectKnob {
    const char* name;
    const char* parameter;
};
struct EffectPageKnobs {
    int32_t count;
    EffectKnob knobs[7];
};
constexpr EffectPageKnobs kEffectPages[5] = {
    { 4, { { "Type", "Type" }, { "Rate", "Rate" }, { "Depth", "Depth" }, { "Wet", "Wet" } } },
    { 7,
        { { "Type", "Type" }, { "Rate", "Rate" }, { "Stereo", "Stereo" }, { "Depth", "Depth" },
            { "Center", "Center" }, { "Feedback", "FB" }, { "Wet", "Wet" } } },
    { 7,
        { { "Pre", "Pre" }, { "Diffuse", "Diff" }, { "Damp", "Damp" }, { "Decay", "Decay" },
            { "Size", "Size" }, { "Dry", "Dry" }, { "Wet", "Wet" } } },
    { 7,
        { { "Feedback", "FeedB" }, { "HP", "HP" }, { "LP", "LP" }, { "Dry", "Dry" },
            { "SideTaps", "SVol" }, { "CentrTap", "CVol" }, { "Wow", "Wow" } } },
    { 7,
        { { "Bal", "Bal" }, { "Drive", "Drive" }, { "Stereo", "Stereo" }, { "Slow", "Slow" },
            { "Fast", "Fast" }, { "Out", "Out" }, { "Mix", "Mix" } } },
};

/** The perform page's two knobs of an effect: always the first, the second only alone. */
constexpr EffectKnob kPerformEffectKnobs[5][2] = {
    { { "Wet", "Wet" }, { "Depth", "Depth" } },
    { { "Wet", "Wet" }, { "Feedback", "FB" } },
    { { "Wet", "Wet" }, { "Decay", "Decay" } },
    { { "SideTaps", "SVol" }, { "Feedback", "FeedB" } },
    { { "Mix", "Mix" }, { "Drive", "Drive" } },
};

/** The high-pass section of the "Mix HPF" pages, by the high-pass model (0-3; else none). */
void addHighPassSection(PageTools& t, KT_ControllerLayoutPage& page)
{
    switch (truncated(t.value("HPF", "Model"), -1)) {
    case 0: {
        Section s("Feedback");
        t.knob(s, "Feedback", "VCF1", "Fback");
        page.addSection(s);
        break;
    }
    case 1: {
        Section s("Post HP");
        t.knob(s, "Cutoff", "HPF", "PFreq");
        page.addSection(s);
        break;
    }
    case 2: {
        Section s("Pre HP");
        t.knob(s, "Cutoff", "HPF", "Freq");
        page.addSection(s);
        break;
    }
    case 3: {
        Section s("Highpass");
        t.knob(s, "Cutoff", "HPF", "Freq");
        t.knob(s, "Reso", "HPF", "Res");
        t.knob(s, "Mod", "HPF", "FMSrc");
        t.knob(s, "Depth", "HPF", "FMDpt");
        page.addSection(s);
        break;
    }
    default:
        break;
    }
}

/** The "TuneMod" section: the two tune-modulation sources, and the vibrato where asked. */
void addTuneModSection(PageTools& t, KT_ControllerLayoutPage& page, bool withVibrato)
{
    Section tune("TuneMod");
    t.sourceKnob(tune, "OSC", "TM1Src", "TM1Dpt");
    t.sourceKnob(tune, "OSC", "TM2Src", "TM2Dpt");
    if (withVibrato)
        t.knob(tune, "Vibrato", "OSC", "VtoD");
    page.addSection(tune);
}

/** "Mix HPF" of the Dual VCO and the Digital model: mix, noise modulation, vibrato, high-pass. */
KT_ControllerLayoutPage mixBlendPage(PageTools& t, int32_t knobsPerPage)
{
    KT_ControllerLayoutPage page("Mix HPF", knobsPerPage);
    Section mix("Mix");
    t.knob(mix, "1 <> 2", "OSC", "OscMix");
    t.knob(mix, "Mod", "OSC", "NoisSrc");
    t.knob(mix, "Depth", "OSC", "NoisDpt");
    page.addSection(mix);
    Section vibrato("Vibrato");
    t.knob(vibrato, "Depth", "OSC", "VtoD");
    page.addSection(vibrato);
    addHighPassSection(t, page);
    return page;
}

void tripleVcoPages(PageTools& t, int32_t knobsPerPage, KT_ControllerPageList& pages)
{
    KT_ControllerLayoutPage page("TriVCO", knobsPerPage);
    Section vco1("VCO1");
    t.knob(vco1, "Shape", "OSC", "Shape1");
    page.addSection(vco1);
    Section vco2("VCO2");
    t.knob(vco2, "Shape", "OSC", "Shape2");
    t.knob(vco2, "Tune", "OSC", "Tune2");
    page.addSection(vco2);
    Section vco3("VCO3");
    t.knob(vco3, "Shape", "OSC", "Shape3");
    t.knob(vco3, "Tune", "OSC", "Tune3");
    page.addSection(vco3);
    Section fm("FM");
    t.knob(fm, "1>23", "OSC", "FM");
    page.addSection(fm);
    pages.push_back(page);

    KT_ControllerLayoutPage mixPage("3VCO Mix", knobsPerPage);
    Section mod("Mod");
    t.knob(mod, "Shape", "OSC", "Sh1Dpt");
    t.knob(mod, "Tune", "OSC", "TM1Dpt");
    t.knob(mod, "Vibrato", "OSC", "VtoD");
    mixPage.addSection(mod);
    Section mix("Mix");
    t.knob(mix, "VCO1", "OSC", "Vol1");
    t.knob(mix, "VCO2", "OSC", "Vol2");
    t.knob(mix, "VCO3", "OSC", "Vol3");
    t.knob(mix, "Noise", "OSC", "Noise");
    t.knob(mix, "Feedback", "VCF1", "Fback");
    mixPage.addSection(mix);
    pages.push_back(mixPage);
}

void dualVcoPages(PageTools& t, int32_t knobsPerPage, KT_ControllerPageList& pages)
{
    KT_ControllerLayoutPage page("DualVCO", knobsPerPage);
    Section vco("VCO");
    t.knob(vco, "Detune", "OSC", "Tune2");
    page.addSection(vco);
    addTuneModSection(t, page, false);
    Section width("PulsWdth");
    t.knob(width, "Width", "OSC", "PW");
    t.sourceKnob(width, "OSC", "PWMSrc", "PWMDpt");
    page.addSection(width);
    Section sync("Sync");
    t.knob(sync, "1 > 2", "OSC", "Sync2");
    page.addSection(sync);
    Section cross("CrossMod");
    t.knob(cross, "1 > 2", "OSC", "FM");
    t.sourceKnob(cross, "OSC", "FmSrc", "FmDpt");
    page.addSection(cross);
    pages.push_back(page);
    pages.push_back(mixBlendPage(t, knobsPerPage));
}

void dcoPages(PageTools& t, int32_t knobsPerPage, KT_ControllerPageList& pages)
{
    KT_ControllerLayoutPage page("DCO", knobsPerPage);
    Section wave("Wave");
    t.knob(wave, "Pulse", "OSC", "PWShp");
    t.knob(wave, "Saw", "OSC", "SawShp");
    t.knob(wave, "Sub", "OSC", "SubShp");
    page.addSection(wave);
    addTuneModSection(t, page, true);
    Section width("PW");
    t.knob(width, "Width", "OSC", "PW");
    t.sourceKnob(width, "OSC", "PWMSrc", "PWMDpt");
    page.addSection(width);
    pages.push_back(page);

    KT_ControllerLayoutPage mixPage("Mix HPF", knobsPerPage);
    Section mix("Mix");
    t.knob(mix, "Sub", "OSC", "Vol3");
    t.knob(mix, "Noise", "OSC", "Noise");
    t.knob(mix, "Mod", "OSC", "NoisSrc");
    t.knob(mix, "Depth", "OSC", "NoisDpt");
    mixPage.addSection(mix);
    addHighPassSection(t, mixPage);
    pages.push_back(mixPage);
}

void ecoPages(PageTools& t, int32_t knobsPerPage, KT_ControllerPageList& pages)
{
    KT_ControllerLayoutPage page("VCO Eco", knobsPerPage);
    Section vco1("VCO1");
    t.knob(vco1, "Waveform", "OSC", "Wave1");
    t.knob(vco1, "PulsWdth", "OSC", "PW");
    page.addSection(vco1);
    Section vco2("VCO2");
    t.knob(vco2, "Waveform", "OSC", "Wave2");
    t.knob(vco2, "Tune", "OSC", "Tune2");
    page.addSection(vco2);
    addTuneModSection(t, page, true);
    pages.push_back(page);

    KT_ControllerLayoutPage mixPage("Mix HPF", knobsPerPage);
    Section mix("Mix");
    t.knob(mix, "VCO1", "OSC", "Vol1");
    t.knob(mix, "VCO2", "OSC", "Vol2");
    mixPage.addSection(mix);
    addHighPassSection(t, mixPage);
    pages.push_back(mixPage);
}

/** The Digital model's one modulation section: the first rule that applies. */
Section digitalModulationSection(PageTools& t)
{
    if ((t.isOn("OSC", "TM1On") || t.isOn("OSC", "TM2On")) && t.isOn("OSC", "TM2Src")) {
        Section s("TuneMod");
        t.sourceKnob(s, "OSC", "TM2Src", "TM2Dpt");
        return s;
    }
    if ((t.isOn("OSC", "PWM1") || t.isOn("OSC", "PWM2")) && t.isOn("OSC", "PWMSrc")) {
        Section s("Ctrl1Mod");
        t.sourceKnob(s, "OSC", "PWMSrc", "PWMDpt");
        return s;
    }
    if ((t.isOn("OSC", "SM1On") || t.isOn("OSC", "SM2On")) && t.isOn("OSC", "Sh1Src")) {
        Section s("Ctrl2Mod");
        t.sourceKnob(s, "OSC", "Sh1Src", "Sh1Dpt");
        return s;
    }
    if (std::fabs(t.value("OSC", "FM")) > 10.f || !t.isOn("OSC", "TM1Src")) {
        Section s("CrossMod");
        t.knob(s, "1 > 2", "OSC", "FM");
        return s;
    }
    Section s("TuneMod");
    t.sourceKnob(s, "OSC", "TM1Src", "TM1Dpt");
    return s;
}

void digitalPages(PageTools& t, int32_t knobsPerPage, KT_ControllerPageList& pages)
{
    KT_ControllerLayoutPage page("Digi Osc", knobsPerPage);
    Section vco1("VCO1");
    t.knob(vco1, "Waveform", "OSC", "DgtlTp1");
    t.knob(vco1, "Control1", "OSC", "PW");
    t.knob(vco1, "Control2", "OSC", "DgtlSp2");
    page.addSection(vco1);
    Section vco2("VCO2");
    t.knob(vco2, "Waveform", "OSC", "DgtlTp2");
    t.knob(vco2, "Tune", "OSC", "Tune2");
    t.knob(vco2, "Control1", "OSC", "DgtlSp3");
    t.knob(vco2, "Control2", "OSC", "DgtlSp4");
    page.addSection(vco2);
    page.addSection(digitalModulationSection(t));
    pages.push_back(page);
    pages.push_back(mixBlendPage(t, knobsPerPage));
}

/** The envelope module of index 0 or 1 and its page and section name. */
const char* envelopeModule(int32_t index)
{
    return index == 0 ? "ENV1" : "ENV2";
}
const char* envelopeName(int32_t index)
{
    return index == 0 ? "AmpEnv" : "ModEnv";
}

} // namespace

void Zarn_AudioMan::updateAutomappings(
    int32_t firstCount, int32_t knobsPerPage, KT_ControllerPageList& pages)
{
    (void)firstCount;
    if (getPluginID() != kPluginID)
        return;
    for (int32_t k = 0; k < kNumWatched; ++k) {
        if (watchedParameters[k] > 0)
            watchedValues[k] = getParameterValue(watchedParameters[k], false);
    }
    mapPerformPage(knobsPerPage, pages);
    mapOscillatorPages(knobsPerPage, pages);
    mapFilterPage(knobsPerPage, pages);
    mapEnvelopePage(0, knobsPerPage, pages);
    mapEnvelopePage(1, knobsPerPage, pages);
    mapLfoPage(0, knobsPerPage, pages);
    mapLfoPage(1, knobsPerPage, pages);
    mapEffectPage(0, knobsPerPage, pages);
    mapEffectPage(1, knobsPerPage, pages);
}

void Zarn_AudioMan::mapPerformPage(int32_t knobsPerPage, KT_ControllerPageList& pages)
{
    if (getPluginID() != kPluginID)
        return;
    PageTools t(*this);
    KT_ControllerLayoutPage page("Perform", knobsPerPage);
    int32_t numParamsPerform = 0;

    // Filter: cutoff, resonance, the modulations in use, then key follow and filter FM up to 4.
    Section filter("Filter");
    t.knob(filter, "Cutoff", "VCF1", "Freq");
    t.knob(filter, "Reso", "VCF1", "Res");
    t.sourceKnob(filter, "VCF1", "FMSrc", "FMDpt");
    t.sourceKnob(filter, "VCF1", "FM2Src", "FM2Dpt");
    if (filter.getNumParameters() < 4)
        t.knob(filter, "KYBD", "VCF1", "KeyScl");
    if (filter.getNumParameters() < 4)
        t.knob(filter, "FilterFM", "VCF1", "FFM");
    numParamsPerform += filter.getNumParameters();
    page.addSection(filter);

    // The envelope that shapes the sound most audibly: the modulation envelope when it drives
    // the filter or the amplifier follows the gate, else the amplitude envelope.
    const bool modEnv = t.valueText("VCF1", "FMSrc") == "Env2"
        || t.valueText("VCF1", "FM2Src") == "Env2" || t.valueText("VCA1", "VCA") == "Gate";
    const char* env = modEnv ? "ENV2" : "ENV1";
    Section envelope(modEnv ? "ModEnv" : "AmpEnv");
    const int32_t fx1 = truncated(watchedValues[kWatchFx1On], 0);
    const int32_t fx2 = truncated(watchedValues[kWatchFx2On], 0);
    if (fx1 == 0 && fx2 == 0) {
        t.knob(envelope, "Attack", env, "Atk");
        t.knob(envelope, "Decay", env, "Dec");
        t.knob(envelope, "Sustain", env, "Sus");
        t.releaseKnob(envelope, env);
    } else {
        // Two knobs leave room for the effects: the stages that matter for this envelope.
        const float attack = t.value(env, "Atk");
        const float sustain = t.value(env, "Sus");
        if (attack >= 25.f)
            t.knob(envelope, "Attack", env, "Atk");
        if (sustain < 75.f || attack < 25.f)
            t.knob(envelope, "Decay", env, "Dec");
        if (envelope.getNumParameters() < 2)
            t.knob(envelope, "Sustain", env, "Sus");
    }
    numParamsPerform += envelope.getNumParameters();
    page.addSection(envelope);

    if (fx1 != 0 || fx2 != 0) {
        KT_STD::debugPrint("FXon %d FXaltOn %d", int(fx1), int(fx2));
        const int32_t on[2] = { fx1, fx2 };
        const int32_t selected[2] = { truncated(watchedValues[kWatchFx1Module], -1),
            truncated(watchedValues[kWatchFx2Module], -1) };
        for (int32_t n = 0; n < 2; ++n) {
            if (on[n] == 0 || selected[n] < 0 || selected[n] > 4)
                continue;
            const int32_t slot = n + 1;
            const std::string module = slotName(kEffects[selected[n]].module, slot);
            Section effect(slotName(kEffects[selected[n]].section, slot));
            const EffectKnob* knobs = kPerformEffectKnobs[selected[n]];
            t.knob(effect, knobs[0].name, module.c_str(), knobs[0].parameter);
            if (on[1 - n] == 0)
                t.knob(effect, knobs[1].name, module.c_str(), knobs[1].parameter);
            numParamsPerform += effect.getNumParameters();
            page.addSection(effect);
        }
    }

    const int32_t numberOfParamsPerPage = knobsPerPage;
    KT_ASSERT(numParamsPerform <= numberOfParamsPerPage);
    pages.push_back(page);
}

void Zarn_AudioMan::mapOscillatorPages(int32_t knobsPerPage, KT_ControllerPageList& pages)
{
    if (getPluginID() != kPluginID)
        return;
    PageTools t(*this);
    // Read afresh: the watched value may lag behind the patch.
    switch (truncated(t.value("OSC", "Model"), -1)) {
    case 0:
        tripleVcoPages(t, knobsPerPage, pages);
        break;
    case 1:
        dualVcoPages(t, knobsPerPage, pages);
        break;
    case 2:
        dcoPages(t, knobsPerPage, pages);
        break;
    case 3:
        ecoPages(t, knobsPerPage, pages);
        break;
    case 4:
        digitalPages(t, knobsPerPage, pages);
        break;
    default:
        break;
    }
}

void Zarn_AudioMan::mapFilterPage(int32_t knobsPerPage, KT_ControllerPageList& pages)
{
    if (getPluginID() != kPluginID)
        return;
    PageTools t(*this);
    KT_ControllerLayoutPage page("Filter", knobsPerPage);
    Section lowpass("Lowpass");
    t.knob(lowpass, "Cutoff", "VCF1", "Freq");
    t.knob(lowpass, "Reso", "VCF1", "Res");
    t.knob(lowpass, "Mod", "VCF1", "FMSrc");
    t.knob(lowpass, "Depth", "VCF1", "FMDpt");
    t.knob(lowpass, "Mod", "VCF1", "FM2Src");
    t.knob(lowpass, "Depth", "VCF1", "FM2Dpt");
    t.knob(lowpass, "KYBD", "VCF1", "KeyScl");
    t.knob(lowpass, "FilterFM", "VCF1", "FFM");
    page.addSection(lowpass);
    const int32_t numParamsInPage = page.getParameterCount();
    const int32_t numberOfParamsPerPage = knobsPerPage;
    KT_ASSERT(numParamsInPage <= numberOfParamsPerPage);
    pages.push_back(page);
}

void Zarn_AudioMan::mapEnvelopePage(
    int32_t index, int32_t knobsPerPage, KT_ControllerPageList& pages)
{
    if (getPluginID() != kPluginID || index < 0 || index > 1)
        return;
    PageTools t(*this);
    const char* env = envelopeModule(index);
    KT_ControllerLayoutPage page(envelopeName(index), knobsPerPage);
    Section section(envelopeName(index));
    t.knob(section, "Attack", env, "Atk");
    t.knob(section, "Decay", env, "Dec");
    t.knob(section, "Sustain", env, "Sus");
    t.releaseKnob(section, env);
    t.knob(section, "Velocity", env, "Vel");
    t.knob(section, "KYBD", env, "KeyFlw");
    page.addSection(section);
    const int32_t numParamsInPage = page.getParameterCount();
    const int32_t numberOfParamsPerPage = knobsPerPage;
    KT_ASSERT(numParamsInPage <= numberOfParamsPerPage);
    pages.push_back(page);
}

void Zarn_AudioMan::mapLfoPage(int32_t index, int32_t knobsPerPage, KT_ControllerPageList& pages)
{
    if (getPluginID() != kPluginID || index < 0 || index > 1)
        return;
    PageTools t(*this);
    const char* lfo = index == 0 ? "LFO1" : "LFO2";
    KT_ControllerLayoutPage page(lfo, knobsPerPage);
    Section section(lfo);
    t.knob(section, "Wave", lfo, "Wave");
    t.knob(section, "Sync", lfo, "Sync");
    t.knob(section, "Rate", lfo, "Rate");
    t.knob(section, "RateMod", lfo, "FMS1");
    t.knob(section, "Depth", lfo, "FMD1");
    t.knob(section, "Delay", lfo, "Dly");
    t.knob(section, "AmpMod", lfo, "DMS1");
    t.knob(section, "Depth", lfo, "DMD1");
    page.addSection(section);
    const int32_t numParamsInPage = page.getParameterCount();
    const int32_t numberOfParamsPerPage = knobsPerPage;
    KT_ASSERT(numParamsInPage <= numberOfParamsPerPage);
    pages.push_back(page);
}

void Zarn_AudioMan::mapEffectPage(int32_t index, int32_t knobsPerPage, KT_ControllerPageList& pages)
{
    if (getPluginID() != kPluginID || index < 0 || index > 1)
        return;
    PageTools t(*this);
    const int32_t slot = index + 1;
    KT_ControllerLayoutPage page(slotName("FX%d", slot), knobsPerPage);
    const int32_t selected
        = truncated(watchedValues[index == 0 ? kWatchFx1Module : kWatchFx2Module], -1);
    if (selected >= 0 && selected <= 4) {
        const std::string module = slotName(kEffects[selected].module, slot);
        const std::string active = slotName("#FX%d", slot);
        Section section(slotName(kEffects[selected].section, slot));
        t.knob(section, "Active", "main", active.c_str());
        const EffectPageKnobs& effect = kEffectPages[selected];
        for (int32_t k = 0; k < effect.count; ++k)
            t.knob(section, effect.knobs[k].name, module.c_str(), effect.knobs[k].parameter);
        page.addSection(section);
    }
    const int32_t numParamsInPage = page.getParameterCount();
    const int32_t numberOfParamsPerPage = knobsPerPage;
    KT_ASSERT(numParamsInPage <= numberOfParamsPerPage);
    pages.push_back(page);
}
