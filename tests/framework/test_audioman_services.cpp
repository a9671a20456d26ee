#include <boost/test/data/monomorphic.hpp>
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/AudioMan/KT_StateExchange.h"
#include "tests/framework/ParaManRig.h"
#include "tests/support/TestLog.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using ZarnTest::ParaManRig;
using ZarnTest::ParamModule;
using ZarnTest::record;

namespace {

/** A module whose discrete parameters carry value lists. */
class ListModule : public ParamModule {
public:
    using ParamModule::ParamModule;
    int32_t getValueList(int32_t index, KT_ValueText** list) override
    {
        const auto it = lists.find(index);
        if (it == lists.end())
            return ParamModule::getValueList(index, list);
        *list = it->second.data();
        return int32_t(it->second.size());
    }
    void setList(int32_t index, const std::vector<const char*>& texts)
    {
        std::vector<KT_ValueText>& list = lists[index];
        list.resize(texts.size());
        for (size_t i = 0; i < texts.size(); ++i)
            KT_setValueText(list[i], texts[i]);
    }
    std::map<int32_t, std::vector<KT_ValueText>> lists;
};

/**
 * Module "A: Alpha" with a continuous parameter "p" (published, listed, cyclic), "q" (no
 * flags), a discrete "sel" (-1..4) with a three-entry list, a record answering to "Cut" and
 * "Frq"; module "B: Beta" with "p". Module A's row also answers to "Alt".
 */
struct ServiceFixture {
    ParaManRig rig;
    ListModule* a = nullptr;
    ParamModule* b = nullptr;

