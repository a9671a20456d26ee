#pragma once
/**
 * The oscillator's shared records: the parameter block every oscillator render reads, the
 * per-voice state every oscillator render works on, and the table through which the oscillator
 * module finds the render instance for a configuration.
 *
 * How the pieces work together:
 * - `KT_ZarnOsc` (the module "OSC: OSC") owns one `KT_ZarnOscParams` block (the frame's
 *   `myParams`) and one `KT_ZarnOscVoice` per voice (the frame's `myData`).
 * - Each render family is one static member template of `KT_ZarnOsc` (ObjectLibrary/KT_ZarnOsc.h)
 *   whose instances differ by model, switches and oversampling. A family's source file defines
 *   the template, instantiates it explicitly and stores the instances into the
 *   `KT_ZarnOscRenderTable` from its install function; `KT_ZarnOscRenderTable::build`
 *   (KT_ZarnOscRenderTable.cpp) calls the install functions of the families linked in. The
 *   module picks a `KT_ZarnOscRenderKey` from its parameters and the quality level
 *   (`KT_ZarnOscSelection`) and reads the callback for that key from the table.
 * - Every render starts with `KT_ZarnOscVoice::beginRender`: it decides whether the voice
 *   clears (a pending clear request or another render ran last) and records itself.
 *
 * Thread contract: the parameter block is written by the parameter manager (engaging thread or
 * audio thread, under the instance's render lock) and only read by renders; a voice block is
 * touched by one render call at a time (audio thread or one voice worker); the module writes
 * `needsClear` from the thread that asks it for its callback or sends it voice events.
 */
#include "KantilFrame/Objects/KT_ProcessFrame.h"
#include "ObjectLibrary/DSP/KT_OnePole.h"

#include <cstddef>
#include <cstdint>

struct KT_ZarnGlobalSettings;

// ---- parameter block -----------------------------------------------------------------------

/** The oscillator's 70 parameters in memory order, then the settings pointer (288 bytes). */
struct KT_ZarnOscParams {
    int32_t Model; ///< 0 Triple VCO, 1 Dual VCO, 2 DCO, 3 Dual VCO Eco, 4 Digital
    int32_t KeySrc; ///< modulation source of the key (the next source is the second key)
    float Tune1;
    float Tune2;
    float Tune3;
    float VtoD;
    float PW;
    float Shape1;
    float Shape2;
    float Shape3;
    float FM;
    int32_t Sync2;
    int32_t Sync3;
    float OscMix;
    float Vol1;
    float Vol2;
    float Vol3;
    int32_t NoiseC;
    float Noise;
    int32_t TM1Src;
    float TM1Dpt;
    int32_t TM2Src;
    float TM2Dpt;
    int32_t TMmode;
    int32_t VtoS;
    int32_t PWMSrc;
    float PWMDpt;
    int32_t Sh1Src;
    float Sh1Dpt;
    int32_t BpNoise;
    int32_t Tri1;
    int32_t Saw1;
    int32_t PWM1;
    int32_t Noise1;
    int32_t Tri2;
    int32_t Saw2;
    int32_t PW2;
    int32_t PWM2;
    int32_t Sin2;
    int32_t triSp;
    int32_t JpSp1;
    int32_t JpSp2;
    int32_t PWShp;
    int32_t SawShp;
    int32_t SubShp;
    int32_t TM1On;
    int32_t TM2On;
    int32_t TM3On;
    int32_t SM1On;
    int32_t SM2On;
    int32_t SM3On;
    float RstPh1;
    float RstPh2;
    float RstPh3;
    float Wave1;
    float Wave2;
    int32_t RMPwm;
    int32_t DgtlTp1;
    float DgtlSp2;
    int32_t DgtlTp2;
    float DgtlSp3;
    float DgtlSp4;
    int32_t DNoAlia;
    float Drift;
    int32_t FmSrc;
    float FmDpt;
    int32_t NoisSrc;
    float NoisDpt;
    float FMMod; ///< "FMMod!": 1 while both FmSrc and FmDpt are non-zero (kept by the module)
    float NsMod; ///< "NsMod!": 1 while both NoisSrc and NoisDpt are non-zero (kept by the module)
    /** The global settings block; null until the module's first reset. */
    KT_ZarnGlobalSettings* settings;
};
static_assert(sizeof(KT_ZarnOscParams) == 288, "the oscillator parameter block is 288 bytes");
static_assert(offsetof(KT_ZarnOscParams, settings) == 280, "70 four-byte values before settings");

