// Script blocks of preset text, read through the real reader: paths read and write the patch,
// the variables are listed when the read ends, a refused or failing script leaves the rest of
// the preset loaded, and one read's work is bounded.
#include <boost/test/data/monomorphic.hpp>
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Scripts/KT_PScript.h"
#include "KantilFrame/Parameters/KT_ParamKeyWords.h"
#include "tests/framework/ScriptRig.h"
#include "tests/support/TestLog.h"

#include <future>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace bdata = boost::unit_test::data;
using ZarnTest::ScriptRig;

namespace {

using ZarnTest::Module;
using enum ZarnTest::Module;

KT_AudioObject* moduleOf(ScriptRig& r, Module m)
{
    KT_AudioObject* modules[] = { r.osc, r.vcf1, r.vcf2, r.env };
    return modules[m];
}

/** After a read: nothing loading, no context left, the keyword table emptied. */
bool settled(ScriptRig& r)
{
    KT_ParaMan* pm = r.pm;
    return pm->mReading == 0 && pm->mLoading == 0 && pm->mReadLevel == -1
        && r.scripts().getContext(0) == nullptr && r.scripts().getKeyWords()->countAccessors() == 0
        && r.scripts().getKeyWords()->countSymbols() == 0;
}

struct PathCase {
    const char* name;
    const char* script;
    Module module;
    int32_t own;
    float expected;
};
std::ostream& operator<<(std::ostream& out, const PathCase& c)
{
    return out << c.name;
}

const PathCase kPathCases[] = {
    { "named parameter", "VCF1.Cutoff = 100;", Vcf1, ScriptRig::Cutoff, 100.f },
    { "module array", "VCF[2].Cutoff = 90;", Vcf2, ScriptRig::Cutoff, 90.f },
    { "module array from 1, 0 counts as 1", "VCF[0].Cutoff = 80;", Vcf1, ScriptRig::Cutoff, 80.f },
    { "module beyond the array", "VCF[3].Cutoff = 70;", Vcf2, ScriptRig::Cutoff, 64.f },
    { "parameter array", "OSC.Tune[2] = 5;", Osc, ScriptRig::Tune2, 5.f },
    { "parameter array by a computed index", "int k = 1; OSC.Tune[k + 2] = -4;", Osc,
        ScriptRig::Tune3, -4.f },
    { "parameter beyond the array", "OSC.Tune[4] = 5; OSC.Tune[3] = OSC.Tune[4] + 1;", Osc,
        ScriptRig::Tune3, 1.f },
    { "two dimensions", "ENV.Stage[2].Rate[1] = 7.5;", Env, ScriptRig::S2R1, 7.5f },
    { "two-word name", "OSC.Attack.Time = 9;", Osc, ScriptRig::AttackTime, 9.f },
    { "attribute is read only", "OSC.Level.min = 5;", Osc, ScriptRig::Level, 50.f },
    { "hidden parameter is not written", "OSC.Secret = 5;", Osc, ScriptRig::Secret, 0.f },
    { "parameter by number", "OSC.Parameter[4] = 60;", Osc, ScriptRig::Level, 60.f },
    { "parameter number beyond the module", "OSC.Parameter[11] = 2;", Osc, ScriptRig::AttackTime,
        1.f },
    { "read into a variable", "float x = VCF1.Cutoff; VCF2.Cutoff = x + 1;", Vcf2,
        ScriptRig::Cutoff, 65.f },
    { "attribute value", "VCF1.Cutoff = OSC.Level.max;", Vcf1, ScriptRig::Cutoff, 100.f },
    { "mod-source attribute", "VCF1.Cutoff = OSC.Src.modSource * 50;", Vcf1, ScriptRig::Cutoff,
        50.f },
    { "module fact", "VCF1.Cutoff = OSC.numParameters;", Vcf1, ScriptRig::Cutoff, 11.f },
    { "compound assignment", "VCF1.Cutoff += 6;", Vcf1, ScriptRig::Cutoff, 70.f },
    { "value clamped into range", "VCF1.Cutoff = 1000;", Vcf1, ScriptRig::Cutoff, 127.f },
    { "discrete parameter reads as int", "OSC.Wave = 2; OSC.Tune1 = OSC.Wave + 0.75;", Osc,
        ScriptRig::Tune1, 2.f },
    { "loop over an array", "int i; for (i = 1; i < 4; i++) { OSC.Tune[i] = i * 2; }", Osc,
        ScriptRig::Tune3, 6.f },
};

} // namespace

