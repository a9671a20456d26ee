#pragma once
// An instance for the preset text tests: the parameter manager's rig with a source module, two
// numbered filters, an oscillator with named values and complex data, and a circuit with two
// children. Module IDs follow the order the modules are added.

#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Parameters/KT_ParaManTables.h"
#include "KantilFrame/Parameters/KT_PresetText.h"
#include "tests/framework/ParaManRig.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ZarnTest {

/** A rig module with value lists, source names, an output switch and complex resets. */
class PresetModule : public ParamModule {
public:
    using ParamModule::ParamModule;

    int32_t getValueList(int32_t index, KT_ValueText** list) override
    {
        const auto it = lists.find(index);
        if (it == lists.end()) {
            *list = nullptr;
            return 0;
        }
        *list = it->second.data();
        return int32_t(it->second.size());
    }
    void setList(int32_t index, const std::vector<const char*>& names)
    {
        std::vector<KT_ValueText>& list = lists[index];
        list.resize(names.size());
        for (size_t k = 0; k < names.size(); ++k)
            KT_setValueText(list[k], names[k]);
    }
    void getModSourceName(int32_t index, KT_ModSourceName* record) override
    {
        ParamModule::getModSourceName(index, record);
        if (index < int32_t(sourceNames.size())) {
            std::memset(record->name, 0, sizeof(record->name));
            std::strncpy(record->name, sourceNames[size_t(index)], sizeof(record->name) - 1);
        }
    }
    bool isOutputInUse(int32_t moduleID) override { return outputInUse; }
    void parameterChanged(int32_t& index, float& value, float& extra) override
    {
        if (throwOnChange)
            throw "module failed";
        if (onChange)
            onChange(index);
        ParamModule::parameterChanged(index, value, extra);
    }
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override
    {
        if (code == 80 || code == 81)
            messages.emplace_back(code, argument);
        ParamModule::receiveMessage(sender, code, argument, pointer);
    }
    bool resetComplexParameter(int32_t index) override
    {
        complexResets.push_back(index);
        if (!resettable)
            return false;
        std::fill(blocks[size_t(index)].begin(), blocks[size_t(index)].end(), uint8_t(0x5A));
        return true;
    }
    /** The bytes of an own complex parameter. */
    std::string block(int32_t index) const
    {
        const std::vector<uint8_t>& b = blocks[size_t(index)];
        return std::string(b.begin(), b.end());
    }
    void setBlock(int32_t index, const std::string& bytes)
    {
        std::vector<uint8_t>& b = blocks[size_t(index)];
        std::fill(b.begin(), b.end(), uint8_t(0));
        std::memcpy(b.data(), bytes.data(), std::min(bytes.size(), b.size()));
    }

    std::map<int32_t, std::vector<KT_ValueText>> lists;
    std::vector<const char*> sourceNames;
    bool outputInUse = true;
    bool resettable = false;
    bool throwOnChange = false;
    /** Called with the own index from `parameterChanged` (notify parameters). */
    std::function<void(int32_t)> onChange;
    std::vector<int32_t> complexResets;
    /** Messages 80 and 81 received: (code, argument). */
    std::vector<std::pair<int32_t, int32_t>> messages;
};

/**
 * Sources: 0 "none", 1 "Pressure", 2 "KeyFollow", 3 "Env 1" (reduced), 4 "LFO" (reduced).
 * OSC1: Wave (named values), Trsp, Vol, Fine, Wtbl (bytes), Label (text), Mod (source), RMod
 * (reduced source), Step (smoothed discrete). VCF1 and VCF2: Cut, Res, Tgt (target), Inst
 * (instance setting), Hid (hidden). FX1 (a circuit): Mix; its children Dly1 (Time, Buf) and
 * Rev1 (Size).
 */
struct PresetRig {
    ParaManRig rig;
    PresetModule* src = add("SRC: Sources");
    PresetModule* osc = add("OSC1: Oscillator");
    PresetModule* vcf1 = add("VCF1: Filter 1");
    PresetModule* vcf2 = add("VCF2: Filter 2");
    PresetModule* fx = add("FX1: Effects");
    PresetModule* dly = add("Dly1: Delay", fx);
    PresetModule* rev = add("Rev1: Reverb", fx);
    KT_ParaMan* pm = rig.paraMan;

