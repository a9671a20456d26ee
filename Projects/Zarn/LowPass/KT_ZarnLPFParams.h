#pragma once
/**
 * `KT_ZarnLPFParams`: the parameter block of the low-pass module "VCF1: VCF1", which every
 * low-pass render reads. Discrete parameters are int32, continuous ones and the read-only
 * indicators float, in the order below (the parameter index in parentheses); then the three
 * set-up words that the module writes.
 *
 * Modulation-source fields (`FMSrc`, `FM2Src`, `SMSrc`, `KeySrc`, `FfmSrc`, `ResSrc`, `FbSrc`)
 * arrive from presets and other outside data: renders read the rows they name through
 * `KT_OscModRows`, which reads zeros for a row the record does not have.
 *
 * Thread contract: written by the parameter manager and by the module's `reset`, `setup` and
 * `parameterChanged` (under the instance's render lock); only read by renders, which also
 * clear the module's refresh flag through `tuningRebuildPending`.
 */
#include "Projects/Zarn/Shared/KT_ZarnGlobalSettings.h"
#include "Projects/Zarn/Shared/KT_ZarnVoiceMixerParams.h"

#include <atomic>
#include <cstdint>

class KT_FilterTuning;

struct KT_ZarnLPFParams {
    int32_t Model; ///< (0) 0 Ladder, 1 Cascade, 2 Multimode, 3 BITE, 4 Fenwie
    float Freq; ///< (3) cutoff note
    float Res; ///< (4) 0..100
    float InGain; ///< (1) dB
    float Vol; ///< (2) dB
    int32_t FMSrc; ///< (5)
    float FMDpt; ///< (6)
    int32_t FM2Src; ///< (7)
    float FM2Dpt; ///< (8)
    int32_t SMSrc; ///< (37)
    float SMDpt; ///< (38)
    int32_t KeySrc; ///< (10)
    float KeyScl; ///< (11)
    float FFM; ///< (12)
    float Fback; ///< (19)
    float CL; ///< (9)
    float Offset; ///< (13)
    float inOff; ///< (21)
    float inClp; ///< (20)
    float inBst; ///< (22)
    float resOff; ///< (24)
    float resClp; ///< (23)
    float resBst; ///< (25)
    int32_t LFreq; ///< (14)
    int32_t LMode; ///< (15) 0 "24db", 1 "12db"
    int32_t LColor; ///< (16) 0 "clean", 1 "rough"
    int32_t SkRev; ///< (17) BITE revision 1 or 2
    int32_t SvfMode; ///< (18) 0 "LP 24db", 1 "LP 12db", 2 "HP", 3 "BP"
    float ShpMix; ///< (36)
    int32_t BpFenw; ///< (39)
    int32_t FfmSrc; ///< (28)
    float FfmDpt; ///< (29)
    int32_t ResSrc; ///< (26)
    float ResDpt; ///< (27)
    int32_t FbSrc; ///< (30)
    float FbDpt; ///< (31)
    int32_t InTune; ///< (32) non-zero: tuned renders
    float FMMod; ///< (33) "FMMod!" 0 or 1
    float RsMod; ///< (34) "RsMod!"
    float FbMod; ///< (35) "FbMod!"
    /** The voice mixer's block; set by `reset` (null without a voice mixer). */
    KT_ZarnVoiceMixerParams* voiceMixerParams;
    /** The instrument's settings block; null until the first `reset`. */
    KT_ZarnGlobalSettings* settings;
    /** 0: the input is the first input row; otherwise the mean of both. Set by `setup`. */
    int32_t channelMode;
    /**
     * The module's tuning sets and their refresh flag (`KT_ZarnLPF::tuningRebuildPending`),
     * linked by `reset` so that the renders need nothing of the module; null in a block that no
     * module resets (the renders then run without tuning).
     */
    const KT_FilterTuning* tuning;
    std::atomic<bool>* tuningRebuildPending;
};
