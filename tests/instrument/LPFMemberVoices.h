#pragma once
// Frame rigs that play one low-pass member: a given one (`LPFMemberVoice`, the input on both
// rows), or the one the module selects for a model's switches (`SelectedLPFVoice`, through the
// voice mixer, fed a saw).

#include "HPFRenderRig.h"
#include "LPFFrameRig.h"
#include "LPFGain.h"
#include "support/LPFVoiceRenderRig.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace ZarnTest {

/** A frame rig playing the member `Config::render()` names; the derived rig sets the model. */
template <class Config> struct LPFMemberVoice : LPFFrameRig {
    LPFMemberVoice(const Config& c, double rate, bool withMixer)
        : LPFFrameRig(withMixer, rate)
        , config(c)
    {
    }

    std::vector<float> drive(int32_t frames, const std::function<float(int32_t)>& in)
    {
        return run(config.render(), frames, in, in);
    }

    /** The gain of a small sine at `hz` (`settledSineGain`). */
    double gainAt(double hz, double amp = 0.01) { return settledSineGain(*this, hz, amp); }

    Config config;
};

/** A frame rig with the voice mixer playing the member the module selects for `switches`. */
struct SelectedLPFVoice : LPFFrameRig {
    SelectedLPFVoice(const LPFModelSwitches& switches, int32_t quality, bool tuned, double rate)
        : LPFFrameRig(true, rate)
    {
        params().Model = switches.model;
        switches.applyTo(params());
        params().InTune = tuned ? 1 : 0;
        rig.settings.quality = quality;
        render = rig.lpf.getProcessCallback(&record());
    }

    /** A 220 Hz saw on the left input; returns the left output (and the right one if asked). */
    std::vector<float> play(int32_t frames, std::vector<float>* right = nullptr)
    {
        return run(
            render, frames, sawInput(220.0, double(record().mSampleRate)),
            [](int32_t) { return 0.0f; }, right);
    }

    KT_ProcessCallback render = nullptr;
};

} // namespace ZarnTest
