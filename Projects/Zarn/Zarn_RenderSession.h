#pragma once
/**
 * `Zarn_RenderSession`: one engaged instrument instance driven like a host drives it, for the
 * command-line renderer, the benchmark and the tests.
 *
 * The session engages a `Zarn_AudioMan` with the product id, gives it a sample rate and a host
 * block size, optionally loads a preset file, and renders host blocks with the MIDI messages that
 * fall into each block handed over at their sample offsets, as an adapter does. The instance's
 * 50 ms timer is ticked by the session between blocks (every 50 ms of rendered audio), never by
 * a background thread: the session plays the UI thread too, at the pace of the rendered audio.
 *
 * The background timer thread is switched off process-wide when a session is made; a program
 * that runs sessions ticks its instances itself.
 *
 * Thread contract: a session is used from one thread (it plays both the host's UI thread and
 * its audio thread).
 */
#include "Projects/Zarn/Zarn_MidiSchedule.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Zarn_AudioMan;

class Zarn_RenderSession {
public:
    static constexpr double kMinSampleRate = 8000.0;
    static constexpr double kMaxSampleRate = 192000.0;
    static constexpr int32_t kMaxBlockSize = 8192;
    /** The preset files `loadPresetFile` plays, as its messages name them. */
    static constexpr const char* kPresetFormats = ".vzp, .fxp, .vstpreset or .nksf";

    struct Settings {
        double sampleRate = 48000.0; ///< kMinSampleRate .. kMaxSampleRate
        int32_t blockSize = 64; ///< host block, 1 .. kMaxBlockSize
        /** Accuracy 0 (draft) .. 3 (divine) applied over the patch's own; -1 keeps the patch's. */
        int32_t quality = -1;
        /** Tells the instance that it renders offline (the host's offline flag). */
        bool offline = false;
    };

    /** One MIDI message (1 to 3 bytes) at a frame of the rendered stream. */
    using MidiMessage = Zarn_MidiSchedule::MidiMessage;

    /** Progress: frames done of frames in total. */
    using Progress = std::function<void(int64_t done, int64_t total)>;

    /**
     * Engages the instance at the settings' rate (clamped into range) and block size (clamped
     * into 1 .. kMaxBlockSize); applies the quality when it is 0 .. 3.
     */
    explicit Zarn_RenderSession(const Settings& settings);
    ~Zarn_RenderSession();
    Zarn_RenderSession(const Zarn_RenderSession&) = delete;
    Zarn_RenderSession& operator=(const Zarn_RenderSession&) = delete;

    Zarn_AudioMan& audioMan() { return *mAudioMan; }
    const Settings& settings() const { return mSettings; }

    /**
     * Loads a preset file of the product through the preset-file reader: a ".vzp" preset text,
     * a VST2 program (".fxp"), a VST3 preset (".vstpreset") or an NKS sound (".nksf") of this
     * plug-in, the suffix in any letter case. False with a message in `error` when the file
     * is missing, a folder, of another format, damaged or too large, not a Zarn preset, or
     * cannot be read completely (the patch then stays as it was). The accuracy of the settings is
     * applied again after it.
     */
    bool loadPresetFile(const std::string& path, std::string& error);
    /** The same for a preset text in memory; `name` appears in the messages. */
    bool loadPresetText(const std::string& text, const std::string& name, std::string& error);

    /** Sets module:parameter (short names); false when there is no such parameter. */
    bool setParameter(const char* module, const char* parameter, float value);
    /** Accuracy 0 .. 3 for real-time and offline rendering alike; others are ignored. */
    void setQuality(int32_t quality);

    /** Queues a MIDI message (channel messages; others are ignored) at `seconds`. */
    void queueMessage(double seconds, const uint8_t* bytes, int32_t size)
    {
        mSchedule.queueMessage(seconds, bytes, size);
    }
    /** Queues a note on at `start` and its note off `length` seconds later. */
    void queueNote(double start, double length, int32_t note, int32_t velocity, int32_t channel = 0)
    {
        mSchedule.queueNote(start, length, note, velocity, channel);
    }
    /** A short phrase: a rising arpeggio, then a held chord; returns its length in seconds. */
    double queueBuiltInPhrase() { return mSchedule.queueBuiltInPhrase(); }
    /** Seconds up to the last queued message (0 when there is none). */
    double eventsEndSeconds() const { return mSchedule.eventsEndSeconds(); }
    /** Messages queued but not yet handed to the instance. */
    int64_t pendingMessages() const { return mSchedule.pendingMessages(); }

    /**
     * Renders one host block of `frames` (1 .. block size) into `left` and `right`, handing over
     * the queued messages that fall into it, then ticks the timer when 50 ms have passed.
     */
    void renderBlock(float* left, float* right, int32_t frames);
    /** Renders `frames` more frames in host blocks, appending them to `left` and `right`. */
    void render(int64_t frames, std::vector<float>& left, std::vector<float>& right,
        const Progress& progress = {});
    int64_t renderedFrames() const { return mRenderedFrames; }

    /** Frames of `seconds` at the session's rate (rounded, never negative). */
    int64_t framesOf(double seconds) const;

private:
    void tickTimer();

    Settings mSettings;
    std::unique_ptr<Zarn_AudioMan> mAudioMan;
    Zarn_MidiSchedule mSchedule;
    int64_t mRenderedFrames = 0;
    int64_t mFramesSinceTick = 0;
    int64_t mFramesPerTick = 2400;
};
