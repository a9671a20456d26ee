#include <boost/test/data/monomorphic.hpp>
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "tests/framework/FrameworkTestModules.h"

#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Parameters/KT_ParaManTables.h"
#include "tests/framework/ParaManRig.h"
#include "tests/support/TestLog.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using ZarnTest::ParaManRig;
using ZarnTest::ParamModule;
using ZarnTest::record;

namespace {

struct OwnRecord {
    int32_t local;
    const char* shortName;
    const char* longName;
    int32_t type;
    float min;
    float max;
    float def;
    int32_t flags;
};
std::ostream& operator<<(std::ostream& out, const OwnRecord& r)
{
    return out << r.local << " " << r.shortName;
}

// The product: no meta axes, no matrix rows, so "SBase" is local index 2.
const std::vector<OwnRecord> kProductRecords = {
    { 0, "ModU1", "Mod usage1", 3, 1, 2, 1, 0 },
    { 1, "ModU2", "Mod usage2", 3, 1, 2, 1, 0 },
    { 2, "SBase", "SwingBase", 0, 0, 23, 4, 0 },
    { 3, "Swing", "Swing", 1, 0, 100, 0, 0x3 },
    { 7, "PForm", "PatchFormat", 0, 0, 3, 1, 0x21000100 },
    { 12, "PFile", "PatchFileName", 0x604, 0, 64, 0, 0x8000080 },
    { 20, "Levels", "Levels", 0x104, 0, 16, 1, 0x400 },
    { 23, "Rev", "Revision", 0, 7114, 7114, 7114, 0 },
    { 28, "MidiC", "MIDI Learn Cmd", 4, 0, 8, 1, 0x1001180 },
    { 30, "CoreN", "CoreN", 4, 0, 64, 0, 0x8008000 },
    { 41, "MetaCat", "MetaCatebories", 0x604, 0, 128, 0, 0x100 },
    { 47, "API", "Plugin API", 0, 0, 0, 0, 0x100 },
    { 50, "CtrlB", "Control B", 0, 0, 128, 11, 0x1008000 },
};

struct NamedRecord {
    int32_t local;
    const char* shortName;
    const char* longName;
    const char* partner;
};
std::ostream& operator<<(std::ostream& out, const NamedRecord& r)
{
    return out << r.local << " " << r.shortName;
}

// X = 2 meta axes with Y = 1 slot each, one matrix row.
const std::vector<NamedRecord> kGeneratedRecords = {
    { 0, "X_1", "X1", "" },
    { 1, "Y_1", "Y1", "" },
    { 2, "MT11", "XY1 TargetX1", "" },
    { 3, "ML11", "XY1 Right1", "" },
    { 4, "MR11", "XY1 Left1", "" },
    { 5, "MT21", "XY1 TargetY1", "" },
    { 6, "ML21", "XY1 Up1", "" },
    { 7, "MR21", "XY1 Down1", "" },
    { 8, "ModU1", "Mod usage1", "" },
    { 9, "ModU2", "Mod usage2", "" },
    { 10, "MMT1", "Matrix1 Target", "" },
    { 11, "MMS1", "Matrix1 Source", "MMD1" },
    { 12, "MMD1", "Matrix1 Depth", "" },
    { 13, "MMVS1", "Matrix1 ViaSrc", "MMVD1" },
    { 14, "MMVD1", "Matrix1 Via", "" },
    { 15, "SBase", "SwingBase", "" },
    { 63, "CtrlB", "Control B", "" },
};

} // namespace

BOOST_AUTO_TEST_SUITE(ParaManStructure)

BOOST_DATA_TEST_CASE(product_records_sit_at_their_local_indices, bdata::make(kProductRecords), r)
{
    ParaManRig rig;
    KT_ParaMan& pm = *rig.paraMan;
    BOOST_TEST(pm.getNumParameters(false) == 51);
    const ParameterInfo* info = pm.getParameterInfo(r.local);
    BOOST_REQUIRE(info != nullptr);
    ZarnTest::checkRecord(*info, r.shortName, r.longName, r.type, r.min, r.max, r.def,
        r.flags);
}

BOOST_DATA_TEST_CASE(
    generated_records_carry_pad_slot_and_partner_names, bdata::make(kGeneratedRecords), r)
{
    ParaManRig rig(1, 2, 1);
    KT_ParaMan& pm = *rig.paraMan;
    BOOST_TEST(pm.getNumParameters(false) == 51 + 5 + 2 * (3 + 1));
    const ParameterInfo* info = pm.getParameterInfo(r.local);
    BOOST_REQUIRE(info != nullptr);
    BOOST_TEST(std::string(info->shortName) == r.shortName);
    BOOST_TEST(std::string(info->longName) == r.longName);
    BOOST_TEST(std::string(info->partnerName) == r.partner);
}

