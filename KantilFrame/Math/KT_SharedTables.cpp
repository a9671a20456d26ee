#include "KantilFrame/Math/KT_SharedTables.h"

const KT_ValueText kGraphicsGammaOptions[6]
    = { { "brighter" }, { "bright" }, { "neutral" }, { "dark" }, { "darker" }, { "" } };

const KT_ValueText kUISizeOptions[14]
    = { { "70%" }, { "80%" }, { "90%" }, { "100%" }, { "110%" }, { "120%" }, { "130%" }, { "140%" },
          { "150%" }, { "160%" }, { "170%" }, { "180%" }, { "190%" }, { "200%" } };

const KT_ValueText kBlendModeNames[14] = { { "selected" }, { "normal" }, { "multiply" },
    { "screen" }, { "overlay" }, { "darken" }, { "lighten" }, { "colourdodge" }, { "colourburn" },
    { "difference" }, { "colour" }, { "alpha" }, { "erase" }, { "" } };

const KT_ValueText kResampleFilterNames[9]
    = { { "Nearest Neighbour" }, { "Bilinear" }, { "Cubic" }, { "Catrom" }, { "Mitchell" },
          { "Cubic 2pass" }, { "Catrom 2pass" }, { "Mitchell 2pass" }, { "" } };

const KT_ValueText kDragDataKindNames[6] = { { "unknown" }, { "preset paths" },
    { "preset directory" }, { "midi file" }, { "text" }, { "" } };

const KT_ValueText kMidiAssignModeNames[15] = { { "none" }, { "normal" }, { "integer" }, { "fine" },
    { "octaves" }, { "semitone" }, { "selected" }, { "fineSelected" }, { "page" }, { "pageUpDown" },
    { "pageLeftRight" }, { "pageLeft" }, { "pageRight" }, { "pageUp" }, { "pageDown" } };

const KT_ValueText kMidiControllerTypeNames[4]
    = { { "Encoder127" }, { "Encoder64" }, { "Continuous7bit" }, { "Continuous14bit" } };

const KT_ValueText kMidiChannelNames[16]
    = { { "1" }, { "2" }, { "3" }, { "4" }, { "5" }, { "6" }, { "7" }, { "8" }, { "9" }, { "10" },
          { "11" }, { "12" }, { "13" }, { "14" }, { "15" }, { "16" } };

// Controller numbers, then the 14-bit pairs: MSB number (two digits), "+", LSB number.
const KT_ValueText kMidiControllerNames[159] = { { "1" }, { "2" }, { "3" }, { "4" }, { "5" },
    { "6" }, { "7" }, { "8" }, { "9" }, { "10" }, { "11" }, { "12" }, { "13" }, { "14" }, { "15" },
    { "16" }, { "17" }, { "18" }, { "19" }, { "20" }, { "21" }, { "22" }, { "23" }, { "24" },
    { "25" }, { "26" }, { "27" }, { "28" }, { "29" }, { "30" }, { "31" }, { "32" }, { "33" },
    { "34" }, { "35" }, { "36" }, { "37" }, { "38" }, { "39" }, { "40" }, { "41" }, { "42" },
    { "43" }, { "44" }, { "45" }, { "46" }, { "47" }, { "48" }, { "49" }, { "50" }, { "51" },
    { "52" }, { "53" }, { "54" }, { "55" }, { "56" }, { "57" }, { "58" }, { "59" }, { "60" },
    { "61" }, { "62" }, { "63" }, { "64" }, { "65" }, { "66" }, { "67" }, { "68" }, { "69" },
    { "70" }, { "71" }, { "72" }, { "73" }, { "74" }, { "75" }, { "76" }, { "77" }, { "78" },
    { "79" }, { "80" }, { "81" }, { "82" }, { "83" }, { "84" }, { "85" }, { "86" }, { "87" },
    { "88" }, { "89" }, { "90" }, { "91" }, { "92" }, { "93" }, { "94" }, { "95" }, { "96" },
    { "97" }, { "98" }, { "99" }, { "100" }, { "101" }, { "102" }, { "103" }, { "104" }, { "105" },
    { "106" }, { "107" }, { "108" }, { "109" }, { "110" }, { "111" }, { "112" }, { "113" },
    { "114" }, { "115" }, { "116" }, { "117" }, { "118" }, { "119" }, { "120" }, { "121" },
    { "122" }, { "123" }, { "124" }, { "125" }, { "126" }, { "127" }, { "00+32" }, { "01+33" },
    { "02+34" }, { "03+35" }, { "04+36" }, { "05+37" }, { "06+38" }, { "07+39" }, { "08+40" },
    { "09+41" }, { "10+42" }, { "11+43" }, { "12+44" }, { "13+45" }, { "14+46" }, { "15+47" },
    { "16+48" }, { "17+49" }, { "18+50" }, { "19+51" }, { "20+52" }, { "21+53" }, { "22+54" },
    { "23+55" }, { "24+56" }, { "25+57" }, { "26+58" }, { "27+59" }, { "28+60" }, { "29+61" },
    { "30+62" }, { "31+63" } };

