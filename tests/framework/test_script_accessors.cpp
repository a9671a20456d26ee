// The keyword table's paths, asked directly (as the compiler and the machine ask it): which
// accessor a path gives, what it reads and what it writes for given index values.
#include <boost/test/data/monomorphic.hpp>
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Scripts/KT_Machine.h"
#include "KantilFrame/Parameters/KT_ParamKeyWords.h"
#include "KantilFrame/Parameters/KT_ScriptProperties.h"
#include "KantilFrame/Scripts/KT_Symbol.h"
#include "tests/framework/ScriptRig.h"
#include "tests/support/TestLog.h"

#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using ZarnTest::ScriptRig;

namespace {

struct AccessorFixture {
    ScriptRig r;
    ParamKeyWords kw { r.pm };

    KTM_ObjectProperty* make(const std::string& path) { return kw.createAccessor(path.c_str()); }
    static void index(KTM_ObjectProperty* p, std::vector<int> values)
    {
        for (size_t k = 0; k < values.size(); ++k)
            p->mIndexValues[k] = uint16_t(values[k]);
    }
};

using ZarnTest::Module;
using enum ZarnTest::Module;

struct WriteCase {
    const char* path;
    std::vector<int> indexes;
    Module module;
    int32_t own;
    /** Value the parameter holds after writing 7 (its default when nothing is written). */
    float expected;
};
std::ostream& operator<<(std::ostream& out, const WriteCase& c)
{
    out << c.path << " [";
    for (int i : c.indexes)
        out << i << ' ';
    return out << ']';
}

const WriteCase kWriteCases[] = {
    { "VCF1.Cutoff", {}, Vcf1, ScriptRig::Cutoff, 7.f },
    { "VCF@.Cutoff", { 2 }, Vcf2, ScriptRig::Cutoff, 7.f },
    { "VCF@.Cutoff", { 0 }, Vcf1, ScriptRig::Cutoff, 7.f },
    { "VCF@.Cutoff", { -3 }, Vcf1, ScriptRig::Cutoff, 7.f },
    { "VCF@.Cutoff", { 3 }, Vcf2, ScriptRig::Cutoff, 64.f },
    { "VCF@.Cutoff", { 3 }, Vcf1, ScriptRig::Cutoff, 64.f },
    { "OSC.Tune@", { 0, 2 }, Osc, ScriptRig::Tune2, 7.f },
    { "OSC.Tune@", { 0, 3 }, Osc, ScriptRig::Tune3, 7.f },
    { "OSC.Tune@", { 0, 4 }, Osc, ScriptRig::Tune3, 0.f },
    { "OSC.Tune@", { 0, 0 }, Osc, ScriptRig::Tune1, 7.f },
    { "ENV.Stage@.Rate@", { 0, 2, 1 }, Env, ScriptRig::S2R1, 7.f },
    { "ENV.Stage@.Rate@", { 0, 3, 2 }, Env, ScriptRig::S3R2, 7.f },
    { "ENV.Stage@.Rate@", { 0, 4, 1 }, Env, ScriptRig::S3R1, 0.f },
    { "ENV.Stage@.Rate@", { 0, 1, 3 }, Env, ScriptRig::S1R2, 0.f },
    { "ENV.Stage2.Rate@", { 0, 0, 2 }, Env, ScriptRig::S2R2, 7.f },
    { "ENV.Stage@.Rate1", { 0, 3, 0 }, Env, ScriptRig::S3R1, 7.f },
    { "OSC.Attack.Time", {}, Osc, ScriptRig::AttackTime, 7.f },
    { "OSC.Level.min", {}, Osc, ScriptRig::Level, 50.f },
    { "OSC.Secret", {}, Osc, ScriptRig::Secret, 0.f },
    { "OSC.Parameter@", { 0, 4 }, Osc, ScriptRig::Level, 7.f },
    { "OSC.Parameter@", { 0, 11 }, Osc, ScriptRig::AttackTime, 1.f },
    { "OSC.Parameter@", { 0, 7 }, Osc, ScriptRig::Secret, 0.f },
    { "ENV.Hold", {}, Env, ScriptRig::Hold, 0.f },
    { "VCF@.Parameter@", { 2, 1 }, Vcf2, ScriptRig::Resonance, 7.f },
    { "VCF@.Parameter@", { 1, 2 }, Vcf1, ScriptRig::Resonance, 0.f },
};

} // namespace

BOOST_AUTO_TEST_SUITE(ScriptAccessors)