/** Values of `DgtlTp1` / `DgtlTp2`. */
enum KT_ZarnDigitalType : int32_t {
    KT_DIGITAL_Multisaw = 0,
    KT_DIGITAL_TriWrap = 1,
    KT_DIGITAL_Noise = 2,
    KT_DIGITAL_Feedback = 3,
    KT_DIGITAL_Pulse = 4,
    KT_DIGITAL_Saw = 5,
    KT_DIGITAL_Triangle = 6,
    KT_DIGITAL_NumTypes = 7,
};

// ---- records inside the voice block --------------------------------------------------------

/**
 * One-pole filter: the `CDSP_OnePole` of KT_OnePole.h (state, pointer to the coefficient pair)
 * with its own pair after the pointer; state += (x - state) * c1, and x - state is the
 * high-passed output.
 */
struct KT_ZarnOnePole {
    float state;
    /** Points at this record's own `lowpassCoefficient` (set by the module reset). */
    float* coefficients;
    float lowpassCoefficient; ///< c1, `mExpCoeff` of the pair
    float allpassCoefficient; ///< c2 of the same corner, `mTanCoeff`

    /** One sample: the new state. */
    float process(float x)
    {
        state = onePoleStep(state, x, *coefficients);
        return state;
    }
};
static_assert(offsetof(KT_ZarnOnePole, coefficients) == offsetof(CDSP_OnePole, mCoefficients)
        && offsetof(KT_ZarnOnePole, lowpassCoefficient) == sizeof(CDSP_OnePole)
        && offsetof(KT_ZarnOnePole, allpassCoefficient)
            == sizeof(CDSP_OnePole) + offsetof(CDSP_OnePoleCoeffs, mTanCoeff),
    "the filter record, then its own coefficient pair");

/** Coefficient record of a Digital wave's state-variable filter. */
struct KT_ZarnSvf {
    float bandWeight;
    float lowWeight;
    float inputWeight;
    float highWeight;
    float frequencyCoefficient; ///< g
    float damping; ///< k
    float inputScale;
    int32_t shape; ///< 0 low-pass, 1 high-pass
    float cutoff; ///< relative to the Nyquist frequency of the filter's own rate
    float resonance; ///< 0..1
    float a1;
    float a2;
    float a3;
    float a4;
};

/** One stage of the state-variable filter: band and low state, coefficients, previous input. */
struct KT_ZarnSvfStage {
    float band;
    float low;
    KT_ZarnSvf* coefficients;
    float previousInput;
};

/** Fixed-length delay line: samples, then the index of the newest sample. */
template <int32_t Length> struct KT_ZarnDelayLine {
    static constexpr int32_t kLength = Length;
    float samples[Length];
    int32_t writeIndex;
};

/** Longest Digital delay ring: one second at the highest render rate (twice 192 kHz). */
constexpr int32_t kZarnDigitalDelayLength = 384000;

/**
 * A Digital wave's delay ring: samples, then the index of the newest sample. The samples live
 * outside the voice block, in storage sized for the host's rate (`KT_ZarnDigitalDelayRings`),
 * `length` of them; a ring that was never given storage (null, length 0) reads 0 and keeps no
 * writes.
 */
struct KT_ZarnDelayRing {
    float* samples;
    int32_t length;
    int32_t writeIndex;
};

/** Wave-specific state of one Digital wave (two per voice: wave of DgtlTp1, then DgtlTp2). */
struct KT_ZarnDigitalWave {
    float multisawPhase[6];
    KT_ZarnOnePole dcBlocker1;
    KT_ZarnOnePole dcBlocker2;
    KT_ZarnSvf svf;
    KT_ZarnSvfStage svfStage1;
    KT_ZarnSvfStage svfStage2;
    KT_ZarnDelayRing delay;
};

/** Maximum number of `extraValues` of a wave state. */
constexpr int32_t kZarnOscMaxExtraValues = 30;

/**
 * The two waves of an oscillator in the current control step (the control record): pitch,
 * phase increments, clamped shapes, further ramped values and the wavetable levels read.
 */
