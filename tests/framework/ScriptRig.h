#pragma once
// An instance for the script tests: modules whose display names can stand in a script path
// (OSC, VCF1, VCF2, ENV), with named parameters, numbered parameter arrays in one and two
// dimensions, a two-word name, a meter, a complex and a hidden parameter. Texts are read
// through the real preset reader.

#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Parameters/KT_PresetScripts.h"
#include "KantilFrame/Base/KT_STD.h"
#include "tests/framework/PresetTextRig.h"
#include "tests/support/TestLog.h"

#include <string>

namespace ZarnTest {

/** The script rig's modules, in the order the rig adds them. */
enum Module { Osc, Vcf1, Vcf2, Env };

struct ScriptRig {
    LogCountScope logCount;
    ParaManRig rig;
    PresetModule* osc = add("OSC: OSC");
    PresetModule* vcf1 = add("VCF1: VCF1");
    PresetModule* vcf2 = add("VCF2: VCF2");
    PresetModule* env = add("ENV: ENV");
    KT_ParaMan* pm = rig.paraMan;

    enum Osc { Tune1, Tune2, Tune3, Wave, Level, Meter, Data, Secret, Src, Tgt, AttackTime };
    enum Vcf { Cutoff, Resonance };
    /** "Stage1 Rate1", "Stage1 Rate2", "Stage2 Rate1", ..., then a parameter not saved. */
    enum Env { S1R1, S1R2, S2R1, S2R2, S3R1, S3R2, Hold };

    ScriptRig()
    {
        rig.audioMan.services().setProductName("Zarn");
        osc->add(record("Tun1", "Tune1", 1, -24, 24, 0));
        osc->add(record("Tun2", "Tune2", 1, -24, 24, 0));
        osc->add(record("Tun3", "Tune3", 1, -24, 24, 0));
        osc->add(record("Wave", "Wave", 0, 0, 3, 0));
        osc->add(record("Lvl", "Level", 1, 0, 100, 50));
        osc->add(record("Mtr", "Meter", 3, 0, 1, 0));
        osc->add(record("Data", "Data", KT_PARAM_COMPLEX_DATA, 0, 8, 0));
        osc->add(record("Sec", "Secret", 1, 0, 10, 0, KT_PF_Hidden));
        osc->add(record("Src", "Src", 0, 0, 0, 0, KT_PF_ModSource));
        osc->add(record("Tgt", "Tgt", KT_PARAM_TARGET, -1, 0, -1));
        osc->add(record("AtkT", "Attack Time", 1, 0, 10, 1));
        for (PresetModule* vcf : { vcf1, vcf2 }) {
            vcf->add(record("Cut", "Cutoff", 1, 0, 127, 64, KT_PF_Notify));
            vcf->add(record("Res", "Resonance", 1, 0, 100, 0));
        }
        for (int stage = 1; stage <= 3; ++stage) {
            for (int rate = 1; rate <= 2; ++rate) {
                const std::string shortName
                    = "S" + std::to_string(stage) + "R" + std::to_string(rate);
                const std::string longName
                    = "Stage" + std::to_string(stage) + " Rate" + std::to_string(rate);
                env->add(record(shortName.c_str(), longName.c_str(), 1, -100, 100, 0));
            }
        }
        env->add(record("Hold", "Hold", 1, 0, 10, 0, 0x400)); // not saved
        rig.engage();
    }

    PresetModule* add(const char* name)
    {
        auto* module = new PresetModule(&rig.audioMan, name, 0, 16);
        rig.root->addChild(module);
        return module;
    }

    static int32_t g(KT_AudioObject* module, int32_t own)
    {
        return ParaManRig::global(module, own);
    }
    float value(KT_AudioObject* module, int32_t own) const
    {
        return pm->getParameterValue(g(module, own), false);
    }
    void set(KT_AudioObject* module, int32_t own, float v)
    {
        pm->setParam(g(module, own), v, 44100.f, true);
    }
    /** Reads a preset text (mode 0: a preset) through the manager's reader. */
    void read(const std::string& text, int32_t mode = 0)
    {
        pm->readSetting(text.data(), int32_t(text.size()), mode);
    }
    /** A preset whose only content is the given script block, defaults off. */
    void runScript(const std::string& script)
    {
        read("#KT=Zarn\n#defaults=no\n<?" + script + "\n?>\n");
    }
    KT_PresetScripts& scripts() const { return *pm->getPresetScripts(); }
    /** Module record index of a module (its number among all modules). */
    int32_t recordIndex(KT_AudioObject* module)
    {
        for (int32_t k = 0; k < rig.audioMan.getNumModules(); ++k) {
            const KT_ObjectInfoRow* row = rig.audioMan.getModuleInfo(k);
            if (row != nullptr && row->moduleID == module->getID())
                return k;
        }
        return -1;
    }
};

} // namespace ZarnTest