BOOST_AUTO_TEST_SUITE(PresetScripts)

BOOST_DATA_TEST_CASE(paths_read_and_write_the_patch, bdata::make(kPathCases), c)
{
    ScriptRig r;
    r.runScript(c.script);
    BOOST_TEST(r.value(moduleOf(r, c.module), c.own) == c.expected);
    BOOST_TEST(settled(r));
}

BOOST_AUTO_TEST_CASE(module_and_global_paths_by_number)
{
    ScriptRig r;
    const int32_t k = r.recordIndex(r.vcf2);
    const int32_t levelIndex = ScriptRig::g(r.osc, ScriptRig::Level);
    r.runScript("Module[" + std::to_string(k) + "].Parameter[1] = 42;\n" + "Global.Parameter["
        + std::to_string(levelIndex) + "] = 12;\n"
        + "int n = Global.numModules; int p = Global.numParameters;\n" + "VCF1.Resonance = Module["
        + std::to_string(k) + "].id;\n");
    BOOST_TEST(r.value(r.vcf2, ScriptRig::Resonance) == 42.f);
    BOOST_TEST(r.value(r.osc, ScriptRig::Level) == 12.f);
    BOOST_TEST(r.value(r.vcf1, ScriptRig::Resonance) == float(r.vcf2->getID()));
}

BOOST_AUTO_TEST_CASE(variables_are_listed_when_the_read_ends)
{
    ScriptRig r;
    ZarnTest::LogCapture log;
    r.read("#KT=Zarn\n#defaults=no\n<? float x = 2.5; int n = Global.numModules;\n"
           "float a[2] = { 1.5, 3 }; ?>\n#cm=VCF2\nRes=33\n");
    BOOST_TEST(log.contains("x = 2.50"));
    BOOST_TEST(log.contains("n = " + std::to_string(r.rig.audioMan.getNumModules())));
    BOOST_TEST(log.contains("a[  0 ] = 1.50"));
    BOOST_TEST(log.contains("a[  1 ] = 3.00"));
    // The list comes after the lines behind the block were read.
    BOOST_TEST(r.value(r.vcf2, ScriptRig::Resonance) == 33.f);
    BOOST_TEST(settled(r));
}

BOOST_AUTO_TEST_CASE(later_blocks_see_earlier_variables_and_functions)
{
    ScriptRig r;
    r.read("#KT=Zarn\n#defaults=no\n<? int n = 3; float twice(float v) { return v * 2; } ?>\n"
           "#cm=VCF2\nRes=10\n<? n = n + 1; VCF1.Cutoff = twice(n); VCF2.Cutoff = VCF2.Resonance; "
           "?>\n");
    BOOST_TEST(r.value(r.vcf1, ScriptRig::Cutoff) == 8.f);
    BOOST_TEST(r.value(r.vcf2, ScriptRig::Cutoff) == 10.f);
    BOOST_TEST(settled(r));

    // The next read starts over: n is unknown there.
    ZarnTest::LogCapture log;
    r.runScript("VCF1.Cutoff = n;");
    BOOST_TEST(r.value(r.vcf1, ScriptRig::Cutoff) == 8.f);
    BOOST_TEST(log.contains("Error in Line"));
}

struct RefusedCase {
    const char* name;
    std::string script;
    /** A fragment the log must hold. */
    const char* logged;
};
std::ostream& operator<<(std::ostream& out, const RefusedCase& c)
{
    return out << c.name;
}

std::string manyFloats(int count)
{
    std::string s;
    for (int k = 0; k < count; ++k)
        s += "float v" + std::to_string(k) + ";";
    return s;
}

std::string longStatement(int terms)
{
    std::string s = "float y = 1";
    for (int k = 0; k < terms; ++k)
        s += " + 1";
    return s + ";";
}

std::string manyStatements(int count)
{
    std::string s = "float y = 0;";
    for (int k = 0; k < count; ++k)
        s += "y = y + 1;\n";
    return s;
}