BOOST_DATA_TEST_CASE(writes_reach_the_selected_parameter_only, bdata::make(kWriteCases), c)
{
    AccessorFixture f;
    ZarnTest::PresetModule* modules[] = { f.r.osc, f.r.vcf1, f.r.vcf2, f.r.env };
    KTM_ObjectProperty* p = f.make(c.path);
    BOOST_REQUIRE(p != nullptr);
    AccessorFixture::index(p, c.indexes);
    p->setValue(7.f);
    BOOST_TEST(f.r.value(modules[c.module], c.own) == c.expected);
    // What was written reads back through the same accessor and index values.
    if (c.expected == 7.f)
        BOOST_TEST(p->getValue() == 7.f);
    else
        BOOST_TEST(p->getValue() == 0.f);
}

BOOST_AUTO_TEST_CASE(module_facts_and_global_counts)
{
    AccessorFixture f;
    f.r.osc->outputInUse = false;
    KTM_ObjectProperty* active = f.make("OSC.active");
    KTM_ObjectProperty* id = f.make("VCF2.id");
    KTM_ObjectProperty* count = f.make("OSC.numParameters");
    BOOST_REQUIRE((active && id && count));
    BOOST_TEST(active->mResultType == 1);
    BOOST_TEST(active->getInt() == 0);
    f.r.osc->outputInUse = true;
    BOOST_TEST(active->getInt() == 1);
    BOOST_TEST(id->getInt() == f.r.vcf2->getID());
    BOOST_TEST(count->getValue() == 11.f);
    // Writes to facts are ignored.
    count->setValue(3.f);
    BOOST_TEST(count->getInt() == 11);

    // Module[k] counts from 0 over all modules; M[k] counts from 1 over M1, M2.
    KTM_ObjectProperty* anyID = f.make("Module@.id");
    KTM_ObjectProperty* setID = f.make("VCF@.id");
    BOOST_REQUIRE((anyID && setID));
    AccessorFixture::index(anyID, { 0 });
    BOOST_TEST(anyID->getInt() == f.r.rig.audioMan.getModuleInfo(0)->moduleID);
    AccessorFixture::index(anyID, { f.r.recordIndex(f.r.vcf1) });
    BOOST_TEST(anyID->getInt() == f.r.vcf1->getID());
    AccessorFixture::index(setID, { 1 });
    BOOST_TEST(setID->getInt() == f.r.vcf1->getID());
    AccessorFixture::index(setID, { 2 });
    BOOST_TEST(setID->getInt() == f.r.vcf2->getID());

    const int32_t numModules = f.r.rig.audioMan.getNumModules();
    ZarnTest::LogCapture log;
    AccessorFixture::index(anyID, { numModules });
    BOOST_TEST(anyID->getInt() == 0);
    BOOST_TEST(log.contains("NO MODULE FOUND! " + std::to_string(numModules)));

    KTM_ObjectProperty* modules = f.make("Global.numModules");
    KTM_ObjectProperty* parameters = f.make("Global.numParameters");
    BOOST_REQUIRE((modules && parameters));
    BOOST_TEST(modules->getInt() == numModules);
    BOOST_TEST(parameters->getInt() == f.r.pm->getNumTableParameters());
}

BOOST_AUTO_TEST_CASE(attributes_read_the_record)
{
    AccessorFixture f;
    struct Case {
        const char* path;
        float expected;
        int32_t resultType;
    };
    const int32_t levelIndex = ScriptRig::g(f.r.osc, ScriptRig::Level);
    const Case cases[] = {
        { "OSC.Level", 50.f, 0 },
        { "OSC.Level.min", 0.f, 0 },
        { "OSC.Level.max", 100.f, 0 },
        { "OSC.Level.type", 1.f, 1 },
        { "OSC.Level.id", float(levelIndex), 1 },
        { "OSC.Level.moduleID", float(f.r.osc->getID()), 1 },
        { "OSC.Level.modSource", 0.f, 1 },
        { "OSC.Src.modSource", 1.f, 1 },
        { "OSC.Wave", 0.f, 1 },
        { "OSC.Tgt", -1.f, 1 },
        { "OSC.Wave.max", 3.f, 0 },
        { "OSC.Attack.Time.max", 10.f, 0 },
        { "OSC.Parameter@.max", 100.f, 0 },
    };
    for (const Case& c : cases) {
        KTM_ObjectProperty* p = f.make(c.path);
        BOOST_REQUIRE_MESSAGE(p != nullptr, c.path);
        AccessorFixture::index(p, { 0, 4 });
        BOOST_TEST(p->getValue() == c.expected, c.path);
        BOOST_TEST(p->mResultType == c.resultType, c.path);
    }
}

