// The instrument's NKS controller pages: a performance page, then pages for the oscillator model
// in use, the low-pass filter, both envelopes, both LFOs and both effect slots. The pages follow
// the patch: which parameters appear, and under which names, depends on the oscillator and
// high-pass models, the chosen effects, the modulation sources in use and some envelope values.
//
// The pages are data: each page is a list of parts, a part either a section of knob rows or a
// rule that picks sections from the patch. `Zarn_AudioMan::mapPage` walks one kind's pages.

#include "Projects/Zarn/Zarn_AudioMan.h"

#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Parameters/KT_ControllerLayoutPage.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>

namespace {

using Section = KT_ControllerLayoutPageSection;
using Page = KT_ControllerLayoutPage;
using NksPage = Zarn_AudioMan::NksPage;

/** A stored selection or switch as an integer (truncated); `fallback` for non-finite values. */
int32_t truncated(float value, int32_t fallback)
{
    return std::isfinite(value) && std::fabs(value) < 1.0e6f ? int32_t(value) : fallback;
}

/** The name with "%d" standing for slot: "Chrs%d" -> "Chrs1"; names without it stay as they are. */
std::string withSlot(const char* pattern, int32_t slot)
{
    char text[32];
    std::snprintf(text, sizeof(text), pattern, int(slot));
    return text;
}

// ---- rows --------------------------------------------------------------------------------------

/** How a row makes its knob. */
enum class KnobKind : uint8_t {
    kFixed, ///< `name` on module:parameter
    kSource, ///< while module:selector is not 0: module:parameter, named after the source
    kRelease, ///< `name` on module:parameter when module:selector is on, else on module:otherwise
};

/**
 * One knob of a section. Module and parameter names may hold "%d" for the page's slot (the
 * envelope, LFO or effect slot, 1 or 2).
 */
struct KnobRow {
    KnobKind kind = KnobKind::kFixed;
    const char* name = nullptr;
    const char* module = nullptr;
    const char* parameter = nullptr;
    const char* selector = nullptr; ///< kSource: the source selector; kRelease: the switch
    const char* otherwise = nullptr; ///< kRelease: the parameter while the switch is 0
    int32_t whileFewerThan = 0; ///< not 0: only while the section holds fewer knobs
};

constexpr KnobRow knob(const char* name, const char* module, const char* parameter)
{
    return { .name = name, .module = module, .parameter = parameter };
}

/** A knob that fills the section up to `count` knobs: left out once it holds that many. */
constexpr KnobRow filler(int32_t count, const char* name, const char* module, const char* parameter)
{
    return { .name = name, .module = module, .parameter = parameter, .whileFewerThan = count };
}

/** The depth of a modulation, shown under the name of its source while one is selected. */
constexpr KnobRow source(const char* module, const char* selector, const char* depth)
{
    return {
        .kind = KnobKind::kSource, .module = module, .parameter = depth, .selector = selector
    };
}

class PageTools;
/** Adds the sections a rule picks from the patch to the page. */
using PickSections = void (*)(PageTools&, Page&);

/**
 * A part of a page: one section of rows, or (with `pick`) the sections a rule picks. The
 * lists live as long as the constant tables that hold them.
 */
struct PagePart {
    const char* section = nullptr; ///< "%d": the slot
    std::initializer_list<KnobRow> rows {};
    PickSections pick = nullptr;
};

constexpr PagePart picked(PickSections pick)
{
    return { .pick = pick };
}

/** A page: its name ("%d": the slot) and its parts, in order. */
struct PageRows {
    const char* name;
    std::initializer_list<PagePart> parts;
};

std::span<const KnobRow> rowsOf(std::initializer_list<KnobRow> rows)
{
    return { rows.begin(), rows.size() };
}

/** Builds sections over one instance's parameter table, for the page of one slot. */
class PageTools {
public:
    PageTools(Zarn_AudioMan& am, int32_t slot)
        : mAm(am)
        , mSlot(slot)
    {
    }

    /** The page's slot: 1 or 2 (the kinds of one page have 1). */
    int32_t slot() const { return mSlot; }

    /** Current value of module:parameter (0 when it is missing, after the look-up's log). */
    float value(const char* module, const char* parameter)
    {
        return mAm.getParameterValue(
            mAm.parameterAccess().findParameterID(module, parameter), false);
    }
    bool isOn(const char* module, const char* parameter) { return value(module, parameter) != 0.f; }

