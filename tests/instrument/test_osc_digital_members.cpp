// The Digital render instances as the oscillator finds them: one member of its own for every key
// whose first wave is filled (kFilledDigitalFirstWaves), the fallback for the others, and every
// member playing from a module reset: finite, sounding, without allocation, the same on every
// run; a switch to another member clears the voice and pre-rolls it.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "DigitalOscRig.h"
#include "tests/support/RealTimeProbe.h"

#include "Projects/Zarn/Oscillator/KT_ZarnDigitalFactory.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

std::vector<DigitalMember> allDigitalKeys()
{
    std::vector<DigitalMember> keys;
    for (int32_t t1 = 0; t1 < KT_DIGITAL_NumTypes; ++t1)
        for (int32_t t2 = 0; t2 < KT_DIGITAL_NumTypes; ++t2)
            for (int32_t os = 1; os <= 2; ++os)
                for (int32_t aa = 0; aa <= 1; ++aa)
                    keys.push_back({ t1, t2, os, aa });
    return keys;
}

struct SelectionCase {
    int32_t quality;
    int32_t antiAlias;
    int32_t type2;
    int32_t oversampling; ///< the factor the selection must choose
};

std::ostream& operator<<(std::ostream& os, const SelectionCase& c)
{
    return os << "quality " << c.quality << ", aa " << c.antiAlias << ", type 2 " << c.type2;
}

// Without anti-aliasing 2x from quality 1 on; with it only at quality 3, or from quality 1 on
// when a wave is a Saw.
const SelectionCase kSelectionCases[] = {
    { 0, 0, KT_DIGITAL_Triangle, 1 },
    { 1, 0, KT_DIGITAL_Triangle, 2 },
    { 3, 0, KT_DIGITAL_Pulse, 2 },
    { 0, 1, KT_DIGITAL_Saw, 1 },
    { 1, 1, KT_DIGITAL_Saw, 2 },
    { 2, 1, KT_DIGITAL_Saw, 2 },
    { 1, 1, KT_DIGITAL_Triangle, 1 },
    { 2, 1, KT_DIGITAL_Multisaw, 1 },
    { 3, 1, KT_DIGITAL_Triangle, 2 },
};

/** 0.25 s of a held note from a module reset: rows b and b + 1. */
struct HeldNote {
    std::vector<float> main;
    std::vector<float> second;
};

HeldNote renderHeldNote(const DigitalMember& m, double rate, RealTimeProbe& probe)
{
    DigitalOscRig rig(rate);
    rig.select(m);
    rig.setPitches(57.0f, 60.0f);
    rig.moduleReset();
    const int32_t blocks = int32_t(std::ceil(0.25 * rate / 64.0));
    HeldNote note;
    note.main.reserve(size_t(64 * blocks));
    note.second.reserve(size_t(64 * blocks));
    const KT_ProcessCallback render = m.render();
    for (int32_t b = 0; b < blocks; ++b) {
        probe.arm();
        rig.call(render, 0, 4);
        probe.disarm();
        note.main.insert(note.main.end(), rig.audio, rig.audio + 64);
        note.second.insert(note.second.end(), rig.audio + 64, rig.audio + 128);
    }
    return note;
}

} // namespace

BOOST_AUTO_TEST_SUITE(OscDigitalMembers)

BOOST_AUTO_TEST_CASE(EveryBuiltKeyHasADistinctMember)
{
    const KT_ZarnOscRenderTable& table = KT_ZarnOscRenderTable::get();
    std::set<KT_ProcessCallback> seen;
    for (const DigitalMember& m : allDigitalKeys()) {
        BOOST_TEST_CONTEXT(m)
        {
            const KT_ProcessCallback render = m.render();
            const KT_ProcessCallback created
                = KT_ZarnDigitalFactory::create(m.type1, m.type2, m.oversampling, m.antiAlias);
            if (filledDigitalFirstWave(m.type1)) {
                BOOST_TEST(render != nullptr);
                BOOST_TEST(render != table.fallback);
                BOOST_TEST(seen.insert(render).second);
                BOOST_TEST(created == render);
            } else {
                BOOST_TEST(render == nullptr);
                BOOST_TEST(created == table.fallback);
            }
        }
    }
    BOOST_TEST(seen.size() == builtDigitalMembers().size());
}