    enum Osc { Wave, Trsp, Vol, Fine, Wtbl, Label, Mod, RMod, Step };
    enum Vcf { Cut, Res, Tgt, Inst, Hid };

    PresetRig()
    {
        rig.audioMan.services().setProductName("Zarn");
        src->configure(0, 0, 1, 4, 0);
        src->sourceNames = { "Pressure", "KeyFollow", "Env 1", "LFO" };
        src->sourceFlags = { 0xa0000, 0xa0000, 0x400000, 0x400000 };

        osc->add(record("Wave", "Waveform", 0, 0, 3, 0, KT_PF_ByName));
        osc->setList(Wave, { "Saw", "Square", "Pulse", "White Noise" });
        osc->add(record("Trsp", "Transpose", 0, -24, 24, 0));
        osc->add(record("Vol", "Volume", 1, 0, 100, 50));
        osc->add(record("Fine", "Fine Tune", 1, -1, 1, 0));
        osc->add(record("Wtbl", "Wavetable", KT_PARAM_COMPLEX_DATA, 0, 32, 0, KT_PF_ByteData));
        osc->add(record("Label", "Label", KT_PARAM_COMPLEX_TEXT, 0, 16, 0));
        osc->add(record("Mod", "Mod Source", 0, 0, 0, 0, KT_PF_ModSource));
        osc->add(
            record("RMod", "Reduced Source", 0, 0, 0, 0, KT_PF_ModSource | KT_PF_ReducedSources));
        osc->add(record("Step", "Steps", 0, -8, 8, 0, KT_PF_Smoothed));
        for (PresetModule* vcf : { vcf1, vcf2 }) {
            vcf->add(record("Cut", "Cutoff", 1, 0, 127, 64));
            vcf->add(record("Res", "Resonance", 1, 0, 100, 0));
            vcf->add(record("Tgt", "Target", KT_PARAM_TARGET, -1, 0, -1));
            vcf->add(record("Inst", "Instance", 0, 0, 10, 0, KT_PF_Instance));
            vcf->add(record("Hid", "Hidden", 1, 0, 10, 0, KT_PF_Hidden));
        }
        fx->mFlags |= KT_TYPE_AudioCircuit;
        fx->add(record("Mix", "Mix", 1, 0, 100, 30));
        dly->add(record("Time", "Time", 1, 0, 1000, 250));
        dly->add(record("Buf", "Buffer", KT_PARAM_COMPLEX_DATA, 0, 8, 0));
        rev->add(record("Size", "Size", 1, 0, 10, 5));
        rig.engage();
    }

    PresetModule* add(const char* name, KT_AudioObject* parent = nullptr)
    {
        auto* module = new PresetModule(&rig.audioMan, name, 0, 16);
        (parent != nullptr ? parent : rig.root)->addChild(module);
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
    int32_t flags(KT_AudioObject* module, int32_t own) const
    {
        return rig.info(g(module, own)).flags;
    }

    /** The state as writeState returns it, size bytes, zeros included. */
    std::string state(bool keepSong = false, const char* prefix = nullptr)
    {
        int32_t size = 0;
        const char* text = pm->writeState(&size, keepSong, prefix);
        return text != nullptr ? std::string(text, size_t(size)) : std::string();
    }
    /** The state's text, up to its terminator. */
    std::string text(bool keepSong = false, const char* prefix = nullptr)
    {
        const std::string s = state(keepSong, prefix);
        return std::string(s.c_str());
    }
    /** The text createSetting produces. */
    std::string setting()
    {
        struct Collect {
            static int32_t piece(KT_ParaMan*, const char* text, void* context)
            {
                static_cast<std::string*>(context)->append(text);
                return 1;
            }
        };
        std::string out;
        pm->createSetting(&Collect::piece, &out);
        return out;
    }
    void read(const std::string& text, int32_t mode)
    {
        pm->readSetting(text.data(), int32_t(text.size()), mode);
    }
    /** No parameter keeps the transient chunk / not-yet-read mark. */
    bool noPendingMarks() const
    {
        for (int32_t i = 0; i < pm->getNumTableParameters(); ++i) {
            if ((rig.info(i).flags & KT_PF_FromPreset) != 0)
                return false;
        }
        return true;
    }
};

} // namespace ZarnTest
