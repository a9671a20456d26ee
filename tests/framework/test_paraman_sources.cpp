#include <boost/test/data/monomorphic.hpp>
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Parameters/KT_ParaManTables.h"
#include "tests/framework/ParaManRig.h"
#include "tests/support/TestLog.h"
#include "tests/support/TestNumbers.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using ZarnTest::ParaManRig;
using ZarnTest::ParamModule;
using ZarnTest::record;

namespace {

using TestNumbers::bitsOf;

/**
 * Sources: 0 "none"; module S provides 1 (reduced), 2 (reduced, default A), 3 (default B,
 * group 3, bipolar); the per-voice module V provides 4 and 5 (group 10). Selectors in P (one
 * voice) and in V (four voices).
 */
struct SourceFixture {
    ParaManRig rig;
    ParamModule* s = rig.addModule("S: Sources");
    ParamModule* v = rig.addModule("V: Voice");
    ParamModule* p = rig.addModule("P: Plain");

    SourceFixture()
    {
        s->configure(0, 0, 1, 3, 0);
        s->sourceFlags = { 0x400000, 0x400000 | 0x100000, 0x800000 | 0x30000 | 0x1 };
        v->configure(0, 0, 1, 2, 0);
        p->add(record("Full", "Full", 0, 0, 0, 0, 0x10));
        p->add(record("Red", "Reduced", 0, 0, 0, 0, 0x10 | 0x400000));
        p->add(record("DefA", "Default A", 0, 0, 0, 0, 0x10 | 0x400000 | 0x100000));
        p->add(record("DefB", "Default B", 0, 0, 0, 0, 0x10 | 0x800000));
        p->add(record("Grp", "Group", 0, 0, 0, 0, 0x10 | 0xa0000));
        v->add(record("Own", "Own", 0, 0, 0, 0, 0x10));
        // Declared inverted: the minimum above the maximum.
        v->add(record("Inv", "Inverted", 0, 5, 0, 0, 0x10));
        rig.engage([this] { v->mVoiceCount = 4; });
    }
    const ParameterInfo& pInfo(int32_t own) const { return rig.info(ParaManRig::global(p, own)); }
    const ParameterInfo& vInfo(int32_t own) const { return rig.info(ParaManRig::global(v, own)); }
};

struct SelectorCase {
    const char* name;
    bool voice;
    int32_t own;
    float max;
    float def;
};
std::ostream& operator<<(std::ostream& out, const SelectorCase& c)
{
    return out << c.name;
}

const std::vector<SelectorCase> kSelectorCases = {
    { "full list", false, 0, 5, 0 },
    { "reduced list", false, 1, 1, 0 },
    { "default A", false, 2, 1, 1 },
    { "default B", false, 3, 5, 3 },
    { "group default", false, 4, 5, 4 },
    { "per-voice module", true, 0, 3, 0 },
    { "inverted range bounded by the list", true, 1, 5, 0 },
};

} // namespace

BOOST_AUTO_TEST_SUITE(ParaManSources)

BOOST_AUTO_TEST_CASE(source_tables_follow_the_name_records)
{
    SourceFixture f;
    KT_ParaMan& pm = *f.rig.paraMan;
    BOOST_REQUIRE(pm.getNumModSources() == 6);
    BOOST_TEST(std::string(pm.getModSourceNames()[0].name) == "none");
    BOOST_TEST(std::string(pm.getModSourceNames()[1].name) == "Sources 0");
    BOOST_TEST(std::string(pm.getModSourceNames()[5].name) == "Voice 1");
    BOOST_TEST(pm.getNumListedModSources() == 2);
    BOOST_TEST(f.rig.io.mNumListedModSources == 2);
    BOOST_TEST(f.rig.io.mListedModSources[0] == 1);
    BOOST_TEST(f.rig.io.mListedModSources[1] == 2);
    BOOST_TEST(std::string(pm.getListedModSourceNames()[1].name) == "Sources 1");
    BOOST_TEST(f.rig.io.mModSourceMask1 == (1 << 3));
    for (int32_t i = 0; i < 6; ++i) {
        BOOST_TEST(f.rig.io.mModSourceWidth[i] == (i == 0 ? 0 : 1));
        BOOST_TEST(f.rig.io.mModSourceFirstBuffer[i] == (i == 0 ? 0 : i - 1));
    }
}

