#include "KT_Files/NKS/NKS_Vocabularies.h"

#include <iterator>

namespace {

constexpr const char* kInstrumentModes[] = { "Additive", "Arpeggiated", "Chord", "Dry", "FM",
    "Glide/Pitch Mod", "Granular", "Long Release", "Long/Evolving", "Monophonic", "Percussive",
    "Physical Model", "Processed", "Sample-based", "Sequence/Loop", "Slow Attack", "Surround",
    "Synthetic", "Tempo-synced" };

constexpr const char* kEffectModes[] = { "Bass", "Drums", "Guitar", "Keys", "Mastering", "Mixbus",
    "Piano", "Pads", "Plucks", "Special FX", "Strings", "Synth", "Vocal" };

constexpr NKS_TypeRow kInstrumentTypes[] = {
    { "Bass", "" },
    { "Bass", "Analog Bass" },
    { "Bass", "Bass Line" },
    { "Bass", "Digital Bass" },
    { "Bass", "Distorted Bass" },
    { "Bass", "Fingered Bass" },
    { "Bass", "Fretless Bass" },
    { "Bass", "Picked Bass" },
    { "Bass", "Slapped Bass" },
    { "Bass", "Sub Bass" },
    { "Bass", "Upright Bass" },
    { "Bowed Strings", "" },
    { "Bowed Strings", "Cello" },
    { "Bowed Strings", "Double Bass" },
    { "Bowed Strings", "String Ensemble" },
    { "Bowed Strings", "Synth Strings" },
    { "Bowed Strings", "Viola" },
    { "Bowed Strings", "Violin" },
    { "Brass", "Brass Ensemble" },
    { "Brass", "French Horn" },
    { "Brass", "Synthetic Brass" },
    { "Brass", "Trombone" },
    { "Brass", "Trumpet" },
    { "Brass", "Tuba" },
    { "Drums", "" },
    { "Drums", "Acoustic Drum Kit" },
    { "Drums", "Analog Drum Kit" },
    { "Drums", "Closed Hihat" },
    { "Drums", "Cymbal" },
    { "Drums", "Digital Drum Kit" },
    { "Drums", "Drum Pattern" },
    { "Drums", "Kick Drum" },
    { "Drums", "Open Hihat" },
    { "Drums", "Ride" },
    { "Drums", "Sliced Drum Loop" },
    { "Drums", "Snare Drum" },
    { "Drums", "Tom" },
    { "Drums", "Urban Drum Kit" },
    { "Drums", "Vinyl Drum Kit" },
    { "Flute", "" },
    { "Flute", "Airy Flute" },
    { "Flute", "Concert Flute" },
    { "Flute", "Didgeridoo" },
    { "Flute", "Pan Pipe" },
    { "Flute", "Synthetic Flute" },
    { "Flute", "Whistle" },
    { "Guitar", "" },
    { "Guitar", "Classical Guitar" },
    { "Guitar", "Clean E-Guitar" },
    { "Guitar", "Digital Guitar" },
    { "Guitar", "Distorted E-Guitar" },
    { "Guitar", "Jazz Guitar" },
    { "Mallet Instruments", "" },
    { "Mallet Instruments", "Bell" },
    { "Mallet Instruments", "Celesta" },
    { "Mallet Instruments", "Chime" },
    { "Mallet Instruments", "Glockenspiel" },
    { "Mallet Instruments", "Gong" },
    { "Mallet Instruments", "Marimba" },
    { "Mallet Instruments", "Other Mallet" },
    { "Mallet Instruments", "Vibraphone" },
    { "Mallet Instruments", "Xylophone" },
    { "Multitrack", "" },
    { "Multitrack", "Ambient/Electronica" },
    { "Multitrack", "Avantgarde" },
    { "Multitrack", "Dance/Trance" },
    { "Multitrack", "Drum&Bass/Breaks" },
    { "Multitrack", "Ethnic/World" },
    { "Multitrack", "Film Music" },
    { "Multitrack", "Folk/Country" },
    { "Multitrack", "Funk/Soul" },
    { "Multitrack", "HipHop/Downbeat" },
    { "Multitrack", "House" },
    { "Multitrack", "Industrial" },
    { "Multitrack", "Jazz" },
    { "Multitrack", "Latin/Afro-Cuban" },
    { "Multitrack", "Orchestral/Classical" },
    { "Multitrack", "Pop" },
    { "Multitrack", "Reggae/Dub" },
    { "Multitrack", "Rock" },
    { "Multitrack", "Techno/Electro" },
    { "Organ", "" },
    { "Organ", "Accordion" },
    { "Organ", "Digital Organ" },
    { "Organ", "Electric Organ" },
    { "Organ", "Other Organ" },
    { "Organ", "Pipe Organ" },
    { "Organ", "Reed Organ" },
    { "Percussion", "" },
    { "Percussion", "Acoustic Perc Kit" },
    { "Percussion", "Bong" },
    { "Percussion", "Clap" },
    { "Percussion", "Conga" },
    { "Percussion", "Cowbell" },
    { "Percussion", "Other Percussion" },
    { "Percussion", "Percussion Loop" },
    { "Percussion", "Shaker" },
    { "Percussion", "Small Metal" },
    { "Percussion", "Synthetic Perc Kit" },
    { "Percussion", "Timpani" },
    { "Percussion", "Wooden" },
    { "Piano/Keys", "" },
    { "Piano/Keys", "Clavinet" },
    { "Piano/Keys", "Digital Piano" },
    { "Piano/Keys", "Electric Piano" },
    { "Piano/Keys", "Grand Piano" },
    { "Piano/Keys", "Harpsichord" },
    { "Piano/Keys", "Other Piano/Keys" },
    { "Piano/Keys", "Upright Piano" },
    { "Plucked Strings", "" },
    { "Plucked Strings", "Banjo" },
    { "Plucked Strings", "Harp" },
    { "Plucked Strings", "koto" },
    { "Plucked Strings", "Mandolin" },
    { "Plucked Strings", "Other Plucked Strings" },
    { "Plucked Strings", "Sitar" },
    { "Reed Instruments", "" },
    { "Reed Instruments", "Bag Pipe" },
    { "Reed Instruments", "Bassoon" },
    { "Reed Instruments", "Clarinet" },
    { "Reed Instruments", "Harmonica" },
    { "Reed Instruments", "Melodica" },
    { "Reed Instruments", "Oboe" },
    { "Reed Instruments", "Saxophone" },
    { "Reed Instruments", "Saxophone" },
    { "Reed Instruments", "Synthetic Reed" },
    { "Reed Instruments", "WindEnsemble" },
    { "Sound Effects", "" },
    { "Sound Effects", "Big & Bad" },
    { "Sound Effects", "Machines" },
    { "Sound Effects", "Metal" },
    { "Sound Effects", "Nature" },
    { "Sound Effects", "Noise" },
    { "Sound Effects", "Orchestra" },
    { "Sound Effects", "Other FX" },
    { "Sound Effects", "Shots" },
    { "Sound Effects", "Vinyl" },
    { "Sound Effects", "Water" },
    { "Soundscapes", "" },
    { "Soundscapes", "Ambivalent" },
    { "Soundscapes", "Destructive" },
    { "Soundscapes", "Gloomy" },
    { "Soundscapes", "Heavenly" },
    { "Soundscapes", "Hypnotizing" },
    { "Soundscapes", "Insanity" },
    { "Soundscapes", "Peaceful" },
    { "Soundscapes", "Wind & Noise" },
    { "Synth Lead", "" },
    { "Synth Lead", "Classic Mono Lead" },
    { "Synth Lead", "Classic Poly Lead" },
    { "Synth Lead", "Dirty Lead" },
    { "Synth Lead", "Huge Lead" },
    { "Synth Lead", "Other Lead" },
    { "Synth Lead", "Soft Lead" },
    { "Synth Lead", "Sync Lead" },
    { "Synth Lead", "Vox Lead" },
    { "Synth Misc", "" },
    { "Synth Misc", "Classic Synth" },
    { "Synth Misc", "FX Synth" },
    { "Synth Misc", "Melodic Sequences" },
    { "Synth Misc", "Other Sequences" },
    { "Synth Misc", "Sweeps & Swells" },
    { "Synth Misc", "Stabs & Hits" },
    { "Synth Misc", "Percussive Synth" },
    { "Synth Pad", "" },
    { "Synth Pad", "Airy Pad" },
    { "Synth Pad", "Basic Pad" },
    { "Synth Pad", "Bright Pad" },
    { "Synth Pad", "Chime Pad" },
    { "Synth Pad", "Chord Pad" },
    { "Synth Pad", "Deep Pad" },
    { "Synth Pad", "Dirty Pad" },
    { "Synth Pad", "Evolving Pad" },
    { "Synth Pad", "Layered Pad" },
    { "Synth Pad", "Other Pad" },
    { "Vocal", "" },
    { "Vocal", "Female Choir" },
    { "Vocal", "Male Choir" },
    { "Vocal", "Mixed Choir" },
    { "Vocal", "Solo Voice" },
    { "Vocal", "Synth Choir" },
    { "Vocal", "Vocoded" },
};

constexpr NKS_TypeRow kEffectTypes[] = {
    { "Amps & Cabinets", "" },
    { "Amps & Cabinets", "Bass" },
    { "Amps & Cabinets", "Clean" },
    { "Amps & Cabinets", "Crunch" },
    { "Amps & Cabinets", "High Gain" },
    { "Amps & Cabinets", "Multi FX" },
    { "Audio Repair", "" },
    { "Audio Repair", "Clicks & Pops" },
    { "Audio Repair", "Noise Reduction" },
    { "Audio Repair", "Post-Production" },
    { "Audio Repair", "Removal" },
    { "Audio Repair", "Restoration" },
    { "Character", "" },
    { "Character", "Enhancer" },
    { "Character", "Exciter" },
    { "Character", "Sub-Bass" },
    { "Character", "Tape" },
    { "Character", "Vinyl" },
    { "Delay", "" },
    { "Delay", "Analog" },
    { "Delay", "Creative" },
    { "Delay", "Digital" },
    { "Delay", "Modulated" },
    { "Delay", "Multi-Tap" },
    { "Delay", "Tape" },
    { "Distortion", "" },
    { "Distortion", "Bitcrusher" },
    { "Distortion", "Distortion" },
    { "Distortion", "Feedback" },
    { "Distortion", "Fuzz" },
    { "Distortion", "Multiband" },
    { "Distortion", "Overdrive" },
    { "Distortion", "Tube" },
    { "Distortion", "Saturation" },
    { "Distortion", "Speaker" },
    { "Distortion", "Waveshaper" },
    { "Dynamics", "" },
    { "Dynamics", "Compressor" },
    { "Dynamics", "De-Esser" },
    { "Dynamics", "Expander" },
    { "Dynamics", "Gate" },
    { "Dynamics", "Levelling" },
    { "Dynamics", "Limiter" },
    { "Dynamics", "Multiband" },
    { "Dynamics", "Transient Shaper" },
    { "EQ", "" },
    { "EQ", "Classic" },
    { "EQ", "Dynamic" },
    { "EQ", "Graphic" },
    { "EQ", "Linear Phase" },
    { "EQ", "Modern" },
    { "EQ", "Tilt" },
    { "Filter", "" },
    { "Filter", "Modulated" },
    { "Filter", "Bandpass" },
    { "Filter", "Comb" },
    { "Filter", "Envelope" },
    { "Filter", "Filterbank" },
    { "Filter", "Formant" },
    { "Filter", "High-Pass" },
    { "Filter", "Low-Pass" },
    { "Filter", "Multimode" },
    { "Filter", "Notch" },
    { "Filter", "Wah-Wah" },
    { "Mix Chain", "" },
    { "Mix Chain", "Channel Strip" },
    { "Mix Chain", "Mastering" },
    { "Mix Chain", "Mixing" },
    { "Modulation", "" },
    { "Modulation", "AM" },
    { "Modulation", "Chorus" },
    { "Modulation", "Doubler" },
    { "Modulation", "Flanger" },
    { "Modulation", "FM" },
    { "Modulation", "Frequency Shift" },
    { "Modulation", "Panner" },
    { "Modulation", "Phaser" },
    { "Modulation", "Ring Mod" },
    { "Modulation", "Rotator" },
    { "Modulation", "Tremolo" },
    { "Multi FX", "" },
    { "Multi FX", "Clean" },
    { "Multi FX", "Colored" },
    { "Multi FX", "Complex" },
    { "Multi FX", "Creative" },
    { "Multi FX", "Dissonant" },
    { "Multi FX", "Distorted" },
    { "Multi FX", "Evolving" },
    { "Multi FX", "Mash-Up" },
    { "Multi FX", "Mixing" },
    { "Multi FX", "Modulated" },
    { "Multi FX", "Pitched" },
    { "Multi FX", "Plucks" },
    { "Multi FX", "Re-Sample" },
    { "Multi FX", "Rhythmic" },
    { "Multi FX", "Spacious" },
    { "Multi FX", "Special FX" },
    { "Pitch", "" },
    { "Pitch", "Doubler" },
    { "Pitch", "Granular" },
    { "Pitch", "Harmonizer" },
    { "Pitch", "Micro Shift" },
    { "Pitch", "Pitch Correction" },
    { "Pitch", "Pitch Shift" },
    { "Pitch", "Resonator" },
    { "Pitch", "Vocoder" },
    { "Reverb", "" },
    { "Reverb", "Ambience" },
    { "Reverb", "Chamber" },
    { "Reverb", "Creative" },
    { "Reverb", "Gated" },
    { "Reverb", "Hall" },
    { "Reverb", "Plates" },
    { "Reverb", "Post-Production" },
    { "Reverb", "Room" },
    { "Reverb", "Spring" },
    { "Reverb", "Studio" },
    { "Specialized", "" },
    { "Specialized Resample", "Resample" },
    { "Specialized", "Spectral" },
    { "Specialized", "Timestretch" },
    { "Surround", "" },
    { "Utilities", "" },
    { "Utilities", "Analysis & Metering" },
    { "Utilities", "Gain" },
    { "Utilities", "Imaging" },
    { "Utilities", "Modulator" },
    { "Utilities", "Phase Correction" },
    { "Utilities", "Signal Generator" },
    { "Utilities", "Tuner" },
};

static_assert(std::size(kInstrumentModes) == 19);
static_assert(std::size(kEffectModes) == 13);
static_assert(std::size(kInstrumentTypes) == 182);
static_assert(std::size(kEffectTypes) == 130);

template <size_t N>
bool hasType(const NKS_TypeRow (&rows)[N], const std::string& type, const std::string& subType)
{
    for (const NKS_TypeRow& row : rows)
        if (type == row.type && subType == row.subType)
            return true;
    return false;
}

template <size_t N> bool hasMode(const char* const (&modes)[N], const std::string& mode)
{
    for (const char* entry : modes)
        if (mode == entry)
            return true;
    return false;
}

} // namespace

namespace NKS_Vocabularies {

size_t instrumentModeCount()
{
    return std::size(kInstrumentModes);
}
size_t effectModeCount()
{
    return std::size(kEffectModes);
}
size_t instrumentTypeCount()
{
    return std::size(kInstrumentTypes);
}
size_t effectTypeCount()
{
    return std::size(kEffectTypes);
}
const char* instrumentMode(size_t index)
{
    return kInstrumentModes[index];
}
const char* effectMode(size_t index)
{
    return kEffectModes[index];
}
const NKS_TypeRow& instrumentType(size_t index)
{
    return kInstrumentTypes[index];
}
const NKS_TypeRow& effectType(size_t index)
{
    return kEffectTypes[index];
}

} // namespace NKS_Vocabularies

bool isKnownNksType(const std::string& type, const std::string& subType, bool effect)
{
    return effect ? hasType(kEffectTypes, type, subType) : hasType(kInstrumentTypes, type, subType);
}

bool isKnownNksMode(const std::string& mode, bool effect)
{
    if (mode.empty())
        return false;
    return effect ? hasMode(kEffectModes, mode) : hasMode(kInstrumentModes, mode);
}
