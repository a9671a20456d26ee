// One sample of the DCO's sub, saw, pulse and gate waves with band-limited edges.

#include "Projects/Zarn/Oscillator/KT_DcoSample.h"

#include "ObjectLibrary/DSP/KT_BlepTable.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"
#include "Projects/Zarn/Oscillator/KT_OscEdgeEvents.h"

#include <cmath>

namespace {

/** SawShape value of the gated saw. */
constexpr int32_t kGatedSaw = 3;
/** SuboscShape values from this one on flip the sub only at the master wrap. */
constexpr int32_t kSubHalfRate = 4;

/** The fractional part by truncation (x - trunc x). */
float fraction(float x)
{
    return x - std::trunc(x);
}

/** The gate's threshold crossing: opens the gate and records its rising edge. */
void openGate(
    KT_ZarnOscVoice& voice, KT_OscEdgeEvents<kDcoMaxEdges>& events, float w, float f, float q4)
{
    if (w >= f && voice.pulseStateB == 0.0f) {
        voice.pulseStateB = 1.0f;
        events.record((w - f) / (voice.previousWidthB - f + q4), -0.5f, voice.gateRing);
    }
}

} // namespace

float renderDcoSample(const KT_BlepTable& table, KT_ZarnOscVoice& voice,
    const KT_ZarnOscParams& params, float q, float b, float c, float* phase, float* out, float x)
{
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