    /** Value-list text of the current value ("n/a" when there is none). */
    std::string valueText(const char* module, const char* parameter)
    {
        return mAm.parameterAccess().getValueText(
            mAm.parameterAccess().findParameterID(module, parameter), false);
    }

    /** A watched selection or switch as last read (`updateAutomappings` refreshes them). */
    int32_t watched(Zarn_AudioMan::WatchedEntry entry, int32_t fallback) const
    {
        return truncated(mAm.getWatchedValue(entry), fallback);
    }

    /**
     * Appends the row's knob, if it applies, with "%d" standing for slot; it is bound to the
     * parameter's record (null when the parameter is missing).
     */
    void addRow(Section& section, const KnobRow& row, int32_t slot)
    {
        if (row.whileFewerThan != 0 && section.getNumParameters() >= row.whileFewerThan)
            return;
        const std::string module = withSlot(row.module, slot);
        std::string name = row.kind == KnobKind::kSource ? "" : row.name;
        const char* parameter = row.parameter;
        switch (row.kind) {
        case KnobKind::kFixed:
            break;
        case KnobKind::kSource:
            if (!isOn(module.c_str(), row.selector))
                return;
            name = valueText(module.c_str(), row.selector);
            break;
        case KnobKind::kRelease:
            if (!isOn(module.c_str(), row.selector))
                parameter = row.otherwise;
            break;
        }
        const std::string bound = withSlot(parameter, slot);
        section.addParameter(KT_ControllerLayoutParameter(
            std::move(name), mAm.findParameter(module.c_str(), bound.c_str())));
    }

    void addRows(Section& section, std::span<const KnobRow> rows, int32_t slot)
    {
        for (const KnobRow& row : rows)
            addRow(section, row, slot);
    }

