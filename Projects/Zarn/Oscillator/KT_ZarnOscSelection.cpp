// Oscillator render selection: model, switches and quality to a render key.

#include "Projects/Zarn/Oscillator/KT_ZarnOscSelection.h"

#include "KantilFrame/Base/KT_RTLog.h"

namespace {

KT_ZarnOscRenderKey tripleVcoKey(const KT_ZarnOscParams& params)
{
    KT_ZarnOscRenderKey key;
    key.family = KT_ZarnOscFamily::TripleVco;
    key.tuneModulation = params.TM1On != 0 || params.TM2On != 0 || params.TM3On != 0;
    const int32_t syncPattern = (2 * params.Sync2) | params.Sync3;
    if (syncPattern < 0 || syncPattern > 3) {
        KT_RTLog::post(
            "WARNING: oscillator sync pattern %d out of range, using both syncs\n", syncPattern);
        key.sync2 = true;
        key.sync3 = true;
        return key;
    }
    key.sync2 = (syncPattern & 2) != 0;
    key.sync3 = (syncPattern & 1) != 0;
    return key;
}

} // namespace

int32_t KT_ZarnOscSelection::digitalOversampling(const KT_ZarnOscParams& params, int32_t quality)
{
    if (quality <= 0)
        return 1;
    if (params.DNoAlia == 0 || quality >= 3)
        return 2;
    const bool hasSaw = params.DgtlTp1 == KT_DIGITAL_Saw || params.DgtlTp2 == KT_DIGITAL_Saw;
    return hasSaw ? 2 : 1;
}

KT_ZarnOscRenderKey KT_ZarnOscSelection::select(const KT_ZarnOscParams& params, int32_t quality)
{
    KT_ZarnOscRenderKey key;
    switch (params.Model) {
    case 0:
        return tripleVcoKey(params);
    case 1:
        key.family = KT_ZarnOscFamily::DualVco;
        key.sync2 = params.Sync2 != 0;
        return key;
    case 2:
        key.family = KT_ZarnOscFamily::Dco;
        return key;
    case 3:
        key.family = KT_ZarnOscFamily::DualVcoEco;
        key.ringModPulse = params.RMPwm != 0;
        key.oversampling = quality <= 1 ? 1 : 2;
        return key;
    case 4:
        key.family = KT_ZarnOscFamily::Digital;
        key.digitalType1 = params.DgtlTp1;
        key.digitalType2 = params.DgtlTp2;
        key.oversampling = digitalOversampling(params, quality);
        key.antiAlias = params.DNoAlia;
        return key;
    default:
        key.family = KT_ZarnOscFamily::Fallback;
        return key;
    }
}
