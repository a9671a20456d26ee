#pragma once
/**
 * `renderDcoSample`: one output sample of the DCO's band-limited waves (at the DCO's render
 * rate, twice the host rate).
 *
 * A master phase drives three waves: a sub-oscillator square (flipping at the master wrap and,
 * for SuboscShape 0..3, at the half cycle; level b), a saw and a pulse at twice the master rate
 * (pulse width l = `extraValues[0]`), and for SawShape 3 a gate at four times the master rate
 * that opens at f = `extraValues[1]`. Each edge becomes an event that adds a band-limited step
 * residual into its ring (`subRing`, `sawRing`, `pulseRing`, `gateRing`); the naive levels go
 * 128 samples ahead, so the output at the ring position lags the waves by 128 samples and every
 * residual sits centred on its edge. `table1` (saw) and `table2` (sub), when set, multiply the
 * waves by a square-wave shape read at the wave's phase through the shape rings.
 *
 * One sample normally holds at most five edges; the event list has room for the seven that
 * the waves can produce at the highest increments, and more than five are reported (and
 * applied). An edge time outside 0..1 (or not a number) is reported and clamped.
 *
 * The function is defined here, forced inline: the DCO render runs it twice per host sample, and
 * inlined it loses its call and its argument traffic.
 *
 * Thread contract: audio thread or voice worker, on one voice's state; the table is read-only.
 */
#include "ObjectLibrary/DSP/KT_BlepTable.h"
#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"
#include "Projects/Zarn/Oscillator/KT_OscEdgeEvents.h"

#include <cmath>

/** Edges the DCO expects in one sample, and the most its waves can produce. */
inline constexpr int32_t kDcoExpectedEdges = 5;
inline constexpr int32_t kDcoMaxEdges = 7;

namespace KT_DcoSampleDetail {

/** SawShape value of the gated saw. */
inline constexpr int32_t kGatedSaw = 3;
/** SuboscShape values from this one on flip the sub only at the master wrap. */
inline constexpr int32_t kSubHalfRate = 4;

/** The fractional part by truncation (x - trunc x). */
inline float fraction(float x)
{
    return x - std::trunc(x);
}

/** The gate's threshold crossing: opens the gate and records its rising edge. */
inline void openGate(
    KT_ZarnOscVoice& voice, KT_OscEdgeEvents<kDcoMaxEdges>& events, float w, float f, float q4)
{
    if (w >= f && voice.pulseStateB == 0.0f) {
        voice.pulseStateB = 1.0f;
        events.record((w - f) / (voice.previousWidthB - f + q4), -0.5f, voice.gateRing);
    }
}

} // namespace KT_DcoSampleDetail

/**
 * Advances the master phase (*phase) by the increment q, renders one sample with sub level b,
 * noise level c and the sample's noise value x, writes it to *out and returns it.
 */
[[gnu::always_inline]] inline float renderDcoSample(const KT_BlepTable& table,
    KT_ZarnOscVoice& voice, const KT_ZarnOscParams& params, float q, float b, float c, float* phase,
    float* out, float x)
{
    using namespace KT_DcoSampleDetail;
    const float l = voice.waveState.extraValues[0];
    const float f = voice.waveState.extraValues[1];
    KT_OscEdgeEvents<kDcoMaxEdges> events;

    // Master phase and sub-oscillator: at most one sub edge per sample.
    const float phase0 = *phase;
    float p = phase0 + q;
    bool subEdge = false;
    bool subEdgeCounts = false;
    float subTime = 0.0f;
    if (p >= 1.0f) {
        p = p - std::trunc(p);
        if (voice.subSecondHalf) {
            voice.subSecondHalf = false;
            subEdge = true;
            subEdgeCounts = true;
            subTime = p / q;
        }
    }
    if (p >= 0.5f && !voice.subSecondHalf) {
        voice.subSecondHalf = true;
        subEdge = true;
        subEdgeCounts = params.SubShp < kSubHalfRate;
        subTime = (p - 0.5f) / q;
    }
    if (subEdge && subEdgeCounts && b > 0.0f) {
        events.record(subTime, voice.subPolarity * b, voice.subRing);
        voice.subPolarity = voice.subPolarity >= 0.0f ? -1.0f : 1.0f;
    }

    // Saw and pulse at twice the master rate.
    const float q2 = q + q;
    const float psi0 = fraction(2.0f * phase0 + 0.5f);
    float u = psi0 + q2;
    if (u >= l && voice.pulseStateA < 0.0f) {
        if (params.PWShp != 0)
            events.record((u - l) / (voice.previousWidthA - l + q2), -1.0f, voice.pulseRing);
        voice.pulseStateA = 1.0f;
    }
    if (u >= 1.0f) {
        u = u - 1.0f;
        if ((params.PWShp != 0 || params.SawShp != 0) && voice.pulseStateA > 0.0f) {
            events.record(u / q2, 1.0f, voice.sawRing);
            events.record(u / q2, 1.0f, voice.pulseRing);
        }
        voice.pulseStateA = -1.0f;
    }

    // The gate at four times the master rate (gated saw only).
    if (params.SawShp == kGatedSaw) {
        const float q4 = q2 + q2;
        float w = fraction(2.0f * psi0) + q4;
        openGate(voice, events, w, f, q4);
        if (w >= 1.0f) {
            w = w - 1.0f;
            if (voice.pulseStateB > 0.0f)
                events.record(w / q4, 0.5f, voice.gateRing);
            voice.pulseStateB = 0.0f;
        }
        openGate(voice, events, w, f, q4);
    }

    // Residuals of the edges, the last first (with the count and fraction checks).
    const uint8_t position = voice.ringPosition;
    events.apply(table, position, kDcoExpectedEdges);

    // Naive levels, 128 samples ahead.
    const uint8_t ahead = static_cast<uint8_t>(position + 128);
    const float* sawShape = voice.waveState.table1;
    const float* subShape = voice.waveState.table2;
    if (b > 0.0f) {
        voice.subRing[ahead] += voice.subPolarity * b;
        if (subShape != nullptr)
            voice.subShapeRing[ahead] = readWavetable2048(subShape, p);
    }
    if (params.PWShp != 0)
        voice.pulseRing[ahead] += voice.pulseStateA;
    if (params.SawShp != 0) {
        if (sawShape != nullptr)
            voice.sawShapeRing[ahead] = readWavetable2048(sawShape, u);
        voice.sawRing[ahead] += 2.0f * u - 1.0f;
        voice.gateRing[ahead] += voice.pulseStateB;
    }

    // The output at the ring position.
    float y = 0.0f;
    if (b > 0.0f) {
        const float s = subShape != nullptr ? voice.subShapeRing[position] : 1.0f;
        y = ((voice.subRing[position] + 1.0f) * s - 1.0f) * b;
    }
    if (params.SawShp != 0) {
        const float t = sawShape != nullptr ? voice.sawShapeRing[position] : 1.0f;
        const float g = params.SawShp == kGatedSaw ? voice.gateRing[position] : 1.0f;
        y += (voice.sawRing[position] + 1.0f) * t * g - 1.0f;
    }
    if (params.PWShp != 0)
        y += voice.pulseRing[position];
    if (c > 0.0f)
        y += c * x;

    // Free the slot that was read, remember the widths, move on.
    voice.subRing[position] = 0.0f;
    voice.sawRing[position] = 0.0f;
    voice.gateRing[position] = 0.0f;
    voice.pulseRing[position] = 0.0f;
    voice.previousWidthA = l;
    voice.previousWidthB = f;
    voice.ringPosition = static_cast<uint8_t>(position + 1);
    *phase = p;
    *out = y;
    return y;
}
