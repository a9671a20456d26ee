// What the low-pass module's selection hands the voice circuit: a callback for every
// configuration (never none), the installed Ladder and internal-model members from the render
// table, one distinct member per configuration, and the fallbacks for a missing settings block
// and a quality outside 0..3.

#include <boost/test/unit_test.hpp>

#include "LPFFrameRig.h"
#include "ZarnLPFRig.h"

#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFSelection.h"

#include <algorithm>
#include <set>

using ZarnTest::ZarnLPFRig;

BOOST_AUTO_TEST_SUITE(ZarnLPFCallbacks)

BOOST_AUTO_TEST_CASE(EveryConfigurationGetsACallback)
{
    ZarnLPFRig rig;
    for (int32_t model : { -1, 0, 1, 2, 3, 4, 5, 8, 10, 11, 12 })
        for (int32_t quality : { -1, 0, 3, 4 })
            for (int32_t inTune : { 0, 1 }) {
                rig.params.Model = model;
                rig.params.InTune = inTune;
                rig.settings.quality = quality;
                BOOST_TEST(rig.lpf.getProcessCallback(&rig.audioMan.record) != nullptr,
                    "model " << model << " quality " << quality << " InTune " << inTune);
            }
}

BOOST_AUTO_TEST_CASE(TheLadderMembersComeFromTheTableOnePerConfiguration)
{
    ZarnLPFRig rig;
    const KT_ZarnLPFRenderTable& table = KT_ZarnLPFRenderTable::get();
    std::set<KT_ProcessCallback> seen;
    rig.params.Model = 0;
    for (int32_t mode = 0; mode < 2; ++mode)
        for (int32_t quality = 0; quality < 4; ++quality)
            for (int32_t tuned = 0; tuned < 2; ++tuned) {
                rig.params.LMode = mode;
                rig.params.InTune = tuned;
                rig.settings.quality = quality;
                const KT_ProcessCallback callback
                    = rig.lpf.getProcessCallback(&rig.audioMan.record);
                BOOST_TEST(callback == table.ladder[mode][quality][tuned]);
                BOOST_TEST(callback != &KT_ZarnLPF::processSilence);
                seen.insert(callback);
            }
    BOOST_TEST(seen.size() == 16u);
}

BOOST_AUTO_TEST_CASE(EachInternalModelHasOneMemberAtEveryQuality)
{
    ZarnLPFRig rig;
    const KT_ZarnLPFRenderTable& table = KT_ZarnLPFRenderTable::get();
    std::set<KT_ProcessCallback> seen;
    for (int32_t model = 5; model <= 10; ++model) {
        rig.params.Model = model;
        for (int32_t quality : { 0, 3, 9 }) {
            rig.settings.quality = quality;
            const KT_ProcessCallback callback = rig.lpf.getProcessCallback(&rig.audioMan.record);
            BOOST_TEST(callback == table.internal[model - 5]);
            BOOST_TEST(callback != &KT_ZarnLPF::processSilence);
            seen.insert(callback);
        }
    }
    BOOST_TEST(seen.size() == 6u);
}

// Every model the selection names has renders of its own: none falls back to the Ladder that
// stands in for an empty slot.
BOOST_AUTO_TEST_CASE(EveryModelPlaysItsOwnRenders)
{
    ZarnLPFRig rig;
    const KT_ZarnLPFRenderTable& table = KT_ZarnLPFRenderTable::get();
    for (int32_t model : { 1, 2, 3, 4, 11 })
        for (int32_t quality = 0; quality < 4; ++quality)
            for (int32_t tuned = 0; tuned < 2; ++tuned) {
                rig.params.Model = model;
                rig.params.InTune = tuned;
                rig.settings.quality = quality;
                // The module's reset links the settings block the selection reads: ask it first.
                const KT_ProcessCallback callback
                    = rig.lpf.getProcessCallback(&rig.audioMan.record);
                const KT_ZarnLPFRenderKey key = KT_ZarnLPFSelection::select(rig.params);
                const KT_ProcessCallback own = table.lookup(key);
                BOOST_TEST(own != nullptr,
                    "model " << model << " quality " << quality << " InTune " << tuned);
                BOOST_TEST(callback == own,
                    "model " << model << " quality " << quality << " InTune " << tuned);
                for (const auto& mode : table.ladder)
                    for (const KT_ProcessCallback ladder : mode[quality])
                        BOOST_TEST(callback != ladder, "model " << model << " plays a Ladder");
            }
}

BOOST_AUTO_TEST_CASE(MissingSettingsAndBadQualitiesFallBackToRenders)
{
    ZarnLPFRig rig;
    const KT_ZarnLPFRenderTable& table = KT_ZarnLPFRenderTable::get();
    // Before the globals' memory exists every model gets the Ladder 24db quality-2 untuned member.
    uint8_t* globalsMemory = rig.globals.mSharedMemory;
    rig.globals.mSharedMemory = nullptr;
    rig.params.settings = nullptr;
    for (int32_t model : { 4, 9 }) {
        rig.params.Model = model;
        BOOST_TEST(rig.lpf.getProcessCallback(&rig.audioMan.record) == table.ladder[0][2][0]);
    }
    rig.globals.mSharedMemory = globalsMemory;
    // "Fenwie" has no member outside the qualities; the circuit still gets the last fallback.
    rig.params.Model = 4;
    rig.settings.quality = 6;
    const KT_ProcessCallback fenwie = rig.lpf.getProcessCallback(&rig.audioMan.record);
    BOOST_TEST(fenwie
        == KT_ZarnLPFRenderTable::callbackFor(KT_ZarnLPFSelection::fallback()));
    BOOST_TEST(fenwie != nullptr);
    rig.params.Model = 0;
    BOOST_TEST(rig.lpf.getProcessCallback(&rig.audioMan.record) == fenwie);
}

BOOST_AUTO_TEST_CASE(TheSelectedLadderRendersAVoice)
{
    // A selected member runs through the frame: a tone in, a finite, non-silent voice out.
    ZarnTest::LPFFrameRig rig;
    rig.params().Model = 0;
    rig.params().InTune = 1;
    rig.rig.settings.quality = 1;
    rig.params().Vol = 0.0f;
    const KT_ProcessCallback render = rig.rig.lpf.getProcessCallback(&rig.record());
    BOOST_REQUIRE(render == KT_ZarnLPFRenderTable::get().ladder[0][1][1]);
    std::vector<float> sum;
    const std::vector<float> out = rig.run(
        render, 1024, [](int32_t i) { return 0.5f * std::sin(0.05f * float(i)); },
        [](int32_t) { return 0.0f; }, nullptr, &sum);
    double energy = 0.0;
    bool finite = true;
    for (float y : out) {
        finite = finite && std::isfinite(y);
        energy += double(y) * y;
    }
    BOOST_TEST(finite);
    BOOST_TEST(energy > 1e-3);
    BOOST_TEST(std::equal(out.begin(), out.end(), sum.begin()));
}

BOOST_AUTO_TEST_SUITE_END()
