// An effect slot as the instrument builds it: a module switch over chorus, phaser and delay
// sharing one 4 MiB block. Switching back to an effect clears what another left in the block.

#include "KantilFrame/Modules/KT_ModuleSwitch.h"
#include "Projects/Zarn/Effects/Zarn_Chorus.h"
#include "Projects/Zarn/Effects/Zarn_Delay.h"
#include "Projects/Zarn/Effects/Zarn_Phaser.h"
#include "tests/framework/CircuitFixture.h"
#include "support/RecordRate.h"
#include "tests/instrument/EffectRig.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <memory>

using namespace EffectTest;

namespace {

struct SlotRig {
    SlotRig()
    {
        sw->addChild(chorus = new Zarn_Chorus(&audioMan, "Chrs1: Chorus1"));
        sw->addChild(phaser = new Zarn_Phaser(&audioMan, "Phase1: Phaser1"));
        sw->addChild(delay = new Zarn_Delay(&audioMan, "Delay1: Delay1", false));
        ZarnTest::setRecordRate(rig.io, 48000.0);
        rig.io.mTempo = 120.0;
        memory = std::make_unique<CircuitTest::Memory>(sw.get(), &rig.io);
        for (KT_AudioObject* m :
            { (KT_AudioObject*)chorus, (KT_AudioObject*)phaser, (KT_AudioObject*)delay }) {
            for (int32_t i = 0; i < m->getNumParameters(false); ++i)
                setParam(m, i, m->getParameterInfo(i)->defaultValue);
        }
        // Engage resets what is in use: the selected effect.
        sw->resetAll();
    }
    ~SlotRig() { sw.reset(); }

    void setParam(KT_AudioObject* m, int32_t index, float value)
    {
        void* slot = m->getParameterPointer(index);
        BOOST_REQUIRE(slot != nullptr);
        if (m->getParameterInfo(index)->type == KT_PARAM_DISCRETE)
            *static_cast<int32_t*>(slot) = int32_t(std::floor(value + 0.5f));
        else
            *static_cast<float*>(slot) = value;
    }
    void select(int32_t index)
    {
        *static_cast<int32_t*>(sw->getParameterPointer(sw->getModuleParameterIndex())) = index;
        int32_t i = sw->getModuleParameterIndex();
        float value = float(index);
        float extra = 0.f;
        sw->parameterChanged(i, value, extra);
    }
    /** Renders the signal in place on rows 0 and 1. */
    Stereo run(const Stereo& in)
    {
        Stereo out(in.size());
        for (size_t at = 0; at < in.size(); at += 64) {
            for (size_t i = 0; i < 64; ++i) {
                rig.row(0)[i] = at + i < in.size() ? in.left[at + i] : 0.f;
                rig.row(1)[i] = at + i < in.size() ? in.right[at + i] : 0.f;
            }
            KT_ProcessFrame root = CircuitTest::rootFrame(sw.get(), &rig.io);
            CircuitTest::render(root, 0, 4, &rig.io);
            for (size_t i = 0; i < 64 && at + i < in.size(); ++i) {
                out.left[at + i] = rig.row(0)[i];
                out.right[at + i] = rig.row(1)[i];
            }
        }
        return out;
    }

    ZarnTest::TestAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::unique_ptr<KT_ModuleSwitch> sw
        = std::make_unique<KT_ModuleSwitch>(&audioMan, "FX1: Effect1", 2, 0, 0x400000);
    Zarn_Chorus* chorus = nullptr;
    Zarn_Phaser* phaser = nullptr;
    Zarn_Delay* delay = nullptr;
    std::unique_ptr<CircuitTest::Memory> memory;
};

} // namespace

BOOST_AUTO_TEST_SUITE(EffectSlot)

BOOST_AUTO_TEST_CASE(effects_share_the_slot_block)
{
    SlotRig t;
    KT_ValueText* names = nullptr;
    BOOST_REQUIRE_EQUAL(t.sw->getValueList(t.sw->getModuleParameterIndex(), &names), 3);
    BOOST_CHECK_EQUAL(std::string(names[0].text), "Chorus1");
    BOOST_CHECK_EQUAL(std::string(names[2].text), "Delay1");
    t.select(1);
    t.run(Stereo(64));
    t.select(2);
    t.run(Stereo(64));
    void* block = t.sw->getSharedMemoryRecord()->block;
    BOOST_CHECK_EQUAL(t.sw->getSharedMemoryRecord()->size, 0x400000);
    BOOST_CHECK(t.chorus->line(0)->buffer == block);
    BOOST_CHECK(t.phaser->line(0)->buffer == block);
    BOOST_CHECK(t.delay->line(0)->buffer == block);
}

BOOST_AUTO_TEST_CASE(returning_to_an_effect_clears_what_another_left)
{
    SlotRig t;
    t.setParam(t.delay, Zarn_Delay::kDry, 0.f);
    t.setParam(t.delay, Zarn_Delay::kSideVol, 100.f);
    t.setParam(t.delay, Zarn_Delay::kCenterVol, 100.f);
    t.setParam(t.delay, Zarn_Delay::kFeedback, 50.f);
    t.select(2);
    t.run(Stereo(4096));
    // The chorus fills the shared block with its own audio.
    t.select(0);
    const Stereo chorusOut = t.run(noise(48000, 0.8f));
    BOOST_CHECK_GT(peak(chorusOut.left), 0.1f);
    const auto* block = static_cast<const float*>(t.sw->getSharedMemoryRecord()->block);
    float written = 0.f;
    for (int32_t i = 0; i < 2 * Zarn_Chorus::kLineSamples; ++i)
        written = std::max(written, std::fabs(block[i]));
    BOOST_REQUIRE_GT(written, 0.1f);
    // Back to the delay: its line was cleared before its first run, so silence stays silent.
    t.select(2);
    const Stereo out = t.run(Stereo(size_t(48000 * 3)));
    BOOST_CHECK_EQUAL(peak(out.left), 0.f);
    BOOST_CHECK_EQUAL(peak(out.right), 0.f);
    // The delay plays: an impulse comes back.
    Stereo click(24000);
    click.left[10] = click.right[10] = 1.f;
    BOOST_CHECK_GT(peak(t.run(click).left, 12000), 0.3f);
}

BOOST_AUTO_TEST_SUITE_END()
