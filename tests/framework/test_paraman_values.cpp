#include <boost/test/data/monomorphic.hpp>
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Parameters/KT_ParaManTables.h"
#include "tests/framework/ParaManRig.h"
#include "tests/support/TestLog.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace bdata = boost::unit_test::data;
using ZarnTest::MessageProbe;
using ZarnTest::ParaManRig;
using ZarnTest::ParamModule;
using ZarnTest::record;

namespace {

/** One module "M: Mod" with the given parameters, engaged. */
struct ValueFixture {
    ParaManRig rig;
    ParamModule* m = rig.addModule("M: Mod");
    MessageProbe* probe = nullptr;

    explicit ValueFixture(const std::vector<ParameterInfo>& records, float initial = 0.f)
    {
        for (const ParameterInfo& info : records)
            m->add(info, initial);
        probe = new MessageProbe(&rig.audioMan, "P: Probe");
        rig.root->addChild(probe);
        rig.engage();
        m->changes.clear();
    }
    int32_t at(int32_t own) const { return ParaManRig::global(m, own); }
    KT_SmoothingSlot& slot(int32_t own)
    {
        KT_ParaManHeader* h = rig.paraMan->getHeader();
        return h->slots[h->slotOf[at(own)]];
    }
};

struct CyclicCase {
    float min;
    float max;
    float from;
    float to;
    float step; // per sub-block, the short way round
};
std::ostream& operator<<(std::ostream& out, const CyclicCase& c)
{
    return out << c.min << ".." << c.max << " " << c.from << "->" << c.to;
}

const std::vector<CyclicCase> kCyclicCases = {
    { 0, 360, 350, 10, 20.f * 0.02f }, // up through 360
    { 0, 360, 10, 350, -20.f * 0.02f }, // down through 0
    { -180, 180, 170, -170, 20.f * 0.02f }, // the range is 360, not the maximum 180
    { 100, 460, 450, 110, 20.f * 0.02f }, // a range that does not start at 0
    { 0, 360, 100, 200, 100.f * 0.02f }, // the direct way is the short one
};

struct ClampCase {
    float written;
    float stored;
    const char* logged;
};
std::ostream& operator<<(std::ostream& out, const ClampCase& c)
{
    return out << c.written;
}

const std::vector<ClampCase> kClampCases = {
    { 8000.f, 100.f,
        "value > params_Info[ id ].maxValue: maxValue 100.00, id=51 value=8000.00, Range" },
    { -1.f, 0.f, "value < params_Info[ id ].minValue Range -1.00 < 0.00" },
    { 50.f, 50.f, nullptr },
};

} // namespace

BOOST_AUTO_TEST_SUITE(ParaManValues)

BOOST_AUTO_TEST_CASE(a_ramp_reaches_its_target_after_fifty_sub_blocks)
{
    ValueFixture f({ record("Sm", "Smooth", 1, 0, 1, 0, 0x2) });
    f.rig.paraMan->setParam(f.at(0), 1.f, 44100.f, false);
    BOOST_TEST(f.rig.paraMan->getParameterValue(f.at(0), false) == 1.f); // ahead of the ramp
    BOOST_TEST(f.rig.value(f.at(0)) == 0.f);
    BOOST_TEST(f.slot(0).stepsLeft == 50);
    for (int k = 1; k < 50; ++k) {
        f.rig.process();
        BOOST_TEST(f.rig.value(f.at(0)) == 0.02f * float(k),
            boost::test_tools::tolerance(1e-4f) << "sub-block " << k);
        BOOST_TEST(f.m->floats[0] == f.rig.value(f.at(0)));
    }
    f.rig.process();
    BOOST_TEST(f.rig.value(f.at(0)) == 1.f);
    BOOST_TEST(f.m->floats[0] == 1.f);
    BOOST_TEST(f.slot(0).stepsLeft == -1);
    BOOST_TEST(f.rig.paraMan->getHeader()->queueCount == 0);
}