BOOST_AUTO_TEST_CASE(construction_logs_the_revision_and_reads_the_host_api)
{
    struct Case {
        const char* api;
        const char* expected;
    };
    for (const Case& c : { Case { "AU", "AU" }, Case { "xAUx", "AU" }, Case { "VST3", "VST3" },
             Case { "A", "A" }, Case { "", "" } }) {
        ZarnTest::LogCapture log;
        KT_AudioMan audioMan(nullptr, 2, 0);
        audioMan.setPluginAPI(c.api);
        KT_ParaMan pm(&audioMan, 0, 0, 0);
        BOOST_TEST(std::string(pm.getPluginApiText()) == c.expected, "api " << c.api);
        BOOST_TEST(log.contains("Starting REVISION 7114"));
        BOOST_TEST(std::string(pm.getName()) == "PCore: Core");
        BOOST_TEST((pm.getFlags() & 0x8) != 0);
        BOOST_TEST(std::string(pm.getPatchFileName()) == "initialize.vzp");
        BOOST_TEST(pm.getNumControllerNames() == 120);
    }
}

BOOST_AUTO_TEST_CASE(the_table_follows_the_flattened_tree)
{
    ParaManRig rig;
    ParamModule* a = rig.addModule("A: Alpha");
    a->add(record("A0", "A zero", 1, 0, 10, 1));
    a->add(record("A1", "A one", 1, 0, 10, 2));
    ParamModule* child = rig.addModule("C: Child", a);
    child->add(record("C0", "C zero", 0, 0, 5, 3));
    ParamModule* b = rig.addModule("B: Beta");
    b->add(record("B0", "B zero", 1, -1, 1, 0));
    rig.engage();

    KT_ParaMan& pm = *rig.paraMan;
    BOOST_REQUIRE(pm.getNumTableParameters() == 51 + 4);
    BOOST_TEST(pm.getParameterOffset() == 0);
    BOOST_TEST(a->getParameterOffset() == 51);
    BOOST_TEST(child->getParameterOffset() == 53);
    BOOST_TEST(b->getParameterOffset() == 54);
    const std::vector<std::pair<KT_AudioObject*, int32_t>> expected
        = { { a, 0 }, { a, 1 }, { child, 0 }, { b, 0 } };
    for (int32_t k = 0; k < pm.getNumTableParameters(); ++k) {
        const ParameterInfo& info = rig.info(k);
        BOOST_TEST(info.ParamID == k);
        if (k < 51) {
            BOOST_TEST(info.moduleID == pm.getID());
            BOOST_TEST(info.moduleParamIndex == k);
        } else {
            BOOST_TEST(info.moduleID == expected[size_t(k - 51)].first->getID());
            BOOST_TEST(info.moduleParamIndex == expected[size_t(k - 51)].second);
        }
    }
    // Every parameter holds its default, in the table and in its module's storage.
    BOOST_TEST(rig.value(51) == 1.f);
    BOOST_TEST(a->floats[1] == 2.f);
    BOOST_TEST(child->ints[0] == 3);
    BOOST_TEST(rig.value(rig.global(kPM_CtrlB)) == 11.f);
    BOOST_TEST(pm.getParameterValue(rig.global(kPM_Rev), false) == 7114.f);
    BOOST_TEST(rig.io.mParameterValues == pm.getHeader()->values);
    BOOST_TEST(rig.audioMan.setupCalls == 1);
    BOOST_TEST(rig.audioMan.getNumAllParameters() == 55);
}

