#pragma once
/**
 * `KT_PolyphaseLowpass`: one trapezoidal state-variable low-pass section for two channels, the
 * building block of the rate changers' alternative (non-polyphase) mode.
 *
 * Per sample x with state (s1, s2): p = a1 s1 + a2 (x - s2); q = s2 + a2 s1 + a3 (x - s2);
 * s1 = 2p - s1; s2 = 2q - s2; the output is q. The sections are tuned against a fixed sample
 * period of 1/120000: the rate changers express their corners relative to that period, so the
 * section never needs the real sample rate.
 *
 * Thread contract: a section belongs to the rate changer that holds it; whoever renders with that
 * rate changer (audio thread or one voice worker) uses it.
 */
#include <cstdint>

struct KT_PolyphaseLowpass {
    /** The fixed sample period the corners are written against. */
    static constexpr float kSamplePeriod = 8.333333e-6f;

    /** State per channel (left, right). */
    float s1[2];
    float s2[2];
    float g;
    float a1;
    float a2;
    float a3;
    float k;
    float samplePeriod;

    /** Zero state and coefficients, the fixed sample period. */
    void init();
    /**
     * Tunes the section to frequency (Hz against the fixed period) and damping: k = 2 - 2 damping,
     * g from a rational approximation of tan(pi f T), a1 = 1 / (1 + g (g + k)) in double
     * precision, a2 = a1 g, a3 = a2 g. Keeps the state.
     */
    void set(float frequency, float damping);
    /** One sample of channel (0 left, 1 right); returns the low-pass output. */
    float process(int32_t channel, float x)
    {
        const float v = x - s2[channel];
        const float p = a1 * s1[channel] + a2 * v;
        const float q = s2[channel] + a2 * s1[channel] + a3 * v;
        s1[channel] = 2.0f * p - s1[channel];
        s2[channel] = 2.0f * q - s2[channel];
        return q;
    }
};