BOOST_AUTO_TEST_CASE(an_immediate_write_lands_at_once)
{
    ValueFixture f({ record("Sm", "Smooth", 1, 0, 1, 0, 0x2) });
    f.rig.paraMan->setParam(f.at(0), 0.75f, 44100.f, true);
    BOOST_TEST(f.rig.value(f.at(0)) == 0.75f);
    BOOST_TEST(f.m->floats[0] == 0.75f);
    BOOST_TEST(f.rig.paraMan->getHeader()->queueCount == 0);
    f.rig.process();
    BOOST_TEST(f.rig.value(f.at(0)) == 0.75f);
    BOOST_TEST(f.slot(0).stepsLeft <= 0);
}

BOOST_AUTO_TEST_CASE(a_write_of_the_current_value_is_immediate_and_marks_a_change)
{
    ValueFixture f({ record("Sm", "Smooth", 1, 0, 1, 0.5f, 0x2) });
    f.rig.paraMan->getHeader()->changed = 0;
    f.rig.paraMan->setParam(f.at(0), 0.5f, 44100.f, false);
    BOOST_TEST(f.rig.paraMan->getHeader()->changed == 1);
    BOOST_TEST(f.rig.paraMan->getHeader()->queueCount == 0);
    f.rig.process();
    BOOST_TEST(f.rig.paraMan->getHeader()->changed == 0);
}

BOOST_AUTO_TEST_CASE(after_a_snapshot_load_every_write_is_immediate_until_the_next_block)
{
    ValueFixture f({ record("Sm", "Smooth", 1, 0, 1, 0, 0x2) });
    f.rig.paraMan->getHeader()->queueCount = -1;
    f.rig.paraMan->setParam(f.at(0), 1.f, 44100.f, false);
    BOOST_TEST(f.m->floats[0] == 1.f);
    f.rig.process();
    BOOST_TEST(f.rig.paraMan->getHeader()->queueCount == 0);
    f.rig.paraMan->setParam(f.at(0), 0.f, 44100.f, false);
    BOOST_TEST(f.m->floats[0] == 1.f); // smoothed again
    BOOST_TEST(f.rig.paraMan->getHeader()->queueCount == 1);
}

BOOST_DATA_TEST_CASE(cyclic_parameters_take_the_short_way_round, bdata::make(kCyclicCases), c)
{
    ValueFixture f({ record("Cy", "Cyclic", 1, c.min, c.max, c.from, 0x2 | 0x200) });
    BOOST_REQUIRE(f.rig.value(f.at(0)) == c.from);
    f.rig.paraMan->setParam(f.at(0), c.to, 44100.f, false);
    BOOST_TEST(f.slot(0).step == c.step, boost::test_tools::tolerance(1e-4f));
    for (int k = 1; k < 50; ++k) {
        f.rig.process();
        const float v = f.rig.value(f.at(0));
        BOOST_TEST((v >= c.min && v <= c.max), "sub-block " << k << " value " << v);
    }
    f.rig.process();
    BOOST_TEST(f.rig.value(f.at(0)) == c.to);
    BOOST_TEST(f.m->floats[0] == c.to);
}

BOOST_DATA_TEST_CASE(values_outside_the_range_are_clamped_and_logged, bdata::make(kClampCases), c)
{
    ValueFixture f({ record("Rg", "Range", 1, 0, 100, 20) });
    ZarnTest::LogCapture log;
    f.rig.paraMan->setParam(f.at(0), c.written, 44100.f, false);
    BOOST_TEST(f.rig.value(f.at(0)) == c.stored);
    BOOST_TEST(f.m->floats[0] == c.stored);
    if (c.logged != nullptr)
        BOOST_TEST(log.contains(c.logged), log.text());
    else
        BOOST_TEST(log.text().empty(), log.text());
}

BOOST_AUTO_TEST_CASE(an_older_revision_is_reported_and_the_current_one_kept)
{
    ValueFixture f({});
    const int32_t rev = f.rig.global(kPM_Rev);
    ZarnTest::LogCapture log;
    f.rig.paraMan->setParam(rev, 6000.f, 44100.f, false);
    BOOST_TEST(log.contains("Preset for rev 6000 loaded into rev 7114, Revision"));
    BOOST_TEST(!log.contains("value < params_Info"));
    BOOST_TEST(f.rig.paraMan->getParameterValue(rev, false) == 7114.f);
    f.rig.paraMan->setParam(rev, 8000.f, 44100.f, false);
    BOOST_TEST(log.contains("value > params_Info[ id ].maxValue: maxValue 7114.00, id="));
    BOOST_TEST(f.rig.paraMan->getParameterValue(rev, false) == 7114.f);
}