const RefusedCase kRefusedCases[] = {
    { "unknown path", "VCF1.Nothing = 3;", "Code -68" },
    { "four parts without attribute", "VCF1.Cutoff = OSC.Attack.Time.foo;", "Code -68" },
    { "eight dots", "VCF1.Cutoff = OSC.a.b.c.d.e.f.g.h;",
        "Eeeek, more than 7 dots in an Object. That doesn't work here/n" },
    { "huge array", "int a[99999999];", "Code -15" },
    { "array memory of the context",
        "float a[60000]; float b[60000]; float c[60000]; "
        "float d[60000]; float e[60000];",
        "Code -15" },
    { "too many floats", manyFloats(257), "OUT OF MEMORY ERROR: can't create float v256" },
    { "statement too long", longStatement(200), "Error in Line" },
    { "code area", manyStatements(12000), "Error in Line" },
    { "unknown function", "VCF1.Cutoff = nothing(2);", "Code -63" },
    { "name over its buffer", "float " + std::string(40, 'q') + " = 1;", "Error in Line" },
};

BOOST_DATA_TEST_CASE(
    a_refused_script_leaves_the_rest_of_the_preset_loaded, bdata::make(kRefusedCases), c)
{
    ScriptRig r;
    ZarnTest::LogCapture log;
    r.read("#KT=Zarn\n#defaults=no\n<? VCF1.Cutoff = 3;\n" + c.script
        + "\nVCF1.Cutoff = 5;\n?>\n#cm=VCF2\nRes=33\n");
    BOOST_TEST(log.contains(c.logged));
    // The refused block ran nothing, not even its first statement.
    BOOST_TEST(r.value(r.vcf1, ScriptRig::Cutoff) == 64.f);
    BOOST_TEST(r.value(r.vcf2, ScriptRig::Resonance) == 33.f);
    BOOST_TEST(r.pm->lastReadCompleted());
    BOOST_TEST(settled(r));
}

BOOST_AUTO_TEST_CASE(an_endless_loop_is_stopped_and_the_rest_loads)
{
    ScriptRig r;
    ZarnTest::LogCapture log;
    r.read("#KT=Zarn\n#defaults=no\n<? VCF1.Cutoff = 3; int i; for (i = 0; 1; i++) { "
           "VCF1.Resonance = 1; } ?>\n#cm=VCF2\nRes=33\n");
    BOOST_TEST(log.contains("stopped machine after 100000 instruction chains"));
    BOOST_TEST(r.value(r.vcf1, ScriptRig::Cutoff) == 3.f);
    BOOST_TEST(r.value(r.vcf1, ScriptRig::Resonance) == 1.f);
    BOOST_TEST(r.value(r.vcf2, ScriptRig::Resonance) == 33.f);
    BOOST_TEST(settled(r));
}

BOOST_AUTO_TEST_CASE(the_step_budget_spans_all_blocks_of_a_read)
{
    ScriptRig r;
    r.scripts().setReadStepBudget(20000);
    // Each block alone stays far below the chain limit of a block; together they exceed the
    // read's budget, so the last block runs no statement.
    std::string text = "#KT=Zarn\n#defaults=no\n";
    for (int k = 0; k < 4; ++k)
        text += "<? int i" + std::to_string(k) + "; for (i" + std::to_string(k) + " = 0; i"
            + std::to_string(k) + " < 1000; i" + std::to_string(k) + "++) { } ?>\n";
    text += "<? VCF1.Cutoff = 3; ?>\n#cm=VCF2\nRes=33\n";
    r.read(text);
    BOOST_TEST(r.value(r.vcf1, ScriptRig::Cutoff) == 64.f);
    BOOST_TEST(r.value(r.vcf2, ScriptRig::Resonance) == 33.f);
    BOOST_TEST(settled(r));

    // A new read has a new budget.
    r.runScript("VCF1.Cutoff = 3;");
    BOOST_TEST(r.value(r.vcf1, ScriptRig::Cutoff) == 3.f);
}

