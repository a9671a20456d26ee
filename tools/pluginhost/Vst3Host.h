#pragma once
// The VST3 side of the plug-in host. `Vst3Module` loads a bundle's library
// (<name>.vst3/Contents/x86_64-linux/<name>.so), calls `ModuleEntry` and takes the factory;
// `Vst3Host` makes the bundle's instrument (the class of category "Audio Module Class"),
// initializes it with a host application, sets its busses up, activates them and the
// instance, and renders with the block's MIDI as note events; controllers, pitch bend and
// channel pressure go to the parameters the plug-in's MIDI mapping names, as hosts do. The state
// is the component's state stream.

#include "KT_VST3/common/KT_Vst3Abi.h"
#include "tools/pluginhost/PluginHost.h"
#include "tools/pluginhost/PluginLibrary.h"
#include "tools/pluginhost/Vst3HostObjects.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZarnPluginHost {

/** A loaded bundle: its library and factory; `ModuleExit` runs when the last user lets go. */
class Vst3Module {
public:
    /** Loads the bundle at `bundlePath`; null with a message in `error`. Engaging thread. */
    static std::shared_ptr<Vst3Module> open(const std::string& bundlePath, std::string& error);
    ~Vst3Module();
    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    KT_Vst3::IPluginFactory* factory() const { return mFactory; }
    const PluginLibrary& library() const { return *mLibrary; }
    /** The library's path inside the bundle. */
    static std::string libraryPath(const std::string& bundlePath);

private:
    Vst3Module() = default;
    std::shared_ptr<PluginLibrary> mLibrary;
    KT_Vst3::IPluginFactory* mFactory = nullptr;
    KT_Vst3::ModuleExitProc mExit = nullptr;
};

class Vst3Host : public PluginHost {
public:
    static constexpr const char* kInstrumentCategory = "Audio Module Class";

    explicit Vst3Host(std::shared_ptr<Vst3Module> module);
    ~Vst3Host() override;
    Vst3Host(const Vst3Host&) = delete;
    Vst3Host& operator=(const Vst3Host&) = delete;

    const char* formatName() const override { return "VST3"; }
    bool start(const Setup& setup, std::string& error) override;
    void renderBlock(int32_t frames, const MidiMessage* messages, int32_t count) override;
    int32_t outputCount() const override
    {
        return mOutputs.empty() ? 0 : int32_t(mOutputs[0].size());
    }
    const float* output(int32_t channel) const override
    {
        return mOutputs[0][size_t(channel)].data();
    }
    bool saveState(std::string& bytes, std::string& error) override;
    bool restoreState(const std::string& bytes, std::string& error) override;

    int32_t parameterCount() override;
    bool parameterAt(int32_t position, HostParameter& parameter) override;
    double parameter(uint32_t id) override;
    void setParameter(uint32_t id, double value) override;
    std::string parameterText(uint32_t id) override;
    /** The programs are the steps of the parameter flagged as the program change. */
    int32_t programCount() override { return mProgramSteps > 0 ? mProgramSteps + 1 : 0; }
    int32_t program() override;
    bool setProgram(int32_t program) override;
    std::string programName() override;
    bool restart() override;

    /** The instance's component after a good `start`. */
    KT_Vst3::IComponent* component() const { return mComponent; }
    /** The instance's edit controller after a good `start` (null when it has none), for the
     *  editor host. UI thread. */
    KT_Vst3::IEditController* controller() const { return mController; }
    /** The component handler the controller reports edits to. */
    ComponentHandler& componentHandler() { return mHandler; }

    /** A point of parameter `id` at the start of the next `renderBlock` (host automation).
     *  Audio thread. */
    void automate(KT_Vst3::ParamID id, double value) { mAutomation.push_back({ id, value }); }

    /** Program changes and controllers the plug-in maps to no parameter count as dropped. */
    int64_t droppedMessages() const override { return mDropped; }

private:
    bool makeInstance(std::string& error);
    bool setUpBusses(std::string& error);
    void findProgramParameter();
    void translate(const MidiMessage& message, int32_t frames);

    std::shared_ptr<Vst3Module> mModule;
    Setup mSetup;
    HostApplication mApplication;
    ComponentHandler mHandler;
    KT_Vst3::IComponent* mComponent = nullptr;
    KT_Vst3::IAudioProcessor* mProcessor = nullptr;
    KT_Vst3::IEditController* mController = nullptr;
    KT_Vst3::IMidiMapping* mMidiMapping = nullptr;
    bool mSeparateController = false;
    bool mActive = false;
    /** The program change parameter and its steps (0: none). */
    KT_Vst3::ParamID mProgramId = 0;
    int32_t mProgramSteps = 0;

    /** Per bus, per channel: the buffers, and the pointer arrays the records point at. */
    std::vector<std::vector<std::vector<float>>> mInputs;
    std::vector<std::vector<std::vector<float>>> mOutputs;
    std::vector<std::vector<float*>> mInputPointers;
    std::vector<std::vector<float*>> mOutputPointers;
    std::vector<KT_Vst3::AudioBusBuffers> mInputBusses;
    std::vector<KT_Vst3::AudioBusBuffers> mOutputBusses;
    EventList mEvents;
    ParameterChanges mChanges;
    std::vector<std::pair<KT_Vst3::ParamID, double>> mAutomation;
    KT_Vst3::ProcessContext mContext {};
    int64_t mDropped = 0;
};

} // namespace ZarnPluginHost
