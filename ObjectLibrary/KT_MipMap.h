#pragma once
/**
 * `KT_MipMap`: a family of band-limited copies ("levels") of one periodic wave, 2048 samples a
 * level, for the anti-aliased Digital oscillator renders.
 *
 * Level i keeps the harmonics 1 to H(i) = min(trunc((1 / levelRatio)^i), 1023) of its source, so
 * the harmonic count grows geometrically from a single sine (levels 0 to 2) to every harmonic
 * below the table's Nyquist bin (level 29). The levels lie one after another in `levels`,
 * followed by one guard float equal to the first sample of the last level. Two families exist,
 * each with static storage: `sawMipMap` (a rising saw) and `triangleMipMap`. They are filled by
 * `buildMipMapTables` when the oscillator's shared wavetables are built
 * (`KT_ZarnWavetables::acquire`), before any render can read them and never while one does.
 *
 * Level pick: once per voice and four-sample step each Digital render hands its wave state to
 * `KT_MipMap::pickLevels<DigitalType1, DigitalType2, oversampling>` (anti-aliased renders) or to
 * `clampDigitalShapes` (plain renders). Both clamp the four shape values; the pick also points
 * `table1` and `table2` at the level whose harmonics stay below the render's Nyquist frequency
 * for the wave's phase increment. The 98 pick instances are instantiated in KT_MipMapPick.cpp.
 *
 * Thread contract: building runs on the thread that constructs an oscillator module, under the
 * wavetables' lock; the families are read-only while any oscillator module exists. The pick and
 * the clamp run on the voice's render thread (audio thread or voice worker) and write only the
 * wave state they are given. An increment above 1 or not a number fails the assertion
 * "phaseIncrement <= 1.f", which throws: the calling render must catch it.
 */
#include <cstdint>

class KT_FFT;
struct KT_RenderIO;
struct KT_ZarnOscParams;
struct KT_ZarnOscWaveState;

/** Signature of the level pick and the shape clamp: io, params (both unused), shapes, state. */
using KT_MipMapPickFunction = void(
    KT_RenderIO* io, KT_ZarnOscParams* params, const float* shapes, KT_ZarnOscWaveState* wave);

struct KT_MipMap {
    /** Samples of one level. */
    static constexpr int32_t kLevelLength = 2048;
    /** Highest harmonic a level can keep (the Nyquist bin 1024 is always cleared). */
    static constexpr int32_t kMaxHarmonic = 1023;

    /** numLevels * 2048 + 4 floats; level i starts at float 2048 i. */
    float* levels;
    /** Source wave: phase in [0, 1) to sample value; or null. */
    float (*shapeFunction)(float phase);
    /** Writes one bin (harmonic, real part, imaginary part) of the spectrum directly; or null. */
    void (*spectrumFunction)(int32_t harmonic, float* real, float* imaginary);
    int32_t numLevels;
    /** Ratio of neighbouring level-pick thresholds: 1 / 2^(10 / (numLevels - 1)). */
    float levelRatio;
    /** Clears the DC bin of every level. */
    bool removeDC;

    /** Start of level i (0 .. numLevels - 1). Any thread. */
    const float* getLevel(int32_t i) const { return levels + kLevelLength * i; }

    /** H(i): the highest harmonic that level i keeps. Any thread. */
    int32_t getNumHarmonics(int32_t i) const;

    /**
     * Clamps the four shape values into the wave state (lanes 1 and 3 kept off the ends), sets
     * `numExtraValues` to 0 and, for each wave whose type reads a family (every type but Noise),
     * points `table1` / `table2` at the level for its increment (lane 0 / lane 1). Audio thread
     * or voice worker.
     */
    template <int32_t DigitalType1, int32_t DigitalType2, int32_t oversampling>
    static void pickLevels(
        KT_RenderIO* io, KT_ZarnOscParams* params, const float* shapes, KT_ZarnOscWaveState* wave);

    /** The pick instance for run-time values (types 0..6, oversampling 1 or 2); else null. */
    static KT_MipMapPickFunction* getPickLevels(
        int32_t digitalType1, int32_t digitalType2, int32_t oversampling);

    /** The same as `clampDigitalShapes`, under the name some renders use. */
    static void clampShapes(
        KT_RenderIO* io, KT_ZarnOscParams* params, const float* shapes, KT_ZarnOscWaveState* wave);
};

/** The saw family: source 2x - 1 + 2^-12, 30 levels. */
extern KT_MipMap sawMipMap;
/** The triangle family: source 4x - 1 below x = 0.5, else 3 - 4x, 30 levels. */
extern KT_MipMap triangleMipMap;

/** The family that a Digital wave type reads, or null (Noise, or a type outside 0..6). */
const KT_MipMap* getMipMapForDigitalType(int32_t digitalType);

/**
 * Fills every level of the family from its shape and spectrum functions with the FFT's
 * normalised 2048-point transforms, then the guard float. Off the audio thread, with no render
 * reading the family (the wavetables' build does this under its lock).
 */
void buildMipMapTables(KT_MipMap& family, KT_FFT& fft);

/**
 * The shape clamp of the plain Digital renders: lanes clamped to [0, 1] (a NaN becomes 1), lanes
 * 1 and 3 then mapped to x 0.9999 + 0.00005; `numExtraValues` = 0. Audio thread or voice worker.
 */
void clampDigitalShapes(
    KT_RenderIO* io, KT_ZarnOscParams* params, const float* shapes, KT_ZarnOscWaveState* wave);
