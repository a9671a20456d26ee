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
 * Thread contract: audio thread or voice worker, on one voice's state; the table is read-only.
 */
#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"

struct KT_BlepTable;

/** Edges the DCO expects in one sample, and the most its waves can produce. */
inline constexpr int32_t kDcoExpectedEdges = 5;
inline constexpr int32_t kDcoMaxEdges = 7;

/**
 * Advances the master phase (*phase) by the increment q, renders one sample with sub level b,
 * noise level c and the sample's noise value x, writes it to *out and returns it.
 */
float renderDcoSample(const KT_BlepTable& table, KT_ZarnOscVoice& voice,
    const KT_ZarnOscParams& params, float q, float b, float c, float* phase, float* out, float x);
