// The instrument's adjustments of its parameter table, made once per instance while `engage`
// builds the table. They change only this instance's copies of the definitions.

#include "Projects/Zarn/Zarn_AudioMan.h"

#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Voices/KT_VoiceCircuit.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobalSettings.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobals.h"

namespace {

struct ParameterName {
    const char* module;
    const char* name;
};

/** The parameters whose changes alter the controller pages, in `WatchedEntry` order. */
constexpr ParameterName kWatched[Zarn_AudioMan::kNumWatched] = {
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

struct DefaultSource {
    const char* module;
    const char* name;
    const char* source;
};

constexpr DefaultSource kDefaultSources[] = {
    { "HPF", "FMSrc", "Env2" },
    { "VCF1", "FMSrc", "Env2" },
    { "VCF1", "FM2Src", "LFO2" },
    { "VCF1", "SMSrc", "LFO2" },
    { "OSC", "TM1Src", "Env2" },
    { "OSC", "TM2Src", "LFO2" },
    { "OSC", "PWMSrc", "LFO2" },
    { "OSC", "Sh1Src", "LFO2" },
    { "OSC", "FmSrc", "Env2" },
    { "VCA1", "PanSrc", "LFO2" },
};

struct NewDefault {
    const char* module;
    const char* name;
    float value;
};

// Both effect slots start off; the init patch switches the second one on.
constexpr NewDefault kNewDefaults[] = {
    { "VCC", "Drft", 0.f },
    { "VCA1", "AttS", 0.f },
    { "main", "#FX1", 0.f },
    { "main", "#FX2", 0.f },
};

struct MaxIncrease {
    const char* module;
    const char* name;
    int32_t amount;
};

// A module with modulation outputs of its own sees only the sources before its first one; these
// amounts let each selector reach the last source of the list ("Multiply").
constexpr MaxIncrease kMaxIncreases[] = {
    { "LFO1", "DMS1", 8 },
    { "LFO1", "FMS1", 8 },
    { "LFO2", "DMS1", 7 },
    { "LFO2", "FMS1", 7 },
    { "MOD", "RSrc", 6 },
    { "MOD", "ISrc", 6 },
    { "MOD", "QSrc", 6 },
    { "MOD", "LSrc", 6 },
    { "MOD", "A1Src", 6 },
    { "MOD", "A2Src", 6 },
    { "MOD", "M1Src", 6 },
    { "MOD", "M2Src", 6 },
};

/** Internal trims: neither shown nor automatable nor learnable. */
constexpr ParameterName kHidden[] = {
    { "OSC", "HpSp1" },
    { "OSC", "HpSp2" },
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

constexpr ParameterName kAutomatable[] = {
    { "PCore", "LED" },
    { "VCC", "MTunS" },
    { "VCC", "Prior" },
    { "VCC", "MuCore" },
    { "OPT", "Acc" },
    { "OPT", "OffAcc" },
    { "OPT", "TSlop" },
    { "OPT", "CSlop" },
    { "OPT", "GSlop" },
    { "OPT", "PSlop" },
    { "OPT", "ESlop" },
    { "OPT", "V1Mod" },
    { "OPT", "V2Mod" },
    { "OPT", "V3Mod" },
    { "OPT", "V4Mod" },
    { "OPT", "V5Mod" },
    { "OPT", "V6Mod" },
    { "OPT", "V7Mod" },
    { "OPT", "V8Mod" },
    { "LFO1", "Trig" },
    { "LFO1", "Wave" },
    { "LFO1", "Phse" },
    { "LFO1", "DMS1" },
    { "LFO1", "DMD1" },
    { "LFO1", "Rate" },
    { "LFO1", "FMS1" },
    { "LFO1", "FMD1" },
    { "LFO2", "Trig" },
    { "LFO2", "Wave" },
    { "LFO2", "Phse" },
    { "LFO2", "DMS1" },
    { "LFO2", "DMD1" },
    { "LFO2", "Rate" },
    { "LFO2", "FMS1" },
    { "LFO2", "FMD1" },
    { "MOD", "RSrc" },
    { "MOD", "ISrc" },
    { "MOD", "QSrc" },
    { "MOD", "LSrc" },
    { "MOD", "A1Src" },
    { "MOD", "A2Src" },
    { "MOD", "M1Src" },
    { "MOD", "M2Src" },
    { "OSC", "Model" },
    { "OSC", "Sync2" },
    { "OSC", "PWShp" },
    { "OSC", "SawShp" },
    { "OSC", "SubShp" },
    { "OSC", "Tri1" },
    { "OSC", "Sin2" },
    { "OSC", "Saw1" },
    { "OSC", "PWM1" },
    { "OSC", "Tri2" },
    { "OSC", "Saw2" },
    { "OSC", "PW2" },
    { "OSC", "PWM2" },
    { "OSC", "Noise1" },
    { "OSC", "triSp" },
    { "OSC", "Sync3" },
    { "OSC", "Noise" },
    { "OSC", "NoiseC" },
    { "OSC", "TM1On" },
    { "OSC", "TM2On" },
    { "OSC", "TM3On" },
    { "OSC", "SM1On" },
    { "OSC", "SM2On" },
    { "OSC", "SM3On" },
    { "OSC", "TMmode" },
    { "OSC", "RMPwm" },
    { "OSC", "Drift" },
    { "HPF", "Model" },
    { "HPF", "Rev" },
    { "HPF", "PFreq" },
    { "VCF1", "Model" },
    { "VCF1", "LMode" },
    { "VCF1", "LColor" },
    { "VCF1", "SkRev" },
    { "VCF1", "SvfMode" },
    { "VCF1", "Fback" },
    { "VCA1", "VCA" },
    { "VCA1", "ModSrc" },
    { "VCA1", "PanSrc" },
    { "VCA1", "Mode" },
    { "Scope1", "frq" },
    { "Scope1", "scl" },
    { "FX1", "Module" },
    { "Rtary1", "Mode" },
    { "FX2", "Module" },
    { "Rtary2", "Mode" },
};

} // namespace

void Zarn_AudioMan::setupParameters()
{
    if (getPluginID() != kPluginID)
        return;

    // The settings block of "OPT" exists from memory assignment on, which has happened by now;
    // the voice circuit reads its glide spreads from there at every reset.
    auto* globals = dynamic_cast<KT_ZarnGlobals*>(findModule("OPT"));
    auto* voices = dynamic_cast<KT_VoiceCircuit*>(findModule("VCC"));
    if (globals != nullptr && voices != nullptr) {
        voices->setVoiceSpreadTable(*globals->getVoiceSpreadTable(), 8);
        // Voice workers per quality level: at levels 0 and 1 a voice renders in about the time a
        // sleeping worker takes to wake, so workers only shorten a block from five voices on; at
        // levels 2 and 3 from two ("zarn-bench threshold").
        static constexpr int32_t kWorkerThresholds[4] = { 5, 5, 2, 2 };
        if (KT_ZarnGlobalSettings* block = globals->settings())
            voices->setWorkerThresholds(&block->quality, kWorkerThresholds, 4);
    }

    for (int32_t i = 0; i < kNumWatched; ++i)
        watchedParameters[i]
            = parameterAccess().findParameterID(kWatched[i].module, kWatched[i].name);

    for (const DefaultSource& d : kDefaultSources)
        parameterAccess().setDefaultModulation(d.module, d.name, d.source);

    for (const NewDefault& d : kNewDefaults) {
        if (ParameterInfo* info = findParameter(d.module, d.name))
            info->defaultValue = d.value;
        else
            KT_STD::debugPrint("Couldn't find param object");
    }

    for (const MaxIncrease& m : kMaxIncreases)
        parameterAccess().increaseMaxValue(m.module, m.name, m.amount);

    for (const ParameterName& p : kHidden)
        parameterAccess().hideParameter(p.module, p.name);

    if (ParameterInfo* info = findParameter("VCC", "Voicing"))
        info->maxValue = 6.f;
    else
        KT_STD::debugPrint("Couldn't find param object");

    for (const ParameterName& p : kAutomatable)
        parameterAccess().makeAutomatable(p.module, p.name, 0);
}
