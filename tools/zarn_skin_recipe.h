#pragma once
// The recipe of the shipped skin: which parameter sits where, under which label, on which kind of
// control, and the look every control shares. zarn-skin-gen lays it out (zarn_skin_gen.cpp); a
// change of parameters or look is an edit here.
//
// The editor is a header strip, bands of titled panels (groups) and the keyboard strip along the
// bottom. A group holds sections side by side; a section holds rows of controls, left to right.
// A control names a parameter of the section's module ("Freq") or of another ("OSC:Vol1"), a
// short label, and the kind of control when the parameter's type does not decide it well (the
// type decides: a knob for a continuous value, an on/off button for a 0/1 switch, a display for
// a choice or a modulation source, a meter for a meter). An effect slot is a section whose lower
// part is a pane with one layer per effect, switched by the slot's effect selector.
//
// Modulation routings show as patch cables: every modulation-source selector (a choice of
// sources) has a target plug beside its display, and the panel named by `kWireSources` ends in a
// row of source plugs, one for each source the selectors name, in the order and groups of the
// instrument's source menu. A cable from a source plug to a target plug selects that source.
//
// zarn-skin-gen refuses a recipe that leaves an automatable parameter without a control or names
// a parameter the instrument does not have, so the recipe and the instrument stay in step.

#include <cstdint>
#include <initializer_list>