BOOST_DATA_TEST_CASE(ModuleSelectsTheMemberOfItsSettings,
    bdata::make(kSelectionCases) * bdata::make({ int32_t(KT_DIGITAL_TriWrap),
        int32_t(KT_DIGITAL_Noise), int32_t(KT_DIGITAL_Feedback), int32_t(KT_DIGITAL_Pulse) }),
    c, type1)
{
    DigitalOscRig rig;
    rig.moduleReset();
    rig.params.DgtlTp1 = type1;
    rig.params.DgtlTp2 = c.type2;
    rig.params.DNoAlia = c.antiAlias;
    rig.settings.quality = c.quality;
    const KT_ProcessCallback chosen = rig.osc.getProcessCallback(&rig.io);
    const DigitalMember expected { type1, c.type2, c.oversampling, c.antiAlias };
    if (filledDigitalFirstWave(type1))
        BOOST_TEST(chosen == expected.render());
    else
        BOOST_TEST(chosen == KT_ZarnOscRenderTable::get().fallback);
    BOOST_TEST(rig.voice().needsClear == 1);
}

BOOST_DATA_TEST_CASE(
    EveryMemberPlaysAHeldNote, bdata::make(builtDigitalMembers()) * bdata::make({ 44100.0, 48000.0 }),
    m, rate)
{
    RealTimeProbe probe;
    probe.disarm();
    const HeldNote first = renderHeldNote(m, rate, probe);
    BOOST_TEST(probe.clean(), probe.report());
    double energy = 0.0;
    for (size_t i = 0; i < first.main.size(); ++i) {
        BOOST_REQUIRE(std::isfinite(first.main[i]));
        BOOST_REQUIRE(std::isfinite(first.second[i]));
        energy += double(first.main[i]) * first.main[i];
    }
    BOOST_TEST(std::sqrt(energy / double(first.main.size())) > 0.01);
    const HeldNote again = renderHeldNote(m, rate, probe);
    BOOST_TEST(again.main == first.main);
    BOOST_TEST(again.second == first.second);
}

// Another member on the voice clears it (here: transient mode "osc reset" restarts wave 1 at
// ResetPhase1) and pre-rolls 128 render samples before the call's own; the same member goes on.
BOOST_DATA_TEST_CASE(SwitchingMembersClearsAndPreRolls,
    bdata::make({ 1, 2 }) * bdata::make({ 0, 1 }), oversampling, antiAlias)
{
    DigitalOscRig rig;
    rig.moduleReset();
    rig.settings.transientMode = 3;
    rig.params.RstPh1 = 25.0f;
    rig.setPitches(69.0f, 69.0f);
    const DigitalMember before { KT_DIGITAL_Noise, KT_DIGITAL_Pulse, 1, 0 };
    const DigitalMember after { KT_DIGITAL_TriWrap, KT_DIGITAL_Pulse, oversampling, antiAlias };
    for (int32_t b = 0; b < 3; ++b)
        rig.call(before.render(), 0, 4);
    rig.voice().needsClear = 0;
    rig.call(after.render(), 0, 4);
    const double inc = rig.voice().waveState.increment[0];
    const double samples = 64.0 * oversampling;
    const double cleared = std::fmod(0.25 + (128.0 + samples) * inc, 1.0);
    BOOST_TEST(std::fabs(rig.voice().phases[0] - cleared) < 1e-4);
    rig.call(after.render(), 0, 4);
    const double onward = std::fmod(cleared + samples * inc, 1.0);
    BOOST_TEST(std::fabs(rig.voice().phases[0] - onward) < 1e-4);
}

BOOST_AUTO_TEST_SUITE_END()