BOOST_AUTO_TEST_CASE(discrete_values_are_rounded)
{
    struct Case {
        float written;
        int32_t stored;
    };
    ValueFixture f({ record("Dc", "Discrete", 0, 0, 10, 0) });
    for (const Case& c :
        { Case { 2.5f, 3 }, Case { 2.49f, 2 }, Case { 9.5f, 10 }, Case { 0.4f, 0 } }) {
        f.rig.paraMan->setParam(f.at(0), c.written, 44100.f, false);
        BOOST_TEST(f.m->ints[0] == c.stored, "written " << c.written);
        BOOST_TEST(f.rig.value(f.at(0)) == float(c.stored));
        BOOST_TEST(f.rig.paraMan->getParameterValue(f.at(0), false) == float(c.stored));
    }
}

BOOST_AUTO_TEST_CASE(bad_indices_and_meters_are_refused)
{
    ValueFixture f({ record("Mt", "Meter", 3, 0, 1, 0) });
    ZarnTest::LogCapture log;
    f.rig.paraMan->setParam(-1, 1.f, 0.f, true);
    f.rig.paraMan->setParam(f.rig.paraMan->getNumTableParameters(), 1.f, 0.f, true);
    f.rig.paraMan->setParam(f.at(0), 1.f, 0.f, true);
    BOOST_TEST(log.contains("Can't set Parmeter with ID -1"));
    BOOST_TEST(log.contains("Can't set Parmeter with ID 52"));
    BOOST_TEST(log.contains("KT_ParaMan::setParam k_meter 51 Meter"));
    BOOST_TEST(f.m->floats[0] == 0.f);
    ZarnTest::LogCapture log2;
    f.rig.audioMan.setParameterValue(f.at(0), 1.f, false);
    KT_RTLog::drain();
    BOOST_TEST(log2.contains("type = k_meter!"));
}

BOOST_AUTO_TEST_CASE(non_finite_values_never_reach_a_parameter)
{
    ValueFixture f({ record("Sm", "Smooth", 1, 0, 1, 0.25f, 0x2 | 0x80),
        record("Dc", "Discrete", 0, 0, 10, 4, 0x80) });
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
    for (float v : bad) {
        for (int32_t own = 0; own < 2; ++own) {
            ZarnTest::LogCapture log;
            f.rig.paraMan->setParam(f.at(own), v, 44100.f, own == 0);
            f.rig.audioMan.setParameterValue(f.at(own), v, false);
            BOOST_TEST(log.contains("refuses non-finite value for " + std::to_string(f.at(own))));
        }
    }
    f.rig.process();
    BOOST_TEST(f.m->floats[0] == 0.25f);
    BOOST_TEST(f.m->ints[1] == 4);
    BOOST_TEST(f.rig.paraMan->getParameterValue(f.at(0), false) == 0.25f);
    BOOST_TEST(f.m->changes.empty());
}

BOOST_AUTO_TEST_CASE(notify_parameters_tell_their_module)
{
    ValueFixture f({ record("Nt", "Notify", 1, 0, 10, 0, 0x80), record("Qt", "Quiet", 1, 0, 10, 0),
        record("Tg", "Target", 5, -1, 0, -1, 0x80) });
    f.rig.paraMan->setParam(f.at(0), 3.f, 44.1f, false);
    f.rig.paraMan->setParam(f.at(1), 4.f, 44.1f, false);
    BOOST_REQUIRE(f.m->changes.size() == 1u);
    BOOST_TEST(f.m->changes[0].index == 0);
    BOOST_TEST(f.m->changes[0].value == 3.f);
    BOOST_TEST(f.m->changes[0].extra == 44.1f);
    BOOST_TEST(f.m->floats[1] == 4.f);

    // A target parameter's module may replace the value; the table follows.
    f.m->replaceTargetWith[2] = -1.f;
    f.rig.paraMan->setParam(f.at(2), 5.f, 44100.f, false);
    BOOST_TEST(f.rig.value(f.at(2)) == -1.f);
    BOOST_TEST(f.rig.info(f.at(2)).maxValue == float(f.rig.paraMan->getNumTableParameters() - 1));
}

