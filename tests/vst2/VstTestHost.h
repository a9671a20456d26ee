#pragma once
// A small VST2 host for the tests: it loads the built plug-in library with dlopen, as a host
// does, from a folder of its own (a link to the library and an empty data folder "Zarn.data"
// beside it, in the test's temporary home), and answers the plug-in's calls from a record the
// tests set (`HostState`). It plays an NKS host too: it announces
// "NIMKPIVendorSpecificCallbacks" when a test says so, and records every vendor-specific call the
// plug-in makes, with its bytes and the thread it came on.
//
// The plug-in writes its log into the desktop log file of a home of its own
// (`pluginLogText`), apart from the test executable's log.

#include "KT_VST/common/KT_VstAbi.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace Vst2Test {

/** One vendor-specific call the plug-in made to the host (`kHostVendorSpecific`). */
struct VendorCall {
    int32_t index;
    intptr_t value;
    /** The `value` bytes at the call's pointer (none when it was null or value not positive). */
    std::string bytes;
    std::thread::id thread;
};

/** What the host answers; one record for the process, reset by each `Instance`. */
struct HostState {
    intptr_t version = KT_Vst::kInterfaceVersion;
    int32_t processLevel = KT_Vst::kProcessLevelRealtime;
    const char* productString = "Zarn Test Host";
    /** Time information handed out, or none. */
    bool giveTime = true;
    KT_Vst::TimeInfo time {};
    /** Calls seen. */
    std::atomic<int32_t> updateDisplays { 0 };
    std::atomic<int32_t> ioChanges { 0 };
    std::atomic<int32_t> timeRequests { 0 };
    /** Calls that came on a thread other than the one that made the instance. */
    std::atomic<int32_t> foreignThreadCalls { 0 };
    std::thread::id hostThread;
    /** The editor's window: the answer to "sizeWindow" (1 yes, 0 don't know) and to
     *  `kHostSizeWindow`; the resize requests seen and the last one's size. */
    intptr_t canSizeWindow = 0;
    intptr_t sizeWindowAnswer = 1;
    std::atomic<int32_t> sizeWindowCalls { 0 };
    int32_t sizeWindowWidth = 0;
    int32_t sizeWindowHeight = 0;
    /** `kHostAutomate` calls and the last one's index and value; gestures begun and ended. */
    std::atomic<int32_t> automateCalls { 0 };
    int32_t automateIndex = -1;
    float automateValue = 0.f;
    std::atomic<int32_t> beginEdits { 0 };
    std::atomic<int32_t> endEdits { 0 };
    /** The NKS host: the answer to "NIMKPIVendorSpecificCallbacks" (1 yes, 0 don't know) and
     *  how often the plug-in asked it. The vendor calls are kept apart (`vendorCalls`). */
    intptr_t nksCallbacks = 0;
    std::atomic<int32_t> nksQueries { 0 };
};

HostState& host();
/** Puts the host record back to its defaults (120 BPM, 4/4, stopped, position 0), without NKS
 *  callbacks and with no vendor call recorded. */
void resetHost();
/** The vendor-specific calls the plug-in made since the last reset, in their order. */
std::vector<VendorCall> vendorCalls();

/** The loaded library (loaded once per process). */
void* library();
/** The folder the library was loaded from (ends with '/'). */
const std::string& libraryFolder();
/** The plug-in's `VSTPluginMain`. */
KT_Vst::EntryProc entry();
/** The host callback the tests hand to the entry. */
intptr_t hostCallback(
    KT_Vst::Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

/** Everything the plug-in logged so far. */
std::string pluginLogText();

/** Tag for an instance whose host takes the NKS vendor messages from the start: the plug-in's
 *  timer may tick (and ask the host) before the constructor returns. */
struct NksHost { };

/** One plug-in instance at 48 kHz with blocks of up to `kMaxBlock` frames, resumed. */
class Instance {
public:
    static constexpr int32_t kMaxBlock = 512;
    static constexpr float kRate = 48000.f;

    /** Resets the host record; made on the test's own thread. */
    Instance();
    /** As `Instance()`, with the host record answering the NKS vendor messages. */
    explicit Instance(NksHost);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    KT_Vst::Effect* effect() const { return mEffect; }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
        float opt = 0.f);
    /** A text answer: the opcode's result and what it wrote into a buffer of `bytes`. */
    std::pair<intptr_t, std::string> text(int32_t opcode, int32_t index = 0, size_t bytes = 256);

    float get(int32_t index) { return mEffect->getParameter(mEffect, index); }
    void set(int32_t index, float value) { mEffect->setParameter(mEffect, index, value); }

    /** Sends MIDI messages (status, data 1, data 2, frame) as one event list. */
    struct Midi {
        uint8_t status;
        uint8_t data1;
        uint8_t data2;
        int32_t frame;
    };
    void send(const std::vector<Midi>& messages);
    /** An event list made ahead of the call that sends it. */
    class EventList {
    public:
        explicit EventList(const std::vector<Midi>& messages);
        KT_Vst::Events* events() { return reinterpret_cast<KT_Vst::Events*>(mList.data()); }

    private:
        std::vector<KT_Vst::MidiEvent> mEvents;
        std::vector<intptr_t> mList;
    };
    void send(EventList& list) { dispatch(KT_Vst::kEffProcessEvents, 0, 0, list.events()); }
    /** Renders `frames` into `left` and `right` (appended), in blocks of `block`. */
    void render(
        int64_t frames, std::vector<float>& left, std::vector<float>& right, int32_t block = 64);

    /** The bank (or program) chunk as bytes. */
    std::string chunk(bool program = false);
    /** Hands a chunk to the instance; the opcode's answer. */
    intptr_t setChunk(const std::string& bytes, bool program = false);
    /** The program name as the host sees it. */
    std::string programName();

private:
    void start();

    KT_Vst::Effect* mEffect = nullptr;
};

/** The published parameters' values, in their order. */
inline std::vector<float> publishedValues(Instance& instance)
{
    std::vector<float> values;
    for (int32_t i = 0; i < instance.effect()->numParams; ++i)
        values.push_back(instance.get(i));
    return values;
}

} // namespace Vst2Test
