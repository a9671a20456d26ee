#pragma once
/**
 * Which oscillator render instance plays the current settings: a pure mapping from the
 * parameter block and the quality level to a `KT_ZarnOscRenderKey`.
 *
 * Thread contract: any thread (reads only its arguments; the Triple VCO diagnostic goes to the
 * log).
 */
#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"

#include <cstdint>

struct KT_ZarnOscSelection {
    /** Quality used while the module has no settings block yet. */
    static constexpr int32_t kQualityWithoutSettings = 2;

    /**
     * Oversampling of the Digital renders: 1 at quality 0; with anti-alias off 2 from quality
     * 1 on; with it on 2 at quality 3, or at quality 1 and 2 when either wave is Saw, else 1.
     */
    static int32_t digitalOversampling(const KT_ZarnOscParams& params, int32_t quality);

    /**
     * The render key for params at quality. Model values outside 0..4 give the fallback; a
     * Triple VCO sync pattern outside 0..3 logs a diagnostic and takes the instance with both
     * syncs. Digital keys carry the types and the anti-alias switch as stored (not checked).
     */
    static KT_ZarnOscRenderKey select(const KT_ZarnOscParams& params, int32_t quality);
};
