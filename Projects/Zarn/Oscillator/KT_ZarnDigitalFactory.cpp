// Digital render factory: checked lookup of the Digital render instances.

#include "Projects/Zarn/Oscillator/KT_ZarnDigitalFactory.h"

#include "KantilFrame/Base/KT_STD.h"
#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"

namespace {

/** Logs where the check stopped (stage and the values reached) and fails the assertion. */
[[noreturn]] void giveUp(int32_t stage, int32_t reached1, int32_t reached2, int32_t reached3,
    int32_t reached4, int32_t t1, int32_t t2, int32_t os, int32_t aa)
{
    KT_STD::debugPrint("giving up on ThrowError<%d, %d, %d, %d, %d>::create (%d, %d, %d, %d)",
        stage, reached1, reached2, reached3, reached4, t1, t2, os, aa);
    KT_ASSERT_AT(false, "Projects/Zarn/Oscillator/KT_ZarnDigitalFactory.cpp", __LINE__,
        "Could not create KT_ZarnDigitalFactory (see previous log for details)");
}

} // namespace

KT_ProcessCallback KT_ZarnDigitalFactory::create(
    int32_t digitalType1, int32_t digitalType2, int32_t oversampling, int32_t antiAlias)
{
    // Each stage reports the template values it had reached: the failing one one past its
    // last supported value, the later ones at their first.
    if (digitalType1 < 0 || digitalType1 >= KT_DIGITAL_NumTypes)
        giveUp(
            0, KT_DIGITAL_NumTypes, 0, 1, 0, digitalType1, digitalType2, oversampling, antiAlias);
    if (digitalType2 < 0 || digitalType2 >= KT_DIGITAL_NumTypes)
        giveUp(1, digitalType1, KT_DIGITAL_NumTypes, 1, 0, digitalType1, digitalType2, oversampling,
            antiAlias);
    if (oversampling != 1 && oversampling != 2)
        giveUp(2, digitalType1, digitalType2, 5, 0, digitalType1, digitalType2, oversampling,
            antiAlias);
    if (antiAlias != 0 && antiAlias != 1)
        giveUp(3, digitalType1, digitalType2, oversampling, 2, digitalType1, digitalType2,
            oversampling, antiAlias);

    KT_ZarnOscRenderKey key;
    key.family = KT_ZarnOscFamily::Digital;
    key.digitalType1 = digitalType1;
    key.digitalType2 = digitalType2;
    key.oversampling = oversampling;
    key.antiAlias = antiAlias;
    return KT_ZarnOscRenderTable::callbackFor(key);
}
