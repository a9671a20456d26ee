#pragma once
// A small VST3 host for the tests: it loads the built bundle's library with dlopen from a bundle
// folder of its own (Zarn.vst3/Contents/x86_64-linux/Zarn.so, a link to the built library, and
// an empty Contents/Resources/Zarn.data), calls ModuleEntry and GetPluginFactory as a host does
// (through the plug-in host's `Vst3Module`), and gives the plug-in the plug-in host's objects:
// the host application, a component handler that records restart flags, memory streams with
// attributes, parameter changes and event lists.
//
// The host objects that a process call sees are filled before the call and allocate nothing
// while the plug-in reads or adds to them, so that the allocation probe sees only the plug-in.

#include "KT_VST3/common/KT_Vst3Abi.h"
#include "tools/pluginhost/Vst3HostObjects.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KT_VST3_Processor;

namespace ZarnPluginHost {
class Vst3Module;
}

namespace Vst3Test {

/** The loaded library (loaded once per process, never unloaded). */
void* library();
/** The bundle folder the library was loaded from. */
const std::string& bundleFolder();
KT_Vst3::IPluginFactory* factory();
/** The loaded bundle, for the plug-in host's `Vst3Host`. */
std::shared_ptr<ZarnPluginHost::Vst3Module> module();
/** Everything the plug-in logged so far. */
std::string pluginLogText();

// The host objects are the plug-in host's (tools/pluginhost), which zarn-render uses too.
using ZarnPluginHost::AttributeList;
using ZarnPluginHost::ComponentHandler;
using ZarnPluginHost::EventList;
using ZarnPluginHost::HostApplication;
using ZarnPluginHost::HostObject;
using ZarnPluginHost::MemoryStream;
using ZarnPluginHost::ParameterChanges;

/**
 * One plug-in instance made through the factory, initialized with a host application, set up
 * for 48 kHz and blocks of up to `kMaxBlock` frames, stereo out, active.
 */
class Instance {
public:
    static constexpr int32_t kMaxBlock = 512;
    static constexpr double kRate = 48000.0;

    explicit Instance(const std::string& hostName = "Zarn Test Host");
    /** Tag for an instance made on a worker thread. */
    struct Quiet { };
    /**
     * The same set-up without test assertions (Boost.Test's record belongs to the test's own
     * thread): `error()` names the first step that failed, and the instance is then unusable.
     */
    Instance(Quiet, const std::string& hostName = "Zarn Test Host");
    ~Instance();
    /** Empty when the set-up succeeded. */
    const std::string& error() const { return mError; }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    KT_Vst3::IComponent* component() const { return mComponent; }
    KT_Vst3::IAudioProcessor* processor() const { return mProcessor; }
    KT_Vst3::IEditController* controller() const { return mController; }
    KT_Vst3::IMidiMapping* midiMapping() const { return mMidiMapping; }
    KT_Vst3::IUnitInfo* units() const { return mUnits; }
    ComponentHandler& handler() { return mHandler; }
    /** The plug-in object behind the interfaces (for its render record). */
    KT_VST3_Processor* object() const;

    /** Renders one block of `frames` with the given events, changes and context. */
    KT_Vst3::tresult process(int32_t frames, float* left, float* right, EventList* events = nullptr,
        ParameterChanges* in = nullptr, ParameterChanges* out = nullptr,
        KT_Vst3::ProcessContext* context = nullptr);
    /** Renders `frames` (appended to left and right) in blocks of `block`; events of the first
     *  block only. */
    void render(int64_t frames, std::vector<float>& left, std::vector<float>& right,
        EventList* events = nullptr, int32_t block = 64, ParameterChanges* in = nullptr);

    /** The component's state stream. */
    std::string state();
    KT_Vst3::tresult setState(const std::string& bytes, AttributeList* attributes = nullptr);
    /** The controller's state stream. */
    std::string controllerState();

private:
    /** Makes and sets up the instance; the first failure in `mError`. */
    void open();
    /** Lets go of whatever `open` made. */
    void close();

    std::string mError;
    HostApplication mApplication;
    ComponentHandler mHandler;
    KT_Vst3::IComponent* mComponent = nullptr;
    KT_Vst3::IAudioProcessor* mProcessor = nullptr;
    KT_Vst3::IEditController* mController = nullptr;
    KT_Vst3::IMidiMapping* mMidiMapping = nullptr;
    KT_Vst3::IUnitInfo* mUnits = nullptr;
};

/** UTF-16 field as UTF-8. */
std::string utf8(const KT_Vst3::TChar* text, size_t units = 128);
std::u16string utf16(const std::string& text);
/** A state stream of `text` framed with the count `count`. */
std::string framed(const std::string& text, int32_t count);
std::string framed(const std::string& text);

} // namespace Vst3Test