BOOST_AUTO_TEST_CASE(deep_recursion_is_stopped)
{
    ScriptRig r;
    r.read("#KT=Zarn\n#defaults=no\n<? float down(float d) { return down(d + 1); }\n"
           "float z = down(0); ?>\n#cm=VCF2\nRes=33\n");
    BOOST_TEST(r.value(r.vcf2, ScriptRig::Resonance) == 33.f);
    BOOST_TEST(settled(r));
}

BOOST_AUTO_TEST_CASE(a_throw_inside_a_script_stays_inside_the_runner)
{
    ScriptRig r;
    r.vcf1->throwOnChange = true;
    ZarnTest::LogCapture log;
    r.read("#KT=Zarn\n#defaults=no\n<? VCF2.Cutoff = 1; VCF1.Cutoff = 5; VCF2.Cutoff = 2; ?>\n"
           "<? VCF2.Cutoff = 3; ?>\n#cm=VCF2\nRes=33\n");
    BOOST_TEST(log.contains("ALERT! script block in line"));
    BOOST_TEST(log.contains("module failed"));
    // The failing statement's block stops; the read's later blocks are passed over; the lines
    // load.
    BOOST_TEST(r.value(r.vcf2, ScriptRig::Cutoff) == 1.f);
    BOOST_TEST(log.contains("passed over"));
    BOOST_TEST(r.value(r.vcf2, ScriptRig::Resonance) == 33.f);
    BOOST_TEST(r.pm->lastReadCompleted());
    BOOST_TEST(settled(r));

    // The next read runs scripts again.
    r.vcf1->throwOnChange = false;
    r.runScript("VCF2.Cutoff = 4;");
    BOOST_TEST(r.value(r.vcf2, ScriptRig::Cutoff) == 4.f);
}

BOOST_AUTO_TEST_CASE(a_throw_inside_a_script_releases_the_render_lock)
{
    ScriptRig r;
    r.vcf1->throwOnChange = true;
    const std::string text = "#KT=Zarn\n#defaults=no\n<? VCF1.Cutoff = 5; ?>\n#cm=VCF2\nRes=33\n";
    r.rig.audioMan.setStateInfo(text.data(), int32_t(text.size()), 0);
    BOOST_TEST(r.value(r.vcf2, ScriptRig::Resonance) == 33.f);
    // Another thread can take the lock at once.
    std::recursive_mutex& lock = r.rig.audioMan.getRenderLock();
    bool taken = std::async(std::launch::async, [&lock] {
        const bool got = lock.try_lock();
        if (got)
            lock.unlock();
        return got;
    }).get();
    BOOST_TEST(taken);
}

BOOST_AUTO_TEST_CASE(a_read_nested_in_a_script_keeps_the_outer_context)
{
    ScriptRig r;
    // Writing VCF1.Cutoff makes the module load another text, with a script of its own.
    const std::string inner
        = "#KT=Zarn\n#defaults=no\n<? float inner = 7; VCF2.Resonance = inner; ?>\n";
    int loads = 0;
    r.vcf1->onChange = [&](int32_t) {
        if (loads++ == 0)
            r.read(inner);
    };
    ZarnTest::LogCapture log;
    r.read("#KT=Zarn\n#defaults=no\n<? float keep = 1; VCF1.Cutoff = 5; keep = keep + 1; "
           "VCF2.Cutoff = keep; ?>\n<? VCF1.Resonance = keep * 3; ?>\n");
    BOOST_TEST(loads == 1);
    BOOST_TEST(r.value(r.vcf2, ScriptRig::Resonance) == 7.f);
    BOOST_TEST(r.value(r.vcf2, ScriptRig::Cutoff) == 2.f);
    BOOST_TEST(r.value(r.vcf1, ScriptRig::Resonance) == 6.f);
    BOOST_TEST(log.contains("inner = 7.00"));
    BOOST_TEST(log.contains("keep = 2.00"));
    BOOST_TEST(settled(r));
    BOOST_TEST(r.scripts().getContext(1) == nullptr);
}

BOOST_AUTO_TEST_CASE(without_a_runner_blocks_are_passed_over)
{
    ScriptRig r;
    r.pm->setPresetScriptRunner(nullptr);
    r.runScript("VCF1.Cutoff = 100;");
    BOOST_TEST(r.value(r.vcf1, ScriptRig::Cutoff) == 64.f);
}

BOOST_AUTO_TEST_SUITE_END()