BOOST_AUTO_TEST_CASE(published_order_is_stable_by_revision)
{
    ParaManRig rig;
    ParamModule* a = rig.addModule("A: Alpha");
    ParamModule* b = rig.addModule("B: Beta");
    // Table order: a0 (rev 3500), a1 (rev 0), a2 (not automatable), b0 (rev 0), b1 (rev 2000).
    a->add(record("a0", "a0", 1, 0, 1, 0, 0x4).setRevision(3500));
    a->add(record("a1", "a1", 1, 0, 1, 0, 0x4));
    a->add(record("a2", "a2", 1, 0, 1, 0));
    b->add(record("b0", "b0", 1, 0, 1, 0, 0x4));
    b->add(record("b1", "b1", 1, 0, 1, 0, 0x4).setRevision(2000));
    rig.engage();

    KT_ParaMan& pm = *rig.paraMan;
    const int32_t a0 = ParaManRig::global(a, 0);
    const int32_t b0 = ParaManRig::global(b, 0);
    const std::vector<int32_t> expected = { a0 + 1, b0, b0 + 1, a0 };
    BOOST_REQUIRE(pm.getNumPublished() == int32_t(expected.size()));
    for (int32_t p = 0; p < pm.getNumPublished(); ++p) {
        BOOST_TEST(pm.getParameterOrder()[p] == expected[size_t(p)], "position " << p);
        BOOST_TEST(rig.info(expected[size_t(p)]).hostIndex == p);
        BOOST_TEST(rig.audioMan.mapParameterIndex(p) == expected[size_t(p)]);
        BOOST_TEST(rig.audioMan.getParameterInfo(p, true) == &rig.info(expected[size_t(p)]));
    }
    BOOST_TEST(rig.info(a0 + 2).hostIndex == -1);
    BOOST_TEST(rig.audioMan.getNumParameters(true) == 4);
    BOOST_TEST(rig.audioMan.mapParameterIndex(4) == -1);
}

BOOST_AUTO_TEST_CASE(module_revisions_raise_their_records)
{
    ParaManRig rig;
    ParamModule* a = rig.addModule("A: Alpha");
    a->setRevisionForTest(3500);
    ParamModule* b = rig.addModule("B: Beta");
    a->add(record("a0", "a0", 1, 0, 1, 0, 0x4));
    b->add(record("b0", "b0", 1, 0, 1, 0, 0x4));
    rig.engage();
    // The later module comes first: the earlier one's parameters belong to revision 3500.
    BOOST_TEST(rig.info(ParaManRig::global(a, 0)).revision == 3500);
    BOOST_TEST(rig.paraMan->getParameterOrder()[0] == ParaManRig::global(b, 0));
    BOOST_TEST(rig.paraMan->getParameterOrder()[1] == ParaManRig::global(a, 0));
}

BOOST_AUTO_TEST_CASE(custom_table_reorders_and_renames)
{
    struct Table : KT_PublishedParameterTable {
        std::vector<int32_t> internal;
        std::vector<std::string> names;
        int32_t getInternalIDFromPublished(int32_t id) override { return internal[size_t(id)]; }
        const char* getEntryFromPublished(int32_t id) override { return names[size_t(id)].c_str(); }
    };
    ParaManRig rig;
    ParamModule* a = rig.addModule("A: Alpha");
    a->add(record("a0", "a0", 1, 0, 1, 0, 0x4));
    a->add(record("a1", "a1", 1, 0, 1, 0, 0x4));
    a->add(record("a2", "a2", 1, 0, 1, 0, 0x4));
    rig.engage();
    const int32_t a0 = ParaManRig::global(a, 0);
    Table table;
    table.internal = { a0 + 2, 9999, a0 };
    table.names = { "A thirty character long name!!", "", "" };
    rig.paraMan->applyCustomParamTable(&table);
    const int32_t* order = rig.paraMan->getParameterOrder();
    BOOST_TEST(order[0] == a0 + 2);
    BOOST_TEST(order[1] == a0 + 1); // an index the instance does not have is left alone
    BOOST_TEST(order[2] == a0);
    BOOST_TEST(rig.info(a0 + 2).hostIndex == 0);
    BOOST_TEST(std::string(rig.info(a0 + 2).longName) == "A thirty character lon");
    BOOST_TEST(std::string(rig.info(a0).longName) == "a0");
}