BOOST_AUTO_TEST_CASE(render_dependent_parameters_send_message_14)
{
    ValueFixture f({ record("Md", "Mode", 0, 0, 3, 0, 0x20), record("Lv", "Level", 1, 0, 1, 0) });
    f.probe->messages.clear();
    f.rig.paraMan->setParam(f.at(0), 2.f, 44100.f, false);
    BOOST_REQUIRE(f.probe->messages.size() == 1u);
    const MessageProbe::Message& msg = f.probe->messages[0];
    BOOST_TEST(msg.code == 14);
    BOOST_TEST(msg.argument == f.m->getID());
    BOOST_TEST(msg.pointer == f.m->getSharedMemory());
    BOOST_TEST(msg.pointer != nullptr);
    BOOST_TEST(msg.sender == f.m);
    BOOST_TEST(f.m->changes.empty()); // flag 0x20 alone does not call parameterChanged
    f.rig.paraMan->setParam(f.at(1), 0.5f, 44100.f, false);
    BOOST_TEST(f.probe->messages.size() == 1u);
}

BOOST_AUTO_TEST_CASE(the_audio_manager_sets_values_through_the_manager)
{
    ValueFixture f(
        { record("Sw", "Switch", 0, 0, 4, 0, 0x80), record("Ct", "Cont", 1, -10, 10, 0) });
    f.rig.audioMan.setParameterValue(f.at(0), 2.6f, false);
    BOOST_TEST(f.m->ints[0] == 3);
    f.m->changes.clear();
    f.rig.audioMan.setParameterValue(f.at(0), 3.2f, false); // rounds to the value it has
    BOOST_TEST(f.m->changes.empty());
    BOOST_TEST(f.rig.audioMan.getParameterValue(f.at(0), false) == 3.f);
    f.rig.audioMan.parameterAccess().setParameterNormalized(f.at(1), 0.75f, false);
    BOOST_TEST(f.m->floats[1] == 5.f);
    BOOST_TEST(f.rig.audioMan.getParameterValue(f.at(1), false) == 5.f);
    // A module's own write goes the same way.
    f.m->writeParameter(1, -2.f, false);
    BOOST_TEST(f.m->floats[1] == -2.f);
    BOOST_TEST(f.m->readParameter(1) == -2.f);
}

BOOST_AUTO_TEST_CASE(a_writer_thread_and_the_render_share_values_safely)
{
    // Run under ThreadSanitizer this shows the shared state free of data races; in any build
    // every value stays inside its range and the last write is reached.
    ValueFixture f({ record("Sm", "Smooth", 1, 0, 1, 0, 0x2),
        record("Cy", "Cyclic", 1, 0, 360, 0, 0x2 | 0x200), record("Pl", "Plain", 1, -1, 1, 0) });
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) {
            f.rig.paraMan->setParam(f.at(0), float(i % 7) / 6.f, 44100.f, i % 5 == 0);
            f.rig.paraMan->setParam(f.at(1), float((i * 37) % 360), 44100.f, false);
            f.rig.paraMan->setParam(f.at(2), float(i % 3) - 1.f, 44100.f, false);
        }
    });
    for (int k = 0; k < 2000; ++k) {
        f.rig.process();
        const float a = f.rig.paraMan->getParameterValue(f.at(0), false);
        BOOST_TEST_REQUIRE((a >= 0.f && a <= 1.f));
    }
    writer.join();
    f.rig.paraMan->setParam(f.at(0), 0.5f, 44100.f, false);
    f.rig.paraMan->setParam(f.at(1), 90.f, 44100.f, false);
    for (int k = 0; k < 50; ++k)
        f.rig.process();
    BOOST_TEST(f.m->floats[0] == 0.5f);
    BOOST_TEST(f.m->floats[1] == 90.f);
    BOOST_TEST(f.m->floats[2] == float(1999 % 3) - 1.f);
}

BOOST_AUTO_TEST_SUITE_END()
