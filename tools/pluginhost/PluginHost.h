#pragma once
/**
 * A small plug-in host for the command-line tools: it loads a plug-in library as a music host
 * does, makes one instance, sets it up for a sample rate and a largest block, renders blocks with
 * the MIDI messages that fall into them at their frame offsets, and saves and restores the
 * instance's state as bytes.
 *
 * `PluginHost` is what zarn-render needs of either format; `Vst2Host` (a VST2 library's
 * `VSTPluginMain`) and `Vst3Host` (a VST3 bundle's factory) implement it over our own
 * declarations of the two binary interfaces. `openPlugin` picks the format by the path: a folder
 * whose name ends in ".vst3" is a VST3 bundle, anything else a VST2 library.
 *
 * Thread contract: a tool drives one host from one thread, which plays the engaging thread
 * (`start`), the host's audio thread (`renderBlock`) and its UI thread (the state, parameter and
 * program calls) in turn. A test host may make the UI thread's calls on threads of their own while
 * another renders, as music hosts do; the host keeps no record those calls change. The plug-in
 * may run threads of its own beside them.
 */
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ZarnPluginHost {

/** One MIDI channel message (1 to 3 bytes) at a frame of the block it is handed over with. */
/**
 * One step of an edit gesture a plug-in reported to the host: VST3 `beginEdit`, `performEdit`,
 * `endEdit`; VST2 `audioMasterBeginEdit`, `audioMasterAutomate`, `audioMasterEndEdit`.
 */
struct EditRecord {
    enum class Kind { kBegin, kPerform, kEnd };
    Kind kind = Kind::kBegin;
    /** The VST3 parameter ID, or the VST2 parameter index. */
    uint32_t id = 0;
    /** The normalised value (perform only). */
    double value = 0.0;
};

/** Edit steps as they arrive, from any thread. */
class EditLog {
public:
    void add(EditRecord::Kind kind, uint32_t id, double value = 0.0)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mRecords.push_back({ kind, id, value });
    }
    /** The steps so far, and forgets them. */
    std::vector<EditRecord> take()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        std::vector<EditRecord> records;
        records.swap(mRecords);
        return records;
    }

private:
    std::mutex mMutex;
    std::vector<EditRecord> mRecords;
};

/** A parameter as a host lists it. */
struct HostParameter {
    /** The VST3 parameter ID, or the VST2 parameter index. */
    uint32_t id = 0;
    std::string name;
    /** Whether a host may set it: neither read-only nor the program selector. */
    bool settable = false;
};

struct MidiMessage {
    int32_t offset;
    uint8_t bytes[3];
    int32_t size;
};

struct Setup {
    double sampleRate = 48000.0;
    /** The largest block a `renderBlock` call hands over, 1 .. kMaxBlock. */
    int32_t maxBlock = 64;
    /** Tells the plug-in that it renders offline. */
    bool offline = false;
    /**
     * With a transport, the host reports a playing 4/4 transport at `tempo` that advances with the
     * audio; without, it reports no time at all (the plug-in keeps its own defaults).
     */
    bool transport = false;
    double tempo = 120.0;
    /** What the host calls itself when the plug-in asks. */
    std::string hostName = "Zarn plug-in host";
};

class PluginHost {
public:
    static constexpr int32_t kMaxBlock = 8192;
    /** Messages handed over with one block at most; more are left out. */
    static constexpr int32_t kMaxMessagesPerBlock = 4096;
    /** States larger than this are refused both ways (the instrument's is a few kilobytes). */
    static constexpr size_t kMaxStateBytes = 16 * 1024 * 1024;

    virtual ~PluginHost() = default;

    /** "VST2" or "VST3". Any thread. */
    virtual const char* formatName() const = 0;

    /**
     * Makes the instance and sets it up for `setup`, audio running; false with a message in
     * `error` when the plug-in refuses or is not an instrument this host can drive.
     * Engaging thread.
     */
    virtual bool start(const Setup& setup, std::string& error) = 0;

    /**
     * Renders `frames` (1 .. the set-up's largest block) with `count` messages whose offsets lie
     * in the block. The output stays readable through `output` until the next call.
     * Audio thread.
     */
    virtual void renderBlock(int32_t frames, const MidiMessage* messages, int32_t count) = 0;
    /** The output channels of the main output (at least one after a good `start`). */
    virtual int32_t outputCount() const = 0;
    /** Channel `channel` of the last block (0 .. outputCount() - 1). */
    virtual const float* output(int32_t channel) const = 0;

    /** The instance's whole state as the format saves it; false with a message. UI thread. */
    virtual bool saveState(std::string& bytes, std::string& error) = 0;
    /** Restores a state `saveState` gave; false with a message when the plug-in refuses it.
     *  UI thread. */
    virtual bool restoreState(const std::string& bytes, std::string& error) = 0;

    /** The parameters the host lists, at positions 0 .. parameterCount() - 1. UI thread. */
    virtual int32_t parameterCount() = 0;
    /** The parameter at `position`; false when there is none. UI thread. */
    virtual bool parameterAt(int32_t position, HostParameter& parameter) = 0;
    /** Parameter `id`'s normalised value. UI thread. */
    virtual double parameter(uint32_t id) = 0;
    /** Sets parameter `id`'s normalised value, as the host's editor or automation does.
     *  UI thread. */
    virtual void setParameter(uint32_t id, double value) = 0;
    /** The text the plug-in shows for parameter `id`'s value; empty when it gives none.
     *  UI thread. */
    virtual std::string parameterText(uint32_t id) = 0;

    /** The programs a host selects from; 0 when the plug-in offers none. UI thread. */
    virtual int32_t programCount() = 0;
    /** The program selected; -1 when the plug-in reports none of them. UI thread. */
    virtual int32_t program() = 0;
    /** Selects program `program`; false when the plug-in refuses it. UI thread. */
    virtual bool setProgram(int32_t program) = 0;
    /** The selected program's name. UI thread. */
    virtual std::string programName() = 0;

    /** Stops the audio and starts it again, as a host's stop and start do; false when the
     *  plug-in refuses to start again. UI thread, while no block renders. */
    virtual bool restart() = 0;

    /** Messages so far that the format had no way to hand over. UI thread. */
    virtual int64_t droppedMessages() const { return 0; }
};

/** The format `openPlugin` takes the plug-in at `path` for: "VST3" or "VST2". Any thread. */
const char* formatOfPath(const std::string& path);

/**
 * Loads the plug-in at `path` (a VST3 bundle folder ending in ".vst3", or a VST2 library) and
 * makes a host for one instance of it, not yet started; null with a message in `error`.
 * The library stays loaded until the process ends: a plug-in's own threads may outlive its
 * instances. Engaging thread.
 */
std::unique_ptr<PluginHost> openPlugin(const std::string& path, std::string& error);

} // namespace ZarnPluginHost