BOOST_AUTO_TEST_CASE(own_value_lists)
{
    ParaManRig rig;
    rig.engage();
    KT_ParaMan& pm = *rig.paraMan;
    struct Case {
        int32_t j;
        int32_t count;
        const char* first;
        const char* last;
    };
    for (const Case& c :
        { Case { kPM_SBase, 24, "1/64", "8/1" }, Case { kPM_PForm, 4, "native", "nksf" },
            Case { kPM_PComp, 2, "all modules", "active only" },
            Case { kPM_ChLay, 8, "auto/surround", "stereo-surround" },
            Case { kPM_SurrO, 3, "all channels", "dry c + lfe" },
            Case { kPM_MidiL, 8, "none", "fineSelected" }, Case { kPM_Arch, 1, "Win64", "Win64" },
            Case { kPM_CtrlA, 120, "None", "CC 119" }, Case { kPM_Swing, 0, "", "" },
            Case { kPM_GScale, 0, "", "" } }) {
        KT_ValueText* list = nullptr;
        const int32_t count = pm.getGlobalValueList(rig.global(c.j), &list);
        BOOST_TEST(count == c.count, "j " << c.j);
        BOOST_TEST(rig.audioMan.getValueList(rig.global(c.j), &list, false) == c.count);
        if (c.count > 0) {
            BOOST_REQUIRE(list != nullptr);
            BOOST_TEST(std::string(list[0].text) == c.first);
            BOOST_TEST(std::string(list[count - 1].text) == c.last);
        }
    }
    // The ninth layout exists beyond the reported eight.
    KT_ValueText* layouts = nullptr;
    pm.getGlobalValueList(rig.global(kPM_ChLay), &layouts);
    BOOST_TEST(std::string(layouts[8].text) == "mono-surround");
    BOOST_TEST(rig.info(rig.global(kPM_ChLay)).maxValue == 8.f);
    KT_ValueText* api = nullptr;
    BOOST_TEST(pm.getGlobalValueList(rig.global(kPM_API), &api) == 1);
    BOOST_TEST(std::string(api[0].text) == "unknown"); // the audio manager's API before set-up
    BOOST_TEST(std::string(kCharacterToFeature[18].text) == "Host Synced");
    BOOST_TEST(std::string(kTempoListD[0].text) == "8/1");
    BOOST_TEST(std::string(kGateList[33].text) == "32 bars");
}

BOOST_AUTO_TEST_CASE(channel_layout_default_follows_the_host)
{
    for (const char* host : { "Live", "Reaper", "Live 11" }) {
        ParaManRig rig;
        rig.audioMan.setHostName(host);
        rig.engage();
        const float expected = std::string(host) == "Live" ? 2.f : 0.f;
        BOOST_TEST(rig.info(rig.global(kPM_ChLay)).defaultValue == expected, host);
        BOOST_TEST(rig.io.mSurroundChannelLayout == int32_t(expected), host);
    }
}

BOOST_AUTO_TEST_CASE(controller_ranges_and_preference_defaults)
{
    ParaManRig rig;
    rig.audioMan.preferences["Control B Default"] = 7;
    rig.engage();
    const ParameterInfo& ctrlA = rig.info(rig.global(kPM_CtrlA));
    const ParameterInfo& ctrlB = rig.info(rig.global(kPM_CtrlB));
    BOOST_TEST(ctrlA.maxValue == 119.f);
    BOOST_TEST(ctrlB.maxValue == 119.f);
    BOOST_TEST(ctrlA.defaultValue == 2.f);
    BOOST_TEST(rig.paraMan->getControlA() == 2);
    BOOST_TEST(ctrlB.defaultValue == 7.f);
    BOOST_TEST(rig.paraMan->getControlB() == 7);
}

BOOST_AUTO_TEST_CASE(a_smoothed_parameter_without_storage_is_not_smoothed)
{
    ZarnTest::LogCapture log;
    ParaManRig rig;
    ParamModule* a = rig.addModule("A: Alpha");
    a->add(record("s0", "smooth without storage", 1, 0, 1, 0, 0x2));
    a->withoutStorage[0] = true;
    rig.engage();
    BOOST_TEST(log.contains("ALERT! Can't smooth 51/smooth without storage with NULL pointer"));
    BOOST_TEST((rig.info(51).flags & 0x2) == 0);
    BOOST_TEST(rig.paraMan->getHeader()->slotOf[51] == -1);
    // Without storage the owner hears of every change.
    a->changes.clear();
    rig.paraMan->setParam(51, 0.5f, 3.f, false);
    BOOST_REQUIRE(a->changes.size() == 1u);
    BOOST_TEST(a->changes[0].index == 0);
    BOOST_TEST(a->changes[0].value == 0.5f);
    BOOST_TEST(a->changes[0].extra == 3.f);
    BOOST_TEST(rig.value(51) == 0.5f);
}

BOOST_AUTO_TEST_CASE(shared_storage_is_reported_once_per_earlier_sharer)
{
    struct SharingModule : ParamModule {
        using ParamModule::ParamModule;
        float shared = 0.f;
        void* getParameterPointer(int32_t index) override { return &shared; }
    };
    ZarnTest::LogCapture log;
    ParaManRig rig;
    auto* m = new SharingModule(&rig.audioMan, "S: Share", 0, 16);
    rig.root->addChild(m);
    m->add(record("x", "first", 1, 0, 1, 0));
    m->add(record("y", "second", 1, 0, 1, 0));
    m->add(record("z", "third", 1, 0, 1, 0));
    rig.engage();
    BOOST_TEST(log.contains("Parm 52 second same ptr as param 51 first"));
    BOOST_TEST(log.contains("Parm 53 third same ptr as param 51 first"));
    BOOST_TEST(log.contains("Parm 53 third same ptr as param 52 second"));
}

