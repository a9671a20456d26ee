#pragma once
// One voice of the Digital oscillator model inside an oscillator module: the module owns the
// rig's parameter block and voice block, so its reset seeds the voice as in the instrument, and
// the render record, rows and settings are the analog rig's.

#include "support/AnalogOscRig.h"
#include "support/TestModules.h"

#include "KantilFrame/Math/KT_Random.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscDigitalInstances.h"

#include <cstdint>
#include <ostream>

namespace ZarnTest {

/** One Digital render: its key and the callback the render table holds for it. */
struct DigitalMember {
    int32_t type1;
    int32_t type2;
    int32_t oversampling;
    int32_t antiAlias;

    KT_ZarnOscRenderKey key() const
    {
        KT_ZarnOscRenderKey k;
        k.family = KT_ZarnOscFamily::Digital;
        k.digitalType1 = type1;
        k.digitalType2 = type2;
        k.oversampling = oversampling;
        k.antiAlias = antiAlias;
        return k;
    }
    KT_ProcessCallback render() const { return KT_ZarnOscRenderTable::get().lookup(key()); }
};

inline std::ostream& operator<<(std::ostream& os, const DigitalMember& m)
{
    return os << "Digital<" << m.type1 << ", " << m.type2 << ", " << m.oversampling << "x, aa "
              << m.antiAlias << ">";
}

/**
 * The first waves whose 28 members must be installed; every other first wave must still give
 * the fallback. The one list the tests take the built set from.
 */
inline constexpr int32_t kFilledDigitalFirstWaves[] = { KT_DIGITAL_Multisaw, KT_DIGITAL_TriWrap,
    KT_DIGITAL_Noise, KT_DIGITAL_Feedback, KT_DIGITAL_Pulse, KT_DIGITAL_Saw, KT_DIGITAL_Triangle };

inline bool filledDigitalFirstWave(int32_t type1)
{
    for (int32_t t : kFilledDigitalFirstWaves) {
        if (t == type1)
            return true;
    }
    return false;
}

/** The members whose first wave is filled, 28 per first wave. */
inline std::vector<DigitalMember> builtDigitalMembers()
{
    std::vector<DigitalMember> members;
    for (int32_t t1 : kFilledDigitalFirstWaves)
        for (int32_t t2 = 0; t2 < KT_DIGITAL_NumTypes; ++t2)
            for (int32_t os = 1; os <= 2; ++os)
                for (int32_t aa = 0; aa <= 1; ++aa)
                    members.push_back({ t1, t2, os, aa });
    return members;
}

/** The random pair every test that starts from a module reset starts from. */
inline KT_RandomSequence fixedRandomState()
{
    KT_RandomSequence state;
    state.adder = 0x1234567u;
    state.value = 0x89ABCDEu;
    return state;
}

struct DigitalOscRig : AnalogOscRig {
    explicit DigitalOscRig(double sampleRate = 48000.0)
        : AnalogOscRig(sampleRate)
    {
        globals.mSharedMemory = reinterpret_cast<uint8_t*>(&settings);
        osc.mSharedMemory = reinterpret_cast<uint8_t*>(&params);
        osc.mVoiceMemory = voiceMemory.get();
        osc.mVoiceCount = 1;
        osc.mVoiceStride = kZarnOscVoiceBytes;
        params.Model = 4;
        params.DgtlTp1 = KT_DIGITAL_TriWrap;
        params.DgtlTp2 = KT_DIGITAL_Saw;
        params.DgtlSp2 = 0.0f;
        params.DgtlSp3 = 50.0f;
        params.DgtlSp4 = 0.0f;
        params.BpNoise = 1;
    }
    /** The shared random sequence goes on as if the rig had never drawn from it. */
    ~DigitalOscRig() { KT_RandomSequence::setSharedState(savedRandomState); }
    DigitalOscRig(const DigitalOscRig&) = delete;
    DigitalOscRig& operator=(const DigitalOscRig&) = delete;

    /** Sets the wave types and the anti-alias switch the member stands for. */
    void select(const DigitalMember& m)
    {
        params.DgtlTp1 = m.type1;
        params.DgtlTp2 = m.type2;
        params.DNoAlia = m.antiAlias;
    }

    /** The module's reset from a given state of the shared random sequence. */
    void moduleReset(const KT_RandomSequence& state = fixedRandomState())
    {
        KT_RandomSequence::setSharedState(state);
        osc.reset();
    }

    /** The key rows for a pitch of wave 1 (with Tune1's octave `octave`) and wave 2. */
    void setPitches(float pitch1, float pitch2, float octave = 0.0f)
    {
        setRow(kKeyRow, (pitch1 - 76.0f - octave) / 64.0f);
        setRow(kKeyRow + 1, (pitch2 - 76.0f - params.Tune2) / 64.0f);
    }

    KT_RandomSequence savedRandomState = KT_RandomSequence::getSharedState();
    TestAudioMan audioMan;
    TestModule globals { &audioMan, "OPT: GlobalSettings", 0,
        int32_t(sizeof(KT_ZarnGlobalSettings)) };
    KT_ZarnOsc osc { &audioMan, "OSC: OSC", &globals };
};

} // namespace ZarnTest