const KT_ValueText kDotShapeNames[3] = { { "square" }, { "circle" }, { "" } };

const KT_ValueText kAutoTagOptions[3] = { { "never" }, { "on load" }, { "if empty" } };

const KT_ValueText kSmoothingOptions[3] = { { "OFF" }, { "LIGHT" }, { "SMOOTH" } };

const KT_ValueText kThreadCountOptions[7]
    = { { "2" }, { "3" }, { "4" }, { "5" }, { "6" }, { "7" }, { "8" } };

const KT_ValueText kNoYesOptions[2] = { { "NO" }, { "YES" } };

// The remaining slots of the two filter-type lists are empty.
const KT_ValueText kFilterTypeNames[32] = { { "Low Pass" }, { "High Pass" }, { "Band Pass" },
    { "Notch" }, { "Peaking" }, { "Low Shelving" }, { "High Shelving" }, { "Bell" }, { "Gain" } };

const KT_ValueText kFilterTypeNamesAllPass[32] = { { "Low Pass" }, { "High Pass" }, { "Band Pass" },
    { "Notch" }, { "Low Shelving" }, { "High Shelving" }, { "Bell" }, { "All Pass" } };

// Coefficients in order, paired: vector k holds coefficients 2k and 2k + 1, each twice.
const KT_VFConstant kHalfBandCoefficientsA[6]
    = { { { 0.016774667f, 0.016774667f, 0.06501319f, 0.06501319f } },
          { { 0.13902149f, 0.13902149f, 0.2309413f, 0.2309413f } },
          { { 0.3325011f, 0.3325011f, 0.43649423f, 0.43649423f } },
          { { 0.5376611f, 0.5376611f, 0.632961f, 0.632961f } },
          { { 0.7214184f, 0.7214184f, 0.80378085f, 0.80378085f } },
          { { 0.8821858f, 0.8821858f, 0.95996875f, 0.95996875f } } };

const KT_VFConstant kHalfBandCoefficientsB[6]
    = { { { 0.036681503f, 0.036681503f, 0.13654763f, 0.13654763f } },
          { { 0.27463177f, 0.27463177f, 0.42313862f, 0.42313862f } },
          { { 0.561099f, 0.561099f, 0.67754006f, 0.67754006f } },
          { { 0.76974183f, 0.76974183f, 0.83988965f, 0.83988965f } },
          { { 0.8922608f, 0.8922608f, 0.931542f, 0.931542f } },
          { { 0.96209455f, 0.96209455f, 0.9878164f, 0.9878164f } } };

const KT_VFConstant kHalfBandCoefficientsC[2]
    = { { { 0.12073212f, 0.12073212f, 0.39036217f, 0.39036217f } },
          { { 0.66320205f, 0.66320205f, 0.8907868f, 0.8907868f } } };