BOOST_AUTO_TEST_CASE(global_parameter_table_by_number)
{
    AccessorFixture f;
    const int32_t levelIndex = ScriptRig::g(f.r.osc, ScriptRig::Level);
    KTM_ObjectProperty* value = f.make("Global.Parameter@");
    KTM_ObjectProperty* max = f.make("Global.Parameter@.max");
    BOOST_REQUIRE((value && max));
    BOOST_TEST(value->mResultType == 0);
    AccessorFixture::index(value, { 0, levelIndex });
    AccessorFixture::index(max, { 0, levelIndex });
    BOOST_TEST(max->getValue() == 100.f);
    value->setValue(33.f);
    BOOST_TEST(f.r.value(f.r.osc, ScriptRig::Level) == 33.f);
    // At and beyond the table's end: nothing.
    AccessorFixture::index(value, { 0, f.r.pm->getNumTableParameters() });
    BOOST_TEST(value->getValue() == 0.f);
    AccessorFixture::index(max, { 0, f.r.pm->getNumTableParameters() });
    BOOST_TEST(max->getValue() == 0.f);
    value->setValue(1.f);
}

BOOST_AUTO_TEST_CASE(meters_and_complex_parameters_are_never_written)
{
    AccessorFixture f;
    const int32_t meter = ScriptRig::g(f.r.osc, ScriptRig::Meter);
    KTM_ObjectProperty* byName = f.make("OSC.Meter");
    KTM_ObjectProperty* byNumber = f.make("OSC.Parameter@");
    BOOST_REQUIRE((byName && byNumber));
    const std::string before = f.r.osc->block(ScriptRig::Data);
    const float meterBefore = f.r.pm->getParameterValue(meter, false);
    byName->setValue(0.5f);
    AccessorFixture::index(byNumber, { 0, ScriptRig::Data });
    byNumber->setValue(1.f);
    AccessorFixture::index(byNumber, { 0, ScriptRig::Meter });
    byNumber->setValue(1.f);
    BOOST_TEST(f.r.pm->getParameterValue(meter, false) == meterBefore);
    BOOST_TEST(f.r.osc->block(ScriptRig::Data) == before);
}

BOOST_AUTO_TEST_CASE(unknown_paths_give_nothing)
{
    AccessorFixture f;
    const char* const unknown[] = {
        "VCF1.Nothing",
        "XYZ.Cutoff",
        "XYZ@.Cutoff",
        "OSC.Attack.Time.foo",
        "OSC.Level.foo.max",
        "Module@.Cutoff",
        "Module@.Attack.Time.max",
        "OSC.Parameter@.Time.max",
        "Global",
        "Global.numVoices",
        "Global.Parameter@.foo",
        "OSC",
        "OSC.Parameter@.foo",
        "OSC.a.b.c.d",
        "OSC.Tune5@",
    };
    for (const char* path : unknown)
        BOOST_TEST(f.make(path) == nullptr, path);
    BOOST_TEST(f.kw.countAccessors() == 0);
}

BOOST_AUTO_TEST_CASE(splitting_paths)
{
    AccessorFixture f;
    BOOST_TEST(f.kw.splitObjectPath("VCF1.Cutoff.max") == 3);
    BOOST_TEST(std::string(f.kw.mParts[2]) == "max");

    ZarnTest::LogCapture log;
    BOOST_TEST(f.kw.splitObjectPath("a.b.c.d.e.f.g.h.i") == 8);
    BOOST_TEST(log.contains("Eeeek, more than 7 dots in an Object. That doesn't work here/n"));
    BOOST_TEST(std::string(f.kw.mParts[7]) == "i");

    // A part longer than a name buffer names nothing rather than a cut name.
    const std::string longPart(40, 'x');
    BOOST_TEST(f.kw.splitObjectPath(("OSC." + longPart).c_str()) == 0);
    BOOST_TEST(f.make("OSC." + longPart) == nullptr);
}

BOOST_AUTO_TEST_CASE(the_table_owns_what_it_creates_until_cleared)
{
    AccessorFixture f;
    BOOST_TEST(f.kw.countSymbols() == 1); // the root symbol "main"
    BOOST_TEST(f.make("VCF1.Cutoff") != nullptr);
    BOOST_TEST(f.make("Global.numModules") != nullptr);
    BOOST_TEST(f.kw.countAccessors() == 2);
    // "main" names no callable body; a built-in is found by its exact name.
    BOOST_TEST(f.kw.findSymbol("main") == nullptr);
    const KT_MachineFunction* sine = f.kw.findSymbol("sin");
    BOOST_REQUIRE(sine != nullptr);
    BOOST_TEST(std::string(sine->signature) == "FF");
    BOOST_TEST(f.kw.findSymbol("Sin") == nullptr);
    f.kw.clearSymbols();
    BOOST_TEST(f.kw.countAccessors() == 0);
    BOOST_TEST(f.kw.countSymbols() == 0);
}

