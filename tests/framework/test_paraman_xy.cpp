#include <boost/test/unit_test.hpp>

#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Parameters/KT_ParaManTables.h"
#include "tests/framework/ParaManRig.h"
#include "tests/support/TestLog.h"

#include <string>

using ZarnTest::ParaManRig;
using ZarnTest::ParamModule;
using ZarnTest::record;

namespace {

/**
 * Two meta axes (X_1 at global 0, Y_1 at 1) with two slots each: the cell parameters of meta
 * d, slot f are target 2 + 6d + 3f, positive depth + 1, negative depth + 2. Module T has three
 * continuous targets (range 0 .. 100) and a discrete one.
 */
struct XYFixture {
    ParaManRig rig { 0, 2, 2 };
    ParamModule* t = rig.addModule("T: Targets");
    KT_ParaMan* pm = nullptr;

    XYFixture()
    {
        t->add(record("T0", "Target0", 1, 0, 100, 10));
        t->add(record("T1", "Target1", 1, 0, 100, 60));
        t->add(record("T2", "Target2", 1, -5, 5, 0));
        t->add(record("D3", "Discrete3", 0, 0, 4, 1));
        rig.engage();
        pm = rig.paraMan;
    }
    int32_t target(int32_t own) const { return ParaManRig::global(t, own); }
    static int32_t cellParam(int32_t d, int32_t f, int32_t kind)
    {
        return 2 + 6 * d + 3 * f + kind;
    }
    void set(int32_t index, float value) { pm->setParam(index, value, 44100.f, true); }
    void assign(int32_t d, int32_t f, int32_t targetIndex, float positive, float negative)
    {
        set(cellParam(d, f, 0), float(targetIndex));
        set(cellParam(d, f, 1), positive);
        set(cellParam(d, f, 2), negative);
    }
};

} // namespace

BOOST_AUTO_TEST_SUITE(ParaManXY)

BOOST_AUTO_TEST_CASE(the_layout_of_meta_axes_and_cells)
{
    XYFixture f;
    BOOST_TEST(std::string(f.rig.info(0).shortName) == "X_1");
    BOOST_TEST(std::string(f.rig.info(1).shortName) == "Y_1");
    BOOST_TEST(std::string(f.rig.info(XYFixture::cellParam(1, 1, 0)).shortName) == "MT22");
    BOOST_TEST(std::string(f.rig.info(XYFixture::cellParam(1, 1, 2)).longName) == "XY1 Down2");
    BOOST_TEST(f.pm->getFirstXYParameter() == 2);
    BOOST_TEST(f.pm->getHeader()->metaParams[0] == 0);
    BOOST_TEST(f.pm->getHeader()->metaParams[1] == 1);
    BOOST_TEST(f.pm->getXYCell(0, 0)->target == -1);
    BOOST_TEST(f.pm->getXYCell(2, 0) == nullptr);
    BOOST_TEST(f.pm->getXYCell(0, 2) == nullptr);
    // The depths are the cells' own storage.
    f.set(XYFixture::cellParam(1, 0, 1), 33.f);
    BOOST_TEST(f.pm->getXYCell(1, 0)->positiveDepth == 33.f);
}

BOOST_AUTO_TEST_CASE(offsets_lie_over_the_stored_base_value)
{
    XYFixture f;
    const int32_t t0 = f.target(0);
    f.assign(0, 0, t0, 40.f, 40.f);
    BOOST_TEST(f.pm->getXYCell(0, 0)->target == t0);

    f.set(0, 50.f); // X_1
    f.rig.process();
    BOOST_TEST(f.t->floats[0] == 30.f, boost::test_tools::tolerance(1e-5f)); // 50 * 40 * 0.01 + 10
    BOOST_TEST(f.rig.value(t0) == 10.f); // the table keeps the base
    BOOST_TEST(f.pm->getParameterValue(t0, false) == 10.f);

    f.set(0, -50.f);
    f.rig.process();
    BOOST_TEST(
        f.t->floats[0] == 30.f, boost::test_tools::tolerance(1e-5f)); // -50 * 40 * -0.01 + 10
    BOOST_TEST(f.pm->getXYCell(0, 0)->offset == 20.f, boost::test_tools::tolerance(1e-5f));

    f.set(0, 0.f);
    f.rig.process();
    BOOST_TEST(f.t->floats[0] == 10.f);
}

BOOST_AUTO_TEST_CASE(two_cells_on_one_target_add_up_then_clamp_once)
{
    XYFixture f;
    const int32_t t1 = f.target(1); // base 60
    f.assign(0, 0, t1, 40.f, 0.f);
    f.assign(0, 1, t1, 30.f, 0.f);
    f.set(0, 50.f);
    f.rig.process();
    BOOST_TEST(f.t->floats[1] == 95.f, boost::test_tools::tolerance(1e-5f)); // 60 + 20 + 15
    f.set(0, 100.f);
    f.rig.process();
    BOOST_TEST(f.t->floats[1] == 100.f); // 60 + 40 + 30, clamped into the range
    BOOST_TEST(f.rig.value(t1) == 60.f);
    // Meta Y_1 on the same target adds on top as well.
    f.assign(1, 0, t1, -100.f, 0.f);
    f.set(1, 100.f);
    f.rig.process();
    BOOST_TEST(f.t->floats[1] == 60.f - 100.f + 40.f + 30.f, boost::test_tools::tolerance(1e-5f));
}