BOOST_DATA_TEST_CASE(selectors_get_the_range_of_their_source_list, bdata::make(kSelectorCases), c)
{
    SourceFixture f;
    const ParameterInfo& info = c.voice ? f.vInfo(c.own) : f.pInfo(c.own);
    BOOST_TEST(info.minValue == 0.f);
    BOOST_TEST(info.maxValue == c.max);
    BOOST_TEST(info.defaultValue == c.def);

    // No value, however large, leaves the list: not through the range, not through the list.
    const int32_t index = info.ParamID;
    f.rig.paraMan->setParam(index, 1000.f, 44100.f, true);
    ParamModule* owner = c.voice ? f.v : f.p;
    BOOST_TEST(owner->ints[size_t(c.own)] == int32_t(c.max));
    KT_ValueText* list = nullptr;
    const int32_t count = f.rig.paraMan->getGlobalValueList(index, &list);
    BOOST_TEST(count == int32_t(c.max) + 1);
    const bool reduced = (info.flags & 0x400000) != 0;
    BOOST_TEST(count
        <= (reduced ? f.rig.paraMan->getNumListedModSources() : f.rig.paraMan->getNumModSources()));
    BOOST_REQUIRE(list != nullptr);
    BOOST_TEST(std::string(list[0].text) == (reduced ? "Sources 0" : "none"));
}

BOOST_AUTO_TEST_CASE(a_source_stays_in_use_while_any_selector_points_at_it)
{
    ParaManRig rig;
    ParamModule* src = rig.addModule("S: Sources");
    src->configure(0, 0, 1, 4, 0);
    ParamModule* pinned = rig.addModule("K: Keep");
    pinned->configure(KT_FLAG_AlwaysActive, 0, 1, 1, 0);
    ParamModule* p = rig.addModule("P: Plain");
    p->add(record("A", "A", 0, 0, 0, 0, 0x10));
    p->add(record("B", "B", 0, 0, 0, 0, 0x10));
    rig.engage();
    KT_ParaMan& pm = *rig.paraMan;
    const int32_t a = ParaManRig::global(p, 0);
    const int32_t pinnedSource = pinned->getFirstModSource();
    BOOST_REQUIRE(pinnedSource == 5);
    BOOST_TEST(pm.getModSourceUse(5) == 255);
    auto bit = [&](int32_t source) { return (bitsOf(rig.io.mModUsage1) >> (source - 1)) & 1u; };

    pm.setParam(a, 2.f, 44100.f, true);
    pm.setParam(a + 1, 2.f, 44100.f, true);
    BOOST_TEST(pm.getModSourceUse(2) == 2);
    BOOST_TEST(bit(2) == 1u);
    BOOST_TEST((bitsOf(rig.io.mModUsage1) & 0xff800000u) == 0x3f800000u); // shown between 1 and 2
    pm.setParam(a, 3.f, 44100.f, true);
    BOOST_TEST(bit(2) == 1u);
    BOOST_TEST(bit(3) == 1u);
    pm.setParam(a + 1, 4.f, 44100.f, true);
    BOOST_TEST(bit(2) == 0u);
    BOOST_TEST(pm.getModSourceUse(2) == 0);
    BOOST_TEST(bit(5) == 1u); // pinned
    BOOST_TEST(pm.getModSourceUse(5) == 255);

    pm.updateModSourceUsage(3, false);
    BOOST_TEST(bit(3) == 0u);
    pm.updateModSourceUsage(5, false);
    BOOST_TEST(bit(5) == 1u);
    pm.updateModSourceUsage(0, true); // outside 1..64: ignored
    pm.updateModSourceUsage(65, true);
    pm.updateModSourceUsage(24, true);
    BOOST_TEST((bitsOf(rig.io.mModUsage2) & 1u) == 1u);
    // "ModU1" (the manager's first own parameter here) shows the first mask.
    BOOST_TEST(std::string(rig.info(pm.getParameterOffset()).shortName) == "ModU1");
    BOOST_TEST(pm.getParameterValue(pm.getParameterOffset(), false) == rig.io.mModUsage1);
}

BOOST_AUTO_TEST_CASE(matrix_selectors_use_the_manager_list)
{
    ParaManRig rig(1);
    ParamModule* src = rig.addModule("S: Sources");
    src->configure(0, 0, 1, 2, 0);
    rig.engage();
    // One matrix row: Target, Source, Depth, ViaSrc, Via at local 2 .. 6.
    const ParameterInfo& source = rig.info(3);
    BOOST_TEST(std::string(source.shortName) == "MMS1");
    BOOST_TEST(source.maxValue == 2.f);
    rig.paraMan->setParam(3, 2.f, 44100.f, true);
    BOOST_TEST(rig.slots[0].mSource == 2);
    rig.paraMan->setParam(4, 55.f, 44100.f, true);
    BOOST_TEST(rig.slots[0].mDepth == 55.f);
    KT_ValueText* list = nullptr;
    BOOST_TEST(rig.paraMan->getGlobalValueList(3, &list) == 3);
    BOOST_TEST(std::string(list[2].text) == "Sources 1");
}

BOOST_AUTO_TEST_SUITE_END()