    explicit ServiceFixture(bool alternativeModuleName = false)
    {
        a = new ListModule(&rig.audioMan, "A: Alpha", 0, 16);
        rig.root->addChild(a);
        a->add(record("p", "Pitch", KT_PARAM_CONTINUOUS, 0, 4, 1, 0x4 | 0x8 | 0x200));
        a->add(record("q", "Quality", KT_PARAM_CONTINUOUS, 0, 1, 0));
        a->add(record("sel", "Select", KT_PARAM_DISCRETE, -1, 4, 0, 0x4 | 0x8), -1.f);
        a->setList(2, { "Off", "On", "Auto" });
        ParameterInfo alt = record("Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0, 1, 0);
        std::memset(alt.shortName, 0, sizeof(alt.shortName));
        std::memcpy(alt.shortName, "Cut\0Frq\0", 8);
        alt.reserved2 = 1;
        a->add(alt);
        b = rig.addModule("B: Beta");
        b->add(record("p", "Pan", KT_PARAM_CONTINUOUS, 0, 1, 0, 0x4 | 0x8));
        rig.engage([this, alternativeModuleName] {
            if (!alternativeModuleName)
                return;
            KT_ObjectInfoRow* row = rig.audioMan.findModuleInfo("A");
            std::memset(row->shortName, 0, sizeof(row->shortName));
            std::memcpy(row->shortName, "A\0Alt\0", 6);
            row->alternativeNames = 1;
        });
    }
    int32_t ga(int32_t own) const { return ParaManRig::global(a, own); }
    ParameterInfo& rec(int32_t index) { return rig.paraMan->getInfos()[index]; }

    /** Every record as (flags, min, max, default, revision), to show that nothing changed. */
    std::vector<std::vector<float>> snapshot()
    {
        std::vector<std::vector<float>> rows;
        for (int32_t k = 0; k < rig.paraMan->getNumTableParameters(); ++k) {
            const ParameterInfo& r = rec(k);
            rows.push_back(
                { float(r.flags), r.minValue, r.maxValue, r.defaultValue, float(r.revision) });
        }
        return rows;
    }
};

// ---- exposure services ----------------------------------------------------------------------

using Service = std::function<void(KT_AudioMan&, const char* module, const char* name)>;

struct ExposureCase {
    const char* name;
    Service run;
    int32_t clear;
    int32_t set;
    const char* notFound;
};
std::ostream& operator<<(std::ostream& out, const ExposureCase& c)
{
    return out << c.name;
}

const std::vector<ExposureCase> kExposureCases = {
    { "makeParameterPresetOnly",
        [](KT_AudioMan& m, const char* mo, const char* n) {
            m.parameterAccess().makeParameterPresetOnly(mo, n);
        },
        0x4 | 0x8, 0x1000000 | 0x10000000,
        "ALERT! KT_AudioMan::makeParameterPresetOnly couldn't find %s %s" },
    { "hideParameter",
        [](KT_AudioMan& m, const char* mo, const char* n) {
            m.parameterAccess().hideParameter(mo, n);
        },
        0x4 | 0x8, 0x100 | 0x1000000, "ALERT! KT_AudioMan::hideParameter couldn't hide %s %s" },
    { "hideParameterFromMIDILearn",
        [](KT_AudioMan& m, const char* mo, const char* n) {
            m.parameterAccess().hideParameterFromMIDILearn(mo, n);
        },
        0x8, 0x1000000, "ALERT! KT_AudioMan::hideParameterFromMIDILearn couldn't hide %s %s" },
    { "makeParameterInternal",
        [](KT_AudioMan& m, const char* mo, const char* n) {
            m.parameterAccess().makeParameterInternal(mo, n);
        },
        0x4 | 0x8, 0x100 | 0x10000000,
        "ALERT! KT_AudioMan::makeParameterInternal couldn't find %s %s" },
    { "makeAutomatable",
        [](KT_AudioMan& m, const char* mo, const char* n) {
            m.parameterAccess().makeAutomatable(mo, n, 77);
        },
        0, 0x4, "KT_AudioMan::makeAutomatable Couldn't find param object %s %s" },
};

std::string withNames(const char* format, const char* module, const char* name)
{
    char text[256];
    std::snprintf(text, sizeof(text), format, module, name);
    return text;
}

} // namespace

BOOST_AUTO_TEST_SUITE(AudioManServices)

BOOST_DATA_TEST_CASE(exposure_changes_exactly_its_flags, bdata::make(kExposureCases), c)
{
    // On a record carrying the bits and on one carrying none of them.
    for (const char* name : { "p", "q" }) {
        ServiceFixture f;
        ParameterInfo& target = f.rec(f.ga(name[0] == 'p' ? 0 : 1));
        const int32_t before = target.flags;
        const auto others = f.snapshot();
        c.run(f.rig.audioMan, "A", name);
        BOOST_TEST(target.flags == ((before & ~c.clear) | c.set));
        // Module B's "p" and the rest of the table are untouched.
        const auto after = f.snapshot();
        for (size_t k = 0; k < after.size(); ++k) {
            if (int32_t(k) != f.ga(name[0] == 'p' ? 0 : 1))
                BOOST_TEST(after[k] == others[k]);
        }
    }
}

BOOST_DATA_TEST_CASE(exposure_not_found_logs_and_changes_nothing, bdata::make(kExposureCases), c)
{
    ServiceFixture f;
    const auto before = f.snapshot();
    ZarnTest::LogCapture log;
    c.run(f.rig.audioMan, "A", "zz");
    c.run(f.rig.audioMan, "Q", "p");
    BOOST_TEST(log.contains(withNames(c.notFound, "A", "zz")));
    BOOST_TEST(log.contains(withNames(c.notFound, "Q", "p")));
    BOOST_TEST((f.snapshot() == before));
}

BOOST_AUTO_TEST_CASE(make_automatable_stores_the_revision)
{
    ServiceFixture f;
    f.rig.audioMan.parameterAccess().makeAutomatable("A", "q", 6123);
    BOOST_TEST(f.rec(f.ga(1)).revision == 6123);
    BOOST_TEST((f.rec(f.ga(1)).flags & 0x4) != 0);
}

BOOST_AUTO_TEST_CASE(alternative_parameter_names_reach_the_same_record)
{
    ServiceFixture f;
    f.rig.audioMan.parameterAccess().hideParameterFromMIDILearn("A", "Frq");
    BOOST_TEST((f.rec(f.ga(3)).flags & 0x1000000) != 0);
    f.rig.audioMan.parameterAccess().setParameterDefault("A", "Cut", 0.25f);
    BOOST_TEST(f.rec(f.ga(3)).defaultValue == 0.25f);
    BOOST_TEST(
        f.rig.audioMan.findParameter("A", "Frq") == f.rig.audioMan.findParameter("A", "Cut"));
}

BOOST_AUTO_TEST_CASE(alternative_module_names_reach_the_same_module)
{
    ServiceFixture f(true);
    f.rig.audioMan.parameterAccess().setParameterDefault("Alt", "q", 0.5f);
    BOOST_TEST(f.rec(f.ga(1)).defaultValue == 0.5f);
    f.rig.audioMan.parameterAccess().hideModuleParameters("Alt");
    BOOST_TEST((f.rec(f.ga(0)).flags & 0x100) != 0);
}

BOOST_AUTO_TEST_CASE(increase_max_value_adds_the_amount)
{
    ServiceFixture f;
    f.rig.audioMan.parameterAccess().increaseMaxValue("A", "p", 2);
    BOOST_TEST(f.rec(f.ga(0)).maxValue == 6.f);
    f.rig.audioMan.parameterAccess().increaseMaxValue("A", "p", -1);
    BOOST_TEST(f.rec(f.ga(0)).maxValue == 5.f);

    const auto before = f.snapshot();
    ZarnTest::LogCapture log;
    f.rig.audioMan.parameterAccess().increaseMaxValue("A", "zz", 2);
    BOOST_TEST(log.contains("KT_AudioMan::increaseMaxValue Couldn't find param object A zz"));
    BOOST_TEST((f.snapshot() == before));
}

BOOST_AUTO_TEST_CASE(hide_module_parameters_hides_every_record_of_the_module_only)
{
    ServiceFixture f;
    std::vector<int32_t> before;
    for (int32_t own = 0; own < 4; ++own)
        before.push_back(f.rec(f.ga(own)).flags);
    const int32_t beta = f.rec(ParaManRig::global(f.b, 0)).flags;
    f.rig.audioMan.parameterAccess().hideModuleParameters("A");
    for (int32_t own = 0; own < 4; ++own)
        BOOST_TEST(f.rec(f.ga(own)).flags == ((before[size_t(own)] & ~0xc) | 0x100));
    BOOST_TEST(f.rec(ParaManRig::global(f.b, 0)).flags == beta);

    const auto snapshot = f.snapshot();
    ZarnTest::LogCapture log;
    f.rig.audioMan.parameterAccess().hideModuleParameters("Q");
    f.rig.audioMan.parameterAccess().hideModuleParameters(nullptr);
    BOOST_TEST((f.snapshot() == snapshot));
    BOOST_TEST(!log.contains("KT_AudioMan::hide"));
}

// ---- range and default setters --------------------------------------------------------------

BOOST_AUTO_TEST_CASE(set_parameter_range_sets_the_three_values)
{
    ServiceFixture f;
    f.rig.audioMan.parameterAccess().setParameterRange("A", "q", -2.f, 8.f, 3.f);
    const ParameterInfo& r = f.rec(f.ga(1));
    BOOST_TEST(r.minValue == -2.f);
    BOOST_TEST(r.maxValue == 8.f);
    BOOST_TEST(r.defaultValue == 3.f);

    const auto before = f.snapshot();
    ZarnTest::LogCapture log;
    f.rig.audioMan.parameterAccess().setParameterRange("A", "zz", 0.f, 1.f, 0.f);
    BOOST_TEST(log.contains("KT_AudioMan::setParameterRange couldn't hide A zz"));
    BOOST_TEST((f.snapshot() == before));
}

BOOST_AUTO_TEST_CASE(set_parameter_default_by_name_and_by_module)
{
    ServiceFixture f;
    f.rig.audioMan.parameterAccess().setParameterDefault("A", "q", 0.75f);
    BOOST_TEST(f.rec(f.ga(1)).defaultValue == 0.75f);
    f.rig.audioMan.parameterAccess().setParameterDefault(
        static_cast<KT_AudioObject*>(f.b), "p", 0.5f);
    BOOST_TEST(f.rec(ParaManRig::global(f.b, 0)).defaultValue == 0.5f);

    const auto before = f.snapshot();
    {
        ZarnTest::LogCapture log;
        f.rig.audioMan.parameterAccess().setParameterDefault(
            static_cast<KT_AudioObject*>(nullptr), "p", 9.f);
        BOOST_TEST(log.text().find("setParameterDefault") == std::string::npos);
    }
    ZarnTest::LogCapture log;
    f.rig.audioMan.parameterAccess().setParameterDefault("A", "zz", 1.f);
    f.rig.audioMan.parameterAccess().setParameterDefault(
        static_cast<KT_AudioObject*>(f.b), "zz", 1.f);
    BOOST_TEST(log.contains("KT_AudioMan::setParameterDefault Couldn't find param object A zz"));
    BOOST_TEST(log.contains("KT_AudioMan::setParameterDefault Couldn't find param object B zz"));
    BOOST_TEST((f.snapshot() == before));
}

// ---- value texts ----------------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(value_text_follows_the_current_value_from_the_minimum)
{
    ServiceFixture f;
    KT_AudioMan& m = f.rig.audioMan;
    const int32_t sel = f.ga(2);
    m.setParameterValue(sel, 0.f, false);
    BOOST_TEST(std::string(m.parameterAccess().getValueText(sel, false)) == "On");
    m.setParameterValue(sel, -1.f, false);
    BOOST_TEST(std::string(m.parameterAccess().getValueText(sel, false)) == "Off");
    m.setParameterValue(sel, 1.f, false);
    BOOST_TEST(std::string(m.parameterAccess().getValueText(sel, false)) == "Auto");
    // Inside the range but beyond the list.
    m.setParameterValue(sel, 3.f, false);
    BOOST_TEST(std::string(m.parameterAccess().getValueText(sel, false)) == "n/a");
    // No list, unknown index.
    BOOST_TEST(std::string(m.parameterAccess().getValueText(f.ga(0), false)) == "n/a");
    BOOST_TEST(std::string(m.parameterAccess().getValueText(-1, false)) == "n/a");
    BOOST_TEST(std::string(m.parameterAccess().getValueText(100000, false)) == "n/a");

    // Published: the position in the host's list maps to the same record.
    m.setParameterValue(sel, 0.f, false);
    const int32_t position = m.parameterAccess().getParameterModuleIndex(sel);
    BOOST_REQUIRE(position >= 0);
    BOOST_TEST(m.mapParameterIndex(position) == sel);
    BOOST_TEST(std::string(m.parameterAccess().getValueText(position, true)) == "On");
    BOOST_TEST(
        std::string(m.parameterAccess().getValueText(m.getNumParameters(true), true)) == "n/a");
}

BOOST_AUTO_TEST_CASE(value_text_without_a_parameter_manager)
{
    KT_AudioMan bare(nullptr, 2, 0);
    BOOST_TEST(std::string(bare.parameterAccess().getValueText(0, false)) == "n/a");
    BOOST_TEST(std::string(bare.parameterAccess().getValueText(0, true)) == "n/a");
}

BOOST_AUTO_TEST_CASE(value_for_value_string_counts_from_the_minimum)
{
    ServiceFixture f;
    KT_AudioMan& m = f.rig.audioMan;
    const int32_t sel = f.ga(2);
    BOOST_TEST(m.parameterAccess().getValueForValueString(sel, "Off", false) == -1.f);
    BOOST_TEST(m.parameterAccess().getValueForValueString(sel, "On", false) == 0.f);
    BOOST_TEST(m.parameterAccess().getValueForValueString(sel, "Auto", false) == 1.f);
    const int32_t position = m.parameterAccess().getParameterModuleIndex(sel);
    BOOST_TEST(m.parameterAccess().getValueForValueString(position, "Auto", true) == 1.f);

    // Round trip: the text of value 0 gives 0 back.
    m.setParameterValue(sel, 0.f, false);
    BOOST_TEST(m.parameterAccess().getValueForValueString(
                   sel, m.parameterAccess().getValueText(sel, false), false)
        == 0.f);

    ZarnTest::LogCapture log;
    BOOST_TEST(m.parameterAccess().getValueForValueString(sel, "on", false) == 0.f);
    BOOST_TEST(log.contains("ALERT: KT_AudioMan::getValueForValueString Param "
        + std::to_string(sel) + " has no value on"));
    BOOST_TEST(m.parameterAccess().getValueForValueString(f.ga(0), "On", false) == 0.f);
    BOOST_TEST(log.contains("ALERT: KT_AudioMan::getValueForValueString Param "
        + std::to_string(f.ga(0)) + " has no value strings"));
}

// ---- modulation sources ---------------------------------------------------------------------

struct AliasCase {
    const char* left;
    const char* right;
};
std::ostream& operator<<(std::ostream& out, const AliasCase& c)
{
    return out << c.left << "/" << c.right;
}
const std::vector<AliasCase> kAliases = {
    { "ArpModulator", "ArpMod" },
    { "Pressure", "ATouch" },
    { "KeyFollow", "KeyFol" },
    { "StackVoice", "Voice" },
    { "Env1", "ADSR1" },
    { "Env2", "ADSR2" },
    { "Env3", "ADSR3" },
    { "Env4", "ADSR4" },
};

/** One single-source module per alias pair, its source named by one side of the pair. */
struct SourceRig {
    ParaManRig rig;
    explicit SourceRig(bool leftSide)
    {
        for (size_t i = 0; i < kAliases.size(); ++i) {
            const std::string name = "S" + std::to_string(i) + ": "
                + (leftSide ? kAliases[i].left : kAliases[i].right);
            ParamModule* module = rig.addModule(name.c_str());
            module->configure(0, 0, 1, 1, 0);
        }
        rig.engage();
    }
    /** The source index that the module of pair i provides (after "none"). */
    static int32_t index(size_t i) { return int32_t(i) + 1; }
};

BOOST_DATA_TEST_CASE(find_mod_source_by_either_spelling, bdata::make(kAliases), c)
{
    size_t pair = 0;
    for (size_t k = 0; k < kAliases.size(); ++k) {
        if (std::string(kAliases[k].left) == c.left)
            pair = k;
    }
    SourceRig lefts(true);
    SourceRig rights(false);
    const int32_t index = SourceRig::index(pair);
    BOOST_REQUIRE(std::string(lefts.rig.paraMan->getModSourceNames()[index].name) == c.left);
    BOOST_REQUIRE(std::string(rights.rig.paraMan->getModSourceNames()[index].name) == c.right);

    BOOST_TEST(lefts.rig.audioMan.findModSource(c.left) == index);
    BOOST_TEST(lefts.rig.audioMan.findModSource(c.right) == index);
    BOOST_TEST(rights.rig.audioMan.findModSource(c.right) == index);
    BOOST_TEST(rights.rig.audioMan.findModSource(c.left) == index);
}

BOOST_AUTO_TEST_CASE(find_mod_source_misses_give_none)
{
    SourceRig lefts(true);
    KT_AudioMan& m = lefts.rig.audioMan;
    BOOST_TEST(m.findModSource("none") == 0);
    BOOST_TEST(m.findModSource("Nothing") == 0);
    BOOST_TEST(m.findModSource("env1") == 0);
    BOOST_TEST(m.findModSource("") == 0);
    BOOST_TEST(m.findModSource(nullptr) == 0);
    // A name longer than any source field never matches a truncated one.
    BOOST_TEST(m.findModSource("ArpModulatorArpModulatorArpModulator") == 0);

    // Before the table exists.
    ParaManRig early;
    ZarnTest::LogCapture log;
    BOOST_TEST(early.audioMan.findModSource("Env1") == 0);
    BOOST_TEST(log.contains("can't not find modSource Env1 yet"));
}

BOOST_AUTO_TEST_CASE(value_text_of_a_source_selector_is_the_source_name)
{
    ParaManRig rig;
    for (size_t i = 0; i < 3; ++i) {
        const std::string name = "S" + std::to_string(i) + ": " + kAliases[i].left;
        rig.addModule(name.c_str())->configure(0, 0, 1, 1, 0);
    }
    ParamModule* user = rig.addModule("U: User");
    user->add(record("Src", "Source", KT_PARAM_DISCRETE, 0, 0, 0, 0x10));
    rig.engage();
    KT_AudioMan& m = rig.audioMan;
    const int32_t selector = ParaManRig::global(user, 0);
    m.setParameterValue(selector, float(m.findModSource("ATouch")), false);
    BOOST_TEST(std::string(m.parameterAccess().getValueText(selector, false)) == "Pressure");
    BOOST_TEST(m.parameterAccess().getValueForValueString(selector, "KeyFollow", false) == 3.f);
    m.setParameterValue(selector, 0.f, false);
    BOOST_TEST(std::string(m.parameterAccess().getValueText(selector, false)) == "none");
}

BOOST_AUTO_TEST_CASE(default_modulation_takes_the_source_index)
{
    SourceRig lefts(true);
    KT_AudioMan& m = lefts.rig.audioMan;
    ParameterInfo* info = m.findParameter("PCore", "PAGE");
    BOOST_REQUIRE(info != nullptr);
    m.parameterAccess().setDefaultModulation("PCore", "PAGE", "ADSR2");
    BOOST_TEST(info->defaultValue == float(SourceRig::index(5)));
    m.parameterAccess().setDefaultModulation("PCore", "PAGE", "Unknown");
    BOOST_TEST(info->defaultValue == 0.f);

    ZarnTest::LogCapture log;
    m.parameterAccess().setDefaultModulation("PCore", "zz", "Env1");
    BOOST_TEST(
        log.contains("KT_AudioMan::setDefaultModulation Couldn't find param object PCore zz"));
}

// ---- modules, page, deprecated import ---------------------------------------------------------

BOOST_AUTO_TEST_CASE(module_of_parameter_and_module_name)
{
    ServiceFixture f;
    KT_AudioMan& m = f.rig.audioMan;
    for (int32_t i = 0; i < m.getNumModules(); ++i) {
        KT_AudioObject* module = m.parameterAccess().getModuleOfParameter(i);
        BOOST_REQUIRE(module != nullptr);
        BOOST_TEST(module->getID() == m.getModuleInfo(i)->moduleID);
    }
    BOOST_TEST(m.parameterAccess().getModuleOfParameter(-1) == nullptr);
    BOOST_TEST(m.parameterAccess().getModuleOfParameter(m.getNumModules()) == nullptr);

    BOOST_TEST(std::string(m.parameterAccess().getModuleName(f.a->getID())) == "A: Alpha");
    BOOST_TEST(std::string(m.parameterAccess().getModuleName(f.b->getID())) == "B: Beta");
    BOOST_TEST(m.parameterAccess().getModuleName(-1) == nullptr);
    BOOST_TEST(m.parameterAccess().getModuleName(100000) == nullptr);
}

BOOST_AUTO_TEST_CASE(module_of_parameter_with_a_shared_long_name_is_the_records_own)
{
    ParaManRig rig;
    ParamModule* first = rig.addModule("F1: Filter");
    ParamModule* second = rig.addModule("F2: Filter");
    rig.engage();
    KT_AudioMan& m = rig.audioMan;
    const int32_t row1 = m.parameterAccess().findModuleIndex("F1");
    const int32_t row2 = m.parameterAccess().findModuleIndex("F2");
    BOOST_REQUIRE(row1 >= 0);
    BOOST_REQUIRE(row2 >= 0);
    BOOST_TEST(m.parameterAccess().getModuleOfParameter(row1) == first);
    BOOST_TEST(m.parameterAccess().getModuleOfParameter(row2) == second);
}

std::vector<std::pair<int32_t, int32_t>> gHostCalls;
int32_t recordHostCall(int32_t code, int32_t value, void*)
{
    gHostCalls.emplace_back(code, value);
    return 0;
}

BOOST_AUTO_TEST_CASE(current_page_sets_the_page_parameter_and_tells_the_host)
{
    ServiceFixture f;
    KT_AudioMan& m = f.rig.audioMan;
    gHostCalls.clear();
    m.setHostCallback(&recordHostCall, nullptr);
    const int32_t page = m.parameterAccess().findParameterID("PCore", "PAGE");
    BOOST_REQUIRE(page >= 0);

    m.parameterAccess().setCurrentPage(3);
    BOOST_TEST(m.parameterAccess().getCurrentPage() == 3);
    BOOST_TEST(m.getParameterValue(page, false) == 3.f);
    const std::vector<std::pair<int32_t, int32_t>> expected = { { 1, page }, { 0, 3 } };
    BOOST_TEST((gHostCalls == expected));

    gHostCalls.clear();
    m.parameterAccess().setCurrentPage(3);
    BOOST_TEST(gHostCalls.empty());
    m.setHostCallback(nullptr, nullptr);
}

BOOST_AUTO_TEST_CASE(import_state_info_only_logs)
{
    ServiceFixture f;
    const auto before = f.snapshot();
    ZarnTest::LogCapture log;
    f.rig.audioMan.stateExchange().importStateInfo("#KT=x", 5);
    BOOST_TEST(log.contains("Call to deprecated method KT_AudioMan::importStateInfo()"));
    BOOST_TEST((f.snapshot() == before));
}

BOOST_AUTO_TEST_SUITE_END()