BOOST_AUTO_TEST_CASE(a_ramping_base_carries_the_offset)
{
    ParaManRig rig { 0, 2, 1 };
    ParamModule* t = rig.addModule("T: Targets");
    t->add(record("Sm", "Smooth", 1, 0, 100, 0, 0x2));
    rig.engage();
    KT_ParaMan& pm = *rig.paraMan;
    const int32_t target = ParaManRig::global(t, 0);
    pm.setParam(2, float(target), 44100.f, true); // MT11
    pm.setParam(3, 50.f, 44100.f, true); // ML11
    pm.setParam(0, 20.f, 44100.f, true); // X_1: offset 10
    pm.setParam(target, 50.f, 44100.f, false); // ramp 0 -> 50 in steps of 1
    rig.process();
    BOOST_TEST(t->floats[0] == 11.f, boost::test_tools::tolerance(1e-5f));
    rig.process();
    BOOST_TEST(t->floats[0] == 12.f, boost::test_tools::tolerance(1e-5f));
}

BOOST_AUTO_TEST_CASE(target_assignments_are_checked)
{
    XYFixture f;
    const int32_t mt = XYFixture::cellParam(0, 0, 0);
    struct Case {
        float written;
        int32_t kept;
    };
    const int32_t n = f.pm->getNumTableParameters();
    for (const Case& c : { Case { float(f.target(0)), f.target(0) },
             Case { 5.f, -1 }, // inside the manager's own cells
             Case { float(f.target(3)), -1 }, // not continuous
             Case { float(f.target(2)), f.target(2) }, Case { -1.f, -1 },
             Case { float(n), -1 } /* clamped to n - 1, the discrete one */ }) {
        f.set(mt, c.written);
        BOOST_TEST(f.pm->getXYCell(0, 0)->target == c.kept, "written " << c.written);
        BOOST_TEST(f.rig.value(mt) == float(c.kept));
    }
}

BOOST_AUTO_TEST_CASE(depth_ranges_follow_the_target)
{
    XYFixture f;
    const int32_t t2 = f.target(2); // range -5 .. 5
    f.set(XYFixture::cellParam(0, 0, 1), 80.f);
    f.set(XYFixture::cellParam(0, 0, 0), float(t2));
    const ParameterInfo& depth = f.rig.info(XYFixture::cellParam(0, 0, 1));
    BOOST_TEST(depth.minValue == -10.f);
    BOOST_TEST(depth.maxValue == 10.f);
    BOOST_TEST(f.pm->getXYCell(0, 0)->positiveDepth == 10.f);
    BOOST_TEST(f.pm->getXYCell(0, 0)->negativeDepth == -10.f);
}

BOOST_AUTO_TEST_CASE(a_replaced_target_gets_its_base_back)
{
    XYFixture f;
    const int32_t t0 = f.target(0);
    const int32_t t1 = f.target(1);
    f.assign(0, 0, t0, 50.f, 0.f);
    f.set(0, 100.f);
    f.rig.process();
    BOOST_TEST(f.t->floats[0] == 60.f, boost::test_tools::tolerance(1e-5f));
    f.set(XYFixture::cellParam(0, 0, 0), float(t1));
    BOOST_TEST(f.t->floats[0] == 10.f);
    f.rig.process();
    BOOST_TEST(f.t->floats[0] == 10.f);
    BOOST_TEST(f.t->floats[1] == 100.f);
    f.pm->clearXYTargets();
    BOOST_TEST(f.pm->getXYCell(0, 0)->target == -1);
    BOOST_TEST(f.t->floats[1] == 60.f);
    BOOST_TEST(f.pm->getHeader()->changed == 1);
    f.rig.process();
    BOOST_TEST(f.pm->getHeader()->changed == 0);
}

BOOST_AUTO_TEST_CASE(matrix_targets_drive_the_modulated_slots)
{
    ParaManRig rig(2);
    ParamModule* tagged = rig.addModule("A: Tagged");
    tagged->setInheritedTag(0, true, false);
    tagged->add(record("C", "Cont", 1, 0, 1, 0));
    tagged->add(record("D", "Disc", 0, 0, 1, 0));
    ParamModule* untagged = rig.addModule("B: Untagged");
    untagged->add(record("C", "Cont", 1, 0, 1, 0));
    rig.engage();
    // Two rows: row r has Target at 2 + 5r.
    const int32_t rowTarget = 2 + 5;
    struct Case {
        int32_t written;
        int32_t kept;
    };
    for (const Case& c : { Case { ParaManRig::global(tagged, 0), ParaManRig::global(tagged, 0) },
             Case { ParaManRig::global(tagged, 1), -1 },
             Case { ParaManRig::global(untagged, 0), -1 },
             Case { 3, -1 } /* below the target's own index */, Case { -1, -1 } }) {
        rig.audioMan.parameterAccess().clearParameterRefreshRequest();
        rig.paraMan->setParam(rowTarget, float(c.written), 44100.f, true);
        BOOST_TEST(rig.slots[1].mTarget == c.kept, "written " << c.written);
        BOOST_TEST(rig.value(rowTarget) == float(c.kept));
        BOOST_TEST(rig.audioMan.parameterAccess().isParameterRefreshRequested());
    }
    BOOST_TEST(rig.slots[0].mTarget == -1);
}

BOOST_AUTO_TEST_SUITE_END()