BOOST_AUTO_TEST_CASE(script_functions_are_found_after_the_built_ins)
{
    AccessorFixture f;
    auto* twice = new KT_Symbol("twice", 12, 'F');
    f.kw.addSymbol(twice);
    auto* shadow = new KT_Symbol("sqrt", 20, 'I');
    f.kw.addSymbol(shadow);
    ZarnTest::LogCapture log;
    const KT_MachineFunction* row = f.kw.findSymbol("twice");
    BOOST_REQUIRE(row != nullptr);
    BOOST_TEST(row->symbol == twice);
    BOOST_TEST(row->handler == &KT_Machine::callScriptFunction);
    BOOST_TEST(log.contains("found Symbol 'twice'"));
    const KT_MachineFunction* builtIn = f.kw.findSymbol("sqrt");
    BOOST_REQUIRE(builtIn != nullptr);
    BOOST_TEST(builtIn->symbol == nullptr);
    BOOST_TEST(f.kw.findSymbol("thrice") == nullptr);
    BOOST_TEST(log.contains("Not found... returning NULL"));
}

BOOST_AUTO_TEST_CASE(no_module_supplies_methods)
{
    AccessorFixture f;
    BOOST_TEST(f.kw.findObjectArray("OSC.reset") == nullptr);
    BOOST_TEST(f.kw.findObjectArray("VCF@.reset") == nullptr);
    BOOST_TEST(f.kw.findObjectArray("XYZ.reset") == nullptr);
}

BOOST_AUTO_TEST_CASE(direct_text_interface)
{
    AccessorFixture f;
    float result = 0.f;
    BOOST_TEST(f.kw.writeProperty("VCF2.Resonance", 12.f));
    BOOST_TEST(f.r.value(f.r.vcf2, ScriptRig::Resonance) == 12.f);
    BOOST_TEST(f.kw.writeProperty("OSC.Wave", 2.9f));
    BOOST_TEST(f.r.value(f.r.osc, ScriptRig::Wave) == 2.f);
    BOOST_TEST(f.kw.readProperty("VCF2.Resonance", result));
    BOOST_TEST(result == 12.f);
    BOOST_TEST(f.kw.readProperty("OSC.Level.max", result));
    BOOST_TEST(result == 100.f);
    BOOST_TEST(f.kw.readProperty("OSC.NumParameters", result));
    BOOST_TEST(result == 11.f);
    BOOST_TEST(f.kw.readProperty("OSC.Src.isModSource", result));
    BOOST_TEST(result == 1.f);
    const int32_t level = ScriptRig::g(f.r.osc, ScriptRig::Level);
    BOOST_TEST(f.kw.writeProperty(("OSC.Parameter" + std::to_string(level)).c_str(), 40.f));
    BOOST_TEST(f.r.value(f.r.osc, ScriptRig::Level) == 40.f);
    BOOST_TEST(!f.kw.writeProperty("OSC.Parameter0", 1.f));
    // An unknown module: nothing to do, reported as done.
    BOOST_TEST(f.kw.writeProperty("XYZ.Level", 1.f));

    const std::string out = ZarnTest::captureStdout([&] {
        BOOST_TEST(!f.kw.writeProperty("OSC.Nothing", 1.f));
        BOOST_TEST(!f.kw.writeProperty("OSC.Meter", 1.f));
        BOOST_TEST(!f.kw.writeProperty("OSC.Data.x", 1.f));
        BOOST_TEST(!f.kw.readProperty("OSC.Nothing", result));
        BOOST_TEST(!f.kw.readProperty("Modulator.Nothing", result));
        BOOST_TEST(f.kw.findMethod("OSC.Data.run", nullptr, nullptr, nullptr) == 0);
        BOOST_TEST(f.kw.findMethod("OSC.Nothing", nullptr, nullptr, nullptr) == 0);
    });
    BOOST_TEST(out.find("ERROR: Can't find writable Parameter Nothing in Module OSC\n")
        != std::string::npos);
    BOOST_TEST(out.find("ERROR: Can't write numerical value to  OSC.Meter\n") != std::string::npos);
    BOOST_TEST(out.find("ERROR: Can't write to OSC.Data.x\n") != std::string::npos);
    BOOST_TEST(out.find("Couldn't find ParameterID\n") != std::string::npos);
    BOOST_TEST(out.find("ERROR: No Modulator with that name: Nothing\n") != std::string::npos);
    BOOST_TEST(out.find("ERROR: No method for OSC.Data.run\n") != std::string::npos);
    BOOST_TEST(out.find("ERROR: No method for OSC.Data\n") != std::string::npos);
    BOOST_TEST(
        out.find("ERROR: Can't find method for Nothing in Module OSC\n") != std::string::npos);

    BOOST_TEST(f.kw.readProperty("Modulator.count", result));
    BOOST_TEST(result == float(f.r.pm->getNumModSources()));
}

BOOST_AUTO_TEST_SUITE_END()