struct KT_ZarnOscWaveState {
    alignas(16) float pitch[4];
    /** Cycles per render sample; lane 0 wave 1, lane 1 wave 2. */
    alignas(16) float increment[4];
    /** Clamped shape values (thresholds). */
    alignas(16) float shape[4];
    /** Per-wave values ramped over the step and checked for NaN. */
    alignas(16) float extraValues[kZarnOscMaxExtraValues];
    int32_t numExtraValues;
    /** 2048-float levels that wave 1 and wave 2 read; null for none. */
    const float* table1;
    const float* table2;
};

/** Ring length of the band-limited correction rings; an 8-bit position wraps it for free. */
constexpr int32_t kZarnOscRingLength = 256;
/** Floats of one resampler stage state (224 bytes). */
constexpr int32_t kZarnOscResamplerStateFloats = 56;
/** Floats a model may keep beside the named fields (pink-noise filter, sync memory, ...). */
constexpr int32_t kZarnOscModelStateFloats = 32;

/**
 * Frame sizes that `getVoiceMemorySize` and `getSharedMemorySize` report. The voice block holds
 * the Digital delay rings' records only (their samples are sized for the rate, elsewhere); it
 * keeps a little room beyond the state.
 */
constexpr int32_t kZarnOscVoiceBytes = 8192;
constexpr int32_t kZarnOscParamsBytes = 288;

/**
 * Work an oscillator render may leave out (`KT_ZarnOscVoice::shortcuts`, set by the module).
 * With none (a zeroed voice) every render does all its work.
 */
enum KT_ZarnOscShortcut : uint8_t {
    /** An oscillator nobody hears advances only its phase and what other oscillators read. */
    KT_OSCSKIP_Unheard = 1,
    /** Nothing reads row b + 1: a signal only that row carries is nobody's to hear. */
    KT_OSCSKIP_SecondRowUnread = 2,
};

/**
 * Per-voice state of the oscillator. The module touches only `needsClear`, `lastRender`,
 * `shortcuts`, `phases`, `driftValues` and the seeds of the two Digital wave blocks; everything
 * else belongs to the renders.
 */
struct KT_ZarnOscVoice {
    // -- render state: resamplers and correction rings --
    /** Two decimator stages, then two interpolator stages. */
    alignas(16) float resamplerState[4][kZarnOscResamplerStateFloats];
    /** The four correction rings (rings 1 to 4 of the frame; the DCO's names). */
    alignas(16) float subRing[kZarnOscRingLength];
    alignas(16) float sawRing[kZarnOscRingLength];
    alignas(16) float gateRing[kZarnOscRingLength];
    alignas(16) float pulseRing[kZarnOscRingLength];
    /** The DCO's two shape-table rings (overwritten, never cleared). */
    alignas(16) float subShapeRing[kZarnOscRingLength];
    alignas(16) float sawShapeRing[kZarnOscRingLength];
    /** Position shared by all rings; wraps at 256. */
    uint8_t ringPosition;
    /** `KT_ZarnOscShortcut` bits. */
    uint8_t shortcuts;

    // -- clear request and the render that ran last --
    int32_t needsClear;
    KT_ProcessCallback lastRender;

    // -- render state: edge states, DC blocker, diagnostics --
    float pulseStateA;
    float pulseStateB;
    float previousWidthA;
    float previousWidthB;
    float subPolarity;
    bool subSecondHalf;
    float oscValue[3];
    float oscSlope[3];
    /** The output DC blocker's previous input x1 and previous output y1. */
    float dcBlockerInput;
    float dcBlockerOutput;
    int32_t sampleCounter;
    /** `NoiseC` latched at the last clear. */
    int32_t noiseColour;

    /** Phases in cycles, 0 <= phase < 1; lane i for oscillator i + 1. */
    alignas(16) float phases[4];

    // -- render state: ramped block values --
    alignas(16) float pitchBase[4]; ///< P, semitones
    alignas(16) float shapeBase[4]; ///< S
    alignas(16) float level[4]; ///< L
    float fmAmount; ///< F
    alignas(16) float modelState[kZarnOscModelStateFloats];

    /** The control record. */
    KT_ZarnOscWaveState waveState;
    /** State of the drift source. */
    float driftValues[5];
    KT_ZarnDigitalWave digitalWaves[2];

    /**
     * Start of every render call: true when the voice must clear (a pending request, or another
     * render ran on it last); then the request is taken back and `self` recorded.
     * Audio thread or voice worker.
     */
    bool beginRender(KT_ProcessCallback self)
    {
        const bool clear = needsClear != 0 || lastRender != self;
        needsClear = 0;
        lastRender = self;
        return clear;
    }
};
static_assert(sizeof(KT_ZarnOscVoice) <= static_cast<size_t>(kZarnOscVoiceBytes),
    "the voice state must fit the stride the module reports");