    /** Adds the part to the page: its section of rows, or what its rule picks. */
    void addPart(Page& page, const PagePart& part)
    {
        if (part.pick != nullptr) {
            part.pick(*this, page);
            return;
        }
        Section section(withSlot(part.section, mSlot));
        addRows(section, rowsOf(part.rows), mSlot);
        page.addSection(section);
    }

private:
    Zarn_AudioMan& mAm;
    int32_t mSlot;
};

// ---- sections that rules pick ----------------------------------------------------------------

/** The high-pass section of the "Mix HPF" pages, by the high-pass model (0-3; else none). */
constexpr PagePart kHighPassSections[] = {
    { "Feedback", { knob("Feedback", "VCF1", "Fback") } },
    { "Post HP", { knob("Cutoff", "HPF", "PFreq") } },
    { "Pre HP", { knob("Cutoff", "HPF", "Freq") } },
    { "Highpass",
        { knob("Cutoff", "HPF", "Freq"), knob("Reso", "HPF", "Res"), knob("Mod", "HPF", "FMSrc"),
            knob("Depth", "HPF", "FMDpt") } },
};

void highPassSection(PageTools& t, Page& page)
{
    const int32_t model = truncated(t.value("HPF", "Model"), -1);
    if (model >= 0 && model < int32_t(std::size(kHighPassSections)))
        t.addPart(page, kHighPassSections[model]);
}

/** A modulation section of the Digital model, shown when a switch and its source are on. */
struct ModulationRule {
    const char* switches[2]; ///< either one on
    PagePart section; ///< one source row, whose selector must be on too
};

/** The Digital model's one modulation section: the first rule that applies, ... */
constexpr ModulationRule kDigitalModulation[] = {
    { { "TM1On", "TM2On" }, { "TuneMod", { source("OSC", "TM2Src", "TM2Dpt") } } },
    { { "PWM1", "PWM2" }, { "Ctrl1Mod", { source("OSC", "PWMSrc", "PWMDpt") } } },
    { { "SM1On", "SM2On" }, { "Ctrl2Mod", { source("OSC", "Sh1Src", "Sh1Dpt") } } },
};
/** ... else the cross modulation when strong or without a tune source, else the tune source. */
constexpr PagePart kDigitalCrossMod = { "CrossMod", { knob("1 > 2", "OSC", "FM") } };
constexpr PagePart kDigitalTuneMod = { "TuneMod", { source("OSC", "TM1Src", "TM1Dpt") } };

void digitalModulationSection(PageTools& t, Page& page)
{
    for (const ModulationRule& rule : kDigitalModulation) {
        const KnobRow& row = *rule.section.rows.begin();
        if ((t.isOn(row.module, rule.switches[0]) || t.isOn(row.module, rule.switches[1]))
            && t.isOn(row.module, row.selector)) {
            t.addPart(page, rule.section);
            return;
        }
    }
    const bool crossMod = std::fabs(t.value("OSC", "FM")) > 10.f || !t.isOn("OSC", "TM1Src");
    t.addPart(page, crossMod ? kDigitalCrossMod : kDigitalTuneMod);
}

// ---- envelopes and effects ---------------------------------------------------------------------

constexpr const char* kEnvelopeNames[2] = { "AmpEnv", "ModEnv" };
constexpr KnobRow kAttack = knob("Attack", "ENV%d", "Atk");
constexpr KnobRow kDecay = knob("Decay", "ENV%d", "Dec");
constexpr KnobRow kSustain = knob("Sustain", "ENV%d", "Sus");
/** The release time for envelope model 1, model 0's release switch otherwise. */
constexpr KnobRow kRelease = { .kind = KnobKind::kRelease,
    .name = "Release",
    .module = "ENV%d",
    .parameter = "Rel",
    .selector = "Model",
    .otherwise = "RelOn" };
constexpr std::initializer_list<KnobRow> kEnvelopeStages = { kAttack, kDecay, kSustain, kRelease };
constexpr std::initializer_list<KnobRow> kEnvelopeRows = { kAttack, kDecay, kSustain, kRelease,
    knob("Velocity", "ENV%d", "Vel"), knob("KYBD", "ENV%d", "KeyFlw") };

/** An effect of a slot, in the order of the switch's "Module" selection. */
struct EffectRows {
    const char* section; ///< "%d": the slot
    std::initializer_list<KnobRow> page; ///< its FX page, after the slot's "Active" switch
    std::initializer_list<KnobRow> perform; ///< the perform page: the second only when alone
};
constexpr EffectRows kEffects[] = {
    { "Chorus%d",
        { knob("Type", "Chrs%d", "Type"), knob("Rate", "Chrs%d", "Rate"),
            knob("Depth", "Chrs%d", "Depth"), knob("Wet", "Chrs%d", "Wet") },
        { knob("Wet", "Chrs%d", "Wet"), knob("Depth", "Chrs%d", "Depth") } },
    { "Phaser%d",
        { knob("Type", "Phase%d", "Type"), knob("Rate", "Phase%d", "Rate"),
            knob("Stereo", "Phase%d", "Stereo"), knob("Depth", "Phase%d", "Depth"),
            knob("Center", "Phase%d", "Center"), knob("Feedback", "Phase%d", "FB"),
            knob("Wet", "Phase%d", "Wet") },
        { knob("Wet", "Phase%d", "Wet"), knob("Feedback", "Phase%d", "FB") } },
    { "Plate%d",
        { knob("Pre", "Plate%d", "Pre"), knob("Diffuse", "Plate%d", "Diff"),
            knob("Damp", "Plate%d", "Damp"), knob("Decay", "Plate%d", "Decay"),
            knob("Size", "Plate%d", "Size"), knob("Dry", "Plate%d", "Dry"),
            knob("Wet", "Plate%d", "Wet") },
        { knob("Wet", "Plate%d", "Wet"), knob("Decay", "Plate%d", "Decay") } },
    { "Delay%d",
        { knob("Feedback", "Delay%d", "FeedB"), knob("HP", "Delay%d", "HP"),
            knob("LP", "Delay%d", "LP"), knob("Dry", "Delay%d", "Dry"),
            knob("SideTaps", "Delay%d", "SVol"), knob("CentrTap", "Delay%d", "CVol"),
            knob("Wow", "Delay%d", "Wow") },
        { knob("SideTaps", "Delay%d", "SVol"), knob("Feedback", "Delay%d", "FeedB") } },
    { "Rotary%d",
        { knob("Bal", "Rtary%d", "Bal"), knob("Drive", "Rtary%d", "Drive"),
            knob("Stereo", "Rtary%d", "Stereo"), knob("Slow", "Rtary%d", "Slow"),
            knob("Fast", "Rtary%d", "Fast"), knob("Out", "Rtary%d", "Out"),
            knob("Mix", "Rtary%d", "Mix") },
        { knob("Mix", "Rtary%d", "Mix"), knob("Drive", "Rtary%d", "Drive") } },
};
constexpr KnobRow kEffectActive = knob("Active", "main", "#FX%d");

/** Whether effect slot 1 or 2 is on, as last watched. */
bool effectOn(const PageTools& t, int32_t slot)
{
    return t.watched(slot == 1 ? Zarn_AudioMan::kWatchFx1On : Zarn_AudioMan::kWatchFx2On, 0) != 0;
}

/** The effect selected in slot 1 or 2, as last watched; null when the selection is none. */
const EffectRows* selectedEffect(const PageTools& t, int32_t slot)
{
    const int32_t selected = t.watched(
        slot == 1 ? Zarn_AudioMan::kWatchFx1Module : Zarn_AudioMan::kWatchFx2Module, -1);
    return selected >= 0 && selected < int32_t(std::size(kEffects)) ? &kEffects[selected] : nullptr;
}

/**
 * The envelope that shapes the sound most audibly: the modulation envelope when it drives the
 * filter or the amplifier follows the gate, else the amplitude envelope.
 */
void performEnvelopeSection(PageTools& t, Page& page)
{
    const bool modEnv = t.valueText("VCF1", "FMSrc") == "Env2"
        || t.valueText("VCF1", "FM2Src") == "Env2" || t.valueText("VCA1", "VCA") == "Gate";
    const int32_t slot = modEnv ? 2 : 1;
    Section envelope(kEnvelopeNames[slot - 1]);
    if (!effectOn(t, 1) && !effectOn(t, 2)) {
        t.addRows(envelope, rowsOf(kEnvelopeStages), slot);
    } else {
        // Two knobs leave room for the effects: the stages that matter for this envelope.
        const std::string env = withSlot("ENV%d", slot);
        const float attack = t.value(env.c_str(), "Atk");
        const float sustain = t.value(env.c_str(), "Sus");
        if (attack >= 25.f)
            t.addRow(envelope, kAttack, slot);
        if (sustain < 75.f || attack < 25.f)
            t.addRow(envelope, kDecay, slot);
        if (envelope.getNumParameters() < 2)
            t.addRow(envelope, kSustain, slot);
    }
    page.addSection(envelope);
}

/** A section for each effect slot that is on: two knobs for a slot alone, else one. */
void performEffectSections(PageTools& t, Page& page)
{
    const bool on[2] = { effectOn(t, 1), effectOn(t, 2) };
    if (!on[0] && !on[1])
        return;
    KT_STD::debugPrint("FXon %d FXaltOn %d", int(t.watched(Zarn_AudioMan::kWatchFx1On, 0)),
        int(t.watched(Zarn_AudioMan::kWatchFx2On, 0)));
    for (int32_t slot = 1; slot <= 2; ++slot) {
        const EffectRows* effect = selectedEffect(t, slot);
        if (!on[slot - 1] || effect == nullptr)
            continue;
        Section section(withSlot(effect->section, slot));
        const std::span<const KnobRow> knobs = rowsOf(effect->perform);
        const bool otherOn = on[slot == 1 ? 1 : 0];
        t.addRows(section, otherOn ? knobs.first(1) : knobs, slot);
        page.addSection(section);
    }
}

/** The selected effect of the page's slot, after the slot's "Active" switch. */
void effectPageSection(PageTools& t, Page& page)
{
    const EffectRows* effect = selectedEffect(t, t.slot());
    if (effect == nullptr)
        return;
    Section section(withSlot(effect->section, t.slot()));
    t.addRow(section, kEffectActive, t.slot());
    t.addRows(section, rowsOf(effect->page), t.slot());
    page.addSection(section);
}

// ---- pages -------------------------------------------------------------------------------------

constexpr PageRows kPerformPage = { "Perform",
    {
        // Cutoff, resonance, the modulations in use, then key follow and filter FM up to 4.
        { "Filter",
            { knob("Cutoff", "VCF1", "Freq"), knob("Reso", "VCF1", "Res"),
                source("VCF1", "FMSrc", "FMDpt"), source("VCF1", "FM2Src", "FM2Dpt"),
                filler(4, "KYBD", "VCF1", "KeyScl"), filler(4, "FilterFM", "VCF1", "FFM") } },
        picked(performEnvelopeSection),
        picked(performEffectSections),
    } };

constexpr PagePart kTuneModWithVibrato = { "TuneMod",
    { source("OSC", "TM1Src", "TM1Dpt"), source("OSC", "TM2Src", "TM2Dpt"),
        knob("Vibrato", "OSC", "VtoD") } };

/** "Mix HPF" of the Dual VCO and the Digital model: mix, noise modulation, vibrato, high-pass. */
constexpr PageRows kMixBlendPage = { "Mix HPF",
    {
        { "Mix",
            { knob("1 <> 2", "OSC", "OscMix"), knob("Mod", "OSC", "NoisSrc"),
                knob("Depth", "OSC", "NoisDpt") } },
        { "Vibrato", { knob("Depth", "OSC", "VtoD") } },
        picked(highPassSection),
    } };

/** The two pages of each oscillator model, by the "Model" selection. */
constexpr PageRows kOscillatorPages[][2] = {
    // Triple VCO
    { { "TriVCO",
          {
              { "VCO1", { knob("Shape", "OSC", "Shape1") } },
              { "VCO2", { knob("Shape", "OSC", "Shape2"), knob("Tune", "OSC", "Tune2") } },
              { "VCO3", { knob("Shape", "OSC", "Shape3"), knob("Tune", "OSC", "Tune3") } },
              { "FM", { knob("1>23", "OSC", "FM") } },
          } },
        { "3VCO Mix",
            {
                { "Mod",
                    { knob("Shape", "OSC", "Sh1Dpt"), knob("Tune", "OSC", "TM1Dpt"),
                        knob("Vibrato", "OSC", "VtoD") } },
                { "Mix",
                    { knob("VCO1", "OSC", "Vol1"), knob("VCO2", "OSC", "Vol2"),
                        knob("VCO3", "OSC", "Vol3"), knob("Noise", "OSC", "Noise"),
                        knob("Feedback", "VCF1", "Fback") } },
            } } },
    // Dual VCO
    { { "DualVCO",
          {
              { "VCO", { knob("Detune", "OSC", "Tune2") } },
              { "TuneMod",
                  { source("OSC", "TM1Src", "TM1Dpt"), source("OSC", "TM2Src", "TM2Dpt") } },
              { "PulsWdth", { knob("Width", "OSC", "PW"), source("OSC", "PWMSrc", "PWMDpt") } },
              { "Sync", { knob("1 > 2", "OSC", "Sync2") } },
              { "CrossMod", { knob("1 > 2", "OSC", "FM"), source("OSC", "FmSrc", "FmDpt") } },
          } },
        kMixBlendPage },
    // DCO
    { { "DCO",
          {
              { "Wave",
                  { knob("Pulse", "OSC", "PWShp"), knob("Saw", "OSC", "SawShp"),
                      knob("Sub", "OSC", "SubShp") } },
              kTuneModWithVibrato,
              { "PW", { knob("Width", "OSC", "PW"), source("OSC", "PWMSrc", "PWMDpt") } },
          } },
        { "Mix HPF",
            {
                { "Mix",
                    { knob("Sub", "OSC", "Vol3"), knob("Noise", "OSC", "Noise"),
                        knob("Mod", "OSC", "NoisSrc"), knob("Depth", "OSC", "NoisDpt") } },
                picked(highPassSection),
            } } },
    // Dual VCO Eco
    { { "VCO Eco",
          {
              { "VCO1", { knob("Waveform", "OSC", "Wave1"), knob("PulsWdth", "OSC", "PW") } },
              { "VCO2", { knob("Waveform", "OSC", "Wave2"), knob("Tune", "OSC", "Tune2") } },
              kTuneModWithVibrato,
          } },
        { "Mix HPF",
            {
                { "Mix", { knob("VCO1", "OSC", "Vol1"), knob("VCO2", "OSC", "Vol2") } },
                picked(highPassSection),
            } } },
    // Digital
    { { "Digi Osc",
          {
              { "VCO1",
                  { knob("Waveform", "OSC", "DgtlTp1"), knob("Control1", "OSC", "PW"),
                      knob("Control2", "OSC", "DgtlSp2") } },
              { "VCO2",
                  { knob("Waveform", "OSC", "DgtlTp2"), knob("Tune", "OSC", "Tune2"),
                      knob("Control1", "OSC", "DgtlSp3"), knob("Control2", "OSC", "DgtlSp4") } },
              picked(digitalModulationSection),
          } },
        kMixBlendPage },
};

constexpr PageRows kFilterPage = { "Filter",
    {
        { "Lowpass",
            { knob("Cutoff", "VCF1", "Freq"), knob("Reso", "VCF1", "Res"),
                knob("Mod", "VCF1", "FMSrc"), knob("Depth", "VCF1", "FMDpt"),
                knob("Mod", "VCF1", "FM2Src"), knob("Depth", "VCF1", "FM2Dpt"),
                knob("KYBD", "VCF1", "KeyScl"), knob("FilterFM", "VCF1", "FFM") } },
    } };

constexpr PageRows kEnvelopePages[2] = {
    { kEnvelopeNames[0], { { kEnvelopeNames[0], kEnvelopeRows } } },
    { kEnvelopeNames[1], { { kEnvelopeNames[1], kEnvelopeRows } } },
};

constexpr PageRows kLfoPage = { "LFO%d",
    {
        { "LFO%d",
            { knob("Wave", "LFO%d", "Wave"), knob("Sync", "LFO%d", "Sync"),
                knob("Rate", "LFO%d", "Rate"), knob("RateMod", "LFO%d", "FMS1"),
                knob("Depth", "LFO%d", "FMD1"), knob("Delay", "LFO%d", "Dly"),
                knob("AmpMod", "LFO%d", "DMS1"), knob("Depth", "LFO%d", "DMD1") } },
    } };

constexpr PageRows kEffectPage = { "FX%d", { picked(effectPageSection) } };

/** The pages of one kind for the patch (the oscillator model read afresh: its watch may lag). */
std::span<const PageRows> pagesOf(NksPage kind, PageTools& t)
{
    switch (kind) {
    case NksPage::kPerform:
        return { &kPerformPage, 1 };
    case NksPage::kOscillator: {
        const int32_t model = truncated(t.value("OSC", "Model"), -1);
        if (model >= 0 && model < int32_t(std::size(kOscillatorPages)))
            return kOscillatorPages[model];
        return {};
    }
    case NksPage::kFilter:
        return { &kFilterPage, 1 };
    case NksPage::kEnvelope:
        return { &kEnvelopePages[t.slot() - 1], 1 };
    case NksPage::kLfo:
        return { &kLfoPage, 1 };
    case NksPage::kEffect:
        return { &kEffectPage, 1 };
    }
    return {};
}

/**
 * A page with more knobs than the controller shows fails an assertion; the oscillator pages
 * only have addSection's warning. The assertion texts name the perform page's count apart.
 */
void checkKnobCount(NksPage kind, int32_t count, int32_t knobsPerPage)
{
    const int32_t numberOfParamsPerPage = knobsPerPage;
    if (kind == NksPage::kPerform) {
        const int32_t numParamsPerform = count;
        KT_ASSERT(numParamsPerform <= numberOfParamsPerPage);
    } else if (kind != NksPage::kOscillator) {
        const int32_t numParamsInPage = count;
        KT_ASSERT(numParamsInPage <= numberOfParamsPerPage);
    }
}

/** The order in which `updateAutomappings` appends the pages. */
constexpr std::pair<NksPage, int32_t> kPageOrder[] = {
    { NksPage::kPerform, 0 },
    { NksPage::kOscillator, 0 },
    { NksPage::kFilter, 0 },
    { NksPage::kEnvelope, 0 },
    { NksPage::kEnvelope, 1 },
    { NksPage::kLfo, 0 },
    { NksPage::kLfo, 1 },
    { NksPage::kEffect, 0 },
    { NksPage::kEffect, 1 },
};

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
    for (const auto& [kind, index] : kPageOrder)
        mapPage(kind, index, knobsPerPage, pages);
}

void Zarn_AudioMan::mapPage(
    NksPage kind, int32_t index, int32_t knobsPerPage, KT_ControllerPageList& pages)
{
    if (getPluginID() != kPluginID || index < 0 || index > 1)
        return;
    PageTools t(*this, index + 1);
    for (const PageRows& rows : pagesOf(kind, t)) {
        Page page(withSlot(rows.name, t.slot()), knobsPerPage);
        for (const PagePart& part : rows.parts)
            t.addPart(page, part);
        checkKnobCount(kind, page.getParameterCount(), knobsPerPage);
        pages.push_back(page);
    }
}