namespace ZarnSkin {

enum class Kind : uint8_t {
    kAuto, ///< by the parameter's type
    kKnob,
    kButton,
    kDisplay,
    kMeter, ///< a level bar
    kLight, ///< a small meter: a lamp
    kXY, ///< a pad: the parameter across, `vertical` up (both keep their own controls too)
    kSwitch, ///< a rotary switch: a knob that stops at each of a few numbered steps
};

/** One control: parameter ("Name" of the section's module or "Module:Name"), label, kind. */
struct Control {
    const char* parameter;
    const char* label;
    Kind kind = Kind::kAuto;
    /** A pad's second parameter (up), of the same module. */
    const char* vertical = nullptr;
};

using Row = std::initializer_list<Control>;

/** A section: a title over rows of controls of one module (a "%d" in names stands for the
 *  effect slot of an effect section). */
struct Section {
    const char* module;
    const char* title;
    std::initializer_list<Row> rows;
    /** Not 0: an effect slot; its rows come first, then a pane with one layer per effect. */
    int32_t effectSlot = 0;
    /** Under the section before it (same column) instead of beside it. */
    bool below = false;
};

/** A titled panel of sections side by side, in a band of panels across the editor. */
struct Group {
    const char* name; ///< the panel's control name
    const char* title;
    int32_t band;
    std::initializer_list<Section> sections;
};

// ---- the look ------------------------------------------------------------------------------

/** Colours (0xRRGGBBAA) the skin defines by name. */
struct NamedColour {
    const char* name;
    uint32_t rgba;
};
constexpr NamedColour kColours[] = {
    { "zBackdrop", 0x1B1E24FFu }, // the editor behind the panels
    { "zHeader", 0x14161BFFu }, // the header strip and the keyboard strip
    { "zPanel", 0x2A2F38FFu }, // a group's panel
    { "zPanelRim", 0x3E4552FFu }, // its border and the rules between its columns
    { "zInset", 0x22262DFFu }, // an effect slot's screen
    { "zInsetRim", 0x363C48FFu }, // its border
    { "zTitle", 0xE08A2CFFu }, // panel titles: the knob arc's orange
    { "zSection", 0xA9B2C0FFu }, // section titles
    { "zLabel", 0xC8CDD6FFu }, // control labels
    { "zBrand", 0xF2F2F2FFu }, // the product name
    { "zButtonText", 0xC0C0C0FFu }, // light text on the dark off state
    { "zButtonLitText", 0x202020FFu }, // dark text on the lit on state
    { "zPlugRing", 0x0E1014FFu }, // a plug's socket
    { "zPlugInner", 0x7D8696FFu }, // its rim
    { "zPlugOuter", 0x3E4552FFu }, // a target plug's outer rim
    { "zPuck", 0xE08A2CFFu }, // an XY pad's point: the knob arc's orange
    // The cables' colours, as the plugs name them (the editor's own six are replaced): new
    // cables take them in turn, so neighbours differ in hue.
    { "WireC1", 0xE04B3FFFu }, // red
    { "WireC2", 0xE8C232FFu }, // yellow
    { "WireC3", 0x52C266FFu }, // green
    { "WireC4", 0x4A90E8FFu }, // blue
    { "WireC5", 0xE060B0FFu }, // magenta
    { "WireC6", 0x40C8D0FFu }, // cyan
};

struct Look {
    // Sizes (view units at 100 %).
    float knob = 28.f;
    float buttonWidth = 28.f;
    float buttonHeight = 14.f;
    float displayHeight = 14.f;
    float displayMinWidth = 48.f;
    float displayPadding = 18.f; ///< room beside a display's longest value text
    float meterWidth = 80.f;
    float meterHeight = 10.f;
    float light = 10.f;
    float plug = 14.f; ///< a patch-cable plug, source or target
    float plugGap = 3.f; ///< between a target plug and its selector's display
    float sourcePitch = 8.f; ///< the least room between two source plugs' labels
    float sourceGroupGap = 24.f; ///< between the groups of the source menu in the plugs' row
    float lightCell = 20.f; ///< a lamp's cell: lamps sit close
    float labelHeight = 12.f;
    float labelGap = 1.f; ///< between a control and its label
    float labelFont = 9.f;
    float cellGap = 6.f; ///< between controls of a row
    float cellMinWidth = 34.f;
    float rowGap = 8.f;
    float sectionGap = 16.f;
    float sectionTitleHeight = 14.f;
    float sectionTitleFont = 9.f;
    float groupPadding = 10.f;
    float groupTitleHeight = 18.f;
    float groupTitleFont = 11.f;
    float groupRadius = 7.f;
    float insetRadius = 5.f;
    float bandGap = 8.f;
    float margin = 8.f;
    float headerHeight = 38.f;
    float brandFont = 18.f;
    float xyPad = 44.f; ///< an XY pad's side
    float infoFont = 9.f; ///< the info line's small texts (the preset's name is 2.4 times that)
    float patchNameWidth = 280.f;
    float switchSize = 16.f;
    float keyboardHeight = 100.f; ///< its width follows the picture's proportions
    float pageWordFont = 10.f; ///< the words beside the pages' buttons
    float presetSideWidth = 240.f; ///< the preset page's right column
    float presetTreeWidth = 360.f; ///< the most the folder tree takes (its counts stay near)
    float tableHeaderOffset = 20.f; ///< a table's first row below its column titles
    float tableRowPitch
        = 18.5f; ///< a table row's pitch at the tables' font (device rounding included)
    float saveButtonWidth = 90.f;
    float saveButtonHeight = 20.f;
};
constexpr Look kLook {};

// ---- the header and the keyboard strip ------------------------------------------------------

/** The header strip, left to right after the product's name; the size switch ends it. */
constexpr Section kHeader = { "main", "",
    { { { "CcOp", "Output" }, { "PCore:outVU", "Level", Kind::kMeter },
        { "PCore:outPeak", "Peak", Kind::kMeter }, { "Out:Clip", "Clip", Kind::kLight },
        { "PCore:MidiLed", "MIDI", Kind::kLight }, { "PCore:CPU", "CPU", Kind::kMeter },
        { "RnDm", "Random" }, { "RnDmB", "Randomize" } } } };

/** The word beside the size switch (it opens the editor's size and look menu). */
constexpr const char* kSwitchWord = "Size";

/** Left of the keys: the wheels as the instrument sees them. */
constexpr Section kWheels = { "VCC", "", { { { "rPW", "Pitch" }, { "rMW", "Mod" } } } };
/** Right of the keys: which voices sound. */
constexpr Section kVoiceLights = { "OPT", "Voices",
    { { { "V1Led", "1", Kind::kLight }, { "V2Led", "2", Kind::kLight },
          { "V3Led", "3", Kind::kLight }, { "V4Led", "4", Kind::kLight },
          { "V5Led", "5", Kind::kLight }, { "V6Led", "6", Kind::kLight },
          { "V7Led", "7", Kind::kLight }, { "V8Led", "8", Kind::kLight } },
        { { "V9Led", "9", Kind::kLight }, { "V10Led", "10", Kind::kLight },
            { "V11Led", "11", Kind::kLight }, { "V12Led", "12", Kind::kLight },
            { "V13Led", "13", Kind::kLight }, { "V14Led", "14", Kind::kLight },
            { "V15Led", "15", Kind::kLight }, { "V16Led", "16", Kind::kLight } } } };
/** Right of the lamps: what the instrument plays, as a trace that glows as it fades, with the
 *  scope's own knobs beside it. The graph reads the trace (the first 512 bytes of the plot: the
 *  column averages) and redraws while the update meter moves. */
struct ScopeView {
    const char* title;
    const char* trace; ///< the graph's "Oscilloscope" port
    const char* update; ///< its "DoUpdate" port
    float width;
    float height;
    const char* background;
    const char* frame;
    const char* line;
};
constexpr ScopeView kScopeView
    = { "Scope", "Scope1:Plot", "Scope1:upd", 168.f, 82.f, "zInset", "zInsetRim", "zTitle" };
/** The scope's knobs, one above the other right of the trace. */
constexpr Section kScopeKnobs = { "Scope1", "", { { { "frq", "Freq" } }, { { "scl", "Scale" } } } };
/** The keyboard's ports: the key, the velocity (0 releases), the keys the engine holds. */
struct PortBinding {
    int32_t port;
    const char* parameter;
};
constexpr PortBinding kKeyboardPorts[]
    = { { 2, "VCC:RNote" }, { 3, "VCC:RVel" }, { 4, "VCC:KeyP" } };
/** The keyboard's pictures by graphic slot: the keys at rest, the plain white key, then each
 *  pitch class pressed, C to B. The keyboard has its picture's proportions. */
struct SlotPicture {
    int32_t slot;
    const char* graphic;
};
constexpr SlotPicture kKeyboardPictures[] = { { 0, "KeyboardBackground" }, { 3, "key_wp" },
    { 4, "key_cp" }, { 5, "key_csp" }, { 6, "key_dp" }, { 7, "key_dsp" }, { 8, "key_ep" },
    { 9, "key_fp" }, { 10, "key_fsp" }, { 11, "key_gp" }, { 12, "key_gsp" }, { 13, "key_ap" },
    { 14, "key_asp" }, { 15, "key_hp" } };

// ---- pages over the panels -----------------------------------------------------------------

/** A page over the panels while its header button is lit. The button is bound to no
 *  parameter: it shows and hides its page itself, so loading a preset never closes a page. */
struct Page {
    const char* name; ///< the page's control name
    const char* type; ///< its control type
    const char* title;
    const char* word; ///< the word beside its button in the header
};
/** The preset library: the folder tree, the folder's presets, the save button. */
constexpr Page kPresetPage = { "PresetPage", "RoundedPane", "PRESETS", "Presets" };
/** MIDI learn: a clear pane over the panels (a click on a control arms learning for it, the
 *  controls show their learn marks) with a box that can be dragged aside, holding the learned
 *  controllers and the patch's modulation routings. The learn pane and its table go by the
 *  names the editor's messages address. */
constexpr Page kMidiPage = { "MidiLearnPane", "MidiLearnPane", "MIDI LEARN", "MIDI" };
constexpr const char* kMidiAssignTable = "MidiAssignMenu";
/** The preset list's module (the instrument's own list). */
constexpr const char* kPresetModule = "Presets";
/** The MIDI page's instruction above the controller table. */
constexpr const char* kMidiHint = "Click a control, then move a controller";

// ---- patch cables -------------------------------------------------------------------------

/** The panel whose bottom holds the row of source plugs. */
constexpr const char* kWireSources = "Modulation";
/** The row's title, at its left. */
constexpr const char* kWireSourcesTitle = "Sources";
/** The instrument's custom menu whose order and groups (separated by "-") the source plugs
 *  follow; a source the menu does not list goes at the end. */
constexpr const char* kWireSourceMenu = "ModulationMenu";

// ---- the panels ----------------------------------------------------------------------------

constexpr Group kGroups[] = {
    { "Oscillators", "OSCILLATORS", 1,
        {
            { "OSC", "Model",
                { { { "Model", "Model" }, { "triSp", "Shaping" } },
                    { { "Drift", "Drift" }, { "DNoAlia", "Anti-alias" } } } },
            { "OSC", "Wave",
                { { { "PW", "Width" }, { "PWShp", "Pulse" }, { "SawShp", "Saw" } },
                    { { "FM", "FM" }, { "RMPwm", "Ring" }, { "SubShp", "Sub" } } },
                0, true },
            { "OSC", "Osc 1",
                { { { "Tune1", "Tune" }, { "Shape1", "Shape" }, { "Wave1", "Eco" } },
                    { { "DgtlTp1", "Digital" }, { "DgtlSp2", "Dig Ctl" } },
                    { { "Tri1", "Tri" }, { "Saw1", "Saw" }, { "PWM1", "PWM" } },
                    { { "Noise1", "Noise" }, { "TM1On", "TuneM" }, { "SM1On", "ShpM" } } } },
            { "OSC", "Osc 2",
                { { { "Tune2", "Tune" }, { "Shape2", "Shape" }, { "Wave2", "Eco" } },
                    { { "DgtlTp2", "Digital" }, { "DgtlSp3", "Ctl 1" }, { "DgtlSp4", "Ctl 2" } },
                    { { "Sin2", "Sine" }, { "Tri2", "Tri" }, { "Saw2", "Saw" },
                        { "PW2", "Pulse" } },
                    { { "PWM2", "PWM" }, { "Sync2", "Sync" }, { "TM2On", "TuneM" },
                        { "SM2On", "ShpM" } } } },
            { "OSC", "Osc 3",
                { { { "Tune3", "Tune" }, { "Shape3", "Shape" } }, { { "Sync3", "Sync" } },
                    { { "TM3On", "TuneM" }, { "SM3On", "ShpM" } } } },
            { "OSC", "Modulation",
                { { { "TM1Src", "Tune 1" }, { "TM1Dpt", "Depth" }, { "TM2Src", "Tune 2" },
                      { "TM2Dpt", "Depth" } },
                    { { "PWMSrc", "PWM" }, { "PWMDpt", "Depth" }, { "Sh1Src", "Shape" },
                        { "Sh1Dpt", "Depth" } },
                    { { "FmSrc", "FM" }, { "FmDpt", "Depth" }, { "VtoD", "Vibrato" } },
                    { { "TMmode", "Tune mod routing" } } } },
        } },
    { "Mixer", "MIXER", 1,
        {
            { "OSC", "Mix",
                { { { "Vol1", "Osc 1" }, { "Vol2", "Osc 2" }, { "Vol3", "Osc 3" } },
                    { { "OscMix", "1 <> 2" }, { "Noise", "Noise" },
                        { "NoiseC", "Colour", Kind::kDisplay } },
                    { { "NoisSrc", "Noise Mod" }, { "NoisDpt", "Depth" } } } },
            { "VCA1", "Amp",
                { { { "Vol", "Volume" }, { "Pan", "Pan" }, { "Offset", "Offset" } },
                    { { "VCA", "VCA", Kind::kDisplay }, { "Mode", "Mode" } },
                    { { "ModSrc", "Amp Mod" }, { "ModDpt", "Depth" } },
                    { { "PanSrc", "Pan Mod" }, { "PanDpt", "Depth" } } } },
        } },
    { "Filters", "FILTERS", 1,
        {
            { "HPF", "High-pass",
                { { { "Model", "Model" }, { "PFreq", "Post" } },
                    { { "Freq", "Cutoff" }, { "Res", "Reso" }, { "KeyScl", "Key" } },
                    { { "FMSrc", "Mod" }, { "FMDpt", "Depth" } }, { { "Rev", "Revision" } } } },
            { "VCF1", "Low-pass",
                { { { "Model", "Model" }, { "LMode", "Slope" }, { "LColor", "Colour" } },
                    { { "Freq", "Cutoff" }, { "Res", "Reso" }, { "KeyScl", "Key" },
                        { "FFM", "Filter FM" } },
                    { { "Fback", "Feedback" }, { "ShpMix", "Shape" }, { "SvfMode", "SVF" },
                        { "SkRev", "Revision" } },
                    { { "BpFenw", "Bandpass" }, { "Freq", "Cutoff / Reso", Kind::kXY, "Res" } } } },
        } },
    { "Envelopes", "ENVELOPES", 2,
        {
            { "ENV1", "Env 1 (amp)",
                { { { "Atk", "Attack" }, { "Dec", "Decay" }, { "Sus", "Sustain" },
                      { "Rel", "Release" } },
                    { { "Vel", "Velocity" }, { "KeyFlw", "Key" }, { "Quant", "Quantise" },
                        { "Crve", "Curve" } },
                    { { "Model", "Model" }, { "Trig", "Trigger" }, { "RelOn", "Release" } } } },
            { "ENV2", "Env 2 (mod)",
                { { { "Atk", "Attack" }, { "Dec", "Decay" }, { "Sus", "Sustain" },
                      { "Rel", "Release" } },
                    { { "Vel", "Velocity" }, { "KeyFlw", "Key" }, { "Quant", "Quantise" },
                        { "Crve", "Curve" } },
                    { { "Model", "Model" }, { "Trig", "Trigger" }, { "RelOn", "Release" } } } },
        } },
    { "Modulation", "LFOS AND MODULATION", 2,
        {
            { "LFO1", "LFO 1",
                { { { "Rate", "Rate" }, { "Phse", "Phase" }, { "Dly", "Delay" },
                      { "VMet", "Out", Kind::kLight } },
                    { { "Wave", "Wave" }, { "Sync", "Sync" }, { "Trig", "Restart" },
                        { "Polar", "Polarity" } },
                    { { "FMS1", "Rate Mod" }, { "FMD1", "Depth" }, { "DMS1", "Amount Mod" },
                        { "DMD1", "Depth" } } } },
            { "LFO2", "LFO 2",
                { { { "Rate", "Rate" }, { "Phse", "Phase" }, { "Dly", "Delay" },
                      { "VMet", "Out", Kind::kLight } },
                    { { "Wave", "Wave" }, { "Sync", "Sync" }, { "Trig", "Restart" },
                        { "Polar", "Polarity" } },
                    { { "FMS1", "Rate Mod" }, { "FMD1", "Depth" }, { "DMS1", "Amount Mod" },
                        { "DMD1", "Depth" } } } },
            { "MOD", "Modifiers",
                { { { "Quant", "Steps" }, { "Slew", "Slew" } },
                    { { "RSrc", "Rectify" }, { "ISrc", "Invert" }, { "QSrc", "Quantise" },
                        { "LSrc", "Lag" } },
                    { { "A1Src", "Add 1" }, { "A2Src", "Add 2" }, { "M1Src", "Multiply 1" },
                        { "M2Src", "Multiply 2" } } } },
            { "VCF1", "Filter modulation",
                { { { "FMSrc", "Freq 1" }, { "FMDpt", "Depth" }, { "FM2Src", "Freq 2" },
                      { "FM2Dpt", "Depth" } },
                    { { "ResSrc", "Reso" }, { "ResDpt", "Depth" }, { "FfmSrc", "Filter FM" },
                        { "FfmDpt", "Depth" } },
                    { { "FbSrc", "Feedback" }, { "FbDpt", "Depth" }, { "SMSrc", "Shape" },
                        { "SMDpt", "Depth" } } } },
        } },
    { "Effects", "EFFECTS", 3,
        {
            { "FX1", "Effect 1", { { { "main:#FX%d", "Active" }, { "Module", "Effect" } } }, 1 },
            { "FX2", "Effect 2", { { { "main:#FX%d", "Active" }, { "Module", "Effect" } } }, 2 },
        } },
    { "Global", "VOICES AND GLOBAL", 3,
        {
            { "VCC", "Voices",
                { { { "Voices", "Voices" }, { "Mode", "Mode" }, { "Voicing", "Stack" },
                      { "Prior", "Priority" } },
                    { { "Porta", "Glide" }, { "Porta2", "Glide 2" }, { "PRange", "Range" },
                        { "PortaM", "Glide", Kind::kDisplay } },
                    { { "Trsp", "Transpose" }, { "FTun", "Fine" }, { "PB", "Bend Up" },
                        { "PBD", "Bend Down" } },
                    { { "MTunS", "Tuning" }, { "MuCore", "Multicore" }, { "ContEn", "Cont Env" },
                        { "Drft", "Drift" } } } },
            { "VCC", "Stack tuning",
                { { { "Vc1", "1" }, { "Vc2", "2" }, { "Vc3", "3" }, { "Vc4", "4" } },
                    { { "Vc5", "5" }, { "Vc6", "6" }, { "Vc7", "7" }, { "Vc8", "8" } } } },
            { "OPT", "Voice modulation",
                { { { "V1Mod", "1" }, { "V2Mod", "2" }, { "V3Mod", "3" }, { "V4Mod", "4" } },
                    { { "V5Mod", "5" }, { "V6Mod", "6" }, { "V7Mod", "7" }, { "V8Mod", "8" } } },
                0, true },
            { "OPT", "Analogue spread",
                { { { "TSlop", "Tune" }, { "CSlop", "Cutoff" }, { "GSlop", "Glide" },
                      { "PSlop", "Width" }, { "ESlop", "Env" } },
                    { { "RndC", "Cutoff" }, { "RndG", "Glide" }, { "RndP", "Width" },
                        { "RndE", "Env" } } } },
            { "CLK", "Clock",
                { { { "Mult", "Multiply" }, { "Swing", "Swing" }, { "Base", "Base" },
                    { "Strict", "Strict" } } },
                0, true },
            { "ARP", "Arpeggiator",
                { { { "OnOff", "Active" }, { "Dir", "Direction" },
                      { "Oct", "Octaves", Kind::kSwitch } },
                    { { "CDiv", "Multiply" }, { "Rstrt", "Restart" }, { "Order", "Order" } },
                    { { "MOct", "Octave", Kind::kMeter }, { "MBeat", "Beat", Kind::kLight },
                        { "MReset", "Reset", Kind::kLight } } } },
            { "OPT", "Setup",
                { { { "Acc", "Quality" }, { "OffAcc", "Offline" } },
                    { { "TransM", "Transients" }, { "PCore:LED", "LED" } },
                    { { "PCore:CtrlA", "Control A" }, { "PCore:CtrlB", "Control B" } },
                    { { "PCore:ChLay", "Channels" }, { "PCore:SurrO", "Surround" } } } },
        } },
};

/** An effect slot's layers: the effects its selector names, in the selector's order; "%d" is
 *  the slot. Each layer's module must be the one the selector's value text names. */
constexpr Section kEffectLayers[] = {
    { "Chrs%d", "Chorus",
        { { { "Type", "Type" }, { "Rate", "Rate" }, { "Depth", "Depth" }, { "Wet", "Wet" } } } },
    { "Phase%d", "Phaser",
        { { { "Type", "Type" }, { "Rate", "Rate" }, { "Depth", "Depth" }, { "Center", "Center" },
              { "FB", "Feedback" } },
            { { "Stereo", "Stereo" }, { "Phase", "Phase" }, { "Sync", "Sync" },
                { "Wet", "Wet" } } } },
    { "Plate%d", "Plate",
        { { { "Pre", "Pre-delay" }, { "Size", "Size" }, { "Decay", "Decay" }, { "Damp", "Damp" } },
            { { "Diff", "Diffusion" }, { "Dry", "Dry" }, { "Wet", "Wet" } } } },
    { "Delay%d", "Delay",
        { { { "LDel", "Left" }, { "CDel", "Centre" }, { "RDel", "Right" }, { "FeedB", "Feedback" },
              { "Wow", "Wow" } },
            { { "SVol", "Sides" }, { "CVol", "Centre" }, { "HP", "Low Cut" }, { "LP", "High Cut" },
                { "Dry", "Dry" } } } },
    { "Rtary%d", "Rotary",
        { { { "Mode", "Mode" }, { "Slow", "Slow" }, { "Fast", "Fast" }, { "RTime", "Rise" },
              { "Cont", "Control" } },
            { { "Drive", "Drive" }, { "Bal", "Balance" }, { "Stereo", "Stereo" }, { "Mix", "Mix" },
                { "Out", "Out" } } } },
};

} // namespace ZarnSkin
