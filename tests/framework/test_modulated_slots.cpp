#include <boost/test/unit_test.hpp>

#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "tests/framework/ParaManRig.h"

#include <vector>

using ZarnTest::ParaManRig;
using ZarnTest::ParamModule;
using ZarnTest::record;

namespace {

/** A rig whose render record carries slot tables for the circuits the test declares. */
struct SlotRig {
    SlotRig()
        : rig(4)
    {
        a = rig.addModule("A: A");
        b = rig.addModule("B: B", a);
        c = rig.addModule("C: C");
        bCut = b->add(record("Cut", "Cutoff", KT_PARAM_CONTINUOUS, -10.f, 90.f, 0.f));
        bStep = b->add(record("Step", "Steps", KT_PARAM_DISCRETE, 0.f, 4.f, 0.f));
        cVol = c->add(record("Vol", "Volume", KT_PARAM_CONTINUOUS, 0.f, 1.f, 0.5f));
        rig.engage();
        // Declare the root and A as the instance's circuits (indices 0 and 1).
        circuitObject = { rig.root->getID(), a->getID() };
        countA.assign(2, 99);
        countB.assign(2, 99);
        listsA.assign(2 * 4, -1);
        listsB.assign(2 * 4, -1);
        rig.io.mNumCircuits = 2;
        rig.io.mCircuitObject = circuitObject.data();
        rig.io.mCircuitSlotCountA = countA.data();
        rig.io.mCircuitSlotsA = listsA.data();
        rig.io.mCircuitSlotCountB = countB.data();
        rig.io.mCircuitSlotsB = listsB.data();
    }

    ParaManRig rig;
    ParamModule* a = nullptr;
    ParamModule* b = nullptr;
    ParamModule* c = nullptr;
    int32_t bCut = 0, bStep = 0, cVol = 0;
    std::vector<int32_t> circuitObject, countA, countB, listsA, listsB;
};

} // namespace

BOOST_AUTO_TEST_SUITE(ModulatedSlotRefresh)

BOOST_AUTO_TEST_CASE(SlotsGoToTheirApplyingAndHoldingCircuits)
{
    SlotRig s;
    s.rig.slots[0].mTarget = ParaManRig::global(s.b, s.bCut); // under circuit A
    s.rig.slots[1].mTarget = ParaManRig::global(s.c, s.cVol); // under the root, after A
    s.rig.slots[2].mTarget = ParaManRig::global(s.b, s.bStep); // discrete: never modulated
    s.rig.slots[3].mTarget = -1; // free
    s.rig.audioMan.requestParameterRefresh();

    s.rig.audioMan.parameterAccess().refreshModulatedParameters();

    BOOST_CHECK(!s.rig.audioMan.parameterAccess().isParameterRefreshRequested());
    // Apply: the last circuit at or before the module; both modules come after A.
    BOOST_CHECK_EQUAL(s.countA[0], 0);
    BOOST_REQUIRE_EQUAL(s.countA[1], 2);
    BOOST_CHECK_EQUAL(s.listsA[4 + 0], 0);
    BOOST_CHECK_EQUAL(s.listsA[4 + 1], 1);
    // Restore: the circuit that holds the module.
    BOOST_REQUIRE_EQUAL(s.countB[0], 1);
    BOOST_CHECK_EQUAL(s.listsB[0], 1);
    BOOST_REQUIRE_EQUAL(s.countB[1], 1);
    BOOST_CHECK_EQUAL(s.listsB[4 + 0], 0);

    const KT_ModulatedSlot& slot = s.rig.slots[0];
    BOOST_CHECK(slot.mValue == s.b->getParameterPointer(s.bCut));
    BOOST_CHECK_EQUAL(slot.mMinValue, -10.f);
    BOOST_CHECK_EQUAL(slot.mMaxValue, 90.f);
    BOOST_CHECK_CLOSE(slot.mRangeHundredth, 1.f, 1e-4);
    BOOST_CHECK(s.rig.slots[2].mValue == nullptr);
}

BOOST_AUTO_TEST_CASE(WithoutSlotsTheRefreshOnlyClearsTheLists)
{
    SlotRig s;
    s.rig.audioMan.requestParameterRefresh();
    s.rig.audioMan.parameterAccess().refreshModulatedParameters();
    BOOST_CHECK_EQUAL(s.countA[0] + s.countA[1] + s.countB[0] + s.countB[1], 0);
    BOOST_CHECK(!s.rig.audioMan.parameterAccess().isParameterRefreshRequested());
}

BOOST_AUTO_TEST_SUITE_END()
