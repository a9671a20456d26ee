// The plate reverb and the rotary speaker inside the instrument's effect slots: the plate's
// lines lie in the slot's shared block, and selecting either effect while a note renders (the
// switch then resets it on the audio thread) keeps the output finite at ordinary and high rates.

#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Modules/KT_Rotary.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "tests/instrument/EngagedZarn.h"
#include "Projects/Zarn/Effects/Zarn_Plate.h"
#include "support/RecordRate.h"
#include "tests/support/TestNumbers.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

using TestNumbers::kBlock;
constexpr float kPlate = 2.f;
constexpr float kRotary = 4.f;

struct PlateSlotRig {
    explicit PlateSlotRig(double rate)
    {
        KT_TimerService::get().setBackgroundThreadAllowed(false);
        KT_InstanceRecs::releaseUnusedForTesting();
        zarn = std::make_unique<ZarnTest::RateZarn>();
        zarn->engage();
        zarn->getIORecord()->mTempo = 120.0;
        zarn->setSampleRate(rate);
        // The init patch leaves the first slot switched off; both slots run here.
        const int32_t active = zarn->parameterAccess().findParameterID("main", "#FX1");
        BOOST_REQUIRE(active >= 0);
        zarn->setParameterValue(active, 1.f, false);
    }
    ~PlateSlotRig()
    {
        zarn.reset();
        KT_InstanceRecs::releaseUnusedForTesting();
    }
    void select(const char* slot, float module)
    {
        const int32_t index = zarn->parameterAccess().findParameterID(slot, "Module");
        BOOST_REQUIRE(index >= 0);
        zarn->setParameterValue(index, module, false);
    }
    void run(int64_t frames)
    {
        KT_RenderIO* io = zarn->getIORecord();
        std::vector<float> l(kBlock), r(kBlock);
        for (int64_t done = 0; done < frames; done += kBlock) {
            io->mBlockLength = kBlock;
            io->mOutputs[0] = l.data();
            io->mOutputs[1] = r.data();
            zarn->render();
            for (int32_t k = 0; k < kBlock; ++k)
                peak = std::max({ peak, std::fabs(l[size_t(k)]), std::fabs(r[size_t(k)]) });
            finite = finite
                && std::all_of(l.begin(), l.end(), [](float x) { return std::isfinite(x); })
                && std::all_of(r.begin(), r.end(), [](float x) { return std::isfinite(x); });
        }
    }
    void note(uint8_t status, uint8_t key, uint8_t velocity)
    {
        const uint8_t bytes[3] = { status, key, velocity };
        zarn->putMidiEvent(bytes, 0);
    }

    std::unique_ptr<ZarnTest::RateZarn> zarn;
    bool finite = true;
    float peak = 0.f;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PlateRotarySlots)

BOOST_AUTO_TEST_CASE(plate_lines_lie_in_the_slot_block)
{
    PlateSlotRig rig(48000.0);
    const char* const pairs[2][2] = { { "FX1", "Plate1" }, { "FX2", "Plate2" } };
    for (const auto& names : pairs) {
        KT_AudioObject* slot = rig.zarn->findModule(names[0]);
        auto* plate = dynamic_cast<Zarn_Plate*>(rig.zarn->findModule(names[1]));
        BOOST_REQUIRE(slot != nullptr);
        BOOST_REQUIRE(plate != nullptr);
        BOOST_TEST(plate->getSharedMemoryRecord() == slot->getSharedMemoryRecord());
        BOOST_REQUIRE(plate->getSharedMemoryRecord() != nullptr);
        BOOST_TEST(plate->getSharedMemoryRecord()->size >= Zarn_Plate::kSharedBlockBytes);
    }
}

BOOST_DATA_TEST_CASE(selecting_plate_or_rotary_while_playing_stays_finite,
    bdata::make({ 48000.0, 192000.0 }) * bdata::make({ kPlate, kRotary }), rate, effect)
{
    PlateSlotRig rig(rate);
    rig.select("FX1", effect);
    rig.select("FX2", effect);
    rig.note(0x90, 48, 110);
    rig.run(int64_t(rate * 0.2));
    rig.note(0x80, 48, 0);
    // To the other of the two and back: the newly selected module is reset on the audio thread
    // each time, over memory the other one has just used.
    const float other = effect == kPlate ? kRotary : kPlate;
    rig.select("FX1", other);
    rig.run(int64_t(rate * 0.05));
    rig.select("FX1", effect);
    rig.run(int64_t(rate * 0.2));
    BOOST_TEST(rig.finite);
    // The note is heard through the effects, well below clipping.
    BOOST_TEST(rig.peak > 1e-3f);
    BOOST_TEST(rig.peak < 1.f);

    for (const char* name : { "Rtary1", "Rtary2" }) {
        auto* rotary = dynamic_cast<KT_Rotary*>(rig.zarn->findModule(name));
        BOOST_REQUIRE(rotary != nullptr);
        const KT_Rotary::ChannelState* s = rotary->channelState(0, 0);
        BOOST_REQUIRE(s != nullptr);
        if (effect == kRotary) {
            // Reset by the switch at the rate of the moment, and rendered since.
            BOOST_TEST(s->bassL.n == KT_Rotary::geometry(rate).n);
            BOOST_TEST(s->firstBlock == 0);
        }
    }
    for (const char* name : { "Plate1", "Plate2" }) {
        auto* plate = dynamic_cast<Zarn_Plate*>(rig.zarn->findModule(name));
        BOOST_REQUIRE(plate != nullptr);
        if (effect == kPlate) {
            BOOST_REQUIRE(plate->linesCreated());
            BOOST_TEST(!plate->clearRequested());
            BOOST_TEST(plate->line(Zarn_Plate::kTankL4453).len <= 65535);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
