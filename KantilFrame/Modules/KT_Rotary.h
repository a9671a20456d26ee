#pragma once
/**
 * `KT_Rotary`: the rotary-speaker effect of the effect slots ("Rtary1: Rotary1",
 * "Rtary2: Rotary2").
 *
 * The stereo input is split at 800 Hz into a bass and a treble band. Each band runs through a
 * rotor model: a short delay line read by four taps (the direct sound and three reflections off
 * the cabinet) whose delays and gains follow the rotor angle, which gives the Doppler shift and
 * the amplitude modulation. The treble rotor also colours each tap by the horn's directivity at
 * its angle (two four-lane equaliser stages) and low-passes the reflections. The rotor signals
 * pass a soft saturation (drive), are mixed with the dry bands by the balance and blended with
 * the input. The rotor speed glides between `Slow` and `Fast` under a chosen controller, with a
 * rise time; the bass rotor follows more slowly than the treble rotor in mode "Normal".
 *
 * Memory: the per-voice state holds four channel states (the render uses the first). The delay
 * lines' samples live in storage the module owns, sized once for the highest sample rate the
 * engine supports (or the current one, when higher) by `setup` or `prepareSampleRate`; `reset`
 * only points the lines into that storage and zeroes them, so a reset from a render (the module
 * switch selecting the rotary, a host reset on the audio thread) never allocates.
 *
 * Thread contract: construction, `setup` and `prepareSampleRate` on the engaging thread (not
 * while the instance renders); `reset` on the thread that resets the engine or on the audio
 * thread through the module switch (no allocation, no lock); `process` on the audio thread
 * (main chain); parameter look-ups from any thread.
 */
#include "KantilFrame/Modules/KT_FurtherModuleTables.h"
#include "KantilFrame/Objects/KT_AudioObject.h"

#include <cstdint>
#include <vector>

class KT_Rotary : public KT_AudioObject {
public:
    static constexpr int32_t kNumParameters = KT_FurtherModuleTables::kRotaryCount;
    static constexpr int32_t kVoiceMemoryBytes = 3072;
    static constexpr int32_t kSharedMemoryBytes = 136;
    static constexpr int32_t kChannelStates = 4;
    /** Lines per channel state: treble left, treble right, bass left, bass right. */
    static constexpr int32_t kLinesPerState = 4;
    /** The line storage is sized for at least this rate, so ordinary rate changes fit. */
    static constexpr double kStorageRate = 384000.0;
    /** Length of the three lookup tables (256 entries and guards). */
    static constexpr int32_t kTableSize = 260;

    /** The parameter block: the ten values, then the controllers' modulation-source indices. */
    struct Block {
        int32_t mode;
        float mix;
        float balance;
        float drive;
        float stereo;
        float out;
        float slow;
        float fast;
        float riseTime;
        int32_t controller;
        /** Mod wheel, Control A, Control B, pressure (0: not found). */
        int32_t sources[4];
        int32_t reserved[20];
    };

    /** One rotor delay line; `buf` points into the module's storage. */
    struct BassLine {
        int32_t n; ///< ring length N (the ring has N - 1 places)
        int32_t w; ///< write index
        float* buf;
        float l1, l2, l3; ///< reflection lengths, samples
        float r; ///< rotor radius, samples
    };

    /** Four lanes of one equaliser stage (one lane per tap). */
    struct EqStage {
        float a1[4], a2[4];
        float x1[4], x2[4], y1[4], y2[4];
    };

    /** The treble line: a bass line plus the directivity equalisers and the reflection low-pass. */
    struct TrebleLine {
        BassLine line;
        EqStage stageA; ///< 2000 Hz, bandwidth 1000 Hz, gains from the first directivity table
        EqStage stageB; ///< 5000 Hz, bandwidth 2000 Hz, gains from the second directivity table
        float b0, b1, b2, a1, a2;
        float x1, x2, y1, y2;
    };

