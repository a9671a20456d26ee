// Loads that meet a smoothed parameter whose ramp has not ended: a value set just before the load
// (its ramp queued, not yet begun) never outlives the load, and a parameter the load passes over
// ends its ramp at the value the instance reports instead of staying where the ramp stood.

#include <boost/test/data/monomorphic.hpp>
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Parameters/KT_ParaManTables.h"
#include "tests/framework/PresetTextRig.h"

#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace ParaManLoadDuringRampCases {

using ZarnTest::ParaManRig;
using ZarnTest::PresetModule;
using ZarnTest::record;

namespace {

enum class Load {
    /** A preset text (locked parameters keep their values). */
    Preset,
    /** A host's saved state. */
    SavedState,
    /** A module preset into the same module. */
    ModulePreset,
    /** The binary value snapshot. */
    Snapshot,
};

struct RampCase {
    Load load;
    /** The parameter is locked before the load. */
    bool locked;
    /** Process calls between the write and the load (0: the ramp has not begun). */
    int32_t stepsBefore;
    /** The value the parameter shows and plays after the load. */
    float expected;
};

std::ostream& operator<<(std::ostream& out, const RampCase& c)
{
    const char* names[] = { "preset", "saved state", "module preset", "snapshot" };
    return out << names[int(c.load)] << (c.locked ? ", locked" : "") << ", " << c.stepsBefore
               << " steps into the ramp";
}

constexpr float kSaved = 20.f;
constexpr float kSet = 65.f;

// The saved value is where the ramp starts; a locked parameter keeps what was set last.
const RampCase kCases[] = {
    { Load::Preset, false, 0, kSaved },
    { Load::SavedState, false, 0, kSaved },
    { Load::ModulePreset, false, 0, kSaved },
    { Load::Snapshot, false, 0, kSaved },
    { Load::Preset, true, 0, kSet },
    { Load::Preset, true, 10, kSet },
    { Load::Snapshot, true, 10, kSet },
};

/** One module "M: Mod" with a smoothed parameter ("Sm", 0..100, default 20). */
struct RampRig {
    ParaManRig rig;
    PresetModule* m = nullptr;
    KT_ParaMan* pm = rig.paraMan;

    RampRig()
    {
        rig.audioMan.services().setProductName("Zarn");
        m = new PresetModule(&rig.audioMan, "M: Mod", 0, 16);
        rig.root->addChild(m);
        m->add(record("Sm", "Smooth", KT_PARAM_CONTINUOUS, 0.f, 100.f, kSaved, KT_PF_Smoothed));
        rig.engage();
    }
    int32_t index() const { return ParaManRig::global(m, 0); }
    float reported() const { return pm->getParameterValue(index(), false); }
    float played() const { return m->floats[0]; }

    /** What the load reads: the module alone for a module preset, else the whole state. */
    std::vector<uint8_t> save(Load load)
    {
        int32_t size = 0;
        if (load == Load::Snapshot) {
            const uint8_t* data = pm->getBinaryParameterList(&size);
            return std::vector<uint8_t>(data, data + size);
        }
        if (load == Load::ModulePreset)
            pm->setParam(rig.global(kPM_SelMod), float(m->getID()), 44100.f, true);
        const char* text = pm->writeState(&size, false, nullptr);
        std::vector<uint8_t> saved(text, text + size);
        if (load == Load::ModulePreset)
            pm->setParam(rig.global(kPM_SelMod), 0.f, 44100.f, true);
        return saved;
    }
    void apply(Load load, std::vector<uint8_t>& saved)
    {
        switch (load) {
        case Load::Preset:
        case Load::SavedState:
            pm->readSetting(reinterpret_cast<const char*>(saved.data()), int32_t(saved.size()),
                load == Load::Preset ? 0 : 1);
            break;
        case Load::ModulePreset:
            saved.push_back(0);
            pm->receiveMessage(nullptr, 83, m->getID(), saved.data());
            break;
        case Load::Snapshot:
            pm->applyBinaryParameterList(saved.data(), int32_t(saved.size()));
            break;
        }
    }
};

} // namespace

BOOST_AUTO_TEST_SUITE(ParaManLoadDuringRamp)

BOOST_DATA_TEST_CASE(a_load_leaves_a_smoothed_parameter_where_it_reports, bdata::make(kCases), c)
{
    RampRig r;
    std::vector<uint8_t> saved = r.save(c.load);
    BOOST_REQUIRE(r.reported() == kSaved);
    if (c.locked)
        r.pm->lockParameter("lock Parameter", std::to_string(r.index()).c_str());
    // As the render writes a host's value at a block's start: a ramp, ahead of the storage.
    r.pm->writeParam(r.index(), kSet, 44100.f, false);
    for (int32_t step = 0; step < c.stepsBefore; ++step)
        r.rig.process();
    BOOST_REQUIRE(r.reported() == kSet);
    BOOST_REQUIRE(r.played() != kSet);

    r.apply(c.load, saved);
    BOOST_TEST(r.reported() == c.expected);
    // Longer than any ramp: what plays settles where the instance says it is.
    for (int32_t step = 0; step < 60; ++step)
        r.rig.process();
    BOOST_TEST(r.played() == c.expected);
    BOOST_TEST(r.reported() == c.expected);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace ParaManLoadDuringRampCases
