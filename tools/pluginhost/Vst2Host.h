#pragma once
// The VST2 side of the plug-in host: one instance made by a library's `VSTPluginMain`, opened,
// given the sample rate and the largest block, resumed, and rendered with `processReplacing`
// after the block's MIDI went to it as one event list. The host answers the interface version,
// the sample rate, the block size, the process level, its name and (with a transport) the time;
// every other request gets 0; it records the edit steps the plug-in reports (begin edit, automate,
// end edit). The state is the bank chunk.

#include "KT_VST/common/KT_VstAbi.h"
#include "tools/pluginhost/PluginHost.h"
#include "tools/pluginhost/PluginLibrary.h"

#include <memory>
#include <string>
#include <vector>

namespace ZarnPluginHost {

class Vst2Host : public PluginHost {
public:
    /** A host over the library's entry; the instance is made by `start`. */
    explicit Vst2Host(std::shared_ptr<PluginLibrary> library);
    ~Vst2Host() override;
    Vst2Host(const Vst2Host&) = delete;
    Vst2Host& operator=(const Vst2Host&) = delete;

    /** Whether the library exports the VST2 entry. */
    static bool hasEntry(const PluginLibrary& library);

    const char* formatName() const override { return "VST2"; }
    bool start(const Setup& setup, std::string& error) override;
    void renderBlock(int32_t frames, const MidiMessage* messages, int32_t count) override;
    int32_t outputCount() const override { return int32_t(mOutputs.size()); }
    const float* output(int32_t channel) const override { return mOutputs[size_t(channel)].data(); }
    bool saveState(std::string& bytes, std::string& error) override;
    bool restoreState(const std::string& bytes, std::string& error) override;

    /** Every published parameter is settable; an internal one (past the published) is reached
     *  by its index too. */
    int32_t parameterCount() override { return mEffect->numParams; }
    bool parameterAt(int32_t position, HostParameter& parameter) override;
    double parameter(uint32_t id) override { return mEffect->getParameter(mEffect, int32_t(id)); }
    void setParameter(uint32_t id, double value) override
    {
        mEffect->setParameter(mEffect, int32_t(id), float(value));
    }
    std::string parameterText(uint32_t id) override
    {
        return text(KT_Vst::kEffGetParamDisplay, int32_t(id));
    }
    int32_t programCount() override { return mEffect->numPrograms; }
    int32_t program() override { return int32_t(dispatch(KT_Vst::kEffGetProgram)); }
    /** The plug-in answers nothing: a program outside its count is ignored there. */
    bool setProgram(int32_t program) override;
    std::string programName() override { return text(KT_Vst::kEffGetProgramName); }
    bool restart() override;

    /** The effect record after a good `start`. Any thread. */
    const KT_Vst::Effect& effect() const { return *mEffect; }
    /** A dispatcher call. UI thread (the event and audio opcodes: audio thread). */
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
        float opt = 0.f);
    /** A text the effect writes into a buffer (generous: plug-ins often overrun the sizes the
     *  interface names). UI thread. */
    std::string text(int32_t opcode, int32_t index = 0);

    /** What the host answers a plug-in's call (its `user` field names the host). Any thread. */
    intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    /** The edit steps the plug-in reported (begin edit, automate, end edit). */
    EditLog& edits() { return mEdits; }

private:
    void advanceTime(int32_t frames);

    std::shared_ptr<PluginLibrary> mLibrary;
    KT_Vst::Effect* mEffect = nullptr;
    bool mOpen = false;
    bool mResumed = false;
    Setup mSetup;
    EditLog mEdits;
    KT_Vst::TimeInfo mTime {};
    std::vector<std::vector<float>> mInputs;
    std::vector<std::vector<float>> mOutputs;
    std::vector<float*> mInputPointers;
    std::vector<float*> mOutputPointers;
    std::vector<KT_Vst::MidiEvent> mEvents;
    /** The event list: its head, then room for the pointers (laid out as `KT_Vst::Events`). */
    std::vector<intptr_t> mEventList;
};

} // namespace ZarnPluginHost