    /** The 800 Hz crossover of one channel. */
    struct Crossover {
        float c; ///< first-order allpass coefficient
        float a2, a1; ///< second-order allpass coefficients
        float x1, x2; ///< previous input, input before it
        float y1, y2; ///< second-order allpass outputs
        float z1; ///< first-order allpass previous output
    };

    /** The values that ramp over a block. */
    struct Ramped {
        float bassDrive, trebleDrive;
        float bassComp, trebleComp;
        float dry, wet;
        float bassShare, trebleShare;
        float stereoOffset; ///< turns
        float outputGain;
        float speed; ///< rotor speed target, Hz
    };

    /** One channel state (the render uses the first of four). */
    struct ChannelState {
        TrebleLine trebleL, trebleR;
        BassLine bassL, bassR;
        Crossover crossL, crossR;
        uint32_t treblePhase;
        float trebleK; ///< phase increment per Hz and sample: 4294967295 / fs
        uint32_t bassPhase;
        float bassK;
        float trebleSmoothing, trebleSpeed; ///< coefficient, Hz
        float bassSmoothing, bassSpeed;
        int32_t lastMode;
        Ramped ramped;
        int32_t firstBlock;
    };

    /** Geometry of one line at a sample rate (double precision, as `reset` stores it). */
    struct Geometry {
        double r, l1, l2, l3;
        int32_t n;
    };

    /** Configures flags 16, 10 parameters, 2 channels. Engaging thread. */
    KT_Rotary(KT_Instance* audioMan, const char* name);
    ~KT_Rotary() override;

    /** 3072. */
    int32_t getVoiceMemorySize() override;
    /** 136. */
    int32_t getSharedMemorySize() override;
    /** The table record of index; null outside 0..9. Any thread. */
    ParameterInfo* getParameterInfo(int32_t index) override;
    /** Index 0: the three modes; 9: the four controllers; otherwise none. Any thread. */
    int32_t getValueList(int32_t index, KT_ValueText** list) override;
    /** Address of the value in the parameter block; null outside 0..9 or before set-up. */
    void* getParameterPointer(int32_t index) override;
    /** Index 0 stores the mode truncated to a whole number; others change nothing here. */
    void parameterChanged(int32_t& index, float& value, float& extra) override;
    /** `KT_Rotary::renderCallback`. */
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override;
    /** Sizes the line storage for the context's sample rate. Engaging thread. */
    void setup(KT_RenderIO* context) override;
    /** Sizes the line storage for the voice copies just laid out. Engaging thread. */
    void voiceLayoutChanged() override;
    /**
     * Sets every channel state of every voice up for the current sample rate (lines zeroed,
     * crossovers at 800 Hz, rotors at angle 0, first-block flag) and looks the controller
     * sources up. Allocates nothing. Engaging thread, reset thread or audio thread.
     */
    void reset() override;

    /**
     * Grows the line storage for fs when it does not fit yet; the next `reset` uses it.
     * Engaging thread or a rate change outside rendering (never the audio thread).
     */
    void prepareSampleRate(double fs);

    /** The render callback. Audio thread. */
    static void renderCallback(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);

    /** The line geometry at fs: radius 0.25 m, gap 0.1 m, 340 m/s. Any thread. */
    static Geometry geometry(double fs);
    /** The rotor sine table and the two directivity tables (0, 1, 2). Any thread. */
    static const float* table(int32_t which);
    /** The table value at a 32-bit phase (8-bit index, 24-bit fraction, linear). Any thread. */
    static float tableAt(const float* t, uint32_t phase);
    /** Speed in Hz for the position s (0..100) between slow and fast: 0.1 e^(0.0438 s). */
    static float speedForSetting(float s);

    /** Channel state c of voice copy v; null before set-up. Any thread (tests, diagnostics). */
    ChannelState* channelState(int32_t voice, int32_t c) const;
    /** Floats of line storage per line (the longest ring that fits without allocating). */
    int32_t lineCapacity() const { return mLineCapacity; }

private:
    /** Number of voice copies that `reset` sets up. */
    int32_t voiceCopies() const;

    std::vector<float> mStorage;
    int32_t mLineCapacity = 0;
    int32_t mStorageCopies = 0;
};