BOOST_AUTO_TEST_CASE(modules_and_parameters_are_found_by_name)
{
    ParaManRig rig;
    ParamModule* a = rig.addModule("A: Alpha");
    a->add(record("p0", "Pitch", 1, 0, 1, 0));
    a->add(record("p1", "Level", 1, 0, 1, 0));
    a->add(record("p2", "Pan", 1, 0, 1, 0));
    ParamModule* b = rig.addModule("B: Beta");
    b->add(record("q0", "Level", 1, 0, 1, 0));
    rig.engage();
    KT_ParaMan& pm = *rig.paraMan;

    BOOST_TEST(pm.findModule("Alpha") == a->getID());
    BOOST_TEST(pm.findModule("Beta") == b->getID());
    BOOST_TEST(pm.findModule("Gamma") == -1);
    pm.mCurrentModule = 7;
    pm.mSelectedModule = 0;
    BOOST_TEST(pm.findModule("Current") == 7);
    BOOST_TEST(pm.findModule("Selected") == 7);
    pm.mSelectedModule = 3;
    BOOST_TEST(pm.findModule("Selected") == 3);

    const int32_t a0 = ParaManRig::global(a, 0);
    BOOST_TEST(pm.findParameter(a->getID(), "Pan") == a0 + 2);
    BOOST_TEST(pm.findParameter(a->getID(), "Pitch") == a0);
    BOOST_TEST(pm.findParameter(a->getID(), "Level") == a0 + 1);
    BOOST_TEST(pm.findParameter(b->getID(), "Level") == ParaManRig::global(b, 0));
    BOOST_TEST(pm.findParameter(a->getID(), "Nothing") == -1);
    BOOST_TEST(pm.findParameter(999, "Level") == -1);

    // The audio manager's look-ups by short name.
    BOOST_TEST(rig.audioMan.findParameter("A", "p2") == &rig.info(a0 + 2));
    BOOST_TEST(
        rig.audioMan.parameterAccess().findParameterID("B", "q0") == ParaManRig::global(b, 0));
    BOOST_TEST(rig.audioMan.findParameterIndex(a->getID(), 1) == a0 + 1);
    BOOST_TEST(rig.audioMan.findParameterIndex(a->getID(), 9) == -1);
    BOOST_TEST(rig.audioMan.findModule("Beta") == b);
    BOOST_TEST(rig.audioMan.findModule("PCore") == rig.paraMan);
    BOOST_TEST(rig.audioMan.findModuleInfo("A")->moduleID == a->getID());
    ZarnTest::LogCapture log;
    BOOST_TEST(rig.audioMan.findParameter("A", "zz") == nullptr);
    BOOST_TEST(log.contains("ALERT! KT_AudioMan::findParameter can't find A:zz"));
    BOOST_TEST(rig.audioMan.parameterAccess().findParameterID("Q", "zz") == -1);
    BOOST_TEST(log.contains("ALERT: can't find param Q zz"));
}

BOOST_AUTO_TEST_CASE(set_default_init_file_and_version)
{
    ParaManRig rig;
    ZarnTest::MessageProbe* probe = new ZarnTest::MessageProbe(&rig.audioMan, "P: Probe");
    rig.root->addChild(probe);
    rig.engage();
    KT_ParaMan& pm = *rig.paraMan;
    pm.mLoadedRevision = 7000;
    pm.setDefaultInitFile();
    BOOST_TEST(pm.getLoadedRevision() == 6001);
    BOOST_TEST(std::string(pm.getPatchFileName()) == "initialize.vzp");

    rig.io.mVersion = 0x10403;
    pm.setVersion(0x10403, false); // unchanged: no message
    pm.setVersion(0x10500, true); // silent
    BOOST_TEST(probe->messages.empty());
    BOOST_TEST(rig.io.mVersion == 0x10500);
    pm.setVersion(0x10600, false);
    BOOST_REQUIRE(probe->messages.size() == 1u);
    BOOST_TEST(probe->messages[0].code == 90);
    BOOST_TEST(probe->messages[0].argument == 0x10600);
    BOOST_TEST(pm.getVersion() == 0x10600);
    // Message 90 from elsewhere sets the version silently.
    probe->sendMessage(0, 90, 0x20000, nullptr);
    BOOST_TEST(pm.getVersion() == 0x20000);
    BOOST_TEST(rig.io.mVersion == 0x20000);
}

BOOST_AUTO_TEST_SUITE_END()
