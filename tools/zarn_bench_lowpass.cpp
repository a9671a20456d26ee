// The low-pass case of zarn-bench. One voice of the low-pass module, for each model of
// `kBenchModels` at each quality level and tuned or untuned, is called for whole 64-frame passes
// at 44100 Hz through the render that the module's selection picks. The filter runs at resonance
// 100 and cutoff note 80, so the voice self-oscillates and the iterative renders solve a loop
// that is really working. The cost is the median over the runs, per voice-second (CPU time to
// render one second of one voice) and as a share of one core. A new model adds a row.

#include "tools/zarn_bench_lowpass.h"
#include "tools/zarn_bench_timing.h"

#include "support/LPFVoiceRenderRig.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

/** Median nanoseconds of one 64-frame pass. */
double medianPass(ZarnTest::LPFVoiceRenderRig& rig, int32_t runs, int32_t blocks)
{
    // Past the clear and the oscillation's start: from here on every pass is a plain render.
    for (int32_t b = 0; b < 200; ++b)
        rig.pass();
    return medianNanosPerPass(
        [&](int32_t n) {
            for (int32_t b = 0; b < n; ++b)
                rig.pass();
        },
        runs, blocks);
}

/**
 * A measured configuration: the filter's Model with its LMode, LColor and SkRev switches (the
 * Multimode's SvfMode and the Fenwie's BpFenw in `mode`).
 */
struct BenchModel {
    const char* name;
    ZarnTest::LPFModelSwitches switches;
};

constexpr BenchModel kBenchModels[] = {
    { "Ladder 24 dB", 0, 0, 0, 0 },
    { "Cascade 24 dB clean", 1, 0, 0, 0 },
    { "Multimode LP 24 dB", 2, 0, 0, 0 },
    { "Multimode LP 12 dB", 2, 1, 0, 0 },
    { "BITE revision 2", 3, 0, 0, 2 },
    { "BITE revision 1", 3, 0, 0, 1 },
    { "Fenwie low-pass", 4, 0, 0, 0 },
    { "Fenwie band-pass", 4, 1, 0, 0 },
    { "Model 11 rev. 2", 11, 0, 0, 2 },
};

} // namespace

void benchLowPass(int32_t runs, int32_t blocks)
{
    constexpr double kRate = 44100.0;
    std::printf("\nLow-pass filters: one voice at %.0f Hz, resonance 100, note 80, median of %d "
                "runs of %d passes\n",
        kRate, int(runs), int(blocks));
    std::printf("%-20s %-8s %-9s %16s %10s\n", "model", "quality", "tuning", "us/voice-second",
        "% of core");
    for (const BenchModel& m : kBenchModels) {
        for (int32_t quality = 0; quality < 4; ++quality) {
            for (const bool tuned : { true, false }) {
                if (tuned && m.switches.model == 11)
                    continue; // model 11 is untuned whatever FilterInTune says
                ZarnTest::LPFVoiceRenderRig rig(kRate, m.switches.model, quality, tuned);
                rig.params().Res = 100.0f;
                rig.params().Freq = 80.0f;
                m.switches.applyTo(rig.params());
                rig.select();
                const double ns = medianPass(rig, runs, blocks);
                const double perVoiceSecond = ns * kRate / 64.0; // ns of CPU per second of audio
                std::printf("%-20s %-8d %-9s %16.1f %10.3f\n", m.name, int(quality),
                    tuned ? "tuned" : "untuned", perVoiceSecond / 1000.0,
                    perVoiceSecond / 1e9 * 100.0);
            }
        }
    }
}
