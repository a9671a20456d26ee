#pragma once
/**
 * `KT_ZarnPostHPF`: the post high-pass module ("PHPF: PostHPF"), in the main chain right after
 * the voice circuit.
 *
 * When the high-pass model is "HPF post" the voices render no high-pass of their own; this
 * module filters their stereo sum instead, both channels in one pass (lanes 0 and 1 of a
 * four-lane value). It has no parameters: its parameter block is the `KT_ZarnHPFParams` block of
 * the high-pass module given to it (`getSharedMemory` answers with that block), from which the
 * render reads `PFreq` (one of four fixed corners, or a low-shelf emphasis) and the settings
 * block.
 *
 * The filter is a first-order high-pass h (bilinear, corner prewarped at 4 tan(pi fc / 2 fs)),
 * mixed as y = (3.1 - 2.1 c2) ((1 - |c2|) v + c2 h) with c2 = 1 - emphasis: the plain high-pass
 * for emphasis 0, a low shelf (+7.66 dB at DC, -0.58 dB high up) for emphasis 1.38.
 *
 * Thread contract: construction, `reset` and `getProcessCallback` on the engaging thread or the
 * audio thread under the instance's render lock; `processSum` on the audio thread.
 */
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "ObjectLibrary/DSP/KT_FilterCoeffs.h"

class KT_ZarnHPF;

/** The four-lane filter state: s0..s11 (s0, s1 used), count, feedback (zero) and output. */
struct alignas(16) KT_ZarnPostHPFFilterState {
    Vec4 s[12];
    int32_t count;
    Vec4 feedback;
    Vec4 output;
};

/** The module's voice block. */
struct alignas(16) KT_ZarnPostHPFVoice {
    /** c0, c1, c2 as splats, count 3. */
    KT_FilterCoeffs4 coefficients;
    KT_ZarnPostHPFFilterState filter;
    uint8_t needsClear;
};

class KT_ZarnPostHPF : public KT_AudioObject {
public:
    /** The corner and emphasis that a `PFreq` value selects. */
    struct Corner {
        float frequency; ///< fc, Hz
        float emphasis; ///< a
        bool listed; ///< false: an unlisted value, filtered as -1
    };

    /**
     * Configures no parameters, two channels, channel instances and may-deactivate (0x1000010),
     * plus trigger-chain membership with inVoiceCircuit; keeps hpf, whose parameter block it
     * reads (not owned). Engaging thread.
     */
    KT_ZarnPostHPF(KT_Instance* audioMan, const char* name, bool inVoiceCircuit, KT_ZarnHPF* hpf);
    ~KT_ZarnPostHPF() override;

    /** Bytes of `KT_ZarnPostHPFVoice`. Any thread. */
    int32_t getVoiceMemorySize() override;
    /** 0: the block is the high-pass module's. Any thread. */
    int32_t getSharedMemorySize() override;
    /** `processSum` while the high-pass Model is 1 ("HPF post"), else the empty render. */
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override;
    /** Marks every voice block for one clear at the next call. Engaging thread. */
    void reset() override;
    /** The high-pass module's parameter block (null without one). Any thread. */
    void* getSharedMemory() override;

    /** Voice v's block (channel instance `instance` of it), or null. */
    KT_ZarnPostHPFVoice* voice(int32_t v, int32_t instance = 0);
    KT_ZarnHPF* getHPF() const { return mHpf; }

    /** Corner and emphasis for a `PFreq` value; unlisted values take the -1 setting. */
    static Corner cornerFor(int32_t pfreq);

    /**
     * The render: filters the stereo pair at the frame's input bus into the pair at its output
     * bus. Leaves the output untouched while the oscillator model is 0; writes silence when the
     * settings block is missing. Audio thread.
     */
    static void processSum(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);

private:
    int32_t instancesPerVoice() const;

    KT_ZarnHPF* mHpf = nullptr;
};