static_assert(kZarnOscVoiceBytes % 16 == 0, "voice blocks stay 16-byte aligned");

// ---- render selection ----------------------------------------------------------------------

/** Render families of the oscillator. */
enum class KT_ZarnOscFamily : int32_t {
    TripleVco,
    DualVco,
    Dco,
    DualVcoEco,
    Digital,
    Fallback,
};

/**
 * The configuration that names one render instance. Fields a family does not use stay 0:
 * - TripleVco: `tuneModulation`, `sync2`, `sync3`;
 * - DualVco: `sync2`;
 * - DualVcoEco: `ringModPulse`, `oversampling` (1 or 2);
 * - Digital: `digitalType1`, `digitalType2` (0..6), `oversampling` (1 or 2), `antiAlias` (0/1).
 */
struct KT_ZarnOscRenderKey {
    KT_ZarnOscFamily family = KT_ZarnOscFamily::Fallback;
    bool tuneModulation = false;
    bool sync2 = false;
    bool sync3 = false;
    bool ringModPulse = false;
    int32_t digitalType1 = 0;
    int32_t digitalType2 = 0;
    int32_t oversampling = 1;
    int32_t antiAlias = 0;

    bool operator==(const KT_ZarnOscRenderKey&) const = default;
};

/**
 * Every render instance of the oscillator, by configuration. Empty slots (null) belong to
 * families whose source is not linked in; the selection answers them with the fallback.
 */
struct KT_ZarnOscRenderTable {
    /** [tune modulation][Sync2][Sync3]. */
    KT_ProcessCallback tripleVco[2][2][2] {};
    /** [Sync2]. */
    KT_ProcessCallback dualVco[2] {};
    KT_ProcessCallback dco = nullptr;
    /** [RingmodPulse][oversampling - 1]. */
    KT_ProcessCallback dualVcoEco[2][2] {};
    /** [DigitalType1][DigitalType2][oversampling - 1][anti-alias]. */
    KT_ProcessCallback digital[KT_DIGITAL_NumTypes][KT_DIGITAL_NumTypes][2][2] {};
    KT_ProcessCallback fallback = nullptr;

    /** The slot for a key (the fallback slot for the fallback family); null for a key outside
     * the table (a type outside 0..6, oversampling other than 1 or 2, anti-alias not 0 or 1). */
    KT_ProcessCallback* slot(const KT_ZarnOscRenderKey& key);
    /** The stored callback for a key; null for an empty slot or a key outside the table. */
    KT_ProcessCallback lookup(const KT_ZarnOscRenderKey& key) const;

    /**
     * The process-wide table, filled once (under a once flag) by the install functions of the
     * render families linked into the library, while the library loads. Any thread; safe to
     * call concurrently.
     */
    static const KT_ZarnOscRenderTable& get();

    /**
     * The render for key from the process-wide table; the fallback render when the key's
     * family is not linked in (logged once per process). Never null. Any thread.
     */
    static KT_ProcessCallback callbackFor(const KT_ZarnOscRenderKey& key);

private:
    /** Calls each family's install function. */
    static void build(KT_ZarnOscRenderTable& table);
};

/** Stores the eight Triple VCO instances (KT_ZarnOscTripleVco.cpp). Engaging thread, once. */
void installTripleVcoRenders(KT_ZarnOscRenderTable& table);
/** Stores the two Dual VCO instances (KT_ZarnOscDualVco.cpp). Engaging thread, once. */
void installDualVcoRenders(KT_ZarnOscRenderTable& table);
/** Stores the four Dual VCO Eco instances (KT_ZarnOscEco.cpp). Engaging thread, once. */
void installDualVcoEcoRenders(KT_ZarnOscRenderTable& table);
/** Stores the DCO render (KT_ZarnOscDco.cpp). Engaging thread, once. */
void installDcoRender(KT_ZarnOscRenderTable& table);
/**
 * Stores the Digital instances that are built, 28 per first wave (KT_ZarnOscDigitalTable.cpp);
 * the other first waves keep empty slots. Engaging thread, once.
 */
void installDigitalRenders(KT_ZarnOscRenderTable& table);
